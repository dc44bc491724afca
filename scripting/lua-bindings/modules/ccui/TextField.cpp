// ccui.TextField.

#include "scripting/lua-bindings/binder/BinderTexture.h"
#include "scripting/lua-bindings/modules/cc/Classes.h"
#include "scripting/lua-bindings/modules/ccui/Catalogue.h"
#include "scripting/lua-bindings/modules/ccui/Classes.h"

#include "engine/scene2d/nodes/Camera.h"
#include "engine/ui/text/TextField.h"

#include <string>

namespace veved2d {

namespace lua_ui_text_field {

using namespace binder;
using S = const std::string&;
using TF = ui::TextField;

// A character code: the engine keeps its low 8 bits.
struct CharCode {
    using type = int;
    // The argument is a plain number, so no engine object is involved; being constexpr, the count
    // is known at compile time.
    static constexpr int objects = 0;
    // Describes the argument in words, so that it reads as a character code and not as an ordinary
    // integer.
    static std::string kindName() { return "int (a character code)"; }
    // Reads into a full int, leaving the narrowing to pass, and returns false when the Lua value
    // does not convert. The unnamed int parameter is not used.
    static bool read(Call& c, int slot, int, type& v) { return luaconv_to_int32(c.L, slot, &v, ""); }
    // Runs on the value that read stored. 65 gives 'A', and so does 321, since 321 - 256 = 65.
    // Codes from 128 to 255 turn negative where char is signed, 200 becoming -56. One char also
    // cannot hold a character that needs several bytes in UTF-8.
    static char pass(type& v) { return static_cast<char>(v); }
};

// Numeric kinds differ from row to row and follow the engine's parameters: setFontSize reads an
// Int here but a Float in ccui.Text, setCursorPosition reads a UInt, and setMaxLength an Int.
// attachWithIME takes no argument, while the similarly named setAttachWithIME takes a bool and has
// a getter beside it; keep the two apart when editing. setCursorChar is the one row that uses
// CharCode, because its engine method takes a char. The create and setPlaceHolderColor rows need
// overload<> casts since those names have several forms.
const Row kTextFieldRows[] = {
    constructor<TF, New<>>(),
    function<TF, Static<overload<TF*(S, S, int)>(&TF::create), Str, Str, Int>, Static<overload<TF*()>(&TF::create)>>(
        "create"),
    function<TF, Static<&TF::createInstance>>("createInstance"),
    // addEventListener: written by hand in scripting/lua-bindings/modules/ccui/WidgetManual.cpp
    method<TF, Member<&TF::attachWithIME>>("attachWithIME"),
    method<TF, Member<&TF::didNotSelectSelf>>("didNotSelectSelf"),
    method<TF, Member<&TF::setString, Str>>("setString"),
    method<TF, Member<&TF::setPlaceHolder, Str>>("setPlaceHolder"),
    method<TF, Member<&TF::setFontName, Str>>("setFontName"),
    // the engine takes the text up to a zero byte
    method<TF, Member<&TF::setPasswordStyleText, CStr>>("setPasswordStyleText"),
    method<TF, Member<&TF::getString>>("getString"),
    method<TF, Member<&TF::getPlaceHolder>>("getPlaceHolder"),
    method<TF, Member<&TF::getFontName>>("getFontName"),
    method<TF, Member<&TF::getPasswordStyleText>>("getPasswordStyleText"),
    method<TF, Member<&TF::getStringLength>>("getStringLength"),
    method<TF, Member<&TF::getFontSize>>("getFontSize"),
    method<TF, Member<&TF::getMaxLength>>("getMaxLength"),
    method<TF, Member<&TF::getTextHorizontalAlignment>>("getTextHorizontalAlignment"),
    method<TF, Member<&TF::getTextVerticalAlignment>>("getTextVerticalAlignment"),
    method<TF, Member<&TF::setFontSize, Int>>("setFontSize"),
    method<TF, Member<&TF::setMaxLength, Int>>("setMaxLength"),
    method<TF, Member<&TF::setTextHorizontalAlignment, EnumArg<TextHAlignment>>>("setTextHorizontalAlignment"),
    method<TF, Member<&TF::setTextVerticalAlignment, EnumArg<TextVAlignment>>>("setTextVerticalAlignment"),
    method<TF, Member<&TF::setCursorChar, CharCode>>("setCursorChar"),
    method<TF, Member<&TF::setCursorPosition, UInt>>("setCursorPosition"),
    // a nil camera reaches the engine, which tests it
    method<TF, Member<&TF::setCursorFromPoint, Vec2T, Obj<Camera>>>("setCursorFromPoint"),
    method<TF, Member<&TF::setAttachWithIME, Bool>>("setAttachWithIME"),
    method<TF, Member<&TF::setDetachWithIME, Bool>>("setDetachWithIME"),
    method<TF, Member<&TF::setInsertText, Bool>>("setInsertText"),
    method<TF, Member<&TF::setDeleteBackward, Bool>>("setDeleteBackward"),
    method<TF, Member<&TF::setMaxLengthEnabled, Bool>>("setMaxLengthEnabled"),
    method<TF, Member<&TF::setPasswordEnabled, Bool>>("setPasswordEnabled"),
    method<TF, Member<&TF::setTouchAreaEnabled, Bool>>("setTouchAreaEnabled"),
    method<TF, Member<&TF::setCursorEnabled, Bool>>("setCursorEnabled"),
    method<TF, Member<&TF::getAttachWithIME>>("getAttachWithIME"),
    method<TF, Member<&TF::getDetachWithIME>>("getDetachWithIME"),
    method<TF, Member<&TF::getInsertText>>("getInsertText"),
    method<TF, Member<&TF::getDeleteBackward>>("getDeleteBackward"),
    method<TF, Member<&TF::isMaxLengthEnabled>>("isMaxLengthEnabled"),
    method<TF, Member<&TF::isPasswordEnabled>>("isPasswordEnabled"),
    method<TF, Member<&TF::setTextAreaSize, SizeT>>("setTextAreaSize"),
    method<TF, Member<&TF::setTouchSize, SizeT>>("setTouchSize"),
    method<TF, Member<&TF::getTouchSize>>("getTouchSize"),
    method<TF, Member<&TF::getAutoRenderSize>>("getAutoRenderSize"),
    method<TF, Member<&TF::setTextColor, Color4BT>>("setTextColor"),
    method<TF, Member<&TF::getTextColor>>("getTextColor"),
    method<TF, Member<&TF::getPlaceHolderColor>>("getPlaceHolderColor"),
    // any table converts as a Color4B
    method<TF, Member<overload<void(const Color4B&)>(&TF::setPlaceHolderColor), Color4BT>,
           Member<overload<void(const Color3B&)>(&TF::setPlaceHolderColor), Color3BT>>("setPlaceHolderColor"),
};

} // namespace lua_ui_text_field

// Puts the text field under ccui.Widget, beside ccui.Text and not below it, so methods the two
// have in common, such as setString and setTextColor, need a row in each table. A row added for
// one does not appear on the other.
const binder::ClassTable kUi_TextField =
    binder::classTable<ui::TextField>("ccui.Widget", lua_ui_text_field::kTextFieldRows);

} // namespace veved2d
