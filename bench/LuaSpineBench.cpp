// The skeleton-animation bindings' costs: 100 looping nodes updated with
// Lua complete and event handlers against the same nodes with C++
// listeners; an event table built and handed to a Lua handler against a
// raw lua_pcall with the table prebuilt.

#include "engine/base/script/ScriptSupport.h"
#include "scripting/lua-bindings/modules/sp/SpineManual.h"
#include "scripting/lua-engine/LuaEngine.h"
#include "scripting/lua-engine/LuaSkeletonAnimation.h"
#include "scripting/lua-engine/LuaValue.h"
#include "scripting/lua-engine/ToluaFix.h"
#include "support/SpineFiles.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <vector>

using namespace veved2d;

namespace {

// Also written as 100 in the Lua script, which creates the nodes that the constructor then
// collects by index; change both together.
constexpr int kNodes = 100;

// Prepares two equal groups of 100 nodes that loop the same animation, one reporting to a Lua
// function and the other to C++ lambdas. It also registers onEvent as a handler for the benchmark
// that builds event tables. The file paths go into Lua globals before the script runs, because its
// create calls read them.
struct SpineLuaSetup {
    spinetest::SpineFiles files;
    lua_State* L = nullptr;
    LuaEngine* engine = nullptr;
    std::vector<spine::SkeletonAnimation*> luaNodes, cppNodes;
    int handler = 0;
    // Written by the C++ listeners, so that their work has a result that can be observed.
    long cppCalls = 0;

    SpineLuaSetup()
    {
        engine = LuaEngine::getInstance();
        ScriptEngineRegistry::getInstance()->setScriptEngine(engine);
        L = engine->getLuaStack()->getLuaState();
        lua_register_sp_manual(L);
        lua_pushstring(L, files.json.c_str());
        lua_setglobal(L, "json");
        lua_pushstring(L, files.atlas.c_str());
        lua_setglobal(L, "atlas");
        // The prebuilt table has the same fields and values as the one BM_EventTableBuiltAndCalled
        // makes, so the two benchmarks differ in building the table and in the way they call, not
        // in the data.
        engine->runString("calls = 0 nodes = {}\n"
                          "function onEvent(e) calls = calls + e.loopCount end\n"
                          "for i = 1, 100 do\n"
                          "  local n = sp.SkeletonAnimation:create(json, atlas)\n"
                          "  n:retain() n:registerSpineEventHandler(onEvent, 3)\n"
                          "  n:registerSpineEventHandler(onEvent, 5) n:setAnimation(0, 'wave', true)\n"
                          "  nodes[i] = n\n"
                          "end\n"
                          "prebuilt = {type = 'event', trackIndex = 0, animation = 'wave', loopCount = 1,\n"
                          "  eventData = {name = 'step', intValue = 3, floatValue = 1.5, stringValue = 'left'}}");
        lua_getglobal(L, "nodes");
        for (int i = 1; i <= kNodes; ++i) {
            lua_rawgeti(L, -1, i);
            // The void* becomes a Ref* first, so the downcast can correct the address. The nodes
            // stay alive through the retain() in the script.
            luaNodes.push_back(static_cast<spine::SkeletonAnimation*>(
                static_cast<Ref*>(tolua_tousertype(L, -1, nullptr))));
            lua_pop(L, 1);
        }
        lua_pop(L, 1);
        for (int i = 0; i < kNodes; ++i) {
            auto* n = spine::SkeletonAnimation::createWithJsonFile(files.json, files.atlas);
            n->retain();
            // The listeners capture this, which stays valid because the one SpineLuaSetup is a
            // static inside setup().
            n->setCompleteListener([this](spine::TrackEntry* e) { cppCalls += static_cast<long>(e->getTrackTime()); });
            n->setEventListener([this](spine::TrackEntry*, spine::Event* ev) { cppCalls += ev->data.intValue; });
            n->setAnimation(0, "wave", true);
            cppNodes.push_back(n);
        }
        lua_getglobal(L, "onEvent");
        // lua_gettop gives the function's absolute index. The returned number is what callHandler
        // takes later, so the pop below doesn't lose the function.
        handler = toluafixRegisterFunction(L, lua_gettop(L));
        lua_pop(L, 1);
    }
};

// Creates the nodes on first use. Later benchmarks find the animations where earlier ones stopped.
SpineLuaSetup& setup()
{
    static SpineLuaSetup s;
    return s;
}

// A quarter second per update: an event every other update, a complete
// every fourth.
void updateAll(benchmark::State& state, const std::vector<spine::SkeletonAnimation*>& nodes)
{
    // Four updates of 0.25 make one second of animation. At two events and one complete per node,
    // that is three callbacks, or 300 for the 100 nodes.
    for (auto _ : state)
        for (spine::SkeletonAnimation* n : nodes)
            n->update(0.25f);
    // An item is one node update, whether or not it fired a callback.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(nodes.size()));
}

void BM_LoopingNodesLuaHandlers(benchmark::State& state)
{
    updateAll(state, setup().luaNodes);
}
BENCHMARK(BM_LoopingNodesLuaHandlers);

void BM_LoopingNodesCppListeners(benchmark::State& state)
{
    updateAll(state, setup().cppNodes);
    // Makes the listeners' total count as used after the timed loop.
    benchmark::DoNotOptimize(setup().cppCalls);
}
BENCHMARK(BM_LoopingNodesCppListeners);

void BM_EventTableBuiltAndCalled(benchmark::State& state)
{
    SpineLuaSetup& s = setup();
    LuaStack* stack = s.engine->getLuaStack();
    for (auto _ : state) {
        // Built from nothing on each iteration, nested event data included, because that
        // construction is part of the measured cost.
        LuaValueDict table;
        table["type"] = LuaValue::makeString("event");
        table["trackIndex"] = LuaValue::makeInt(0);
        table["animation"] = LuaValue::makeString(std::string("wave"));
        table["loopCount"] = LuaValue::makeInt(1);
        LuaValueDict data;
        data["name"] = LuaValue::makeString(std::string("step"));
        data["intValue"] = LuaValue::makeInt(3);
        data["floatValue"] = LuaValue::makeFloat(1.5f);
        data["stringValue"] = LuaValue::makeString(std::string("left"));
        table["eventData"] = LuaValue::makeDictionary(data);
        // The table has to be on the stack before callHandler, which is told to expect one
        // argument.
        stack->pushLuaValueDictionary(table);
        stack->callHandler(s.handler, 1);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EventTableBuiltAndCalled);

// The lower bound for the benchmark above: both the function and the finished table come from
// globals, and the call goes straight to Lua.
void BM_RawPcallPrebuiltTable(benchmark::State& state)
{
    lua_State* L = setup().L;
    for (auto _ : state) {
        lua_getglobal(L, "onEvent");
        lua_getglobal(L, "prebuilt");
        if (lua_pcall(L, 1, 0, 0) != 0) {
            // The message is read before the settop, which would remove the string from the stack.
            // The break is needed because SkipWithError doesn't leave the loop by itself.
            state.SkipWithError(lua_tostring(L, -1));
            lua_settop(L, 0);
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RawPcallPrebuiltTable);

} // namespace

BENCHMARK_MAIN();
