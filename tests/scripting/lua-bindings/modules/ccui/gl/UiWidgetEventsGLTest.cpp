/*
 * Drives the widget event bindings from both ends: handlers are registered in Lua, touches and
 * focus changes then reach the widgets, and what the handlers received is compared as text. A
 * handler made by record(name) logs its name and arguments, and calls() hands back that log and
 * empties it, so an expectation covers only what happened since the previous calls(). Objects are
 * made in C++ or Lua and shared as Lua globals, while handlerAlive() tells whether a handler id is
 * still registered. Further tests cover argument errors, margins passed as tables and the lifetime
 * of handler ids. The last test uses no fixture and works on a bare Lua state.
 */
#include "engine/base/AutoreleasePool.h"
#include "engine/base/events/EventDispatcher.h"
#include "engine/base/events/EventListenerFocus.h"
#include "engine/ui/controls/CheckBox.h"
#include "engine/ui/editbox/EditBox.h"
#include "engine/ui/layout/Layout.h"
#include "engine/ui/layout/LayoutParameter.h"
#include "engine/ui/scroll/ListView.h"
#include "engine/ui/scroll/PageView.h"
#include "engine/ui/controls/RadioButton.h"
#include "engine/ui/widget/Scale9Sprite.h"
#include "engine/ui/scroll/ScrollView.h"
#include "engine/ui/controls/Slider.h"
#include "engine/ui/text/TextField.h"
#include "engine/ui/widget/Widget.h"
#include "scripting/lua-engine/ScriptHandlerMgr.h"

#include "support/LuaBindingTexts.h"
#include "support/LuaWidgetFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace uiwidgetevents_test {

using namespace veved2d;
using testsupport::LuaCase;
using testsupport::countText;
using HandlerType = ScriptHandlerMgr::HandlerType;
using ui::Widget;

const std::string kSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Adds widget placement and destruction to the shared Lua fixture. Tests place their targets so
// that they do not overlap, because a touch is aimed by world point alone.
class UiEvents : public testsupport::LuaWidgetFixture {
protected:
    // The widget, side x side around the world point, in the scene with its
    // touch on, as the Lua global of that name.
    template <class W>
    W* place(const char* name, W* widget, float x, float y, float side = 20)
    {
        // Has to be off for the explicit size to hold; otherwise the widget would take its size
        // from its content, and an empty one would offer nothing to hit.
        widget->ignoreContentAdaptWithSize(false);
        widget->setContentSize(Size(side, side));
        widget->setPosition(Vec2(x, y));
        widget->setTouchEnabled(true);
        scene->addChild(widget);
        global(name, widget);
        return widget;
    }

    // Drops the scene's reference and whatever waits in the pool.
    void destroy(Node* node)
    {
        // Both steps are needed: the scene holds one reference and the pool may still hold the one
        // from create(). Clearing the pool also releases everything else waiting there, so a test
        // must hold whatever it still needs. If nothing else holds the node, the caller's pointer
        // dangles afterwards.
        node->removeFromParent();
        AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
    }
};

