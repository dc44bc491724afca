/*
 * Describes the fast tile layer to the Lua binder as one table of rows plus the class table that
 * wraps it. Member rows call a method on the receiver, while create is a static call made on the
 * class itself. The module's class list points at the class table, and registration reads the rows
 * from there.
 */
#include "scripting/lua-bindings/modules/ccexp/ExperimentalRows.h"

namespace veved2d {

namespace luaexperimental {

// The two setTileGID forms share one row and differ by the trailing flags argument, so
// layer:setTileGID(5, pos) takes the second. getProperty goes through a free function template
// instead of a member. getTileGIDAt has no row here, as ExperimentalManual.cpp adds it.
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
    method<FL, Member<overload<void(uint32_t, const Vec2&, uint32_t)>(&FL::setTileGID), UInt, Vec2T, UInt>,
           Member<overload<void(uint32_t, const Vec2&)>(&FL::setTileGID), UInt, Vec2T>>("setTileGID")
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
// Adding or removing a row means updating this count, or the build stops.
static_assert(sizeof(kLayerRows) / sizeof(Row) == 21, "the layer's rows");

const ClassTable kCcexp_TMXLayer = classTable<FL>("cc.Node", kLayerRows);

} // namespace luaexperimental

} // namespace veved2d
