/*
 * Drives a TableView through its data source and delegate and checks which rows it shows, which
 * cells it recycles and what it reports. Rows answers the table's questions from plain vectors
 * that a test may change between or during calls, and Recorder logs what the delegate hears. After
 * a change most tests run another layout pass by setting the content offset, then let usedRows
 * compare cells, labels and indices. The later tests call back into the table from its own
 * callbacks, by reloading, shrinking or removing it, so there the order of calls and who holds the
 * last reference matter.
 */
#include "GuiTestSupport.h"

#include "engine/extensions/GUI/TableView.h"
#include "support/LogCapture.h"

#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace tableview_test {

using veved2d::Size;
using veved2d::Vec2;
using veved2d::extension::ScrollView;
using veved2d::extension::TableView;
using veved2d::extension::TableViewCell;
using veved2d::extension::TableViewDataSource;
using veved2d::extension::TableViewDelegate;
using Fill = TableView::VerticalFillOrder;

// Rows named by their labels; cells reused through dequeueCell unless
// told otherwise.
class Rows : public TableViewDataSource {
public:
    // Without rowHeights every row is 10 high, so labels can grow and shrink freely. With them,
    // heights must hold an entry for each row the table may ask about, and a test that resizes
    // labels resizes heights too.
    explicit Rows(int count, std::vector<float> rowHeights = {})
        : heights(std::move(rowHeights))
    {
        for (int i = 0; i < count; ++i)
            labels.push_back("r" + std::to_string(i));
    }
    Size cellSizeForIndex(TableView*, ssize_t idx) override
    {
        return Size(100, heights.empty() ? 10.0f : heights[static_cast<size_t>(idx)]);
    }
    TableViewCell* cellForIndex(TableView* table, ssize_t idx) override
    {
        // Counted before the null check, so a request answered with null counts as well.
        ++asked;
        if (nullRows.count(idx))
            return nullptr;
        TableViewCell* cell = reuse ? table->dequeueCell() : nullptr;
        if (!cell)
            cell = TableViewCell::create();
        // The label is read before onAsk runs, because the handler may shrink labels and leave idx
        // past the end.
        cell->setName(labels[static_cast<size_t>(idx)]);
        made.push_back(cell);
        // std::exchange empties onAsk before the handler is called. A handler that reloads the
        // table comes back into cellForIndex, and would otherwise start itself again without end.
        if (onAsk)
            std::exchange(onAsk, nullptr)(table, idx);
        return cell;
    }
    // forced reports a count that has nothing to do with labels, such as -5 or 2^30, without
    // building that many rows.
    ssize_t cellCount(TableView*) override { return forced ? forcedCount : static_cast<ssize_t>(labels.size()); }

    std::vector<std::string> labels;
    std::vector<float> heights;
    std::set<ssize_t> nullRows;
    // Cells in the order they were handed out, a reused one once per use. The pointers are not
    // retained, so they are good only while something else keeps the cell alive.
    std::vector<TableViewCell*> made;
    bool reuse = true;
    bool forced = false;
    ssize_t forcedCount = 0;
    int asked = 0;
    // Runs once, inside the next cellForIndex.
    std::function<void(TableView*, ssize_t)> onAsk;
};

// Touch callbacks are logged as a prefix and the cell's name, so a test can compare their exact
// order. Scrolls and recycled cells are only counted.
class Recorder : public TableViewDelegate {
public:
    void scrollViewDidScroll(ScrollView*) override { ++scrolls; }
    void cellTouched(TableView*, TableViewCell* cell) override { log.push_back("touched:" + cell->getName()); }
    void cellHighlighted(TableView*, TableViewCell* cell) override { log.push_back("on:" + cell->getName()); }
    void cellUnhighlighted(TableView*, TableViewCell* cell) override { log.push_back("off:" + cell->getName()); }
    void cellWillRecycle(TableView*, TableViewCell*) override { ++recycled; }
    int scrolls = 0;
    int recycled = 0;
    std::vector<std::string> log;
};

// Built by its constructor alone, bypassing TableView::create, to get a table that was not
// initialised. autorelease hands over the reference from new, so callers must not release it.
class ProbeTable : public TableView {
public:
    static ProbeTable* bare()
    {
        auto* table = new ProbeTable();
        table->autorelease();
        return table;
    }
};

