/*
 * Sends synthetic touches through the director's dispatcher and checks how a Menu tracks them,
 * which item it activates, how it lays its items out and how a tap reaches a Lua handler. Items
 * made by the fixture write their names into activated, while a listener behind the menu counts
 * the touches that were not swallowed, so a test can tell a claimed touch from an ignored one.
 * Touch points are window coordinates; a menu is centred in the window, so an item at (0, 0) lies
 * around the point (80, 60). The last fixture runs the same setup inside a live Lua engine.
 */
#include "engine/base/events/EventListenerTouch.h"
#include "engine/base/events/EventTouch.h"
#include "engine/base/events/Touch.h"
#include "engine/scene2d/menus/Menu.h"
#include "engine/scene2d/menus/MenuItem.h"
#include "engine/scene2d/nodes/Scene.h"
#include "scripting/lua-engine/ScriptHandlerMgr.h"
#include "scripting/lua-engine/ToluaFix.h"

#include "support/GLTestFixture.h"
#include "support/LogCapture.h"
#include "support/LuaTestHost.h"

#include <tolua++.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using veved2d::EventTouch;
using veved2d::Menu;
using veved2d::MenuItem;
using veved2d::Node;
using veved2d::Ref;
using veved2d::Size;
using veved2d::Vec2;
using Code = veved2d::EventTouch::EventCode;

// A menu over a running scene, centred in the window, and one finger that
// touches it through the director's dispatcher.
class MenuGL : public testsupport::GLTestFixture {
protected:
    void SetUp() override
    {
        GLTestFixture::SetUp();
        scene = veved2d::Scene::create();
        director->runWithScene(scene);
        frame();
        finger = new veved2d::Touch();

        // What the menu does not swallow reaches this listener.
        auto* behind = veved2d::EventListenerTouchOneByOne::create();
        // Returning false means the listener counts each BEGAN it gets but claims none, so a tap
        // that gets through adds exactly one. The positive priority puts it after the listeners
        // tied to scene nodes, so the menu has the first choice.
        behind->onTouchBegan = [this](veved2d::Touch*, veved2d::Event*) {
            ++reachedBehind;
            return false;
        };
        director->getEventDispatcher()->addEventListenerWithFixedPriority(behind, 1);
    }

    void TearDown() override
    {
        finger->release();
        GLTestFixture::TearDown();
    }

    // An item of 40 x 20 whose activations are recorded under its name.
    MenuItem* item(const std::string& name)
    {
        MenuItem* made = MenuItem::create([this, name](Ref*) { activated.push_back(name); });
        made->setContentSize(Size(40, 20));
        return made;
    }

    // Items a (upper) and b (lower), aligned vertically: a spans the window
    // rows 62.5 to 82.5, b 37.5 to 57.5, both the columns 60 to 100.
    Menu* twoItemMenu()
    {
        a = item("a");
        b = item("b");
        // The nullptr ends the variadic list and must stay last. Two heights of 20 and a padding
        // of 5 make 45, so a's centre is 22.5 - 10 = 12.5 above the middle row 60, at 72.5.
        Menu* menu = Menu::create(a, b, nullptr);
        menu->alignItemsVertically();
        scene->addChild(menu);
        return menu;
    }

    // The finger at a window point (origin at the bottom left).
    void touch(Code code, float x, float y)
    {
        // The touch stores y counted from the top, hence the flip: in a window 120 high, y = 72
        // becomes 48. Id and Touch object stay the same, so a MOVED or ENDED continues the
        // sequence the last BEGAN opened.
        finger->setTouchInfo(0, x, static_cast<float>(kHeight) - y);
        EventTouch event;
        event.setEventCode(code);
        event.getTouches().push_back(finger);
        director->getEventDispatcher()->dispatchEvent(&event);
    }

    void tap(float x, float y)
    {
        touch(Code::BEGAN, x, y);
        touch(Code::ENDED, x, y);
    }

