#include "engine/base/text/TextUtils.h"
#include "engine/platform/view/GLViewImpl.h"
#include "engine/ui/gl/EditBoxTyping.h"
#include "support/LuaWidgetFixture.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <string>

namespace uiinputscripts_test {

// Input widgets built and driven from Lua alone: touched through the real
// dispatcher, typed into through the callbacks the view installed on the
// window. Images are the globals bar (100 x 10), ball (10 x 10), off and on
// (20 x 20) and field (20 x 10); in Lua also
//   typeText(s)    each character of s through the char callback
//   pressKey(name) "backspace" or "enter", pressed and released
class UiInputScripts : public testsupport::LuaWidgetFixture {
protected:
    void SetUp() override
    {
        LuaWidgetFixture::SetUp();
        const struct {
            const char* name;
            int w, h;
        } kImages[] = {{"bar", 100, 10}, {"ball", 10, 10}, {"off", 20, 20}, {"on", 20, 20}, {"field", 20, 10}};
        for (const auto& image : kImages) {
            const std::string path = png(std::string(image.name) + ".png", image.w, image.h);
            lua_pushstring(L, path.c_str());
            lua_setglobal(L, image.name);
        }
        lua_pushlightuserdata(L, view->getWindow());
        lua_pushcclosure(L, typeTextFromLua, 1);
        lua_setglobal(L, "typeText");
        lua_pushlightuserdata(L, view->getWindow());
        lua_pushcclosure(L, pressKeyFromLua, 1);
        lua_setglobal(L, "pressKey");
    }

    static int typeTextFromLua(lua_State* L)
    {
        auto* window = static_cast<GLFWwindow*>(lua_touserdata(L, lua_upvalueindex(1)));
        std::u32string text;
        if (!veved2d::TextUtils::UTF8ToUTF32(luaL_checkstring(L, 1), text))
            return luaL_error(L, "typeText: not UTF-8");
        editboxtyping::typeInto(window, text);
        return 0;
    }

