/*
 * Checks the Lua bindings of layouts, boxes, layout parameters, scroll, list and page views and
 * Scale9Sprite with rows that pair a Lua expression with the text of its result or error. SetUp
 * creates one object of each main container and adds it to the scene; the tests then change these
 * shared globals row by row, so later rows depend on earlier ones. The tests cover argument
 * counts, conversions, values that are cut to 8 bits, nil arguments that must change nothing, and
 * the order in which overloads are tried. One test also inserts an item from C++ whose class Lua
 * does not know.
 */
#include "engine/ui/scroll/ListView.h"
#include "engine/ui/widget/Widget.h"
#include "scripting/lua-bindings/modules/ccui/UiModule.h"
#include "support/LuaBindingTexts.h"
#include "support/LuaWidgetFixture.h"
#include "support/TmxFixtures.h"

#include <gtest/gtest.h>

#include <string>

namespace uicontainer_test {

using namespace veved2d;
using testsupport::invalidArgs;
using testsupport::methodCount;
using testsupport::overloadedCount;
using testsupport::staticCount;

// A widget class that no registrar knows.
class UnregisteredItem : public ui::Widget {
public:
    // Builds the item in the engine's usual way: construct, init, then autorelease. The caller
    // does not own the result, so a container has to retain it before the autorelease pool is
    // drained.
    static UnregisteredItem* create()
    {
        auto* item = new UnregisteredItem();
        item->init();
        item->autorelease();
        return item;
    }
};

// Globals: lay (a layout), sv (a scroll view), lv (a list view), pv (a page
// view), s9 (a Scale9Sprite of a 16 x 16 image at png), b1..b3 (texts
// added to nothing), red and blue.
class UiContainerBindings : public testsupport::LuaWidgetFixture {
protected:
    void SetUp() override
    {
        LuaWidgetFixture::SetUp();
        // Two by two tiles of 8 x 8 make the 16 x 16 image whose size later rows expect.
        // ASSERT_TRUE leaves SetUp at once on failure, and the test body is then skipped, so no
        // row runs without the image.
        ASSERT_TRUE(testsupport::writeTileSheetPNG(dir.path() + "/sheet.png", 2, 2, 8, 8));
        // The joined path is a temporary that lives to the end of this statement. That is long
        // enough, because lua_pushstring makes its own copy.
        lua_pushstring(L, (dir.path() + "/sheet.png").c_str());
        lua_setglobal(L, "png");
        // The five containers go into the scene, while the three texts stay without a parent so
        // that a test can put them into the list view itself.
        run("lay = ccui.Layout:create(); sv = ccui.ScrollView:create(); lv = ccui.ListView:create()\n"
            "pv = ccui.PageView:create(); s9 = ccui.Scale9Sprite:create(png)\n"
            "b1 = ccui.Text:create(); b2 = ccui.Text:create(); b3 = ccui.Text:create()\n"
            "red = {r = 255, g = 0, b = 0}; blue = {r = 0, g = 0, b = 255}\n"
            "for _, o in ipairs({lay, sv, lv, pv, s9}) do scene:addChild(o) end");
    }
};

// The numbers in the helpers are the arguments passed and the count the message names. An explicit
// nil counts as an argument: s9:setSpriteFrame(nil) reports 1 against 2, and s9:init(nil, {})
// reports 2 against 6.
TEST_F(UiContainerBindings, WrongCountsNameTheirForms)
{
    // A form whose count fits but whose values do not convert is passed over, and the last form
    // tried writes the message. lv:scrollToItem(0, {}, {}, 'x') fits the four-argument form by
    // count, fails on 'x' and then reports 4 against 3. For the same reason ccui.HBox:create('x')
    // is a count error and not a failed conversion.
    check({
        {"ccui.Layout:new(1)", methodCount("ccui.Layout:Layout", 1, 0)},
        {"ccui.Layout:create(1)", staticCount("ccui.Layout:create", 1, 0)},
        {"ccui.Layout:createInstance(1)", staticCount("ccui.Layout:createInstance", 1, 0)},
        // two colours before one: a colour and a number fall through to 1
        {"lay:setBackGroundColor(red, 1)", methodCount("ccui.Layout:setBackGroundColor", 2, 1)},
        {"lay:setBackGroundColor()", methodCount("ccui.Layout:setBackGroundColor", 0, 1)},
        {"lay:setBackGroundImage()", methodCount("ccui.Layout:setBackGroundImage", 0, 1)},
        {"lay:setBackGroundImage('a', 0, 1)", methodCount("ccui.Layout:setBackGroundImage", 3, 1)},
        {"ccui.HBox:create({}, {})", overloadedCount("ccui.HBox:create", 2, 0)},
        {"ccui.HBox:create('x')", overloadedCount("ccui.HBox:create", 1, 0)},
        {"ccui.HBox:new(1)", methodCount("ccui.HBox:HBox", 1, 0)},
        {"ccui.LayoutParameter:new(1)", methodCount("ccui.LayoutParameter:LayoutParameter", 1, 0)},
        {"ccui.LinearLayoutParameter:create(1)", staticCount("ccui.LinearLayoutParameter:create", 1, 0)},
        {"ccui.LinearLayoutParameter:new(1)",
         methodCount("ccui.LinearLayoutParameter:LinearLayoutParameter", 1, 0)},

        {"sv:scrollToBottom(0.5)", methodCount("ccui.ScrollView:scrollToBottom", 1, 2)},
        {"sv:scrollToPercentBothDirection({}, 1)", methodCount("ccui.ScrollView:scrollToPercentBothDirection", 2, 3)},
        {"sv:jumpToTop(1)", methodCount("ccui.ScrollView:jumpToTop", 1, 0)},
        {"ccui.ScrollView:new(1)", methodCount("ccui.ScrollView:ScrollView", 1, 0)},
        {"ccui.ScrollView:createInstance(1)", staticCount("ccui.ScrollView:createInstance", 1, 0)},

        // four arguments before three
        {"lv:scrollToItem(0, {})", methodCount("ccui.ListView:scrollToItem", 2, 3)},
        {"lv:scrollToItem(0, {}, {}, 'x')", methodCount("ccui.ListView:scrollToItem", 4, 3)},
        {"lv:setPadding(1, 2, 3)", methodCount("ccui.ListView:setPadding", 3, 4)},
        {"lv:insertCustomItem(b1)", methodCount("ccui.ListView:insertCustomItem", 1, 2)},
        {"lv:jumpToItem(0, {})", methodCount("ccui.ListView:jumpToItem", 2, 3)},
        {"ccui.ListView:new(1)", methodCount("ccui.ListView:ListView", 1, 0)},
        {"pv:scrollToPage(0, 'x')", methodCount("ccui.PageView:scrollToPage", 2, 1)},
        {"pv:scrollToItem()", methodCount("ccui.PageView:scrollToItem", 0, 1)},
        {"pv:insertPage(b1)", methodCount("ccui.PageView:insertPage", 1, 2)},
        {"ccui.PageView:new(1)", methodCount("ccui.PageView:PageView", 1, 0)},
        {"ccui.PageView:create(1)", staticCount("ccui.PageView:create", 1, 0)},

        // the six overloaded functions name their last candidate's count
        {"ccui.Scale9Sprite:create('a', 'b')", overloadedCount("ccui.Scale9Sprite:create", 2, 1)},
        {"ccui.Scale9Sprite:createWithSpriteFrame(1)", overloadedCount("ccui.Scale9Sprite:createWithSpriteFrame", 1, 1)},
        {"ccui.Scale9Sprite:createWithSpriteFrameName({})",
         overloadedCount("ccui.Scale9Sprite:createWithSpriteFrameName", 1, 1)},
        {"s9:initWithFile('a')", methodCount("ccui.Scale9Sprite:initWithFile", 1, 3)},
        {"s9:initWithFile('a', {})", methodCount("ccui.Scale9Sprite:initWithFile", 2, 3)},
        {"s9:init(nil, {})", methodCount("ccui.Scale9Sprite:init", 2, 6)},
        {"s9:updateWithSprite(nil)", methodCount("ccui.Scale9Sprite:updateWithSprite", 1, 4)},
        {"s9:setSpriteFrame(nil)", methodCount("ccui.Scale9Sprite:setSpriteFrame", 1, 2)},
        {"s9:initWithSpriteFrameName('a')", methodCount("ccui.Scale9Sprite:initWithSpriteFrameName", 1, 2)},
        {"ccui.Scale9Sprite:new(1)", methodCount("ccui.Scale9Sprite:Scale9Sprite", 1, 0)},
    });
}

// Each call here has an accepted number of arguments, so the message comes from the conversion and
// names the binding function. A method that is not overloaded has no other form to fall back on.
TEST_F(UiContainerBindings, FailedConversions)
{
    // Object arguments are checked against the class the method needs: a Scale9Sprite is not a
    // widget for pushBackCustomItem, and a layout is no target for copyTo. In sv:scrollToTop(1, 2)
    // the second value has to be a boolean, and the number 2 is not taken as one.
    check({
        {"lay:setBackGroundImageOpacity('x')", invalidArgs("ui_Layout_setBackGroundImageOpacity")},
        {"lay:setBackGroundImage({})", invalidArgs("ui_Layout_setBackGroundImage")},
        {"lay:setBackGroundImage('a', 'b')", invalidArgs("ui_Layout_setBackGroundImage")},
        {"lay:setBackGroundColorVector(1)", invalidArgs("ui_Layout_setBackGroundColorVector")},
        {"ccui.HBox:new():initWithSize(1)", invalidArgs("ui_HBox_initWithSize")},
        {"ccui.LayoutParameter:new():copyProperties(cc.Node:create())",
         invalidArgs("ui_LayoutParameter_copyProperties")},
        {"ccui.LinearLayoutParameter:new():setGravity('x')", invalidArgs("ui_LinearLayoutParameter_setGravity")},
        {"sv:setScrollBarOpacity({})", invalidArgs("ui_ScrollView_setScrollBarOpacity")},
        {"sv:jumpToPercentVertical({})", invalidArgs("ui_ScrollView_jumpToPercentVertical")},
        {"sv:scrollToTop(1, 2)", invalidArgs("ui_ScrollView_scrollToTop")},
        {"lv:insertCustomItem(b1, 'x')", invalidArgs("ui_ListView_insertCustomItem")},
        {"lv:getIndex(5)", invalidArgs("ui_ListView_getIndex")},
        {"lv:pushBackCustomItem(s9)", invalidArgs("ui_ListView_pushBackCustomItem")},
        {"pv:setIndicatorIndexNodesTexture('a', {})", invalidArgs("ui_PageView_setIndicatorIndexNodesTexture")},
        {"s9:initWithSpriteFrame(1, {})", invalidArgs("ui_Scale9Sprite_initWithSpriteFrame")},
        {"s9:copyTo(lay)", invalidArgs("ui_Scale9Sprite_copyTo")},
        {"s9:resizableSpriteWithCapInsets('x')", invalidArgs("ui_Scale9Sprite_resizableSpriteWithCapInsets")},
    });
    // insertCustomItem was given a valid item with a bad index, so an empty list shows that the
    // engine is not called when one of the arguments fails to convert.
    EXPECT_EQ("0", eval("#lv:getItems()"));
}

// Writes each layout property from Lua and reads it back. The getters for the vector and the
// render file build a fresh table per call, so changing a returned table does not change the
// layout.
TEST_F(UiContainerBindings, LayoutColoursOpacitiesAndRenderFile)
{
    // Opacity keeps the value modulo 256 and is not clamped: 256 gives 0 and 300 gives 300 - 256 =
    // 44. A fraction is cut off first, so 127.9 gives 127. The single-colour call replaces the
    // colour with blue, whose red part is 0. The render file rows depend on their order: the empty
    // record is read before any image is set, then png with its type 0, and last the name frame
    // with type 1 from the string '1'.
    check({
        {"lay:setBackGroundColor(red, blue) == lay", "true"},
        {"lay:getBackGroundStartColor().r .. ',' .. lay:getBackGroundEndColor().b", "255,255"},
        {"lay:setBackGroundColor(blue):getBackGroundColor().b", "255"},
        {"lay:getBackGroundColor().r", "0"},
        // only the low 8 bits remain
        {"lay:setBackGroundColorOpacity(256):getBackGroundColorOpacity()", "0"},
        {"lay:setBackGroundImageOpacity(300):getBackGroundImageOpacity()", "44"},
        {"lay:setBackGroundColorOpacity(127.9):getBackGroundColorOpacity()", "127"},
        // a new table each time
        {"(function() local v = lay:getBackGroundColorVector(); v.x = 5; return lay:getBackGroundColorVector().x end)()",
         "0"},
        {"lay:setBackGroundColorVector({x = 1}):getBackGroundColorVector().y", "0"},
        {"lay:setBackGroundColorType(2):getBackGroundColorType()", "2"},
        {"lay:setClippingType(1):getClippingType()", "1"},
        {"lay:setLoopFocus(true):isLoopFocus()", "true"},
        {"lay:setBackGroundImageCapInsets({x = 1, width = 2}):getBackGroundImageCapInsets().width", "2"},
        // resource records: none yet, then the default texture type, then a numeric string taking it
        {"lay:getRenderFile().resourceType .. '|' .. lay:getRenderFile().file .. '|' .. lay:getRenderFile().plist",
         "0||"},
        {"lay:setBackGroundImage(png):getRenderFile().file == png", "true"},
        {"lay:getRenderFile().resourceType", "0"},
        {"lay:getBackGroundImageTextureSize().width", "16"},
        {"lay:setBackGroundImage('frame', '1'):getRenderFile().resourceType", "1"},
        {"lay:getRenderFile().file", "frame"},
        {"rawequal(lay:getRenderFile(), lay:getRenderFile())", "false"},
    });
}

// Covers layout types, parameters and their copies. The numbers of getLayoutType mean different
// things on a layout and on a layout parameter: HBox gives 2, while LinearLayoutParameter gives 1
// and the plain LayoutParameter 0.
TEST_F(UiContainerBindings, BoxesAndLayoutParameters)
{
    // A clone must keep both its Lua class and its values, so one row checks the type and the next
    // the gravity 5. copyProperties carries gravity 4 from one parameter to another. With nil it
    // still returns the parameter and leaves the gravity 2 alone; the row uses "and" so that a
    // wrong return value would show as false instead of 2. The function wrappers are there because
    // a row is a single expression and these cases need local variables.
    check({
        {"ccui.HBox:create({width = 100, height = 20}):getContentSize().width", "100"},
        {"ccui.HBox:create():getLayoutType()", "2"},
        {"tolua.type(ccui.HBox:create())", "ccui.HBox"},
        {"ccui.HBox:new():initWithSize({height = 7})", "true"},
        {"tolua.type(ccui.Layout:createInstance())", "ccui.Layout"},
        {"tolua.type(ccui.Layout:new())", "ccui.Layout"},
        {"lay:setLayoutType(1):getLayoutType()", "1"},
        // the scroll view's override passes the type to its inner container
        {"sv:setLayoutType(2):getInnerContainer():getLayoutType()", "2"},
        {"ccui.LayoutParameter:new():getLayoutType()", "0"},
        {"ccui.LinearLayoutParameter:new():getLayoutType()", "1"},
        {"ccui.LinearLayoutParameter:new():getGravity()", "0"},
        {"ccui.LinearLayoutParameter:create():setGravity(3):getGravity()", "3"},
        {"tolua.type(ccui.LinearLayoutParameter:create():setGravity(5):clone())", "ccui.LinearLayoutParameter"},
        {"ccui.LinearLayoutParameter:create():setGravity(5):clone():getGravity()", "5"},
        {"tolua.type(ccui.LinearLayoutParameter:create():createCloneInstance())", "ccui.LinearLayoutParameter"},
        {"(function() local a, b = ccui.LinearLayoutParameter:create(), ccui.LinearLayoutParameter:create()\n"
         "  a:setGravity(4); return b:copyProperties(a):getGravity() end)()",
         "4"},
        // nil reaches no engine code
        {"(function() local p = ccui.LinearLayoutParameter:create():setGravity(2)\n"
         "  return p:copyProperties(nil) == p and p:getGravity() end)()",
         "2"},
    });
}

// Covers scroll bar values, construction and positions. createInstance gives a view whose
// direction is already 1, while new leaves even the inner container nil, so a script that uses new
// has to run init itself.
TEST_F(UiContainerBindings, ScrollViewRows)
{
    // The position rows need the size row before them: with a view 100 high and an inner container
    // 300 high, the container's y runs from 100 - 300 = -200 at the top to 0 at the bottom.
    // Scrolling over one second leaves the view in motion, which isAutoScrolling reports until
    // stopAutoScroll ends it. The listener row only shows that the call accepts a Lua function and
    // raises no error; no event is sent.
    check({
        {"sv:setScrollBarOpacity(256):getScrollBarOpacity()", "0"},
        {"sv:setScrollBarOpacity(300):getScrollBarOpacity()", "44"},
        {"rawequal(sv:setBounceEnabled(true):setDirection(1), sv)", "true"},
        {"sv:isBounceEnabled() and sv:getDirection()", "1"},
        {"tolua.type(sv:getInnerContainer())", "ccui.Layout"},
        {"sv:getInnerContainer().setBackGroundColor == ccui.Layout.setBackGroundColor", "true"},
        {"tolua.type(ccui.ScrollView:createInstance())", "ccui.ScrollView"},
        {"ccui.ScrollView:createInstance():getDirection()", "1"},
        // new runs no init: no inner container yet
        {"ccui.ScrollView:new():getInnerContainer()", "nil"},
        {"sv:setScrollBarWidth(3.25):getScrollBarWidth()", "3.25"},
        {"sv:setScrollBarColor({r = 9}):getScrollBarColor().r", "9"},
        {"sv:setTouchTotalTimeThreshold(0.5):getTouchTotalTimeThreshold()", "0.5"},
        {"sv:setInertiaScrollEnabled(false):isInertiaScrollEnabled()", "false"},
        {"sv:setContentSize({width = 100, height = 100}):setInnerContainerSize({width = 100, height = 300}) == sv",
         "true"},
        {"sv:getInnerContainerSize().height", "300"},
        {"sv:jumpToBottom():getInnerContainerPosition().y", "0"},
        {"sv:jumpToPercentVertical(37.5):getScrolledPercentVertical()", "37.5"},
        {"sv:jumpToTop():getInnerContainerPosition().y", "-200"},
        {"sv:setInnerContainerPosition({x = 0, y = -50}):getInnerContainerPosition().y", "-50"},
        {"sv:scrollToBottom(1, false):isAutoScrolling()", "true"},
        {"sv:stopAutoScroll():isAutoScrolling()", "false"},
        // the hand-written listener replaced the registrar's entry
        {"(function() sv:addEventListener(function() end) return 'ok' end)()", "ok"},
    });
}

// addChild has forms with one to four arguments, and a nil child has to be turned away in
// whichever form is taken. Because the calls are chained, the rows also show that a refused call
// returns its container.
TEST_F(UiContainerBindings, NilChildrenAreRefusedByEveryContainer)
{
    // The length operator applies to the whole chain, so each # row counts the table that getItems
    // returns at the end. A nil that got through as an item, or a call that raised an error, would
    // give something other than 0.
    check({
        {"lay:addChild(nil) == lay and lay:addChild(nil, 1):addChild(nil, 1, 2):addChild(nil, 1, 'n'):"
         "getChildrenCount()",
         "0"},
        {"sv:addChild(nil):addChild(nil, 1):addChild(nil, 1, 2):addChild(nil, 1, 'n'):getChildrenCount()", "0"},
        {"#lv:addChild(nil):addChild(nil, 1):addChild(nil, 1, 2):addChild(nil, 1, 'n'):getItems()", "0"},
        {"#pv:addChild(nil):addChild(nil, 1, 2):getItems()", "0"},
    });
}

// Two ways of counting meet here. getItem, getIndex, insertCustomItem and removeItem use the
// engine's positions from 0, while getItems returns a Lua table that starts at 1 and holds just
// the items Lua has a class for.
TEST_F(UiContainerBindings, ListViewItemsSelectionAndScrolls)
{
    // After this script the order is b3, b1, b2, since the insert at 0 pushes the two earlier
    // items back.
    run("lv:setContentSize({width = 100, height = 50})\n"
        "lv:pushBackCustomItem(b1):pushBackCustomItem(b2):insertCustomItem(b3, 0)");
    auto* view = take<ui::ListView>("lv");
    // The item goes in from C++, because Lua has no class to create it with. The engine's order
    // becomes b3, this item, b1, b2.
    view->insertCustomItem(UnregisteredItem::create(), 1);
    // The rows follow the list as it shrinks. getItems shows 3 entries while the engine holds 4,
    // so b1 is second in the table but has index 2. removeItem(1) takes out the unregistered item
    // and b1 moves to index 1; removeLastItem then drops b2 and leaves b3 and b1. The nil rows
    // must keep that count of 2. The item model was set to nil, so pushBackDefaultItem on the
    // emptied list adds nothing and the length stays 0.
    check({
        // the unregistered item is left out without a gap
        {"#lv:getItems()", "3"},
        {"rawequal(lv:getItems()[1], b3) and rawequal(lv:getItems()[2], b1) and rawequal(lv:getItems()[3], b2)",
         "true"},
        {"tolua.type(lv:getItems()[3])", "ccui.Text"},
        {"lv:getIndex(b1)", "2"},
        {"lv:getIndex(lay)", "-1"},
        {"lv:getIndex(nil)", "-1"},
        {"rawequal(lv:getItem(0), b3)", "true"},
        {"lv:getItem(-1)", "nil"},
        {"lv:getItem(9)", "nil"},
        {"lv:removeItem(1):getIndex(b1)", "1"},
        {"#lv:removeLastItem():getItems()", "2"},
        // nil items reach no engine code
        {"lv:pushBackCustomItem(nil) == lv and lv:insertCustomItem(nil, 0) == lv and #lv:getItems()", "2"},
        {"lv:setItemModel(nil) == lv", "true"},
        {"lv:setPadding(1, 2, 3, 4):getLeftPadding() .. lv:getTopPadding() .. lv:getRightPadding() .. "
         "lv:getBottomPadding()",
         "1234"},
        {"lv:setItemsMargin(2.5):getItemsMargin()", "2.5"},
        {"lv:setCurSelectedIndex(1):getCurSelectedIndex()", "1"},
        {"lv:setMagneticType(1):getMagneticType()", "1"},
        {"lv:setScrollDuration(0.25):getScrollDuration()", "0.25"},
        {"lv:doLayout() == lv", "true"},
        {"lv:scrollToItem(1, {x = 0, y = 0}, {x = 0, y = 0}) == lv", "true"},
        {"lv:scrollToItem(1, {x = 0, y = 0}, {x = 0, y = 0}, 2) == lv", "true"},
        {"lv:jumpToItem(0, {x = 0, y = 1}, {x = 0, y = 1}) == lv", "true"},
        {"tolua.type(lv:getClosestItemToPosition({x = 0, y = 0}, {x = 0, y = 0}))", "ccui.Text"},
        {"#lv:removeAllItems():getItems()", "0"},
        {"#lv:pushBackDefaultItem():getItems()", "0"},
        {"tolua.type(ccui.ListView:createInstance())", "ccui.ListView"},
    });
}

// Pages are list items, so getItems and getItem count and find them. The rows then cover both
// forms of scrollToPage, the indicator's settings and the removal of pages.
TEST_F(UiContainerBindings, PageViewPagesAndIndicator)
{
    // p2 is inserted at 0 after p1 was added, so the pages stand in the order p2, p1 and index 1
    // is p1.
    run("pv:setContentSize({width = 100, height = 100})\n"
        "p1 = ccui.Layout:create(); p2 = ccui.Layout:create()\n"
        "pv:addPage(p1):insertPage(p2, 0)");
    // The indicator is switched on before the rows that set its colour, opacity, scale and
    // position, so that these work on an enabled one. Its opacities also keep the low 8 bits: 256
    // reads back as 0 and 300 as 44. The removal rows come last because the rows above need both
    // pages: taking out p2 leaves 1, and removeAllPages leaves 0.
    check({
        {"#pv:getItems()", "2"},
        {"rawequal(pv:getItem(0), p2)", "true"},
        {"pv:addPage(nil) == pv and pv:insertPage(nil, 0) == pv and #pv:getItems()", "2"},
        {"pv:setCurrentPageIndex(1):getCurrentPageIndex()", "1"},
        {"pv:scrollToPage(0) == pv and pv:scrollToPage(1, 0.5) == pv", "true"},
        {"pv:scrollToItem(0) == pv", "true"},
        {"pv:getIndicatorEnabled()", "false"},
        {"pv:setIndicatorEnabled(true):getIndicatorEnabled()", "true"},
        {"pv:setIndicatorSelectedIndexOpacity(256):getIndicatorSelectedIndexOpacity()", "0"},
        {"pv:setIndicatorIndexNodesOpacity(300):getIndicatorIndexNodesOpacity()", "44"},
        {"pv:setIndicatorSelectedIndexColor(red):getIndicatorSelectedIndexColor().r", "255"},
        {"pv:setIndicatorSpaceBetweenIndexNodes(7):getIndicatorSpaceBetweenIndexNodes()", "7"},
        {"pv:setIndicatorIndexNodesScale(0.5):getIndicatorIndexNodesScale()", "0.5"},
        {"pv:setIndicatorPositionAsAnchorPoint({x = 0.5}):getIndicatorPositionAsAnchorPoint().y", "0"},
        {"pv:setIndicatorIndexNodesTexture(png) == pv", "true"},
        {"#pv:removePage(p2):getItems()", "1"},
        {"#pv:removeAllPages():getItems()", "0"},
        {"tolua.type(ccui.PageView:createInstance())", "ccui.PageView"},
        {"ccui.PageView:new():getIndicatorEnabled()", "false"},
    });
}

// Several forms of create take the same number of arguments, so the types and their order decide.
// A file or frame name that cannot be found gives nil and raises no error, which a script has to
// check for.
TEST_F(UiContainerBindings, Scale9SpriteTrialOrderAndNeutralRows)
{
    // The original size tells the forms apart: insets followed by a file keep the full width 16,
    // while a file followed by a rectangle cuts out a part 8 wide. With three arguments the second
    // table is the part and the third the insets. The preferred size 40 x 30 leaves the original
    // height at 16. The width 8 read from s9 later depends on the initWithFile row with the 8 x 8
    // rectangle, so that row must stay before it, and it also shows that resetRender keeps the
    // size.
    check({
        // a Rect then a name takes the (insets, file) form; a name then a Rect the (file, rect) form
        {"ccui.Scale9Sprite:create({x = 2, y = 3, width = 4, height = 5}, png):getCapInsets().y", "3"},
        {"ccui.Scale9Sprite:create({x = 2, y = 3, width = 4, height = 5}, png):getOriginalSize().width", "16"},
        {"ccui.Scale9Sprite:create(png, {x = 0, y = 0, width = 8, height = 8}):getOriginalSize().width", "8"},
        {"ccui.Scale9Sprite:create(png, {width = 8, height = 8}, {x = 1, width = 2}):getCapInsets().x", "1"},
        {"tolua.type(ccui.Scale9Sprite:create())", "ccui.Scale9Sprite"},
        {"ccui.Scale9Sprite:create('missing.png')", "nil"},
        {"ccui.Scale9Sprite:createWithSpriteFrameName('nope')", "nil"},
        {"rawequal(s9:getSprite(), s9)", "true"},
        {"s9:setState(1):getState()", "1"},
        {"s9:setInsetLeft(3.5):getInsetLeft()", "3.5"},
        {"s9:setRenderingType(1):getRenderingType()", "1"},
        {"s9:setScale9Enabled(false):isScale9Enabled()", "false"},
        {"s9:setPreferredSize({width = 40, height = 30}):getPreferredSize().width", "40"},
        {"s9:getOriginalSize().height", "16"},
        {"tolua.type(s9:resizableSpriteWithCapInsets({x = 1, y = 1, width = 1, height = 1}))", "ccui.Scale9Sprite"},
        {"s9:initWithFile({x = 1, y = 1, width = 2, height = 2}, png)", "true"},
        {"s9:initWithFile(png, {width = 8, height = 8}, {x = 1, y = 1, width = 2, height = 2})", "true"},
        {"s9:resetRender() == s9", "true"},
        // nil rows: UiNilRowsTest
        {"s9:getOriginalSize().width", "8"},
        // with a sprite the engine runs
        {"s9:updateWithSprite(cc.Sprite:create(png), {width = 16, height = 16}, false, {})", "true"},
        {"(function() local t = ccui.Scale9Sprite:create(); s9:setInsetTop(2); s9:copyTo(t)\n"
         "  return t:getInsetTop() end)()",
         "2"},
    });
}

} // namespace uicontainer_test
