/*
 * Calls the Lua factories for actions, menus and layers with good, odd and missing arguments, and
 * compares results and error texts. SetUp puts three fixed actions into Lua globals; the tests
 * build further globals in a chunk and then evaluate expressions on them, fetch them back as C++
 * objects, or run them on a node and look at its final position. The last two tests follow the
 * life of a call-func action, whose stored Lua function and parameter must go when the action
 * does.
 */
#include "support/ManualBindingsHost.h"

#include "engine/scene2d/nodes/Layer.h"
#include "engine/scene2d/menus/Menu.h"
#include "engine/scene2d/actions/CameraActions.h"
#include "engine/scene2d/actions/CompositeActions.h"
#include "engine/scene2d/actions/IntervalActions.h"
#include "scripting/lua-engine/LuaCallFunc.h"
#include "scripting/lua-engine/ScriptHandlerMgr.h"

#include <gtest/gtest.h>

#include <string>

namespace actionmenuextras_test {

using namespace veved2d;

// One expression and the text it must give. Cases run in order in one state, so a case may rely on
// what an earlier one changed.
struct Case {
    const char* code;
    const char* expected;
};

class ActionMenuExtras : public manualtest::ManualBindingsHost {
protected:
    void SetUp() override
    {
        ManualBindingsHost::SetUp();
        // Durations of 1, 1 and 2 seconds and moves along different axes let a total time or an
        // end position tell which of the actions took part.
        setGlobal("right", MoveBy::create(1.0f, Vec2(10, 0)), "cc.MoveBy");
        setGlobal("up", MoveBy::create(1.0f, Vec2(0, 10)), "cc.MoveBy");
        setGlobal("wait", DelayTime::create(2.0f), "cc.DelayTime");
    }

    template <size_t N>
    void expectCases(const Case (&cases)[N])
    {
        for (const Case& c : cases)
            EXPECT_EQ(c.expected, eval(c.code)) << c.code;
    }

    // Gives -1 when the lookup yields no object. No expected duration is negative, so the test
    // then fails without following a null pointer.
    template <class T>
    float durationOf(const char* global)
    {
        T* action = this->global<T>(global);
        return action ? action->getDuration() : -1.0f;
    }

    // Runs the Lua global action on a fresh running node for quarters of a
    // second (one frame each), and returns where the node ends up.
    Vec2 runFor(const char* action, int quarters)
    {
        Node* node = runningNode("mover");
        // A function that returns a value cannot use ASSERT, so a failed chunk is recorded and the
        // node's position is returned all the same.
        EXPECT_EQ(0, run(std::string("mover:runAction(") + action + ")"));
        // The zero-length frame lets the action start before time counts; the quarters after it
        // then add up to the action's own time.
        frame(0.0f);
        for (int i = 0; i < quarters; ++i)
            frame(0.25f);
        return node->getPosition();
    }

