/*
 * Gives scripts the 3D classes by two routes over the same tables: lua_register_all_3d hands
 * k3DModule to the binder in one go, while a registrar per class finds one table by its short name
 * and registers that alone. The registrars are not written out by hand. One class list is expanded
 * here into declarations and again in Scene3DModule.cpp into definitions, so the two sets match.
 */
#pragma once

// The 3D node module: 13 classes in the "cc" table.

#include "scripting/lua-bindings/binder/Binder.h"

#include <lua.hpp>

namespace veved2d {

// A const at namespace scope is local to its file by default; this declaration, seen before the
// definition in Scene3DModule.cpp, gives it external linkage.
extern const binder::ModuleTable k3DModule;

// Class registrars: with the open module table on top. Return 1.
#define VEVED_3D_REGISTRAR(Class) int lua_register_class_3d_##Class(lua_State* L);
// X(Mesh) yields lua_register_class_3d_Mesh, which looks for a table whose short name is exactly
// "Mesh". A new class also needs its entry in kClasses and a new count in the static_assert there:
// a name without a table still returns 1 but registers nothing.
#define VEVED_3D_CLASSES(X)                                                                                        \
    X(Sprite3D)                                                                                                    \
    X(TextureCube)                                                                                                 \
    X(BillBoard)                                                                                                   \
    X(Mesh)                                                                                                        \
    X(Animate3D)                                                                                                   \
    X(AttachNode)                                                                                                  \
    X(Animation3D)                                                                                                 \
    X(Skeleton3D)                                                                                                  \
    X(Sprite3DMaterial)                                                                                            \
    X(Sprite3DCache)                                                                                               \
    X(Terrain)                                                                                                     \
    X(Bundle3D)                                                                                                    \
    X(Skybox)
// The #undef after this expansion lets Scene3DModule.cpp define the same macro again with a
// function body.
VEVED_3D_CLASSES(VEVED_3D_REGISTRAR)
#undef VEVED_3D_REGISTRAR

// With the table that is to hold the module on top: registers it. Stack
// unchanged. Returns 1.
int lua_register_all_3d(lua_State* L);

} // namespace veved2d
