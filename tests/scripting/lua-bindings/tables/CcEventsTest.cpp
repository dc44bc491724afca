/*
 * Runs short Lua chunks against the cc event, dispatcher and listener classes and compares results
 * and error messages as plain text. A setup chunk goes through run, which has to return 0, a value
 * goes through eval, and a call expected to fail goes through errorOf. Lua globals such as e, m, d
 * and l carry state from one chunk to later ones of the same test, so statements within a test
 * can't be reordered freely. The error tables use two builders for the common message forms and
 * spell out the text for a wrong self.
 */
#include "support/ManualBindingsHost.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ccevents_test {

// Text for a call whose arguments fit no form by number. The receiver before the colon isn't
// counted, so e:stopPropagation(1) reports 1 against 0. The space before the newline belongs to
// the compared text.
std::string methodCount(const std::string& context, int argc, int expected)
{
    return context + " has wrong number of arguments: " + std::to_string(argc) + ", was expecting "
           + std::to_string(expected) + " \n";
}
// Text for a call with an accepted count but a wrong type. The name joins class and method with an
// underscore: "Event_constructor" gives "lua_veved2er_Event_constructor".
std::string invalid(const std::string& cName)
{
    return "invalid arguments in function 'lua_veved2er_" + cName + "'";
}

struct Case {
    std::string code;     // a chunk run as it stands
    std::string expected; // "" when it runs, else its error text
};

class CcEvents : public manualtest::ManualBindingsHost {
protected:
    // Cases run in order in the test's Lua state and may use globals set before the call.
    // EXPECT_EQ lets the remaining cases run after a mismatch, and the chunk is printed to tell
    // which one failed.
    void check(const std::vector<Case>& cases)
    {
        for (const Case& c : cases)
            EXPECT_EQ(c.expected, errorOf(c.code)) << c.code;
    }
};

TEST_F(CcEvents, EventConstructorsAndFields)
{
    ASSERT_EQ(0, run("e = cc.Event:new(3)"));
    EXPECT_EQ("3 false nil", eval("e:getType() .. ' ' .. tostring(e:isStopped()) .. ' ' .. tostring(e:getCurrentTarget())"));
    // Comparing with e shows that the call returns its own event, which is what makes chaining
    // possible. The right side of "and" runs second, so isStopped sees the stopped state.
    EXPECT_EQ("true", eval("e:stopPropagation() == e and e:isStopped()"));
    EXPECT_EQ("ping 6", eval("cc.EventCustom:new('ping'):getEventName() .. ' ' .. cc.EventCustom:new('ping'):getType()"));
    EXPECT_EQ("cc.EventKeyboard 1", eval("tolua.type(cc.EventKeyboard:new(6, true)) .. ' ' .. cc.EventKeyboard:new(6, true):getType()"));
    EXPECT_EQ("0 2", eval("cc.EventTouch:new():getEventCode() .. ' ' .. cc.EventTouch:new():setEventCode(2):getEventCode()"));
    // only nil passes for the widgets until ccui's classes exist
    EXPECT_EQ("4", eval("cc.EventFocus:new(nil, nil):getType()"));
    // Zero arguments to cc.Event fail on the count, while one argument of the wrong type fails on
    // the type. The last case uses a dot call to pass a table as self.
    check({
        {"cc.Event:new('x')", invalid("Event_constructor")},
        {"cc.Event:new()", methodCount("cc.Event:Event", 0, 1)},
        {"cc.EventCustom:new({})", invalid("EventCustom_constructor")},
        {"cc.EventFocus:new(cc.Node:create(), nil)", invalid("EventFocus_constructor")},
        {"cc.EventFocus:new(nil)", methodCount("cc.EventFocus:EventFocus", 1, 2)},
        {"cc.EventKeyboard:new(6, 1)", invalid("EventKeyboard_constructor")},
        {"cc.EventTouch:new(1)", methodCount("cc.EventTouch:EventTouch", 1, 0)},
        {"e:stopPropagation(1)", methodCount("cc.Event:stopPropagation", 1, 0)},
        {"cc.Event.getType({})", "invalid 'self' in function 'lua_veved2er_Event_getType'"},
    });
}

