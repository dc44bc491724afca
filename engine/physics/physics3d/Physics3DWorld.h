#pragma once

#include "engine/base/Ref.h"
#include "engine/base/math/Mat4.h"
#include "engine/base/math/Vec3.h"

#include <vector>

class btBroadphaseInterface;
class btCollisionConfiguration;
class btCollisionDispatcher;
class btCollisionObject;
class btConstraintSolver;
class btDiscreteDynamicsWorld;
class btGhostPairCallback;

namespace veved2d {

class Physics3DCollider;
class Physics3DComponent;
class Physics3DConstraint;
class Physics3DDebugDrawer;
class Physics3DObject;
class Physics3DShape;
class Renderer;

struct Physics3DWorldDescription {
    bool isDebugDrawEnabled = false;
    Vec3 gravity = Vec3(0.0f, -9.8f, 0.0f);
};

// The closest hit of a ray or sweep test; hitObj is null on a miss.
struct Physics3DRayCastResult {
    Vec3 hitPosition;
    Vec3 hitNormal;
    // Plain: a result, read by the caller right after the query.
    Physics3DObject* hitObj = nullptr;
};

// One contact manifold between two listed objects.
struct Physics3DCollisionInfo {
    struct CollisionPoint {
        Vec3 localPositionOnA;
        Vec3 worldPositionOnA;
        Vec3 localPositionOnB;
        Vec3 worldPositionOnB;
        Vec3 worldNormalOnB;
    };

    // Plain: the world holds both while the collision callbacks run.
    Physics3DObject* objA = nullptr;
    // Plain: as objA.
    Physics3DObject* objB = nullptr;
    std::vector<CollisionPoint> collisionPointList;
};

// One library dynamics world with the objects and components it simulates.
class Physics3DWorld : public Ref {
public:
    static Physics3DWorld* create(Physics3DWorldDescription* info);

    // No library pieces until init: every operation is ignored.
    Physics3DWorld();
    ~Physics3DWorld() override;

    bool init(Physics3DWorldDescription* info);

    // Listed and retained once.
    void addPhysics3DObject(Physics3DObject* physicsObj);
    void removePhysics3DObject(Physics3DObject* physicsObj);
    void removeAllPhysics3DObjects();

    // The bodies keep the constraint; a constraint without a library one is
    // ignored.
    void addPhysics3DConstraint(Physics3DConstraint* constraint, bool disableCollisionsBetweenLinkedObjs = true);
    void removePhysics3DConstraint(Physics3DConstraint* constraint);
    void removeAllPhysics3DConstraints();

    void stepSimulate(float dt);

    // Cached until the next add or remove of an object.
    bool needCollisionChecking();
    void collisionChecking();
    // Installs the ghost pair callback while a collider is listed.
    void setGhostPairCallback();

    void setGravity(const Vec3& gravity);
    Vec3 getGravity() const;

    void setDebugDrawEnable(bool enableDebugDraw);
    bool isDebugDrawEnabled() const;
    void debugDraw(Renderer* renderer);

    // The result keeps its position and normal on a miss. The ray is cut to
    // the world's bounds; a start or end that is not finite is a miss.
    bool rayCast(Vec3 startPos, Vec3 endPos, Physics3DRayCastResult* result);
    // Convex shapes only; others miss.
    bool shapeSweepTest(Physics3DShape* shape, const Mat4& startTransform, const Mat4& endTransform,
                        Physics3DRayCastResult* result);

    Physics3DObject* findPhysics3DObject(const btCollisionObject* btObj) const;

    // A collider's entering or leaving object, looked up now and delivered
    // once the library call returns.
    void queueTriggerReport(Physics3DCollider* collider, const btCollisionObject* other, bool enter);

protected:
    friend class Physics3DComponent;
    friend class Physics3DConstraint;

    void deliverTriggerReports();
    void dropTriggerReports();
    void removeFromLibrary(Physics3DObject* physicsObj);
    // Out of the library world and the list; the bodies keep it.
    void detachConstraint(Physics3DConstraint* constraint);
    // Into the library world once every body of it is listed here.
    void placeConstraint(Physics3DConstraint* constraint);
    void takeOutOfLibrary(Physics3DConstraint* constraint);
    void reportCollisions();

    struct TriggerReport {
        // Plain: retained while queued, released once reported.
        Physics3DCollider* collider;
        // Plain: as collider (when not null).
        Physics3DObject* other;
        bool enter;
    };

    // Plain: retained when added, released when removed and by the
    // destructor.
    std::vector<Physics3DObject*> _objects;
    // Those added through this world.
    // Plain: a constraint takes itself out when it is destroyed, and the
    // world's destructor takes the rest out.
    std::vector<Physics3DConstraint*> _constraints;
    // Plain: not retained; a component takes itself out when it is destroyed.
    std::vector<Physics3DComponent*> _physicsComponents;
    bool _collisionCheckingResult = false;
    bool _collisionCheckingDirty = false;
    bool _ghostPairDirty = false;

    btDiscreteDynamicsWorld* _btPhysicsWorld = nullptr;
    btCollisionConfiguration* _collisionConfiguration = nullptr;
    btCollisionDispatcher* _dispatcher = nullptr;
    btBroadphaseInterface* _broadphase = nullptr;
    btConstraintSolver* _constraintSolver = nullptr;
    btGhostPairCallback* _ghostCallback = nullptr;
    Physics3DDebugDrawer* _debugDrawer = nullptr;

    std::vector<TriggerReport> _triggerReports;
    bool _deliveringReports = false;
    // While a step or a collision check runs: one asked for then is dropped.
    bool _stepping = false;
    bool _destroying = false;
};

} // namespace veved2d
