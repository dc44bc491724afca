/*
 * Drives a button and a check box with simulated touches and compares the events their Lua
 * listeners record with expected lists. A test builds its control in a script, sends touch phases
 * at scene positions, then reads the log and the control's state. calls() gives what was recorded
 * since it was last read, so each expectation covers only the touches just before it.
 */
#include "support/LuaWidgetFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace uibuttonscripts_test {

// Scripts built from Lua alone, touched through the real dispatcher; the
// images are the globals normal and pressed (20 x 20).
class UiButtonScripts : public testsupport::LuaWidgetFixture {
protected:
    void SetUp() override
    {
        LuaWidgetFixture::SetUp();
        for (const char* name : {"normal", "pressed"}) {
            const std::string path = png(std::string(name) + ".png", 20, 20);
            lua_pushstring(L, path.c_str());
            lua_setglobal(L, name);
        }
    }
};

TEST_F(UiButtonScripts, ButtonTouchPhasesClickAndPressedLook)
{
    run(R"lua(
        button = ccui.Button:create(normal, pressed)
        button:setPosition(100, 100)
        scene:addChild(button)
        button:addTouchEventListener(record("touch"))
        button:addClickEventListener(record("click"))
        function look()
            return tostring(button:getRendererNormal():isVisible()) .. "/" ..
                   tostring(button:getRendererClicked():isVisible())
        end)lua");
    EXPECT_EQ("true/false", eval("look()"));
    // The touch is left down here, so that the pressed look and the highlight can be read before
    // it ends.
    run("sendTouch('began', 100, 100)");
    EXPECT_EQ("false/true", eval("look()"));
    EXPECT_EQ("true", eval("button:isHighlighted()"));
    run("sendTouch('moved', 104, 102)\nsendTouch('ended', 104, 102)");
    EXPECT_EQ("true/false", eval("look()"));
    // The codes are 0 for began, 1 for moved, 2 for ended and, below, 3 for cancelled. The click
    // follows the ended event.
    EXPECT_EQ("touch(ccui.Button, 0) touch(ccui.Button, 1) touch(ccui.Button, 2) click(ccui.Button)", calls());

    // ended outside the button: cancelled, no click
    run("sendTouch('began', 100, 100)\nsendTouch('moved', 300, 300)\nsendTouch('ended', 300, 300)");
    EXPECT_EQ("touch(ccui.Button, 0) touch(ccui.Button, 1) touch(ccui.Button, 3)", calls());
    EXPECT_EQ("true/false", eval("look()"));

    // disabled: no events, the normal look kept
    run("button:setEnabled(false)\nsendTouch('began', 100, 100)\nsendTouch('ended', 100, 100)");
    EXPECT_EQ("", calls());
}

TEST_F(UiButtonScripts, CheckBoxToggledByTouchesWithItsListener)
{
    run(R"lua(
        box = ccui.CheckBox:create(normal, pressed)
        box:setPosition(200, 150)
        scene:addChild(box)
        box:addEventListener(record("check"))
        before = box:isSelected())lua");
    EXPECT_EQ("false", eval("before"));
    // A touch that begins and ends on the box toggles it once. Code 0 reports that it became
    // selected, code 1 in the next round that it became unselected.
    run("sendTouch('began', 200, 150)\nsendTouch('ended', 200, 150)");
    EXPECT_EQ("check(ccui.CheckBox, 0)", calls());
    EXPECT_EQ("true true", eval("tostring(box:isSelected()) .. ' ' .. tostring(box:getRendererFrontCross():isVisible())"));
    run("sendTouch('began', 200, 150)\nsendTouch('ended', 200, 150)");
    EXPECT_EQ("check(ccui.CheckBox, 1)", calls());
    EXPECT_EQ("false", eval("box:isSelected()"));
    // a touch that leaves the box toggles nothing; setSelected calls no listener
    run("sendTouch('began', 200, 150)\nsendTouch('moved', 400, 300)\nsendTouch('ended', 400, 300)\n"
        "box:setSelected(true)");
    // The box was unselected before setSelected(true), so the state really changed and the empty
    // log shows that the setter is silent.
    EXPECT_EQ("", calls());
    EXPECT_EQ("true", eval("box:isSelected()"));
}

} // namespace uibuttonscripts_test