    veved2d::Scene* scene = nullptr;
    veved2d::Touch* finger = nullptr;
    MenuItem* a = nullptr;
    MenuItem* b = nullptr;
    std::vector<std::string> activated;
    int reachedBehind = 0;
};

TEST_F(MenuGL, InitialisesAsAWindowSizedLayerOfItems)
{
    // The z-order follows the argument order. With the anchor point ignored for positioning, the
    // menu's own origin lies on the window's centre, and item positions are offsets from there.
    MenuItem* first = item("first");
    MenuItem* second = item("second");
    Menu* menu = Menu::create(first, second, nullptr);
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->isEnabled());
    EXPECT_EQ(menu->getContentSize(), Size(kWidth, kHeight));
    EXPECT_EQ(menu->getPosition(), Vec2(kWidth / 2, kHeight / 2));
    EXPECT_TRUE(menu->isIgnoreAnchorPointForPosition());
    EXPECT_EQ(first->getLocalZOrder(), 0);
    EXPECT_EQ(second->getLocalZOrder(), 1);
    EXPECT_TRUE(menu->isCascadeOpacityEnabled());
    EXPECT_FALSE(menu->isTouchEnabled());  // the menu's listener is its own
    EXPECT_EQ(menu->getTouchListener(), nullptr);
    menu->setTag(3);
    EXPECT_EQ(menu->getDescription(), "<Menu | Tag = 3>");
    menu->setOpacityModifyRGB(true);
    EXPECT_FALSE(menu->isOpacityModifyRGB());

    Menu* empty = Menu::create();
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->getChildrenCount(), 0);
    veved2d::Vector<MenuItem*> items;
    items.pushBack(item("c"));
    EXPECT_EQ(Menu::createWithArray(items)->getChildrenCount(), 1);
}

TEST_F(MenuGL, TracksTheTouchAndActivatesOnlyTheLastItem)
{
    twoItemMenu();
    touch(Code::BEGAN, 80, 72);
    EXPECT_TRUE(a->isSelected());
    EXPECT_EQ(reachedBehind, 0);  // claimed and swallowed

    touch(Code::MOVED, 80, 45);
    EXPECT_FALSE(a->isSelected());
    EXPECT_TRUE(b->isSelected());
    touch(Code::MOVED, 80, 10);  // off every item
    EXPECT_FALSE(b->isSelected());
    touch(Code::MOVED, 90, 50);
    EXPECT_TRUE(b->isSelected());
    touch(Code::ENDED, 90, 50);
    EXPECT_FALSE(b->isSelected());
    EXPECT_EQ(activated, std::vector<std::string>{"b"});

    // Released off every item: nothing is activated.
    touch(Code::BEGAN, 80, 72);
    touch(Code::MOVED, 150, 72);
    touch(Code::ENDED, 150, 72);
    EXPECT_EQ(activated.size(), 1u);
}

TEST_F(MenuGL, ATouchOffTheItemsIsNotClaimed)
{
    twoItemMenu();
    // The point misses twice: column 20 is left of the items, which begin at 60, and row 60 falls
    // in the gap between 57.5 and 62.5. A touch refused at BEGAN stays refused even when it later
    // crosses an item.
    touch(Code::BEGAN, 20, 60);
    EXPECT_EQ(reachedBehind, 1);
    touch(Code::MOVED, 80, 72);  // not claimed: the move does not reach the menu
    EXPECT_FALSE(a->isSelected());
    touch(Code::ENDED, 80, 72);
    EXPECT_TRUE(activated.empty());

    // Still waiting: the next touch is taken.
    tap(80, 72);
    EXPECT_EQ(activated, std::vector<std::string>{"a"});
    EXPECT_EQ(reachedBehind, 1);
}

