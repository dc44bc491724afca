#pragma once

#include "engine/base/math/Vec3.h"
#include "engine/scene2d/nodes/Component.h"

#include <functional>
#include <string>

class dtCrowd;
class dtNavMeshQuery;
struct dtCrowdAgentParams;

namespace veved2d {

namespace binder {
template <class>
struct Construct;
}

struct NavMeshAgentParameters {
    float radius = 0.6f;
    float height = 2.0f;
    float maxAcceleration = 8.0f;
    float maxSpeed = 3.5f;
    float collisionQueryRange = 7.2f;
    float pathOptimizationRange = 18.0f;
    float separationWeight = 2.0f;
    unsigned char updateFlags = 27;
    unsigned char obstacleAvoidanceType = 3;
    unsigned char queryFilterType = 0;
};

struct OffMeshLinkData {
    Vec3 startPosition;
    Vec3 endPosition;
};

// Makes its node walk on the navigation mesh of its scene as one agent of
// the mesh's crowd. Sync flag 1 copies the node's world position into the
// crowd before it advances, flag 2 the crowd's position (and heading) back
// into the node after it.
class NavMeshAgent : public Component {
public:
    using MoveCallback = std::function<void(NavMeshAgent* agent, float totalTimeAfterMove)>;

    static NavMeshAgent* create(const NavMeshAgentParameters& param);
    static const std::string& getNavMeshAgentComponentName();

    bool initWith(const NavMeshAgentParameters& param);

    void onEnter() override;
    void onExit() override;
    // Taken off a node in a scene: leaves the crowd as on exit.
    void onRemove() override;

    void move(const Vec3& destination, const MoveCallback& callback = MoveCallback());
    void stop();
    void pause();
    void resume();

    bool isOnOffMeshLink() const { return _state == 2; }
    void completeOffMeshLink();
    // Whether the crowd animates the agent across its current link.
    void setAutoTraverseOffMeshLink(bool isAuto);
    // In the node's parent space; both zero when not on a link.
    OffMeshLinkData getCurrentOffMeshLinkData();

    void setRadius(float radius);
    float getRadius() const { return _param.radius; }
    void setHeight(float height);
    float getHeight() const { return _param.height; }
    void setMaxAcceleration(float maxAcceleration);
    float getMaxAcceleration() const { return _param.maxAcceleration; }
    void setMaxSpeed(float maxSpeed);
    float getMaxSpeed() const { return _param.maxSpeed; }
    void setSeparationWeight(float weight);
    float getSeparationWeight() const { return _param.separationWeight; }
    void setObstacleAvoidanceType(unsigned char type);
    unsigned char getObstacleAvoidanceType() const { return _param.obstacleAvoidanceType; }

    void setOrientationRefAxes(const Vec3& axes) { _refAxes = axes; }
    void setAutoOrientation(bool isAuto) { _needAutoOrientation = isAuto; }

    Vec3 getCurrentVelocity() const;
    Vec3 getVelocity() const { return getCurrentVelocity(); }

    int getSyncFlag() const { return _syncFlag; }
    void setSyncFlag(int flag) { _syncFlag = flag; }
    void* getUserData() const { return _userData; }
    void setUserData(void* data) { _userData = data; }

    void syncToAgent();
    void syncToNode();

    // Used by the navigation mesh.
    void addToCrowd(dtCrowd* crowd);
    void removeFromCrowd(dtCrowd* crowd);
    void setNavMeshQuery(dtNavMeshQuery* query) { _navMeshQuery = query; }
    void preUpdate(float delta);
    void postUpdate(float delta);

    const NavMeshAgentParameters& getParameters() const { return _param; }
    int getAgentID() const { return _agentID; }
    unsigned char getState() const { return _state; }
    dtCrowd* getCrowd() const { return _crowd; }
    const Vec3& getDestination() const { return _destination; }

    static void convertTodtAgentParam(const NavMeshAgentParameters& inParam, dtCrowdAgentParams& outParam);

protected:
    template <class>
    friend struct binder::Construct;
    NavMeshAgent() = default;

private:
    // The owner's world position and the inverse of its parent's world
    // transform applied to a crowd vector.
    Vec3 ownerWorldPosition() const;
    Vec3 toParentSpace(const float* v, bool isPoint) const;
    // The parameters as the crowd takes them: see NavMeshAgent.cpp.
    void crowdParameters(dtCrowdAgentParams& out) const;

    MoveCallback _moveCallback;
    NavMeshAgentParameters _param;
    int _syncFlag = 3;
    Vec3 _destination;
    Vec3 _refAxes{0.0f, 0.0f, 1.0f};
    unsigned char _state = 1;
    bool _needAutoOrientation = true;
    int _agentID = -1;
    bool _needUpdateAgent = true;
    bool _needMove = false;
    float _totalTimeAfterMove = 0.0f;
    void* _userData = nullptr;
    // Plain: they point into the navigation mesh that lists this agent, which
    // clears them when it lets the agent go and when it is destroyed.
    dtCrowd* _crowd = nullptr;
    dtNavMeshQuery* _navMeshQuery = nullptr;
};

} // namespace veved2d
