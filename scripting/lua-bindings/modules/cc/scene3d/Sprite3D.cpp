/*
 * Binds Sprite3D to Lua: mesh, material, texture, attach node and render state calls, plus the
 * static create that makes the sprite. The rows hold member pointers and argument kinds, and the
 * class table made from them joins the module through kClasses. More Sprite3D methods are added by
 * hand through lua_extend_3d_Sprite3D.
 */
#include "scripting/lua-bindings/modules/cc/scene3d/Scene3DRows.h"

namespace veved2d {

namespace lua3d {

// ---- Sprite3D ----

using S3 = Sprite3D;
// The overload<...> casts are needed because the address of an overloaded function is ambiguous
// without its signature. setTexture takes one argument in both forms, so its kind, texture or
// string, decides. setMaterial lists one function twice: with two arguments the int is passed on,
// with one the row supplies -1, because a member pointer carries no C++ default arguments.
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

// The extern declaration in Scene3DRows.h gives this const external linkage, without which
// kClasses could not refer to it.
const ClassTable kCc_Sprite3D = classTable<S3>("cc.Node", kSprite3DRows);

} // namespace lua3d

} // namespace veved2d
