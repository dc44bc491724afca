#pragma once

// cc.Downloader on the plain Lua API: a userdata that holds the downloader
// itself, with the script's three callbacks in a registry table per object.

#include <lua.hpp>

namespace veved2d {

// The metatable "cc.Downloader" and the module cc.Downloader (with "new").
// Returns 0; stack unchanged.
int lua_register_downloader(lua_State* L);

} // namespace veved2d
