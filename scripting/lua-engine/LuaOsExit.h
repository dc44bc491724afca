#pragma once

#include <lua.hpp>

namespace veved2d {

// Replaces os.exit: the process ends through ProcessEnd, which stops and
// joins the engine's threads first. Takes an optional integer status, as
// before.
int lua_register_os_exit(lua_State* L);

} // namespace veved2d