TEST_F(MenuGL, HiddenOrDisabledMenusAncestorsAndItemsTakeNoTouch)
{
    struct Case {
        const char* what;
        void (*apply)(Node* holder, Menu* menu, MenuItem* item);
    };
    const Case cases[] = {
        {"invisible menu", [](Node*, Menu* menu, MenuItem*) { menu->setVisible(false); }},
        {"disabled menu", [](Node*, Menu* menu, MenuItem*) { menu->setEnabled(false); }},
        {"invisible ancestor", [](Node* holder, Menu*, MenuItem*) { holder->setVisible(false); }},
        {"invisible item", [](Node*, Menu*, MenuItem* item) { item->setVisible(false); }},
        {"disabled item", [](Node*, Menu*, MenuItem* item) { item->setEnabled(false); }},
    };
    for (const Case& c : cases) {
        Node* holder = Node::create();
        scene->addChild(holder);
        MenuItem* only = item(c.what);
        Menu* menu = Menu::create(only, nullptr);
        holder->addChild(menu);
        c.apply(holder, menu, only);
        // A lone item sits at the menu's origin, so this point would hit it if nothing blocked the
        // touch. The holder is removed afterwards so that one case's menu cannot take the next
        // case's tap.
        tap(80, 60);
        EXPECT_TRUE(activated.empty()) << c.what;
        EXPECT_FALSE(only->isSelected()) << c.what;
        scene->removeChild(holder);
    }
    EXPECT_EQ(reachedBehind, 5);

    // A hidden or disabled item is skipped for the one beneath it.
    twoItemMenu();
    MenuItem* under = item("under");
    under->setPosition(a->getPosition());
    a->getParent()->addChild(under);
    a->setVisible(false);
    tap(80, 72);
    a->setVisible(true);
    a->setEnabled(false);
    tap(80, 72);
    EXPECT_EQ(activated, (std::vector<std::string>{"under", "under"}));
}

TEST_F(MenuGL, LosingTheSelectedItemOrTheSceneEndsTheTracking)
{
    Menu* menu = twoItemMenu();
    // Removing a gives up the menu's reference, so the test holds its own until the touch has
    // ended. A menu that still tracked a would activate it at ENDED.
    a->retain();
    touch(Code::BEGAN, 80, 72);
    menu->removeChild(a);
    touch(Code::ENDED, 80, 72);
    EXPECT_TRUE(activated.empty());
    a->release();

    // Cancelling unselects without activating.
    touch(Code::BEGAN, 80, 45);
    EXPECT_TRUE(b->isSelected());
    touch(Code::CANCELLED, 80, 45);
    EXPECT_FALSE(b->isSelected());
    EXPECT_TRUE(activated.empty());

    // Leaving the scene while tracking unselects and waits again.
    touch(Code::BEGAN, 80, 45);
    // The extra reference carries the menu from its removal to its return to the scene. The tap
    // that follows shows that the interrupted touch left no tracking behind.
    menu->retain();
    menu->removeFromParent();
    EXPECT_FALSE(b->isSelected());
    scene->addChild(menu);
    menu->release();
    tap(80, 45);
    EXPECT_EQ(activated, std::vector<std::string>{"b"});

    // An item whose activation removes the menu, held by the scene alone:
    // the menu lives to the end of its handler.
    MenuItem* closer = MenuItem::create([&](Ref*) { menu->removeFromParent(); });
    closer->setContentSize(Size(20, 20));
    closer->setPosition(-60, 0);
    menu->addChild(closer);
    menu->setTag(77);
    // The frame drops the pool's reference, which leaves the scene as the menu's only owner, so
    // the callback's removal takes away the last outside reference while the touch is being
    // handled. Afterwards the pointer may dangle; the test therefore looks for tag 77 instead of
    // using it.
    frame();
    tap(20, 60);
    EXPECT_EQ(scene->getChildByTag(77), nullptr);
}

