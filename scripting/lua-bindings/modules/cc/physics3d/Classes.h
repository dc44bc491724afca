/*
 * Ties each 3D physics class to the name Lua knows it by, so binding code can get from a C++ type
 * to its Lua class. The classes are only declared here, which spares users of the names the
 * engine's physics headers.
 */
#pragma once

// Lua type names of the 3D physics module's classes.

#include "scripting/lua-bindings/binder/Binder.h"

namespace veved2d {
class Physics3DConstraint;
class Physics3D6DofConstraint;
class Physics3DObject;
class Physics3DRigidBody;
class Physics3DWorld;
class Physics3DSliderConstraint;
class Physics3DComponent;
class Physics3DConeTwistConstraint;
class Physics3DPointToPointConstraint;
class PhysicsSprite3D;
class Physics3DHingeConstraint;
class Physics3DShape;
} // namespace veved2d

// These stand outside the namespace, hence the qualified names. The strings have to match the ones
// used as parents in the class tables and as registry keys when functions are added to a class.
VEVED_LUA_CLASS(veved2d::Physics3DConstraint, "cc.Physics3DConstraint")
VEVED_LUA_CLASS(veved2d::Physics3D6DofConstraint, "cc.Physics3D6DofConstraint")
VEVED_LUA_CLASS(veved2d::Physics3DObject, "cc.Physics3DObject")
VEVED_LUA_CLASS(veved2d::Physics3DRigidBody, "cc.Physics3DRigidBody")
VEVED_LUA_CLASS(veved2d::Physics3DWorld, "cc.Physics3DWorld")
VEVED_LUA_CLASS(veved2d::Physics3DSliderConstraint, "cc.Physics3DSliderConstraint")
VEVED_LUA_CLASS(veved2d::Physics3DComponent, "cc.Physics3DComponent")
VEVED_LUA_CLASS(veved2d::Physics3DConeTwistConstraint, "cc.Physics3DConeTwistConstraint")
VEVED_LUA_CLASS(veved2d::Physics3DPointToPointConstraint, "cc.Physics3DPointToPointConstraint")
VEVED_LUA_CLASS(veved2d::PhysicsSprite3D, "cc.PhysicsSprite3D")
VEVED_LUA_CLASS(veved2d::Physics3DHingeConstraint, "cc.Physics3DHingeConstraint")
VEVED_LUA_CLASS(veved2d::Physics3DShape, "cc.Physics3DShape")
