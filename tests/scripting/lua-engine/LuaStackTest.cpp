/*
 * Drives the Lua stack and engine wrappers from C++ and checks the returned integers, the height
 * of the Lua stack and the log text. The fixture turns a Lua expression into a handler id; tests
 * push arguments and pass that id with the argument count. A traceback function written in Lua
 * gathers messages in the global errors, and tests about logging remove or replace it, since its
 * presence decides who reports a failure. Several tests park a string below the arguments to prove
 * that a call pops no more than its own values.
 */
#include "engine/base/Scheduler.h"
#include "engine/base/script/ScriptSupport.h"
#include "engine/base/deprecated/__Array.h"
#include "engine/base/deprecated/__Bool.h"
#include "engine/base/deprecated/__Double.h"
#include "engine/base/deprecated/__String.h"
#include "engine/scene2d/nodes/Node.h"
#include "scripting/lua-engine/ToluaFix.h"
#include "support/LuaTestHost.h"
#include "TestObjects.h"

#include <gtest/gtest.h>

#include "support/LogCapture.h"

#include <string>

namespace {

class LuaStackCalls : public testsupport::LuaTestHost {
protected:
    void SetUp() override
    {
        LuaTestHost::SetUp();
        luatest::registerTestClasses(L);
        run("errors = {}\n"
            "function __G__TRACKBACK__(msg) errors[#errors + 1] = msg end");
    }

