// ccui.ImageView, ccui.LoadingBar and ccui.Helper.

#include "scripting/lua-bindings/binder/BinderResource.h"
#include "scripting/lua-bindings/generated/LuaUiCatalogue.h"
#include "scripting/lua-bindings/generated/LuaUiClasses.h"

#include "engine/ui/widget/Helper.h"
#include "engine/ui/controls/ImageView.h"
#include "engine/ui/controls/LoadingBar.h"
#include "engine/ui/widget/Scale9Sprite.h"

namespace veved2d {

namespace lua_ui_imageview {

using namespace binder;
using S = const std::string&;
using TRT = ui::Widget::TextureResType;

using IV = ui::ImageView;

// create, init and loadTexture are overloaded in C++, so overload<...> picks one function by its
// signature; a bare &IV::create would be ambiguous. create offers two forms, one with a file name
// and an optional texture type and one without arguments. The blend rows point at members of
// BlendProtocol but are bound with IV as the receiver.
const Row kImageViewRows[] = {
    constructor<IV, New<>>(),
    function<IV, Static<overload<IV*(S, TRT)>(&IV::create), Str, OptTextureType>, Static<overload<IV*()>(&IV::create)>>(
        "create"),
    function<IV, Static<&IV::createInstance>>("createInstance"),
    method<IV, Member<overload<bool(S, TRT)>(&IV::init), Str, OptTextureType>>("init"),
    method<IV, Member<overload<void(S, TRT)>(&IV::loadTexture), Str, OptTextureType>>("loadTexture"),
    method<IV, Member<&IV::getRenderFile>>("getRenderFile"),
    method<IV, Member<&IV::setTextureRect, RectT>>("setTextureRect"),
    method<IV, Member<&IV::setScale9Enabled, Bool>>("setScale9Enabled"),
    method<IV, Member<&IV::isScale9Enabled>>("isScale9Enabled"),
    method<IV, Member<&IV::setCapInsets, RectT>>("setCapInsets"),
    method<IV, Member<&IV::getCapInsets>>("getCapInsets"),
    method<IV, Member<&BlendProtocol::setBlendFunc, BlendFuncT>>("setBlendFunc"),
    method<IV, Member<&BlendProtocol::getBlendFunc>>("getBlendFunc"),
};

using LB = ui::LoadingBar;

// The order of the create forms decides what a second argument means. create("bar.png", 1) matches
// the first form and gives 1 percent, not texture type 1; create("bar.png", 1, 50) has one
// argument too many for it and reaches the last form, with texture type 1 and 50 percent. A
// percentage left out is 0 in both.
const Row kLoadingBarRows[] = {
    constructor<LB, New<>>(),
    // (name [, percent]) before (name, texture type [, percent]): two
    // arguments are always a percentage
    function<LB, Static<overload<LB*(S, float)>(&LB::create), Str, Opt<Float, 0>>,
             Static<overload<LB*()>(&LB::create)>,
             Static<overload<LB*(S, TRT, float)>(&LB::create), Str, TextureTypeArg, Opt<Float, 0>>>("create")
        .expecting(2),
    function<LB, Static<&LB::createInstance>>("createInstance"),
    method<LB, Member<overload<void(S, TRT)>(&LB::loadTexture), Str, OptTextureType>>("loadTexture"),
    method<LB, Member<&LB::getRenderFile>>("getRenderFile"),
    method<LB, Member<&LB::setPercent, Float>>("setPercent"),
    method<LB, Member<&LB::getPercent>>("getPercent"),
    method<LB, Member<&LB::setDirection, EnumArg<LB::Direction>>>("setDirection"),
    method<LB, Member<&LB::getDirection>>("getDirection"),
    method<LB, Member<&LB::setScale9Enabled, Bool>>("setScale9Enabled"),
    method<LB, Member<&LB::isScale9Enabled>>("isScale9Enabled"),
    method<LB, Member<&LB::setCapInsets, RectT>>("setCapInsets"),
    method<LB, Member<&LB::getCapInsets>>("getCapInsets"),
};

using H = ui::Helper;

// The engine reads the node unchecked: nil gives a zero rectangle.
Rect helperScreenBox(Node* node)
{
    return node ? H::convertBoundingBoxToScreen(node) : Rect();
}

// The widget searches and doLayout mark their node or widget as NeedObj, while
// convertBoundingBoxToScreen uses Obj, because helperScreenBox deals with a null node itself. That
// row therefore binds the free function through Func; binding the engine's function directly would
// let a null node reach it.
const Row kHelperRows[] = {
    function<H, Static<&H::seekWidgetByTag, NeedObj<ui::Widget>, Int>>("seekWidgetByTag"),
    function<H, Static<&H::seekWidgetByName, NeedObj<ui::Widget>, Str>>("seekWidgetByName"),
    function<H, Static<&H::seekActionWidgetByActionTag, NeedObj<ui::Widget>, Int>>("seekActionWidgetByActionTag"),
    function<H, Static<&H::getSubStringOfUTF8String, Str, UInt, UInt>>("getSubStringOfUTF8String"),
    function<H, Static<&H::changeLayoutSystemActiveState, Bool>>("changeLayoutSystemActiveState"),
    function<H, Static<&H::doLayout, NeedObj<Node>>>("doLayout"),
    function<H, Static<&H::restrictCapInsetRect, RectT, SizeT>>("restrictCapInsetRect"),
    function<H, Func<&helperScreenBox, Obj<Node>>>("convertBoundingBoxToScreen"),
};

} // namespace lua_ui_imageview

// The tables are defined outside the inner namespace, while the rows and the short aliases such as
// S and H stay inside it and cannot clash with names in veved2d.
const binder::ClassTable kUi_ImageView = binder::classTable<ui::ImageView>("ccui.Widget", lua_ui_imageview::kImageViewRows);
const binder::ClassTable kUi_LoadingBar =
    binder::classTable<ui::LoadingBar>("ccui.Widget", lua_ui_imageview::kLoadingBarRows);
// Helper has function rows only, with no constructor and no methods, so scripts work with the
// class table and never need a Helper object.
const binder::ClassTable kUi_Helper = binder::classTable<ui::Helper>("", lua_ui_imageview::kHelperRows);

} // namespace veved2d
