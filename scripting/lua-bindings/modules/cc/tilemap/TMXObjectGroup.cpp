// The TMX map's object groups.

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

using OG = TMXObjectGroup;
// getObjects and getProperties each name the non-const signature through overload<>, because a
// plain member address would be ambiguous when the engine also has another overload. getProperty
// takes a different path from getProperties: propertyOf wraps the single Value, so that a name the
// group does not hold reaches Lua as nil.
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

} // namespace luacc_tilemaps

// An object group is bound under cc.Ref and not under cc.Node, so Lua code gets no node methods on
// it from this table.
const binder::ClassTable kCc_TMXObjectGroup =
    binder::classTable<TMXObjectGroup>("cc.Ref", luacc_tilemaps::kObjectGroupRows);

} // namespace veved2d
