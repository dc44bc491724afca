// ccui.TextAtlas.

#include "scripting/lua-bindings/binder/BinderResource.h"
#include "scripting/lua-bindings/modules/ccui/Catalogue.h"
#include "scripting/lua-bindings/modules/ccui/Classes.h"

#include "engine/ui/text/TextAtlas.h"

namespace veved2d {

namespace lua_ui_text_atlas {

using namespace binder;
using S = const std::string&;
using TA = ui::TextAtlas;

// Binds ui::TextAtlas to Lua under ccui.Widget. A script can pass two strings, two integers and a
// string to create, or call create with nothing and hand the same five to setProperty later, so a
// change to that list must be made in both rows.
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

} // namespace lua_ui_text_atlas

// Takes the rows by full name, since it stands outside their namespace.
const binder::ClassTable kUi_TextAtlas =
    binder::classTable<ui::TextAtlas>("ccui.Widget", lua_ui_text_atlas::kTextAtlasRows);

} // namespace veved2d
