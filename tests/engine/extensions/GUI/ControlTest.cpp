/*
 * Checks how a Control registers actions per event bit and sends events to native targets and Lua
 * handlers, and how ControlUtils converts colours and joins rectangles. The ControlEvents fixture
 * builds one control per test on top of a Lua host. Native actions log into a Recorder and Lua
 * handlers append to the global calls, so a test can compare both logs after a single send. The
 * control stays retained for the whole test, and its Lua handlers are removed before it is
 * released. The ControlUtils tests need no fixture and mostly run through tables of inputs and
 * expected values.
 */
#include "engine/extensions/GUI/Control.h"
#include "engine/extensions/GUI/ControlUtils.h"
#include "engine/base/events/Touch.h"
#include "scripting/lua-engine/ScriptHandlerMgr.h"
#include "scripting/lua-engine/ToluaFix.h"
#include "support/LuaTestHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace control_test {

using veved2d::Rect;
using veved2d::Ref;
using veved2d::extension::Control;
using veved2d::extension::ControlUtils;
using veved2d::extension::HsvColor;
using veved2d::extension::Invocation;
using veved2d::extension::RgbaColor;
using Ev = Control::EventType;

class Recorder : public Ref {
public:
    void first(Ref*, Ev e) { log.push_back("first:" + std::to_string(static_cast<int>(e))); }
    void second(Ref*, Ev e) { log.push_back("second:" + std::to_string(static_cast<int>(e))); }
    std::vector<std::string> log;
};

// The casts turn members of Recorder into members of Ref, the form Control stores, so these
// handlers may be invoked just on a target that really is a Recorder.
const Control::Handler kFirst = static_cast<Control::Handler>(&Recorder::first);
const Control::Handler kSecond = static_cast<Control::Handler>(&Recorder::second);

class ProbeControl : public Control {
public:
    static ProbeControl* make()
    {
        auto* control = new ProbeControl();
        control->init();
        control->autorelease();
        return control;
    }
    size_t lists() const { return _dispatchTable.size(); }
    int scriptType() const { return _scriptType; }
};

// Lua handlers record "<type of the sender>,<mask>" in the global calls.
class ControlEvents : public testsupport::LuaTestHost {
protected:
    void SetUp() override
    {
        LuaTestHost::SetUp();
        run("calls = {}");
        control = ProbeControl::make();
        // One test clears the autorelease pool halfway through; without this reference the control
        // would go with it.
        control->retain();
    }
    void TearDown() override
    {
        veved2d::ScriptHandlerMgr::getInstance()->removeObjectAllHandlers(control);
        control->release();
        LuaTestHost::TearDown();
    }

    void handle(int kind, const std::string& name)
    {
        // Running the chunk records nothing yet: it returns the handler, which lua_pcall leaves on
        // top of the stack for toluafixRegisterFunction to turn into an id. lua_settop then
        // empties the stack for the next call.
        luaL_loadstring(L, ("return function(c, mask) calls[#calls + 1] = '" + name
                            + ":' .. type(c) .. ',' .. tostring(mask) end")
                               .c_str());
        lua_pcall(L, 0, 1, 0);
        const int id = toluafixRegisterFunction(L, lua_gettop(L));
        lua_settop(L, 0);
        veved2d::ScriptHandlerMgr::getInstance()->registerScriptHandler(
            control, id, static_cast<veved2d::ScriptHandlerMgr::HandlerType>(kind));
    }

    ProbeControl* control = nullptr;
    Recorder target;
};

TEST_F(ControlEvents, EveryBitGetsItsOwnInvocation)
{
    control->addTargetForEvents(&target, kFirst, Ev::TOUCH_DOWN | Ev::VALUE_CHANGED);
    ASSERT_EQ(control->dispatchListForEvent(Ev::TOUCH_DOWN).size(), 1);
    ASSERT_EQ(control->dispatchListForEvent(Ev::VALUE_CHANGED).size(), 1);
    EXPECT_EQ(control->dispatchListForEvent(Ev::TOUCH_DOWN).at(0)->getControlEvent(), Ev::TOUCH_DOWN);
    EXPECT_EQ(control->dispatchListForEvent(Ev::VALUE_CHANGED).at(0)->getControlEvent(), Ev::VALUE_CHANGED);
    EXPECT_EQ(control->dispatchListForEvent(Ev::TOUCH_DOWN).at(0)->getTarget(), &target);
}

