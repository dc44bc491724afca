/*
 * Wraps the library's rigid bodies and ghost objects as reference-counted engine objects. Both
 * kinds are built by create, which runs init and returns an autoreleased object or null. init
 * stores the object itself in the library object's user pointer, so a library result can be led
 * back to its wrapper. The property methods forward to the library object and do nothing, or
 * return a default, while there is none. A ghost object tracks what overlaps it and queues enter
 * and exit reports with its owner's world.
 */
#include "engine/physics/physics3d/Physics3DObject.h"

#include "engine/physics/physics3d/Physics3D.h"
#include "engine/physics/physics3d/Physics3DConstraint.h"
#include "engine/physics/physics3d/Physics3DShape.h"
#include "engine/physics/physics3d/Physics3DWorld.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>

namespace veved2d {

// ---- Physics3DObject ----

Physics3DObject::~Physics3DObject() = default;

// ---- Physics3DRigidBody ----

Physics3DRigidBody* Physics3DRigidBody::create(Physics3DRigidBodyDescription* info)
{
    // A failed init leaves an object nobody else holds, so it is deleted directly; a good one goes
    // to the autorelease pool and the caller must retain it to keep it.
    auto* body = new Physics3DRigidBody();
    if (body->init(info)) {
        body->autorelease();
        return body;
    }
    delete body;
    return nullptr;
}

Physics3DRigidBody::Physics3DRigidBody() = default;

Physics3DRigidBody::~Physics3DRigidBody()
{
    // A constraint on this body left its world when the body's weak links
    // were cleared; one it lists but is not on leaves here.
    if (Physics3DWorld* world = _physicsWorld) {
        // Walks a copy, so a change to _constraintList during the calls cannot break the loop.
        const std::vector<Physics3DConstraint*> constraints = _constraintList;
        for (Physics3DConstraint* constraint : constraints)
            world->removePhysics3DConstraint(constraint);
    }
    // Gives back the reference addConstraint took for each constraint still listed.
    for (Physics3DConstraint* constraint : _constraintList)
        constraint->release();
    _constraintList.clear();
    if (_btRigidBody) {
        // The library body does not own its motion state, and the state is reached through the
        // body, so it has to go first.
        delete _btRigidBody->getMotionState();
        delete _btRigidBody;
        _btRigidBody = nullptr;
    }
    // Released only after the library body is gone, because that body holds a plain pointer to the
    // library shape.
    _physics3DShape.reset();
}

// Builds the library body from the description and fails before allocating anything. A second call
// on the same object is refused, so the first body is never replaced.
bool Physics3DRigidBody::init(Physics3DRigidBodyDescription* info)
{
    // A shape of type 0 has no library shape to simulate.
    if (!info || !info->shape || !info->shape->getbtShape() || _btRigidBody)
        return false;
    btScalar mass = info->mass;
    btVector3 inertia = toBulletVector(info->localInertia);
    // With a nonzero mass the inertia is worked out from the shape and replaces the description's
    // localInertia. Mass 0 means a static body to the library, and the given value is passed on.
    if (mass != 0.0f)
        info->shape->getbtShape()->calculateLocalInertia(mass, inertia);
    // The library body takes its starting transform from this motion state. The destructor deletes
    // it.
    auto* motionState = new btDefaultMotionState(toBulletTransform(info->originalTransform));
    btRigidBody::btRigidBodyConstructionInfo rbInfo(mass, motionState, info->shape->getbtShape(), inertia);
    _btRigidBody = new btRigidBody(rbInfo);
    // What the world's look-up reads back.
    _btRigidBody->setUserPointer(static_cast<Physics3DObject*>(this));
    _type = RIGID_BODY;
    _physics3DShape = info->shape;
    // A new body is in the active state, so the unforced call is enough here.
    if (info->disableSleep)
        _btRigidBody->setActivationState(DISABLE_DEACTIVATION);
    return true;
}

Mat4 Physics3DRigidBody::getWorldTransform() const
{
    return _btRigidBody ? fromBulletTransform(_btRigidBody->getWorldTransform()) : Mat4();
}

// Expands to an if without braces, so use it only as a statement of its own: an else placed after
// it would bind to this if. The arguments are not evaluated when there is no library body.
#define VEVED_BODY_DO(call) \
    if (_btRigidBody)       \
    _btRigidBody->call
#define VEVED_BODY_VEC(call) (_btRigidBody ? fromBulletVector(_btRigidBody->call) : Vec3())
#define VEVED_BODY_FLOAT(call) (_btRigidBody ? _btRigidBody->call : 0.0f)

// relPos is the offset from the centre of mass in world axes, and the force also adds the torque
// relPos x force. With linear factor 1, force (0,10,0) at (1,0,0) adds torque (0,0,10). Forces add
// up until the library clears them after stepping.
void Physics3DRigidBody::applyForce(const Vec3& force, const Vec3& relPos)
{
    VEVED_BODY_DO(applyForce(toBulletVector(force), toBulletVector(relPos)));
}
void Physics3DRigidBody::applyCentralForce(const Vec3& force)
{
    VEVED_BODY_DO(applyCentralForce(toBulletVector(force)));
}
// Changes the velocity at once by impulse times inverse mass: (4,0,0) on a mass of 2 adds (2,0,0)
// with linear factor 1. A static body has inverse mass 0 and does not move.
void Physics3DRigidBody::applyCentralImpulse(const Vec3& impulse)
{
    VEVED_BODY_DO(applyCentralImpulse(toBulletVector(impulse)));
}
void Physics3DRigidBody::applyImpulse(const Vec3& impulse, const Vec3& relPos)
{
    VEVED_BODY_DO(applyImpulse(toBulletVector(impulse), toBulletVector(relPos)));
}
void Physics3DRigidBody::applyTorque(const Vec3& torque)
{
    VEVED_BODY_DO(applyTorque(toBulletVector(torque)));
}
void Physics3DRigidBody::applyTorqueImpulse(const Vec3& torque)
{
    VEVED_BODY_DO(applyTorqueImpulse(toBulletVector(torque)));
}
// Scales each velocity by (1 - damping) to the power timeStep: damping 0.5 over 2 seconds leaves a
// quarter. The library does this in its own step too, so a call here comes on top.
void Physics3DRigidBody::applyDamping(float timeStep)
{
    VEVED_BODY_DO(applyDamping(timeStep));
}
void Physics3DRigidBody::setLinearVelocity(const Vec3& linVel)
{
    VEVED_BODY_DO(setLinearVelocity(toBulletVector(linVel)));
}
Vec3 Physics3DRigidBody::getLinearVelocity() const
{
    return VEVED_BODY_VEC(getLinearVelocity());
}
void Physics3DRigidBody::setAngularVelocity(const Vec3& angVel)
{
    VEVED_BODY_DO(setAngularVelocity(toBulletVector(angVel)));
}
Vec3 Physics3DRigidBody::getAngularVelocity() const
{
    return VEVED_BODY_VEC(getAngularVelocity());
}
void Physics3DRigidBody::setLinearFactor(const Vec3& linearFactor)
{
    VEVED_BODY_DO(setLinearFactor(toBulletVector(linearFactor)));
}
Vec3 Physics3DRigidBody::getLinearFactor() const
{
    return VEVED_BODY_VEC(getLinearFactor());
}
void Physics3DRigidBody::setAngularFactor(const Vec3& angFac)
{
    VEVED_BODY_DO(setAngularFactor(toBulletVector(angFac)));
}
// Uses the one value for all three axes; 0 keeps torques from turning the body.
void Physics3DRigidBody::setAngularFactor(float angFac)
{
    VEVED_BODY_DO(setAngularFactor(angFac));
}
Vec3 Physics3DRigidBody::getAngularFactor() const
{
    return VEVED_BODY_VEC(getAngularFactor());
}
// Writes the library body's transform directly, without going through its motion state.
void Physics3DRigidBody::setCenterOfMassTransform(const Mat4& xform)
{
    VEVED_BODY_DO(setCenterOfMassTransform(toBulletTransform(xform)));
}
// The library keeps a body's centre of mass transform as its world transform, so both getters
// share one result.
Mat4 Physics3DRigidBody::getCenterOfMassTransform() const
{
    return getWorldTransform();
}
void Physics3DRigidBody::setDamping(float linDamping, float angDamping)
{
    VEVED_BODY_DO(setDamping(linDamping, angDamping));
}
float Physics3DRigidBody::getLinearDamping() const
{
    return VEVED_BODY_FLOAT(getLinearDamping());
}
float Physics3DRigidBody::getAngularDamping() const
{
    return VEVED_BODY_FLOAT(getAngularDamping());
}
// Adding a body to a library world normally overwrites this with the world's gravity, so a value
// of its own has to be set after that.
void Physics3DRigidBody::setGravity(const Vec3& acceleration)
{
    VEVED_BODY_DO(setGravity(toBulletVector(acceleration)));
}
Vec3 Physics3DRigidBody::getGravity() const
{
    return VEVED_BODY_VEC(getGravity());
}
void Physics3DRigidBody::setInvInertiaDiagLocal(const Vec3& diagInvInertia)
{
    VEVED_BODY_DO(setInvInertiaDiagLocal(toBulletVector(diagInvInertia)));
}
Vec3 Physics3DRigidBody::getInvInertiaDiagLocal() const
{
    return VEVED_BODY_VEC(getInvInertiaDiagLocal());
}
// The inertia is taken as given, not worked out from the shape as in init, so a new mass needs a
// matching inertia. Mass 0 makes the body static.
void Physics3DRigidBody::setMassProps(float mass, const Vec3& inertia)
{
    VEVED_BODY_DO(setMassProps(mass, toBulletVector(inertia)));
}
// A mass of 4 gives 0.25. The result 0 means either a static body or no library body.
float Physics3DRigidBody::getInvMass() const
{
    return VEVED_BODY_FLOAT(getInvMass());
}
Vec3 Physics3DRigidBody::getTotalForce() const
{
    return VEVED_BODY_VEC(getTotalForce());
}
Vec3 Physics3DRigidBody::getTotalTorque() const
{
    return VEVED_BODY_VEC(getTotalTorque());
}
void Physics3DRigidBody::setFriction(float frict)
{
    VEVED_BODY_DO(setFriction(frict));
}
float Physics3DRigidBody::getFriction() const
{
    return VEVED_BODY_FLOAT(getFriction());
}
void Physics3DRigidBody::setRollingFriction(float frict)
{
    VEVED_BODY_DO(setRollingFriction(frict));
}
float Physics3DRigidBody::getRollingFriction() const
{
    return VEVED_BODY_FLOAT(getRollingFriction());
}
void Physics3DRigidBody::setRestitution(float rest)
{
    VEVED_BODY_DO(setRestitution(rest));
}
float Physics3DRigidBody::getRestitution() const
{
    return VEVED_BODY_FLOAT(getRestitution());
}
void Physics3DRigidBody::setHitFraction(float hitFraction)
{
    VEVED_BODY_DO(setHitFraction(hitFraction));
}
float Physics3DRigidBody::getHitFraction() const
{
    return VEVED_BODY_FLOAT(getHitFraction());
}
// The library sweeps a body for fast motion only when it moves farther than this in one step; 0
// turns the sweep off. The sweep uses the sphere set by setCcdSweptSphereRadius, so the two values
// belong together.
void Physics3DRigidBody::setCcdMotionThreshold(float ccdMotionThreshold)
{
    VEVED_BODY_DO(setCcdMotionThreshold(ccdMotionThreshold));
}
float Physics3DRigidBody::getCcdMotionThreshold() const
{
    return VEVED_BODY_FLOAT(getCcdMotionThreshold());
}
void Physics3DRigidBody::setCcdSweptSphereRadius(float radius)
{
    VEVED_BODY_DO(setCcdSweptSphereRadius(radius));
}
float Physics3DRigidBody::getCcdSweptSphereRadius() const
{
    return VEVED_BODY_FLOAT(getCcdSweptSphereRadius());
}

#undef VEVED_BODY_DO
#undef VEVED_BODY_VEC
#undef VEVED_BODY_FLOAT

void Physics3DRigidBody::setKinematic(bool kinematic)
{
    if (!_btRigidBody)
        return;
    const int flags = _btRigidBody->getCollisionFlags();
    if (kinematic) {
        // Only the kinematic bit changes; the other collision flags keep their values.
        _btRigidBody->setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
        // A sleeping kinematic body would no longer have its motion followed by the library, so it
        // is kept awake.
        _btRigidBody->forceActivationState(DISABLE_DEACTIVATION);
    } else {
        // Forced: the library keeps a disabled deactivation otherwise.
        _btRigidBody->setCollisionFlags(flags & ~btCollisionObject::CF_KINEMATIC_OBJECT);
        _btRigidBody->forceActivationState(ACTIVE_TAG);
    }
}

bool Physics3DRigidBody::isKinematic() const
{
    return _btRigidBody && _btRigidBody->isKinematicObject();
}

// Forced, so it also replaces DISABLE_DEACTIVATION, which an unforced call would leave in place.
// False only asks for sleep; the library completes it while stepping.
void Physics3DRigidBody::setActive(bool active)
{
    if (_btRigidBody)
        _btRigidBody->forceActivationState(active ? ACTIVE_TAG : WANTS_DEACTIVATION);
}

// A null or already listed constraint is ignored, so each entry stands for exactly one reference
// and one release balances it.
void Physics3DRigidBody::addConstraint(Physics3DConstraint* constraint)
{
    if (!constraint || std::find(_constraintList.begin(), _constraintList.end(), constraint) != _constraintList.end())
        return;
    constraint->retain();
    _constraintList.push_back(constraint);
}

void Physics3DRigidBody::removeConstraint(Physics3DConstraint* constraint)
{
    auto it = std::find(_constraintList.begin(), _constraintList.end(), constraint);
    if (it == _constraintList.end())
        return;
    // Leaves the list before the release, which may destroy the constraint, so the list never
    // holds a dead pointer.
    _constraintList.erase(it);
    constraint->release();
}

void Physics3DRigidBody::removeConstraint(unsigned int idx)
{
    if (idx >= _constraintList.size())
        return;
    // Read before the erase, which moves later entries down: after removing index 0, the old index
    // 1 is found at 0. A loop that removes by index has to allow for this.
    Physics3DConstraint* constraint = _constraintList[idx];
    _constraintList.erase(_constraintList.begin() + idx);
    constraint->release();
}

Physics3DConstraint* Physics3DRigidBody::getConstraint(unsigned int idx) const
{
    return idx < _constraintList.size() ? _constraintList[idx] : nullptr;
}

// ---- btCollider ----

void btCollider::addOverlappingObjectInternal(btBroadphaseProxy* otherProxy, btBroadphaseProxy*)
{
    auto* other = static_cast<btCollisionObject*>(otherProxy->m_clientObject);
    // The library's search returns the size when nothing is found, so any other result means the
    // object is already listed and has been handled.
    if (m_overlappingObjects.findLinearSearch(other) != m_overlappingObjects.size())
        return;
    m_overlappingObjects.push_back(other);
    // The object is listed whether or not it is reported. A report needs an enter callback, the
    // trigger flag and a living world. Overlap here is that of the broadphase bounding boxes, so
    // it can begin before the shapes touch.
    if (_owner->triggerEnterCallback && (getCollisionFlags() & CF_NO_CONTACT_RESPONSE))
        if (Physics3DWorld* world = _owner->getPhysicsWorld())
            world->queueTriggerReport(_owner, other, true);
}

void btCollider::removeOverlappingObjectInternal(btBroadphaseProxy* otherProxy, btDispatcher*, btBroadphaseProxy*)
{
    auto* other = static_cast<btCollisionObject*>(otherProxy->m_clientObject);
    const int index = m_overlappingObjects.findLinearSearch(other);
    if (index == m_overlappingObjects.size())
        return;
    // Fills the gap with the last entry instead of shifting, so order is not kept: removing A from
    // A, B, C leaves C, B. If the entry is itself the last, it is copied onto itself and popped.
    m_overlappingObjects[index] = m_overlappingObjects[m_overlappingObjects.size() - 1];
    m_overlappingObjects.pop_back();
    if (_owner->triggerExitCallback && (getCollisionFlags() & CF_NO_CONTACT_RESPONSE))
        if (Physics3DWorld* world = _owner->getPhysicsWorld())
            world->queueTriggerReport(_owner, other, false);
}

// ---- Physics3DCollider ----

Physics3DCollider* Physics3DCollider::create(Physics3DColliderDescription* info)
{
    auto* collider = new Physics3DCollider();
    if (collider->init(info)) {
        collider->autorelease();
        return collider;
    }
    delete collider;
    return nullptr;
}

Physics3DCollider::Physics3DCollider() = default;

Physics3DCollider::~Physics3DCollider()
{
    // The ghost object points at the library shape without owning it, so it is deleted before the
    // shape is released.
    delete _btGhostObject;
    _btGhostObject = nullptr;
    _physics3DShape.reset();
}

// Refuses a missing shape or a second call before changing anything.
bool Physics3DCollider::init(Physics3DColliderDescription* info)
{
    if (!info || !info->shape || !info->shape->getbtShape() || _btGhostObject)
        return false;
    _physics3DShape = info->shape;
    _btGhostObject = new btCollider(this);
    _btGhostObject->setUserPointer(static_cast<Physics3DObject*>(this));
    _btGhostObject->setCollisionShape(info->shape->getbtShape());
    // These setters do nothing without a ghost object, so they must come after its creation.
    setTriggerEnabled(info->isTrigger);
    setFriction(info->friction);
    setRollingFriction(info->rollingFriction);
    setRestitution(info->restitution);
    setHitFraction(info->hitFraction);
    setCcdSweptSphereRadius(info->ccdSweptSphereRadius);
    setCcdMotionThreshold(info->ccdMotionThreshold);
    _type = COLLIDER;
    return true;
}

Mat4 Physics3DCollider::getWorldTransform() const
{
    return _btGhostObject ? fromBulletTransform(_btGhostObject->getWorldTransform()) : Mat4();
}

// Sets or clears only the no-contact-response bit. With it set, overlaps are still found but push
// nothing apart, and btCollider reports enter and exit only in that state.
void Physics3DCollider::setTriggerEnabled(bool enabled)
{
    if (!_btGhostObject)
        return;
    const int flags = _btGhostObject->getCollisionFlags();
    _btGhostObject->setCollisionFlags(enabled ? flags | btCollisionObject::CF_NO_CONTACT_RESPONSE
                                              : flags & ~btCollisionObject::CF_NO_CONTACT_RESPONSE);
}

bool Physics3DCollider::isTriggerEnabled() const
{
    return _btGhostObject && (_btGhostObject->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE);
}

// Defines one setter and getter pair: Friction gives setFriction and getFriction, each calling the
// library method of the same name. The getter returns 0 without a ghost object.
#define VEVED_GHOST_PROPERTY(Name)                       \
    void Physics3DCollider::set##Name(float value)       \
    {                                                    \
        if (_btGhostObject)                              \
            _btGhostObject->set##Name(value);            \
    }                                                    \
    float Physics3DCollider::get##Name() const           \
    {                                                    \
        return _btGhostObject ? _btGhostObject->get##Name() : 0.0f; \
    }

// Each name must match both the header's declarations and the library's methods, since the macro
// pastes it into both.
VEVED_GHOST_PROPERTY(Friction)
VEVED_GHOST_PROPERTY(RollingFriction)
VEVED_GHOST_PROPERTY(Restitution)
VEVED_GHOST_PROPERTY(HitFraction)
VEVED_GHOST_PROPERTY(CcdSweptSphereRadius)
VEVED_GHOST_PROPERTY(CcdMotionThreshold)

#undef VEVED_GHOST_PROPERTY

} // namespace veved2d
