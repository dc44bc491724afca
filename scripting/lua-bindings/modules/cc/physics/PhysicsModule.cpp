// The 2D physics module's registration. The classes' rows are in the files
// named after their engine files; worlds, joints and solve objects are plain
// objects (see LuaPlainObjects.h), the rest are reference counted.

#include "scripting/lua-bindings/modules/cc/physics/PhysicsModule.h"

#include "scripting/lua-bindings/modules/cc/physics/PhysicsRows.h"

#include <cstring>

namespace veved2d {

namespace luaphysics {

// ---- the module, in registration order ----

const ClassTable* const kClasses[] = {
    &kCc_PhysicsBody,
    &kCc_PhysicsWorld,
    &kCc_PhysicsJoint,
    &kCc_PhysicsJointLimit,
    &kCc_PhysicsJointFixed,
    &kCc_EventListenerPhysicsContact,
    &kCc_EventListenerPhysicsContactWithGroup,
    &kCc_PhysicsShape,
    &kCc_PhysicsShapePolygon,
    &kCc_PhysicsShapeBox,
    &kCc_PhysicsJointMotor,
    &kCc_PhysicsJointRatchet,
    &kCc_PhysicsJointDistance,
    &kCc_PhysicsShapeCircle,
    &kCc_PhysicsShapeEdgePolygon,
    &kCc_PhysicsJointPin,
    &kCc_PhysicsContactPreSolve,
    &kCc_PhysicsShapeEdgeChain,
    &kCc_PhysicsShapeEdgeSegment,
    &kCc_PhysicsJointGear,
    &kCc_PhysicsContact,
    &kCc_EventListenerPhysicsContactWithBodies,
    &kCc_PhysicsJointRotarySpring,
    &kCc_PhysicsContactPostSolve,
    &kCc_PhysicsJointGroove,
    &kCc_PhysicsShapeEdgeBox,
    &kCc_PhysicsJointRotaryLimit,
    &kCc_PhysicsJointSpring,
    &kCc_EventListenerPhysicsContactWithShapes,
};
constexpr size_t kClassCount = sizeof(kClasses) / sizeof(kClasses[0]);
static_assert(kClassCount == 29, "the physics module has 29 classes");

// The registrar of the class of that short name.
int registerNamed(lua_State* L, const char* shortName)
{
    for (const ClassTable* cls : kClasses)
        if (std::strcmp(cls->shortName, shortName) == 0)
            return registerClass(L, kPhysicsModule, *cls);
    return 1;
}
} // namespace luaphysics

const binder::ModuleTable kPhysicsModule = {"cc", "lua_veved2er_physics_", luaphysics::kClasses, luaphysics::kClassCount};

#define VEVED_PHYSICS_REGISTRAR(Class)                                                                             \
    int lua_register_class_physics_##Class(lua_State* L) { return luaphysics::registerNamed(L, #Class); }
VEVED_PHYSICS_CLASSES(VEVED_PHYSICS_REGISTRAR)
#undef VEVED_PHYSICS_REGISTRAR

int lua_register_all_physics(lua_State* L)
{
    return binder::registerModule(L, kPhysicsModule);
}

int lua_register_physics_generated(lua_State* L)
{
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    lua_register_all_physics(L);
    lua_pop(L, 1);
    return 1;
}

} // namespace veved2d
