// The TMX map's layers.

#include "scripting/lua-bindings/modules/cc/Catalogue.h"
#include "scripting/lua-bindings/modules/cc/Classes.h"
#include "scripting/lua-bindings/modules/cc/tilemap/TileMapProperty.h"

#include "engine/scene2d/sprites/Sprite.h"
#include "engine/scene2d/tilemap/TMXLayer.h"
#include "engine/scene2d/tilemap/TMXObjectGroup.h"
#include "engine/scene2d/tilemap/TMXTiledMap.h"
#include "engine/scene2d/tilemap/TMXXMLParser.h"
#include "engine/scene2d/tilemap/TileMapAtlas.h"

namespace veved2d {

namespace luacc_tilemaps {
using namespace binder;

using luatilemap::propertyOf;

using TL = TMXLayer;
// Each row ties one Lua name to one engine member, with a converter for each argument in C++
// order. The binding is checked when this compiles, so a changed signature in TMXLayer breaks the
// build here. setTileGID is overloaded in the engine, so overload<> names each signature: Lua may
// pass (gid, position, flags) or (gid, position). getProperty goes through propertyOf, which turns
// a null Value into nil. getTileGIDAt and setTiles are not rows; they are written by hand in
// TileMapManual.cpp.
const Row kLayerRows[] = {
    constructor<TL, New<>>(),
    function<TL, Static<&TL::create, Obj<TMXTilesetInfo>, Obj<TMXLayerInfo>, Obj<TMXMapInfo>>>("create"),
    method<TL, Member<&TL::initWithTilesetInfo, Obj<TMXTilesetInfo>, Obj<TMXLayerInfo>, Obj<TMXMapInfo>>>(
        "initWithTilesetInfo"),
    method<TL, Member<&TL::getTileAt, Vec2T>>("getTileAt"),
    method<TL, Member<&TL::removeTileAt, Vec2T>>("removeTileAt"),
    // flags read as int: bit 31 alone is the number 2147483648
    method<TL, Member<overload<void(uint32_t, const Vec2&, uint32_t)>(&TL::setTileGID), UInt, Vec2T, UInt>,
           Member<overload<void(uint32_t, const Vec2&)>(&TL::setTileGID), UInt, Vec2T>>("setTileGID")
        .expecting(2),
    method<TL, Member<&TL::getPositionAt, Vec2T>>("getPositionAt"),
    method<TL, Member<&TL::getLayerName>>("getLayerName"),
    method<TL, Member<&TL::setLayerName, Str>>("setLayerName"),
    method<TL, Member<&TL::getLayerOrientation>>("getLayerOrientation"),
    method<TL, Member<&TL::setLayerOrientation, Int>>("setLayerOrientation"),
    method<TL, Member<&TL::getLayerSize>>("getLayerSize"),
    method<TL, Member<&TL::getMapTileSize>>("getMapTileSize"),
    method<TL, Member<&TL::setLayerSize, SizeT>>("setLayerSize"),
    method<TL, Member<&TL::setMapTileSize, SizeT>>("setMapTileSize"),
    method<TL, Member<&TL::getProperties>>("getProperties"),
    method<TL, Member<&TL::setProperties, ValueMapT>>("setProperties"),
    method<TL, Func<&propertyOf<TL>, Str>>("getProperty"),
    method<TL, Member<&TL::getTileSet>>("getTileSet"),
    method<TL, Member<&TL::setTileSet, Obj<TMXTilesetInfo>>>("setTileSet"),
    method<TL, Member<&TL::releaseMap>>("releaseMap"),
    method<TL, Member<&TL::setupTiles>>("setupTiles"),
};

} // namespace luacc_tilemaps

// The string names the Lua base class, so sprite batch methods come from cc.SpriteBatchNode and
// are not repeated in the rows. The rows must be defined above this line, since the table is built
// from them.
const binder::ClassTable kCc_TMXLayer = binder::classTable<TMXLayer>("cc.SpriteBatchNode", luacc_tilemaps::kLayerRows);

} // namespace veved2d
