#pragma once

namespace veved2d {

// Reports a message to the user. There is no modal window on this platform:
// the text goes to the log as "title: message". Null texts count as empty.
void MessageBox(const char* msg, const char* title);

// Writes one line of script output to the log. A null text counts as empty.
void LuaLog(const char* msg);

} // namespace veved2d
