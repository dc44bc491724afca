// The 3D physics bindings' costs: a step of 1,000 bodies followed by a Lua
// loop reading every body's world transform against the step alone;
// collisions delivered to a Lua handler as tables against a raw lua_pcall
// per collision with a prebuilt table, both through the adapter alone and
// through the world's step (1,000 resting bodies, each with the handler,
// against the same step without handlers); ray tests from Lua against C++.

#include "engine/base/script/ScriptSupport.h"
#include "engine/physics/physics3d/Physics3DObject.h"
#include "engine/physics/physics3d/Physics3DWorld.h"
#include "scripting/lua-bindings/modules/cc/scene3d/Scene3DManual.h"
#include "scripting/lua-bindings/modules/cc/physics3d/Physics3DManual.h"
#include "scripting/lua-engine/LuaEngine.h"
#include "scripting/lua-engine/ToluaFix.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <cstdio>
#include <cstdlib>

using namespace veved2d;

namespace {

// Holds what the 3D benchmarks share: three worlds, one body with a Lua collision handler and a
// hand-made collision record. The constructor publishes the worlds as Lua globals first, because
// the script that follows fills them with bodies, and then fetches bodies[1] back for the C++
// side. The worlds keep their state from one benchmark to the next.
struct Physics3DLuaSetup {
    lua_State* L = nullptr;
    Physics3DWorld* world = nullptr;
    // 1,000 resting bodies each with the Lua handler, and without.
    Physics3DWorld* handled = nullptr;
    Physics3DWorld* unhandled = nullptr;
    // The first sphere of "world", bodies[1], and the one body there that the script gives a
    // collision handler.
    Physics3DObject* body = nullptr;
    // A made-up collision that the adapter benchmark passes straight to the callback, without a
    // physics step.
    Physics3DCollisionInfo info;
    int table = LUA_NOREF;

