/*
 * Ties a scene node to one Chipmunk body. The component callbacks move the body in and out of the
 * scene's physics world. Around a step, syncNodeToBody carries the node's scale, rotation and
 * centre into the library body, and syncBodyToNode writes the result back to the node; the _synced
 * and _record fields they share tell a move made from outside from the body's own. Mass, moment
 * and kind live in fields here and reach the library body when its current kind can take them.
 * Changes the library forbids during a step wait until the space unlocks.
 */
#include "engine/physics/physics2d/PhysicsBody.h"

#include "engine/base/Log.h"
#include "engine/physics/physics2d/PhysicsJoint.h"
#include "engine/physics/physics2d/PhysicsHelper.h"
#include "engine/physics/physics2d/PhysicsWorld.h"
#include "engine/scene2d/nodes/Node.h"
#include "engine/scene2d/nodes/Scene.h"

#include <chipmunk/chipmunk_private.h>

#include <algorithm>
#include <cmath>

namespace veved2d {

using physics_detail::asPhysicsInfinity;
using physics_detail::toCp;
using physics_detail::toVec2;

const PhysicsMaterial PHYSICSBODY_MATERIAL_DEFAULT(0.1f, 0.5f, 0.5f);

namespace {

constexpr double kDegToRad = 0.017453292519943295;

// Gate for the setters below: on false the caller returns at once and keeps its old value. The
// text names the refused method in the log.
template <class T>
bool finite(const T& value, const char* what)
{
    return physics_detail::finiteOrLog(value, "PhysicsBody", what);
}

// The library's velocity step without gravity (it damps and applies force
// and torque), then gravity, the damping factor again and the limits.
void velocityFunc(cpBody* cpbody, cpVect gravity, cpFloat damping, cpFloat dt)
{
    cpBodyUpdateVelocity(cpbody, cpvzero, damping, dt);
    auto* body = static_cast<PhysicsBody*>(cpBodyGetUserData(cpbody));
    // A kinematic body moves at exactly the velocity it was given, so gravity, damping and the
    // limits do not touch it.
    if (!body || cpBodyGetType(cpbody) == CP_BODY_TYPE_KINEMATIC)
        return;
    const cpVect g = body->isGravityEnabled() ? gravity : cpvzero;
    // The library step has already spent and cleared the force and torque, so they count once
    // while damping counts twice: with a factor of 0.9 and no gravity or force, a speed of 10
    // leaves as 8.1.
    cpVect v = cpvadd(cpvmult(cpbody->v, damping), cpvmult(cpvadd(cpvmult(cpbody->f, cpbody->m_inv), g), dt));
    const cpFloat limit = body->getVelocityLimit();
    const cpFloat length = cpvlength(v);
    // Scales the vector and keeps its direction: (30, 40) is 50 long and under a limit of 20
    // becomes (12, 16). The tiny addend only guards the division.
    if (length > limit)
        v = cpvmult(cpvmult(v, 1.0 / (length + 1.1754944e-38)), limit);
    const cpFloat angularLimit = body->getAngularVelocityLimit();
    cpFloat w = cpbody->w * damping + cpbody->t * cpbody->i_inv * dt;
    w = std::max(-angularLimit, std::min(angularLimit, w));
    cpbody->v = v;
    cpbody->w = w;
    cpbody->f = cpvzero;
    cpbody->t = 0.0;
}

// Shared by the shape factories. The body is autoreleased by create, so giving up when the shape
// is refused leaks nothing.
template <class Make>
PhysicsBody* createWithShape(Make make)
{
    PhysicsBody* body = PhysicsBody::create();
    if (!body)
        return nullptr;
    PhysicsShape* shape = make();
    if (!shape)
        return nullptr;
    body->addShape(shape);
    return body;
}

// The library keeps only whole groups of touching bodies asleep, and none
// that touches a kinematic body: a body put to rest on its own may touch,
// and be joined to, nothing but static bodies (the edge bodies among them).
bool touchesOnlyStaticBodies(cpBody* body)
{
    // Starts true and can only turn false, so a body with no contacts and no joints passes, and
    // one non-static neighbour is enough to fail it.
    bool alone = true;
    cpBodyEachArbiter(
        body,
        [](cpBody* self, cpArbiter* arbiter, void* data) {
            CP_ARBITER_GET_BODIES(arbiter, a, b);
            // The body may be either side of the pair, so the other one is picked by comparison
            // with self.
            if (cpBodyGetType(a == self ? b : a) != CP_BODY_TYPE_STATIC)
                *static_cast<bool*>(data) = false;
        },
        &alone);
    cpBodyEachConstraint(
        body,
        [](cpBody* self, cpConstraint* constraint, void* data) {
            cpBody* a = cpConstraintGetBodyA(constraint);
            if (cpBodyGetType(a == self ? cpConstraintGetBodyB(constraint) : a) != CP_BODY_TYPE_STATIC)
                *static_cast<bool*>(data) = false;
        },
        &alone);
    return alone;
}

} // namespace

PhysicsBody::PhysicsBody()
{
    // onAdd asks the owner for the component under this name to learn whether the node really
    // holds this body.
    _name = COMPONENT_NAME;
}

PhysicsBody* PhysicsBody::create()
{
    auto* body = new PhysicsBody();
    if (body->init()) {
        body->autorelease();
        return body;
    }
    delete body;
    return nullptr;
}

// The mass counts as set by the user, so setScale leaves it alone, but shapes added later still
// add to it: 5 plus a shape of 2 gives 7. A mass of 0 or less is logged and the body keeps the
// default of 1.
PhysicsBody* PhysicsBody::create(float mass)
{
    PhysicsBody* body = create();
    if (body)
        body->setMass(mass);
    return body;
}

PhysicsBody* PhysicsBody::create(float mass, float moment)
{
    PhysicsBody* body = create(mass);
    if (body)
        body->setMoment(moment);
    return body;
}

PhysicsBody* PhysicsBody::createCircle(float radius, const PhysicsMaterial& material, const Vec2& offset)
{
    return createWithShape([&] { return PhysicsShapeCircle::create(radius, material, offset); });
}

PhysicsBody* PhysicsBody::createBox(const Size& size, const PhysicsMaterial& material, const Vec2& offset)
{
    return createWithShape([&] { return PhysicsShapeBox::create(size, material, offset); });
}

PhysicsBody* PhysicsBody::createPolygon(const Vec2* points, int count, const PhysicsMaterial& material,
                                        const Vec2& offset)
{
    return createWithShape([&] { return PhysicsShapePolygon::create(points, count, material, offset); });
}

PhysicsBody* PhysicsBody::createEdgeSegment(const Vec2& a, const Vec2& b, const PhysicsMaterial& material,
                                            float border)
{
    return madeEdge(createWithShape([&] { return PhysicsShapeEdgeSegment::create(a, b, material, border); }));
}

PhysicsBody* PhysicsBody::createEdgeBox(const Size& size, const PhysicsMaterial& material, float border,
                                        const Vec2& offset)
{
    return madeEdge(createWithShape([&] { return PhysicsShapeEdgeBox::create(size, material, border, offset); }));
}

PhysicsBody* PhysicsBody::createEdgePolygon(const Vec2* points, int count, const PhysicsMaterial& material,
                                            float border)
{
    return madeEdge(createWithShape([&] { return PhysicsShapeEdgePolygon::create(points, count, material, border); }));
}

PhysicsBody* PhysicsBody::createEdgeChain(const Vec2* points, int count, const PhysicsMaterial& material,
                                          float border)
{
    return madeEdge(createWithShape([&] { return PhysicsShapeEdgeChain::create(points, count, material, border); }));
}

// _edge is set before setDynamic because applySetDynamic reads it to choose static over kinematic.
// The new body is in no space yet, so the change happens at once. Null passes through.
PhysicsBody* PhysicsBody::madeEdge(PhysicsBody* body)
{
    if (body) {
        body->_edge = true;
        body->setDynamic(false);
    }
    return body;
}

PhysicsBody::~PhysicsBody()
{
    // The list is moved into a local first, so nothing done to a joint in the loop can change the
    // vector being walked.
    std::vector<PhysicsJoint*> joints;
    joints.swap(_joints);
    for (PhysicsJoint* joint : joints) {
        // This body's side of the link already reads as null.
        for (PhysicsBody* other : {joint->getBodyA(), joint->getBodyB()}) {
            if (other && other != this)
                other->removeJointLink(joint);
        }
        joint->_linked = false;
        delete joint;
    }
    // Shapes kept elsewhere must not point at this body or its library body.
    for (PhysicsShape* shape : _shapes) {
        shape->_body = nullptr;
        for (cpShape* libraryShape : shape->_libraryShapes) {
            // The library asserts when a shape still attached to a space is given another body, so
            // the shape leaves the space before it is moved to the shared static body.
            if (cpSpace* space = cpShapeGetSpace(libraryShape))
                cpSpaceRemoveShape(space, libraryShape);
            cpShapeSetBody(libraryShape, PhysicsShape::sharedStaticBody());
        }
    }
    if (_cpBody) {
        // A joint queued for deletion has left this body's list but may keep
        // its constraints in the space until the world's next flush.
        cpBodyEachConstraint(
            _cpBody,
            [](cpBody*, cpConstraint* constraint, void*) {
                // The library reads the next constraint before it calls back, so removing the
                // current one does not break the walk.
                if (cpSpace* space = cpConstraintGetSpace(constraint))
                    cpSpaceRemoveConstraint(space, constraint);
            },
            nullptr);
        // Freeing a library body does not take it out of its space, which would go on stepping a
        // dead pointer; it has to be removed first.
        if (cpSpace* space = cpBodyGetSpace(_cpBody))
            cpSpaceRemoveBody(space, _cpBody);
        cpBodyFree(_cpBody);
        _cpBody = nullptr;
    }
}

bool PhysicsBody::init()
{
    // Made once: a second library body would leave the first (and the
    // space that may hold it) behind.
    if (_cpBody)
        return true;
    _cpBody = cpBodyNew(_mass, _moment);
    if (!_cpBody)
        return false;
    writeLibraryMass(_mass);
    // velocityFunc finds this object, and with it the gravity flag and the limits, through the
    // user data.
    cpBodySetUserData(_cpBody, this);
    cpBodySetVelocityUpdateFunc(_cpBody, velocityFunc);
    return true;
}

// The library's own setter refuses static and kinematic bodies and wakes the body it changes;
// since this goes around it, the wake is done here. Mass and inverse must be written together
// because the solver uses the inverse: 4 goes with 0.25.
void PhysicsBody::writeLibraryMass(float mass)
{
    mass = asPhysicsInfinity(mass);
    cpBodyActivate(_cpBody);
    _cpBody->m = mass;
    _cpBody->m_inv = 1.0 / static_cast<double>(mass);
}

// Callers also pass PHYSICS_INFINITY to lock the rotation; _moment keeps the real value for when
// it is unlocked.
void PhysicsBody::setLibraryMoment(float moment)
{
    cpBodySetMoment(_cpBody, asPhysicsInfinity(moment));
}

// Only drops the pointer and does not delete the joint. A joint that is not listed is ignored.
void PhysicsBody::removeJointLink(PhysicsJoint* joint)
{
    auto it = std::find(_joints.begin(), _joints.end(), joint);
    if (it != _joints.end())
        _joints.erase(it);
}

// ---- component slots ----

PhysicsWorld* PhysicsBody::ownerSceneWorld() const
{
    // Null without an owner, a scene or a world; the callers then have nothing to join or leave.
    Scene* scene = _owner ? _owner->getScene() : nullptr;
    return scene ? scene->getPhysicsWorld() : nullptr;
}

void PhysicsBody::onAdd()
{
    // Called by a script on a body that no node holds, or on one pointed at
    // a node that does not hold it: nothing to join (the node keeps a plain
    // pointer to its body, safe only while its components keep the body).
    if (!_owner || _owner->getComponent(_name) != this)
        return;
    _owner->_physicsBody = this;
    // Forces the next node-to-body pass to write rotation and position even if they equal the
    // values recorded last.
    _nodeSynced = false;
    const Size& size = _owner->getContentSize();
    // The node's centre in its own coordinates, sampled when the body is added: a 100 by 40 node
    // gives (50, 20). Both sync passes transform this point to find where the body belongs.
    _ownerCenterOffset = Vec3(size.width * 0.5f, size.height * 0.5f, 0.0f);
    setRotationOffset(_owner->getRotation());
    if (PhysicsWorld* world = ownerSceneWorld())
        world->addBody(this);
}

// A body added while its node had no scene found no world in onAdd; this call is what joins it.
// The node may have moved meanwhile, so the body is placed afresh.
void PhysicsBody::onEnter()
{
    _nodeSynced = false;
    if (PhysicsWorld* world = ownerSceneWorld())
        world->addBody(this);
}

void PhysicsBody::onExit()
{
    if (PhysicsWorld* world = ownerSceneWorld())
        world->removeBody(this);
}

void PhysicsBody::onRemove()
{
    if (PhysicsWorld* world = ownerSceneWorld())
        world->removeBody(this);
    // The node may already point at another body, whose link must survive.
    if (_owner && _owner->_physicsBody == this)
        _owner->_physicsBody = nullptr;
}

void PhysicsBody::setEnabled(bool enabled)
{
    if (_enabled == enabled)
        return;
    _enabled = enabled;
    // Without a world only the flag changes.
    if (_world) {
        if (enabled)
            _world->queueBodyAdd(this);
        else
            _world->queueBodyRemove(this);
    }
}

void PhysicsBody::update(float delta)
{
    Component::update(delta);
}

void PhysicsBody::applyDamping(float delta)
{
    // The velocities below are written directly, since the library setters would wake the body and
    // restart its idle time on each sub-step, and it could not fall asleep by itself.
    if (!_isDamping || !_dynamic || isResting())
        return;
    // With a delta of 0.02, a damping of 5 gives a factor of 0.9. A damping of 100 would give -1
    // and reverse the motion, so it is cut to 0 and the body stops; a negative damping is cut to 1
    // and cannot speed it up.
    const float linear = std::max(0.0f, std::min(1.0f, 1.0f - delta * _linearDamping));
    const float angular = std::max(0.0f, std::min(1.0f, 1.0f - delta * _angularDamping));
    _cpBody->v.x *= linear;
    _cpBody->v.y *= linear;
    _cpBody->w *= angular;
}

void PhysicsBody::removeFromWorld()
{
    if (_world)
        _world->removeBody(this);
}

// ---- shapes ----

PhysicsShape* PhysicsBody::addShape(PhysicsShape* shape, bool addMassAndMoment)
{
    if (!shape)
        return nullptr;
    // A shape already here must not have its mass, moment and area counted twice.
    if (_shapes.contains(shape))
        return shape;
    shape->setBody(this);
    if (addMassAndMoment) {
        // The area goes first because addMass divides by it to get the density: mass 6 over area 3
        // gives 2.
        _area += shape->getArea();
        addMass(shape->getMass());
        addMoment(shape->getMoment());
    }
    if (_world && cpBodyGetSpace(_cpBody))
        _world->addShape(shape);
    _shapes.pushBack(shape);
    return shape;
}

void PhysicsBody::removeShape(PhysicsShape* shape, bool reduceMassAndMoment)
{
    if (!shape || !_shapes.contains(shape))
        return;
    // The shape is asked for the same values that addShape added, so both calls should use the
    // same flag; taking off what was never added lowers the body's own mass. The area again
    // changes before the mass.
    if (reduceMassAndMoment) {
        _area -= shape->getArea();
        addMass(-shape->getMass());
        addMoment(-shape->getMoment());
    }
    if (_world)
        _world->removeShape(shape);
    // The link is cleared before the library shapes move, so setBody does
    // not come back here.
    shape->_body = nullptr;
    shape->moveLibraryShapes(PhysicsShape::sharedStaticBody());
    // The list holds the shape, so it is erased last, after every use of the pointer.
    _shapes.eraseObject(shape);
}

// Removes the first shape with the tag; others sharing it stay.
void PhysicsBody::removeShape(int tag, bool reduceMassAndMoment)
{
    if (PhysicsShape* shape = getShape(tag))
        removeShape(shape, reduceMassAndMoment);
}

void PhysicsBody::removeAllShapes(bool reduceMassAndMoment)
{
    // Walks a copy, because removeShape erases from _shapes.
    Vector<PhysicsShape*> shapes = _shapes;
    for (PhysicsShape* shape : shapes)
        removeShape(shape, reduceMassAndMoment);
    _shapes.clear();
}

PhysicsShape* PhysicsBody::getShape(int tag) const
{
    for (PhysicsShape* shape : _shapes) {
        if (shape->getTag() == tag)
            return shape;
    }
    return nullptr;
}

// ---- mass and moment ----

void PhysicsBody::addMass(float mass)
{
    // Adds to the mass, or takes off when negative. Infinity is absorbing: it replaces any sum,
    // later finite amounts do not change it, and taking infinity off is ignored, so removing an
    // infinitely heavy shape leaves the body infinite until setMass.
    mass = asPhysicsInfinity(mass);
    if (mass == PHYSICS_INFINITY) {
        _mass = PHYSICS_INFINITY;
        _massDefault = false;
        _density = PHYSICS_INFINITY;
    } else if (mass == -PHYSICS_INFINITY) {
        return;
    } else {
        // The default of 1 is a placeholder and not part of the sum: a first shape of mass 3 makes
        // the body 3, not 4.
        if (_massDefault) {
            _mass = 0.0f;
            _massDefault = false;
        }
        if (_mass != PHYSICS_INFINITY) {
            _mass = asPhysicsInfinity(_mass + mass);
            // A sum past the largest float is infinite as a given one is.
            if (_mass == PHYSICS_INFINITY)
                _density = PHYSICS_INFINITY;
        }
        // A sum of 0 or less, or NaN, returns to the placeholder, since a simulated body needs a
        // positive mass. Taking the last 3 off gives 1, and the next shape replaces it.
        if (!(_mass > 0.0f)) {
            _mass = 1.0f;
            _massDefault = true;
        }
        if (_density != PHYSICS_INFINITY || _mass != PHYSICS_INFINITY)
            _density = _area > 0.0f ? _mass / _area : 0.0f;
    }
    // A static or kinematic body has infinite mass in the library; the value waits in _mass until
    // applySetDynamic writes it.
    if (_dynamic)
        writeLibraryMass(_mass);
}

void PhysicsBody::addMoment(float moment)
{
    // Follows the rules of addMass with a placeholder of 200, so a first shape's moment of 50
    // gives 50, not 250.
    moment = asPhysicsInfinity(moment);
    if (moment == PHYSICS_INFINITY) {
        _moment = PHYSICS_INFINITY;
        _momentDefault = false;
    } else if (moment == -PHYSICS_INFINITY) {
        return;
    } else if (_moment != PHYSICS_INFINITY) {
        if (_momentDefault) {
            _moment = 0.0f;
            _momentDefault = false;
        }
        _moment = asPhysicsInfinity(_moment + moment);
        if (!(_moment > 0.0f)) {
            _moment = 200.0f;
            _momentDefault = true;
        }
    }
    // With rotation off the library moment must stay infinite, so only the field changes.
    if (_rotationEnabled && _dynamic)
        setLibraryMoment(_moment);
}

// Replaces the sum instead of adding to it. The negated test also refuses NaN. From here on
// setScale no longer changes the mass, though addMass still does.
void PhysicsBody::setMass(float mass)
{
    if (!(mass > 0.0f)) {
        log("PhysicsBody::setMass: %g is ignored", mass);
        return;
    }
    _mass = std::isinf(mass) ? PHYSICS_INFINITY : mass;
    _massDefault = false;
    _massSetByUser = true;
    if (_mass == PHYSICS_INFINITY)
        _density = PHYSICS_INFINITY;
    else
        _density = _area > 0.0f ? _mass / _area : 0.0f;
    if (_dynamic)
        writeLibraryMass(_mass);
}

// Works as setMass does for the moment. While rotation is off or the body is not dynamic, the
// value is stored and reaches the library when that changes.
void PhysicsBody::setMoment(float moment)
{
    if (!(moment > 0.0f)) {
        log("PhysicsBody::setMoment: %g is ignored", moment);
        return;
    }
    _moment = std::isinf(moment) ? PHYSICS_INFINITY : moment;
    _momentDefault = false;
    _momentSetByUser = true;
    if (_rotationEnabled && _dynamic)
        setLibraryMoment(_moment);
}

// ---- kind and flags ----

void PhysicsBody::applySetDynamic()
{
    // The library changes the kind of a sleeping body without waking it,
    // and leaves what rests on a static body asleep: both wake first.
    if (cpBodyGetType(_cpBody) == CP_BODY_TYPE_DYNAMIC)
        cpBodyActivate(_cpBody);
    else if (cpBodyGetType(_cpBody) == CP_BODY_TYPE_STATIC && cpBodyGetSpace(_cpBody))
        cpBodyActivateStatic(_cpBody, nullptr);
    if (_dynamic) {
        // Once dynamic, the body is no longer an edge body: switching it back makes it kinematic,
        // not static.
        _edge = false;
        // Changing the kind resets the library's mass and moment, so both are written after it.
        cpBodySetType(_cpBody, CP_BODY_TYPE_DYNAMIC);
        writeLibraryMass(_mass);
        setLibraryMoment(_rotationEnabled ? _moment : PHYSICS_INFINITY);
    } else {
        cpBodySetType(_cpBody, _edge ? CP_BODY_TYPE_STATIC : CP_BODY_TYPE_KINEMATIC);
    }
    if (_world)
        _world->placeJointsOf(this);
}

void PhysicsBody::whenUnlocked(std::function<void()> change)
{
    cpSpace* space = cpBodyGetSpace(_cpBody);
    if (!space || !cpSpaceIsLocked(space)) {
        change();
        return;
    }
    // Keeps the body alive until the queued change has run. The release comes last because it may
    // delete the body.
    retain();
    PhysicsWorld::runWhenUnlocked(space, [this, change]() {
        change();
        release();
    });
}

void PhysicsBody::setDynamic(bool dynamic)
{
    if (dynamic == _dynamic)
        return;
    _dynamic = dynamic;
    // The kind the body has when the space unlocks wins.
    whenUnlocked([this]() {
        // The flag changes at once and the library body later. Turned off and on again within one
        // step, both queued calls find a dynamic body that should be dynamic and do nothing.
        if ((cpBodyGetType(_cpBody) == CP_BODY_TYPE_DYNAMIC) != _dynamic)
            applySetDynamic();
    });
}

void PhysicsBody::setMotion(bool moving, const std::function<void()>& set)
{
    // Dynamic and kinematic bodies take the velocity at once, even while the space is locked; only
    // a change of kind has to wait.
    if (cpBodyGetType(_cpBody) != CP_BODY_TYPE_STATIC) {
        set();
        return;
    }
    // An edge body that is to move becomes kinematic first; any other
    // static body takes no motion.
    if (!_edge || !moving)
        return;
    whenUnlocked([this, set]() {
        // Checked again because a velocity and an angular velocity set in the same step queue two
        // calls: the first makes the body kinematic, the second only sets its value.
        if (_edge && cpBodyGetType(_cpBody) == CP_BODY_TYPE_STATIC) {
            _edge = false;
            applySetDynamic();
        }
        // Comes after the change of kind, which zeroes the velocity.
        if (cpBodyGetType(_cpBody) != CP_BODY_TYPE_STATIC)
            set();
    });
}

void PhysicsBody::staticBodyMoved()
{
    // The flag merges several moves made while the space is locked into one reindex. Bodies of the
    // other kinds need none, as the step updates their shapes itself.
    if (_reindexQueued || cpBodyGetType(_cpBody) != CP_BODY_TYPE_STATIC || !cpBodyGetSpace(_cpBody))
        return;
    _reindexQueued = true;
    whenUnlocked([this]() {
        _reindexQueued = false;
        cpSpace* space = cpBodyGetSpace(_cpBody);
        if (!space || cpBodyGetType(_cpBody) != CP_BODY_TYPE_STATIC)
            return;
        // The step does not refresh static shapes, so without this, collisions and queries would
        // still find them at the old place.
        cpSpaceReindexShapesForBody(space, _cpBody);
        cpBodyActivateStatic(_cpBody, nullptr);
    });
}

void PhysicsBody::setRotationEnable(bool enable)
{
    if (enable == _rotationEnabled)
        return;
    // Against an infinite moment neither torque nor contacts can change the spin. The spin the
    // body already has is not cleared.
    setLibraryMoment(enable ? _moment : PHYSICS_INFINITY);
    _rotationEnabled = enable;
}

void PhysicsBody::setResting(bool rest) const
{
    cpSpace* space = cpBodyGetSpace(_cpBody);
    if (rest && (!space || !_dynamic)) {
        log("PhysicsBody::setResting: only a dynamic body in a world's space can rest");
        return;
    }
    if (space && cpSpaceIsLocked(space)) {
        // The request runs once the step or query is over.
        auto* self = const_cast<PhysicsBody*>(this);
        self->retain();
        PhysicsWorld::runWhenUnlocked(space, [self, rest]() {
            self->applyResting(rest);
            self->release();
        });
        return;
    }
    const_cast<PhysicsBody*>(this)->applyResting(rest);
}

void PhysicsBody::applyResting(bool rest)
{
    // The library asserts when told to put to sleep a body that is not dynamic or whose space has
    // sleeping switched off by an infinite threshold, so these cases end here.
    cpSpace* space = cpBodyGetSpace(_cpBody);
    if (rest) {
        // The kind or the space may have changed while the request waited.
        if (isResting() || !space || cpBodyGetType(_cpBody) != CP_BODY_TYPE_DYNAMIC ||
            cpSpaceGetSleepTimeThreshold(space) == INFINITY)
            return;
        if (!touchesOnlyStaticBodies(_cpBody)) {
            log("PhysicsBody::setResting: a body that touches or is joined to a body that is not static cannot rest");
            return;
        }
        cpBodySleep(_cpBody);
    } else if (isResting()) {
        cpBodyActivate(_cpBody);
    }
}

bool PhysicsBody::isResting() const
{
    return cpBodyIsSleeping(_cpBody);
}

void PhysicsBody::setLinearDamping(float damping)
{
    if (!finite(damping, "setLinearDamping"))
        return;
    _linearDamping = damping;
    // True while either factor is non-zero, so applyDamping can leave after one test.
    _isDamping = _linearDamping != 0.0f || _angularDamping != 0.0f;
}

void PhysicsBody::setAngularDamping(float damping)
{
    if (!finite(damping, "setAngularDamping"))
        return;
    _angularDamping = damping;
    _isDamping = _linearDamping != 0.0f || _angularDamping != 0.0f;
}

// The filters are stored in the shapes, not in the body: a shape added later keeps its own. The
// getters report the first shape's value, or a fixed one when there is no shape.
void PhysicsBody::setCategoryBitmask(int bitmask)
{
    for (PhysicsShape* shape : _shapes)
        shape->setCategoryBitmask(bitmask);
}

void PhysicsBody::setCollisionBitmask(int bitmask)
{
    for (PhysicsShape* shape : _shapes)
        shape->setCollisionBitmask(bitmask);
}

void PhysicsBody::setContactTestBitmask(int bitmask)
{
    for (PhysicsShape* shape : _shapes)
        shape->setContactTestBitmask(bitmask);
}

void PhysicsBody::setGroup(int group)
{
    for (PhysicsShape* shape : _shapes)
        shape->setGroup(group);
}

int PhysicsBody::getCategoryBitmask() const
{
    return _shapes.empty() ? -1 : _shapes.at(0)->getCategoryBitmask();
}

int PhysicsBody::getCollisionBitmask() const
{
    return _shapes.empty() ? -1 : _shapes.at(0)->getCollisionBitmask();
}

int PhysicsBody::getContactTestBitmask() const
{
    return _shapes.empty() ? 0 : _shapes.at(0)->getContactTestBitmask();
}

int PhysicsBody::getGroup() const
{
    return _shapes.empty() ? 0 : _shapes.at(0)->getGroup();
}

// ---- motion ----

void PhysicsBody::applyForce(const Vec2& force, const Vec2& offset)
{
    // Force and offset are both in body coordinates, so the force turns with the body. It adds to
    // earlier forces and lasts until the next velocity step clears it.
    if (!finite(force, "applyForce") || !finite(offset, "applyForce"))
        return;
    if (_dynamic && _mass != PHYSICS_INFINITY)
        cpBodyApplyForceAtLocalPoint(_cpBody, toCp(force), toCp(offset));
}

// Clears the force only; a torque stays until the next velocity step spends it.
void PhysicsBody::resetForces()
{
    cpBodySetForce(_cpBody, cpvzero);
}

void PhysicsBody::applyImpulse(const Vec2& impulse, const Vec2& offset)
{
    if (!finite(impulse, "applyImpulse") || !finite(offset, "applyImpulse"))
        return;
    // Changes the velocity immediately: 10 on a mass of 2 adds 5. Static and kinematic bodies have
    // an inverse mass of 0, so nothing is added.
    cpBodyApplyImpulseAtLocalPoint(_cpBody, toCp(impulse), toCp(offset));
}

void PhysicsBody::applyTorque(float torque)
{
    if (finite(torque, "applyTorque"))
        cpBodySetTorque(_cpBody, torque);
}

void PhysicsBody::setVelocity(const Vec2& velocity)
{
    if (!finite(velocity, "setVelocity"))
        return;
    // Captured by value because setMotion may run this after the call has returned.
    setMotion(velocity != Vec2::ZERO, [this, velocity]() { cpBodySetVelocity(_cpBody, toCp(velocity)); });
}

Vec2 PhysicsBody::getVelocity()
{
    return toVec2(cpBodyGetVelocity(_cpBody));
}

// In radians per second, counterclockwise positive, as the library has it; unlike setRotation,
// nothing is converted.
void PhysicsBody::setAngularVelocity(float velocity)
{
    if (!finite(velocity, "setAngularVelocity"))
        return;
    setMotion(velocity != 0.0f, [this, velocity]() { cpBodySetAngularVelocity(_cpBody, velocity); });
}

Vec2 PhysicsBody::getVelocityAtLocalPoint(const Vec2& point)
{
    return toVec2(cpBodyGetVelocityAtLocalPoint(_cpBody, toCp(point)));
}

Vec2 PhysicsBody::getVelocityAtWorldPoint(const Vec2& point)
{
    return toVec2(cpBodyGetVelocityAtWorldPoint(_cpBody, toCp(point)));
}

float PhysicsBody::getAngularVelocity()
{
    return static_cast<float>(cpBodyGetAngularVelocity(_cpBody));
}

// Takes effect in velocityFunc at the next step; the current velocity is not cut here.
void PhysicsBody::setVelocityLimit(float limit)
{
    if (finite(limit, "setVelocityLimit"))
        _velocityLimit = limit;
}

void PhysicsBody::setAngularVelocityLimit(float limit)
{
    if (finite(limit, "setAngularVelocityLimit"))
        _angularVelocityLimit = limit;
}

Vec2 PhysicsBody::local2World(const Vec2& point)
{
    return toVec2(cpBodyLocalToWorld(_cpBody, toCp(point)));
}

Vec2 PhysicsBody::world2Local(const Vec2& point)
{
    return toVec2(cpBodyWorldToLocal(_cpBody, toCp(point)));
}

// ---- position and rotation ----

Vec2 PhysicsBody::getPosition() const
{
    // Undoes the offset setPosition adds: with an offset of (5, 0), setting (10, 0) puts the
    // library body at 15 and this returns 10.
    return toVec2(cpBodyGetPosition(_cpBody)) - _positionOffset;
}

void PhysicsBody::setPosition(float x, float y)
{
    if (!finite(x, "setPosition") || !finite(y, "setPosition"))
        return;
    cpBodySetPosition(_cpBody, cpv(x + _positionOffset.x, y + _positionOffset.y));
    staticBodyMoved();
}

float PhysicsBody::getRotation()
{
    const double angle = cpBodyGetAngle(_cpBody);
    // While the angle is the one last recorded, the caller gets back the exact number given to
    // setRotation. Converting again could differ by a rounding error, which syncBodyToNode would
    // take for a turn.
    if (angle != _recordedAngle) {
        _recordedAngle = angle;
        _recordedRotation = static_cast<float>(angle * -180.0 / M_PI - _rotationOffset);
    }
    return _recordedRotation;
}

void PhysicsBody::setRotation(float rotation)
{
    if (!finite(rotation, "setRotation"))
        return;
    _recordedRotation = rotation;
    // The library counts counterclockwise in radians, hence the sign: a rotation of 60 with an
    // offset of 30 is stored as -90 degrees, and getRotation returns 60.
    _recordedAngle = -(rotation + _rotationOffset) * kDegToRad;
    cpBodySetAngle(_cpBody, _recordedAngle);
    staticBodyMoved();
}

void PhysicsBody::setPositionOffset(const Vec2& offset)
{
    if (!finite(offset, "setPositionOffset"))
        return;
    if (std::fabs(offset.x - _positionOffset.x) <= FLT_EPSILON && std::fabs(offset.y - _positionOffset.y) <= FLT_EPSILON)
        return;
    // Read before the offset changes, so getPosition answers the same afterwards and the library
    // body moves by the difference.
    const Vec2 position = getPosition();
    _positionOffset = offset;
    setPosition(position.x, position.y);
}

void PhysicsBody::setRotationOffset(float rotation)
{
    if (!finite(rotation, "setRotationOffset"))
        return;
    // Changes of half a degree or less are ignored. Otherwise the reported rotation is kept and
    // the library body turns: at rotation 10, an offset going from 0 to 90 takes it from -10 to
    // -100 degrees.
    if (std::fabs(_rotationOffset - rotation) > 0.5f) {
        const float current = getRotation();
        _rotationOffset = rotation;
        setRotation(current);
    }
}

void PhysicsBody::setScale(float scaleX, float scaleY)
{
    if (!finite(scaleX, "setScale") || !finite(scaleY, "setScale"))
        return;
    // Each shape's share is taken off at its old scale and put back at the new one, so the order
    // matters. For a single shape going from mass 4 to 16, the mass passes through the placeholder
    // 1 and ends at 16. Values set by the user stay.
    for (PhysicsShape* shape : _shapes) {
        _area -= shape->getArea();
        if (!_massSetByUser)
            addMass(-shape->getMass());
        if (!_momentSetByUser)
            addMoment(-shape->getMoment());
        shape->setScale(scaleX, scaleY);
        _area += shape->getArea();
        if (!_massSetByUser)
            addMass(shape->getMass());
        if (!_momentSetByUser)
            addMoment(shape->getMoment());
    }
    staticBodyMoved();
}

bool PhysicsBody::nodeValueFinite(bool finiteValue, unsigned flag, const char* what)
{
    // Each kind of value has its own bit, so a bad scale does not silence the line for a bad
    // position. Callers do not record a refused value, so it is offered again on the next pass.
    if (finiteValue) {
        _refusedNodeValues &= ~flag;
        return true;
    }
    // Logged when it arrives, not on every update it stays.
    if (!(_refusedNodeValues & flag))
        log("PhysicsBody: the node's %s is not finite; the body keeps its last one", what);
    _refusedNodeValues |= flag;
    return false;
}

void PhysicsBody::syncNodeToBody(ParentTransform& parent, const Mat4& nodeTransform, float scaleX, float scaleY,
                                 float rotation)
{
    if ((scaleX != _recordScaleX || scaleY != _recordScaleY) &&
        nodeValueFinite(std::isfinite(scaleX) && std::isfinite(scaleY), kRefusedScale, "scale")) {
        _recordScaleX = scaleX;
        _recordScaleY = scaleY;
        setScale(scaleX, scaleY);
    }
    // Position and rotation only when something moved the node since the
    // last pass: the setters wake a resting body.
    if ((!_nodeSynced || rotation != _syncedNodeRotation) &&
        nodeValueFinite(std::isfinite(rotation), kRefusedRotation, "rotation")) {
        setRotation(rotation);
        _syncedNodeRotation = rotation;
    }
    Vec4 p;
    // The body sits at the node's centre whatever the anchor point, so it is the centre that goes
    // to world coordinates.
    nodeTransform.transformVector(Vec4(_ownerCenterOffset.x, _ownerCenterOffset.y, _ownerCenterOffset.z, 1.0f), &p);
    if ((!_nodeSynced || p.x != _syncedNodeCenter.x || p.y != _syncedNodeCenter.y) &&
        nodeValueFinite(std::isfinite(p.x) && std::isfinite(p.y), kRefusedPosition, "position")) {
        setPosition(p.x, p.y);
        // Read back rather than copied from p, so that the exact comparison in syncBodyToNode does
        // not see rounding as motion.
        _recordPosition = getPosition();
        _syncedNodeCenter = Vec2(p.x, p.y);
    }
    _nodeSynced = true;
    _syncedNodePosition = _owner->getPosition();
    _syncedParentTransform = parent.get();
    if (_owner->getAnchorPoint() != Vec2::ANCHOR_MIDDLE) {
        Vec4 q;
        parent.inverse().transformVector(Vec4(p.x, p.y, p.z, 1.0f), &q);
        // The step from the node's position to its centre, in the parent's coordinates. A plain
        // 100 by 40 node anchored at its corner at (10, 10) has its centre at (60, 30), so this is
        // (50, 20), which syncBodyToNode subtracts again.
        _offset = Vec2(q.x - _owner->getPositionX(), q.y - _owner->getPositionY());
    }
}

void PhysicsBody::syncBodyToNode(ParentTransform& parent, float parentRotation)
{
    // Joined during the step: the next node-to-body pass places it.
    if (!_nodeSynced)
        return;
    // A place a script gave the node during the step wins over the body's
    // motion in that step; the next node-to-body pass takes it.
    const bool placedByScript = _owner->getPosition() != _syncedNodePosition;
    bool wrote = false;
    const Vec2 position = getPosition();
    if (position != _recordPosition && !placedByScript) {
        Vec4 q;
        parent.inverse().transformVector(Vec4(position.x, position.y, 0.0f, 1.0f), &q);
        _owner->setPosition(q.x - _offset.x, q.y - _offset.y);
        _recordPosition = position;
        wrote = true;
    }
    // The body's rotation is in world terms and the node's is relative to its parent: 50 under a
    // parent at 20 gives 30. The check for a script's placement covers the position only.
    const float nodeRotation = getRotation() - parentRotation;
    if (nodeRotation != _owner->getRotation()) {
        _owner->setRotation(nodeRotation);
        wrote = true;
    }
    // Summed again from the value the node now holds, so the next pass compares like with like.
    _syncedNodeRotation = _owner->getRotation() + parentRotation;
    // After a script's placement the recorded centre stays old on purpose: the next node-to-body
    // pass sees the difference and moves the body there.
    if (!wrote || placedByScript)
        return;
    // What the next node-to-body pass finds when nothing else moves the
    // node, computed as that pass computes it. The parent's transform is the
    // one that pass last saw: a parent that moved since carries the node,
    // and the body follows.
    const Mat4 nodeTransform = _syncedParentTransform * _owner->getNodeToParentTransform();
    Vec4 p;
    nodeTransform.transformVector(Vec4(_ownerCenterOffset.x, _ownerCenterOffset.y, _ownerCenterOffset.z, 1.0f), &p);
    _syncedNodeCenter = Vec2(p.x, p.y);
    _syncedNodePosition = _owner->getPosition();
}

} // namespace veved2d
