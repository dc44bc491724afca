#pragma once

#include <cstddef>
#include <string>

namespace veved2d {

// The debugger's output channel. This platform has no debugger channel: the
// text goes to standard error as it is, and to the hook when one is set.
// Callable from any thread; each call is written in one piece.
void writeDebuggerOutput(const char* text, size_t length);

// Receives every text written (tests capture the audio log with it). Null
// removes it; returns only when no writer still uses the previous hook.
using DebuggerOutputHook = void (*)(const std::string& text);
void setDebuggerOutputHook(DebuggerOutputHook hook);

} // namespace veved2d
