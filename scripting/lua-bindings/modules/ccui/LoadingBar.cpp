// ccui.LoadingBar.

#include "scripting/lua-bindings/binder/BinderResource.h"
#include "scripting/lua-bindings/modules/ccui/Catalogue.h"
#include "scripting/lua-bindings/modules/ccui/Classes.h"

#include "engine/ui/controls/LoadingBar.h"
#include "engine/ui/widget/Scale9Sprite.h"

// Binds the loading bar to Lua: its texture, fill percentage, direction and nine-slice settings.
// The direction enum is declared first for the EnumArg setter, and the class table joins the rows
// to ccui.Widget.
VEVED_ENUM_VALUES(veved2d::ui::LoadingBar::Direction, LEFT, RIGHT)

namespace veved2d {

namespace lua_ui_loading_bar {

using namespace binder;
using S = const std::string&;
using TRT = ui::Widget::TextureResType;

using LB = ui::LoadingBar;

// For create, ("a.png") takes the first alternative with a percentage of 0, and ("a.png", 1) means
// 1 percent, not texture type 1. Only a third argument gets past it: ("a.png", 1, 50) reads 1 as
// the texture type and 50 as the percentage. Moving the texture type form to the front would
// change what two arguments mean.
const Row kLoadingBarRows[] = {
    constructor<LB, New<>>(),
    // (name [, percent]) before (name, texture type [, percent]): two
    // arguments are always a percentage
    function<LB, Static<overload<LB*(S, float)>(&LB::create), Str, Opt<Float, 0>>,
             Static<overload<LB*()>(&LB::create)>,
             Static<overload<LB*(S, TRT, float)>(&LB::create), Str, TextureTypeArg, Opt<Float, 0>>>("create")
        .expecting(2),
    function<LB, Static<&LB::createInstance>>("createInstance"),
    method<LB, Member<overload<void(S, TRT)>(&LB::loadTexture), Str, OptTextureType>>("loadTexture"),
    method<LB, Member<&LB::getRenderFile>>("getRenderFile"),
    method<LB, Member<&LB::setPercent, Float>>("setPercent"),
    method<LB, Member<&LB::getPercent>>("getPercent"),
    method<LB, Member<&LB::setDirection, EnumArg<LB::Direction>>>("setDirection"),
    method<LB, Member<&LB::getDirection>>("getDirection"),
    method<LB, Member<&LB::setScale9Enabled, Bool>>("setScale9Enabled"),
    method<LB, Member<&LB::isScale9Enabled>>("isScale9Enabled"),
    method<LB, Member<&LB::setCapInsets, RectT>>("setCapInsets"),
    method<LB, Member<&LB::getCapInsets>>("getCapInsets"),
};

} // namespace lua_ui_loading_bar

const binder::ClassTable kUi_LoadingBar =
    binder::classTable<ui::LoadingBar>("ccui.Widget", lua_ui_loading_bar::kLoadingBarRows);

} // namespace veved2d
