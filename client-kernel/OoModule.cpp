/*
 * Scrambles text byte by byte and restores it, for C++ and for Lua. Encoding mirrors a byte and
 * then adds the offset for its position; decoding subtracts the offset first and then mirrors,
 * which undoes itself. Both interfaces share these byte steps and one table built from a seed, so
 * text encoded by one can be decoded by the other under the same seed.
 */
#include "client-kernel/OoModule.h"

#include "engine/base/settings/SettingsFile.h"

#include "VevedBuildSettings.h"
#include "scripting/lua-engine/LuaCallHold.h"

#include <cstdint>

namespace veved2d {

namespace {

constexpr size_t kOoTableSize = 144;

struct OoTable {
    uint8_t offsets[kOoTableSize];
};

OoTable makeOoTable()
{
    OoTable table{};
    uint32_t x = settings::lookupUInt32("VEVED_OO_TABLE_SEED", VEVED_OO_TABLE_SEED);
    for (size_t i = 0; i < kOoTableSize; ++i) {
        // Unsigned arithmetic wraps modulo 2^32 as the generator needs. The top byte is used
        // because the low bits of such a generator repeat soon.
        x = x * 1664525u + 1013904223u;
        table.offsets[i] = static_cast<uint8_t>(x >> 24);
    }
    return table;
}

const OoTable& ooTable()
{
    // Built on first use and then kept, so a later change of the seed setting has no effect on the
    // running process.
    static const OoTable table = makeOoTable();
    return table;
}

unsigned char ooMirror(unsigned char c)
{
    // '0' is 48 and '9' is 57, together 105, so '2' (50) becomes 55, which is '7'. Capitals work
    // alike with 65 + 90 = 155.
    if (c >= '0' && c <= '9')
        return static_cast<unsigned char>(105 - c);
    if (c >= 'A' && c <= 'Z')
        return static_cast<unsigned char>(155 - c);
    return c;
}

unsigned char ooEncryptByte(unsigned char c, size_t position)
{
    return static_cast<unsigned char>(ooMirror(c) + ooTable().offsets[position % kOoTableSize]);
}

unsigned char ooDecryptByte(unsigned char c, size_t position)
{
    // The cast wraps modulo 256: byte 3 with offset 10 gives 249, and encoding brings 249 + 10 =
    // 259 back to 3.
    return ooMirror(static_cast<unsigned char>(c - ooTable().offsets[position % kOoTableSize]));
}

// Pushes the converted text through a Lua buffer, so that no C++ object is
// alive should Lua raise a memory error.
int ooPushConverted(lua_State* L, unsigned char (*convert)(unsigned char, size_t))
{
    const char* text = luaL_checkstring(L, 1);
    luaL_Buffer buffer;
    luaL_buffinit(L, &buffer);
    for (size_t i = 0; text[i]; ++i)
        luaL_addchar(&buffer, static_cast<char>(convert(static_cast<unsigned char>(text[i]), i)));
    luaL_pushresult(&buffer);
    return 1;
}

int ooModuleEncrypt(lua_State* L)
{
    return ooPushConverted(L, ooEncryptByte);
}

int ooModuleDecrypt(lua_State* L)
{
    return ooPushConverted(L, ooDecryptByte);
}

} // namespace

std::string ooEncryptA(const char* text)
{
    std::string out(text ? text : "");
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<char>(ooEncryptByte(static_cast<unsigned char>(out[i]), i));
    return out;
}

std::string ooDecryptA(const char* text)
{
    std::string out(text ? text : "");
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<char>(ooDecryptByte(static_cast<unsigned char>(out[i]), i));
    return out;
}

int luaopen_oo(lua_State* L)
{
    static const luaL_Reg kOoFunctions[] = {{"EncryptA", ooModuleEncrypt}, {"DecryptA", ooModuleDecrypt}, {nullptr, nullptr}};
    lua_newtable(L);
    luahold_register(L, nullptr, kOoFunctions);
    return 1;
}

} // namespace veved2d
