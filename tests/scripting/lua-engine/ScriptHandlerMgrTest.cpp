/*
 * Checks how handlers are kept per object and type, and when their Lua functions are let go. Tests
 * make handler ids with newHandler(), attach them to an object through the manager or its Lua
 * class, and use alive() to see whether an id still leads to a function. The manager owns what it
 * stores: replacing, unregistering, removing everything or destroying the object each release the
 * handlers concerned. The last test goes through the Lua binding, including the errors it raises
 * for wrong arguments.
 */
#include "scripting/lua-engine/ScriptHandlerMgr.h"
#include "scripting/lua-engine/ToluaFix.h"
#include "support/LuaTestHost.h"
#include "TestObjects.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using veved2d::ScriptHandlerMgr;
using Type = ScriptHandlerMgr::HandlerType;

class HandlerManager : public testsupport::LuaTestHost {
protected:
    void SetUp() override
    {
        LuaTestHost::SetUp();
        luatest::registerTestClasses(L);
        mgr = ScriptHandlerMgr::getInstance();
        thing = luatest::TestThing::make();
        stack->pushRefObject(thing, "cc.Ref");
        lua_setglobal(L, "thing");
    }
    void TearDown() override
    {
        // The global is dropped first so that Lua no longer names the object once it is destroyed,
        // and both steps need the Lua state that the base class then closes down.
        run("thing = nil");
        thing->release();  // releases whatever handlers are left
        LuaTestHost::TearDown();
    }

    int newHandler()
    {
        luaL_loadstring(L, "return 1");
        const int id = toluafixRegisterFunction(L, lua_gettop(L));
        lua_settop(L, 0);
        return id;
    }
    bool alive(int handler)
    {
        // The push succeeds only while the id still has a function; the stack is emptied either
        // way, so the check leaves nothing behind.
        const bool pushed = stack->pushHandlerFunction(handler);
        lua_settop(L, 0);
        return pushed;
    }

    ScriptHandlerMgr* mgr = nullptr;
    luatest::TestThing* thing = nullptr;
};

TEST_F(HandlerManager, ReplacingUnregisteringAndRemoving)
{
    const int first = newHandler();
    const int second = newHandler();
    mgr->registerScriptHandler(thing, first, Type::MENU_ITEM_TAP);
    mgr->registerScriptHandler(thing, second, Type::MENU_ITEM_TAP);
    EXPECT_FALSE(alive(first));
    EXPECT_EQ(mgr->getScriptHandler(thing, Type::MENU_ITEM_TAP), second);

    mgr->unregisterScriptHandler(thing, Type::MENU_ITEM_TAP);
    EXPECT_FALSE(alive(second));
    EXPECT_EQ(mgr->getScriptHandler(thing, Type::MENU_ITEM_TAP), 0);
    // The emptied list starts custom numbering again.
    EXPECT_EQ(mgr->registerCustomScriptHandler(thing, newHandler()), Type::EVENT_CUSTOM_BEGAN);
    EXPECT_EQ(mgr->registerCustomScriptHandler(thing, newHandler()), static_cast<Type>(10001));
    // A custom type is one above the type of the last stored pair, not above the highest: after
    // 10000 and 10001, a pair of type 3 at the end makes the next one 4.
    mgr->registerScriptHandler(thing, newHandler(), static_cast<Type>(3));
    EXPECT_EQ(mgr->registerCustomScriptHandler(thing, newHandler()), static_cast<Type>(4));

    const int a = newHandler();
    const int b = newHandler();
    const int c = newHandler();
    mgr->removeObjectAllHandlers(thing);
    mgr->registerScriptHandler(thing, a, Type::NODE_EVENT);
    mgr->registerScriptHandler(thing, b, Type::CALL_FUNC);
    mgr->registerScriptHandler(thing, c, Type::GLNODE_DRAW);
    mgr->removeObjectAllHandlers(thing);
    EXPECT_FALSE(alive(a) || alive(b) || alive(c));
    mgr->removeObjectAllHandlers(thing);  // no entry: nothing

    EXPECT_EQ(mgr->getScriptHandler(nullptr, Type::NODE_EVENT), 0);
    // A null object has to be tolerated here; the call only needs to return.
    mgr->registerScriptHandler(nullptr, newHandler(), Type::NODE_EVENT);
}

