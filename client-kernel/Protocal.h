#pragma once

// The "protocal" Lua module: protocol descriptions (JSON documents kept in
// the Lua globals "proto%d", plain or packed) that decode a received
// cc.CCmd_Data into a Lua table and encode a Lua table into a new command.

#include <lua.hpp>

#include <cstdint>
#include <string>

namespace veved2d {

// Opener of the "protocal" module; returns the table of module functions.
int luaopen_protocal(lua_State* L);

// The kernel's own bit packing of texts (seed: the VEVED_PACKING_SEED
// setting). Both work on the text up to its first zero byte; every packed
// byte has its high bit set.
std::string protocalPackText(const std::string& text);
std::string protocalUnpackText(const std::string& packed);

} // namespace veved2d
