// Calls across the Lua boundary: one engine -> Lua handler call with two
// numbers (the stack's callHandler) against a raw lua_pcall of the same
// function; one Lua -> C++ call of a trivial method in the tolua++ style
// (argument checks, receiver, result) against a raw lua_CFunction doing the
// same work; and the binder's getter, two-number setter and Vec2-table
// setter on a node against raw lua_CFunctions doing the same engine work;
// the getter also on receivers of four classes derived from cc.Node in turn.

#include "engine/base/Ref.h"
#include "engine/scene2d/Layer.h"
#include "engine/scene2d/Node.h"
#include "engine/scene2d/ParallaxNode.h"
#include "engine/scene2d/ProtectedNode.h"
#include "engine/scene2d/Scene.h"
#include "scripting/lua-bindings/binder/Binder.h"
#include "scripting/lua-bindings/generated/LuaCcClasses.h"
#include "scripting/lua-bindings/generated/LuaCcModule.h"
#include "scripting/lua-engine/LuaClassRegistry.h"
#include "scripting/lua-engine/LuaEngine.h"
#include "scripting/lua-engine/ToluaFix.h"

#include "LuaLoop.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>
#include <tolua++.h>

namespace {

class BenchObject : public veved2d::Ref {
public:
    int value() const { return 7; }
};

veved2d::LuaStack* benchStack()
{
    static veved2d::LuaStack* stack = [] {
        veved2d::LuaStack* s = veved2d::LuaEngine::getInstance()->getLuaStack();
        s->runString("function add(a, b) return a + b end");
        s->clearStack();
        return s;
    }();
    return stack;
}

void BM_CallHandler(benchmark::State& state)
{
    veved2d::LuaStack* stack = benchStack();
    lua_State* L = stack->getLuaState();
    lua_getglobal(L, "add");
    const int handler = toluafixRegisterFunction(L, lua_gettop(L));
    lua_settop(L, 0);
    for (auto _ : state) {
        stack->pushFloatValue(1.0f);
        stack->pushFloatValue(2.0f);
        benchmark::DoNotOptimize(stack->callHandler(handler, 2));
    }
}
BENCHMARK(BM_CallHandler);

void BM_RawPcall(benchmark::State& state)
{
    lua_State* L = benchStack()->getLuaState();
    for (auto _ : state) {
        lua_getglobal(L, "add");
        lua_pushnumber(L, 1.0);
        lua_pushnumber(L, 2.0);
        lua_pcall(L, 2, 1, 0);
        benchmark::DoNotOptimize(lua_tointeger(L, -1));
        lua_settop(L, 0);
    }
}
BENCHMARK(BM_RawPcall);

int boundValue(lua_State* L)
{
    tolua_Error err;
    if (!tolua_isusertype(L, 1, "bench.Object", 0, &err) || !tolua_isnoobj(L, 2, &err)) {
        tolua_error(L, "#ferror in function 'value'.", &err);
        return 0;
    }
    auto* object = static_cast<BenchObject*>(tolua_tousertype(L, 1, nullptr));
    if (!object) {
        tolua_error(L, "invalid 'cobj' in function 'value'", nullptr);
        return 0;
    }
    lua_pushinteger(L, object->value());
    return 1;
}

int rawValue(lua_State* L)
{
    auto* object = static_cast<BenchObject*>(*static_cast<void**>(lua_touserdata(L, 1)));
    lua_pushinteger(L, object->value());
    return 1;
}

constexpr int kCallsPerRun = 1000;

void runLoop(benchmark::State& state, const char* method)
{
    veved2d::LuaStack* stack = benchStack();
    lua_State* L = stack->getLuaState();
    static BenchObject* object = nullptr;
    if (!object) {
        object = new BenchObject();
        tolua_usertype(L, "bench.Object");
        tolua_module(L, nullptr, 0);
        tolua_beginmodule(L, nullptr);
        tolua_cclass(L, "BenchObject", "bench.Object", "", nullptr);
        tolua_beginmodule(L, "BenchObject");
        tolua_function(L, "value", boundValue);
        tolua_function(L, "rawValue", rawValue);
        tolua_endmodule(L);
        tolua_endmodule(L);
        stack->pushRefObject(object, "bench.Object");
        lua_setglobal(L, "object");
        stack->runString("function loop(name, n) local o = object local f = o[name] "
                         "for i = 1, n do f(o) end end");
        stack->clearStack();
    }
    for (auto _ : state) {
        lua_getglobal(L, "loop");
        lua_pushstring(L, method);
        lua_pushinteger(L, kCallsPerRun);
        lua_pcall(L, 2, 0, 0);
    }
    state.SetItemsProcessed(state.iterations() * kCallsPerRun);
}

void BM_LuaToBoundFunction(benchmark::State& state)
{
    runLoop(state, "value");
}
BENCHMARK(BM_LuaToBoundFunction);

void BM_LuaToRawCFunction(benchmark::State& state)
{
    runLoop(state, "rawValue");
}
BENCHMARK(BM_LuaToRawCFunction);

// ---- the binder against raw functions on a node ----

using veved2d::Node;
using namespace veved2d::binder;

const Row kBenchNodeRows[] = {
    method<Node, Member<&Node::getTag>>("benchGetTag"),
    method<Node, Member<overload<void(float, float)>(&Node::setPosition), Float, Float>>("benchSetXY"),
    method<Node, Member<overload<void(const veved2d::Vec2&)>(&Node::setPosition), Vec2T>>("benchSetVec2"),
};
const ClassTable kBenchNodeClass = classTable<Node>("cc.Ref", kBenchNodeRows);

Node* rawNode(lua_State* L)
{
    return static_cast<Node*>(static_cast<veved2d::Ref*>(*static_cast<void**>(lua_touserdata(L, 1))));
}

int rawGetTag(lua_State* L)
{
    lua_pushnumber(L, rawNode(L)->getTag());
    return 1;
}

int rawSetXY(lua_State* L)
{
    rawNode(L)->setPosition(static_cast<float>(lua_tonumber(L, 2)), static_cast<float>(lua_tonumber(L, 3)));
    lua_settop(L, 1);
    return 1;
}

int rawSetVec2(lua_State* L)
{
    lua_getfield(L, 2, "x");
    lua_getfield(L, 2, "y");
    const veved2d::Vec2 p(static_cast<float>(lua_tonumber(L, -2)), static_cast<float>(lua_tonumber(L, -1)));
    rawNode(L)->setPosition(p);
    lua_settop(L, 1);
    return 1;
}

void runNodeLoop(benchmark::State& state, const char* method, const char* arguments)
{
    veved2d::LuaStack* stack = benchStack();
    lua_State* L = stack->getLuaState();
    static Node* node = nullptr;
    if (!node) {
        node = Node::create();
        node->retain();
        extendClass(L, veved2d::kCcModule, kBenchNodeClass);
        luaclass_extend(L, "cc.Node", "rawGetTag", rawGetTag);
        luaclass_extend(L, "cc.Node", "rawSetXY", rawSetXY);
        luaclass_extend(L, "cc.Node", "rawSetVec2", rawSetVec2);
        stack->pushRefObject(node, "cc.Node");
        lua_setglobal(L, "node");
        veved2d::Node* derived[] = {veved2d::Layer::create(), veved2d::Scene::create(),
                                    veved2d::ProtectedNode::create(), veved2d::ParallaxNode::create()};
        lua_newtable(L);
        for (int i = 0; i < 4; ++i) {
            derived[i]->retain();
            stack->pushRefObject(derived[i], "cc.Node");
            lua_rawseti(L, -2, i + 1);
        }
        lua_setglobal(L, "derived");
        stack->runString("point = {x = 1, y = 2}\n"
                         "function nodeLoop0(name, n) local o = node local f = o[name] "
                         "for i = 1, n do f(o) end end\n"
                         "function nodeLoopXY(name, n) local o = node local f = o[name] "
                         "for i = 1, n do f(o, i, 2) end end\n"
                         "function nodeLoopVec2(name, n) local o, p = node, point local f = o[name] "
                         "for i = 1, n do f(o, p) end end\n"
                         "function nodeLoopDerived(name, n) local d = derived local f = node[name] "
                         "for i = 1, n, 4 do f(d[1]) f(d[2]) f(d[3]) f(d[4]) end end");
        stack->clearStack();
    }
    benchsupport::runLuaLoop(state, L, arguments, method, kCallsPerRun);
}

BENCHMARK_CAPTURE(runNodeLoop, BinderGetter, "benchGetTag", "nodeLoop0");
BENCHMARK_CAPTURE(runNodeLoop, RawGetter, "rawGetTag", "nodeLoop0");
BENCHMARK_CAPTURE(runNodeLoop, BinderGetterFourDerivedReceivers, "benchGetTag", "nodeLoopDerived");
BENCHMARK_CAPTURE(runNodeLoop, RawGetterFourDerivedReceivers, "rawGetTag", "nodeLoopDerived");
BENCHMARK_CAPTURE(runNodeLoop, BinderTwoNumberSetter, "benchSetXY", "nodeLoopXY");
BENCHMARK_CAPTURE(runNodeLoop, RawTwoNumberSetter, "rawSetXY", "nodeLoopXY");
BENCHMARK_CAPTURE(runNodeLoop, BinderVec2Setter, "benchSetVec2", "nodeLoopVec2");
BENCHMARK_CAPTURE(runNodeLoop, RawVec2Setter, "rawSetVec2", "nodeLoopVec2");

} // namespace

BENCHMARK_MAIN();
