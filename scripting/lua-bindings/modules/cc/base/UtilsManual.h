#pragma once

// The global math functions, cc.utils and the dispatcher's custom event
// listener that calls a Lua function kept in the registry.

#include <lua.hpp>

namespace veved2d {
class EventCustom;

// The twelve global math functions. Returns 0.
int lua_register_math_functions(lua_State* L);
// cc.utils and cc.EventDispatcher:addCustomEventListener. Returns 0.
int lua_register_core_utils(lua_State* L);
} // namespace veved2d

// The callable of a custom listener: owns one registry reference to a Lua
// function (copies take their own, moves hand it over).
struct LuaCustomEventListener {
    static constexpr int kNoRef = -2;

    // Requires a function at slot (the standard argument error otherwise).
    LuaCustomEventListener(lua_State* L, int slot);
    LuaCustomEventListener(const LuaCustomEventListener& other);
    LuaCustomEventListener(LuaCustomEventListener&& other) noexcept;
    LuaCustomEventListener& operator=(LuaCustomEventListener other) noexcept;
    ~LuaCustomEventListener();

    void operator()(veved2d::EventCustom* event) const;

    lua_State* state = nullptr;
    int ref = kNoRef;
};
