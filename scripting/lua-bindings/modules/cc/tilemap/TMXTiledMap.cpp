// The TMX map node.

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

using M = TMXTiledMap;
using Groups = Vector<TMXObjectGroup*>;
// create and createWithXML are static and make a new map, while the two init methods work on an
// existing receiver, such as one made through the constructor row. getObjectGroups picks the
// overload that returns a non-const Vector, and setObjectGroups takes a whole list through
// Objs<TMXObjectGroup>. The property look-up by GID is missing from these rows because
// getPropertiesForGID is a hand-written function in TileMapManual.cpp.
const Row kTiledMapRows[] = {
    constructor<M, New<>>(),
    function<M, Static<&M::create, Str>>("create"),
    function<M, Static<&M::createWithXML, Str, Str>>("createWithXML"),
    method<M, Member<&M::initWithTMXFile, Str>>("initWithTMXFile"),
    method<M, Member<&M::initWithXML, Str, Str>>("initWithXML"),
    method<M, Member<&M::getLayer, Str>>("getLayer"),
    method<M, Member<&M::getLayerNum>>("getLayerNum"),
    method<M, Member<&M::getObjectGroup, Str>>("getObjectGroup"),
    method<M, Member<overload<Groups&()>(&M::getObjectGroups)>>("getObjectGroups"),
    method<M, Member<&M::setObjectGroups, Objs<TMXObjectGroup>>>("setObjectGroups"),
    method<M, Member<&M::getProperties>>("getProperties"),
    method<M, Member<&M::setProperties, ValueMapT>>("setProperties"),
    method<M, Func<&propertyOf<M>, Str>>("getProperty"),
    method<M, Member<&M::getMapOrientation>>("getMapOrientation"),
    method<M, Member<&M::setMapOrientation, Int>>("setMapOrientation"),
    method<M, Member<&M::getMapSize>>("getMapSize"),
    method<M, Member<&M::getTileSize>>("getTileSize"),
    method<M, Member<&M::setMapSize, SizeT>>("setMapSize"),
    method<M, Member<&M::setTileSize, SizeT>>("setTileSize"),
    method<M, Member<&M::getResourceFile>>("getResourceFile"),
};

} // namespace luacc_tilemaps

// The map is a node in Lua, so position, children and the like are inherited from cc.Node. Only
// what the map adds belongs in the rows above.
const binder::ClassTable kCc_TMXTiledMap = binder::classTable<TMXTiledMap>("cc.Node", luacc_tilemaps::kTiledMapRows);

} // namespace veved2d
