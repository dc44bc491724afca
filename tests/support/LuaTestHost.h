#pragma once

// A GoogleTest fixture that starts the Lua engine, installed as the script
// engine, on a temporary project directory (the resource root), and runs Lua
// text in it. The engine is removed again after each test.

#include "engine/base/AutoreleasePool.h"
#include "engine/base/script/ScriptSupport.h"
#include "scripting/lua-engine/LuaEngine.h"
#include "support/TempResourceRoot.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace testsupport {

class LuaTestHost : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = std::make_unique<TempResourceRoot>();
        engine = veved2d::LuaEngine::getInstance();
        veved2d::ScriptEngineRegistry::getInstance()->setScriptEngine(engine);
        stack = engine->getLuaStack();
        L = stack->getLuaState();
    }

    void TearDown() override
    {
        veved2d::ScriptEngineRegistry::getInstance()->removeScriptEngine();
        if (veved2d::AutoreleasePool* pool = veved2d::AutoreleasePoolStack::getInstance()->getCurrentPool())
            pool->clear();
        root.reset();
    }

    // Writes a file under the project directory; returns its full path.
    std::string writeFile(const std::string& name, const std::string& bytes) const
    {
        return root->tmp.write(name, bytes);
    }

    // Runs the text as a chunk through the engine (stack emptied after);
    // the chunk's integer result.
    int run(const std::string& code) { return engine->runString(code.c_str()); }

    // tostring() of a Lua expression, or "<error: ...>" when it fails.
    std::string eval(const std::string& expression)
    {
        const int top = lua_gettop(L);
        std::string result;
        if (luaL_loadstring(L, ("return tostring(" + expression + ")").c_str()) != 0
            || lua_pcall(L, 0, 1, 0) != 0)
            result = std::string("<error: ") + lua_tostring(L, -1) + ">";
        else
            result = lua_tostring(L, -1);
        lua_settop(L, top);
        return result;
    }

    std::unique_ptr<TempResourceRoot> root;
    veved2d::LuaEngine* engine = nullptr;
    veved2d::LuaStack* stack = nullptr;
    lua_State* L = nullptr;
};

} // namespace testsupport
