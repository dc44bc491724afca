/*
 * Binds physics contacts, their pre-solve and post-solve objects and the contact listeners to Lua.
 * A contact gives a script its two shapes, an event code and contact data; the pre-solve object
 * can be changed or ignored, while the post-solve one can just be read. The three narrower
 * listeners name the general one as their parent and add a create and a hitTest of their own.
 */
#include "scripting/lua-bindings/modules/cc/physics/PhysicsRows.h"

namespace veved2d {

namespace luaphysics {

// Scripts receive the event code as a plain number, so no enum converter is needed for it; the
// cast keeps the enumerator's value.
int eventCode(C* contact)
{
    return static_cast<int>(contact->getEventCode());
}

const Row kContactRows[] = {
    method<C, Member<&C::getShapeA>>("getShapeA"),
    method<C, Member<&C::getShapeB>>("getShapeB"),
    method<C, Func<&eventCode>>("getEventCode"),
    method<C, Member<&C::getContactData>>("getContactData"),
    method<C, Member<&C::getPreContactData>>("getPreContactData"),
};

using Pre = PhysicsContactPreSolve;
// Friction, restitution and surface velocity can be written here, unlike in the post-solve rows
// below, which have the getters alone.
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
// Made from two B objects, but hitTest takes two Sh objects, as it does for the other two narrower
// listeners.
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

// The general listener has create as its one row; hitTest is bound in the three tables that name
// it as parent.
const ClassTable kCc_EventListenerPhysicsContact = classTable<EL>("cc.EventListenerCustom", kListenerRows);
const ClassTable kCc_EventListenerPhysicsContactWithGroup = classTable<ELG>("cc.EventListenerPhysicsContact", kListenerGroupRows);
const ClassTable kCc_PhysicsContactPreSolve = classTable<Pre>("", kPreSolveRows);
const ClassTable kCc_PhysicsContact = classTable<C>("cc.EventCustom", kContactRows);
const ClassTable kCc_EventListenerPhysicsContactWithBodies = classTable<ELB>("cc.EventListenerPhysicsContact", kListenerBodiesRows);
const ClassTable kCc_PhysicsContactPostSolve = classTable<Post>("", kPostSolveRows);
const ClassTable kCc_EventListenerPhysicsContactWithShapes = classTable<ELS>("cc.EventListenerPhysicsContact", kListenerShapesRows);

} // namespace luaphysics

} // namespace veved2d
