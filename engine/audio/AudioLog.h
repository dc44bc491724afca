#pragma once

namespace veved2d {
namespace experimental {

// The log of the audio back end, cache, player and decoders: formats the
// text printf-style, appends a newline and writes it to the debugger output
// only. Callable from any thread.
void audioLog(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

} // namespace experimental
} // namespace veved2d
