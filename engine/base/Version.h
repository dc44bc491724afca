#pragma once

namespace veved2d {

// The engine version text.
const char* veved2dVersion();

} // namespace veved2d
