/*
 * Keeps a registry table from object address to Lua type name, so that an object's userdata can be
 * found again from its address alone. Pushing creates the userdata and then writes the record.
 * Forgetting reads the type from the record, looks the userdata up in that type's box, nulls its
 * pointer and erases both entries.
 */
#include "scripting/lua-engine/LuaPlainObjects.h"

#include "scripting/lua-engine/ToluaFix.h"

#include <tolua++.h>

namespace {
// Registry table: object address -> the Lua type it was pushed under.
constexpr const char kPlainObjects[] = "veved_plain_objects";

// Pushes the record table, made when create is set; nil otherwise.
void pushRecords(lua_State* L, bool create)
{
    lua_pushstring(L, kPlainObjects);
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_istable(L, -1) || !create)
        return;
    lua_pop(L, 1);
    lua_newtable(L);
    lua_pushstring(L, kPlainObjects);
    lua_pushvalue(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
}
} // namespace

void luaconv_push_plain_object(lua_State* L, const char* luaType, void* object)
{
    if (!L)
        return;
    if (!object || !luaType) {
        lua_pushnil(L);
        return;
    }
    // An unregistered type gives nil here, so tolua never sees a type name without a metatable.
    luaL_getmetatable(L, luaType);
    const bool declared = lua_istable(L, -1);
    lua_pop(L, 1);
    if (!declared) {
        lua_pushnil(L);
        return;
    }
    tolua_pushusertype(L, object, luaType);
    pushRecords(L, true);
    lua_pushlightuserdata(L, object);
    lua_pushstring(L, luaType);
    lua_rawset(L, -3);
    lua_pop(L, 1);
}

void luaconv_forget_plain_object(lua_State* L, void* object)
{
    if (!L || !object)
        return;
    const int top = lua_gettop(L);
    pushRecords(L, false);
    const int records = lua_gettop(L);
    if (!lua_istable(L, records)) {
        lua_settop(L, top);
        return;
    }
    lua_pushlightuserdata(L, object);
    lua_rawget(L, records);
    if (!lua_isstring(L, -1)) {
        lua_settop(L, top);
        return;
    }
    // The type string stays on the stack during this call, which keeps its text alive.
    toluafixPushUserdataBox(L, lua_tostring(L, -1));
    const int ubox = lua_gettop(L);
    if (lua_istable(L, ubox)) {
        lua_pushlightuserdata(L, object);
        lua_rawget(L, ubox);
        if (void** ud = static_cast<void**>(lua_touserdata(L, -1))) {
            *ud = nullptr;
            lua_pushvalue(L, LUA_REGISTRYINDEX); // no peer table
            lua_setfenv(L, -2);
        }
        lua_pop(L, 1);
        // With the box entry gone, a later object at the same address cannot be handed the nulled
        // userdata.
        lua_pushlightuserdata(L, object);
        lua_pushnil(L);
        lua_rawset(L, ubox);
    }
    lua_pushlightuserdata(L, object);
    lua_pushnil(L);
    lua_rawset(L, records);
    lua_settop(L, top);
}
