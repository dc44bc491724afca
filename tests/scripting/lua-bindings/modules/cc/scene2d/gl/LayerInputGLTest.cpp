#include "engine/base/Director.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/events/EventAcceleration.h"
#include "engine/base/events/EventDispatcher.h"
#include "engine/base/events/EventKeyboard.h"
#include "engine/base/events/EventListenerKeyboard.h"
#include "engine/base/events/EventListenerTouch.h"
#include "engine/base/deprecated/__Dictionary.h"
#include "engine/platform/view/GLViewImpl.h"
#include "engine/scene2d/nodes/Layer.h"
#include "engine/scene2d/nodes/Scene.h"
#include "support/LogCapture.h"
#include "support/LuaSceneFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace layerinput_test {

using namespace veved2d;

// A window with a running scene holding the Lua layer "layer"; the Lua
// handlers append what they receive to the global "got".
class LayerInput : public testsupport::LuaSceneFixture<> {
protected:
    void SetUp() override
    {
        LuaSceneFixture::SetUp();
        run("got = {}\n"
            "function add(s) got[#got + 1] = s end\n"
            "claim = true\n"
            "function onTouch(name, x, y)\n"
            "  if type(x) == 'table' then local t = {} for i, v in ipairs(x) do t[i] = string.format('%.0f', v) end\n"
            "    add(name .. ' ' .. table.concat(t, ',')) return end\n"
            "  add(string.format('%s %.0f %.0f', name, x, y)) return claim\n"
            "end\n"
            "layer = cc.Layer:create()\n"
            "scene:addChild(layer)");
        frame();
    }

    // What the handlers received since the last call.
    std::string taken()
    {
        const std::string text = eval("table.concat(got, '; ')");
        run("got = {}");
        return text;
    }

    // One touch through the view: began, moved, ended at view coordinates.
    void tap(intptr_t id, float x, float y)
    {
        intptr_t ids[] = {id};
        float xs[] = {x};
        float ys[] = {y};
        view->handleTouchesBegin(1, ids, xs, ys);
        xs[0] += 1;
        view->handleTouchesMove(1, ids, xs, ys);
        view->handleTouchesEnd(1, ids, xs, ys);
    }

    void key(EventKeyboard::KeyCode code, bool pressed)
    {
        EventKeyboard event(code, pressed);
        director->getEventDispatcher()->dispatchEvent(&event);
    }

    // A one-by-one listener of fixed priority 1 below the layer's: whether it
    // saw the last began.
    bool lowerSawBegan()
    {
        const bool saw = lowerBegan;
        lowerBegan = false;
        return saw;
    }
    void addLowerListener()
    {
        auto* lower = EventListenerTouchOneByOne::create();
        lower->onTouchBegan = [this](Touch*, Event*) {
            lowerBegan = true;
            return false;
        };
        director->getEventDispatcher()->addEventListenerWithFixedPriority(lower, 1);
    }

    bool lowerBegan = false;
};

TEST_F(LayerInput, OneByOneTouchesArriveInGLCoordinatesAndClaimByResult)
{
    addLowerListener();
    run("layer:registerScriptTouchHandler(onTouch)\nlayer:setTouchEnabled(true)");
    EXPECT_EQ("true 1 true", eval("tostring(layer:isTouchEnabled()) .. ' ' .. layer:getTouchMode() .. ' ' .. "
                                  "tostring(layer:isSwallowsTouches())"));
    tap(1, 10, 20);
    EXPECT_EQ("began 10 100; moved 11 100; ended 11 100", taken());
    EXPECT_FALSE(lowerSawBegan()); // claimed and swallowed

    // not claimed: no moved or ended, the lower listener sees it
    run("claim = false");
    tap(1, 30, 40);
    EXPECT_EQ("began 30 80", taken());
    EXPECT_TRUE(lowerSawBegan());
}

TEST_F(LayerInput, AllAtOnceReceivesTheTouchList)
{
    run("layer:registerScriptTouchHandler(onTouch, true)\nlayer:setTouchEnabled(true)");
    intptr_t ids[] = {3, 4};
    float xs[] = {10, 50};
    float ys[] = {20, 60};
    view->handleTouchesBegin(2, ids, xs, ys);
    view->handleTouchesEnd(2, ids, xs, ys);
    const std::string got = taken();
    // ids are the view's own touch indices
    EXPECT_EQ(0u, got.find("began 10,100,")) << got;
    EXPECT_NE(std::string::npos, got.find(",50,60,")) << got;
    EXPECT_NE(std::string::npos, got.find("; ended 10,100,")) << got;
}

