// The fast TMX map node and its layers under "ccexp".

#include "scripting/lua-bindings/modules/ccexp/ExperimentalModule.h"

#include "engine/scene2d/sprites/Sprite.h"
#include "engine/scene2d/tilemap/FastTMXLayer.h"
#include "engine/scene2d/tilemap/FastTMXTiledMap.h"
#include "engine/scene2d/tilemap/TMXObjectGroup.h"
#include "engine/scene2d/tilemap/TMXXMLParser.h"
#include "scripting/lua-bindings/modules/cc/Classes.h"
#include "scripting/lua-bindings/modules/cc/tilemap/TileMapProperty.h"
#include "scripting/lua-bindings/binder/LuaManualSupport.h"

namespace veved2d {

namespace luaexperimental {
using namespace binder;
using luatilemap::propertiesOfGID;
using luatilemap::propertyOf;
using FL = experimental::TMXLayer;
using FM = experimental::TMXTiledMap;
using Groups = Vector<TMXObjectGroup*>;

const Row kTiledMapRows[] = {
    method<FM, Member<&FM::setObjectGroups, Objs<TMXObjectGroup>>>("setObjectGroups"),
    method<FM, Func<&propertyOf<FM>, Str>>("getProperty"),
    method<FM, Member<&FM::setMapSize, SizeT>>("setMapSize"),
    method<FM, Member<&FM::getObjectGroup, Str>>("getObjectGroup"),
    method<FM, Member<overload<Groups&()>(&FM::getObjectGroups)>>("getObjectGroups"),
    method<FM, Member<&FM::getTileSize>>("getTileSize"),
    method<FM, Member<&FM::getMapSize>>("getMapSize"),
    method<FM, Member<&FM::getProperties>>("getProperties"),
    method<FM, Func<&propertiesOfGID<FM>, Int>>("getPropertiesForGID"),
    method<FM, Member<&FM::setTileSize, SizeT>>("setTileSize"),
    method<FM, Member<&FM::setProperties, ValueMapT>>("setProperties"),
    method<FM, Member<&FM::getLayer, Str>>("getLayer"),
    method<FM, Member<&FM::getMapOrientation>>("getMapOrientation"),
    method<FM, Member<&FM::setMapOrientation, Int>>("setMapOrientation"),
    function<FM, Static<&FM::create, Str>>("create"),
    function<FM, Static<&FM::createWithXML, Str, Str>>("createWithXML"),
};

const Row kLayerRows[] = {
    constructor<FL, New<>>(),
    method<FL, Member<&FL::getPositionAt, Vec2T>>("getPositionAt"),
    method<FL, Member<&FL::setLayerOrientation, Int>>("setLayerOrientation"),
    method<FL, Member<&FL::getLayerSize>>("getLayerSize"),
    method<FL, Member<&FL::setMapTileSize, SizeT>>("setMapTileSize"),
    method<FL, Member<&FL::getLayerOrientation>>("getLayerOrientation"),
    method<FL, Member<&FL::setProperties, ValueMapT>>("setProperties"),
    method<FL, Member<&FL::setLayerName, Str>>("setLayerName"),
    method<FL, Member<&FL::removeTileAt, Vec2T>>("removeTileAt"),
    method<FL, Member<&FL::getProperties>>("getProperties"),
    method<FL, Member<&FL::setupTiles>>("setupTiles"),
    method<FL, Member<&FL::setupTileSprite, NeedObj<Sprite>, Vec2T, UInt>>("setupTileSprite"),
    method<FL, Member<overload<void(uint32_t, const Vec2&, uint32_t)>(&FL::setTileGID), Int, Vec2T, Int>,
           Member<overload<void(uint32_t, const Vec2&)>(&FL::setTileGID), Int, Vec2T>>("setTileGID")
        .expecting(2),
    method<FL, Member<&FL::getMapTileSize>>("getMapTileSize"),
    method<FL, Func<&propertyOf<FL>, Str>>("getProperty"),
    method<FL, Member<&FL::setLayerSize, SizeT>>("setLayerSize"),
    method<FL, Member<&FL::getLayerName>>("getLayerName"),
    method<FL, Member<&FL::setTileSet, Obj<TMXTilesetInfo>>>("setTileSet"),
    method<FL, Member<&FL::getTileSet>>("getTileSet"),
    method<FL, Member<&FL::getTileAt, Vec2T>>("getTileAt"),
    function<FL, Static<&FL::create, Obj<TMXTilesetInfo>, Obj<TMXLayerInfo>, Obj<TMXMapInfo>>>("create"),
};

const ClassTable kClasses[] = {
    classTable<FM>("cc.Node", kTiledMapRows),
    classTable<FL>("cc.Node", kLayerRows),
};
constexpr size_t kClassCount = sizeof(kClasses) / sizeof(kClasses[0]);
static_assert(sizeof(kTiledMapRows) / sizeof(Row) == 16 && sizeof(kLayerRows) / sizeof(Row) == 21,
              "the ccexp classes' rows");
const ClassTable* const kClassList[kClassCount] = {&kClasses[0], &kClasses[1]};

// A map is made only from a TMX file or text: "new" gives nothing, rather
// than the plain node that cc.Node's would make.
int noMapFromNew(lua_State*)
{
    return 0;
}
} // namespace luaexperimental

const binder::ModuleTable kExperimentalModule = {"ccexp", "lua_veved2er_experimental_", luaexperimental::kClassList,
                                                 luaexperimental::kClassCount};

int lua_register_all_experimental(lua_State* L)
{
    binder::registerModule(L, kExperimentalModule);
    lua_pushstring(L, "ccexp.TMXTiledMap");
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_istable(L, -1)) {
        lua_pushstring(L, "new");
        lua_pushcfunction(L, luaexperimental::noMapFromNew);
        lua_rawset(L, -3);
        luaManualNoteFile("ccexp.TMXTiledMap", __FILE__);
    }
    lua_pop(L, 1);
    return 1;
}

int lua_register_ccexp_generated(lua_State* L)
{
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    lua_register_all_experimental(L);
    lua_pop(L, 1);
    return 1;
}

} // namespace veved2d

bool luaconv_is_quad_table(lua_State* L, int lo)
{
    if (!L)
        return false;
    const int top = lua_gettop(L);
    const int t = lo < 0 && lo > LUA_REGISTRYINDEX ? top + lo + 1 : lo;
    bool quad = false;
    if (lua_istable(L, t)) {
        lua_rawgeti(L, t, 1);
        if (lua_istable(L, -1)) {
            lua_getfield(L, -1, "vertices");
            lua_getfield(L, -2, "colors");
            lua_getfield(L, -3, "texCoords");
            quad = !lua_isnil(L, -1) && !lua_isnil(L, -2) && !lua_isnil(L, -3);
        }
    }
    lua_settop(L, top);
    return quad;
}
