/*
 * Checks how events sent from the engine become calls of Lua handlers: which handler is chosen,
 * what arguments it gets and what the sender gets back. Tests make a recording handler with
 * store(), fire an event through send() or an engine method, then compare calls() with the
 * expected text, where ';' parts the calls and ',' the arguments of one call. Some events find
 * their handler by object and type number, others carry the handler id themselves. Several tests
 * also check that the Lua stack ends up empty.
 */
#include "scripting/lua-engine/ScriptHandlerMgr.h"
#include "scripting/lua-engine/ToluaFix.h"
#include "support/LuaTestHost.h"
#include "TestObjects.h"

#include "engine/base/events/EventAcceleration.h"
#include "engine/scene2d/nodes/Node.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using veved2d::ScriptHandlerMgr;
using Type = ScriptHandlerMgr::HandlerType;

// Handlers record their arguments in the global "calls" as text lines.
class ScriptEvents : public testsupport::LuaTestHost {
protected:
    void SetUp() override
    {
        LuaTestHost::SetUp();
        luatest::registerTestClasses(L);
        // select('#') counts nil arguments too, and tostring turns them into text, so a nil shows
        // up as "nil" in the record instead of cutting the list short.
        run("calls = {}\n"
            "function describe(...)\n"
            "  local parts = {}\n"
            "  for i = 1, select('#', ...) do\n"
            "    local v = select(i, ...)\n"
            "    parts[i] = type(v) == 'userdata' and tolua.type(v) or tostring(v)\n"
            "  end\n"
            "  return table.concat(parts, ',')\n"
            "end");
        // The retain keeps the node valid for the whole test and is paired with the release in
        // TearDown.
        node = veved2d::Node::create();
        node->retain();
        stack->pushRefObject(node, "cc.Node");  // gives it a Lua id
        lua_settop(L, 0);
    }
    void TearDown() override
    {
        node->release();
        LuaTestHost::TearDown();
    }

    // Stores a recording handler for (object, type) returning result.
    int store(void* object, int type, int result = 1)
    {
        // The loaded chunk is only a wrapper: running it leaves the recording function on top of
        // the stack, and that function is what gets the id. With a null object the id is returned
        // without being tied to anything, for events that name their handler directly.
        luaL_loadstring(L, ("return function(...) calls[#calls + 1] = describe(...) return " + std::to_string(result)
                            + " end")
                               .c_str());
        lua_pcall(L, 0, 1, 0);
        const int id = toluafixRegisterFunction(L, lua_gettop(L));
        lua_settop(L, 0);
        if (object)
            ScriptHandlerMgr::getInstance()->registerScriptHandler(object, id, static_cast<Type>(type));
        return id;
    }
    std::string calls() { return eval("table.concat(calls, ';')"); }
    int send(veved2d::ScriptEventType type, void* data)
    {
        veved2d::ScriptEvent event(type, data);
        return engine->sendScriptEvent(&event);
    }

    veved2d::Node* node = nullptr;
};

TEST_F(ScriptEvents, NodeEvents)
{
    store(node, 0);
    // Actions 0 to 4 each have a name to pass on; 5 has none, so the handler is not called and the
    // result is 0.
    for (int action = 0; action <= 5; ++action) {
        veved2d::NodeEventScriptData data{node, &action};
        EXPECT_EQ(send(veved2d::kScriptNodeEvent, &data), action <= 4 ? 1 : 0) << action;
    }
    EXPECT_EQ(calls(), "enter;exit;enterTransitionFinish;exitTransitionStart;cleanup");
    EXPECT_EQ(lua_gettop(L), 0);
}

// Sends the cleanup event of the node in its upvalue while it runs; returns
// how many of its arguments are left, and the first.
int sendCleanupWhileRunning(lua_State* L)
{
    int action = veved2d::kNodeOnCleanup;
    veved2d::NodeEventScriptData data{static_cast<veved2d::Node*>(lua_touserdata(L, lua_upvalueindex(1))), &action};
    veved2d::ScriptEvent event(veved2d::kScriptNodeEvent, &data);
    veved2d::LuaEngine::getInstance()->sendScriptEvent(&event);
    // Counted after the nested event, so probe('x', 'y') gives 2 only if the dispatch left its
    // caller's arguments in place. Clearing the whole stack there would give 0.
    lua_pushinteger(L, lua_gettop(L));
    lua_pushvalue(L, 1);
    return 2;
}