// Used rows in order; a failure for a row shown twice, a cell showing
// another row's label or an index set out of step.
std::vector<ssize_t> usedRows(TableView* table, const Rows& rows)
{
    std::vector<ssize_t> shown;
    std::set<ssize_t> seen;
    for (TableViewCell* cell : table->getCellsUsed()) {
        const ssize_t idx = cell->getIdx();
        EXPECT_TRUE(seen.insert(idx).second) << "row " << idx << " shown twice";
        // An index outside labels has no label to compare, but it is still returned, so the
        // caller's comparison with the expected rows fails on it.
        if (idx >= 0 && idx < static_cast<ssize_t>(rows.labels.size())) {
            EXPECT_EQ(cell->getName(), rows.labels[static_cast<size_t>(idx)]) << "row " << idx;
        }
        EXPECT_EQ(cell->getParent(), table->getContainer());
        shown.push_back(idx);
    }
    // The table keeps its indices apart from its used cells, and every insert, removal or reload
    // has to change both.
    EXPECT_EQ(std::set<ssize_t>(table->getIndices().begin(), table->getIndices().end()), seen);
    // Sorted so that callers can compare with range() whatever order the table holds its cells in.
    std::sort(shown.begin(), shown.end());
    return shown;
}

// Both ends are included: range(2, 2) is one row, and a first above last gives none.
std::vector<ssize_t> range(ssize_t first, ssize_t last)
{
    std::vector<ssize_t> out;
    for (ssize_t i = first; i <= last; ++i)
        out.push_back(i);
    return out;
}

class TableTest : public guitest::GuiScene {};

TEST_F(TableTest, PositionsAndBisectionInBothFillOrders)
{
    Rows rows(3, {10, 20, 30});
    TableView* table = TableView::create(&rows, Size(100, 25));
    EXPECT_EQ(table->getVerticalFillOrder(), Fill::BOTTOM_UP);
    EXPECT_EQ(table->getDirection(), ScrollView::Direction::VERTICAL);
    // One more entry than there are rows: each row's start, then the total height of 60. The view
    // is 25 high, so the starting offset is 25 - 60 = -35, which shows 35 to 60 and with it the
    // last row at the top.
    EXPECT_EQ(table->getCellPositions(), (std::vector<float>{0, 10, 30, 60}));
    EXPECT_TRUE(table->getContentSize().equals(Size(100, 60)));
    EXPECT_EQ(table->getContentOffset(), Vec2(0, -35));
    ASSERT_NE(table->cellAtIndex(2), nullptr);
    EXPECT_EQ(table->cellAtIndex(2)->getPosition(), Vec2(0, 30));

    // Top down, the offset is mirrored in the content height first: y 10 becomes 60 - 10 = 50,
    // inside row 2 (30 to 60), and y 70 becomes -10, below the first row, so 0. Of three rows the
    // bisection starts at row 1 (10 to 30), which is why both 10 and 30 give 1 bottom up.
    struct Case {
        float y;
        ssize_t bottomUp;
        ssize_t topDown;
    };
    // On a boundary the row the bisection looks at first; below the first
    // row 0; past the last -1.
    const Case cases[] = {{10, 1, 2}, {30, 1, 1}, {0, 0, 2}, {60, 2, 0}, {-5, 0, -1}, {70, -1, 0}, {50, 2, 1}};
    for (const Case& c : cases) {
        table->setVerticalFillOrder(Fill::BOTTOM_UP);
        EXPECT_EQ(table->indexFromOffset(Vec2(0, c.y)), c.bottomUp) << c.y;
        table->setVerticalFillOrder(Fill::TOP_DOWN);
        EXPECT_EQ(table->indexFromOffset(Vec2(0, c.y)), c.topDown) << c.y;
    }

    // Top down in a container 60 high: row 0 at 60 - 0 - 10.
    EXPECT_EQ(table->offsetFromIndex(0), Vec2(0, 50));
    ASSERT_NE(table->cellAtIndex(0), nullptr);
    EXPECT_EQ(table->cellAtIndex(0)->getPosition(), Vec2(0, 50));
    // The view still covers 35 to 60 of the container, which is 0 to 25 counted from the top: row
    // 0 (0 to 10) and part of row 1 (10 to 30).
    EXPECT_EQ(usedRows(table, rows), range(0, 1));

    // Past the last row the pass shows the last row.
    table->setVerticalFillOrder(Fill::BOTTOM_UP);
    // Shows 100 to 125, wholly past the content's end at 60.
    table->setContentOffset(Vec2(0, -100));
    EXPECT_EQ(usedRows(table, rows), range(2, 2));
}

