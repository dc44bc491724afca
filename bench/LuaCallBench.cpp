// Calls across the Lua boundary: one engine -> Lua handler call with two
// numbers (the stack's callHandler) against a raw lua_pcall of the same
// function; one Lua -> C++ call of a trivial method in the tolua++ style
// (argument checks, receiver, result) against a raw lua_CFunction doing the
// same work; and the binder's getter, two-number setter and Vec2-table
// setter on a node against raw lua_CFunctions doing the same engine work;
// the getter also on receivers of four classes derived from cc.Node in turn.
// Then calls as scripts write them, `b.s:setPosition(b.x, b.y)` over 10,000
// receivers of a derived class (cc.Sprite, ccui.Button) calling rows that
// cc.Node declares, the method looked up on every call: against raw
// lua_CFunctions doing the same engine work stored in the receiver's own
// class (the first table the lookup reads), and against the same loop
// calling the Lua library's rawequal(b.s, b.x, b.y). Each of these rows
// runs its loop and the baseline's back to back per iteration and reports
// both (counters ns and base_ns, per receiver) and their ratio.

#include "engine/base/Ref.h"
#include "engine/base/script/ScriptSupport.h"
#include "engine/scene2d/nodes/Layer.h"
#include "engine/scene2d/nodes/Node.h"
#include "engine/scene2d/nodes/ParallaxNode.h"
#include "engine/scene2d/nodes/ProtectedNode.h"
#include "engine/scene2d/nodes/Scene.h"
#include "scripting/lua-bindings/binder/Binder.h"
#include "scripting/lua-bindings/modules/cc/Classes.h"
#include "scripting/lua-bindings/modules/cc/CcModule.h"
#include "scripting/lua-engine/LuaClassRegistry.h"
#include "scripting/lua-engine/LuaEngine.h"
#include "scripting/lua-engine/ToluaFix.h"

#include "BenchWindow.h"
#include "LuaLoop.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>
#include <tolua++.h>

#include <algorithm>
#include <ctime>
#include <string>
#include <vector>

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

// ---- as scripts write it: the lookup on every call ----

constexpr int kScriptReceivers = 10000;

int rawGetLocalZOrder(lua_State* L)
{
    lua_pushinteger(L, rawNode(L)->getLocalZOrder());
    return 1;
}

int rawSetPosition(lua_State* L)
{
    if (lua_type(L, 2) == LUA_TTABLE)
        return rawSetVec2(L);
    return rawSetXY(L);
}

// Receivers in the global table `receivers`: {s = object, x, y, p = {x, y}}
// for kScriptReceivers objects of the Lua class, made by its create(); the
// raw functions stored in that class's own table. False without a window.
bool scriptReceivers(lua_State* L, const char* luaClass)
{
    static veved2d::Director* director = [L] {
        veved2d::Director* d = benchsupport::directorOnWindow("veved-lua-call-bench", 160, 120);
        veved2d::ScriptEngineRegistry::getInstance()->setScriptEngine(veved2d::LuaEngine::getInstance());
        veved2d::lua_register_all_modules(L);
        return d;
    }();
    if (!director)
        return false;
    static std::string made;
    if (made == luaClass)
        return true;
    luaclass_extend(L, luaClass, "rawGetLocalZOrder", rawGetLocalZOrder);
    luaclass_extend(L, luaClass, "rawSetPosition", rawSetPosition);
    const std::string chunk = std::string("local class = ") + luaClass
        + "\n"
          "if receivers then for _, b in ipairs(receivers) do b.s:release() end end\n"
          "receivers = {}\n"
          "for i = 1, " + std::to_string(kScriptReceivers)
        + " do\n"
          "    local s = class:create() s:retain()\n"
          "    receivers[i] = {s = s, x = i % 640, y = i % 480, p = {x = i % 640, y = i % 480}}\n"
          "end";
    if (luaL_dostring(L, chunk.c_str()) != 0) {
        lua_settop(L, 0);
        return false;
    }
    made = luaClass;
    return true;
}

// A compiled loop running `statement` on each receiver `b`, e.g.
// "b.s:getLocalZOrder()", as a registry reference; LUA_NOREF on an error.
int scriptLoop(lua_State* L, const char* statement)
{
    const std::string chunk = std::string("return function() local bs = receivers for i = 1, #bs do local b = bs[i] ")
        + statement + " end end";
    if (luaL_loadstring(L, chunk.c_str()) != 0 || lua_pcall(L, 0, 1, 0) != 0) {
        lua_settop(L, 0);
        return LUA_NOREF;
    }
    return luaL_ref(L, LUA_REGISTRYINDEX);
}

