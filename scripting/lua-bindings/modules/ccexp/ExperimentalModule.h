#pragma once

// The "ccexp" module: the fast TMX map and layer.

#include "scripting/lua-bindings/binder/Binder.h"

#include <lua.hpp>

namespace veved2d {
namespace experimental {
class TMXLayer;
class TMXTiledMap;
} // namespace experimental

extern const binder::ModuleTable kExperimentalModule;

// With the table that is to hold the module on top: registers it. Stack
// unchanged. Returns 1.
int lua_register_all_experimental(lua_State* L);
// The start-up entry: registers the module into the globals.
int lua_register_ccexp_generated(lua_State* L);

} // namespace veved2d

// True when the slot holds a table whose element 1 is a table with
// "vertices", "colors" and "texCoords" all set. Leaves the stack as it was.
bool luaconv_is_quad_table(lua_State* L, int lo);

VEVED_LUA_CLASS(veved2d::experimental::TMXTiledMap, "ccexp.TMXTiledMap")
VEVED_LUA_CLASS(veved2d::experimental::TMXLayer, "ccexp.TMXLayer")