TEST_F(TableTest, InsertRemoveAndUpdateKeepOneCellPerShownRow)
{
    enum Op { Insert, Remove, Update };
    struct Case {
        Op op;
        ssize_t idx;
        std::vector<ssize_t> shown; // after the op and the next pass
    };
    // Six rows of 10 in a view 60 high, all shown.
    const Case cases[] = {
        {Insert, 0, range(0, 5)}, {Insert, 3, range(0, 5)}, {Insert, 6, range(0, 5)},
        {Remove, 0, range(0, 4)}, {Remove, 3, range(0, 4)}, {Remove, 5, range(0, 4)},
        {Update, 0, range(0, 5)}, {Update, 3, range(0, 5)}, {Update, 5, range(0, 5)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.op) + " at " + std::to_string(c.idx));
        // Fresh rows and a fresh table for each case, so no operation works on what an earlier one
        // left behind.
        Rows rows(6);
        TableView* table = TableView::create(&rows, Size(100, 60));
        table->reloadData();
        ASSERT_EQ(usedRows(table, rows), range(0, 5));
        switch (c.op) {
        case Insert:
            // The source changes before the table is told, since the table asks it for the cell
            // during the call. For an insert at 6, labels[6] would not exist yet.
            rows.labels.insert(rows.labels.begin() + c.idx, "new");
            table->insertCellAtIndex(c.idx);
            break;
        case Remove:
            rows.labels.erase(rows.labels.begin() + c.idx);
            table->removeCellAtIndex(c.idx);
            break;
        case Update:
            rows.labels[static_cast<size_t>(c.idx)] = "changed";
            table->updateCellAtIndex(c.idx);
            break;
        }
        // Setting the offset to its own value moves nothing but runs a pass, which would expose a
        // row placed twice or an index left unshifted. After an insert the seventh row spans 60 to
        // 70, just outside the view, so rows 0 to 5 show.
        table->setContentOffset(table->getContentOffset());
        EXPECT_EQ(usedRows(table, rows), c.shown);
        if (c.op == Remove) {
            // The content keeps its height of 60 after a removal, although the five rows left take
            // up only 50.
            EXPECT_TRUE(table->getContentSize().equals(Size(100, 60)));
        }
    }
}

TEST_F(TableTest, CellsLeavingTheViewAreFreedAndDequeuedOldestFirst)
{
    Rows rows(20);
    // With reuse on, the scroll would take the freed cells straight back and leave fewer than five
    // to look at.
    rows.reuse = false;
    TableView* table = TableView::create(&rows, Size(100, 45));
    // Content 200 high: the offset -155 shows 155 to 200.
    EXPECT_EQ(usedRows(table, rows), range(15, 19));
    // Copied before the scroll changes the used list. The used cells are expected in row order, so
    // shown[4] is row 19.
    const std::vector<TableViewCell*> shown(table->getCellsUsed().begin(), table->getCellsUsed().end());

    Recorder recorder;
    table->setDelegate(&recorder);
    // Row 8 spans 80 to 90 and row 12 spans 120 to 130, so none of the old rows 15 to 19 stays and
    // all five cells are recycled. The delegate was set after create, so it counts this scroll
    // alone.
    table->setContentOffset(Vec2(0, -85)); // 85 to 130
    EXPECT_EQ(usedRows(table, rows), range(8, 12));
    EXPECT_EQ(recorder.recycled, 5);
    EXPECT_EQ(recorder.scrolls, 1);
    ASSERT_EQ(table->getCellsFreed().size(), 5);
    for (TableViewCell* cell : table->getCellsFreed()) {
        EXPECT_EQ(cell->getIdx(), -1);
        EXPECT_EQ(cell->getParent(), nullptr);
    }
    // Freed from the last row down.
    EXPECT_EQ(table->dequeueCell(), shown[4]);
    EXPECT_EQ(table->dequeueCell(), shown[3]);
    EXPECT_EQ(table->getCellsFreed().size(), 3);
}

