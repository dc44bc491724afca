#include "scripting/lua-engine/LuaClassRegistry.h"

#include "scripting/lua-engine/LuaBasicConversions.h"
#include "scripting/lua-engine/LuaCallHold.h"

#include <tolua++.h>

void luaclass_open_module(lua_State* L, const char* name)
{
    tolua_open(L);
    tolua_module(L, name, 0);
    tolua_beginmodule(L, name);
}

void luaclass_close(lua_State* L)
{
    tolua_endmodule(L);
}

namespace {

// Calls tolua++'s handler (upvalue 1) with the event's arguments.
int callWrappedEvent(lua_State* L, int args, int results)
{
    lua_settop(L, args);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, args, results);
    return results;
}

// Per state, the lookup tables that hold entries (a set): a change to a
// function table empties them.
const char kFilledLookupsKey = 0;

// With a value found along the function tables at `found`: remembers it
// under the name in the lookup table of this function table (upvalue 2).
void rememberLookup(lua_State* L, int found)
{
    lua_pushvalue(L, 2);
    lua_pushvalue(L, found);
    lua_rawset(L, lua_upvalueindex(2));
    lua_pushlightuserdata(L, const_cast<char*>(&kFilledLookupsKey));
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushlightuserdata(L, const_cast<char*>(&kFilledLookupsKey));
        lua_pushvalue(L, -2);
        lua_rawset(L, LUA_REGISTRYINDEX);
    }
    lua_pushvalue(L, lua_upvalueindex(2));
    lua_pushboolean(L, 1);
    lua_rawset(L, -3);
    lua_pop(L, 1);
}

// __index of every function table: the name is looked up in the
// receiver's peer table (userdata), then in the function table and those
// of its Lua bases. Names not found there go to tolua++'s own handler
// (upvalue 1) for userdata, which also serves its properties; a class
// table gets nil. What a userdata's lookup of a string name finds along
// the function tables is remembered in the lookup table (upvalue 2), so
// that the next lookup of a method reads one table instead of one per class.
int classIndex(lua_State* L)
{
    const bool isUserdata = lua_type(L, 1) == LUA_TUSERDATA;
    if (isUserdata) {
        lua_getfenv(L, 1);
        if (!lua_rawequal(L, -1, LUA_REGISTRYINDEX) && lua_istable(L, -1)) {
            lua_pushvalue(L, 2);
            lua_rawget(L, -2);
            if (!lua_isnil(L, -1))
                return 1;
            lua_pop(L, 1);
        }
        lua_pushvalue(L, 2);
        lua_rawget(L, lua_upvalueindex(2));
        if (!lua_isnil(L, -1))
            return 1;
        lua_pop(L, 2);
    }
    if (lua_getmetatable(L, 1)) {
        for (;;) {
            lua_pushvalue(L, 2);
            lua_rawget(L, -2);
            if (!lua_isnil(L, -1)) {
                if (isUserdata && lua_type(L, 2) == LUA_TSTRING)
                    rememberLookup(L, lua_gettop(L));
                return 1;
            }
            lua_pop(L, 1);
            if (!lua_getmetatable(L, -1))
                break;
            lua_remove(L, -2);
        }
        lua_pop(L, 1);
    }
    if (!isUserdata) {
        lua_pushnil(L);
        return 1;
    }
    return callWrappedEvent(L, 2, 1);
}

// __newindex of every function table: a class table stores into its
// function table (objects and derived classes then see the entry); a
// userdata goes to tolua++'s own handler (upvalue 1: peer tables,
// properties).
int classNewIndex(lua_State* L)
{
    if (lua_type(L, 1) == LUA_TTABLE && lua_getmetatable(L, 1)) {
        lua_pushvalue(L, 2);
        lua_pushvalue(L, 3);
        lua_rawset(L, -3);
        luaclass_forget_lookups(L);
        return 0;
    }
    return callWrappedEvent(L, 3, 0);
}