TEST_F(MenuGL, LayoutsPlaceTheItemsAroundTheOrigin)
{
    // Three items of height 20, vertically with the default padding.
    Menu* column = Menu::create(item("1"), item("2"), item("3"), nullptr);
    // Three heights of 20 and two paddings of 5 make 70. The first item's top is at 35 and its
    // centre at 25; each next centre is 25 lower.
    column->alignItemsVertically();
    std::vector<float> ys;
    for (Node* child : column->getChildren())
        ys.push_back(child->getPositionY());
    EXPECT_EQ(ys, (std::vector<float>{25, 0, -25}));
    column->getChildren().at(1)->setScale(2);  // 40 high
    column->alignItemsVerticallyWithPadding(0);
    EXPECT_EQ(column->getChildren().at(0)->getPosition(), Vec2(0, 30));
    EXPECT_EQ(column->getChildren().at(1)->getPosition(), Vec2(0, 0));
    EXPECT_EQ(column->getChildren().at(2)->getPosition(), Vec2(0, -30));

    // Five items of different sizes for the grid layouts.
    const Size sizes[] = {{20, 10}, {30, 16}, {10, 12}, {10, 8}, {40, 20}};
    veved2d::Vector<MenuItem*> items;
    for (const Size& s : sizes) {
        MenuItem* made = MenuItem::create();
        made->setContentSize(s);
        items.pushBack(made);
    }
    Menu* grid = Menu::createWithArray(items);
    auto positions = [&] {
        std::vector<Vec2> at;
        for (Node* child : grid->getChildren())
            at.push_back(child->getPosition());
        return at;
    };
    auto expectPositions = [&](const std::vector<Vec2>& expected, const char* layout) {
        const std::vector<Vec2> actual = positions();
        ASSERT_EQ(actual.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            EXPECT_NEAR(actual[i].x, expected[i].x, 0.001) << layout << " item " << i;
            EXPECT_NEAR(actual[i].y, expected[i].y, 0.001) << layout << " item " << i;
        }
    };

    grid->alignItemsHorizontallyWithPadding(5);
    expectPositions({{-55, 0}, {-25, 0}, {0, 0}, {15, 0}, {45, 0}}, "horizontal");

    // The counts are items per row, and 0 ends the list. A row of two splits the width 160 into
    // three parts, a row of three into four. Items of a row share a top edge: 20 in the first,
    // where heights 10 and 16 give centres 15 and 12, then -1, which is 16 + 5 lower.
    grid->alignItemsInColumns(2, 3, 0);
    const float third = 160.0f / 3;
    expectPositions({{third - 80, 15}, {2 * third - 80, 12}, {-40, -7}, {0, -5}, {40, -11}}, "columns");

    // Here the counts are items per column. The columns are as wide as their widest items, 30 and
    // 40, with 5 between, so their centres are -25 and 15. Each item lies lower than the one above
    // by that one's height plus 10: 10 + 10 takes -29 to -49.
    grid->alignItemsInRows(2, 3, 0);
    expectPositions({{-25, -29}, {-25, -49}, {15, -10}, {15, -32}, {15, -50}}, "rows");

    // One count and the closing 0: the variadic forms, as the array forms.
    grid->alignItemsInColumnsWithArray({veved2d::Value(5)});
    const std::vector<Vec2> oneRow = positions();
    grid->alignItemsInRows(2, 3, 0);
    grid->alignItemsInColumns(5, 0);
    EXPECT_EQ(positions(), oneRow);
    grid->alignItemsInRowsWithArray({veved2d::Value(5)});
    const std::vector<Vec2> oneColumn = positions();
    grid->alignItemsInColumns(2, 3, 0);
    grid->alignItemsInRows(5, 0);
    EXPECT_EQ(positions(), oneColumn);

    // Counts that miss a child, pass them or hold 0 move nothing.
    const std::vector<Vec2> before = positions();
    const veved2d::ValueVector bad[] = {
        {veved2d::Value(2), veved2d::Value(2)},
        {veved2d::Value(3), veved2d::Value(3)},
        {veved2d::Value(5), veved2d::Value(0)},
        {veved2d::Value(6), veved2d::Value(-1)},
    };
    // {5, 0} and {6, -1} both add up to the correct total of 5, so checking the sum alone would
    // let them through. Each refusal logs one line.
    for (const veved2d::ValueVector& counts : bad) {
        EXPECT_EQ(testsupport::lineCount(testsupport::logOf([&] { grid->alignItemsInColumnsWithArray(counts); })), 1);
        EXPECT_EQ(testsupport::lineCount(testsupport::logOf([&] { grid->alignItemsInRowsWithArray(counts); })), 1);
        EXPECT_EQ(positions(), before);
    }

    // A child side no int sum holds (a script's size) moves nothing either.
    Node* third3 = grid->getChildren().at(2);
    // before holds a single column, which a grouping into 2 and 3 would change, so unchanged
    // positions prove that the whole layout was refused and not merely the odd child.
    for (const Size& side : {Size(1e30f, 12), Size(10, -1e30f), Size(std::nanf(""), 12), Size(10, INFINITY),
                             Size(65537, 12)}) {
        third3->setContentSize(side);
        EXPECT_EQ(testsupport::lineCount(testsupport::logOf([&] { grid->alignItemsInColumns(2, 3, 0); })), 1);
        EXPECT_EQ(testsupport::lineCount(testsupport::logOf([&] { grid->alignItemsInRows(2, 3, 0); })), 1);
        EXPECT_EQ(positions(), before);
    }
}

