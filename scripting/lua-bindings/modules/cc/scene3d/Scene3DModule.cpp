// The 3D node classes: sprites and their cache, meshes, skeletons, 3D
// animations, attach nodes, billboards, the model reader, built-in
// materials, terrain, sky boxes and cube textures. Bundle3D and
// Sprite3DCache are plain objects; the rest are reference counted.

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

double thirty()
{
    return 30.0;
}

// Records without a Lua form: the argument never converts, so these rows
// always raise their invalid-arguments text.
template <class T, class... A>
bool never(T*, A...)
{
    return false;
}
std::string noName()
{
    return std::string();
}

// ---- Sprite3D ----

using S3 = Sprite3D;
const Row kSprite3DRows[] = {
    method<S3, Member<&S3::setCullFaceEnabled, Bool>>("setCullFaceEnabled"),
    method<S3, Member<overload<void(Texture2D*)>(&S3::setTexture), NeedObj<Texture2D>>,
               Member<overload<void(const std::string&)>(&S3::setTexture), Str>>("setTexture")
            .expecting(1),
    method<S3, Member<&S3::getLightMask>>("getLightMask"),
    method<S3, Member<&S3::getMaterial, Int>>("getMaterial"),
    method<S3, Member<&S3::setCullFace, UInt>>("setCullFace"),
    method<S3, Member<&S3::getMeshes>>("getMeshes"),
    method<S3, Member<&S3::removeAllAttachNode>>("removeAllAttachNode"),
    method<S3, Member<&S3::setMaterial, Obj<Material>, Int>, Member<&S3::setMaterial, Obj<Material>, Opt<Int, -1>>>(
        "setMaterial")
        .expecting(1),
    method<S3, Member<&S3::getMesh>>("getMesh"),
    method<S3, Member<&S3::getMeshCount>>("getMeshCount"),
    method<S3, Member<&S3::getMeshByIndex, Int>>("getMeshByIndex"),
    method<S3, Member<&S3::isForceDepthWrite>>("isForceDepthWrite"),
    method<S3, Member<&S3::getBlendFunc>>("getBlendFunc"),
    method<S3, Member<&S3::setLightMask, UInt>>("setLightMask"),
    method<S3, Member<&S3::getAttachNode, Str>>("getAttachNode"),
    method<S3, Member<&S3::setBlendFunc, BlendFuncT>>("setBlendFunc"),
    method<S3, Member<&S3::setForce2DQueue, Bool>>("setForce2DQueue"),
    method<S3, Member<&S3::genMaterial, Opt<Bool, false>>>("genMaterial"),
    method<S3, Member<&S3::removeAttachNode, Str>>("removeAttachNode"),
    method<S3, Member<&S3::getSkeleton>>("getSkeleton"),
    method<S3, Member<&S3::setForceDepthWrite, Bool>>("setForceDepthWrite"),
    method<S3, Member<&S3::getMeshByName, Str>>("getMeshByName"),
    function<S3, Static<overload<S3*()>(&S3::create)>,
                 Static<overload<S3*(const std::string&)>(&S3::create), Str>,
                 Static<overload<S3*(const std::string&, const std::string&)>(&S3::create), Str, Str>>("create")
            .expecting(2),
};

// ---- TextureCube ----

using TC = TextureCube;
const Row kTextureCubeRows[] = {
    constructor<TC, New<>>(),
    method<TC, Member<&TC::reloadTexture>>("reloadTexture"),
    method<TC, Member<&TC::setTexParameters, TexParamsT>>("setTexParameters"),
    function<TC, Static<&TC::create, Str, Str, Str, Str, Str, Str>>("create"),
};

// ---- BillBoard ----

using BB = BillBoard;
BB* emptyBillBoard()
{
    return BB::create();
}
const Row kBillBoardRows[] = {
    constructor<BB, New<>>(),
    method<BB, Member<&BB::getMode>>("getMode"),
    method<BB, Member<&BB::setMode, BMode>>("setMode"),
    function<BB, Static<&emptyBillBoard>,
                 Static<overload<BB*(const std::string&, BB::Mode)>(&BB::create), Str, Opt<BMode, 0>>,
                 Static<overload<BB*(BB::Mode)>(&BB::create), BMode>,
                 Static<overload<BB*(const std::string&, const Rect&, BB::Mode)>(&BB::create), Str, RectT,
                        Opt<BMode, 0>>>("create")
            .expecting(2),
    function<BB, Static<&BB::createWithTexture, NeedObj<Texture2D>, Opt<BMode, 0>>>("createWithTexture"),
};

