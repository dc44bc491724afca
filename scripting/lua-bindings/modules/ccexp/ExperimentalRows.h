#pragma once

// What the ccexp classes' rows share: the class aliases, the tile map
// property readers and the class tables.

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

// The class tables, in registration order.
extern const ClassTable kCcexp_TMXTiledMap;
extern const ClassTable kCcexp_TMXLayer;

} // namespace luaexperimental
} // namespace veved2d