// Thread CPU time of one run of the loop in ns, or -1 on a Lua error.
double timeScriptLoop(lua_State* L, int loop)
{
    timespec start{}, end{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &start);
    lua_rawgeti(L, LUA_REGISTRYINDEX, loop);
    const int error = lua_pcall(L, 0, 0, 0);
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &end);
    lua_settop(L, 0);
    if (error)
        return -1;
    return static_cast<double>(end.tv_sec - start.tv_sec) * 1e9 + static_cast<double>(end.tv_nsec - start.tv_nsec);
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Per iteration one pass over the receivers running `statement` and one
// running the baseline, back to back, in turn first (the machine's other
// load falls on both alike). Counters: the median ns per receiver of each (thread CPU
// time) and their ratio.
void runScriptLoop(benchmark::State& state, const char* luaClass, const char* statement, const char* baseline)
{
    lua_State* L = benchStack()->getLuaState();
    if (!scriptReceivers(L, luaClass)) {
        state.SkipWithError("no GL window");
        return;
    }
    const int loop = scriptLoop(L, statement);
    const int base = scriptLoop(L, baseline);
    std::vector<double> loopTimes, baseTimes;
    bool baseFirst = false;
    for (auto _ : state) {
        // in turn first: neither gains from the caches the other filled
        baseFirst = !baseFirst;
        const double b0 = baseFirst ? timeScriptLoop(L, base) : 0;
        const double t = timeScriptLoop(L, loop);
        const double b = baseFirst ? b0 : timeScriptLoop(L, base);
        if (t < 0 || b < 0) {
            state.SkipWithError("the loop raised a Lua error");
            break;
        }
        loopTimes.push_back(t / kScriptReceivers);
        baseTimes.push_back(b / kScriptReceivers);
    }
    luaL_unref(L, LUA_REGISTRYINDEX, loop);
    luaL_unref(L, LUA_REGISTRYINDEX, base);
    const double t = median(loopTimes), b = median(baseTimes);
    state.counters["ns"] = t;
    state.counters["base_ns"] = b;
    state.counters["ratio"] = b > 0 ? t / b : 0;
    state.SetItemsProcessed(state.iterations() * kScriptReceivers);
}

#define VEVED_SCRIPT_LOOP(Name, luaClass, statement, baseline)                                                      \
    BENCHMARK_CAPTURE(runScriptLoop, Name, luaClass, statement, baseline)->MinTime(0.5)

// Against the raw function stored in the receiver's own class.
VEVED_SCRIPT_LOOP(SpriteGetter, "cc.Sprite", "b.s:getLocalZOrder()", "b.s:rawGetLocalZOrder()");
VEVED_SCRIPT_LOOP(SpriteTwoNumberSetter, "cc.Sprite", "b.s:setPosition(b.x, b.y)", "b.s:rawSetPosition(b.x, b.y)");
VEVED_SCRIPT_LOOP(SpriteTableSetter, "cc.Sprite", "b.s:setPosition(b.p)", "b.s:rawSetPosition(b.p)");
// Against the same loop calling the Lua library's rawequal.
VEVED_SCRIPT_LOOP(SpriteGetterOverRawequal, "cc.Sprite", "b.s:getLocalZOrder()", "rawequal(b.s, b.x, b.y)");
VEVED_SCRIPT_LOOP(SpriteTwoNumberSetterOverRawequal, "cc.Sprite", "b.s:setPosition(b.x, b.y)",
                  "rawequal(b.s, b.x, b.y)");
VEVED_SCRIPT_LOOP(ButtonGetter, "ccui.Button", "b.s:getLocalZOrder()", "b.s:rawGetLocalZOrder()");
VEVED_SCRIPT_LOOP(ButtonTwoNumberSetter, "ccui.Button", "b.s:setPosition(b.x, b.y)", "b.s:rawSetPosition(b.x, b.y)");
VEVED_SCRIPT_LOOP(ButtonTableSetter, "ccui.Button", "b.s:setPosition(b.p)", "b.s:rawSetPosition(b.p)");
VEVED_SCRIPT_LOOP(ButtonGetterOverRawequal, "ccui.Button", "b.s:getLocalZOrder()", "rawequal(b.s, b.x, b.y)");

} // namespace

BENCHMARK_MAIN();
