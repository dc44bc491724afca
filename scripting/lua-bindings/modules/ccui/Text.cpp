// ccui.Text.

#include "scripting/lua-bindings/binder/BinderTexture.h"
#include "scripting/lua-bindings/modules/ccui/Catalogue.h"
#include "scripting/lua-bindings/modules/ccui/Classes.h"

#include "engine/scene2d/sprites/Sprite.h"
#include "engine/ui/text/Text.h"

namespace veved2d {

namespace lua_ui_text {

using namespace binder;
using T = ui::Text;

// Binds ui::Text to Lua: rows map script names to engine methods, and a class table places them
// under ccui.Widget. Most setters need their whole argument list, but the outline and shadow calls
// fill in what a script leaves out. Colour and offset defaults come from small functions such as
// this one, since Opt can hold a plain integer or a function's address but not a Color4B or Size
// value.
Color4B textShadowColor()
{
    // Black with full alpha, so a shadow given no colour is opaque.
    return Color4B(0, 0, 0, 255);
}
// Takes no arguments, as Opt needs, and returns a fresh value for each call.
Size textShadowOffset()
{
    // A Size serves as a pair of offsets here, so its height may be negative.
    return Size(2, -2);
}

// enableShadow() with no arguments passes black, Size(2, -2) and 0; giving just a colour keeps the
// other two. enableOutline needs its colour, and its integer falls back to 1. The blend rows name
// their methods through BlendProtocol, a base of Text.
const Row kTextRows[] = {
    constructor<T, New<>>(),
    function<T, Static<overload<T*(const std::string&, const std::string&, float)>(&T::create), Str, Str, Float>,
             Static<overload<T*()>(&T::create)>>("create"),
    function<T, Static<&T::createInstance>>("createInstance"),
    method<T, Member<overload<bool(const std::string&, const std::string&, float)>(&T::init), Str, Str, Float>>(
        "init"),

    method<T, Member<&T::getFontSize>>("getFontSize"),
    method<T, Member<&T::getLabelEffectType>>("getLabelEffectType"),
    method<T, Member<&T::getOutlineSize>>("getOutlineSize"),
    method<T, Member<&T::getShadowBlurRadius>>("getShadowBlurRadius"),
    method<T, Member<&T::getStringLength>>("getStringLength"),
    method<T, Member<&T::getTextHorizontalAlignment>>("getTextHorizontalAlignment"),
    method<T, Member<&T::getTextVerticalAlignment>>("getTextVerticalAlignment"),
    method<T, Member<&T::getType>>("getType"),
    method<T, Member<&T::isShadowEnabled>>("isShadowEnabled"),
    method<T, Member<&T::isTouchScaleChangeEnabled>>("isTouchScaleChangeEnabled"),
    method<T, Member<&T::getFontName>>("getFontName"),
    method<T, Member<&T::getString>>("getString"),
    method<T, Member<&T::getAutoRenderSize>>("getAutoRenderSize"),
    method<T, Member<&T::getShadowOffset>>("getShadowOffset"),
    method<T, Member<&T::getTextAreaSize>>("getTextAreaSize"),
    method<T, Member<&T::getEffectColor>>("getEffectColor"),
    method<T, Member<&T::getShadowColor>>("getShadowColor"),
    method<T, Member<&T::getTextColor>>("getTextColor"),
    method<T, Member<&BlendProtocol::getBlendFunc>>("getBlendFunc"),

    method<T, Member<&T::setFontName, Str>>("setFontName"),
    method<T, Member<&T::setString, Str>>("setString"),
    method<T, Member<&T::setFontSize, Float>>("setFontSize"),
    method<T, Member<&T::setTextHorizontalAlignment, EnumArg<TextHAlignment>>>("setTextHorizontalAlignment"),
    method<T, Member<&T::setTextVerticalAlignment, EnumArg<TextVAlignment>>>("setTextVerticalAlignment"),
    method<T, Member<&T::setTouchScaleChangeEnabled, Bool>>("setTouchScaleChangeEnabled"),
    method<T, Member<&T::setTextAreaSize, SizeT>>("setTextAreaSize"),
    method<T, Member<&T::setTextColor, Color4BT>>("setTextColor"),
    method<T, Member<&T::enableGlow, Color4BT>>("enableGlow"),
    method<T, Member<&BlendProtocol::setBlendFunc, BlendFuncT>>("setBlendFunc"),

    method<T, Member<overload<void(LabelEffect)>(&T::disableEffect), EnumArg<LabelEffect>>,
           Member<overload<void()>(&T::disableEffect)>>("disableEffect"),
    method<T, Member<&T::enableOutline, Color4BT, Opt<Int, 1>>>("enableOutline"),
    method<T, Member<&T::enableShadow, Opt<Color4BT, &textShadowColor>, Opt<SizeT, &textShadowOffset>, Opt<Int, 0>>>(
        "enableShadow"),
    method<T, Member<&T::getLetter, Int>>("getLetter"),
};

} // namespace lua_ui_text

// Joins the rows to ccui.Widget, which supplies the methods that widgets share.
const binder::ClassTable kUi_Text = binder::classTable<ui::Text>("ccui.Widget", lua_ui_text::kTextRows);

} // namespace veved2d
