// cc.Camera.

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

// Up vector for lookAt when the script leaves it out: lookAt(target) becomes lookAt(target, (0, 1,
// 0)). It is a function because Opt takes its default as a template argument, and a Vec3 is passed
// there by the address of its maker.
Vec3 defaultUp()
{
    return Vec3(0.0f, 1.0f, 0.0f);
}
// No box: not visible, without asking the engine.
bool visibleInFrustum(C* camera, AABB* box)
{
    // The order of the operands matters: && stops at a null box, so the engine member is never
    // called with one.
    return box && camera->isVisibleInFrustum(box);
}
// The viewport has no Lua form: these never convert.
void setViewportNever(C*, void*) {}
// Has no camera parameter, unlike the function above, because setDefaultViewport is registered as
// a function without a receiver. The empty body leaves the default viewport unchanged.
void setDefaultViewportNever(void*) {}
// Calls the getter; the viewport has no Lua form, so the script gets nil.
NilResult defaultViewportNil()
{
    (void)Camera::getDefaultViewport();
    // The return type carries the outcome: the engine's value is dropped by the cast to void, and
    // NilResult stands in for it so that no viewport converter is needed.
    return NilResult();
}

// Four rows go through the helpers above: setViewport, isVisibleInFrustum, getDefaultViewport and
// setDefaultViewport. The viewport names stay in the table, so a script that looks them up still
// finds a function. The apply and restore rows are independent calls; nothing here pairs them, so
// a script that applies a viewport or frame buffer must restore it itself. The create rows, the
// default viewport rows, getVisitingCamera and getDefaultCamera need no camera object, whereas
// initPerspective and initOrthographic set up an existing one from four floats.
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

} // namespace luacc_camera

// cc.Node is the parent, so this name has to match the one under which Node is registered.
const binder::ClassTable kCc_Camera = binder::classTable<Camera>("cc.Node", luacc_camera::kCameraRows);

} // namespace veved2d
