/*
 * Builds Bullet constraints for rigid bodies and forwards the wrappers' calls to them. Creation
 * checks the bodies, and the axes where given, before building anything, then adopt stores the
 * library constraint and watches the bodies, and finish hands the wrapper to the autorelease pool.
 * After that each setter and getter goes through a null check and a cast to the concrete Bullet
 * type. When a watched body goes, bodyGone takes the constraint out of its world and deletes it,
 * so a wrapper still held elsewhere stays callable but empty.
 */
#include "engine/physics/physics3d/Physics3DConstraint.h"

#include "engine/base/Log.h"
#include "engine/physics/physics3d/Physics3D.h"
#include "engine/physics/physics3d/Physics3DObject.h"
#include "engine/physics/physics3d/Physics3DWorld.h"

#include <btBulletDynamicsCommon.h>

#include <cmath>

namespace veved2d {

namespace {

// Bullet constraint constructors take bodies by reference, so the creation paths dereference
// getRigidBody() only after this has passed. It fails for a null wrapper as well as for one with
// no library body.
bool usable(Physics3DRigidBody* body)
{
    return body && body->getRigidBody();
}

// A hinge axis the library can normalise: its squared length a positive
// finite float.
bool usableAxis(const Vec3& axis, const char* what)
{
    // The test is on the float square, so very short and very long axes fail too: a length of
    // 1e-30 squares to 0, and 1e20 squares past the float maximum to infinity. A NaN component
    // makes the comparison false and is refused the same way.
    const float squared = axis.x * axis.x + axis.y * axis.y + axis.z * axis.z;
    if (squared > 0.0f && std::isfinite(squared))
        return true;
    // The caller's name goes into the message, since several methods share this check.
    log("%s: an axis of zero or not finite length is refused", what);
    return false;
}

// Ends each creation path. A wrapper whose setup failed has not been handed to anyone, so it is
// deleted directly; a finished one is autoreleased, and a caller that wants to keep it must retain
// it or have something else retain it.
template <class T>
T* finish(T* wrapper, bool made)
{
    if (!made) {
        delete wrapper;
        return nullptr;
    }
    wrapper->autorelease();
    return wrapper;
}

} // namespace

// ---- Physics3DConstraint ----

Physics3DConstraint::~Physics3DConstraint()
{
    // Let go while still in a world (both bodies live, or it would have left
    // with the first to go): the library world must not keep it.
    if (Physics3DWorld* world = _world)
        world->detachConstraint(this);
    // bodyGone may have deleted the library constraint already and left null here, which delete
    // accepts.
    delete _constraint;
    _constraint = nullptr;
}

// The watch stores a plain Ref, and the downcast holds because adopt takes only Physics3DRigidBody
// pointers. The result is also null for a constraint whose single body was kept as body B.
Physics3DRigidBody* Physics3DConstraint::getBodyA() const
{
    return static_cast<Physics3DRigidBody*>(_bodyA.get());
}

Physics3DRigidBody* Physics3DConstraint::getBodyB() const
{
    return static_cast<Physics3DRigidBody*>(_bodyB.get());
}

// Takes ownership of the library constraint. The wrapper must not hold one yet, because the old
// pointer would be overwritten without being deleted: the init methods check for that, and the
// create methods call this on a fresh wrapper. Either body may be null when the other end is the
// world.
void Physics3DConstraint::adopt(btTypedConstraint* constraint, Physics3DRigidBody* bodyA, Physics3DRigidBody* bodyB)
{
    _constraint = constraint;
    // One handler serves both bodies, because the library constraint refers to both and cannot
    // outlive either.
    const auto gone = [this](Ref*) { bodyGone(); };
    _bodyA.watch(bodyA, gone);
    _bodyB.watch(bodyB, gone);
}

void Physics3DConstraint::bodyGone()
{
    // The second body may go after the first has already emptied the wrapper; then nothing is left
    // to do.
    if (!_constraint)
        return;
    // The body's library body still exists: out of the world first. The
    // other body's list may hold the last reference.
    retain();
    if (Physics3DWorld* world = _world)
        world->removePhysics3DConstraint(this);
    // Comes after the removal, so that the library world is not left stepping a deleted
    // constraint.
    delete _constraint;
    _constraint = nullptr;
    // Balances the retain above and may destroy this object, so no member may be touched after it.
    // The destructor then finds the library constraint already null.
    release();
}

// Forgets the world only if it is the one recorded, so a call for some other world leaves the
// current link in place. The library constraint is not touched here.
void Physics3DConstraint::leftWorld(Physics3DWorld* world)
{
    if (_world.get() == world)
        _world.reset();
}

// Bullet switches a constraint off once the impulse it applies in a step reaches this threshold.
// It stays off until setEnabled(true).
void Physics3DConstraint::setBreakingImpulse(float impulse)
{
    if (_constraint)
        _constraint->setBreakingImpulseThreshold(impulse);
}

// Zero here can mean that there is no library constraint, not only a threshold of zero.
float Physics3DConstraint::getBreakingImpulse() const
{
    return _constraint ? _constraint->getBreakingImpulseThreshold() : 0.0f;
}

void Physics3DConstraint::setEnabled(bool enabled)
{
    if (_constraint)
        _constraint->setEnabled(enabled);
}

// False covers both a disabled constraint and a wrapper that has no library constraint, including
// one whose body is gone.
bool Physics3DConstraint::isEnabled() const
{
    return _constraint && _constraint->isEnabled();
}

void Physics3DConstraint::setOverrideNumSolverIterations(int overideNumIterations)
{
    // In Bullet -1 means no override, so the solver's general iteration count applies.
    if (_constraint)
        _constraint->setOverrideNumSolverIterations(overideNumIterations);
}

int Physics3DConstraint::getOverrideNumSolverIterations() const
{
    // An empty wrapper answers 0, while a live Bullet constraint without an override answers -1.
    return _constraint ? _constraint->getOverrideNumSolverIterations() : 0;
}

// Forwarding helpers: nothing, or zero, without a library constraint.
#define VEVED_DO(Type, call) \
    if (_constraint)         \
    as<Type>()->call
// This one is an expression and can stand in a return. VEVED_DO is a bare if statement that would
// take over an else written after it, so it needs to stand as a statement of its own. The call
// argument is pasted after the arrow and evaluated only when the library constraint exists.
#define VEVED_GET(Type, call, zero) (_constraint ? as<Type>()->call : (zero))
// The matrix and vector forms also convert Bullet's type to the engine's, and fall back to a
// default-constructed value.
#define VEVED_GET_MAT(Type, call) (_constraint ? fromBulletTransform(as<Type>()->call) : Mat4())
#define VEVED_GET_VEC(Type, call) (_constraint ? fromBulletVector(as<Type>()->call) : Vec3())

// ---- point to point ----

Physics3DPointToPointConstraint* Physics3DPointToPointConstraint::create(Physics3DRigidBody* rbA,
                                                                         const Vec3& pivotPointInA)
{
    // The wrapper is made first and init does the checking, so a failed init reaches finish as
    // false and the wrapper is deleted. The other constraint types check before they allocate.
    auto* constraint = new Physics3DPointToPointConstraint();
    return finish(constraint, constraint->init(rbA, pivotPointInA));
}

Physics3DPointToPointConstraint* Physics3DPointToPointConstraint::create(Physics3DRigidBody* rbA,
                                                                         Physics3DRigidBody* rbB,
                                                                         const Vec3& pivotPointInA,
                                                                         const Vec3& pivotPointInB)
{
    auto* constraint = new Physics3DPointToPointConstraint();
    return finish(constraint, constraint->init(rbA, rbB, pivotPointInA, pivotPointInB));
}

// Pins the body to a fixed point of the world. Bullet works that point out from the body's pose at
// this moment, so the body has to be placed first: unrotated at (0, 5, 0) with pivot (0, 1, 0), it
// is held at world point (0, 6, 0).
bool Physics3DPointToPointConstraint::init(Physics3DRigidBody* rbA, const Vec3& pivotPointInA)
{
    if (_constraint || !usable(rbA))
        return false;
    adopt(new btPoint2PointConstraint(*rbA->getRigidBody(), toBulletVector(pivotPointInA)), rbA, nullptr);
    return true;
}

bool Physics3DPointToPointConstraint::init(Physics3DRigidBody* rbA, Physics3DRigidBody* rbB,
                                           const Vec3& pivotPointInA, const Vec3& pivotPointInB)
{
    // A second init on the same wrapper is refused, since adopt would overwrite the constraint it
    // already owns.
    if (_constraint || !usable(rbA) || !usable(rbB))
        return false;
    adopt(new btPoint2PointConstraint(*rbA->getRigidBody(), *rbB->getRigidBody(), toBulletVector(pivotPointInA),
                                      toBulletVector(pivotPointInB)),
          rbA, rbB);
    return true;
}

// Changes only body A's pivot. Bullet does not recompute the other one, so the solver pulls the
// two points together over the next steps.
void Physics3DPointToPointConstraint::setPivotPointInA(const Vec3& pivotA)
{
    VEVED_DO(btPoint2PointConstraint, setPivotA(toBulletVector(pivotA)));
}

// With a single body, pivot B is a point in world space, so setting it moves the anchor and the
// body is drawn after it.
void Physics3DPointToPointConstraint::setPivotPointInB(const Vec3& pivotB)
{
    VEVED_DO(btPoint2PointConstraint, setPivotB(toBulletVector(pivotB)));
}

Vec3 Physics3DPointToPointConstraint::getPivotPointInA() const
{
    return VEVED_GET_VEC(btPoint2PointConstraint, getPivotInA());
}

Vec3 Physics3DPointToPointConstraint::getPivotPointInB() const
{
    return VEVED_GET_VEC(btPoint2PointConstraint, getPivotInB());
}

// ---- hinge ----

Physics3DHingeConstraint* Physics3DHingeConstraint::create(Physics3DRigidBody* rbA, const Mat4& rbAFrame,
                                                           bool useReferenceFrameA)
{
    // Checked before the allocation, so a refused call leaves nothing to clean up and finish is
    // always told true in this method.
    if (!usable(rbA))
        return nullptr;
    auto* constraint = new Physics3DHingeConstraint();
    // Bullet turns a hinge about the z axis of the given frame. For one body it derives the
    // world-side frame from the body's current transform, so the body should already be in place.
    constraint->adopt(new btHingeConstraint(*rbA->getRigidBody(), toBulletTransform(rbAFrame), useReferenceFrameA),
                      rbA, nullptr);
    return finish(constraint, true);
}

// The axis is in the body's own space and need not be of unit length, but it must pass usableAxis.
Physics3DHingeConstraint* Physics3DHingeConstraint::create(Physics3DRigidBody* rbA, const Vec3& pivotInA,
                                                           const Vec3& axisInA, bool useReferenceFrameA)
{
    if (!usable(rbA) || !usableAxis(axisInA, "Physics3DHingeConstraint::create"))
        return nullptr;
    auto* constraint = new Physics3DHingeConstraint();
    constraint->adopt(new btHingeConstraint(*rbA->getRigidBody(), toBulletVector(pivotInA), toBulletVector(axisInA),
                                            useReferenceFrameA),
                      rbA, nullptr);
    return finish(constraint, true);
}

// Each pivot and axis is in the space of its own body. The checks stop at the first failure, so
// when both axes are bad only the one for A is logged; a missing body is refused without a
// message.
Physics3DHingeConstraint* Physics3DHingeConstraint::create(Physics3DRigidBody* rbA, Physics3DRigidBody* rbB,
                                                           const Vec3& pivotInA, const Vec3& pivotInB,
                                                           const Vec3& axisInA, const Vec3& axisInB,
                                                           bool useReferenceFrameA)
{
    if (!usable(rbA) || !usable(rbB) || !usableAxis(axisInA, "Physics3DHingeConstraint::create") ||
        !usableAxis(axisInB, "Physics3DHingeConstraint::create"))
        return nullptr;
    auto* constraint = new Physics3DHingeConstraint();
    btVector3 axisA = toBulletVector(axisInA);
    btVector3 axisB = toBulletVector(axisInB);
    constraint->adopt(new btHingeConstraint(*rbA->getRigidBody(), *rbB->getRigidBody(), toBulletVector(pivotInA),
                                            toBulletVector(pivotInB), axisA, axisB, useReferenceFrameA),
                      rbA, rbB);
    return finish(constraint, true);
}

// Takes the frames as they are, with no axis check; the z axis of each frame is the hinge axis in
// that body's space.
Physics3DHingeConstraint* Physics3DHingeConstraint::create(Physics3DRigidBody* rbA, Physics3DRigidBody* rbB,
                                                           const Mat4& rbAFrame, const Mat4& rbBFrame,
                                                           bool useReferenceFrameA)
{
    if (!usable(rbA) || !usable(rbB))
        return nullptr;
    auto* constraint = new Physics3DHingeConstraint();
    constraint->adopt(new btHingeConstraint(*rbA->getRigidBody(), *rbB->getRigidBody(), toBulletTransform(rbAFrame),
                                            toBulletTransform(rbBFrame), useReferenceFrameA),
                      rbA, rbB);
    return finish(constraint, true);
}

Mat4 Physics3DHingeConstraint::getFrameOffsetA() const
{
    return VEVED_GET_MAT(btHingeConstraint, getFrameOffsetA());
}
Mat4 Physics3DHingeConstraint::getFrameOffsetB() const
{
    return VEVED_GET_MAT(btHingeConstraint, getFrameOffsetB());
}
Mat4 Physics3DHingeConstraint::getAFrame() const
{
    return VEVED_GET_MAT(btHingeConstraint, getAFrame());
}
Mat4 Physics3DHingeConstraint::getBFrame() const
{
    return VEVED_GET_MAT(btHingeConstraint, getBFrame());
}
void Physics3DHingeConstraint::setFrames(const Mat4& frameA, const Mat4& frameB)
{
    VEVED_DO(btHingeConstraint, setFrames(toBulletTransform(frameA), toBulletTransform(frameB)));
}
// Measured from the bodies' current transforms at the time of the call, in radians.
float Physics3DHingeConstraint::getHingeAngle()
{
    return VEVED_GET(btHingeConstraint, getHingeAngle(), 0.0f);
}
// Measures the angle for the poses passed in instead of the bodies' own, which lets a caller test
// a pose without moving anything.
float Physics3DHingeConstraint::getHingeAngle(const Mat4& transA, const Mat4& transB)
{
    return VEVED_GET(btHingeConstraint, getHingeAngle(toBulletTransform(transA), toBulletTransform(transB)), 0.0f);
}
// When on, Bullet drops the part that holds the two pivots together and constrains rotation only,
// so the bodies may drift apart.
void Physics3DHingeConstraint::setAngularOnly(bool angularOnly)
{
    VEVED_DO(btHingeConstraint, setAngularOnly(angularOnly));
}
bool Physics3DHingeConstraint::getAngularOnly() const
{
    return VEVED_GET(btHingeConstraint, getAngularOnly(), false);
}
// Sets the switch, the target velocity and the impulse cap in one go. With a cap of 0 the motor
// has no strength to turn anything.
void Physics3DHingeConstraint::enableAngularMotor(bool enableMotor, float targetVelocity, float maxMotorImpulse)
{
    VEVED_DO(btHingeConstraint, enableAngularMotor(enableMotor, targetVelocity, maxMotorImpulse));
}
// Flips only the switch; the velocity and the cap set earlier are kept.
void Physics3DHingeConstraint::enableMotor(bool enableMotor)
{
    VEVED_DO(btHingeConstraint, enableMotor(enableMotor));
}
bool Physics3DHingeConstraint::getEnableAngularMotor() const
{
    return VEVED_GET(btHingeConstraint, getEnableAngularMotor(), false);
}
void Physics3DHingeConstraint::setMaxMotorImpulse(float maxMotorImpulse)
{
    VEVED_DO(btHingeConstraint, setMaxMotorImpulse(maxMotorImpulse));
}
float Physics3DHingeConstraint::getMaxMotorImpulse() const
{
    return VEVED_GET(btHingeConstraint, getMaxMotorImpulse(), 0.0f);
}
float Physics3DHingeConstraint::getMotorTargetVelosity() const
{
    return VEVED_GET(btHingeConstraint, getMotorTargetVelocity(), 0.0f);
}
// Bullet reduces the rotation to an angle about the hinge axis and then goes on as for
// setMotorTargetAngle.
void Physics3DHingeConstraint::setMotorTargetRotation(const Quaternion& qAinB, float dt)
{
    VEVED_DO(btHingeConstraint, setMotorTarget(toBulletQuaternion(qAinB), dt));
}
void Physics3DHingeConstraint::setMotorTargetAngle(float targetAngle, float dt)
{
    VEVED_DO(btHingeConstraint, setMotorTarget(targetAngle, dt));
}
// Angles are in radians. In Bullet a low above high means no limit, so 1 and -1 let the hinge turn
// freely, while equal values lock it.
void Physics3DHingeConstraint::setLimit(float low, float high, float softness, float biasFactor,
                                        float relaxationFactor)
{
    VEVED_DO(btHingeConstraint, setLimit(low, high, softness, biasFactor, relaxationFactor));
}
float Physics3DHingeConstraint::getLowerLimit() const
{
    return VEVED_GET(btHingeConstraint, getLowerLimit(), 0.0f);
}
float Physics3DHingeConstraint::getUpperLimit() const
{
    return VEVED_GET(btHingeConstraint, getUpperLimit(), 0.0f);
}
// Bullet keeps pivot A, turns frame A to the new axis and recomputes frame B from the bodies'
// current poses, so the present pose becomes the reference. The axis is checked before the library
// constraint is, so a bad one is logged even on an empty wrapper.
void Physics3DHingeConstraint::setAxis(const Vec3& axisInA)
{
    if (!usableAxis(axisInA, "Physics3DHingeConstraint::setAxis"))
        return;
    // A named variable is needed because Bullet's setAxis takes a non-const reference, which a
    // temporary cannot bind to.
    btVector3 axis = toBulletVector(axisInA);
    VEVED_DO(btHingeConstraint, setAxis(axis));
}
void Physics3DHingeConstraint::setUseFrameOffset(bool frameOffsetOnOff)
{
    VEVED_DO(btHingeConstraint, setUseFrameOffset(frameOffsetOnOff));
}
bool Physics3DHingeConstraint::getUseFrameOffset() const
{
    return VEVED_GET(btHingeConstraint, getUseFrameOffset(), false);
}

// ---- slider ----

Physics3DSliderConstraint* Physics3DSliderConstraint::create(Physics3DRigidBody* rbA, Physics3DRigidBody* rbB,
                                                             const Mat4& frameInA, const Mat4& frameInB,
                                                             bool useLinearReferenceFrameA)
{
    // A slider is made only between two bodies here; there is no form that ties one body to the
    // world.
    if (!usable(rbA) || !usable(rbB))
        return nullptr;
    auto* constraint = new Physics3DSliderConstraint();
    // Bullet slides and turns the bodies along the x axis of these frames, so a caller wanting
    // another direction rotates the frames.
    constraint->adopt(new btSliderConstraint(*rbA->getRigidBody(), *rbB->getRigidBody(), toBulletTransform(frameInA),
                                             toBulletTransform(frameInB), useLinearReferenceFrameA),
                      rbA, rbB);
    return finish(constraint, true);
}

void Physics3DSliderConstraint::setFrames(const Mat4& frameA, const Mat4& frameB)
{
    VEVED_DO(btSliderConstraint, setFrames(toBulletTransform(frameA), toBulletTransform(frameB)));
}
Mat4 Physics3DSliderConstraint::getFrameOffsetA() const
{
    return VEVED_GET_MAT(btSliderConstraint, getFrameOffsetA());
}
Mat4 Physics3DSliderConstraint::getFrameOffsetB() const
{
    return VEVED_GET_MAT(btSliderConstraint, getFrameOffsetB());
}
// Bullet returns the position it stored when it last prepared the constraint for solving, so after
// a body is moved by hand the value is old until the next step. The same goes for getAngularPos.
float Physics3DSliderConstraint::getLinearPos() const
{
    return VEVED_GET(btSliderConstraint, getLinearPos(), 0.0f);
}
float Physics3DSliderConstraint::getAngularPos() const
{
    return VEVED_GET(btSliderConstraint, getAngularPos(), 0.0f);
}
bool Physics3DSliderConstraint::getUseLinearReferenceFrameA() const
{
    return VEVED_GET(btSliderConstraint, getUseLinearReferenceFrameA(), false);
}
void Physics3DSliderConstraint::setUseFrameOffset(bool frameOffsetOnOff)
{
    VEVED_DO(btSliderConstraint, setUseFrameOffset(frameOffsetOnOff));
}
bool Physics3DSliderConstraint::getUseFrameOffset() const
{
    return VEVED_GET(btSliderConstraint, getUseFrameOffset(), false);
}
// Only the switch. The motor also needs a target velocity and a maximum force, and Bullet starts
// both at 0, so turning it on alone moves nothing.
void Physics3DSliderConstraint::setPoweredLinMotor(bool onOff)
{
    VEVED_DO(btSliderConstraint, setPoweredLinMotor(onOff));
}
bool Physics3DSliderConstraint::getPoweredLinMotor() const
{
    return VEVED_GET(btSliderConstraint, getPoweredLinMotor(), false);
}
// The angular motor is separate from the linear one, with its own switch, target velocity and
// maximum force.
void Physics3DSliderConstraint::setPoweredAngMotor(bool onOff)
{
    VEVED_DO(btSliderConstraint, setPoweredAngMotor(onOff));
}
bool Physics3DSliderConstraint::getPoweredAngMotor() const
{
    return VEVED_GET(btSliderConstraint, getPoweredAngMotor(), false);
}

// The slider's float accessors of the same names.
#define VEVED_SLIDER_FLOAT(Name)                                       \
    void Physics3DSliderConstraint::set##Name(float value)             \
    {                                                                  \
        VEVED_DO(btSliderConstraint, set##Name(value));                \
    }                                                                  \
    float Physics3DSliderConstraint::get##Name() const                 \
    {                                                                  \
        return VEVED_GET(btSliderConstraint, get##Name(), 0.0f);       \
    }
// Builds the names by pasting: DirLin becomes SoftnessDirLin, RestitutionDirLin and DampingDirLin,
// each with a setter and a getter, so one zone defines six methods.
#define VEVED_SLIDER_ZONE(Zone)                \
    VEVED_SLIDER_FLOAT(Softness##Zone)         \
    VEVED_SLIDER_FLOAT(Restitution##Zone)      \
    VEVED_SLIDER_FLOAT(Damping##Zone)

// Eight single values give 16 methods and six zones give 36. The list has to match the
// declarations in the class, and each pasted name must also exist in btSliderConstraint, since the
// same name is used for the call. For the limits, Bullet treats a lower value above the upper one
// as free movement.
VEVED_SLIDER_FLOAT(LowerLinLimit)
VEVED_SLIDER_FLOAT(UpperLinLimit)
VEVED_SLIDER_FLOAT(LowerAngLimit)
VEVED_SLIDER_FLOAT(UpperAngLimit)
VEVED_SLIDER_FLOAT(TargetLinMotorVelocity)
VEVED_SLIDER_FLOAT(MaxLinMotorForce)
VEVED_SLIDER_FLOAT(TargetAngMotorVelocity)
VEVED_SLIDER_FLOAT(MaxAngMotorForce)
VEVED_SLIDER_ZONE(DirLin)
VEVED_SLIDER_ZONE(DirAng)
VEVED_SLIDER_ZONE(LimLin)
VEVED_SLIDER_ZONE(LimAng)
VEVED_SLIDER_ZONE(OrthoLin)
VEVED_SLIDER_ZONE(OrthoAng)

#undef VEVED_SLIDER_ZONE
#undef VEVED_SLIDER_FLOAT

// ---- cone twist ----

Physics3DConeTwistConstraint* Physics3DConeTwistConstraint::create(Physics3DRigidBody* rbA, const Mat4& frameA)
{
    // The single body is kept as body A, so getBodyB answers null.
    if (!usable(rbA))
        return nullptr;
    auto* constraint = new Physics3DConeTwistConstraint();
    constraint->adopt(new btConeTwistConstraint(*rbA->getRigidBody(), toBulletTransform(frameA)), rbA, nullptr);
    return finish(constraint, true);
}

// Each frame is in its own body's space; Bullet twists about the x axis of the frame and swings
// about the other two.
Physics3DConeTwistConstraint* Physics3DConeTwistConstraint::create(Physics3DRigidBody* rbA, Physics3DRigidBody* rbB,
                                                                   const Mat4& frameA, const Mat4& frameB)
{
    if (!usable(rbA) || !usable(rbB))
        return nullptr;
    auto* constraint = new Physics3DConeTwistConstraint();
    constraint->adopt(new btConeTwistConstraint(*rbA->getRigidBody(), *rbB->getRigidBody(), toBulletTransform(frameA),
                                                toBulletTransform(frameB)),
                      rbA, rbB);
    return finish(constraint, true);
}

void Physics3DConeTwistConstraint::setFrames(const Mat4& frameA, const Mat4& frameB)
{
    VEVED_DO(btConeTwistConstraint, setFrames(toBulletTransform(frameA), toBulletTransform(frameB)));
}
Mat4 Physics3DConeTwistConstraint::getAFrame() const
{
    return VEVED_GET_MAT(btConeTwistConstraint, getAFrame());
}
Mat4 Physics3DConeTwistConstraint::getBFrame() const
{
    return VEVED_GET_MAT(btConeTwistConstraint, getBFrame());
}
Mat4 Physics3DConeTwistConstraint::getFrameOffsetA() const
{
    return VEVED_GET_MAT(btConeTwistConstraint, getFrameOffsetA());
}
Mat4 Physics3DConeTwistConstraint::getFrameOffsetB() const
{
    return VEVED_GET_MAT(btConeTwistConstraint, getFrameOffsetB());
}
// Spans are in radians and measured to either side of the rest pose: a twistSpan of 0.5 allows
// from -0.5 to 0.5.
void Physics3DConeTwistConstraint::setLimit(float swingSpan1, float swingSpan2, float twistSpan, float softness,
                                            float biasFactor, float relaxationFactor)
{
    VEVED_DO(btConeTwistConstraint,
             setLimit(swingSpan1, swingSpan2, twistSpan, softness, biasFactor, relaxationFactor));
}
float Physics3DConeTwistConstraint::getSwingSpan1() const
{
    return VEVED_GET(btConeTwistConstraint, getSwingSpan1(), 0.0f);
}
float Physics3DConeTwistConstraint::getSwingSpan2() const
{
    return VEVED_GET(btConeTwistConstraint, getSwingSpan2(), 0.0f);
}
float Physics3DConeTwistConstraint::getTwistSpan() const
{
    return VEVED_GET(btConeTwistConstraint, getTwistSpan(), 0.0f);
}
// A value stored by Bullet when it last worked out the constraint's angles, not one computed by
// this call.
float Physics3DConeTwistConstraint::getTwistAngle() const
{
    return VEVED_GET(btConeTwistConstraint, getTwistAngle(), 0.0f);
}
void Physics3DConeTwistConstraint::setDamping(float damping)
{
    VEVED_DO(btConeTwistConstraint, setDamping(damping));
}
void Physics3DConeTwistConstraint::enableMotor(bool b)
{
    VEVED_DO(btConeTwistConstraint, enableMotor(b));
}
// Shares its stored maximum with setMaxMotorImpulseNormalized: the later call sets both the value
// and whether Bullet treats it as normalised.
void Physics3DConeTwistConstraint::setMaxMotorImpulse(float maxMotorImpulse)
{
    VEVED_DO(btConeTwistConstraint, setMaxMotorImpulse(maxMotorImpulse));
}
void Physics3DConeTwistConstraint::setMaxMotorImpulseNormalized(float maxMotorImpulse)
{
    VEVED_DO(btConeTwistConstraint, setMaxMotorImpulseNormalized(maxMotorImpulse));
}
// Bullet compares the swing spans with this threshold, and a span below it is handled as locked
// instead of as part of the cone.
void Physics3DConeTwistConstraint::setFixThresh(float fixThresh)
{
    VEVED_DO(btConeTwistConstraint, setFixThresh(fixThresh));
}
float Physics3DConeTwistConstraint::getFixThresh() const
{
    return VEVED_GET(btConeTwistConstraint, getFixThresh(), 0.0f);
}
// Gives a point at distance fLength on the edge of the swing cone, in the constraint's space. The
// swing spans shape the result, which makes it useful for drawing the limit.
Vec3 Physics3DConeTwistConstraint::GetPointForAngle(float fAngleInRadians, float fLength) const
{
    return VEVED_GET_VEC(btConeTwistConstraint, GetPointForAngle(fAngleInRadians, fLength));
}
// Takes Bullet's own quaternion, so nothing is converted. Bullet carries the rotation between the
// bodies into constraint space and continues as in the method below; the motor acts on it only
// after enableMotor(true).
void Physics3DConeTwistConstraint::setMotorTargetRotation(const btQuaternion& q)
{
    VEVED_DO(btConeTwistConstraint, setMotorTarget(q));
}
// For a target already expressed in the constraint's frames. Bullet clamps it to the swing and
// twist limits.
void Physics3DConeTwistConstraint::setMotorTargetRotationInConstraintSpace(const btQuaternion& q)
{
    VEVED_DO(btConeTwistConstraint, setMotorTargetInConstraintSpace(q));
}

// ---- six degrees of freedom ----

Physics3D6DofConstraint* Physics3D6DofConstraint::create(Physics3DRigidBody* rbA, Physics3DRigidBody* rbB,
                                                         const Mat4& frameInA, const Mat4& frameInB,
                                                         bool useLinearReferenceFrameA)
{
    // Both bodies are required in this form; use the overload below to tie one body to the world.
    if (!usable(rbA) || !usable(rbB))
        return nullptr;
    auto* constraint = new Physics3D6DofConstraint();
    constraint->adopt(new btGeneric6DofConstraint(*rbA->getRigidBody(), *rbB->getRigidBody(),
                                                  toBulletTransform(frameInA), toBulletTransform(frameInB),
                                                  useLinearReferenceFrameA),
                      rbA, rbB);
    return finish(constraint, true);
}

// Bullet's one-body constructor puts its fixed body on side A, so the given body is adopted as B
// and getBodyA answers null.
Physics3D6DofConstraint* Physics3D6DofConstraint::create(Physics3DRigidBody* rbB, const Mat4& frameInB,
                                                         bool useLinearReferenceFrameB)
{
    if (!usable(rbB))
        return nullptr;
    auto* constraint = new Physics3D6DofConstraint();
    constraint->adopt(
        new btGeneric6DofConstraint(*rbB->getRigidBody(), toBulletTransform(frameInB), useLinearReferenceFrameB),
        nullptr, rbB);
    return finish(constraint, true);
}

// Each axis is judged on its own against the upper limit: lower below upper is a range, equal
// values lock, lower above upper frees. Lower (-1, 0, 1) with upper (1, 0, -1) lets x move two
// units, locks y and frees z.
void Physics3D6DofConstraint::setLinearLowerLimit(const Vec3& linearLower)
{
    VEVED_DO(btGeneric6DofConstraint, setLinearLowerLimit(toBulletVector(linearLower)));
}
Vec3 Physics3D6DofConstraint::getLinearLowerLimit() const
{
    // Bullet writes its answer through the reference. Starting from zero matters because VEVED_DO
    // leaves the variable alone when there is no library constraint.
    btVector3 value(0, 0, 0);
    VEVED_DO(btGeneric6DofConstraint, getLinearLowerLimit(value));
    return fromBulletVector(value);
}
void Physics3D6DofConstraint::setLinearUpperLimit(const Vec3& linearUpper)
{
    VEVED_DO(btGeneric6DofConstraint, setLinearUpperLimit(toBulletVector(linearUpper)));
}
Vec3 Physics3D6DofConstraint::getLinearUpperLimit() const
{
    btVector3 value(0, 0, 0);
    VEVED_DO(btGeneric6DofConstraint, getLinearUpperLimit(value));
    return fromBulletVector(value);
}
// Radians, with the same rule for each axis as the linear limits.
void Physics3D6DofConstraint::setAngularLowerLimit(const Vec3& angularLower)
{
    VEVED_DO(btGeneric6DofConstraint, setAngularLowerLimit(toBulletVector(angularLower)));
}
Vec3 Physics3D6DofConstraint::getAngularLowerLimit() const
{
    btVector3 value(0, 0, 0);
    VEVED_DO(btGeneric6DofConstraint, getAngularLowerLimit(value));
    return fromBulletVector(value);
}
void Physics3D6DofConstraint::setAngularUpperLimit(const Vec3& angularUpper)
{
    VEVED_DO(btGeneric6DofConstraint, setAngularUpperLimit(toBulletVector(angularUpper)));
}
Vec3 Physics3D6DofConstraint::getAngularUpperLimit() const
{
    btVector3 value(0, 0, 0);
    VEVED_DO(btGeneric6DofConstraint, getAngularUpperLimit(value));
    return fromBulletVector(value);
}
bool Physics3D6DofConstraint::isLimited(int limitIndex) const
{
    // The library indexes its limit arrays unchecked.
    if (limitIndex < 0 || limitIndex > 5)
        return false;
    // Tells whether the axis has a limit set, that is lower not above upper, and not whether the
    // body is pressing against it. Index 4 is the second angular axis.
    return VEVED_GET(btGeneric6DofConstraint, isLimited(limitIndex), false);
}
void Physics3D6DofConstraint::setUseFrameOffset(bool frameOffsetOnOff)
{
    VEVED_DO(btGeneric6DofConstraint, setUseFrameOffset(frameOffsetOnOff));
}
bool Physics3D6DofConstraint::getUseFrameOffset() const
{
    return VEVED_GET(btGeneric6DofConstraint, getUseFrameOffset(), false);
}

#undef VEVED_DO
#undef VEVED_GET
#undef VEVED_GET_MAT
#undef VEVED_GET_VEC

} // namespace veved2d
