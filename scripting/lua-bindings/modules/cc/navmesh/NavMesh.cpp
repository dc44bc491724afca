/*
 * Binds the navigation mesh for Lua: creation from two strings, adding and removing agents and
 * obstacles, updating and debug drawing. The class table gives it the parent cc.Ref.
 */
#include "scripting/lua-bindings/modules/cc/navmesh/NavMeshRows.h"

namespace veved2d {

namespace luanavmesh {

const Row kMeshRows[] = {
    constructor<Mesh, New<>>(),
    function<Mesh, Static<&Mesh::create, Str, Str>>("create"),
    method<Mesh, Member<&Mesh::addNavMeshAgent, NeedObj<A>>>("addNavMeshAgent"),
    method<Mesh, Member<&Mesh::removeNavMeshAgent, NeedObj<A>>>("removeNavMeshAgent"),
    method<Mesh, Member<&Mesh::addNavMeshObstacle, NeedObj<Ob>>>("addNavMeshObstacle"),
    method<Mesh, Member<&Mesh::removeNavMeshObstacle, NeedObj<Ob>>>("removeNavMeshObstacle"),
    method<Mesh, Member<&Mesh::update, Float>>("update"),
    method<Mesh, Member<&Mesh::setDebugDrawEnable, Bool>>("setDebugDrawEnable"),
    method<Mesh, Member<&Mesh::isDebugDrawEnabled>>("isDebugDrawEnabled"),
    method<Mesh, Member<&Mesh::debugDraw, NeedObj<Renderer>>>("debugDraw"),
};
// Fails the build when a row is added or dropped without changing this count, so the Lua interface
// cannot shrink unnoticed.
static_assert(sizeof(kMeshRows) / sizeof(Row) == 10, "the mesh's rows");

const ClassTable kCc_NavMesh = classTable<Mesh>("cc.Ref", kMeshRows);

} // namespace luanavmesh

} // namespace veved2d
