/*
 * Gives each test a Lua state in which the cc classes used by the hand-written bindings exist and
 * a live director can be stepped by hand. SetUp starts the base host, takes the scheduler and
 * dispatcher from the director, then fills the gaps in the cc module and registers the manual
 * bindings on top. Tests pass objects in and out as Lua globals, run chunks and advance time
 * themselves. TearDown runs in the opposite order, because nodes and handlers need the director
 * and the Lua state to outlive them.
 */
#pragma once

// The Lua test host with a director (scheduler, dispatcher) and the cc
// classes the hand-written bindings extend: each class missing from the
// generated module is declared here, then the hand-written registration
// runs again, so the tests see what scripts see.

#include "engine/base/Director.h"
#include "engine/base/Scheduler.h"
#include "engine/base/events/EventDispatcher.h"
#include "engine/base/events/EventListenerAcceleration.h"
#include "engine/base/events/EventListenerCustom.h"
#include "engine/base/events/EventListenerKeyboard.h"
#include "engine/base/events/EventListenerMouse.h"
#include "engine/base/events/EventListenerTouch.h"
#include "engine/base/console/Console.h"
#include "engine/renderer/textures/Texture2D.h"
#include "engine/renderer/textures/TextureCache.h"
#include "engine/scene2d/menus/MenuItem.h"
#include "engine/scene2d/nodes/Node.h"
#include "scripting/lua-bindings/modules/cc/CcManual.h"
#include "scripting/lua-bindings/binder/LuaManualSupport.h"
#include "scripting/lua-engine/LuaCallFunc.h"
#include "scripting/lua-engine/LuaClassRegistry.h"
#include "support/LuaFunctionIds.h"
#include "support/LuaTestHost.h"

#include <string>
#include <typeinfo>
#include <vector>

namespace manualtest {

// One row of the class table. An empty luaBase marks a root class, and a null typeidName marks a
// row with no C++ type name to map.
struct TestClass {
    const char* shortName;
    const char* luaType;
    const char* luaBase;
    const char* typeidName;
};

// Works through the table in order, leaves classes that already exist untouched, and keeps the Lua
// stack balanced.
inline void declareMissingCcClasses(lua_State* L)
{
    using namespace veved2d;
    // Bases come before the classes that name them, so keep that order when adding rows:
    // cc.EventListenerMouse needs cc.EventListener, which needs cc.Ref.
    const TestClass classes[] = {
        {"Ref", "cc.Ref", "", nullptr},
        {"Node", "cc.Node", "cc.Ref", typeid(Node).name()},
        {"MenuItem", "cc.MenuItem", "cc.Node", typeid(MenuItem).name()},
        {"Scheduler", "cc.Scheduler", "cc.Ref", typeid(Scheduler).name()},
        {"Action", "cc.Action", "cc.Ref", nullptr},
        {"CallFunc", "cc.CallFunc", "cc.Action", typeid(LuaCallFunc).name()},
        {"Texture2D", "cc.Texture2D", "cc.Ref", typeid(Texture2D).name()},
        {"TextureCache", "cc.TextureCache", "cc.Ref", typeid(TextureCache).name()},
        {"Console", "cc.Console", "cc.Ref", typeid(Console).name()},
        {"Touch", "cc.Touch", "cc.Ref", nullptr},
        {"Event", "cc.Event", "cc.Ref", nullptr},
        {"EventCustom", "cc.EventCustom", "cc.Event", nullptr},
        {"EventListener", "cc.EventListener", "cc.Ref", nullptr},
        {"EventListenerKeyboard", "cc.EventListenerKeyboard", "cc.EventListener",
         typeid(EventListenerKeyboard).name()},
        {"EventListenerMouse", "cc.EventListenerMouse", "cc.EventListener", typeid(EventListenerMouse).name()},
        {"EventListenerTouchOneByOne", "cc.EventListenerTouchOneByOne", "cc.EventListener",
         typeid(EventListenerTouchOneByOne).name()},
        {"EventListenerTouchAllAtOnce", "cc.EventListenerTouchAllAtOnce", "cc.EventListener",
         typeid(EventListenerTouchAllAtOnce).name()},
        {"EventListenerAcceleration", "cc.EventListenerAcceleration", "cc.EventListener",
         typeid(EventListenerAcceleration).name()},
        {"EventListenerCustom", "cc.EventListenerCustom", "cc.EventListener", typeid(EventListenerCustom).name()},
    };
    // The globals table is the parent in which the cc module is opened; it stays on the stack
    // until the last pop.
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    luaclass_open_module(L, "cc");
    for (const TestClass& c : classes) {
        // Only the presence of the table matters, so the value is popped at once on both paths. If
        // cc.Node exists but cc.MenuItem doesn't, the first is skipped and the second declared.
        const bool exists = luaclass_push_function_table(L, c.luaType);
        lua_pop(L, 1);
        if (exists)
            continue;
        luaclass_declare(L, c.shortName, c.luaType, c.luaBase);
        luaclass_map_names(c.typeidName, c.shortName, c.luaType);
    }
    luaclass_close(L);
    lua_pop(L, 1);
    // Comes last because the manual functions are added to classes that must already be declared.
    veved2d::lua_register_core_manual_bindings(L);
}

using testsupport::storedLuaFunctions;

class ManualBindingsHost : public testsupport::LuaTestHost {
protected:
    void SetUp() override
    {
        // The base goes first: the declarations below need its Lua state.
        LuaTestHost::SetUp();
        director = veved2d::Director::getInstance();
        scheduler = director->getScheduler();
        dispatcher = director->getEventDispatcher();
        dispatcher->setEnabled(true);
        declareMissingCcClasses(L);
    }

