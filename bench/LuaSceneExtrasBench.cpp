// The draw node's point-list polygon from Lua (a 64-point table read and
// converted per call) against the same engine call from C++ with a
// prepared vector; and the global mat4_multiply from Lua (two matrix tables
// read, one pushed) against a lua_CFunction that only pushes the same 16
// numbers, both called from the same kind of Lua loop body.

#include "bench/BenchWindow.h"
#include "engine/base/math/Mat4.h"
#include "engine/scene2d/drawing/DrawNode.h"
#include "scripting/lua-engine/LuaBasicConversions.h"
#include "scripting/lua-engine/LuaEngine.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>
#include <tolua++.h>

#include <cmath>
#include <vector>

namespace {

// Filled by BM_LuaPushPreparedMat4 before its timed loop, so the raw function has a finished
// product to push.
veved2d::Mat4 benchProduct;

// Ignores the two tables it is given and pushes the ready product. The gap between it and
// mat4_multiply is the cost of reading two matrices and multiplying them.
int pushPreparedMat4(lua_State* L)
{
    luaconv_push_mat4(L, benchProduct);
    return 1;
}

// Sets up the window, the Lua state and the script's globals once, on the first call from a
// benchmark.
lua_State* benchLua()
{
    static lua_State* L = [] {
        benchsupport::directorOnWindow("lua-scene-extras-bench", 64, 64);
        lua_State* s = veved2d::LuaEngine::getInstance()->getLuaStack()->getLuaState();
        lua_register(s, "raw_mat4", pushPreparedMat4);
        // The 64 points lie on a circle of radius 30 round (32, 32): i = 16 gives (32, 62) and i =
        // 64 gives (62, 32). The matrices hold 1 to 16 and 16 down to 1.
        luaL_dostring(s, "d = cc.DrawNode:create() d:retain() pts = {}\n"
                         "for i = 1, 64 do local a = i / 64 * 2 * math.pi pts[i] = {x = 32 + 30 * math.cos(a), "
                         "y = 32 + 30 * math.sin(a)} end\n"
                         "fill, border = {r = 1, g = 0, b = 0, a = 1}, {r = 0, g = 1, b = 0, a = 1}\n"
                         "function poly() d:drawPolygon(pts, 64, fill, 1, border) d:clear() end\n"
                         "a = {} b = {} for i = 1, 16 do a[i] = i b[i] = 17 - i end\n"
                         "function mul() return mat4_multiply(a, b) end\n"
                         "function raw() return raw_mat4(a, b) end");
        return s;
    }();
    return L;
}

// Asks for no results, so the tables returned by mul() and raw() are dropped and the stack doesn't
// grow over the iterations.
void callGlobal(lua_State* L, const char* name)
{
    lua_getglobal(L, name);
    lua_pcall(L, 0, 0, 0);
}

void BM_LuaDrawPolygon64(benchmark::State& state)
{
    lua_State* L = benchLua();
    for (auto _ : state)
        callGlobal(L, "poly");
}
BENCHMARK(BM_LuaDrawPolygon64);

void BM_CppDrawPolygon64(benchmark::State& state)
{
    lua_State* L = benchLua();
    lua_getglobal(L, "d");
    // The same node the Lua benchmark draws on, kept alive by the script's retain().
    auto* node = static_cast<veved2d::DrawNode*>(static_cast<veved2d::Ref*>(tolua_tousertype(L, -1, nullptr)));
    lua_pop(L, 1);
    std::vector<veved2d::Vec2> points;
    for (int i = 1; i <= 64; ++i) {
        // Repeats the script's angles from 1 to 64, so both benchmarks draw the same polygon. The
        // points are ready before the timing starts.
        const float a = i / 64.0f * 2 * 3.14159265f;
        points.emplace_back(32 + 30 * std::cos(a), 32 + 30 * std::sin(a));
    }
    const veved2d::Color4F fill(1, 0, 0, 1), border(0, 1, 0, 1);
    for (auto _ : state) {
        node->drawPolygon(points.data(), 64, fill, 1, border);
        // Cleared after each polygon, as poly() does; otherwise the node would gather more
        // geometry with each iteration.
        node->clear();
    }
}
BENCHMARK(BM_CppDrawPolygon64);

void BM_LuaMat4Multiply(benchmark::State& state)
{
    lua_State* L = benchLua();
    for (auto _ : state)
        callGlobal(L, "mul");
}
BENCHMARK(BM_LuaMat4Multiply);

void BM_LuaPushPreparedMat4(benchmark::State& state)
{
    lua_State* L = benchLua();
    veved2d::Mat4 a, b;
    for (int i = 0; i < 16; ++i) {
        // The same values as the script's tables, shifted to indices from 0: a.m[0] = 1 and b.m[0]
        // = 16 match a[1] and b[1].
        a.m[i] = static_cast<float>(i + 1);
        b.m[i] = static_cast<float>(16 - i);
    }
    benchProduct = a * b;
    for (auto _ : state)
        callGlobal(L, "raw");
}
BENCHMARK(BM_LuaPushPreparedMat4);

} // namespace

BENCHMARK_MAIN();
