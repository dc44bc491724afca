/*
 * Binds the physics world to Lua: gravity, stepping, adding and removing objects and constraints,
 * collision checks and debug drawing. Object, constraint and renderer arguments arrive as bound
 * Lua objects, so their classes must be known to the binder too. A C++ default argument is not
 * part of a member pointer's type, so addPhysics3DConstraint restates its optional flag's default,
 * true, in the row.
 */
#include "scripting/lua-bindings/modules/cc/physics3d/Physics3DRows.h"

namespace veved2d {

namespace luaphysics3d {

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

// Linked to the module's class list through the extern declaration in the shared header, so a
// rename has to be made there as well.
const ClassTable kCc_Physics3DWorld = classTable<W>("cc.Ref", kWorldRows);

} // namespace luaphysics3d

} // namespace veved2d
