// The 2D physics classes: bodies, shapes, the world, joints, contacts and
// their listeners. Worlds, joints and solve objects are plain objects (see
// LuaPlainObjects.h); the rest are reference counted.

#include "scripting/lua-bindings/modules/cc/physics/PhysicsModule.h"

#include "engine/physics/physics2d/PhysicsBody.h"
#include "engine/physics/physics2d/PhysicsContact.h"
#include "engine/physics/physics2d/PhysicsJoint.h"
#include "engine/physics/physics2d/PhysicsShape.h"
#include "engine/physics/physics2d/PhysicsWorld.h"
#include "engine/scene2d/nodes/Node.h"
#include "scripting/lua-bindings/modules/cc/Classes.h"
#include "scripting/lua-engine/LuaRecordConversions.h"

#include <cstring>
#include <functional>

namespace veved2d {

namespace binder {
VEVED_BINDER_PUSH(PhysicsMaterial, luaconv_push_physics_material)
// Nothing for a contact without such data: Lua gets the receiver.
template <>
struct Push<const PhysicsContactData*> {
    static void push(lua_State* L, const PhysicsContactData* v) { luaconv_push_physics_contact_data(L, v); }
};
} // namespace binder

namespace luaphysics {
using namespace binder;
using B = PhysicsBody;
using W = PhysicsWorld;
using J = PhysicsJoint;
using Sh = PhysicsShape;
using C = PhysicsContact;
using MaterialT = TableKind<PhysicsMaterial, luaconv_to_physics_material>;
using NoCallback = Callback<std::function<void()>>;

PhysicsMaterial bodyMaterial()
{
    return PHYSICSBODY_MATERIAL_DEFAULT;
}
PhysicsMaterial shapeMaterial()
{
    return PHYSICSSHAPE_MATERIAL_DEFAULT;
}
Vec2 zero()
{
    return Vec2::ZERO;
}
double one()
{
    return 1.0;
}
using BodyMaterial = Opt<MaterialT, &bodyMaterial>;
using ShapeMaterial = Opt<MaterialT, &shapeMaterial>;
using ZeroOffset = Opt<Vec2T, &zero>;
using Border1 = Opt<Float, &one>;

// createConstraints is the world's step of a joint; scripts may run it too.
struct JointAccess : PhysicsJoint {
    static bool make(PhysicsJoint* joint) { return (joint->*(&JointAccess::createConstraints))(); }
};
template <class T>
bool createConstraints(T* joint)
{
    return JointAccess::make(joint);
}
int eventCode(C* contact)
{
    return static_cast<int>(contact->getEventCode());
}

// ---- bodies ----

const Row kBodyRows[] = {
    method<B, Member<&B::getAngularDamping>>("getAngularDamping"),
    method<B, Member<&B::getAngularVelocity>>("getAngularVelocity"),
    method<B, Member<&B::getAngularVelocityLimit>>("getAngularVelocityLimit"),
    method<B, Member<&B::getCategoryBitmask>>("getCategoryBitmask"),
    method<B, Member<&B::getCollisionBitmask>>("getCollisionBitmask"),
    method<B, Member<&B::getContactTestBitmask>>("getContactTestBitmask"),
    method<B, Member<&B::getGroup>>("getGroup"),
    method<B, Member<&B::getLinearDamping>>("getLinearDamping"),
    method<B, Member<&B::getMass>>("getMass"),
    method<B, Member<&B::getMoment>>("getMoment"),
    method<B, Member<&B::getRotation>>("getRotation"),
    method<B, Member<&B::getRotationOffset>>("getRotationOffset"),
    method<B, Member<&B::getTag>>("getTag"),
    method<B, Member<&B::getVelocityLimit>>("getVelocityLimit"),
    method<B, Member<&B::isDynamic>>("isDynamic"),
    method<B, Member<&B::isGravityEnabled>>("isGravityEnabled"),
    method<B, Member<&B::isResting>>("isResting"),
    method<B, Member<&B::isRotationEnabled>>("isRotationEnabled"),
    method<B, Member<&B::getPosition>>("getPosition"),
    method<B, Member<&B::getPositionOffset>>("getPositionOffset"),
    method<B, Member<&B::getVelocity>>("getVelocity"),
    method<B, Member<&B::getFirstShape>>("getFirstShape"),
    method<B, Member<&B::getNode>>("getNode"),
    method<B, Plain<Member<&B::getWorld>>>("getWorld"),
    method<B, Member<&B::getShapes>>("getShapes"),
    method<B, Member<&B::removeFromWorld>>("removeFromWorld"),
    method<B, Member<&B::resetForces>>("resetForces"),
    method<B, Unpushed<Member<&B::getCPBody>>>("getCPBody"),
    method<B, Member<&B::addMass, Float>>("addMass"),
    method<B, Member<&B::addMoment, Float>>("addMoment"),
    method<B, Member<&B::applyTorque, Float>>("applyTorque"),
    method<B, Member<&B::setAngularDamping, Float>>("setAngularDamping"),
    method<B, Member<&B::setAngularVelocity, Float>>("setAngularVelocity"),
    method<B, Member<&B::setAngularVelocityLimit, Float>>("setAngularVelocityLimit"),
    method<B, Member<&B::setLinearDamping, Float>>("setLinearDamping"),
    method<B, Member<&B::setMass, Float>>("setMass"),
    method<B, Member<&B::setMoment, Float>>("setMoment"),
    method<B, Member<&B::setRotationOffset, Float>>("setRotationOffset"),
    method<B, Member<&B::setVelocityLimit, Float>>("setVelocityLimit"),
    method<B, Member<&B::setCategoryBitmask, Int>>("setCategoryBitmask"),
    method<B, Member<&B::setCollisionBitmask, Int>>("setCollisionBitmask"),
    method<B, Member<&B::setContactTestBitmask, Int>>("setContactTestBitmask"),
    method<B, Member<&B::setGroup, Int>>("setGroup"),
    method<B, Member<&B::setTag, Int>>("setTag"),
    method<B, Member<&B::setDynamic, Bool>>("setDynamic"),
    method<B, Member<&B::setGravityEnable, Bool>>("setGravityEnable"),
    method<B, Member<&B::setResting, Bool>>("setResting"),
    method<B, Member<&B::setRotationEnable, Bool>>("setRotationEnable"),
    method<B, Member<&B::setPositionOffset, Vec2T>>("setPositionOffset"),
    method<B, Member<&B::setVelocity, Vec2T>>("setVelocity"),
    method<B, Member<&B::getVelocityAtLocalPoint, Vec2T>>("getVelocityAtLocalPoint"),
    method<B, Member<&B::getVelocityAtWorldPoint, Vec2T>>("getVelocityAtWorldPoint"),
    method<B, Member<&B::local2World, Vec2T>>("local2World"),
    method<B, Member<&B::world2Local, Vec2T>>("world2Local"),
    method<B, Member<&B::getShape, Int>>("getShape"),
    method<B, Member<&B::addShape, Obj<Sh>, Opt<Bool, true>>>("addShape"),
    method<B, Member<&B::applyForce, Vec2T, ZeroOffset>>("applyForce"),
    method<B, Member<&B::applyImpulse, Vec2T, ZeroOffset>>("applyImpulse"),
    method<B, Member<&B::removeAllShapes, Opt<Bool, true>>>("removeAllShapes"),
    method<B, Member<overload<void(int, bool)>(&B::removeShape), Int, Opt<Bool, true>>,
           Member<overload<void(Sh*, bool)>(&B::removeShape), Obj<Sh>, Opt<Bool, true>>>("removeShape")
        .expecting(1),
    function<B, Static<overload<B*()>(&B::create)>, Static<overload<B*(float)>(&B::create), Float>,
             Static<overload<B*(float, float)>(&B::create), Float, Float>>("create")
        .expecting(2),
    function<B, Static<&B::createBox, SizeT, BodyMaterial, ZeroOffset>>("createBox"),
    function<B, Static<&B::createCircle, Float, BodyMaterial, ZeroOffset>>("createCircle"),
    function<B, Static<&B::createEdgeBox, SizeT, BodyMaterial, Border1, ZeroOffset>>("createEdgeBox"),
    function<B, Static<&B::createEdgeSegment, Vec2T, Vec2T, BodyMaterial, Border1>>("createEdgeSegment"),
};

// ---- the world ----

const Row kWorldRows[] = {
    method<W, Member<&W::getDebugDrawMask>>("getDebugDrawMask"),
    method<W, Member<&W::getFixedUpdateRate>>("getFixedUpdateRate"),
    method<W, Member<&W::getSpeed>>("getSpeed"),
    method<W, Member<&W::getSubsteps>>("getSubsteps"),
    method<W, Member<&W::getUpdateRate>>("getUpdateRate"),
    method<W, Member<&W::isAutoStep>>("isAutoStep"),
    method<W, Member<&W::getGravity>>("getGravity"),
    method<W, Member<&W::getAllBodies>>("getAllBodies"),
    method<W, Member<&W::getBody, Int>>("getBody"),
    method<W, Member<&W::getShape, Vec2T>>("getShape"),
    method<W, Member<&W::getShapes, Vec2T>>("getShapes"),
    method<W, Member<&W::addJoint, Obj<J>>>("addJoint"),
    method<W, Member<&W::removeAllBodies>>("removeAllBodies"),
    method<W, Member<&W::removeAllJoints, Opt<Bool, true>>>("removeAllJoints"),
    method<W, Member<&W::removeJoint, Obj<J>, Opt<Bool, true>>>("removeJoint"),
    method<W, Member<&W::step, Float>>("step"),
    method<W, Member<overload<void(int)>(&W::removeBody), Int>,
           Member<overload<void(B*)>(&W::removeBody), Obj<B>>>("removeBody")
        .expecting(1),
    method<W, Member<&W::setAutoStep, Bool>>("setAutoStep"),
    method<W, Member<&W::setDebugDrawMask, Int>>("setDebugDrawMask"),
    method<W, Member<&W::setGravity, Vec2T>>("setGravity"),
    method<W, Member<&W::setSubsteps, Int>>("setSubsteps"),
    method<W, Member<&W::setSpeed, Float>>("setSpeed"),
    method<W, Member<&W::setUpdateRate, Int>>("setUpdateRate"),
    method<W, Member<&W::setFixedUpdateRate, Int>>("setFixedUpdateRate"),
    // The argument is counted, never read: the callback is cleared.
    method<W, Member<&W::setPreUpdateCallback, NoCallback>>("setPreUpdateCallback"),
    method<W, Member<&W::setPostUpdateCallback, NoCallback>>("setPostUpdateCallback"),
};

// ---- joints ----

const Row kJointRows[] = {
    method<J, Member<&J::getBodyA>>("getBodyA"),
    method<J, Member<&J::getBodyB>>("getBodyB"),
    method<J, Plain<Member<&J::getWorld>>>("getWorld"),
    method<J, Member<&J::getMaxForce>>("getMaxForce"),
    method<J, Member<&J::getTag>>("getTag"),
    method<J, Member<&J::isCollisionEnabled>>("isCollisionEnabled"),
    method<J, Member<&J::isEnabled>>("isEnabled"),
    method<J, Member<&J::removeFormWorld>>("removeFormWorld"),
    method<J, Member<&J::setCollisionEnable, Bool>>("setCollisionEnable"),
    method<J, Member<&J::setEnable, Bool>>("setEnable"),
    method<J, Member<&J::setMaxForce, Float>>("setMaxForce"),
    method<J, Member<&J::setTag, Int>>("setTag"),
};

#define VEVED_JOINT_CREATE(T) method<T, Func<&createConstraints<T>>>("createConstraints")

using JD = PhysicsJointDistance;
const Row kJointDistanceRows[] = {
    function<JD, Plain<Static<&JD::construct, Obj<B>, Obj<B>, Vec2T, Vec2T>>>("construct"),
    VEVED_JOINT_CREATE(JD),
    method<JD, Member<&JD::getDistance>>("getDistance"),
    method<JD, Member<&JD::setDistance, Float>>("setDistance"),
};

using JF = PhysicsJointFixed;
const Row kJointFixedRows[] = {
    function<JF, Plain<Static<&JF::construct, Obj<B>, Obj<B>, Vec2T>>>("construct"),
    VEVED_JOINT_CREATE(JF),
};

using JGe = PhysicsJointGear;
const Row kJointGearRows[] = {
    function<JGe, Plain<Static<&JGe::construct, Obj<B>, Obj<B>, Float, Float>>>("construct"),
    VEVED_JOINT_CREATE(JGe),
    method<JGe, Member<&JGe::getPhase>>("getPhase"),
    method<JGe, Member<&JGe::getRatio>>("getRatio"),
    method<JGe, Member<&JGe::setPhase, Float>>("setPhase"),
    method<JGe, Member<&JGe::setRatio, Float>>("setRatio"),
};

using JGr = PhysicsJointGroove;
const Row kJointGrooveRows[] = {
    function<JGr, Plain<Static<&JGr::construct, Obj<B>, Obj<B>, Vec2T, Vec2T, Vec2T>>>("construct"),
    VEVED_JOINT_CREATE(JGr),
    method<JGr, Member<&JGr::getGrooveA>>("getGrooveA"),
    method<JGr, Member<&JGr::getGrooveB>>("getGrooveB"),
    method<JGr, Member<&JGr::getAnchr2>>("getAnchr2"),
    method<JGr, Member<&JGr::setGrooveA, Vec2T>>("setGrooveA"),
    method<JGr, Member<&JGr::setGrooveB, Vec2T>>("setGrooveB"),
    method<JGr, Member<&JGr::setAnchr2, Vec2T>>("setAnchr2"),
};

using JL = PhysicsJointLimit;
const Row kJointLimitRows[] = {
    function<JL, Plain<Static<overload<JL*(B*, B*, const Vec2&, const Vec2&)>(&JL::construct), Obj<B>, Obj<B>, Vec2T, Vec2T>>,
             Plain<Static<overload<JL*(B*, B*, const Vec2&, const Vec2&, float, float)>(&JL::construct), Obj<B>,
                          Obj<B>, Vec2T, Vec2T, Float, Float>>>("construct")
        .expecting(4),
    VEVED_JOINT_CREATE(JL),
    method<JL, Member<&JL::getAnchr1>>("getAnchr1"),
    method<JL, Member<&JL::getAnchr2>>("getAnchr2"),
    method<JL, Member<&JL::getMin>>("getMin"),
    method<JL, Member<&JL::getMax>>("getMax"),
    method<JL, Member<&JL::setAnchr1, Vec2T>>("setAnchr1"),
    method<JL, Member<&JL::setAnchr2, Vec2T>>("setAnchr2"),
    method<JL, Member<&JL::setMin, Float>>("setMin"),
    method<JL, Member<&JL::setMax, Float>>("setMax"),
};

using JM = PhysicsJointMotor;
const Row kJointMotorRows[] = {
    function<JM, Plain<Static<&JM::construct, Obj<B>, Obj<B>, Float>>>("construct"),
    VEVED_JOINT_CREATE(JM),
    method<JM, Member<&JM::getRate>>("getRate"),
    method<JM, Member<&JM::setRate, Float>>("setRate"),
};

using JP = PhysicsJointPin;
const Row kJointPinRows[] = {
    function<JP, Plain<Static<overload<JP*(B*, B*, const Vec2&)>(&JP::construct), Obj<B>, Obj<B>, Vec2T>>,
             Plain<Static<overload<JP*(B*, B*, const Vec2&, const Vec2&)>(&JP::construct), Obj<B>, Obj<B>, Vec2T,
                          Vec2T>>>("construct")
        .expecting(3),
    VEVED_JOINT_CREATE(JP),
};

using JRa = PhysicsJointRatchet;
const Row kJointRatchetRows[] = {
    function<JRa, Plain<Static<&JRa::construct, Obj<B>, Obj<B>, Float, Float>>>("construct"),
    VEVED_JOINT_CREATE(JRa),
    method<JRa, Member<&JRa::getAngle>>("getAngle"),
    method<JRa, Member<&JRa::getPhase>>("getPhase"),
    method<JRa, Member<&JRa::getRatchet>>("getRatchet"),
    method<JRa, Member<&JRa::setAngle, Float>>("setAngle"),
    method<JRa, Member<&JRa::setPhase, Float>>("setPhase"),
    method<JRa, Member<&JRa::setRatchet, Float>>("setRatchet"),
};

using JRL = PhysicsJointRotaryLimit;
const Row kJointRotaryLimitRows[] = {
    function<JRL, Plain<Static<overload<JRL*(B*, B*)>(&JRL::construct), Obj<B>, Obj<B>>>,
             Plain<Static<overload<JRL*(B*, B*, float, float)>(&JRL::construct), Obj<B>, Obj<B>, Float, Float>>>(
        "construct")
        .expecting(4),
    VEVED_JOINT_CREATE(JRL),
    method<JRL, Member<&JRL::getMin>>("getMin"),
    method<JRL, Member<&JRL::getMax>>("getMax"),
    method<JRL, Member<&JRL::setMin, Float>>("setMin"),
    method<JRL, Member<&JRL::setMax, Float>>("setMax"),
};

using JRS = PhysicsJointRotarySpring;
const Row kJointRotarySpringRows[] = {
    function<JRS, Plain<Static<&JRS::construct, Obj<B>, Obj<B>, Float, Float>>>("construct"),
    VEVED_JOINT_CREATE(JRS),
    method<JRS, Member<&JRS::getDamping>>("getDamping"),
    method<JRS, Member<&JRS::getRestAngle>>("getRestAngle"),
    method<JRS, Member<&JRS::getStiffness>>("getStiffness"),
    method<JRS, Member<&JRS::setDamping, Float>>("setDamping"),
    method<JRS, Member<&JRS::setRestAngle, Float>>("setRestAngle"),
    method<JRS, Member<&JRS::setStiffness, Float>>("setStiffness"),
};

using JS = PhysicsJointSpring;
const Row kJointSpringRows[] = {
    function<JS, Plain<Static<&JS::construct, Obj<B>, Obj<B>, Vec2T, Vec2T, Float, Float>>>("construct"),
    VEVED_JOINT_CREATE(JS),
    method<JS, Member<&JS::getAnchr1>>("getAnchr1"),
    method<JS, Member<&JS::getAnchr2>>("getAnchr2"),
    method<JS, Member<&JS::getDamping>>("getDamping"),
    method<JS, Member<&JS::getRestLength>>("getRestLength"),
    method<JS, Member<&JS::getStiffness>>("getStiffness"),
    method<JS, Member<&JS::setAnchr1, Vec2T>>("setAnchr1"),
    method<JS, Member<&JS::setAnchr2, Vec2T>>("setAnchr2"),
    method<JS, Member<&JS::setDamping, Float>>("setDamping"),
    method<JS, Member<&JS::setRestLength, Float>>("setRestLength"),
    method<JS, Member<&JS::setStiffness, Float>>("setStiffness"),
};
#undef VEVED_JOINT_CREATE

// ---- shapes ----

const Row kShapeRows[] = {
    method<Sh, Member<&Sh::calculateDefaultMoment>>("calculateDefaultMoment"),
    method<Sh, Member<&Sh::getArea>>("getArea"),
    method<Sh, Member<&Sh::getCategoryBitmask>>("getCategoryBitmask"),
    method<Sh, Member<&Sh::getCollisionBitmask>>("getCollisionBitmask"),
    method<Sh, Member<&Sh::getContactTestBitmask>>("getContactTestBitmask"),
    method<Sh, Member<&Sh::getDensity>>("getDensity"),
    method<Sh, Member<&Sh::getFriction>>("getFriction"),
    method<Sh, Member<&Sh::getGroup>>("getGroup"),
    method<Sh, Member<&Sh::getMass>>("getMass"),
    method<Sh, Member<&Sh::getMoment>>("getMoment"),
    method<Sh, Member<&Sh::getRestitution>>("getRestitution"),
    method<Sh, Member<&Sh::getTag>>("getTag"),
    method<Sh, Member<&Sh::getType>>("getType"),
    method<Sh, Member<&Sh::getBody>>("getBody"),
    method<Sh, Member<&Sh::getCenter>>("getCenter"),
    method<Sh, Member<&Sh::getOffset>>("getOffset"),
    method<Sh, Member<&Sh::getMaterial>>("getMaterial"),
    method<Sh, Member<&Sh::isSensor>>("isSensor"),
    method<Sh, Member<&Sh::containsPoint, Vec2T>>("containsPoint"),
    method<Sh, Member<&Sh::setCategoryBitmask, Int>>("setCategoryBitmask"),
    method<Sh, Member<&Sh::setCollisionBitmask, Int>>("setCollisionBitmask"),
    method<Sh, Member<&Sh::setContactTestBitmask, Int>>("setContactTestBitmask"),
    method<Sh, Member<&Sh::setGroup, Int>>("setGroup"),
    method<Sh, Member<&Sh::setTag, Int>>("setTag"),
    method<Sh, Member<&Sh::setDensity, Float>>("setDensity"),
    method<Sh, Member<&Sh::setFriction, Float>>("setFriction"),
    method<Sh, Member<&Sh::setMass, Float>>("setMass"),
    method<Sh, Member<&Sh::setMoment, Float>>("setMoment"),
    method<Sh, Member<&Sh::setRestitution, Float>>("setRestitution"),
    method<Sh, Member<&Sh::setMaterial, MaterialT>>("setMaterial"),
    method<Sh, Member<&Sh::setSensor, Bool>>("setSensor"),
};

using SC = PhysicsShapeCircle;
const Row kShapeCircleRows[] = {
    function<SC, Static<&SC::create, Float, ShapeMaterial, ZeroOffset>>("create"),
    function<SC, Static<&SC::calculateArea, Float>>("calculateArea"),
    function<SC, Static<&SC::calculateMoment, Float, Float, ZeroOffset>>("calculateMoment"),
    method<SC, Member<&SC::getRadius>>("getRadius"),
};

using SB = PhysicsShapeBox;
const Row kShapeBoxRows[] = {
    function<SB, Static<&SB::create, SizeT, ShapeMaterial, ZeroOffset, Opt<Float, 0>>>("create"),
    method<SB, Member<&SB::getSize>>("getSize"),
};

using SEB = PhysicsShapeEdgeBox;
const Row kShapeEdgeBoxRows[] = {
    function<SEB, Static<&SEB::create, SizeT, ShapeMaterial, Opt<Float, 0>, ZeroOffset>>("create"),
};

using SES = PhysicsShapeEdgeSegment;
const Row kShapeEdgeSegmentRows[] = {
    function<SES, Static<&SES::create, Vec2T, Vec2T, ShapeMaterial, Border1>>("create"),
    method<SES, Member<&SES::getPointA>>("getPointA"),
    method<SES, Member<&SES::getPointB>>("getPointB"),
};

using SP = PhysicsShapePolygon;
const Row kShapePolygonRows[] = {
    method<SP, Member<&SP::getPoint, Int>>("getPoint"),
    method<SP, Member<&SP::getPointsCount>>("getPointsCount"),
};

using SEP = PhysicsShapeEdgePolygon;
const Row kShapeEdgePolygonRows[] = {
    method<SEP, Member<&SEP::getPointsCount>>("getPointsCount"),
};

using SECh = PhysicsShapeEdgeChain;
const Row kShapeEdgeChainRows[] = {
    method<SECh, Member<&SECh::getPointsCount>>("getPointsCount"),
};

// ---- contacts ----

const Row kContactRows[] = {
    method<C, Member<&C::getShapeA>>("getShapeA"),
    method<C, Member<&C::getShapeB>>("getShapeB"),
    method<C, Func<&eventCode>>("getEventCode"),
    method<C, Member<&C::getContactData>>("getContactData"),
    method<C, Member<&C::getPreContactData>>("getPreContactData"),
};

using Pre = PhysicsContactPreSolve;
const Row kPreSolveRows[] = {
    method<Pre, Member<&Pre::getFriction>>("getFriction"),
    method<Pre, Member<&Pre::getRestitution>>("getRestitution"),
    method<Pre, Member<&Pre::getSurfaceVelocity>>("getSurfaceVelocity"),
    method<Pre, Member<&Pre::ignore>>("ignore"),
    method<Pre, Member<&Pre::setFriction, Float>>("setFriction"),
    method<Pre, Member<&Pre::setRestitution, Float>>("setRestitution"),
    method<Pre, Member<&Pre::setSurfaceVelocity, Vec2T>>("setSurfaceVelocity"),
};

using Post = PhysicsContactPostSolve;
const Row kPostSolveRows[] = {
    method<Post, Member<&Post::getFriction>>("getFriction"),
    method<Post, Member<&Post::getRestitution>>("getRestitution"),
    method<Post, Member<&Post::getSurfaceVelocity>>("getSurfaceVelocity"),
};

using EL = EventListenerPhysicsContact;
const Row kListenerRows[] = {
    function<EL, Static<&EL::create>>("create"),
};

using ELB = EventListenerPhysicsContactWithBodies;
const Row kListenerBodiesRows[] = {
    function<ELB, Static<&ELB::create, Obj<B>, Obj<B>>>("create"),
    method<ELB, Member<&ELB::hitTest, Obj<Sh>, Obj<Sh>>>("hitTest"),
};

using ELS = EventListenerPhysicsContactWithShapes;
const Row kListenerShapesRows[] = {
    function<ELS, Static<&ELS::create, Obj<Sh>, Obj<Sh>>>("create"),
    method<ELS, Member<&ELS::hitTest, Obj<Sh>, Obj<Sh>>>("hitTest"),
};

using ELG = EventListenerPhysicsContactWithGroup;
const Row kListenerGroupRows[] = {
    function<ELG, Static<&ELG::create, Int>>("create"),
    method<ELG, Member<&ELG::hitTest, Obj<Sh>, Obj<Sh>>>("hitTest"),
};

// ---- the module, in registration order ----

const ClassTable kClasses[] = {
    classTable<B>("cc.Component", kBodyRows),
    classTable<W>("", kWorldRows),
    classTable<J>("", kJointRows),
    classTable<JL>("cc.PhysicsJoint", kJointLimitRows),
    classTable<JF>("cc.PhysicsJoint", kJointFixedRows),
    classTable<EL>("cc.EventListenerCustom", kListenerRows),
    classTable<ELG>("cc.EventListenerPhysicsContact", kListenerGroupRows),
    classTable<Sh>("cc.Ref", kShapeRows),
    classTable<SP>("cc.PhysicsShape", kShapePolygonRows),
    classTable<SB>("cc.PhysicsShapePolygon", kShapeBoxRows),
    classTable<JM>("cc.PhysicsJoint", kJointMotorRows),
    classTable<JRa>("cc.PhysicsJoint", kJointRatchetRows),
    classTable<JD>("cc.PhysicsJoint", kJointDistanceRows),
    classTable<SC>("cc.PhysicsShape", kShapeCircleRows),
    classTable<SEP>("cc.PhysicsShape", kShapeEdgePolygonRows),
    classTable<JP>("cc.PhysicsJoint", kJointPinRows),
    classTable<Pre>("", kPreSolveRows),
    classTable<SECh>("cc.PhysicsShape", kShapeEdgeChainRows),
    classTable<SES>("cc.PhysicsShape", kShapeEdgeSegmentRows),
    classTable<JGe>("cc.PhysicsJoint", kJointGearRows),
    classTable<C>("cc.EventCustom", kContactRows),
    classTable<ELB>("cc.EventListenerPhysicsContact", kListenerBodiesRows),
    classTable<JRS>("cc.PhysicsJoint", kJointRotarySpringRows),
    classTable<Post>("", kPostSolveRows),
    classTable<JGr>("cc.PhysicsJoint", kJointGrooveRows),
    classTable<SEB>("cc.PhysicsShapeEdgePolygon", kShapeEdgeBoxRows),
    classTable<JRL>("cc.PhysicsJoint", kJointRotaryLimitRows),
    classTable<JS>("cc.PhysicsJoint", kJointSpringRows),
    classTable<ELS>("cc.EventListenerPhysicsContact", kListenerShapesRows),
};
constexpr size_t kClassCount = sizeof(kClasses) / sizeof(kClasses[0]);
static_assert(kClassCount == 29, "the physics module has 29 classes");

struct ClassList {
    const ClassTable* items[kClassCount];
    constexpr ClassList() : items()
    {
        for (size_t i = 0; i < kClassCount; ++i)
            items[i] = &kClasses[i];
    }
};
const ClassList kClassList;

// The registrar of the class of that short name.
int registerNamed(lua_State* L, const char* shortName)
{
    for (const ClassTable& cls : kClasses)
        if (std::strcmp(cls.shortName, shortName) == 0)
            return registerClass(L, kPhysicsModule, cls);
    return 1;
}
} // namespace luaphysics

const binder::ModuleTable kPhysicsModule = {"cc", "lua_veved2er_physics_", luaphysics::kClassList.items,
                                            luaphysics::kClassCount};

#define VEVED_PHYSICS_REGISTRAR(Class)                                                                             \
    int lua_register_class_physics_##Class(lua_State* L) { return luaphysics::registerNamed(L, #Class); }
VEVED_PHYSICS_CLASSES(VEVED_PHYSICS_REGISTRAR)
#undef VEVED_PHYSICS_REGISTRAR

int lua_register_all_physics(lua_State* L)
{
    return binder::registerModule(L, kPhysicsModule);
}

int lua_register_physics_generated(lua_State* L)
{
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    lua_register_all_physics(L);
    lua_pop(L, 1);
    return 1;
}

} // namespace veved2d
