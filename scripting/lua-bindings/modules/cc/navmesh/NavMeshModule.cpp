// The navigation mesh, its crowd agents and its cylinder obstacles. All
// three are reference counted.

#include "scripting/lua-bindings/modules/cc/navmesh/NavMeshModule.h"

#include "engine/physics/navmesh/NavMesh.h"
#include "engine/physics/navmesh/NavMeshAgent.h"
#include "engine/physics/navmesh/NavMeshObstacle.h"
#include "engine/renderer/Renderer.h"
#include "scripting/lua-bindings/modules/cc/Classes.h"
#include "scripting/lua-bindings/modules/cc/navmesh/NavMeshConversions.h"

#include <optional>

namespace veved2d {

namespace binder {
VEVED_BINDER_PUSH(OffMeshLinkData, luaconv_push_off_mesh_link_data)
} // namespace binder

namespace luanavmesh {
using namespace binder;
using Mesh = NavMesh;
using A = NavMeshAgent;
using Ob = NavMeshObstacle;
using AgentParametersT = TableKind<NavMeshAgentParameters, luaconv_to_navmesh_agent_parameters>;

// The user data is an untyped pointer: it never converts from Lua, and
// reading it pushes nothing.
bool userDataNeverConverts(A*, void*)
{
    return false;
}
void* userDataUnread(A*)
{
    return nullptr;
}

// A refused number keeps the held type.
void setObstacleAvoidanceTypeChecked(A* agent, double type)
{
    if (const std::optional<unsigned char> byte = luaconv_navmesh_byte(type, "setObstacleAvoidanceType"))
        agent->setObstacleAvoidanceType(*byte);
}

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

const Row kAgentRows[] = {
    constructor<A, New<>>(),
    function<A, Static<&A::create, AgentParametersT>>("create"),
    function<A, Static<&A::getNavMeshAgentComponentName>>("getNavMeshAgentComponentName"),
    method<A, Member<&A::setRadius, Float>>("setRadius"),
    method<A, Member<&A::setHeight, Float>>("setHeight"),
    method<A, Member<&A::setMaxAcceleration, Float>>("setMaxAcceleration"),
    method<A, Member<&A::setMaxSpeed, Float>>("setMaxSpeed"),
    method<A, Member<&A::setSeparationWeight, Float>>("setSeparationWeight"),
    method<A, Member<&A::getRadius>>("getRadius"),
    method<A, Member<&A::getHeight>>("getHeight"),
    method<A, Member<&A::getMaxAcceleration>>("getMaxAcceleration"),
    method<A, Member<&A::getMaxSpeed>>("getMaxSpeed"),
    method<A, Member<&A::getSeparationWeight>>("getSeparationWeight"),
    method<A, Func<&setObstacleAvoidanceTypeChecked, Double>>("setObstacleAvoidanceType"),
    method<A, Member<&A::getObstacleAvoidanceType>>("getObstacleAvoidanceType"),
    method<A, Member<&A::setSyncFlag, Int>>("setSyncFlag"),
    method<A, Member<&A::getSyncFlag>>("getSyncFlag"),
    method<A, Member<&A::setAutoOrientation, Bool>>("setAutoOrientation"),
    method<A, Member<&A::setAutoTraverseOffMeshLink, Bool>>("setAutoTraverseOffMeshLink"),
    method<A, Member<&A::setOrientationRefAxes, Vec3T>>("setOrientationRefAxes"),
    method<A, Member<&A::getVelocity>>("getVelocity"),
    method<A, Member<&A::getCurrentVelocity>>("getCurrentVelocity"),
    method<A, Member<&A::isOnOffMeshLink>>("isOnOffMeshLink"),
    method<A, Member<&A::getCurrentOffMeshLinkData>>("getCurrentOffMeshLinkData"),
    method<A, Member<&A::completeOffMeshLink>>("completeOffMeshLink"),
    method<A, Member<&A::pause>>("pause"),
    method<A, Member<&A::resume>>("resume"),
    method<A, Member<&A::stop>>("stop"),
    method<A, Member<&A::syncToAgent>>("syncToAgent"),
    method<A, Member<&A::syncToNode>>("syncToNode"),
    method<A, Unpushed<Func<&userDataUnread>>>("getUserData"),
    method<A, Func<&userDataNeverConverts, VoidPtr>>("setUserData"),
};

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

const ClassTable kClasses[] = {
    classTable<Ob>("cc.Component", kObstacleRows),
    classTable<A>("cc.Component", kAgentRows),
    classTable<Mesh>("cc.Ref", kMeshRows),
};
constexpr size_t kClassCount = sizeof(kClasses) / sizeof(kClasses[0]);
static_assert(sizeof(kObstacleRows) / sizeof(Row) == 10 && sizeof(kAgentRows) / sizeof(Row) == 32
                  && sizeof(kMeshRows) / sizeof(Row) == 10,
              "the navigation classes' rows");

const ClassTable* const kClassList[kClassCount] = {&kClasses[0], &kClasses[1], &kClasses[2]};
} // namespace luanavmesh

const binder::ModuleTable kNavMeshModule = {"cc", "lua_veved2er_navmesh_", luanavmesh::kClassList,
                                            luanavmesh::kClassCount};

int lua_register_all_navmesh(lua_State* L)
{
    return binder::registerModule(L, kNavMeshModule);
}

} // namespace veved2d
