// ccui.Widget: the root of the widget classes.

#include "scripting/lua-bindings/binder/BinderTexture.h"
#include "scripting/lua-bindings/modules/ccui/Catalogue.h"
#include "scripting/lua-bindings/modules/ccui/Classes.h"

#include "engine/base/events/Touch.h"
#include "engine/scene2d/nodes/Camera.h"
#include "engine/ui/layout/LayoutParameter.h"
#include "engine/ui/widget/Widget.h"

// These lists name the enumerators of the three enums that setBrightStyle, setPositionType and
// setSizeType take through EnumArg in the rows below. They stand at global scope, ahead of the
// rows, and so spell out each enum's full name. An enumerator added to one of these enums is not
// part of its list until it is written here too. The two other enums used through EnumArg, for
// focus direction and touch event type, have no list in this place.
VEVED_ENUM_VALUES(veved2d::ui::Widget::BrightStyle, NONE, HIGHLIGHT)
VEVED_ENUM_VALUES(veved2d::ui::Widget::PositionType, ABSOLUTE, PERCENT)
VEVED_ENUM_VALUES(veved2d::ui::Widget::SizeType, ABSOLUTE, PERCENT)

namespace veved2d {

namespace lua_ui_widget {

using namespace binder;
using W = ui::Widget;
using FocusDir = EnumArg<W::FocusDirection>;
using TouchType = EnumArg<W::TouchEventType>;

// A function row is called on the class table and a method row on an instance. The types after a
// member pointer stand for its Lua arguments in order, so hitTest takes a point, a camera and a
// Vec3 pointer. Where C++ has several members of one name, overload picks one by signature.
// updateSizeAndPosition keeps both forms in a single row: with a size it reaches the first, with
// no argument the second. The touch and click listeners are not listed, as they take Lua functions
// and are stored later from kLuaUiWidgetFunctions.
const Row kWidgetRows[] = {
    constructor<W, New<>>(),
    function<W, Static<&W::create>>("create"),
    function<W, Static<&W::getCurrentFocusedWidget>>("getCurrentFocusedWidget"),
    function<W, Static<&W::enableDpadNavigation, Bool>>("enableDpadNavigation"),
    method<W, Member<&W::clone>>("clone"),

    method<W, Member<&W::getActionTag>>("getActionTag"),
    method<W, Member<&W::getBottomBoundary>>("getBottomBoundary"),
    method<W, Member<&W::getLeftBoundary>>("getLeftBoundary"),
    method<W, Member<&W::getRightBoundary>>("getRightBoundary"),
    method<W, Member<&W::getTopBoundary>>("getTopBoundary"),
    method<W, Member<&W::getPositionType>>("getPositionType"),
    method<W, Member<&W::getSizeType>>("getSizeType"),
    method<W, Member<&W::isBright>>("isBright"),
    method<W, Member<&W::isEnabled>>("isEnabled"),
    method<W, Member<&W::isFlippedX>>("isFlippedX"),
    method<W, Member<&W::isFlippedY>>("isFlippedY"),
    method<W, Member<&W::isFocusEnabled>>("isFocusEnabled"),
    method<W, Member<&W::isFocused>>("isFocused"),
    method<W, Member<&W::isHighlighted>>("isHighlighted"),
    method<W, Member<&W::isIgnoreContentAdaptWithSize>>("isIgnoreContentAdaptWithSize"),
    method<W, Member<&W::isLayoutComponentEnabled>>("isLayoutComponentEnabled"),
    method<W, Member<&W::isPropagateTouchEvents>>("isPropagateTouchEvents"),
    method<W, Member<&W::isSwallowTouches>>("isSwallowTouches"),
    method<W, Member<&W::isTouchEnabled>>("isTouchEnabled"),
    method<W, Member<&W::isUnifySizeEnabled>>("isUnifySizeEnabled"),
    method<W, Member<&W::getPositionPercent>>("getPositionPercent"),
    method<W, Member<&W::getSizePercent>>("getSizePercent"),
    method<W, Member<&W::getTouchBeganPosition>>("getTouchBeganPosition"),
    method<W, Member<&W::getTouchMovePosition>>("getTouchMovePosition"),
    method<W, Member<&W::getTouchEndPosition>>("getTouchEndPosition"),
    method<W, Member<&W::getWorldPosition>>("getWorldPosition"),
    method<W, Member<&W::getCustomSize>>("getCustomSize"),
    method<W, Member<&W::getLayoutSize>>("getLayoutSize"),
    method<W, Member<&W::getVirtualRendererSize>>("getVirtualRendererSize"),
    method<W, Member<&W::getCallbackName>>("getCallbackName"),
    method<W, Member<&W::getCallbackType>>("getCallbackType"),

    method<W, Member<&W::ignoreContentAdaptWithSize, Bool>>("ignoreContentAdaptWithSize"),
    method<W, Member<&W::setBright, Bool>>("setBright"),
    method<W, Member<&W::setEnabled, Bool>>("setEnabled"),
    method<W, Member<&W::setFlippedX, Bool>>("setFlippedX"),
    method<W, Member<&W::setFlippedY, Bool>>("setFlippedY"),
    method<W, Member<&W::setFocusEnabled, Bool>>("setFocusEnabled"),
    method<W, Member<&W::setFocused, Bool>>("setFocused"),
    method<W, Member<&W::setHighlighted, Bool>>("setHighlighted"),
    method<W, Member<&W::setLayoutComponentEnabled, Bool>>("setLayoutComponentEnabled"),
    method<W, Member<&W::setPropagateTouchEvents, Bool>>("setPropagateTouchEvents"),
    method<W, Member<&W::setSwallowTouches, Bool>>("setSwallowTouches"),
    method<W, Member<&W::setTouchEnabled, Bool>>("setTouchEnabled"),
    method<W, Member<&W::setUnifySizeEnabled, Bool>>("setUnifySizeEnabled"),
    method<W, Member<&W::setActionTag, Int>>("setActionTag"),
    method<W, Member<&W::setBrightStyle, EnumArg<W::BrightStyle>>>("setBrightStyle"),
    method<W, Member<&W::setPositionType, EnumArg<W::PositionType>>>("setPositionType"),
    method<W, Member<&W::setSizeType, EnumArg<W::SizeType>>>("setSizeType"),
    method<W, Member<&W::setPositionPercent, Vec2T>>("setPositionPercent"),
    method<W, Member<&W::setSizePercent, Vec2T>>("setSizePercent"),
    method<W, Member<&W::setCallbackName, Str>>("setCallbackName"),
    method<W, Member<&W::setCallbackType, Str>>("setCallbackType"),
    method<W, Member<&W::requestFocus>>("requestFocus"),

    method<W, Member<overload<ui::LayoutParameter*() const>(&W::getLayoutParameter)>>("getLayoutParameter"),
    method<W, Member<&W::setLayoutParameter, Obj<ui::LayoutParameter>>>("setLayoutParameter"),
    method<W, Member<&W::getVirtualRenderer>>("getVirtualRenderer"),
    method<W, Member<&W::findNextFocusedWidget, FocusDir, Obj<W>>>("findNextFocusedWidget"),
    method<W, Member<&W::dispatchFocusEvent, Obj<W>, Obj<W>>>("dispatchFocusEvent"),
    method<W, Member<&W::onFocusChange, Obj<W>, Obj<W>>>("onFocusChange"),
    method<W, Member<&W::hitTest, Vec2T, Obj<Camera>, ValuePtr<Vec3>>>("hitTest"),
    method<W, Member<&W::isClippingParentContainsPoint, Vec2T>>("isClippingParentContainsPoint"),
    method<W, Member<&W::interceptTouchEvent, TouchType, Obj<W>, Obj<Touch>>>("interceptTouchEvent"),
    method<W, Member<&W::propagateTouchEvent, TouchType, Obj<W>, Obj<Touch>>>("propagateTouchEvent"),
    method<W, Member<overload<void(const Size&)>(&W::updateSizeAndPosition), SizeT>,
           Member<overload<void()>(&W::updateSizeAndPosition)>>("updateSizeAndPosition"),
};

} // namespace lua_ui_widget

// Joins the C++ class, the Lua name of its parent and the rows above; the row count comes from the
// array itself, so adding a row needs no other change here. The variable's name must stay kUi_
// followed by the class name, because the class list expansion in UiModule.cpp builds that name
// for the module's array and for the registrar function. The array there stores only this object's
// address, so building it does not need this table to be filled in already.
const binder::ClassTable kUi_Widget = binder::classTable<ui::Widget>("cc.ProtectedNode", lua_ui_widget::kWidgetRows);

} // namespace veved2d
