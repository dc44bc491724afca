// One touch dispatched through 1,000 fixed-priority one-by-one listeners
// whose began handlers are Lua functions (listeners created and added from
// Lua through the cc bindings), against the same 1,000 listeners with C++
// callbacks. None claims the touch, so every listener is offered it.

#include "engine/base/script/ScriptSupport.h"
#include "engine/base/events/EventDispatcher.h"
#include "engine/base/events/EventListenerTouch.h"
#include "engine/base/events/EventTouch.h"
#include "engine/base/events/Touch.h"
#include "scripting/lua-engine/LuaBasicConversions.h"
#include "scripting/lua-engine/LuaEngine.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

constexpr int kTouchListeners = 1000;

// Holds the touch and the event together because the event stores the address of the touch. An
// instance has to stay where it was built: the event in a copy would still point at the first
// instance's touch.
struct BeganTouch {
    veved2d::Touch touch;
    veved2d::EventTouch event;
    BeganTouch()
    {
        touch.setTouchInfo(0, 10.f, 10.f);
        event.setEventCode(veved2d::EventTouch::EventCode::BEGAN);
        event.getTouches().push_back(&touch);
    }
};

void BM_TouchThroughLuaHandlers(benchmark::State& state)
{
    veved2d::LuaEngine* engine = veved2d::LuaEngine::getInstance();
    veved2d::ScriptEngineRegistry::getInstance()->setScriptEngine(engine);
    lua_State* L = engine->getLuaStack()->getLuaState();
    // A dispatcher of the benchmark's own, created with new, so this function holds the reference
    // that release() gives up at the end.
    auto* dispatcher = new veved2d::EventDispatcher();
    dispatcher->setEnabled(true);
    luaconv_push_object(L, "cc.EventDispatcher", dispatcher);
    lua_setglobal(L, "benchDispatcher");
    // Resets heard on each run, since the library may run the benchmark more than once. The
    // listeners share one began function and take distinct priorities from 1 to 1000.
    const std::string script = "heard = 0\n"
                               "local function began(touch, event) heard = heard + 1 return false end\n"
                               "for i = 1, " + std::to_string(kTouchListeners) + " do\n"
                               "  local l = cc.EventListenerTouchOneByOne:create()\n"
                               "  l:registerScriptHandler(began, 40)\n"
                               "  benchDispatcher:addEventListenerWithFixedPriority(l, i)\n"
                               "end";
    if (engine->runString(script.c_str()) != 0) {
        state.SkipWithError("listeners not created from Lua");
        return;
    }
    BeganTouch t;
    // This untimed dispatch also raises heard, which the check after the loop allows for.
    dispatcher->dispatchEvent(&t.event); // sorts once
    for (auto _ : state)
        dispatcher->dispatchEvent(&t.event);

    lua_getglobal(L, "heard");
    // The timed dispatches plus the one before them must each have reached all listeners: 10
    // iterations should leave heard at 11,000. A lower count marks the run as failed instead of
    // reporting a time for less work.
    if (lua_tointeger(L, -1) != static_cast<lua_Integer>((state.iterations() + 1) * kTouchListeners))
        state.SkipWithError("not every Lua handler ran");
    lua_pop(L, 1);
    // The listeners and the dispatcher go before the script engine, because the listeners refer to
    // handlers that live in its Lua state.
    dispatcher->removeAllEventListeners();
    dispatcher->release();
    veved2d::ScriptEngineRegistry::getInstance()->removeScriptEngine();
    state.SetItemsProcessed(state.iterations() * kTouchListeners);
}
BENCHMARK(BM_TouchThroughLuaHandlers);

void BM_TouchThroughCppCallbacks(benchmark::State& state)
{
    auto* dispatcher = new veved2d::EventDispatcher();
    dispatcher->setEnabled(true);
    long heard = 0;
    for (int i = 1; i <= kTouchListeners; ++i) {
        auto* listener = veved2d::EventListenerTouchOneByOne::create();
        // Captures heard by reference, so the listeners are removed below while that local still
        // exists. Returning false leaves the touch unclaimed, as in the Lua handler.
        listener->onTouchBegan = [&heard](veved2d::Touch*, veved2d::Event*) {
            ++heard;
            return false;
        };
        dispatcher->addEventListenerWithFixedPriority(listener, i);
    }
    BeganTouch t;
    dispatcher->dispatchEvent(&t.event);
    for (auto _ : state)
        dispatcher->dispatchEvent(&t.event);

    benchmark::DoNotOptimize(heard);
    dispatcher->removeAllEventListeners();
    dispatcher->release();
    state.SetItemsProcessed(state.iterations() * kTouchListeners);
}
BENCHMARK(BM_TouchThroughCppCallbacks);

} // namespace

BENCHMARK_MAIN();
