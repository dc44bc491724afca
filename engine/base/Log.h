#pragma once

#include <cstdarg>
#include <cstddef>

namespace veved2d {

class Console;

// The engine-wide log function: formats the text, appends a newline,
// writes the line as UTF-8 to standard output and hands it to the log
// console (see setLogConsole). Callable from any thread.
void log(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

// The same with a va_list.
void logv(const char* format, va_list args);

// The console that log lines are handed to (the director's); null stops
// the forwarding. The director sets it in init and clears it before it
// releases its console. Returns only when no log call still uses the
// previous console.
void setLogConsole(Console* console);

// Clears the log console when it is this one (a console being destroyed).
void unsetLogConsole(Console* console);

// A function that receives every log line (without its newline) right after
// it went to standard output, one line at a time. Null removes it. Returns
// only when no log call still uses the previous sink.
using LogSink = void (*)(const char* line, size_t length);
void setLogSink(LogSink sink);

} // namespace veved2d
