// ccui.TextAtlas and ccui.TextBMFont.

#include "scripting/lua-bindings/binder/BinderResource.h"
#include "scripting/lua-bindings/generated/LuaUiCatalogue.h"
#include "scripting/lua-bindings/generated/LuaUiClasses.h"

#include "engine/ui/text/TextAtlas.h"
#include "engine/ui/text/TextBMFont.h"

namespace veved2d {

namespace lua_ui_text_atlas {

using namespace binder;
using S = const std::string&;
using TA = ui::TextAtlas;

// The long form of create and setProperty take the same list: two strings, two integers and a
// string. None of these markers is optional, so create accepts five arguments or none, and a call
// with four fits neither form.
const Row kTextAtlasRows[] = {
    constructor<TA, New<>>(),
    function<TA, Static<overload<TA*(S, S, int, int, S)>(&TA::create), Str, Str, Int, Int, Str>,
             Static<overload<TA*()>(&TA::create)>>("create"),
    function<TA, Static<&TA::createInstance>>("createInstance"),
    method<TA, Member<&TA::setProperty, Str, Str, Int, Int, Str>>("setProperty"),
    method<TA, Member<&TA::setString, Str>>("setString"),
    method<TA, Member<&TA::getString>>("getString"),
    method<TA, Member<&TA::getStringLength>>("getStringLength"),
    method<TA, Member<&TA::adaptRenderers>>("adaptRenderers"),
    method<TA, Member<&TA::getRenderFile>>("getRenderFile"),
};

using BM = ui::TextBMFont;

// Both strings of the first create form are required, so a single string fits neither form. A font
// made without arguments can be given its file and text afterwards through setFntFile and
// setString.
const Row kTextBMFontRows[] = {
    constructor<BM, New<>>(),
    function<BM, Static<overload<BM*(S, S)>(&BM::create), Str, Str>, Static<overload<BM*()>(&BM::create)>>(
        "create"),
    function<BM, Static<&BM::createInstance>>("createInstance"),
    method<BM, Member<&BM::setFntFile, Str>>("setFntFile"),
    method<BM, Member<&BM::setString, Str>>("setString"),
    method<BM, Member<&BM::getString>>("getString"),
    method<BM, Member<&BM::getStringLength>>("getStringLength"),
    method<BM, Member<&BM::resetRender>>("resetRender"),
    method<BM, Member<&BM::getRenderFile>>("getRenderFile"),
};

} // namespace lua_ui_text_atlas

// Both classes hang under ccui.Widget and neither under the other, so the rows they share by name,
// such as setString and getRenderFile, are bound separately to each class's own member.
const binder::ClassTable kUi_TextAtlas =
    binder::classTable<ui::TextAtlas>("ccui.Widget", lua_ui_text_atlas::kTextAtlasRows);
const binder::ClassTable kUi_TextBMFont =
    binder::classTable<ui::TextBMFont>("ccui.Widget", lua_ui_text_atlas::kTextBMFontRows);

} // namespace veved2d
