// ccui.Slider.

#include "scripting/lua-bindings/binder/BinderResource.h"
#include "scripting/lua-bindings/modules/ccui/Catalogue.h"
#include "scripting/lua-bindings/modules/ccui/Classes.h"

#include "engine/scene2d/sprites/Sprite.h"
#include "engine/ui/controls/Slider.h"

namespace veved2d {

namespace lua_ui_slider {

using namespace binder;
using S = const std::string&;
using TRT = ui::Widget::TextureResType;
using SL = ui::Slider;

// Binds ui::Slider to Lua through a row table and a class table under ccui.Widget. Texture
// arguments are file names followed by an optional texture type, and the call that loads the three
// ball textures together may also leave out its second and third names. This function supplies the
// name used for such a gap; Opt takes its address because a std::string cannot itself be a
// template argument.
std::string sliderNoName()
{
    return std::string();
}
using OptName = Opt<Str, &sliderNoName>;
using Loader = void (SL::*)(S, TRT);

// The casts to Loader pick the overload that takes a name and a texture type; loadSlidBallTextures
// is named without a cast, so it must stay a single method. In that row
// loadSlidBallTextures("a.png") gives just the normal name, and the other two and the type take
// their defaults. The type is always its fourth argument, not its second. Script names copy the
// engine's spelling, so setCapInsetProgressBarRenderer lacks the s that its getter has.
const Row kSliderRows[] = {
    constructor<SL, New<>>(),
    function<SL, Static<overload<SL*(S, S, TRT)>(&SL::create), Str, Str, OptTextureType>,
             Static<overload<SL*()>(&SL::create)>>("create"),
    function<SL, Static<&SL::createInstance>>("createInstance"),
    // addEventListener: written by hand in scripting/lua-bindings/modules/ccui/WidgetManual.cpp
    method<SL, Member<static_cast<Loader>(&SL::loadBarTexture), Str, OptTextureType>>("loadBarTexture"),
    method<SL, Member<static_cast<Loader>(&SL::loadProgressBarTexture), Str, OptTextureType>>(
        "loadProgressBarTexture"),
    method<SL, Member<&SL::loadSlidBallTextures, Str, OptName, OptName, OptTextureType>>("loadSlidBallTextures"),
    method<SL, Member<static_cast<Loader>(&SL::loadSlidBallTextureNormal), Str, OptTextureType>>(
        "loadSlidBallTextureNormal"),
    method<SL, Member<static_cast<Loader>(&SL::loadSlidBallTexturePressed), Str, OptTextureType>>(
        "loadSlidBallTexturePressed"),
    method<SL, Member<static_cast<Loader>(&SL::loadSlidBallTextureDisabled), Str, OptTextureType>>(
        "loadSlidBallTextureDisabled"),
    method<SL, Member<&SL::getBackFile>>("getBackFile"),
    method<SL, Member<&SL::getProgressBarFile>>("getProgressBarFile"),
    method<SL, Member<&SL::getBallNormalFile>>("getBallNormalFile"),
    method<SL, Member<&SL::getBallPressedFile>>("getBallPressedFile"),
    method<SL, Member<&SL::getBallDisabledFile>>("getBallDisabledFile"),
    method<SL, Member<&SL::setScale9Enabled, Bool>>("setScale9Enabled"),
    method<SL, Member<&SL::isScale9Enabled>>("isScale9Enabled"),
    method<SL, Member<&SL::setCapInsets, RectT>>("setCapInsets"),
    method<SL, Member<&SL::setCapInsetsBarRenderer, RectT>>("setCapInsetsBarRenderer"),
    method<SL, Member<&SL::getCapInsetsBarRenderer>>("getCapInsetsBarRenderer"),
    method<SL, Member<&SL::setCapInsetProgressBarRenderer, RectT>>("setCapInsetProgressBarRenderer"),
    method<SL, Member<&SL::getCapInsetsProgressBarRenderer>>("getCapInsetsProgressBarRenderer"),
    method<SL, Member<&SL::setPercent, Int>>("setPercent"),
    method<SL, Member<&SL::getPercent>>("getPercent"),
    method<SL, Member<&SL::setMaxPercent, Int>>("setMaxPercent"),
    method<SL, Member<&SL::getMaxPercent>>("getMaxPercent"),
    method<SL, Member<&SL::setZoomScale, Float>>("setZoomScale"),
    method<SL, Member<&SL::getZoomScale>>("getZoomScale"),
    method<SL, Member<&SL::getSlidBallRenderer>>("getSlidBallRenderer"),
    method<SL, Member<&SL::getSlidBallNormalRenderer>>("getSlidBallNormalRenderer"),
    method<SL, Member<&SL::getSlidBallPressedRenderer>>("getSlidBallPressedRenderer"),
    method<SL, Member<&SL::getSlidBallDisabledRenderer>>("getSlidBallDisabledRenderer"),
    method<SL, Member<&SL::updateVisualSlider>>("updateVisualSlider"),
};

} // namespace lua_ui_slider

// The rows go in under ccui.Widget, so methods shared by widgets belong to that class and not in
// this table.
const binder::ClassTable kUi_Slider = binder::classTable<ui::Slider>("ccui.Widget", lua_ui_slider::kSliderRows);

} // namespace veved2d
