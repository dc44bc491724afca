#pragma once

#include "engine/base/Ref.h"
#include "engine/base/Retained.h"
#include "engine/base/WeakRef.h"
#include "engine/base/math/Mat4.h"
#include "engine/base/math/Vec3.h"
#include "engine/physics/physics3d/Physics3DWorld.h"

#include <BulletCollision/CollisionDispatch/btGhostObject.h>

#include <functional>
#include <vector>

class btRigidBody;

namespace veved2d {

class Physics3DCollider;
class Physics3DConstraint;
class Physics3DShape;

// What a 3D physics world simulates: a rigid body or a trigger collider.
class Physics3DObject : public Ref {
public:
    enum PhysicsObjType : int { UNKNOWN = 0, RIGID_BODY = 1, COLLIDER = 2 };
    using CollisionCallbackFunc = std::function<void(const Physics3DCollisionInfo&)>;

    ~Physics3DObject() override;

    virtual int getObjType() const { return _type; }
    virtual Mat4 getWorldTransform() const = 0;

    // Not retained: null once the world is gone.
    void setPhysicsWorld(Physics3DWorld* world) { _physicsWorld = world; }
    Physics3DWorld* getPhysicsWorld() const { return _physicsWorld.get(); }

    void setUserData(void* userData) { _userData = userData; }
    void* getUserData() const { return _userData; }

    void setCollisionCallback(const CollisionCallbackFunc& func) { _collisionCallback = func; }
    const CollisionCallbackFunc& getCollisionCallback() const { return _collisionCallback; }
    bool needCollisionCallback() const { return static_cast<bool>(_collisionCallback); }

    // Stored only: it does not filter collisions.
    void setMask(unsigned int mask) { _mask = mask; }
    unsigned int getMask() const { return _mask; }

protected:
    friend class Physics3DWorld;

    Physics3DObject() = default;

    int _type = UNKNOWN;
    WeakRef<Physics3DWorld> _physicsWorld;
    void* _userData = nullptr;
    CollisionCallbackFunc _collisionCallback;
    unsigned int _mask = 0xFFFFFFFFu;
    // The world whose list holds (and retains) this object.
    // Plain: that world sets it when it lists the object and clears it on
    // every path that takes the object out, its own destruction included.
    Physics3DWorld* _listedIn = nullptr;
};

// Creation parameters of a rigid body.
struct Physics3DRigidBodyDescription {
    float mass = 0.0f;
    Vec3 localInertia;
    // Plain: read by init, which retains it.
    Physics3DShape* shape = nullptr;
    Mat4 originalTransform;
    bool disableSleep = false;
};

// One library rigid body with its shape and the constraints on it.
class Physics3DRigidBody : public Physics3DObject {
public:
    // Null when the description has no shape.
    static Physics3DRigidBody* create(Physics3DRigidBodyDescription* info);

    // No library body until init.
    Physics3DRigidBody();
    ~Physics3DRigidBody() override;

    bool init(Physics3DRigidBodyDescription* info);

    btRigidBody* getRigidBody() const { return _btRigidBody; }
    Mat4 getWorldTransform() const override;

    void applyForce(const Vec3& force, const Vec3& relPos);
    void applyCentralForce(const Vec3& force);
    void applyCentralImpulse(const Vec3& impulse);
    void applyImpulse(const Vec3& impulse, const Vec3& relPos);
    void applyTorque(const Vec3& torque);
    void applyTorqueImpulse(const Vec3& torque);
    void applyDamping(float timeStep);

    void setLinearVelocity(const Vec3& linVel);
    Vec3 getLinearVelocity() const;
    void setAngularVelocity(const Vec3& angVel);
    Vec3 getAngularVelocity() const;
    void setLinearFactor(const Vec3& linearFactor);
    Vec3 getLinearFactor() const;
    void setAngularFactor(const Vec3& angFac);
    void setAngularFactor(float angFac);
    Vec3 getAngularFactor() const;
    void setCenterOfMassTransform(const Mat4& xform);
    // The body's world transform.
    Mat4 getCenterOfMassTransform() const;
    void setDamping(float linDamping, float angDamping);
    float getLinearDamping() const;
    float getAngularDamping() const;
    void setGravity(const Vec3& acceleration);
    Vec3 getGravity() const;
    void setInvInertiaDiagLocal(const Vec3& diagInvInertia);
    Vec3 getInvInertiaDiagLocal() const;
    void setMassProps(float mass, const Vec3& inertia);
    float getInvMass() const;
    Vec3 getTotalForce() const;
    Vec3 getTotalTorque() const;

