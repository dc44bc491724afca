// cc.GLProgramState:setUniformFloat from Lua, by uniform name and by
// location, through the binder's two-form row (location form tried first)
// against hand-written lua_CFunctions making the same engine call.

#include "BenchWindow.h"
#include "LuaLoop.h"

#include "engine/renderer/shaders/GLProgram.h"
#include "engine/renderer/shaders/GLProgramState.h"
#include "scripting/lua-engine/LuaClassRegistry.h"
#include "scripting/lua-engine/LuaEngine.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <string>

namespace {

using veved2d::GLProgramState;

// Runs two Lua loops over one shared program state, varying only the method they look up.
// benchLua() builds everything once: the window comes first because compiling shaders needs a GL
// context, then the raw functions are added to the class, the object is published as a global and
// the loops are defined. Each benchmark names a method and a loop, which runUniformLoop passes to
// the shared Lua runner.
constexpr int kCallsPerRun = 1000;

// Argument 1 must be a full userdata whose block holds the object's address as a Ref*; the cast
// goes back through Ref for that reason.
GLProgramState* rawState(lua_State* L)
{
    return static_cast<GLProgramState*>(static_cast<veved2d::Ref*>(*static_cast<void**>(lua_touserdata(L, 1))));
}

int rawSetUniformFloatByName(lua_State* L)
{
    size_t length = 0;
    const char* name = lua_tolstring(L, 2, &length);
    rawState(L)->setUniformFloat(std::string(name, length), static_cast<float>(lua_tonumber(L, 3)));
    // Leaves only the object on the stack and returns it, so a call with (s, 'u_value', 3) yields
    // s.
    lua_settop(L, 1);
    return 1;
}

int rawSetUniformFloatByLocation(lua_State* L)
{
    rawState(L)->setUniformFloat(static_cast<int32_t>(lua_tonumber(L, 2)), static_cast<float>(lua_tonumber(L, 3)));
    lua_settop(L, 1);
    return 1;
}

// The Lua state with "state" (a program state with the float uniform
// "u_value") and the loops; null without a window.
lua_State* benchLua()
{
    static lua_State* L = []() -> lua_State* {
        if (!benchsupport::directorOnWindow("glprogramstate-bench", 64, 64))
            return nullptr;
        veved2d::LuaStack* stack = veved2d::LuaEngine::getInstance()->getLuaStack();
        lua_State* S = stack->getLuaState();
        auto* program = veved2d::GLProgram::createWithByteArrays(
            "attribute vec4 a_position; void main() { gl_Position = a_position; }",
            "uniform float u_value; void main() { gl_FragColor = vec4(u_value); }");
        if (!program)
            return nullptr;
        GLProgramState* state = GLProgramState::create(program);
        // This reference is not given back, so the object stays valid for each later loop.
        state->retain();
        luaclass_extend(S, "cc.GLProgramState", "rawSetUniformFloatByName", rawSetUniformFloatByName);
        luaclass_extend(S, "cc.GLProgramState", "rawSetUniformFloatByLocation", rawSetUniformFloatByLocation);
        stack->pushRefObject(state, "cc.GLProgramState");
        lua_setglobal(S, "state");
        const int location = program->getUniformLocation("u_value");
        // The location is pasted in as a number, so location 0 gives "location = 0". Each loop
        // fetches s[name] once before it starts, which keeps the method lookup out of the per-call
        // cost.
        stack->runString(("location = " + std::to_string(location) + "\n"
                          "function byName(name, n) local s = state local f = s[name] "
                          "for i = 1, n do f(s, 'u_value', i) end end\n"
                          "function byLocation(name, n) local s, l = state, location local f = s[name] "
                          "for i = 1, n do f(s, l, i) end end")
                             .c_str());
        stack->clearStack();
        return S;
    }();
    return L;
}

void runUniformLoop(benchmark::State& state, const char* method, const char* loop)
{
    lua_State* L = benchLua();
    if (!L) {
        state.SkipWithError("no GL window");
        return;
    }
    benchsupport::runLuaLoop(state, L, loop, method, kCallsPerRun);
}

// The last two strings must match a method of cc.GLProgramState and a Lua global defined in
// benchLua().
BENCHMARK_CAPTURE(runUniformLoop, BinderByName, "setUniformFloat", "byName");
BENCHMARK_CAPTURE(runUniformLoop, RawByName, "rawSetUniformFloatByName", "byName");
BENCHMARK_CAPTURE(runUniformLoop, BinderByLocation, "setUniformFloat", "byLocation");
BENCHMARK_CAPTURE(runUniformLoop, RawByLocation, "rawSetUniformFloatByLocation", "byLocation");

} // namespace

BENCHMARK_MAIN();
