#pragma once

// What the 3D node classes' rows share: the vertex attribute push, the enum
// and plain-object forms and the class tables.

#include "scripting/lua-bindings/modules/cc/scene3d/Scene3DModule.h"

#include "engine/renderer/shaders/GLProgramState.h"
#include "engine/renderer/materials/Material.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/textures/Texture2D.h"
#include "engine/scene3d/skeleton/Animate3D.h"
#include "engine/scene3d/skeleton/Animation3D.h"
#include "engine/scene3d/skeleton/AttachNode.h"
#include "engine/scene3d/nodes/BillBoard.h"
#include "engine/scene3d/bundle/Bundle3D.h"
#include "engine/scene3d/nodes/Mesh.h"
#include "engine/scene3d/nodes/MeshIndexData.h"
#include "engine/scene3d/skeleton/MeshSkin.h"
#include "engine/scene3d/skeleton/Skeleton3D.h"
#include "engine/scene3d/environment/Skybox.h"
#include "engine/scene3d/nodes/Sprite3D.h"
#include "engine/scene3d/nodes/Sprite3DCache.h"
#include "engine/scene3d/nodes/Sprite3DMaterial.h"
#include "engine/scene3d/environment/Terrain.h"
#include "engine/scene3d/environment/TextureCube.h"
#include "scripting/lua-bindings/modules/cc/scene3d/Classes.h"
#include "scripting/lua-bindings/modules/cc/Classes.h"
#include "scripting/lua-engine/LuaRecordConversions.h"

#include <tolua++.h>

#include <cstring>
#include <string>
#include <typeinfo>

namespace veved2d {

namespace binder {
VEVED_BINDER_PUSH(MeshVertexAttrib, luaconv_push_mesh_vertex_attrib)
} // namespace binder

namespace lua3d {
using namespace binder;

// An enum parameter read as an int.
template <class E>
struct EnumOf {
    using type = int;
    static constexpr int objects = 0;
    static std::string kindName() { return "int (" + binder::detail::typeShortName(typeid(E)) + ")"; }
    static bool read(Call& c, int slot, int, type& v) { return luaconv_to_int32(c.L, slot, &v, ""); }
    static E pass(type& v) { return static_cast<E>(v); }
};

using TexParamsT = TableKind<Texture2D::TexParameters, luaconv_to_tex_params>;
using BMode = EnumOf<BillBoard::Mode>;

// "new" of a plain class the engine may destroy (destroyBundle,
// destroyInstance): Lua-owned, and recorded so that the engine's delete
// cuts the userdata loose and the collector skips it.
template <class T>
struct NewPlain : FormBase<NewPlain<T>> {
    template <class U, class D, class S, size_t... I>
    static int call(lua_State* L, void*, S&, std::index_sequence<I...>)
    {
        luaconv_push_plain<T>(L, LuaClass<T>::name, new T());
        if (lua_isuserdata(L, -1))
            tolua_register_gc(L, lua_gettop(L));
        return 1;
    }
};

// Records without a Lua form: the argument never converts, so these rows
// always raise their invalid-arguments text.
template <class T, class... A>
bool never(T*, A...)
{
    return false;
}

using An = Animation3D;

// The class tables, in registration order.
extern const ClassTable kCc_Sprite3D;
extern const ClassTable kCc_TextureCube;
extern const ClassTable kCc_BillBoard;
extern const ClassTable kCc_Mesh;
extern const ClassTable kCc_Animate3D;
extern const ClassTable kCc_AttachNode;
extern const ClassTable kCc_Animation3D;
extern const ClassTable kCc_Skeleton3D;
extern const ClassTable kCc_Sprite3DMaterial;
extern const ClassTable kCc_Sprite3DCache;
extern const ClassTable kCc_Terrain;
extern const ClassTable kCc_Bundle3D;
extern const ClassTable kCc_Skybox;

} // namespace lua3d
} // namespace veved2d