    // A handler id for the value of a Lua expression.
    int handler(const std::string& expression)
    {
        luaL_loadstring(L, ("return " + expression).c_str());
        lua_pcall(L, 0, 1, 0);
        const int id = toluafixRegisterFunction(L, lua_gettop(L));
        // Clears the whole stack, not just the function, so a test has to create its handlers
        // before it pushes values it wants to keep.
        lua_settop(L, 0);
        return id;
    }
};

TEST_F(LuaStackCalls, ResultsOfACallBecomeIntegers)
{
    // Numbers lose their fraction toward zero (3.9 gives 3, -3.9 gives -3), numeric text is
    // converted and booleans give 1 or 0. A table, nil, no result at all and text that is no
    // number give 0, so 0 alone does not tell a failure from a result.
    const struct {
        const char* returns;
        int expected;
    } cases[] = {
        {"'7'", 7}, {"true", 1}, {"false", 0}, {"{}", 0}, {"", 0}, {"nil", 0}, {"3.9", 3}, {"-3.9", -3}, {"'x'", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.returns);
        EXPECT_EQ(engine->runString((std::string("return ") + c.returns).c_str()), c.expected);
    }
}

TEST_F(LuaStackCalls, ErrorsReachTheTracebackAndTheNextCallWorks)
{
    const int failing = handler("function() error('boom') end");
    const int working = handler("function(a, b) return a + b end");
    // The handler ignores this argument, but the failing call must still remove it; a leftover
    // would show in the height check.
    lua_pushnumber(L, 1);
    EXPECT_EQ(stack->callHandler(failing, 1), 0);
    EXPECT_EQ(lua_gettop(L), 0);
    EXPECT_EQ(eval("#errors"), "1");
    EXPECT_NE(eval("errors[1]").find("boom"), std::string::npos);

    lua_pushnumber(L, 2);
    lua_pushnumber(L, 3);
    EXPECT_EQ(stack->callHandler(working, 2), 5);

    // A compile error leaves no trace and gives 0.
    EXPECT_EQ(engine->runString("x = = 1"), 0);
    EXPECT_EQ(eval("#errors"), "1");

    // Without a traceback the failing call pops just its message.
    run("__G__TRACKBACK__ = nil");
    lua_pushstring(L, "below");
    lua_getglobal(L, "error");
    lua_pushstring(L, "again");
    EXPECT_EQ(stack->callFunction(1), 0);
    ASSERT_EQ(lua_gettop(L), 1);
    EXPECT_STREQ(lua_tostring(L, 1), "below");
}

TEST_F(LuaStackCalls, CallsWithoutAFunction)
{
    // A number where the function should be: it and its arguments go.
    lua_pushnumber(L, 1);
    lua_pushnumber(L, 2);
    EXPECT_EQ(stack->callFunction(1), 0);
    EXPECT_EQ(lua_gettop(L), 0);

    const int never = 999999;
    EXPECT_FALSE(stack->pushHandlerFunction(never));
    EXPECT_EQ(lua_gettop(L), 0);
    lua_pushnumber(L, 1);
    EXPECT_EQ(stack->callHandler(never, 1), 0);
    EXPECT_EQ(lua_gettop(L), 0);
    lua_pushnumber(L, 1);
    // With a missing handler this call gives 1 and leaves the argument in place, whereas
    // callHandler gives 0 and pops it. Code that uses both has to clear the stack itself here.
    EXPECT_EQ(stack->callHandlerWithResults(never, 1, 1, nullptr), 1);
    EXPECT_EQ(lua_gettop(L), 1);
    lua_settop(L, 0);
    EXPECT_EQ(stack->renewHandler(never), -1);
    EXPECT_EQ(engine->callGlobalFunction("noSuchFunction"), 0);
}

// A handler may run inside a binding: what lay below its arguments stays,
// also through a node event that has no handler.
TEST_F(LuaStackCalls, HandlerCallsKeepWhatLiesBelowTheirArguments)
{
    const int working = handler("function(a, b) return a + b end");
    // Each argument becomes one decimal digit, so the result also shows the order: 1, 2, 3, 4 give
    // ((1 * 10 + 2) * 10 + 3) * 10 + 4 = 1234. The sum in the other handler could not reveal a
    // swap.
    const int digits = handler("function(a, b, c, d) return ((a * 10 + b) * 10 + c) * 10 + d end");
    lua_pushstring(L, "below");
    lua_pushnumber(L, 2);
    lua_pushnumber(L, 3);
    EXPECT_EQ(stack->callHandler(working, 2), 5);
    ASSERT_EQ(lua_gettop(L), 1);
    EXPECT_STREQ(lua_tostring(L, 1), "below");
    EXPECT_EQ(stack->callHandler(999999, 0), 0);
    EXPECT_EQ(lua_gettop(L), 1);

    // The arguments arrive in their order, with a traceback and without;
    // a missing handler drops its arguments too.
    for (bool traceback : {true, false}) {
        SCOPED_TRACE(traceback ? "with a traceback" : "without");
        // Runs on the second pass only; the global is not restored, so the pass with a traceback
        // must come first.
        if (!traceback) {
            lua_pushnil(L);
            lua_setglobal(L, "__G__TRACKBACK__");
        }
        for (int i = 1; i <= 4; ++i)
            lua_pushnumber(L, i);
        EXPECT_EQ(stack->callHandler(digits, 4), 1234);
        lua_pushnumber(L, 1);
        EXPECT_EQ(stack->callHandler(999999, 1), 0);
        ASSERT_EQ(lua_gettop(L), 1);
        EXPECT_STREQ(lua_tostring(L, 1), "below");
    }

    veved2d::Node* node = veved2d::Node::create();
    int action = veved2d::kNodeOnExit;
    veved2d::NodeEventScriptData data{node, &action};
    veved2d::ScriptEvent event(veved2d::kScriptNodeEvent, &data);
    engine->sendScriptEvent(&event);
    ASSERT_EQ(lua_gettop(L), 1);
    EXPECT_STREQ(lua_tostring(L, 1), "below");
    lua_settop(L, 0);
}

TEST_F(LuaStackCalls, HandlerResultsReachTheCallbackAndTheArray)
{
    const int twoResults = handler("function(a) return a * 2, a * 3 end");
    lua_pushnumber(L, 5);
    double first = 0, second = 0;
    EXPECT_EQ(stack->callHandlerWithResults(twoResults, 1, 2,
                                            [&](lua_State* state, int count) {
                                                // The results lie on top in order, so the first of
                                                // count is at -count: with two results, -2 holds 5 *
                                                // 2 = 10 and -1 holds 5 * 3 = 15.
                                                first = lua_tonumber(state, -count);
                                                second = lua_tonumber(state, -count + 1);
                                            }),
              1);
    EXPECT_EQ(first, 10);
    EXPECT_EQ(second, 15);
    lua_settop(L, 0);

    const int failing = handler("function() error('no results') end");
    lua_pushstring(L, "below");
    // This callback would overwrite first with -1; the 10 kept from the call above shows that it
    // is not run after a failure.
    EXPECT_EQ(stack->callHandlerWithResults(failing, 0, 1, [&](lua_State*, int) { first = -1; }), 0);
    EXPECT_EQ(first, 10);
    EXPECT_EQ(lua_gettop(L), 1);
    lua_settop(L, 0);

    luatest::TestThing* thing = luatest::TestThing::make();
    stack->pushRefObject(thing, "cc.Ref");
    lua_setglobal(L, "thing");
    const int mixed = handler("function() return true, 2.5, 's', thing, {} end");
    veved2d::__Array* results = veved2d::__Array::create();
    lua_pushstring(L, "below");
    EXPECT_EQ(stack->callHandlerCollectResults(mixed, 0, 5, results), 1);
    EXPECT_EQ(lua_gettop(L), 1);
    // Last result first; the table is left out.
    ASSERT_EQ(results->count(), 4);
    EXPECT_EQ(results->getObjectAtIndex(0), thing);
    EXPECT_EQ(static_cast<veved2d::__String*>(results->getObjectAtIndex(1))->getCString(), std::string("s"));
    EXPECT_EQ(static_cast<veved2d::__Double*>(results->getObjectAtIndex(2))->getValue(), 2.5);
    EXPECT_TRUE(static_cast<veved2d::__Bool*>(results->getObjectAtIndex(3))->getValue());
    results->removeAllObjects();
    run("thing = nil");
    thing->release();
}

TEST_F(LuaStackCalls, RenewedHandlerIsANewIdForTheSameFunction)
{
    const int original = handler("function() return 4 end");
    const int renewed = engine->renewScriptHandler(original);
    EXPECT_GT(renewed, original);
    EXPECT_EQ(lua_gettop(L), 0);
    // The renewed id must not depend on the old one: once that is released it gives 0, while the
    // new id still reaches the function and gives 4.
    engine->releaseScriptHandler(original);
    EXPECT_EQ(stack->callHandler(original, 0), 0);
    EXPECT_EQ(stack->callHandler(renewed, 0), 4);
}

int assertingBinding(lua_State* L)
{
    // Deep inside the engine: the assertion is recorded, the engine call returns.
    const bool handled = veved2d::ScriptEngineRegistry::getInstance()->sendAssertToScript("bad index");
    // Stored before the raise below, which leaves the function through a Lua error when an
    // assertion is pending.
    lua_pushboolean(L, handled);
    lua_setglobal(L, "handled");
    veved2d::luaRaisePendingAssert(L);
    return 0;
}

TEST_F(LuaStackCalls, AssertionsInsideACallBecomeLuaErrors)
{
    // No Lua call is running here that could turn the assertion into an error, so it is refused.
    EXPECT_FALSE(engine->raiseAssert("outside"));
    lua_register(L, "asserting", assertingBinding);
    // The error leaves the chunk inside asserting(), so reached stays nil and the 1 is not
    // returned.
    EXPECT_EQ(engine->runString("asserting(); reached = true; return 1"), 0);
    EXPECT_EQ(eval("handled"), "true");
    EXPECT_EQ(eval("reached"), "nil");
    EXPECT_NE(eval("errors[1]").find("ASSERT FAILED ON LUA EXECUTE: bad index"), std::string::npos);
    EXPECT_FALSE(stack->hasPendingAssert());
}

int assertingQuietly(lua_State*)
{
    // The engine records an assertion, but this binding does not raise it.
    veved2d::ScriptEngineRegistry::getInstance()->sendAssertToScript("left behind");
    return 0;
}

TEST_F(LuaStackCalls, AnAssertionNoBindingRaisedIsLoggedWhenTheCallEnds)
{
    lua_register(L, "assertingQuietly", assertingQuietly);
    testing::internal::CaptureStdout();
    // Nothing raised an error, so the chunk finishes and its 1 is returned; the recorded assertion
    // shows up just as a log line and is then cleared.
    EXPECT_EQ(engine->runString("assertingQuietly(); return 1"), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "[LUA ERROR] ASSERT FAILED ON LUA EXECUTE: left behind\n");
    EXPECT_FALSE(stack->hasPendingAssert());
}

TEST_F(LuaStackCalls, ErrorsTheTracebackDoesNotSeeAreLogged)
{
    // Defined in a chunk of its own, whose text becomes the source name in the messages; changing
    // this line changes the expected output below.
    run("function f() error('handler broke') end");
    const int failing = handler("f");
    // With a traceback it alone reports.
    testing::internal::CaptureStdout();
    EXPECT_EQ(stack->callHandler(failing, 0), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

    run("__G__TRACKBACK__ = nil");
    testing::internal::CaptureStdout();
    EXPECT_EQ(engine->runString("error('chunk broke')"), 0);
    EXPECT_EQ(stack->callHandler(failing, 0), 0);
    lua_pushstring(L, "below");
    EXPECT_EQ(stack->callHandlerWithResults(failing, 0, 1, nullptr), 0);
    EXPECT_EQ(stack->callHandlerCollectResults(failing, 0, 1, nullptr), 0);
    EXPECT_EQ(lua_gettop(L), 1);
    lua_settop(L, 0);
    EXPECT_EQ(engine->runString("error({})"), 0);
    // A traceback that fails itself: the failure is logged.
    run("function __G__TRACKBACK__(msg) error('again') end");
    EXPECT_EQ(stack->callHandler(failing, 0), 0);
    // Each message on its first line; the built-in handler appends a
    // traceback to the text messages it sees.
    const std::string out = testing::internal::GetCapturedStdout();
    std::string firstLines;
    int tracebacks = 0;
    // Walks the output line by line. If the last line has no newline, end is npos: substr then
    // takes the rest, and setting at to the size ends the loop.
    for (size_t at = 0; at < out.size();) {
        const size_t end = out.find('\n', at);
        const std::string line = out.substr(at, end - at);
        if (line.rfind("[LUA ERROR]", 0) == 0)
            firstLines += line + "\n";
        tracebacks += line == "stack traceback:";
        at = end == std::string::npos ? out.size() : end + 1;
    }
    EXPECT_EQ(firstLines,
              "[LUA ERROR] [string \"error('chunk broke')\"]:1: chunk broke\n"
              "[LUA ERROR] [string \"function f() error('handler broke') end\"]:1: handler broke\n"
              "[LUA ERROR] [string \"function f() error('handler broke') end\"]:1: handler broke\n"
              "[LUA ERROR] [string \"function f() error('handler broke') end\"]:1: handler broke\n"
              "[LUA ERROR] (error object is a table value)\n"
              "[LUA ERROR] error in error handling\n");
    // One from the failing chunk and three from the handler calls that failed with text. The table
    // error and the traceback that fails itself add none.
    EXPECT_EQ(tracebacks, 4) << out;
    EXPECT_NE(out.find("\t[string \"error('chunk broke')\"]:1: in main chunk\n"), std::string::npos) << out;
}

// The built-in handler stays the libraries' own, whatever a script does to
// debug.traceback; a script's handler replaces it.
TEST_F(LuaStackCalls, BuiltInTracebackIsTheOriginalOne)
{
    // Both the function and the whole debug table are gone before the error occurs, so a lookup at
    // that moment could not find the original.
    run("__G__TRACKBACK__ = nil; debug.traceback = function() return 'replaced' end; debug = nil");
    std::string out = testsupport::logOf([&] { EXPECT_EQ(engine->runString("local x = nil; x()"), 0); });
    EXPECT_EQ(out.rfind("[LUA ERROR] [string \"local x = nil; x()\"]:1: attempt to call local 'x' (a nil value)\n"
                        "stack traceback:\n", 0),
              0u)
        << out;
    run("function __G__TRACKBACK__(msg) release_print('own: ' .. msg) end");
    // Level 0 keeps Lua from adding a position, so the script's handler receives plain mine; a
    // built-in report would add a second line.
    out = testsupport::logOf([&] { EXPECT_EQ(engine->runString("error('mine', 0)"), 0); });
    EXPECT_EQ(out, "[LUA-print] own: mine\n");
}

TEST_F(LuaStackCalls, AStrictGlobalsGuardDoesNotTripTheHostsLookups)
{
    // From here on, reading an absent global the usual way raises an error. The host's own
    // lookups, such as the one for the missing traceback, have to bypass __index, or a harmless
    // absence would fail the call.
    run("__G__TRACKBACK__ = nil\n"
        "function known() return 3 end\n"
        "setmetatable(_G, {__index = function(_, name) error('undefined global ' .. name, 2) end})");
    const int working = handler("function() return 4 end");
    testing::internal::CaptureStdout();
    EXPECT_EQ(engine->callGlobalFunction("known"), 3);
    EXPECT_EQ(engine->callGlobalFunction("missing"), 0);
    EXPECT_FALSE(engine->parseConfig(veved2d::ScriptEngineProtocol::ConfigType::STUDIO, "[]"));
    EXPECT_EQ(stack->callHandler(working, 0), 4);
    EXPECT_EQ(engine->runString("return 2"), 2);
    engine->appendPackagePath("res");
    EXPECT_EQ(engine->reloadModule("none"), 0);
    const std::string out = testing::internal::GetCapturedStdout();
    // Only the script's own lookup (inside require) meets the guard.
    EXPECT_EQ(out.find("undefined global __"), std::string::npos) << out;
    lua_pushnil(L);
    lua_setmetatable(L, LUA_GLOBALSINDEX);
}

TEST_F(LuaStackCalls, PrintWritesNothingAndReleasePrintLogs)
{
    testing::internal::CaptureStdout();
    run("print(1, nil, 'a')");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

    testing::internal::CaptureStdout();
    run("release_print(1, nil, 'a')");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[LUA-print] 1\tnil\ta\n");

    // Even though print writes nothing, it converts its arguments and rejects a tostring that
    // returns no string. The original is put back right away because tostring is a global that
    // other code shares.
    run("local original = tostring\n"
        "tostring = function() return {} end\n"
        "ok, message = pcall(print, 1)\n"
        "tostring = original");
    EXPECT_EQ(eval("ok"), "false");
    EXPECT_NE(eval("message").find("'tostring' must return a string to 'print'"), std::string::npos);
}

TEST_F(LuaStackCalls, PackageHandling)
{
    run("package.path = './?.lua'");
    engine->appendPackagePath("res");
    EXPECT_EQ(eval("package.path"), "./?.lua;res/?.lua");

    const std::string loaders = eval("#package.loaders");
    engine->insertPackageLoader(nullptr);
    EXPECT_EQ(eval("#package.loaders"), loaders);

    run("package.loaded.keep = 1");
    EXPECT_EQ(engine->reloadModule(""), 1);
    EXPECT_EQ(eval("package.loaded.keep"), "1");

    // Counts its own runs: require loads it once, and a reload has to drop the cached entry and
    // run it again to reach 2. A second plain require would leave it at 1.
    writeFile("mod.lua", "count = (count or 0) + 1; return count");
    run("package.path = '?.lua'; require 'mod'");
    engine->reloadModule("mod");
    EXPECT_EQ(eval("count"), "2");
}

TEST_F(LuaStackCalls, ScriptKeyNeedsAllFourParts)
{
    EXPECT_TRUE(stack->setScriptKeyAndSign("key", 3, "sign", 4));
    EXPECT_FALSE(stack->setScriptKeyAndSign("key", 0, "sign", 4));
    EXPECT_FALSE(stack->setScriptKeyAndSign("key", 3, nullptr, 4));
}

TEST_F(LuaStackCalls, PushedLuaValues)
{
    using veved2d::LuaValue;
    luatest::TestThing* thing = luatest::TestThing::make();
    veved2d::LuaValueDict dict;
    dict["i"] = LuaValue::makeInt(3);
    dict["f"] = LuaValue::makeFloat(1.5f);
    dict["b"] = LuaValue::makeBoolean(true);
    // A null C string has to arrive as an empty string, which the brackets in the check make
    // visible.
    dict["s"] = LuaValue::makeString(static_cast<const char*>(nullptr));
    dict["a"] = LuaValue::makeArray({LuaValue::makeString("x"), LuaValue::makeInt(2)});
    dict["o"] = LuaValue::makeObject(thing, "cc.Ref");
    dict["e"] = LuaValue::makeDictionary({});
    const LuaValue value = LuaValue::makeDictionary(dict);
    const LuaValue copy = value;  // deep: each copy retains the object
    // One reference belongs to the test and one each to dict, value and copy.
    EXPECT_EQ(thing->getReferenceCount(), 4u);

    stack->pushLuaValue(copy);
    lua_setglobal(L, "v");
    EXPECT_EQ(eval("v.i .. ' ' .. v.f .. ' ' .. tostring(v.b) .. ' [' .. v.s .. ']'"), "3 1.5 true []");
    // Joins the first item x, the second item 2 and the length 2, so indexes start at 1 and the
    // order is kept.
    EXPECT_EQ(eval("v.a[1] .. v.a[2] .. #v.a"), "x22");
    EXPECT_EQ(eval("tolua.type(v.o)"), "test.Thing");
    EXPECT_EQ(eval("next(v.e)"), "nil");
    run("v = nil");
    thing->release();
}

} // namespace

namespace {

TEST_F(LuaStackCalls, FailingScriptTimerDoesNotStopTheFrameLoop)
{
    run("ticks = 0\n"
        "failing = function() error('tick failed') end\n"
        "counting = function(dt) ticks = ticks + 1 end");
    veved2d::Scheduler scheduler;
    const unsigned int failingEntry = scheduler.scheduleScriptFunc(handler("failing"), 0.0f, false);
    const unsigned int countingEntry = scheduler.scheduleScriptFunc(handler("counting"), 0.0f, false);
    for (int frame = 0; frame < 4; ++frame)  // the first frame starts the timers
        scheduler.update(0.016f);
    // Of four frames the first only starts the timers, so each handler runs 4 - 1 = 3 times. Three
    // errors next to three ticks show that the failing timer stays scheduled and does not hold up
    // the other.
    EXPECT_EQ(eval("ticks"), "3");
    EXPECT_EQ(eval("#errors"), "3");
    EXPECT_EQ(lua_gettop(L), 0);
    scheduler.unscheduleScriptEntry(failingEntry);
    scheduler.unscheduleScriptEntry(countingEntry);
    scheduler.update(0.016f);
}

} // namespace
