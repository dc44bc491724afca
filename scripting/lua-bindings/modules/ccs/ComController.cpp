// The controller component attached by the editor's scene files.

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

// Three ways to obtain a controller: the default constructor, create, and createInstance, whose
// result is typed as Ref by the Returning wrapper. The class adds no methods of its own for
// scripts.
constexpr Row kComControllerRows[] = {
    constructor<ComController, New<>>(),
    function<ComController, Static<&ComController::create>>("create"),
    function<ComController, Returning<Ref, Static<&ComController::createInstance>>>("createInstance"),
};

} // namespace

// Since the rows just make objects, whatever a script can call on a controller comes from
// cc.Component and its bases.
const ClassTable kStudio_ComController = classTable<ComController>("cc.Component", kComControllerRows);

} // namespace veved2d
