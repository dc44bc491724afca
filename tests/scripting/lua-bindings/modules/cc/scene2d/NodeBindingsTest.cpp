/*
 * Drives the hand-written Lua bindings of nodes, menu items, timers and call-funcs from both
 * sides. A script registers functions that write to the Lua table log. The test then calls the C++
 * lifecycle methods, activates items or steps frames by chosen times, and compares the text that
 * came in. Counts of stored Lua functions, taken around a step, show whether the binding kept or
 * released a callback.
 */
#include "support/ManualBindingsHost.h"

#include "engine/scene2d/menus/MenuItem.h"
#include "scripting/lua-engine/ScriptHandlerMgr.h"

#include <gtest/gtest.h>

#include <string>

namespace manualtest {

using veved2d::Node;

class NodeBindings : public ManualBindingsHost {
protected:
    void SetUp() override
    {
        ManualBindingsHost::SetUp();
        node = Node::create();
        // Holds the node for the whole test, whatever a script or the autorelease pool does with
        // it; TearDown gives this reference back before the host goes down.
        node->retain();
        setGlobal("node", node, "cc.Node");
        setGlobal("scheduler", scheduler, "cc.Scheduler");
        // tostring lets a callback log nil, booleans and numbers alike: table.concat would raise
        // an error on a boolean, and a nil would leave no entry.
        run("log = {} function add(s) log[#log + 1] = tostring(s) end");
    }

    void TearDown() override
    {
        node->release();
        ManualBindingsHost::TearDown();
    }

    // Returns the entries since the last call and empties the list, so each expectation sees only
    // its own step. The script function add looks up the global log on each call and so writes to
    // the new table.
    std::string log()
    {
        std::string text = eval("table.concat(log, ',')");
        run("log = {}");
        return text;
    }

