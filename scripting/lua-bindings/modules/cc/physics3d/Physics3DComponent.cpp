/*
 * Binds the 3D physics component and the physics sprite to Lua. The rows cover the plain calls and
 * a constructor without arguments; the create functions, with their optional arguments, are added
 * to both Lua classes by the hand-written module code after these tables are registered.
 */
#include "scripting/lua-bindings/modules/cc/physics3d/Physics3DRows.h"

namespace veved2d {

namespace luaphysics3d {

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

// ---- physics sprite ----

const Row kSpriteRows[] = {
    method<PS, Member<&PS::getPhysicsObj>>("getPhysicsObj"),
    method<PS, Member<&PS::setSyncFlag, Int>>("setSyncFlag"),
    method<PS, Member<&PS::syncNodeToPhysics>>("syncNodeToPhysics"),
    method<PS, Member<&PS::syncPhysicsToNode>>("syncPhysicsToNode"),
    constructor<PS, New<>>(),
};

// Both parents lie outside the 3D physics classes, so the tables are linked to them by name alone.
const ClassTable kCc_Physics3DComponent = classTable<Co>("cc.Component", kComponentRows);
const ClassTable kCc_PhysicsSprite3D = classTable<PS>("cc.Sprite3D", kSpriteRows);

} // namespace luaphysics3d

} // namespace veved2d
