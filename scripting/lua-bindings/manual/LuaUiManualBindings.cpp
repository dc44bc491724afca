/*
 * Adds hand-written functions to the ccui class tables and to cc.EventListenerFocus.
 * lua_register_ccui_manual runs the generated registration first and the steps after it, so a
 * function stored here replaces a generated one of the same name. The bodies in this unit handle
 * layout margins, the edit box handler and the focus listener; those wrapped in luaerr_guarded
 * report failure by filling the error record and returning 0. A focus handler id lives in two
 * places, in ScriptHandlerMgr under the listener and inside the listener's callback, and both are
 * set together.
 */
#include "scripting/lua-bindings/manual/LuaUiManualBindings.h"

#include "scripting/lua-bindings/binder/LuaErrorTexts.h"
#include "scripting/lua-bindings/generated/LuaUiModule.h"
#include "scripting/lua-bindings/manual/LuaManualSupport.h"

#include "engine/base/events/EventListenerFocus.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/LayoutParameter.h"
#include "engine/ui/Widget.h"
#include "scripting/lua-engine/LuaEngine.h"
#include "scripting/lua-engine/ScriptHandlerMgr.h"

namespace veved2d {

// The position of a row matters: the lua_extend functions further down address rows by fixed
// index, such as 10 for ccui.EditBox, so inserting a row shifts the meaning of those after it.
const LuaUiManualStep kLuaUiManualSteps[] = {
    {"ccui.Widget", kLuaUiWidgetFunctions},
    {"ccui.CheckBox", kLuaUiCheckBoxFunctions},
    {"ccui.RadioButton", kLuaUiRadioButtonFunctions},
    {"ccui.RadioButtonGroup", kLuaUiRadioButtonGroupFunctions},
    {"ccui.Slider", kLuaUiSliderFunctions},
    {"ccui.TextField", kLuaUiTextFieldFunctions},
    {"ccui.PageView", kLuaUiPageViewFunctions},
    {"ccui.ScrollView", kLuaUiScrollViewFunctions},
    {"ccui.ListView", kLuaUiListViewFunctions},
    {"ccui.LayoutParameter", kLuaUiLayoutParameterFunctions},
    {"ccui.EditBox", kLuaUiEditBoxFunctions},
    {"cc.EventListenerFocus", kLuaUiEventListenerFocusFunctions},
};
const size_t kLuaUiManualStepCount = sizeof(kLuaUiManualSteps) / sizeof(kLuaUiManualSteps[0]);

namespace {

// Covers rows 0 to 10, the ccui classes. Row 11, cc.EventListenerFocus, is run by a separate call,
// so a new ccui row belongs before it and raises this count.
constexpr size_t kUiExtensionCount = 11;

void runUiStep(lua_State* L, size_t index)
{
    const LuaUiManualStep& step = kLuaUiManualSteps[index];
    lua_pushstring(L, step.luaClass);
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_istable(L, -1)) {
        for (const luaL_Reg* f = step.functions; f && f->name; ++f) {
            lua_pushstring(L, f->name);
            // Stored as a plain C function without an upvalue, unlike the core bindings, so each
            // function brings its own error handling.
            lua_pushcfunction(L, f->func);
            lua_rawset(L, -3);
        }
    }
    // Removes whatever the lookup left, the class table or nil, so the stack is level either way.
    lua_pop(L, 1);
}

// ---- layout parameter margins ----

int getMarginBody(lua_State* L, LuaErrorRecord& err)
{
    auto* parameter = luaManualSelf<ui::LayoutParameter>(L, "ccui.LayoutParameter");
    if (!parameter) {
        err.set(LuaErrorText::InvalidSelf, "getMargin");
        return 0;
    }
    // Slot 1 holds the receiver and is not counted: parameter:getMargin() has a stack top of 1 and
    // gives 0.
    const int argc = lua_gettop(L) - 1;
    if (argc != 0) {
        err.count(LuaErrorText::CountFormat, nullptr, argc, 0);
        err.format = luaerr_text::kCountLayoutParameterGetMargin;
        return 0;
    }
    const ui::Margin& margin = parameter->getMargin();
    lua_newtable(L);
    const std::pair<const char*, float> fields[] = {
        {"left", margin.left}, {"top", margin.top}, {"right", margin.right}, {"bottom", margin.bottom}};
    for (const auto& field : fields) {
        lua_pushstring(L, field.first);
        lua_pushnumber(L, field.second);
        lua_rawset(L, -3);
    }
    return 1;
}

// Reads slot 2's fields with Lua's indexing (metamethods apply; a value
// that cannot be indexed raises Lua's error), so it keeps no C++ object
// alive across the reads.
int lua_veved2er_ui_LayoutParameter_setMargin(lua_State* L)
{
    auto* parameter = luaManualSelf<ui::LayoutParameter>(L, "ccui.LayoutParameter");
    if (!parameter)
        return luaerr_invalid_self(L, "setMargin");
    const int argc = lua_gettop(L) - 1;
    if (argc != 1)
        return luaerr_count_format(L, luaerr_text::kCountLayoutParameterSetMargin, nullptr, argc, 1);
    static const char* const kFields[] = {"left", "top", "right", "bottom"};
    // A missing field counts as zero and does not keep the current margin: {left = 5, top = 2}
    // sets 5, 2, 0, 0. A value that is not convertible to a number also gives 0. The order of
    // kFields has to match the arguments of Margin below.
    float values[4] = {0, 0, 0, 0};
    for (int i = 0; i < 4; ++i) {
        lua_getfield(L, 2, kFields[i]);
        if (!lua_isnil(L, -1))
            values[i] = static_cast<float>(lua_tonumber(L, -1));
        lua_pop(L, 1);
    }
    parameter->setMargin(ui::Margin(values[0], values[1], values[2], values[3]));
    return 0;
}

// ---- edit box ----

int registerEditBoxHandlerBody(lua_State* L, LuaErrorRecord& err)
{
    auto* box = luaManualSelf<ui::EditBox>(L, "ccui.EditBox");
    if (!box) {
        err.set(LuaErrorText::InvalidSelf, "registerScriptEditBoxHandler");
        return 0;
    }
    const int argc = lua_gettop(L) - 1;
    if (argc != 1) {
        err.count(LuaErrorText::CountFormat, "ccui.EditBox:registerScriptEditBoxHandler", argc, 1);
        err.format = luaerr_text::kCountEditBoxFunction;
        return 0;
    }
    // The edit box is given an id for the function in slot 2, not the Lua function itself.
    box->registerScriptEditBoxHandler(toluafixRegisterFunction(L, 2));
    return 0;
}

int unregisterEditBoxHandlerBody(lua_State* L, LuaErrorRecord& err)
{
    auto* box = luaManualSelf<ui::EditBox>(L, "ccui.EditBox");
    if (!box) {
        err.set(LuaErrorText::InvalidSelf, "unregisterScriptEditBoxHandler");
        return 0;
    }
    const int argc = lua_gettop(L) - 1;
    if (argc != 0) {
        err.count(LuaErrorText::CountFormat, "ccui.EditBox:unregisterScriptEditBoxHandler", argc, 0);
        err.format = luaerr_text::kCountEditBoxFunction;
        return 0;
    }
    box->unregisterScriptEditBoxHandler();
    return 0;
}

// ---- focus listener ----

constexpr auto kFocusHandlerType = ScriptHandlerMgr::HandlerType::FOCUS_CHANGED;

// Calls the handler with the two widgets through the Lua engine installed
// at the time of the call; nothing without one.
void callFocusHandler(int handler, ui::Widget* losing, ui::Widget* getting)
{
    LuaStack* stack = luaUiInstalledStack();
    if (!stack)
        return;
    // A null widget is pushed as nil, not left out, so that the handler gets the two arguments
    // announced to callHandler and the second keeps its place.
    for (ui::Widget* widget : {losing, getting}) {
        if (widget)
            stack->pushRefObject(widget, "ccui.Widget");
        else
            stack->pushNilValue();
    }
    stack->callHandler(handler, 2);
}

// The callback captures only the handler id. Registering a new handler must therefore replace the
// callback as well, or the old id would still be called.
void setFocusCallback(EventListenerFocus* listener, int handler)
{
    listener->onFocusChanged = EventListenerFocus::ccFocusCallback(
        [handler](ui::Widget* losing, ui::Widget* getting) { callFocusHandler(handler, losing, getting); });
}

int createFocusListenerBody(lua_State* L, LuaErrorRecord& err)
{
    const int argc = lua_gettop(L) - 1;
    if (argc != 0) {
        err.count(LuaErrorText::CountNewline, "cc.EventListenerFocus:create", argc, 0);
        return 0;
    }
    EventListenerFocus* listener = EventListenerFocus::create();
    if (!listener)
        return 0;
    luaManualPushObject(L, listener, "cc.EventListenerFocus");
    return 1;
}

int registerFocusHandlerBody(lua_State* L, LuaErrorRecord& err)
{
    auto* listener = luaManualSelf<EventListenerFocus>(L, "cc.EventListenerFocus");
    if (!listener) {
        err.set(LuaErrorText::InvalidSelf, "registerScriptHandler");
        return 0;
    }
    const int argc = lua_gettop(L) - 1;
    if (argc != 1) {
        err.count(LuaErrorText::CountNewline, "cc.EventListenerFocus:registerScriptHandler", argc, 1);
        return 0;
    }
    const int handler = toluafixRegisterFunction(L, 2);
    // The id is stored under the listener so that clone can find it later; the callback set next
    // is what makes the listener use it.
    ScriptHandlerMgr::getInstance()->registerScriptHandler(listener, handler, kFocusHandlerType);
    setFocusCallback(listener, handler);
    return 0;
}

// The clone gets its own id for the source's Lua function, if it has one.
void copy_focus_handler(EventListenerFocus* source, EventListenerFocus* clone)
{
    ScriptHandlerMgr* manager = ScriptHandlerMgr::getInstance();
    const int handler = manager->getScriptHandler(source, kFocusHandlerType);
    if (!handler)
        return;
    // A result of -1 means there is no new id. The clone is then left without a stored handler and
    // without a callback, and is still returned to Lua.
    const int renewed = LuaEngine::getInstance()->renewScriptHandler(handler);
    if (renewed == -1)
        return;
    manager->registerScriptHandler(clone, renewed, kFocusHandlerType);
    setFocusCallback(clone, renewed);
}

int cloneFocusListenerBody(lua_State* L, LuaErrorRecord& err)
{
    auto* listener = luaManualSelf<EventListenerFocus>(L, "cc.EventListenerFocus");
    if (!listener) {
        err.set(LuaErrorText::InvalidSelf, "clone");
        return 0;
    }
    const int argc = lua_gettop(L) - 1;
    if (argc != 0) {
        err.count(LuaErrorText::CountNewline, "cc.EventListenerFocus:clone", argc, 0);
        return 0;
    }
    // The clone starts as a newly created listener, and the focus handler is the only thing taken
    // over from the source.
    EventListenerFocus* clone = EventListenerFocus::create();
    if (!clone)
        return 0;
    copy_focus_handler(listener, clone);
    luaManualPushObject(L, clone, "cc.EventListenerFocus");
    return 1;
}

} // namespace

