// cc.LabelTTF, registered by the compatibility layer.

#include "scripting/lua-bindings/modules/cc/text/LegacyLabels.h"

#include "engine/scene2d/sprites/Sprite.h"
#include "engine/scene2d/text/LabelTTF.h"
#include "scripting/lua-bindings/binder/BinderLegacy.h"
#include "scripting/lua-bindings/binder/BinderTexture.h"
#include "scripting/lua-bindings/modules/cc/Classes.h"
#include "scripting/lua-engine/LuaRecordConversions.h"

// Ties LabelTTF to its Lua name before the rows below are instantiated for the type.
VEVED_LUA_CLASS(veved2d::LabelTTF, "cc.LabelTTF")

namespace veved2d {

namespace binder {
// Tells the binder how to hand a FontDefinition result to Lua, which getTextDefinition needs. It
// has to stand in namespace binder and ahead of the rows, so that the push is known when that row
// is instantiated. Reading a definition from Lua is a separate matter, done by the FontDefinitionT
// kind.
VEVED_BINDER_PUSH(FontDefinition, luaconv_push_font_definition)
} // namespace binder

namespace lua_cc_legacy_labels {

using namespace binder;
using TTF = LabelTTF;
using HAlign = EnumArg<TextHAlignment>;
using VAlign = EnumArg<TextVAlignment>;

// Default dimensions for create and initWithString, passed by address as the Opt default. Its name
// must stay distinct from the helpers of the LabelBMFont bindings, which share this namespace.
Size legacyNoDimensions()
{
    return Size(0, 0);
}

// The defaults of create and initWithString differ: with text, font and 24 alone, create passes 1
// for the horizontal alignment and initWithString passes 0, while both pass Size(0, 0) and 0 for
// the vertical one. Do not merge them. The shadow, stroke and fill colour rows end in an optional
// bool that is true when left out, so disableShadow without arguments calls disableShadow(true).
// setBlendFunc alone uses legacyCheckedMethod.
const Row kLabelTTFRows[] = {
    legacyConstructor<TTF>(),
    legacyFunction<TTF, Static<overload<TTF*()>(&TTF::create)>,
                   Static<overload<TTF*(const std::string&, const std::string&, float, const Size&, TextHAlignment,
                                        TextVAlignment)>(&TTF::create),
                          Str, Str, Float, Opt<SizeT, &legacyNoDimensions>, Opt<HAlign, 1>, Opt<VAlign, 0>>>("create"),
    legacyFunction<TTF, Static<&TTF::createWithFontDefinition, Str, FontDefinitionT>>("createWithFontDefinition"),
    legacyMethod<TTF, Member<&TTF::initWithString, Str, Str, Float, Opt<SizeT, &legacyNoDimensions>, Opt<HAlign, 0>,
                             Opt<VAlign, 0>>>("initWithString"),
    legacyMethod<TTF, Member<&TTF::initWithStringAndTextDefinition, Str, FontDefinitionT>>(
        "initWithStringAndTextDefinition"),
    legacyMethod<TTF, Member<&TTF::setString, Str>>("setString"),
    legacyMethod<TTF, Member<&TTF::getString>>("getString"),
    legacyMethod<TTF, Member<&TTF::setFontName, Str>>("setFontName"),
    legacyMethod<TTF, Member<&TTF::getFontName>>("getFontName"),
    legacyMethod<TTF, Member<&TTF::setFontSize, Float>>("setFontSize"),
    legacyMethod<TTF, Member<&TTF::getFontSize>>("getFontSize"),
    legacyMethod<TTF, Member<&TTF::setDimensions, SizeT>>("setDimensions"),
    legacyMethod<TTF, Member<&TTF::getDimensions>>("getDimensions"),
    legacyMethod<TTF, Member<&TTF::setHorizontalAlignment, HAlign>>("setHorizontalAlignment"),
    legacyMethod<TTF, Member<&TTF::getHorizontalAlignment>>("getHorizontalAlignment"),
    legacyMethod<TTF, Member<&TTF::setVerticalAlignment, VAlign>>("setVerticalAlignment"),
    legacyMethod<TTF, Member<&TTF::getVerticalAlignment>>("getVerticalAlignment"),
    legacyMethod<TTF, Member<&TTF::setTextDefinition, FontDefinitionT>>("setTextDefinition"),
    legacyMethod<TTF, Member<&TTF::getTextDefinition>>("getTextDefinition"),
    legacyMethod<TTF, Member<&TTF::enableShadow, SizeT, Float, Float, Opt<Bool, true>>>("enableShadow"),
    legacyMethod<TTF, Member<&TTF::disableShadow, Opt<Bool, true>>>("disableShadow"),
    legacyMethod<TTF, Member<&TTF::enableStroke, Color3BT, Float, Opt<Bool, true>>>("enableStroke"),
    legacyMethod<TTF, Member<&TTF::disableStroke, Opt<Bool, true>>>("disableStroke"),
    legacyMethod<TTF, Member<&TTF::setFontFillColor, Color3BT, Opt<Bool, true>>>("setFontFillColor"),
    legacyMethod<TTF, Member<&TTF::setFlippedX, Bool>>("setFlippedX"),
    legacyMethod<TTF, Member<&TTF::setFlippedY, Bool>>("setFlippedY"),
    legacyCheckedMethod<TTF, Member<&TTF::setBlendFunc, BlendFuncT>>("setBlendFunc"),
    legacyMethod<TTF, Member<&TTF::getBlendFunc>>("getBlendFunc"),
};

// Built from the rows above with cc.Node as the parent; extern gives the const external linkage,
// so that the registration code can refer to it.
extern const ClassTable kLabelTTFClass = classTable<TTF>("cc.Node", kLabelTTFRows);

} // namespace lua_cc_legacy_labels

} // namespace veved2d
