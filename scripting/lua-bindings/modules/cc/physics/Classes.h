/*
 * Gives each physics class declared here its Lua type name, so that binding code can go from a C++
 * type to the name scripts know. The classes are declared without being defined, which is enough
 * to name them in the macro lines and spares this header the engine's own physics headers. The
 * macro lines repeat the declarations one for one and in the same order, so a new class needs an
 * entry in both lists.
 */
#pragma once

// Lua type names of the physics module's classes, in registration order.

#include "scripting/lua-bindings/binder/Binder.h"

namespace veved2d {
class PhysicsBody;
class PhysicsWorld;
// Comes before the concrete joints, whose class tables give cc.PhysicsJoint as their parent name.
class PhysicsJoint;
class PhysicsJointLimit;
class PhysicsJointFixed;
// Comes before the group, bodies and shapes listeners, whose tables name
// cc.EventListenerPhysicsContact as their parent.
class EventListenerPhysicsContact;
class EventListenerPhysicsContactWithGroup;
class PhysicsShape;
class PhysicsShapePolygon;
class PhysicsShapeBox;
class PhysicsJointMotor;
class PhysicsJointRatchet;
class PhysicsJointDistance;
class PhysicsShapeCircle;
class PhysicsShapeEdgePolygon;
class PhysicsJointPin;
class PhysicsContactPreSolve;
class PhysicsShapeEdgeChain;
class PhysicsShapeEdgeSegment;
class PhysicsJointGear;
class PhysicsContact;
class EventListenerPhysicsContactWithBodies;
class PhysicsJointRotarySpring;
class PhysicsContactPostSolve;
class PhysicsJointGroove;
class PhysicsShapeEdgeBox;
class PhysicsJointRotaryLimit;
class PhysicsJointSpring;
class EventListenerPhysicsContactWithShapes;
} // namespace veved2d

// The macros are used after the namespace is closed, so the class names carry veved2d:: in full.
// Keep a quoted name the same, letter for letter, as the string other tables give as a parent:
// cc.PhysicsJoint here is the text passed to classTable for PhysicsJointPin.
VEVED_LUA_CLASS(veved2d::PhysicsBody, "cc.PhysicsBody")
VEVED_LUA_CLASS(veved2d::PhysicsWorld, "cc.PhysicsWorld")
VEVED_LUA_CLASS(veved2d::PhysicsJoint, "cc.PhysicsJoint")
VEVED_LUA_CLASS(veved2d::PhysicsJointLimit, "cc.PhysicsJointLimit")
VEVED_LUA_CLASS(veved2d::PhysicsJointFixed, "cc.PhysicsJointFixed")
VEVED_LUA_CLASS(veved2d::EventListenerPhysicsContact, "cc.EventListenerPhysicsContact")
VEVED_LUA_CLASS(veved2d::EventListenerPhysicsContactWithGroup, "cc.EventListenerPhysicsContactWithGroup")
VEVED_LUA_CLASS(veved2d::PhysicsShape, "cc.PhysicsShape")
VEVED_LUA_CLASS(veved2d::PhysicsShapePolygon, "cc.PhysicsShapePolygon")
VEVED_LUA_CLASS(veved2d::PhysicsShapeBox, "cc.PhysicsShapeBox")
VEVED_LUA_CLASS(veved2d::PhysicsJointMotor, "cc.PhysicsJointMotor")
VEVED_LUA_CLASS(veved2d::PhysicsJointRatchet, "cc.PhysicsJointRatchet")
VEVED_LUA_CLASS(veved2d::PhysicsJointDistance, "cc.PhysicsJointDistance")
VEVED_LUA_CLASS(veved2d::PhysicsShapeCircle, "cc.PhysicsShapeCircle")
VEVED_LUA_CLASS(veved2d::PhysicsShapeEdgePolygon, "cc.PhysicsShapeEdgePolygon")
VEVED_LUA_CLASS(veved2d::PhysicsJointPin, "cc.PhysicsJointPin")
VEVED_LUA_CLASS(veved2d::PhysicsContactPreSolve, "cc.PhysicsContactPreSolve")
VEVED_LUA_CLASS(veved2d::PhysicsShapeEdgeChain, "cc.PhysicsShapeEdgeChain")
VEVED_LUA_CLASS(veved2d::PhysicsShapeEdgeSegment, "cc.PhysicsShapeEdgeSegment")
VEVED_LUA_CLASS(veved2d::PhysicsJointGear, "cc.PhysicsJointGear")
VEVED_LUA_CLASS(veved2d::PhysicsContact, "cc.PhysicsContact")
VEVED_LUA_CLASS(veved2d::EventListenerPhysicsContactWithBodies, "cc.EventListenerPhysicsContactWithBodies")
VEVED_LUA_CLASS(veved2d::PhysicsJointRotarySpring, "cc.PhysicsJointRotarySpring")
VEVED_LUA_CLASS(veved2d::PhysicsContactPostSolve, "cc.PhysicsContactPostSolve")
VEVED_LUA_CLASS(veved2d::PhysicsJointGroove, "cc.PhysicsJointGroove")
VEVED_LUA_CLASS(veved2d::PhysicsShapeEdgeBox, "cc.PhysicsShapeEdgeBox")
VEVED_LUA_CLASS(veved2d::PhysicsJointRotaryLimit, "cc.PhysicsJointRotaryLimit")
VEVED_LUA_CLASS(veved2d::PhysicsJointSpring, "cc.PhysicsJointSpring")
VEVED_LUA_CLASS(veved2d::EventListenerPhysicsContactWithShapes, "cc.EventListenerPhysicsContactWithShapes")
