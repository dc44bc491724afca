// The studio components attached by the editor's scene files and the two
// older readers of GUI and scene files.

#include "scripting/lua-bindings/generated/LuaStudioComponents.h"

#include "scripting/lua-bindings/generated/LuaCcClasses.h"
#include "scripting/lua-bindings/generated/LuaStudioCatalogue.h"

#include "engine/editor-support/studio/ComExtensionData.h"
#include "engine/editor-support/studio/GUIReader.h"
#include "engine/ui/Widget.h"

namespace veved2d {

namespace {

using namespace binder;
using namespace vevedstudio;
using Ext = ComExtensionData;
using Gui = GUIReader;

// The two factories differ in their result type: the createInstance row names Ref as the type
// handed back, while create leaves it to the signature of the C++ function.
constexpr Row kComExtensionDataRows[] = {
    constructor<Ext, New<>>(),
    method<Ext, Member<&Ext::setActionTag, Int>>("setActionTag"),
    method<Ext, Member<&Ext::getCustomProperty>>("getCustomProperty"),
    method<Ext, Member<&Ext::getActionTag>>("getActionTag"),
    method<Ext, Member<&Ext::setCustomProperty, Str>>("setCustomProperty"),
    function<Ext, Static<&Ext::create>>("create"),
    function<Ext, Returning<Ref, Static<&Ext::createInstance>>>("createInstance"),
};

// The argument markers follow the C++ parameters: setFilePath takes its text as Str, the two
// widget loaders and getVersionInteger take theirs as CStr. getInstance and destroyInstance are
// function rows, so they need no reader object to be called on.
constexpr Row kGUIReaderRows[] = {
    method<Gui, Member<&Gui::setFilePath, Str>>("setFilePath"),
    method<Gui, Member<&Gui::widgetFromJsonFile, CStr>>("widgetFromJsonFile"),
    method<Gui, Member<&Gui::getFilePath>>("getFilePath"),
    method<Gui, Member<&Gui::widgetFromBinaryFile, CStr>>("widgetFromBinaryFile"),
    method<Gui, Member<&Gui::getVersionInteger, CStr>>("getVersionInteger"),
    function<Gui, Static<&Gui::destroyInstance>>("destroyInstance"),
    function<Gui, Static<&Gui::getInstance>>("getInstance"),
};

} // namespace

// Only the base is named here, by its Lua name; the class's own Lua name comes from its
// VEVED_LUA_CLASS line in the header, found through the type Ext.
const ClassTable kStudio_ComExtensionData = classTable<Ext>("cc.Component", kComExtensionDataRows);
const ClassTable kStudio_GUIReader = classTable<Gui>("cc.Ref", kGUIReaderRows);

} // namespace veved2d
