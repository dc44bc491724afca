/*
 * Builds and drives the library constraints that tie two bodies together, in two phases. A
 * construct function checks its numbers, links the joint into both bodies and stores the
 * parameters; initJoint later has the subclass create the constraints from them. Until then
 * setters cache their value and queue a task, and runQueuedTasks replays those tasks once the
 * constraints exist; afterwards setters and getters go straight to the library. The destructor
 * undoes it all, leaving the world and the space before it frees the constraints and unlinks the
 * bodies.
 */
#include "engine/physics/physics2d/PhysicsJoint.h"

#include "engine/base/Log.h"
#include "engine/base/script/ScriptSupport.h"
#include "engine/physics/physics2d/PhysicsBody.h"
#include "engine/physics/physics2d/PhysicsHelper.h"
#include "engine/physics/physics2d/PhysicsWorld.h"
#include "engine/scene2d/nodes/Node.h"

#include <chipmunk/chipmunk.h>

#include <algorithm>
#include <cmath>

namespace veved2d {

using physics_detail::toCp;
using physics_detail::toVec2;

namespace {

// Ends each construct function: hands the joint on when its checks passed, or deletes it and
// returns null. The delete goes through the full destructor, which copes with a joint that was
// never linked and has no constraints.
template <class T>
T* constructed(T* joint, bool ok)
{
    if (ok)
        return joint;
    delete joint;
    return nullptr;
}

} // namespace

// initJoint writes this limit to each new constraint, so it holds until setMaxForce replaces it.
PhysicsJoint::PhysicsJoint() : _maxForce(PHYSICS_INFINITY) {}

PhysicsJoint::~PhysicsJoint()
{
    if (ScriptEngineProtocol* engine = ScriptEngineRegistry::getInstance()->getScriptEngine())
        engine->releasePlainObject(this);
    // Out of the space and the world before the constraints go.
    if (_world)
        _world->forgetJoint(this);
    // A constraint has to leave its space before it is freed, or the space would go on using freed
    // memory. One that was never added has no space and is just freed.
    for (cpConstraint* constraint : _cpConstraints) {
        if (cpSpace* space = cpConstraintGetSpace(constraint))
            cpSpaceRemoveConstraint(space, constraint);
        cpConstraintFree(constraint);
    }
    unlinkBodies();
}

// Takes the joint out of both bodies' lists. The flag is cleared first, so a second call, even one
// made from within removeJointLink, does nothing. A body reference that is null is skipped.
void PhysicsJoint::unlinkBodies()
{
    if (!_linked)
        return;
    _linked = false;
    if (PhysicsBody* a = _bodyA)
        a->removeJointLink(this);
    if (PhysicsBody* b = _bodyB)
        b->removeJointLink(this);
}

// The owner is fixed, so callers pass their class and method in what: a bad pivot is logged under
// "PhysicsJoint::PhysicsJointPin::construct".
bool PhysicsJoint::finite(float value, const char* what)
{
    return physics_detail::finiteOrLog(value, "PhysicsJoint", what);
}

bool PhysicsJoint::finite(const Vec2& value, const char* what)
{
    return physics_detail::finiteOrLog(value, "PhysicsJoint", what);
}

// Links the joint into both bodies' lists, which unlinkBodies undoes. Both checks come before the
// first change, so a refused joint leaves neither body touched.
bool PhysicsJoint::init(PhysicsBody* a, PhysicsBody* b)
{
    if (!a || !b) {
        log("PhysicsJoint: a joint needs two bodies");
        return false;
    }
    if (a == b) {
        log("PhysicsJoint: a joint needs two different bodies, not one body twice");
        return false;
    }
    _bodyA = a;
    _bodyB = b;
    a->_joints.push_back(this);
    b->_joints.push_back(this);
    _linked = true;
    return true;
}

// Creates the constraints once; later calls return true at once. On failure _initDirty stays set,
// so setters go on queueing and the joint does not count as built.
bool PhysicsJoint::initJoint()
{
    if (!_initDirty)
        return true;
    if (!_bodyA || !_bodyB || !createConstraints())
        return false;
    for (cpConstraint* constraint : _cpConstraints) {
        cpConstraintSetMaxForce(constraint, _maxForce);
        // The error bias is the share of joint error still left after one second. 0.85 to the
        // power 60 is about 0.00006, which means 15% of the error is corrected in each sixtieth of
        // a second.
        cpConstraintSetErrorBias(constraint, std::pow(1.0 - 0.15, 60.0));
    }
    _initDirty = false;
    return true;
}

// Runs the queued setters in the order they were called, so the last value for a property wins.
// They write directly to the constraint, so initJoint must have succeeded first. The swap empties
// the queue beforehand: a task that queues another one adds to the new list and does not disturb
// this loop.
void PhysicsJoint::runQueuedTasks()
{
    std::vector<std::function<void()>> tasks;
    tasks.swap(_delayTasks);
    for (auto& task : tasks)
        task();
}

// Without a world only the flag changes. With one, the joint is added or removed at once, and the
// early return keeps a repeated call from adding it twice.
void PhysicsJoint::setEnable(bool enable)
{
    if (enable == _enable)
        return;
    _enable = enable;
    if (_world) {
        if (enable)
            _world->addJoint(this);
        else
            _world->removeJoint(this, false);
    }
}

// Writes to all constraints of the joint, unlike setOrQueue, which reaches only first(); a fixed
// joint has two that need the same limit. Before initJoint the whole change is queued, so
// _maxForce keeps its old value until the task runs. Zero is accepted.
void PhysicsJoint::setMaxForce(float force)
{
    if (!finite(force, "setMaxForce"))
        return;
    if (force < 0.0f) {
        log("PhysicsJoint::setMaxForce: a negative force is ignored");
        return;
    }
    auto apply = [this, force]() {
        _maxForce = force;
        for (cpConstraint* constraint : _cpConstraints)
            cpConstraintSetMaxForce(constraint, force);
    };
    if (_initDirty)
        _delayTasks.push_back(apply);
    else
        apply();
}

void PhysicsJoint::removeFormWorld()
{
    if (_world)
        _world->removeJoint(this, false);
}

// Before the constraint exists, the value goes to the cache for getters and into a task for the
// constraint. The task is needed because createConstraints reads the construct parameters and not
// the cache. It captures value by copy, since the reference may be gone when it runs. Once the
// joint is built the cache is no longer updated.
template <class T, class Apply>
void PhysicsJoint::setOrQueue(T& cached, const T& value, Apply apply)
{
    if (_initDirty) {
        cached = value;
        _delayTasks.push_back([this, value, apply]() { apply(first(), value); });
    } else {
        apply(first(), value);
    }
}

// Reads the cache before initJoint and the constraint after it. Between initJoint and
// runQueuedTasks it returns what the constraint was created with, as queued values have not
// arrived yet.
template <class T, class Read>
T PhysicsJoint::getOrCached(const T& cached, Read read) const
{
    return _initDirty ? cached : read(first());
}

namespace {

// Library accessors in the engine's types.
template <cpFloat (*Get)(const cpConstraint*)>
float getFloat(cpConstraint* c)
{
    return static_cast<float>(Get(c));
}

// The library function is a template argument, so each instance is an ordinary function taking a
// constraint and a value, which is the form setOrQueue calls.
template <void (*Set)(cpConstraint*, cpFloat)>
void setFloat(cpConstraint* c, float value)
{
    Set(c, value);
}

template <cpVect (*Get)(const cpConstraint*)>
Vec2 getVec(cpConstraint* c)
{
    return toVec2(Get(c));
}

template <void (*Set)(cpConstraint*, cpVect)>
void setVec(cpConstraint* c, Vec2 value)
{
    Set(c, toCp(value));
}

} // namespace

// Defines a getter and setter pair by pasting names: Min with cpSlideJoint gives getMin and setMin
// over cpSlideJointGetMin and cpSlideJointSetMin. Name must therefore match the library's own
// ending. A value that is not finite is logged and changes neither cache nor constraint.
#define VEVED_JOINT_FLOAT(Class, Name, field, lib)                                                                     \
    float Class::get##Name() const { return getOrCached(_cache.field, getFloat<lib##Get##Name>); }                     \
    void Class::set##Name(float value)                                                                                 \
    {                                                                                                                  \
        if (finite(value, #Class "::set" #Name))                                                                       \
            setOrQueue(_cache.field, value, setFloat<lib##Set##Name>);                                                 \
    }

// The vector form takes the library's ending separately, because the names differ: Anchr1 of a
// limit joint maps to cpSlideJointGetAnchorA.
#define VEVED_JOINT_VEC(Class, Name, field, lib, libName)                                                              \
    Vec2 Class::get##Name() const { return getOrCached(_cache.field, getVec<lib##Get##libName>); }                     \
    void Class::set##Name(const Vec2& value)                                                                           \
    {                                                                                                                  \
        if (finite(value, #Class "::set" #Name))                                                                       \
            setOrQueue(_cache.field, value, setVec<lib##Set##libName>);                                                \
    }

// ---- fixed ----

PhysicsJointFixed* PhysicsJointFixed::construct(PhysicsBody* a, PhysicsBody* b, const Vec2& anchr)
{
    auto* joint = new PhysicsJointFixed();
    // init stands last in this chain, as in the other construct functions, so a refused number
    // never links the bodies. The parameters are stored even after a failure, because constructed
    // then deletes the joint.
    const bool ok = finite(anchr, "PhysicsJointFixed::construct") && joint->init(a, b);
    joint->_anchr = anchr;
    return constructed(joint, ok);
}

// Moves both nodes to the anchor before building the pivot: cpPivotJointNew takes a world point
// and converts it to an anchor on each body from where the bodies are at that moment. The gear
// with phase 0 and ratio 1 then keeps both bodies at the same angle.
bool PhysicsJointFixed::createConstraints()
{
    if (Node* node = _bodyA->getNode())
        node->setPosition(_anchr);
    if (Node* node = _bodyB->getNode())
        node->setPosition(_anchr);
    cpConstraint* pivot = cpPivotJointNew(_bodyA->getCPBody(), _bodyB->getCPBody(), toCp(_anchr));
    if (!pivot)
        return false;
    // Stored at once, so the destructor frees the pivot even if the gear cannot be made.
    _cpConstraints.push_back(pivot);
    cpConstraint* gear = cpGearJointNew(_bodyA->getCPBody(), _bodyB->getCPBody(), 0, 1);
    if (!gear)
        return false;
    _cpConstraints.push_back(gear);
    _collisionEnable = false;
    return true;
}

// ---- limit ----

PhysicsJointLimit* PhysicsJointLimit::construct(PhysicsBody* a, PhysicsBody* b, const Vec2& anchr1,
                                                const Vec2& anchr2, float min, float max)
{
    auto* joint = new PhysicsJointLimit();
    const bool ok = finite(anchr1, "PhysicsJointLimit::construct") && finite(anchr2, "PhysicsJointLimit::construct") &&
                    finite(min, "PhysicsJointLimit::construct") && finite(max, "PhysicsJointLimit::construct") &&
                    joint->init(a, b);
    joint->_anchr1 = anchr1;
    joint->_anchr2 = anchr2;
    joint->_min = min;
    joint->_max = max;
    return constructed(joint, ok);
}

// Uses the present distance between the anchors as the maximum and 0 as the minimum, so the bodies
// may come closer but not move further apart. Anchors at world points (0, 0) and (3, 4) give a
// maximum of 5. The distance is taken here and not when the constraint is built.
PhysicsJointLimit* PhysicsJointLimit::construct(PhysicsBody* a, PhysicsBody* b, const Vec2& anchr1,
                                                const Vec2& anchr2)
{
    // The distance needs both bodies; a missing one is passed on so that init logs it and the
    // result is null.
    if (!a || !b)
        return construct(a, b, anchr1, anchr2, 0, 0);
    return construct(a, b, anchr1, anchr2, 0, b->local2World(anchr2).distance(a->local2World(anchr1)));
}

bool PhysicsJointLimit::createConstraints()
{
    cpConstraint* c =
        cpSlideJointNew(_bodyA->getCPBody(), _bodyB->getCPBody(), toCp(_anchr1), toCp(_anchr2), _min, _max);
    if (!c)
        return false;
    _cpConstraints.push_back(c);
    return true;
}

// Anchr1 lies on body A and Anchr2 on body B, each in that body's own coordinates.
VEVED_JOINT_VEC(PhysicsJointLimit, Anchr1, anchr1, cpSlideJoint, AnchorA)
VEVED_JOINT_VEC(PhysicsJointLimit, Anchr2, anchr2, cpSlideJoint, AnchorB)
VEVED_JOINT_FLOAT(PhysicsJointLimit, Min, min, cpSlideJoint)
VEVED_JOINT_FLOAT(PhysicsJointLimit, Max, max, cpSlideJoint)

// ---- pin ----

PhysicsJointPin* PhysicsJointPin::construct(PhysicsBody* a, PhysicsBody* b, const Vec2& pivot)
{
    auto* joint = new PhysicsJointPin();
    const bool ok = finite(pivot, "PhysicsJointPin::construct") && joint->init(a, b);
    joint->_anchr1 = pivot;
    return constructed(joint, ok);
}

PhysicsJointPin* PhysicsJointPin::construct(PhysicsBody* a, PhysicsBody* b, const Vec2& anchr1, const Vec2& anchr2)
{
    auto* joint = new PhysicsJointPin();
    const bool ok =
        finite(anchr1, "PhysicsJointPin::construct") && finite(anchr2, "PhysicsJointPin::construct") && joint->init(a, b);
    joint->_useSpecificAnchr = true;
    joint->_anchr1 = anchr1;
    joint->_anchr2 = anchr2;
    return constructed(joint, ok);
}

// A single pivot is a world point, converted to local anchors when the constraint is built: pivot
// (10, 0) with unrotated bodies at (0, 0) and (30, 0) gives (10, 0) and (-20, 0). Two specific
// anchors are already local and are used as given, so the solver pulls them together if they start
// apart.
bool PhysicsJointPin::createConstraints()
{
    cpConstraint* c = _useSpecificAnchr
                          ? cpPivotJointNew2(_bodyA->getCPBody(), _bodyB->getCPBody(), toCp(_anchr1), toCp(_anchr2))
                          : cpPivotJointNew(_bodyA->getCPBody(), _bodyB->getCPBody(), toCp(_anchr1));
    if (!c)
        return false;
    _cpConstraints.push_back(c);
    return true;
}

// ---- distance ----

PhysicsJointDistance* PhysicsJointDistance::construct(PhysicsBody* a, PhysicsBody* b, const Vec2& anchr1,
                                                      const Vec2& anchr2)
{
    auto* joint = new PhysicsJointDistance();
    const bool ok = finite(anchr1, "PhysicsJointDistance::construct") &&
                    finite(anchr2, "PhysicsJointDistance::construct") && joint->init(a, b);
    joint->_anchr1 = anchr1;
    joint->_anchr2 = anchr2;
    return constructed(joint, ok);
}

// No distance is passed: the library measures it between the anchors as the constraint is created,
// so body moves made between construct and initJoint count.
bool PhysicsJointDistance::createConstraints()
{
    cpConstraint* c = cpPinJointNew(_bodyA->getCPBody(), _bodyB->getCPBody(), toCp(_anchr1), toCp(_anchr2));
    if (!c)
        return false;
    _cpConstraints.push_back(c);
    return true;
}

// Written out by hand because the library's accessor ends in Dist. Before initJoint this returns
// the cached value and not a measured distance.
float PhysicsJointDistance::getDistance() const
{
    return getOrCached(_cache.distance, getFloat<cpPinJointGetDist>);
}

void PhysicsJointDistance::setDistance(float distance)
{
    if (finite(distance, "PhysicsJointDistance::setDistance"))
        setOrQueue(_cache.distance, distance, setFloat<cpPinJointSetDist>);
}

// ---- spring ----

PhysicsJointSpring* PhysicsJointSpring::construct(PhysicsBody* a, PhysicsBody* b, const Vec2& anchr1,
                                                  const Vec2& anchr2, float stiffness, float damping)
{
    auto* joint = new PhysicsJointSpring();
    const char* name = "PhysicsJointSpring::construct";
    const bool ok = finite(anchr1, name) && finite(anchr2, name) && finite(stiffness, name) &&
                    finite(damping, name) && joint->init(a, b);
    joint->_anchr1 = anchr1;
    joint->_anchr2 = anchr2;
    joint->_stiffness = stiffness;
    joint->_damping = damping;
    return constructed(joint, ok);
}

bool PhysicsJointSpring::createConstraints()
{
    // The rest length is the distance between the anchors at this moment, so the spring starts
    // relaxed: anchors 30 apart give a rest length of 30. A queued setRestLength replaces it
    // afterwards.
    const float rest = _bodyB->local2World(_anchr2).distance(_bodyA->local2World(_anchr1));
    cpConstraint* c = cpDampedSpringNew(_bodyA->getCPBody(), _bodyB->getCPBody(), toCp(_anchr1), toCp(_anchr2), rest,
                                        _stiffness, _damping);
    if (!c)
        return false;
    _cpConstraints.push_back(c);
    return true;
}

VEVED_JOINT_VEC(PhysicsJointSpring, Anchr1, anchr1, cpDampedSpring, AnchorA)
VEVED_JOINT_VEC(PhysicsJointSpring, Anchr2, anchr2, cpDampedSpring, AnchorB)
VEVED_JOINT_FLOAT(PhysicsJointSpring, RestLength, restLength, cpDampedSpring)
VEVED_JOINT_FLOAT(PhysicsJointSpring, Stiffness, stiffness, cpDampedSpring)
VEVED_JOINT_FLOAT(PhysicsJointSpring, Damping, damping, cpDampedSpring)

// ---- groove ----

PhysicsJointGroove* PhysicsJointGroove::construct(PhysicsBody* a, PhysicsBody* b, const Vec2& grooveA,
                                                  const Vec2& grooveB, const Vec2& anchr2)
{
    auto* joint = new PhysicsJointGroove();
    const char* name = "PhysicsJointGroove::construct";
    const bool ok = finite(grooveA, name) && finite(grooveB, name) && finite(anchr2, name) && joint->init(a, b);
    joint->_grooveA = grooveA;
    joint->_grooveB = grooveB;
    joint->_anchr2 = anchr2;
    return constructed(joint, ok);
}

// The groove is a segment fixed to body A, from _grooveA to _grooveB in its local coordinates; the
// anchor on body B may slide along it but not leave it.
bool PhysicsJointGroove::createConstraints()
{
    cpConstraint* c = cpGrooveJointNew(_bodyA->getCPBody(), _bodyB->getCPBody(), toCp(_grooveA), toCp(_grooveB),
                                       toCp(_anchr2));
    if (!c)
        return false;
    _cpConstraints.push_back(c);
    return true;
}

VEVED_JOINT_VEC(PhysicsJointGroove, GrooveA, grooveA, cpGrooveJoint, GrooveA)
VEVED_JOINT_VEC(PhysicsJointGroove, GrooveB, grooveB, cpGrooveJoint, GrooveB)
VEVED_JOINT_VEC(PhysicsJointGroove, Anchr2, anchr2, cpGrooveJoint, AnchorB)

// ---- rotary spring ----

PhysicsJointRotarySpring* PhysicsJointRotarySpring::construct(PhysicsBody* a, PhysicsBody* b, float stiffness,
                                                              float damping)
{
    auto* joint = new PhysicsJointRotarySpring();
    const char* name = "PhysicsJointRotarySpring::construct";
    const bool ok = finite(stiffness, name) && finite(damping, name) && joint->init(a, b);
    joint->_stiffness = stiffness;
    joint->_damping = damping;
    return constructed(joint, ok);
}

// The rest angle is B's rotation minus A's when the constraint is built, and not when construct
// was called.
bool PhysicsJointRotarySpring::createConstraints()
{
    // The rest angle stays in the node's degrees.
    cpConstraint* c = cpDampedRotarySpringNew(_bodyA->getCPBody(), _bodyB->getCPBody(),
                                              _bodyB->getRotation() - _bodyA->getRotation(), _stiffness, _damping);
    if (!c)
        return false;
    _cpConstraints.push_back(c);
    return true;
}

VEVED_JOINT_FLOAT(PhysicsJointRotarySpring, RestAngle, restAngle, cpDampedRotarySpring)
VEVED_JOINT_FLOAT(PhysicsJointRotarySpring, Stiffness, stiffness, cpDampedRotarySpring)
VEVED_JOINT_FLOAT(PhysicsJointRotarySpring, Damping, damping, cpDampedRotarySpring)

// ---- rotary limit ----

PhysicsJointRotaryLimit* PhysicsJointRotaryLimit::construct(PhysicsBody* a, PhysicsBody* b, float min, float max)
{
    auto* joint = new PhysicsJointRotaryLimit();
    const char* name = "PhysicsJointRotaryLimit::construct";
    const bool ok = finite(min, name) && finite(max, name) && joint->init(a, b);
    joint->_min = min;
    joint->_max = max;
    return constructed(joint, ok);
}

// Equal limits of 0 leave no play, so the joint holds the two bodies at the same angle.
PhysicsJointRotaryLimit* PhysicsJointRotaryLimit::construct(PhysicsBody* a, PhysicsBody* b)
{
    return construct(a, b, 0.0f, 0.0f);
}

bool PhysicsJointRotaryLimit::createConstraints()
{
    cpConstraint* c = cpRotaryLimitJointNew(_bodyA->getCPBody(), _bodyB->getCPBody(), _min, _max);
    if (!c)
        return false;
    _cpConstraints.push_back(c);
    return true;
}

VEVED_JOINT_FLOAT(PhysicsJointRotaryLimit, Min, min, cpRotaryLimitJoint)
VEVED_JOINT_FLOAT(PhysicsJointRotaryLimit, Max, max, cpRotaryLimitJoint)

// ---- ratchet ----

PhysicsJointRatchet* PhysicsJointRatchet::construct(PhysicsBody* a, PhysicsBody* b, float phase, float ratchet)
{
    auto* joint = new PhysicsJointRatchet();
    const char* name = "PhysicsJointRatchet::construct";
    const bool ok = finite(phase, name) && finite(ratchet, name) && joint->init(a, b);
    joint->_phase = phase;
    joint->_ratchet = ratchet;
    return constructed(joint, ok);
}

// _ratchet is the angle between two clicks and _phase the offset at which they start.
bool PhysicsJointRatchet::createConstraints()
{
    cpConstraint* c = cpRatchetJointNew(_bodyA->getCPBody(), _bodyB->getCPBody(), _phase, _ratchet);
    if (!c)
        return false;
    _cpConstraints.push_back(c);
    return true;
}

// Angle has no construct parameter: the library sets it from the bodies' relative angle when the
// constraint is created.
VEVED_JOINT_FLOAT(PhysicsJointRatchet, Angle, angle, cpRatchetJoint)
VEVED_JOINT_FLOAT(PhysicsJointRatchet, Phase, phase, cpRatchetJoint)
VEVED_JOINT_FLOAT(PhysicsJointRatchet, Ratchet, ratchet, cpRatchetJoint)

// ---- gear ----

PhysicsJointGear* PhysicsJointGear::construct(PhysicsBody* a, PhysicsBody* b, float phase, float ratio)
{
    const char* name = "PhysicsJointGear::construct";
    // A ratio of 0 has no inverse, which the library needs. Refused before the joint is allocated,
    // so there is nothing to delete.
    if (ratio == 0.0f) {
        log("%s: a ratio of 0 is refused", name);
        return nullptr;
    }
    auto* joint = new PhysicsJointGear();
    const bool ok = finite(phase, name) && finite(ratio, name) && joint->init(a, b);
    joint->_phase = phase;
    joint->_ratio = ratio;
    return constructed(joint, ok);
}

// With phase 0 and ratio 2, body A turns twice for each turn of body B.
bool PhysicsJointGear::createConstraints()
{
    cpConstraint* c = cpGearJointNew(_bodyA->getCPBody(), _bodyB->getCPBody(), _phase, _ratio);
    if (!c)
        return false;
    _cpConstraints.push_back(c);
    return true;
}

VEVED_JOINT_FLOAT(PhysicsJointGear, Phase, phase, cpGearJoint)

float PhysicsJointGear::getRatio() const
{
    return getOrCached(_cache.ratio, getFloat<cpGearJointGetRatio>);
}

// Not made by the macro because of the extra check for 0. NaN does not equal 0, so it passes that
// check and is stopped by finite.
void PhysicsJointGear::setRatio(float ratio)
{
    if (ratio == 0.0f) {
        log("PhysicsJointGear::setRatio: a ratio of 0 is ignored");
        return;
    }
    if (finite(ratio, "PhysicsJointGear::setRatio"))
        setOrQueue(_cache.ratio, ratio, setFloat<cpGearJointSetRatio>);
}

// ---- motor ----

PhysicsJointMotor* PhysicsJointMotor::construct(PhysicsBody* a, PhysicsBody* b, float rate)
{
    auto* joint = new PhysicsJointMotor();
    const bool ok = finite(rate, "PhysicsJointMotor::construct") && joint->init(a, b);
    joint->_rate = rate;
    return constructed(joint, ok);
}

// _rate is the relative angular velocity the motor aims for; the limit from setMaxForce bounds how
// hard it may push to reach it.
bool PhysicsJointMotor::createConstraints()
{
    cpConstraint* c = cpSimpleMotorNew(_bodyA->getCPBody(), _bodyB->getCPBody(), _rate);
    if (!c)
        return false;
    _cpConstraints.push_back(c);
    return true;
}

VEVED_JOINT_FLOAT(PhysicsJointMotor, Rate, rate, cpSimpleMotor)

} // namespace veved2d
