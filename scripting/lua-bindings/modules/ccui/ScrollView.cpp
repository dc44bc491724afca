// ccui.ScrollView.

#include "scripting/lua-bindings/binder/BinderTexture.h"
#include "scripting/lua-bindings/modules/ccui/Catalogue.h"
#include "scripting/lua-bindings/modules/ccui/Classes.h"

#include "engine/ui/scroll/ScrollView.h"

// Binds ui::ScrollView to Lua: a table of rows pairs each script name with an engine method and
// the readers for its arguments, and a class table joins those rows to a parent class. A script
// call finds its row by name, has its arguments read from left to right, and then reaches the
// engine method directly, with no wrapper function of its own in between. The Direction values are
// given first, outside the namespace and therefore by full name, because the setDirection row
// further down reads that enum from a script argument.
VEVED_ENUM_VALUES(veved2d::ui::ScrollView::Direction, NONE, BOTH)

namespace veved2d {

namespace lua_ui_scroll_view {

using namespace binder;
using SV = ui::ScrollView;

// No row has an optional argument or a second candidate, so a script must give the full list. The
// edge scrolls take a number and a bool, as in scrollToTop(1, true). The one-axis percent scrolls
// put the percent in front, so scrollToPercentVertical(50, 1, true) reads 50, then 1, then true,
// while scrollToPercentBothDirection takes both percents as one Vec2 in that first place. Methods
// are named by plain address, which compiles just while the engine has a single method of that
// name; once one gains an overload, its row needs an overload<> cast.
const Row kScrollViewRows[] = {
    constructor<SV, New<>>(),
    function<SV, Static<&SV::create>>("create"),
    function<SV, Static<&SV::createInstance>>("createInstance"),

    method<SV, Member<&SV::jumpToBottom>>("jumpToBottom"),
    method<SV, Member<&SV::jumpToTop>>("jumpToTop"),
    method<SV, Member<&SV::jumpToLeft>>("jumpToLeft"),
    method<SV, Member<&SV::jumpToRight>>("jumpToRight"),
    method<SV, Member<&SV::jumpToTopLeft>>("jumpToTopLeft"),
    method<SV, Member<&SV::jumpToTopRight>>("jumpToTopRight"),
    method<SV, Member<&SV::jumpToBottomLeft>>("jumpToBottomLeft"),
    method<SV, Member<&SV::jumpToBottomRight>>("jumpToBottomRight"),
    method<SV, Member<&SV::stopScroll>>("stopScroll"),
    method<SV, Member<&SV::stopAutoScroll>>("stopAutoScroll"),
    method<SV, Member<&SV::stopOverallScroll>>("stopOverallScroll"),

    method<SV, Member<&SV::scrollToBottom, Float, Bool>>("scrollToBottom"),
    method<SV, Member<&SV::scrollToTop, Float, Bool>>("scrollToTop"),
    method<SV, Member<&SV::scrollToLeft, Float, Bool>>("scrollToLeft"),
    method<SV, Member<&SV::scrollToRight, Float, Bool>>("scrollToRight"),
    method<SV, Member<&SV::scrollToTopLeft, Float, Bool>>("scrollToTopLeft"),
    method<SV, Member<&SV::scrollToTopRight, Float, Bool>>("scrollToTopRight"),
    method<SV, Member<&SV::scrollToBottomLeft, Float, Bool>>("scrollToBottomLeft"),
    method<SV, Member<&SV::scrollToBottomRight, Float, Bool>>("scrollToBottomRight"),
    method<SV, Member<&SV::scrollToPercentVertical, Float, Float, Bool>>("scrollToPercentVertical"),
    method<SV, Member<&SV::scrollToPercentHorizontal, Float, Float, Bool>>("scrollToPercentHorizontal"),
    method<SV, Member<&SV::scrollToPercentBothDirection, Vec2T, Float, Bool>>("scrollToPercentBothDirection"),
    method<SV, Member<&SV::jumpToPercentVertical, Float>>("jumpToPercentVertical"),
    method<SV, Member<&SV::jumpToPercentHorizontal, Float>>("jumpToPercentHorizontal"),
    method<SV, Member<&SV::jumpToPercentBothDirection, Vec2T>>("jumpToPercentBothDirection"),

    method<SV, Member<&SV::setDirection, EnumArg<SV::Direction>>>("setDirection"),
    method<SV, Member<&SV::setBounceEnabled, Bool>>("setBounceEnabled"),
    method<SV, Member<&SV::setInertiaScrollEnabled, Bool>>("setInertiaScrollEnabled"),
    method<SV, Member<&SV::setScrollBarEnabled, Bool>>("setScrollBarEnabled"),
    method<SV, Member<&SV::setScrollBarAutoHideEnabled, Bool>>("setScrollBarAutoHideEnabled"),
    method<SV, Member<&SV::setInnerContainerSize, SizeT>>("setInnerContainerSize"),
    method<SV, Member<&SV::setInnerContainerPosition, Vec2T>>("setInnerContainerPosition"),
    method<SV, Member<&SV::setScrollBarPositionFromCorner, Vec2T>>("setScrollBarPositionFromCorner"),
    method<SV, Member<&SV::setScrollBarPositionFromCornerForVertical, Vec2T>>(
        "setScrollBarPositionFromCornerForVertical"),
    method<SV, Member<&SV::setScrollBarPositionFromCornerForHorizontal, Vec2T>>(
        "setScrollBarPositionFromCornerForHorizontal"),
    method<SV, Member<&SV::setScrollBarWidth, Float>>("setScrollBarWidth"),
    method<SV, Member<&SV::setScrollBarAutoHideTime, Float>>("setScrollBarAutoHideTime"),
    method<SV, Member<&SV::setTouchTotalTimeThreshold, Float>>("setTouchTotalTimeThreshold"),
    method<SV, Member<&SV::setScrollBarColor, Color3BT>>("setScrollBarColor"),
    method<SV, Member<&SV::setScrollBarOpacity, UByte>>("setScrollBarOpacity"),

    method<SV, Member<&SV::getDirection>>("getDirection"),
    method<SV, Member<&SV::getScrolledPercentVertical>>("getScrolledPercentVertical"),
    method<SV, Member<&SV::getScrolledPercentHorizontal>>("getScrolledPercentHorizontal"),
    method<SV, Member<&SV::getScrollBarWidth>>("getScrollBarWidth"),
    method<SV, Member<&SV::getScrollBarAutoHideTime>>("getScrollBarAutoHideTime"),
    method<SV, Member<&SV::getTouchTotalTimeThreshold>>("getTouchTotalTimeThreshold"),
    method<SV, Member<&SV::getScrollBarOpacity>>("getScrollBarOpacity"),
    method<SV, Member<&SV::getInnerContainerPosition>>("getInnerContainerPosition"),
    method<SV, Member<&SV::getScrolledPercentBothDirection>>("getScrolledPercentBothDirection"),
    method<SV, Member<&SV::getScrollBarPositionFromCornerForVertical>>("getScrollBarPositionFromCornerForVertical"),
    method<SV, Member<&SV::getScrollBarPositionFromCornerForHorizontal>>(
        "getScrollBarPositionFromCornerForHorizontal"),
    method<SV, Member<&SV::getInnerContainerSize>>("getInnerContainerSize"),
    method<SV, Member<&SV::getScrollBarColor>>("getScrollBarColor"),
    method<SV, Member<&SV::isScrolling>>("isScrolling"),
    method<SV, Member<&SV::isAutoScrolling>>("isAutoScrolling"),
    method<SV, Member<&SV::isBounceEnabled>>("isBounceEnabled"),
    method<SV, Member<&SV::isInertiaScrollEnabled>>("isInertiaScrollEnabled"),
    method<SV, Member<&SV::isScrollBarEnabled>>("isScrollBarEnabled"),
    method<SV, Member<&SV::isScrollBarAutoHideEnabled>>("isScrollBarAutoHideEnabled"),
    method<SV, Member<&SV::getInnerContainer>>("getInnerContainer"),

    // addEventListener: written by hand in scripting/lua-bindings/modules/ccui/WidgetManual.cpp
};

} // namespace lua_ui_scroll_view

// The parent is ccui.Layout rather than ccui.Widget, so what a layout offers scripts is left to
// that class and is not listed in the rows. The table stands outside lua_ui_scroll_view and names
// its rows in full, which keeps that namespace's using directive and the SV alias away from the
// rest of veved2d. The rows are defined earlier in this same file, so they are initialised before
// the class table that takes them; keep them in that order.
const binder::ClassTable kUi_ScrollView =
    binder::classTable<ui::ScrollView>("ccui.Layout", lua_ui_scroll_view::kScrollViewRows);

} // namespace veved2d