TEST_F(TableTest, ZeroRowsNeverReachTheDelegate)
{
    Rows rows(0);
    Recorder recorder;
    TableView* table = TableView::create(&rows, Size(100, 45));
    table->setDelegate(&recorder);
    table->reloadData();
    table->setContentOffset(Vec2(0, -30));
    // With no rows there is nothing these calls could act on, so they must return before asking
    // for a cell.
    table->insertCellAtIndex(0);
    table->updateCellAtIndex(0);
    table->removeCellAtIndex(0);
    EXPECT_EQ(recorder.scrolls, 0);
    EXPECT_EQ(rows.asked, 0);
    EXPECT_TRUE(table->getContentSize().equals(Size::ZERO));
}

TEST_F(TableTest, TheOffsetResetsOncePerDirectionChange)
{
    Rows rows(6);
    TableView* table = TableView::create(&rows, Size(100, 30));
    // Six rows of 10 in a view 30 high: 30 - 60 = -30 lines up the content's top with the view's.
    // A later size update in the same direction must keep the user's offset, while a new direction
    // moves it to that direction's start, (0, 0) when horizontal.
    EXPECT_EQ(table->getContentOffset(), Vec2(0, -30));
    table->setContentOffset(Vec2(0, -10));
    table->_updateContentSize();
    EXPECT_EQ(table->getContentOffset(), Vec2(0, -10));

    table->setDirection(ScrollView::Direction::HORIZONTAL);
    table->_updateContentSize();
    EXPECT_EQ(table->getContentOffset(), Vec2(0, 0));
    table->setContentOffset(Vec2(-5, 0));
    table->_updateContentSize();
    EXPECT_EQ(table->getContentOffset(), Vec2(-5, 0));

    // A reload forgets the direction.
    table->setDirection(ScrollView::Direction::VERTICAL);
    table->reloadData();
    EXPECT_EQ(table->getContentOffset(), Vec2(0, -30));
}

TEST_F(TableTest, TouchesHighlightAndTouchCellsOnlyForAnEndInside)
{
    Rows rows(6);
    Recorder recorder;
    TableView* table = TableView::create(&rows, Size(100, 60));
    table->setDelegate(&recorder);
    table->setPosition(100, 50);
    scene()->addChild(table);
    frame();
    const float t = threshold();

    // Row 2 spans 20 to 30 in the container: world y 70 to 80.
    touch(0, Phase::Begin, Vec2(150, 75));
    touch(0, Phase::End, Vec2(150, 75));
    touch(0, Phase::Begin, Vec2(150, 75));
    // Twice the threshold turns the touch into a drag: the highlight goes off at once and the End
    // that follows reports no touched cell.
    touch(0, Phase::Move, Vec2(150, 75 + 2 * t));
    touch(0, Phase::End, Vec2(150, 75 + 2 * t));
    touch(0, Phase::Begin, Vec2(150, 55));
    touch(0, Phase::End, Vec2(150, 200)); // lifted outside the table
    touch(0, Phase::Begin, Vec2(150, 55));
    touch(0, Phase::Cancel, Vec2(150, 55));
    // A tap unhighlights the cell before reporting it touched. The End outside the table reports
    // nothing, not even an unhighlight, which is why on:r0 appears twice in a row; the cancel
    // after it does unhighlight.
    EXPECT_EQ(recorder.log, (std::vector<std::string>{"on:r2", "off:r2", "touched:r2", "on:r2", "off:r2", "on:r0",
                                                      "on:r0", "off:r0"}));

    // A second finger ends the highlight.
    recorder.log.clear();
    touch(0, Phase::Begin, Vec2(150, 75));
    touch(1, Phase::Begin, Vec2(160, 95));
    touch(1, Phase::End, Vec2(160, 95));
    touch(0, Phase::End, Vec2(150, 75));
    // The second finger lands on row 4 but highlights nothing, and when the first one lifts, still
    // on row 2, it no longer counts as a tap.
    EXPECT_EQ(recorder.log, (std::vector<std::string>{"on:r2", "off:r2"}));
}

