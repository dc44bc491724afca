#pragma once

// What the hand-written bindings share: the receiver check, argument
// reads in the binding library's plain style and object pushes. None of
// these raises.
//
// How an entry is written (any of the three styles: a tolua-style body
// over BinderTolua.h, a function of a luaL_Reg table, a binder::written()
// row):
// - it is stored through the helpers that put it behind the call hold
//   (luaclass_function / luaclass_register, luahold_push_function,
//   luahold_set_function, luahold_register, binder::written rows); the
//   test of the registered functions fails on one stored otherwise;
// - it reads its receiver and object arguments only through the readers
//   here (luaManualSelf, luaManualObjectAt, luaManualObject), tolua::self
//   or the kernel's readers: each adds what it returns to the running
//   call's hold, so the objects outlive a handler that drops them during
//   the call; nothing else is written per function;
// - it raises its error after its C++ scope has ended (a body filling a
//   LuaErrorRecord, raised by luaerr_guarded or tolua::entry, or a raise
//   with no C++ object alive); the raise releases the hold first;
// - after running a script it uses only what it read (held) or what it
//   keeps itself (KeepAlive for a member of the receiver).

#include "engine/base/CheckedNumbers.h"
#include "engine/base/Ref.h"
#include "scripting/lua-engine/LuaBasicConversions.h"
#include "scripting/lua-engine/LuaCallHold.h"
#include "scripting/lua-engine/LuaClassRegistry.h"
#include "scripting/lua-engine/ScriptHandlerMgr.h"
#include "scripting/lua-engine/ToluaFix.h"

#include <lua.hpp>
#include <tolua++.h>

#include <string>
#include <type_traits>
#include <vector>

namespace veved2d {

class PointArray;

namespace binder {
template <class T>
struct LuaClass;
}

// The readers of receivers and object arguments: what they return is held
// by the running call (LuaCallHold.h) until the function returns.

// The live object in the slot when it is a userdata of the class or of a
// derived one (or a table holding one in ".c_instance"); null otherwise.
Ref* luaManualObjectOf(lua_State* L, int slot, const char* luaClass);
template <class T>
T* luaManualObjectAt(lua_State* L, int slot, const char* luaClass)
{
    return static_cast<T*>(luaManualObjectOf(L, slot, luaClass));
}
// The object of T's Lua class (or a derived one) in the slot, held when T
// is reference counted; null otherwise.
template <class T>
T* luaManualObjectAt(lua_State* L, int slot)
{
    if constexpr (std::is_base_of_v<Ref, T>)
        return static_cast<T*>(luaManualObjectOf(L, slot, binder::LuaClass<T>::name));
    else
        return static_cast<T*>(luaclass_to_object(L, slot, binder::LuaClass<T>::name));
}
// Nil passes (null); otherwise a live object of T's class.
template <class T>
bool luaManualOptionalObjectAt(lua_State* L, int slot, T** out)
{
    *out = nullptr;
    if (lua_isnil(L, slot))
        return true;
    *out = luaManualObjectAt<T>(L, slot);
    return *out != nullptr;
}
// luaconv_to_object, holding what it read.
template <class T>
bool luaManualToObject(lua_State* L, int slot, const char* luaClass, T** out)
{
    if (!luaconv_to_object<T>(L, slot, luaClass, out))
        return false;
    if constexpr (std::is_base_of_v<Ref, T>)
        luahold_add(*out);
    return true;
}
// The same for slot 1.
Ref* luaManualReceiver(lua_State* L, const char* luaClass);
template <class T>
T* luaManualSelf(lua_State* L, const char* luaClass)
{
    return static_cast<T*>(luaManualReceiver(L, luaClass));
}
// The object of a reference-counted class in the slot, as tolua++ converts
// it (the caller has checked its type); null for nil.
Ref* luaManualObject(lua_State* L, int slot);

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