    Node* node = nullptr;
};

TEST_F(NodeBindings, ScriptHandlerGetsLifecycleEventNames)
{
    ASSERT_EQ(0, run("node:registerScriptHandler(function(name) add(name) end)"));
    node->onEnter();
    node->onEnterTransitionDidFinish();
    node->onExitTransitionDidStart();
    node->onExit();
    node->cleanup();
    EXPECT_EQ("enter,enterTransitionFinish,exitTransitionStart,exit,cleanup", log());
    ASSERT_EQ(0, run("node:unregisterScriptHandler()"));
    // A second enter with no handler must log nothing; the onExit below balances it.
    node->onEnter();
    EXPECT_EQ("", log());
    node->onExit();
}

TEST_F(NodeBindings, MenuItemTapHandlerGetsTagAndItem)
{
    veved2d::MenuItem* item = veved2d::MenuItem::create();
    item->setTag(7);
    setGlobal("item", item, "cc.MenuItem");
    // The third entry compares the received item with the global one, so it is true only if Lua
    // sees both as the same object, not merely as two of one class.
    ASSERT_EQ(0, run("item:registerScriptTapHandler(function(tag, it) add(tag) add(tolua.type(it)) add(it == item) end)"));
    item->activate();
    EXPECT_EQ("7,cc.MenuItem,true", log());
    EXPECT_EQ("cc.MenuItem:unregisterScriptTapHandler has wrong number of arguments: 1, was expecting 0\n",
              errorOf("item:unregisterScriptTapHandler(1)"));
    ASSERT_EQ(0, run("item:unregisterScriptTapHandler()"));
    item->activate();
    EXPECT_EQ("", log());
}

TEST_F(NodeBindings, KeyedTimersUseWholeSecondsAndKeepTheirFirstFunction)
{
    node->onEnter();
    ASSERT_EQ(0, run("node:schedule(function(dt) add('fast') end, 0.5, 'fast')\n"
                     "node:schedule(function(dt) add(dt) end, 2, 'slow')"));
    frame(0.0f); // a timer's first frame only starts it
    // After these two steps 'slow' has gathered 0.5 + 0.5 = 1 of its 2 seconds and stays silent,
    // while 'fast' has fired twice.
    frame(0.5f);
    frame(0.5f);
    EXPECT_EQ("fast,fast", log()) << "0.5 reads as 0: every frame";
    // This step brings 'slow' to 2 seconds. It logs the gathered time, 2, and not the length of
    // the last frame.
    frame(1.0f);
    EXPECT_EQ("fast,2", log());

    // The same key again: one timer, the first function, the new interval.
    ASSERT_EQ(0, run("node:schedule(function() add('replacement') end, 1, 'slow')"));
    // 'fast' fires on this frame too, so the log is emptied before the step that counts.
    frame(0.0f); // restarted
    log();
    frame(1.0f);
    // The 1 is the time logged by the first function. Had the second one taken over, the entry
    // would read 'replacement'.
    EXPECT_EQ("fast,1", log());
    ASSERT_EQ(0, run("node:unschedule('slow')"));
    frame(1.0f);
    EXPECT_EQ("fast", log());
    ASSERT_EQ(0, run("node:unscheduleAllCallbacks()"));
    frame(1.0f);
    EXPECT_EQ("", log());
    node->onExit();
}

TEST_F(NodeBindings, UpdateScriptRunsEachFrameUntilUnscheduled)
{
    node->onEnter();
    // An update function has no starting frame as keyed timers do: the first step of 0.25 is
    // already logged.
    ASSERT_EQ(0, run("node:scheduleUpdateWithPriorityLua(function(dt) add(dt) end, 1)"));
    frame(0.25f);
    frame(0.5f);
    EXPECT_EQ("0.25,0.5", log());
    // Counted while the update function is still stored, hence one less after unscheduleUpdate.
    const int stored = storedFunctions();
    ASSERT_EQ(0, run("node:unscheduleUpdate()"));
    frame(0.25f);
    EXPECT_EQ("", log());
    EXPECT_EQ(stored - 1, storedFunctions()) << "unscheduleUpdate releases the update function";
    node->onExit();
}

TEST_F(NodeBindings, EnumerationStopsAtATrueResultAndReturnsTheNode)
{
    for (const char* name : {"enemy", "friend", "enemy", "enemy"}) {
        Node* child = Node::create();
        child->setName(name);
        node->addChild(child);
    }
    const int stored = storedFunctions();
    // The callback logs first and then tests the length. The first enemy makes it 1, so the search
    // goes on; the second makes it 2 and stops it. The last enemy is never visited, and 'friend'
    // does not match the name. The second part of the string compares the returned value with the
    // node.
    EXPECT_EQ("true", eval("node:enumerateChildren('enemy', function(child) add(tolua.type(child)) return #log == 2 end)"
                           " == node"));
    EXPECT_EQ("cc.Node,cc.Node", log());
    EXPECT_EQ(stored, storedFunctions()) << "the callback's id is released after the enumeration";
}

TEST_F(NodeBindings, SchedulerScriptEntriesStopFromTheNextFrame)
{
    ASSERT_EQ(0, run("id = scheduler:scheduleScriptFunc(function(dt) add(dt) end, 0, false)"));
    EXPECT_EQ("number", eval("type(id)"));
    // The first frame only starts the entry, so 0.5 is the sole time logged although the interval
    // is 0.
    frame(0.0f);
    frame(0.5f);
    EXPECT_EQ("0.5", log());
    ASSERT_EQ(0, run("scheduler:unscheduleScriptEntry(id)"));
    frame(0.5f);
    EXPECT_EQ("", log());
}

TEST_F(NodeBindings, CallFuncPassesATableParameterOnlyOnTheFirstRun)
{
    // The three actions differ in their extra argument: a table, a number and none. The expression
    // p and p[1] gives nil when no table comes, instead of raising an error, and select('#', ...)
    // counts what follows the target.
    ASSERT_EQ(0, run("withTable = cc.CallFunc:create(function(target, p) add(tolua.type(target)) add(p and p[1]) end, {7})\n"
                     "withNumber = cc.CallFunc:create(function(target, p) add(target == node) add(p) end, 5)\n"
                     "plain = cc.CallFunc:create(function(target, ...) add(target) add(select('#', ...)) end)"));
    EXPECT_EQ("cc.CallFunc", eval("tolua.type(withTable)"));
    auto* withTable = global<veved2d::LuaCallFunc>("withTable");
    auto* withNumber = global<veved2d::LuaCallFunc>("withNumber");
    auto* plain = global<veved2d::LuaCallFunc>("plain");
    withTable->setTarget(node);
    withNumber->setTarget(node);
    // The first run hands over {7} and logs 7. The second finds the table already given up and
    // logs nil, though the target still comes.
    withTable->execute();
    withTable->execute();
    EXPECT_EQ("cc.Node,7,cc.Node,nil", log());
    withNumber->execute();
    // A number is not passed on, even on the first run.
    EXPECT_EQ("true,nil", log());
    plain->execute();
    EXPECT_EQ("nil,0", log()) << "no target: nil and nothing more";
    // The calls into Lua must leave the stack as they found it.
    EXPECT_EQ(0, lua_gettop(L));
}

// The state a coroutine runs in shares the main state's registry: its
// call-func gets its table like any other and lets go of it.
TEST_F(NodeBindings, ACallFuncMadeInACoroutinePassesAndReleasesItsTable)
{
    // The table gone has weak values, so it does not keep {7} or {8} alive. An entry turns nil
    // once the call-func, the last holder, lets go, and this makes the release visible from Lua.
    ASSERT_EQ(0, run("gone = setmetatable({}, {__mode = 'v'})\n"
                     "coroutine.wrap(function()\n"
                     "  local first, second = {7}, {8}\n"
                     "  gone[1], gone[2] = first, second\n"
                     "  runs = cc.CallFunc:create(function(target, p) add(p and p[1]) end, first)\n"
                     "  unused = cc.CallFunc:create(function() end, second)\n"
                     "end)()"));
    auto* runs = global<veved2d::LuaCallFunc>("runs");
    runs->execute();
    runs->execute();
    EXPECT_EQ("7,nil", log());
    // Two passes are needed: the first may run the finalizer of an action, which drops its table,
    // and only the next can then collect that table.
    const char* const collect = "collectgarbage() collectgarbage()";
    ASSERT_EQ(0, run(collect));
    EXPECT_EQ("nil", eval("gone[1]")) << "dropped after the first run";
    // This action has not run, so it must still hold its table.
    EXPECT_EQ("table", eval("type(gone[2])"));
    // The pool's references go first. Otherwise the actions would live on after Lua dropped its
    // globals, and {8} with them.
    veved2d::AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
    ASSERT_EQ(0, run(std::string("runs, unused = nil, nil ") + collect));
    EXPECT_EQ("nil", eval("gone[2]")) << "dropped with its action";
}

TEST_F(NodeBindings, ArgumentsThatDoNotConvertDoNothingAndTakeNoId)
{
    node->onEnter();
    const int stored = storedFunctions();
    // Each call has one argument of the wrong type: the interval, the key, then the priority. The
    // unchanged count shows that a refused call leaves no function stored.
    ASSERT_EQ(0, run("node:schedule(function() add('timer') end, 'soon', 'key')\n"
                     "node:schedule(function() add('timer') end, 1, {})\n"
                     "node:scheduleUpdateWithPriorityLua(function() add('update') end, 'high')"));
    EXPECT_EQ(stored, storedFunctions());
    frame(1.0f);
    EXPECT_EQ("", log());
    node->onExit();
}

TEST_F(NodeBindings, WrongCountsAndReceiversRaiseTheirTexts)
{
    // The test made the cache and the console with new and holds a reference to each, released
    // only after the loop has used both.
    auto* cache = new veved2d::TextureCache();
    setGlobal("cache", cache, "cc.TextureCache");
    auto* console = new veved2d::Console();
    setGlobal("console", console, "cc.Console");
    // A piece of Lua that must fail and the whole error text it must give.
    struct Case {
        const char* code;
        const char* text;
    };
    // Texts are compared in full, so their differences count: some name the C function, some lack
    // the final newline, and one has a space before it. The number given leaves out the receiver,
    // so node:schedule(print) reports 1. The last four rows use a dot instead of a colon to pass a
    // chosen value as self: nil, or an object or table of the wrong kind.
    const Case cases[] = {
        {"node:registerScriptHandler()", "cc.Node:registerScriptHandler has wrong number of arguments: 0, was expecting 1\n"},
        {"node:schedule(print)", "cc.Node:tolua_Veved2d_Node_schedule has wrong number of arguments: 1, was expecting 3\n"},
        {"node:unschedule()", "cc.Node:tolua_Veved2d_Node_unschedule has wrong number of arguments: 0, was expecting 1\n"},
        {"node:unscheduleAllCallbacks(1)",
         "cc.Node:tolua_Veved2d_Node_unscheduleAllCallbacks has wrong number of arguments: 1, was expecting 0\n"},
        {"node:enumerateChildren('x')", "enumerateChildren has wrong number of arguments: 1, was expecting 2 \n"},
        {"scheduler:scheduleScriptFunc(print, 0)",
         "cc.Scheduler:scheduleScriptFunc has wrong number of arguments: 2, was expecting 3\n"},
        {"cc.CallFunc:create()", "cc.CallFunc:create has wrong number of arguments: 0, was expecting 1\n"},
        {"cc.CallFunc:create(print, 1, 2)", "cc.CallFunc:create has wrong number of arguments: 3, was expecting 1\n"},
        {"cache:addImageAsync('a.png')",
         "cc.TextureCache:addImageAsync function of TextureCache has wrong number of arguments: 1, was expecting 2\n"},
        {"console:addCommand({})", "cc.Console:addCommand has wrong number of arguments: 1, was expecting 2"},
        {"console:send(1)", "cc.Console:send has wrong number of arguments: 1, was expecting 2"},
        {"cc.EventListenerKeyboard:create(1)",
         "cc.EventListenerKeyboard:create has wrong number of arguments: 1, was expecting 0\n"},
        {"cc.EventListenerMouse:create():registerScriptHandler(print)",
         "cc.EventListenerMouse:registerScriptHandler has wrong number of arguments: 1, was expecting 2\n"},
        {"cc.EventListenerCustom:create(print)",
         "cc.EventListenerCustom:create has wrong number of arguments: 1, was expecting 2\n"},
        {"cc.Node.schedule(nil, print, 1, 'k')", "invalid 'self' in function 'schedule'"},
        {"cc.Node.registerScriptHandler(scheduler, print)", "invalid 'self' in function 'registerScriptHandler'"},
        {"cc.EventListenerTouchOneByOne.clone(node)", "invalid 'self' in function 'clone'"},
        {"cc.Console.wait({}, 1)", "invalid 'self' in function 'wait'"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.text, errorOf(c.code)) << c.code;
    cache->release();
    console->release();
}

TEST_F(NodeBindings, RegistrationStepsRunInOrderAndReplaceExistingEntries)
{
    // An assertion, because the entry at index 52 is read below and exists only if there are 53
    // steps.
    ASSERT_EQ(53u, veved2d::kLuaCoreManualStepCount);
    EXPECT_STREQ("cc.Node", veved2d::kLuaCoreManualSteps[0].luaClass);
    EXPECT_STREQ("cc.EventListenerKeyboard", veved2d::kLuaCoreManualSteps[29].luaClass);
    EXPECT_STREQ("cc.PolygonInfo", veved2d::kLuaCoreManualSteps[52].luaClass);

    // A generated entry of the same name is replaced; missing classes are
    // skipped without an error; the stack is left as it was.
    ASSERT_EQ(0, run("cc.Node.schedule = 'generated'"));
    // A value already on the stack: registration must neither remove it nor leave anything above
    // it, so the depth stays 1.
    lua_pushnumber(L, 1);
    EXPECT_EQ(0, veved2d::lua_register_core_manual_bindings(L));
    EXPECT_EQ(1, lua_gettop(L));
    lua_pop(L, 1);
    EXPECT_EQ("function", eval("type(cc.Node.schedule)"));
    // Without a Lua state the call returns 0 and does nothing else that the test could see.
    EXPECT_EQ(0, veved2d::lua_register_core_manual_bindings(nullptr));
}

} // namespace manualtest
