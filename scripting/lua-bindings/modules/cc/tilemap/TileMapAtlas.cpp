// The image-based tile map.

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

using TA = TileMapAtlas;
// create and initWithTileFile take the same four arguments, two strings and then two integers, so
// a change to one signature usually concerns the other. setTile takes the colour first and the
// position second, while getTileAt takes only the position; the tile value here is a colour, not a
// GID as in cc.TMXLayer.
const Row kTileMapAtlasRows[] = {
    constructor<TA, New<>>(),
    function<TA, Static<&TA::create, Str, Str, Int, Int>>("create"),
    method<TA, Member<&TA::initWithTileFile, Str, Str, Int, Int>>("initWithTileFile"),
    method<TA, Member<&TA::getTileAt, Vec2T>>("getTileAt"),
    method<TA, Member<&TA::setTile, Color3BT, Vec2T>>("setTile"),
    method<TA, Member<&TA::releaseMap>>("releaseMap"),
};

} // namespace luacc_tilemaps

// The base is cc.AtlasNode, so this map shares no Lua methods with cc.TMXTiledMap beyond what
// their bases have in common.
const binder::ClassTable kCc_TileMapAtlas =
    binder::classTable<TileMapAtlas>("cc.AtlasNode", luacc_tilemaps::kTileMapAtlasRows);

} // namespace veved2d
