/*
 * Adds hand-written functions to the ccui classes by running a table of steps, each pairing a Lua
 * class name with a function list or an extension function. Most bodies here take the receiver
 * from slot 1, check the argument count, then make one engine call. They report a mistake by
 * filling the error record and returning no results, which luaerr_guarded deals with outside the
 * body. Focus listeners keep only an integer handler id in their C++ callback, and the Lua
 * function is called through whichever stack is installed when the event fires. The generated
 * module has to be registered before the steps run.
 */
#include "scripting/lua-bindings/modules/ccui/UiManual.h"

#include "engine/base/CheckedNumbers.h"
#include "scripting/lua-bindings/binder/LuaErrorTexts.h"
#include "scripting/lua-bindings/modules/ccui/UiModule.h"
#include "scripting/lua-bindings/binder/LuaManualSupport.h"

#include "engine/base/events/EventListenerFocus.h"
#include "engine/ui/editbox/EditBox.h"
#include "engine/ui/layout/LayoutParameter.h"
#include "engine/ui/widget/Widget.h"
#include "scripting/lua-engine/LuaEngine.h"
#include "scripting/lua-engine/ScriptHandlerMgr.h"
#include "scripting/lua-engine/LuaCallHold.h"

namespace veved2d {

const LuaManualStep kLuaUiManualSteps[] = {
    {"ccui.Widget", kLuaUiWidgetFunctions, nullptr, nullptr},
    {"ccui.CheckBox", kLuaUiCheckBoxFunctions, nullptr, nullptr},
    {"ccui.RadioButton", kLuaUiRadioButtonFunctions, nullptr, nullptr},
    {"ccui.RadioButtonGroup", kLuaUiRadioButtonGroupFunctions, nullptr, nullptr},
    {"ccui.Slider", kLuaUiSliderFunctions, nullptr, nullptr},
    {"ccui.TextField", kLuaUiTextFieldFunctions, nullptr, nullptr},
    {"ccui.PageView", kLuaUiPageViewFunctions, nullptr, nullptr},
    {"ccui.ScrollView", kLuaUiScrollViewFunctions, nullptr, nullptr},
    {"ccui.ListView", kLuaUiListViewFunctions, nullptr, nullptr},
    {"ccui.LayoutParameter", kLuaUiLayoutParameterFunctions, nullptr, nullptr},
    {"ccui.EditBox", kLuaUiEditBoxFunctions, nullptr, nullptr},
    {"cc.EventListenerFocus", kLuaUiEventListenerFocusFunctions, nullptr, nullptr},
    {"ccui.TabControl", kLuaUiTabControlFunctions, nullptr, nullptr},
    {"ccui.RichText", nullptr, nullptr, lua_extend_ccui_RichText},
};
// Computed beside the array because the header declares it without a size, so sizeof is not usable
// on it in other files.
const size_t kLuaUiManualStepCount = sizeof(kLuaUiManualSteps) / sizeof(kLuaUiManualSteps[0]);

namespace {

// Stores the plain function into the class table on top.
void storeUiFunction(lua_State* L, const luaL_Reg* f)
{
    // The name goes first and the function second, as the raw set below takes the value from the
    // top and the key from just under it.
    lua_pushstring(L, f->name);
    luahold_push_function(L, f->func);
    // With key and value pushed, the class table is at -3. The raw set pops both, so the table is
    // on top again for the next function, and no __newindex metamethod runs.
    lua_rawset(L, -3);
}

// ---- layout parameter margins ----

int getMarginBody(lua_State* L, LuaErrorRecord& err)
{
    auto* parameter = luaManualSelf<ui::LayoutParameter>(L, "ccui.LayoutParameter");
    if (!parameter) {
        err.set(LuaErrorText::InvalidSelf, "getMargin");
        return 0;
    }
    // The receiver in slot 1 is not counted: p:getMargin() gives 0, while p:getMargin(5) gives 1
    // and is refused.
    const int argc = lua_gettop(L) - 1;
    if (argc != 0) {
        err.count(LuaErrorText::CountFormat, nullptr, argc, 0);
        err.format = luaerr_text::kCountLayoutParameterGetMargin;
        return 0;
    }
    const ui::Margin& margin = parameter->getMargin();
    lua_newtable(L);
    // The four floats are copied next to the names they get in Lua, the same names setMargin
    // reads, so a table from getMargin can be handed straight back.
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
    // Exactly one argument is taken, the table in slot 2; four separate numbers give a count of 4
    // and are refused.
    const int argc = lua_gettop(L) - 1;
    if (argc != 1)
        return luaerr_count_format(L, luaerr_text::kCountLayoutParameterSetMargin, nullptr, argc, 1);
    static const char* const kFields[] = {"left", "top", "right", "bottom"};
    // A field that is nil keeps its 0, so {left = 5} sets the margin to 5, 0, 0, 0 and does not
    // leave the other sides as they were.
    float values[4] = {0, 0, 0, 0};
    for (int i = 0; i < 4; ++i) {
        lua_getfield(L, 2, kFields[i]);
        if (!lua_isnil(L, -1))
            values[i] = veved2d::checked::toFloat(lua_tonumber(L, -1));
        // Popping each value keeps the stack level through the four passes.
        lua_pop(L, 1);
    }
    // These arguments follow the order of kFields; changing one order without the other would swap
    // sides.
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
    // The function in slot 2 is turned into a handler id, and the box is given that id rather than
    // a Lua value.
    box->registerScriptEditBoxHandler(toluafixRegisterFunction(L, 2));
    return 0;
}

// Takes only the receiver. Registration returned nothing to the script, so there is no id to pass
// back here.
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
    // Both positions are filled even when a widget is null, so the handler finds the losing widget
    // first and the getting one second, and the count of 2 below stays right.
    for (ui::Widget* widget : {losing, getting}) {
        if (widget)
            stack->pushRefObject(widget, "ccui.Widget");
        else
            stack->pushNilValue();
    }
    stack->callHandler(handler, 2);
}

// Used by both registration and cloning. The lambda captures the id by value and nothing of the
// listener, so it holds no pointer that could outlive its object.
void setFocusCallback(EventListenerFocus* listener, int handler)
{
    listener->onFocusChanged = EventListenerFocus::ccFocusCallback(
        [handler](ui::Widget* losing, ui::Widget* getting) { callFocusHandler(handler, losing, getting); });
}

// Slot 1 is the class table of a colon call and is not inspected, only left out of the count.
// Calling create with a dot and no arguments gives a count of -1, which is refused.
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

// The handler is recorded under the pair of listener and kFocusHandlerType. Cloning looks it up by
// the same pair, so both must use the same type constant.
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
    setFocusCallback(listener, luaManualRegisterHandler(L, 2, listener, kFocusHandlerType));
    return 0;
}

