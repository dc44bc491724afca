// ccui.LayoutParameter, ccui.LinearLayoutParameter and ccui.RelativeLayoutParameter.

#include "scripting/lua-bindings/binder/BinderResource.h"
#include "scripting/lua-bindings/binder/BinderTexture.h"
#include "scripting/lua-bindings/modules/ccui/Catalogue.h"
#include "scripting/lua-bindings/modules/ccui/Classes.h"

#include "engine/ui/layout/Layout.h"
#include "engine/ui/layout/LayoutParameter.h"

// Binds the layout parameter base class and its linear and relative kinds to Lua. What the kinds
// share, such as cloning and copying, is bound once on the base; the two derived tables hold just
// their own additions and name ccui.LayoutParameter as parent.
VEVED_ENUM_VALUES(veved2d::ui::LinearLayoutParameter::LinearGravity, NONE, CENTER_HORIZONTAL)

namespace veved2d {

namespace lua_ui_layout_parameter {

using namespace binder;

using LP = ui::LayoutParameter;

// The model for copyProperties is converted as the base type LP, so this one row serves the
// derived kinds as well.
const Row kLayoutParameterRows[] = {
    constructor<LP, New<>>(),
    function<LP, Static<&LP::create>>("create"),
    method<LP, Member<&LP::clone>>("clone"),
    method<LP, Member<&LP::createCloneInstance>>("createCloneInstance"),
    // the engine copies from the model unchecked: nil calls nothing
    method<LP, Member<&LP::copyProperties, NeedObj<LP>>>("copyProperties"),
    method<LP, Member<&LP::getLayoutType>>("getLayoutType"),
};

using LLP = ui::LinearLayoutParameter;

// Gravity goes through EnumArg, using the enum declared at the top.
const Row kLinearLayoutParameterRows[] = {
    constructor<LLP, New<>>(),
    function<LLP, Static<&LLP::create>>("create"),
    method<LLP, Member<&LLP::setGravity, EnumArg<LLP::LinearGravity>>>("setGravity"),
    method<LLP, Member<&LLP::getGravity>>("getGravity"),
};

using RP = ui::RelativeLayoutParameter;

// A relative parameter has two separate strings: its own relative name, and the name of the widget
// it is placed against.
const Row kRelativeLayoutParameterRows[] = {
    constructor<RP, New<>>(),
    function<RP, Static<&RP::create>>("create"),
    method<RP, Member<&RP::setAlign, EnumArg<RP::RelativeAlign>>>("setAlign"),
    method<RP, Member<&RP::getAlign>>("getAlign"),
    method<RP, Member<&RP::setRelativeName, Str>>("setRelativeName"),
    method<RP, Member<&RP::getRelativeName>>("getRelativeName"),
    method<RP, Member<&RP::setRelativeToWidgetName, Str>>("setRelativeToWidgetName"),
    method<RP, Member<&RP::getRelativeToWidgetName>>("getRelativeToWidgetName"),
};

} // namespace lua_ui_layout_parameter

// The root of the three: its parent is cc.Ref, so a parameter is neither a node nor a widget.
const binder::ClassTable kUi_LayoutParameter =
    binder::classTable<ui::LayoutParameter>("cc.Ref", lua_ui_layout_parameter::kLayoutParameterRows);
// The parent string must match the script name of the base class, or the shared rows are out of
// reach.
const binder::ClassTable kUi_LinearLayoutParameter =
    binder::classTable<ui::LinearLayoutParameter>("ccui.LayoutParameter", lua_ui_layout_parameter::kLinearLayoutParameterRows);
// A sibling of the linear kind, not a child: setGravity is not bound for it.
const binder::ClassTable kUi_RelativeLayoutParameter =
    binder::classTable<ui::RelativeLayoutParameter>("ccui.LayoutParameter", lua_ui_layout_parameter::kRelativeLayoutParameterRows);

} // namespace veved2d