// ---- Mesh ----

using M = Mesh;
void drawMesh(M* mesh, Renderer* renderer, float z, const Mat4& transform, unsigned int flags, unsigned int lightMask,
              const Vec4& color, bool forceDepthWrite)
{
    mesh->draw(renderer, z, transform, flags, lightMask, color, forceDepthWrite);
    // Outside a frame what the script queued is drawn at once.
    renderer->renderOutsideFrame();
}
const Row kMeshRows[] = {
    constructor<M, New<>>(),
    method<M, Member<&M::getMaterial>>("getMaterial"),
    method<M, Member<&M::getVertexSizeInBytes>>("getVertexSizeInBytes"),
    method<M, Member<&M::setMaterial, Obj<Material>>>("setMaterial"),
    method<M, Member<&M::getName>>("getName"),
    method<M, Member<&M::getMeshVertexAttribute, Int>>("getMeshVertexAttribute"),
    method<M, Member<&M::calculateAABB>>("calculateAABB"),
    method<M, Func<&drawMesh, NeedObj<Renderer>, Float, Mat4T, UInt, UInt, Vec4T, Bool>>("draw"),
    method<M, Member<&M::getBlendFunc>>("getBlendFunc"),
    method<M, Member<&M::setName, Str>>("setName"),
    method<M, Member<&M::setMeshIndexData, ValuePtr<MeshIndexData>>>("setMeshIndexData"),
    method<M, Member<&M::getMeshVertexAttribCount>>("getMeshVertexAttribCount"),
    method<M, Member<&M::setBlendFunc, BlendFuncT>>("setBlendFunc"),
    method<M, Member<&M::setForce2DQueue, Bool>>("setForce2DQueue"),
    method<M, Member<&M::setSkin, ValuePtr<MeshSkin>>>("setSkin"),
    method<M, Member<&M::isVisible>>("isVisible"),
    method<M, Member<&M::setGLProgramState, NeedObj<GLProgramState>>>("setGLProgramState"),
    method<M, Member<&M::setVisible, Bool>>("setVisible"),
};

// ---- Animate3D ----

using A3 = Animate3D;
using An = Animation3D;
// Negative times leave the class-wide transition time as it is.
void setTransitionTime(float t)
{
    if (t >= 0)
        A3::setTransitionTime(t);
}
int quality(A3* a)
{
    return static_cast<int>(a->getQuality());
}
const Row kAnimate3DRows[] = {
    constructor<A3, New<>>(),
    method<A3, Member<&A3::setKeyFrameUserInfo, Int, ValueMapT>>("setKeyFrameUserInfo"),
    method<A3, Member<&A3::getSpeed>>("getSpeed"),
    method<A3, Member<&A3::setQuality, EnumOf<Animate3DQuality>>>("setQuality"),
    method<A3, Member<&A3::setWeight, Float>>("setWeight"),
    method<A3, Member<&A3::removeFromMap>>("removeFromMap"),
    method<A3, Member<&A3::initWithFrames, Obj<An>, Int, Int, Float>>("initWithFrames"),
    method<A3, Member<&A3::getOriginInterval>>("getOriginInterval"),
    method<A3, Member<&A3::setSpeed, Float>>("setSpeed"),
    method<A3, Member<overload<bool(An*)>(&A3::init), Obj<An>>,
               Member<overload<bool(An*, float, float)>(&A3::init), Obj<An>, Float, Float>>("init")
            .expecting(1),
    method<A3, Member<&A3::setOriginInterval, Float>>("setOriginInterval"),
    method<A3, Member<&A3::getWeight>>("getWeight"),
    method<A3, Func<&quality>>("getQuality"),
    function<A3, Static<overload<A3*(An*)>(&A3::create), Obj<An>>,
                 Static<overload<A3*(An*, float, float)>(&A3::create), Obj<An>, Float, Float>>("create")
            .expecting(1),
    function<A3, Static<&A3::getTransitionTime>>("getTransitionTime"),
    function<A3, Static<&A3::createWithFrames, Obj<An>, Int, Int, Opt<Float, &thirty>>>("createWithFrames"),
    function<A3, Func<&setTransitionTime, Float>>("setTransitionTime"),
};

// ---- AttachNode ----

using AN = AttachNode;
const Row kAttachNodeRows[] = {
    constructor<AN, New<>>(),
    function<AN, Static<&AN::create, ValuePtr<Bone3D>>>("create"),
};

// ---- Animation3D ----