// The third argument picks the constructor: boolean or nil the connection
// form, a number the key code form, anything else neither.
TEST_F(CcEvents, ControllerConstructorsByTheirThirdArgument)
{
    struct Form {
        const char* third;
        const char* expected; // "type connected keyCode"
    };
    // The key code form also sets connected to true, hence "5 true 7". The quoted '7' takes that
    // form too, because it converts to a number; nil counts as false and leaves the key code at 0.
    for (const Form& f : {Form{"true", "5 true 0"}, Form{"false", "5 false 0"}, Form{"nil", "5 false 0"},
                          Form{"7", "5 true 7"}, Form{"'7'", "5 true 7"}}) {
        // The text is a constructor call, not a variable, so the eval below builds three separate
        // events with the same arguments.
        const std::string e = std::string("cc.EventController:new(1, nil, ") + f.third + ")";
        EXPECT_EQ(f.expected, eval(e + ":getType() .. ' ' .. tostring(" + e + ":isConnected()) .. ' ' .. " + e
                                   + ":getKeyCode()"))
            << f.third;
    }
    ASSERT_EQ(0, run("c = cc.EventController:new(2, nil, 3)"));
    EXPECT_EQ("2 nil", eval("c:getControllerEventType() .. ' ' .. tostring(c:getController())"));
    EXPECT_EQ("true", eval("c:setKeyCode(9):setConnectStatus(false) == c and c:getKeyCode() == 9 and not c:isConnected()"));
    // With three arguments that match neither form the message still speaks of the count, which
    // yields the odd looking "3, was expecting 3". A setter with a single form reports invalid
    // arguments instead.
    check({
        {"cc.EventController:new(1, nil, 'x')", methodCount("cc.EventController:EventController", 3, 3)},
        {"cc.EventController:new(1, cc.Node:create(), true)", methodCount("cc.EventController:EventController", 3, 3)},
        {"cc.EventController:new(1)", methodCount("cc.EventController:EventController", 1, 3)},
        {"c:setKeyCode('k')", invalid("EventController_setKeyCode")},
    });
}

TEST_F(CcEvents, MouseLocationsInViewAfterRepeatedMoves)
{
    ASSERT_EQ(0, run("m = cc.EventMouse:new(0)"));
    // Calls the getter twice, once for x and once for y, and joins them as "10,20". It reads the
    // global m, so that has to be set first.
    auto xy = [this](const std::string& getter) { return eval("m:" + getter + "().x .. ',' .. m:" + getter + "().y"); };
    EXPECT_EQ("-1 3", eval("m:getMouseButton() .. ' ' .. m:getType()"));
    // The first move fixes the start location; later moves leave it at 10,20.
    ASSERT_EQ(0, run("m:setCursorPosition(10, 20)"));
    EXPECT_EQ("10,20", xy("getLocationInView"));
    EXPECT_EQ("10,20", xy("getStartLocationInView"));
    // The second move shifts the old current point into the previous one: current 30,40 and
    // previous 10,20. The third move is needed to tell previous from start, which are equal here.
    ASSERT_EQ(0, run("m:setCursorPosition(30, 40)"));
    EXPECT_EQ("30,40", xy("getLocationInView"));
    EXPECT_EQ("10,20", xy("getStartLocationInView"));
    EXPECT_EQ("10,20", xy("getPreviousLocationInView"));
    ASSERT_EQ(0, run("m:setCursorPosition(35, 41)"));
    EXPECT_EQ("10,20", xy("getStartLocationInView"));
    EXPECT_EQ("30,40", xy("getPreviousLocationInView"));
    EXPECT_EQ("35 41", eval("m:getCursorX() .. ' ' .. m:getCursorY()"));
    // Relies on left to right evaluation: setScrollData runs before getScrollY is read, so the
    // second number is -2.
    EXPECT_EQ("1.5 -2 2", eval("m:setScrollData(1.5, -2):getScrollX() .. ' ' .. m:getScrollY() .. ' ' .. "
                               "m:setMouseButton(2):getMouseButton()"));
    check({
        {"m:setCursorPosition(1)", methodCount("cc.EventMouse:setCursorPosition", 1, 2)},
        {"m:setScrollData(1, 'y')", invalid("EventMouse_setScrollData")},
    });
}

