/*
 * Adds the tile lookup that returns two values, the gid and the flip bits, to the fast tile
 * layer's Lua class. The registrar finds the class table in the Lua registry and silently does
 * nothing if it is absent, so the class must be registered before this runs.
 */
#include "scripting/lua-bindings/modules/ccexp/ExperimentalManual.h"

#include "engine/scene2d/tilemap/FastTMXLayer.h"
#include "scripting/lua-bindings/binder/LuaErrorTexts.h"
#include "scripting/lua-engine/LuaBasicConversions.h"
#include "scripting/lua-engine/LuaClassRegistry.h"
#include "scripting/lua-bindings/binder/LuaManualSupport.h"

#include <tolua++.h>

#include <cstdint>

namespace veved2d {

namespace {

// (coordinate) -> gid, 0; (coordinate, any int) -> gid, the tile's flip
// bits as a signed 32-bit number. A failed conversion returns nothing.
int layerGetTileGIDAt(lua_State* L, LuaErrorRecord& err)
{
    const int argc = lua_gettop(L) - 1;
    if (argc != 1 && argc != 2) {
        err.count(LuaErrorText::CountMethod, "ccexp.TMXLayer:getTileGIDAt", argc, 1);
        return 0;
    }
    auto* self = static_cast<experimental::TMXLayer*>(luaclass_to_object(L, 1, "ccexp.TMXLayer"));
    if (!self) {
        err.set(LuaErrorText::InvalidSelf, "getTileGIDAt");
        return 0;
    }
    Vec2 coordinate;
    bool ok = luaconv_to_vec2(L, 2, &coordinate, "ccexp.TMXLayer:getTileGIDAt");
    if (argc == 1) {
        if (!ok)
            return 0;
        lua_pushnumber(L, self->getTileGIDAt(coordinate));
        lua_pushnumber(L, 0);
        return 2;
    }
    int flags = 0;
    // The conversion stands left of the && so that it runs even when the coordinate has already
    // failed.
    ok = luaconv_to_int32(L, 3, &flags, "ccexp.TMXLayer:getTileGIDAt") && ok;
    if (!ok)
        return 0;
    // Passed by address, so the layer can replace the script's number with the tile's bits.
    uint32_t bits = static_cast<uint32_t>(flags);
    const uint32_t gid = self->getTileGIDAt(coordinate, &bits);
    lua_pushnumber(L, gid);
    // The cast makes the top bit a sign: bits of 0x80000000 reach Lua as -2147483648.
    lua_pushnumber(L, static_cast<int32_t>(bits));
    return 2;
}

void extendLayer(lua_State* L)
{
    lua_pushstring(L, "ccexp.TMXLayer");
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_istable(L, -1)) {
        tolua_function(L, "getTileGIDAt", luaerr_guarded<layerGetTileGIDAt>);
        luaManualNoteFile("ccexp.TMXLayer", __FILE__);
    }
    lua_pop(L, 1);
}

} // namespace

int lua_register_experimental_manual(lua_State* L)
{
    // A null state is accepted and nothing is registered.
    if (L)
        extendLayer(L);
    return 0;
}

} // namespace veved2d