TEST_F(UiEvents, CountErrorsAndRefusedReceivers)
{
    // These objects get no parent and no extra reference; the pool keeps them for the length of
    // the test, which runs no frame and clears no pool.
    global("w", Widget::create());
    global("cb", ui::CheckBox::create());
    global("rb", ui::RadioButton::create());
    global("group", ui::RadioButtonGroup::create());
    global("slider", ui::Slider::create());
    global("field", ui::TextField::create());
    global("pages", ui::PageView::create());
    global("scroll", ui::ScrollView::create());
    global("list", ui::ListView::create());
    global("param", ui::LayoutParameter::create());
    run("focus = cc.EventListenerFocus:create() f = function() end");
    // Builds the "'method' function of Class" wording of the widget and LayoutParameter messages.
    // The focus listener's messages use "Class:method" instead, so those entries pass their text
    // directly.
    auto listener = [](const char* method, const char* cls) {
        return std::string("'") + method + "' function of " + cls;
    };
    // The first number given to countText is the count of arguments without self, the second the
    // count expected. For w:addClickEventListener(f, f) the stack holds three values, which makes
    // 2 against 1. The receiver entries pass the right number of arguments, so that only self can
    // be at fault there: nil, an object of another class, a number, a table or a string.
    check({
        {"w:addTouchEventListener()", countText(listener("addTouchEventListener", "Widget"), 0, 1, "\n")},
        {"w:addClickEventListener(f, f)", countText(listener("addClickEventListener", "Widget"), 2, 1, "\n")},
        {"cb:addEventListener()", countText(listener("addEventListener", "CheckBox"), 0, 1, "\n")},
        {"rb:addEventListener(f, 1)", countText(listener("addEventListener", "RadioButton"), 2, 1, "\n")},
        {"group:addEventListener()", countText(listener("addEventListener", "RadioButtonGroup"), 0, 1, "\n")},
        {"slider:addEventListener()", countText(listener("addEventListener", "Slider"), 0, 1, "\n")},
        {"field:addEventListener()", countText(listener("addEventListener", "TextField"), 0, 1, "\n")},
        {"pages:addEventListener()", countText(listener("addEventListener", "PageView"), 0, 1, "\n")},
        {"scroll:addEventListener()", countText(listener("addEventListener", "ScrollView"), 0, 1, "\n")},
        {"list:addEventListener()", countText(listener("addEventListener", "ListView"), 0, 1, "\n")},
        {"list:addScrollViewEventListener()",
         countText(listener("addScrollViewEventListener", "ListView"), 0, 1, "\n")},
        {"param:getMargin(1)", countText(listener("getMargin", "LayoutParameter"), 1, 0, "\n")},
        {"param:setMargin()", countText(listener("setMargin", "LayoutParameter"), 0, 1, "\n")},
        {"cc.EventListenerFocus:create(1)", countText("cc.EventListenerFocus:create", 1, 0, "\n")},
        // a dot call with nothing on the stack counts -1
        {"cc.EventListenerFocus.create()", countText("cc.EventListenerFocus:create", -1, 0, "\n")},
        {"focus:registerScriptHandler()", countText("cc.EventListenerFocus:registerScriptHandler", 0, 1, "\n")},
        {"focus:clone(f)", countText("cc.EventListenerFocus:clone", 1, 0, "\n")},
        // receivers that are no live object of the class
        {"ccui.Widget.addTouchEventListener(nil, f)", "<error: invalid 'self' in function 'addTouchEventListener'>"},
        {"ccui.CheckBox.addEventListener(w, f)", "<error: invalid 'self' in function 'addEventListener'>"},
        {"ccui.ListView.addScrollViewEventListener(scroll, f)",
         "<error: invalid 'self' in function 'addScrollViewEventListener'>"},
        {"ccui.LayoutParameter.setMargin(5, {})", "<error: invalid 'self' in function 'setMargin'>"},
        {"ccui.LayoutParameter.getMargin({})", "<error: invalid 'self' in function 'getMargin'>"},
        {"cc.EventListenerFocus.registerScriptHandler(w, f)",
         "<error: invalid 'self' in function 'registerScriptHandler'>"},
        {"cc.EventListenerFocus.clone('x')", "<error: invalid 'self' in function 'clone'>"},
    });
}

