// A tap (touch down, touch up inside) on a ControlButton whose events go
// to a Lua handler registered with registerControlEventHandler, against
// the same button with a C++ target and action; and 200 sliders' setValue
// and getValue per frame from Lua through their rows, against raw
// lua_CFunctions that call the engine without checks.

#include "engine/base/script/ScriptSupport.h"
#include "engine/base/events/Touch.h"
#include "engine/extensions/GUI/ControlButton.h"
#include "engine/extensions/GUI/ControlSlider.h"
#include "engine/scene2d/nodes/Scene.h"
#include "scripting/lua-bindings/modules/ccs/StudioModules.h"
#include "scripting/lua-bindings/modules/cc/extensions/ExtensionManual.h"
#include "scripting/lua-engine/LuaBasicConversions.h"
#include "scripting/lua-engine/LuaEngine.h"

#include "bench/BenchWindow.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using veved2d::extension::Control;
using veved2d::extension::ControlButton;
using veved2d::extension::ControlSlider;

// The button sits at half of each, (80, 60), and the touch is placed from the same two constants,
// so changing the window size keeps them together.
constexpr int kWidth = 160;
constexpr int kHeight = 120;
constexpr int kSliders = 200;

// The static makes one window per process for all benchmarks here. A null result is kept too, so
// after one failure each of them skips and none tries again.
veved2d::Director* director()
{
    static veved2d::Director* d = benchsupport::directorOnWindow("veved-lua-control-bench", kWidth, kHeight);
    return d;
}

// Sets the script engine on every call but binds the extension classes only once, because the
// benchmark library may enter a benchmark function several times while it settles on an iteration
// count.
lua_State* luaWithExtensions()
{
    veved2d::LuaEngine* engine = veved2d::LuaEngine::getInstance();
    veved2d::ScriptEngineRegistry::getInstance()->setScriptEngine(engine);
    lua_State* L = engine->getLuaStack()->getLuaState();
    static bool registered = false;
    if (!registered) {
        // The globals table lies on top of the stack while the classes register; the pop
        // afterwards takes it off again.
        lua_pushvalue(L, LUA_GLOBALSINDEX);
        veved2d::lua_register_all_extension(L);
        lua_pop(L, 1);
        veved2d::lua_register_extension_manual(L);
        registered = true;
    }
    return L;
}

// A titled button in the middle of a scene, and a touch on its centre.
struct Tap {
    veved2d::Scene* scene = veved2d::Scene::create();
    ControlButton* button = ControlButton::create("Go", "", 24);
    veved2d::Touch touch;
    Tap()
    {
        // Paired with the release in the destructor, so the scene, with the button as its child,
        // lasts as long as the Tap.
        scene->retain();
        button->setPosition(kWidth / 2.0f, kHeight / 2.0f);
        scene->addChild(button);
        touch.setTouchInfo(0, kWidth / 2.0f, kHeight / 2.0f);
    }
    ~Tap() { scene->release(); }
    // Sends both halves of a tap straight to the button, with no dispatcher between. The touch
    // does not move, so it ends where it began, inside the button. If the button does not take the
    // touch down, no touch up follows and the caller gets false.
    bool once()
    {
        if (!button->handleTouchBegan(&touch, nullptr))
            return false;
        button->handleTouchEnded(&touch, nullptr);
        return true;
    }
};

// Leaves the stack as it found it. A missing global reads as 0, which the caller's count check
// then reports.
long luaCount(lua_State* L, const char* name)
{
    lua_getglobal(L, name);
    const long n = static_cast<long>(lua_tointeger(L, -1));
    lua_pop(L, 1);
    return n;
}

void BM_ButtonTapToLuaHandler(benchmark::State& state)
{
    if (!director()) {
        state.SkipWithError("no window");
        return;
    }
    lua_State* L = luaWithExtensions();
    Tap tap;
    luaconv_push_object(L, "cc.ControlButton", tap.button);
    lua_setglobal(L, "benchButton");
    // The mask 1 + 32 has two bits set, and the check after the loop expects two handler calls per
    // tap. Setting taps to 0 here keeps counts from an earlier entry out of that check.
    if (luaL_dostring(L, "taps = 0\n"
                         "benchButton:registerControlEventHandler(function(c, e) taps = taps + 1 end, 1 + 32)") != 0) {
        // Read before lua_settop, because the message belongs to Lua and its pointer is only good
        // while the string is on the stack.
        state.SkipWithError(lua_tostring(L, -1));
        lua_settop(L, 0);
        return;
    }
    for (auto _ : state)
        if (!tap.once()) {
            state.SkipWithError("the touch missed the button");
            // SkipWithError does not leave a range-based loop by itself, so the break is needed.
            break;
        }
    // One call for the touch down and one for the touch up: 1,000 iterations must leave taps at
    // 2,000.
    if (luaCount(L, "taps") != 2 * static_cast<long>(state.iterations()))
        state.SkipWithError("the Lua handler missed events");
    // Clears the global before tap's destructor releases the scene, so that no script variable
    // still names the button.
    lua_pushnil(L);
    lua_setglobal(L, "benchButton");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ButtonTapToLuaHandler);

