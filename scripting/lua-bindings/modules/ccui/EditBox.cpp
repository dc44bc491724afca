// ccui.EditBox.

#include "scripting/lua-bindings/binder/BinderResource.h"
#include "scripting/lua-bindings/modules/ccui/Catalogue.h"
#include "scripting/lua-bindings/modules/ccui/Classes.h"

#include "engine/scene2d/nodes/Node.h"
#include "engine/ui/editbox/EditBox.h"
#include "engine/ui/widget/Scale9Sprite.h"

namespace veved2d {

namespace lua_ui_edit_box {

using namespace binder;
using S = const std::string&;
using E = ui::EditBox;
using S9 = ui::Scale9Sprite;
using TRT = ui::Widget::TextureResType;
using Info = IMEKeyboardNotificationInfo;

// Stands in for the pressed and disabled names when a script leaves them out. It is a function
// because Opt takes the source of its default as a template argument.
std::string editBoxNoName()
{
    return std::string();
}
using OptName = Opt<Str, &editBoxNoName>;

// create's candidates, each of one fixed count
E* createSprite1(const Size& size, S9* normal)
{
    // Default arguments are not part of a function's type and are lost when it is bound by
    // address, so each count gets a small function that fills in the rest. Here the pressed and
    // disabled sprites are null.
    return E::create(size, normal, nullptr, nullptr);
}
E* createSprite2(const Size& size, S9* normal, S9* pressed)
{
    // Only the disabled sprite is filled in with null.
    return E::create(size, normal, pressed, nullptr);
}
E* createSprite3(const Size& size, S9* normal, S9* pressed, S9* disabled)
{
    // Passes all three sprites on; the binding lets the last two be nil but not the first.
    return E::create(size, normal, pressed, disabled);
}
E* createNamed1(const Size& size, S normal)
{
    // The named forms without a type argument fix the texture type to LOCAL. The temporary empty
    // strings live until the call returns, so passing them by reference holds for its whole
    // length.
    return E::create(size, normal, std::string(), std::string(), TRT::LOCAL);
}
E* createNamed2(const Size& size, S normal, S pressed)
{
    // Only the disabled name is left empty.
    return E::create(size, normal, pressed, std::string(), TRT::LOCAL);
}
E* createNamed3(const Size& size, S normal, S pressed, S disabled)
{
    // Gives all three names, still with the LOCAL type; a script that wants another type has to
    // add a fifth argument.
    return E::create(size, normal, pressed, disabled, TRT::LOCAL);
}
E* createNamedType(const Size& size, S normal, S pressed, S disabled, TRT type)
{
    // The full form, where nothing is filled in.
    return E::create(size, normal, pressed, disabled, type);
}
E* createNamedOneType(const Size& size, S normal, TRT type)
{
    // Goes to the engine's own overload of size, one name and type, so no empty names are passed,
    // unlike createNamed1.
    return E::create(size, normal, type);
}

// The notification record has no Lua form: these never reach the box.
void editBoxWillShow(E* box, Info* info)
{
    // Dereferences the record without a check. That relies on the NoInfo converter in the row
    // below stopping each call before it gets here, and the same holds for the three functions
    // that follow.
    box->keyboardWillShow(*info);
}
void editBoxDidShow(E* box, Info* info)
{
    box->keyboardDidShow(*info);
}
void editBoxWillHide(E* box, Info* info)
{
    box->keyboardWillHide(*info);
}
void editBoxDidHide(E* box, Info* info)
{
    box->keyboardDidHide(*info);
}
using NoInfo = NoLuaForm<Info*>;

// create's candidates overlap in count, so the argument types decide as well. With three
// arguments, (size, "a.png", type) is createNamedOneType, (size, "a.png", "b.png") is createNamed2
// and (size, sprite, sprite) is createSprite2. Five arguments fit createNamedType alone.
// initWithSizeAndBackgroundSprite takes sprites as one or three, so a box with no disabled sprite
// passes nil in the last place. The two colour setters each accept a colour with or without alpha,
// through separate C++ overloads.
const Row kEditBoxRows[] = {
    constructor<E, New<>>(),
    function<E, Func<&createSprite1, SizeT, NeedObj<S9>>, Func<&createNamed1, SizeT, Str>,
             Func<&createNamedOneType, SizeT, Str, TextureTypeArg>,
             Func<&createSprite2, SizeT, NeedObj<S9>, Obj<S9>>, Func<&createNamed2, SizeT, Str, Str>,
             Func<&createSprite3, SizeT, NeedObj<S9>, Obj<S9>, Obj<S9>>,
             Func<&createNamed3, SizeT, Str, Str, Str>,
             Func<&createNamedType, SizeT, Str, Str, Str, TextureTypeArg>>("create")
        .expecting(2),
    method<E, Member<overload<bool(const Size&, S, S, S, TRT)>(&E::initWithSizeAndTexture), SizeT, Str, OptName,
                     OptName, OptTextureType>>("initWithSizeAndTexture"),
    method<E, Member<overload<bool(const Size&, S9*)>(&E::initWithSizeAndBackgroundSprite), SizeT, NeedObj<S9>>,
           Member<overload<bool(const Size&, S, TRT)>(&E::initWithSizeAndBackgroundSprite), SizeT, Str,
                  OptTextureType>,
           Member<overload<bool(const Size&, S9*, S9*, S9*)>(&E::initWithSizeAndBackgroundSprite), SizeT,
                  NeedObj<S9>, Obj<S9>, Obj<S9>>>("initWithSizeAndBackgroundSprite")
        .expecting(4),
    method<E, Member<&E::loadTextures, Str, Str, OptName, OptTextureType>>("loadTextures"),
    method<E, Member<overload<void(S, TRT)>(&E::loadTextureNormal), Str, OptTextureType>>("loadTextureNormal"),
    method<E, Member<overload<void(S, TRT)>(&E::loadTexturePressed), Str, OptTextureType>>("loadTexturePressed"),
    method<E, Member<overload<void(S, TRT)>(&E::loadTextureDisabled), Str, OptTextureType>>("loadTextureDisabled"),
    method<E, Member<&E::setCapInsets, RectT>>("setCapInsets"),
    method<E, Member<&E::setCapInsetsNormalRenderer, RectT>>("setCapInsetsNormalRenderer"),
    method<E, Member<&E::setCapInsetsPressedRenderer, RectT>>("setCapInsetsPressedRenderer"),
    method<E, Member<&E::setCapInsetsDisabledRenderer, RectT>>("setCapInsetsDisabledRenderer"),
    method<E, Member<&E::getCapInsetsNormalRenderer>>("getCapInsetsNormalRenderer"),
    method<E, Member<&E::getCapInsetsPressedRenderer>>("getCapInsetsPressedRenderer"),
    method<E, Member<&E::getCapInsetsDisabledRenderer>>("getCapInsetsDisabledRenderer"),
    method<E, Member<&E::setText, CStr>>("setText"),
    method<E, Member<&E::getText>>("getText"),
    method<E, Member<&E::setFont, CStr, Int>>("setFont"),
    method<E, Member<&E::setFontName, CStr>>("setFontName"),
    method<E, Member<&E::setFontSize, Int>>("setFontSize"),
    method<E, Member<&E::getFontName>>("getFontName"),
    method<E, Member<&E::getFontSize>>("getFontSize"),
    method<E, Member<overload<void(const Color4B&)>(&E::setFontColor), Color4BT>,
           Member<overload<void(const Color3B&)>(&E::setFontColor), Color3BT>>("setFontColor"),
    method<E, Member<&E::getFontColor>>("getFontColor"),
    method<E, Member<&E::setPlaceholderFont, CStr, Int>>("setPlaceholderFont"),
    method<E, Member<&E::setPlaceholderFontName, CStr>>("setPlaceholderFontName"),
    method<E, Member<&E::setPlaceholderFontSize, Int>>("setPlaceholderFontSize"),
    method<E, Member<&E::getPlaceholderFontName>>("getPlaceholderFontName"),
    method<E, Member<&E::getPlaceholderFontSize>>("getPlaceholderFontSize"),
    method<E, Member<overload<void(const Color4B&)>(&E::setPlaceholderFontColor), Color4BT>,
           Member<overload<void(const Color3B&)>(&E::setPlaceholderFontColor), Color3BT>>(
        "setPlaceholderFontColor"),
    method<E, Member<&E::getPlaceholderFontColor>>("getPlaceholderFontColor"),
    method<E, Member<&E::setPlaceHolder, CStr>>("setPlaceHolder"),
    method<E, Member<&E::getPlaceHolder>>("getPlaceHolder"),
    method<E, Member<&E::setInputMode, Int>>("setInputMode"),
    method<E, Member<&E::getInputMode>>("getInputMode"),
    method<E, Member<&E::setInputFlag, Int>>("setInputFlag"),
    method<E, Member<&E::getInputFlag>>("getInputFlag"),
    method<E, Member<&E::setReturnType, Int>>("setReturnType"),
    method<E, Member<&E::getReturnType>>("getReturnType"),
    method<E, Member<&E::setTextHorizontalAlignment, Int>>("setTextHorizontalAlignment"),
    method<E, Member<&E::getTextHorizontalAlignment>>("getTextHorizontalAlignment"),
    method<E, Member<&E::setMaxLength, Int>>("setMaxLength"),
    method<E, Member<&E::getMaxLength>>("getMaxLength"),
    method<E, Member<&E::openKeyboard>>("openKeyboard"),
    // registerScriptEditBoxHandler, unregisterScriptEditBoxHandler: written by hand in
    // scripting/lua-bindings/modules/ccui/UiManual.cpp
    method<E, Member<&E::getScriptEditBoxHandler>>("getScriptEditBoxHandler"),
    method<E, Func<&editBoxWillShow, NoInfo>>("keyboardWillShow"),
    method<E, Func<&editBoxDidShow, NoInfo>>("keyboardDidShow"),
    method<E, Func<&editBoxWillHide, NoInfo>>("keyboardWillHide"),
    method<E, Func<&editBoxDidHide, NoInfo>>("keyboardDidHide"),
};

} // namespace lua_ui_edit_box

// ccui.Widget is the only base named, so the texture and cap inset functions, though named like
// the button's, are the edit box's own and are not shared with ccui.Button. A change to one set of
// rows does not reach the other.
const binder::ClassTable kUi_EditBox = binder::classTable<ui::EditBox>("ccui.Widget", lua_ui_edit_box::kEditBoxRows);

} // namespace veved2d
