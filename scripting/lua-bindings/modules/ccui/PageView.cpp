// ccui.PageView.

#include "scripting/lua-bindings/binder/BinderResource.h"
#include "scripting/lua-bindings/binder/BinderTexture.h"
#include "scripting/lua-bindings/modules/ccui/Catalogue.h"
#include "scripting/lua-bindings/modules/ccui/Classes.h"

#include "engine/ui/scroll/PageView.h"

namespace veved2d {

namespace lua_ui_page_view {

using namespace binder;
using WidgetObj = NeedObj<ui::Widget>;

using PV = ui::PageView;

// Exposes the page view to Lua: adding, removing and scrolling between pages, and styling the row
// of index indicators. Pages to add or insert must be real widgets, since NeedObj makes no call on
// nil, while removePage uses Obj and passes nil on to the engine. Both scroll calls choose their
// overload by argument count: (2, 0.3) goes to page 2 in a time of 0.3, and (2) falls to the
// untimed form. Indexes are read as SSize except in insertPage, whose C++ parameter is bound as an
// Int. Indicator colours and opacities are set separately, through Color3BT and UByte.
const Row kPageViewRows[] = {
    constructor<PV, New<>>(),
    function<PV, Static<&PV::create>>("create"),
    function<PV, Static<&PV::createInstance>>("createInstance"),

    method<PV, Member<&PV::addPage, WidgetObj>>("addPage"),
    method<PV, Member<&PV::insertPage, WidgetObj, Int>>("insertPage"),
    method<PV, Member<&PV::removePage, Obj<ui::Widget>>>("removePage"),
    method<PV, Member<&PV::removePageAtIndex, SSize>>("removePageAtIndex"),
    method<PV, Member<&PV::removeAllPages>>("removeAllPages"),
    method<PV, Member<&PV::setCurrentPageIndex, SSize>>("setCurrentPageIndex"),
    method<PV, Member<&PV::getCurrentPageIndex>>("getCurrentPageIndex"),
    // the timed forms (2) before the untimed ones (1)
    method<PV, Member<overload<void(ssize_t, float)>(&PV::scrollToPage), SSize, Float>,
           Member<overload<void(ssize_t)>(&PV::scrollToPage), SSize>>("scrollToPage"),
    method<PV, Member<overload<void(ssize_t, float)>(&PV::scrollToItem), SSize, Float>,
           Member<overload<void(ssize_t)>(&PV::scrollToItem), SSize>>("scrollToItem"),
    method<PV, Member<&PV::setAutoScrollStopEpsilon, Float>>("setAutoScrollStopEpsilon"),

    method<PV, Member<&PV::setIndicatorEnabled, Bool>>("setIndicatorEnabled"),
    method<PV, Member<&PV::getIndicatorEnabled>>("getIndicatorEnabled"),
    method<PV, Member<&PV::setIndicatorPosition, Vec2T>>("setIndicatorPosition"),
    method<PV, Member<&PV::getIndicatorPosition>>("getIndicatorPosition"),
    method<PV, Member<&PV::setIndicatorPositionAsAnchorPoint, Vec2T>>("setIndicatorPositionAsAnchorPoint"),
    method<PV, Member<&PV::getIndicatorPositionAsAnchorPoint>>("getIndicatorPositionAsAnchorPoint"),
    method<PV, Member<&PV::setIndicatorSpaceBetweenIndexNodes, Float>>("setIndicatorSpaceBetweenIndexNodes"),
    method<PV, Member<&PV::getIndicatorSpaceBetweenIndexNodes>>("getIndicatorSpaceBetweenIndexNodes"),
    method<PV, Member<&PV::setIndicatorSelectedIndexColor, Color3BT>>("setIndicatorSelectedIndexColor"),
    method<PV, Member<&PV::getIndicatorSelectedIndexColor>>("getIndicatorSelectedIndexColor"),
    method<PV, Member<&PV::setIndicatorSelectedIndexOpacity, UByte>>("setIndicatorSelectedIndexOpacity"),
    method<PV, Member<&PV::getIndicatorSelectedIndexOpacity>>("getIndicatorSelectedIndexOpacity"),
    method<PV, Member<&PV::setIndicatorIndexNodesColor, Color3BT>>("setIndicatorIndexNodesColor"),
    method<PV, Member<&PV::getIndicatorIndexNodesColor>>("getIndicatorIndexNodesColor"),
    method<PV, Member<&PV::setIndicatorIndexNodesOpacity, UByte>>("setIndicatorIndexNodesOpacity"),
    method<PV, Member<&PV::getIndicatorIndexNodesOpacity>>("getIndicatorIndexNodesOpacity"),
    method<PV, Member<&PV::setIndicatorIndexNodesScale, Float>>("setIndicatorIndexNodesScale"),
    method<PV, Member<&PV::getIndicatorIndexNodesScale>>("getIndicatorIndexNodesScale"),
    method<PV, Member<&PV::setIndicatorIndexNodesTexture, Str, OptTextureType>>("setIndicatorIndexNodesTexture"),

    // addEventListener: written by hand in scripting/lua-bindings/modules/ccui/WidgetManual.cpp
};

} // namespace lua_ui_page_view

// The parent is ccui.ListView, which in turn names ccui.ScrollView, so a page view is bound as a
// special list. The name scrollToItem occurs in both this table and the list view's, with
// different arguments: here an index and an optional time, there an index, two vectors and an
// optional time. A change to one set of overloads does not carry over to the other.
const binder::ClassTable kUi_PageView =
    binder::classTable<ui::PageView>("ccui.ListView", lua_ui_page_view::kPageViewRows);

} // namespace veved2d
