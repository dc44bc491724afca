/*
 * Computes MD5 digests as text for C++ callers and offers the same to Lua as a module table.
 */
#include "client-kernel/Md5Module.h"

#include "engine/base/Data.h"
#include "engine/base/Utils.h"
#include "scripting/lua-engine/LuaCallHold.h"

#include <cstring>

namespace veved2d {

std::string md5HexOf(const char* bytes, size_t size)
{
    if (size == 0)
        return "d41d8cd98f00b204e9800998ecf8427e"; // the digest of no bytes
    Data data;
    data.copy(reinterpret_cast<const unsigned char*>(bytes), static_cast<ssize_t>(size));
    return utils::getDataMD5Hash(data);
}

namespace {

void writeMd5Hex(const char* bytes, size_t size, char (&hex)[33])
{
    const std::string digest = md5HexOf(bytes, size);
    std::memset(hex, 0, sizeof hex);
    // Copying at most 32 digits leaves the 33rd byte zero.
    std::memcpy(hex, digest.data(), digest.size() < 32 ? digest.size() : 32);
}

int md5ModuleSum(lua_State* L)
{
    size_t size = 0;
    // The length comes from Lua, so zero bytes inside the text are hashed too.
    const char* text = luaL_checklstring(L, 1, &size);
    char hex[33];
    // The digest string is gone once this returns, so a memory error in lua_pushstring skips no
    // destructor.
    writeMd5Hex(text, size, hex);
    lua_pushstring(L, hex);
    return 1;
}

} // namespace

int luaopen_md5(lua_State* L)
{
    lua_newtable(L);
    luahold_push_function(L, md5ModuleSum);
    lua_setfield(L, -2, "sum");
    return 1;
}

} // namespace veved2d