TEST_F(CcEvents, CustomEventsFromLuaReachListeners)
{
    // The callback appends the event name to got, so #got counts deliveries for the rest of the
    // test. The fixed priority ties the listener to no node.
    ASSERT_EQ(0, run("got = {}\n"
                     "d = cc.Director:getInstance():getEventDispatcher()\n"
                     "l = cc.EventListenerCustom:create('ping', function(e) got[#got + 1] = e:getEventName() end)\n"
                     "d:addEventListenerWithFixedPriority(l, 1)"));
    EXPECT_EQ("true", eval("d:hasEventListener('ping')"));
    EXPECT_EQ("true", eval("d:dispatchCustomEvent('ping') == d"));
    EXPECT_EQ("true", eval("d:dispatchEvent(cc.EventCustom:new('ping')) == d"));
    // Dispatching a name without a listener still returns the dispatcher and adds nothing to got.
    EXPECT_EQ("true", eval("d:dispatchEvent(cc.EventCustom:new('other')) == d"));
    EXPECT_EQ("2 ping", eval("#got .. ' ' .. got[2]"));
    // the user data has no Lua form: two arguments never dispatch
    check({
        {"d:dispatchCustomEvent('ping', nil)", invalid("EventDispatcher_dispatchCustomEvent")},
        {"d:dispatchCustomEvent('ping', l)", invalid("EventDispatcher_dispatchCustomEvent")},
        {"d:dispatchCustomEvent()", methodCount("cc.EventDispatcher:dispatchCustomEvent", 0, 1)},
        {"d:pauseEventListenersForTarget(cc.Node:create(), 1)", invalid("EventDispatcher_pauseEventListenersForTarget")},
        {"d:addEventListenerWithFixedPriority(cc.Node:create(), 1)",
         invalid("EventDispatcher_addEventListenerWithFixedPriority")},
        {"d:removeEventListenersForType('custom')", invalid("EventDispatcher_removeEventListenersForType")},
    });
    // Still 2, so none of the rejected calls above delivered an event before raising its error.
    EXPECT_EQ("2", eval("#got"));
    // disabled, then removed by name; a dispatcher of its own is another one
    EXPECT_EQ("2 true", eval("d:setEnabled(false):dispatchCustomEvent('ping') and #got .. ' ' .. tostring(not d:isEnabled())"));
    // The first dispatcher is enabled again beforehand, so an unchanged count comes from own
    // having no listeners and not from d being switched off.
    ASSERT_EQ(0, run("d:setEnabled(true) own = cc.EventDispatcher:new() own:dispatchCustomEvent('ping')"));
    EXPECT_EQ("2 false", eval("#got .. ' ' .. tostring(own == d)"));
    // In Lua + binds tighter than .., so this joins "false " with 2 + 1 and gives "false 3". The
    // count itself is still 2.
    EXPECT_EQ("false 3", eval("tostring(d:removeCustomEventListeners('ping'):hasEventListener('ping')) .. ' ' .. #got"
                              " + 1"));
    // The clone is taken from a listener that was already removed from the dispatcher, and the
    // delivery raises #got from 2 to 3.
    ASSERT_EQ(0, run("c = l:clone() d:addEventListenerWithFixedPriority(c, 2) d:dispatchCustomEvent('ping')"));
    EXPECT_EQ("3", eval("#got")) << "the clone keeps the callback";
    EXPECT_EQ("false", eval("d:removeEventListener(c):hasEventListener('ping')"));
}

// The generated listener rows make listeners without callbacks; the
// hand-written create/registerScriptHandler/clone stand beside them and win.
TEST_F(CcEvents, ListenerRowsBesideTheHandWrittenOnes)
{
    for (const char* cls : {"cc.EventListenerFocus", "cc.EventListenerKeyboard", "cc.EventListenerMouse",
                            "cc.EventListenerTouchAllAtOnce", "cc.EventListenerTouchOneByOne"}) {
        const std::string l = std::string(cls) + ":new()";
        EXPECT_EQ(std::string(cls) + " true", eval("tolua.type(" + l + ") .. ' ' .. tostring(" + l + ":init())"))
            << cls;
    }
    // no callback: the listeners that need one are not available
    EXPECT_EQ("false false", eval("tostring(cc.EventListenerKeyboard:new():checkAvailable()) .. ' ' .. "
                                  "tostring(cc.EventListenerTouchOneByOne:new():checkAvailable())"));
    EXPECT_EQ("true", eval("cc.EventListenerAcceleration:new():init(function() end)"));
    ASSERT_EQ(0, run("t = cc.EventListenerTouchOneByOne:new()"));
    EXPECT_EQ("true", eval("t:setSwallowTouches(true):isSwallowTouches() and not t:setEnabled(false):isEnabled()"));
    // The clone keeps the derived type name and doesn't fall back to cc.EventListener.
    EXPECT_EQ("cc.EventListenerCustom", eval("tolua.type(cc.EventListenerCustom:new():clone())"));
    const std::string reg = "debug.getregistry()";
    for (const char* cls : {"cc.EventListenerKeyboard", "cc.EventListenerMouse", "cc.EventListenerTouchOneByOne",
                            "cc.EventListenerTouchAllAtOnce"}) {
        // Class tables are looked up by name in the Lua registry. rawget skips inherited entries,
        // so a class that merely took clone or registerScriptHandler from its base would yield nil
        // and fail the type check on the handler.
        EXPECT_EQ("true", eval("rawget(" + reg + "['" + cls + "'], 'clone') ~= rawget(" + reg
                               + "['cc.EventListener'], 'clone') and type(rawget(" + reg + "['" + cls
                               + "'], 'registerScriptHandler')) == 'function'"))
            << cls;
    }
    check({
        {"cc.EventListenerAcceleration:new():init()", methodCount("cc.EventListenerAcceleration:init", 0, 1)},
        {"t:setSwallowTouches(1)", invalid("EventListenerTouchOneByOne_setSwallowTouches")},
        {"t:init(1)", methodCount("cc.EventListenerTouchOneByOne:init", 1, 0)},
        {"cc.EventListener.isEnabled(cc.Node:create())", "invalid 'self' in function 'lua_veved2er_EventListener_isEnabled'"},
    });
}

} // namespace ccevents_test
