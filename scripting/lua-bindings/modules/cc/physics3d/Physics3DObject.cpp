/*
 * Binds the engine's collision objects and rigid bodies to Lua through two row arrays, each
 * wrapped in a class table that the module's class list refers to. A row pairs a Lua method name
 * with the engine call behind it and the kinds its arguments convert to. The rigid body table
 * names the object class as its parent, so masks, the world and the world transform are bound
 * once, in the object's rows. Names with no Lua form stay registered: setUserData and init go
 * through never, getRigidBody through noLibraryObject.
 */
#include "scripting/lua-bindings/modules/cc/physics3d/Physics3DRows.h"

namespace veved2d {

namespace luaphysics3d {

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

// Setters and getters bind a plain member pointer, but setAngularFactor and removeConstraint have
// two engine overloads, so overload<...> must spell the signature or the pointer would be
// ambiguous. Both forms of each take one argument, which is why the kind of the value, not the
// count, tells them apart: setAngularFactor(0.5) fits the Float form and a vector fits the Vec3T
// form, while removeConstraint(2) fits the UInt index and a constraint object fits Obj<C>. When an
// engine signature changes, the kinds listed after the member have to change with it, in parameter
// order.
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

// The shared header declares this table extern; without that declaration a const at namespace
// scope would be private to this source file and the module's list could not link to it.
const ClassTable kCc_Physics3DObject = classTable<O>("cc.Ref", kObjectRows);
// The parent is given as text, so it has to stay equal to the name the object class is registered
// under. The module lists the object table ahead of this one.
const ClassTable kCc_Physics3DRigidBody = classTable<RB>("cc.Physics3DObject", kRigidBodyRows);

} // namespace luaphysics3d

} // namespace veved2d
