/*
 * Binds the 2D physics shapes to Lua as constant tables. A row pairs a Lua name with a member or
 * static function of the engine class and with the types its arguments are read as; a table then
 * ties a row array to its C++ class and to the Lua name of its parent. Calls common to the shapes
 * are listed once, for cc.PhysicsShape, and the other tables add what is their own. The row arrays
 * stay local to this file, while the tables are visible through the shared header.
 */
#include "scripting/lua-bindings/modules/cc/physics/PhysicsRows.h"

namespace veved2d {

namespace luaphysics {

// The types after a member are the arguments read from Lua, in order: containsPoint takes one
// Vec2, the getters take nothing. A bare &Sh::name works only while the engine has a single
// function of that name; an overloaded one needs the overload cast seen in the world's removeBody
// row. There is no create here, since creation belongs to the concrete shapes below.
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
// A function row wraps a static member and is called on the class; a method row needs an object.
// With one argument, create fills in the default shape material and a zero offset.
const Row kShapeCircleRows[] = {
    function<SC, Static<&SC::create, Float, ShapeMaterial, ZeroOffset>>("create"),
    function<SC, Static<&SC::calculateArea, Float>>("calculateArea"),
    function<SC, Static<&SC::calculateMoment, Float, Float, ZeroOffset>>("calculateMoment"),
    method<SC, Member<&SC::getRadius>>("getRadius"),
};

using SB = PhysicsShapeBox;
// Optional arguments go by position, so Lua has to give the material and the offset before it can
// give the last number, which is 0 otherwise.
const Row kShapeBoxRows[] = {
    function<SB, Static<&SB::create, SizeT, ShapeMaterial, ZeroOffset, Opt<Float, 0>>>("create"),
    method<SB, Member<&SB::getSize>>("getSize"),
};

using SEB = PhysicsShapeEdgeBox;
// The number comes before the offset here, the reverse of the box's create. A Lua call moved from
// one class to the other has to swap its third and fourth arguments.
const Row kShapeEdgeBoxRows[] = {
    function<SEB, Static<&SEB::create, SizeT, ShapeMaterial, Opt<Float, 0>, ZeroOffset>>("create"),
};

using SES = PhysicsShapeEdgeSegment;
// Only the two points are required; a call with just those runs with the default shape material
// and 1.0.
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
// Listed again here and for the edge chain, because neither has PhysicsShapePolygon as its parent.
const Row kShapeEdgePolygonRows[] = {
    method<SEP, Member<&SEP::getPointsCount>>("getPointsCount"),
};

using SECh = PhysicsShapeEdgeChain;
const Row kShapeEdgeChainRows[] = {
    method<SECh, Member<&SECh::getPointsCount>>("getPointsCount"),
};

// A parent is given by its Lua name, so the compiler does not notice a misspelt one. The longest
// chains have four links, such as cc.PhysicsShapeBox, cc.PhysicsShapePolygon, cc.PhysicsShape,
// cc.Ref.
const ClassTable kCc_PhysicsShape = classTable<Sh>("cc.Ref", kShapeRows);
const ClassTable kCc_PhysicsShapePolygon = classTable<SP>("cc.PhysicsShape", kShapePolygonRows);
const ClassTable kCc_PhysicsShapeBox = classTable<SB>("cc.PhysicsShapePolygon", kShapeBoxRows);
const ClassTable kCc_PhysicsShapeCircle = classTable<SC>("cc.PhysicsShape", kShapeCircleRows);
const ClassTable kCc_PhysicsShapeEdgePolygon = classTable<SEP>("cc.PhysicsShape", kShapeEdgePolygonRows);
const ClassTable kCc_PhysicsShapeEdgeChain = classTable<SECh>("cc.PhysicsShape", kShapeEdgeChainRows);
const ClassTable kCc_PhysicsShapeEdgeSegment = classTable<SES>("cc.PhysicsShape", kShapeEdgeSegmentRows);
const ClassTable kCc_PhysicsShapeEdgeBox = classTable<SEB>("cc.PhysicsShapeEdgePolygon", kShapeEdgeBoxRows);

} // namespace luaphysics

} // namespace veved2d
