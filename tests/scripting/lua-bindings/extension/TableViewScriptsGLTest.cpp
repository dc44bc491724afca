/*
 * Tests table and scroll views whose data source and delegate are Lua functions. The scripts
 * register handlers by number: 6 gives a cell's size, 7 the cell, 8 the row count, while 0, 2 and
 * 5 hear of scrolling, touches and recycled cells. table() sets up a working table from these, and
 * the tests then replace single handlers, drag, tap or reload, and compare what Lua recorded with
 * the state of the C++ object. A changed handler shows in the cells only after reloadData(), so
 * most steps end with one.
 */
#include "engine/base/AutoreleasePool.h"
#include "engine/base/deprecated/__Dictionary.h"
#include "engine/extensions/GUI/TableView.h"
#include "scripting/lua-engine/ScriptHandlerMgr.h"

#include "scripting/lua-bindings/extension/ExtensionFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

namespace tableviewscripts_test {

using namespace veved2d;
using extension::TableView;
using extension::TableViewCell;

// The Lua globals `rows`, `made`, `touched` and `tv` are shared between table() and the tests:
// changing `rows` and reloading resizes the table, `made` counts cells newly created rather than
// reused, and `touched` holds the index of the last touched cell.
class TableViewScripts : public extensiontest::ExtensionFixture {
protected:
    // A 100 x 100 table in the scene with the Lua delegate and data source:
    // rows 100 x 30, label cells reused through dequeueCell, `rows` rows.
    TableView* table(int rows)
    {
        // The count handler reads `rows` at each call, so it is set before the first reload. A
        // cell gets its label only when it is made; a reused one just has the text replaced, found
        // again by tag 1.
        run("rows = " + std::to_string(rows) + R"lua(
            made, touched = 0, nil
            tv = cc.TableView:create({width = 100, height = 100})
            tv:setDelegate()
            tv:registerScriptHandler(function(view, i) return 100, 30 end, 6)
            tv:registerScriptHandler(function(view, i)
                local cell = view:dequeueCell()
                if not cell then
                    cell = cc.TableViewCell:new()
                    made = made + 1
                    local label = cc.Label:createWithSystemFont("", "", 12)
                    label:setTag(1)
                    cell:addChild(label)
                end
                cell:getChildByTag(1):setString("row " .. i)
                return cell
            end, 7)
            tv:registerScriptHandler(function(view) return rows end, 8)
            tv:registerScriptHandler(record("scroll"), 0)
            tv:registerScriptHandler(function(view, cell) touched = cell:getIdx() end, 2)
            tv:registerScriptHandler(record("recycle"), 5)
            tv:reloadData()
            scene:addChild(tv))lua");
        frame();
        // A plain pointer to the object behind the global; the scene keeps the table alive, so
        // callers must not release it.
        return peek<TableView>("tv");
    }

    // Moves in eight equal steps rather than one jump: from 10 to 90 the touch passes 20, 30 and
    // so on up to 90, then ends at the same point.
    void drag(float x, float fromY, float toY)
    {
        touch(Phase::Begin, Vec2(x, fromY));
        const int steps = 8;
        for (int i = 1; i <= steps; ++i)
            touch(Phase::Move, Vec2(x, fromY + (toY - fromY) * i / steps));
        touch(Phase::End, Vec2(x, toY));
        frame();
    }