    static void expectAt(const Vec2& expected, const Vec2& at)
    {
        EXPECT_NEAR(expected.x, at.x, 1e-3f);
        EXPECT_NEAR(expected.y, at.y, 1e-3f);
    }
};

TEST_F(ActionMenuExtras, SequenceAndSpawnFromArgumentsOrTable)
{
    // The spawn line has a nil in the middle, which must not end the argument list.
    ASSERT_EQ(0, run("node = cc.Node:create()\n"
                     "byArgs = cc.Sequence:create(right, up, wait)\n"
                     "byTable = cc.Sequence:create({right, up, wait})\n"
                     "skipping = cc.Sequence:create(right, 5, node, 'x', up)\n"
                     "spawn = cc.Spawn:create(right, nil, wait)\n"
                     "spawnTable = cc.Spawn:create({right, wait})"));
    EXPECT_EQ("cc.Sequence", eval("tolua.type(byArgs)"));
    EXPECT_EQ("cc.Spawn", eval("tolua.type(spawn)"));
    // Sequences add durations: 1 + 1 + 2 = 4, and skipping keeps right and up for 1 + 1 = 2.
    // Spawns take the longest, so wait with 2 beats right with 1; a result of 1 would mean that
    // the value after the nil was lost.
    EXPECT_FLOAT_EQ(4.0f, durationOf<Sequence>("byArgs"));
    EXPECT_FLOAT_EQ(4.0f, durationOf<Sequence>("byTable"));
    EXPECT_FLOAT_EQ(2.0f, durationOf<Sequence>("skipping")) << "the number, node and string are skipped";
    EXPECT_FLOAT_EQ(2.0f, durationOf<Spawn>("spawn"));
    EXPECT_FLOAT_EQ(2.0f, durationOf<Spawn>("spawnTable"));

    // the two forms move alike
    const Vec2 args = runFor("byArgs", 16);
    // Sixteen quarters are the full 4 seconds: right adds 10 to x, up adds 10 to y, and wait moves
    // nothing.
    expectAt(Vec2(10, 10), args);
    expectAt(args, runFor("byTable", 16));

    // A table without a usable action gives nil, while no argument at all is an error. pcall
    // returns false and the message, and select(2, ...) keeps the message.
    const Case cases[] = {
        {"cc.Sequence:create({})", "nil"},
        {"cc.Spawn:create({})", "nil"},
        {"cc.Sequence:create({node, 'x'})", "nil"},
        {"select(2, pcall(cc.Sequence.create, cc.Sequence))",
         "cc.Sequence:create has wrong number of arguments: 0, was expecting 1\n"},
        {"select(2, pcall(cc.Spawn.create, cc.Spawn))", "cc.Spawn:create has wrong number of arguments: 0, was expecting 1\n"},
    };
    expectCases(cases);
}

TEST_F(ActionMenuExtras, SplinesAndBeziersFromPointTables)
{
    // catHalf repeats catTo because its run stops half-way, which leaves catTo fresh for the full
    // run.
    ASSERT_EQ(0, run("pts = {{x = 0, y = 0}, {x = 40, y = 0}, {x = 40, y = 40}}\n"
                     "catTo = cc.CatmullRomTo:create(1, pts)\n"
                     "catHalf = cc.CatmullRomTo:create(1, pts)\n"
                     "catBy = cc.CatmullRomBy:create(1, pts)\n"
                     "cardBy = cc.CardinalSplineBy:create(1, pts, 0.5)\n"
                     "bezTo = cc.BezierTo:create(1, {{x = 0, y = 50}, {x = 50, y = 50}, {x = 60, y = 0}, {x = 99, y = 99}})\n"
                     "bezBy = cc.BezierBy:create(1, {{x = 0, y = 50}, {x = 50, y = 50}, {x = 60, y = 0}})"));
    EXPECT_EQ("cc.CatmullRomTo", eval("tolua.type(catTo)"));
    EXPECT_EQ("cc.CardinalSplineBy", eval("tolua.type(cardBy)"));
    EXPECT_EQ("cc.BezierTo", eval("tolua.type(bezTo)"));
    // through the middle point half-way, at the last one at the end
    expectAt(Vec2(40, 0), runFor("catHalf", 2));
    // Four quarters fill the 1 second. The node starts at the origin, so relative and absolute
    // splines end at the same place; the 0.5 given to cardBy does not move its end.
    expectAt(Vec2(40, 40), runFor("catTo", 4));
    expectAt(Vec2(40, 40), runFor("catBy", 4));
    expectAt(Vec2(40, 40), runFor("cardBy", 4));
    // the fourth point is ignored
    expectAt(Vec2(60, 0), runFor("bezTo", 4));
    expectAt(Vec2(60, 0), runFor("bezBy", 4));

    // select('#', ...) counts returned values and so tells returning nothing from returning nil:
    // nothing gives 0, a nil would give 1.
    const Case cases[] = {
        // fewer than three Bezier points: nothing, and no error
        {"select('#', cc.BezierBy:create(1, {{x = 1, y = 1}, {x = 2, y = 2}}))", "0"},
        {"select('#', cc.BezierTo:create(1, {}))", "0"},
        // conversions that fail give nothing either
        {"select('#', cc.CatmullRomTo:create(1, {{x = 1}, 5}))", "0"},
        {"select('#', cc.CatmullRomTo:create({}, pts))", "0"},
        {"select('#', cc.CardinalSplineBy:create(1, pts, {}))", "0"},
        // an empty point list is an error that says so
        {"select(2, pcall(cc.CatmullRomTo.create, cc.CatmullRomTo, 1, {}))",
         "cc.CatmullRomTo:create: the point list is empty"},
        {"select(2, pcall(cc.CatmullRomBy.create, cc.CatmullRomBy, 0.05, {}))",
         "cc.CatmullRomBy:create: the point list is empty"},
        {"select(2, pcall(cc.CardinalSplineBy.create, cc.CardinalSplineBy, 1, {}, 0.5))",
         "cc.CardinalSplineBy:create: the point list is empty"},
        {"select(2, pcall(cc.CatmullRomBy.create, cc.CatmullRomBy, 1))",
         "cc.CatmullRomBy:create has wrong number of arguments: 1, was expecting 2\n"},
        {"select(2, pcall(cc.CardinalSplineBy.create, cc.CardinalSplineBy, 1, pts))",
         "cc.CardinalSplineBy:create has wrong number of arguments: 2, was expecting 3\n"},
        {"select(2, pcall(cc.BezierTo.create, cc.BezierTo, 1, pts, 3))",
         "cc.BezierTo:create has wrong number of arguments: 3, was expecting 2\n"},
    };
    expectCases(cases);
}

TEST_F(ActionMenuExtras, CameraAndGridReverse)
{
    // Pushed under cc.ActionCamera, so Lua sees the base class and not the orbit class.
    setGlobal("orbit", OrbitCamera::create(1.0f, 1, 0, 0, 90, 0, 0), "cc.ActionCamera");
    // reverse is called with a dot, so the receiver can be swapped for nil or for an action of
    // another class. The blank before the newline in the count message is part of the expected
    // text.
    const Case cases[] = {
        {"tolua.type(cc.ActionCamera.reverse(orbit))", "cc.ActionCamera"},
        {"cc.ActionCamera.reverse(orbit) ~= orbit", "true"},
        {"select(2, pcall(cc.ActionCamera.reverse, orbit, 1))",
         "cc.ActionCamera:reverse has wrong number of arguments: 1, was expecting 0 \n"},
        {"select(2, pcall(cc.ActionCamera.reverse, nil))", "invalid 'self' in function 'reverse'"},
        {"select(2, pcall(cc.GridAction.reverse, right))", "invalid 'self' in function 'reverse'"},
    };
    expectCases(cases);
}

TEST_F(ActionMenuExtras, MenusFromItemsRowsAndColumns)
{
    for (const char* name : {"n1", "n2", "n3"}) {
        Node* label = Node::create();
        label->setContentSize(Size(20, 10));
        setGlobal(name, label, "cc.Node");
    }
    // The 5 and the plain node stand among the items to be skipped. where joins the three
    // positions into one text, so a single case can check them all.
    ASSERT_EQ(0, run("items = {cc.MenuItemLabel:create(n1), cc.MenuItemLabel:create(n2), cc.MenuItemLabel:create(n3)}\n"
                     "empty = cc.Menu:create()\n"
                     "menu = cc.Menu:create(items[1], 5, items[2], cc.Node:create(), items[3])\n"
                     "function where()\n"
                     "  local t = {}\n"
                     "  for i, it in ipairs(items) do t[i] = it:getPositionX() .. ' ' .. it:getPositionY() end\n"
                     "  return table.concat(t, ', ')\n"
                     "end"));
    // Each where case depends on the align calls before it. Columns 2, 1 put the rows 7 - (-8) =
    // 15 apart, the item height 10 plus 5; rows 1, 2 put the columns 10 - (-15) = 25 apart, the
    // width 20 plus 5. Rows 2, 2 ask for 4 items where 3 exist. cc.Menu.create without a receiver
    // reports -1, since one argument is taken off for it.
    const Case cases[] = {
        {"tolua.type(empty)", "cc.Menu"},
        {"empty:getChildrenCount()", "0"},
        {"menu:getChildrenCount()", "3"},
        {"select('#', menu:alignItemsInColumns(2, 1))", "0"},
        // two in the first row, one in the second (the menu has no size here)
        {"where()", "0 7, 0 7, 0 -8"},
        {"select('#', menu:alignItemsInRows(1, 2))", "0"},
        // one in the first column, two in the second
        {"where()", "-15 10, 10 25, 10 5"},
        // counts that do not cover the items move nothing
        {"select('#', menu:alignItemsInRows(2, 2))", "0"},
        {"where()", "-15 10, 10 25, 10 5"},
        {"select(2, pcall(cc.Menu.create))", "create wrong number of arguments: -1, was expecting 0\n"},
        {"select(2, pcall(menu.alignItemsInRows, menu))",
         "'alignItemsInRows' has wrong number of arguments in tolua_veved2er_Menu_alignItemsInRows: 0, was "
         "expecting 1\n"},
        {"select(2, pcall(menu.alignItemsInColumns, menu))",
         "'alignItemsInColumns' has wrong number of arguments in tolua_veved2er_Menu_alignItemsInColumns: 0, was "
         "expecting 1\n"},
        {"select(2, pcall(cc.Menu.alignItemsInRows, nil, 1))", "invalid 'self' in function 'alignItemsInRows'"},
    };
    expectCases(cases);
}

TEST_F(ActionMenuExtras, MenuItemFactories)
{
    ASSERT_EQ(0, run("a = cc.MenuItemImage:create() b = cc.MenuItemImage:create()\n"
                     "n1 = cc.Node:create() n2 = cc.Node:create() n3 = cc.Node:create()\n"
                     "toggle = cc.MenuItemToggle:create(a, 'x', b)\n"
                     "sprite2 = cc.MenuItemSprite:create(n1, n2)\n"
                     "sprite3 = cc.MenuItemSprite:create(n1, n2, n3)\n"
                     "label = cc.MenuItemLabel:create(cc.Node:create())"));
    // Two arguments leave the disabled image nil, three set it. The string given to the toggle is
    // dropped, so b has index 1. setSelectedIndex returns the toggle and runs before the second
    // half of its case reads the selected item.
    const Case cases[] = {
        {"tolua.type(toggle)", "cc.MenuItemToggle"},
        {"toggle:getSelectedIndex()", "0"},
        {"toggle:getSelectedItem() == a", "true"},
        {"toggle:setSelectedIndex(1) == toggle and toggle:getSelectedItem() == b", "true"},
        {"sprite2:getNormalImage() == n1 and sprite2:getSelectedImage() == n2", "true"},
        {"sprite2:getDisabledImage()", "nil"},
        {"sprite3:getDisabledImage() == n3", "true"},
        {"tolua.type(label:getLabel())", "cc.Node"},
        {"tolua.type(cc.MenuItemImage:create())", "cc.MenuItemImage"},
        // a value that is no node reads as none
        {"cc.MenuItemLabel:create(io.stdout):getLabel()", "nil"},
        {"cc.MenuItemSprite:create(toggle, {}):getSelectedImage()", "nil"},
        {"select(2, pcall(cc.MenuItemImage.create, cc.MenuItemImage, 'a.png'))",
         "cc.MenuItemImage:create has wrong number of arguments: 1, was expecting 0\n"},
        {"select(2, pcall(cc.MenuItemImage.create, cc.MenuItemImage, 'a', 'b', 'c', 'd'))",
         "cc.MenuItemImage:create has wrong number of arguments: 4, was expecting 0\n"},
        {"select(2, pcall(cc.MenuItemSprite.create, cc.MenuItemSprite, n1))",
         "cc.MenuItemSprite:create has wrong number of arguments: 1, was expecting 3\n"},
        {"select(2, pcall(cc.MenuItemToggle.create, cc.MenuItemToggle))",
         "cc.MenuItemToggle:create has wrong number of arguments: 0, was expecting 1\n"},
        {"select(2, pcall(cc.MenuItemLabel.create, cc.MenuItemLabel))",
         "cc.MenuItemLabel:create has wrong number of arguments: 0, was expecting 1\n"},
        {"select(2, pcall(cc.MenuItemFont.create, cc.MenuItemFont, 'a', 'b'))",
         "cc.MenuItemFont:create has wrong number of arguments: 2, was expecting 1\n"},
    };
    expectCases(cases);
}

TEST_F(ActionMenuExtras, LayerMultiplexFromLayers)
{
    ASSERT_EQ(0, run("l1 = cc.Layer:create() l2 = cc.Layer:create()\n"
                     "mux = cc.LayerMultiplex:create(l1, {}, cc.Node:create(), l2)"));
    EXPECT_EQ("cc.LayerMultiplex", eval("tolua.type(mux)"));
    // the table and the plain node are skipped: two layers, the first shown
    EXPECT_EQ("true", eval("mux:getChildrenCount() == 1 and l1:getParent() == mux"));
    // The index counts accepted layers alone, so 1 means l2 although it was the fourth argument.
    EXPECT_EQ("true", eval("mux:switchTo(1) == mux and l2:getParent() == mux"));
    // A table is skipped, but a userdata that is no engine object, such as io.stdout, raises an
    // error.
    EXPECT_EQ("error in tolua_veved2er_LayerMultiplex_create \n",
              eval("select(2, pcall(cc.LayerMultiplex.create, cc.LayerMultiplex, l1, io.stdout))"));
    EXPECT_EQ("cc.LayerMultiplex:create has wrong number of arguments: 0, was expecting 1\n",
              eval("select(2, pcall(cc.LayerMultiplex.create, cc.LayerMultiplex))"));
}

TEST_F(ActionMenuExtras, CallFuncClonesKeepTheirOwnHandler)
{
    const int before = storedFunctions();
    ASSERT_EQ(0, run("runs = 0\n"
                     "original = cc.CallFunc:create(function(target, p) runs = runs + 1 last = p end, {9})"));
    auto* original = global<LuaCallFunc>("original");
    ScriptHandlerMgr* handlers = ScriptHandlerMgr::getInstance();
    const int handler = handlers->getScriptHandler(original, ScriptHandlerMgr::HandlerType::CALL_FUNC);
    // 0 stands for no handler, so the check for 0 after the original is gone proves something only
    // if there was one here.
    ASSERT_NE(0, handler);

    LuaCallFunc* clone = original->clone();
    ASSERT_NE(nullptr, clone);
    // Keeps the clone alive when the pool is cleared further down; the release near the end
    // matches this call.
    clone->retain();
    const int cloneHandler = handlers->getScriptHandler(clone, ScriptHandlerMgr::HandlerType::CALL_FUNC);
    EXPECT_NE(0, cloneHandler);
    EXPECT_NE(handler, cloneHandler);
    // The original and the clone each store one function, so removing the handler of one leaves
    // the other's in place.
    EXPECT_EQ(before + 2, storedFunctions());

    // the original goes; the clone still runs the function, and the
    // parameter (shared with the original) reaches only the first run
    original->execute();
    EXPECT_EQ("9", eval("last and last[1]"));
    ASSERT_EQ(0, run("original = nil collectgarbage()"));
    // Once Lua has let go, the autorelease pool holds the last reference to the original, and
    // clearing it destroys the action. From here its pointer serves only as a lookup key and must
    // not be dereferenced.
    veved2d::AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
    EXPECT_EQ(0, handlers->getScriptHandler(original, ScriptHandlerMgr::HandlerType::CALL_FUNC));
    clone->execute();
    EXPECT_EQ("2", eval("runs"));
    // last held the table after the first run, so nil shows that the second run did overwrite it.
    EXPECT_EQ("nil", eval("last"));

    // a clone never pushed to Lua takes its handler with it
    clone->release();
    EXPECT_EQ(0, handlers->getScriptHandler(clone, ScriptHandlerMgr::HandlerType::CALL_FUNC));
    EXPECT_EQ(before, storedFunctions());

    // no handler under the call-func type: no clone
    auto* bare = new LuaCallFunc();
    EXPECT_EQ(nullptr, bare->clone());
    // Made with new and not put in the pool, so this release frees it.
    bare->release();
}

// An action that never ran frees its parameter and its handler with it.
TEST_F(ActionMenuExtras, CallFuncLeavesNothingBehind)
{
    const int before = storedFunctions();
    // The weak table refers to the parameter without keeping it alive, and the local p ends with
    // its block, so the action is left as the only holder.
    ASSERT_EQ(0, run("weak = setmetatable({}, {__mode = 'v'})\n"
                     "do local p = {1} weak[1] = p never = cc.CallFunc:create(function() end, p) end"));
    auto* never = global<LuaCallFunc>("never");
    ASSERT_NE(nullptr, never);
    EXPECT_EQ(before + 1, storedFunctions());
    ASSERT_EQ(0, run("never = nil collectgarbage()"));
    // No frame has run since the action was made, so the pool still holds it although Lua has let
    // go.
    EXPECT_EQ("table", eval("type(weak[1])")) << "held while the action lives";
    veved2d::AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
    // Destroying the action only drops its reference; the table goes with the next collection, and
    // the weak entry with it.
    ASSERT_EQ(0, run("collectgarbage()"));
    EXPECT_EQ("nil", eval("weak[1]"));
    EXPECT_EQ(before, storedFunctions());
}

} // namespace actionmenuextras_test
