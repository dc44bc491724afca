#pragma once

// The hand-written builder bindings: the class cc.CCBProxy, and the
// extras cc.CCBReader:load and cc.CCBAnimationManager:setCallFuncForLuaCallbackNamed.

#include <lua.hpp>

namespace veved2d {

// cc.CCBProxy in "cc" (base cc.Layer), mapped by run-time type only.
// Returns 1.
int lua_register_CCBProxy(lua_State* L);

// The proxy, then the two extras (each only when its class is registered).
// Returns 1.
int lua_register_builder_manual(lua_State* L);

} // namespace veved2d