TEST_F(ControlEvents, ListsRunInBitOrderThenLuaHandlersGetTheWholeMaskOnce)
{
    ASSERT_EQ(control->scriptType(), veved2d::kScriptKindLua);
    // Registered against bit order, VALUE_CHANGED (256) before TOUCH_UP_INSIDE (32), so the log
    // can tell bit order from registration order.
    control->addTargetForEvents(&target, kSecond, Ev::VALUE_CHANGED);
    control->addTargetForEvents(&target, kFirst, Ev::TOUCH_UP_INSIDE);
    // A handler kind is 7 plus the bit number: TOUCH_UP_INSIDE is 32 = 1 << 5, hence 7 + 5.
    handle(7 + 5, "upInside");
    handle(7 + 8, "valueChanged");
    handle(7 + 0, "down");
    // The mask is 32 + 256 = 288. Native actions get their own bit, Lua handlers the full 288, and
    // the down handler stays silent because bit 0 is not set.
    control->sendActionsForControlEvents(Ev::TOUCH_UP_INSIDE | Ev::VALUE_CHANGED);
    EXPECT_EQ(target.log, (std::vector<std::string>{"first:32", "second:256"}));
    EXPECT_EQ(eval("table.concat(calls, ';')"), "upInside:userdata,288;valueChanged:userdata,288");
}

TEST_F(ControlEvents, BitsAboveEightSendAndCreateNothing)
{
    handle(7, "down");
    // Compared again after the calls, since registering for bit 9 must not even leave an empty
    // list behind.
    const size_t before = control->lists();
    control->sendActionsForControlEvents(static_cast<Ev>(1 << 9 | 1 << 12 | 1 << 30));
    control->addTargetForEvents(&target, kFirst, static_cast<Ev>(1 << 9));
    EXPECT_EQ(control->lists(), before);
    EXPECT_EQ(eval("#calls"), "0");
    EXPECT_TRUE(target.log.empty());
}

TEST_F(ControlEvents, RemovalMatchesTargetsActionsAndEveryDuplicate)
{
    Recorder other;
    // A reference to the control's own list, so clear() in the loop resets the very list that the
    // registrations fill.
    auto& list = control->dispatchListForEvent(Ev::DRAG_EXIT);
    struct Case {
        Ref* target;
        Control::Handler action;
        size_t left;
    };
    // Registered: (target, first) twice, (target, second), (other, first).
    const Case cases[] = {
        {&target, nullptr, 1},  // every action of the target
        {nullptr, kFirst, 1},   // every target with that action
        {&target, kFirst, 2},   // both duplicates
        {nullptr, nullptr, 0},  // the whole list
        {&other, kSecond, 4},   // nothing matches
    };
    for (const Case& c : cases) {
        list.clear();
        control->addTargetForEvents(&target, kFirst, Ev::DRAG_EXIT);
        control->addTargetForEvents(&target, kFirst, Ev::DRAG_EXIT);
        control->addTargetForEvents(&target, kSecond, Ev::DRAG_EXIT);
        control->addTargetForEvents(&other, kFirst, Ev::DRAG_EXIT);
        // A null target or action matches anything. With (null, first) both copies for target and
        // the one for other go, which leaves (target, second): 1.
        control->removeTargetForEvents(c.target, c.action, Ev::DRAG_EXIT);
        EXPECT_EQ(static_cast<size_t>(list.size()), c.left) << (c.target == &target) << (c.action == kFirst);
    }
    // An event never registered gets an empty list.
    control->removeTargetForEvents(&target, kFirst, Ev::TOUCH_CANCEL);
    EXPECT_TRUE(control->dispatchListForEvent(Ev::TOUCH_CANCEL).empty());
}

TEST_F(ControlEvents, AnActionRemovingRegistrationsDuringTheDispatchIsSafe)
{
    // Its action wipes the VALUE_CHANGED list while that list is being sent, dropping the
    // invocation that is running as well as the one still to come.
    struct Remover : Ref {
        Control* control = nullptr;
        int calls = 0;
        void remove(Ref*, Ev)
        {
            ++calls;
            control->removeTargetForEvents(nullptr, nullptr, Ev::VALUE_CHANGED);
        }
    } remover;
    remover.control = control;
    const auto action = static_cast<Control::Handler>(&Remover::remove);
    control->addTargetForEvents(&remover, action, Ev::VALUE_CHANGED);
    control->addTargetForEvents(&remover, action, Ev::VALUE_CHANGED);
    // The lists hold the only references, as a frame later.
    veved2d::AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
    // Both calls must happen although the first already emptied the list, so the send has to keep
    // its invocations alive and walk them independently of later changes.
    control->sendActionsForControlEvents(Ev::VALUE_CHANGED);
    EXPECT_EQ(remover.calls, 2);
    EXPECT_TRUE(control->dispatchListForEvent(Ev::VALUE_CHANGED).empty());
}

