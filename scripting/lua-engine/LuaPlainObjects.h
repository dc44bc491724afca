#pragma once

// Engine objects that are not reference counted (physics worlds, joints,
// contact solve objects) reach Lua as plain userdata the engine owns. Each
// push is recorded, so that when the engine destroys the object, or the
// callback that lent it returns, its userdata can be cut loose: the
// pointer becomes null and bindings refuse it as a receiver.

#include "scripting/lua-engine/LuaBasicConversions.h"

#include <lua.hpp>

// Pushes the object as userdata of luaType (nil for null or a type with no
// metatable) and records the push.
void luaconv_push_plain_object(lua_State* L, const char* luaType, void* object);

// As above under the Lua class of the object's dynamic type, defaultType
// when that is not registered.
template <class T>
void luaconv_push_plain(lua_State* L, const char* defaultType, T* object)
{
    luaconv_push_plain_object(L, lua_type_name_of<T>(object, defaultType), object);
}

// Cuts the userdata recorded for the address loose (nothing when none is).
void luaconv_forget_plain_object(lua_State* L, void* object);
