// The parsed TMX map description and its layer and tileset records.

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

using Groups = Vector<TMXObjectGroup*>;
using MI = TMXMapInfo;
// Most rows are plain pairs of a getter and a setter over the parse state. The list getters and
// getProperties are overloaded in the engine, so each one spells out the non-const signature it
// wants. setTileProperties uses ValueMapIntKeyT where setProperties uses ValueMapT, because tile
// properties are keyed by integer and map properties by string; swapping the two converters would
// not match the setters. Orientation, stagger and attribute values cross as plain integers through
// Int, with no enum check in the row.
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
// Only the properties of a layer record are reachable through methods here. A changed map has to
// be written back with setProperties if the binding handed Lua a converted table.
const Row kLayerInfoRows[] = {
    constructor<LI, New<>>(),
    method<LI, Member<overload<ValueMap&()>(&LI::getProperties)>>("getProperties"),
    method<LI, Member<&LI::setProperties, ValueMapT>>("setProperties"),
};

using TI = TMXTilesetInfo;
// getRectForGID takes its GID through UInt, as setTileGID does in TMXLayer.cpp, because GIDs are
// unsigned 32-bit numbers in the engine.
const Row kTilesetInfoRows[] = {
    constructor<TI, New<>>(),
    method<TI, Member<&TI::getRectForGID, UInt>>("getRectForGID"),
};

} // namespace luacc_tilemaps

// The map info hands out lists of the two record types below, so all three classes need a table
// for Lua to call methods on the results of getLayers and getTilesets.
const binder::ClassTable kCc_TMXMapInfo = binder::classTable<TMXMapInfo>("", luacc_tilemaps::kMapInfoRows);
// Layer records are plain reference-counted objects under cc.Ref; the drawable layer is the
// separate class kCc_TMXLayer, bound in TMXLayer.cpp.
const binder::ClassTable kCc_TMXLayerInfo = binder::classTable<TMXLayerInfo>("cc.Ref", luacc_tilemaps::kLayerInfoRows);
// The same class is an argument type elsewhere: cc.TMXLayer's create and setTileSet read a
// TMXTilesetInfo.
const binder::ClassTable kCc_TMXTilesetInfo =
    binder::classTable<TMXTilesetInfo>("cc.Ref", luacc_tilemaps::kTilesetInfoRows);

} // namespace veved2d