TEST_F(ControlEvents, StateFlagsAndTouchesWithoutAParent)
{
    EXPECT_TRUE(control->isEnabled());
    EXPECT_EQ(control->getState(), Control::State::NORMAL);
    control->setEnabled(false);
    EXPECT_EQ(control->getState(), Control::State::DISABLED);
    // While the control is disabled, highlighting it does not change the state it reports.
    control->setHighlighted(true);
    EXPECT_EQ(control->getState(), Control::State::DISABLED);
    veved2d::Touch touch;
    touch.setTouchInfo(0, 1, 1);
    EXPECT_FALSE(control->isTouchInside(&touch));
    EXPECT_FALSE(control->handleTouchBegan(&touch, nullptr));

    // A missing target or a missing action turns invoke into a no-op.
    auto* nullInvocation = Invocation::create(nullptr, kFirst, Ev::TOUCH_DOWN);
    nullInvocation->invoke(control);
    Invocation::create(&target, nullptr, Ev::TOUCH_DOWN)->invoke(control);
    EXPECT_TRUE(target.log.empty());
}

TEST(ControlUtilsTest, RgbToHsv)
{
    // A grey has no hue, which is reported as NaN; black gives -1 instead. NaN is unequal to
    // everything, itself included, so it needs the isnan branch below.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        RgbaColor in;
        HsvColor out;
    };
    const Case cases[] = {
        {{0, 0, 0, 1}, {-1, 0, 0}},
        {{1, 0, 0, 1}, {0, 1, 1}},
        {{0, 1, 0, 1}, {120, 1, 1}},
        {{0, 0, 1, 1}, {240, 1, 1}},
        {{1, 0, 1, 1}, {300, 1, 1}},
        {{0.5, 0.25, 0.25, 1}, {0, 0.5, 0.5}},
        {{0.4, 0.4, 0.4, 1}, {nan, 0, 0.4}},
    };
    for (const Case& c : cases) {
        const HsvColor hsv = ControlUtils::rgbToHsv(c.in);
        SCOPED_TRACE(std::to_string(c.in.r) + " " + std::to_string(c.in.g) + " " + std::to_string(c.in.b));
        if (std::isnan(c.out.h))
            EXPECT_TRUE(std::isnan(hsv.h));
        else
            EXPECT_NEAR(hsv.h, c.out.h, 1e-9);
        EXPECT_NEAR(hsv.s, c.out.s, 1e-9);
        EXPECT_NEAR(hsv.v, c.out.v, 1e-9);
    }
}

TEST(ControlUtilsTest, HsvToRgb)
{
    // NaN marks a grey on the way back too. For {330, 0.5, 1} the hue is halfway through the last
    // 60 degrees, so red stays 1, green is 1 - 0.5 = 0.5 and blue is 1 - 0.5 x 0.5 = 0.75.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        HsvColor in;
        RgbaColor out;
    };
    const Case cases[] = {
        {{nan, 0, 0.4}, {0.4, 0.4, 0.4, 1}},  // a grey comes back
        {{120, 0, 0.8}, {0, 0, 0, 1}},        // no saturation with a hue: black
        {{360, 1, 1}, {1, 0, 0, 1}},          // 360 is hue 0
        {{240, 1, 1}, {0, 0, 1, 1}},
        {{60, 1, 1}, {1, 1, 0, 1}},
        {{330, 0.5, 1}, {1, 0.5, 0.75, 1}},
        {{1e300, 1, 1}, {1, 0, 0, 1}},        // no sextant: the last case's order
    };
    for (const Case& c : cases) {
        const RgbaColor rgb = ControlUtils::hsvToRgb(c.in);
        SCOPED_TRACE(std::to_string(c.in.h) + " " + std::to_string(c.in.s));
        EXPECT_NEAR(rgb.r, c.out.r, 1e-9);
        EXPECT_NEAR(rgb.g, c.out.g, 1e-9);
        EXPECT_NEAR(rgb.b, c.out.b, 1e-9);
        EXPECT_EQ(rgb.a, 1.0);
    }
    // A round trip through a hue between the primaries: (0.2, 0.6, 0.3) is hue 135, saturation 2/3
    // and value 0.6.
    const RgbaColor back = ControlUtils::hsvToRgb(ControlUtils::rgbToHsv({0.2, 0.6, 0.3, 1}));
    EXPECT_NEAR(back.r, 0.2, 1e-9);
    EXPECT_NEAR(back.g, 0.6, 1e-9);
    EXPECT_NEAR(back.b, 0.3, 1e-9);
}

TEST(ControlUtilsTest, RectUnionCountsAnEmptyRectangleAsItsOrigin)
{
    // The empty rectangle still pulls the union to (0, 0). In the next check x runs from -5 to
    // max(5, 2) = 5 and y from 0 to max(3, 8) = 8, giving 10 x 8.
    EXPECT_TRUE(ControlUtils::rectUnion(Rect::ZERO, Rect(10, 10, 5, 5)).equals(Rect(0, 0, 15, 15)));
    EXPECT_TRUE(ControlUtils::rectUnion(Rect(-5, 2, 10, 1), Rect(0, 0, 2, 8)).equals(Rect(-5, 0, 10, 8)));
    EXPECT_EQ(ControlUtils::addSpriteToTarget("no-such-frame.png", veved2d::Node::create(), {}, {}), nullptr);
}

} // namespace control_test
