/*
 * Checks that Lua functions bound to event listeners are called, replaced, cloned and released as
 * the engine expects. Each test runs a Lua chunk that creates listeners and leaves them in
 * globals, fetches the C++ objects by those names, and adds them to the dispatcher. It then
 * dispatches engine events built in C++ and reads back, through a Lua variable, what the handlers
 * recorded. The script handler table and the count of stored functions show which function ids are
 * alive at each point.
 */
#include "support/ManualBindingsHost.h"

#include "engine/base/events/EventAcceleration.h"
#include "engine/base/events/EventCustom.h"
#include "engine/base/events/EventKeyboard.h"
#include "engine/base/events/EventMouse.h"
#include "engine/base/events/EventTouch.h"
#include "engine/base/events/Touch.h"
#include "scripting/lua-engine/ScriptHandlerMgr.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace manualtest {

using veved2d::EventListenerTouchOneByOne;
using veved2d::ScriptHandlerMgr;
using veved2d::Touch;

class ListenerBindings : public ManualBindingsHost {
protected:
    // The event lives on this stack frame and the touch belongs to the caller, so both are good
    // for handlers only while the dispatch runs. Passing the same Touch to a later call continues
    // the same touch.
    void sendTouch(veved2d::EventTouch::EventCode code, Touch* touch)
    {
        veved2d::EventTouch event;
        event.setEventCode(code);
        event.getTouches() = {touch};
        dispatcher->dispatchEvent(&event);
    }

    // Looks up the id under the listener's address and the handler type. The type is a plain int
    // so that tests can use the same numbers as the Lua chunks.
    int handlerOf(void* object, int type)
    {
        return ScriptHandlerMgr::getInstance()->getScriptHandler(object, static_cast<ScriptHandlerMgr::HandlerType>(type));
    }
};