TEST_F(HandlerManager, DuplicateTypeFindsTheFirstPair)
{
    const int first = newHandler();
    const int second = newHandler();
    // Replacing a pair drops it and adds the new one at the end. The list goes from 9999, 10000 to
    // 10000, 9999, so the next custom type is 10000 again. Two pairs now share that type, and the
    // lookup returns the earlier one, second.
    mgr->registerScriptHandler(thing, first, static_cast<Type>(9999));
    EXPECT_EQ(mgr->registerCustomScriptHandler(thing, second), static_cast<Type>(10000));
    mgr->registerScriptHandler(thing, newHandler(), static_cast<Type>(10000 - 1));  // replaces the first
    EXPECT_EQ(mgr->registerCustomScriptHandler(thing, newHandler()), static_cast<Type>(10000));
    EXPECT_EQ(mgr->getScriptHandler(thing, static_cast<Type>(10000)), second);
}

TEST_F(HandlerManager, DyingObjectReleasesItsHandlers)
{
    luatest::TestThing* dying = luatest::TestThing::make();
    stack->pushRefObject(dying, "cc.Ref");
    lua_setglobal(L, "dying");
    run("ScriptHandlerMgr:getInstance():registerScriptHandler(dying, function() end, 5)");
    // The id is read before the release because the object, and with it the way to look the
    // handler up, is gone afterwards. The Lua global does not keep the object alive.
    const int handler = mgr->getScriptHandler(dying, Type::LAYER_KEYPAD);
    ASSERT_NE(handler, 0);
    dying->release();
    EXPECT_FALSE(alive(handler));
}

TEST_F(HandlerManager, LuaClass)
{
    // The type 1.9 is cut to 1 for storing, which is MENU_ITEM_TAP, while the value handed back to
    // Lua is still 1.9.
    run("mgr = ScriptHandlerMgr:getInstance()\n"
        "last = mgr:registerScriptHandler(thing, function() return 42 end, 1.9)");
    const int handler = mgr->getScriptHandler(thing, Type::MENU_ITEM_TAP);
    ASSERT_NE(handler, 0);
    EXPECT_EQ(stack->callHandler(handler, 0), 42);
    EXPECT_EQ(eval("last"), "1.9");  // the last argument comes back

    // nil as object: a new handler id is made but nothing is stored.
    luaL_loadstring(L, "return 1");
    // Ids are given out in sequence, so the function registered by the next call can be reached as
    // before + 1 although no object refers to it.
    const int before = toluafixRegisterFunction(L, 1);
    lua_settop(L, 0);
    run("mgr:registerScriptHandler(nil, function() return 7 end, 2)");
    EXPECT_EQ(stack->callHandler(before + 1, 0), 7);

    run("mgr:unregisterScriptHandler(thing, 1)");
    EXPECT_EQ(mgr->getScriptHandler(thing, Type::MENU_ITEM_TAP), 0);
    run("mgr:registerScriptHandler(thing, function() end, 6)\n"
        "mgr:removeObjectAllHandlers(thing)");
    EXPECT_EQ(mgr->getScriptHandler(thing, Type::LAYER_ACCELEROMETER), 0);

    const struct {
        const char* call;
        const char* message;
    } bad[] = {
        {"mgr:registerScriptHandler(thing, 3, 1)", "error in function 'registerScriptHandler'"},
        {"mgr:registerScriptHandler(thing, function() end, 1, 2)", "error in function 'registerScriptHandler'"},
        {"mgr:registerScriptHandler({}, function() end, 1)", "error in function 'registerScriptHandler'"},
        {"mgr:unregisterScriptHandler(thing, 'x')", "error in function 'unregisterScriptHandler'"},
        {"mgr:removeObjectAllHandlers(thing, 1)", "error in function 'removeObjectAllHandlers'"},
        {"ScriptHandlerMgr.getInstance(1)", "error in function 'getInstance'"},
    };
    for (const auto& b : bad) {
        SCOPED_TRACE(b.call);
        // pcall returns false and the message; select(2, ...) keeps just the message, so eval
        // yields the error text to search.
        const std::string result = eval(std::string("select(2, pcall(function() ") + b.call + " end))");
        EXPECT_NE(result.find(b.message), std::string::npos) << result;
    }
    // The position counts the manager itself: mgr is 1, thing is 2, and the 3 given in place of a
    // function is argument 3.
    EXPECT_NE(eval("select(2, pcall(mgr.registerScriptHandler, mgr, thing, 3, 1))").find("argument #3"),
              std::string::npos);
}

} // namespace
