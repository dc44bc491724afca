#pragma once

// What the hand-written bindings share: the receiver check, argument
// reads in the binding library's plain style and object pushes. None of
// these raises; the bindings raise their errors before they create any
// C++ object with a destructor.

#include "engine/base/Ref.h"
#include "scripting/lua-engine/ScriptHandlerMgr.h"
#include "scripting/lua-engine/ToluaFix.h"

#include <lua.hpp>
#include <tolua++.h>

#include <string>
#include <vector>

namespace veved2d {

class PointArray;

// The live object in slot 1 when it is a userdata of the class or of a
// derived one (or a table holding one in ".c_instance"); null otherwise.
Ref* luaManualReceiver(lua_State* L, const char* luaClass);

template <class T>
T* luaManualSelf(lua_State* L, const char* luaClass)
{
    return static_cast<T*>(luaManualReceiver(L, luaClass));
}

// The number in the slot (0 for a non-number), truncated toward zero; out of
// the 32-bit range gives -2147483648.
int luaManualToInt(lua_State* L, int index);

// The point tables of the slot as an autoreleased point array (null for an
// empty list); false when the value is no list of point tables.
bool luaManualToPointArray(lua_State* L, int slot, PointArray** array);

// The text of a string or number slot; "" for any other value.
std::string luaManualToString(lua_State* L, int index);

// A new list of the bytes' values (0-255), keys 1..n.
void luaManualPushBytes(lua_State* L, const char* bytes, size_t length);

// nil for null, else the object's userdata under its most derived
// registered class (typeName when its class is not registered).
void luaManualPushObject(lua_State* L, Ref* object, const char* typeName);

// Registers the Lua function in the slot and records its id under the
// object for the handler type; the id.
int luaManualRegisterHandler(lua_State* L, int slot, void* object, ScriptHandlerMgr::HandlerType type);

// Records under the clone its own id for the Lua function the source has
// for the handler type: the new id, or 0 when the source has none or its
// function is gone.
int luaManualCopyHandler(void* source, void* clone, ScriptHandlerMgr::HandlerType type);

// The file that writes a table of hand-written functions, recorded for the
// API reference: `VEVED_LUA_MANUAL_FUNCTIONS(kName) = {...};` defines kName.
struct LuaManualFunctionsFile {
    LuaManualFunctionsFile(const luaL_Reg* functions, const char* file);
};
#define VEVED_LUA_MANUAL_FUNCTIONS(name)                                                                           \
    extern const luaL_Reg name[];                                                                                  \
    const LuaManualFunctionsFile name##File(name, __builtin_FILE());                                               \
    const luaL_Reg name[]

// Records that the functions were stored into the Lua class's table: the
// file that writes them (when recorded), or the given file.
void luaManualNoteStored(const char* luaClass, const luaL_Reg* functions);
void luaManualNoteFile(const char* luaClass, const char* file);
// The files whose functions were stored into the Lua class, in order.
std::vector<const char*> luaManualFiles(const char* luaClass);

} // namespace veved2d
