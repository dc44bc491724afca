// ccui.TextBMFont.

#include "scripting/lua-bindings/binder/BinderResource.h"
#include "scripting/lua-bindings/modules/ccui/Catalogue.h"
#include "scripting/lua-bindings/modules/ccui/Classes.h"

#include "engine/ui/text/TextBMFont.h"

namespace veved2d {

namespace lua_ui_text_bmfont {

using namespace binder;
using S = const std::string&;

using BM = ui::TextBMFont;

// Binds ui::TextBMFont to Lua under ccui.Widget. The create row accepts two strings or nothing;
// after an empty create, setFntFile and setString supply the font file and the text one at a time.
// The casts in that row are needed because create is overloaded.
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

} // namespace lua_ui_text_bmfont

// Defined after its rows, so they are initialised first.
const binder::ClassTable kUi_TextBMFont =
    binder::classTable<ui::TextBMFont>("ccui.Widget", lua_ui_text_bmfont::kTextBMFontRows);

} // namespace veved2d
