// The attribute component's getInt/getString rows against raw
// lua_CFunctions doing the same engine work.

#include "engine/base/ScriptSupport.h"
#include "engine/editor-support/studio/ComAttribute.h"
#include "scripting/lua-engine/LuaBasicConversions.h"
#include "scripting/lua-engine/LuaEngine.h"

#include "LuaLoop.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>
#include <tolua++.h>

#include <string>

namespace {

// The loop count given to attributeLoop. Each pass makes one getInt and one getString call, so
// 1,000 passes are 2,000 calls.
constexpr int kCalls = 1000;

// Returns the component in the first argument, or null when that argument isn't userdata; both raw
// functions turn null into a Lua error. The step through Ref* lets the downcast adjust the
// address.
vevedstudio::ComAttribute* attributeOf(lua_State* L)
{
    void* p = lua_isuserdata(L, 1) ? tolua_tousertype(L, 1, nullptr) : nullptr;
    return p ? static_cast<vevedstudio::ComAttribute*>(static_cast<veved2d::Ref*>(p)) : nullptr;
}

// Does the checks a binding needs, two arguments with a component first and a key that converts to
// a string, and then the engine call. With the script's data it pushes 9 for "score".
int rawGetInt(lua_State* L)
{
    vevedstudio::ComAttribute* attribute = attributeOf(L);
    std::string key;
    if (!attribute || lua_gettop(L) != 2 || !luaconv_to_std_string(L, 2, &key, ""))
        return luaL_error(L, "rawGetInt");
    lua_pushnumber(L, attribute->getInt(key));
    return 1;
}

int rawGetString(lua_State* L)
{
    vevedstudio::ComAttribute* attribute = attributeOf(L);
    std::string key;
    if (!attribute || lua_gettop(L) != 2 || !luaconv_to_std_string(L, 2, &key, ""))
        return luaL_error(L, "rawGetString");
    const std::string value = attribute->getString(key);
    // Passes the length, so the string doesn't have to be measured again and may contain zero
    // bytes. Lua makes its own copy, so the local may end with the function.
    lua_pushlstring(L, value.data(), value.size());
    return 1;
}

// Registers the modules first, as the script needs ccs.ComAttribute, and adds the raw functions
// beside them. Both branches of attributeLoop then read the same two attributes from one retained
// component.
struct Setup {
    lua_State* L = nullptr;

    Setup()
    {
        veved2d::LuaEngine* engine = veved2d::LuaEngine::getInstance();
        veved2d::ScriptEngineRegistry::getInstance()->setScriptEngine(engine);
        L = engine->getLuaStack()->getLuaState();
        veved2d::lua_register_all_modules(L);
        lua_register(L, "rawGetInt", rawGetInt);
        lua_register(L, "rawGetString", rawGetString);
        engine->runString("stats = ccs.ComAttribute:create() stats:retain()\n"
                          "stats:setInt('score', 9) stats:setString('title', 'hero')\n"
                          "function attributeLoop(what, n)\n"
                          "  if what == 'rows' then\n"
                          "    for i = 1, n do stats:getInt('score') stats:getString('title') end\n"
                          "  else\n"
                          "    for i = 1, n do rawGetInt(stats, 'score') rawGetString(stats, 'title') end\n"
                          "  end\n"
                          "end");
        // Leaves an empty stack for the loops that follow.
        lua_settop(L, 0);
    }
};

// The component and the loop function are created on the first call, before that benchmark starts
// timing.
Setup& setup()
{
    static Setup s;
    return s;
}

void BM_AttributeRows(benchmark::State& state)
{
    benchsupport::runLuaLoop(state, setup().L, "attributeLoop", "rows", kCalls);
}
BENCHMARK(BM_AttributeRows);

// Any word other than "rows" takes the script's else branch, which calls the raw functions.
void BM_AttributeRawCFunctions(benchmark::State& state)
{
    benchsupport::runLuaLoop(state, setup().L, "attributeLoop", "raw", kCalls);
}
BENCHMARK(BM_AttributeRawCFunctions);

} // namespace

BENCHMARK_MAIN();
