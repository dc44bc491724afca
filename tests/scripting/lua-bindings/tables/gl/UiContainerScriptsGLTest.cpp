/*
 * Scripts build a scroll view, list view, page view and HBox in Lua, and the results come back as
 * strings through eval and calls. Listeners made with record() collect events on the Lua side, and
 * calls() hands over what has gathered and starts afresh, so the touch tests call it once after
 * setup to get a known starting point. The scroll and page tests then run frames until
 * auto-scrolling ends before they read the final state.
 */
#include "support/LuaWidgetFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace uicontainerscripts_test {

// Containers built and driven from Lua alone, touched through the real
// dispatcher, on the test clock.
class UiContainerScripts : public testsupport::LuaWidgetFixture {
protected:
    // Frames until the expression is false (at most 300).
    void framesWhile(const std::string& expression)
    {
        // The bound keeps a widget that does not settle from hanging the run. Reaching 300 reports
        // nothing here, so callers must check the end state themselves.
        for (int i = 0; i < 300 && eval(expression) == "true"; ++i)
            frame();
    }
};

TEST_F(UiContainerScripts, ScrollViewDraggedPastItsEdgeBouncesBack)
{
    // With the top edges aligned, the 200-high inner container in a 60-high view sits at 60 - 200
    // = -140, the resting position expected below.
    run("sv = ccui.ScrollView:create()\n"
        "sv:setContentSize({width = 60, height = 60}):setPosition(20, 20)\n"
        "sv:setInnerContainerSize({width = 60, height = 200}):setBounceEnabled(true):setDirection(1)\n"
        "scene:addChild(sv)\n"
        "sv:addEventListener(record('sv'))");
    frame();
    calls();
    ASSERT_EQ("-140", eval("sv:getInnerContainerPosition().y"));

    run("sendTouch('began', 50, 50)");
    // Puts 50 ms on the test clock between press and move.
    clock.advanceMicroseconds(50000);
    frame();
    run("sendTouch('moved', 50, 30)");
    // dragged down past the top edge
    EXPECT_EQ("true", eval("sv:getInnerContainerPosition().y < -140"));
    EXPECT_EQ("true", eval("sv:isScrolling()"));
    run("sendTouch('ended', 50, 30)");
    // Taking the record here also empties it, so the string read after the bounce starts with the
    // first event that followed the release.
    const std::string dragged = calls();
    // began, moved, scrolling and ended among the drag's events
    for (const char* event : {"10)", "9)", "4)", "11)"})
        EXPECT_NE(std::string::npos, dragged.find(std::string("sv(ccui.ScrollView, ") + event)) << dragged;

    framesWhile("sv:isAutoScrolling()");
    EXPECT_EQ("-140", eval("sv:getInnerContainerPosition().y"));
    EXPECT_EQ("0", eval("sv:getScrolledPercentVertical()"));
    // The number of moving events depends on how many frames the bounce takes, so just the start
    // and the end of the string are pinned.
    const std::string bounced = calls();
    // bouncing off the top edge while moving back, then the end of the auto-scroll
    EXPECT_EQ(0u, bounced.find("sv(ccui.ScrollView, 5) sv(ccui.ScrollView, 9)")) << bounced;
    const std::string last = "sv(ccui.ScrollView, 12)";
    // Guards the substr below: the sizes are unsigned, so a shorter string would wrap the
    // subtraction to a huge offset and make substr throw.
    ASSERT_GE(bounced.size(), last.size());
    EXPECT_EQ(last, bounced.substr(bounced.size() - last.size())) << bounced;
}

TEST_F(UiContainerScripts, ListViewSelectsTappedItemsAndKeepsItemOrder)
{
    run("lv = ccui.ListView:create()\n"
        "lv:setContentSize({width = 60, height = 90}):setPosition(20, 20)\n"
        "items = {}\n"
        "for i = 1, 3 do\n"
        "  local item = ccui.Layout:create():setContentSize({width = 60, height = 30})\n"
        "  item:setTouchEnabled(true); item:setName('item' .. i)\n"
        "  items[i] = item; lv:pushBackCustomItem(item)\n"
        "end\n"
        "scene:addChild(lv)\n"
        "lv:addEventListener(record('lv'))\n"
        "function names() local t = {} for i, w in ipairs(lv:getItems()) do t[i] = w:getName() end\n"
        "  return table.concat(t, ' ') end");
    frame();
    calls();
    // the middle item spans 50 to 80 in the world
    run("sendTouch('began', 50, 65); sendTouch('ended', 50, 65)");
    EXPECT_EQ("lv(ccui.ListView, 0) lv(ccui.ListView, 1)", calls());
    // The list counts from 0 while the Lua table items counts from 1, so index 1 is item2.
    EXPECT_EQ("1", eval("lv:getCurSelectedIndex()"));

    run("lv:insertCustomItem(ccui.Layout:create():setName('new'), 1)");
    EXPECT_EQ("item1 new item2 item3", eval("names()"));
    // The second index is looked up after the first removal has shifted the items: item3 has moved
    // from 3 to 2 by then.
    run("lv:removeItem(0); lv:removeItem(lv:getIndex(items[3]))");
    EXPECT_EQ("new item2", eval("names()"));
    EXPECT_EQ("0", eval("lv:getIndex(lv:getItem(0))"));
}

TEST_F(UiContainerScripts, PageViewTurnsOnePageOnASwipe)
{
    run("pv = ccui.PageView:create()\n"
        "pv:setContentSize({width = 100, height = 60}):setPosition(20, 20)\n"
        "for i = 1, 3 do pv:addPage(ccui.Layout:create()) end\n"
        "scene:addChild(pv)\n"
        "pv:addEventListener(record('pv'))");
    frame();
    calls();
    run("sendTouch('began', 70, 50)");
    clock.advanceMicroseconds(50000);
    frame();
    run("sendTouch('moved', 20, 50); sendTouch('ended', 20, 50)");
    // The page settles over later frames, so the index and the event are read after the
    // auto-scroll has ended.
    framesWhile("pv:isAutoScrolling()");
    EXPECT_EQ("1", eval("pv:getCurrentPageIndex()"));
    EXPECT_EQ("pv(ccui.PageView, 0)", calls());
}

TEST_F(UiContainerScripts, HBoxPlacesChildrenByTheirLinearParametersAndMargins)
{
    run("box = ccui.HBox:create({width = 200, height = 50})\n"
        "scene:addChild(box)\n"
        "function child(width, left, right, gravity)\n"
        "  local c = ccui.Widget:create():setContentSize({width = width, height = 20})\n"
        "  local p = ccui.LinearLayoutParameter:create():setGravity(gravity)\n"
        "  p:setMargin({left = left, top = 0, right = right, bottom = 0})\n"
        "  c:setLayoutParameter(p); box:addChild(c); return c\n"
        "end\n"
        "a = child(30, 10, 3, 0); b = child(40, 7, 0, 5)\n"
        "box:forceDoLayout()");
    // No frame runs in this test, so the positions come from forceDoLayout. For a: 10 + 30 / 2 =
    // 25. From a to b: 15 + 3 + 7 + 20 = 45. Vertically b sits at 50 / 2 = 25.
    check({
        // left margin, then the anchor's half width
        {"a:getPositionX()", "25"},
        // a's right edge, its right margin, b's left margin, b's half width
        {"b:getPositionX() - a:getPositionX()", "45"},
        // centred vertically
        {"b:getPositionY()", "25"},
        {"box:getLayoutType()", "2"},
    });
}

} // namespace uicontainerscripts_test