// With a function table on top: replaces its handler `event` by the
// closure of fn over tolua++'s (and, for __index, a new lookup table), once.
void wrapEvent(lua_State* L, const char* event, lua_CFunction fn)
{
    lua_pushstring(L, event);
    lua_rawget(L, -2);
    if (lua_tocfunction(L, -1) == fn) {
        lua_pop(L, 1);
        return;
    }
    lua_pushstring(L, event);
    lua_insert(L, -2);
    int upvalues = 1;
    if (fn == classIndex) {
        lua_newtable(L);
        upvalues = 2;
    }
    lua_pushcclosure(L, fn, upvalues);
    lua_rawset(L, -3);
}

} // namespace

void luaclass_declare(lua_State* L, const char* shortName, const char* luaType, const char* luaBase,
                      lua_CFunction collector)
{
    // A class table of an earlier declaration keeps its identity: tolua++
    // replaces the module entry, so it is kept below the module meanwhile.
    lua_pushstring(L, shortName);
    lua_rawget(L, -2);
    bool declared = false;
    if (lua_istable(L, -1)) {
        lua_pushliteral(L, ".isclass");
        lua_rawget(L, -2);
        declared = lua_toboolean(L, -1) != 0;
        lua_pop(L, 1);
    }
    if (!declared) {
        lua_pop(L, 1);
        lua_pushnil(L);
    }
    lua_insert(L, -2); // kept module

    // A new base changes what the lookups find.
    luaclass_forget_lookups(L);
    tolua_usertype(L, luaType);
    tolua_cclass(L, shortName, luaType, luaBase ? luaBase : "", collector);

    // The module entry becomes a class table of its own: {".isclass" =
    // true} whose metatable is the function table.
    luaL_getmetatable(L, luaType); // kept module mt
    wrapEvent(L, "__index", classIndex);
    wrapEvent(L, "__newindex", classNewIndex);
    lua_pushstring(L, shortName);
    if (declared) {
        lua_pushvalue(L, -4);
    } else {
        lua_newtable(L); // kept module mt name cls
        lua_pushliteral(L, ".isclass");
        lua_pushboolean(L, 1);
        lua_rawset(L, -3);
        // registry[class table] = type name, as tolua++ keeps for its
        // tables, so that its class-table tests (tolua_isusertable) pass.
        lua_pushvalue(L, -1);
        lua_pushstring(L, luaType);
        lua_rawset(L, LUA_REGISTRYINDEX);
    }
    lua_pushvalue(L, -3);
    lua_setmetatable(L, -2);
    lua_rawset(L, -4);
    lua_pop(L, 1);
    lua_remove(L, -2);
}

void luaclass_begin(lua_State* L, const char* shortName)
{
    lua_pushstring(L, shortName);
    lua_rawget(L, -2);
    if (lua_istable(L, -1)) {
        lua_pushliteral(L, ".isclass");
        lua_rawget(L, -2);
        const bool isClass = lua_toboolean(L, -1) != 0;
        lua_pop(L, 1);
        if (isClass && lua_getmetatable(L, -1)) {
            lua_remove(L, -2);
            return;
        }
        return;
    }
    // A module (or nothing): tolua++'s own rule.
    lua_pop(L, 1);
    tolua_beginmodule(L, shortName);
}

void luaclass_function(lua_State* L, const char* name, lua_CFunction fn)
{
    lua_pushstring(L, name);
    veved2d::luahold_push_function(L, fn);
    lua_rawset(L, -3);
    luaclass_forget_lookups(L);
}

void luaclass_forget_lookups(lua_State* L)
{
    lua_pushlightuserdata(L, const_cast<char*>(&kFilledLookupsKey));
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        return;
    }
    lua_pushnil(L);
    while (lua_next(L, -2)) {
        lua_pop(L, 1);
        // every entry of the lookup table (the key), cleared in place
        lua_pushnil(L);
        while (lua_next(L, -2)) {
            lua_pop(L, 1);
            lua_pushvalue(L, -1);
            lua_pushnil(L);
            lua_rawset(L, -4);
        }
    }
    lua_pop(L, 1);
    lua_pushlightuserdata(L, const_cast<char*>(&kFilledLookupsKey));
    lua_pushnil(L);
    lua_rawset(L, LUA_REGISTRYINDEX);
}