    Physics3DLuaSetup()
    {
        LuaEngine* engine = LuaEngine::getInstance();
        ScriptEngineRegistry::getInstance()->setScriptEngine(engine);
        L = engine->getLuaStack()->getLuaState();
        lua_register_3d_module(L);
        lua_register_physics3d_module(L);
        Physics3DWorldDescription description;
        world = Physics3DWorld::create(&description);
        // Retained and not released, so the world outlives the setup and stays valid for each
        // benchmark that uses it.
        world->retain();
        toluafixPushRefObject(L, static_cast<int>(world->_ID), &world->_luaID, world, "cc.Physics3DWorld");
        lua_setglobal(L, "world");
        // Loops over the addresses of the two members, so one body fills both pointers, and the
        // address also picks the Lua global's name.
        for (Physics3DWorld** w : {&handled, &unhandled}) {
            *w = Physics3DWorld::create(&description);
            (*w)->retain();
            toluafixPushRefObject(L, static_cast<int>((*w)->_ID), &(*w)->_luaID, *w, "cc.Physics3DWorld");
            lua_setglobal(L, w == &handled ? "handled" : "unhandled");
        }
        // The first world has a ground slab 400 wide with its top at y = 0.5 and 1,000 spheres of
        // radius 0.5 starting at y = 2. They stand 2 apart in rows of 32, so neighbours don't
        // touch at the start: i = 999 gives x = 7 * 2 - 32 = -18 and z = 31 * 2 - 32 = 30. Element
        // 14 of a transform is the y position, counted from 1. In the resting worlds the ground's
        // top is at y = 0 and the unit boxes are centred at y = 0.5, so they start in contact; 30
        // steps, half a second, settle them before timing.
        const char* script =
            "collisions = 0\n"
            "function onCollision(t) collisions = collisions + 1 end\n"
            "world:addPhysics3DObject(cc.Physics3DRigidBody:create({shape = "
            "cc.Physics3DShape:createBox({x = 400, y = 1, z = 400})}))\n"
            "bodies = {}\n"
            "local sphere = cc.Physics3DShape:createSphere(0.5)\n"
            "for i = 0, 999 do\n"
            "  local x, z = (i % 32) * 2 - 32, math.floor(i / 32) * 2 - 32\n"
            "  local b = cc.Physics3DRigidBody:create({mass = 1, shape = sphere,\n"
            "      originalTransform = {1,0,0,0, 0,1,0,0, 0,0,1,0, x,2,z,1}})\n"
            "  world:addPhysics3DObject(b)\n"
            "  bodies[#bodies + 1] = b\n"
            "end\n"
            "bodies[1]:setCollisionCallback(onCollision)\n"
            "function transforms() local s = 0 for i = 1, #bodies do s = s + bodies[i]:getWorldTransform()[14] end"
            " return s end\n"
            "function rays(n) local from, to = {x = 0, y = 10, z = 0}, {x = 0, y = -10, z = 0}\n"
            "  for i = 1, n do world:rayCast(from, to, {}) end end\n"
            // 1,000 boxes resting apart on a ground, awake: 1,000 manifolds.
            "function resting(w, handler)\n"
            "  w:addPhysics3DObject(cc.Physics3DRigidBody:create({shape = "
            "cc.Physics3DShape:createBox({x = 140, y = 2, z = 140}),\n"
            "      originalTransform = {1,0,0,0, 0,1,0,0, 0,0,1,0, 0,-1,0,1}}))\n"
            "  local box = cc.Physics3DShape:createBox({x = 1, y = 1, z = 1})\n"
            "  for i = 0, 999 do\n"
            "    local x, z = (i % 32) * 2 - 32, math.floor(i / 32) * 2 - 32\n"
            "    local b = cc.Physics3DRigidBody:create({mass = 1, shape = box, disableSleep = true,\n"
            "        originalTransform = {1,0,0,0, 0,1,0,0, 0,0,1,0, x,0.5,z,1}})\n"
            "    w:addPhysics3DObject(b)\n"
            "    if handler then b:setCollisionCallback(handler) end\n"
            "  end\n"
            "  for i = 1, 30 do w:stepSimulate(1 / 60) end\n"
            "end\n"
            "resting(handled, onCollision) resting(unhandled)\n";
        // Aborts on a script error, as the lookups below need the bodies the script creates.
        if (luaL_dostring(L, script) != 0) {
            std::fprintf(stderr, "%s\n", lua_tostring(L, -1));
            std::abort();
        }
        lua_getglobal(L, "bodies");
        lua_rawgeti(L, -1, 1);
        // Goes through Ref* so that the downcast, and not a plain reinterpretation of the void*,
        // yields the object's address.
        body = static_cast<Physics3DObject*>(static_cast<Ref*>(tolua_tousertype(L, -1, nullptr)));
        // Drops both the body and the bodies table under it.
        lua_pop(L, 2);
        // The same body stands for both sides, and one default point is enough to give the adapter
        // a point list to convert.
        info.objA = body;
        info.objB = body;
        info.collisionPointList.resize(1);
        // The prebuilt table of the raw call: the same shape as the adapter's.
        lua_newtable(L);
        lua_newtable(L);
        lua_rawseti(L, -2, 1);
        lua_setfield(L, -1, "collisionPointList");
        table = luaL_ref(L, LUA_REGISTRYINDEX);
    }
};

// Builds the worlds on the first call and hands the same ones to each later caller, so the setup
// cost stays outside the timed loops.
Physics3DLuaSetup& setup()
{
    static Physics3DLuaSetup s;
    return s;
}

// The baseline for the transform benchmark below. Both step the same world, so the later one goes
// on from the positions the earlier one left.
void BM_Step1000Bodies3D(benchmark::State& state)
{
    Physics3DLuaSetup& s = setup();
    for (auto _ : state)
        s.world->stepSimulate(1.0f / 60.0f);
}
BENCHMARK(BM_Step1000Bodies3D);

// Steps as the baseline does and then makes one Lua call that reads 1,000 transforms, so the
// difference between the two times is the cost of the reading loop.
void BM_Step1000Bodies3DAndLuaTransforms(benchmark::State& state)
{
    Physics3DLuaSetup& s = setup();
    for (auto _ : state) {
        s.world->stepSimulate(1.0f / 60.0f);
        lua_getglobal(s.L, "transforms");
        lua_pcall(s.L, 0, 1, 0);
        // Reads the sum of the y positions before the settop below removes it from the stack.
        benchmark::DoNotOptimize(lua_tonumber(s.L, -1));
        lua_settop(s.L, 0);
    }
}
BENCHMARK(BM_Step1000Bodies3DAndLuaTransforms);

void BM_1000CollisionsToLuaHandler(benchmark::State& state)
{
    Physics3DLuaSetup& s = setup();
    // Fetched once outside the timing, so the loop measures the call through the adapter into Lua
    // and nothing of the lookup on the body.
    const Physics3DObject::CollisionCallbackFunc callback = s.body->getCollisionCallback();
    for (auto _ : state)
        for (int i = 0; i < 1000; ++i)
            callback(s.info);
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_1000CollisionsToLuaHandler);

void BM_1000CollisionsThroughStepToLuaHandler(benchmark::State& state)
{
    Physics3DLuaSetup& s = setup();
    lua_getglobal(s.L, "collisions");
    // The Lua counter is shared with the other collision benchmarks and isn't reset, so only its
    // growth during this run counts.
    const lua_Number before = lua_tonumber(s.L, -1);
    lua_settop(s.L, 0);
    for (auto _ : state)
        s.handled->stepSimulate(1.0f / 60.0f);
    lua_getglobal(s.L, "collisions");
    // Handler calls per step, a check that the workload is the intended one: a growth of 10,000
    // over 10 steps gives 1,000.
    state.counters["perStep"] = (lua_tonumber(s.L, -1) - before) / static_cast<double>(state.iterations());
    lua_settop(s.L, 0);
    // Assumes 1,000 collisions per step, one for each resting box on the ground; perStep shows the
    // number actually delivered.
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_1000CollisionsThroughStepToLuaHandler);

// Steps an equal world whose bodies have no handler. The time above this one in the handled world
// is the price of delivering the collisions.
void BM_Step1000RestingBodiesWithoutHandler(benchmark::State& state)
{
    Physics3DLuaSetup& s = setup();
    for (auto _ : state)
        s.unhandled->stepSimulate(1.0f / 60.0f);
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_Step1000RestingBodiesWithoutHandler);

void BM_1000CollisionsRawPcall(benchmark::State& state)
{
    Physics3DLuaSetup& s = setup();
    for (auto _ : state)
        for (int i = 0; i < 1000; ++i) {
            // Finds the handler by its global name on each call, with no adapter between; no table
            // is created inside the loop.
            lua_getglobal(s.L, "onCollision");
            lua_rawgeti(s.L, LUA_REGISTRYINDEX, s.table);
            lua_pcall(s.L, 1, 0, 0);
            lua_settop(s.L, 0);
        }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_1000CollisionsRawPcall);

// One call into Lua makes all 1,000 casts, so the cost of entering Lua is spread over them and the
// rate reflects the binding.
void BM_1000RayCastsFromLua(benchmark::State& state)
{
    Physics3DLuaSetup& s = setup();
    for (auto _ : state) {
        lua_getglobal(s.L, "rays");
        lua_pushinteger(s.L, 1000);
        lua_pcall(s.L, 1, 0, 0);
        lua_settop(s.L, 0);
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_1000RayCastsFromLua);

void BM_1000RayCastsCpp(benchmark::State& state)
{
    Physics3DLuaSetup& s = setup();
    for (auto _ : state)
        for (int i = 0; i < 1000; ++i) {
            // A new result for each cast, as the Lua loop passes a new table each time.
            Physics3DRayCastResult result;
            // The same vertical ray as in the Lua function, from y = 10 down to y = -10 through
            // the origin. It passes through the starting place of the sphere with i = 528, at x =
            // 0 and z = 0.
            benchmark::DoNotOptimize(s.world->rayCast(Vec3(0, 10, 0), Vec3(0, -10, 0), &result));
        }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_1000RayCastsCpp);

} // namespace

BENCHMARK_MAIN();
