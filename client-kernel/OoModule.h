#pragma once

#include <lua.hpp>

#include <string>

namespace veved2d {

// Reversible scrambling of texts (not encryption): digits and capitals are
// mirrored ("0" <-> "9", "A" <-> "Z"), then byte i is shifted by entry
// i mod 144 of the password table (build setting VEVED_OO_TABLE_SEED).
// Both work on the text up to its first zero byte and keep its length.
std::string ooEncryptA(const char* text);
std::string ooDecryptA(const char* text);

// Opener of the "oo" module: a table with "EncryptA" and "DecryptA".
int luaopen_oo(lua_State* L);

} // namespace veved2d
