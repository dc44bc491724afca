#pragma once

#include <cstdarg>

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

} // namespace veved2d
