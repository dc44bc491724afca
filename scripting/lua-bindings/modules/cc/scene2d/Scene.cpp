// cc.Scene: the root node of a frame.

#include "scripting/lua-bindings/modules/cc/Catalogue.h"
#include "scripting/lua-bindings/modules/cc/Classes.h"

#include "engine/base/events/EventCustom.h"
#include "engine/physics/physics2d/PhysicsWorld.h"
#include "engine/renderer/Renderer.h"
#include "engine/scene2d/nodes/Camera.h"
#include "engine/scene2d/nodes/Scene.h"

namespace veved2d {

namespace luacc_scene {
// render's one-view form without an eye projection.
void renderOneView(Scene* scene, Renderer* renderer, const Mat4& eyeTransform)
{
    // The null third argument stands for the missing eye projection and also selects the overload
    // that takes the transform by reference.
    scene->render(renderer, eyeTransform, nullptr);
}

using namespace binder;
using S = Scene;

// The three render forms need four, two and three arguments, so their order in the row does not
// decide between them. render(renderer, transform) goes to renderOneView, a third argument
// supplies the projection, and the four-argument form takes both matrices by pointer plus an
// unsigned count.
const Row kSceneRows[] = {
    constructor<S, New<>>(),
    function<S, Static<&S::create>>("create"),
    function<S, Static<&S::createWithPhysics>>("createWithPhysics"),
    function<S, Static<&S::createWithSize, SizeT>>("createWithSize"),
    method<S, Member<&S::getDefaultCamera>>("getDefaultCamera"),
    method<S, Plain<Member<&S::getPhysicsWorld>>>("getPhysicsWorld"),
    method<S, Member<&S::initWithPhysics>>("initWithPhysics"),
    method<S, Member<&S::initWithSize, SizeT>>("initWithSize"),
    method<S, Member<&S::onProjectionChanged, Obj<EventCustom>>>("onProjectionChanged"),
    method<S,
           Member<overload<void(Renderer*, const Mat4*, const Mat4*, unsigned int)>(&S::render), Obj<Renderer>,
                  ValuePtr<Mat4>, ValuePtr<Mat4>, UInt>,
           Func<&luacc_scene::renderOneView, Obj<Renderer>, Mat4T>,
           Member<overload<void(Renderer*, const Mat4&, const Mat4*)>(&S::render), Obj<Renderer>, Mat4T,
                  ValuePtr<Mat4>>>("render")
        .expecting(2),
    method<S, Member<&S::setCameraOrderDirty>>("setCameraOrderDirty"),
    method<S, Member<&S::stepPhysicsAndNavigation, Float>>("stepPhysicsAndNavigation"),
};
} // namespace luacc_scene

// The 3D physics world, the navigation mesh and their debug cameras have no rows here;
// SceneManual.cpp adds them to cc.Scene through kLuaManualSceneFunctions.
const binder::ClassTable kCc_Scene = binder::classTable<Scene>("cc.Node", luacc_scene::kSceneRows);

} // namespace veved2d
