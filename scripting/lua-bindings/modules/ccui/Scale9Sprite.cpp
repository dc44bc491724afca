// ccui.Scale9Sprite.

#include "scripting/lua-bindings/binder/BinderTexture.h"
#include "scripting/lua-bindings/modules/ccui/Catalogue.h"
#include "scripting/lua-bindings/modules/ccui/Classes.h"

#include "engine/scene2d/sprites/Sprite.h"
#include "engine/scene2d/sprites/SpriteFrame.h"
#include "engine/ui/widget/Scale9Sprite.h"

namespace veved2d {

namespace lua_ui_scale9 {

using namespace binder;
using S9 = ui::Scale9Sprite;
using S = const std::string&;
using R = const Rect&;

// Initialisers that take the sprite or frame unchecked: without one the
// engine is not called and the row yields false.
template <auto Fn, class O, class... A>
bool s9WithObject(S9* self, O* object, A... args)
{
    // The && fixes the order: the pointer is tested first, so Fn never receives a null object. A
    // false result therefore means either that no object came or that the engine's own call
    // returned false, and the script cannot tell which. The remaining arguments arrive by value
    // and live until the call returns, so Fn's const references to them stay valid throughout it.
    return object && (self->*Fn)(object, args...);
}

// A name shared by several overloads cannot serve as an auto template argument, so the full
// signature picks one here. It must match a declared overload exactly, or the file stops
// compiling. The digit counts the parameters, sprite included: sprite, rect, bool, rect make 4.
constexpr auto kInit4 = overload<bool(Sprite*, R, bool, R)>(&S9::init);
// The same list as the form above without the bool, so a script's third argument tells them apart:
// a rect here, a bool there.
constexpr auto kInit3 = overload<bool(Sprite*, R, R)>(&S9::init);
// Vec2 and Size stand between the bool and the last rect, and the row for this form must read them
// in that order.
constexpr auto kInit6 = overload<bool(Sprite*, R, bool, const Vec2&, const Size&, R)>(&S9::init);
// Shares its parameter list with kInit6; just the engine method differs, so swapping the two names
// would still compile.
constexpr auto kUpdate6 = overload<bool(Sprite*, R, bool, const Vec2&, const Size&, R)>(&S9::updateWithSprite);
// Matches kInit4's parameters but calls updateWithSprite.
constexpr auto kUpdate4 = overload<bool(Sprite*, R, bool, R)>(&S9::updateWithSprite);
// Takes a SpriteFrame, not a Sprite, so its row must name SpriteFrame both in s9WithObject and in
// Obj.
constexpr auto kInitFrame = overload<bool(SpriteFrame*, R)>(&S9::initWithSpriteFrame);

// Where one row lists several candidates, the number and kind of the arguments choose between
// them. Of create's two-argument forms, a call with a rect and then a string fits the RectT, Str
// one, and the reverse fits Str, RectT. The init and update rows read their object with Obj, which
// lets nil through, so they go by way of s9WithObject; createWithSpriteFrame, copyTo and
// setSpriteFrame use NeedObj and call the engine directly.
const Row kScale9SpriteRows[] = {
    constructor<S9, New<>>(),
    function<S9, Static<overload<S9*()>(&S9::create)>,
             Static<overload<S9*(S, R, R)>(&S9::create), Str, RectT, RectT>,
             Static<overload<S9*(R, S)>(&S9::create), RectT, Str>,
             Static<overload<S9*(S, R)>(&S9::create), Str, RectT>,
             Static<overload<S9*(S)>(&S9::create), Str>>("create"),
    function<S9, Static<overload<S9*(SpriteFrame*, R)>(&S9::createWithSpriteFrame), NeedObj<SpriteFrame>, RectT>,
             Static<overload<S9*(SpriteFrame*)>(&S9::createWithSpriteFrame), NeedObj<SpriteFrame>>>(
        "createWithSpriteFrame"),
    function<S9, Static<overload<S9*(S, R)>(&S9::createWithSpriteFrameName), Str, RectT>,
             Static<overload<S9*(S)>(&S9::createWithSpriteFrameName), Str>>("createWithSpriteFrameName"),

    method<S9, Func<&s9WithObject<kInit4, Sprite, Rect, bool, Rect>, Obj<Sprite>, RectT, Bool, RectT>,
           Func<&s9WithObject<kInit3, Sprite, Rect, Rect>, Obj<Sprite>, RectT, RectT>,
           Func<&s9WithObject<kInit6, Sprite, Rect, bool, Vec2, Size, Rect>, Obj<Sprite>, RectT, Bool, Vec2T, SizeT,
                RectT>>("init"),
    method<S9, Member<overload<bool(R, S)>(&S9::initWithFile), RectT, Str>,
           Member<overload<bool(S, R, R)>(&S9::initWithFile), Str, RectT, RectT>>("initWithFile"),
    method<S9, Func<&s9WithObject<kInitFrame, SpriteFrame, Rect>, Obj<SpriteFrame>, RectT>>("initWithSpriteFrame"),
    method<S9, Member<overload<bool(S, R)>(&S9::initWithSpriteFrameName), Str, RectT>>("initWithSpriteFrameName"),
    method<S9,
           Func<&s9WithObject<kUpdate6, Sprite, Rect, bool, Vec2, Size, Rect>, Obj<Sprite>, RectT, Bool, Vec2T, SizeT,
                RectT>,
           Func<&s9WithObject<kUpdate4, Sprite, Rect, bool, Rect>, Obj<Sprite>, RectT, Bool, RectT>>(
        "updateWithSprite"),
    method<S9, Member<&S9::resizableSpriteWithCapInsets, RectT>>("resizableSpriteWithCapInsets"),
    method<S9, Member<&S9::copyTo, NeedObj<S9>>>("copyTo"),
    method<S9, Member<overload<void(SpriteFrame*, R)>(&S9::setSpriteFrame), NeedObj<SpriteFrame>, RectT>>(
        "setSpriteFrame"),
    method<S9, Member<&S9::getSprite>>("getSprite"),

    method<S9, Member<&S9::setCapInsets, RectT>>("setCapInsets"),
    method<S9, Member<&S9::getCapInsets>>("getCapInsets"),
    method<S9, Member<&S9::setInsetLeft, Float>>("setInsetLeft"),
    method<S9, Member<&S9::getInsetLeft>>("getInsetLeft"),
    method<S9, Member<&S9::setInsetRight, Float>>("setInsetRight"),
    method<S9, Member<&S9::getInsetRight>>("getInsetRight"),
    method<S9, Member<&S9::setInsetTop, Float>>("setInsetTop"),
    method<S9, Member<&S9::getInsetTop>>("getInsetTop"),
    method<S9, Member<&S9::setInsetBottom, Float>>("setInsetBottom"),
    method<S9, Member<&S9::getInsetBottom>>("getInsetBottom"),
    method<S9, Member<&S9::setPreferredSize, SizeT>>("setPreferredSize"),
    method<S9, Member<&S9::getPreferredSize>>("getPreferredSize"),
    method<S9, Member<&S9::getOriginalSize>>("getOriginalSize"),
    method<S9, Member<&S9::setRenderingType, EnumArg<S9::RenderingType>>>("setRenderingType"),
    method<S9, Member<&S9::getRenderingType>>("getRenderingType"),
    method<S9, Member<&S9::setState, EnumArg<S9::State>>>("setState"),
    method<S9, Member<&S9::getState>>("getState"),
    method<S9, Member<&S9::setScale9Enabled, Bool>>("setScale9Enabled"),
    method<S9, Member<&S9::isScale9Enabled>>("isScale9Enabled"),
    method<S9, Member<&S9::resetRender>>("resetRender"),
};

} // namespace lua_ui_scale9

// The parent named here is cc.Sprite, not ccui.Widget, so widget methods do not come with this
// class.
const binder::ClassTable kUi_Scale9Sprite =
    binder::classTable<ui::Scale9Sprite>("cc.Sprite", lua_ui_scale9::kScale9SpriteRows);

} // namespace veved2d
