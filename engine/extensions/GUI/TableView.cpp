/*
 * Lays out a scrolling list of rows, keeping cells just for the rows in view and reusing those
 * that leave it. The data source gives the row count, sizes and cells; running sums of the sizes
 * become _vCellsPositions, from which the content size, each cell's place and the row under a
 * point are worked out. The table is its own scroll delegate: an offset change reaches
 * scrollViewDidScroll, which recycles cells outside the window and asks for the missing ones.
 * _cellsUsed, the index set _indices and the free list _cellsFreed must stay in step. Handlers may
 * call back into the table, so _reloads lets a cell request notice a reload that ran during it.
 */
#include "engine/extensions/GUI/TableView.h"

#include "engine/base/Log.h"
#include "engine/base/events/Touch.h"
#include "engine/extensions/GUI/ControlShared.h"

#include <algorithm>

namespace veved2d {
namespace extension {

namespace {

// More rows than any table lays out; a larger count is taken for a fault.
constexpr ssize_t kMaxRows = ssize_t(1) << 24;

} // namespace

// The cell is autoreleased, so a caller that wants to keep it must hold its own reference. Null
// comes back when init fails.
TableViewCell* TableViewCell::create()
{
    auto* cell = new TableViewCell();
    if (cell->init()) {
        cell->autorelease();
        return cell;
    }
    delete cell;
    return nullptr;
}

TableView* TableView::create(TableViewDataSource* dataSource, Size size)
{
    return create(dataSource, size, nullptr);
}

TableView* TableView::create(TableViewDataSource* dataSource, Size size, Node* container)
{
    auto* table = new TableView();
    if (!table->initWithViewSize(size, container)) {
        delete table;
        return nullptr;
    }
    table->autorelease();
    // The source is set before the layout because both steps ask it for rows. Positions come
    // before the content size, which is read from their last entry.
    table->setDataSource(dataSource);
    table->updateCellPositions();
    table->_updateContentSize();
    return table;
}

TableView::TableView() = default;

TableView::~TableView()
{
    _indices.clear();
    _cellsUsed.clear();
    _cellsFreed.clear();
}

bool TableView::initWithViewSize(Size size, Node* container)
{
    if (!ScrollView::initWithViewSize(size, container))
        return false;
    _indices.clear();
    _vordering = VerticalFillOrder::BOTTOM_UP;
    setDirection(Direction::VERTICAL);
    // Offset changes must come to the table itself, so it takes the base class's delegate slot.
    // The user's delegate is kept apart in _tableViewDelegate and is called from the table's own
    // scroll handler.
    ScrollView::setDelegate(this);
    return true;
}

void TableView::setVerticalFillOrder(VerticalFillOrder fillOrder)
{
    if (_vordering == fillOrder)
        return;
    _vordering = fillOrder;
    // With no cells in use there is nothing to move, and later placements read the new order by
    // themselves.
    if (!_cellsUsed.empty())
        reloadData();
}

// The one place where the data source is asked for its count. The answer may differ from one call
// to the next, so callers test it again after handing control to the source or a delegate.
ssize_t TableView::rowCount()
{
    if (!_dataSource)
        return 0;
    const ssize_t count = _dataSource->cellCount(this);
    if (count < 0 || count > kMaxRows) {
        // A faulty count is logged once while it stays the same: a source that keeps answering -1
        // gives one line, and a change to -2 gives another.
        if (count != _loggedBadCount) {
            log("TableView: a row count of %lld is taken as 0", static_cast<long long>(count));
            _loggedBadCount = count;
        }
        return 0;
    }
    return count;
}

void TableView::reloadData()
{
    if (!_container)
        return;
    // A delegate may remove the table or reload it from a recycle handler:
    // the used cells come off the table first, so a nested reload starts
    // empty and this one never meets the cells of another.
    KeepAlive keep(this);
    // Raised before any handler runs, so a placeCell or insertCellAtIndex still waiting for its
    // cell sees a different number and does not place it in the new layout.
    ++_reloads;
    // Forgetting the direction makes _updateContentSize set the starting offset again, so a reload
    // also scrolls the table back to its start.
    _oldDirection = Direction::NONE;
    Vector<TableViewCell*> used = std::move(_cellsUsed);
    _cellsUsed.clear();
    _indices.clear();
    for (TableViewCell* cell : used) {
        if (_tableViewDelegate)
            _tableViewDelegate->cellWillRecycle(this, cell);
        _cellsFreed.pushBack(cell);
        cell->reset();
        if (cell->getParent() == _container.get())
            _container->removeChild(cell, false);
    }

    updateCellPositions();
    _updateContentSize();
    if (rowCount() > 0)
        scrollViewDidScroll(this);
}

TableViewCell* TableView::cellAtIndex(ssize_t idx)
{
    // The set answers quickly for rows without a cell; just a hit pays for the walk through the
    // used cells.
    if (_indices.find(idx) == _indices.end())
        return nullptr;
    for (TableViewCell* cell : _cellsUsed) {
        if (cell->getIdx() == idx)
            return cell;
    }
    return nullptr;
}

void TableView::updateCellAtIndex(ssize_t idx)
{
    if (idx == -1 || !_container || !_dataSource)
        return;
    const ssize_t countOfItems = rowCount();
    if (countOfItems == 0 || idx > countOfItems - 1)
        return;

    placeCell(idx);
}

bool TableView::placeCell(ssize_t idx)
{
    // The old cell is recycled first, so the data source can get that same cell back from
    // dequeueCell for this row.
    if (TableViewCell* cell = cellAtIndex(idx))
        moveCellOutOfSight(cell);
    const unsigned reloads = _reloads;
    TableViewCell* cell = _dataSource->cellForIndex(this, idx);
    // A row without a cell stays empty until a later pass asks again.
    if (!cell)
        return true;
    return adoptCell(idx, cell, reloads);
}

// Puts a cell from the data source into its row, or returns false when the row is no longer valid,
// which ends the caller's filling pass. A refused cell that a nested reload has already listed is
// left as it is.
bool TableView::adoptCell(ssize_t idx, TableViewCell* cell, unsigned reloads)
{
    // The data source may have shrunk or reloaded the table meanwhile: the
    // row is gone, and its cell waits in the free list.
    if (reloads != _reloads || idx >= rowCount()) {
        if (!_cellsUsed.contains(cell) && !_cellsFreed.contains(cell)) {
            cell->reset();
            if (cell->getParent() == _container.get())
                _container->removeChild(cell, false);
            _cellsFreed.pushBack(cell);
        }
        return false;
    }
    // The index is set first because addCellIfNecessary records whatever index the cell carries.
    setIndexForCell(idx, cell);
    addCellIfNecessary(cell);
    return true;
}

// The data source must already count the new row: appending to 5 rows means a count of 6 and idx
// 5.
void TableView::insertCellAtIndex(ssize_t idx)
{
    if (idx == -1 || !_container || !_dataSource)
        return;
    const ssize_t countOfItems = rowCount();
    if (countOfItems == 0 || idx > countOfItems - 1)
        return;

    sortUsedCells();
    if (TableViewCell* cell = cellAtIndex(idx)) {
        const ssize_t newIdx = _cellsUsed.getIndex(cell);
        // Relies on the sort above: from this slot to the end are the rows at or after idx. With
        // rows 4, 5 and 6 in use, inserting at 5 turns them into 4, 6 and 7, leaving 5 for the new
        // cell.
        for (ssize_t i = newIdx; i < _cellsUsed.size(); ++i) {
            TableViewCell* shifted = _cellsUsed.at(i);
            setIndexForCell(shifted->getIdx() + 1, shifted);
        }
        rebuildIndices();
    }

    // The data source may remove the table, shrink it or reload it: the new
    // cell passes the check of placeCell.
    KeepAlive keep(this);
    const unsigned reloads = _reloads;
    if (TableViewCell* cell = _dataSource->cellForIndex(this, idx))
        adoptCell(idx, cell, reloads);
    if (!_container)
        return;

    updateCellPositions();
    _updateContentSize();
}

void TableView::removeCellAtIndex(ssize_t idx)
{
    if (idx == -1 || !_container)
        return;
    // The count no longer holds the row: the last row removed is idx ==
    // countOfItems.
    const ssize_t countOfItems = rowCount();
    if (idx > countOfItems)
        return;

    sortUsedCells();
    TableViewCell* cell = cellAtIndex(idx);
    if (!cell)
        return;

    // The slot is noted before the cell leaves the list; afterwards the same slot holds the next
    // row's cell. With rows 3, 4, 5 and 6 in use, removing 4 gives slot 1, and the cells of 5 and
    // 6 become 4 and 5.
    const ssize_t newIdx = _cellsUsed.getIndex(cell);
    moveCellOutOfSight(cell);
    _indices.erase(idx);
    // Must precede the shift, because setIndexForCell places each cell from these positions.
    updateCellPositions();

    for (ssize_t i = _cellsUsed.size() - 1; i >= newIdx; --i) {
        TableViewCell* shifted = _cellsUsed.at(i);
        setIndexForCell(shifted->getIdx() - 1, shifted);
    }
    rebuildIndices();
}

// Gives the data source the cell that has waited longest, or null when it has to make a new one.
// The extra retain keeps the cell alive when the free list held the last reference, and the
// autorelease hands that reference to the pool.
TableViewCell* TableView::dequeueCell()
{
    if (_cellsFreed.empty())
        return nullptr;
    TableViewCell* cell = _cellsFreed.at(0);
    cell->retain();
    _cellsFreed.erase(0);
    cell->autorelease();
    return cell;
}

void TableView::_updateContentSize()
{
    Size size = Size::ZERO;
    const ssize_t cellsCount = rowCount();
    if (cellsCount > 0) {
        // The entry after the last row is the total length of all rows, so updateCellPositions
        // must have run for the current count.
        const float maxPosition = cellPosition(cellsCount);
        if (_direction == Direction::HORIZONTAL)
            size = Size(maxPosition, _viewSize.height);
        else
            size = Size(_viewSize.width, maxPosition);
    }
    setContentSize(size);

    // The offset is set just when the direction differs from the recorded one, so a size change
    // after an insertion keeps the scroll position.
    if (_oldDirection != _direction) {
        if (_direction == Direction::HORIZONTAL)
            setContentOffset(Vec2(0.0f, 0.0f));
        else
            setContentOffset(Vec2(0.0f, minContainerOffset().y));
        _oldDirection = _direction;
    }
}

float TableView::cellPosition(ssize_t index) const
{
    if (index < 0 || index >= static_cast<ssize_t>(_vCellsPositions.size()))
        return 0.0f;
    return _vCellsPositions[static_cast<size_t>(index)];
}

Vec2 TableView::rawOffsetFromIndex(ssize_t index)
{
    if (_direction == Direction::HORIZONTAL)
        return Vec2(cellPosition(index), 0.0f);
    return Vec2(0.0f, cellPosition(index));
}

// Gives the lower left corner of a row in the container. Top-down order mirrors the running sum:
// with three rows of 40 the content is 120 high, and row 0 lies at 120 - 0 - 40 = 80, at the top.
Vec2 TableView::offsetFromIndex(ssize_t index)
{
    Vec2 offset = rawOffsetFromIndex(index);
    if (_vordering == VerticalFillOrder::TOP_DOWN && _container && _dataSource) {
        const Size cellSize = _dataSource->cellSizeForIndex(this, index);
        offset.y = _container->getContentSize().height - offset.y - cellSize.height;
    }
    return offset;
}

// Binary search over the row edges. With edges 0, 40, 80 and 120, a search for 100 tries row 1 (40
// to 80), moves up and returns row 2. A value on a shared edge belongs to whichever of the two
// rows is tried first. Before the first row the result is 0, past the last it is -1.
ssize_t TableView::rawIndexFromOffset(Vec2 offset)
{
    // The rows the positions were laid out for, whatever the count now.
    const ssize_t rows = std::min(rowCount(), static_cast<ssize_t>(_vCellsPositions.size()) - 1);
    const float search = _direction == Direction::HORIZONTAL ? offset.x : offset.y;
    ssize_t low = 0;
    ssize_t high = rows - 1;
    while (high >= low) {
        const ssize_t index = low + (high - low) / 2;
        const float cellStart = _vCellsPositions[static_cast<size_t>(index)];
        const float cellEnd = _vCellsPositions[static_cast<size_t>(index + 1)];
        if (search >= cellStart && search <= cellEnd)
            return index;
        if (search < cellStart)
            high = index - 1;
        else
            low = index + 1;
    }
    return low <= 0 ? 0 : -1;
}

ssize_t TableView::indexFromOffset(Vec2 offset)
{
    const ssize_t maxIdx = rowCount() - 1;
    if (_vordering == VerticalFillOrder::TOP_DOWN && _container)
        offset.y = _container->getContentSize().height - offset.y;
    ssize_t index = rawIndexFromOffset(offset);
    if (index != -1) {
        index = std::max<ssize_t>(0, index);
        // With no rows maxIdx is -1, so the 0 that the search returns for an empty table becomes
        // -1 here.
        if (index > maxIdx)
            index = -1;
    }
    return index;
}

// Once this returns the cell is no longer in _cellsUsed, which the recycling loops of
// scrollViewDidScroll need in order to end.
void TableView::moveCellOutOfSight(TableViewCell* cell)
{
    if (_tableViewDelegate) {
        _tableViewDelegate->cellWillRecycle(this, cell);
        // A reload inside the handler recycled it already.
        if (!_cellsUsed.contains(cell))
            return;
    }

    // Held by the free list before the used list lets it go.
    _cellsFreed.pushBack(cell);
    _cellsUsed.eraseObject(cell);
    _isUsedCellsDirty = true;
    // The index is read before the reset, while the cell still carries its row.
    _indices.erase(cell->getIdx());
    cell->reset();
    if (cell->getParent() == _container.get())
        _container->removeChild(cell, false);
}

// Changes the cell alone. Callers bring _indices up to date themselves, through addCellIfNecessary
// or rebuildIndices.
void TableView::setIndexForCell(ssize_t index, TableViewCell* cell)
{
    cell->setAnchorPoint(Vec2(0.0f, 0.0f));
    cell->setPosition(offsetFromIndex(index));
    cell->setIdx(index);
}

void TableView::addCellIfNecessary(TableViewCell* cell)
{
    if (cell->getParent() != _container.get())
        _container->addChild(cell);
    // A cell handed out twice is listed once.
    if (!_cellsUsed.contains(cell))
        _cellsUsed.pushBack(cell);
    _indices.insert(cell->getIdx());
    _isUsedCellsDirty = true;
}

void TableView::updateCellPositions()
{
    const ssize_t cellsCount = rowCount();
    // One entry more than there are rows, so every row has both a start and an end. Sizes 40, 60
    // and 40 give 0, 40, 100 and 140.
    _vCellsPositions.resize(static_cast<size_t>(cellsCount) + 1, 0.0f);
    if (cellsCount > 0 && _dataSource) {
        float currentPos = 0.0f;
        for (ssize_t i = 0; i < cellsCount; ++i) {
            _vCellsPositions[static_cast<size_t>(i)] = currentPos;
            const Size cellSize = _dataSource->cellSizeForIndex(this, i);
            currentPos += _direction == Direction::HORIZONTAL ? cellSize.width : cellSize.height;
        }
        _vCellsPositions[static_cast<size_t>(cellsCount)] = currentPos;
    }
}

// Sorting waits until order matters. Callers that take the first, last or following cells by row
// must call this first.
void TableView::sortUsedCells()
{
    if (!_isUsedCellsDirty)
        return;
    _isUsedCellsDirty = false;
    std::sort(_cellsUsed.begin(), _cellsUsed.end(),
              [](const TableViewCell* a, const TableViewCell* b) { return a->getIdx() < b->getIdx(); });
}

void TableView::rebuildIndices()
{
    _indices.clear();
    for (TableViewCell* cell : _cellsUsed)
        _indices.insert(cell->getIdx());
}

void TableView::scrollViewDidScroll(ScrollView*)
{
    if (!_container)
        return;
    // The data source may remove the table while it makes a cell.
    KeepAlive keep(this);
    const ssize_t countOfItems = rowCount();
    if (countOfItems == 0)
        return;

    sortUsedCells();

    ssize_t startIdx = 0;
    ssize_t endIdx = 0;
    ssize_t idx = 0;
    ssize_t maxIdx = 0;
    Vec2 offset = getContentOffset() * -1.0f;
    maxIdx = std::max<ssize_t>(countOfItems - 1, 0);

    // The window's first edge is its top in top-down order and its bottom otherwise. At scale 1,
    // with ten rows of 40, a view height of 100 and a container at -300, the edges are 400 and
    // 300; measured from the top these are 0 and 100, so rows 0 to 2 are needed.
    if (_vordering == VerticalFillOrder::TOP_DOWN)
        offset.y = offset.y + _viewSize.height / _container->getScaleY();
    startIdx = indexFromOffset(offset);
    // Past the last row the search gives -1, which is taken as the last row; the end edge is
    // treated alike.
    if (startIdx == -1)
        startIdx = countOfItems - 1;

    if (_vordering == VerticalFillOrder::TOP_DOWN)
        offset.y -= _viewSize.height / _container->getScaleY();
    else
        offset.y += _viewSize.height / _container->getScaleY();
    offset.x += _viewSize.width / _container->getScaleX();

    endIdx = indexFromOffset(offset);
    if (endIdx == -1)
        endIdx = countOfItems - 1;

    // Cells of rows past the count (the data source shrank) go first.
    for (ssize_t i = _cellsUsed.size() - 1; i >= 0; --i) {
        // A recycle handler that reloads can shorten the list during this loop, so the slot is
        // checked again before use.
        if (i < _cellsUsed.size() && _cellsUsed.at(i)->getIdx() > maxIdx)
            moveCellOutOfSight(_cellsUsed.at(i));
    }
    // The list is sorted, so rows before the window are at the front and rows after it at the
    // back. Each loop stops at the first cell it may keep.
    while (!_cellsUsed.empty()) {
        TableViewCell* cell = _cellsUsed.at(0);
        idx = cell->getIdx();
        if (idx >= startIdx)
            break;
        moveCellOutOfSight(cell);
    }
    while (!_cellsUsed.empty()) {
        TableViewCell* cell = _cellsUsed.back();
        idx = cell->getIdx();
        if (!(idx <= maxIdx && idx > endIdx))
            break;
        moveCellOutOfSight(cell);
    }

    for (ssize_t i = startIdx; i <= endIdx; ++i) {
        if (_indices.find(i) != _indices.end())
            continue;
        // After a reload or a shrunken count, the bounds of this pass describe the old layout, so
        // filling stops.
        if (!placeCell(i))
            break;
    }

    // Called last, so the delegate finds the cells for the new offset already in place.
    if (_tableViewDelegate)
        _tableViewDelegate->scrollViewDidScroll(this);
}

bool TableView::handleTouchBegan(Touch* touch, Event* event)
{
    for (Node* c = this; c; c = c->getParent()) {
        if (!c->isVisible())
            return false;
    }

    const bool touchResult = ScrollView::handleTouchBegan(touch, event);
    // A single finger may become a tap and highlights the cell under it; a further finger
    // withdraws that highlight. The point is in container space, like the cell positions.
    if (_touches.size() == 1) {
        const Vec2 point = _container->convertTouchToNodeSpace(touch);
        const ssize_t index = indexFromOffset(point);
        _touchedCell = index == -1 ? nullptr : cellAtIndex(index);
        if (_touchedCell && _tableViewDelegate)
            _tableViewDelegate->cellHighlighted(this, _touchedCell);
    } else if (_touchedCell) {
        if (_tableViewDelegate)
            _tableViewDelegate->cellUnhighlighted(this, _touchedCell);
        _touchedCell = nullptr;
    }
    return touchResult;
}

void TableView::handleTouchMoved(Touch* touch, Event* event)
{
    ScrollView::handleTouchMoved(touch, event);
    // Once the touch counts as moved it is a scroll, so the cell is given up and no tap follows.
    if (_touchedCell && isTouchMoved()) {
        if (_tableViewDelegate)
            _tableViewDelegate->cellUnhighlighted(this, _touchedCell);
        _touchedCell = nullptr;
    }
}

void TableView::handleTouchEnded(Touch* touch, Event* event)
{
    if (!isVisible())
        return;
    if (_touchedCell) {
        Rect bb = getBoundingBox();
        // The bounding box is in the parent's space while the touch location is in world space, so
        // the corner is converted before the two are compared.
        if (_parent)
            bb.origin = _parent->convertToWorldSpace(bb.origin);
        if (bb.containsPoint(touch->getLocation()) && _tableViewDelegate) {
            _tableViewDelegate->cellUnhighlighted(this, _touchedCell);
            // Tested again because the handler just called can reach back into the table and clear
            // the touched cell.
            if (_touchedCell)
                _tableViewDelegate->cellTouched(this, _touchedCell);
        }
        _touchedCell = nullptr;
    }
    ScrollView::handleTouchEnded(touch, event);
}

void TableView::handleTouchCancelled(Touch* touch, Event* event)
{
    ScrollView::handleTouchCancelled(touch, event);
    // A cancelled touch takes back the highlight but never reports a tap.
    if (_touchedCell) {
        if (_tableViewDelegate)
            _tableViewDelegate->cellUnhighlighted(this, _touchedCell);
        _touchedCell = nullptr;
    }
}

} // namespace extension
} // namespace veved2d
