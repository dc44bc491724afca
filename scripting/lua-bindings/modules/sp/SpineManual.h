#pragma once

// The hand-written skeleton-animation methods: the Lua node's create,
// setAnimation / addAnimation by name, Lua handlers for the six animation
// events, and the two-number setBlendFunc.

#include <lua.hpp>

namespace veved2d {

// Registers the "sp" module into "_G" (when it is a table), then the
// extension. Pops what it pushed; returns 1.
int lua_register_sp_manual(lua_State* L);
// The six functions into sp.SkeletonAnimation (when registered) and the
// two type-name map entries.
void lua_extend_sp_SkeletonAnimation(lua_State* L);
void lua_extend_sp_all(lua_State* L);

} // namespace veved2d
