// The attribute component attached by the editor's scene files.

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
using Attr = ComAttribute;

// Supplies getString's default. A std::string cannot be a template argument, but a function
// pointer can, so the row names this function instead of a value.
std::string noText()
{
    return std::string();
}

// Opt marks an argument the script may leave out, with the value used in its place: getInt("hp")
// calls getInt("hp", 0), while getInt("hp", 5) passes 5. The setters have no Opt, so both key and
// value are needed. There is no constructor row; instances come from create or createInstance, the
// latter handing its result out as a Ref.
constexpr Row kComAttributeRows[] = {
    method<Attr, Member<&Attr::getFloat, Str, Opt<Float, 0>>>("getFloat"),
    method<Attr, Member<&Attr::getString, Str, Opt<Str, &noText>>>("getString"),
    method<Attr, Member<&Attr::setFloat, Str, Float>>("setFloat"),
    method<Attr, Member<&Attr::setString, Str, Str>>("setString"),
    method<Attr, Member<&Attr::getBool, Str, Opt<Bool, false>>>("getBool"),
    method<Attr, Member<&Attr::setInt, Str, Int>>("setInt"),
    method<Attr, Member<&Attr::parse, Str>>("parse"),
    method<Attr, Member<&Attr::getInt, Str, Opt<Int, 0>>>("getInt"),
    method<Attr, Member<&Attr::setBool, Str, Bool>>("setBool"),
    function<Attr, Static<&Attr::create>>("create"),
    function<Attr, Returning<Ref, Static<&Attr::createInstance>>>("createInstance"),
};

} // namespace

// With cc.Component as Lua base, that class must already be registered when this table is used.
const ClassTable kStudio_ComAttribute = classTable<Attr>("cc.Component", kComAttributeRows);

} // namespace veved2d