// The real Lua engine installed as the script engine for the test.
class LuaEngineScope : public testsupport::LuaTestHost {
public:
    // The host is itself a test fixture. The empty TestBody makes it a concrete class that can be
    // a member, and start and stop let the owning fixture choose when it is set up and torn down.
    void start() { SetUp(); }
    void stop() { TearDown(); }
    void TestBody() override {}
    using LuaTestHost::eval;
    using LuaTestHost::L;
    using LuaTestHost::run;
};

class MenuLuaGL : public MenuGL {
protected:
    void SetUp() override
    {
        // The engine starts before the scene is built and stops after the menu fixture is torn
        // down, so it is there for as long as the test's items can call into Lua.
        lua.start();
        MenuGL::SetUp();
    }
    void TearDown() override
    {
        MenuGL::TearDown();
        lua.stop();
    }

    LuaEngineScope lua;
};

TEST_F(MenuLuaGL, TheCallbackRunsBeforeTheLuaTapHandler)
{
    twoItemMenu();
    b->setTag(42);
    // The callback and the handler append to one record.
    b->setCallback([this](Ref*) { lua.run("order = (order or '') .. 'callback;'"); });
    // The item's class as the bindings register it.
    tolua_open(lua.L);
    // The handler prints tolua.type(item), which needs the class registered under this name. Each
    // beginmodule leaves a table on the Lua stack that its endmodule takes off, so the two must
    // stay paired.
    tolua_usertype(lua.L, "cc.MenuItem");
    tolua_module(lua.L, nullptr, 0);
    tolua_beginmodule(lua.L, nullptr);
    tolua_module(lua.L, "cc", 0);
    tolua_beginmodule(lua.L, "cc");
    tolua_cclass(lua.L, "MenuItem", "cc.MenuItem", "", nullptr);
    tolua_endmodule(lua.L);
    tolua_endmodule(lua.L);
    lua.run("function tapped(tag, item)\n"
            "  order = (order or '') .. 'lua ' .. tag .. ' ' .. tolua.type(item) .. ';'\n"
            "end");
    lua_getglobal(lua.L, "tapped");
    const int handler = toluafixRegisterFunction(lua.L, lua_gettop(lua.L));
    lua_settop(lua.L, 0);
    veved2d::ScriptHandlerMgr::getInstance()->registerScriptHandler(
        b, handler, veved2d::ScriptHandlerMgr::HandlerType::MENU_ITEM_TAP);

    tap(80, 45);
    EXPECT_EQ(lua.eval("order"), "callback;lua 42 cc.MenuItem;");

    // A disabled item reaches neither.
    b->setEnabled(false);
    tap(80, 45);
    EXPECT_EQ(lua.eval("order"), "callback;lua 42 cc.MenuItem;");
}

} // namespace
