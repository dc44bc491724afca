// cc.Camera, the background brushes and the base, ambient and direction lights.

#include "scripting/lua-bindings/modules/cc/Catalogue.h"
#include "scripting/lua-bindings/modules/cc/Classes.h"

#include "engine/base/math/AABB.h"
#include "engine/renderer/FrameBuffer.h"
#include "engine/scene2d/nodes/Camera.h"
#include "engine/scene2d/nodes/Light.h"
#include "engine/scene2d/nodes/Scene.h"
#include "engine/scene3d/environment/CameraBackgroundBrush.h"
#include "engine/scene3d/environment/TextureCube.h"
#include "scripting/lua-bindings/binder/BinderLabel.h"
#include "scripting/lua-bindings/modules/cc/scene3d/Classes.h"

namespace veved2d {

namespace luacc_camera {
using namespace binder;
using C = Camera;

Vec3 defaultUp()
{
    return Vec3(0.0f, 1.0f, 0.0f);
}
// No box: not visible, without asking the engine.
bool visibleInFrustum(C* camera, AABB* box)
{
    return box && camera->isVisibleInFrustum(box);
}
// The viewport has no Lua form: these never convert.
void setViewportNever(C*, void*) {}
void setDefaultViewportNever(void*) {}
// Calls the getter; the viewport has no Lua form, so the script gets nil.
NilResult defaultViewportNil()
{
    (void)Camera::getDefaultViewport();
    return NilResult();
}

const Row kCameraRows[] = {
    constructor<C, New<>>(),
    method<C, Member<&C::restore>>("restore"),
    method<C, Member<&C::getDepth>>("getDepth"),
    method<C, Member<&C::getViewProjectionMatrix>>("getViewProjectionMatrix"),
    method<C, Member<&C::applyViewport>>("applyViewport"),
    method<C, Member<&C::setBackgroundBrush, Obj<CameraBackgroundBrush>>>("setBackgroundBrush"),
    method<C, Member<&C::lookAt, Vec3T, Opt<Vec3T, &defaultUp>>>("lookAt"),
    method<C, Member<&C::apply>>("apply"),
    method<C, Member<&C::getBackgroundBrush>>("getBackgroundBrush"),
    method<C, Member<&C::getProjectionMatrix>>("getProjectionMatrix"),
    method<C, Member<&C::isBrushValid>>("isBrushValid"),
    method<C, Member<&C::getDepthInView, Mat4T>>("getDepthInView"),
    method<C, Member<&C::restoreViewport>>("restoreViewport"),
    method<C, Member<&C::clearBackground>>("clearBackground"),
    method<C, Member<&C::setAdditionalProjection, Mat4T>>("setAdditionalProjection"),
    method<C, Func<&setViewportNever, VoidPtr>>("setViewport"),
    method<C, Member<&C::initDefault>>("initDefault"),
    method<C, Member<&C::getCameraFlag>>("getCameraFlag"),
    method<C, Member<&C::getType>>("getType"),
    method<C, Member<&C::initOrthographic, Float, Float, Float, Float>>("initOrthographic"),
    method<C, Member<&C::getRenderOrder>>("getRenderOrder"),
    method<C, Func<&visibleInFrustum, Obj<AABB>>>("isVisibleInFrustum"),
    method<C, Member<&C::setDepth, Int>>("setDepth"),
    method<C, Member<&C::setScene, Obj<Scene>>>("setScene"),
    method<C, Member<&C::projectGL, Vec3T>>("projectGL"),
    method<C, Member<&C::restoreFrameBufferObject>>("restoreFrameBufferObject"),
    method<C, Member<&C::getViewMatrix>>("getViewMatrix"),
    method<C, Member<&C::getNearPlane>>("getNearPlane"),
    method<C, Member<&C::project, Vec3T>>("project"),
    method<C, Member<&C::setCameraFlag, UInt>>("setCameraFlag"),
    method<C, Member<&C::getFarPlane>>("getFarPlane"),
    method<C, Member<&C::applyFrameBufferObject>>("applyFrameBufferObject"),
    method<C, Member<&C::setFrameBufferObject, Obj<experimental::FrameBuffer>>>("setFrameBufferObject"),
    method<C, Member<&C::isViewProjectionUpdated>>("isViewProjectionUpdated"),
    method<C, Member<&C::initPerspective, Float, Float, Float, Float>>("initPerspective"),
    function<C, Static<&C::createOrthographic, Float, Float, Float, Float>>("createOrthographic"),
    function<C, Static<&C::getVisitingCamera>>("getVisitingCamera"),
    function<C, Static<&C::create>>("create"),
    function<C, Static<&C::createPerspective, Float, Float, Float, Float>>("createPerspective"),
    function<C, Func<&defaultViewportNil>>("getDefaultViewport"),
    function<C, Func<&setDefaultViewportNever, VoidPtr>>("setDefaultViewport"),
    function<C, Static<&C::getDefaultCamera>>("getDefaultCamera"),
};

using B = CameraBackgroundBrush;
const Row kBrushRows[] = {
    constructor<B, New<>>(),
    method<B, Member<&B::getBrushType>>("getBrushType"),
    method<B, Member<&B::drawBackground, NeedObj<Camera>>>("drawBackground"),
    method<B, Member<&B::init>>("init"),
    method<B, Member<&B::isValid>>("isValid"),
    function<B, Static<&B::createSkyboxBrush, Str, Str, Str, Str, Str, Str>>("createSkyboxBrush"),
    function<B, Static<&B::createColorBrush, Color4FT, Float>>("createColorBrush"),
    function<B, Static<&B::createNoneBrush>>("createNoneBrush"),
    function<B, Static<&B::createDepthBrush, Opt<Float, 1>>>("createDepthBrush"),
};

using CB = CameraBackgroundColorBrush;
const Row kColorBrushRows[] = {
    constructor<CB, New<>>(),
    method<CB, Member<&CB::setColor, Color4FT>>("setColor"),
    function<CB, Static<&CB::create, Color4FT, Float>>("create"),
};

using DB = CameraBackgroundDepthBrush;
const Row kDepthBrushRows[] = {
    constructor<DB, New<>>(),
    method<DB, Member<&DB::setDepth, Float>>("setDepth"),
    function<DB, Static<&DB::create, Float>>("create"),
};

using SB = CameraBackgroundSkyBoxBrush;
const Row kSkyBoxBrushRows[] = {
    constructor<SB, New<>>(),
    method<SB, Member<&SB::setTextureValid, Bool>>("setTextureValid"),
    method<SB, Member<&SB::setTexture, Obj<TextureCube>>>("setTexture"),
    method<SB, Member<&SB::setActived, Bool>>("setActived"),
    method<SB, Member<&SB::isActived>>("isActived"),
    function<SB, Static<overload<SB*()>(&SB::create)>,
             Static<overload<SB*(const std::string&, const std::string&, const std::string&, const std::string&,
                                 const std::string&, const std::string&)>(&SB::create),
                    Str, Str, Str, Str, Str, Str>>("create"),
};

using BL = BaseLight;
const Row kBaseLightRows[] = {
    method<BL, Member<&BL::setEnabled, Bool>>("setEnabled"),
    method<BL, Member<&BL::getIntensity>>("getIntensity"),
    method<BL, Member<&BL::isEnabled>>("isEnabled"),
    method<BL, Member<&BL::getLightType>>("getLightType"),
    method<BL, Member<&BL::setLightFlag, UInt>>("setLightFlag"),
    method<BL, Member<&BL::setIntensity, Float>>("setIntensity"),
    method<BL, Member<&BL::getLightFlag>>("getLightFlag"),
};

using AL = AmbientLight;
const Row kAmbientLightRows[] = {
    constructor<AL, New<>>(),
    function<AL, Static<&AL::create, Color3BT>>("create"),
};

using DL = DirectionLight;
const Row kDirectionLightRows[] = {
    constructor<DL, New<>>(),
    method<DL, Member<&DL::getDirection>>("getDirection"),
    method<DL, Member<&DL::getDirectionInWorld>>("getDirectionInWorld"),
    method<DL, Member<&DL::setDirection, Vec3T>>("setDirection"),
    function<DL, Static<&DL::create, Vec3T, Color3BT>>("create"),
};
} // namespace luacc_camera

const binder::ClassTable kCc_Camera = binder::classTable<Camera>("cc.Node", luacc_camera::kCameraRows);
const binder::ClassTable kCc_CameraBackgroundBrush =
    binder::classTable<CameraBackgroundBrush>("cc.Ref", luacc_camera::kBrushRows);
const binder::ClassTable kCc_CameraBackgroundDepthBrush =
    binder::classTable<CameraBackgroundDepthBrush>("cc.CameraBackgroundBrush", luacc_camera::kDepthBrushRows);
const binder::ClassTable kCc_CameraBackgroundColorBrush =
    binder::classTable<CameraBackgroundColorBrush>("cc.CameraBackgroundDepthBrush", luacc_camera::kColorBrushRows);
const binder::ClassTable kCc_CameraBackgroundSkyBoxBrush =
    binder::classTable<CameraBackgroundSkyBoxBrush>("cc.CameraBackgroundBrush", luacc_camera::kSkyBoxBrushRows);
const binder::ClassTable kCc_BaseLight = binder::classTable<BaseLight>("cc.Node", luacc_camera::kBaseLightRows);
const binder::ClassTable kCc_AmbientLight = binder::classTable<AmbientLight>("cc.BaseLight", luacc_camera::kAmbientLightRows);
const binder::ClassTable kCc_DirectionLight =
    binder::classTable<DirectionLight>("cc.BaseLight", luacc_camera::kDirectionLightRows);

} // namespace veved2d
