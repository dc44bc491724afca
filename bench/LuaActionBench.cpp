// Actions made from Lua against the same actions made in C++: 10,000
// call-func actions firing in one frame (a Lua function each against a C++
// callback doing the same counting), and building 1,000 three-action
// sequences (cc.Sequence:create from Lua against Sequence::create).

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Director.h"
#include "engine/base/script/ScriptSupport.h"
#include "engine/base/Scheduler.h"
#include "engine/scene2d/nodes/Node.h"
#include "engine/scene2d/actions/ActionManager.h"
#include "engine/scene2d/actions/CompositeActions.h"
#include "engine/scene2d/actions/InstantActions.h"
#include "engine/scene2d/actions/IntervalActions.h"
#include "scripting/lua-engine/LuaEngine.h"
#include "scripting/lua-engine/LuaStack.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>
#include <tolua++.h>

namespace {

constexpr int kCallFuncs = 10000;
constexpr int kSequences = 1000;

// Holds the one node that both the Lua and the C++ call-func benchmarks run their actions on,
// together with the Lua functions that do the work.
struct ActionBenchHost {
    ActionBenchHost()
    {
        engine = veved2d::LuaEngine::getInstance();
        veved2d::ScriptEngineRegistry::getInstance()->setScriptEngine(engine);
        L = engine->getLuaStack()->getLuaState();
        director = veved2d::Director::getInstance();
        node = veved2d::Node::create();
        node->retain();
        // The node is in no scene, so it is entered by hand. Actions started on a node that is not
        // running are held paused and would never fire.
        node->onEnter();
        engine->getLuaStack()->pushRefObject(node, "cc.Node");
        lua_setglobal(L, "node");
        // bump does the same counting as the C++ lambda. buildSequences keeps only the last
        // sequence and returns it, so the caller has a result to consume.
        luaL_dostring(L, "count = 0\n"
                         "function bump() count = count + 1 end\n"
                         "function addCallFuncs(n) for i = 1, n do node:runAction(cc.CallFunc:create(bump)) end end\n"
                         "function buildSequences(n)\n"
                         "  local s\n"
                         "  for i = 1, n do\n"
                         "    s = cc.Sequence:create(cc.DelayTime:create(0.1), cc.MoveBy:create(0.1, {x = 1, y = 0}),\n"
                         "                           cc.Hide:create())\n"
                         "  end\n"
                         "  return s\n"
                         "end");
        // Clears anything the chunk left behind, so the benchmarks start from an empty stack.
        lua_settop(L, 0);
    }

    // Steps the scheduler directly instead of running the director's main loop, which keeps
    // drawing out of the measured frame.
    void frame() { director->getScheduler()->update(0.016f); }
    static void drain() { veved2d::AutoreleasePoolStack::getInstance()->getCurrentPool()->clear(); }

    veved2d::LuaEngine* engine;
    lua_State* L;
    veved2d::Director* director;
    veved2d::Node* node;
};

ActionBenchHost& host()
{
    static ActionBenchHost h;
    return h;
}

void BM_LuaCallFuncsFireInOneFrame(benchmark::State& state)
{
    ActionBenchHost& h = host();
    for (auto _ : state) {
        // Creating the 10,000 actions is not timed; only the first frame, in which they fire, is.
        state.PauseTiming();
        lua_getglobal(h.L, "addCallFuncs");
        lua_pushnumber(h.L, kCallFuncs);
        lua_pcall(h.L, 1, 0, 0);
        state.ResumeTiming();
        h.frame();
        state.PauseTiming();
        h.frame(); // the manager drops the finished actions
        // Comes after the second frame, when the manager has let go, so the pool holds the
        // remaining native references and the actions are destroyed while the clock is stopped.
        ActionBenchHost::drain();
        state.ResumeTiming();
    }
    // The Lua count is never reset, so it adds up over iterations and repeated runs. It is read
    // only to use the result, not to check it.
    lua_getglobal(h.L, "count");
    benchmark::DoNotOptimize(lua_tonumber(h.L, -1));
    lua_settop(h.L, 0);
    state.SetItemsProcessed(state.iterations() * kCallFuncs);
}
BENCHMARK(BM_LuaCallFuncsFireInOneFrame)->Unit(benchmark::kMillisecond);

void BM_CppCallFuncsFireInOneFrame(benchmark::State& state)
{
    ActionBenchHost& h = host();
    // The callbacks refer to this local, so it must outlive them. The second frame and the drain
    // inside each iteration see to that.
    long count = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < kCallFuncs; ++i)
            h.node->runAction(veved2d::CallFunc::create([&count] { ++count; }));
        state.ResumeTiming();
        h.frame();
        state.PauseTiming();
        h.frame();
        ActionBenchHost::drain();
        state.ResumeTiming();
    }
    benchmark::DoNotOptimize(count);
    state.SetItemsProcessed(state.iterations() * kCallFuncs);
}
BENCHMARK(BM_CppCallFuncsFireInOneFrame)->Unit(benchmark::kMillisecond);

void BM_LuaBuildSequences(benchmark::State& state)
{
    ActionBenchHost& h = host();
    for (auto _ : state) {
        // One call into Lua builds all 1,000 sequences, so the cost of entering the script is
        // spread thinly. The drain is inside the timing here and in the C++ case, so both include
        // releasing the pooled objects.
        lua_getglobal(h.L, "buildSequences");
        lua_pushnumber(h.L, kSequences);
        lua_pcall(h.L, 1, 1, 0);
        benchmark::DoNotOptimize(lua_touserdata(h.L, -1));
        lua_settop(h.L, 0);
        ActionBenchHost::drain();
    }
    // An item is a whole three-action sequence, not a single action.
    state.SetItemsProcessed(state.iterations() * kSequences);
}
BENCHMARK(BM_LuaBuildSequences)->Unit(benchmark::kMillisecond);

void BM_CppBuildSequences(benchmark::State& state)
{
    for (auto _ : state) {
        // Only the last sequence is remembered; all of them belong to the pool. The pointer has to
        // be consumed before the drain, which may destroy what it points to.
        veved2d::Sequence* s = nullptr;
        // The trailing nullptr ends the variable argument list; without it create would read past
        // the last action.
        for (int i = 0; i < kSequences; ++i)
            s = veved2d::Sequence::create(veved2d::DelayTime::create(0.1f),
                                          veved2d::MoveBy::create(0.1f, veved2d::Vec2(1, 0)),
                                          veved2d::Hide::create(), nullptr);
        benchmark::DoNotOptimize(s);
        ActionBenchHost::drain();
    }
    state.SetItemsProcessed(state.iterations() * kSequences);
}
BENCHMARK(BM_CppBuildSequences)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
