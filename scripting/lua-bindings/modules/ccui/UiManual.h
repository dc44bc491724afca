#pragma once

// The hand-written part of the "ccui" module: widget event listeners that
// call Lua handlers, layout-parameter margins, the edit box's script
// handler and cc.EventListenerFocus' create, registerScriptHandler and
// clone. Stored into the class tables after the generated module,
// replacing generated entries of the same name.

#include "scripting/lua-bindings/modules/cc/CcManual.h"

#include <lua.hpp>

#include <cstddef>

namespace veved2d {

class LuaStack;

// The stack of the Lua engine installed as the script engine at the time
// of the call, or null: where the widget and focus callbacks call Lua.
LuaStack* luaUiInstalledStack();

// The ccui extensions, then cc.EventListenerFocus, then the tab control's
// and rich text's handlers, in order: each raw-sets its functions into the
// class table the registry holds under its name.
extern const LuaManualStep kLuaUiManualSteps[];
extern const size_t kLuaUiManualStepCount;

extern const luaL_Reg kLuaUiWidgetFunctions[];
extern const luaL_Reg kLuaUiCheckBoxFunctions[];
extern const luaL_Reg kLuaUiRadioButtonFunctions[];
extern const luaL_Reg kLuaUiRadioButtonGroupFunctions[];
extern const luaL_Reg kLuaUiSliderFunctions[];
extern const luaL_Reg kLuaUiTextFieldFunctions[];
extern const luaL_Reg kLuaUiPageViewFunctions[];
extern const luaL_Reg kLuaUiScrollViewFunctions[];
extern const luaL_Reg kLuaUiListViewFunctions[];
extern const luaL_Reg kLuaUiLayoutParameterFunctions[];
extern const luaL_Reg kLuaUiEditBoxFunctions[];
extern const luaL_Reg kLuaUiEventListenerFocusFunctions[];
extern const luaL_Reg kLuaUiTabControlFunctions[];

// Replaces the generated createWithXML and initWithXML of ccui.RichText
// (a Lua function as third argument becomes the open-URL handler).
void lua_extend_ccui_RichText(lua_State* L);

// Every step in order; a class whose table is missing gets nothing.
// Stack unchanged.
void lua_extend_ccui_all(lua_State* L);

// The host's "lua_register_ui_module" slot: when "_G" is a table,
// registers the "ccui" module into it, then every extension in order.
// Stack unchanged. Returns 1.
int lua_register_ccui_manual(lua_State* L);

} // namespace veved2d
