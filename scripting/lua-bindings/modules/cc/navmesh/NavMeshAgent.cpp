/*
 * Binds the crowd agent for Lua. Most rows lead straight to a member function; the obstacle
 * avoidance type and the user data go through small free functions that take the agent as their
 * first parameter. The method "move" has no row here, because it is hand-written and set on the
 * class after these rows are registered.
 */
#include "scripting/lua-bindings/modules/cc/navmesh/NavMeshRows.h"

namespace veved2d {

namespace luanavmesh {

// The user data is an untyped pointer: it never converts from Lua, and
// reading it pushes nothing.
bool userDataNeverConverts(A*, void*)
{
    return false;
}
void* userDataUnread(A*)
{
    // The value goes nowhere: the row wraps this function in Unpushed, and null merely satisfies
    // the return type.
    return nullptr;
}

// A refused number keeps the held type.
void setObstacleAvoidanceTypeChecked(A* agent, double type)
{
    // The argument arrives as a double so that the range check sees the number before it is
    // narrowed. For example 3.9 gives 3 and 259 gives 3 (259 - 256), while NaN gives no value and
    // the setter is not called.
    if (const std::optional<unsigned char> byte = luaconv_navmesh_byte(type, "setObstacleAvoidanceType"))
        agent->setObstacleAvoidanceType(*byte);
}

// create takes its parameters as one Lua table, converted by luaconv_to_navmesh_agent_parameters,
// so keys left out get the defaults set there.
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
// Must be changed together with the rows, or the build stops here.
static_assert(sizeof(kAgentRows) / sizeof(Row) == 32, "the agent's rows");

const ClassTable kCc_NavMeshAgent = classTable<A>("cc.Component", kAgentRows);

} // namespace luanavmesh

} // namespace veved2d
