#pragma once

// What the Lua call benchmarks share: a Lua loop function run once per
// benchmark iteration.

#include <benchmark/benchmark.h>
#include <lua.hpp>

namespace benchsupport {

// Calls the global Lua function `loop`(method, calls) per iteration; the
// benchmark stops with the Lua error when one is raised. `after`, when
// given, runs after each call.
inline void runLuaLoop(benchmark::State& state, lua_State* L, const char* loop, const char* method, int calls,
                       void (*after)() = nullptr)
{
    for (auto _ : state) {
        lua_getglobal(L, loop);
        lua_pushstring(L, method);
        lua_pushinteger(L, calls);
        if (lua_pcall(L, 2, 0, 0) != 0) {
            state.SkipWithError(lua_tostring(L, -1));
            lua_settop(L, 0);
            break;
        }
        if (after)
            after();
    }
    state.SetItemsProcessed(state.iterations() * calls);
}

} // namespace benchsupport
