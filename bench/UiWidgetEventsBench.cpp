// In a running scene on a window: one tap (a began and an ended touch
// through the view and the director's dispatcher) on a widget whose touch and click handlers are Lua functions,
// against the same tap with C++ callbacks; and three widget rows called
// from a Lua loop (Widget:setEnabled, Widget:getWorldPosition,
// Text:setString) against plain lua_CFunctions making the same engine calls.

#include "engine/base/script/ScriptSupport.h"
#include "engine/scene2d/nodes/Scene.h"
#include "engine/ui/text/Text.h"
#include "engine/ui/widget/Widget.h"
#include "scripting/lua-bindings/modules/ccui/UiManual.h"
#include "scripting/lua-engine/LuaBasicConversions.h"
#include "scripting/lua-engine/LuaEngine.h"

#include "bench/BenchWindow.h"
#include "bench/LuaLoop.h"
#include "support/Finger.h"

#include <benchmark/benchmark.h>
#include <tolua++.h>

#include <string>

namespace {

using veved2d::Vec2;
using veved2d::ui::Text;
using veved2d::ui::Widget;

// Count handed to runLuaLoop together with rowLoop, whose Lua for loop repeats one call that many
// times, so the cost of entering Lua is spread over many row calls.
constexpr int kRowCalls = 1000;
// Half of the 480 x 320 window in each direction; the taps are sent to this same point, so they
// land on the widget.
const Vec2 kWidgetCentre(240, 160);

// A running scene on a window of its own and the Lua engine with the ccui
// module, made once.
struct UiBenchWorld {
    // Stays null when no window could be made, and then scene and L stay null too. The benchmarks
    // test this pointer before they touch the rest.
    veved2d::Director* director = nullptr;
    veved2d::Scene* scene = nullptr;
    testsupport::Finger finger;
    lua_State* L = nullptr;
    UiBenchWorld()
    {
        director = benchsupport::directorOnWindow("ui-events-bench", 480, 320);
        if (!director)
            return;
        scene = veved2d::Scene::create();
        director->runWithScene(scene);
        // One turn of the main loop comes before any widget is placed or any touch is sent.
        director->mainLoop();
        veved2d::LuaEngine* engine = veved2d::LuaEngine::getInstance();
        // The engine is registered before its state is fetched and the ccui functions are added to
        // it.
        veved2d::ScriptEngineRegistry::getInstance()->setScriptEngine(engine);
        L = engine->getLuaStack()->getLuaState();
        veved2d::lua_register_ccui_manual(L);
    }
};

UiBenchWorld& uiWorld()
{
    // Built on the first call and not deleted, so no destructor runs for it at process exit. Later
    // calls return the same world, even one whose director is null.
    static UiBenchWorld* world = new UiBenchWorld();
    return *world;
}

// A 100 x 100 touch-enabled widget at the scene's centre.
Widget* placeWidget()
{
    Widget* w = Widget::create();
    w->setContentSize(veved2d::Size(100, 100));
    w->setPosition(kWidgetCentre);
    w->setTouchEnabled(true);
    // Needs a world with a window, since scene is null otherwise. A caller done with the widget
    // takes it out again with removeFromParent.
    uiWorld().scene->addChild(w);
    return w;
}

// One iteration sends a began and an ended touch at the same point, so one iteration is one tap
// and counts as one item.
void tapRepeatedly(benchmark::State& state)
{
    UiBenchWorld& world = uiWorld();
    veved2d::GLView* view = world.director->getOpenGLView();
    using Phase = testsupport::Finger::Phase;
    for (auto _ : state) {
        world.finger.send(view, world.director, Phase::Begin, kWidgetCentre);
        world.finger.send(view, world.director, Phase::End, kWidgetCentre);
    }
    state.SetItemsProcessed(state.iterations());
}

// The script resets heard to 0 each time, because the benchmark library may run this function
// several times with different iteration counts. The tap loop starts only once the handlers are
// registered.
void BM_TapLuaTouchAndClickHandlers(benchmark::State& state)
{
    UiBenchWorld& world = uiWorld();
    if (!world.director) {
        state.SkipWithError("no window");
        return;
    }
    Widget* w = placeWidget();
    luaconv_push_object(world.L, "cc.Ref", w);
    lua_setglobal(world.L, "benchWidget");
    if (veved2d::LuaEngine::getInstance()->runString(
            "heard = 0\n"
            "benchWidget:addTouchEventListener(function(sender, phase) heard = heard + 1 end)\n"
            "benchWidget:addClickEventListener(function(sender) heard = heard + 1 end)")
        != 0) {
        state.SkipWithError("handlers not registered from Lua");
        return;
    }
    tapRepeatedly(state);
    lua_getglobal(world.L, "heard");
    // Each tap should be heard three times: the touch handler for began and for ended, and the
    // click handler once. So 1000 iterations must leave heard at 3000; any other number marks the
    // run as failed instead of reporting a time for taps that missed.
    if (lua_tointeger(world.L, -1) != static_cast<lua_Integer>(state.iterations() * 3))
        state.SkipWithError("not every Lua handler ran");
    // Takes the value pushed by lua_getglobal off again, so repeated runs do not grow the Lua
    // stack.
    lua_pop(world.L, 1);
    // The next tap benchmark puts its widget on the same spot, so this one must leave the scene
    // first.
    w->removeFromParent();
}
BENCHMARK(BM_TapLuaTouchAndClickHandlers);

void BM_TapCppTouchAndClickCallbacks(benchmark::State& state)
{
    if (!uiWorld().director) {
        state.SkipWithError("no window");
        return;
    }
    Widget* w = placeWidget();
    long heard = 0;
    // Both callbacks refer to the local heard, so taps must not reach this widget once the
    // function has returned; it is removed from the scene at the end.
    w->addTouchEventListener([&heard](veved2d::Ref*, Widget::TouchEventType) { ++heard; });
    w->addClickEventListener([&heard](veved2d::Ref*) { ++heard; });
    tapRepeatedly(state);
    // The same three calls per tap as in the Lua version, so both benchmarks time equal work.
    if (heard != static_cast<long>(state.iterations() * 3))
        state.SkipWithError("not every callback ran");
    w->removeFromParent();
}
BENCHMARK(BM_TapCppTouchAndClickCallbacks);

// ---- rows against plain functions ----

template <class T>
T* rawSelf(lua_State* L)
{
    // The void pointer goes back to Ref first and only then down to T, so the compiler can adjust
    // the address between base and derived class. Nothing checks the type at run time: the Lua
    // caller must pass an object that really is a T.
    return static_cast<T*>(static_cast<veved2d::Ref*>(tolua_tousertype(L, 1, nullptr)));
}

int rawSetEnabled(lua_State* L)
{
    rawSelf<Widget>(L)->setEnabled(lua_toboolean(L, 2) != 0);
    // Cuts the stack back to the receiver, which becomes the single return value.
    lua_settop(L, 1);
    return 1;
}

int rawGetWorldPosition(lua_State* L)
{
    luaconv_push_vec2(L, rawSelf<Widget>(L)->getWorldPosition());
    return 1;
}

int rawSetString(lua_State* L)
{
    size_t length = 0;
    const char* text = lua_tolstring(L, 2, &length);
    // lua_tolstring gives null for a value that is neither string nor number, and length is then
    // 0, so the text becomes empty. Passing the length keeps zero bytes inside the string.
    rawSelf<Text>(L)->setString(std::string(text ? text : "", length));
    lua_settop(L, 1);
    return 1;
}

// Globals: the receivers, the row functions as found on them, the plain
// functions, and the loop calling one of them `calls` times.
void prepareRowLoop()
{
    // The library enters BM_UiCall many times, for six names; the guard keeps one set of nodes and
    // globals for them all.
    static bool prepared = false;
    if (prepared)
        return;
    prepared = true;
    UiBenchWorld& world = uiWorld();
    // This widget and the text below stay in the scene afterwards, since the row benchmarks reach
    // them through the globals.
    Widget* w = placeWidget();
    Text* text = Text::create("bench", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 16);
    world.scene->addChild(text);
    luaconv_push_object(world.L, "cc.Ref", w);
    lua_setglobal(world.L, "rowWidget");
    luaconv_push_object(world.L, "cc.Ref", text);
    lua_setglobal(world.L, "rowText");
    lua_register(world.L, "rawSetEnabled", rawSetEnabled);
    lua_register(world.L, "rawGetWorldPosition", rawGetWorldPosition);
    lua_register(world.L, "rawSetString", rawSetString);
    // Each entry holds the function, its receiver and an optional argument. Methods are looked up
    // once here and kept in locals by rowLoop, so the loop times the call and not the field
    // lookup. The test against nil picks the one-argument form for getWorldPosition, while true
    // and "bench" take the other branch.
    veved2d::LuaEngine::getInstance()->runString(R"(
        rowCalls = {
            setEnabled = {rowWidget.setEnabled, rowWidget, true},
            getWorldPosition = {rowWidget.getWorldPosition, rowWidget},
            setString = {rowText.setString, rowText, "bench"},
            rawSetEnabled = {rawSetEnabled, rowWidget, true},
            rawGetWorldPosition = {rawGetWorldPosition, rowWidget},
            rawSetString = {rawSetString, rowText, "bench"},
        }
        function rowLoop(name, calls)
            local c = rowCalls[name]
            local f, self, arg = c[1], c[2], c[3]
            if arg == nil then
                for i = 1, calls do f(self) end
            else
                for i = 1, calls do f(self, arg) end
            end
        end)");
}

void BM_UiCall(benchmark::State& state, const char* name)
{
    if (!uiWorld().director) {
        state.SkipWithError("no window");
        return;
    }
    // Must follow the window check, because it adds nodes to the scene.
    prepareRowLoop();
    benchsupport::runLuaLoop(state, uiWorld().L, "rowLoop", name, kRowCalls);
}
// Registered in pairs, a bound method and then its plain function, so neighbouring results can be
// compared directly.
BENCHMARK_CAPTURE(BM_UiCall, RowSetEnabled, "setEnabled");
BENCHMARK_CAPTURE(BM_UiCall, RawSetEnabled, "rawSetEnabled");
BENCHMARK_CAPTURE(BM_UiCall, RowGetWorldPosition, "getWorldPosition");
BENCHMARK_CAPTURE(BM_UiCall, RawGetWorldPosition, "rawGetWorldPosition");
BENCHMARK_CAPTURE(BM_UiCall, RowTextSetString, "setString");
BENCHMARK_CAPTURE(BM_UiCall, RawTextSetString, "rawSetString");

} // namespace

BENCHMARK_MAIN();