    static bool contains(const std::string& text, const std::string& part)
    {
        return text.find(part) != std::string::npos;
    }
};

TEST_F(TableViewScripts, LuaDataSourceDelegateAndReuse)
{
    TableView* tv = table(20);
    ASSERT_NE(nullptr, tv);
    const int shown = static_cast<int>(tv->getCellsUsed().size());
    // 100 / 30 is 3.33, so four rows are needed to fill the view, and five when it cuts a row at
    // both ends.
    EXPECT_GE(shown, 4);
    EXPECT_LE(shown, 5);
    // Nothing has been recycled yet, so each cell in use was newly made.
    EXPECT_EQ(std::to_string(shown), eval("made"));
    ASSERT_FALSE(tv->getIndices().empty());
    // The lowest index in use, taken from the table because which rows show first depends on its
    // fill order. Cell indices count from 0 on both sides, so no shift is needed.
    const std::string first = std::to_string(*tv->getIndices().begin());
    EXPECT_EQ("row " + first, eval("tv:cellAtIndex(" + first + "):getChildByTag(1):getString()"));
    // 20 rows of 30 give 600, whether or not a row has a cell.
    EXPECT_EQ("600", eval("tv:getContainer():getContentSize().height"));
    // Reading the log also empties it, so what is read next comes from the drags alone.
    calls();

    // drags scroll it; the scroll handler gets the view, recycled cells come back
    drag(50, 10, 90);
    drag(50, 10, 90);
    const std::string seen = calls();
    EXPECT_TRUE(contains(seen, "scroll(cc.TableView)")) << seen;
    EXPECT_TRUE(contains(seen, "recycle(cc.TableView, cc.TableViewCell)")) << seen;

    // end to end: only a few cells are ever made
    run("tv:setContentOffset(tv:maxContainerOffset()) tv:setContentOffset(tv:minContainerOffset())");
    // Reuse keeps the total near the number shown; a cell made for each row passed would bring it
    // towards 20.
    EXPECT_LE(std::stoi(eval("made")), shown + 2);
    // At either end of 600 only about 100 is in view, so row 10 in the middle has no cell.
    EXPECT_EQ("nil", eval("tv:cellAtIndex(10)"));

    // a tap reaches the touched handler with its cell
    for (int i = 0; i < 30; ++i)
        frame();
    // The frames before this give the table time to come to rest, so the tap is not taken as part
    // of a scroll.
    tap(Vec2(50, 15));
    EXPECT_NE("nil", eval("touched"));
    const int idx = std::stoi(eval("touched"));
    EXPECT_EQ(eval("tv:cellAtIndex(" + std::to_string(idx) + "):getIdx()"), std::to_string(idx));

    // reloadData asks again
    run("rows = 2 tv:reloadData()");
    // Two rows of 30 fit into 100, so both have a cell.
    EXPECT_EQ(2u, tv->getCellsUsed().size());
}

TEST_F(TableViewScripts, ARecycleHandlerThatReloadsLeavesEveryRowOnce)
{
    TableView* tv = table(20);
    ASSERT_NE(nullptr, tv);
    // Rows 5 high bring every row into view in the nested reload.
    run(R"lua(
        tv:registerScriptHandler(function(view, i) return 100, 5 end, 6)
        reloading = true
        tv:registerScriptHandler(function(view, cell)
            if reloading then
                reloading = false
                view:reloadData()
            end
        end, 5)
        tv:reloadData())lua");
    // The flag is cleared before the nested reload, so the handler reloads once and does not
    // recurse. Reading "false" proves that the outer reload did recycle a cell and reach it.
    EXPECT_EQ("false", eval("reloading"));
    std::set<ssize_t> rows;
    // insert() reports false for an index already in the set, which catches a row filled by both
    // the outer and the nested reload.
    for (TableViewCell* cell : tv->getCellsUsed())
        EXPECT_TRUE(rows.insert(cell->getIdx()).second) << "row " << cell->getIdx() << " twice";
    // 20 rows of 5 are exactly the 100 of the view, so none may be missing.
    EXPECT_EQ(rows.size(), 20u);
    // The index set is kept beside the list of cells, and after the nested reload the two must
    // still agree.
    EXPECT_EQ(std::set<ssize_t>(tv->getIndices().begin(), tv->getIndices().end()), rows);
    frame();
}

TEST_F(TableViewScripts, HandlerResultsAsTheDataSourceReadsThem)
{
    TableView* tv = table(3);
    ASSERT_NE(nullptr, tv);
    // Asking the data source directly shows how a Lua result is converted, before the table's
    // layout works on it.
    extension::TableViewDataSource* source = tv->getDataSource();
    ASSERT_NE(nullptr, source);
    // Missing or unusable results become 0, each dimension on its own: 'x', 7 gives 0 and 7. The
    // same goes for infinity, NaN and 3e39, which is beyond the largest float of about 3.4e38. A
    // numeric string such as '12' counts as its number, and an error in the handler gives 0 for
    // both.
    const struct {
        const char* size;
        float width, height;
    } sizes[] = {
        {"return 100", 100, 0},    {"return", 0, 0},        {"return 1/0, 5", 0, 5},
        {"return 'x', 7", 0, 7},   {"return 3e39, 1", 0, 1}, {"return 0/0, '12'", 0, 12},
        {"error('no size')", 0, 0},
    };
    for (const auto& c : sizes) {
        run(std::string("tv:registerScriptHandler(function() ") + c.size + " end, 6)");
        const Size s = source->cellSizeForIndex(tv, 0);
        EXPECT_EQ(c.width, s.width) << c.size;
        EXPECT_EQ(c.height, s.height) << c.size;
    }
    // The last case left a handler that raises an error, so a proper size is put back before
    // counts are tried.
    run("tv:registerScriptHandler(function() return 100, 30 end, 6)");

    // Fractions are cut off, so 2.9 gives 2, and a negative count is passed on as it is. 3e9 does
    // not fit 32 bits and must arrive whole, while 1e300, NaN and the infinities, which no integer
    // type can hold, become 0.
    const struct {
        const char* count;
        ssize_t cells;
    } counts[] = {
        {"return 2.9", 2}, {"return -5", -5}, {"return 0/0", 0},   {"return 'word'", 0},
        {"return '7'", 7}, {"return 1e300", 0}, {"return", 0},      {"return -1/0", 0},
        {"return 3e9", 3000000000},
    };
    for (const auto& c : counts) {
        run(std::string("tv:registerScriptHandler(function() ") + c.count + " end, 8) tv:reloadData()");
        EXPECT_EQ(c.cells, source->cellCount(tv)) << c.count;
        // Seven rows of 30 are 210 high, of which four fill the view, and two rows fit whole; one
        // more is allowed for a cut row. For each other count, -5 and 3e9 included, at most one
        // cell may be in use.
        const size_t shown = c.cells == 2 ? 2 : (c.cells == 7 ? 4 : 0);
        EXPECT_LE(tv->getCellsUsed().size(), shown + 1) << c.count;
        frame();
    }
    // With three rows the table has a reason to ask for cells, so an empty result below comes from
    // the cell handler.
    run("tv:registerScriptHandler(function() return 3 end, 8)");

    // cells: a foreign userdata or another class counts as none
    for (const char* cell : {"return io.stdout", "return cc.Node:create()", "return 'cell'", "return nil"}) {
        // Each reload asks for cells and gets none it can use, so the table must stay empty and
        // still survive a frame.
        run(std::string("tv:registerScriptHandler(function() ") + cell + " end, 7) tv:reloadData()");
        EXPECT_EQ(nullptr, source->cellForIndex(tv, 0)) << cell;
        EXPECT_EQ(0u, tv->getCellsUsed().size()) << cell;
        frame();
    }
    // A missing handler acts like one that returns nothing: no cell here, and a count of 0 below.
    run("tv:unregisterScriptHandler(7) tv:reloadData()");
    EXPECT_EQ(nullptr, source->cellForIndex(tv, 0));
    run("tv:unregisterScriptHandler(8) tv:reloadData()");
    EXPECT_EQ(0, source->cellCount(tv));
}

TEST_F(TableViewScripts, ReplacedUserObjectLeavesTheLuaDelegatesWorking)
{
    TableView* tv = table(10);
    ASSERT_NE(nullptr, tv);
    // The Lua delegates sit in a dictionary that is the table's user object, so this replaces
    // their holder. Collecting and clearing the pool make sure that no leftover reference keeps it
    // alive.
    run("tv:setUserObject(cc.Node:create()) collectgarbage()");
    AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
    frame();
    run("tv:reloadData()");
    // At least the four rows that fill the view must come back, which shows that the data source
    // still answers.
    EXPECT_GE(tv->getCellsUsed().size(), 4u);
    calls();
    drag(50, 10, 90);
    EXPECT_TRUE(contains(calls(), "scroll(cc.TableView)"));

    // setDelegate over a user object that is no dictionary makes one
    run("tv:setDelegate() tv:setDataSource()");
    // The node set above is no dictionary, so the two calls had to put a new one in its place.
    EXPECT_NE(nullptr, dynamic_cast<__Dictionary*>(tv->getUserObject()));
    run("tv:reloadData()");
    EXPECT_GE(tv->getCellsUsed().size(), 4u);
    // and beside the one there
    auto* dict = dynamic_cast<__Dictionary*>(tv->getUserObject());
    ASSERT_NE(nullptr, dict);
    // Kept only to compare addresses: the second setDelegate() must reuse the dictionary and leave
    // the data source entry alone.
    Ref* source = dict->objectForKey("TableViewDataSource");
    run("tv:setDelegate()");
    EXPECT_EQ(dict, tv->getUserObject());
    EXPECT_EQ(source, dict->objectForKey("TableViewDataSource"));
    EXPECT_NE(nullptr, dict->objectForKey("TableViewDelegate"));
}

TEST_F(TableViewScripts, ScrollViewDelegateSendsTheEmptyName)
{
    // Each call adds one entry with the argument count and the type and text of the first
    // argument; the inner parentheses cut `...` down to that one value. Two offset changes
    // therefore give two entries.
    run(R"lua(
        got = {}
        sv = cc.ScrollView:create({width = 100, height = 100})
        sv:setDelegate()
        sv:registerScriptHandler(function(...)
            got[#got + 1] = select('#', ...) .. ':' .. type((...)) .. ':' .. tostring((...))
        end, 0)
        sv:registerScriptHandler(record("zoom"), 1)
        sv:setContentOffset({x = 0, y = -10})
        sv:setContentOffset({x = 0, y = -20}))lua");
    EXPECT_EQ("1:string: 1:string:", eval("table.concat(got, ' ')"));
    run("sv:unregisterScriptHandler(0) sv:setContentOffset({x = 0, y = -30})");
    // Still the two entries from before, so the third offset change found no handler.
    EXPECT_EQ("2", eval("#got"));
    // a table view never forwards zoom; kind argument 9 is stored as 30
    TableView* tv = table(3);
    run("tv:registerScriptHandler(record('zoom'), 1) tv:setZoomScale(2) tv:registerScriptHandler(f, 9)");
    // Other calls may be in the log, such as scrolling caused by the zoom, so only the word "zoom"
    // is looked for.
    EXPECT_EQ("", calls().find("zoom") == std::string::npos ? "" : "zoom");
    // The lookup goes by object and handler type, and a result other than 0 means that a handler
    // is stored under 30.
    EXPECT_NE(0, ScriptHandlerMgr::getInstance()->getScriptHandler(
                     tv, static_cast<ScriptHandlerMgr::HandlerType>(30)));
}

TEST_F(TableViewScripts, NewObjectsBeforeAnyInit)
{
    // new() alone gives objects without a size, container or data source set by the script.
    run(R"lua(
        v, c, s = cc.TableView:new(), cc.TableViewCell:new(), cc.ScrollView:new())lua");
    // The pcall rows pass the object as `self` and expect "true", meaning that the call raised no
    // Lua error; the others read the values of an untouched object, such as -1 for a cell without
    // a row.
    check({
        {"c:getIdx()", "-1"},
        {"pcall(v.reloadData, v)", "true"},
        {"v:cellAtIndex(0)", "nil"},
        {"v:dequeueCell()", "nil"},
        {"pcall(v.setContentOffset, v, {x = 1, y = 1})", "true"},
        {"pcall(s.setContentOffset, s, {x = 1, y = 1})", "true"},
        {"pcall(s.getContentOffset, s)", "true"},
    });
}

} // namespace tableviewscripts_test
