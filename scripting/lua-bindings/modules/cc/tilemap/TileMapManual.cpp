// cc.TMXTiledMap:getPropertiesForGID, cc.TMXLayer:getTileGIDAt and setTiles,
// cc.Camera:unproject.

#include "scripting/lua-bindings/binder/LuaErrorTexts.h"
#include "scripting/lua-bindings/modules/cc/CcManual.h"
#include "scripting/lua-bindings/binder/LuaManualSupport.h"

#include "engine/base/CheckedNumbers.h"
#include "engine/base/Value.h"
#include "engine/scene2d/nodes/Camera.h"
#include "engine/scene2d/tilemap/TMXLayer.h"
#include "engine/scene2d/tilemap/TMXTiledMap.h"
#include "scripting/lua-engine/LuaBasicConversions.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace veved2d {

namespace {

// The most GIDs setTiles allocates: 2^26 cells (256 MB), beyond any map a
// game ships (a 4096 x 4096 layer is a quarter of it).
constexpr size_t kMaxSetTilesCells = size_t{1} << 26;

// Expects the receiver at stack index 1 and one integer GID at index 2. Each check returns before
// the map is touched.
int lua_veved2er_TMXTiledMap_getPropertiesForGID(lua_State* L)
{
    auto* map = luaManualSelf<TMXTiledMap>(L, "cc.TMXTiledMap");
    if (!map)
        return luaerr_invalid_self(L, "getPropertiesForGID");
    // The receiver fills slot 1, so it is taken off the count: map:getPropertiesForGID(5) has a
    // top of 2 and argc 1.
    const int argc = lua_gettop(L) - 1;
    if (argc != 1)
        return luaerr_count(L, LuaErrorText::CountMethod, "cc.TMXTiledMap:getPropertiesForGID", argc, 1);
    int gid = 0;
    if (!luaconv_to_int32(L, 2, &gid, "cc.TMXTiledMap:getPropertiesForGID"))
        return 0;
    {
        // A null Value stands for a GID without properties and is pushed as nil, so Lua can test
        // the result directly.
        const Value value = map->getPropertiesForGID(gid);
        if (value.isNull())
            lua_pushnil(L);
        else
            luaconv_push_value(L, value);
    }
    return 1;
}

// Returns two numbers, the GID and its flags, whether or not the flags were asked for. An optional
// second argument asks for them.
int lua_veved2er_TMXLayer_getTileGIDAt(lua_State* L)
{
    auto* layer = luaManualSelf<TMXLayer>(L, "cc.TMXLayer");
    if (!layer)
        return luaerr_invalid_self(L, "getTileGIDAt");
    const int argc = lua_gettop(L) - 1;
    if (argc != 1 && argc != 2)
        return luaerr_count(L, LuaErrorText::CountMethod, "cc.TMXLayer:getTileGIDAt", argc, 1);
    Vec2 position;
    if (!luaconv_to_vec2(L, 2, &position, "cc.TMXLayer:getTileGIDAt"))
        return 0;
    // Only a successful conversion matters here; it is the presence of this argument, not its
    // value, that makes the next call ask for flags.
    int given = 0;
    if (argc == 2 && !luaconv_to_int32(L, 3, &given, "cc.TMXLayer:getTileGIDAt"))
        return 0;
    // Starts at 0 because the engine gets a null pointer when flags are not wanted, and 0 is then
    // the second result.
    uint32_t flags = 0;
    const uint32_t gid = layer->getTileGIDAt(position, argc == 2 ? &flags : nullptr);
    // Goes through lua_Number, by default a double, which holds every unsigned 32-bit value
    // exactly. A value with bit 31 set stays positive: 0x80000001 arrives as 2147483649.
    lua_pushnumber(L, static_cast<lua_Number>(gid));
    lua_pushnumber(L, static_cast<lua_Number>(flags));
    return 2;
}

// Replaces the layer's whole tile array with the GIDs of a Lua table and returns the layer. The
// new array is filled completely before the old one is freed, so an early return leaves the layer
// as it was.
int lua_veved2er_TMXLayer_setTiles(lua_State* L)
{
    auto* layer = luaManualSelf<TMXLayer>(L, "cc.TMXLayer");
    if (!layer)
        return luaerr_invalid_self(L, "setTiles");
    const int argc = lua_gettop(L) - 1;
    if (argc != 1)
        return luaerr_count(L, LuaErrorText::CountMethod, "cc.TMXLayer:setTiles", argc, 1);
    if (!lua_istable(L, 2))
        return 0;
    const size_t n = lua_objlen(L, 2);
    // An empty table is refused here, which also means the allocation below is never of zero size
    // and a null result really is a failure.
    if (n == 0)
        return luaerr_fixed(L, luaerr_text::kTableLenZero);
    // At least the layer's width x height, the rest 0: the layer reads that many.
    // A layer size past kMaxSetTilesCells (or not a number) is refused as a
    // failed allocation; the layer keeps its tiles.
    const Size size = layer->getLayerSize();
    // A negative size is clamped to 0 before the range check, so it counts as no cells and the
    // table length alone sets the allocation.
    const std::optional<size_t> columns = checked::inRange<size_t>(std::max(size.width, 0.0f), 0, kMaxSetTilesCells);
    const std::optional<size_t> rows = checked::inRange<size_t>(std::max(size.height, 0.0f), 0, kMaxSetTilesCells);
    // Divides instead of multiplying first, so the product cannot overflow; the test for zero rows
    // guards the division. With 65536 x 65536, 2^26 / 65536 is 1024, columns exceed it, and cells
    // becomes the limit plus one, which the next test refuses.
    const size_t cells = columns && rows && (*rows == 0 || *columns <= kMaxSetTilesCells / *rows)
                             ? *columns * *rows
                             : kMaxSetTilesCells + 1;
    // For a 10 x 10 layer and a table of 3, max(3, 100) gives 100 entries and calloc leaves
    // entries 3 to 99 at 0. A table of 120 gives 120 entries.
    auto* tiles = n <= kMaxSetTilesCells && cells <= kMaxSetTilesCells
                      ? static_cast<uint32_t*>(std::calloc(std::max(n, cells), sizeof(uint32_t)))
                      : nullptr;
    if (!tiles)
        return luaerr_fixed(L, luaerr_text::kAllocateSetTiles);
    // Lua counts from 1 and the array from 0. Popping inside the loop keeps the stack level,
    // however long the table is.
    for (size_t i = 0; i < n; ++i) {
        lua_rawgeti(L, 2, static_cast<int>(i + 1));
        // A hole or a value that is not a number reads as 0, and so becomes an empty cell.
        const lua_Number v = lua_tonumber(L, -1);
        lua_pop(L, 1);
        tiles[i] = veved2d::checked::lowBits<uint32_t>(v);
    }
    // The old array must be fetched and freed before setTiles replaces the pointer. It is released
    // with free, so any array given to the layer has to come from the C allocator.
    std::free(layer->getTiles());
    layer->setTiles(tiles);
    // Drops the table and leaves the receiver on top, so the call returns the layer itself.
    lua_settop(L, 1);
    return 1;
}

// Accepts either a source point alone or a viewport size, source and destination. Both forms
// return the result as a new Lua vector.
int lua_veved2er_Camera_unproject(lua_State* L)
{
    auto* camera = luaManualSelf<Camera>(L, "cc.Camera");
    if (!camera)
        return luaerr_invalid_self(L, "unproject");
    const int argc = lua_gettop(L) - 1;
    if (argc == 1) {
        Vec3 source;
        if (!luaconv_to_vec3(L, 2, &source, "cc.Camera:unproject"))
            return luaerr_invalid_arguments(L, "lua_veved2er_Camera_unproject");
        luaconv_push_vec3(L, camera->unproject(source));
        return 1;
    }
    if (argc == 3) {
        Size viewport;
        Vec3 source;
        Vec3 destination;
        if (!luaconv_to_size(L, 2, &viewport, "cc.Camera:unproject")
            || !luaconv_to_vec3(L, 3, &source, "cc.Camera:unproject")
            || !luaconv_to_vec3(L, 4, &destination, "cc.Camera:unproject"))
            return 0;
        // The engine writes into the local destination. The caller's own third argument is not
        // changed, so Lua must use the returned vector.
        camera->unproject(viewport, &source, &destination);
        luaconv_push_vec3(L, destination);
        return 1;
    }
    return luaerr_count(L, LuaErrorText::CountMethod, "cc.Camera:unproject", argc, 3);
}

} // namespace

// The null pair ends the list, so new entries go before it.
VEVED_LUA_MANUAL_FUNCTIONS(kLuaManualTMXTiledMapFunctions) = {
    {"getPropertiesForGID", lua_veved2er_TMXTiledMap_getPropertiesForGID},
    {nullptr, nullptr},
};

// These two add to the rows of kLayerRows; they need hand-written code for a second result and for
// the tile array's ownership.
VEVED_LUA_MANUAL_FUNCTIONS(kLuaManualTMXLayerFunctions) = {
    {"getTileGIDAt", lua_veved2er_TMXLayer_getTileGIDAt},
    {"setTiles", lua_veved2er_TMXLayer_setTiles},
    {nullptr, nullptr},
};

// Kept with the tile map functions although it belongs to cc.Camera.
VEVED_LUA_MANUAL_FUNCTIONS(kLuaManualCameraFunctions) = {
    {"unproject", lua_veved2er_Camera_unproject},
    {nullptr, nullptr},
};

} // namespace veved2d
