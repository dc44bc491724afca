// ccui.LayoutComponent.

#include "scripting/lua-bindings/binder/BinderResource.h"
#include "scripting/lua-bindings/modules/ccui/Catalogue.h"
#include "scripting/lua-bindings/modules/ccui/Classes.h"

#include "engine/scene2d/nodes/Node.h"
#include "engine/ui/layout/LayoutComponent.h"

// Makes the layout component scriptable, so that Lua can read and change a node's margins, size,
// position and anchoring edges, each as plain value or percentage where the component offers both.
// The two edge enums are declared ahead of the table, which uses them through EnumArg in the last
// two setters. Scripts get a component either from create or from bindLayoutComponent, which takes
// a node, then change its properties and call refreshLayout. Apart from the constructor and those
// two class functions, the rows work on an existing component.
VEVED_ENUM_VALUES(veved2d::ui::LayoutComponent::HorizontalEdge, NONE, CENTER)
VEVED_ENUM_VALUES(veved2d::ui::LayoutComponent::VerticalEdge, NONE, CENTER)

namespace veved2d {

namespace lua_ui_layout_component {

using namespace binder;

using LC = ui::LayoutComponent;
using HE = LC::HorizontalEdge;
using VE = LC::VerticalEdge;

// The script name is a plain string, unrelated to the member pointer as far as the compiler can
// tell. Many setters here share one signature, so pairing setLeftMargin with "setRightMargin"
// would still compile and only show at run time; keep both halves of a row in step.
// bindLayoutComponent uses NeedObj, so a nil node makes no call. Note the two kinds of pair:
// setPercentContentSize, setPosition and setAnchorPosition read a Vec2, while setSize reads a
// Size, so the script value must have the matching shape.
const Row kLayoutComponentRows[] = {
    constructor<LC, New<>>(),
    function<LC, Static<&LC::create>>("create"),
    function<LC, Static<&LC::bindLayoutComponent, NeedObj<Node>>>("bindLayoutComponent"),
    method<LC, Member<&LC::getLeftMargin>>("getLeftMargin"),
    method<LC, Member<&LC::getRightMargin>>("getRightMargin"),
    method<LC, Member<&LC::getTopMargin>>("getTopMargin"),
    method<LC, Member<&LC::getBottomMargin>>("getBottomMargin"),
    method<LC, Member<&LC::getPercentWidth>>("getPercentWidth"),
    method<LC, Member<&LC::getPercentHeight>>("getPercentHeight"),
    method<LC, Member<&LC::getPositionPercentX>>("getPositionPercentX"),
    method<LC, Member<&LC::getPositionPercentY>>("getPositionPercentY"),
    method<LC, Member<&LC::getSizeWidth>>("getSizeWidth"),
    method<LC, Member<&LC::getSizeHeight>>("getSizeHeight"),
    method<LC, Member<&LC::getHorizontalEdge>>("getHorizontalEdge"),
    method<LC, Member<&LC::getVerticalEdge>>("getVerticalEdge"),
    method<LC, Member<&LC::getUsingPercentContentSize>>("getUsingPercentContentSize"),
    method<LC, Member<&LC::isPercentWidthEnabled>>("isPercentWidthEnabled"),
    method<LC, Member<&LC::isPercentHeightEnabled>>("isPercentHeightEnabled"),
    method<LC, Member<&LC::isPositionPercentXEnabled>>("isPositionPercentXEnabled"),
    method<LC, Member<&LC::isPositionPercentYEnabled>>("isPositionPercentYEnabled"),
    method<LC, Member<&LC::isStretchWidthEnabled>>("isStretchWidthEnabled"),
    method<LC, Member<&LC::isStretchHeightEnabled>>("isStretchHeightEnabled"),
    method<LC, Member<&LC::getAnchorPosition>>("getAnchorPosition"),
    method<LC, Member<&LC::getPosition>>("getPosition"),
    method<LC, Member<&LC::getPercentContentSize>>("getPercentContentSize"),
    method<LC, Member<&LC::getSize>>("getSize"),
    method<LC, Member<&LC::refreshLayout>>("refreshLayout"),
    method<LC, Member<&LC::setLeftMargin, Float>>("setLeftMargin"),
    method<LC, Member<&LC::setRightMargin, Float>>("setRightMargin"),
    method<LC, Member<&LC::setTopMargin, Float>>("setTopMargin"),
    method<LC, Member<&LC::setBottomMargin, Float>>("setBottomMargin"),
    method<LC, Member<&LC::setPercentWidth, Float>>("setPercentWidth"),
    method<LC, Member<&LC::setPercentHeight, Float>>("setPercentHeight"),
    method<LC, Member<&LC::setPositionPercentX, Float>>("setPositionPercentX"),
    method<LC, Member<&LC::setPositionPercentY, Float>>("setPositionPercentY"),
    method<LC, Member<&LC::setSizeWidth, Float>>("setSizeWidth"),
    method<LC, Member<&LC::setSizeHeight, Float>>("setSizeHeight"),
    method<LC, Member<&LC::setActiveEnabled, Bool>>("setActiveEnabled"),
    method<LC, Member<&LC::setUsingPercentContentSize, Bool>>("setUsingPercentContentSize"),
    method<LC, Member<&LC::setPercentWidthEnabled, Bool>>("setPercentWidthEnabled"),
    method<LC, Member<&LC::setPercentHeightEnabled, Bool>>("setPercentHeightEnabled"),
    method<LC, Member<&LC::setPercentOnlyEnabled, Bool>>("setPercentOnlyEnabled"),
    method<LC, Member<&LC::setPositionPercentXEnabled, Bool>>("setPositionPercentXEnabled"),
    method<LC, Member<&LC::setPositionPercentYEnabled, Bool>>("setPositionPercentYEnabled"),
    method<LC, Member<&LC::setStretchWidthEnabled, Bool>>("setStretchWidthEnabled"),
    method<LC, Member<&LC::setStretchHeightEnabled, Bool>>("setStretchHeightEnabled"),
    method<LC, Member<&LC::setAnchorPosition, Vec2T>>("setAnchorPosition"),
    method<LC, Member<&LC::setPosition, Vec2T>>("setPosition"),
    method<LC, Member<&LC::setPercentContentSize, Vec2T>>("setPercentContentSize"),
    method<LC, Member<&LC::setSize, SizeT>>("setSize"),
    method<LC, Member<&LC::setHorizontalEdge, EnumArg<HE>>>("setHorizontalEdge"),
    method<LC, Member<&LC::setVerticalEdge, EnumArg<VE>>>("setVerticalEdge"),
};

} // namespace lua_ui_layout_component

// The parent is cc.Component, not ccui.Widget: this object goes with a node and is not one itself,
// so the widget rows do not apply to it. A const at namespace scope is local to its file unless an
// earlier declaration makes it extern, so a renamed table must be renamed in its header
// declaration too.
const binder::ClassTable kUi_LayoutComponent =
    binder::classTable<ui::LayoutComponent>("cc.Component", lua_ui_layout_component::kLayoutComponentRows);

} // namespace veved2d