TEST_F(ListenerBindings, OneByOneBeganResultDecidesTheClaim)
{
    struct Case {
        const char* result;
        bool claims;
    };
    // Lua truthiness is not the rule: 0, 0.5 and 'yes' are all true in Lua yet claim nothing. The
    // numeric rows fit a cut to an integer, where 2.7 becomes 2 and claims while 0.5 becomes 0 and
    // does not.
    const Case cases[] = {{"true", true}, {"nil", false}, {"false", false}, {"0", false},
                          {"2.7", true},  {"0.5", false}, {"'yes'", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        // The case's result is pasted into the source as an expression, so the handler returns a
        // real Lua value of that type and not a string naming it.
        ASSERT_EQ(0, run(std::string("log = {}\n"
                                     "l = cc.EventListenerTouchOneByOne:create()\n"
                                     "l:registerScriptHandler(function(t, e) log[#log + 1] = 'began ' .. tolua.type(t)"
                                     " .. ' ' .. tolua.type(e) return ")
                         + c.result + " end, 40)\n"
                                      "l:registerScriptHandler(function() log[#log + 1] = 'ended' end, 42)\n"));
        auto* listener = global<EventListenerTouchOneByOne>("l");
        dispatcher->addEventListenerWithFixedPriority(listener, 1);
        Touch touch;
        sendTouch(veved2d::EventTouch::EventCode::BEGAN, &touch);
        // The listener gets ENDED only for a touch it claimed, so this second event makes the
        // outcome of BEGAN visible in the log.
        sendTouch(veved2d::EventTouch::EventCode::ENDED, &touch);
        EXPECT_EQ(c.claims ? "began cc.Touch cc.EventTouch,ended" : "began cc.Touch cc.EventTouch",
                  eval("table.concat(log, ',')"));
        // The handlers look up the global log when they run, so a listener left over from an
        // earlier case would write into the next case's log.
        dispatcher->removeEventListener(listener);
    }
}

TEST_F(ListenerBindings, RegisteringAgainReplacesAndReleasesForeignTypesTakeNothing)
{
    ASSERT_EQ(0, run("calls = ''\n"
                     "l = cc.EventListenerTouchOneByOne:create()\n"
                     "l:registerScriptHandler(function() calls = calls .. 'first ' return true end, 40)\n"));
    auto* listener = global<EventListenerTouchOneByOne>("l");
    // The id is kept as a number so that it can be looked up after the second registration has
    // replaced it.
    const int first = handlerOf(listener, 40);
    ASSERT_NE(0, first);
    const int stored = storedFunctions();
    ASSERT_EQ(0, run("l:registerScriptHandler(function() calls = calls .. 'second ' return true end, 40)"));
    // An equal count means one function was added and one dropped. The lookup that follows shows
    // that the dropped one is the first, since its old id now yields nil.
    EXPECT_EQ(stored, storedFunctions()) << "the first function's id is released";
    toluafixPushFunctionByRefid(L, first);
    EXPECT_TRUE(lua_isnil(L, -1));
    lua_pop(L, 1);

    // A type of another listener binds nothing and stores no function.
    ASSERT_EQ(0, run("l:registerScriptHandler(function() calls = calls .. 'wrong ' end, 52)\n"
                     "l:registerScriptHandler(function() calls = calls .. 'wrong ' end, 44)"));
    // Both calls succeed as Lua code, so only the unchanged count and the empty callback show that
    // they were ignored.
    EXPECT_EQ(stored, storedFunctions());
    EXPECT_FALSE(listener->onTouchMoved);

    dispatcher->addEventListenerWithFixedPriority(listener, 1);
    Touch touch;
    sendTouch(veved2d::EventTouch::EventCode::BEGAN, &touch);
    // The exact text rules out three things at once: the replaced function still running, a
    // foreign type being bound, and the new function running twice.
    EXPECT_EQ("second ", eval("calls"));
    dispatcher->removeEventListener(listener);
}

TEST_F(ListenerBindings, KeyboardMouseAllAtOnceAccelerationAndCustomHandlersGetTheirArguments)
{
    // Keyboard, mouse and touch listeners take their functions by type number after creation,
    // while acceleration and custom listeners take theirs in create. Every handler adds one entry
    // to the shared log, so the order of entries is the order of dispatch.
    ASSERT_EQ(0, run(R"(
        log = {}
        local function add(s) log[#log + 1] = s end
        keys = cc.EventListenerKeyboard:create()
        keys:registerScriptHandler(function(code, e) add('released ' .. code .. ' ' .. tolua.type(e)) end, 39)
        mouse = cc.EventListenerMouse:create()
        mouse:registerScriptHandler(function(e) add('down ' .. tolua.type(e)) end, 48)
        mouse:registerScriptHandler(function(e) add('scroll') end, 51)
        all = cc.EventListenerTouchAllAtOnce:create()
        all:registerScriptHandler(function(touches, e)
            add('touches ' .. #touches .. ' ' .. tolua.type(touches[1]) .. ' ' .. tolua.type(e))
        end, 44)
        acc = cc.EventListenerAcceleration:create(function(e, x, y, z, t)
            add(string.format('acc %s %g %g %g %g', tolua.type(e), x, y, z, t))
        end)
        custom = cc.EventListenerCustom:create('game_over', function(e) add('custom ' .. tolua.type(e)) end)
    )"));
    for (const char* name : {"keys", "mouse", "all", "acc", "custom"})
        dispatcher->addEventListenerWithFixedPriority(global<veved2d::EventListener>(name), 1);

    veved2d::EventKeyboard press(veved2d::EventKeyboard::KeyCode::KEY_A, true);
    veved2d::EventKeyboard release(veved2d::EventKeyboard::KeyCode::KEY_A, false);
    // Only type 39 is bound on the keyboard listener, so the press must leave no entry and the
    // release exactly one. The mouse listener is tested the same way: down is bound and up is not.
    dispatcher->dispatchEvent(&press);
    dispatcher->dispatchEvent(&release);
    veved2d::EventMouse down(veved2d::EventMouse::MouseEventType::MOUSE_DOWN);
    veved2d::EventMouse up(veved2d::EventMouse::MouseEventType::MOUSE_UP);
    dispatcher->dispatchEvent(&down);
    dispatcher->dispatchEvent(&up);
    Touch first;
    Touch second;
    veved2d::EventTouch touches;
    touches.setEventCode(veved2d::EventTouch::EventCode::BEGAN);
    // All touches of the event arrive in one Lua table, so two touches give a single call that
    // logs a count of 2.
    touches.getTouches() = {&first, &second};
    dispatcher->dispatchEvent(&touches);
    // No touches: the handler is not called.
    global<veved2d::EventListenerTouchAllAtOnce>("all")->onTouchesBegan({}, &touches);
    veved2d::Acceleration sample;
    // These values are exact in binary floating point, so %g prints them as 0.5, -1, 2 and 7 with
    // no rounding noise.
    sample.x = 0.5;
    sample.y = -1;
    sample.z = 2;
    sample.timestamp = 7;
    veved2d::EventAcceleration accEvent(sample);
    dispatcher->dispatchEvent(&accEvent);
    dispatcher->dispatchCustomEvent("game_over");
    // The custom listener was created for game_over, so this name must not reach it and the log
    // ends after one custom entry.
    dispatcher->dispatchCustomEvent("other");

    // Events reach Lua under the class of their dynamic type.
    EXPECT_EQ("released 124 cc.EventKeyboard|down cc.EventMouse|touches 2 cc.Touch cc.EventTouch|"
              "acc cc.EventAcceleration 0.5 -1 2 7|custom cc.EventCustom",
              eval("table.concat(log, '|')"));
    EXPECT_EQ("cc.EventListenerAcceleration cc.EventListenerCustom",
              eval("tolua.type(acc) .. ' ' .. tolua.type(custom)"));
}

// A clone must own its function reference. If it shared the original's id, destroying the original
// would release the function that the clone still calls.
TEST_F(ListenerBindings, CloneRenewsOnlyTheBoundHandlersAndKeepsSwallowing)
{
    ASSERT_EQ(0, run(R"(
        calls = ''
        l = cc.EventListenerTouchOneByOne:create()
        l:registerScriptHandler(function() calls = calls .. 'began ' return true end, 40)
    )"));
    auto* original = global<EventListenerTouchOneByOne>("l");
    original->setSwallowTouches(true);
    ASSERT_EQ(0, run("c = l:clone()"));
    auto* clone = global<EventListenerTouchOneByOne>("c");
    ASSERT_NE(nullptr, clone);
    ASSERT_NE(original, clone);
    EXPECT_TRUE(clone->onTouchBegan);
    // Slots that were empty in the original must stay empty in the clone, not turn into callbacks
    // with no function behind them.
    EXPECT_FALSE(clone->onTouchMoved);
    EXPECT_FALSE(clone->onTouchEnded);
    EXPECT_TRUE(clone->isSwallowTouches());
    // Different ids for the same type show that the clone was registered separately.
    EXPECT_NE(handlerOf(original, 40), handlerOf(clone, 40));
    EXPECT_EQ("cc.EventListenerTouchOneByOne", eval("tolua.type(c)"));

    // The original goes (and with it its handler id); the clone still calls.
    clone->retain();
    // The retain above keeps the clone alive once Lua lets go of both listeners. Clearing the pool
    // afterwards drops the references still waiting there, which a Lua collection alone would not
    // do.
    ASSERT_EQ(0, run("l = nil c = nil collectgarbage()"));
    veved2d::AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
    dispatcher->addEventListenerWithFixedPriority(clone, 1);
    Touch touch;
    sendTouch(veved2d::EventTouch::EventCode::BEGAN, &touch);
    EXPECT_EQ("began ", eval("calls"));
    dispatcher->removeEventListener(clone);
    // Balances the earlier retain, and comes after the dispatcher has let go of the listener.
    clone->release();
}

} // namespace manualtest
