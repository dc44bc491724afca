#pragma once

// The hand-written physics methods: point tables, a body's joints, the
// world's scene and queries, the contact listener's handlers, and the
// DEBUGDRAW_* and PHYSICS_INFINITY numbers.

#include <lua.hpp>

namespace veved2d {

// Adds them to the physics classes registered before (a missing class is
// skipped); PHYSICS_INFINITY goes into the table on top. Returns 0.
int lua_register_physics_manual(lua_State* L);
// The host's entry: with the global table on top.
int lua_register_physics_manual_globals(lua_State* L);

} // namespace veved2d
