#pragma once

// The skeleton-animation module: sp.SkeletonRenderer, sp.SkeletonAnimation
// and the data they share, sp.SkeletonData, in the "sp" table.

#include "scripting/lua-bindings/binder/Binder.h"

#include <lua.hpp>

namespace veved2d {

extern const binder::ModuleTable kSpineModule;

// Class registrars: with the open module table on top. Return 1.
int lua_register_class_spine_SkeletonRenderer(lua_State* L);
int lua_register_class_spine_SkeletonAnimation(lua_State* L);

// With the table that is to hold the module on top: registers it. Stack
// unchanged. Returns 1.
int lua_register_all_spine(lua_State* L);

} // namespace veved2d
