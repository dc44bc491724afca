// 1,000 script components updated per frame (ComponentLua::update, through
// the stack's callFunction) against 1,000 raw lua_pcalls of the same script
// function with the same arguments; and cc.TMXLayer:getTileGIDAt called
// from Lua against the engine call from C++ on the same layer. The layer
// needs a GL window (run under xvfb-run with LIBGL_ALWAYS_SOFTWARE=1).

#include "bench/BenchWindow.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/script/ScriptSupport.h"
#include "engine/scene2d/tilemap/TMXLayer.h"
#include "engine/scene2d/tilemap/TMXTiledMap.h"
#include "scripting/lua-engine/ComponentLua.h"
#include "scripting/lua-engine/LuaBasicConversions.h"
#include "scripting/lua-engine/LuaEngine.h"

#include "support/TmxFixtures.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Measures what the engine adds around Lua calls in both directions: C++ calling script functions
// through components, and a script calling an engine method. The cases share one engine and its
// Lua state, and leave that state's stack empty after each call. Components and the tile layer are
// built on first use and kept for the rest of the process. Only the layer cases need a window and
// skip without one.
constexpr int kComponents = 1000;

const std::string& benchDir()
{
    // mkdtemp replaces the X characters in place, so the pattern must be a writable array and not
    // a literal. On failure the result is an empty string, which benchLayer checks for; otherwise
    // it ends in a slash, so file names can be appended directly.
    static const std::string dir = [] {
        char pattern[] = "/tmp/veved-componentlua-bench-XXXXXX";
        const char* made = mkdtemp(pattern);
        return made ? std::string(made) + "/" : std::string();
    }();
    return dir;
}

veved2d::LuaEngine* benchEngine()
{
    static veved2d::LuaEngine* engine = [] {
        veved2d::LuaEngine* e = veved2d::LuaEngine::getInstance();
        veved2d::ScriptEngineRegistry::getInstance()->setScriptEngine(e);
        return e;
    }();
    return engine;
}

std::string writeScript()
{
    const std::string path = benchDir() + "counter.lua";
    // The stream is a temporary that closes at the end of this statement, so the script is
    // complete on disk before the path is returned.
    std::ofstream(path) << "local t = {n = 0}\n"
                           "function t.update(c, dt) t.n = t.n + dt end\n"
                           "return t\n";
    return path;
}

std::vector<veved2d::ComponentLua*>& components()
{
    static std::vector<veved2d::ComponentLua*> made = [] {
        // The script engine has to be registered before the first component loads its script.
        benchEngine();
        const std::string path = writeScript();
        std::vector<veved2d::ComponentLua*> v;
        for (int i = 0; i < kComponents; ++i) {
            auto* c = veved2d::ComponentLua::create(path);
            // The list holds raw pointers, so this reference is what keeps the components alive
            // between cases.
            c->retain();
            v.push_back(c);
        }
        return v;
    }();
    return made;
}

void BM_ComponentLuaUpdates(benchmark::State& state)
{
    auto& all = components();
    for (auto _ : state) {
        for (veved2d::ComponentLua* c : all)
            c->update(1.0f / 60);
    }
    // Calls per iteration, not a running total: divide the reported time by 1,000 for the cost of
    // one call.
    state.counters["calls"] = kComponents;
}
BENCHMARK(BM_ComponentLuaUpdates);

