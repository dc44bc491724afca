/*
 * Builds menus from MenuItem nodes, turns touches into selection and activation, and arranges the
 * items. Touch handling has two states: a touch beginning on an item moves the menu from WAITING
 * to TRACKING_TOUCH, moves shift _selectedItem, and an end, a cancel or leaving the scene returns
 * it to WAITING. The layouts walk _children in their present order and set positions relative to
 * the menu's origin, which initWithArray() places in the middle of the window. Those by columns
 * and rows first have countsCoverChildren() compare the counts with the children and move nothing
 * if they disagree.
 */
#include "engine/scene2d/menus/Menu.h"

#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/script/ScriptSupport.h"
#include "engine/base/events/EventDispatcher.h"
#include "engine/base/events/EventListenerTouch.h"
#include "engine/base/events/Touch.h"
#include "engine/scene2d/nodes/Camera.h"

#include <cmath>
#include <cstdio>
#include <vector>

namespace veved2d {

namespace menu_detail {

// The larger of the running value and the size, truncated; a NaN size is
// ignored. Sizes are within kMostAlignedSide (countsCoverChildren).
int widerOf(int current, float size)
{
    // The comparison uses the untruncated size: 40 against 40.7 selects 40.7, which is cut to 40
    // again. A negative size never beats a running value that starts at 0.
    return static_cast<int>((current >= size || std::isnan(size)) ? static_cast<float>(current) : size);
}

// Bounds of the column and row layouts (see countsCoverChildren).
constexpr float kMostAlignedSide = 65536.0f;
constexpr ssize_t kMostAlignedItems = 16384;

ValueVector collectCounts(int first, va_list args)
{
    ValueVector counts;
    // The list ends at the first 0, which the caller has to supply as an int; without it va_arg
    // reads past the arguments. 2, 3, 0 yields two counts. Negative counts are kept here and
    // rejected by countsCoverChildren().
    for (int count = first; count != 0; count = va_arg(args, int))
        counts.push_back(Value(count));
    return counts;
}

} // namespace menu_detail

using menu_detail::kMostAlignedItems;
using menu_detail::kMostAlignedSide;
using menu_detail::widerOf;

Menu* Menu::create()
{
    return createWithArray(Vector<MenuItem*>());
}

Menu* Menu::create(MenuItem* item, ...)
{
    va_list args;
    va_start(args, item);
    Menu* menu = createWithItems(item, args);
    va_end(args);
    return menu;
}

Menu* Menu::createWithItems(MenuItem* item, va_list args)
{
    Vector<MenuItem*> items;
    // A null pointer must end the arguments. If the first item is null, args is not read and the
    // menu is empty.
    for (MenuItem* next = item; next; next = va_arg(args, MenuItem*))
        items.pushBack(next);
    return createWithArray(items);
}

Menu* Menu::createWithArray(const Vector<MenuItem*>& items)
{
    auto* menu = new Menu();
    if (menu->initWithArray(items)) {
        menu->autorelease();
        return menu;
    }
    delete menu;
    return nullptr;
}

Menu::~Menu() = default;

bool Menu::init()
{
    return initWithArray(Vector<MenuItem*>());
}

bool Menu::initWithArray(const Vector<MenuItem*>& items)
{
    if (!Layer::init())
        return false;
    _enabled = true;
    const Size size = Director::getInstance()->getWinSize();
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setContentSize(size);
    // With the anchor ignored, the position is that of the menu's lower left corner: in a 960 x
    // 640 window the origin lies at (480, 320), and an item at (0, 0) appears in the middle of the
    // window.
    setPosition(size.width * 0.5f, size.height * 0.5f);

    int z = 0;
    // Rising z orders preserve the order of the array among the children, which decides both their
    // place in a layout and who is hit first.
    for (MenuItem* item : items)
        addChild(item, z++);

    _selectedItem = nullptr;
    _state = State::WAITING;
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);

    auto* listener = EventListenerTouchOneByOne::create();
    // Once handleTouchBegan() returns true, the touch is withheld from the listeners behind this
    // one.
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](Touch* touch, Event* event) { return handleTouchBegan(touch, event); };
    listener->onTouchMoved = [this](Touch* touch, Event* event) { handleTouchMoved(touch, event); };
    listener->onTouchEnded = [this](Touch* touch, Event* event) { handleTouchEnded(touch, event); };
    listener->onTouchCancelled = [this](Touch* touch, Event* event) { handleTouchCancelled(touch, event); };
    _eventDispatcher->addEventListenerWithSceneGraphPriority(listener, this);
    return true;
}

