#pragma once

// Collects what the audio log writes to the debugger output while alive.

#include "engine/platform/win32/DebuggerOutput.h"

#include <mutex>
#include <string>

namespace audiotest {

class AudioLogCapture {
public:
    AudioLogCapture() { veved2d::setDebuggerOutputHook(&AudioLogCapture::hook); clear(); }
    ~AudioLogCapture() { veved2d::setDebuggerOutputHook(nullptr); }

    AudioLogCapture(const AudioLogCapture&) = delete;
    AudioLogCapture& operator=(const AudioLogCapture&) = delete;

    static std::string text()
    {
        std::lock_guard<std::mutex> lock(mutex());
        return buffer();
    }
    static bool contains(const std::string& part) { return text().find(part) != std::string::npos; }
    static void clear()
    {
        std::lock_guard<std::mutex> lock(mutex());
        buffer().clear();
    }

private:
    static void hook(const std::string& piece)
    {
        std::lock_guard<std::mutex> lock(mutex());
        buffer() += piece;
    }
    static std::mutex& mutex()
    {
        static std::mutex m;
        return m;
    }
    static std::string& buffer()
    {
        static std::string b;
        return b;
    }
};

} // namespace audiotest
