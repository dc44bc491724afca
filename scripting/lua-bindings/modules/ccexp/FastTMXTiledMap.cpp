/*
 * Binds the tiled map class to Lua through one static row array in which each Lua name is tied to
 * a member, a free helper or a static function. classTable then joins the rows to the base name
 * "cc.Node" in a single constant.
 */
#include "scripting/lua-bindings/modules/ccexp/ExperimentalRows.h"

namespace veved2d {

namespace luaexperimental {

// No row constructs a map directly: create and createWithXML are the ways in. The two property
// lookups go through free templates instead of members.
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
// Adding or dropping a row stops the build until this count follows: 14 methods plus 2 static
// functions make 16.
static_assert(sizeof(kTiledMapRows) / sizeof(Row) == 16, "the map's rows");

const ClassTable kCcexp_TMXTiledMap = classTable<FM>("cc.Node", kTiledMapRows);

} // namespace luaexperimental

} // namespace veved2d
