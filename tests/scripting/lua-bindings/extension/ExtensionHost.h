#pragma once

// The extension module for binding tests: its classes under "cc" in
// registration order, then (registerModule) the hand-written extras.

#include "scripting/lua-bindings/modules/ccs/StudioModules.h"
#include "scripting/lua-bindings/modules/cc/extensions/ExtensionManual.h"

#include <lua.hpp>

namespace extensionhost {

// The classes, without the extras.
inline void registerClasses(lua_State* L)
{
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    veved2d::lua_register_all_extension(L);
    lua_pop(L, 1);
}

// The module's registration step: the classes, then the extras.
inline void registerModule(lua_State* L)
{
    registerClasses(L);
    veved2d::lua_register_extension_manual(L);
}

} // namespace extensionhost