const Row kAnimation3DRows[] = {
    constructor<An, New<>>(),
    method<An, Member<&An::initWithFile, Str, Str>>("initWithFile"),
    method<An, Func<&never<An, void*>, VoidPtr>>("init"),
    method<An, Member<&An::getDuration>>("getDuration"),
    function<An, Static<&An::create, Str, Opt<Str, &noName>>>("create"),
};

// ---- Skeleton3D ----

using Sk = Skeleton3D;
const Row kSkeleton3DRows[] = {
    constructor<Sk, New<>>(),
    method<Sk, Member<&Sk::removeAllBones>>("removeAllBones"),
    method<Sk, Member<&Sk::addBone, NeedObj<Bone3D>>>("addBone"),
    method<Sk, Member<&Sk::getBoneByName, Str>>("getBoneByName"),
    method<Sk, Member<&Sk::getRootBone, Int>>("getRootBone"),
    method<Sk, Member<&Sk::updateBoneMatrix>>("updateBoneMatrix"),
    method<Sk, Member<&Sk::getBoneByIndex, UInt>>("getBoneByIndex"),
    method<Sk, Member<&Sk::getRootCount>>("getRootCount"),
    method<Sk, Member<&Sk::getBoneIndex, NeedObj<Bone3D>>>("getBoneIndex"),
    method<Sk, Member<&Sk::getBoneCount>>("getBoneCount"),
};

// ---- Sprite3DMaterial ----

using SM = Sprite3DMaterial;
const Row kSprite3DMaterialRows[] = {
    method<SM, Member<&SM::getMaterialType>>("getMaterialType"),
    function<SM, Static<&SM::createWithFilename, Str>>("createWithFilename"),
    function<SM, Static<&SM::releaseCachedMaterial>>("releaseCachedMaterial"),
    function<SM, Static<overload<void()>(&SM::createBuiltInMaterial)>,
             Static<overload<SM*(SM::MaterialType, bool)>(&SM::createBuiltInMaterial), EnumOf<SM::MaterialType>,
                    Bool>>("createBuiltInMaterial")
        .expecting(2),
    function<SM, Static<&SM::createWithGLStateProgram, NeedObj<GLProgramState>>>("createWithGLStateProgram"),
    function<SM, Static<&SM::releaseBuiltInMaterial>>("releaseBuiltInMaterial"),
};

// ---- Sprite3DCache ----

using SC = Sprite3DCache;
const Row kSprite3DCacheRows[] = {
    constructor<SC, NewPlain<SC>>(),
    method<SC, Member<&SC::removeSprite3DData, Str>>("removeSprite3DData"),
    method<SC, Member<&SC::removeAllSprite3DData>>("removeAllSprite3DData"),
    function<SC, Static<&SC::destroyInstance>>("destroyInstance"),
    function<SC, Plain<Static<&SC::getInstance>>>("getInstance"),
};

// ---- Terrain ----

using Te = Terrain;
const Row kTerrainRows[] = {
    constructor<Te, New<>>(),
    method<Te, Member<&Te::initHeightMap, Str>>("initHeightMap"),
    method<Te, Member<&Te::setMaxDetailMapAmount, Int>>("setMaxDetailMapAmount"),
    method<Te, Member<&Te::setDrawWire, Bool>>("setDrawWire"),
    method<Te, Member<&Te::getHeightData>>("getHeightData"),
    method<Te, Func<&never<Te, unsigned int, void*>, UInt, VoidPtr>>("setDetailMap"),
    method<Te, Member<&Te::resetHeightMap, Str>>("resetHeightMap"),
    method<Te, Member<&Te::setLightDir, Vec3T>>("setLightDir"),
    method<Te, Member<&Te::setAlphaMap, NeedObj<Texture2D>>>("setAlphaMap"),
    method<Te, Member<&Te::setSkirtHeightRatio, Float>>("setSkirtHeightRatio"),
    method<Te, Member<&Te::convertToTerrainSpace, Vec2T>>("convertToTerrainSpace"),
    method<Te, Member<&Te::initTextures>>("initTextures"),
    method<Te, Member<&Te::initProperties>>("initProperties"),
    method<Te, Func<&never<Te, void*, int>, VoidPtr, Int>>("initWithTerrainData"),
    method<Te, Member<&Te::setLODDistance, Float, Float, Float>>("setLODDistance"),
    method<Te, Member<&Te::getTerrainSize>>("getTerrainSize"),
    method<Te, Member<&Te::getNormal, Int, Int>>("getNormal"),
    method<Te, Member<&Te::reload>>("reload"),
    method<Te, Member<&Te::getImageHeight, Int, Int>>("getImageHeight"),
    method<Te, Member<&Te::setLightMap, Str>>("setLightMap"),
    method<Te, Member<&Te::setIsEnableFrustumCull, Bool>>("setIsEnableFrustumCull"),
    method<Te, Member<&Te::getMinHeight>>("getMinHeight"),
    method<Te, Member<&Te::getMaxHeight>>("getMaxHeight"),
};