// The null row ends the list for runUiStep. setMargin is entered without luaerr_guarded because it
// raises its errors directly and its field reads can raise Lua errors of their own.
const luaL_Reg kLuaUiLayoutParameterFunctions[] = {
    {"getMargin", luaerr_guarded<getMarginBody>},
    {"setMargin", lua_veved2er_ui_LayoutParameter_setMargin},
    {nullptr, nullptr},
};
const luaL_Reg kLuaUiEditBoxFunctions[] = {
    {"registerScriptEditBoxHandler", luaerr_guarded<registerEditBoxHandlerBody>},
    {"unregisterScriptEditBoxHandler", luaerr_guarded<unregisterEditBoxHandlerBody>},
    {nullptr, nullptr},
};
const luaL_Reg kLuaUiEventListenerFocusFunctions[] = {
    {"create", luaerr_guarded<createFocusListenerBody>},
    {"registerScriptHandler", luaerr_guarded<registerFocusHandlerBody>},
    {"clone", luaerr_guarded<cloneFocusListenerBody>},
    {nullptr, nullptr},
};

// Each of these runs a single step, so one class can be extended by itself once its class table
// exists.
void lua_extend_ccui_Widget(lua_State* L) { runUiStep(L, 0); }
void lua_extend_ccui_CheckBox(lua_State* L) { runUiStep(L, 1); }
void lua_extend_ccui_RadioButton(lua_State* L) { runUiStep(L, 2); }
void lua_extend_ccui_RadioButtonGroup(lua_State* L) { runUiStep(L, 3); }
void lua_extend_ccui_Slider(lua_State* L) { runUiStep(L, 4); }
void lua_extend_ccui_TextField(lua_State* L) { runUiStep(L, 5); }
void lua_extend_ccui_PageView(lua_State* L) { runUiStep(L, 6); }
void lua_extend_ccui_ScrollView(lua_State* L) { runUiStep(L, 7); }
void lua_extend_ccui_ListView(lua_State* L) { runUiStep(L, 8); }
void lua_extend_ccui_LayoutParameter(lua_State* L) { runUiStep(L, 9); }
void lua_extend_ccui_EditBox(lua_State* L) { runUiStep(L, 10); }
void lua_extend_EventListenerFocus(lua_State* L) { runUiStep(L, 11); }

void lua_extend_ccui_all(lua_State* L)
{
    for (size_t i = 0; i < kUiExtensionCount; ++i)
        runUiStep(L, i);
}

int lua_register_ccui_manual(lua_State* L)
{
    if (!L)
        return 1;
    lua_getglobal(L, "_G");
    if (lua_istable(L, -1)) {
        // The generated registration must come before the extensions: runUiStep skips a class
        // whose table is not in the registry yet, and the hand-written functions would be missing
        // without any error.
        lua_register_ccui(L);
        lua_extend_ccui_all(L);
        lua_extend_EventListenerFocus(L);
    }
    lua_pop(L, 1);
    return 1;
}

} // namespace veved2d
