// ccui widget listeners: each takes a Lua function, keeps it under a handler
// id recorded for the widget (released when the widget dies) and installs
// an engine callback that calls it under an id of its own (released with
// the callback's last copy, so a clone's copy works after its model is
// gone). The tab control's one returns the control.

#include "scripting/lua-bindings/binder/BinderHandler.h"
#include "scripting/lua-bindings/binder/LuaErrorTexts.h"
#include "scripting/lua-bindings/binder/LuaManualSupport.h"
#include "scripting/lua-bindings/modules/ccui/UiManual.h"

#include "engine/base/script/ScriptSupport.h"
#include "engine/ui/controls/CheckBox.h"
#include "engine/ui/scroll/ListView.h"
#include "engine/ui/scroll/PageView.h"
#include "engine/ui/controls/RadioButton.h"
#include "engine/ui/scroll/ScrollView.h"
#include "engine/ui/controls/Slider.h"
#include "engine/ui/controls/TabControl.h"
#include "engine/ui/text/TextField.h"
#include "engine/ui/widget/Widget.h"
#include "scripting/lua-engine/LuaEngine.h"
#include "scripting/lua-engine/ScriptHandlerMgr.h"

namespace veved2d {

// Asked again on every event instead of being cached by the callbacks, so a callback that outlives
// the script engine finds null and does nothing.
LuaStack* luaUiInstalledStack()
{
    ScriptEngineProtocol* engine = ScriptEngineRegistry::getInstance()->getScriptEngine();
    // The kind is tested before the cast below because the registry returns the base protocol
    // type; for an engine of another kind the static_cast would give a wrong pointer.
    if (!engine || engine->getScriptKind() != kScriptKindLua)
        return nullptr;
    return static_cast<LuaEngine*>(engine)->getLuaStack();
}

namespace {

using ui::Widget;

using binder::HandlerRef;

// The common callback shape, with sender and event code as the two arguments. Touch, check box,
// slider, text field, page view, scroll view and list view events go through it. Without an
// installed stack or a handler, nothing is pushed.
void call_widget_event_handler(const HandlerRef& handler, Ref* sender, int code)
{
    LuaStack* stack = luaUiInstalledStack();
    if (!stack || !handler)
        return;
    stack->pushRefObject(sender, "cc.Ref");
    stack->pushInteger(code);
    // The count must equal the number of values pushed above.
    handler->call(stack, 2);
}

// A click has no event code, so the Lua function gets the sender alone.
void callWidgetClickHandler(const HandlerRef& handler, Ref* sender)
{
    LuaStack* stack = luaUiInstalledStack();
    if (!stack || !handler)
        return;
    stack->pushRefObject(sender, "cc.Ref");
    handler->call(stack, 1);
}

// Serves both the single radio button and the group. The group's handler receives button, index
// and code, three values; the button's receives button and code, two, and its index argument is
// ignored.
void callRadioButtonHandler(const HandlerRef& handler, ui::RadioButton* button, int index, int code, bool withIndex)
{
    LuaStack* stack = luaUiInstalledStack();
    if (!stack || !handler)
        return;
    stack->pushRefObject(button, "ccui.RadioButton");
    if (withIndex)
        stack->pushInteger(index);
    stack->pushInteger(code);
    handler->call(stack, withIndex ? 3 : 2);
}

// Unlike the other callbacks it passes no sender: the Lua function gets the tab index and the
// event code only.
void callTabChangedHandler(const HandlerRef& handler, int index, ui::TabHeader::EventType event)
{
    LuaStack* stack = luaUiInstalledStack();
    if (!stack || !handler)
        return;
    stack->pushInteger(index);
    stack->pushInteger(static_cast<int>(event));
    handler->call(stack, 2);
}

// One listener method: its class, its name (for a refused receiver), its
// count text, how the callback calling handler h is installed, and whether
// it returns the receiver. The callback holds its function under an id of
// its own, shared by its copies: a clone's copy keeps it as long as the
// clone lives, whatever becomes of the widget it was copied from.
template <class W>
struct ListenerMethod {
    const char* luaClass;
    const char* name;
    // Put into the error record as the format when the argument count is wrong, so each method is
    // reported with its own wording.
    const char* countText;
    // A plain function pointer, so the lambdas given for it may capture nothing; what they need
    // arrives as the two arguments.
    void (*install)(W* widget, const HandlerRef& handler);
    bool returnsSelf = false;
};

// Checks the receiver and the count, then gives the one Lua function two ids with separate
// lifetimes, one tied to the widget and one to the installed callback. With a single shared id,
// the widget's death would silence a clone that still holds a copy of the callback.
template <class W>
int addListenerBody(lua_State* L, LuaErrorRecord& err, const ListenerMethod<W>& method)
{
    W* widget = luaManualSelf<W>(L, method.luaClass);
    if (!widget) {
        err.set(LuaErrorText::InvalidSelf, method.name);
        return 0;
    }
    const int argc = lua_gettop(L) - 1;
    if (argc != 1) {
        err.count(LuaErrorText::CountFormat, nullptr, argc, 1);
        err.format = method.countText;
        return 0;
    }
    // An id of 0 is not renewed, and own is then 0 as well; the install step still runs and
    // replaces the callback.
    const int handler = toluafixRegisterFunction(L, 2);
    // The widget's own id, released with it; the callback's, with the
    // last copy of the callback.
    const int own = handler ? LuaEngine::getInstance()->renewScriptHandler(handler) : 0;
    // A renewal that gives no positive id is passed on as 0, so a negative result never reaches
    // shareHandler.
    method.install(widget, binder::shareHandler(own > 0 ? own : 0));
    ScriptHandlerMgr::getInstance()->registerCustomScriptHandler(widget, handler);
    if (!method.returnsSelf)
        return 0;
    // Cuts the stack to slot 1, the receiver, which thereby becomes the single result.
    lua_settop(L, 1);
    return 1;
}

// The method description is a template argument, not a parameter. That gives each listener its own
// function with the two-parameter form luaerr_guarded expects, and needs no Lua upvalue to find
// the description.
template <class W, const ListenerMethod<W>& Method>
int addListenerEntryBody(lua_State* L, LuaErrorRecord& err)
{
    return addListenerBody(L, err, Method);
}

// The plain Lua function that goes into the class tables, one for each listener description.
template <class W, const ListenerMethod<W>& Method>
int addListenerEntry(lua_State* L)
{
    return luaerr_guarded<addListenerEntryBody<W, Method>>(L);
}

// The scroll-view form of addEventListener (virtual), for every scroll view.
void installScrollViewCallback(ui::ScrollView* view, const HandlerRef& handler)
{
    // Called through a ScrollView pointer, so the scroll form is found even for a class such as
    // ListView that has an addEventListener of its own. The explicit callback type settles which
    // overload is meant.
    view->addEventListener(ui::ScrollView::ccScrollViewCallback([handler](Ref* sender, ui::ScrollView::EventType e) {
        call_widget_event_handler(handler, sender, static_cast<int>(e));
    }));
}

const ListenerMethod<Widget> kTouchListener = {
    "ccui.Widget", "addTouchEventListener", luaerr_text::kCountWidgetAddTouchEventListener,
    [](Widget* w, const HandlerRef& h) {
        // The lambda copies h, and that copy keeps the callback's id alive; capturing the
        // reference would leave it dangling once addListenerBody returns.
        w->addTouchEventListener(Widget::ccWidgetTouchCallback([h](Ref* sender, Widget::TouchEventType e) {
            call_widget_event_handler(h, sender, static_cast<int>(e));
        }));
    }};
const ListenerMethod<Widget> kClickListener = {
    "ccui.Widget", "addClickEventListener", luaerr_text::kCountWidgetAddClickEventListener,
    [](Widget* w, const HandlerRef& h) {
        w->addClickEventListener(Widget::ccWidgetClickCallback([h](Ref* sender) { callWidgetClickHandler(h, sender); }));
    }};
const ListenerMethod<ui::CheckBox> kCheckBoxListener = {
    "ccui.CheckBox", "addEventListener", luaerr_text::kCountCheckBoxAddEventListener,
    [](ui::CheckBox* w, const HandlerRef& h) {
        w->addEventListener(ui::CheckBox::ccCheckBoxCallback([h](Ref* sender, ui::CheckBox::EventType e) {
            call_widget_event_handler(h, sender, static_cast<int>(e));
        }));
    }};
const ListenerMethod<ui::RadioButton> kRadioButtonListener = {
    "ccui.RadioButton", "addEventListener", luaerr_text::kCountRadioButtonAddEventListener,
    [](ui::RadioButton* w, const HandlerRef& h) {
        w->addEventListener(
            ui::RadioButton::ccRadioButtonCallback([h](ui::RadioButton* button, ui::RadioButton::EventType e) {
                // The 0 is only a filler for the index, which is not pushed when the last argument
                // is false.
                callRadioButtonHandler(h, button, 0, static_cast<int>(e), false);
            }));
    }};
const ListenerMethod<ui::RadioButtonGroup> kRadioButtonGroupListener = {
    "ccui.RadioButtonGroup", "addEventListener", luaerr_text::kCountRadioButtonGroupAddEventListener,
    [](ui::RadioButtonGroup* w, const HandlerRef& h) {
        w->addEventListener(ui::RadioButtonGroup::ccRadioButtonGroupCallback(
            [h](ui::RadioButton* button, int index, ui::RadioButtonGroup::EventType e) {
                // Here the index is real and the last argument is true, so the Lua function gets
                // it between the button and the code.
                callRadioButtonHandler(h, button, index, static_cast<int>(e), true);
            }));
    }};
const ListenerMethod<ui::Slider> kSliderListener = {
    "ccui.Slider", "addEventListener", luaerr_text::kCountSliderAddEventListener,
    [](ui::Slider* w, const HandlerRef& h) {
        w->addEventListener(ui::Slider::ccSliderCallback([h](Ref* sender, ui::Slider::EventType e) {
            call_widget_event_handler(h, sender, static_cast<int>(e));
        }));
    }};
const ListenerMethod<ui::TextField> kTextFieldListener = {
    "ccui.TextField", "addEventListener", luaerr_text::kCountTextFieldAddEventListener,
    [](ui::TextField* w, const HandlerRef& h) {
        w->addEventListener(ui::TextField::ccTextFieldCallback([h](Ref* sender, ui::TextField::EventType e) {
            call_widget_event_handler(h, sender, static_cast<int>(e));
        }));
    }};
const ListenerMethod<ui::PageView> kPageViewListener = {
    "ccui.PageView", "addEventListener", luaerr_text::kCountPageViewAddEventListener,
    [](ui::PageView* w, const HandlerRef& h) {
        w->addEventListener(ui::PageView::ccPageViewCallback([h](Ref* sender, ui::PageView::EventType e) {
            call_widget_event_handler(h, sender, static_cast<int>(e));
        }));
    }};
const ListenerMethod<ui::ScrollView> kScrollViewListener = {
    "ccui.ScrollView", "addEventListener", luaerr_text::kCountScrollViewAddEventListener,
    installScrollViewCallback};
// Covers the list view's own events; its scroll events have a separate Lua name and description
// just below, as both are addEventListener overloads in C++.
const ListenerMethod<ui::ListView> kListViewListener = {
    "ccui.ListView", "addEventListener", luaerr_text::kCountListViewAddEventListener,
    [](ui::ListView* w, const HandlerRef& h) {
        w->addEventListener(ui::ListView::ccListViewCallback([h](Ref* sender, ui::ListView::EventType e) {
            call_widget_event_handler(h, sender, static_cast<int>(e));
        }));
    }};
// Reuses the scroll view installer, with the list view passed as its base class.
const ListenerMethod<ui::ListView> kListViewScrollListener = {
    "ccui.ListView", "addScrollViewEventListener", luaerr_text::kCountListViewAddScrollViewEventListener,
    [](ui::ListView* w, const HandlerRef& h) { installScrollViewCallback(w, h); }};
// The closing true makes the method return the control, so a script can chain another call onto
// it.
const ListenerMethod<ui::TabControl> kTabChangedListener = {
    "ccui.TabControl", "setTabChangedEventListener", luaerr_text::kCountTabControlSetTabChangedEventListener,
    [](ui::TabControl* w, const HandlerRef& h) {
        w->setTabChangedEventListener(ui::TabControl::ccTabControlCallback(
            [h](int index, ui::TabHeader::EventType e) { callTabChangedHandler(h, index, e); }));
    },
    true};

} // namespace

// Stored over the generated class by the ccui.Widget step. The null row ends the list, so new
// entries go above it.
VEVED_LUA_MANUAL_FUNCTIONS(kLuaUiWidgetFunctions) = {
    {"addTouchEventListener", addListenerEntry<Widget, kTouchListener>},
    {"addClickEventListener", addListenerEntry<Widget, kClickListener>},
    {nullptr, nullptr},
};
VEVED_LUA_MANUAL_FUNCTIONS(kLuaUiCheckBoxFunctions) = {
    {"addEventListener", addListenerEntry<ui::CheckBox, kCheckBoxListener>},
    {nullptr, nullptr},
};
VEVED_LUA_MANUAL_FUNCTIONS(kLuaUiRadioButtonFunctions) = {
    {"addEventListener", addListenerEntry<ui::RadioButton, kRadioButtonListener>},
    {nullptr, nullptr},
};
VEVED_LUA_MANUAL_FUNCTIONS(kLuaUiRadioButtonGroupFunctions) = {
    {"addEventListener", addListenerEntry<ui::RadioButtonGroup, kRadioButtonGroupListener>},
    {nullptr, nullptr},
};
VEVED_LUA_MANUAL_FUNCTIONS(kLuaUiSliderFunctions) = {
    {"addEventListener", addListenerEntry<ui::Slider, kSliderListener>},
    {nullptr, nullptr},
};
VEVED_LUA_MANUAL_FUNCTIONS(kLuaUiTextFieldFunctions) = {
    {"addEventListener", addListenerEntry<ui::TextField, kTextFieldListener>},
    {nullptr, nullptr},
};
VEVED_LUA_MANUAL_FUNCTIONS(kLuaUiPageViewFunctions) = {
    {"addEventListener", addListenerEntry<ui::PageView, kPageViewListener>},
    {nullptr, nullptr},
};
VEVED_LUA_MANUAL_FUNCTIONS(kLuaUiScrollViewFunctions) = {
    {"addEventListener", addListenerEntry<ui::ScrollView, kScrollViewListener>},
    {nullptr, nullptr},
};
// Two entries for one class: each installs a different C++ callback type from its own description.
VEVED_LUA_MANUAL_FUNCTIONS(kLuaUiListViewFunctions) = {
    {"addEventListener", addListenerEntry<ui::ListView, kListViewListener>},
    {"addScrollViewEventListener", addListenerEntry<ui::ListView, kListViewScrollListener>},
    {nullptr, nullptr},
};
VEVED_LUA_MANUAL_FUNCTIONS(kLuaUiTabControlFunctions) = {
    {"setTabChangedEventListener", addListenerEntry<ui::TabControl, kTabChangedListener>},
    {nullptr, nullptr},
};

} // namespace veved2d
