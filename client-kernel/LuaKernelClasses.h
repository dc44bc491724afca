#pragma once

// The kernel's Lua classes cc.CCmd_Data and cc.Integer64: classes of the
// "cc" module with no collector; cc.Integer64 has the base "cc.Node",
// cc.CCmd_Data (a Ref, not a node) "cc.Ref", so that no node binding takes
// a command. Their functions check the argument count and the receiver and
// return no value when either is wrong.

#include <lua.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>

namespace veved2d {

class CCmd_Data;
class Integer64;

// Declare the class in the "cc" module of L (the Lua engine's state) and
// map its type names. Return 1.
int lua_register_CCmd_Data(lua_State* L);
int lua_register_Integer64(lua_State* L);

// Makes the Lua engine, when it exists, the script engine (so that objects
// that die clear their userdata), then declares the class luaType (shown
// as className in "cc") with the base baseType (the Lua class of the
// object's C++ base) and no collector and adds the functions. Stack
// unchanged.
void luaRegisterKernelClass(lua_State* L, const char* className, const char* luaType, const char* baseType,
                            const luaL_Reg* functions, size_t count);

// The live object at the stack index, or null for anything else.
CCmd_Data* luaCCmdDataAt(lua_State* L, int index);
Integer64* luaInteger64At(lua_State* L, int index);

// An Integer64 operand: its value, a number truncated toward zero, 0 for
// anything else; no value, with one line, for NaN, an infinity or a number
// past 64 bits (the call then does nothing).
std::optional<int64_t> luaInteger64Operand(lua_State* L, int index);

// Makes an autoreleased Integer64 and pushes it as cc.Integer64.
Integer64* luaPushNewInteger64(lua_State* L, int64_t value);

} // namespace veved2d