void BM_RawPcallUpdates(benchmark::State& state)
{
    auto& all = components();
    lua_State* L = benchEngine()->getLuaStack()->getLuaState();
    // The first component's script function, kept as a global.
    all[0]->getScriptObject();
    // getScriptObject has left the script's table on top of the stack, and its update field is
    // read from there.
    lua_getfield(L, -1, "update");
    lua_setglobal(L, "benchUpdate");
    lua_settop(L, 0);
    for (auto _ : state) {
        // All 1,000 calls run the first component's function, so they add to that one script
        // table; only the component passed as argument changes.
        for (veved2d::ComponentLua* c : all) {
            lua_getglobal(L, "benchUpdate");
            luaconv_push_object<veved2d::ComponentLua>(L, "cc.ComponentLua", c);
            lua_pushnumber(L, 1.0 / 60);
            // Two arguments, one result, no message handler. The settop that follows drops the
            // result, or the error value, so the stack does not grow.
            lua_pcall(L, 2, 1, 0);
            lua_settop(L, 0);
        }
    }
    state.counters["calls"] = kComponents;
}
BENCHMARK(BM_RawPcallUpdates);

veved2d::TMXLayer* benchLayer()
{
    static veved2d::TMXLayer* layer = []() -> veved2d::TMXLayer* {
        if (!benchsupport::directorOnWindow("veved-componentlua-bench", 320, 240) || benchDir().empty())
            return nullptr;
        benchEngine();
        testsupport::writeTileSheetPNG(benchDir() + "sheet.png", 2, 2, 8, 8);
        std::vector<uint32_t> gids(64 * 64);
        // Tile ids cycle through 1 to 4, the four tiles of the 2 x 2 sheet; 0 would mean an empty
        // cell. The cell at column 5, row 7 is entry 7 * 64 + 5 = 453 and holds 1 + 453 % 4 = 2.
        for (size_t i = 0; i < gids.size(); ++i)
            gids[i] = static_cast<uint32_t>(1 + i % 4);
        const std::string text = testsupport::tmxMap(
            "orthogonal", 64, 64, 8, 8,
            testsupport::tmxTileset(1, "sheet", 8, 8, "sheet.png", 16, 16)
                + testsupport::tmxLayer("ground", 64, 64, testsupport::tmxData(gids, testsupport::TmxEncoding::Csv, 64)));
        auto* map = veved2d::TMXTiledMap::createWithXML(text, benchDir());
        if (!map)
            return nullptr;
        // The map is in no scene, so this reference keeps it, and with it the returned layer,
        // alive.
        map->retain();
        return map->getLayer("ground");
    }();
    return layer;
}

void BM_GetTileGIDAtFromLua(benchmark::State& state)
{
    veved2d::TMXLayer* layer = benchLayer();
    if (!layer) {
        state.SkipWithError("no GL window or no map");
        return;
    }
    lua_State* L = benchEngine()->getLuaStack()->getLuaState();
    luaconv_push_object<veved2d::TMXLayer>(L, "cc.TMXLayer", layer);
    lua_setglobal(L, "benchLayer");
    // The chunk runs once and returns a closure holding the layer and the point as upvalues. The
    // timed calls therefore neither look up the layer global nor build a new table for the point.
    luaL_loadstring(L, "local l, p = benchLayer, {x = 5, y = 7} return function() return l:getTileGIDAt(p) end");
    lua_pcall(L, 0, 1, 0);
    lua_setglobal(L, "benchGid");
    for (auto _ : state) {
        // The figure includes this global lookup and the protected call, besides the method call
        // made inside the closure.
        lua_getglobal(L, "benchGid");
        lua_pcall(L, 0, 1, 0);
        benchmark::DoNotOptimize(lua_tonumber(L, -1));
        lua_settop(L, 0);
    }
}
BENCHMARK(BM_GetTileGIDAtFromLua);

void BM_GetTileGIDAtFromCpp(benchmark::State& state)
{
    veved2d::TMXLayer* layer = benchLayer();
    if (!layer) {
        state.SkipWithError("no GL window or no map");
        return;
    }
    // The same tile as in the Lua case, also created once outside the loop.
    const veved2d::Vec2 p(5, 7);
    for (auto _ : state)
        benchmark::DoNotOptimize(layer->getTileGIDAt(p));
}
BENCHMARK(BM_GetTileGIDAtFromCpp);

} // namespace

BENCHMARK_MAIN();
