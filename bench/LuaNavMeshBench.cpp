// The navigation and fast tile-map bindings' costs: 128 agents' Lua move
// functions called through the agents' callbacks, one frame's round,
// against a raw lua_pcall per callback with the same arguments; 10,000
// ccexp.TMXLayer:getTileGIDAt from Lua against the same reads in C++. Needs
// a GL window for the map (run under xvfb-run with LIBGL_ALWAYS_SOFTWARE=1).

#include "engine/base/Director.h"
#include "engine/base/script/ScriptSupport.h"
#include "engine/physics/navmesh/NavMeshAgent.h"
#include "engine/platform/view/GLViewImpl.h"
#include "engine/scene2d/tilemap/FastTMXLayer.h"
#include "engine/scene2d/tilemap/FastTMXTiledMap.h"
#include "scripting/lua-bindings/modules/cc/navmesh/NavMeshManual.h"
#include "scripting/lua-engine/LuaEngine.h"
#include "scripting/lua-engine/ToluaFix.h"
#include "support/TmxFixtures.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace veved2d;

namespace {

// The Lua script in Agents writes this count out as a literal 128, so the two have to change
// together; with a larger value here the loop that collects the agents would read nil entries past
// the end of the Lua table.
constexpr int kAgents = 128;
// More reads than the 64 x 64 = 4,096 tiles of the map, so both read loops wrap round to the first
// row and pass over the map nearly two and a half times.
constexpr int kReads = 10000;
constexpr int kTiles = 64;

// Gives the benchmarks one shared Lua state. The static's initialiser runs once, on the first
// call, and installs the engine as the script engine before it registers the navigation module.
lua_State* luaState()
{
    static lua_State* L = [] {
        LuaEngine* engine = LuaEngine::getInstance();
        ScriptEngineRegistry::getInstance()->setScriptEngine(engine);
        lua_State* state = engine->getLuaStack()->getLuaState();
        lua_register_navmesh_module(state);
        return state;
    }();
    return L;
}

// Runs setup code and aborts with Lua's message on failure, since the benchmarks look up the
// globals these chunks define and would have nothing to measure without them.
void runLua(lua_State* L, const char* code)
{
    if (luaL_dostring(L, code) != 0) {
        std::fprintf(stderr, "%s\n", lua_tostring(L, -1));
        std::abort();
    }
}

// 128 agents, never added to a mesh, each with a Lua move function; the
// agents' per-frame hook calls it.
struct Agents {
    // Plain pointers: the retain() in the Lua script keeps the agents alive, even after a later
    // Agents replaces the Lua global "agents" with a new table.
    std::vector<NavMeshAgent*> agents;
    Agents()
    {
        lua_State* L = luaState();
        runLua(L, "calls = 0 agents = {}\n"
                  "function onMove(agent, t) calls = calls + 1 end\n"
                  "for i = 1, 128 do local a = cc.NavMeshAgent:create({}) a:retain()\n"
                  "  a:move({x = i, y = 0, z = 0}, onMove) agents[i] = a end\n");
        lua_getglobal(L, "agents");
        // Lua arrays start at 1. Each pass pushes one agent and pops it again, so the agents table
        // is back at index -1 for the next pass.
        for (int i = 1; i <= kAgents; ++i) {
            lua_rawgeti(L, -1, i);
            // The void* is read as a Ref* before the downcast, so the compiler applies any offset
            // between the Ref base and NavMeshAgent. This relies on the userdata holding a Ref
            // pointer.
            agents.push_back(static_cast<NavMeshAgent*>(static_cast<Ref*>(tolua_tousertype(L, -1, nullptr))));
            lua_pop(L, 1);
        }
        lua_pop(L, 1);
    }
};

void BM_AgentMoveFunctions(benchmark::State& state)
{
    static Agents set;
    for (auto _ : state)
        for (NavMeshAgent* agent : set.agents)
            agent->preUpdate(1.0f / 60);
    // Counts callbacks, not rounds: 10 iterations are 1,280 items, which makes the rate comparable
    // with the raw pcall below.
    state.SetItemsProcessed(state.iterations() * kAgents);
}
BENCHMARK(BM_AgentMoveFunctions);

void BM_RawPcallPerAgent(benchmark::State& state)
{
    // A second set of 128 agents, separate from the one above. It has to be built before the
    // lookup of onMove, because its constructor runs the script that defines that function.
    static Agents set;
    lua_State* L = luaState();
    lua_getglobal(L, "onMove");
    // luaL_ref pops the function and pins it in the registry, so the loop fetches it by integer
    // key and pays for no lookup by global name.
    const int fn = luaL_ref(L, LUA_REGISTRYINDEX);
    float t = 0;
    for (auto _ : state) {
        // Advances once per round, so the 128 calls of one round receive the same time, as they
        // would in one frame.
        t += 1.0f / 60;
        for (NavMeshAgent* agent : set.agents) {
            lua_rawgeti(L, LUA_REGISTRYINDEX, fn);
            toluafixPushRefObject(L, static_cast<int>(agent->_ID), &agent->_luaID, agent, "cc.NavMeshAgent");
            lua_pushnumber(L, t);
            // Two arguments, the agent and the time, and one result; onMove returns nothing, so
            // Lua fills the result with nil and the settop below clears it.
            lua_pcall(L, 2, 1, 0);
            lua_settop(L, 0);
        }
    }
    luaL_unref(L, LUA_REGISTRYINDEX, fn);
    state.SetItemsProcessed(state.iterations() * kAgents);
}
BENCHMARK(BM_RawPcallPerAgent);

// A 64 x 64 fast map in a GL window; its layer as the Lua global "layer".
experimental::TMXLayer* fastLayer()
{
    // The outcome is kept whether it is a layer or null, so a failed window or map is not tried
    // again and both tile benchmarks skip.
    static experimental::TMXLayer* layer = []() -> experimental::TMXLayer* {
        auto* view = GLViewImpl::createWithRect("veved-navmesh-bench", Rect(0, 0, 320, 240));
        if (!view)
            return nullptr;
        Director::getInstance()->setOpenGLView(view);
        // A writable array and not a string literal, because mkdtemp replaces the six X characters
        // in place and returns a pointer into this same buffer.
        char pattern[] = "/tmp/veved-ccexp-bench-XXXXXX";
        const char* dir = ::mkdtemp(pattern);
        if (!dir || !testsupport::writeTileSheetPNG(std::string(dir) + "/tiles.png", 4, 1, 16, 16))
            return nullptr;
        std::vector<uint32_t> gids(static_cast<size_t>(kTiles) * kTiles);
        // Cycles through gids 1 to 4, the four tiles of the 64 x 16 sheet. As 64 is a multiple of
        // 4, each row starts at gid 1 and column x holds 1 + x % 4.
        for (size_t i = 0; i < gids.size(); ++i)
            gids[i] = static_cast<uint32_t>(1 + i % 4);
        const std::string text = testsupport::tmxMap(
            "orthogonal", kTiles, kTiles, 16, 16,
            testsupport::tmxTileset(1, "tiles", 16, 16, "tiles.png", 64, 16)
                + testsupport::tmxLayer("ground", kTiles, kTiles,
                                        testsupport::tmxData(gids, testsupport::TmxEncoding::Csv, kTiles)));
        auto* map = experimental::TMXTiledMap::createWithXML(text, std::string(dir) + "/");
        if (!map)
            return nullptr;
        // Keeps the map, and with it the layer returned below, alive for the rest of the run.
        map->retain();
        experimental::TMXLayer* found = map->getLayer("ground");
        lua_State* L = luaState();
        toluafixPushRefObject(L, static_cast<int>(found->_ID), &found->_luaID, found, "ccexp.TMXLayer");
        lua_setglobal(L, "layer");
        // One coordinate table is reused for all reads, so the loop doesn't pay for a new table
        // each time. For i = 5000 it reads column 5000 % 64 = 8, row 78 % 64 = 14. The 64s repeat
        // kTiles.
        runLua(L, "function reads(n) local s, c = 0, {x = 0, y = 0}\n"
                  "  for i = 0, n - 1 do c.x = i % 64 c.y = math.floor(i / 64) % 64 s = s + layer:getTileGIDAt(c) end\n"
                  "  return s end\n");
        return found;
    }();
    return layer;
}

void BM_TileGIDsFromLua(benchmark::State& state)
{
    if (!fastLayer()) {
        state.SkipWithError("no GL window or no map");
        return;
    }
    lua_State* L = luaState();
    for (auto _ : state) {
        lua_getglobal(L, "reads");
        lua_pushnumber(L, kReads);
        lua_pcall(L, 1, 1, 0);
        // The returned sum stays on the stack until the settop, and using it here keeps the value
        // observable to the compiler.
        benchmark::DoNotOptimize(lua_tonumber(L, -1));
        lua_settop(L, 0);
    }
    state.SetItemsProcessed(state.iterations() * kReads);
}
BENCHMARK(BM_TileGIDsFromLua);

void BM_TileGIDsInCpp(benchmark::State& state)
{
    experimental::TMXLayer* layer = fastLayer();
    if (!layer) {
        state.SkipWithError("no GL window or no map");
        return;
    }
    for (auto _ : state) {
        double sum = 0;
        for (int i = 0; i < kReads; ++i)
            sum += layer->getTileGIDAt(Vec2(static_cast<float>(i % kTiles), static_cast<float>(i / kTiles % kTiles)));
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kReads);
}
BENCHMARK(BM_TileGIDsInCpp);

} // namespace

BENCHMARK_MAIN();
