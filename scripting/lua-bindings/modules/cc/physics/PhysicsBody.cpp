/*
 * Lists the calls scripts can make on cc.PhysicsBody and joins them to the parent name
 * cc.Component. The shared aliases and converters come in through PhysicsRows.h, which the contact
 * and joint bindings include as well. Plain getters and setters map one to one; the rows near the
 * end deal with overloads and with arguments a script may leave out. There is no constructor row,
 * so the way these rows give scripts a new object is through the create functions.
 */
#include "scripting/lua-bindings/modules/cc/physics/PhysicsRows.h"

namespace veved2d {

namespace luaphysics {

// Opt<Bool, true> fills in a missing flag, so removeShape(7) reaches the integer overload as
// removeShape(7, true), while an Sh object picks the pointer overload. create has forms for no,
// one and two floats. The numbers given to expecting follow no single pattern, 1 being the fewest
// arguments for removeShape and 2 the most for create, so set them by hand when overloads change.
// getWorld and getCPBody carry the wrappers Plain and Unpushed, unlike the other getters; keep
// them when editing. createEdgeBox takes its border before the offset, and createEdgeSegment takes
// no offset.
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

// The table stands inside luaphysics, as the contact and joint tables do, while the particle
// tables stand directly in veved2d. An extern declaration for it has to be in the same namespace,
// or it would declare a different variable.
const ClassTable kCc_PhysicsBody = classTable<B>("cc.Component", kBodyRows);

} // namespace luaphysics

} // namespace veved2d
