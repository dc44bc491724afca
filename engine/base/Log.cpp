#include "engine/base/Log.h"

#include "engine/base/console/Console.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace veved2d {

namespace {

constexpr int kInitialLogBuffer = 16384;

std::mutex& logOutputMutex()
{
    static std::mutex m;
    return m;
}

// Guarded by logOutputMutex.
LogSink s_logSink = nullptr;

// Formats into a malloc'd buffer that always holds the whole text plus room
// for a newline and a terminator. Returns null when memory runs out.
char* formatLine(const char* format, va_list args, int* outLength)
{
    int size = kInitialLogBuffer;
    for (;;) {
        char* buf = static_cast<char*>(std::malloc(static_cast<size_t>(size)));
        if (!buf)
            return nullptr;
        va_list copy;
        va_copy(copy, args);
        int n = std::vsnprintf(buf, static_cast<size_t>(size - 3), format, copy);
        va_end(copy);
        if (n < 0) {
            std::free(buf);
            if (size > (1 << 28))
                return nullptr;
            size *= 2;
            continue;
        }
        if (n >= size - 3) {
            std::free(buf);
            size = n + 4;
            continue;
        }
        *outLength = n;
        return buf;
    }
}

// The console log lines go to. The pointer is read without the lock to
// skip the forwarding cheaply; the lock keeps the console alive while a
// line is handed over.
std::atomic<Console*> s_logConsole{nullptr};

std::mutex& logConsoleMutex()
{
    static std::mutex m;
    return m;
}

void forwardToConsole(const char* line)
{
    if (!s_logConsole.load(std::memory_order_acquire))
        return;
    std::lock_guard<std::mutex> lock(logConsoleMutex());
    if (Console* console = s_logConsole.load(std::memory_order_acquire))
        console->log(line);
}

} // namespace

void setLogConsole(Console* console)
{
    std::lock_guard<std::mutex> lock(logConsoleMutex());
    s_logConsole.store(console, std::memory_order_release);
}

void unsetLogConsole(Console* console)
{
    std::lock_guard<std::mutex> lock(logConsoleMutex());
    Console* expected = console;
    s_logConsole.compare_exchange_strong(expected, nullptr, std::memory_order_acq_rel);
}

void setLogSink(LogSink sink)
{
    std::lock_guard<std::mutex> lock(logOutputMutex());
    s_logSink = sink;
}

void logv(const char* format, va_list args)
{
    if (!format)
        return;
    int length = 0;
    char* buf = formatLine(format, args, &length);
    if (!buf)
        return;
    buf[length] = '\n';
    buf[length + 1] = '\0';
    {
        std::lock_guard<std::mutex> lock(logOutputMutex());
        std::fwrite(buf, 1, static_cast<size_t>(length + 1), stdout);
        std::fflush(stdout);
        if (s_logSink)
            s_logSink(buf, static_cast<size_t>(length));
    }
    forwardToConsole(buf);
    std::free(buf);
}

void log(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    logv(format, args);
    va_end(args);
}

} // namespace veved2d