// Derives from Ref because the button takes its targets as Ref objects and calls them through a
// Control::Handler member pointer.
struct Target : veved2d::Ref {
    long heard = 0;
    void onEvent(veved2d::Ref*, Control::EventType) { ++heard; }
};

void BM_ButtonTapToCppTarget(benchmark::State& state)
{
    if (!director()) {
        state.SkipWithError("no window");
        return;
    }
    Tap tap;
    Target target;
    // The cast turns a member pointer of Target into the general handler type, which is valid
    // because the object passed beside it really is a Target.
    tap.button->addTargetForEvents(&target, static_cast<Control::Handler>(&Target::onEvent),
                                   Control::EventType::TOUCH_DOWN | Control::EventType::TOUCH_UP_INSIDE);
    for (auto _ : state)
        if (!tap.once()) {
            state.SkipWithError("the touch missed the button");
            break;
        }
    if (target.heard != 2 * static_cast<long>(state.iterations()))
        state.SkipWithError("the target missed events");
    // target is declared after tap and so is destroyed first; it has to come off the button before
    // that. The handler and event mask are the same ones that were added.
    tap.button->removeTargetForEvents(&target, static_cast<Control::Handler>(&Target::onEvent),
                                      Control::EventType::TOUCH_DOWN | Control::EventType::TOUCH_UP_INSIDE);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ButtonTapToCppTarget);

// Argument 1 must be a slider: the null default is dereferenced without a test. A second argument
// that is not a number becomes 0.
int rawSetValue(lua_State* L)
{
    static_cast<ControlSlider*>(tolua_tousertype(L, 1, nullptr))->setValue(static_cast<float>(lua_tonumber(L, 2)));
    return 0;
}

int rawGetValue(lua_State* L)
{
    lua_pushnumber(L, static_cast<ControlSlider*>(tolua_tousertype(L, 1, nullptr))->getValue());
    return 1;
}

// One frame: every slider set to a value of the frame and read back.
void slidersPerFrame(benchmark::State& state, const char* setter, const char* getter)
{
    if (!director()) {
        state.SkipWithError("no window");
        return;
    }
    lua_State* L = luaWithExtensions();
    // Both raw functions must be globals before the script runs, since its last line may name
    // them.
    lua_register(L, "rawSetValue", rawSetValue);
    lua_register(L, "rawGetValue", rawGetValue);
    // setter and getter are pasted in as Lua expressions and evaluated once, when the script runs.
    // The loop in frame then calls plain function values, so no method lookup is timed. Each
    // slider is retained because the C++ side must outlive the creating statement.
    const std::string script =
        "sliders = {}\n"
        "for i = 1, " + std::to_string(kSliders) + " do\n"
        "  local s = cc.ControlSlider:create(cc.Sprite:create(), cc.Sprite:create(), cc.Sprite:create())\n"
        "  s:retain()\n"
        "  sliders[i] = s\n"
        "end\n"
        "function frame(set, get, v)\n"
        "  local sum = 0\n"
        "  for i = 1, #sliders do\n"
        "    local s = sliders[i]\n"
        "    set(s, v)\n"
        "    sum = sum + get(s)\n"
        "  end\n"
        "  return sum\n"
        "end\n"
        "set, get = " + setter + ", " + getter;
    if (luaL_dostring(L, script.c_str()) != 0) {
        state.SkipWithError(lua_tostring(L, -1));
        lua_settop(L, 0);
        return;
    }
    double total = 0;
    for (auto _ : state) {
        lua_getglobal(L, "frame");
        lua_getglobal(L, "set");
        lua_getglobal(L, "get");
        // Every frame passes 0.5, which a float holds exactly, so the value read back can be
        // compared without a tolerance.
        lua_pushnumber(L, 0.5);
        if (lua_pcall(L, 3, 1, 0) != 0) {
            state.SkipWithError(lua_tostring(L, -1));
            lua_settop(L, 0);
            break;
        }
        total += lua_tonumber(L, -1);
        lua_pop(L, 1);
    }
    // Each frame returns 200 * 0.5 = 100, so 1,000 frames must total exactly 100,000. A slider
    // that clamped or dropped the value would change the sum.
    if (total != 0.5 * kSliders * static_cast<double>(state.iterations()))
        state.SkipWithError("a slider did not keep its value");
    // Balances the retain made for each slider; the next entry builds a fresh set of 200.
    luaL_dostring(L, "for i = 1, #sliders do sliders[i]:release() end sliders = nil");
    // One item is one slider, that is a set and a get together.
    state.SetItemsProcessed(state.iterations() * kSliders);
}

void BM_SlidersThroughRows(benchmark::State& state)
{
    // These are the bound functions themselves, taken from the class table, so frame passes the
    // slider as an explicit first argument.
    slidersPerFrame(state, "cc.ControlSlider.setValue", "cc.ControlSlider.getValue");
}
BENCHMARK(BM_SlidersThroughRows);

void BM_SlidersThroughRawFunctions(benchmark::State& state)
{
    slidersPerFrame(state, "rawSetValue", "rawGetValue");
}
BENCHMARK(BM_SlidersThroughRawFunctions);

} // namespace

BENCHMARK_MAIN();
