// Per frame, for 1,000 loading bars, setPercent through the ccui row
// against a raw lua_CFunction doing the same engine call, both from the
// same kind of Lua loop.

#include "bench/BenchWindow.h"
#include "bench/LuaLoop.h"
#include "engine/ui/LoadingBar.h"
#include "scripting/lua-bindings/manual/LuaUiManualBindings.h"
#include "scripting/lua-engine/LuaEngine.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>
#include <tolua++.h>

#include <cstdio>

namespace {

// The same call without receiver or argument checks.
int rawSetPercent(lua_State* L)
{
    auto* bar = static_cast<veved2d::ui::LoadingBar*>(static_cast<veved2d::Ref*>(tolua_tousertype(L, 1, nullptr)));
    bar->setPercent(static_cast<float>(lua_tonumber(L, 2)));
    lua_settop(L, 1);
    return 1;
}

lua_State* uiRowsLua()
{
    static lua_State* L = [] {
        benchsupport::directorOnWindow("ui-rows-bench", 64, 64);
        lua_State* s = veved2d::LuaEngine::getInstance()->getLuaStack()->getLuaState();
        veved2d::lua_register_ccui_manual(s);
        lua_register(s, "raw_setPercent", rawSetPercent);
        const int rc = luaL_dostring(s, "bars = {}\n"
                                        "for i = 1, 1000 do bars[i] = ccui.LoadingBar:create() bars[i]:retain() end\n"
                                        "frame = 0\n"
                                        "function frameOf(kind, n) frame = frame + 1 local p = frame % 100\n"
                                        "  if kind == 'rows' then for i = 1, n do bars[i]:setPercent(p) end\n"
                                        "  else for i = 1, n do raw_setPercent(bars[i], p) end end end");
        if (rc != 0)
            std::fprintf(stderr, "%s\n", lua_tostring(s, -1));
        return s;
    }();
    return L;
}

void BM_LoadingBarSetPercentRows1000(benchmark::State& state)
{
    benchsupport::runLuaLoop(state, uiRowsLua(), "frameOf", "rows", 1000);
}
BENCHMARK(BM_LoadingBarSetPercentRows1000);

void BM_LoadingBarSetPercentRaw1000(benchmark::State& state)
{
    benchsupport::runLuaLoop(state, uiRowsLua(), "frameOf", "raw", 1000);
}
BENCHMARK(BM_LoadingBarSetPercentRaw1000);

} // namespace

BENCHMARK_MAIN();
