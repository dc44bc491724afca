// Sequences of the Lua API sweep's steps chosen by the input
// (tests/scripting/lua-bindings/sweep/sweep.lua, S.fuzzStep): every ten
// bytes are one step, an operation (make an object, call one of its rows
// with arguments of the kinds chosen, drop it, add it to the scene, draw,
// collect) with four choices, a number and a short string. A window is
// opened once, and the process has a network of its own when the system
// allows one. Leak detection stays on: what the system font and GL
// libraries keep for the process is made before the first input.

#include "FuzzSupport.h"
#include "support/LuaApiSweep.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Director.h"
#include "engine/base/script/ScriptSupport.h"
#include "engine/platform/view/GLViewImpl.h"
#include "engine/scene2d/nodes/Scene.h"
#include "scripting/lua-engine/LuaBasicConversions.h"
#include "scripting/lua-engine/LuaEngine.h"

#include <sanitizer/lsan_interface.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

using namespace veved2d;

namespace {

Scene* g_scene = nullptr;
lua_State* g_L = nullptr;
std::function<void(int)> g_draw;

bool setUp()
{
    testsupport::sweep::offline() = testsupport::sweep::isolateNetwork();
    Director* director = Director::getInstance();
    GLViewImpl* view = GLViewImpl::createWithRect("fuzz-lua-api", Rect(0, 0, 64, 64));
    if (!view) {
        std::fprintf(stderr, "fuzz_lua_api: no GL window (run under xvfb-run)\n");
        return false;
    }
    director->setOpenGLView(view);
    g_scene = Scene::create();
    g_scene->retain();
    director->runWithScene(g_scene);
    LuaEngine* engine = LuaEngine::getInstance();
    ScriptEngineRegistry::getInstance()->setScriptEngine(engine);
    g_L = engine->getLuaStack()->getLuaState();
    g_draw = [director](int n) {
        for (int i = 0; i < n; ++i) {
            if (director->getRunningScene() != g_scene)
                director->replaceScene(g_scene);
            if (director->isPaused())
                director->resume();
            // A stopped animation draws nothing and keeps every
            // autoreleased object until it starts again.
            if (!director->isValid())
                director->startAnimation();
            director->mainLoop(1.0f / 60.0f);
        }
    };
    const std::string error =
        testsupport::sweep::install(g_L, &g_draw, [] { luaconv_push_object(g_L, "cc.Scene", g_scene); });
    if (!error.empty()) {
        std::fprintf(stderr, "fuzz_lua_api: %s\n", error.c_str());
        return false;
    }
    // The libraries' own first allocations (font configuration, the GL
    // driver's state) are kept for the process and have no frame of ours.
    __lsan_disable();
    luaL_dostring(g_L, "local s = sweep_scene\n"
                       "for _, make in ipairs({function() return cc.Label:createWithSystemFont('a', 'sans', 12) end,\n"
                       "  function() return cc.LabelTTF:create('a', 'sans', 12) end,\n"
                       "  function() return ccui.Text:create('a', 'sans', 12) end,\n"
                       "  function() return cc.Sprite:create('sweep.png') end}) do\n"
                       "  local ok, n = pcall(make) if ok and n then s:addChild(n) end end\n"
                       "sweep_frames(2) s:removeAllChildren() sweep_frames(1)");
    lua_settop(g_L, 0);
    __lsan_enable();
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = setUp();
    if (!ready)
        return 0;
    lua_getglobal(g_L, "sweep");
    const int sweep = lua_gettop(g_L);
    constexpr size_t kStep = 10;
    for (size_t at = 0; at + kStep <= size && at < kStep * 24; at += kStep) {
        const uint8_t* step = data + at;
        lua_getfield(g_L, sweep, "fuzzStep");
        for (size_t i = 0; i < 5; ++i)
            lua_pushinteger(g_L, step[i]);
        // a number from the large in-range ones down to small and negative
        const int32_t number = static_cast<int32_t>(step[5] | step[6] << 8 | step[7] << 16 | uint32_t(step[8]) << 24);
        lua_pushinteger(g_L, number);
        lua_pushlstring(g_L, reinterpret_cast<const char*>(step + 7), step[9] % 4);
        if (lua_pcall(g_L, 7, 0, 0) != 0)
            lua_pop(g_L, 1);
    }
    lua_getfield(g_L, sweep, "fuzzEnd");
    if (lua_pcall(g_L, 0, 0, 0) != 0)
        lua_pop(g_L, 1);
    lua_settop(g_L, sweep - 1);
    g_scene->removeAllChildren();
    g_draw(1);
    lua_gc(g_L, LUA_GCCOLLECT, 0);
    return 0;
}
