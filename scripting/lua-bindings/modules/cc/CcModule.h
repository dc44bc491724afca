#pragma once

// The "cc" module: every class of the engine's core as a Lua class, in
// registration order, each with its rows (added by the class's own file).

#include "scripting/lua-bindings/binder/Binder.h"

#include <lua.hpp>

namespace veved2d {

extern const binder::ModuleTable kCcModule;

// With the table that is to hold "cc" on top (the host's global table):
// registers the module. Stack unchanged. Returns 1.
int lua_register_cc_module(lua_State* L);

// The host's first registration slot: called with an empty stack, pushes
// the global table, registers the module into it and pops it.
int lua_register_cc_generated(lua_State* L);

} // namespace veved2d
