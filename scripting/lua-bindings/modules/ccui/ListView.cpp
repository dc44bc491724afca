// ccui.ListView.

#include "scripting/lua-bindings/binder/BinderResource.h"
#include "scripting/lua-bindings/binder/BinderTexture.h"
#include "scripting/lua-bindings/modules/ccui/Catalogue.h"
#include "scripting/lua-bindings/modules/ccui/Classes.h"

#include "engine/ui/scroll/ListView.h"

// Gives Lua the list view: padding and margins, adding and removing items, finding the item
// nearest a position, magnetic snapping and scrolling to an item. The two enums are declared first
// for the EnumArg setters. The rows mostly point straight at members, apart from doLayout, which
// goes through a small free function that receives the view as its argument. Items can come from a
// model set with setItemModel and then added by the default item calls, or be passed in as widgets
// by the custom item calls.
VEVED_ENUM_VALUES(veved2d::ui::ListView::Gravity, LEFT, CENTER_VERTICAL)
VEVED_ENUM_VALUES(veved2d::ui::ListView::MagneticType, NONE, BOTTOM)

namespace veved2d {

namespace lua_ui_list_view {

using namespace binder;
using LV = ui::ListView;
using WidgetObj = NeedObj<ui::Widget>;

// The list view's layout operation, reached through the layout interface.
void listViewDoLayout(LV* view)
{
    // Access is checked against the static type, so this call needs doLayout to be accessible in
    // LayoutProtocol, whatever ListView declares; if the function is virtual, an override in the
    // view still runs. The cast also adjusts the pointer when the interface is not the first base.
    // The view must not be null.
    static_cast<ui::LayoutProtocol*>(view)->doLayout();
}

// Widgets are converted in two ways. NeedObj stops a nil before the call, as the item is used
// unchecked; Obj, used by setItemModel and getIndex, lets nil through to the engine as a null
// pointer. For scrollToItem the argument count decides: (3, a, b, 0.5) fills all four converters
// and scrolls in 0.5, while (3, a, b) is one short and falls to the three-argument form. Indexes
// go through SSize to match ssize_t, except setCurSelectedIndex, which takes an Int.
const Row kListViewRows[] = {
    constructor<LV, New<>>(),
    function<LV, Static<&LV::create>>("create"),
    function<LV, Static<&LV::createInstance>>("createInstance"),

    method<LV, Member<&LV::getItemsMargin>>("getItemsMargin"),
    method<LV, Member<&LV::getLeftPadding>>("getLeftPadding"),
    method<LV, Member<&LV::getTopPadding>>("getTopPadding"),
    method<LV, Member<&LV::getRightPadding>>("getRightPadding"),
    method<LV, Member<&LV::getBottomPadding>>("getBottomPadding"),
    method<LV, Member<&LV::getCurSelectedIndex>>("getCurSelectedIndex"),
    method<LV, Member<&LV::getMagneticType>>("getMagneticType"),
    method<LV, Member<&LV::getScrollDuration>>("getScrollDuration"),
    method<LV, Member<&LV::getMagneticAllowedOutOfBoundary>>("getMagneticAllowedOutOfBoundary"),
    method<LV, Member<&LV::getTopmostItemInCurrentView>>("getTopmostItemInCurrentView"),
    method<LV, Member<&LV::getBottommostItemInCurrentView>>("getBottommostItemInCurrentView"),
    method<LV, Member<&LV::getLeftmostItemInCurrentView>>("getLeftmostItemInCurrentView"),
    method<LV, Member<&LV::getRightmostItemInCurrentView>>("getRightmostItemInCurrentView"),
    method<LV, Member<&LV::getCenterItemInCurrentView>>("getCenterItemInCurrentView"),

    method<LV, Member<&LV::pushBackDefaultItem>>("pushBackDefaultItem"),
    method<LV, Member<&LV::removeLastItem>>("removeLastItem"),
    method<LV, Member<&LV::removeAllItems>>("removeAllItems"),
    method<LV, Func<&listViewDoLayout>>("doLayout"),

    method<LV, Member<&LV::setItemsMargin, Float>>("setItemsMargin"),
    method<LV, Member<&LV::setLeftPadding, Float>>("setLeftPadding"),
    method<LV, Member<&LV::setTopPadding, Float>>("setTopPadding"),
    method<LV, Member<&LV::setRightPadding, Float>>("setRightPadding"),
    method<LV, Member<&LV::setBottomPadding, Float>>("setBottomPadding"),
    method<LV, Member<&LV::setScrollDuration, Float>>("setScrollDuration"),
    method<LV, Member<&LV::setGravity, EnumArg<LV::Gravity>>>("setGravity"),
    method<LV, Member<&LV::setMagneticType, EnumArg<LV::MagneticType>>>("setMagneticType"),
    method<LV, Member<&LV::setCurSelectedIndex, Int>>("setCurSelectedIndex"),
    method<LV, Member<&LV::setMagneticAllowedOutOfBoundary, Bool>>("setMagneticAllowedOutOfBoundary"),
    method<LV, Member<&LV::insertDefaultItem, SSize>>("insertDefaultItem"),
    method<LV, Member<&LV::removeItem, SSize>>("removeItem"),
    // added as a child unchecked: nil calls nothing
    method<LV, Member<&LV::pushBackCustomItem, WidgetObj>>("pushBackCustomItem"),
    method<LV, Member<&LV::setItemModel, Obj<ui::Widget>>>("setItemModel"),

    method<LV, Member<&LV::getItems>>("getItems"),
    method<LV, Member<&LV::getItem, SSize>>("getItem"),
    method<LV, Member<&LV::getIndex, Obj<ui::Widget>>>("getIndex"),
    method<LV, Member<&LV::insertCustomItem, WidgetObj, SSize>>("insertCustomItem"),
    method<LV, Member<&LV::setPadding, Float, Float, Float, Float>>("setPadding"),
    method<LV, Member<&LV::jumpToItem, SSize, Vec2T, Vec2T>>("jumpToItem"),
    // the timed form (4) before the one using the scroll duration (3)
    method<LV,
           Member<overload<void(ssize_t, const Vec2&, const Vec2&, float)>(&LV::scrollToItem), SSize, Vec2T, Vec2T,
                  Float>,
           Member<overload<void(ssize_t, const Vec2&, const Vec2&)>(&LV::scrollToItem), SSize, Vec2T, Vec2T>>(
        "scrollToItem"),
    method<LV, Member<&LV::getClosestItemToPosition, Vec2T, Vec2T>>("getClosestItemToPosition"),
    method<LV, Member<&LV::getClosestItemToPositionInCurrentView, Vec2T, Vec2T>>(
        "getClosestItemToPositionInCurrentView"),

    // addEventListener: written by hand in scripting/lua-bindings/modules/ccui/WidgetManual.cpp
};

} // namespace lua_ui_list_view

// With ccui.ScrollView as parent, general scrolling calls belong in that class's table; this one
// adds what concerns items.
const binder::ClassTable kUi_ListView =
    binder::classTable<ui::ListView>("ccui.ScrollView", lua_ui_list_view::kListViewRows);

} // namespace veved2d
