// The TMX map node, its layers, the parsed map description and its records,
// and the image-based tile map.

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

using TL = TMXLayer;
const Row kLayerRows[] = {
    constructor<TL, New<>>(),
    function<TL, Static<&TL::create, Obj<TMXTilesetInfo>, Obj<TMXLayerInfo>, Obj<TMXMapInfo>>>("create"),
    method<TL, Member<&TL::initWithTilesetInfo, Obj<TMXTilesetInfo>, Obj<TMXLayerInfo>, Obj<TMXMapInfo>>>(
        "initWithTilesetInfo"),
    method<TL, Member<&TL::getTileAt, Vec2T>>("getTileAt"),
    method<TL, Member<&TL::removeTileAt, Vec2T>>("removeTileAt"),
    // flags read as int: bit 31 alone is the number 2147483648
    method<TL, Member<overload<void(uint32_t, const Vec2&, uint32_t)>(&TL::setTileGID), UInt, Vec2T, Int>,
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

using MI = TMXMapInfo;
const Row kMapInfoRows[] = {
    constructor<MI, New<>>(),
    function<MI, Static<&MI::create, Str>>("create"),
    function<MI, Static<&MI::createWithXML, Str, Str>>("createWithXML"),
    method<MI, Member<&MI::initWithTMXFile, Str>>("initWithTMXFile"),
    method<MI, Member<&MI::parseXMLFile, Str>>("parseXMLFile"),
    method<MI, Member<&MI::parseXMLString, Str>>("parseXMLString"),
    method<MI, Member<&MI::initWithXML, Str, Str>>("initWithXML"),
    method<MI, Member<overload<Vector<TMXLayerInfo*>&()>(&MI::getLayers)>>("getLayers"),
    method<MI, Member<&MI::setLayers, Objs<TMXLayerInfo>>>("setLayers"),
    method<MI, Member<overload<Vector<TMXTilesetInfo*>&()>(&MI::getTilesets)>>("getTilesets"),
    method<MI, Member<&MI::setTilesets, Objs<TMXTilesetInfo>>>("setTilesets"),
    method<MI, Member<overload<Groups&()>(&MI::getObjectGroups)>>("getObjectGroups"),
    method<MI, Member<&MI::setObjectGroups, Objs<TMXObjectGroup>>>("setObjectGroups"),
    method<MI, Member<overload<ValueMap&()>(&MI::getProperties)>>("getProperties"),
    method<MI, Member<&MI::setProperties, ValueMapT>>("setProperties"),
    method<MI, Member<&MI::getTileProperties>>("getTileProperties"),
    method<MI, Member<&MI::setTileProperties, ValueMapIntKeyT>>("setTileProperties"),
    method<MI, Member<&MI::getMapSize>>("getMapSize"),
    method<MI, Member<&MI::getTileSize>>("getTileSize"),
    method<MI, Member<&MI::setMapSize, SizeT>>("setMapSize"),
    method<MI, Member<&MI::setTileSize, SizeT>>("setTileSize"),
    method<MI, Member<&MI::getOrientation>>("getOrientation"),
    method<MI, Member<&MI::getHexSideLength>>("getHexSideLength"),
    method<MI, Member<&MI::getStaggerAxis>>("getStaggerAxis"),
    method<MI, Member<&MI::getStaggerIndex>>("getStaggerIndex"),
    method<MI, Member<&MI::getLayerAttribs>>("getLayerAttribs"),
    method<MI, Member<&MI::getParentElement>>("getParentElement"),
    method<MI, Member<&MI::getParentGID>>("getParentGID"),
    method<MI, Member<&MI::setOrientation, Int>>("setOrientation"),
    method<MI, Member<&MI::setHexSideLength, Int>>("setHexSideLength"),
    method<MI, Member<&MI::setStaggerAxis, Int>>("setStaggerAxis"),
    method<MI, Member<&MI::setStaggerIndex, Int>>("setStaggerIndex"),
    method<MI, Member<&MI::setLayerAttribs, Int>>("setLayerAttribs"),
    method<MI, Member<&MI::setParentElement, Int>>("setParentElement"),
    method<MI, Member<&MI::setParentGID, Int>>("setParentGID"),
    method<MI, Member<&MI::isStoringCharacters>>("isStoringCharacters"),
    method<MI, Member<&MI::setStoringCharacters, Bool>>("setStoringCharacters"),
    method<MI, Member<&MI::getCurrentString>>("getCurrentString"),
    method<MI, Member<&MI::getTMXFileName>>("getTMXFileName"),
    method<MI, Member<&MI::getExternalTilesetFileName>>("getExternalTilesetFileName"),
    method<MI, Member<&MI::setCurrentString, Str>>("setCurrentString"),
    method<MI, Member<&MI::setTMXFileName, Str>>("setTMXFileName"),
};

using LI = TMXLayerInfo;
const Row kLayerInfoRows[] = {
    constructor<LI, New<>>(),
    method<LI, Member<overload<ValueMap&()>(&LI::getProperties)>>("getProperties"),
    method<LI, Member<&LI::setProperties, ValueMapT>>("setProperties"),
};

using TI = TMXTilesetInfo;
const Row kTilesetInfoRows[] = {
    constructor<TI, New<>>(),
    method<TI, Member<&TI::getRectForGID, UInt>>("getRectForGID"),
};

using OG = TMXObjectGroup;
const Row kObjectGroupRows[] = {
    constructor<OG, New<>>(),
    method<OG, Member<&OG::getGroupName>>("getGroupName"),
    method<OG, Member<&OG::setGroupName, Str>>("setGroupName"),
    method<OG, Member<overload<ValueVector&()>(&OG::getObjects)>>("getObjects"),
    method<OG, Member<&OG::setObjects, ValueVectorT>>("setObjects"),
    method<OG, Member<&OG::getObject, Str>>("getObject"),
    method<OG, Member<overload<ValueMap&()>(&OG::getProperties)>>("getProperties"),
    method<OG, Member<&OG::setProperties, ValueMapT>>("setProperties"),
    method<OG, Func<&propertyOf<OG>, Str>>("getProperty"),
    method<OG, Member<&OG::getPositionOffset>>("getPositionOffset"),
    method<OG, Member<&OG::setPositionOffset, Vec2T>>("setPositionOffset"),
};

using TA = TileMapAtlas;
const Row kTileMapAtlasRows[] = {
    constructor<TA, New<>>(),
    function<TA, Static<&TA::create, Str, Str, Int, Int>>("create"),
    method<TA, Member<&TA::initWithTileFile, Str, Str, Int, Int>>("initWithTileFile"),
    method<TA, Member<&TA::getTileAt, Vec2T>>("getTileAt"),
    method<TA, Member<&TA::setTile, Color3BT, Vec2T>>("setTile"),
    method<TA, Member<&TA::releaseMap>>("releaseMap"),
};
} // namespace luacc_tilemaps

const binder::ClassTable kCc_TMXTiledMap = binder::classTable<TMXTiledMap>("cc.Node", luacc_tilemaps::kTiledMapRows);
const binder::ClassTable kCc_TMXLayer = binder::classTable<TMXLayer>("cc.SpriteBatchNode", luacc_tilemaps::kLayerRows);
const binder::ClassTable kCc_TMXMapInfo = binder::classTable<TMXMapInfo>("", luacc_tilemaps::kMapInfoRows);
const binder::ClassTable kCc_TMXLayerInfo = binder::classTable<TMXLayerInfo>("cc.Ref", luacc_tilemaps::kLayerInfoRows);
const binder::ClassTable kCc_TMXTilesetInfo =
    binder::classTable<TMXTilesetInfo>("cc.Ref", luacc_tilemaps::kTilesetInfoRows);
const binder::ClassTable kCc_TMXObjectGroup =
    binder::classTable<TMXObjectGroup>("cc.Ref", luacc_tilemaps::kObjectGroupRows);
const binder::ClassTable kCc_TileMapAtlas =
    binder::classTable<TileMapAtlas>("cc.AtlasNode", luacc_tilemaps::kTileMapAtlasRows);

} // namespace veved2d
