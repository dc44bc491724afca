// Calls across the Lua boundary: one engine -> Lua handler call with two
// numbers (the stack's callHandler) against a raw lua_pcall of the same
// function, and one Lua -> C++ call of a trivial bound method (argument
// checks, receiver, result) against a raw lua_CFunction doing the same work.

#include "engine/base/Ref.h"
#include "scripting/lua-engine/LuaEngine.h"
#include "scripting/lua-engine/ToluaFix.h"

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

} // namespace

BENCHMARK_MAIN();
