/*
 * Binds the physics joints to Lua: a base array of common calls, then one array per concrete joint
 * with its construct functions, createConstraints and own properties. The concrete tables name
 * cc.PhysicsJoint as their parent, so the common calls are written once. A script builds a joint
 * by passing two B objects to construct, followed by the points or numbers that kind takes.
 * createConstraints is reached through a small accessor struct and a template, which a macro turns
 * into a row for each concrete joint.
 */
#include "scripting/lua-bindings/modules/cc/physics/PhysicsRows.h"

namespace veved2d {

namespace luaphysics {

// createConstraints is the world's step of a joint; scripts may run it too.
struct JointAccess : PhysicsJoint {
    // The member pointer is named through the derived struct because C++ lets a derived class take
    // the address of a protected base member only that way. The pointer's type still belongs to
    // the base, so it can be called on a PhysicsJoint that is not a JointAccess, and no
    // JointAccess object is made. If the function is virtual, a call through the pointer still
    // runs the override of the joint's real class.
    static bool make(PhysicsJoint* joint) { return (joint->*(&JointAccess::createConstraints))(); }
};
// T is the concrete joint, so the function bound in an array takes that array's class as its
// object; the pointer then converts to PhysicsJoint on the way to make. This needs the full class
// definitions, since an incomplete type has no known base.
template <class T>
bool createConstraints(T* joint)
{
    return JointAccess::make(joint);
}

// There is no construct or createConstraints row here; those are in the concrete arrays. The name
// removeFormWorld is spelt this way in both the C++ member and the Lua string, and scripts have to
// use that spelling.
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

// Expands to a row without its comma, so uses in an array add one. The macro is undefined after
// the last array, which keeps the name from reaching further.
#define VEVED_JOINT_CREATE(T) method<T, Func<&createConstraints<T>>>("createConstraints")

using JD = PhysicsJointDistance;
const Row kJointDistanceRows[] = {
    function<JD, Plain<Static<&JD::construct, Obj<B>, Obj<B>, Vec2T, Vec2T>>>("construct"),
    VEVED_JOINT_CREATE(JD),
    method<JD, Member<&JD::getDistance>>("getDistance"),
    method<JD, Member<&JD::setDistance, Float>>("setDistance"),
};

using JF = PhysicsJointFixed;
// No property rows: after construct, this array offers createConstraints alone, and the rest comes
// from the common calls.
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
// construct takes three points after the two B objects. The Anchr spelling is part of the Lua
// names, here and in the limit and spring joints.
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
// construct takes four arguments or six: the two floats come together, and no form takes just one
// of them. The overload casts are needed to tell the two C++ functions apart.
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
// The second point may be left out, which selects a different C++ construct instead of filling in
// a default.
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
// The same pairing as in kJointLimitRows but without the points: two B objects alone, or the two
// with both floats.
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

const ClassTable kCc_PhysicsJoint = classTable<J>("", kJointRows);
// The concrete tables repeat the parent string by hand; one given another name would lose its link
// to the calls in kJointRows.
const ClassTable kCc_PhysicsJointLimit = classTable<JL>("cc.PhysicsJoint", kJointLimitRows);
const ClassTable kCc_PhysicsJointFixed = classTable<JF>("cc.PhysicsJoint", kJointFixedRows);
const ClassTable kCc_PhysicsJointMotor = classTable<JM>("cc.PhysicsJoint", kJointMotorRows);
const ClassTable kCc_PhysicsJointRatchet = classTable<JRa>("cc.PhysicsJoint", kJointRatchetRows);
const ClassTable kCc_PhysicsJointDistance = classTable<JD>("cc.PhysicsJoint", kJointDistanceRows);
const ClassTable kCc_PhysicsJointPin = classTable<JP>("cc.PhysicsJoint", kJointPinRows);
const ClassTable kCc_PhysicsJointGear = classTable<JGe>("cc.PhysicsJoint", kJointGearRows);
const ClassTable kCc_PhysicsJointRotarySpring = classTable<JRS>("cc.PhysicsJoint", kJointRotarySpringRows);
const ClassTable kCc_PhysicsJointGroove = classTable<JGr>("cc.PhysicsJoint", kJointGrooveRows);
const ClassTable kCc_PhysicsJointRotaryLimit = classTable<JRL>("cc.PhysicsJoint", kJointRotaryLimitRows);
const ClassTable kCc_PhysicsJointSpring = classTable<JS>("cc.PhysicsJoint", kJointSpringRows);

} // namespace luaphysics

} // namespace veved2d
