#pragma once

// The physics3d module's entry: the generated 3D physics classes and the
// hand-written creates, ray test and collision callback.

#include <lua.hpp>

namespace veved2d {

// With "_G" a table: registers everything into it. Returns 1.
int lua_register_physics3d_module(lua_State* L);

} // namespace veved2d
