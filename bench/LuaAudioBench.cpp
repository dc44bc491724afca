// ccexp.AudioEngine from Lua against the same audio-engine calls from C++:
// a play2d of a cached 0.2 s Ogg followed by its stop (the voice's whole
// life without mixing), and a per-voice getter (getVolume) of a live voice.

#include "engine/audio/AudioEngine.h"
#include "engine/base/Director.h"
#include "engine/base/Scheduler.h"
#include "engine/base/script/ScriptSupport.h"
#include "scripting/lua-engine/LuaEngine.h"
#include "tests/engine/audio/AudioFixtures.h"
#include "tests/support/TempDir.h"

#include "LuaLoop.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <chrono>
#include <string>
#include <thread>

using veved2d::experimental::AudioEngine;

namespace {

// Calls per iteration on both sides. Batching them lets one entry into Lua serve 100 engine calls.
constexpr int kCalls = 100;

// The order of the members matters: path is built from dir, so dir has to be declared, and thus
// initialised, first.
struct AudioLuaSetup {
    testsupport::TempDir dir;
    std::string path = dir / "short.ogg";
    lua_State* L = nullptr;
    int liveId = -1;

    AudioLuaSetup()
    {
        audiotest::Tone tone;
        // 8,820 frames last 0.2 s at 44,100 frames a second.
        tone.frames = 8820;
        audiotest::writeOgg(path, tone);
        veved2d::Director* director = veved2d::Director::getInstance();
        veved2d::LuaEngine* engine = veved2d::LuaEngine::getInstance();
        veved2d::ScriptEngineRegistry::getInstance()->setScriptEngine(engine);
        L = engine->getLuaStack()->getLuaState();
        veved2d::lua_register_all_modules(L);
        // Decode once: every later play2d finds the cache loaded.
        bool loaded = false;
        AudioEngine::preload(path, [&](bool ok) { loaded = ok; });
        // Preloading finishes in the background, so the scheduler is stepped to let the completion
        // callback arrive. The sleep gives the loader time, and the limit of 2,000 rounds, at
        // least two seconds, stops a missing callback from hanging the setup.
        for (int i = 0; i < 2000 && !loaded; ++i) {
            director->getScheduler()->update(1.0f / 60.0f);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Played as a loop, because a 0.2 s sound would otherwise end and leave the volume
        // benchmarks without a live voice.
        liveId = AudioEngine::play2d(path, true);
        lua_pushstring(L, path.c_str());
        lua_setglobal(L, "benchPath");
        lua_pushinteger(L, liveId);
        lua_setglobal(L, "liveId");
        // The branch is chosen once per call, outside the inner loops. Anything other than 'play'
        // takes the volume branch. Keeping the engine in a local spares the loops a global and a
        // table lookup on each pass.
        engine->runString("local E = ccexp.AudioEngine\n"
                          "function audioLoop(what, n)\n"
                          "  if what == 'play' then\n"
                          "    for i = 1, n do E:stop(E:play2d(benchPath)) end\n"
                          "  else\n"
                          "    for i = 1, n do E:getVolume(liveId) end\n"
                          "  end\n"
                          "end");
    }
};

AudioLuaSetup& setup()
{
    static AudioLuaSetup s;
    return s;
}

void BM_LuaPlay2dStop(benchmark::State& state)
{
    benchsupport::runLuaLoop(state, setup().L, "audioLoop", "play", kCalls);
}
BENCHMARK(BM_LuaPlay2dStop);

// Each voice is stopped before the next one starts, so voices do not pile up however many
// iterations run.
void BM_CppPlay2dStop(benchmark::State& state)
{
    const std::string& path = setup().path;
    for (auto _ : state)
        for (int i = 0; i < kCalls; ++i)
            AudioEngine::stop(AudioEngine::play2d(path));
    state.SetItemsProcessed(state.iterations() * kCalls);
}
BENCHMARK(BM_CppPlay2dStop);

void BM_LuaGetVolume(benchmark::State& state)
{
    // Any word but "play" would select the getter loop; "volume" is simply a readable choice.
    benchsupport::runLuaLoop(state, setup().L, "audioLoop", "volume", kCalls);
}
BENCHMARK(BM_LuaGetVolume);

void BM_CppGetVolume(benchmark::State& state)
{
    // The id is the one also given to Lua as a global, so both sides query the same voice.
    const int id = setup().liveId;
    for (auto _ : state)
        for (int i = 0; i < kCalls; ++i)
            benchmark::DoNotOptimize(AudioEngine::getVolume(id));
    state.SetItemsProcessed(state.iterations() * kCalls);
}
BENCHMARK(BM_CppGetVolume);

} // namespace
BENCHMARK_MAIN();
