// Scripts over widget clones, the focus search and the lists and scroll
// views that their handlers change.

#include "engine/base/AutoreleasePool.h"
#include "engine/base/events/EventDispatcher.h"
#include "engine/base/events/EventKeyboard.h"
#include "engine/ui/widget/Widget.h"

#include "support/LuaWidgetFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace uiclonesfocus_test {

using namespace veved2d;

// Each test builds its widgets with run(), feeds keys or taps through the real dispatcher and
// reads Lua values back with eval(). calls() returns what the handlers recorded and empties the
// record, so an expectation covers only the input since the previous calls().
class UiScripts : public testsupport::LuaWidgetFixture {
protected:
    void TearDown() override
    {
        // D-pad navigation is a static switch of Widget, so it would outlive the test that turned
        // it on and change how the next one reacts to keys.
        ui::Widget::enableDpadNavigation(false);
        LuaWidgetFixture::TearDown();
    }
    // Releases what the pool holds for objects made by create(). Afterwards such an object lives
    // on only if a parent, a listener or an event still holds it, which the lifetime tests below
    // rely on.
    void drainPool() { AutoreleasePoolStack::getInstance()->getCurrentPool()->clear(); }
    // Sends a key release with no press before it. The event sits on the stack and the dispatch is
    // synchronous, so handlers have already run when this returns and no frame is needed.
    void key(int code)
    {
        EventKeyboard event(static_cast<EventKeyboard::KeyCode>(code), false);
        director->getEventDispatcher()->dispatchEvent(&event);
    }
    static constexpr int kRight = 160;
    static constexpr int kDown = 162;
};