TEST_F(UiEvents, TouchPhasesAndClicksOfAWidgetAndAText)
{
    // Both widgets are 40 wide and centred on x 40 and 120, so they span 20 to 60 and 100 to 140.
    // The same handlers go on a plain widget and on a text to show that the class name passed to
    // Lua follows the object.
    run(R"(
        local function make(widget, x)
            widget:ignoreContentAdaptWithSize(false)
            widget:setContentSize({width = 40, height = 40})
            widget:setPosition(x, 60)
            widget:setTouchEnabled(true)
            scene:addChild(widget)
            return widget
        end
        w = make(ccui.Widget:create(), 40)
        text = make(ccui.Text:create(), 120)
        for _, v in ipairs({w, text}) do
            v:addTouchEventListener(record("touch"))
            v:addClickEventListener(record("click"))
        end)");
    for (float x : {40.0f, 120.0f}) {
        // Three gestures: released 5 units away, still inside; cancelled; and released 50 units
        // away, at 90 or 170, which lies outside both widgets.
        run("x = " + std::to_string(x) + R"(
            sendTouch("began", x, 60) sendTouch("moved", x + 5, 60) sendTouch("ended", x + 5, 60)
            sendTouch("began", x, 60) sendTouch("cancelled", x, 60)
            sendTouch("began", x, 60) sendTouch("moved", x + 50, 60) sendTouch("ended", x + 50, 60))");
        // The x picks the widget: 40 is the plain one, 120 the text.
        const std::string c = x < 100 ? "ccui.Widget" : "ccui.Text";
        // Only the release inside gives code 2, and the click follows it. A release outside
        // arrives as code 3, just like the cancelled touch, and brings no click.
        EXPECT_EQ(calls(), "touch(" + c + ", 0) touch(" + c + ", 1) touch(" + c + ", 2) click(" + c + ") touch("
                               + c + ", 0) touch(" + c + ", 3) touch(" + c + ", 0) touch(" + c + ", 1) touch(" + c
                               + ", 3)");
    }
}

TEST_F(UiEvents, AReplacedHandlerIsSilentAndBothIdsGoWithTheWidget)
{
    Widget* w = place("w", Widget::create(), 80, 60);
    run("w:addTouchEventListener(record('first')) w:addTouchEventListener(record('second'))");
    // Replacing the handler does not unregister the first one: two ids are listed and both are
    // alive, although only the second is called. The ids are copied here because they are checked
    // again after the widget is gone.
    const std::vector<int> ids = customHandlers(w);
    ASSERT_EQ(ids.size(), 2u);
    EXPECT_TRUE(handlerAlive(ids[0]));
    EXPECT_TRUE(handlerAlive(ids[1]));
    // A tap has no move, so code 0 is followed directly by code 2.
    tap(Vec2(80, 60));
    EXPECT_EQ(calls(), "second(ccui.Widget, 0) second(ccui.Widget, 2)");

    // A value that is no function takes id 0 and its callback calls nothing.
    run("w:addClickEventListener(false)");
    // The click callback now has nothing to call, yet the touch handler beside it still reports as
    // before.
    tap(Vec2(80, 60));
    EXPECT_EQ(calls(), "second(ccui.Widget, 0) second(ccui.Widget, 2)");

    // The widget's end is what frees both ids, the replaced one included. From here on w is only
    // an address to look up by.
    destroy(w);
    EXPECT_FALSE(handlerAlive(ids[0]));
    EXPECT_FALSE(handlerAlive(ids[1]));
    EXPECT_TRUE(customHandlers(w).empty());
}

