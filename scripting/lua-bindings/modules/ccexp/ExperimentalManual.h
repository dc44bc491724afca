#pragma once

// The hand-written part of the "ccexp" module.

#include <lua.hpp>

namespace veved2d {

// Adds "getTileGIDAt" to ccexp.TMXLayer. Returns 0.
int lua_register_experimental_manual(lua_State* L);

} // namespace veved2d
