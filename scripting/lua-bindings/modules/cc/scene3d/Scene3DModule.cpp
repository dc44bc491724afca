// The 3D node classes' registration: sprites and their cache, meshes,
// skeletons, 3D animations, attach nodes, billboards, the model reader,
// built-in materials, terrain, sky boxes and cube textures. Bundle3D and
// Sprite3DCache are plain objects; the rest are reference counted. The rows
// are in the files named after their engine files.

#include "scripting/lua-bindings/modules/cc/scene3d/Scene3DModule.h"

#include "scripting/lua-bindings/modules/cc/scene3d/Scene3DRows.h"

#include <cstring>

namespace veved2d {

namespace lua3d {

// ---- the module, in registration order ----

const ClassTable* const kClasses[] = {
    &kCc_Sprite3D,
    &kCc_TextureCube,
    &kCc_BillBoard,
    &kCc_Mesh,
    &kCc_Animate3D,
    &kCc_AttachNode,
    &kCc_Animation3D,
    &kCc_Skeleton3D,
    &kCc_Sprite3DMaterial,
    &kCc_Sprite3DCache,
    &kCc_Terrain,
    &kCc_Bundle3D,
    &kCc_Skybox,
};
constexpr size_t kClassCount = sizeof(kClasses) / sizeof(kClasses[0]);
static_assert(kClassCount == 13, "the 3d module has 13 classes");

int registerNamed(lua_State* L, const char* shortName)
{
    for (const ClassTable* cls : kClasses)
        if (std::strcmp(cls->shortName, shortName) == 0)
            return registerClass(L, k3DModule, *cls);
    return 1;
}
} // namespace lua3d

const binder::ModuleTable k3DModule = {"cc", "lua_veved2er_3d_", lua3d::kClasses, lua3d::kClassCount};

#define VEVED_3D_REGISTRAR(Class)                                                                                  \
    int lua_register_class_3d_##Class(lua_State* L) { return lua3d::registerNamed(L, #Class); }
VEVED_3D_CLASSES(VEVED_3D_REGISTRAR)
#undef VEVED_3D_REGISTRAR

int lua_register_all_3d(lua_State* L)
{
    return binder::registerModule(L, k3DModule);
}

} // namespace veved2d
