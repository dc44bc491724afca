#pragma once

// The compatibility layer for scripts of the older programming interface:
// CCPoint, CCRect, CCSize (plain tables), CCArray and CCString over the
// deprecated containers, the kmGL matrix-stack globals, the legacy label
// classes, and tolua.cast with the older type names.

#include <lua.hpp>

namespace veved2d {

// Registers the classes and globals in the global module. Returns 0.
int lua_register_deprecated(lua_State* L);
// Replaces tolua.cast with lua_deprecated_cast (when _G and tolua are
// tables). Returns 0.
int lua_register_deprecated_extensions(lua_State* L);
// tolua.cast that maps "CCSprite" to "Sprite" and short names ("Sprite")
// to their Lua names ("cc.Sprite").
int lua_deprecated_cast(lua_State* L);

} // namespace veved2d