std::string Menu::getDescription() const
{
    char text[64];
    std::snprintf(text, sizeof(text), "<Menu | Tag = %d>", _tag);
    return text;
}

// Nodes that are not MenuItems are accepted by all of these overloads. findItemAt() passes over
// them, but the layouts count and move them like items.
void Menu::addChild(Node* child)
{
    Node::addChild(child);
}

void Menu::addChild(Node* child, int localZOrder)
{
    Node::addChild(child, localZOrder);
}

void Menu::addChild(Node* child, int localZOrder, int tag)
{
    Node::addChild(child, localZOrder, tag);
}

void Menu::addChild(Node* child, int localZOrder, const std::string& name)
{
    Node::addChild(child, localZOrder, name);
}

void Menu::removeChild(Node* child, bool cleanup)
{
    // Cleared before the removal so that no later touch event reaches an item that has left the
    // menu. Tracking goes on; the handlers cope with a null selection.
    if (child && child == _selectedItem)
        _selectedItem = nullptr;
    Node::removeChild(child, cleanup);
}

void Menu::removeAllChildrenWithCleanup(bool cleanup)
{
    _selectedItem = nullptr;
    Node::removeAllChildrenWithCleanup(cleanup);
}

void Menu::onEnter()
{
    if (_scriptType == kScriptKindProxy
        && ScriptEngineRegistry::getInstance()->sendNodeEventToScriptObjectExtended(this, kNodeOnEnter))
        return;
    Node::onEnter();
}

void Menu::onExit()
{
    // A true result means the script took over the event, and this call then skips the touch reset
    // and Layer::onExit().
    if (_scriptType == kScriptKindProxy
        && ScriptEngineRegistry::getInstance()->sendNodeEventToScriptObjectExtended(this, kNodeOnExit))
        return;
    // A menu leaving in the middle of a touch would otherwise stay in TRACKING_TOUCH, and
    // handleTouchBegan() would refuse new touches after its return.
    if (_state == State::TRACKING_TOUCH) {
        if (_selectedItem) {
            _selectedItem->unselected();
            _selectedItem = nullptr;
        }
        _state = State::WAITING;
    }
    Layer::onExit();
}

MenuItem* Menu::findItemAt(Touch* touch, const Camera* camera)
{
    const Vec2 location = touch->getLocation();
    // The first match in child order wins, so of two overlapping items the one earlier in
    // _children gets the touch.
    for (Node* child : _children) {
        auto* item = dynamic_cast<MenuItem*>(child);
        if (!item || !item->isVisible() || !item->isEnabled())
            continue;
        // The rectangle is in the item's own space; the world-to-node transform accounts for its
        // position, scale and rotation.
        const Size& size = item->getContentSize();
        const Rect rect(0, 0, size.width, size.height);
        if (isScreenPointInRect(location, camera, item->getWorldToNodeTransform(), rect, nullptr))
            return item;
    }
    return nullptr;
}

bool Menu::handleTouchBegan(Touch* touch, Event* /*event*/)
{
    const Camera* camera = Camera::getVisitingCamera();
    // The state test turns away a second finger while the first is being tracked.
    if (_state != State::WAITING || !_visible || !_enabled || !camera)
        return false;
    // An item's own visible flag says nothing about a hidden ancestor, so the whole parent chain
    // is checked.
    for (Node* ancestor = _parent; ancestor; ancestor = ancestor->getParent()) {
        if (!ancestor->isVisible())
            return false;
    }
    _selectedItem = findItemAt(touch, camera);
    if (!_selectedItem)
        return false;
    _state = State::TRACKING_TOUCH;
    // Kept for handleTouchMoved(), so that the whole touch is tested through the camera it began
    // with.
    _selectedWithCamera = camera;
    _selectedItem->selected();
    return true;
}

void Menu::handleTouchMoved(Touch* touch, Event* /*event*/)
{
    MenuItem* current = findItemAt(touch, _selectedWithCamera);
    // Returning here avoids repeated selected() calls while the finger stays on one item. Sliding
    // off leaves a null selection with tracking still on, so sliding back selects again, and
    // lifting outside activates nothing.
    if (current == _selectedItem)
        return;
    if (_selectedItem)
        _selectedItem->unselected();
    _selectedItem = current;
    if (_selectedItem)
        _selectedItem->selected();
}