    void setFriction(float frict);
    float getFriction() const;
    void setRollingFriction(float frict);
    float getRollingFriction() const;
    void setRestitution(float rest);
    float getRestitution() const;
    void setHitFraction(float hitFraction);
    float getHitFraction() const;
    void setCcdMotionThreshold(float ccdMotionThreshold);
    float getCcdMotionThreshold() const;
    void setCcdSweptSphereRadius(float radius);
    float getCcdSweptSphereRadius() const;

    // Kinematic: the kinematic flag and no deactivation; else active.
    void setKinematic(bool kinematic);
    bool isKinematic() const;
    // Active, or wants deactivation.
    void setActive(bool active);

    // Retained while listed, once.
    void addConstraint(Physics3DConstraint* constraint);
    void removeConstraint(Physics3DConstraint* constraint);
    void removeConstraint(unsigned int idx);
    Physics3DConstraint* getConstraint(unsigned int idx) const;
    unsigned int getConstraintCount() const { return static_cast<unsigned int>(_constraintList.size()); }

protected:
    friend class Physics3DWorld;

    btRigidBody* _btRigidBody = nullptr;
    Retained<Physics3DShape> _physics3DShape;
    // Plain: addConstraint retains each, removeConstraint and the destructor
    // release it.
    std::vector<Physics3DConstraint*> _constraintList;
};

// The library ghost object of a collider: it reports objects entering and
// leaving it to its owner's world, which delivers them after the library
// call.
class btCollider : public btGhostObject {
public:
    explicit btCollider(Physics3DCollider* owner) : _owner(owner) {}

    void addOverlappingObjectInternal(btBroadphaseProxy* otherProxy, btBroadphaseProxy* thisProxy = nullptr) override;
    void removeOverlappingObjectInternal(btBroadphaseProxy* otherProxy, btDispatcher* dispatcher,
                                         btBroadphaseProxy* thisProxy = nullptr) override;

private:
    // Plain: the collider owns this ghost object and deletes it.
    Physics3DCollider* _owner;
};

// Creation parameters of a collider.
struct Physics3DColliderDescription {
    // Plain: read by init, which retains it.
    Physics3DShape* shape = nullptr;
    bool isTrigger = false;
    float friction = 0.5f;
    float rollingFriction = 0.0f;
    float restitution = 0.0f;
    float hitFraction = 1.0f;
    float ccdSweptSphereRadius = 0.0f;
    float ccdMotionThreshold = 0.0f;
};

// A trigger volume over a ghost object.
class Physics3DCollider : public Physics3DObject {
public:
    // Null without a shape.
    static Physics3DCollider* create(Physics3DColliderDescription* info);

    Physics3DCollider();
    ~Physics3DCollider() override;

    bool init(Physics3DColliderDescription* info);

    btCollider* getGhostObject() const { return _btGhostObject; }
    Mat4 getWorldTransform() const override;

    // The no-contact-response flag.
    void setTriggerEnabled(bool enabled);
    bool isTriggerEnabled() const;

    void setFriction(float frict);
    float getFriction() const;
    void setRollingFriction(float frict);
    float getRollingFriction() const;
    void setRestitution(float rest);
    float getRestitution() const;
    void setHitFraction(float hitFraction);
    float getHitFraction() const;
    void setCcdSweptSphereRadius(float radius);
    float getCcdSweptSphereRadius() const;
    void setCcdMotionThreshold(float ccdMotionThreshold);
    float getCcdMotionThreshold() const;

    std::function<void(Physics3DObject*)> triggerEnterCallback;
    std::function<void(Physics3DObject*)> triggerExitCallback;

protected:
    btCollider* _btGhostObject = nullptr;
    Retained<Physics3DShape> _physics3DShape;
};

} // namespace veved2d