TEST_F(ScriptEvents, EventDuringACallKeepsTheCallersValues)
{
    store(node, 0);
    lua_pushlightuserdata(L, node);
    lua_pushcclosure(L, sendCleanupWhileRunning, 1);
    lua_setglobal(L, "probe");
    EXPECT_EQ("2 x", eval("table.concat({probe('x', 'y')}, ' ')"));
    EXPECT_EQ(calls(), "cleanup");
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(ScriptEvents, MenuCallFuncScheduleAndCommonEvents)
{
    // The tag is passed as the first argument, hence "12,cc.Node" below, and the handler's own
    // result 3 travels back to the sender.
    node->setTag(12);
    store(node, 1, 3);
    veved2d::BasicScriptData menu{node, nullptr};
    EXPECT_EQ(send(veved2d::kScriptMenuClickedEvent, &menu), 3);

    luatest::TestThing* action = luatest::TestThing::make();
    store(action, 2);
    veved2d::BasicScriptData withTarget{action, node};
    // Without a target the handler is still called, but with no arguments, which leaves the empty
    // entry between two semicolons in the expected text.
    veved2d::BasicScriptData withoutTarget{action, nullptr};
    send(veved2d::kScriptCallFuncEvent, &withTarget);
    send(veved2d::kScriptCallFuncEvent, &withoutTarget);

    // This event carries the handler id itself, so the handler is stored with no object; getting
    // its 9 back shows that the id was enough to find it.
    veved2d::ScheduleEventScriptData timer{store(nullptr, 0, 9), 0.5f, nullptr};
    EXPECT_EQ(send(veved2d::kScriptScheduleEvent, &timer), 9);

    luatest::UnregisteredThing* source = luatest::UnregisteredThing::make();
    veved2d::ScriptHandlerEventData common(store(nullptr, 0), "scrolled", source, "");
    send(veved2d::kScriptCommonEvent, &common);
    veved2d::ScriptHandlerEventData noSource(store(nullptr, 0), "plain");
    send(veved2d::kScriptCommonEvent, &noSource);

    // Objects arrive as their registered class, others under the default.
    EXPECT_EQ(calls(), "12,cc.Node;cc.Node;;0.5;scrolled,cc.Ref;plain");
    EXPECT_EQ(send(veved2d::kScriptActionEvent, &menu), 0);
    EXPECT_EQ(send(static_cast<veved2d::ScriptEventType>(10), &menu), 0);
    EXPECT_EQ(engine->sendScriptEvent(nullptr), 0);
    source->release();
    action->release();
}

TEST_F(ScriptEvents, KeypadNamesOnlyBackAndMenu)
{
    store(node, 5);
    // Keys 7 and 0 cause no call at all, so only two entries are recorded over the four rounds.
    for (int key : {6, 18, 7, 0}) {
        veved2d::KeypadScriptData data{key, node};
        EXPECT_EQ(send(veved2d::kScriptKeypadEvent, &data), key == 6 || key == 18 ? 1 : 0) << key;
    }
    EXPECT_EQ(calls(), "backClicked;menuClicked");
}

TEST_F(ScriptEvents, ControlEventsCallEachSetBit)
{
    store(node, 7, 5);
    store(node, 13, 6);
    // Bits 0 and 6 make 1 + 64 = 65 and reach the handlers stored under 7 and 13, which is 7 plus
    // the bit number. Both get the whole mask, and the result is that of the last one called, 6
    // rather than 5.
    int mask = (1 << 0) | (1 << 6);
    veved2d::BasicScriptData data{node, &mask};
    EXPECT_EQ(send(veved2d::kScriptControlEvent, &data), 6);
    EXPECT_EQ(calls(), "cc.Node,65;cc.Node,65");
}

TEST_F(ScriptEvents, TouchesAndAccelerationOfALayer)
{
    // No call for an unknown phase or an empty touch list.
    store(node, 4);
    veved2d::TouchScriptData touch{4, node, nullptr, nullptr};
    EXPECT_EQ(send(veved2d::kScriptTouchEvent, &touch), 0);
    const std::vector<veved2d::Touch*> none;
    veved2d::TouchesScriptData touches{0, node, &none, nullptr};
    EXPECT_EQ(send(veved2d::kScriptTouchesEvent, &touches), 0);

    store(node, 6);
    veved2d::Acceleration acc;
    // 0.1 has no exact float form, so it comes out with the extra digits expected below, while 2,
    // -3 and 4 pass unchanged.
    acc.x = 0.1;
    acc.y = 2;
    acc.z = -3;
    acc.timestamp = 4;
    veved2d::AccelerometerScriptData accData{node, &acc};
    send(veved2d::kScriptAccelerometerEvent, &accData);
    EXPECT_EQ(calls(), "0.10000000149012,2,-3,4");  // narrowed to floats
}

TEST_F(ScriptEvents, HandlerDataDispatch)
{
    luatest::TestThing* bone = luatest::TestThing::make();
    // The handler returns 8, yet the dispatch for type 35 reports 0: the call is made, as the
    // recorded text shows, but its result does not reach the sender.
    store(node, 35, 8);
    veved2d::LuaArmatureFrameEventData frame{bone, "hit", 3, 4};
    veved2d::LuaArmatureWrapperEventData wrapper{veved2d::LuaArmatureWrapperEventData::FRAME_EVENT, &frame};
    veved2d::HandlerEventRecord record{node, &wrapper};
    EXPECT_EQ(engine->dispatchHandlerData(35, &record), 0);

    store(node, 31);
    int percent = 40;
    veved2d::HandlerEventRecord progress{node, &percent};
    EXPECT_EQ(engine->dispatchHandlerData(31, &progress), 1);
    // Nothing is stored under 34, and the next record has no data for a handler that does exist;
    // both give 0 and add nothing to the recorded calls.
    EXPECT_EQ(engine->dispatchHandlerData(34, &progress), 0);
    veved2d::HandlerEventRecord empty{node, nullptr};
    EXPECT_EQ(engine->dispatchHandlerData(31, &empty), 0);
    EXPECT_EQ(calls(), "test.Thing,hit,3,4;40");

    bool called = false;
    ssize_t index = 2;
    veved2d::LuaTableViewEventData indexRecord{&index};
    veved2d::HandlerEventRecord cell{node, &indexRecord};
    store(node, 27);
    // With 0 results asked for, the callback is not run and 0 comes back; with 2 it has run by the
    // time the dispatch returns 1.
    EXPECT_EQ(engine->dispatchHandlerDataWithResults(27, &cell, 0, [&](lua_State*, int) { called = true; }), 0);
    EXPECT_FALSE(called);
    EXPECT_EQ(engine->dispatchHandlerDataWithResults(27, &cell, 2, [&](lua_State*, int) { called = true; }), 1);
    EXPECT_TRUE(called);
    lua_settop(L, 0);
    bone->release();
}

TEST_F(ScriptEvents, ParseConfigAndEventHandlers)
{
    // No __onParseConfig exists yet, so the answer is false. Once it is defined its true is passed
    // on, and STUDIO arrives as the number 1, which gives "1{}".
    EXPECT_FALSE(engine->parseConfig(veved2d::ScriptEngineProtocol::ConfigType::STUDIO, "{}"));
    run("function __onParseConfig(kind, text) calls[#calls + 1] = kind .. text return true end");
    EXPECT_TRUE(engine->parseConfig(veved2d::ScriptEngineProtocol::ConfigType::STUDIO, "{}"));

    EXPECT_EQ(engine->callHandlerWithNumber(0, 1.5f, nullptr), 0);
    EXPECT_EQ(engine->callHandlerWithNumber(store(nullptr, 0, 2), 1.5f, nullptr), 2);
    engine->callEventHandler(store(nullptr, 0), "ev", node, nullptr);
    EXPECT_EQ(calls(), "1{};1.5;ev,cc.Node");
    EXPECT_EQ(lua_gettop(L), 0);
}

} // namespace
