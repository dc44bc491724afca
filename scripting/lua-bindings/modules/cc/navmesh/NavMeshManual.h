#pragma once

// The navmesh module's entry: the generated navigation classes and the
// hand-written "move" of cc.NavMeshAgent.

#include <lua.hpp>

namespace veved2d {

// With "_G" a table: registers everything into it. Returns 1.
int lua_register_navmesh_module(lua_State* L);

} // namespace veved2d