TEST_F(TableTest, NullCellsAndCountsOutOfRange)
{
    Rows rows(6);
    rows.nullRows = {1, 3};
    TableView* table = TableView::create(&rows, Size(100, 60));
    // A null cell leaves a gap in the shown rows instead of ending the pass. The row stays
    // unrecorded, so the next pass asks for it again.
    EXPECT_EQ(usedRows(table, rows), (std::vector<ssize_t>{0, 2, 4, 5}));
    rows.nullRows.clear();
    table->setContentOffset(table->getContentOffset());
    EXPECT_EQ(usedRows(table, rows), range(0, 5));
    // An inserted row without a cell stays empty until a pass gets one.
    rows.nullRows = {0};
    rows.labels.insert(rows.labels.begin(), "new");
    table->insertCellAtIndex(0);
    table->setContentOffset(table->getContentOffset());
    // The insert still moves the other rows up by one although it got no cell: the old rows 0 to 4
    // are now 1 to 5.
    EXPECT_EQ(usedRows(table, rows), range(1, 5));
    rows.nullRows.clear();
    table->setContentOffset(table->getContentOffset());
    EXPECT_EQ(usedRows(table, rows), range(0, 5));

    for (ssize_t count : {ssize_t(-5), ssize_t(1) << 30}) {
        SCOPED_TRACE(count);
        rows.forced = true;
        rows.forcedCount = count;
        const std::string logs = testsupport::logOf([&] {
            table->reloadData();
            table->setContentOffset(Vec2(0, -20));
            table->insertCellAtIndex(2);
            table->updateCellAtIndex(2);
            table->removeCellAtIndex(2);
            EXPECT_EQ(table->indexFromOffset(Vec2(0, 5)), -1);
        });
        // One line for each bad count, however many calls meet it. The table then behaves as if it
        // had no rows, and looking up an offset gives -1.
        EXPECT_EQ(testsupport::lineCount(logs), 1) << logs;
        EXPECT_TRUE(table->getCellsUsed().empty());
        EXPECT_TRUE(table->getContentSize().equals(Size::ZERO));
    }

    // A null data source is accepted by create, and each later call has to allow for it.
    TableView* none = TableView::create(nullptr, Size(100, 60));
    none->reloadData();
    none->insertCellAtIndex(0);
    none->setContentOffset(Vec2(0, -10));
    EXPECT_TRUE(none->getCellsUsed().empty());
}

TEST_F(TableTest, ATableNeverInitialisedDoesNothing)
{
    Rows rows(6);
    ProbeTable* table = ProbeTable::bare();
    EXPECT_TRUE(table->getIndices().empty());
    table->setDataSource(&rows);
    table->reloadData();
    table->insertCellAtIndex(1);
    table->updateCellAtIndex(1);
    table->removeCellAtIndex(1);
    table->setVerticalFillOrder(Fill::BOTTOM_UP);
    table->_updateContentSize();
    table->scrollViewDidScroll(table);
    EXPECT_EQ(table->cellAtIndex(0), nullptr);
    EXPECT_EQ(table->dequeueCell(), nullptr);
    // Row 0 here, not the -1 that a count out of range gives.
    EXPECT_EQ(table->indexFromOffset(Vec2(0, 5)), 0);
    // The source has six rows to offer, yet none of the calls above may ask it for a cell.
    EXPECT_EQ(rows.asked, 0);
    // Placed in a scene so that touch dispatch and a frame reach the uninitialised table too.
    scene()->addChild(table);
    table->setTouchEnabled(true);
    touch(0, Phase::Begin, Vec2(5, 5));
    touch(0, Phase::End, Vec2(5, 5));
    frame();

    auto* cell = TableViewCell::create();
    EXPECT_EQ(cell->getIdx(), -1);
}

// Handlers that remove the table or reload it while it is still at work.
class Reentrant : public Recorder {
public:
    void scrollViewDidScroll(ScrollView* view) override
    {
        Recorder::scrollViewDidScroll(view);
        if (removeOnScroll)
            view->removeFromParent();
    }
    void cellTouched(TableView* table, TableViewCell* cell) override
    {
        // Recorded before the removal, because the base class reads the cell's name and the cell
        // may go with its table.
        Recorder::cellTouched(table, cell);
        if (removeOnTouch)
            table->removeFromParent();
    }
    void cellWillRecycle(TableView* table, TableViewCell* cell) override
    {
        Recorder::cellWillRecycle(table, cell);
        // Cleared before the reload, since that reload recycles cells itself and would call back
        // here without end.
        if (std::exchange(reloadOnRecycle, false))
            table->reloadData();
    }
    bool removeOnScroll = false;
    bool removeOnTouch = false;
    bool reloadOnRecycle = false;
};

