// cc.LabelBMFont, registered by the compatibility layer.

#include "scripting/lua-bindings/modules/cc/text/LegacyLabels.h"

#include "engine/scene2d/sprites/Sprite.h"
#include "engine/scene2d/text/LabelBMFont.h"
#include "scripting/lua-bindings/binder/BinderLegacy.h"
#include "scripting/lua-bindings/binder/BinderTexture.h"
#include "scripting/lua-bindings/modules/cc/Classes.h"

// Ties the C++ type to its Lua name. It stands at global scope and ahead of the rows and the class
// table, which are instantiated for this type.
VEVED_LUA_CLASS(veved2d::LabelBMFont, "cc.LabelBMFont")

namespace veved2d {

namespace lua_cc_legacy_labels {

using namespace binder;
using BMF = LabelBMFont;
using HAlign = EnumArg<TextHAlignment>;

// Default offset for create, initWithString and setFntFile. The function has external linkage in a
// namespace shared with the LabelTTF bindings, so a second function with this name and signature
// there would clash at link time.
Vec2 legacyNoOffset()
{
    return Vec2(0, 0);
}

// create takes either no arguments or two to five: with text and font file alone, the row adds 0
// for the float, 0 for the alignment and a zero offset. initWithString repeats the same defaults,
// so keep the two in step. setBlendFunc is the one row here built with legacyCheckedMethod.
const Row kLabelBMFontRows[] = {
    legacyConstructor<BMF>(),
    legacyFunction<BMF, Static<overload<BMF*()>(&BMF::create)>,
                   Static<overload<BMF*(const std::string&, const std::string&, float, TextHAlignment, const Vec2&)>(
                              &BMF::create),
                          Str, Str, Opt<Float, 0>, Opt<HAlign, 0>, Opt<Vec2T, &legacyNoOffset>>>("create"),
    legacyMethod<BMF, Member<&BMF::initWithString, Str, Str, Opt<Float, 0>, Opt<HAlign, 0>,
                             Opt<Vec2T, &legacyNoOffset>>>("initWithString"),
    legacyMethod<BMF, Member<&BMF::setString, Str>>("setString"),
    legacyMethod<BMF, Member<&BMF::getString>>("getString"),
    legacyMethod<BMF, Member<&BMF::setFntFile, Str, Opt<Vec2T, &legacyNoOffset>>>("setFntFile"),
    legacyMethod<BMF, Member<&BMF::getFntFile>>("getFntFile"),
    legacyMethod<BMF, Member<&BMF::setAlignment, HAlign>>("setAlignment"),
    legacyMethod<BMF, Member<&BMF::setWidth, Float>>("setWidth"),
    legacyMethod<BMF, Member<&BMF::setLineBreakWithoutSpace, Bool>>("setLineBreakWithoutSpace"),
    legacyMethod<BMF, Member<&BMF::getLetter, Int>>("getLetter"),
    legacyCheckedMethod<BMF, Member<&BMF::setBlendFunc, BlendFuncT>>("setBlendFunc"),
    legacyMethod<BMF, Member<&BMF::getBlendFunc>>("getBlendFunc"),
    legacyMethod<BMF, Member<&BMF::setOpacityModifyRGB, Bool>>("setOpacityModifyRGB"),
    legacyMethod<BMF, Member<&BMF::isOpacityModifyRGB>>("isOpacityModifyRGB"),
};

// The extern is needed even with an initializer: a const at namespace scope is otherwise local to
// this file, and the compatibility layer could not link to it.
extern const ClassTable kLabelBMFontClass = classTable<BMF>("cc.Node", kLabelBMFontRows);

} // namespace lua_cc_legacy_labels

} // namespace veved2d