TEST_F(UiEvents, CheckBoxRadioButtonsAndGroupOnTouches)
{
    // The three targets are 20 wide and 40 apart, so a tap at 20, 60 or 100 hits exactly one of
    // them.
    place("cb", ui::CheckBox::create(), 20, 20);
    auto* group = ui::RadioButtonGroup::create();
    scene->addChild(group);
    global("group", group);
    auto* first = place("first", ui::RadioButton::create(), 60, 20);
    auto* second = place("second", ui::RadioButton::create(), 100, 20);
    // The order of adding sets the index that the group reports: first is 0, second is 1. The
    // first button added also starts selected.
    group->addRadioButton(first);
    group->addRadioButton(second);
    // Only the second button gets a listener of its own, so each radio entry below is about that
    // button, even when the first one is tapped.
    run("cb:addEventListener(record('check')) second:addEventListener(record('radio'))"
        " group:addEventListener(record('group'))");
    // Two taps toggle the box on and off again: code 0 for selected, then 1 for unselected.
    tap(Vec2(20, 20));
    tap(Vec2(20, 20));
    EXPECT_EQ(calls(), "check(ccui.CheckBox, 0) check(ccui.CheckBox, 1)");
    // Selecting the second button gives its own code 0, then the group's call with the button, its
    // index 1 and the event code 0.
    tap(Vec2(100, 20));
    EXPECT_EQ(calls(), "radio(ccui.RadioButton, 0) group(ccui.RadioButton, 1, 0)");
    // Tapping the first button deselects the second, which reports 1; the group then names the
    // newly selected button at index 0.
    tap(Vec2(60, 20));
    EXPECT_EQ(calls(), "radio(ccui.RadioButton, 1) group(ccui.RadioButton, 0, 0)");
}

// A caller's values on the stack outlive the handlers its touch runs.
TEST_F(UiEvents, HandlersLeaveTheCallersStackAsItWas)
{
    // One target for each kind of callback under test: click, check box and radio group.
    place("w", Widget::create(), 20, 20);
    place("cb", ui::CheckBox::create(), 60, 20);
    auto* group = ui::RadioButtonGroup::create();
    scene->addChild(group);
    global("group", group);
    // (the first button of a group starts selected)
    group->addRadioButton(place("first", ui::RadioButton::create(), 100, 20));
    group->addRadioButton(place("second", ui::RadioButton::create(), 140, 20));
    run("w:addClickEventListener(record('click')) cb:addEventListener(record('check'))"
        " group:addEventListener(record('group'))");
    // A marker with the stack height noted above it. A handler call that left a result behind
    // would raise the height, and one that popped too much would take the marker away.
    lua_pushstring(L, "kept");
    const int top = lua_gettop(L);
    // x 100 is left out, as the button there is already selected; 140 makes the group report a
    // change to index 1.
    for (float x : {20.0f, 60.0f, 140.0f})
        tap(Vec2(x, 20));
    EXPECT_EQ(calls(), "click(ccui.Widget) check(ccui.CheckBox, 0) group(ccui.RadioButton, 1, 0)");
    // Fatal on purpose, since reading the marker and popping it both rely on this height.
    ASSERT_EQ(lua_gettop(L), top);
    EXPECT_STREQ(lua_tostring(L, -1), "kept");
    lua_pop(L, 1);

    // and so do a Lua caller's locals and results, through a binding
    EXPECT_EQ(eval("(function() local a, b = 'a', 'b' sendTouch('began', 60, 20) sendTouch('ended', 60, 20)"
                   " return a .. b end)()"),
              "ab");
}

TEST_F(UiEvents, SliderAndTextFieldOnTouches)
{
    // Not set up by place(), which would force a square size on it. The bar is 100 wide and
    // centred on 80, so it spans 30 to 130 and the tap at 90 falls on it.
    auto* slider = ui::Slider::create(png("bar.png", 100, 8), png("ball.png", 10, 10));
    slider->setPosition(Vec2(80, 90));
    scene->addChild(slider);
    global("slider", slider);
    place("field", ui::TextField::create("name", kSans, 16), 80, 40, 40);
    run("slider:addEventListener(record('slider')) field:addEventListener(record('field'))");
    frame();
    tap(Vec2(90, 90));
    // One tap on the bar gives all three codes, in this order and without a frame in between.
    EXPECT_EQ(calls(), "slider(ccui.Slider, 0) slider(ccui.Slider, 1) slider(ccui.Slider, 2)");
    tap(Vec2(80, 40));
    // The field's log, unlike the slider's, is read after one more frame.
    frame();
    EXPECT_EQ(calls(), "field(ccui.TextField, 0)");
}

