#include "engine/base/AutoreleasePool.h"
#include "scripting/lua-engine/ScriptHandlerMgr.h"

#include "support/LuaBindingTexts.h"
#include "support/LuaWidgetFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace uitabrichscripts_test {

using namespace veved2d;
using testsupport::invalidArgs;
using testsupport::methodCount;
using testsupport::staticCount;

// Tab controls and rich texts built from Lua alone, touched through the
// real dispatcher. In Lua: sans (a TrueType file), png (a 4 x 4 image),
// node(w, h) (a node of that size).
class UiTabRichScripts : public testsupport::LuaWidgetFixture {
protected:
    void SetUp() override
    {
        LuaWidgetFixture::SetUp();
        const std::string path = png("dot.png", 4, 4);
        run("sans = '/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf'\npng = '" + path + "'\n"
            "function node(w, h) return cc.Node:create():setContentSize({width = w, height = h}) end\n"
            "function f() end");
    }

    // Takes the global's widget off the scene and lets it go.
    void destroy(const char* name)
    {
        run(std::string("scene:removeChild(") + name + ")\n" + name + " = nil");
        AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
    }
};

TEST_F(UiTabRichScripts, TabHeadersTouchedSelectTabsAndCallTheLuaListener)
{
    // headers 50 x 20 along the top of a 200 x 200 control at the origin:
    // header i spans x 50 i to 50 i + 50, y 180 to 200
    run(R"lua(
        tc = ccui.TabControl:create()
        tc:setAnchorPoint({x = 0, y = 0}):setPosition(0, 0)
        scene:addChild(tc)
        same = tc:setTabChangedEventListener(record("first")) == tc
        for i = 0, 2 do
            tc:insertTab(i, ccui.TabHeader:create():setTitleText("tab" .. i), ccui.Layout:create())
        end
        function shown()
            local t = {}
            for i = 0, tc:getTabCount() - 1 do t[#t + 1] = tostring(tc:getTabContainer(i):isVisible()) end
            return tc:getSelectedTabIndex() .. " " .. table.concat(t, " ")
        end)lua");
    EXPECT_EQ("true", eval("same"));
    // the first tab inserted is selected and reported
    EXPECT_EQ("first(0, 0)", calls());
    EXPECT_EQ("0 true false false", eval("shown()"));
    void* control = peek<Ref>("tc");
    const std::vector<int> firstIds = customHandlers(control);
    ASSERT_EQ(1u, firstIds.size());

    // fired inside the binding: the caller's stack stays as it was
    EXPECT_EQ("a", eval("(function() local a = 'a' tc:setSelectTab(1) return a end)()"));
    EXPECT_EQ("first(1, 0)", calls());

    run("sendTouch('began', 125, 190) sendTouch('ended', 125, 190)");
    EXPECT_EQ("first(2, 0)", calls());
    EXPECT_EQ("2 false false true", eval("shown()"));
    EXPECT_EQ("1.1", eval("tc:getTabHeader(2):getScaleX() - tc:getTabHeader(2):getScaleX() % 0.01"));

    // replaced: the old function stays silent, its id kept with the control
    run("tc:setTabChangedEventListener(record('second'))");
    const std::vector<int> secondIds = customHandlers(control);
    ASSERT_EQ(2u, secondIds.size());
    EXPECT_EQ(firstIds[0], secondIds[0]);
    EXPECT_TRUE(handlerAlive(firstIds[0]));
    EXPECT_TRUE(handlerAlive(secondIds[1]));
    run("sendTouch('began', 75, 190) sendTouch('ended', 75, 190)");
    EXPECT_EQ("second(1, 0)", calls());
    EXPECT_EQ("1 false true false", eval("shown()"));

    // the selected header touched again, a touch beside the headers: nothing
    run("sendTouch('began', 75, 190) sendTouch('ended', 75, 190)\n"
        "sendTouch('began', 175, 190) sendTouch('ended', 175, 190)");
    EXPECT_EQ("", calls());
    EXPECT_EQ("1 false true false", eval("shown()"));

    // a value that is no function: the callback calls nothing, no id added
    run("tc:setTabChangedEventListener(false)");
    EXPECT_EQ(2u, customHandlers(control).size());
    run("sendTouch('began', 25, 190) sendTouch('ended', 25, 190)");
    EXPECT_EQ("", calls());
    EXPECT_EQ("0 true false false", eval("shown()"));

    // every id goes with the control
    destroy("tc");
    EXPECT_FALSE(handlerAlive(secondIds[0]));
    EXPECT_FALSE(handlerAlive(secondIds[1]));
}

TEST_F(UiTabRichScripts, TouchedLinksOfMarkupReachTheirLuaHandlers)
{
    // one row of text at (20, 100): the link first, plain text after it
    run(R"lua(
        defaults = {KEY_FONT_FACE = sans, KEY_FONT_SIZE = 20}
        rt = ccui.RichText:createWithXML('<a href="http://x.test/a">link</a>plain text', defaults, record("url"))
        rt2 = ccui.RichText:new()
        initDone = rt2:initWithXML('<a href="u2">go</a>', defaults, record("init"))
        for i, r in ipairs({rt, rt2}) do
            r:setAnchorPoint({x = 0, y = 0}):setPosition(20, 100 * i)
            r:formatText()
            scene:addChild(r)
        end
        h, w = rt:getContentSize().height, rt:getContentSize().width)lua");
    frame();
    EXPECT_EQ("true", eval("initDone"));
    EXPECT_EQ("true", eval("w > 60 and h > 10"));
    run("sendTouch('began', 25, 100 + h / 2) sendTouch('ended', 25, 100 + h / 2)");
    EXPECT_EQ("url(http://x.test/a)", calls());
    // the plain text and a point above the row are no link
    run("sendTouch('began', 20 + w - 3, 100 + h / 2) sendTouch('ended', 20 + w - 3, 100 + h / 2)\n"
        "sendTouch('began', 25, 100 + h + 5) sendTouch('ended', 25, 100 + h + 5)");
    EXPECT_EQ("", calls());
    run("sendTouch('began', 25, 200 + h / 2) sendTouch('ended', 25, 200 + h / 2)");
    EXPECT_EQ("init(u2)", calls());

    // the ids go with their rich texts; a third argument that is no
    // function installs nothing
    void* first = peek<Ref>("rt");
    void* second = peek<Ref>("rt2");
    const std::vector<int> firstIds = customHandlers(first);
    const std::vector<int> secondIds = customHandlers(second);
    ASSERT_EQ(1u, firstIds.size());
    ASSERT_EQ(1u, secondIds.size());
    run("plain = ccui.RichText:createWithXML('x', {}, 5) scene:addChild(plain)");
    EXPECT_TRUE(customHandlers(peek<Ref>("plain")).empty());
    destroy("rt");
    EXPECT_FALSE(handlerAlive(firstIds[0]));
    EXPECT_TRUE(handlerAlive(secondIds[0]));
    destroy("rt2");
    EXPECT_FALSE(handlerAlive(secondIds[0]));

    // markup that does not parse: nil, and the id taken for its handler
    // (between the two around it) released again
    run("p1 = ccui.RichText:createWithXML('x', {}, f) scene:addChild(p1)\n"
        "bad = ccui.RichText:createWithXML('<b>x</i>', {}, f)\n"
        "p2 = ccui.RichText:createWithXML('x', {}, f) scene:addChild(p2)");
    EXPECT_EQ("nil", eval("tostring(bad)"));
    const std::vector<int> before = customHandlers(peek<Ref>("p1"));
    const std::vector<int> after = customHandlers(peek<Ref>("p2"));
    ASSERT_EQ(1u, before.size());
    ASSERT_EQ(1u, after.size());
    EXPECT_EQ(before[0] + 2, after[0]);
    EXPECT_FALSE(handlerAlive(before[0] + 1));
}

TEST_F(UiTabRichScripts, RichTextFromElementsAndMarkupFormatted)
{
    // Each row builds rt (fixed width 100 unless it says otherwise) and
    // reads back its size, then the positions of the nodes n1, n2, ...
    run(R"lua(
        w = {r = 255, g = 255, b = 255}
        function fixed(r) r:ignoreContentAdaptWithSize(false) r:setContentSize({width = 100, height = 50}) return r end
        function nodes(r, list)
            for i = 1, 9 do _G["n" .. i] = nil end
            for i, n in ipairs(list) do
                if n == "br" then
                    r:pushBackElement(ccui.RichElementNewLine:create(i, w, 255))
                else
                    _G["n" .. i] = n
                    r:pushBackElement(ccui.RichElementCustomNode:create(i, w, 255, n))
                end
            end
            return r
        end
        function layout(r, count)
            r:formatText()
            scene:addChild(r)
            local s = r:getContentSize()
            local out = {s.width .. "x" .. s.height}
            for i = 1, count or 0 do
                local n = _G["n" .. i]
                if n then out[#out + 1] = n:getPositionX() .. "," .. n:getPositionY() end
            end
            return table.concat(out, " ")
        end)lua");
    check({
        // the fourth node wraps; rows stack from the top
        {"layout(nodes(fixed(ccui.RichText:create()), {node(30, 10), node(30, 10), node(30, 10), node(30, 10)}), 4)",
         "100x20 0,10 30,10 60,10 0,0"},
        // a new line; the row as high as its highest node
        {"layout(nodes(fixed(ccui.RichText:create()), {node(30, 10), 'br', node(20, 15)}), 3)", "100x25 0,15 0,0"},
        {"layout(nodes(fixed(ccui.RichText:create()):setVerticalSpace(5), {node(30, 10), 'br', node(20, 10)}), 3)",
         "100x25 0,15 0,0"},
        {"layout(nodes(fixed(ccui.RichText:create()):setHorizontalAlignment(1), {node(30, 10)}), 1)", "100x10 35,0"},
        // sized by its content: the widths summed, rows going down from 0
        {"layout(nodes(ccui.RichText:create(), {node(30, 10), node(20, 15), 'br', node(10, 5)}), 4)",
         "60x20 0,0 30,0 0,-15"},
        // an element inserted before, one removed by index
        {"layout(nodes(fixed(ccui.RichText:create()), {node(30, 10), node(20, 10)})"
         ":insertElement(ccui.RichElementCustomNode:create(9, w, 255, node(40, 5)), 0), 2)",
         "100x10 40,0 70,0"},
        {"layout(nodes(fixed(ccui.RichText:create()), {node(30, 10), node(20, 10), node(10, 10)}):removeElement(1), 3)",
         "100x10 0,0 0,0 30,0"},
        // markup: images given their size, a line break
        {"layout(fixed(ccui.RichText:createWithXML('<img src=\"' .. png .. '\" width=\"30\" height=\"10\"/>"
         "<img src=\"' .. png .. '\" width=\"30\" height=\"10\"/><br/><img src=\"' .. png .. '\" width=\"20\""
         " height=\"15\"/>', {})))",
         "100x25"},
        {"layout(ccui.RichText:createWithXML('<img src=\"' .. png .. '\" width=\"30\" height=\"10\"/><br/>"
         "<img src=\"' .. png .. '\" width=\"20\" height=\"15\"/>', {}))",
         "50x25"},
    });
}

TEST_F(UiTabRichScripts, CountAndConversionTextsOfTheHandlerMethods)
{
    run("tc = ccui.TabControl:create() rt = ccui.RichText:create()");
    const std::string tabCount = "'setTabChangedEventListener' function of TabControl";
    check({
        {"tc:setTabChangedEventListener()", testsupport::countText(tabCount, 0, 1, "\n")},
        {"tc:setTabChangedEventListener(f, f)", testsupport::countText(tabCount, 2, 1, "\n")},
        {"ccui.TabControl.setTabChangedEventListener(rt, f)",
         "<error: invalid 'self' in function 'setTabChangedEventListener'>"},
        {"ccui.RichText:createWithXML('x')", staticCount("ccui.RichText:createWithXML", 1, 2)},
        {"ccui.RichText:createWithXML('x', {}, f, 2)", staticCount("ccui.RichText:createWithXML", 4, 2)},
        {"ccui.RichText:createWithXML('x', 5, f)", invalidArgs("ui_RichText_createWithXML")},
        {"rt:initWithXML('x')", methodCount("ccui.RichText:initWithXML", 1, 2)},
        {"rt:initWithXML('x', {}, f, f)", methodCount("ccui.RichText:initWithXML", 4, 2)},
        {"rt:initWithXML({}, {}, f)", invalidArgs("ui_RichText_initWithXML")},
        // any third value is taken; two arguments as well
        {"tolua.type(ccui.RichText:createWithXML('x', {}, 'not a function'))", "ccui.RichText"},
        {"tolua.type(ccui.RichText:createWithXML('x', {KEY_FONT_SIZE = 9}))", "ccui.RichText"},
        {"ccui.RichText:new():initWithXML('x', {}, {})", "true"},
    });
}

} // namespace uitabrichscripts_test
