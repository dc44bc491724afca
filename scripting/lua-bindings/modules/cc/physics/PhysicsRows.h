/*
 * Shared by the files that bind 2D physics classes to Lua: they write their rows with these short
 * aliases and optional-argument types, then define the tables declared at the end. The aliases sit
 * inside luaphysics, so the same letters can stand for other classes in another module's
 * namespace. Most defaults are reached by calling a function named in the argument type, not by
 * storing a value there.
 */
#pragma once

// What the physics classes' rows share: the record pushes, the class
// aliases, the default arguments and the class tables.

#include "scripting/lua-bindings/modules/cc/physics/PhysicsModule.h"

#include "engine/physics/physics2d/PhysicsBody.h"
#include "engine/physics/physics2d/PhysicsContact.h"
#include "engine/physics/physics2d/PhysicsJoint.h"
#include "engine/physics/physics2d/PhysicsShape.h"
#include "engine/physics/physics2d/PhysicsWorld.h"
#include "engine/scene2d/nodes/Node.h"
#include "scripting/lua-bindings/modules/cc/Classes.h"
#include "scripting/lua-engine/LuaRecordConversions.h"

namespace veved2d {

namespace binder {
// Names the converter through which a returned PhysicsMaterial reaches Lua, as for a shape's
// getMaterial row.
VEVED_BINDER_PUSH(PhysicsMaterial, luaconv_push_physics_material)
// Nothing for a contact without such data: Lua gets the receiver.
template <>
struct Push<const PhysicsContactData*> {
    // The pointer goes on as it is, null included, so the converter decides what a contact without
    // data pushes.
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

// Opt takes its default as a template argument, where a function's address may stand. It returns a
// copy, so the engine's constant stays as it was.
inline PhysicsMaterial bodyMaterial()
{
    return PHYSICSBODY_MATERIAL_DEFAULT;
}
// Used through ShapeMaterial by the create rows of the circle, the box, the edge box and the edge
// segment.
inline PhysicsMaterial shapeMaterial()
{
    return PHYSICSSHAPE_MATERIAL_DEFAULT;
}
inline Vec2 zero()
{
    return Vec2::ZERO;
}
// Before C++20 a floating-point value cannot be a template argument, hence a function; an integer
// such as the 0 in Opt<Float, 0> can be written directly.
inline double one()
{
    return 1.0;
}
using BodyMaterial = Opt<MaterialT, &bodyMaterial>;
using ShapeMaterial = Opt<MaterialT, &shapeMaterial>;
using ZeroOffset = Opt<Vec2T, &zero>;
using Border1 = Opt<Float, &one>;

// The class tables, in registration order.
extern const ClassTable kCc_PhysicsBody;
// A const at namespace scope is local to its file by default. These extern declarations make the
// definitions visible to the linker, so a file defining a table must include this header.
extern const ClassTable kCc_PhysicsWorld;
extern const ClassTable kCc_PhysicsJoint;
extern const ClassTable kCc_PhysicsJointLimit;
extern const ClassTable kCc_PhysicsJointFixed;
extern const ClassTable kCc_EventListenerPhysicsContact;
extern const ClassTable kCc_EventListenerPhysicsContactWithGroup;
// Among the shapes a parent stands ahead of its children: PhysicsShape, then PhysicsShapePolygon,
// then PhysicsShapeBox.
extern const ClassTable kCc_PhysicsShape;
extern const ClassTable kCc_PhysicsShapePolygon;
extern const ClassTable kCc_PhysicsShapeBox;
extern const ClassTable kCc_PhysicsJointMotor;
extern const ClassTable kCc_PhysicsJointRatchet;
extern const ClassTable kCc_PhysicsJointDistance;
extern const ClassTable kCc_PhysicsShapeCircle;
extern const ClassTable kCc_PhysicsShapeEdgePolygon;
extern const ClassTable kCc_PhysicsJointPin;
extern const ClassTable kCc_PhysicsContactPreSolve;
extern const ClassTable kCc_PhysicsShapeEdgeChain;
extern const ClassTable kCc_PhysicsShapeEdgeSegment;
extern const ClassTable kCc_PhysicsJointGear;
extern const ClassTable kCc_PhysicsContact;
extern const ClassTable kCc_EventListenerPhysicsContactWithBodies;
extern const ClassTable kCc_PhysicsJointRotarySpring;
extern const ClassTable kCc_PhysicsContactPostSolve;
extern const ClassTable kCc_PhysicsJointGroove;
extern const ClassTable kCc_PhysicsShapeEdgeBox;
extern const ClassTable kCc_PhysicsJointRotaryLimit;
extern const ClassTable kCc_PhysicsJointSpring;
extern const ClassTable kCc_EventListenerPhysicsContactWithShapes;

} // namespace luaphysics
} // namespace veved2d
