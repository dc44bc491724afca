// cc.GLViewImpl.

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

namespace luacc_glview_impl {

using namespace binder;
using Name = const std::string&;

using VI = GLViewImpl;

// Default for the optional zoom of createWithRect, handed to Opt by address. The factory takes a
// float, and 1.0 converts to it exactly.
double glviewNoZoom()
{
    return 1.0;
}

// Fixes the signature the row binds at name, rectangle and zoom, because a function pointer
// carries no default arguments.
VI* glviewCreateWithRect(Name name, const Rect& rect, float zoom)
{
    return VI::createWithRect(name, rect, zoom);
}

// Only factories called on the class stand here; the view's methods are rows of cc.GLView, the
// parent named below.
const Row kGLViewImplRows[] = {
    function<VI, Func<&glviewCreateWithRect, Str, RectT, Opt<Float, &glviewNoZoom>>>("createWithRect"),
    function<VI, Static<overload<VI*(Name)>(&VI::create), Str>>("create"),
    function<VI, Static<overload<VI*(Name)>(&VI::createWithFullScreen), Str>>("createWithFullScreen"),
};

} // namespace luacc_glview_impl

const binder::ClassTable kCc_GLViewImpl = binder::classTable<GLViewImpl>("cc.GLView", luacc_glview_impl::kGLViewImplRows);

} // namespace veved2d
