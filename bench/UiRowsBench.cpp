// Per frame, for 1,000 widgets, a ccui row against a raw lua_CFunction doing
// the same engine call, both from the same kind of Lua loop: a loading bar's
// setPercent, a scroll view's getInnerContainerPosition and a layout's
// one-colour setBackGroundColor (the row tries the two-colour form first).

#include "bench/BenchWindow.h"
#include "bench/LuaLoop.h"
#include "engine/ui/layout/Layout.h"
#include "engine/ui/controls/LoadingBar.h"
#include "engine/ui/scroll/ScrollView.h"
#include "scripting/lua-bindings/modules/ccui/UiManual.h"
#include "scripting/lua-engine/LuaEngine.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>
#include <tolua++.h>

#include <cstdint>
#include <cstdio>

namespace {

// The same call without receiver or argument checks.
int rawSetPercent(lua_State* L)
{
    // The pointer is read as a Ref and then cast down, which lets the compiler adjust the address
    // if Ref is not at the start of the object. A direct cast from void* would not.
    auto* bar = static_cast<veved2d::ui::LoadingBar*>(static_cast<veved2d::Ref*>(tolua_tousertype(L, 1, nullptr)));
    bar->setPercent(static_cast<float>(lua_tonumber(L, 2)));
    // Drops the percent, so the receiver is on top and becomes the result.
    lua_settop(L, 1);
    return 1;
}

template <typename T>
T* rawSelf(lua_State* L)
{
    return static_cast<T*>(static_cast<veved2d::Ref*>(tolua_tousertype(L, 1, nullptr)));
}

int rawInnerPosition(lua_State* L)
{
    const veved2d::Vec2& p = rawSelf<veved2d::ui::ScrollView>(L)->getInnerContainerPosition();
    // Presized for two named fields, so that adding them need not grow the table.
    lua_createtable(L, 0, 2);
    lua_pushnumber(L, p.x);
    // The number lies on top with the table just below it, at -2; the call pops the number,
    // leaving the table on top again.
    lua_setfield(L, -2, "x");
    lua_pushnumber(L, p.y);
    lua_setfield(L, -2, "y");
    return 1;
}

int rawBackGroundColor(lua_State* L)
{
    // Pops what it pushes, so the stack is as before after each call. A missing field reads as 0,
    // and values wrap to eight bits: 256 becomes 0.
    auto channel = [L](const char* key) {
        lua_getfield(L, 2, key);
        const auto v = static_cast<std::uint8_t>(lua_tointeger(L, -1));
        lua_pop(L, 1);
        return v;
    };
    // The order in which these three calls run is unspecified, which does no harm because each
    // leaves the stack unchanged.
    const veved2d::Color3B c(channel("r"), channel("g"), channel("b"));
    rawSelf<veved2d::ui::Layout>(L)->setBackGroundColor(c);
    lua_settop(L, 1);
    return 1;
}

lua_State* uiRowsLua()
{
    // Built once, so all six benchmarks work on the same widgets and share one frame counter.
    static lua_State* L = [] {
        benchsupport::directorOnWindow("ui-rows-bench", 64, 64);
        lua_State* s = veved2d::LuaEngine::getInstance()->getLuaStack()->getLuaState();
        veved2d::lua_register_ccui_manual(s);
        lua_register(s, "raw_setPercent", rawSetPercent);
        lua_register(s, "raw_getInnerContainerPosition", rawInnerPosition);
        lua_register(s, "raw_setBackGroundColor", rawBackGroundColor);
        // The widgets are retained because they must outlive the setup and serve every iteration.
        // The percent changes each frame, running 1 to 99 and then 0 at frame 100, so no bar is
        // given the value of the frame before. The colour stays the same. n must not exceed the
        // 1,000 widgets made here, or the index yields nil.
        const int rc = luaL_dostring(
            s, "bars, views, layouts = {}, {}, {}\n"
               "for i = 1, 1000 do\n"
               "  bars[i] = ccui.LoadingBar:create() bars[i]:retain()\n"
               "  views[i] = ccui.ScrollView:create() views[i]:retain()\n"
               "  layouts[i] = ccui.Layout:create() layouts[i]:retain()\n"
               "end\n"
               "frame = 0\n"
               "local colour = {r = 10, g = 20, b = 30}\n"
               "function frameOf(kind, n) frame = frame + 1 local p = frame % 100\n"
               "  if kind == 'rows' then for i = 1, n do bars[i]:setPercent(p) end\n"
               "  elseif kind == 'raw' then for i = 1, n do raw_setPercent(bars[i], p) end\n"
               "  elseif kind == 'innerRows' then for i = 1, n do views[i]:getInnerContainerPosition() end\n"
               "  elseif kind == 'innerRaw' then for i = 1, n do raw_getInnerContainerPosition(views[i]) end\n"
               "  elseif kind == 'colourRows' then for i = 1, n do layouts[i]:setBackGroundColor(colour) end\n"
               "  else for i = 1, n do raw_setBackGroundColor(layouts[i], colour) end end end");
        if (rc != 0)
            std::fprintf(stderr, "%s\n", lua_tostring(s, -1));
        return s;
    }();
    return L;
}

void BM_LoadingBarSetPercentRows1000(benchmark::State& state)
{
    // The kind must match a string in the script exactly, since an unknown one falls through to
    // the raw colour loop.
    benchsupport::runLuaLoop(state, uiRowsLua(), "frameOf", "rows", 1000);
}
BENCHMARK(BM_LoadingBarSetPercentRows1000);

void BM_LoadingBarSetPercentRaw1000(benchmark::State& state)
{
    benchsupport::runLuaLoop(state, uiRowsLua(), "frameOf", "raw", 1000);
}
BENCHMARK(BM_LoadingBarSetPercentRaw1000);

void BM_ScrollViewInnerPositionRows1000(benchmark::State& state)
{
    benchsupport::runLuaLoop(state, uiRowsLua(), "frameOf", "innerRows", 1000);
}
BENCHMARK(BM_ScrollViewInnerPositionRows1000);

void BM_ScrollViewInnerPositionRaw1000(benchmark::State& state)
{
    // Each call makes a new table that the loop drops, so 1,000 tables a frame, and their
    // collection, weigh on this figure.
    benchsupport::runLuaLoop(state, uiRowsLua(), "frameOf", "innerRaw", 1000);
}
BENCHMARK(BM_ScrollViewInnerPositionRaw1000);

void BM_LayoutBackGroundColorRows1000(benchmark::State& state)
{
    benchsupport::runLuaLoop(state, uiRowsLua(), "frameOf", "colourRows", 1000);
}
BENCHMARK(BM_LayoutBackGroundColorRows1000);

void BM_LayoutBackGroundColorRaw1000(benchmark::State& state)
{
    // The script has no test for this kind; it is reached through the final else.
    benchsupport::runLuaLoop(state, uiRowsLua(), "frameOf", "colourRaw", 1000);
}
BENCHMARK(BM_LayoutBackGroundColorRaw1000);

} // namespace

BENCHMARK_MAIN();