TEST_F(UiEvents, ScrollAndListViewsOnTouches)
{
    auto* list = ui::ListView::create();
    // The list covers 10 to 70 in both directions. Its four items of 30 add up to 120, twice the
    // visible height, which leaves room to scroll.
    list->setContentSize(Size(60, 60));
    list->setPosition(Vec2(10, 10));
    for (int i = 0; i < 4; ++i) {
        auto* item = ui::Layout::create();
        item->setContentSize(Size(60, 30));
        // The items take touches themselves; the list's selection codes come from pressing and
        // releasing one of them.
        item->setTouchEnabled(true);
        list->pushBackCustomItem(item);
    }
    scene->addChild(list);
    global("list", list);
    auto* scroll = ui::ScrollView::create();
    // This view spans x 90 to 150, clear of the list, and its inner height of 200 against 60 makes
    // it scroll vertically.
    scroll->setContentSize(Size(60, 60));
    scroll->setInnerContainerSize(Size(60, 200));
    scroll->setPosition(Vec2(90, 10));
    scene->addChild(scroll);
    global("scroll", scroll);
    run("list:addEventListener(record('list')) list:addScrollViewEventListener(record('listScroll'))"
        " scroll:addEventListener(record('scroll'))");
    // Laying out the views for the first time may already call the handlers, so that log is thrown
    // away before the touches start.
    frame();
    calls(); // the first layout's

    // The top item spans 40 to 70 in the world.
    tap(Vec2(40, 55));
    EXPECT_EQ(calls(), "list(ccui.ListView, 0) list(ccui.ListView, 1)");

    // A drag of 10 units that is cancelled. The scroll view answers the whole gesture with the
    // codes 9, 10, 4 and 11, in that order.
    touch(Phase::Begin, Vec2(120, 30));
    touch(Phase::Move, Vec2(120, 40));
    touch(Phase::Cancel, Vec2(120, 40));
    EXPECT_EQ(calls(), "scroll(ccui.ScrollView, 9) scroll(ccui.ScrollView, 10) scroll(ccui.ScrollView, 4)"
                       " scroll(ccui.ScrollView, 11)");

    // The same drag over the second item, which spans 10 to 40. Selection and scrolling reach
    // separate handlers: the press gives the list code 0, the cancelled touch gives no code 1, and
    // the scroll codes go to the scroll handler with the list as sender.
    touch(Phase::Begin, Vec2(40, 30));
    touch(Phase::Move, Vec2(40, 40));
    touch(Phase::Cancel, Vec2(40, 40));
    EXPECT_EQ(calls(), "list(ccui.ListView, 0) listScroll(ccui.ListView, 9) listScroll(ccui.ListView, 10)"
                       " listScroll(ccui.ListView, 4) listScroll(ccui.ListView, 11)");
}

TEST_F(UiEvents, PageViewTurnsOnASwipe)
{
    auto* pages = ui::PageView::create();
    // The view is 100 wide and spans 20 to 120, so the swipe from 70 to 20 covers half a page to
    // the left.
    pages->setContentSize(Size(100, 60));
    pages->setPosition(Vec2(20, 20));
    for (int i = 0; i < 3; ++i)
        pages->addPage(ui::Layout::create());
    scene->addChild(pages);
    global("pages", pages);
    run("pages:addEventListener(record('pages'))");
    frame();
    touch(Phase::Begin, Vec2(70, 50));
    // Lets 50 ms pass between press and move, and runs the main loop so that the engine sees it.
    // The swipe then takes a measurable time: 50 units in 0.05 s.
    clock.advanceMicroseconds(50000);
    director->mainLoop();
    touch(Phase::Move, Vec2(20, 50));
    touch(Phase::End, Vec2(20, 50));
    // Waits for the page to settle, but for 200 frames at most, so a view that never stops fails
    // the checks below instead of hanging the test.
    for (int i = 0; i < 200 && pages->isAutoScrolling(); ++i)
        frame();
    EXPECT_EQ(pages->getCurrentPageIndex(), 1);
    EXPECT_EQ(calls(), "pages(ccui.PageView, 0)");
}

