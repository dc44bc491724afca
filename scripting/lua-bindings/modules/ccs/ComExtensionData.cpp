// The extension data component attached by the editor's scene files.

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
using Ext = ComExtensionData;

// The action tag travels as an Int and the custom property as a string, each with a getter and a
// setter. Unlike the attribute and audio components, this one also has a constructor row, with an
// empty argument list. createInstance gives its result the type Ref, where create keeps the
// function's own return type.
constexpr Row kComExtensionDataRows[] = {
    constructor<Ext, New<>>(),
    method<Ext, Member<&Ext::setActionTag, Int>>("setActionTag"),
    method<Ext, Member<&Ext::getCustomProperty>>("getCustomProperty"),
    method<Ext, Member<&Ext::getActionTag>>("getActionTag"),
    method<Ext, Member<&Ext::setCustomProperty, Str>>("setCustomProperty"),
    function<Ext, Static<&Ext::create>>("create"),
    function<Ext, Returning<Ref, Static<&Ext::createInstance>>>("createInstance"),
};

} // namespace

// The name must match the X(ComExtensionData) entry in Catalogue.h, which declares this table.
const ClassTable kStudio_ComExtensionData = classTable<Ext>("cc.Component", kComExtensionDataRows);

} // namespace veved2d
