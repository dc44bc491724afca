/*
 * Declares the ways to register the physics classes with Lua: the whole module into a table on the
 * stack, the whole module into the globals, or one class at a time. A single class list, written
 * as a macro, generates the per-class declarations here and their definitions in the source file.
 * Those definitions look the class up by its name in the module's own class array, so the names in
 * both places have to agree.
 */
#pragma once

// The 2D physics module: 29 classes in the "cc" table.

#include "scripting/lua-bindings/binder/Binder.h"

#include <lua.hpp>

namespace veved2d {

// The extern matters: a const object at namespace scope is otherwise private to its source file,
// and the definition gets its external linkage from this declaration.
extern const binder::ModuleTable kPhysicsModule;

// Class registrars: with the open module table on top. Return 1.
#define VEVED_PHYSICS_REGISTRAR(Class) int lua_register_class_physics_##Class(lua_State* L);
// Applies the macro X to each class name. A name that matches no shortName in the class array
// still compiles, but its registrar then registers nothing and returns 1 all the same. Adding a
// class therefore means changing this list, the array and the asserted count of 29 together. The
// order here does not affect the lookup, which goes by name.
#define VEVED_PHYSICS_CLASSES(X)                                                                                   \
    X(PhysicsBody)                                                                                                 \
    X(PhysicsWorld)                                                                                                \
    X(PhysicsJoint)                                                                                                \
    X(PhysicsJointLimit)                                                                                           \
    X(PhysicsJointFixed)                                                                                           \
    X(EventListenerPhysicsContact)                                                                                 \
    X(EventListenerPhysicsContactWithGroup)                                                                        \
    X(PhysicsShape)                                                                                                \
    X(PhysicsShapePolygon)                                                                                         \
    X(PhysicsShapeBox)                                                                                             \
    X(PhysicsJointMotor)                                                                                           \
    X(PhysicsJointRatchet)                                                                                         \
    X(PhysicsJointDistance)                                                                                        \
    X(PhysicsShapeCircle)                                                                                          \
    X(PhysicsShapeEdgePolygon)                                                                                     \
    X(PhysicsJointPin)                                                                                             \
    X(PhysicsContactPreSolve)                                                                                      \
    X(PhysicsShapeEdgeChain)                                                                                       \
    X(PhysicsShapeEdgeSegment)                                                                                     \
    X(PhysicsJointGear)                                                                                            \
    X(PhysicsContact)                                                                                              \
    X(EventListenerPhysicsContactWithBodies)                                                                       \
    X(PhysicsJointRotarySpring)                                                                                    \
    X(PhysicsContactPostSolve)                                                                                     \
    X(PhysicsJointGroove)                                                                                          \
    X(PhysicsShapeEdgeBox)                                                                                         \
    X(PhysicsJointRotaryLimit)                                                                                     \
    X(PhysicsJointSpring)                                                                                          \
    X(EventListenerPhysicsContactWithShapes)
// Expands to one prototype per class, for example int
// lua_register_class_physics_PhysicsBody(lua_State* L). The semicolon is part of the registrar
// macro because the list puts nothing between its entries. The registrar macro is undefined right
// after, which lets the source file define the same name with a function body; the class list
// stays defined for that second use.
VEVED_PHYSICS_CLASSES(VEVED_PHYSICS_REGISTRAR)
#undef VEVED_PHYSICS_REGISTRAR

// With the table that is to hold the module on top: registers it. Stack
// unchanged. Returns 1.
int lua_register_all_physics(lua_State* L);

// The host's entry: registers into the global table.
int lua_register_physics_generated(lua_State* L);

} // namespace veved2d
