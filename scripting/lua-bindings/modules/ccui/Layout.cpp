// ccui.Layout.

#include "scripting/lua-bindings/binder/BinderResource.h"
#include "scripting/lua-bindings/binder/BinderTexture.h"
#include "scripting/lua-bindings/modules/ccui/Catalogue.h"
#include "scripting/lua-bindings/modules/ccui/Classes.h"

#include "engine/ui/layout/Layout.h"
#include "engine/ui/layout/LayoutParameter.h"

// Exposes the layout container to Lua: its layout mode, clipping, background colour and image, and
// focus flags. The enum declarations come first, at global scope and with full type names, because
// the row table below converts script values to these same types through EnumArg. The rows then
// pair each script name with a member pointer and one converter per parameter, and the class table
// at the end joins them to the parent ccui.Widget. A setter for a further enum type needs its own
// EnumArg in its row.
VEVED_ENUM_VALUES(veved2d::ui::Layout::Type, ABSOLUTE, RELATIVE)
VEVED_ENUM_VALUES(veved2d::ui::Layout::ClippingType, STENCIL, SCISSOR)
VEVED_ENUM_VALUES(veved2d::ui::Layout::BackGroundColorType, NONE, GRADIENT)

namespace veved2d {

namespace lua_ui_layout {

using namespace binder;
using LO = ui::Layout;

// Converters are listed for parameters only; a getter's result type comes from its member pointer,
// so getter rows name none. In setBackGroundColor the number of colours picks the overload: two
// colours match the first alternative and set the gradient, while a single colour leaves that one
// short of an argument and falls to the second. The overload casts keep the two C++ functions
// apart. The image setter takes a name and an optional texture type, and both opacities go through
// UByte, which holds 0 to 255.
const Row kLayoutRows[] = {
    constructor<LO, New<>>(),
    function<LO, Static<&LO::create>>("create"),
    function<LO, Static<&LO::createInstance>>("createInstance"),

    method<LO, Member<&LO::setLayoutType, EnumArg<LO::Type>>>("setLayoutType"),
    method<LO, Member<&LO::getLayoutType>>("getLayoutType"),
    method<LO, Member<&LO::forceDoLayout>>("forceDoLayout"),
    method<LO, Member<&LO::requestDoLayout>>("requestDoLayout"),
    method<LO, Member<&LO::setClippingEnabled, Bool>>("setClippingEnabled"),
    method<LO, Member<&LO::isClippingEnabled>>("isClippingEnabled"),
    method<LO, Member<&LO::setClippingType, EnumArg<LO::ClippingType>>>("setClippingType"),
    method<LO, Member<&LO::getClippingType>>("getClippingType"),
    method<LO, Member<&LO::setBackGroundColorType, EnumArg<LO::BackGroundColorType>>>("setBackGroundColorType"),
    method<LO, Member<&LO::getBackGroundColorType>>("getBackGroundColorType"),
    // the gradient (two colours) before the single colour
    method<LO, Member<overload<void(const Color3B&, const Color3B&)>(&LO::setBackGroundColor), Color3BT, Color3BT>,
           Member<overload<void(const Color3B&)>(&LO::setBackGroundColor), Color3BT>>("setBackGroundColor"),
    method<LO, Member<&LO::getBackGroundColor>>("getBackGroundColor"),
    method<LO, Member<&LO::getBackGroundStartColor>>("getBackGroundStartColor"),
    method<LO, Member<&LO::getBackGroundEndColor>>("getBackGroundEndColor"),
    method<LO, Member<&LO::setBackGroundColorOpacity, UByte>>("setBackGroundColorOpacity"),
    method<LO, Member<&LO::getBackGroundColorOpacity>>("getBackGroundColorOpacity"),
    method<LO, Member<&LO::setBackGroundColorVector, Vec2T>>("setBackGroundColorVector"),
    method<LO, Member<&LO::getBackGroundColorVector>>("getBackGroundColorVector"),
    method<LO, Member<&LO::setBackGroundImage, Str, OptTextureType>>("setBackGroundImage"),
    method<LO, Member<&LO::removeBackGroundImage>>("removeBackGroundImage"),
    method<LO, Member<&LO::setBackGroundImageScale9Enabled, Bool>>("setBackGroundImageScale9Enabled"),
    method<LO, Member<&LO::isBackGroundImageScale9Enabled>>("isBackGroundImageScale9Enabled"),
    method<LO, Member<&LO::setBackGroundImageCapInsets, RectT>>("setBackGroundImageCapInsets"),
    method<LO, Member<&LO::getBackGroundImageCapInsets>>("getBackGroundImageCapInsets"),
    method<LO, Member<&LO::setBackGroundImageColor, Color3BT>>("setBackGroundImageColor"),
    method<LO, Member<&LO::getBackGroundImageColor>>("getBackGroundImageColor"),
    method<LO, Member<&LO::setBackGroundImageOpacity, UByte>>("setBackGroundImageOpacity"),
    method<LO, Member<&LO::getBackGroundImageOpacity>>("getBackGroundImageOpacity"),
    method<LO, Member<&LO::getBackGroundImageTextureSize>>("getBackGroundImageTextureSize"),
    method<LO, Member<&LO::getRenderFile>>("getRenderFile"),
    method<LO, Member<&LO::setLoopFocus, Bool>>("setLoopFocus"),
    method<LO, Member<&LO::isLoopFocus>>("isLoopFocus"),
    method<LO, Member<&LO::setPassFocusToChild, Bool>>("setPassFocusToChild"),
    method<LO, Member<&LO::isPassFocusToChild>>("isPassFocusToChild"),
};

} // namespace lua_ui_layout

// The parent is given by its script name, not by a C++ type, so the compiler does not check the
// spelling of "ccui.Widget".
const binder::ClassTable kUi_Layout = binder::classTable<ui::Layout>("ccui.Widget", lua_ui_layout::kLayoutRows);

} // namespace veved2d
