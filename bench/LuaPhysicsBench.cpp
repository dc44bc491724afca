// The physics bindings' costs: begin contacts handed to a Lua handler
// through the contact listener against a raw lua_pcall per contact pushing
// the same contact; a step of 1,000 bodies followed by a Lua loop reading
// every body's position against the step alone.

#include "engine/base/script/ScriptSupport.h"
#include "engine/physics/physics2d/PhysicsBody.h"
#include "engine/physics/physics2d/PhysicsContact.h"
#include "engine/physics/physics2d/PhysicsWorld.h"
#include "engine/scene2d/nodes/Scene.h"
#include "scripting/lua-engine/LuaEngine.h"
#include "scripting/lua-engine/ToluaFix.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <vector>

using namespace veved2d;

namespace {

// A contact made by hand from two shapes and marked as a begin event, so that it can be given to
// the listener without a world detecting a collision.
struct BenchContact : PhysicsContact {
    BenchContact(PhysicsShape* a, PhysicsShape* b) : PhysicsContact(a, b) { _eventCode = EventCode::BEGIN; }
};

// Builds the two workloads of the 2D benchmarks: a listener with a Lua handler plus one hand-made
// contact, and a scene of 1,000 bodies that Lua can reach through the global "bodies". The script
// runs first because the listener is fetched from a global it sets; positions() reads "bodies"
// only when called, so that table may be filled later.
struct PhysicsLuaSetup {
    lua_State* L = nullptr;
    LuaEngine* engine = nullptr;
    EventListenerPhysicsContact* listener = nullptr;
    BenchContact* contact = nullptr;
    Scene* scene = nullptr;

    PhysicsLuaSetup()
    {
        engine = LuaEngine::getInstance();
        ScriptEngineRegistry::getInstance()->setScriptEngine(engine);
        L = engine->getLuaStack()->getLuaState();
        engine->runString("begins = 0\n"
                          "function onBegin(contact) begins = begins + 1 return true end\n"
                          "listener = cc.EventListenerPhysicsContact:create()\n"
                          "listener:registerScriptHandler(onBegin, 53)\n"
                          "listener:retain()\n"
                          "function positions() local s = 0 for i = 1, #bodies do s = s + bodies[i]:getPosition().y end"
                          " return s end");
        lua_getglobal(L, "listener");
        // The cast through Ref* lets the compiler adjust the address on the way to the listener
        // type. The script's retain() keeps the object alive for this pointer.
        listener = static_cast<EventListenerPhysicsContact*>(static_cast<Ref*>(tolua_tousertype(L, -1, nullptr)));
        lua_pop(L, 1);
        PhysicsShape* a = PhysicsShapeCircle::create(1);
        PhysicsShape* b = PhysicsShapeCircle::create(1);
        // The contact is used for the whole run, so its two shapes are retained along with it.
        a->retain();
        b->retain();
        contact = new BenchContact(a, b);

        scene = Scene::createWithPhysics();
        scene->retain();
        // Leaves stepping to the benchmarks: the world moves only when they call step(), so each
        // iteration holds one step of their choosing.
        scene->getPhysicsWorld()->setAutoStep(false);
        // This table stays on the stack through the loop, with each body stored into it, and
        // becomes the global "bodies" afterwards.
        lua_newtable(L);
        for (int i = 0; i < 1000; ++i) {
            Node* node = Node::create();
            node->setPhysicsBody(PhysicsBody::createCircle(4));
            // A grid of 40 columns and 25 rows, 10 apart. The circles have radius 4, so a gap of 2
            // is left between neighbours; i = 999 lands at (390, 240).
            node->setPosition(static_cast<float>(i % 40) * 10.0f, static_cast<float>(i / 40) * 10.0f);
            scene->addChild(node);
            // Keys run from 1 to 1,000 without a hole, which the #bodies in positions() depends
            // on. Key and value lie above the table, hence the -3 in the rawset.
            lua_pushnumber(L, i + 1);
            toluafixPushRefObject(L, static_cast<int>(node->getPhysicsBody()->_ID), &node->getPhysicsBody()->_luaID,
                                  node->getPhysicsBody(), "cc.PhysicsBody");
            lua_rawset(L, -3);
        }
        lua_setglobal(L, "bodies");
        // Called by hand, as no Director runs this scene, and only after all the nodes have been
        // added.
        scene->onEnter();
    }
};

// The static is built on first use and shared, so the bodies keep the positions and speeds that
// earlier benchmarks gave them.
PhysicsLuaSetup& setup()
{
    static PhysicsLuaSetup s;
    return s;
}

void BM_BeginContactsToLuaHandler(benchmark::State& state)
{
    PhysicsLuaSetup& s = setup();
    // The number of contacts per iteration, 100 or 1,000. Items are counted per contact, so the
    // two sizes give comparable rates.
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        for (int i = 0; i < n; ++i)
            benchmark::DoNotOptimize(s.listener->onContactBegin(*s.contact));
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_BeginContactsToLuaHandler)->Arg(100)->Arg(1000);

void BM_BeginContactsRawPcall(benchmark::State& state)
{
    PhysicsLuaSetup& s = setup();
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        for (int i = 0; i < n; ++i) {
            lua_getglobal(s.L, "onBegin");
            // Pushes the same contact object on each pass, so the loop measures the push and the
            // call without creating contacts.
            toluafixPushRefObject(s.L, static_cast<int>(s.contact->_ID), &s.contact->_luaID, s.contact,
                                  "cc.PhysicsContact");
            lua_pcall(s.L, 1, 1, 0);
            // Reads the handler's true, as a caller deciding on the contact would, before the
            // settop clears it.
            benchmark::DoNotOptimize(lua_toboolean(s.L, -1));
            lua_settop(s.L, 0);
        }
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_BeginContactsRawPcall)->Arg(100)->Arg(1000);

// The step alone, to be subtracted from the benchmark below, which steps the same world.
void BM_Step1000Bodies(benchmark::State& state)
{
    PhysicsLuaSetup& s = setup();
    for (auto _ : state)
        s.scene->getPhysicsWorld()->step(1.0f / 60.0f);
}
BENCHMARK(BM_Step1000Bodies);

void BM_Step1000BodiesAndLuaPositions(benchmark::State& state)
{
    PhysicsLuaSetup& s = setup();
    for (auto _ : state) {
        s.scene->getPhysicsWorld()->step(1.0f / 60.0f);
        // A single Lua call loops over all 1,000 bodies, so the time added to the step is mostly
        // the getPosition calls.
        lua_getglobal(s.L, "positions");
        lua_pcall(s.L, 0, 1, 0);
        benchmark::DoNotOptimize(lua_tonumber(s.L, -1));
        lua_settop(s.L, 0);
    }
}
BENCHMARK(BM_Step1000BodiesAndLuaPositions);

} // namespace

BENCHMARK_MAIN();
