/*
 * One mutex serialises writes to standard error, calls to the optional hook and changes of that
 * hook.
 */
#include "engine/platform/win32/DebuggerOutput.h"

#include <cstdio>
#include <mutex>

namespace veved2d {

namespace {
std::mutex& debuggerOutputMutex()
{
    // Constructed on first use, so even calls during static initialisation find it ready.
    static std::mutex mutex;
    return mutex;
}
DebuggerOutputHook s_debuggerOutputHook = nullptr;
} // namespace

void writeDebuggerOutput(const char* text, size_t length)
{
    if (!text || length == 0)
        return;
    // Held while the hook runs, so a hook must not call either function here: the mutex is not
    // recursive.
    std::lock_guard<std::mutex> lock(debuggerOutputMutex());
    std::fwrite(text, 1, length, stderr);
    if (s_debuggerOutputHook)
        s_debuggerOutputHook(std::string(text, length));
}

void setDebuggerOutputHook(DebuggerOutputHook hook)
{
    std::lock_guard<std::mutex> lock(debuggerOutputMutex());
    s_debuggerOutputHook = hook;
}

} // namespace veved2d
