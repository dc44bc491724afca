/*
 * Binds the cylinder obstacle for Lua: creation from two floats, read access to radius and height,
 * and the calls that synchronise it with its node. Its class table names the parent cc.Component.
 */
#include "scripting/lua-bindings/modules/cc/navmesh/NavMeshRows.h"

namespace veved2d {

namespace luanavmesh {

const Row kObstacleRows[] = {
    constructor<Ob, New<>>(),
    function<Ob, Static<&Ob::create, Float, Float>>("create"),
    method<Ob, Member<&Ob::initWith, Float, Float>>("initWith"),
    function<Ob, Static<&Ob::getNavMeshObstacleComponentName>>("getNavMeshObstacleComponentName"),
    method<Ob, Member<&Ob::getRadius>>("getRadius"),
    method<Ob, Member<&Ob::getHeight>>("getHeight"),
    method<Ob, Member<&Ob::setSyncFlag, Int>>("setSyncFlag"),
    method<Ob, Member<&Ob::getSyncFlag>>("getSyncFlag"),
    method<Ob, Member<&Ob::syncToNode>>("syncToNode"),
    method<Ob, Member<&Ob::syncToObstacle>>("syncToObstacle"),
};
// Keeps the row count deliberate: adding or removing a row requires changing this number.
static_assert(sizeof(kObstacleRows) / sizeof(Row) == 10, "the obstacle's rows");

const ClassTable kCc_NavMeshObstacle = classTable<Ob>("cc.Component", kObstacleRows);

} // namespace luanavmesh

} // namespace veved2d
