// The 3D bindings' costs: per frame, 1,000 sprites' getAABB and
// containPoint from Lua against the same C++ loop; 10,000 terrain heights
// from Lua against C++.

#include "bench/BenchWindow.h"
#include "engine/base/script/ScriptSupport.h"
#include "engine/base/math/AABB.h"
#include "engine/platform/image/Image.h"
#include "engine/scene2d/nodes/Scene.h"
#include "engine/scene3d/nodes/Sprite3D.h"
#include "engine/scene3d/environment/Terrain.h"
#include "scripting/lua-bindings/modules/cc/scene3d/Scene3DManual.h"
#include "scripting/lua-engine/LuaEngine.h"
#include "scripting/lua-engine/ToluaFix.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <cstdlib>
#include <string>
#include <vector>

using namespace veved2d;

namespace {

// Both languages work on the objects made here: the Lua table holds the very sprites in the
// vector, and the Lua global terrain is the one the C++ loop queries. Differences in time
// therefore come from the calls and not from the data.
struct Setup3D {
    lua_State* L = nullptr;
    std::vector<Sprite3D*> sprites;
    Terrain* terrain = nullptr;

    Setup3D()
    {
        Director* director = benchsupport::directorOnWindow("Lua3DBench", 320, 240);
        // Leaving early keeps L and terrain null, which is how the benchmarks find out that they
        // must skip.
        if (!director)
            return;
        LuaEngine* engine = LuaEngine::getInstance();
        ScriptEngineRegistry::getInstance()->setScriptEngine(engine);
        L = engine->getLuaStack()->getLuaState();
        // The script further down uses cc.Terrain, so the module has to be registered before it
        // runs.
        lua_register_3d_module(L);

        lua_newtable(L);
        for (int i = 0; i < 1000; ++i) {
            Sprite3D* s = Sprite3D::create();
            s->retain();
            sprites.push_back(s);
            // Keys start at 1 and have no gaps, so the script's #sprites yields 1000. The table
            // stays below the key and value at index -3, and rawset pops both again.
            lua_pushnumber(L, i + 1);
            toluafixPushRefObject(L, static_cast<int>(s->_ID), &s->_luaID, s, "cc.Sprite3D");
            lua_rawset(L, -3);
        }
        lua_setglobal(L, "sprites");

        // a 65 x 65 height map of a slope
        const int size = 65;
        std::vector<unsigned char> pixels(static_cast<size_t>(size) * size * 4, 255);
        // Only the first byte of each four-byte pixel carries the height; the other three stay
        // 255. For x = 10, y = 20 the index is (20 * 65 + 10) * 4 = 5240 and the value 50.
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                pixels[(static_cast<size_t>(y) * size + x) * 4] = static_cast<unsigned char>((x * 3 + y) & 0xff);
        // mkdtemp replaces the X's in place, so this must be a writable array and not a pointer to
        // a literal.
        char dir[] = "/tmp/lua3dbench.XXXXXX";
        const std::string path = std::string(mkdtemp(dir)) + "/height.png";
        // The terrain takes its height map by file path, so the pixels go through an image on
        // disk. The image comes from new and is in no pool, hence the explicit release.
        auto* image = new Image();
        image->initWithRawData(pixels.data(), static_cast<ssize_t>(pixels.size()), size, size, 8, false);
        image->saveToFile(path, false);
        image->release();
        // The script retains the terrain so that it outlives the pool. Note that aabbs builds a
        // new point table for every sprite, a cost the C++ loop with its one constant origin does
        // not have.
        engine->runString(("terrain = cc.Terrain:create({_heightMapSrc = '" + path +
                           "', _chunkSize = {width = 16, height = 16}, _mapScale = 1}) terrain:retain()\n"
                           "function aabbs() local n = 0 for i = 1, #sprites do"
                           " if sprites[i]:getAABB():containPoint({x = 0, y = 0, z = 0}) then n = n + 1 end end return n end\n"
                           "function heights(count) local s = 0 for i = 1, count do"
                           " s = s + terrain:getHeight((i % 60) + 0.5, (i % 50) + 0.25) end return s end")
                              .c_str());
        lua_getglobal(L, "terrain");
        // Going through Ref first lets the compiler adjust the pointer on the way down to Terrain.
        // A null stays null through both casts, and the terrain benchmarks test for it.
        terrain = static_cast<Terrain*>(static_cast<Ref*>(tolua_tousertype(L, -1, nullptr)));
        lua_pop(L, 1);
    }
};

// Built on first use. Each benchmark calls this before its timed loop, so the construction is
// never measured.
Setup3D& setup()
{
    static Setup3D s;
    return s;
}

// Calls a global Lua function with one argument and one result. aabbs declares no parameter, so
// Lua discards the 0 it is given.
void callLua(benchmark::State& state, const char* fn, int arg)
{
    lua_State* L = setup().L;
    lua_getglobal(L, fn);
    lua_pushinteger(L, arg);
    // Success leaves the result on top and failure leaves the message in its place, so index -1 is
    // valid either way. Clearing the stack afterwards keeps it from growing over the iterations.
    if (lua_pcall(L, 1, 1, 0) != 0)
        state.SkipWithError(lua_tostring(L, -1));
    benchmark::DoNotOptimize(lua_tonumber(L, -1));
    lua_settop(L, 0);
}

void BM_SpritesAABBContainPointLua(benchmark::State& state)
{
    if (!setup().L)
        return state.SkipWithError("no window");
    for (auto _ : state)
        callLua(state, "aabbs", 0);
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_SpritesAABBContainPointLua);

void BM_SpritesAABBContainPointCpp(benchmark::State& state)
{
    if (!setup().L)
        return state.SkipWithError("no window");
    const Vec3 origin(0, 0, 0);
    for (auto _ : state) {
        int n = 0;
        for (Sprite3D* s : setup().sprites)
            n += s->getAABB().containPoint(origin) ? 1 : 0;
        benchmark::DoNotOptimize(n);
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_SpritesAABBContainPointCpp);

void BM_TerrainHeightsLua(benchmark::State& state)
{
    if (!setup().terrain)
        return state.SkipWithError("no terrain");
    for (auto _ : state)
        callLua(state, "heights", 10000);
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_TerrainHeightsLua);

void BM_TerrainHeightsCpp(benchmark::State& state)
{
    Terrain* terrain = setup().terrain;
    if (!terrain)
        return state.SkipWithError("no terrain");
    for (auto _ : state) {
        float sum = 0;
        // Uses the same coordinates as the script's heights: i = 61 gives x = 1.5 and z = 11.25.
        // The pairs repeat every 300 steps, so 10,000 calls visit 300 different points.
        for (int i = 1; i <= 10000; ++i)
            sum += terrain->getHeight(static_cast<float>(i % 60) + 0.5f, static_cast<float>(i % 50) + 0.25f);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_TerrainHeightsCpp);

} // namespace
BENCHMARK_MAIN();