void Menu::handleTouchEnded(Touch* /*touch*/, Event* /*event*/)
{
    // Activation may take the menu out of the scene.
    retain();
    if (_selectedItem) {
        // Unselected first, so the item has dropped its selected state by the time its action
        // runs. During activate() the state is still TRACKING_TOUCH, so a resulting onExit() goes
        // through its reset.
        _selectedItem->unselected();
        _selectedItem->activate();
    }
    _state = State::WAITING;
    _selectedWithCamera = nullptr;
    release();
}

void Menu::handleTouchCancelled(Touch* /*touch*/, Event* /*event*/)
{
    // The menu stays alive until _state is written, even if unselected() causes it to be released.
    // A cancelled touch never activates.
    retain();
    if (_selectedItem)
        _selectedItem->unselected();
    _state = State::WAITING;
    release();
}

// ---- layouts ----

void Menu::alignItemsVertically()
{
    alignItemsVerticallyWithPadding(5.0f);
}

void Menu::alignItemsVerticallyWithPadding(float padding)
{
    // Starting at -padding cancels one gap, as n items have n - 1 gaps between them. Two items 40
    // high with padding 5 give -5 + 45 + 45 = 85; y starts at 42.5 and the items land at 22.5 and
    // -22.5.
    float height = -padding;
    for (Node* child : _children)
        height += child->getContentSize().height * child->getScaleY() + padding;
    float y = height / 2.0f;
    for (Node* child : _children) {
        const float h = child->getContentSize().height * child->getScaleY();
        child->setPosition(0.0f, y - h / 2.0f);
        y -= h + padding;
    }
}

void Menu::alignItemsHorizontally()
{
    alignItemsHorizontallyWithPadding(5.0f);
}

void Menu::alignItemsHorizontallyWithPadding(float padding)
{
    // Scaled widths 100 and 50 with padding 10 give -10 + 110 + 60 = 160; x starts at -80 and the
    // items land at -30 and 55.
    float width = -padding;
    for (Node* child : _children)
        width += child->getContentSize().width * child->getScaleX() + padding;
    float x = -width / 2.0f;
    for (Node* child : _children) {
        const float w = child->getContentSize().width * child->getScaleX();
        child->setPosition(x + w / 2.0f, 0.0f);
        x += w + padding;
    }
}

void Menu::alignItemsInColumns(int columns, ...)
{
    // Each argument is the number of columns in one row, up to a closing 0: 2, 3, 0 arranges five
    // items as a row of two above a row of three.
    va_list args;
    va_start(args, columns);
    alignItemsInColumnsWithVaList(columns, args);
    va_end(args);
}

void Menu::alignItemsInColumnsWithVaList(int columns, va_list args)
{
    alignItemsInColumnsWithArray(menu_detail::collectCounts(columns, args));
}

void Menu::alignItemsInRows(int rows, ...)
{
    va_list args;
    va_start(args, rows);
    alignItemsInRowsWithVaList(rows, args);
    va_end(args);
}

void Menu::alignItemsInRowsWithVaList(int rows, va_list args)
{
    alignItemsInRowsWithArray(menu_detail::collectCounts(rows, args));
}

bool Menu::countsCoverChildren(const ValueVector& counts, const char* caller) const
{
    // Wider than int, so that large counts cannot overflow the sum and match by accident.
    long long total = 0;
    for (const Value& count : counts) {
        const int n = count.asInt();
        if (n <= 0) {
            log("%s: a count of %d items; nothing is moved", caller, n);
            return false;
        }
        total += n;
    }
    // Positive counts with exactly this sum let the layouts index them without a bounds check: the
    // last row or column is completed by the last child. An empty list passes for an empty menu,
    // and the loops then do nothing.
    if (total != static_cast<long long>(_children.size())) {
        log("%s: the counts hold %lld items for %d children; nothing is moved", caller, total,
            static_cast<int>(_children.size()));
        return false;
    }
    // The grid sums the children's sides in ints: each side within
    // kMostAlignedSide and at most kMostAlignedItems items keep the sums in
    // range (2^14 x (2^16 + 10) < 2^31).
    if (_children.size() > kMostAlignedItems) {
        log("%s: %d children are more than %d; nothing is moved", caller, static_cast<int>(_children.size()),
            static_cast<int>(kMostAlignedItems));
        return false;
    }
    for (Node* child : _children) {
        const Size& side = child->getContentSize();
        // Negated so that a NaN side, for which every comparison is false, is refused too.
        if (!(std::fabs(side.width) <= kMostAlignedSide && std::fabs(side.height) <= kMostAlignedSide)) {
            log("%s: a child of %g x %g points is past %g a side; nothing is moved", caller,
                static_cast<double>(side.width), static_cast<double>(side.height),
                static_cast<double>(kMostAlignedSide));
            return false;
        }
    }
    return true;
}

