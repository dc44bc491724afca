// The engine's headline figure: N textured sprites of one texture, each
// moved every frame, drawn by the director in a 960 x 640 window. Each
// iteration is one director frame (update, visit, render, swap) followed
// by glFinish; 300 frames per size. Needs a GL window (run under xvfb-run
// with LIBGL_ALWAYS_SOFTWARE=1).
//
// BM_MovingSpritesLua is the Lua bunnymark's frame in the same process and
// window: the same sprites, moved by the bunnymark's Lua loop
// (`sprites[i + 1]:setPosition(x, y)`, one pcall per frame), then the same
// director frame and glFinish, timed by the same clock (the benchmark's
// wall time per iteration) over the same 300 frames.

#include "engine/base/Director.h"
#include "engine/platform/view/GL.h"
#include "engine/platform/view/GLViewImpl.h"
#include "engine/platform/image/Image.h"
#include "engine/renderer/textures/Texture2D.h"
#include "engine/renderer/textures/TextureCache.h"
#include "engine/scene2d/nodes/Scene.h"
#include "engine/scene2d/sprites/Sprite.h"
#include "scripting/lua-engine/LuaEngine.h"
#include "scripting/lua-engine/LuaStack.h"

#include <benchmark/benchmark.h>

#include <lua.hpp>

#include <cmath>
#include <vector>

namespace {

constexpr int kWidth = 960;
constexpr int kHeight = 640;

veved2d::Director* startDirector()
{
    static veved2d::Director* director = [] {
        auto* view = veved2d::GLViewImpl::createWithRect("veved-sprite-bench", veved2d::Rect(0, 0, kWidth, kHeight));
        if (!view)
            return static_cast<veved2d::Director*>(nullptr);
        auto* d = veved2d::Director::getInstance();
        d->setOpenGLView(view);
        d->mainLoop();
        return d;
    }();
    return director;
}

veved2d::Texture2D* spriteTexture(veved2d::Director* director)
{
    std::vector<unsigned char> pixels(16 * 16 * 4);
    for (size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i] = static_cast<unsigned char>(i);
        pixels[i + 1] = 160;
        pixels[i + 2] = 255 - static_cast<unsigned char>(i);
        pixels[i + 3] = 255;
    }
    auto* image = new veved2d::Image();
    image->initWithRawData(pixels.data(), static_cast<ssize_t>(pixels.size()), 16, 16, 8, false);
    veved2d::Texture2D* texture = director->getTextureCache()->addImage(image, "sprite-bench-texture");
    image->release();
    return texture;
}

// The bunnymark's per-frame move, as its script writes it.
const char kLuaMove[] = "local sin, cos = math.sin, math.cos\n"
                        "return function(sprites, count, frameNumber)\n"
                        "    for i = 0, count - 1 do\n"
                        "        local phase = i * 0.37 + frameNumber * 0.05\n"
                        "        sprites[i + 1]:setPosition(480 + 440 * sin(phase + i % 97),\n"
                        "                                   320 + 300 * cos(phase * 1.3 + i % 89))\n"
                        "    end\n"
                        "end";

// Moves the sprites for one frame, from C++ or through Lua.
struct Mover {
    lua_State* L = nullptr;
    int move = LUA_NOREF;    // the Lua loop
    int sprites = LUA_NOREF; // the sprites as a Lua array

    bool startLua(const std::vector<veved2d::Sprite*>& all)
    {
        veved2d::LuaStack* stack = veved2d::LuaEngine::getInstance()->getLuaStack();
        L = stack->getLuaState();
        if (luaL_loadstring(L, kLuaMove) != 0 || lua_pcall(L, 0, 1, 0) != 0) {
            lua_settop(L, 0);
            return false;
        }
        move = luaL_ref(L, LUA_REGISTRYINDEX);
        lua_createtable(L, static_cast<int>(all.size()), 0);
        for (size_t i = 0; i < all.size(); ++i) {
            stack->pushRefObject(all[i], "cc.Sprite");
            lua_rawseti(L, -2, static_cast<int>(i + 1));
        }
        sprites = luaL_ref(L, LUA_REGISTRYINDEX);
        return true;
    }
    ~Mover()
    {
        if (L) {
            luaL_unref(L, LUA_REGISTRYINDEX, move);
            luaL_unref(L, LUA_REGISTRYINDEX, sprites);
        }
    }
    bool step(const std::vector<veved2d::Sprite*>& all, int frameNumber)
    {
        const int count = static_cast<int>(all.size());
        if (L) {
            lua_rawgeti(L, LUA_REGISTRYINDEX, move);
            lua_rawgeti(L, LUA_REGISTRYINDEX, sprites);
            lua_pushinteger(L, count);
            lua_pushinteger(L, frameNumber);
            const bool ok = lua_pcall(L, 3, 0, 0) == 0;
            lua_settop(L, 0);
            return ok;
        }
        for (int i = 0; i < count; ++i) {
            const float phase = static_cast<float>(i) * 0.37f + static_cast<float>(frameNumber) * 0.05f;
            all[static_cast<size_t>(i)]->setPosition(
                480.0f + 440.0f * std::sin(phase + static_cast<float>(i % 97)),
                320.0f + 300.0f * std::cos(phase * 1.3f + static_cast<float>(i % 89)));
        }
        return true;
    }
};

void movingSprites(benchmark::State& state, bool lua)
{
    veved2d::Director* director = startDirector();
    if (!director) {
        state.SkipWithError("no GL window");
        return;
    }
    const int count = static_cast<int>(state.range(0));
    veved2d::Scene* scene = veved2d::Scene::create();
    veved2d::Texture2D* texture = spriteTexture(director);
    std::vector<veved2d::Sprite*> sprites;
    sprites.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        veved2d::Sprite* sprite = veved2d::Sprite::createWithTexture(texture);
        scene->addChild(sprite);
        sprites.push_back(sprite);
    }
    Mover mover;
    if (lua && !mover.startLua(sprites)) {
        state.SkipWithError("the Lua loop did not load");
        return;
    }
    if (director->getRunningScene())
        director->replaceScene(scene);
    else
        director->runWithScene(scene);
    director->mainLoop();

    int frameNumber = 0;
    for (auto _ : state) {
        ++frameNumber;
        if (!mover.step(sprites, frameNumber)) {
            state.SkipWithError("the Lua loop raised an error");
            break;
        }
        director->mainLoop();
        glFinish();
    }
    state.counters["sprites"] = count;
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_MovingSprites(benchmark::State& state)
{
    movingSprites(state, false);
}
BENCHMARK(BM_MovingSprites)->Arg(1000)->Arg(10000)->Iterations(300)->Unit(benchmark::kMillisecond);

void BM_MovingSpritesLua(benchmark::State& state)
{
    movingSprites(state, true);
}
BENCHMARK(BM_MovingSpritesLua)->Arg(1000)->Arg(10000)->Iterations(300)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
