// The Lua API sweep's calls chosen by the input: every six bytes pick a
// module of the sweep's list, a class, a row, a way to make the receiver, an argument value and
// the argument list's form (tests/scripting/lua-bindings/sweep/sweep.lua).
// The receiver is then drawn in the running scene. A window is opened once,
// and the process has a network of its own when the system allows one.

#include "FuzzSupport.h"
#include "support/LuaApiSweep.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Director.h"
#include "engine/base/ScriptSupport.h"
#include "engine/platform/GLViewImpl.h"
#include "engine/scene2d/Scene.h"
#include "scripting/lua-engine/LuaBasicConversions.h"
#include "scripting/lua-engine/LuaEngine.h"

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
            director->mainLoop(1.0f / 60.0f);
        }
    };
    const std::string error =
        testsupport::sweep::install(g_L, &g_draw, [] { luaconv_push_object(g_L, "cc.Scene", g_scene); });
    if (!error.empty()) {
        std::fprintf(stderr, "fuzz_lua_api: %s\n", error.c_str());
        return false;
    }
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
    for (size_t at = 0; at + 6 <= size && at < 6 * 16; at += 6) {
        lua_getfield(g_L, sweep, "pick");
        constexpr size_t kModuleCount = sizeof testsupport::sweep::kModules / sizeof testsupport::sweep::kModules[0];
        lua_pushstring(g_L, testsupport::sweep::kModules[data[at] % kModuleCount].name);
        for (size_t i = 1; i < 6; ++i)
            lua_pushinteger(g_L, data[at + i] | (i < 3 ? data[at] << 8 : 0));
        if (lua_pcall(g_L, 6, 0, 0) != 0)
            lua_pop(g_L, 1);
    }
    lua_settop(g_L, sweep - 1);
    g_scene->removeAllChildren();
    g_draw(1);
    lua_gc(g_L, LUA_GCCOLLECT, 0);
    return 0;
}
