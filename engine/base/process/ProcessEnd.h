#pragma once

#include <chrono>
#include <functional>
#include <string>

namespace veved2d {

// The one way the process ends. Every part that starts threads or holds a
// device adds its ending when it starts them; the end runs the endings
// newest first (the reverse of the start), each asking its threads to stop,
// waking them and joining them within its bound. Then the files are flushed
// and the process exits. When a thread could not be joined in time, the
// process leaves with _exit after the flushes, so that no static destructor
// and no library cleanup runs under it.
class ProcessEnd {
public:
    // True when every thread of the part has been joined.
    using Ending = std::function<bool()>;

    // The network clients' bound: a transfer that is connecting or shaking
    // hands gives up within it.
    static constexpr std::chrono::milliseconds kNetworkBound{1000};

    // Any thread. Returns an id for remove. An ending added after the end
    // began runs in the next run (or in exit).
    static int add(const std::string& name, Ending ending);
    // Any thread; the part stopped its threads itself.
    static void remove(int id);

    // Any thread: the end has begun. A completion that would run a script
    // is dropped from then on, and the parts whose ending runs once start
    // no thread.
    static bool hasBegun();

    // Main thread: runs every ending not yet run, newest first. False when
    // one of them (now or in an earlier call) left a thread running.
    static bool run();

    // Main thread: run, flush the standard streams, then exit with the
    // status.
    [[noreturn]] static void exit(int status);
};

} // namespace veved2d