// Every widget class, made by new and by create, cloned, added, drawn.
TEST_F(UiScripts, EveryWidgetClassClones)
{
    // The pcalls keep one failing class from stopping the loop. A create that fails is skipped,
    // while a failing new or clone is noted in problems. Only the copies join the scene, not the
    // widgets they came from.
    run(R"(
        names = {"Widget", "Button", "CheckBox", "RadioButton", "ImageView", "Text", "TextAtlas",
                 "TextBMFont", "TextField", "LoadingBar", "Slider", "Layout", "HBox", "VBox",
                 "RelativeBox", "ScrollView", "ListView", "PageView", "RichText", "TabControl",
                 "TabHeader", "EditBox"}
        problems = {}
        cloned = 0
        for _, name in ipairs(names) do
            local class = ccui[name]
            for _, how in ipairs({"new", "create"}) do
                -- (a create that wants arguments makes nothing here)
                local ok, made = pcall(class[how], class)
                if how == "new" and not (ok and made) then
                    problems[#problems + 1] = name .. ":new() made nothing"
                end
                if ok and made then
                    local cloneOk, copy = pcall(made.clone, made)
                    if not cloneOk or not copy then
                        problems[#problems + 1] = name .. ":" .. how .. "():clone(): " .. tostring(copy)
                    else
                        scene:addChild(copy)
                        cloned = cloned + 1
                    end
                end
            end
        end)");
    // Compared as joined text, so a failure prints each class that went wrong instead of a bare
    // count.
    EXPECT_EQ(eval("table.concat(problems, '; ')"), "");
    // 22 names give at most 44 clones. With problems empty, new accounts for 22 of them, so the
    // bound lets no more than two create forms make nothing.
    EXPECT_GE(std::stoi(eval("cloned")), 22 + 20) << "new and most create forms";
    // No expectation follows: the test is that laying out and drawing the copies gets through.
    frame();
    frame();
}

// A template row with a click handler, one clone per row, the template
// dropped: a click on a clone runs the handler.
TEST_F(UiScripts, ClonesKeepTheirHandlersAfterTheTemplateIsGone)
{
    // The clones stand at x 60, 120 and 180 and carry tags 1 to 3, so the recorded tag shows which
    // one was the sender. Turning off the content adaption lets the explicit sizes stand, which
    // gives widgets without a texture an area to hit.
    run(R"(
        local template = ccui.Button:create()
        template:ignoreContentAdaptWithSize(false)
        template:setContentSize({width = 40, height = 20})
        template:setTouchEnabled(true)
        template:addClickEventListener(function(sender) recorded[#recorded + 1] = "click " .. sender:getTag() end)
        template:addTouchEventListener(record("touch"))
        for i = 1, 3 do
            local row = template:clone()
            row:setTag(i)
            row:setPosition(60 * i, 50)
            scene:addChild(row)
        end
        local box = ccui.CheckBox:create()
        box:ignoreContentAdaptWithSize(false)
        box:setContentSize({width = 20, height = 20})
        box:setTouchEnabled(true)
        box:addEventListener(record("check"))
        boxCopy = box:clone()
        boxCopy:setPosition(60, 150)
        scene:addChild(boxCopy)
        collectgarbage())");
    // The template and the first check box have no parent, so clearing the pool lets them go. From
    // here on the handlers can only work through what the clones hold themselves.
    drainPool();
    frame();
    // The middle of the second clone, 60 * 2 = 120. The touch listener hears events 0 and 2 before
    // the click listener runs.
    tap(Vec2(120, 50));
    EXPECT_EQ(calls(), "touch(ccui.Button, 0) touch(ccui.Button, 2) click 2");
    tap(Vec2(60, 150));
    EXPECT_EQ(calls(), "check(ccui.CheckBox, 0)");

    // A list's default items after the model is replaced.
    run(R"(
        list = ccui.ListView:create()
        list:setContentSize({width = 100, height = 100})
        list:setPosition(300, 10)
        scene:addChild(list)
        local model = ccui.Widget:create()
        model:ignoreContentAdaptWithSize(false)
        model:setContentSize({width = 100, height = 30})
        model:setTouchEnabled(true)
        model:addClickEventListener(function() recorded[#recorded + 1] = "row" end)
        list:setItemModel(model)
        list:pushBackDefaultItem()
        list:setItemModel(ccui.Widget:create()))");
    // The default item was cloned from the first model, which the second setItemModel has
    // replaced, so this drops the old model while its clone stays in the list.
    drainPool();
    run("list:doLayout()");
    frame();
    // The list covers y 10 to 110 and its single row, 30 high, sits at the top, y 80 to 110, so 95
    // is the middle of the row.
    tap(Vec2(350, 95));
    EXPECT_EQ(calls(), "row");
}

// A row holding a button and a panel whose only child is an empty panel.
TEST_F(UiScripts, TheFocusSearchEndsOnLayoutsWithoutAFocusableWidget)
{
    run(R"(
        root = ccui.HBox:create()
        scene:addChild(root)
        button = ccui.Button:create()
        root:addChild(button)
        local panel = ccui.Layout:create()
        root:addChild(panel)
        panel:addChild(ccui.Layout:create())
        button:setFocused(true))");
    // The search goes into the panel and its empty child, finds nothing to focus and must come
    // back with the widget it started from. A search that kept circling would hang here.
    EXPECT_EQ(eval("rawequal(root:findNextFocusedWidget(1, button), button)"), "true");
    run("ccui.Widget:enableDpadNavigation(true)");
    // Pressed twice so that the second search starts from whatever state the first one left
    // behind.
    key(kRight);
    key(kRight);
    EXPECT_EQ(eval("rawequal(ccui.Widget:getCurrentFocusedWidget(), button)"), "true");
}

// A focus handler that closes the dialog whose button took the focus.
TEST_F(UiScripts, AFocusHandlerRemovingTheFocusedWidgetLeavesTheDpadWorking)
{
    run(R"(
        column = ccui.VBox:create()
        scene:addChild(column)
        local function button(name)
            local b = ccui.Button:create()
            b:setName(name)
            column:addChild(b)
            return b
        end
        first = button("first")
        dialog = button("dialog")
        last = button("last")
        focus = cc.EventListenerFocus:create()
        focus:registerScriptHandler(function(losing, getting)
            recorded[#recorded + 1] = getting and getting:getName() or "nil"
            if getting and getting:getName() == "dialog" then getting:removeFromParent() end
        end)
        cc.Director:getInstance():getEventDispatcher():addEventListenerWithFixedPriority(focus, 1)
        dialog = nil
        first:setFocused(true)
        ccui.Widget:enableDpadNavigation(true))");
    // With the pool cleared and the global dialog set to nil, the column is what keeps that
    // button, so the handler's removeFromParent() takes away its owner in the middle of the focus
    // change.
    drainPool();
    key(kDown);
    EXPECT_EQ(calls(), "dialog");
    // Focus does not fall back to the button that lost it: after the removal nothing is focused,
    // and the next key therefore reaches no handler.
    EXPECT_EQ(eval("ccui.Widget:getCurrentFocusedWidget()"), "nil");
    key(kDown);
    EXPECT_EQ(calls(), "");
    // An explicit request starts navigation again. The following key goes from first straight to
    // last, since the dialog between them has left the column.
    run("first:requestFocus()");
    EXPECT_EQ(calls(), "first");
    key(kDown);
    EXPECT_EQ(calls(), "last");
    // A listener with a fixed priority belongs to no node, so it stays registered until it is
    // removed by hand.
    run("cc.Director:getInstance():getEventDispatcher():removeEventListener(focus)");
}

// Two focus listeners: the first removes a widget of the move, the second
// still gets both widgets, out of the tree but alive, until the dispatch
// ends.
TEST_F(UiScripts, AFocusListenerAfterOneThatRemovedAWidgetStillGetsIt)
{
    // removed names the widget that the first listener takes out, byKey picks a key or
    // requestFocus() to move the focus, and seen is what the second listener records, with "(out)"
    // after a widget that has no parent.
    struct Case {
        const char* removed;
        bool byKey;
        const char* seen;
    };
    const Case cases[] = {
        {"getting", true, "first>second(out)"},
        {"losing", true, "first(out)>second"},
        {"getting", false, "first>second(out)"},
        {"losing", false, "first(out)>second"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.removed) + (c.byKey ? " by key" : " by requestFocus"));
        // The raw string needs the lua delimiter because "(out)" in the script contains the two
        // characters that would end a plain one. Priority 1 puts the remover before the watcher,
        // and clearing first and second leaves the row as the buttons' owner.
        run(std::string("removed = '") + c.removed + "'" + R"lua(
            row = ccui.HBox:create()
            scene:addChild(row)
            first, second = ccui.Button:create(), ccui.Button:create()
            first:setName("first")
            second:setName("second")
            row:addChild(first)
            row:addChild(second)
            local function shown(w)
                return w:getName() .. (w:getParent() and "" or "(out)")
            end
            local dispatcher = cc.Director:getInstance():getEventDispatcher()
            remover = cc.EventListenerFocus:create()
            remover:registerScriptHandler(function(losing, getting)
                if removed == "getting" then getting:removeFromParent() else losing:removeFromParent() end
            end)
            watcher = cc.EventListenerFocus:create()
            watcher:registerScriptHandler(function(losing, getting)
                recorded[#recorded + 1] = shown(losing) .. ">" .. shown(getting)
            end)
            dispatcher:addEventListenerWithFixedPriority(remover, 1)
            dispatcher:addEventListenerWithFixedPriority(watcher, 2)
            first:setFocused(true)
            ccui.Widget:enableDpadNavigation(true)
            first, second = nil, nil)lua");
        drainPool();
        if (c.byKey)
            key(kRight);
        else
            run("row:getChildByName('second'):requestFocus()");
        EXPECT_EQ(calls(), c.seen);
        // Otherwise this case's remover would still run in the next case and take out widgets
        // there too.
        run(R"(
            local dispatcher = cc.Director:getInstance():getEventDispatcher()
            dispatcher:removeEventListener(remover)
            dispatcher:removeEventListener(watcher)
            row:removeFromParent()
            row = nil)");
        ui::Widget::enableDpadNavigation(false);
        drainPool();
    }
}

// An event a script makes and keeps holds its widgets: dispatched after
// the script dropped them, a listener still gets both.
TEST_F(UiScripts, AScriptMadeFocusEventHoldsItsWidgets)
{
    // retain() keeps the event past the clearing of the pool and is paired with the release() at
    // the end. The widgets are locals without a parent, so after the drain the event alone keeps
    // them alive.
    run(R"(
        local a, b = ccui.Widget:create(), ccui.Widget:create()
        a:setName("a")
        b:setName("b")
        event = cc.EventFocus:new(a, b)
        event:retain()
        watcher = cc.EventListenerFocus:create()
        watcher:registerScriptHandler(function(losing, getting)
            recorded[#recorded + 1] = losing:getName() .. ">" .. getting:getName()
        end)
        cc.Director:getInstance():getEventDispatcher():addEventListenerWithFixedPriority(watcher, 1))");
    drainPool();
    run("collectgarbage() cc.Director:getInstance():getEventDispatcher():dispatchEvent(event)");
    EXPECT_EQ(calls(), "a>b");
    run(R"(
        cc.Director:getInstance():getEventDispatcher():removeEventListener(watcher)
        event:release()
        event = nil)");
    drainPool();
}

// Lists and scroll views that scripts rearrange.
TEST_F(UiScripts, ListItemsAndAutoScrollsFromScripts)
{
    run(R"(
        lv = ccui.ListView:create()
        lv:setContentSize({width = 100, height = 100})
        scene:addChild(lv)
        for i = 1, 6 do
            local row = ccui.Widget:create()
            row:setName("r" .. i)
            lv:pushBackCustomItem(row)
        end
        function names()
            local out = {}
            for _, item in ipairs(lv:getItems()) do out[#out + 1] = item:getName() end
            return table.concat(out, " ")
        end)");
    // Indexes count from 0, so getItem(4) is r5. It is already in the list, and inserting it again
    // moves it to the front instead of listing it twice.
    run("lv:insertCustomItem(lv:getItem(4), 0)");
    EXPECT_EQ(eval("names()"), "r5 r1 r2 r3 r4 r6");
    // Removing r2 through its parent must also take it out of the item list: that leaves r5 r1 r3
    // r4 r6, where index 2 is now r3. A stale entry would make removeItem(2) hit r2 instead.
    run("lv:getItem(2):removeFromParent() lv:removeItem(2)");
    EXPECT_EQ(eval("names()"), "r5 r1 r4 r6");
    // The container's children have to agree with the item list after both ways of removing.
    EXPECT_EQ(eval("#lv:getInnerContainer():getChildren()"), "4");

    run(R"(
        sv = ccui.ScrollView:create()
        sv:setContentSize({width = 100, height = 100})
        sv:setInnerContainerSize({width = 100, height = 300})
        sv:setBounceEnabled(true)
        scene:addChild(sv)
        ended = 0
        sv:addEventListener(function(_, event) if event == 12 then ended = ended + 1 end end)
        sv:scrollToBottom(-1, true))");
    // Gives the scroll time to finish and then keeps running, so an end event sent again on a
    // later frame would show in the count.
    for (int i = 0; i < 60; ++i)
        frame();
    // At the bottom the lower edges of container and view meet at 0. At the top it would be 100 -
    // 300 = -200.
    EXPECT_EQ(eval("sv:getInnerContainerPosition().y"), "0");
    EXPECT_EQ(eval("ended"), "1");
    EXPECT_EQ(eval("sv:isAutoScrolling()"), "false");
}

} // namespace uiclonesfocus_test
