#pragma once

// Lua names of the studio components, the two older readers and the
// first-generation UI action classes of the "ccs" module. Their class
// tables (kStudio_<Class>) are entered in the studio catalogue.

#include "scripting/lua-bindings/binder/Binder.h"

namespace vevedstudio {
class ComExtensionData;
class GUIReader;
} // namespace vevedstudio

VEVED_LUA_CLASS(vevedstudio::ComExtensionData, "ccs.ComExtensionData")
VEVED_LUA_CLASS(vevedstudio::GUIReader, "ccs.GUIReader")