TEST_F(TableTest, ATableRemovedByItsOwnTouchHandlersIsNotUsedAfterwards)
{
    Rows rows(6);
    for (bool onTouch : {true, false}) {
        SCOPED_TRACE(onTouch ? "cellTouched" : "scrollViewDidScroll");
        Reentrant handlers;
        TableView* table = TableView::create(&rows, Size(100, 60));
        table->setDelegate(&handlers);
        table->setPosition(100, 50);
        scene()->addChild(table); // the scene holds the only reference
        frame();
        handlers.removeOnTouch = onTouch;
        handlers.removeOnScroll = !onTouch;
        touch(0, Phase::Begin, Vec2(150, 75));
        if (onTouch) {
            touch(0, Phase::End, Vec2(150, 75));
            EXPECT_EQ(handlers.log.back(), "touched:r2");
        } else {
            touch(0, Phase::Move, Vec2(150, 75 + 3 * threshold()));
            touch(0, Phase::Move, Vec2(150, 75 + 6 * threshold()));
            // The End arrives when the table is already out of the scene, so the dispatcher must
            // not hand it to the old pointer.
            touch(0, Phase::End, Vec2(150, 75 + 6 * threshold()));
            EXPECT_GE(handlers.scrolls, 1);
        }
        // The pointer is only compared with the children, not followed: the table may be destroyed
        // by now.
        EXPECT_FALSE(scene()->getChildren().contains(table));
        frame();
    }
}

TEST_F(TableTest, ReloadsInsideTheTablesOwnPassesLeaveEveryRowOnce)
{
    // A recycle handler reloads with rows so low that every row shows.
    Rows rows(20, std::vector<float>(20, 10.0f));
    Reentrant handlers;
    TableView* table = TableView::create(&rows, Size(100, 60));
    table->setDelegate(&handlers);
    EXPECT_EQ(usedRows(table, rows).size(), 6u);
    // 20 rows of 2 take up 40 of the view's 60, so the inner reload shows all of them. The outer
    // one must then neither add a row a second time nor free a cell that the inner one has just
    // placed.
    rows.heights.assign(20, 2.0f);
    handlers.reloadOnRecycle = true;
    table->reloadData();
    EXPECT_EQ(usedRows(table, rows), range(0, 19));
    for (TableViewCell* cell : table->getCellsFreed())
        EXPECT_FALSE(table->getCellsUsed().contains(cell)) << "a shown cell in the free list";

    // A data source that shrinks to 3 rows and reloads while asked for a
    // row: the asked row is gone, and its cell waits in the free list.
    rows.heights.assign(20, 10.0f);
    table->reloadData();
    ASSERT_EQ(usedRows(table, rows).size(), 6u);
    // Fires on the first row the outer reload asks for. The inner reload has already laid out all
    // three rows when the outer call gets its cell back.
    rows.onAsk = [&rows](TableView* t, ssize_t) {
        rows.labels.resize(3);
        rows.heights.resize(3);
        t->reloadData();
    };
    table->reloadData();
    EXPECT_EQ(usedRows(table, rows), range(0, 2));
    // One point up and back again runs two more passes, in which a stale cell or a row shown twice
    // would turn up.
    table->setContentOffset(table->getContentOffset() + Vec2(0, 1));
    table->setContentOffset(table->getContentOffset() - Vec2(0, 1));
    EXPECT_EQ(usedRows(table, rows), range(0, 2));
    // Each at a row of its own (a stale cell would sit at row 0's place).
    std::set<float> places;
    for (TableViewCell* cell : table->getCellsUsed())
        places.insert(cell->getPosition().y);
    EXPECT_EQ(places.size(), 3u);
}