    static int pressKeyFromLua(lua_State* L)
    {
        auto* window = static_cast<GLFWwindow*>(lua_touserdata(L, lua_upvalueindex(1)));
        const std::string name = luaL_checkstring(L, 1);
        const int key = name == "backspace" ? GLFW_KEY_BACKSPACE : name == "enter" ? GLFW_KEY_ENTER : -1;
        if (key < 0)
            return luaL_error(L, "pressKey: unknown key '%s'", name.c_str());
        editboxtyping::pressKey(window, key);
        return 0;
    }
};

TEST_F(UiInputScripts, SliderDraggedReportsPercentsInOrder)
{
    // the bar spans x 30 to 130 in the world, y 55 to 65
    run(R"lua(
        slider = ccui.Slider:create(bar, ball)
        slider:loadProgressBarTexture(bar)
        slider:setPosition(80, 60)
        scene:addChild(slider)
        slider:addEventListener(function(sender, event)
            recorded[#recorded + 1] = tolua.type(sender) .. ' ' .. event .. ' ' .. sender:getPercent()
        end))lua");
    // the renderers take their places in the first frame
    frame();
    EXPECT_EQ("0", eval("slider:getPercent()"));
    run("sendTouch('began', 55, 60)");
    EXPECT_EQ("ccui.Slider 0 25 ccui.Slider 1 25", calls());
    // the same percent again reports nothing; past the end it stops at 100
    run("sendTouch('moved', 55.5, 61)\nsendTouch('moved', 105, 60)\nsendTouch('moved', 300, 60)");
    EXPECT_EQ("ccui.Slider 0 75 ccui.Slider 0 100", calls());
    run("sendTouch('moved', 10, 80)\nsendTouch('ended', 10, 80)");
    EXPECT_EQ("ccui.Slider 0 0 ccui.Slider 2 0", calls());
    EXPECT_EQ("0", eval("slider:getPercent()"));
    EXPECT_EQ("0", eval("slider:getSlidBallRenderer():getPositionX()"));

    // a touch outside the bar and the ball does nothing
    run("slider:setPercent(40)");
    calls();
    run("sendTouch('began', 80, 90)\nsendTouch('moved', 120, 60)\nsendTouch('ended', 120, 60)");
    EXPECT_EQ("", calls());
    EXPECT_EQ("40", eval("slider:getPercent()"));

    // a cancelled drag keeps the percent it reached; a larger maximum
    // scales the bar's values
    run("slider:setMaxPercent(200)\nsendTouch('began', 80, 60)\nsendTouch('cancelled', 80, 60)");
    EXPECT_EQ("ccui.Slider 0 100 ccui.Slider 1 100 ccui.Slider 3 100", calls());
    EXPECT_EQ("100 200", eval("slider:getPercent() .. ' ' .. slider:getMaxPercent()"));
}

TEST_F(UiInputScripts, RadioGroupTouchedKeepsOneSelection)
{
    // three 20 x 20 buttons at x 30, 70, 110, y 60
    run(R"lua(
        group = ccui.RadioButtonGroup:create()
        scene:addChild(group)
        buttons = {}
        for i = 1, 3 do
            local b = ccui.RadioButton:create(off, on)
            b:setName('b' .. i)
            b:setPosition(30 + (i - 1) * 40, 60)
            scene:addChild(b)
            group:addRadioButton(b)
            b:addEventListener(function(button, event)
                recorded[#recorded + 1] = tolua.type(button) .. ' ' .. button:getName() .. ' ' .. event
            end)
            buttons[i] = b
        end
        group:addEventListener(function(button, index, event)
            recorded[#recorded + 1] = 'group ' .. tolua.type(button) .. ' ' .. button:getName() .. ' ' .. index
                .. ' ' .. event
        end)
        function selected()
            local names = {}
            for i, b in ipairs(buttons) do
                if b:isSelected() then names[#names + 1] = b:getName() end
            end
            return table.concat(names, ' ') .. ' @' .. group:getSelectedButtonIndex()
        end)lua");
    frame();
    // the first button added is selected without events
    EXPECT_EQ("b1 @0", eval("selected()"));
    EXPECT_EQ("", calls());

    run("sendTouch('began', 70, 60)\nsendTouch('ended', 70, 60)");
    EXPECT_EQ("ccui.RadioButton b2 0 ccui.RadioButton b1 1 group ccui.RadioButton b2 1 0", calls());
    EXPECT_EQ("b2 @1", eval("selected()"));

    // the selected one touched again: no event, no change
    run("sendTouch('began', 70, 60)\nsendTouch('ended', 70, 60)");
    EXPECT_EQ("", calls());
    EXPECT_EQ("b2 @1", eval("selected()"));

    run("sendTouch('began', 110, 60)\nsendTouch('ended', 110, 60)");
    EXPECT_EQ("ccui.RadioButton b3 0 ccui.RadioButton b2 1 group ccui.RadioButton b3 2 0", calls());
    EXPECT_EQ("b3 @2", eval("selected()"));

    // a touch leaving the button selects nothing; the silent form reports nothing
    run("sendTouch('began', 30, 60)\nsendTouch('moved', 30, 100)\nsendTouch('ended', 30, 100)\n"
        "group:setSelectedButtonWithoutEvent(0)");
    // the silent form still unselects the previous one
    EXPECT_EQ("ccui.RadioButton b3 1", calls());
    EXPECT_EQ("b1 @0", eval("selected()"));
}

TEST_F(UiInputScripts, TextFieldTypedIntoReportsNextFrame)
{
    // a 100 x 30 area at the window's centre, four characters at most
    run(R"lua(
        tf = ccui.TextField:create('name', 'Arial', 16)
        tf:ignoreContentAdaptWithSize(false)
        tf:setTextAreaSize({width = 100, height = 30})
        tf:setPosition(80, 60)
        tf:setMaxLengthEnabled(true):setMaxLength(4)
        scene:addChild(tf)
        tf:addEventListener(record('tf')))lua");
    frame();
    EXPECT_EQ("100 30", eval("tf:getContentSize().width .. ' ' .. tf:getContentSize().height"));

    run("sendTouch('began', 40, 50)\nsendTouch('ended', 40, 50)");
    EXPECT_EQ("", calls());
    frame();
    EXPECT_EQ("tf(ccui.TextField, 0)", calls());
    frame();
    EXPECT_EQ("", calls());

    // typed at once: the text now, one event the next frame
    run("typeText('ab\\195\\169')");
    EXPECT_EQ("ab\xc3\xa9", eval("tf:getString()"));
    EXPECT_EQ("", calls());
    frame();
    EXPECT_EQ("tf(ccui.TextField, 2)", calls());

    run("pressKey('backspace')\ntypeText('xyz')");
    frame();
    // deletion first; four characters kept
    EXPECT_EQ("tf(ccui.TextField, 3) tf(ccui.TextField, 2)", calls());
    EXPECT_EQ("abxy", eval("tf:getString()"));
    // at the limit a key inserts nothing and still reports
    run("typeText('q')");
    frame();
    EXPECT_EQ("tf(ccui.TextField, 2)", calls());
    EXPECT_EQ("abxy", eval("tf:getString()"));

    // a touch outside detaches: typing goes nowhere
    run("sendTouch('began', 80, 110)\nsendTouch('ended', 80, 110)");
    frame();
    EXPECT_EQ("tf(ccui.TextField, 1)", calls());
    run("pressKey('backspace')\ntypeText('w')");
    frame();
    EXPECT_EQ("", calls());
    EXPECT_EQ("abxy", eval("tf:getString()"));
}

// While the widget ignores content adaptation (its default) the content
// size is the renderer's, whatever area was asked; here three password
// characters of size 20.
TEST_F(UiInputScripts, TextAreaSizeYieldsToTheRendererUnlessAdaptationIsOn)
{
    run(R"lua(
        tf = ccui.TextField:create('hint', 'Arial', 20)
        tf:setPasswordEnabled(true):setPasswordStyleText('#'):setString('abc')
        scene:addChild(tf)
        function area(w, h)
            local c = tf:setTextAreaSize({width = w, height = h}):getContentSize()
            return c.width .. ' ' .. c.height
        end
        function shown()
            local r = tf:getVirtualRendererSize()
            return r.width .. ' ' .. r.height
        end)lua");
    const std::string rendered = eval("shown()");
    EXPECT_NE("50 20", rendered);
    EXPECT_EQ(rendered, eval("area(50, 20)"));
    run("tf:ignoreContentAdaptWithSize(false)");
    EXPECT_EQ("50 20", eval("area(50, 20)"));
    frame();
    EXPECT_EQ("50 20", eval("shown()"));
}

TEST_F(UiInputScripts, EditBoxOpenedByTouchReportsToItsLuaHandler)
{
    // a 100 x 30 box at the window's centre on one line: Enter ends it
    run(R"lua(
        box = ccui.EditBox:create({width = 100, height = 30}, field)
        box:setPosition(80, 60):setInputMode(6):setMaxLength(3)
        scene:addChild(box)
        box:registerScriptEditBoxHandler(function(name, sender)
            recorded[#recorded + 1] = name .. '(' .. tolua.type(sender) .. ' ' .. sender:getText() .. ')'
        end))lua");
    frame();

    run("sendTouch('began', 80, 60)\nsendTouch('ended', 80, 60)");
    EXPECT_EQ("began(ccui.EditBox )", calls());
    // one report per character; the fourth is past the limit
    run("typeText('hi')\npressKey('backspace')\ntypeText('ey!')");
    EXPECT_EQ("changed(ccui.EditBox h) changed(ccui.EditBox hi) changed(ccui.EditBox h) "
              "changed(ccui.EditBox he) changed(ccui.EditBox hey)",
              calls());
    run("pressKey('enter')");
    EXPECT_EQ("ended(ccui.EditBox hey) return(ccui.EditBox hey)", calls());
    EXPECT_EQ("hey", eval("box:getText()"));

    // closed: keys go nowhere; a touch that leaves the box opens nothing
    run("typeText('x')\npressKey('enter')\n"
        "sendTouch('began', 80, 60)\nsendTouch('moved', 80, 110)\nsendTouch('ended', 80, 110)");
    EXPECT_EQ("", calls());
    EXPECT_EQ("hey", eval("box:getText()"));
}

// Cap insets are kept inside their state's image: without a pressed or
// disabled image those read zero.
TEST_F(UiInputScripts, EditBoxCapInsetsFollowTheImagesLoaded)
{
    run(R"lua(
        box = ccui.EditBox:create({width = 100, height = 30}, field)
        function rect(r) return r.x .. ' ' .. r.y .. ' ' .. r.width .. ' ' .. r.height end
        box:setCapInsets({x = 2, y = 2, width = 4, height = 4}))lua");
    check({
        {"rect(box:getCapInsetsNormalRenderer())", "2 2 4 4"},
        {"rect(box:getCapInsetsPressedRenderer())", "0 0 0 0"},
        {"rect(box:getCapInsetsDisabledRenderer())", "0 0 0 0"},
        {"rect(box:loadTexturePressed(field):setCapInsetsPressedRenderer({x = 2, y = 2, width = 4, height = 4})"
         ":getCapInsetsPressedRenderer())",
         "2 2 4 4"},
        // wider than the 20 x 10 image: a one-point centre slice across
        {"rect(box:setCapInsetsNormalRenderer({x = 0, y = 1, width = 30, height = 4}):getCapInsetsNormalRenderer())",
         "10 1 1 4"},
    });
}

} // namespace uiinputscripts_test
