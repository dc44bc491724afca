/*
 * Ties engine objects and Lua callbacks to integer ids through four tables in the Lua registry.
 * toluafixOpen has to run first, because the other functions index those tables without checking
 * that they exist. Pushing an object fills the pointer and type tables once and anchors its
 * userdata; removing it by refid undoes this and nulls the userdata's pointer. The handler id
 * counter and the script reference counts live outside Lua and are shared by the whole process.
 */
#include "scripting/lua-engine/ToluaFix.h"

#include "engine/base/Ref.h"
#include "scripting/lua-engine/LuaBasicConversions.h"

#include <cstdio>
#include <unordered_map>

namespace {

// It goes up and is not reset, so the id of an unregistered function is not handed out again.
int s_functionRefIdCounter = 0;

// Script id -> references scripts hold (script ids are never reused; an
// entry goes when its object does).
std::unordered_map<unsigned int, int>& scriptReferences()
{
    static std::unordered_map<unsigned int, int> references;
    return references;
}

// Each table is also kept under an address, a cheaper key than its name
// on the per-object and per-call paths.
const char kFunctionMappingKey = 0;
// The address of each constant serves as the key and its value is not read, so the four must
// remain separate objects.
const char kPtrMappingKey = 0;
const char kTypeMappingKey = 0;
const char kValueRootKey = 0;

// Leaves the table on the stack, or nil before toluafixOpen has run; the caller pops it.
void pushKeyed(lua_State* L, const char* key)
{
    lua_pushlightuserdata(L, const_cast<char*>(key));
    lua_rawget(L, LUA_REGISTRYINDEX);
}

void pushFunctionMapping(lua_State* L)
{
    pushKeyed(L, &kFunctionMappingKey);
}

// registry[name] = a new table, also under the address key.
void newRegistryTable(lua_State* L, const char* name, const char* key)
{
    lua_newtable(L);
    lua_pushstring(L, name);
    lua_pushvalue(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
    lua_pushlightuserdata(L, const_cast<char*>(key));
    // The stack holds table, key here; the swap gives the key, value order that lua_rawset pops.
    lua_insert(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
}

} // namespace

// A second call would replace the tables with empty ones and lose the ids recorded so far.
void toluafixOpen(lua_State* L)
{
    newRegistryTable(L, TOLUA_REFID_PTR_MAPPING, &kPtrMappingKey);
    newRegistryTable(L, TOLUA_REFID_TYPE_MAPPING, &kTypeMappingKey);
    newRegistryTable(L, TOLUA_REFID_FUNCTION_MAPPING, &kFunctionMappingKey);
    newRegistryTable(L, TOLUA_VALUE_ROOT, &kValueRootKey);
}

int toluafixPushRefObject(lua_State* L, int refid, int* luaIdSlot, veved2d::Ref* object, const char* typeName)
{
    if (!object || !luaIdSlot) {
        lua_pushnil(L);
        return -1;
    }
    const char* type = lua_type_name_of<veved2d::Ref>(object, typeName);
    // A class that was never registered has no metatable to make userdata of.
    luaL_getmetatable(L, type ? type : "");
    const bool registered = lua_istable(L, -1);
    lua_pop(L, 1);
    if (!registered) {
        lua_pushnil(L);
        return -1;
    }

    // Zero marks an object that has no id yet. Later pushes skip this block, so their refid
    // argument is ignored and the first id stays valid.
    if (*luaIdSlot == 0) {
        *luaIdSlot = refid;
        pushKeyed(L, &kPtrMappingKey);
        lua_pushinteger(L, refid);
        lua_pushlightuserdata(L, object);
        lua_rawset(L, -3);
        lua_pop(L, 1);

        pushKeyed(L, &kTypeMappingKey);
        lua_pushinteger(L, refid);
        lua_pushstring(L, type);
        lua_rawset(L, -3);
        lua_pop(L, 1);
    }

    tolua_pushusertype(L, object, type);
    // Anchor the userdata: root[address] = userdata.
    pushKeyed(L, &kValueRootKey);
    lua_pushlightuserdata(L, object);
    // With userdata, root, address on the stack, -3 is the userdata; one copy goes into the root
    // and the other remains as the result.
    lua_pushvalue(L, -3);
    lua_rawset(L, -3);
    lua_pop(L, 1);
    return 0;
}

int toluafixRegisterFunction(lua_State* L, int index)
{
    if (!lua_isfunction(L, index))
        return 0;
    // Makes a relative index absolute before the pushes below shift it: with three values on the
    // stack, -1 becomes 3. Pseudo-indices stay as they are.
    if (index < 0 && index > LUA_REGISTRYINDEX)
        index = lua_gettop(L) + index + 1;
    // Counting before use makes the first id 1 and leaves 0 free to mean failure.
    ++s_functionRefIdCounter;
    pushFunctionMapping(L);
    lua_pushinteger(L, s_functionRefIdCounter);
    lua_pushvalue(L, index);
    lua_rawset(L, -3);
    lua_pop(L, 1);
    return s_functionRefIdCounter;
}

void toluafixPushFunctionByRefid(lua_State* L, int refid)
{
    pushFunctionMapping(L);
    lua_pushinteger(L, refid);
    lua_rawget(L, -2);
    lua_remove(L, -2);
}

void toluafixUnregisterFunction(lua_State* L, int refid)
{
    pushFunctionMapping(L);
    lua_pushinteger(L, refid);
    // Assigning nil deletes the entry, so the collector may free the function; an unknown id does
    // no harm.
    lua_pushnil(L);
    lua_rawset(L, -3);
    lua_pop(L, 1);
}

int toluafixCheckFunction(lua_State* L, int index, const char* /*type*/, int /*def*/, tolua_Error* err)
{
    // The depth is compared first, so index 3 on a stack of two values fails without being read.
    const int magnitude = index < 0 ? -index : index;
    if (lua_gettop(L) >= magnitude && lua_isfunction(L, index))
        return 1;
    err->index = index;
    err->array = 0;
    err->type = "[not function]";
    return 0;
}

void toluafixPushUserdataBox(lua_State* L, const char* type)
{
    luaL_getmetatable(L, type);
    if (lua_istable(L, -1)) {
        lua_pushstring(L, "tolua_ubox");
        lua_rawget(L, -2);
        lua_remove(L, -2);
    } else {
        lua_pop(L, 1);
        lua_pushnil(L);
    }
    // Reached with nil when the class has no metatable or no box of its own; the registry's common
    // box then takes its place.
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        lua_pushstring(L, "tolua_ubox");
        lua_rawget(L, LUA_REGISTRYINDEX);
    }
}

void toluafixGrantReference(veved2d::Ref* object)
{
    if (object)
        ++scriptReferences()[object->_ID];
}

bool toluafixTakeReference(veved2d::Ref* object)
{
    if (!object)
        return false;
    auto it = scriptReferences().find(object->_ID);
    if (it == scriptReferences().end())
        return false;
    // Stored counts stay at 1 or above: after two grants, two takes succeed and the second erases
    // the entry, so a third returns false.
    if (--it->second == 0)
        scriptReferences().erase(it);
    return true;
}

int toluafixRemoveObjectByRefid(lua_State* L, int refid)
{
    if (refid == 0)
        return -1;
    // Runs before the lookups, so the count goes even if the object was not pushed and -2 is
    // returned.
    scriptReferences().erase(static_cast<unsigned int>(refid));

    pushKeyed(L, &kPtrMappingKey);                       // ptrs
    lua_pushinteger(L, refid);
    lua_rawget(L, -2);                                    // ptrs ptr
    void* ptr = lua_touserdata(L, -1);
    lua_pop(L, 1);                                        // ptrs
    if (!ptr) {
        lua_pop(L, 1);
        return -2;
    }
    lua_pushinteger(L, refid);
    lua_pushnil(L);
    lua_rawset(L, -3);
    lua_pop(L, 1);                                        // -

    pushKeyed(L, &kTypeMappingKey);                      // types
    lua_pushinteger(L, refid);
    lua_rawget(L, -2);                                    // types type
    if (!lua_isstring(L, -1)) {
        lua_pop(L, 2);
        std::printf("[LUA ERROR] remove CCObject with NULL type, refid: %d, ptr: %p\n", refid, ptr);
        return -1;
    }
    const char* type = lua_tostring(L, -1);               // kept alive on the stack
    lua_pushinteger(L, refid);
    lua_pushnil(L);
    // The type string lies above the table, which puts the table at -4.
    lua_rawset(L, -4);                                    // types type

    toluafixPushUserdataBox(L, type);                     // types type ubox
    // An absolute index keeps pointing at the box while more values are pushed.
    const int ubox = lua_gettop(L);

    pushKeyed(L, &kValueRootKey);
    lua_pushlightuserdata(L, ptr);
    lua_pushnil(L);
    lua_rawset(L, -3);
    lua_pop(L, 1);

    int result = 0;
    if (!lua_istable(L, ubox)) {
        result = -3;
    } else {
        lua_pushlightuserdata(L, ptr);
        lua_rawget(L, ubox);                              // ... ubox ud
        if (lua_isnil(L, -1)) {
            result = -3;
        } else {
            // In tolua++ the registry as environment means that the userdata has no peer table, so
            // fields scripts stored on the object are let go.
            lua_pushvalue(L, LUA_REGISTRYINDEX);
            lua_setfenv(L, -2);
            void** ud = static_cast<void**>(lua_touserdata(L, -1));
            if (!ud) {
                std::printf("[LUA ERROR] remove CCObject with NULL userdata, refid: %d, ptr: %p, type: %s\n", refid,
                            ptr, type);
                result = -1;
            } else {
                *ud = nullptr;
                // Without this, a new object at the same address could be handed the old userdata.
                lua_pushlightuserdata(L, ptr);
                lua_pushnil(L);
                lua_rawset(L, ubox);
            }
        }
        lua_pop(L, 1);
    }
    // The types table, type string and box are the three values above the caller's stack.
    lua_settop(L, ubox - 3);
    return result;
}
