/*
 * Tests the Lua bindings of the GUI controls in three ways: the results and error texts of calls,
 * touches that end in Lua handlers, and controls made with new that were never initialised. The
 * fixture writes grey images and defines Lua helpers that turn a fraction of a control's box into
 * a touch point. Expressions are compared as text, while handlers made by record leave their calls
 * in a log that calls() reads and empties. Controls have to be children of the scene before a
 * touch is sent to them.
 */
#include "scripting/lua-bindings/extension/ExtensionFixture.h"
#include "support/LuaBindingTexts.h"

#include <gtest/gtest.h>

#include <string>

namespace controlscripts_test {

using testsupport::invalidArgs;
using testsupport::methodCount;
using testsupport::overloadedCount;
using testsupport::staticCount;

// Grey images as globals: bar (100 x 20), knob (20 x 20), sq (40 x 40),
// and sprites made of them.
class ControlScripts : public extensiontest::ExtensionFixture {
protected:
    // The helpers are globals of the Lua state that the base SetUp prepares, so it runs first. The
    // raw string opens with a quote that closes the path of sq. Without an argument, sprite falls
    // back to sq. touchAt scales the bounding box: for a box 40 wide that starts at x = 10, fx =
    // 0.5 touches x = 30.
    void SetUp() override
    {
        ExtensionFixture::SetUp();
        run("bar, knob, sq = '" + png("bar.png", 100, 20) + "', '" + png("knob.png", 20, 20) + "', '"
            + png("sq.png", 40, 40) + R"lua('
            function sprite(file) return cc.Sprite:create(file or sq) end
            function s9() return ccui.Scale9Sprite:create(sq) end
            -- a touch at a point of the control's box, in fractions of it
            function touchAt(phase, control, fx, fy)
                local b = control:getBoundingBox()
                sendTouch(phase, b.x + b.width * fx, b.y + b.height * fy)
            end)lua");
    }
};

TEST_F(ControlScripts, TextsAndTrialOrders)
{
    // These globals are shared by the rows below, and some rows change them, so a value set in one
    // row can be what a later row reads.
    run(R"lua(
        label = cc.Label:createWithSystemFont("hi", "", 12)
        slider = cc.ControlSlider:create(bar, bar, knob)
        stepper = cc.ControlStepper:create(sprite(), sprite())
        switch = cc.ControlSwitch:create(sprite(), sprite(), sprite(), sprite(knob))
        knobCtl = cc.ControlPotentiometer:new())lua");
    // A wrong type in a call with the right count can still end in a count text, as the button's
    // create with 'x' does: 3 given, 3 expected. The slider returns 0.1 as 0.10000000149011612,
    // the nearest float, and that row relies on the setValue in the row before. Floats near
    // 16777217.5 lie 2 apart, so the stepper can return this number only if it keeps doubles; its
    // maximum is raised first in the same chain so that the value fits the range.
    check({
        // button: five forms, one count text
        {"tolua.type(cc.ControlButton:create())", "cc.ControlButton"},
        {"cc.ControlButton:create('Go', 'Arial', 24):getCurrentTitle()", "Go"},
        {"tolua.type(cc.ControlButton:create(label, s9(), true))", "cc.ControlButton"},
        {"tolua.type(cc.ControlButton:create(s9()))", "cc.ControlButton"},
        {"cc.ControlButton:create(label, s9(), 'x')", overloadedCount("cc.ControlButton:create", 3, 3)},
        {"cc.ControlButton:create(5)", overloadedCount("cc.ControlButton:create", 1, 3)},
        {"cc.ControlButton:create(1, 2, 3, 4, 5)", overloadedCount("cc.ControlButton:create", 5, 3)},
        {"cc.ControlButton:create():setMargins(1)", methodCount("cc.ControlButton:setMargins", 1, 2)},
        {"cc.ControlButton:create():setTitleForState({}, 1)",
         invalidArgs("extension_ControlButton_setTitleForState")},
        {"cc.ControlButton:create():setTitleForState('t', 1):getTitleForState(1)", "t"},
        {"cc.ControlSwitch:new(1)", methodCount("cc.ControlSwitch:ControlSwitch", 1, 0)},
        // slider: sprites, then file names; four file names first as names
        {"tolua.type(slider)", "cc.ControlSlider"},
        {"tolua.type(cc.ControlSlider:create(sprite(bar), sprite(bar), sprite(knob)))", "cc.ControlSlider"},
        {"tolua.type(cc.ControlSlider:create(bar, bar, knob, knob))", "cc.ControlSlider"},
        {"tolua.type(cc.ControlSlider:create(sprite(bar), sprite(bar), sprite(knob), sprite(knob)))",
         "cc.ControlSlider"},
        {"cc.ControlSlider:create(bar, bar, knob, {})", overloadedCount("cc.ControlSlider:create", 4, 4)},
        {"cc.ControlSlider:create(bar)", overloadedCount("cc.ControlSlider:create", 1, 4)},
        {"slider:initWithSprites(1)", methodCount("cc.ControlSlider:initWithSprites", 1, 3)},
        {"slider:initWithSprites(sprite(), sprite(), 'x')", methodCount("cc.ControlSlider:initWithSprites", 3, 3)},
        // switch
        {"cc.ControlSwitch:create(sprite(), sprite(), sprite(), sprite(), label)",
         overloadedCount("cc.ControlSwitch:create", 5, 6)},
        {"switch:initWithMaskSprite(1, 2)", methodCount("cc.ControlSwitch:initWithMaskSprite", 2, 4)},
        {"switch:setOn(1)", methodCount("cc.ControlSwitch:setOn", 1, 2)},
        {"switch:setOn(false, false):isOn()", "false"},
        {"switch:setOn(true, false) == switch and switch:isOn()", "true"},
        {"switch:hasMoved()", "false"},
        // values: the stepper's doubles, the slider's floats
        {"stepper:setValue(0.1):getValue() == 0.1", "true"},
        {"slider:setValue(0.1):getValue() == 0.1", "false"},
        {"slider:getValue() == 0.10000000149011612", "true"},
        {"stepper:setMaximumValue(1e10):setValue(16777217.5):getValue()", "16777217.5"},
        {"knobCtl:distanceBetweenPointAndPoint({x = 0, y = 0}, {x = 3, y = 4})", "5"},
        {"cc.ControlStepper:create('a', 'b')", invalidArgs("extension_ControlStepper_create")},
        {"cc.ControlStepper:create(sprite())", staticCount("cc.ControlStepper:create", 1, 2)},
        {"cc.ControlHuePicker:create(scene)", staticCount("cc.ControlHuePicker:create", 1, 2)},
        {"cc.ControlPotentiometer:create(bar, bar)", staticCount("cc.ControlPotentiometer:create", 2, 3)},
        {"cc.Control:create(1)", staticCount("cc.Control:create", 1, 0)},
        {"cc.ControlColourPicker:create(1)", staticCount("cc.ControlColourPicker:create", 1, 0)},
        // objects and touches
        {"tolua.type(cc.ControlButton:create(s9()):getBackgroundSprite())", "ccui.Scale9Sprite"},
        {"tolua.type(cc.ControlButton:create():getBackgroundSpriteForState(1))", "ccui.Scale9Sprite"},
        {"tolua.type(stepper:getMinusLabel())", "cc.Label"},
        {"tostring(slider:getSelectedThumbSprite() ~= nil)", "true"},
        {"tostring(slider:locationFromTouch(nil))", "nil"},
        {"slider:locationFromTouch(label)", invalidArgs("extension_ControlSlider_locationFromTouch")},
        {"tostring(cc.Control:create():isTouchInside(nil))", "nil"},
        {"cc.ControlButton.isPushed(slider)",
         "<error: invalid 'self' in function 'lua_veved2er_extension_ControlButton_isPushed'>"},
    });
}

// Each control is touched in turn, and its handler's log or counter is read before the next one is
// touched. The controls stand apart in the scene, so that a touch is aimed at one of them.
TEST_F(ControlScripts, TouchesReachLuaHandlersWithControlAndMask)
{
    // The second argument of registerControlEventHandler is a mask of event bits: 1 + 32
    // subscribes the button to two events, 256 the others to one. The potentiometer gets its value
    // 0.5 before its handler is registered, so that change does not appear in the log. touchPot
    // takes points in the control's own space, because the turn is measured there and not in
    // fractions of a box.
    run(R"lua(
        values, repeats = {}, 0
        button = cc.ControlButton:create("Go", "Arial", 24)
        button:setPosition(60, 200)
        button:registerControlEventHandler(record("button"), 1 + 32)
        slider = cc.ControlSlider:create(bar, bar, knob)
        slider:setPosition(250, 200)
        slider:registerControlEventHandler(function(c, e) values[#values + 1] = c:getValue() end, 256)
        switch = cc.ControlSwitch:create(sprite(), sprite(), sprite(), sprite(knob))
        switch:setPosition(60, 80)
        switch:registerControlEventHandler(record("switch"), 256)
        stepper = cc.ControlStepper:create(sprite(), sprite())
        stepper:setPosition(250, 80)
        stepper:registerControlEventHandler(function(c, e) repeats = repeats + 1 end, 256)
        pot = cc.ControlPotentiometer:create(sq, sq, knob)
        pot:setPosition(400, 80)
        pot:setValue(0.5)
        -- a touch at a point of the knob's own space
        function touchPot(phase, x, y)
            local p = pot:convertToWorldSpace({x = x, y = y})
            sendTouch(phase, p.x, p.y)
        end
        pot:registerControlEventHandler(record("pot"), 256)
        for _, c in ipairs({button, slider, switch, stepper, pot}) do scene:addChild(c) end)lua");
    // One frame runs with the new children in the scene before the first touch is aimed at them.
    frame();

    // Both touches hit the centre: the press sends 1 and the release over the button sends 32, in
    // that order. Afterwards the button no longer counts as pushed.
    run("touchAt('began', button, 0.5, 0.5) touchAt('ended', button, 0.5, 0.5)");
    EXPECT_EQ("button(cc.ControlButton, 1) button(cc.ControlButton, 32)", calls());
    EXPECT_EQ("false", eval("button:isPushed()"));

    // The press already moves the thumb and sends the first value, and the move sends the second.
    // Only these two are read, and two decimals absorb the rounding of floats.
    run("touchAt('began', slider, 0.25, 0.5) touchAt('moved', slider, 0.75, 0.5) touchAt('ended', slider, 0.75, 0.5)");
    EXPECT_EQ("0.25 0.75", eval("string.format('%.2f %.2f', values[1], values[2])"));
    EXPECT_EQ("0.75", eval("string.format('%.2f', slider:getValue())"));

    run("touchAt('began', switch, 0.5, 0.5) touchAt('ended', switch, 0.5, 0.5)");
    // The button's calls are absent here because the earlier calls() emptied the log.
    EXPECT_EQ("switch(cc.ControlSwitch, 256)", calls());
    // A press and release without a move between them turns the switch off and does not count as a
    // drag.
    EXPECT_EQ("false false", eval("tostring(switch:isOn()) .. ' ' .. tostring(switch:hasMoved())"));

    // a quarter turn
    run("touchPot('began', 15, 0) touchPot('moved', 0, 15) touchPot('ended', 0, 15)");
    EXPECT_EQ("pot(cc.ControlPotentiometer, 256)", calls());
    // Going from (15, 0) to (0, 15) is 90 of 360 degrees around the origin, so the value moves by
    // 0.25. The absolute difference leaves the direction of the turn open.
    EXPECT_EQ("0.25", eval("string.format('%.2f', math.abs(pot:getValue() - 0.5))"));

    // held on the plus half: the stepper repeats on the clock
    run("touchAt('began', stepper, 0.9, 0.5)");
    for (int i = 0; i < 120; ++i)
        frame();
    // How often the stepper repeats in 120 frames depends on the clock, so only a lower bound is
    // fixed and the actual count is kept for the checks below.
    const int held = std::stoi(eval("repeats"));
    EXPECT_GE(held, 2);
    // One repeat adds one step of 1 to a value that began at 0, so the value reads the same as the
    // number of events.
    EXPECT_EQ(std::to_string(held), eval("stepper:getValue()"));
    // The release itself sends one more event, hence held + 1. The 60 frames after it would raise
    // the counter further if the repeating went on.
    run("touchAt('ended', stepper, 0.9, 0.5)");
    for (int i = 0; i < 60; ++i)
        frame();
    EXPECT_EQ(std::to_string(held + 1), eval("repeats"));
}

// The calls have to come back without a Lua error, and values that need no child objects still
// work, although the parts that initialisation would create are missing.
TEST_F(ControlScripts, ControlsBeforeInitAreQuiet)
{
    // The controls get a position and a size by hand, since without initialisation nothing else
    // gives them a box for touchAt to aim at. The table made lets the touches at the end reach
    // them by loop, and the short globals serve the rows below.
    run(R"lua(
        made = {}
        for _, name in ipairs({"Control", "ControlButton", "ControlColourPicker", "ControlHuePicker",
                               "ControlPotentiometer", "ControlSaturationBrightnessPicker", "ControlSlider",
                               "ControlStepper", "ControlSwitch"}) do
            local c = cc[name]:new()
            c:setPosition(100, 100)
            c:setContentSize({width = 50, height = 50})
            scene:addChild(c)
            made[name] = c
        end
        b, sl, sw, st = made.ControlButton, made.ControlSlider, made.ControlSwitch, made.ControlStepper
        pot, cp, hp, sb = made.ControlPotentiometer, made.ControlColourPicker, made.ControlHuePicker,
            made.ControlSaturationBrightnessPicker)lua");
    // Runs the controls through a frame in this state before any of their methods is called.
    frame();
    // The button keeps a title for state 1, but its current title stays empty, which gives "t||".
    // A title size does not stick without a label and reads 0. The hue picker converts between
    // degrees and a share of the full circle: 90 / 360 = 0.25 and 0.5 * 360 = 180. Rows that end
    // in a comparison with the control itself show that the chained setters return it.
    check({
        {"b:setTitleForState('t', 1):getTitleForState(1) .. '|' .. b:getCurrentTitle() .. '|'", "t||"},
        {"tostring(b:getTitleLabel()) .. ' ' .. tostring(b:getBackgroundSprite())", "nil nil"},
        {"b:setPreferredSize({width = 9, height = 9}):needsLayout():setHighlighted(true) == b", "true"},
        {"b:setTitleColorForState({r = 1, g = 2, b = 3}, 1):getTitleColorForState(1).g", "2"},
        {"b:setTitleTTFSizeForState(10, 1):getTitleTTFSizeForState(1)", "0"},
        {"sl:setMaximumValue(2):setValue(0.5):getValue()", "0.5"},
        {"sl:setEnabled(false):needsLayout() == sl", "true"},
        {"sw:setOn(true, true):isOn()", "true"},
        {"st:setValue(3):startAutorepeat():updateLayoutUsingTouchLocation({x = 1, y = 1}) == st", "true"},
        {"pot:setValue(0.5):potentiometerBegan({x = 1, y = 1}):potentiometerMoved({x = 2, y = 9}) == pot", "true"},
        {"pot:potentiometerEnded({x = 0, y = 0}):getValue()", "0"},
        {"cp:hueSliderValueChanged(nil, 256):colourSliderValueChanged(hp, 256) == cp", "true"},
        {"tostring(cp:getHuePicker()) .. ' ' .. tostring(cp:getcolourPicker())", "nil nil"},
        {"hp:setHue(90):getHuePercentage() .. ' ' .. hp:setHuePercentage(0.5):getHue()", "0.25 180"},
        {"sb:getSaturation() .. ' ' .. sb:getBrightness()", "0 0"},
        {"made.Control:sendActionsForControlEvents(256):getState()", "1"},
    });
    // pairs visits the controls in no fixed order, so nothing here may depend on which one is
    // touched first.
    run("for _, c in pairs(made) do touchAt('began', c, 0.5, 0.5) touchAt('ended', c, 0.5, 0.5) end");
    // A row above has started the stepper's autorepeat, and a second's worth of frames at 60 per
    // second gives such timed work the chance to run.
    for (int i = 0; i < 60; ++i)
        frame();
}

} // namespace controlscripts_test
