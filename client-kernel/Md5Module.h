#pragma once

#include <lua.hpp>

#include <cstddef>
#include <string>

namespace veved2d {

// The MD5 digest of the bytes as 32 lower-case hexadecimal digits.
std::string md5HexOf(const char* bytes, size_t size);

// Opener of the "md5" module: a table whose field "sum"(text) gives
// md5HexOf of the whole Lua string. Returns the table.
int luaopen_md5(lua_State* L);

} // namespace veved2d
