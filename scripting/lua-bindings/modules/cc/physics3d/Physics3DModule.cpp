// The 3D physics module's registration. The classes' rows are in the files
// named after their engine files; all are reference counted.

#include "scripting/lua-bindings/modules/cc/physics3d/Physics3DModule.h"

#include "scripting/lua-bindings/modules/cc/physics3d/Physics3DRows.h"

namespace veved2d {

namespace luaphysics3d {

// ---- the module, in registration order ----

const ClassTable* const kClasses[] = {
    &kCc_Physics3DConstraint,
    &kCc_Physics3D6DofConstraint,
    &kCc_Physics3DObject,
    &kCc_Physics3DRigidBody,
    &kCc_Physics3DWorld,
    &kCc_Physics3DSliderConstraint,
    &kCc_Physics3DComponent,
    &kCc_Physics3DConeTwistConstraint,
    &kCc_Physics3DPointToPointConstraint,
    &kCc_PhysicsSprite3D,
    &kCc_Physics3DHingeConstraint,
    &kCc_Physics3DShape,
};
constexpr size_t kClassCount = sizeof(kClasses) / sizeof(kClasses[0]);
static_assert(kClassCount == 12, "the physics3d module has 12 classes");
} // namespace luaphysics3d

const binder::ModuleTable kPhysics3DModule = {"cc", "lua_veved2er_physics3d_", luaphysics3d::kClasses,
                                              luaphysics3d::kClassCount};

int lua_register_all_physics3d(lua_State* L)
{
    return binder::registerModule(L, kPhysics3DModule);
}

} // namespace veved2d