void luaclass_functions(lua_State* L, const luaL_Reg* functions, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        luaclass_function(L, functions[i].name, functions[i].func);
}

void luaclass_map_names(const char* typeidName, const char* shortName, const char* luaType)
{
    if (typeidName)
        luaconv_typeid_to_lua_type[typeidName] = luaType;
    if (shortName)
        luaconv_class_to_lua_type[shortName] = luaType;
}

int luaclass_register(lua_State* L, const char* typeidName, const char* shortName, const char* luaType,
                      const char* luaBase, const luaL_Reg* functions, size_t count, lua_CFunction collector)
{
    luaclass_declare(L, shortName, luaType, luaBase, collector);
    luaclass_begin(L, shortName);
    luaclass_functions(L, functions, count);
    luaclass_close(L);
    if (typeidName)
        luaclass_map_names(typeidName, shortName, luaType);
    return 1;
}

bool luaclass_push_function_table(lua_State* L, const char* luaType)
{
    luaL_getmetatable(L, luaType);
    if (lua_istable(L, -1))
        return true;
    lua_pop(L, 1);
    lua_pushnil(L);
    return false;
}

bool luaclass_extend(lua_State* L, const char* luaType, const char* name, lua_CFunction fn)
{
    const bool found = luaclass_push_function_table(L, luaType);
    if (found)
        luaclass_function(L, name, fn);
    lua_pop(L, 1);
    return found;
}

bool luaclass_metatable_has_ancestor(lua_State* L, const char* ancestorType)
{
    lua_pushliteral(L, "tolua_super");
    lua_rawget(L, LUA_REGISTRYINDEX); // mt super
    bool found = false;
    if (lua_istable(L, -1)) {
        lua_pushvalue(L, -2);
        lua_rawget(L, -2); // mt super bases
        if (lua_istable(L, -1)) {
            lua_pushstring(L, ancestorType);
            lua_rawget(L, -2);
            found = lua_toboolean(L, -1) != 0;
            lua_pop(L, 1);
        }
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    return found;
}

namespace {

// With a metatable on top: true when it is luaType's or its class has
// luaType among its ancestors. Stack unchanged.
bool metatableIsA(lua_State* L, const char* luaType)
{
    luaL_getmetatable(L, luaType);
    const bool same = lua_rawequal(L, -1, -2) != 0;
    lua_pop(L, 1);
    return same || luaclass_metatable_has_ancestor(L, luaType);
}

} // namespace

bool luaclass_derives(lua_State* L, const char* luaType, const char* ancestorType)
{
    if (!luaType || !ancestorType)
        return false;
    luaL_getmetatable(L, luaType);
    const bool found = lua_istable(L, -1) && metatableIsA(L, ancestorType);
    lua_pop(L, 1);
    return found;
}

void* luaclass_to_object(lua_State* L, int index, const char* luaType)
{
    if (!luaType || lua_isnone(L, index))
        return nullptr;
    const int top = lua_gettop(L);
    int idx = index < 0 && index > LUA_REGISTRYINDEX ? top + index + 1 : index;
    if (lua_istable(L, idx)) {
        lua_pushliteral(L, ".c_instance");
        lua_rawget(L, idx);
        idx = lua_gettop(L);
    }
    void* object = nullptr;
    if (lua_type(L, idx) == LUA_TUSERDATA && lua_getmetatable(L, idx)) {
        if (metatableIsA(L, luaType))
            object = *static_cast<void**>(lua_touserdata(L, idx));
        lua_pop(L, 1);
    }
    lua_settop(L, top);
    return object;
}

bool luaclass_is_object(lua_State* L, int index, const char* luaType)
{
    return luaclass_to_object(L, index, luaType) != nullptr;
}
