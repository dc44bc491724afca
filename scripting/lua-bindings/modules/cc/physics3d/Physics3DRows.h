#pragma once

// What the 3D physics classes' rows share: the class aliases, the count
// texts and the rows of what has no Lua form.

#include "scripting/lua-bindings/modules/cc/physics3d/Physics3DModule.h"

#include "engine/physics/physics3d/Physics3DComponent.h"
#include "engine/physics/physics3d/Physics3DConstraint.h"
#include "engine/physics/physics3d/Physics3DObject.h"
#include "engine/physics/physics3d/Physics3DShape.h"
#include "engine/physics/physics3d/Physics3DWorld.h"
#include "engine/renderer/Renderer.h"
#include "scripting/lua-bindings/modules/cc/scene3d/Classes.h"
#include "scripting/lua-bindings/modules/cc/Classes.h"
#include "scripting/lua-bindings/modules/cc/physics3d/Classes.h"

#include <string>

namespace veved2d {

namespace luaphysics3d {
using namespace binder;
using C = Physics3DConstraint;
using Dof = Physics3D6DofConstraint;
using O = Physics3DObject;
using RB = Physics3DRigidBody;
using W = Physics3DWorld;
using SL = Physics3DSliderConstraint;
using Co = Physics3DComponent;
using CT = Physics3DConeTwistConstraint;
using P2P = Physics3DPointToPointConstraint;
using PS = PhysicsSprite3D;
using H = Physics3DHingeConstraint;
using Sh = Physics3DShape;

constexpr Row withText(Row r, LuaErrorText text)
{
    r.countText = text;
    return r;
}

// Records without a Lua form: the argument never converts, so these rows
// always raise their invalid-arguments text.
template <class T, class... A>
bool never(T*, A...)
{
    return false;
}

// The physics library's own objects have no Lua class: nil.
template <class T>
Ref* noLibraryObject(T*)
{
    return nullptr;
}

// The class tables, in registration order.
extern const ClassTable kCc_Physics3DConstraint;
extern const ClassTable kCc_Physics3D6DofConstraint;
extern const ClassTable kCc_Physics3DObject;
extern const ClassTable kCc_Physics3DRigidBody;
extern const ClassTable kCc_Physics3DWorld;
extern const ClassTable kCc_Physics3DSliderConstraint;
extern const ClassTable kCc_Physics3DComponent;
extern const ClassTable kCc_Physics3DConeTwistConstraint;
extern const ClassTable kCc_Physics3DPointToPointConstraint;
extern const ClassTable kCc_PhysicsSprite3D;
extern const ClassTable kCc_Physics3DHingeConstraint;
extern const ClassTable kCc_Physics3DShape;

} // namespace luaphysics3d
} // namespace veved2d
