#pragma once

// The "ccui" module: the widget classes as Lua classes, in registration
// order, each with its rows (added by its class group's file).

#include "scripting/lua-bindings/binder/Binder.h"

#include <lua.hpp>

namespace veved2d {

extern const binder::ModuleTable kUiModule;

// With the table that is to hold "ccui" on top (the host's global table):
// registers the module and its classes. Stack unchanged. Returns 1.
int lua_register_ccui(lua_State* L);

} // namespace veved2d