// ---- Bundle3D ----

using Bu = Bundle3D;
const Row kBundle3DRows[] = {
    constructor<Bu, NewPlain<Bu>>(),
    method<Bu, Member<&Bu::load, Str>>("load"),
    method<Bu, Func<&never<Bu, std::string, void*>, Str, VoidPtr>>("loadSkinData"),
    method<Bu, Member<&Bu::clear>>("clear"),
    method<Bu, Func<&never<Bu, void*>, VoidPtr>>("loadMaterials"),
    method<Bu, Func<&never<Bu, void*>, VoidPtr>>("loadNodes"),
    method<Bu, Func<&never<Bu, std::string, void*>, Str, VoidPtr>>("loadAnimationData"),
    function<Bu, Plain<Static<&Bu::createBundle>>>("createBundle"),
    function<Bu, Static<&Bu::destroyBundle, NeedObj<Bu>>>("destroyBundle"),
};

// ---- Skybox ----

using Sb = Skybox;
Sb* emptySkybox()
{
    return Sb::create();
}
const Row kSkyboxRows[] = {
    constructor<Sb, New<>>(),
    method<Sb, Member<&Sb::reload>>("reload"),
    method<Sb, Member<overload<bool(const std::string&, const std::string&, const std::string&, const std::string&,
                                    const std::string&, const std::string&)>(&Sb::init),
                      Str, Str, Str, Str, Str, Str>>("init"),
    method<Sb, Member<&Sb::setTexture, NeedObj<TextureCube>>>("setTexture"),
    function<Sb, Static<&emptySkybox>,
                 Static<overload<Sb*(const std::string&, const std::string&, const std::string&,
                                     const std::string&, const std::string&, const std::string&)>(&Sb::create),
                        Str, Str, Str, Str, Str, Str>>("create")
            .expecting(0),
};

// ---- the module, in registration order ----

const ClassTable kClasses[] = {
    classTable<S3>("cc.Node", kSprite3DRows),
    classTable<TC>("cc.Texture2D", kTextureCubeRows),
    classTable<BB>("cc.Sprite", kBillBoardRows),
    classTable<M>("cc.Ref", kMeshRows),
    classTable<A3>("cc.ActionInterval", kAnimate3DRows),
    classTable<AN>("cc.Node", kAttachNodeRows),
    classTable<An>("cc.Ref", kAnimation3DRows),
    classTable<Sk>("cc.Ref", kSkeleton3DRows),
    classTable<SM>("cc.Material", kSprite3DMaterialRows),
    classTable<SC>("", kSprite3DCacheRows),
    classTable<Te>("cc.Node", kTerrainRows),
    classTable<Bu>("", kBundle3DRows),
    classTable<Sb>("cc.Node", kSkyboxRows),
};
constexpr size_t kClassCount = sizeof(kClasses) / sizeof(kClasses[0]);
static_assert(kClassCount == 13, "the 3d module has 13 classes");

struct ClassList {
    const ClassTable* items[kClassCount];
    constexpr ClassList() : items()
    {
        for (size_t i = 0; i < kClassCount; ++i)
            items[i] = &kClasses[i];
    }
};
const ClassList kClassList;

int registerNamed(lua_State* L, const char* shortName)
{
    for (const ClassTable& cls : kClasses)
        if (std::strcmp(cls.shortName, shortName) == 0)
            return registerClass(L, k3DModule, cls);
    return 1;
}
} // namespace lua3d

const binder::ModuleTable k3DModule = {"cc", "lua_veved2er_3d_", lua3d::kClassList.items, lua3d::kClassCount};

#define VEVED_3D_REGISTRAR(Class)                                                                                  \
    int lua_register_class_3d_##Class(lua_State* L) { return lua3d::registerNamed(L, #Class); }
VEVED_3D_CLASSES(VEVED_3D_REGISTRAR)
#undef VEVED_3D_REGISTRAR

int lua_register_all_3d(lua_State* L)
{
    return binder::registerModule(L, k3DModule);
}

} // namespace veved2d
