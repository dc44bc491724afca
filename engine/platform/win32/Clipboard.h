#pragma once

#include <cstddef>

namespace veved2d {

// Puts the text's bytes (as they are) on the system clipboard. False when
// the clipboard cannot be used (no window system initialised).
bool setClipboardText(const char* text);

} // namespace veved2d
