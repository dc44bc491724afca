#pragma once

// What the handler-id registry holds: how many functions, and how many ids
// keep a given global's function.

#include "scripting/lua-engine/ToluaFix.h"

#include <lua.hpp>

namespace testsupport {

inline int storedLuaFunctions(lua_State* L)
{
    lua_pushstring(L, TOLUA_REFID_FUNCTION_MAPPING);
    lua_rawget(L, LUA_REGISTRYINDEX);
    int count = 0;
    lua_pushnil(L);
    while (lua_next(L, -2)) {
        ++count;
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    return count;
}

inline int idsOfGlobalFunction(lua_State* L, const char* global)
{
    int n = 0;
    lua_getglobal(L, global);
    lua_pushstring(L, TOLUA_REFID_FUNCTION_MAPPING);
    lua_rawget(L, LUA_REGISTRYINDEX);
    lua_pushnil(L);
    while (lua_next(L, -2)) {
        n += lua_rawequal(L, -1, -4) ? 1 : 0;
        lua_pop(L, 1);
    }
    lua_pop(L, 2);
    return n;
}

} // namespace testsupport