TEST_F(LayerInput, ChangesWhileOnRebuildTheListenerAndUnregisteringStops)
{
    addLowerListener();
    // enabled with no handler and no mode: all at once, nothing called
    run("layer:setTouchEnabled(true)");
    EXPECT_EQ("0", eval("layer:getTouchMode()"));
    tap(1, 10, 20);
    EXPECT_EQ("", taken());
    lowerSawBegan();

    // one by one, swallowing off: claimed, yet the lower listener sees it
    run("layer:registerScriptTouchHandler(onTouch)\nlayer:setTouchMode(1)\n"
        "layer:setSwallowsTouches(false)");
    tap(1, 10, 20);
    EXPECT_EQ("began 10 100; moved 11 100; ended 11 100", taken());
    EXPECT_TRUE(lowerSawBegan());
    // swallowing back on, and a fixed priority of -5 (still above the lower one)
    run("layer:registerScriptTouchHandler(onTouch, false, -5, true)");
    tap(1, 10, 20);
    EXPECT_EQ("began 10 100; moved 11 100; ended 11 100", taken());
    EXPECT_FALSE(lowerSawBegan());
    // a fixed priority of 5: below the lower listener, which now sees it first
    run("layer:registerScriptTouchHandler(onTouch, false, 5, true)");
    tap(1, 10, 20);
    EXPECT_TRUE(lowerSawBegan());
    EXPECT_EQ("began 10 100; moved 11 100; ended 11 100", taken());

    // back to all at once while on
    run("layer:setTouchMode(0)");
    tap(1, 10, 20);
    EXPECT_EQ(0u, taken().find("began 10,100,"));

    run("layer:unregisterScriptTouchHandler()");
    tap(1, 10, 20);
    EXPECT_EQ("", taken());
    EXPECT_EQ("true", eval("layer:isTouchEnabled()")); // the flags stay

    // switched off: nothing more
    run("layer:registerScriptTouchHandler(onTouch)\nlayer:setTouchEnabled(false)");
    tap(1, 10, 20);
    EXPECT_EQ("", taken());
}

TEST_F(LayerInput, KeypadReleaseOfBackAndMenuCallsTheHandler)
{
    run("layer:registerScriptKeypadHandler(add)\nlayer:setKeyboardEnabled(true)");
    EXPECT_EQ("true", eval("layer:isKeyboardEnabled()"));
    key(EventKeyboard::KeyCode::KEY_ESCAPE, true);
    key(EventKeyboard::KeyCode::KEY_ESCAPE, false);
    key(static_cast<EventKeyboard::KeyCode>(18), false);
    key(EventKeyboard::KeyCode::KEY_TAB, false);
    EXPECT_EQ("backClicked; menuClicked", taken());

    // re-enabling replaces the listener: one call per release
    run("layer:setKeyboardEnabled(true)");
    key(EventKeyboard::KeyCode::KEY_ESCAPE, false);
    EXPECT_EQ("backClicked", taken());

    run("layer:unregisterScriptKeypadHandler()");
    key(EventKeyboard::KeyCode::KEY_ESCAPE, false);
    EXPECT_EQ("", taken());
}

TEST_F(LayerInput, AccelerationReachesTheHandlerAsFourNumbers)
{
    run("layer:registerScriptAccelerateHandler(function(x, y, z, t)\n"
        "  add(string.format('%g %g %g %g', x, y, z, t)) end)\n"
        "layer:setAccelerometerEnabled(true)");
    Acceleration sample;
    sample.x = 0.5;
    sample.y = -1;
    sample.z = 2;
    sample.timestamp = 7;
    EventAcceleration event(sample);
    director->getEventDispatcher()->dispatchEvent(&event);
    EXPECT_EQ("0.5 -1 2 7", taken());
    run("layer:setAccelerometerEnabled(false)");
    director->getEventDispatcher()->dispatchEvent(&event);
    EXPECT_EQ("", taken());
}

// A fixed-priority listener does not outlive its layer.
TEST_F(LayerInput, ListenersLeaveWithTheLayer)
{
    EventDispatcher* dispatcher = director->getEventDispatcher();
    run("layer:registerScriptTouchHandler(onTouch, false, -5)\nlayer:setTouchEnabled(true)\n"
        "layer:registerScriptKeypadHandler(add)\nlayer:setKeyboardEnabled(true)");
    EXPECT_TRUE(dispatcher->hasEventListener(EventListenerTouchOneByOne::LISTENER_ID));
    run("layer:removeFromParent()\nlayer = nil\ncollectgarbage()");
    AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
    frame();
    EXPECT_FALSE(dispatcher->hasEventListener(EventListenerTouchOneByOne::LISTENER_ID));
    EXPECT_FALSE(dispatcher->hasEventListener(EventListenerKeyboard::LISTENER_ID));
    tap(1, 10, 20);
    EXPECT_EQ("", taken());
}

TEST_F(LayerInput, GettersGiveNoValueBeforeTheDictionaryAndForeignUserObjects)
{
    const char* getters[] = {"isTouchEnabled", "getTouchMode", "isSwallowsTouches", "isKeyboardEnabled",
                             "isAccelerometerEnabled"};
    for (const char* getter : getters)
        EXPECT_EQ("0", eval(std::string("select('#', layer:") + getter + "())")) << getter;
    run("layer:setTouchMode(0)\nlayer:setAccelerometerInterval(0.1)\n"
        "layer:setAccelerometerEnabled(true)");
    EXPECT_EQ("false 0 true", eval("tostring(layer:isTouchEnabled()) .. ' ' .. layer:getTouchMode() .. ' ' .. "
                                   "tostring(layer:isAccelerometerEnabled())"));

    // another user object: kept; setters log and change nothing
    run("other = cc.Layer:create()\nother:setUserObject(cc.Node:create())");
    const std::string log = testsupport::logOf([&] { run("other:setTouchEnabled(true)"); });
    EXPECT_EQ(1, testsupport::lineCount(log)) << log;
    EXPECT_NE(std::string::npos, log.find("cc.Layer:setTouchEnabled: the layer's user object is not its input state"));
    EXPECT_EQ("0", eval("select('#', other:isTouchEnabled())"));
    auto* other = peek<Layer>("other");
    ASSERT_NE(nullptr, other);
    EXPECT_EQ(nullptr, dynamic_cast<__Dictionary*>(other->getUserObject()));
    EXPECT_NE(nullptr, other->getUserObject());
}

} // namespace layerinput_test