TEST_F(TableTest, ADataSourceRemovingTheTableWhileAskedForACellLetsTheScrollFinish)
{
    Rows rows(20);
    TableView* table = TableView::create(&rows, Size(100, 60));
    // Taken before the table is added, as the scene may have children of its own; a removal has to
    // bring the count back to it.
    const ssize_t children = scene()->getChildrenCount();
    scene()->addChild(table); // the scene holds the only reference
    frame();
    ASSERT_EQ(usedRows(table, rows), range(14, 19));
    int removed = 0;
    rows.onAsk = [&removed](TableView* t, ssize_t) {
        ++removed;
        t->removeFromParent();
    };
    const int asked = rows.asked;
    // The first ask drops the last reference in the middle of the scroll. From here on only the
    // scene and the counters are looked at, not the table.
    table->setContentOffset(Vec2(0, 0)); // rows 0 to 5, all new
    EXPECT_EQ(removed, 1);
    EXPECT_GT(rows.asked, asked);
    EXPECT_EQ(scene()->getChildrenCount(), children);
    frame();
}

TEST_F(TableTest, ADataSourceRemovingTheTableDuringADragsDecelerationEndsIt)
{
    Rows rows(20);
    TableView* table = TableView::create(&rows, Size(100, 60));
    table->setPosition(100, 50);
    const ssize_t children = scene()->getChildrenCount();
    scene()->addChild(table); // the scene holds the only reference
    frame();
    const float t = threshold();
    // Up by the threshold, then 3 points a frame: the content follows and
    // decelerates towards the lower rows.
    touch(0, Phase::Begin, Vec2(150, 75));
    touch(0, Phase::Move, Vec2(150, 75 + 2 * t));
    touch(0, Phase::Move, Vec2(150, 78 + 2 * t));
    touch(0, Phase::End, Vec2(150, 78 + 2 * t));
    int removed = 0;
    // Set after the finger has lifted, so only a row that scrolls in during the deceleration can
    // trigger the removal.
    rows.onAsk = [&removed](TableView* t, ssize_t) {
        ++removed;
        t->removeFromParent();
    };
    // The limit ends the loop even if no new row is asked for; the check on removed below tells
    // the two endings apart.
    for (int i = 0; i < 30 && removed == 0; ++i)
        frame();
    EXPECT_EQ(removed, 1);
    EXPECT_EQ(scene()->getChildrenCount(), children);
    // Two more frames, in which a deceleration still scheduled for the removed table would run.
    frame();
    frame();
    EXPECT_EQ(removed, 1);
}

TEST_F(TableTest, InsertingACellWhileTheSourceShrinksAndReloadsFreesTheNewCell)
{
    Rows rows(20);
    TableView* table = TableView::create(&rows, Size(100, 60));
    ASSERT_EQ(usedRows(table, rows), range(14, 19));
    // The table asks for row 15 and gets a cell, but by then only three rows exist and the inner
    // reload has shown them. The new cell must go to the free list and not be placed.
    rows.onAsk = [&rows](TableView* t, ssize_t) {
        rows.labels.resize(3);
        t->reloadData();
    };
    const size_t made = rows.made.size();
    table->insertCellAtIndex(15);
    ASSERT_GT(rows.made.size(), made);
    // The first cell made after the count was taken. The inner reload adds its own cells to made
    // behind it, since a cell is recorded before onAsk runs.
    TableViewCell* fifteen = rows.made[made];
    EXPECT_EQ(fifteen->getName(), "r15");
    EXPECT_EQ(usedRows(table, rows), range(0, 2));
    EXPECT_FALSE(table->getCellsUsed().contains(fifteen)) << "the row is gone but its cell shows";
    EXPECT_TRUE(table->getCellsFreed().contains(fifteen));
    EXPECT_NE(fifteen->getParent(), table->getContainer());

    // Past the count after a shrink without a reload: the same.
    Rows more(20);
    TableView* other = TableView::create(&more, Size(100, 60));
    more.onAsk = [&more](TableView*, ssize_t) { more.labels.resize(3); };
    const size_t before = more.made.size();
    other->insertCellAtIndex(15);
    ASSERT_GT(more.made.size(), before);
    EXPECT_FALSE(other->getCellsUsed().contains(more.made[before]));
    EXPECT_TRUE(other->getCellsFreed().contains(more.made[before]));
}

} // namespace tableview_test
