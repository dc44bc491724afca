/*
 * Ties a scene node to one agent of a Detour crowd. Setters and move() only record wishes and
 * raise flags. preUpdate then hands the node's world position, changed parameters and a pending
 * target to the crowd, and postUpdate copies the simulated position, state and facing back to the
 * node, so the crowd has to be updated between the two. _crowd and _agentID are set by addToCrowd
 * and cleared by removeFromCrowd, and most crowd access depends on them. _state mirrors Detour's
 * agent state: 0 invalid, 1 walking, 2 on an off-mesh link.
 */
#include "engine/physics/navmesh/NavMeshAgent.h"

#include "engine/base/Log.h"
#include "engine/base/math/Mat4.h"
#include "engine/base/math/Quaternion.h"
#include "engine/physics/navmesh/NavMesh.h"
#include "engine/scene2d/nodes/Node.h"
#include "engine/scene2d/nodes/Scene.h"

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <cmath>

// Detour's crowd keeps its off-mesh animation records private and offers no
// accessor. An explicit instantiation may name a private member; the
// pointer to it escapes through the friend function below.
namespace {

// Tag type: argument-dependent lookup on it is what makes the friend function callable by its
// plain name.
struct CrowdAnimations {
    using type = dtCrowdAgentAnimation* dtCrowd::*;
    friend type crowdAnimationsMember(CrowdAnimations);
};

// Instantiating this with a tag and a member pointer defines the friend function declared in the
// tag.
template <typename Tag, typename Tag::type Member>
struct ExposeMember {
    friend typename Tag::type crowdAnimationsMember(Tag) { return Member; }
};

template struct ExposeMember<CrowdAnimations, &dtCrowd::m_agentAnims>;

// The result points into the crowd's own array, with records parallel to the agent slots; null for
// an index outside it.
dtCrowdAgentAnimation* crowdAnimation(dtCrowd* crowd, int agentID)
{
    if (!crowd || agentID < 0 || agentID >= crowd->getAgentCount())
        return nullptr;
    dtCrowdAgentAnimation* anims = crowd->*crowdAnimationsMember(CrowdAnimations{});
    return anims ? &anims[agentID] : nullptr;
}

} // namespace

