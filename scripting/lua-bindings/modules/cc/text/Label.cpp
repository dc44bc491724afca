/*
 * Binds Label to Lua: each row ties a script name to one or more C++ functions, with the kinds the
 * arguments are read as and the values used for those left out. Defaults that are plain numbers
 * stand in the row itself, while sizes, offsets and colours come from the small functions ahead of
 * the table. The table has no constructor row, so scripts get labels from the static create
 * functions at its end. The class table built from the rows goes out as kCc_Label.
 */
#include "scripting/lua-bindings/modules/cc/Catalogue.h"
#include "scripting/lua-bindings/modules/cc/Classes.h"

#include "engine/renderer/textures/Texture2D.h"
#include "engine/scene2d/text/Label.h"
#include "engine/scene2d/sprites/Sprite.h"
#include "scripting/lua-bindings/binder/BinderLabel.h"
#include "scripting/lua-bindings/binder/BinderTexture.h"

// Gives the binder the enumerators of Label::Overflow that EnumArg works with in the setOverflow
// row. It stands at global scope, with the type fully qualified, and ahead of the rows so that it
// is known when they are instantiated.
VEVED_ENUM_VALUES(veved2d::Label::Overflow, NONE, RESIZE_HEIGHT)

namespace veved2d {

namespace lua_cc_label {

using namespace binder;
using LB = Label;
using HAlign = EnumArg<TextHAlignment>;
using VAlign = EnumArg<TextVAlignment>;

// Default offset for setBMFontFilePath and createWithBMFont. Opt is given the address of this
// function, where a number such as 0 can be written straight into the row.
Vec2 labelNoOffset()
{
    return Vec2(0, 0);
}
// Default dimensions for the font name form of initWithTTF and for createWithSystemFont. With
// three arguments, text, font and 24, createWithSystemFont runs with Size(0, 0) and 0 for both
// alignments.
Size labelNoDimensions()
{
    return Size(0, 0);
}
// Default first argument of enableShadow: black at full alpha, 255. It must be a Color4B, the type
// the row's Color4BT kind stands for.
Color4B labelShadowBlack()
{
    return Color4B(0, 0, 0, 255);
}
// Default second argument of enableShadow. A call without arguments thus runs with opaque black,
// width 2, height -2 and 0 for the last int.
Size labelShadowOffset()
{
    return Size(2, -2);
}
// The font atlas has no Lua class: nil.
NilResult labelFontAtlas(LB*)
{
    // Keeps the method callable from scripts without touching the label, so a script has to expect
    // nil from getFontAtlas on every label.
    return NilResult();
}

// Arguments are matched by position, so optional ones can only be dropped from the end: to pass
// enableShadow's int, a script must give colour and offset too. Where two forms accept the same
// number of arguments, the kinds decide. Four arguments to setCharMap or createWithCharMap start
// with a texture or a string; three to initWithTTF are config, text and alignment, or text, font
// and size. Defaults must be repeated here, as a function pointer does not carry them:
// enableOutline with a colour alone passes -1. The same default often stands in several rows, so
// change them together.
const Row kLabelRows[] = {
    method<LB, Member<&LB::isClipMarginEnabled>>("isClipMarginEnabled"),
    method<LB, Member<&LB::enableShadow, Opt<Color4BT, &labelShadowBlack>, Opt<SizeT, &labelShadowOffset>,
                     Opt<Int, 0>>>("enableShadow"),
    method<LB, Member<&LB::setDimensions, Float, Float>>("setDimensions"),
    method<LB, Member<&LB::getWidth>>("getWidth"),
    method<LB, Member<&LB::getString>>("getString"),
    method<LB, Member<&LB::getHeight>>("getHeight"),
    method<LB, Member<overload<void(LabelEffect)>(&LB::disableEffect), EnumArg<LabelEffect>>,
           Member<overload<void()>(&LB::disableEffect)>>("disableEffect"),
    method<LB, Member<&LB::setTTFConfig, TTFConfigT>>("setTTFConfig"),
    method<LB, Member<&LB::getLabelType>>("getLabelType"),
    method<LB, Member<&LB::getTextColor>>("getTextColor"),
    method<LB, Member<&LB::getBlendFunc>>("getBlendFunc"),
    method<LB, Member<&LB::enableWrap, Bool>>("enableWrap"),
    method<LB, Member<&LB::setWidth, Float>>("setWidth"),
    method<LB, Member<&LB::getAdditionalKerning>>("getAdditionalKerning"),
    method<LB, Member<&LB::getBMFontSize>>("getBMFontSize"),
    method<LB, Member<&LB::getMaxLineWidth>>("getMaxLineWidth"),
    method<LB, Member<&LB::getHorizontalAlignment>>("getHorizontalAlignment"),
    method<LB, Member<&LB::getShadowOffset>>("getShadowOffset"),
    method<LB, Member<&LB::getLineSpacing>>("getLineSpacing"),
    method<LB, Member<&LB::setClipMarginEnabled, Bool>>("setClipMarginEnabled"),
    method<LB, Member<&LB::setString, Str>>("setString"),
    method<LB, Member<&LB::setSystemFontName, Str>>("setSystemFontName"),
    method<LB, Member<&LB::isWrapEnabled>>("isWrapEnabled"),
    method<LB, Member<&LB::getOutlineSize>>("getOutlineSize"),
    method<LB, Member<&LB::setBMFontFilePath, Str, Opt<Vec2T, &labelNoOffset>, Opt<Float, 0>>>("setBMFontFilePath"),
    method<LB,
           Member<overload<bool(const TTFConfig&, const std::string&, TextHAlignment, int)>(&LB::initWithTTF),
                  TTFConfigT, Str, Opt<HAlign, 0>, Opt<Int, 0>>,
           Member<overload<bool(const std::string&, const std::string&, float, const Size&, TextHAlignment,
                                TextVAlignment)>(&LB::initWithTTF),
                  Str, Str, Float, Opt<SizeT, &labelNoDimensions>, Opt<HAlign, 0>, Opt<VAlign, 0>>>("initWithTTF"),
    method<LB, Func<&labelFontAtlas>>("getFontAtlas"),
    method<LB, Member<&LB::setLineHeight, Float>>("setLineHeight"),
    method<LB, Member<&LB::setSystemFontSize, Float>>("setSystemFontSize"),
    method<LB, Member<&LB::setOverflow, EnumArg<LB::Overflow>>>("setOverflow"),
    method<LB, Member<&LB::enableStrikethrough>>("enableStrikethrough"),
    method<LB, Member<&LB::updateContent>>("updateContent"),
    method<LB, Member<&LB::getStringLength>>("getStringLength"),
    method<LB, Member<&LB::setLineBreakWithoutSpace, Bool>>("setLineBreakWithoutSpace"),
    method<LB, Member<&LB::getStringNumLines>>("getStringNumLines"),
    method<LB, Member<&LB::enableOutline, Color4BT, Opt<Int, -1>>>("enableOutline"),
    method<LB, Member<&LB::getShadowBlurRadius>>("getShadowBlurRadius"),
    method<LB, Member<&LB::getEffectColor>>("getEffectColor"),
    method<LB, Member<&LB::removeAllChildrenWithCleanup, Bool>>("removeAllChildrenWithCleanup"),
    method<LB, Member<overload<bool(Texture2D*, int, int, int)>(&LB::setCharMap), Obj<Texture2D>, Int, Int, Int>,
           Member<overload<bool(const std::string&, int, int, int)>(&LB::setCharMap), Str, Int, Int, Int>,
           Member<overload<bool(const std::string&)>(&LB::setCharMap), Str>>("setCharMap"),
    method<LB, Member<&LB::getDimensions>>("getDimensions"),
    method<LB, Member<&LB::setMaxLineWidth, Float>>("setMaxLineWidth"),
    method<LB, Member<&LB::getSystemFontName>>("getSystemFontName"),
    method<LB, Member<&LB::setVerticalAlignment, VAlign>>("setVerticalAlignment"),
    method<LB, Member<&LB::setLineSpacing, Float>>("setLineSpacing"),
    method<LB, Member<&LB::getRenderingFontSize>>("getRenderingFontSize"),
    method<LB, Member<&LB::getLineHeight>>("getLineHeight"),
    method<LB, Member<&LB::getShadowColor>>("getShadowColor"),
    method<LB, Member<&LB::getTTFConfig>>("getTTFConfig"),
    method<LB, Member<&LB::enableItalics>>("enableItalics"),
    method<LB, Member<&LB::setTextColor, Color4BT>>("setTextColor"),
    method<LB, Member<&LB::getLetter, Int>>("getLetter"),
    method<LB, Member<&LB::setHeight, Float>>("setHeight"),
    method<LB, Member<&LB::isShadowEnabled>>("isShadowEnabled"),
    method<LB, Member<&LB::enableGlow, Color4BT>>("enableGlow"),
    method<LB, Member<&LB::getOverflow>>("getOverflow"),
    method<LB, Member<&LB::getVerticalAlignment>>("getVerticalAlignment"),
    method<LB, Member<&LB::setAdditionalKerning, Float>>("setAdditionalKerning"),
    method<LB, Member<&LB::getSystemFontSize>>("getSystemFontSize"),
    method<LB, Member<&LB::setBlendFunc, BlendFuncT>>("setBlendFunc"),
    method<LB, Member<&LB::getTextAlignment>>("getTextAlignment"),
    method<LB, Member<&LB::getBMFontFilePath>>("getBMFontFilePath"),
    method<LB, Member<&LB::setHorizontalAlignment, HAlign>>("setHorizontalAlignment"),
    method<LB, Member<&LB::enableBold>>("enableBold"),
    method<LB, Member<&LB::enableUnderline>>("enableUnderline"),
    method<LB, Member<&LB::getLabelEffectType>>("getLabelEffectType"),
    method<LB, Member<overload<void(TextHAlignment, TextVAlignment)>(&LB::setAlignment), HAlign, VAlign>,
           Member<overload<void(TextHAlignment)>(&LB::setAlignment), HAlign>>("setAlignment"),
    method<LB, Member<&LB::requestSystemFontRefresh>>("requestSystemFontRefresh"),
    method<LB, Member<&LB::setBMFontSize, Float>>("setBMFontSize"),
    function<LB, Static<&LB::createWithBMFont, Str, Str, Opt<HAlign, 0>, Opt<Int, 0>, Opt<Vec2T, &labelNoOffset>>>(
        "createWithBMFont"),
    function<LB, Static<overload<LB*()>(&LB::create)>>("create"),
    function<LB, Static<overload<LB*(Texture2D*, int, int, int)>(&LB::createWithCharMap), Obj<Texture2D>, Int, Int, Int>,
             Static<overload<LB*(const std::string&, int, int, int)>(&LB::createWithCharMap), Str, Int, Int, Int>,
             Static<overload<LB*(const std::string&)>(&LB::createWithCharMap), Str>>("createWithCharMap"),
    function<LB, Static<&LB::createWithSystemFont, Str, Str, Float, Opt<SizeT, &labelNoDimensions>, Opt<HAlign, 0>,
                       Opt<VAlign, 0>>>("createWithSystemFont"),
};

} // namespace lua_cc_label

// Lives in veved2d, outside the namespace that keeps the rows and default functions apart from
// those of other classes. The table names cc.Node as the parent.
const binder::ClassTable kCc_Label = binder::classTable<Label>("cc.Node", lua_cc_label::kLabelRows);

} // namespace veved2d
