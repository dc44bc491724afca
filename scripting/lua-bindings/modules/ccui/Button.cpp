// ccui.Button.

#include "scripting/lua-bindings/binder/BinderResource.h"
#include "scripting/lua-bindings/modules/ccui/Catalogue.h"
#include "scripting/lua-bindings/modules/ccui/Classes.h"

#include "engine/scene2d/text/Label.h"
#include "engine/scene2d/sprites/Sprite.h"
#include "engine/ui/controls/Button.h"
#include "engine/ui/widget/Scale9Sprite.h"

namespace veved2d {

namespace lua_ui_button {

using namespace binder;
using S = const std::string&;
using TRT = ui::Widget::TextureResType;

// Supplies the value of a texture name the script leaves out. A std::string cannot be written as a
// template argument, so Opt is given the address of this function instead.
std::string buttonNoName()
{
    return std::string();
}
using OptName = Opt<Str, &buttonNoName>;

using B = ui::Button;

// create() picks the plain form, and one to four arguments pick the named form. For example,
// create("a.png") passes "a.png", two empty names and the default texture type. Arguments go by
// position, so a texture type can be given only as the fourth, after all three names. loadTextures
// differs from init in needing the second name as well. setTitleAlignment takes both alignments or
// the horizontal one alone, each count having its own C++ overload.
const Row kButtonRows[] = {
    constructor<B, New<>>(),
    function<B, Static<overload<B*()>(&B::create)>,
             Static<overload<B*(S, S, S, TRT)>(&B::create), Str, OptName, OptName, OptTextureType>>("create")
        .expecting(0),
    function<B, Static<&B::createInstance>>("createInstance"),
    method<B, Member<overload<bool(S, S, S, TRT)>(&B::init), Str, OptName, OptName, OptTextureType>>("init"),
    method<B, Member<&B::loadTextures, Str, Str, OptName, OptTextureType>>("loadTextures"),
    method<B, Member<overload<void(S, TRT)>(&B::loadTextureNormal), Str, OptTextureType>>("loadTextureNormal"),
    method<B, Member<overload<void(S, TRT)>(&B::loadTexturePressed), Str, OptTextureType>>("loadTexturePressed"),
    method<B, Member<overload<void(S, TRT)>(&B::loadTextureDisabled), Str, OptTextureType>>("loadTextureDisabled"),
    method<B, Member<&B::getNormalFile>>("getNormalFile"),
    method<B, Member<&B::getPressedFile>>("getPressedFile"),
    method<B, Member<&B::getDisabledFile>>("getDisabledFile"),
    method<B, Member<&B::getNormalTextureSize>>("getNormalTextureSize"),
    method<B, Member<&B::getRendererNormal>>("getRendererNormal"),
    method<B, Member<&B::getRendererClicked>>("getRendererClicked"),
    method<B, Member<&B::getRendererDisabled>>("getRendererDisabled"),
    method<B, Member<&B::resetNormalRender>>("resetNormalRender"),
    method<B, Member<&B::resetPressedRender>>("resetPressedRender"),
    method<B, Member<&B::resetDisabledRender>>("resetDisabledRender"),
    method<B, Member<&B::setScale9Enabled, Bool>>("setScale9Enabled"),
    method<B, Member<&B::isScale9Enabled>>("isScale9Enabled"),
    method<B, Member<&B::setCapInsets, RectT>>("setCapInsets"),
    method<B, Member<&B::setCapInsetsNormalRenderer, RectT>>("setCapInsetsNormalRenderer"),
    method<B, Member<&B::setCapInsetsPressedRenderer, RectT>>("setCapInsetsPressedRenderer"),
    method<B, Member<&B::setCapInsetsDisabledRenderer, RectT>>("setCapInsetsDisabledRenderer"),
    method<B, Member<&B::getCapInsetsNormalRenderer>>("getCapInsetsNormalRenderer"),
    method<B, Member<&B::getCapInsetsPressedRenderer>>("getCapInsetsPressedRenderer"),
    method<B, Member<&B::getCapInsetsDisabledRenderer>>("getCapInsetsDisabledRenderer"),
    method<B, Member<&B::setPressedActionEnabled, Bool>>("setPressedActionEnabled"),
    method<B, Member<&B::setZoomScale, Float>>("setZoomScale"),
    method<B, Member<&B::getZoomScale>>("getZoomScale"),
    method<B, Member<&B::setTitleText, Str>>("setTitleText"),
    method<B, Member<&B::getTitleText>>("getTitleText"),
    method<B, Member<&B::setTitleColor, Color3BT>>("setTitleColor"),
    method<B, Member<&B::getTitleColor>>("getTitleColor"),
    method<B, Member<&B::setTitleFontSize, Float>>("setTitleFontSize"),
    method<B, Member<&B::getTitleFontSize>>("getTitleFontSize"),
    method<B, Member<&B::setTitleFontName, Str>>("setTitleFontName"),
    method<B, Member<&B::getTitleFontName>>("getTitleFontName"),
    method<B,
           Member<overload<void(TextHAlignment, TextVAlignment)>(&B::setTitleAlignment), EnumArg<TextHAlignment>,
                  EnumArg<TextVAlignment>>,
           Member<overload<void(TextHAlignment)>(&B::setTitleAlignment), EnumArg<TextHAlignment>>>(
        "setTitleAlignment"),
    // nil reaches the button's own guard
    method<B, Member<&B::setTitleLabel, Obj<Label>>>("setTitleLabel"),
    method<B, Member<&B::getTitleLabel>>("getTitleLabel"),
    method<B, Member<&B::getTitleRenderer>>("getTitleRenderer"),
};

} // namespace lua_ui_button

// Widget functions come through the base name, so the rows above hold just what the button adds or
// replaces. The catalogue lists Widget before Button, and that order has to be kept for the base
// to exist at registration.
const binder::ClassTable kUi_Button = binder::classTable<ui::Button>("ccui.Widget", lua_ui_button::kButtonRows);

} // namespace veved2d
