// ccui.AbstractCheckButton.

#include "scripting/lua-bindings/binder/BinderResource.h"
#include "scripting/lua-bindings/modules/ccui/Catalogue.h"
#include "scripting/lua-bindings/modules/ccui/Classes.h"

#include "engine/scene2d/text/Label.h"
#include "engine/scene2d/sprites/Sprite.h"
#include "engine/ui/controls/AbstractCheckButton.h"
#include "engine/ui/widget/Scale9Sprite.h"

namespace veved2d {

namespace lua_ui_abstract_check_button {

using namespace binder;
using S = const std::string&;
using TRT = ui::Widget::TextureResType;

using A = ui::AbstractCheckButton;

// There is no constructor or create row here: scripts reach these methods through a derived class
// such as ccui.CheckBox, which names this one as its base. init and loadTextures need all five
// texture names, and just the texture type after them may be left out, so they take five or six
// arguments. The single texture loaders take one or two in the same way. Rows with an overload
// cast pick one signature out of several; loadTextures and the getters are bound without one.
const Row kAbstractCheckButtonRows[] = {
    method<A, Member<&A::getBackNormalFile>>("getBackNormalFile"),
    method<A, Member<&A::getBackPressedFile>>("getBackPressedFile"),
    method<A, Member<&A::getBackDisabledFile>>("getBackDisabledFile"),
    method<A, Member<&A::getCrossNormalFile>>("getCrossNormalFile"),
    method<A, Member<&A::getCrossDisabledFile>>("getCrossDisabledFile"),
    // the renderer members as they stand
    method<A, Member<&A::getRendererBackground>>("getRendererBackground"),
    method<A, Member<&A::getRendererBackgroundSelected>>("getRendererBackgroundSelected"),
    method<A, Member<&A::getRendererBackgroundDisabled>>("getRendererBackgroundDisabled"),
    method<A, Member<&A::getRendererFrontCross>>("getRendererFrontCross"),
    method<A, Member<&A::getRendererFrontCrossDisabled>>("getRendererFrontCrossDisabled"),
    method<A, Member<&A::getZoomScale>>("getZoomScale"),
    method<A, Member<&A::isSelected>>("isSelected"),
    method<A, Member<&A::setSelected, Bool>>("setSelected"),
    method<A, Member<&A::setZoomScale, Float>>("setZoomScale"),
    method<A, Member<overload<bool(S, S, S, S, S, TRT)>(&A::init), Str, Str, Str, Str, Str, OptTextureType>>("init"),
    method<A, Member<&A::loadTextures, Str, Str, Str, Str, Str, OptTextureType>>("loadTextures"),
    method<A, Member<overload<void(S, TRT)>(&A::loadTextureBackGround), Str, OptTextureType>>("loadTextureBackGround"),
    method<A, Member<overload<void(S, TRT)>(&A::loadTextureBackGroundSelected), Str, OptTextureType>>(
        "loadTextureBackGroundSelected"),
    method<A, Member<overload<void(S, TRT)>(&A::loadTextureBackGroundDisabled), Str, OptTextureType>>(
        "loadTextureBackGroundDisabled"),
    method<A, Member<overload<void(S, TRT)>(&A::loadTextureFrontCross), Str, OptTextureType>>("loadTextureFrontCross"),
    method<A, Member<overload<void(S, TRT)>(&A::loadTextureFrontCrossDisabled), Str, OptTextureType>>(
        "loadTextureFrontCrossDisabled"),
};

} // namespace lua_ui_abstract_check_button

// The base must be in place before this class is registered, which the catalogue order ensures by
// listing Widget earlier. Catalogue.h must stay included: a namespace-level const is private to
// its source file unless an extern declaration comes first.
const binder::ClassTable kUi_AbstractCheckButton =
    binder::classTable<ui::AbstractCheckButton>("ccui.Widget", lua_ui_abstract_check_button::kAbstractCheckButtonRows);

} // namespace veved2d