namespace veved2d {

// The new agent is autoreleased, so a caller that wants to keep it must retain it or hand it to an
// owner that does.
NavMeshAgent* NavMeshAgent::create(const NavMeshAgentParameters& param)
{
    auto* agent = new NavMeshAgent();
    if (agent->initWith(param)) {
        agent->autorelease();
        return agent;
    }
    delete agent;
    return nullptr;
}

const std::string& NavMeshAgent::getNavMeshAgentComponentName()
{
    static const std::string name = "___NavMeshAgentComponent___";
    return name;
}

// Only the two table indices are checked here; the float values are kept as given and bounded in
// crowdParameters.
bool NavMeshAgent::initWith(const NavMeshAgentParameters& param)
{
    _param = param;
    // The crowd indexes its filters and avoidance kinds with these.
    const NavMeshAgentParameters defaults;
    if (param.queryFilterType >= DT_CROWD_MAX_QUERY_FILTER_TYPE) {
        log("NavMeshAgent: query filter type %d is not below %d; %d is kept", param.queryFilterType,
            DT_CROWD_MAX_QUERY_FILTER_TYPE, defaults.queryFilterType);
        _param.queryFilterType = defaults.queryFilterType;
    }
    if (param.obstacleAvoidanceType >= DT_CROWD_MAX_OBSTAVOIDANCE_PARAMS) {
        log("NavMeshAgent: obstacle avoidance type %d is not below %d; %d is kept", param.obstacleAvoidanceType,
            DT_CROWD_MAX_OBSTAVOIDANCE_PARAMS, defaults.obstacleAvoidanceType);
        _param.obstacleAvoidanceType = defaults.obstacleAvoidanceType;
    }
    setName(getNavMeshAgentComponentName());
    return true;
}

// A non-null _crowd means the agent is already in a crowd, so a repeated call adds nothing.
void NavMeshAgent::onEnter()
{
    if (_crowd)
        return;
    Component::onEnter();
    if (NavMesh* mesh = NavMesh::ofNode(_owner))
        mesh->addNavMeshAgent(this);
}

void NavMeshAgent::onExit()
{
    if (!_crowd)
        return;
    Component::onExit();
    if (NavMesh* mesh = NavMesh::ofNode(_owner))
        mesh->removeNavMeshAgent(this);
}

// Covers removal of the component while still in a crowd. The mesh is found through _owner, so
// this is done before the base class handles the removal.
void NavMeshAgent::onRemove()
{
    if (_crowd)
        if (NavMesh* mesh = NavMesh::ofNode(_owner))
            mesh->removeNavMeshAgent(this);
    Component::onRemove();
}

// Nothing reaches the crowd until preUpdate; a second call before then replaces both destination
// and callback.
void NavMeshAgent::move(const Vec3& destination, const MoveCallback& callback)
{
    _destination = destination;
    _moveCallback = callback;
    _needMove = true;
    _needUpdateAgent = true;
}

// The crowd's move target is not cleared. State 0 also halts the move timer and the callback in
// preUpdate.
void NavMeshAgent::stop()
{
    if (_state != 0) {
        _state = 0;
        _needUpdateAgent = true;
    }
}

void NavMeshAgent::pause()
{
    stop();
}

void NavMeshAgent::resume()
{
    if (_state == 0) {
        _state = 1;
        _needUpdateAgent = true;
    }
}

// Sets the agent walking again from a link, which is needed after automatic traversal was turned
// off: Detour then no longer advances the link animation that would end that state.
void NavMeshAgent::completeOffMeshLink()
{
    if (_crowd && isOnOffMeshLink()) {
        _state = 1;
        _needUpdateAgent = true;
    }
}

// Acts on the current link's animation only and is not remembered, so a call made before the agent
// is on a link has no effect.
void NavMeshAgent::setAutoTraverseOffMeshLink(bool isAuto)
{
    if (!_crowd || !isOnOffMeshLink())
        return;
    if (dtCrowdAgentAnimation* anim = crowdAnimation(_crowd, _agentID))
        anim->active = isAuto;
}

// Both ends are in the space of the owner's parent, so they can be used directly as node
// positions. Off a link the data stays default-constructed.
OffMeshLinkData NavMeshAgent::getCurrentOffMeshLinkData()
{
    OffMeshLinkData data;
    if (!_crowd || !isOnOffMeshLink())
        return data;
    if (const dtCrowdAgentAnimation* anim = crowdAnimation(_crowd, _agentID)) {
        data.startPosition = toParentSpace(anim->startPos, true);
        data.endPosition = toParentSpace(anim->endPos, true);
    }
    return data;
}

void NavMeshAgent::setRadius(float radius)
{
    _param.radius = radius;
    _needUpdateAgent = true;
}

void NavMeshAgent::setHeight(float height)
{
    _param.height = height;
    _needUpdateAgent = true;
}

void NavMeshAgent::setMaxAcceleration(float maxAcceleration)
{
    _param.maxAcceleration = maxAcceleration;
    _needUpdateAgent = true;
}

void NavMeshAgent::setMaxSpeed(float maxSpeed)
{
    _param.maxSpeed = maxSpeed;
    _needUpdateAgent = true;
}

void NavMeshAgent::setSeparationWeight(float weight)
{
    _param.separationWeight = weight;
    _needUpdateAgent = true;
}

void NavMeshAgent::setObstacleAvoidanceType(unsigned char type)
{
    if (type >= DT_CROWD_MAX_OBSTAVOIDANCE_PARAMS) {
        log("NavMeshAgent::setObstacleAvoidanceType: %d is not below %d; %d is kept", type,
            DT_CROWD_MAX_OBSTAVOIDANCE_PARAMS, _param.obstacleAvoidanceType);
        return;
    }
    _param.obstacleAvoidanceType = type;
    _needUpdateAgent = true;
}

// In world space, as the crowd holds it, unlike the link positions above.
Vec3 NavMeshAgent::getCurrentVelocity() const
{
    if (!_crowd || _agentID < 0)
        return Vec3();
    const dtCrowdAgent* agent = _crowd->getAgent(_agentID);
    return agent ? Vec3(agent->vel[0], agent->vel[1], agent->vel[2]) : Vec3();
}

void NavMeshAgent::convertTodtAgentParam(const NavMeshAgentParameters& in, dtCrowdAgentParams& out)
{
    // Value-initialised first, so a field not copied below is zero rather than indeterminate.
    out = dtCrowdAgentParams();
    out.radius = in.radius;
    out.height = in.height;
    out.maxAcceleration = in.maxAcceleration;
    out.maxSpeed = in.maxSpeed;
    out.collisionQueryRange = in.collisionQueryRange;
    out.pathOptimizationRange = in.pathOptimizationRange;
    out.separationWeight = in.separationWeight;
    out.updateFlags = in.updateFlags;
    out.obstacleAvoidanceType = in.obstacleAvoidanceType;
    out.queryFilterType = in.queryFilterType;
    out.userData = nullptr;
}

// Bounds that keep the crowd's work per update finite: its neighbour query
// walks every grid cell (three largest agent radii wide) within the
// collision range, so a huge range or radius would scan without end, and
// values beyond these turn positions to infinities.
namespace {
// Both factors multiply the largest agent radius the crowd was made for: with 2, a radius is
// capped at 8 and a query range at 96.
constexpr float kMaxRadiusInAgentRadii = 4.0f;
constexpr float kMaxQueryRangeInAgentRadii = 48.0f;
constexpr float kMaxRate = 1.0e6f;

// Returns whether the value was changed. NaN, infinity and negatives take the fallback, larger
// values the limit: with limit 1e6, -1 becomes the fallback and 1e9 becomes 1e6. The fallback
// itself is not checked against the limit, so callers must pass one that fits.
bool bound(float& value, float fallback, float limit)
{
    if (!std::isfinite(value) || value < 0.0f) {
        value = fallback;
        return true;
    }
    if (value > limit) {
        value = limit;
        return true;
    }
    return false;
}
} // namespace

// Works on a copy, so _param keeps what the caller set.
void NavMeshAgent::crowdParameters(dtCrowdAgentParams& out) const
{
    NavMeshAgentParameters p = _param;
    const NavMeshAgentParameters defaults;
    // The largest radius the crowd was made for.
    const float maxRadius = _crowd ? _crowd->getQueryHalfExtents()[0] * 0.5f : defaults.radius;
    // Radius goes first because later fallbacks derive from it. At its cap of 4 largest radii, the
    // collision range fallback of 12 radii is 48, exactly that range's own cap.
    bool changed = bound(p.radius, std::min(defaults.radius, maxRadius), maxRadius * kMaxRadiusInAgentRadii);
    // The non-short-circuit |= matters: with || the remaining values would go unbounded after the
    // first change.
    changed |= bound(p.height, defaults.height, kMaxRate);
    changed |= bound(p.maxAcceleration, defaults.maxAcceleration, kMaxRate);
    changed |= bound(p.maxSpeed, defaults.maxSpeed, kMaxRate);
    changed |= bound(p.collisionQueryRange, p.radius * 12.0f, maxRadius * kMaxQueryRangeInAgentRadii);
    changed |= bound(p.pathOptimizationRange, p.radius * 30.0f, kMaxRate);
    changed |= bound(p.separationWeight, defaults.separationWeight, kMaxRate);
    if (changed)
        log("NavMeshAgent: parameters out of range (radius %g, height %g, acceleration %g, speed %g, collision "
            "range %g, path range %g, separation %g); the crowd uses radius %g, height %g, acceleration %g, "
            "speed %g, collision range %g, path range %g, separation %g",
            _param.radius, _param.height, _param.maxAcceleration, _param.maxSpeed, _param.collisionQueryRange,
            _param.pathOptimizationRange, _param.separationWeight, p.radius, p.height, p.maxAcceleration, p.maxSpeed,
            p.collisionQueryRange, p.pathOptimizationRange, p.separationWeight);
    convertTodtAgentParam(p, out);
}

Vec3 NavMeshAgent::ownerWorldPosition() const
{
    Vec3 position;
    if (_owner)
        _owner->getNodeToWorldTransform().getTranslation(&position);
    return position;
}

// A point takes the parent's translation into account, a direction does not: under an unrotated,
// unscaled parent at (10, 0, 0), the point (12, 0, 0) becomes (2, 0, 0), while the vector stays
// (12, 0, 0).
Vec3 NavMeshAgent::toParentSpace(const float* v, bool isPoint) const
{
    const Vec3 value(v[0], v[1], v[2]);
    const Node* parent = _owner ? _owner->getParent() : nullptr;
    if (!parent)
        return value;
    const Mat4 inverse = parent->getNodeToWorldTransform().getInversed();
    Vec3 out;
    if (isPoint)
        inverse.transformPoint(value, &out);
    else
        inverse.transformVector(value, &out);
    return out;
}

void NavMeshAgent::addToCrowd(dtCrowd* crowd)
{
    if (!crowd)
        return;
    // Must be set before crowdParameters, which reads the largest radius from it.
    _crowd = crowd;
    dtCrowdAgentParams params;
    crowdParameters(params);
    const Vec3 position = ownerWorldPosition();
    const float pos[3] = {position.x, position.y, position.z};
    // Detour returns -1 when the crowd has no free slot; the negative-index tests elsewhere then
    // skip this agent.
    _agentID = crowd->addAgent(pos, &params);
}

// Resetting both fields turns later crowd operations into no-ops and lets onEnter add the agent
// again.
void NavMeshAgent::removeFromCrowd(dtCrowd* crowd)
{
    if (crowd && _agentID >= 0)
        crowd->removeAgent(_agentID);
    _crowd = nullptr;
    _agentID = -1;
}

void NavMeshAgent::preUpdate(float delta)
{
    if (_state != 0)
        _totalTimeAfterMove += delta;
    if (_moveCallback && _state != 0) {
        // The callback may replace itself through move(): call a copy.
        MoveCallback callback = _moveCallback;
        callback(this, _totalTimeAfterMove);
    }
    // Bit 1 of the flag means node to agent, bit 2 agent to node; 3 does both.
    if (_syncFlag & 1)
        syncToAgent();
    // On an off-mesh link (state 2) the request waits: _needMove stays set and is tried again in
    // later updates.
    if (_needMove && _crowd && _navMeshQuery && _agentID >= 0 && _state != 2) {
        _totalTimeAfterMove = 0.0f;
        _state = 1;
        const dtQueryFilter* filter = _crowd->getFilter(0);
        const float target[3] = {_destination.x, _destination.y, _destination.z};
        dtPolyRef ref = 0;
        float nearest[3] = {target[0], target[1], target[2]};
        // Snaps the destination to the nearest polygon within the crowd's search box. If there is
        // none, ref stays 0 and Detour turns the request down; _needMove is cleared either way, so
        // it is not retried.
        _navMeshQuery->findNearestPoly(target, _crowd->getQueryHalfExtents(), filter, &ref, nearest);
        _crowd->requestMoveTarget(_agentID, ref, nearest);
        _needMove = false;
    }
}

void NavMeshAgent::postUpdate(float)
{
    if (_syncFlag & 2)
        syncToNode();
}

void NavMeshAgent::syncToAgent()
{
    if (!_crowd || _agentID < 0)
        return;
    dtCrowdAgent* agent = _crowd->getEditableAgent(_agentID);
    if (!agent)
        return;
    const Vec3 position = ownerWorldPosition();
    // Overwriting the position lets a node moved by other code carry its agent along.
    agent->npos[0] = position.x;
    agent->npos[1] = position.y;
    agent->npos[2] = position.z;
    if (_needUpdateAgent) {
        dtCrowdAgentParams params;
        crowdParameters(params);
        _crowd->updateAgentParameters(_agentID, &params);
        // Written only after a change made here; otherwise the crowd's own transitions, such as
        // stepping onto a link, would be overwritten.
        agent->state = _state;
        _needUpdateAgent = false;
    }
}

void NavMeshAgent::syncToNode()
{
    if (!_crowd || _agentID < 0 || !_owner)
        return;
    const dtCrowdAgent* agent = _crowd->getAgent(_agentID);
    if (!agent)
        return;
    _owner->setPosition3D(toParentSpace(agent->npos, true));
    // Read back so that transitions made by the crowd become visible to the methods above.
    _state = agent->state;
    if (!_needAutoOrientation)
        return;
    const float* vel = agent->vel;
    // Keeps the present facing at low speed, where the direction is unsteady: (0.2, 0, 0.25)
    // leaves the rotation alone, (0.4, 0, 0) turns the node.
    if (std::fabs(vel[0]) <= 0.3f && std::fabs(vel[1]) <= 0.3f && std::fabs(vel[2]) <= 0.3f)
        return;
    Vec3 ref = _refAxes;
    ref.normalize();
    // The rotation set below is relative to the parent, so the direction must be too.
    Vec3 dir = toParentSpace(vel, false);
    dir.normalize();
    // Rounding can push the dot product of unit vectors just past 1, for which acos gives NaN.
    const float cosine = std::max(-1.0f, std::min(1.0f, Vec3::dot(ref, dir)));
    const float angle = std::acos(cosine);
    Vec3 axis;
    Vec3::cross(ref, dir, &axis);
    // The cross product vanishes when the directions are parallel or opposite and gives no usable
    // axis; the sign of the cosine tells which.
    if (axis.lengthSquared() < 1e-12f) {
        if (cosine > 0.0f) {
            _owner->setRotationQuat(Quaternion());
            return;
        }
        // Opposite: turn half round any axis across the reference, the up
        // axis when the reference is not vertical.
        const Vec3 up(0.0f, 1.0f, 0.0f);
        // Subtracting the part along the reference leaves a perpendicular axis: (0, 0, 1) gives
        // (0, 1, 0), while (0, 1, 0) gives zero and needs the side axis.
        axis = up - ref * Vec3::dot(ref, up);
        if (axis.lengthSquared() < 1e-12f) {
            const Vec3 side(1.0f, 0.0f, 0.0f);
            axis = side - ref * Vec3::dot(ref, side);
        }
    }
    axis.normalize();
    // Replaces the node's rotation instead of adding to it. With reference (0, 0, 1) and direction
    // (1, 0, 0), the axis is (0, 1, 0) and the angle a quarter turn.
    _owner->setRotationQuat(Quaternion(axis, angle));
}

} // namespace veved2d
