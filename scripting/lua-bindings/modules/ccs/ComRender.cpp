// The render component attached by the editor's scene files.

#include "scripting/lua-bindings/modules/ccs/ComponentClasses.h"

#include "scripting/lua-bindings/binder/BinderSingleton.h"
#include "scripting/lua-bindings/modules/cc/Classes.h"
#include "scripting/lua-bindings/modules/ccs/Catalogue.h"

#include "engine/editor-support/studio/components/ComAttribute.h"
#include "engine/editor-support/studio/components/ComAudio.h"
#include "engine/editor-support/studio/components/ComController.h"
#include "engine/editor-support/studio/components/ComExtensionData.h"
#include "engine/editor-support/studio/components/ComRender.h"
#include "engine/editor-support/studio/older/GUIReader.h"
#include "engine/editor-support/studio/older/SceneReader.h"
#include "engine/ui/widget/Widget.h"
#include "scripting/lua-engine/LuaPlainObjects.h"

namespace veved2d {

namespace {

using namespace binder;
using namespace vevedstudio;

// The two create candidates take either both a node and a C string or nothing at all. create(node,
// "sprite") reaches the first and create() the second; a call with just a node fits neither list.
// After an empty create, setNode is the way to supply the node.
constexpr Row kComRenderRows[] = {
    method<ComRender, Member<&ComRender::setNode, Obj<Node>>>("setNode"),
    method<ComRender, Member<&ComRender::getNode>>("getNode"),
    function<ComRender, Static<overload<ComRender*(Node*, const char*)>(&ComRender::create), Obj<Node>, CStr>,
             Static<overload<ComRender*()>(&ComRender::create)>>("create"),
    function<ComRender, Returning<Ref, Static<&ComRender::createInstance>>>("createInstance"),
};

} // namespace

// The row table has static storage, so the class table can refer to it for as long as the program
// runs.
const ClassTable kStudio_ComRender = classTable<ComRender>("cc.Component", kComRenderRows);

} // namespace veved2d
