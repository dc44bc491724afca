// The studio timeline from Lua against the same calls from C++: a 50-node
// timeline moved 1,000 frames by gotoFrameAndPause; an alpha frame's
// setAlpha/getAlpha rows against raw lua_CFunctions doing the same engine
// work; and a last-frame function called through the shared handler
// holder against a raw lua_pcall of it.

#include "engine/base/script/ScriptSupport.h"
#include "engine/editor-support/studio/timeline/ActionTimeline.h"
#include "engine/editor-support/studio/timeline/Frame.h"
#include "engine/editor-support/studio/timeline/Timeline.h"
#include "engine/scene2d/nodes/Node.h"
#include "scripting/lua-bindings/binder/BinderHandler.h"
#include "scripting/lua-engine/LuaBasicConversions.h"
#include "scripting/lua-engine/LuaEngine.h"
#include "scripting/lua-engine/ToluaFix.h"

#include "LuaLoop.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>
#include <tolua++.h>

#include <functional>

namespace {

namespace tl = vevedstudio::timeline;

constexpr int kNodes = 50;
constexpr int kFrames = 1000;
constexpr int kCalls = 1000;

tl::AlphaFrame* alphaOf(lua_State* L)
{
    // The userdata pointer is read back as a Ref* before the downcast to AlphaFrame. A static_cast
    // from void* adjusts no address, so going straight to the frame type would be right only if
    // the two types shared one.
    void* p = lua_isuserdata(L, 1) ? tolua_tousertype(L, 1, nullptr) : nullptr;
    return p ? static_cast<tl::AlphaFrame*>(static_cast<veved2d::Ref*>(p)) : nullptr;
}

int rawSetAlpha(lua_State* L)
{
    tl::AlphaFrame* frame = alphaOf(L);
    uint16_t alpha = 0;
    // Takes exactly the frame and one value, the stack of a call such as rawSetAlpha(alpha, i).
    // luaL_error leaves by a Lua error and does not come back, so frame is non-null below.
    if (!frame || lua_gettop(L) != 2 || !luaconv_to_uint16(L, 2, &alpha))
        return luaL_error(L, "rawSetAlpha");
    // The loop counter runs past 255, and the cast keeps its low eight bits: 256 becomes 0 and
    // 1000 becomes 232.
    frame->setAlpha(static_cast<uint8_t>(alpha));
    // Dropping the value leaves the frame on top of the stack, so the function returns its own
    // first argument.
    lua_settop(L, 1);
    return 1;
}

int rawGetAlpha(lua_State* L)
{
    tl::AlphaFrame* frame = alphaOf(L);
    if (!frame)
        return luaL_error(L, "rawGetAlpha");
    lua_pushnumber(L, frame->getAlpha());
    return 1;
}

// State shared by the benchmarks of this program, built once by setup(). There is no destructor,
// so the references retained here last until the process ends.
struct Setup {
    lua_State* L = nullptr;
    veved2d::Node* root = nullptr;
    tl::ActionTimeline* timeline = nullptr;
    // Id of onLast in the tolua function table. BM_LastFrameThroughHolder hands it to a holder and
    // stores a new id here, so the field must be read afresh through setup() and not cached.
    int handler = 0;

