// The armature bindings' costs: a movement event delivered to its Lua
// handler through the event wrapper against a raw lua_pcall of the same
// function with the same three arguments; 100 armatures played from a Lua
// loop (getAnimation():play) against the same calls in C++.
// Needs a GL window (run under xvfb-run with LIBGL_ALWAYS_SOFTWARE=1).

#include "bench/BenchWindow.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/base/script/ScriptSupport.h"
#include "engine/editor-support/studio/armature/Armature.h"
#include "engine/editor-support/studio/armature/ArmatureAnimation.h"
#include "engine/editor-support/studio/armature/ArmatureDataManager.h"
#include "scripting/lua-bindings/modules/ccs/StudioModuleManual.h"
#include "scripting/lua-engine/LuaEngine.h"
#include "support/ExportJsonWriter.h"
#include "support/TempDir.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>
#include <tolua++.h>

#include <string>
#include <vector>

using namespace veved2d;

namespace {

constexpr int kArmatures = 100;

// Prepares an empty armature that carries the Lua handler, and two separate sets of 100 "hero"
// armatures, one played by the script and one by C++. The temporary directory is a member, so the
// exported file stays in place as long as the setup does.
struct ArmatureLuaSetup {
    testsupport::TempDir dir;
    lua_State* L = nullptr;
    vevedstudio::Armature* armature = nullptr;
    std::vector<vevedstudio::Armature*> armatures;

    ArmatureLuaSetup()
    {
        LuaEngine* engine = LuaEngine::getInstance();
        ScriptEngineRegistry::getInstance()->setScriptEngine(engine);
        L = engine->getLuaStack()->getLuaState();
        lua_register_vevedstudio_module(L);
        exportjson::Shape shape;
        shape.bones = 8;
        const std::string path = dir.write("hero.ExportJson", exportjson::write(shape));
        // Both the script and the C++ loop create armatures by the name "hero", so the data has to
        // be loaded before either runs.
        vevedstudio::ArmatureDataManager::getInstance()->addArmatureFileInfo(path);
        // The handler adds its numeric argument, so the call uses what it is passed. The two
        // literal 100s must match kArmatures: the Lua benchmark reports its item count from that
        // constant, and the C++ set is sized by it.
        engine->runString("calls = 0 arms = {}\n"
                          "function onMovement(a, t, id) calls = calls + t end\n"
                          "arm = ccs.Armature:create() arm:retain()\n"
                          "arm:getAnimation():setMovementEventCallFunc(onMovement)\n"
                          "for i = 1, 100 do arms[i] = ccs.Armature:create('hero') arms[i]:retain() end\n"
                          "function playAll() for i = 1, 100 do arms[i]:getAnimation():play('move0') end end");
        lua_getglobal(L, "arm");
        // Fetches the native object behind the Lua global, so the events sent from C++ reach the
        // handler set in the script. It stays null if no such object comes back, and the event
        // benchmarks skip then.
        armature = static_cast<vevedstudio::Armature*>(static_cast<Ref*>(tolua_tousertype(L, -1, nullptr)));
        lua_pop(L, 1);
        for (int i = 0; i < kArmatures; ++i) {
            auto* made = vevedstudio::Armature::create("hero");
            // The vector stores bare pointers; this reference keeps the armatures alive once the
            // pool is cleared.
            made->retain();
            armatures.push_back(made);
        }
    }
};

// The outcome is fixed by the first call. Without a window the pointer is null from then on, and
// callers must check it; otherwise the setup is kept until the process ends.
ArmatureLuaSetup* setup()
{
    static ArmatureLuaSetup* made = benchsupport::directorOnWindow("veved-bench", 320, 240)
                                        ? new ArmatureLuaSetup()
                                        : nullptr;
    return made;
}

void BM_MovementEventThroughWrapper(benchmark::State& state)
{
    ArmatureLuaSetup* s = setup();
    if (!s || !s->armature) {
        state.SkipWithError("no GL window or no armature");
        return;
    }
    // An empty armature: its update only delivers the queued event.
    vevedstudio::ArmatureAnimation* animation = s->armature->getAnimation();
    // Counts iterations so that the pool is cleared on every 256th only, at n = 256, 512 and so
    // on. That bounds the references waiting there while spreading the cost of clearing.
    long n = 0;
    for (auto _ : state) {
        // This only queues the event; the handler runs inside the update that follows. Pairing the
        // two keeps a single event pending, and the zero time step advances nothing.
        animation->movementEvent(s->armature, vevedstudio::LOOP_COMPLETE, "move0");
        animation->update(0);
        // the delivery keeps the armature in the pool for the callback's life
        if ((++n & 255) == 0)
            AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MovementEventThroughWrapper);

void BM_MovementEventRawPcall(benchmark::State& state)
{
    ArmatureLuaSetup* s = setup();
    if (!s || !s->armature) {
        state.SkipWithError("no GL window or no armature");
        return;
    }
    lua_State* L = s->L;
    for (auto _ : state) {
        // The function goes first and then its arguments in order, as lua_pcall expects. The
        // armature is fetched as an existing global, so this baseline does not pay for wrapping a
        // native object.
        lua_getglobal(L, "onMovement");
        lua_getglobal(L, "arm");
        lua_pushinteger(L, vevedstudio::LOOP_COMPLETE);
        lua_pushstring(L, "move0");
        // No results are requested, so a successful call leaves the stack as it was and needs no
        // clean-up.
        if (lua_pcall(L, 3, 0, 0) != 0) {
            // The message is owned by Lua, so it is read before the stack is cleared; once popped
            // it could be collected.
            state.SkipWithError(lua_tostring(L, -1));
            lua_settop(L, 0);
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MovementEventRawPcall);

void BM_PlayFromLua(benchmark::State& state)
{
    ArmatureLuaSetup* s = setup();
    if (!s) {
        state.SkipWithError("no GL window");
        return;
    }
    lua_State* L = s->L;
    for (auto _ : state) {
        // One protected call plays all 100 armatures, so the entry into Lua is shared and the
        // per-item figure is mostly the two bound calls, getAnimation and play.
        lua_getglobal(L, "playAll");
        if (lua_pcall(L, 0, 0, 0) != 0) {
            state.SkipWithError(lua_tostring(L, -1));
            lua_settop(L, 0);
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kArmatures);
}
BENCHMARK(BM_PlayFromLua);

void BM_PlayFromCpp(benchmark::State& state)
{
    ArmatureLuaSetup* s = setup();
    if (!s) {
        state.SkipWithError("no GL window");
        return;
    }
    for (auto _ : state) {
        for (vevedstudio::Armature* armature : s->armatures)
            armature->getAnimation()->play("move0");
        // The loop yields no value to consume, so the barrier makes the compiler treat the writes
        // to memory as needed.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kArmatures);
}
BENCHMARK(BM_PlayFromCpp);

} // namespace

BENCHMARK_MAIN();
