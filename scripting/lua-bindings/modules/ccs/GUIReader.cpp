// The older reader of GUI files.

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
using Gui = GUIReader;

// Binds the studio's GUI reader to Lua as a table of rows, each pairing a Lua name with a C++
// member and the types its arguments are converted to. The method rows work on a reader, while the
// function rows, getInstance and destroyInstance, call statics and need none. A script therefore
// takes the reader from getInstance first, then sets a path or loads widgets through it.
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

// cc.Ref is named as the base class of the reader's rows.
const ClassTable kStudio_GUIReader = classTable<Gui>("cc.Ref", kGUIReaderRows);

} // namespace veved2d
