#pragma once

#include "engine/base/Vector.h"
#include "engine/extensions/GUI/ScrollView.h"

#include <set>
#include <sys/types.h>
#include <vector>

namespace veved2d {
namespace extension {

class TableView;

// A row of a table: a node that knows the index it shows (-1 for none).
class TableViewCell : public Node {
public:
    static TableViewCell* create();

    ssize_t getIdx() const { return _idx; }
    void setIdx(ssize_t idx) { _idx = idx; }
    void reset() { _idx = -1; }

protected:
    template <class>
    friend struct binder::Construct;
    TableViewCell() = default;

    ssize_t _idx = -1;
};

// Hears of touches on cells and of cells about to be recycled.
class TableViewDelegate : public ScrollViewDelegate {
public:
    virtual void cellTouched(TableView* table, TableViewCell* cell) = 0;
    virtual void cellHighlighted(TableView* /*table*/, TableViewCell* /*cell*/) {}
    virtual void cellUnhighlighted(TableView* /*table*/, TableViewCell* /*cell*/) {}
    virtual void cellWillRecycle(TableView* /*table*/, TableViewCell* /*cell*/) {}
};

// Supplies the rows of a table on demand.
class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    virtual Size cellSizeForIndex(TableView* table, ssize_t /*idx*/) { return defaultCellSize(table); }
    virtual Size defaultCellSize(TableView* /*table*/) { return Size::ZERO; }
    // New, or taken from the table's dequeueCell.
    virtual TableViewCell* cellForIndex(TableView* table, ssize_t idx) = 0;
    virtual ssize_t cellCount(TableView* table) = 0;

    // The script-side names of the first and the last.
    Size sizeForCellAtIndex(TableView* table, ssize_t idx) { return cellSizeForIndex(table, idx); }
    ssize_t numberOfCells(TableView* table) { return cellCount(table); }
};

// A scroll view showing a one-dimensional list of cells from a data source.
// Only the cells in sight are children of the container; the others wait
// in a free list for dequeueCell.
class TableView : public ScrollView, public ScrollViewDelegate {
public:
    enum class VerticalFillOrder : int { TOP_DOWN = 0, BOTTOM_UP = 1 };

    // The rows are laid out at once; null when initialisation fails.
    static TableView* create(TableViewDataSource* dataSource, Size size);
    static TableView* create(TableViewDataSource* dataSource, Size size, Node* container);

    ~TableView() override;

    // Bottom-up, vertical, its own scroll-view delegate.
    bool initWithViewSize(Size size, Node* container = nullptr);

    // Neither is owned; a null data source counts as no rows.
    TableViewDataSource* getDataSource() { return _dataSource; }
    void setDataSource(TableViewDataSource* source) { _dataSource = source; }
    TableViewDelegate* getDelegate() { return _tableViewDelegate; }
    void setDelegate(TableViewDelegate* delegate) { _tableViewDelegate = delegate; }

    void setVerticalFillOrder(VerticalFillOrder order);
    VerticalFillOrder getVerticalFillOrder() const { return _vordering; }

    void updateCellAtIndex(ssize_t idx);
    // The data source already counts the new row.
    void insertCellAtIndex(ssize_t idx);
    // The data source no longer counts the row.
    void removeCellAtIndex(ssize_t idx);
    void reloadData();
    // The oldest freed cell, autoreleased; null when none waits.
    TableViewCell* dequeueCell();
    // The used cell showing the row, or null.
    TableViewCell* cellAtIndex(ssize_t idx);

    // The container's size from the row positions; a changed direction
    // resets the offset once.
    void _updateContentSize();

    // The recycling pass.
    void scrollViewDidScroll(ScrollView* view) override;
    void scrollViewDidZoom(ScrollView*) override {}

    bool handleTouchBegan(Touch* touch, Event* event) override;
    void handleTouchMoved(Touch* touch, Event* event) override;
    void handleTouchEnded(Touch* touch, Event* event) override;
    void handleTouchCancelled(Touch* touch, Event* event) override;

    // The row under an offset of the container, or -1.
    ssize_t indexFromOffset(Vec2 offset);
    // Where a row's cell sits in the container.
    Vec2 offsetFromIndex(ssize_t index);
    // Start of every row along the scroll axis, then the total length.
    const std::vector<float>& getCellPositions() const { return _vCellsPositions; }
    const std::set<ssize_t>& getIndices() const { return _indices; }
    const Vector<TableViewCell*>& getCellsUsed() const { return _cellsUsed; }
    const Vector<TableViewCell*>& getCellsFreed() const { return _cellsFreed; }

protected:
    template <class>
    friend struct binder::Construct;
    TableView();

    // The data source's count; 0 without one or for a count out of range.
    ssize_t rowCount();
    ssize_t rawIndexFromOffset(Vec2 offset);
    Vec2 rawOffsetFromIndex(ssize_t index);
    // The position entry, 0 past the laid-out rows.
    float cellPosition(ssize_t index) const;
    void moveCellOutOfSight(TableViewCell* cell);
    // Asks the data source for the row's cell and places it; false when the
    // row was gone once the cell came (the asking pass stops then).
    bool placeCell(ssize_t idx);
    // Lists the data source's cell for row idx unless the table reloaded
    // (its reload count moved past reloads) or the row is past the count:
    // then the cell goes to the free list. False in that case.
    bool adoptCell(ssize_t idx, TableViewCell* cell, unsigned reloads);
    void setIndexForCell(ssize_t index, TableViewCell* cell);
    void addCellIfNecessary(TableViewCell* cell);
    void updateCellPositions();
    void sortUsedCells();
    void rebuildIndices();

    // Not retained: a cell that is gone between a touch's beginning and its
    // end is not reported.
    WeakRef<TableViewCell> _touchedCell;
    VerticalFillOrder _vordering = VerticalFillOrder::TOP_DOWN;
    std::set<ssize_t> _indices;
    std::vector<float> _vCellsPositions;
    Vector<TableViewCell*> _cellsUsed;
    Vector<TableViewCell*> _cellsFreed;
    TableViewDataSource* _dataSource = nullptr;
    TableViewDelegate* _tableViewDelegate = nullptr;
    Direction _oldDirection = Direction::NONE;
    bool _isUsedCellsDirty = false;
    // The last out-of-range count logged.
    ssize_t _loggedBadCount = 0;
    // Counts reloads, so a pass sees one run inside a data source's call.
    unsigned _reloads = 0;
};

} // namespace extension
} // namespace veved2d
