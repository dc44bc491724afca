#pragma once

// A window with a running scene, set as the Lua global "scene", and the
// Lua engine; helpers for Lua case tables (expression, expected text).

#include "engine/base/ScriptSupport.h"
#include "engine/scene2d/Scene.h"
#include "scripting/lua-engine/LuaBasicConversions.h"
#include "scripting/lua-engine/LuaEngine.h"
#include "support/GLTestFixture.h"
#include "support/LuaChunks.h"

#include <gtest/gtest.h>
#include <tolua++.h>

#include <string>
#include <vector>

namespace testsupport {

struct LuaCase {
    std::string expression;
    std::string expected;
};

// The text a wrong count raises: tail " \n" (methods), "\n " (class
// functions), "" (overloaded class functions) or "\n", as an evalLua error.
inline std::string luaCountError(const std::string& context, int argc, int expected, const char* tail = " \n")
{
    return "<error: " + context + " has wrong number of arguments: " + std::to_string(argc) + ", was expecting "
           + std::to_string(expected) + tail + ">";
}
inline std::string luaInvalidArguments(const std::string& cName)
{
    return "<error: invalid arguments in function 'lua_veved2er_" + cName + "'>";
}

template <class Window = GLTestFixture>
class LuaSceneFixture : public Window {
protected:
    void SetUp() override
    {
        Window::SetUp();
        engine = veved2d::LuaEngine::getInstance();
        veved2d::ScriptEngineRegistry::getInstance()->setScriptEngine(engine);
        L = engine->getLuaStack()->getLuaState();
        scene = this->keep(veved2d::Scene::create());
        this->director->runWithScene(scene);
        this->frame();
        global("scene", scene);
    }

    void TearDown() override
    {
        veved2d::ScriptEngineRegistry::getInstance()->removeScriptEngine();
        Window::TearDown();
    }

    // The object as a global, under the Lua class of its dynamic type.
    void global(const char* name, veved2d::Ref* object)
    {
        luaconv_push_object(L, "cc.Ref", object);
        lua_setglobal(L, name);
    }
    // The object a global holds, kept until the test ends.
    template <class T>
    T* take(const char* name)
    {
        lua_getglobal(L, name);
        void* p = tolua_tousertype(L, -1, nullptr);
        lua_pop(L, 1);
        return p ? this->keep(static_cast<T*>(static_cast<veved2d::Ref*>(p))) : nullptr;
    }

    void run(const std::string& code) { ASSERT_EQ("", runLua(L, code)) << code; }
    std::string eval(const std::string& expression) { return evalLua(L, expression); }
    void check(const std::vector<LuaCase>& cases)
    {
        for (const LuaCase& c : cases)
            EXPECT_EQ(c.expected, eval(c.expression)) << c.expression;
    }

    veved2d::LuaEngine* engine = nullptr;
    lua_State* L = nullptr;
    veved2d::Scene* scene = nullptr;
};

} // namespace testsupport