    Setup()
    {
        veved2d::LuaEngine* engine = veved2d::LuaEngine::getInstance();
        veved2d::ScriptEngineRegistry::getInstance()->setScriptEngine(engine);
        L = engine->getLuaStack()->getLuaState();
        veved2d::lua_register_all_modules(L);
        root = veved2d::Node::create();
        root->retain();
        timeline = tl::ActionTimeline::create();
        timeline->retain();
        // The duration equals the index of the last key frame, so seeks to i % 60, which span 0 to
        // 59, stay inside the keyed range.
        timeline->setDuration(60);
        for (int i = 0; i < kNodes; ++i) {
            veved2d::Node* node = veved2d::Node::create();
            root->addChild(node);
            auto* track = tl::Timeline::create();
            for (int f : {0, 30, 60}) {
                auto* frame = tl::PositionFrame::create();
                frame->setFrameIndex(static_cast<unsigned>(f));
                // The x value is shifted by the node's index so that tracks differ: node 7 is
                // keyed at (7, 0), (37, 30) and (67, 60).
                frame->setPosition(veved2d::Vec2(static_cast<float>(f + i), static_cast<float>(f)));
                track->addFrame(frame);
            }
            track->setNode(node);
            timeline->addTimeline(track);
        }
        timeline->startWithTarget(root);
        // The push leaves the timeline on the Lua stack and lua_setglobal pops it into the name
        // that studioLoop looks up when it runs.
        luaconv_push_object(L, "ccs.ActionTimeline", timeline);
        lua_setglobal(L, "timeline");
        lua_register(L, "rawSetAlpha", rawSetAlpha);
        lua_register(L, "rawGetAlpha", rawGetAlpha);
        // The work is chosen once, outside the for loops, so the string comparison is not repeated
        // per call. A name other than 'seek' or 'rows' reaches the raw functions. The alpha frame
        // is retained because later benchmark runs go on using it.
        engine->runString("alpha = ccs.AlphaFrame:create() alpha:retain()\n"
                          "calls = 0 function onLast() calls = calls + 1 end\n"
                          "function studioLoop(what, n)\n"
                          "  if what == 'seek' then\n"
                          "    for i = 1, n do timeline:gotoFrameAndPause(i % 60) end\n"
                          "  elseif what == 'rows' then\n"
                          "    for i = 1, n do alpha:setAlpha(i) alpha:getAlpha() end\n"
                          "  else\n"
                          "    for i = 1, n do rawSetAlpha(alpha, i) rawGetAlpha(alpha) end\n"
                          "  end\n"
                          "end");
        lua_getglobal(L, "onLast");
        // The function is registered by its stack index, here the top slot that lua_getglobal has
        // just filled. The stack is emptied afterwards so the benchmarks start level.
        handler = toluafixRegisterFunction(L, lua_gettop(L));
        lua_settop(L, 0);
    }
};

Setup& setup()
{
    // Built on the first call, in whichever benchmark runs first. The benchmarks call setup()
    // ahead of their timed loops, which keeps the construction out of the measurements.
    static Setup s;
    return s;
}

void BM_LuaGotoFrameAndPause50Nodes(benchmark::State& state)
{
    benchsupport::runLuaLoop(state, setup().L, "studioLoop", "seek", kFrames);
}
BENCHMARK(BM_LuaGotoFrameAndPause50Nodes);

void BM_CppGotoFrameAndPause50Nodes(benchmark::State& state)
{
    tl::ActionTimeline* timeline = setup().timeline;
    for (auto _ : state) {
        // Counts from 1 to 1,000 like the Lua loop, so both visit the same frames: 1 to 59, then
        // 0, and so on, ending at 1000 % 60 = 40.
        for (int i = 1; i <= kFrames; ++i)
            timeline->gotoFrameAndPause(i % 60);
        benchmark::DoNotOptimize(timeline);
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(BM_CppGotoFrameAndPause50Nodes);

void BM_AlphaRows(benchmark::State& state)
{
    benchsupport::runLuaLoop(state, setup().L, "studioLoop", "rows", kCalls);
}
BENCHMARK(BM_AlphaRows);

void BM_AlphaRawCFunctions(benchmark::State& state)
{
    // "raw" matches neither named branch of studioLoop and so takes the final else.
    benchsupport::runLuaLoop(state, setup().L, "studioLoop", "raw", kCalls);
}
BENCHMARK(BM_AlphaRawCFunctions);

void BM_LastFrameThroughHolder(benchmark::State& state)
{
    veved2d::binder::HandlerRef holder = veved2d::binder::shareHandler(setup().handler);
    std::function<void()> callback = [holder] { holder->call(); };
    // the holder releases the id with the callback; keep it for the next case
    lua_State* L = setup().L;
    // The library may call this function several times while it settles on an iteration count.
    // Each call uses up one id, so a new one is registered for the same Lua function; otherwise
    // the next call would wrap an id already released.
    lua_getglobal(L, "onLast");
    setup().handler = toluafixRegisterFunction(L, lua_gettop(L));
    lua_settop(L, 0);
    for (auto _ : state)
        for (int i = 0; i < kCalls; ++i)
            callback();
    state.SetItemsProcessed(state.iterations() * kCalls);
}
BENCHMARK(BM_LastFrameThroughHolder);

void BM_LastFrameRawPcall(benchmark::State& state)
{
    lua_State* L = setup().L;
    for (auto _ : state)
        for (int i = 0; i < kCalls; ++i) {
            // lua_pcall pops the function it runs, so it is fetched again for each call. A failed
            // call leaves one error message, and popping it keeps the stack from growing.
            lua_getglobal(L, "onLast");
            if (lua_pcall(L, 0, 0, 0) != 0)
                lua_pop(L, 1);
        }
    state.SetItemsProcessed(state.iterations() * kCalls);
}
BENCHMARK(BM_LastFrameRawPcall);

} // namespace

BENCHMARK_MAIN();
