// ccui.RichText and its elements.

#include "scripting/lua-bindings/binder/BinderResource.h"
#include "scripting/lua-bindings/modules/cc/Classes.h"
#include "scripting/lua-bindings/modules/ccui/Catalogue.h"
#include "scripting/lua-bindings/modules/ccui/Classes.h"

#include "engine/scene2d/nodes/Node.h"
#include "engine/ui/text/RichText.h"

namespace veved2d {

namespace lua_ui_rich_text {

using namespace binder;
using S = const std::string&;

// Binds rich text to Lua: the widget itself and the elements it is built from, being text, images,
// custom nodes and line breaks. A script creates elements, then hands them to the widget with
// pushBackElement or insertElement; defaults and link styling are set on the widget. The small
// functions at the top supply values for arguments a script leaves out. They are passed to Opt as
// function pointers because a string or colour cannot be written as a template argument the way
// the integers 0 and -1 can.
std::string richNoUrl()
{
    return std::string();
}
// Stands in for a missing outline or glow colour; changing it affects the text element and the
// widget's link styling alike.
Color3B richWhite()
{
    return Color3B(255, 255, 255);
}
// The default shadow colour, for both the text element and setAnchorTextShadow.
Color3B richBlack()
{
    return Color3B(0, 0, 0);
}
// A Size used as a signed offset, which is why the height may be negative: 2 across and -2
// vertically.
Size richShadowOffset()
{
    return Size(2.0f, -2.0f);
}

using OptUrl = Opt<Str, &richNoUrl>;
using OptWhite = Opt<Color3BT, &richWhite>;
using OptBlack = Opt<Color3BT, &richBlack>;
using OptOffset = Opt<SizeT, &richShadowOffset>;

using E = ui::RichElement;

// The base element has no create row, so a script makes a plain one by its constructor and then
// calls init. The cast for equalType must include const, since constness is part of a member
// function's type and the overload would not match without it.
const Row kRichElementRows[] = {
    constructor<E, New<>>(),
    method<E, Member<&E::init, Int, Color3BT, UByte>>("init"),
    method<E, Member<overload<bool(int) const>(&E::equalType), Int>>("equalType"),
    method<E, Member<&E::setColor, Color3BT>>("setColor"),
};

using ET = ui::RichElementText;

// The two lists look alike but differ in what may be left out. create needs six arguments, up to
// the font size, and fills in the other eight; init also requires the flags and the url, so it
// needs eight and fills in six. Both follow the C++ parameter order, so a default must stay at its
// own position: white and -1, then black, the offset and 0, then white again.
const Row kRichElementTextRows[] = {
    constructor<ET, New<>>(),
    function<ET, Static<&ET::create, Int, Color3BT, UByte, Str, Str, Float, Opt<UInt, 0>, OptUrl, OptWhite,
                        Opt<Int, -1>, OptBlack, OptOffset, Opt<Int, 0>, OptWhite>>("create"),
    method<ET, Member<&ET::init, Int, Color3BT, UByte, Str, Str, Float, UInt, Str, OptWhite, Opt<Int, -1>,
                      OptBlack, OptOffset, Opt<Int, 0>, OptWhite>>("init"),
};

using EI = ui::RichElementImage;

// Here create and init take the same list: four required arguments, then the url and the texture
// type. Arguments are matched by position, so a texture type can only be given after a url
// argument.
const Row kRichElementImageRows[] = {
    constructor<EI, New<>>(),
    function<EI, Static<&EI::create, Int, Color3BT, UByte, Str, OptUrl, OptTextureType>>("create"),
    method<EI, Member<&EI::init, Int, Color3BT, UByte, Str, OptUrl, OptTextureType>>("init"),
    method<EI, Member<&EI::setWidth, Int>>("setWidth"),
    method<EI, Member<&EI::setHeight, Int>>("setHeight"),
    method<EI, Member<&EI::setUrl, Str>>("setUrl"),
};

using EC = ui::RichElementCustomNode;

// A nil node also stops init, which leaves the element as the constructor made it.
const Row kRichElementCustomNodeRows[] = {
    constructor<EC, New<>>(),
    // nil: no element (the element keeps its node unchecked)
    function<EC, Static<&EC::create, Int, Color3BT, UByte, NeedObj<Node>>>("create"),
    method<EC, Member<&EC::init, Int, Color3BT, UByte, NeedObj<Node>>>("init"),
};

using EN = ui::RichElementNewLine;

// There is no init row here; the one bound on the base takes the same three arguments as create.
const Row kRichElementNewLineRows[] = {
    constructor<EN, New<>>(),
    function<EN, Static<&EN::create, Int, Color3BT, UByte>>("create"),
};

using RT = ui::RichText;

// removeElement tries an element before an index: a number such as 2 is not an element and falls
// to the index form, while NeedObj keeps nil from being passed as an element. The colour and
// string conversions are class functions, so they need no widget. The optional arguments make
// short calls work: setAnchorTextOutline(true) passes white and -1, and setAnchorTextShadow(true)
// passes black, the offset (2, -2) and a blur of 0. These match the defaults of the text element,
// so keep the two in step.
const Row kRichTextRows[] = {
    constructor<RT, New<>>(),
    function<RT, Static<&RT::create>>("create"),
    // createWithXML, initWithXML: written by hand in scripting/lua-bindings/modules/ccui/RichTextManual.cpp
    method<RT, Member<&RT::formatText>>("formatText"),
    method<RT, Member<&RT::pushBackElement, NeedObj<E>>>("pushBackElement"),
    method<RT, Member<&RT::insertElement, NeedObj<E>, Int>>("insertElement"),
    method<RT, Member<overload<void(E*)>(&RT::removeElement), NeedObj<E>>,
           Member<overload<void(int)>(&RT::removeElement), Int>>("removeElement"),
    method<RT, Member<&RT::openUrl, Str>>("openUrl"),
    method<RT, Member<&RT::setDefaults, ValueMapT>>("setDefaults"),
    method<RT, Member<&RT::getDefaults>>("getDefaults"),
    function<RT, Static<&RT::color3BWithString, Str>>("color3BWithString"),
    function<RT, Static<&RT::stringWithColor3B, Color3BT>>("stringWithColor3B"),
    function<RT, Static<&RT::stringWithColor4B, Color4BT>>("stringWithColor4B"),
    method<RT, Member<&RT::setFontColor, Str>>("setFontColor"),
    method<RT, Member<&RT::getFontColor>>("getFontColor"),
    method<RT, Member<&RT::getFontColor3B>>("getFontColor3B"),
    method<RT, Member<&RT::setFontFace, Str>>("setFontFace"),
    method<RT, Member<&RT::getFontFace>>("getFontFace"),
    method<RT, Member<&RT::setFontSize, Float>>("setFontSize"),
    method<RT, Member<&RT::getFontSize>>("getFontSize"),
    method<RT, Member<&RT::setVerticalSpace, Float>>("setVerticalSpace"),
    method<RT, Member<&RT::setHorizontalAlignment, EnumArg<RT::HorizontalAlignment>>>("setHorizontalAlignment"),
    method<RT, Member<&RT::getHorizontalAlignment>>("getHorizontalAlignment"),
    method<RT, Member<&RT::setWrapMode, EnumArg<RT::WrapMode>>>("setWrapMode"),
    method<RT, Member<&RT::getWrapMode>>("getWrapMode"),
    method<RT, Member<&RT::setAnchorFontColor, Str>>("setAnchorFontColor"),
    method<RT, Member<&RT::getAnchorFontColor>>("getAnchorFontColor"),
    method<RT, Member<&RT::getAnchorFontColor3B>>("getAnchorFontColor3B"),
    method<RT, Member<&RT::setAnchorTextBold, Bool>>("setAnchorTextBold"),
    method<RT, Member<&RT::isAnchorTextBoldEnabled>>("isAnchorTextBoldEnabled"),
    method<RT, Member<&RT::setAnchorTextItalic, Bool>>("setAnchorTextItalic"),
    method<RT, Member<&RT::isAnchorTextItalicEnabled>>("isAnchorTextItalicEnabled"),
    method<RT, Member<&RT::setAnchorTextDel, Bool>>("setAnchorTextDel"),
    method<RT, Member<&RT::isAnchorTextDelEnabled>>("isAnchorTextDelEnabled"),
    method<RT, Member<&RT::setAnchorTextUnderline, Bool>>("setAnchorTextUnderline"),
    method<RT, Member<&RT::isAnchorTextUnderlineEnabled>>("isAnchorTextUnderlineEnabled"),
    method<RT, Member<&RT::setAnchorTextOutline, Bool, OptWhite, Opt<Int, -1>>>("setAnchorTextOutline"),
    method<RT, Member<&RT::isAnchorTextOutlineEnabled>>("isAnchorTextOutlineEnabled"),
    method<RT, Member<&RT::getAnchorTextOutlineColor3B>>("getAnchorTextOutlineColor3B"),
    method<RT, Member<&RT::getAnchorTextOutlineSize>>("getAnchorTextOutlineSize"),
    method<RT, Member<&RT::setAnchorTextShadow, Bool, OptBlack, OptOffset, Opt<Int, 0>>>("setAnchorTextShadow"),
    method<RT, Member<&RT::isAnchorTextShadowEnabled>>("isAnchorTextShadowEnabled"),
    method<RT, Member<&RT::getAnchorTextShadowColor3B>>("getAnchorTextShadowColor3B"),
    method<RT, Member<&RT::getAnchorTextShadowOffset>>("getAnchorTextShadowOffset"),
    method<RT, Member<&RT::getAnchorTextShadowBlurRadius>>("getAnchorTextShadowBlurRadius"),
    method<RT, Member<&RT::setAnchorTextGlow, Bool, OptWhite>>("setAnchorTextGlow"),
    method<RT, Member<&RT::isAnchorTextGlowEnabled>>("isAnchorTextGlowEnabled"),
    method<RT, Member<&RT::getAnchorTextGlowColor3B>>("getAnchorTextGlowColor3B"),
};

} // namespace lua_ui_rich_text

// Elements descend from cc.Ref, not from a node class, so they cannot be added to the scene
// themselves; they go into a rich text.
const binder::ClassTable kUi_RichElement =
    binder::classTable<ui::RichElement>("cc.Ref", lua_ui_rich_text::kRichElementRows);
// Colour and the tag-like first argument are handled by the base, so setColor and equalType come
// from the parent named here.
const binder::ClassTable kUi_RichElementText =
    binder::classTable<ui::RichElementText>("ccui.RichElement", lua_ui_rich_text::kRichElementTextRows);
// Its init row takes more arguments than the base one of the same name.
const binder::ClassTable kUi_RichElementImage =
    binder::classTable<ui::RichElementImage>("ccui.RichElement", lua_ui_rich_text::kRichElementImageRows);
// The element is not the node: it wraps one, and has the element parent like the others.
const binder::ClassTable kUi_RichElementCustomNode =
    binder::classTable<ui::RichElementCustomNode>("ccui.RichElement", lua_ui_rich_text::kRichElementCustomNodeRows);
// Depends on the parent for every method, having only a constructor and create of its own.
const binder::ClassTable kUi_RichElementNewLine =
    binder::classTable<ui::RichElementNewLine>("ccui.RichElement", lua_ui_rich_text::kRichElementNewLineRows);
// The only widget among these six classes, and the one that takes the others in.
const binder::ClassTable kUi_RichText = binder::classTable<ui::RichText>("ccui.Widget", lua_ui_rich_text::kRichTextRows);

} // namespace veved2d