TEST_F(UiEvents, MarginsReadAndWrittenAsTables)
{
    auto* param = ui::LayoutParameter::create();
    // The parameter belongs to no widget, so the fixture has to hold a reference for it to outlive
    // the pool.
    keep(param);
    global("param", param);
    // Reads back through getMargin, so the write cases below check both bindings at once. %g
    // prints whole numbers without a decimal point, which gives "5 0 0 0".
    run("function margin() local m = param:getMargin()"
        " return string.format('%g %g %g %g', m.left, m.top, m.right, m.bottom) end");
    // A numeric string such as '2' is converted, while 'x' and absent fields become 0. The table
    // with the __index function yields 7 for every side, so fields are looked up with metamethods
    // and not raw.
    check({
        {"margin()", "0 0 0 0"},
        {"(function() param:setMargin({left = 5}) return margin() end)()", "5 0 0 0"},
        {"(function() param:setMargin({left = 1, top = '2', right = 'x', bottom = 4.5}) return margin() end)()",
         "1 2 0 4.5"},
        {"(function() param:setMargin(setmetatable({}, {__index = function() return 7 end})) return margin() end)()",
         "7 7 7 7"},
        // nothing to chain
        {"select('#', param:setMargin({}))", "0"},
        {"param:setMargin(5)", "<error: attempt to index a number value>"},
    });
    // The sides were all 7 before setMargin({}), so an empty table resets them instead of leaving
    // them alone. The refused number 5 changed nothing after that.
    EXPECT_TRUE(param->getMargin() == ui::Margin());
    // Four different values, so that two swapped sides would show.
    run("param:setMargin({left = 1, top = 2, right = 3, bottom = 4})");
    EXPECT_TRUE(param->getMargin() == ui::Margin(1, 2, 3, 4));
}

TEST_F(UiEvents, EditBoxHandlerReplacedAndReleased)
{
    // The box is never added to the scene; keep() is what holds it through the test.
    auto* box = keep(ui::EditBox::create(Size(100, 30), ui::Scale9Sprite::create()));
    global("edit", box);
    global("w", Widget::create());
    const std::string editBox = " function of EditBox ";
    check({
        {"edit:registerScriptEditBoxHandler()",
         countText("ccui.EditBox:registerScriptEditBoxHandler" + editBox, 0, 1, "\n")},
        {"edit:unregisterScriptEditBoxHandler(1)",
         countText("ccui.EditBox:unregisterScriptEditBoxHandler" + editBox, 1, 0, "\n")},
        {"ccui.EditBox.unregisterScriptEditBoxHandler(w)",
         "<error: invalid 'self' in function 'unregisterScriptEditBoxHandler'>"},
    });
    run("edit:registerScriptEditBoxHandler(record('a'))");
    const int first = box->getScriptEditBoxHandler();
    EXPECT_TRUE(handlerAlive(first));
    // The registration happens inside the evaluated expression, which also shows that it returns
    // no value at all, not even nil.
    EXPECT_EQ("0", eval("select('#', edit:registerScriptEditBoxHandler(record('b')))"));
    const int second = box->getScriptEditBoxHandler();
    EXPECT_NE(first, second);
    // Unlike a widget's touch listener, a replaced edit box handler is unregistered at once, not
    // with its owner.
    EXPECT_FALSE(handlerAlive(first));
    EXPECT_TRUE(handlerAlive(second));
    run("edit:unregisterScriptEditBoxHandler()");
    // Id 0 stands for no handler.
    EXPECT_EQ(box->getScriptEditBoxHandler(), 0);
    EXPECT_FALSE(handlerAlive(second));
}

