// ccui.ImageView.

#include "scripting/lua-bindings/binder/BinderResource.h"
#include "scripting/lua-bindings/modules/ccui/Catalogue.h"
#include "scripting/lua-bindings/modules/ccui/Classes.h"

#include "engine/ui/controls/ImageView.h"
#include "engine/ui/widget/Scale9Sprite.h"

namespace veved2d {

namespace lua_ui_imageview {

using namespace binder;
using S = const std::string&;
using TRT = ui::Widget::TextureResType;

using IV = ui::ImageView;

// Binds the image view to Lua as a row table plus the parent name it is registered under. Each row
// joins a script name to one or more C++ calls, with one converter per C++ parameter; the overload
// casts are needed because a bare &IV::create would be ambiguous. OptTextureType lets a script
// leave the texture type out, so create("a.png") and create("a.png", 1) both take the string form,
// while create() takes the empty one.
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

} // namespace lua_ui_imageview

// The rows are defined above in the same file, so they are initialised before this table refers to
// them.
const binder::ClassTable kUi_ImageView = binder::classTable<ui::ImageView>("ccui.Widget", lua_ui_imageview::kImageViewRows);

} // namespace veved2d
