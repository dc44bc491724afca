#pragma once

// A window with the Lua engine, helpers for Lua case tables (expression,
// expected text); LuaSceneFixture adds a running scene, set as the Lua
// global "scene".

#include "engine/base/script/ScriptSupport.h"
#include "engine/scene2d/nodes/Scene.h"
#include "scripting/lua-engine/LuaBasicConversions.h"
#include "scripting/lua-engine/LuaEngine.h"
#include "support/GLTestFixture.h"
#include "support/LuaBindingTexts.h"
#include "support/LuaChunks.h"
#include "support/TempResourceRoot.h"

#include <gtest/gtest.h>
#include <tolua++.h>

#include <memory>
#include <string>
#include <vector>

namespace testsupport {

struct LuaCase {
    std::string expression;
    std::string expected;
};

// The window with a temporary resource root, made before it and gone after it.
class ResourceRootGLFixture : public GLTestFixture {
protected:
    void SetUp() override
    {
        root = std::make_unique<TempResourceRoot>();
        GLTestFixture::SetUp();
    }
    void TearDown() override
    {
        GLTestFixture::TearDown();
        root.reset();
    }

    std::unique_ptr<TempResourceRoot> root;
};

template <class Window = GLTestFixture>
class LuaEngineFixture : public Window {
protected:
    void SetUp() override
    {
        Window::SetUp();
        engine = veved2d::LuaEngine::getInstance();
        veved2d::ScriptEngineRegistry::getInstance()->setScriptEngine(engine);
        L = engine->getLuaStack()->getLuaState();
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
    // The object a global holds (null for anything else), not kept.
    template <class T>
    T* peek(const char* name)
    {
        lua_getglobal(L, name);
        void* p = lua_isuserdata(L, -1) ? tolua_tousertype(L, -1, nullptr) : nullptr;
        lua_pop(L, 1);
        return p ? static_cast<T*>(static_cast<veved2d::Ref*>(p)) : nullptr;
    }
    // The object a global holds, kept until the test ends.
    template <class T>
    T* take(const char* name)
    {
        return this->keep(peek<T>(name));
    }

    // A chunk that fails fails the test and returns; a body that goes on
    // with what the chunk made wraps the call in ASSERT_NO_FATAL_FAILURE.
    void run(const std::string& code) { ASSERT_EQ("", runLua(L, code)) << code; }
    std::string eval(const std::string& expression) { return evalLua(L, expression); }
    void check(const std::vector<LuaCase>& cases)
    {
        for (const LuaCase& c : cases)
            EXPECT_EQ(c.expected, eval(c.expression)) << c.expression;
    }

    // A new scene run by the director, one frame drawn; kept until the test ends.
    veved2d::Scene* runScene()
    {
        veved2d::Scene* started = this->keep(veved2d::Scene::create());
        this->director->runWithScene(started);
        this->frame();
        return started;
    }

    veved2d::LuaEngine* engine = nullptr;
    lua_State* L = nullptr;
};

template <class Window = GLTestFixture>
class LuaSceneFixture : public LuaEngineFixture<Window> {
protected:
    void SetUp() override
    {
        LuaEngineFixture<Window>::SetUp();
        scene = this->runScene();
        this->global("scene", scene);
    }

    veved2d::Scene* scene = nullptr;
};

} // namespace testsupport