TEST_F(UiEvents, FocusHandlerAndAClonePastItsSource)
{
    Widget* a = place("a", Widget::create(), 40, 60);
    Widget* b = place("b", Widget::create(), 120, 60);
    // run() can fail fatally inside itself, which alone would only leave run(). The macro ends
    // this test too, before the globals that take() needs are found missing.
    ASSERT_NO_FATAL_FAILURE(run("focus = cc.EventListenerFocus:create() focus:registerScriptHandler(record('focus'))"
        " copy = focus:clone() plain = cc.EventListenerFocus:create():clone()"));
    // take() notes the object in kept along with a reference, which is why letting the source go
    // further down has to undo both by hand.
    auto* source = take<EventListenerFocus>("focus");
    auto* copy = take<EventListenerFocus>("copy");
    // A listener without a handler gives a clone whose callback is empty, not one that calls id 0.
    EXPECT_FALSE(take<EventListenerFocus>("plain")->onFocusChanged);
    const int sourceId = ScriptHandlerMgr::getInstance()->getScriptHandler(source, HandlerType::FOCUS_CHANGED);
    const int copyId = ScriptHandlerMgr::getInstance()->getScriptHandler(copy, HandlerType::FOCUS_CHANGED);
    // The clone has to own an id of its own; with a shared one, the source's end would silence it.
    EXPECT_NE(sourceId, copyId);
    EXPECT_TRUE(handlerAlive(copyId));
    EventDispatcher* dispatcher = director->getEventDispatcher();
    dispatcher->addEventListenerWithFixedPriority(source, 1);
    dispatcher->addEventListenerWithFixedPriority(copy, 2);

    // Nothing had focus before, hence the nil. The two entries come from the source and the clone,
    // one each.
    a->requestFocus();
    EXPECT_EQ(calls(), "focus(nil, ccui.Widget) focus(nil, ccui.Widget)");

    // The source goes; the clone keeps calling with its own id.
    dispatcher->removeEventListener(source);
    // Taken out of kept before the release, so that the fixture does not release the same object
    // again at teardown.
    kept.erase(std::find(kept.begin(), kept.end(), source));
    source->release();
    AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
    EXPECT_FALSE(handlerAlive(sourceId));
    EXPECT_TRUE(handlerAlive(copyId));
    // Only the clone is left, so there is one entry, and the widget losing focus is now a real
    // one.
    b->requestFocus();
    EXPECT_EQ(calls(), "focus(ccui.Widget, ccui.Widget)");
    EXPECT_EQ("true", eval("b:isFocused()"));

    // Without an installed Lua engine the callback calls nothing.
    ScriptEngineRegistry::getInstance()->removeScriptEngine();
    // Focus itself still moves from b to a; only the call into Lua is dropped.
    a->requestFocus();
    EXPECT_TRUE(a->isFocused());
    dispatcher->removeEventListener(copy);
}

TEST(UiManualRegistration, NothingWithoutAGlobalTableOrClassTables)
{
    // A state of its own, with no libraries opened and no classes registered, so the functions
    // meet a registry without any of the tables they extend.
    lua_State* L = luaL_newstate();
    // no class tables: every extension adds nothing
    veved2d::lua_extend_ccui_all(L);
    EXPECT_EQ(lua_gettop(L), 0);
    // Class tables are looked up in the registry under the class name. Finding nil shows that
    // extending a class that is not there does not create it.
    lua_pushstring(L, "ccui.Widget");
    lua_rawget(L, LUA_REGISTRYINDEX);
    EXPECT_TRUE(lua_isnil(L, -1));
    lua_pop(L, 1);
    // "_G" no table: no module
    lua_pushnil(L);
    lua_setglobal(L, "_G");
    // The result is 1 even though no module is made and the stack stays empty, so the missing
    // global is what proves the point.
    EXPECT_EQ(veved2d::lua_register_ccui_manual(L), 1);
    EXPECT_EQ(lua_gettop(L), 0);
    lua_getglobal(L, "ccui");
    EXPECT_TRUE(lua_isnil(L, -1));
    lua_close(L);
}

} // namespace uiwidgetevents_test
