// The 3D physics classes: objects and rigid bodies, the world, shapes, the
// component and the physics sprite, and the five constraint kinds. All are
// reference counted.

#include "scripting/lua-bindings/modules/cc/physics3d/Physics3DModule.h"

#include "engine/physics/physics3d/Physics3DComponent.h"
#include "engine/physics/physics3d/Physics3DConstraint.h"
#include "engine/physics/physics3d/Physics3DObject.h"
#include "engine/physics/physics3d/Physics3DShape.h"
#include "engine/physics/physics3d/Physics3DWorld.h"
#include "engine/renderer/Renderer.h"
#include "scripting/lua-bindings/modules/cc/scene3d/Classes.h"
#include "scripting/lua-bindings/modules/cc/Classes.h"
#include "scripting/lua-bindings/modules/cc/physics3d/Classes.h"

#include <cstring>
#include <string>

namespace veved2d {

namespace luaphysics3d {
using namespace binder;
using C = Physics3DConstraint;
using Dof = Physics3D6DofConstraint;
using O = Physics3DObject;
using RB = Physics3DRigidBody;
using W = Physics3DWorld;
using SL = Physics3DSliderConstraint;
using Co = Physics3DComponent;
using CT = Physics3DConeTwistConstraint;
using P2P = Physics3DPointToPointConstraint;
using PS = PhysicsSprite3D;
using H = Physics3DHingeConstraint;
using Sh = Physics3DShape;

constexpr Row withText(Row r, LuaErrorText text)
{
    r.countText = text;
    return r;
}

double one()
{
    return 1.0;
}
double point3()
{
    return 0.3;
}
double point9()
{
    return 0.9;
}

// Records without a Lua form: the argument never converts, so these rows
// always raise their invalid-arguments text.
template <class T, class... A>
bool never(T*, A...)
{
    return false;
}

// The physics library's own objects have no Lua class: nil.
template <class T>
Ref* noLibraryObject(T*)
{
    return nullptr;
}

// The point array of a convex hull: no Lua class holds points, so only nil
// converts, and the engine then sees a null array.
struct NoPoints {
    using type = int;
    static constexpr int objects = 0;
    static std::string kindName() { return "nil"; }
    static bool read(Call& c, int slot, int, type&) { return lua_isnil(c.L, slot); }
    static const Vec3* pass(type&) { return nullptr; }
};

// Hinge forms whose trailing flag Lua does not give.
H* hingeFrame(RB* a, const Mat4& fa)
{
    return H::create(a, fa, false);
}
H* hingeAxis(RB* a, const Vec3& p, const Vec3& ax)
{
    return H::create(a, p, ax, false);
}
H* hingeFrames(RB* a, RB* b, const Mat4& fa, const Mat4& fb)
{
    return H::create(a, b, fa, fb, false);
}
H* hingeAxes(RB* a, RB* b, const Vec3& pa, const Vec3& pb, const Vec3& aa, const Vec3& ab)
{
    return H::create(a, b, pa, pb, aa, ab, false);
}

// ---- constraints ----

const Row kConstraintRows[] = {
    method<C, Member<&C::setEnabled, Bool>>("setEnabled"),
    method<C, Member<&C::setBreakingImpulse, Float>>("setBreakingImpulse"),
    method<C, Member<&C::setOverrideNumSolverIterations, Int>>("setOverrideNumSolverIterations"),
    method<C, Member<&C::getBreakingImpulse>>("getBreakingImpulse"),
    method<C, Member<&C::getOverrideNumSolverIterations>>("getOverrideNumSolverIterations"),
    method<C, Member<&C::getConstraintType>>("getConstraintType"),
    method<C, Member<&C::isEnabled>>("isEnabled"),
    method<C, Member<&C::getBodyA>>("getBodyA"),
    method<C, Member<&C::getBodyB>>("getBodyB"),
    method<C, Func<&noLibraryObject<C>>>("getbtContraint"),
    method<C, Unpushed<Member<&C::getUserData>>>("getUserData"),
    method<C, Func<&never<C, void*>, VoidPtr>>("setUserData"),
};

const Row kDofRows[] = {
    method<Dof, Member<&Dof::setLinearLowerLimit, Vec3T>>("setLinearLowerLimit"),
    method<Dof, Member<&Dof::setLinearUpperLimit, Vec3T>>("setLinearUpperLimit"),
    method<Dof, Member<&Dof::setAngularLowerLimit, Vec3T>>("setAngularLowerLimit"),
    method<Dof, Member<&Dof::setAngularUpperLimit, Vec3T>>("setAngularUpperLimit"),
    method<Dof, Member<&Dof::getLinearLowerLimit>>("getLinearLowerLimit"),
    method<Dof, Member<&Dof::getLinearUpperLimit>>("getLinearUpperLimit"),
    method<Dof, Member<&Dof::getAngularLowerLimit>>("getAngularLowerLimit"),
    method<Dof, Member<&Dof::getAngularUpperLimit>>("getAngularUpperLimit"),
    method<Dof, Member<&Dof::setUseFrameOffset, Bool>>("setUseFrameOffset"),
    method<Dof, Member<&Dof::getUseFrameOffset>>("getUseFrameOffset"),
    method<Dof, Member<&Dof::isLimited, Int>>("isLimited"),
    withText(function<Dof, Static<overload<Dof*(RB*, const Mat4&, bool)>(&Dof::create), Obj<RB>, Mat4T, Bool>,
                      Static<overload<Dof*(RB*, RB*, const Mat4&, const Mat4&, bool)>(&Dof::create), Obj<RB>,
                             Obj<RB>, Mat4T, Mat4T, Bool>>("create")
                 .expecting(5),
             LuaErrorText::CountOverloaded),
    constructor<Dof, New<>>(),
};

// ---- objects and rigid bodies ----

const Row kObjectRows[] = {
    method<O, Member<&O::getObjType>>("getObjType"),
    method<O, Member<&O::getMask>>("getMask"),
    method<O, Member<&O::setMask, UInt>>("setMask"),
    method<O, Member<&O::setPhysicsWorld, Obj<W>>>("setPhysicsWorld"),
    method<O, Member<&O::getPhysicsWorld>>("getPhysicsWorld"),
    method<O, Member<&O::getWorldTransform>>("getWorldTransform"),
    method<O, Member<&O::needCollisionCallback>>("needCollisionCallback"),
    method<O, Unpushed<Member<&O::getUserData>>>("getUserData"),
    method<O, Func<&never<O, void*>, VoidPtr>>("setUserData"),
    method<O, Unpushed<Member<&O::getCollisionCallback>>>("getCollisionCallback"),
};

const Row kRigidBodyRows[] = {
    method<RB, Member<&RB::setGravity, Vec3T>>("setGravity"),
    method<RB, Member<&RB::setLinearFactor, Vec3T>>("setLinearFactor"),
    method<RB, Member<&RB::setLinearVelocity, Vec3T>>("setLinearVelocity"),
    method<RB, Member<&RB::setAngularVelocity, Vec3T>>("setAngularVelocity"),
    method<RB, Member<&RB::setInvInertiaDiagLocal, Vec3T>>("setInvInertiaDiagLocal"),
    method<RB, Member<&RB::applyCentralForce, Vec3T>>("applyCentralForce"),
    method<RB, Member<&RB::applyCentralImpulse, Vec3T>>("applyCentralImpulse"),
    method<RB, Member<&RB::applyTorque, Vec3T>>("applyTorque"),
    method<RB, Member<&RB::applyTorqueImpulse, Vec3T>>("applyTorqueImpulse"),
    method<RB, Member<&RB::applyForce, Vec3T, Vec3T>>("applyForce"),
    method<RB, Member<&RB::applyImpulse, Vec3T, Vec3T>>("applyImpulse"),
    method<RB, Member<&RB::setFriction, Float>>("setFriction"),
    method<RB, Member<&RB::setRollingFriction, Float>>("setRollingFriction"),
    method<RB, Member<&RB::setRestitution, Float>>("setRestitution"),
    method<RB, Member<&RB::setHitFraction, Float>>("setHitFraction"),
    method<RB, Member<&RB::setCcdMotionThreshold, Float>>("setCcdMotionThreshold"),
    method<RB, Member<&RB::setCcdSweptSphereRadius, Float>>("setCcdSweptSphereRadius"),
    method<RB, Member<&RB::applyDamping, Float>>("applyDamping"),
    method<RB, Member<&RB::setDamping, Float, Float>>("setDamping"),
    method<RB, Member<&RB::setMassProps, Float, Vec3T>>("setMassProps"),
    method<RB, Member<overload<void(float)>(&RB::setAngularFactor), Float>,
           Member<overload<void(const Vec3&)>(&RB::setAngularFactor), Vec3T>>("setAngularFactor")
        .expecting(1),
    method<RB, Member<&RB::setKinematic, Bool>>("setKinematic"),
    method<RB, Member<&RB::setActive, Bool>>("setActive"),
    method<RB, Member<&RB::setCenterOfMassTransform, Mat4T>>("setCenterOfMassTransform"),
    method<RB, Member<&RB::addConstraint, Obj<C>>>("addConstraint"),
    method<RB, Member<overload<void(unsigned int)>(&RB::removeConstraint), UInt>,
           Member<overload<void(C*)>(&RB::removeConstraint), Obj<C>>>("removeConstraint")
        .expecting(1),
    method<RB, Member<&RB::getConstraint, UInt>>("getConstraint"),
    method<RB, Member<&RB::getFriction>>("getFriction"),
    method<RB, Member<&RB::getRollingFriction>>("getRollingFriction"),
    method<RB, Member<&RB::getRestitution>>("getRestitution"),
    method<RB, Member<&RB::getHitFraction>>("getHitFraction"),
    method<RB, Member<&RB::getCcdMotionThreshold>>("getCcdMotionThreshold"),
    method<RB, Member<&RB::getCcdSweptSphereRadius>>("getCcdSweptSphereRadius"),
    method<RB, Member<&RB::getInvMass>>("getInvMass"),
    method<RB, Member<&RB::getAngularDamping>>("getAngularDamping"),
    method<RB, Member<&RB::getLinearDamping>>("getLinearDamping"),
    method<RB, Member<&RB::getConstraintCount>>("getConstraintCount"),
    method<RB, Member<&RB::getGravity>>("getGravity"),
    method<RB, Member<&RB::getLinearFactor>>("getLinearFactor"),
    method<RB, Member<&RB::getAngularFactor>>("getAngularFactor"),
    method<RB, Member<&RB::getLinearVelocity>>("getLinearVelocity"),
    method<RB, Member<&RB::getAngularVelocity>>("getAngularVelocity"),
    method<RB, Member<&RB::getInvInertiaDiagLocal>>("getInvInertiaDiagLocal"),
    method<RB, Member<&RB::getTotalForce>>("getTotalForce"),
    method<RB, Member<&RB::getTotalTorque>>("getTotalTorque"),
    method<RB, Member<&RB::getCenterOfMassTransform>>("getCenterOfMassTransform"),
    method<RB, Member<&RB::isKinematic>>("isKinematic"),
    method<RB, Func<&noLibraryObject<RB>>>("getRigidBody"),
    method<RB, Func<&never<RB, void*>, VoidPtr>>("init"),
    constructor<RB, New<>>(),
};

// ---- the world ----

const Row kWorldRows[] = {
    method<W, Member<&W::setGravity, Vec3T>>("setGravity"),
    method<W, Member<&W::getGravity>>("getGravity"),
    method<W, Member<&W::stepSimulate, Float>>("stepSimulate"),
    method<W, Member<&W::addPhysics3DObject, Obj<O>>>("addPhysics3DObject"),
    method<W, Member<&W::removePhysics3DObject, Obj<O>>>("removePhysics3DObject"),
    method<W, Member<&W::addPhysics3DConstraint, Obj<C>, Opt<Bool, true>>>("addPhysics3DConstraint"),
    method<W, Member<&W::removePhysics3DConstraint, Obj<C>>>("removePhysics3DConstraint"),
    method<W, Member<&W::removeAllPhysics3DObjects>>("removeAllPhysics3DObjects"),
    method<W, Member<&W::removeAllPhysics3DConstraints>>("removeAllPhysics3DConstraints"),
    method<W, Member<&W::collisionChecking>>("collisionChecking"),
    method<W, Member<&W::setGhostPairCallback>>("setGhostPairCallback"),
    method<W, Member<&W::needCollisionChecking>>("needCollisionChecking"),
    method<W, Member<&W::isDebugDrawEnabled>>("isDebugDrawEnabled"),
    method<W, Member<&W::setDebugDrawEnable, Bool>>("setDebugDrawEnable"),
    method<W, Member<&W::debugDraw, Obj<Renderer>>>("debugDraw"),
    constructor<W, New<>>(),
};

// ---- slider ----

#define VEVED_SLIDER_SET(Name) method<SL, Member<&SL::set##Name, Float>>("set" #Name),
#define VEVED_SLIDER_GET(Name) method<SL, Member<&SL::get##Name>>("get" #Name),
#define VEVED_SLIDER_NUMBERS(X)                                                                                    \
    X(LowerLinLimit)                                                                                               \
    X(UpperLinLimit)                                                                                               \
    X(LowerAngLimit)                                                                                               \
    X(UpperAngLimit)                                                                                               \
    X(SoftnessDirLin)                                                                                              \
    X(RestitutionDirLin)                                                                                           \
    X(DampingDirLin)                                                                                               \
    X(SoftnessDirAng)                                                                                              \
    X(RestitutionDirAng)                                                                                           \
    X(DampingDirAng)                                                                                               \
    X(SoftnessLimLin)                                                                                              \
    X(RestitutionLimLin)                                                                                           \
    X(DampingLimLin)                                                                                               \
    X(SoftnessLimAng)                                                                                              \
    X(RestitutionLimAng)                                                                                           \
    X(DampingLimAng)                                                                                               \
    X(SoftnessOrthoLin)                                                                                            \
    X(RestitutionOrthoLin)                                                                                         \
    X(DampingOrthoLin)                                                                                             \
    X(SoftnessOrthoAng)                                                                                            \
    X(RestitutionOrthoAng)                                                                                         \
    X(DampingOrthoAng)                                                                                             \
    X(TargetLinMotorVelocity)                                                                                      \
    X(MaxLinMotorForce)                                                                                            \
    X(TargetAngMotorVelocity)                                                                                      \
    X(MaxAngMotorForce)

const Row kSliderRows[] = {
    withText(function<SL, Static<&SL::create, Obj<RB>, Obj<RB>, Mat4T, Mat4T, Bool>>("create"),
             LuaErrorText::CountStatic),
    method<SL, Member<&SL::setFrames, Mat4T, Mat4T>>("setFrames"),
    method<SL, Member<&SL::getFrameOffsetA>>("getFrameOffsetA"),
    method<SL, Member<&SL::getFrameOffsetB>>("getFrameOffsetB"),
    method<SL, Member<&SL::setPoweredLinMotor, Bool>>("setPoweredLinMotor"),
    method<SL, Member<&SL::setPoweredAngMotor, Bool>>("setPoweredAngMotor"),
    method<SL, Member<&SL::setUseFrameOffset, Bool>>("setUseFrameOffset"),
    method<SL, Member<&SL::getPoweredLinMotor>>("getPoweredLinMotor"),
    method<SL, Member<&SL::getPoweredAngMotor>>("getPoweredAngMotor"),
    method<SL, Member<&SL::getUseFrameOffset>>("getUseFrameOffset"),
    method<SL, Member<&SL::getUseLinearReferenceFrameA>>("getUseLinearReferenceFrameA"),
    VEVED_SLIDER_NUMBERS(VEVED_SLIDER_SET) VEVED_SLIDER_NUMBERS(VEVED_SLIDER_GET)
    method<SL, Member<&SL::getLinearPos>>("getLinearPos"),
    method<SL, Member<&SL::getAngularPos>>("getAngularPos"),
    constructor<SL, New<>>(),
};
#undef VEVED_SLIDER_NUMBERS
#undef VEVED_SLIDER_GET
#undef VEVED_SLIDER_SET

// ---- component ----

const Row kComponentRows[] = {
    method<Co, Member<&Co::addToPhysicsWorld, Obj<W>>>("addToPhysicsWorld"),
    method<Co, Member<&Co::setPhysics3DObject, Obj<O>>>("setPhysics3DObject"),
    method<Co, Member<&Co::getPhysics3DObject>>("getPhysics3DObject"),
    method<Co, Member<&Co::setSyncFlag, Int>>("setSyncFlag"),
    method<Co, Member<&Co::syncNodeToPhysics>>("syncNodeToPhysics"),
    method<Co, Member<&Co::syncPhysicsToNode>>("syncPhysicsToNode"),
    withText(function<Co, Static<&Co::getPhysics3DComponentName>>("getPhysics3DComponentName"),
             LuaErrorText::CountStatic),
    constructor<Co, New<>>(),
};

// ---- cone twist ----

const Row kConeTwistRows[] = {
    withText(function<CT, Static<overload<CT*(RB*, RB*, const Mat4&, const Mat4&)>(&CT::create), Obj<RB>, Obj<RB>,
                             Mat4T, Mat4T>,
                      Static<overload<CT*(RB*, const Mat4&)>(&CT::create), Obj<RB>, Mat4T>>("create")
                 .expecting(2),
             LuaErrorText::CountOverloaded),
    method<CT, Member<&CT::setLimit, Float, Float, Float, Opt<Float, &one>, Opt<Float, &point3>, Opt<Float, &one>>>(
        "setLimit"),
    method<CT, Member<&CT::setFrames, Mat4T, Mat4T>>("setFrames"),
    method<CT, Member<&CT::getAFrame>>("getAFrame"),
    method<CT, Member<&CT::getBFrame>>("getBFrame"),
    method<CT, Member<&CT::getFrameOffsetA>>("getFrameOffsetA"),
    method<CT, Member<&CT::getFrameOffsetB>>("getFrameOffsetB"),
    method<CT, Member<&CT::setDamping, Float>>("setDamping"),
    method<CT, Member<&CT::setFixThresh, Float>>("setFixThresh"),
    method<CT, Member<&CT::setMaxMotorImpulse, Float>>("setMaxMotorImpulse"),
    method<CT, Member<&CT::setMaxMotorImpulseNormalized, Float>>("setMaxMotorImpulseNormalized"),
    method<CT, Member<&CT::getFixThresh>>("getFixThresh"),
    method<CT, Member<&CT::getSwingSpan1>>("getSwingSpan1"),
    method<CT, Member<&CT::getSwingSpan2>>("getSwingSpan2"),
    method<CT, Member<&CT::getTwistSpan>>("getTwistSpan"),
    method<CT, Member<&CT::getTwistAngle>>("getTwistAngle"),
    method<CT, Member<&CT::enableMotor, Bool>>("enableMotor"),
    method<CT, Member<&CT::GetPointForAngle, Float, Float>>("GetPointForAngle"),
    constructor<CT, New<>>(),
};

// ---- point to point ----

const Row kPointToPointRows[] = {
    withText(function<P2P, Static<overload<P2P*(RB*, RB*, const Vec3&, const Vec3&)>(&P2P::create), Obj<RB>,
                              Obj<RB>, Vec3T, Vec3T>,
                      Static<overload<P2P*(RB*, const Vec3&)>(&P2P::create), Obj<RB>, Vec3T>>("create")
                 .expecting(2),
             LuaErrorText::CountOverloaded),
    withText(method<P2P, Member<overload<bool(RB*, RB*, const Vec3&, const Vec3&)>(&P2P::init), Obj<RB>, Obj<RB>,
                                Vec3T, Vec3T>,
                    Member<overload<bool(RB*, const Vec3&)>(&P2P::init), Obj<RB>, Vec3T>>("init")
                 .expecting(2),
             LuaErrorText::CountMethod),
    method<P2P, Member<&P2P::setPivotPointInA, Vec3T>>("setPivotPointInA"),
    method<P2P, Member<&P2P::setPivotPointInB, Vec3T>>("setPivotPointInB"),
    method<P2P, Member<&P2P::getPivotPointInA>>("getPivotPointInA"),
    method<P2P, Member<&P2P::getPivotPointInB>>("getPivotPointInB"),
    constructor<P2P, New<>>(),
};

// ---- physics sprite ----

const Row kSpriteRows[] = {
    method<PS, Member<&PS::getPhysicsObj>>("getPhysicsObj"),
    method<PS, Member<&PS::setSyncFlag, Int>>("setSyncFlag"),
    method<PS, Member<&PS::syncNodeToPhysics>>("syncNodeToPhysics"),
    method<PS, Member<&PS::syncPhysicsToNode>>("syncPhysicsToNode"),
    constructor<PS, New<>>(),
};

// ---- hinge ----

const Row kHingeRows[] = {
    withText(function<H, Func<&hingeAxis, Obj<RB>, Vec3T, Vec3T>,
                      Static<overload<H*(RB*, const Mat4&, bool)>(&H::create), Obj<RB>, Mat4T, Bool>,
                      Static<overload<H*(RB*, const Vec3&, const Vec3&, bool)>(&H::create), Obj<RB>, Vec3T, Vec3T,
                             Bool>,
                      Func<&hingeFrames, Obj<RB>, Obj<RB>, Mat4T, Mat4T>, Func<&hingeFrame, Obj<RB>, Mat4T>,
                      Func<&hingeAxes, Obj<RB>, Obj<RB>, Vec3T, Vec3T, Vec3T, Vec3T>,
                      Static<overload<H*(RB*, RB*, const Vec3&, const Vec3&, const Vec3&, const Vec3&, bool)>(
                                 &H::create),
                             Obj<RB>, Obj<RB>, Vec3T, Vec3T, Vec3T, Vec3T, Bool>,
                      Static<overload<H*(RB*, RB*, const Mat4&, const Mat4&, bool)>(&H::create), Obj<RB>, Obj<RB>,
                             Mat4T, Mat4T, Bool>>("create")
                 .expecting(4),
             LuaErrorText::CountOverloaded),
    method<H, Member<overload<float()>(&H::getHingeAngle)>,
           Member<overload<float(const Mat4&, const Mat4&)>(&H::getHingeAngle), Mat4T, Mat4T>>("getHingeAngle")
        .expecting(0),
    method<H, Member<&H::setLimit, Float, Float, Opt<Float, &point9>, Opt<Float, &point3>, Opt<Float, &one>>>(
        "setLimit"),
    method<H, Member<&H::setFrames, Mat4T, Mat4T>>("setFrames"),
    method<H, Member<&H::getAFrame>>("getAFrame"),
    method<H, Member<&H::getBFrame>>("getBFrame"),
    method<H, Member<&H::getFrameOffsetA>>("getFrameOffsetA"),
    method<H, Member<&H::getFrameOffsetB>>("getFrameOffsetB"),
    method<H, Member<&H::setAxis, Vec3T>>("setAxis"),
    method<H, Member<&H::enableAngularMotor, Bool, Float, Float>>("enableAngularMotor"),
    method<H, Member<&H::enableMotor, Bool>>("enableMotor"),
    method<H, Member<&H::setAngularOnly, Bool>>("setAngularOnly"),
    method<H, Member<&H::setUseFrameOffset, Bool>>("setUseFrameOffset"),
    method<H, Member<&H::getEnableAngularMotor>>("getEnableAngularMotor"),
    method<H, Member<&H::getAngularOnly>>("getAngularOnly"),
    method<H, Member<&H::getUseFrameOffset>>("getUseFrameOffset"),
    method<H, Member<&H::setMaxMotorImpulse, Float>>("setMaxMotorImpulse"),
    method<H, Member<&H::getMaxMotorImpulse>>("getMaxMotorImpulse"),
    method<H, Member<&H::getLowerLimit>>("getLowerLimit"),
    method<H, Member<&H::getUpperLimit>>("getUpperLimit"),
    method<H, Member<&H::getMotorTargetVelosity>>("getMotorTargetVelosity"),
    constructor<H, New<>>(),
};

// ---- shapes ----

const Row kShapeRows[] = {
    withText(function<Sh, Static<&Sh::createBox, Vec3T>>("createBox"), LuaErrorText::CountStatic),
    withText(function<Sh, Static<&Sh::createSphere, Float>>("createSphere"), LuaErrorText::CountStatic),
    withText(function<Sh, Static<&Sh::createCylinder, Float, Float>>("createCylinder"), LuaErrorText::CountStatic),
    withText(function<Sh, Static<&Sh::createCapsule, Float, Float>>("createCapsule"), LuaErrorText::CountStatic),
    withText(function<Sh, Static<&Sh::createConvexHull, NoPoints, Int>>("createConvexHull"),
             LuaErrorText::CountStatic),
    method<Sh, Member<&Sh::initBox, Vec3T>>("initBox"),
    method<Sh, Member<&Sh::initSphere, Float>>("initSphere"),
    method<Sh, Member<&Sh::initCylinder, Float, Float>>("initCylinder"),
    method<Sh, Member<&Sh::initCapsule, Float, Float>>("initCapsule"),
    method<Sh, Member<&Sh::getShapeType>>("getShapeType"),
    method<Sh, Func<&noLibraryObject<Sh>>>("getbtShape"),
    constructor<Sh, New<>>(),
};

// ---- the module, in registration order ----

const ClassTable kClasses[] = {
    classTable<C>("cc.Ref", kConstraintRows),
    classTable<Dof>("cc.Physics3DConstraint", kDofRows),
    classTable<O>("cc.Ref", kObjectRows),
    classTable<RB>("cc.Physics3DObject", kRigidBodyRows),
    classTable<W>("cc.Ref", kWorldRows),
    classTable<SL>("cc.Physics3DConstraint", kSliderRows),
    classTable<Co>("cc.Component", kComponentRows),
    classTable<CT>("cc.Physics3DConstraint", kConeTwistRows),
    classTable<P2P>("cc.Physics3DConstraint", kPointToPointRows),
    classTable<PS>("cc.Sprite3D", kSpriteRows),
    classTable<H>("cc.Physics3DConstraint", kHingeRows),
    classTable<Sh>("cc.Ref", kShapeRows),
};
constexpr size_t kClassCount = sizeof(kClasses) / sizeof(kClasses[0]);
static_assert(kClassCount == 12, "the physics3d module has 12 classes");

struct ClassList {
    const ClassTable* items[kClassCount];
    constexpr ClassList() : items()
    {
        for (size_t i = 0; i < kClassCount; ++i)
            items[i] = &kClasses[i];
    }
};
const ClassList kClassList;
} // namespace luaphysics3d

const binder::ModuleTable kPhysics3DModule = {"cc", "lua_veved2er_physics3d_", luaphysics3d::kClassList.items,
                                              luaphysics3d::kClassCount};

int lua_register_all_physics3d(lua_State* L)
{
    return binder::registerModule(L, kPhysics3DModule);
}

} // namespace veved2d