    // What the tests made goes while the engine is still installed, so
    // that its handlers are released with it.
    void TearDown() override
    {
        // Undoes runningNode() step by step; the release matches its retain.
        for (veved2d::Node* node : runningNodes) {
            node->onExit();
            node->cleanup();
            node->release();
        }
        runningNodes.clear();
        // Drops autoreleased objects now, before the director and the Lua state go.
        veved2d::AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
        director->release();
        LuaTestHost::TearDown();
    }

    // The object as the Lua global of that name.
    void setGlobal(const char* name, veved2d::Ref* object, const char* luaType)
    {
        veved2d::luaManualPushObject(L, object, luaType);
        lua_setglobal(L, name);
    }

    // T must be the object's real type, as nothing checks it. The cast goes through Ref because
    // setGlobal() pushes a Ref pointer, and T may place its Ref base at another address.
    template <class T>
    T* global(const char* name)
    {
        lua_getglobal(L, name);
        void* object = tolua_tousertype(L, -1, nullptr);
        lua_pop(L, 1);
        return static_cast<T*>(static_cast<veved2d::Ref*>(object));
    }

    // The error text of a chunk, "" when it runs.
    std::string errorOf(const std::string& code)
    {
        std::string text;
        // A failed load skips the call, so either failure leaves exactly one message on the stack.
        // It is copied before the pop, after which Lua may free it.
        if (luaL_loadstring(L, code.c_str()) != 0 || lua_pcall(L, 0, 0, 0) != 0) {
            text = lua_tostring(L, -1);
            lua_pop(L, 1);
        }
        return text;
    }

    int storedFunctions() { return storedLuaFunctions(L); }

    // A node that runs its actions (kept until the test ends), as the Lua
    // global of that name when one is given.
    veved2d::Node* runningNode(const char* name = nullptr)
    {
        // The retain keeps the node alive past the pool that create() leaves it to, and onEnter()
        // sets it running without a scene.
        veved2d::Node* node = veved2d::Node::create();
        node->retain();
        node->onEnter();
        runningNodes.push_back(node);
        if (name)
            setGlobal(name, node, "cc.Node");
        return node;
    }

    void frame(float dt) { scheduler->update(dt); }

    // SetUp fills these three; they must not be used once TearDown has released the director.
    veved2d::Director* director = nullptr;
    veved2d::Scheduler* scheduler = nullptr;
    veved2d::EventDispatcher* dispatcher = nullptr;
    std::vector<veved2d::Node*> runningNodes;
};

} // namespace manualtest
