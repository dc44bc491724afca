// cc.GLView and cc.GLViewImpl: the OpenGL view's rows and the desktop
// view's factories, in registration order.

#include "scripting/lua-bindings/modules/cc/Catalogue.h"
#include "scripting/lua-bindings/modules/cc/Classes.h"

#include "engine/base/Log.h"
#include "engine/platform/view/GLView.h"
#include "engine/platform/view/GLViewImpl.h"
#include "engine/renderer/Renderer.h"
#include "engine/scene2d/nodes/Scene.h"
#include "scripting/lua-bindings/binder/BinderLabel.h"
#include "scripting/lua-bindings/binder/BinderTexture.h"

#include <string>
#include <vector>

namespace veved2d {

namespace luacc_glview {

using namespace binder;
using V = GLView;
using Name = const std::string&;

// Default for the optional second argument of setCursor, handed by address to Opt in the row
// table. In (0, 1) the x of 0 is the left side and the y of 1 the top.
Vec2 glviewCursorTopLeft()
{
    return Vec2(0, 1);
}

// Only nil reaches the renderer from Lua: the view is not asked to draw
// without one (nor without a scene).
void glviewRenderScene(V* view, Scene* scene, Renderer* renderer)
{
    // One null pointer is enough to drop the call. It is logged and the function returns normally,
    // so the script carries on.
    if (!scene || !renderer) {
        log("GLView: renderScene needs a scene and a renderer");
        return;
    }
    view->renderScene(scene, renderer);
}

// The context attributes have no Lua form: read, and nil pushed.
NilResult glviewContextAttrs()
{
    GLView::getGLContextAttrs();
    return NilResult();
}

// Adapts the engine's setter, which takes the object itself, to the pointer type named by
// NoLuaForm in the row table. attrs must not be null, as it is dereferenced at once.
void glviewSetContextAttrs(GLContextAttrs* attrs)
{
    GLView::setGLContextAttrs(*attrs);
}

// Member rows bind a GLView member directly; a Func inside a method row binds a free function from
// above that takes the view as its first parameter. The function rows at the end are called on the
// class, without a view. The member end is offered as endToLua because end is a reserved word in
// Lua and view:end() would not parse. setIcon accepts either a list of strings or a single string,
// and overload<> picks the matching C++ member by its signature, since the bare name would be
// ambiguous.
const Row kGLViewRows[] = {
    method<V, Member<&V::setFrameSize, Float, Float>>("setFrameSize"),
    method<V, Member<&V::getViewPortRect>>("getViewPortRect"),
    method<V, Member<&V::getScaleY>>("getScaleY"),
    method<V, Member<&V::setContentScaleFactor, Float>>("setContentScaleFactor"),
    method<V, Member<&V::getContentScaleFactor>>("getContentScaleFactor"),
    method<V, Member<&V::setIMEKeyboardState, Bool>>("setIMEKeyboardState"),
    method<V, Member<&V::getSafeAreaRect>>("getSafeAreaRect"),
    method<V, Member<&V::getVR>>("getVR"),
    method<V, Member<&V::setScissorInPoints, Float, Float, Float, Float>>("setScissorInPoints"),
    method<V, Member<&V::getViewName>>("getViewName"),
    method<V, Member<&V::isOpenGLReady>>("isOpenGLReady"),
    method<V, Member<&V::setCursorVisible, Bool>>("setCursorVisible"),
    method<V, Member<&V::getFrameSize>>("getFrameSize"),
    method<V, Member<&V::setDefaultIcon>>("setDefaultIcon"),
    method<V, Member<&V::getScaleX>>("getScaleX"),
    method<V, Member<&V::getVisibleOrigin>>("getVisibleOrigin"),
    method<V, Member<&V::setFrameZoomFactor, Float>>("setFrameZoomFactor"),
    method<V, Member<&V::getFrameZoomFactor>>("getFrameZoomFactor"),
    method<V, Member<&V::getDesignResolutionSize>>("getDesignResolutionSize"),
    method<V, Member<overload<void(const std::vector<std::string>&) const>(&V::setIcon), StringsT>,
           Member<overload<void(Name) const>(&V::setIcon), Str>>("setIcon"),
    method<V, Member<&V::setDefaultCursor>>("setDefaultCursor"),
    method<V, Member<&V::windowShouldClose>>("windowShouldClose"),
    method<V, Member<&V::swapBuffers>>("swapBuffers"),
    method<V, Member<&V::setDesignResolutionSize, Float, Float, EnumArg<ResolutionPolicy>>>("setDesignResolutionSize"),
    method<V, Member<&V::getResolutionPolicy>>("getResolutionPolicy"),
    method<V, Member<&V::end>>("endToLua", "end"),
    method<V, Member<&V::isRetinaDisplay>>("isRetinaDisplay"),
    method<V, Func<&glviewRenderScene, Obj<Scene>, Obj<Renderer>>>("renderScene"),
    method<V, Member<&V::setVR, Obj<VRIRenderer>>>("setVR"),
    method<V, Member<&V::setViewPortInPoints, Float, Float, Float, Float>>("setViewPortInPoints"),
    method<V, Member<&V::getScissorRect>>("getScissorRect"),
    method<V, Member<&V::setCursor, Str, Opt<Vec2T, &glviewCursorTopLeft>>>("setCursor"),
    method<V, Member<&V::getRetinaFactor>>("getRetinaFactor"),
    method<V, Member<&V::setViewName, Str>>("setViewName"),
    method<V, Member<&V::getVisibleRect>>("getVisibleRect"),
    method<V, Member<&V::getVisibleSize>>("getVisibleSize"),
    method<V, Member<&V::isScissorEnabled>>("isScissorEnabled"),
    method<V, Member<&V::pollEvents>>("pollEvents"),
    function<V, Func<&glviewSetContextAttrs, NoLuaForm<GLContextAttrs*>>>("setGLContextAttrs"),
    function<V, Func<&glviewContextAttrs>>("getGLContextAttrs"),
};

} // namespace luacc_glview

// The string names the parent Lua class, not this one; cc.GLViewImpl passes cc.GLView in the same
// place. getAllTouches is not among these rows: it is hand-written in GLProgramManual.cpp and
// listed in kLuaManualGLViewFunctions, so look there too before adding a name.
const binder::ClassTable kCc_GLView = binder::classTable<GLView>("cc.Ref", luacc_glview::kGLViewRows);

} // namespace veved2d