// Builds a fresh listener and carries over the focus handler only; nothing else is copied from the
// source here.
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
    // A source without a handler yields id 0 below, and the clone is then returned with no
    // callback set.
    EventListenerFocus* clone = EventListenerFocus::create();
    if (!clone)
        return 0;
    // the clone gets its own id for the source's Lua function, if it has one
    if (const int renewed = luaManualCopyHandler(listener, clone, kFocusHandlerType))
        setFocusCallback(clone, renewed);
    luaManualPushObject(L, clone, "cc.EventListenerFocus");
    return 1;
}

} // namespace

// setMargin is stored without the guard because it is already a plain Lua function that reports
// its own errors. The null row ends the list.
VEVED_LUA_MANUAL_FUNCTIONS(kLuaUiLayoutParameterFunctions) = {
    {"getMargin", luaerr_guarded<getMarginBody>},
    {"setMargin", lua_veved2er_ui_LayoutParameter_setMargin},
    {nullptr, nullptr},
};
VEVED_LUA_MANUAL_FUNCTIONS(kLuaUiEditBoxFunctions) = {
    {"registerScriptEditBoxHandler", luaerr_guarded<registerEditBoxHandlerBody>},
    {"unregisterScriptEditBoxHandler", luaerr_guarded<unregisterEditBoxHandlerBody>},
    {nullptr, nullptr},
};
VEVED_LUA_MANUAL_FUNCTIONS(kLuaUiEventListenerFocusFunctions) = {
    {"create", luaerr_guarded<createFocusListenerBody>},
    {"registerScriptHandler", luaerr_guarded<registerFocusHandlerBody>},
    {"clone", luaerr_guarded<cloneFocusListenerBody>},
    {nullptr, nullptr},
};

// Each row is run with storeUiFunction as the way to put a function into its class table.
void lua_extend_ccui_all(lua_State* L)
{
    for (size_t i = 0; i < kLuaUiManualStepCount; ++i)
        luaManualRunStep(L, kLuaUiManualSteps[i], storeUiFunction);
}

// A null state is answered with 1 before the Lua stack is touched.
int lua_register_ccui_manual(lua_State* L)
{
    if (!L)
        return 1;
    // The global table stays on top during both calls, since the module is registered into the
    // table found there. Running the extensions first would find no class tables, and generated
    // entries would later overwrite theirs.
    lua_getglobal(L, "_G");
    if (lua_istable(L, -1)) {
        lua_register_ccui(L);
        lua_extend_ccui_all(L);
    }
    lua_pop(L, 1);
    return 1;
}

} // namespace veved2d
