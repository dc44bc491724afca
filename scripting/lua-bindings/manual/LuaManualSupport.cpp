/*
 * Conversions shared by the hand-written bindings, for the receiver, integers, strings and result
 * objects.
 */
#include "scripting/lua-bindings/manual/LuaManualSupport.h"

#include "scripting/lua-engine/LuaClassRegistry.h"

#include <climits>

namespace veved2d {

Ref* luaManualReceiver(lua_State* L, const char* luaClass)
{
    return static_cast<Ref*>(luaclass_to_object(L, 1, luaClass));
}

int luaManualToInt(lua_State* L, int index)
{
    const double d = lua_tonumber(L, index);
    // The negated test also catches NaN, for which every comparison is false; the cast would be
    // undefined there. 3.9 gives 3, 2147483648 gives INT_MIN.
    if (!(d >= -2147483648.0 && d < 2147483648.0))
        return INT_MIN;
    return static_cast<int>(d);
}

std::string luaManualToString(lua_State* L, int index)
{
    if (lua_type(L, index) != LUA_TSTRING && lua_type(L, index) != LUA_TNUMBER)
        return std::string();
    size_t length = 0;
    // A number is turned into a string in its stack slot. The length keeps embedded zero bytes.
    const char* text = lua_tolstring(L, index, &length);
    return std::string(text, length);
}

void luaManualPushObject(lua_State* L, Ref* object, const char* typeName)
{
    if (!object) {
        lua_pushnil(L);
        return;
    }
    toluafixPushRefObject(L, static_cast<int>(object->_ID), &object->_luaID, object, typeName);
}

} // namespace veved2d
