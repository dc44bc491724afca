#pragma once

#include <cstdarg>

namespace veved2d {

// The engine-wide log function: formats the text, appends a newline and
// writes the line as UTF-8 to standard output. Callable from any thread.
void log(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

// The same with a va_list.
void logv(const char* format, va_list args);

} // namespace veved2d