void Menu::alignItemsInColumnsWithArray(const ValueVector& rows)
{
    if (!countsCoverChildren(rows, "Menu::alignItemsInColumns"))
        return;

    // The first pass only measures. Starting at -5 removes the gap after the last row: rows 40 and
    // 30 high give -5 + 45 + 35 = 75, and y below starts at 75 / 2 = 37 in integer division.
    int height = -5;
    size_t row = 0;
    int rowHeight = 0;
    int columnsOccupied = 0;
    for (Node* child : _children) {
        rowHeight = widerOf(rowHeight, child->getContentSize().height);
        ++columnsOccupied;
        if (columnsOccupied >= rows[row].asInt()) {
            height += rowHeight + 5;
            columnsOccupied = 0;
            rowHeight = 0;
            ++row;
        }
    }

    const Size size = getContentSize();
    // columnsOccupied is not reset here because the first pass ended on a completed row and left
    // it at 0.
    row = 0;
    rowHeight = 0;
    int rowColumns = 0;
    float w = 0.0f;
    float x = 0.0f;
    float y = static_cast<float>(height / 2);
    for (Node* child : _children) {
        // Zero marks the start of a row. Its n items divide the width into n + 1 equal gaps: three
        // columns in a width of 960 give w = 240 and positions -240, 0 and 240.
        if (rowColumns == 0) {
            rowColumns = rows[row].asInt();
            w = size.width / static_cast<float>(1 + rowColumns);
            x = w;
        }
        const float childHeight = child->getContentSize().height;
        rowHeight = widerOf(rowHeight, childHeight);
        // y is the top of the row, so items with centred anchors line up along their upper edges
        // whatever their heights.
        child->setPosition(x - size.width / 2, y - childHeight / 2);
        x += w;
        ++columnsOccupied;
        if (columnsOccupied >= rowColumns) {
            y -= static_cast<float>(rowHeight + 5);
            columnsOccupied = 0;
            rowColumns = 0;
            rowHeight = 0;
            ++row;
        }
    }
}

void Menu::alignItemsInRowsWithArray(const ValueVector& columns)
{
    if (!countsCoverChildren(columns, "Menu::alignItemsInRows"))
        return;

    // Width and height of each column are recorded in the first pass, because the second needs
    // them before it has visited the column's items.
    std::vector<int> columnWidths;
    std::vector<int> columnHeights;
    int width = -10;
    int columnHeight = -5;
    size_t column = 0;
    int columnWidth = 0;
    int rowsOccupied = 0;
    for (Node* child : _children) {
        const Size& childSize = child->getContentSize();
        columnWidth = widerOf(columnWidth, childSize.width);
        // The truncation happens per item: a height of 40.5 adds 45.
        columnHeight += static_cast<int>(childSize.height + 5);
        ++rowsOccupied;
        if (rowsOccupied >= columns[column].asInt()) {
            columnWidths.push_back(columnWidth);
            columnHeights.push_back(columnHeight);
            width += columnWidth + 10;
            rowsOccupied = 0;
            columnWidth = 0;
            columnHeight = -5;
            ++column;
        }
    }

    const Size size = getContentSize();
    column = 0;
    columnWidth = 0;
    int columnRows = 0;
    // Widths 100 and 95 give -10 + 110 + 105 = 205, so the first column's left edge is at -102,
    // the half being cut towards zero.
    float x = static_cast<float>(-width / 2);
    float y = 0.0f;
    for (Node* child : _children) {
        // Zero marks the start of a column; its count and recorded height are loaded once, on its
        // first item.
        if (columnRows == 0) {
            columnRows = columns[column].asInt();
            y = static_cast<float>(columnHeights[column]);
        }
        const Size& childSize = child->getContentSize();
        columnWidth = widerOf(columnWidth, childSize.width);
        // x is the column's left edge; half the recorded width centres narrow and wide items on
        // one line.
        child->setPosition(x + static_cast<float>(columnWidths[column] / 2), y - size.height / 2);
        y -= childSize.height + 10;
        ++rowsOccupied;
        if (rowsOccupied >= columnRows) {
            x += static_cast<float>(columnWidth + 5);
            rowsOccupied = 0;
            columnRows = 0;
            columnWidth = 0;
            ++column;
        }
    }
}

} // namespace veved2d
