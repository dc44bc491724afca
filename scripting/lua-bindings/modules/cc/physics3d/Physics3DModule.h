#pragma once

// The 3D physics module: 12 classes in the "cc" table.

#include "scripting/lua-bindings/binder/Binder.h"

#include <lua.hpp>

namespace veved2d {

extern const binder::ModuleTable kPhysics3DModule;

// With the table that is to hold the module on top: registers it. Stack
// unchanged. Returns 1.
int lua_register_all_physics3d(lua_State* L);

} // namespace veved2d
