#pragma once

// The navigation module: the mesh, its agents and obstacles in the "cc"
// table.

#include "scripting/lua-bindings/binder/Binder.h"

#include <lua.hpp>

namespace veved2d {
class NavMesh;
class NavMeshAgent;
class NavMeshObstacle;

extern const binder::ModuleTable kNavMeshModule;

// With the table that is to hold the module on top: registers it. Stack
// unchanged. Returns 1.
int lua_register_all_navmesh(lua_State* L);

} // namespace veved2d

VEVED_LUA_CLASS(veved2d::NavMesh, "cc.NavMesh")
VEVED_LUA_CLASS(veved2d::NavMeshAgent, "cc.NavMeshAgent")
VEVED_LUA_CLASS(veved2d::NavMeshObstacle, "cc.NavMeshObstacle")
