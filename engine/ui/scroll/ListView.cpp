/*
 * Keeps an ordered list of widgets inside a scroll view and lays them out as a row or a column.
 * _items holds the order and the inner container holds the children; the container reports its
 * removals back, so the two stay in step whichever way a child leaves. Changes to items or spacing
 * mark the layout as due, and doLayout() later writes z orders, margins and the inner size before
 * it places the children. Jumps run that layout first. Magnetic alignment picks an item near a
 * point of the view and turns a scroll into one that ends with that item aligned.
 */
#include "engine/ui/scroll/ListView.h"

#include "engine/base/InitAutoreleased.h"
#include "engine/base/KeepAlive.h"
#include "engine/base/Log.h"
#include "engine/base/ObjectFactory.h"
#include "engine/base/WeakRef.h"

#include <algorithm>
#include <new>

namespace veved2d {
namespace ui {

namespace {

// Registers the class under its name before main() runs, so the factory can create a list from the
// string "ListView".
ObjectFactory::TInfo s_listViewType("ListView", &ListView::createInstance);

// The item point a magnetic type aligns.
Vec2 magneticAnchorFor(ListView::MagneticType type)
{
    // The same vector also serves as a ratio of the view: callers bring this point of the item to
    // the same relative point of the view. CENTER, for example, puts the item's middle on the
    // middle of the view.
    switch (type) {
    case ListView::MagneticType::NONE:
        return Vec2(0.0f, 0.0f);
    case ListView::MagneticType::CENTER:
        return Vec2(0.5f, 0.5f);
    case ListView::MagneticType::BOTH_END:
        return Vec2(0.0f, 1.0f);
    case ListView::MagneticType::LEFT:
        return Vec2(0.0f, 0.5f);
    case ListView::MagneticType::RIGHT:
        return Vec2(1.0f, 0.5f);
    case ListView::MagneticType::TOP:
        return Vec2(0.5f, 1.0f);
    case ListView::MagneticType::BOTTOM:
        return Vec2(0.5f, 0.0f);
    }
    return Vec2(0.0f, 0.0f);
}

} // namespace

// The list's inner container: tells the list when it loses a child, by
// whatever path (the list's removeChild, the child's removeFromParent, the
// container's own removal calls).
class ListViewContainer : public Layout {
public:
    // Gives null if allocation or initialisation fails; the list is linked only to a container
    // that was set up.
    static ListViewContainer* create(ListView* list)
    {
        auto* container = initAutoreleased(new (std::nothrow) ListViewContainer());
        if (container)
            container->_list = list;
        return container;
    }

    // The list is going: no more news for it.
    void forget() { _list.reset(); }

    // Whether the child may go into this container (the refusal logs the
    // container's line).
    bool accepts(Node* child) const { return canAdoptChild(child, "Layout::addChild"); }

    void removeChild(Node* child, bool cleanup = true) override
    {
        // A node that is not a child here goes to the base class without a report, since no item
        // has left.
        if (!child || child->getParent() != this) {
            Layout::removeChild(child, cleanup);
            return;
        }
        // The parent may hold the last reference, and the child is still read after the removal.
        KeepAlive keep(child);
        Layout::removeChild(child, cleanup);
        // Reported only once the child has really left; if the base class kept it, the item stays
        // in the list.
        if (child->getParent() != this)
            if (ListView* list = _list.get())
                list->itemLeftContainer(child);
    }
    // Sent through the overload below, so that this way of clearing reports to the list as well.
    void removeAllChildren() override { removeAllChildrenWithCleanup(true); }
    void removeAllChildrenWithCleanup(bool cleanup) override
    {
        Layout::removeAllChildrenWithCleanup(cleanup);
        if (ListView* list = _list.get())
            list->containerCleared();
    }

private:
    // Weak: the list owns this container.
    WeakRef<ListView> _list;
};

ListView* ListView::create()
{
    return initAutoreleased(new (std::nothrow) ListView());
}

Ref* ListView::createInstance() { return create(); }

ListView::ListView() = default;

ListView::~ListView()
{
    // The base class still holds the container after this body ends. Without forget(), removals
    // during its teardown could call into a half-destroyed list. The cast also covers a container
    // that was never made.
    if (auto* container = dynamic_cast<ListViewContainer*>(_innerContainer.get()))
        container->forget();
    _listViewEventSelector = nullptr;
    _items.clear();
    _model = nullptr;
}

bool ListView::init()
{
    if (!ScrollView::init())
        return false;
    // Comes after the base init, as it goes through ScrollView's layout type and direction
    // setters.
    setDirection(Direction::VERTICAL);
    return true;
}

// ---- items

void ListView::setItemModel(Widget* model)
{
    // Null is ignored, so a model once set cannot be taken away by this call.
    if (!model)
        return;
    _model = model;
}

void ListView::pushBackDefaultItem()
{
    if (!_model)
        return;
    Widget* item = _model->clone();
    if (!item)
        return;
    // The item has no place in the list yet, so it gets the margins of a middle item. The
    // requested layout sets the right ones, for example the top padding if it turns out to be the
    // first.
    applyItemLayoutParameter(item);
    addChild(item);
    requestDoLayout();
}

void ListView::insertDefaultItem(ssize_t index)
{
    if (!_model)
        return;
    if (Widget* item = _model->clone())
        insertCustomItem(item, index);
}

void ListView::pushBackCustomItem(Widget* item)
{
    if (!item)
        return;
    applyItemLayoutParameter(item);
    addChild(item);
    requestDoLayout();
}

void ListView::insertCustomItem(Widget* item, ssize_t index)
{
    // Before init there is no inner container to hold the item.
    if (!item || !getInnerContainer())
        return;
    // An index equal to the size is allowed and appends.
    if (index < 0 || index > _items.size()) {
        log("ListView::insertCustomItem: index %zd outside 0..%zd", index, _items.size());
        return;
    }
    Layout* container = getInnerContainer();
    const ssize_t old = getIndex(item);
    if (old != -1 && item->getParent() == container) {
        // An item of the list moves: one entry, at the index (the last
        // place at most), the selection following it.
        Widget* selected = getItem(_curSelectedIndex);
        // The selection is remembered as a widget, because erasing and inserting shift the
        // indices. After the erase the list is one shorter: moving item 0 of 3 to index 3 leaves 2
        // entries, and min(3, 2) puts it last.
        KeepAlive keep(item);
        _items.erase(old);
        _items.insert(std::min(index, _items.size()), item);
        _curSelectedIndex = selected ? static_cast<int>(getIndex(selected)) : -1;
        markItemsChanged();
        requestDoLayout();
        return;
    }
    // A child of another parent is refused before the list changes.
    auto* own = dynamic_cast<ListViewContainer*>(container);
    // accepts() logs its own refusal; a container of another class is checked and logged here.
    if (own ? !own->accepts(item) : item->getParent() != nullptr) {
        if (!own)
            log("Layout::addChild: the child already has a parent");
        return;
    }
    // The selection stays with its widget: with item 2 selected, an insert at 1 makes it 3, while
    // an insert at 3 leaves it at 2.
    if (_curSelectedIndex != -1 && _curSelectedIndex >= index)
        ++_curSelectedIndex;
    _items.insert(index, item);
    markItemsChanged();
    // Straight into the inner container, so the item is not appended again.
    container->addChild(item, item->getLocalZOrder(), item->getTag());
    // Done after the item is in both _items and the container, so that the index lookup finds its
    // real place and chooses the margins for it.
    applyItemLayoutParameter(item);
    requestDoLayout();
}

void ListView::removeItem(ssize_t index)
{
    // An index out of range finds no item and nothing happens.
    if (Widget* item = getItem(index))
        removeChild(item, true);
}

// On an empty list the index is -1, which removeItem() ignores.
void ListView::removeLastItem() { removeItem(_items.size() - 1); }

void ListView::removeAllItems() { removeAllChildren(); }

Widget* ListView::getItem(ssize_t index) const
{
    // Callers rely on this null as their range check, including for the selection value -1.
    if (index < 0 || index >= _items.size())
        return nullptr;
    return _items.at(index);
}

ssize_t ListView::getIndex(Widget* item) const
{
    if (!item)
        return -1;
    return _items.getIndex(item);
}

// Which positions count as out of bounds depends on the sizes of the first and last items, so a
// stored amount is no longer valid once the items change.
void ListView::markItemsChanged() { _outOfBoundaryAmountDirty = true; }

// ---- node operations

void ListView::addChild(Node* child)
{
    // Checked before the child's z order and name are read. The overloads with three arguments do
    // the list's bookkeeping, so the item is entered once.
    if (canAdoptChild(child, "ListView::addChild"))
        addChild(child, child->getLocalZOrder(), child->getName());
}

void ListView::addChild(Node* child, int localZOrder)
{
    if (canAdoptChild(child, "ListView::addChild"))
        addChild(child, localZOrder, child->getName());
}

// A refused child becomes no item.
void ListView::addChild(Node* child, int localZOrder, int tag)
{
    if (!canAdoptChild(child, "ListView::addChild"))
        return;
    ScrollView::addChild(child, localZOrder, tag);
    // Other nodes become children of the container but not items: they have no index and add
    // nothing to the inner size.
    if (auto* widget = dynamic_cast<Widget*>(child)) {
        _items.pushBack(widget);
        markItemsChanged();
    }
}

void ListView::addChild(Node* child, int localZOrder, const std::string& name)
{
    if (!canAdoptChild(child, "ListView::addChild"))
        return;
    ScrollView::addChild(child, localZOrder, name);
    if (auto* widget = dynamic_cast<Widget*>(child)) {
        // The new item goes to the end, whatever its z order; the next layout pass overwrites that
        // z order with the item's index.
        _items.pushBack(widget);
        markItemsChanged();
    }
}

void ListView::removeChild(Node* child, bool cleanup)
{
    if (!child)
        return;
    // Kept alive until the inner container has let it go.
    KeepAlive keep(child);
    // The entry goes first, while its index is still known. When the container then reports the
    // same child, the lookup gives -1 and the selection is not shifted twice.
    itemLeftContainer(child);
    ScrollView::removeChild(child, cleanup);
    markItemsChanged();
    requestDoLayout();
}

void ListView::itemLeftContainer(Node* child)
{
    // Nodes that are not widgets, and widgets no longer listed, change nothing here.
    auto* widget = dynamic_cast<Widget*>(child);
    const ssize_t index = widget ? getIndex(widget) : -1;
    if (index == -1)
        return;
    // With item 3 selected, removing item 1 makes the selection 2, removing item 3 clears it to
    // -1, and removing item 4 leaves it alone. This has to be settled before the entry is erased.
    if (_curSelectedIndex > index)
        --_curSelectedIndex;
    else if (_curSelectedIndex == index)
        _curSelectedIndex = -1;
    _items.erase(index);
    markItemsChanged();
    requestDoLayout();
}

void ListView::containerCleared()
{
    // No widget is left to follow, so the selection is cleared instead of shifted.
    _curSelectedIndex = -1;
    _items.clear();
    markItemsChanged();
    requestDoLayout();
}

// Supplies the container class that reports removals, in place of a plain Layout.
Layout* ListView::makeInnerContainer() { return ListViewContainer::create(this); }

void ListView::removeAllChildren() { removeAllChildrenWithCleanup(true); }

void ListView::removeAllChildrenWithCleanup(bool cleanup)
{
    ScrollView::removeAllChildrenWithCleanup(cleanup);
    // Repeats what containerCleared() does, which is harmless on an empty list and keeps the list
    // right when the container does not report.
    _curSelectedIndex = -1;
    _items.clear();
    markItemsChanged();
}

// ---- settings

void ListView::setGravity(Gravity gravity)
{
    if (_gravity == gravity)
        return;
    _gravity = gravity;
    requestDoLayout();
}

void ListView::setMagneticType(MagneticType type)
{
    _magneticType = type;
    // The type decides how far the boundaries are widened in getOutOfBoundaryAmount(), so a stored
    // amount is out of date. The scroll then aligns an item at once instead of at the next touch.
    _outOfBoundaryAmountDirty = true;
    startMagneticScroll();
}

void ListView::setItemsMargin(float margin)
{
    if (_itemsMargin == margin)
        return;
    _itemsMargin = margin;
    requestDoLayout();
}

void ListView::setPadding(float left, float top, float right, float bottom)
{
    if (left == _leftPadding && top == _topPadding && right == _rightPadding && bottom == _bottomPadding)
        return;
    _leftPadding = left;
    _topPadding = top;
    _rightPadding = right;
    _bottomPadding = bottom;
    requestDoLayout();
}

void ListView::setPaddingField(float& field, float padding)
{
    // The field is passed by reference, so the four setters share one comparison, and an unchanged
    // value causes no layout pass.
    if (padding == field)
        return;
    field = padding;
    requestDoLayout();
}

void ListView::setLeftPadding(float padding) { setPaddingField(_leftPadding, padding); }

void ListView::setTopPadding(float padding) { setPaddingField(_topPadding, padding); }

void ListView::setRightPadding(float padding) { setPaddingField(_rightPadding, padding); }

void ListView::setBottomPadding(float padding) { setPaddingField(_bottomPadding, padding); }

void ListView::setScrollDuration(float time)
{
    // Negative times are ignored, and so is NaN, for which the comparison is false. Magnetic
    // scrolls take this time too, through the shorter scrollToItem().
    if (time >= 0.0f)
        _scrollTime = time;
}

void ListView::setDirection(Direction direction)
{
    // The layout type follows the direction for a row or a column. NONE and BOTH keep the last
    // one, and a value outside the enum changes nothing at all.
    switch (direction) {
    case Direction::VERTICAL:
        ScrollView::setLayoutType(Layout::Type::VERTICAL);
        break;
    case Direction::HORIZONTAL:
        ScrollView::setLayoutType(Layout::Type::HORIZONTAL);
        break;
    case Direction::NONE:
    case Direction::BOTH:
        break;
    default:
        return;
    }
    ScrollView::setDirection(direction);
}

// ---- layout

void ListView::applyItemLayoutParameter(Widget* item)
{
    // An existing linear parameter is changed in place; a new one is made only when the item has
    // none of that class.
    auto* parameter = dynamic_cast<LinearLayoutParameter*>(item->getLayoutParameter(LayoutParameter::Type::LINEAR));
    const bool made = !parameter;
    if (made)
        parameter = LinearLayoutParameter::create();
    // doLayout() leaves the item's index here, which saves a search per item and keeps a pass
    // linear. The entry is compared with the item, so a hint that no longer fits falls back to the
    // search.
    const bool atHint = _layoutItemIndex >= 0 && _layoutItemIndex < _items.size() && _items.at(_layoutItemIndex) == item;
    // An item outside the inner container is in no place of the list (an
    // item being added): no search for it.
    const ssize_t index = atHint ? _layoutItemIndex : item->getParent() == getInnerContainer() ? getIndex(item) : -1;
    const ssize_t last = _items.size() - 1;
    switch (getDirection()) {
    case Direction::VERTICAL: {
        // A gravity meant for the other axis falls to the default case and leaves the parameter's
        // gravity as it was.
        switch (_gravity) {
        case Gravity::LEFT:
            parameter->setGravity(LinearLayoutParameter::LinearGravity::LEFT);
            break;
        case Gravity::RIGHT:
            parameter->setGravity(LinearLayoutParameter::LinearGravity::RIGHT);
            break;
        case Gravity::CENTER_HORIZONTAL:
            parameter->setGravity(LinearLayoutParameter::LinearGravity::CENTER_HORIZONTAL);
            break;
        default:
            break;
        }
        // The gap between two items is the top margin of the lower one. With top padding 10, items
        // margin 5, bottom padding 8 and three items, the top margins are 10, 5, 5 and the bottom
        // margins 0, 0, 8.
        const float top = index == 0 ? _topPadding : _itemsMargin;
        // A single item is both first and last and gets no bottom margin;
        // updateInnerContainerSize() still counts the bottom padding in the height.
        const float bottom = (index == last && index != 0) ? _bottomPadding : 0.0f;
        parameter->setMargin(Margin(_leftPadding, top, _rightPadding, bottom));
        break;
    }
    case Direction::HORIZONTAL: {
        switch (_gravity) {
        case Gravity::TOP:
            parameter->setGravity(LinearLayoutParameter::LinearGravity::TOP);
            break;
        case Gravity::BOTTOM:
            parameter->setGravity(LinearLayoutParameter::LinearGravity::BOTTOM);
            break;
        case Gravity::CENTER_VERTICAL:
            parameter->setGravity(LinearLayoutParameter::LinearGravity::CENTER_VERTICAL);
            break;
        default:
            break;
        }
        // The same scheme along a row: the left margin carries the gap, and the top and bottom
        // paddings apply to every item.
        const float left = index == 0 ? _leftPadding : _itemsMargin;
        const float right = (index == last && index != 0) ? _rightPadding : 0.0f;
        parameter->setMargin(Margin(left, _topPadding, right, _bottomPadding));
        break;
    }
    default:
        break;
    }
    // Attached after it is filled in, so the item never receives a parameter with default margins.
    if (made)
        item->setLayoutParameter(parameter);
}

// Sets a flag and no more, so many changes in a row cost one layout pass.
void ListView::requestDoLayout() { _innerContainerDoLayoutDirty = true; }

void ListView::handleSizeChanged()
{
    // The list's own width or height is part of the inner size, so a new size needs a new layout.
    ScrollView::handleSizeChanged();
    requestDoLayout();
}

void ListView::updateInnerContainerSize()
{
    const ssize_t count = _items.size();
    // There is one gap fewer than items. The test for an empty list keeps the sum from going
    // negative, as count - 1 would be -1.
    const float margins = count > 0 ? static_cast<float>(count - 1) * _itemsMargin : 0.0f;
    switch (getDirection()) {
    case Direction::VERTICAL: {
        // Three items of height 40 with margin 5 and paddings 10 and 8 give 10 + 18 + 120 = 148.
        // This total has to agree with the margins that applyItemLayoutParameter() hands out.
        float height = margins + _topPadding + _bottomPadding;
        for (Widget* item : _items)
            height += item->getContentSize().height;
        setInnerContainerSize(Size(_contentSize.width, height));
        break;
    }
    case Direction::HORIZONTAL: {
        float width = margins + _leftPadding + _rightPadding;
        for (Widget* item : _items)
            width += item->getContentSize().width;
        setInnerContainerSize(Size(width, _contentSize.height));
        break;
    }
    default:
        break;
    }
}

namespace {
// Sizing the inner container moves it, and a scroll handler may then add
// or remove items and ask for a layout. The pass runs again for that, at
// most this many times in one go: a handler that asks on every move cannot
// hold the frame, and what it asks after that waits for the next visit.
constexpr int kLayoutPassesInOneGo = 4;
} // namespace

void ListView::doLayout()
{
    for (int pass = 0; pass < kLayoutPassesInOneGo; ++pass) {
        // Checked before each pass: the loop ends as soon as a pass leaves no new request, which
        // is usually after the first.
        if (!_innerContainerDoLayoutDirty || !getInnerContainer())
            return;
        // Cleared first: a request made during the pass is kept.
        _innerContainerDoLayoutDirty = false;
        int z = 0;
        for (Widget* item : _items) {
            // The hint that lets applyItemLayoutParameter() skip its search.
            _layoutItemIndex = z;
            // Moving an item changes _items alone. Numbering the z orders 0, 1, 2 and so on
            // carries the list's order over to the container's children.
            item->setLocalZOrder(z++);
            applyItemLayoutParameter(item);
        }
        // Withdrawn, so that calls outside a pass search for their item.
        _layoutItemIndex = -1;
        // Sized before the forced layout, so that the children are placed within the new size.
        updateInnerContainerSize();
        getInnerContainer()->forceDoLayout();
    }
}

// ---- jumps: laid out first, so the inner size is current

void ListView::jumpToBottom()
{
    // Without this pass, items added since the last layout would be missing from the inner size,
    // and the jump would stop at the old end.
    doLayout();
    ScrollView::jumpToBottom();
}

void ListView::jumpToTop()
{
    doLayout();
    ScrollView::jumpToTop();
}

void ListView::jumpToLeft()
{
    doLayout();
    ScrollView::jumpToLeft();
}

void ListView::jumpToRight()
{
    doLayout();
    ScrollView::jumpToRight();
}

void ListView::jumpToTopLeft()
{
    doLayout();
    ScrollView::jumpToTopLeft();
}

void ListView::jumpToTopRight()
{
    doLayout();
    ScrollView::jumpToTopRight();
}

void ListView::jumpToBottomLeft()
{
    doLayout();
    ScrollView::jumpToBottomLeft();
}

void ListView::jumpToBottomRight()
{
    doLayout();
    ScrollView::jumpToBottomRight();
}

void ListView::jumpToPercentVertical(float percent)
{
    // A percentage is a share of the scrollable length, so the same number means another place
    // once the inner size changes.
    doLayout();
    ScrollView::jumpToPercentVertical(percent);
}

void ListView::jumpToPercentHorizontal(float percent)
{
    doLayout();
    ScrollView::jumpToPercentHorizontal(percent);
}

void ListView::jumpToPercentBothDirection(const Vec2& percent)
{
    doLayout();
    ScrollView::jumpToPercentBothDirection(percent);
}

// ---- queries

Vec2 ListView::calculateItemPositionWithAnchor(Widget* item, const Vec2& itemAnchorPoint)
{
    // The result is in the inner container's coordinates. An item with left 0, bottom 200 and size
    // 100 × 40 has its middle (0.5, 0.5) at (50, 220).
    const Size& size = item->getContentSize();
    return Vec2(item->getLeftBoundary() + size.width * itemAnchorPoint.x,
                item->getBottomBoundary() + size.height * itemAnchorPoint.y);
}

Vec2 ListView::viewPointInInnerContainer(const Vec2& ratio) const
{
    // Subtracting the container's position turns a point of the view into one of the content. In a
    // 100 × 300 view with the container at (0, -400), the ratio (0.5, 0.5) gives (50, 150 + 400) =
    // (50, 550).
    const Vec2 inner = getInnerContainerPosition();
    return Vec2(_contentSize.width * ratio.x - inner.x, _contentSize.height * ratio.y - inner.y);
}

Widget* ListView::getClosestItemToPosition(const Vec2& targetPosition, const Vec2& itemAnchorPoint) const
{
    if (_items.empty())
        return nullptr;
    // Bisection: the items are ordered along the list's axis.
    ssize_t first = 0;
    ssize_t last = _items.size() - 1;
    // Distances are measured from the item point named by the anchor, not from the item's nearest
    // edge. They use the places of the last layout.
    float distanceFirst = targetPosition.distance(calculateItemPositionWithAnchor(_items.at(first), itemAnchorPoint));
    float distanceLast = targetPosition.distance(calculateItemPositionWithAnchor(_items.at(last), itemAnchorPoint));
    for (;;) {
        // Reached at once for a list of one item. For two neighbours the nearer wins, and a tie
        // goes to the earlier one.
        if (first == last)
            return _items.at(first);
        if (last - first == 1)
            return distanceFirst <= distanceLast ? _items.at(first) : _items.at(last);
        // The farther end is replaced by the middle. For points 10, 20, 30, 40 and target 32, the
        // end distances 22 and 8 move first to 20, then 12 and 8 move it to 30, and 2 against 8
        // picks 30. At least one item lies between the ends here, so the range shrinks in every
        // round.
        const ssize_t mid = (first + last) / 2;
        const float distanceMid = targetPosition.distance(calculateItemPositionWithAnchor(_items.at(mid), itemAnchorPoint));
        if (distanceFirst <= distanceLast) {
            last = mid;
            distanceLast = distanceMid;
        } else {
            first = mid;
            distanceFirst = distanceMid;
        }
    }
}

Widget* ListView::getClosestItemToPositionInCurrentView(const Vec2& positionRatioInView,
                                                        const Vec2& itemAnchorPoint) const
{
    return getClosestItemToPosition(viewPointInInnerContainer(positionRatioInView), itemAnchorPoint);
}

Widget* ListView::getCenterItemInCurrentView() const
{
    return getClosestItemToPositionInCurrentView(Vec2(0.5f, 0.5f), Vec2(0.5f, 0.5f));
}

Widget* ListView::getLeftmostItemInCurrentView() const
{
    // Left and right have no meaning for a column, so other directions give null. The item is the
    // one whose middle is found nearest to the middle of the view's left edge, which need not be
    // fully visible.
    if (getDirection() != Direction::HORIZONTAL)
        return nullptr;
    return getClosestItemToPositionInCurrentView(Vec2(0.0f, 0.5f), Vec2(0.5f, 0.5f));
}

Widget* ListView::getRightmostItemInCurrentView() const
{
    if (getDirection() != Direction::HORIZONTAL)
        return nullptr;
    return getClosestItemToPositionInCurrentView(Vec2(1.0f, 0.5f), Vec2(0.5f, 0.5f));
}

Widget* ListView::getTopmostItemInCurrentView() const
{
    if (getDirection() != Direction::VERTICAL)
        return nullptr;
    // y grows upwards, so ratio 1 is the top edge of the view.
    return getClosestItemToPositionInCurrentView(Vec2(0.5f, 1.0f), Vec2(0.5f, 0.5f));
}

Widget* ListView::getBottommostItemInCurrentView() const
{
    if (getDirection() != Direction::VERTICAL)
        return nullptr;
    return getClosestItemToPositionInCurrentView(Vec2(0.5f, 0.0f), Vec2(0.5f, 0.5f));
}

// ---- movement

Vec2 ListView::calculateItemDestination(const Vec2& positionRatioInView, Widget* item,
                                        const Vec2& itemAnchorPoint) const
{
    // The container position that puts the item's point on the view's point. In a 100 × 300 view,
    // an item middle at (50, 550) and the ratio (0.5, 0.5) give (50, 150) - (50, 550) = (0, -400),
    // the reverse of viewPointInInnerContainer().
    const Vec2 target(_contentSize.width * positionRatioInView.x, _contentSize.height * positionRatioInView.y);
    return target - calculateItemPositionWithAnchor(item, itemAnchorPoint);
}

void ListView::jumpToItem(ssize_t itemIndex, const Vec2& positionRatioInView, const Vec2& itemAnchorPoint)
{
    Widget* item = getItem(itemIndex);
    if (!item)
        return;
    doLayout();
    Vec2 destination = calculateItemDestination(positionRatioInView, item, itemAnchorPoint);
    // The out-of-bounds amount is asked for a move from the current position, hence the
    // difference. Adding it brings the destination back to the edge; with bounce enabled the
    // destination is used as it is.
    if (!isBounceEnabled())
        destination += getOutOfBoundaryAmount(destination - getInnerContainerPosition());
    jumpInnerContainerTo(destination);
}

void ListView::scrollToItem(ssize_t itemIndex, const Vec2& positionRatioInView, const Vec2& itemAnchorPoint)
{
    scrollToItem(itemIndex, positionRatioInView, itemAnchorPoint, _scrollTime);
}

void ListView::scrollToItem(ssize_t itemIndex, const Vec2& positionRatioInView, const Vec2& itemAnchorPoint,
                            float timeInSec)
{
    Widget* item = getItem(itemIndex);
    if (!item)
        return;
    // The destination comes from the item's place at this moment; unlike jumpToItem(), no layout
    // pass is run first.
    autoScrollToDestination(calculateItemDestination(positionRatioInView, item, itemAnchorPoint), timeInSec, true);
}

// ---- magnetic alignment

void ListView::startMagneticScroll()
{
    // With no items there is nothing to align, and the search below would return null.
    if (_items.empty() || _magneticType == MagneticType::NONE)
        return;
    const Vec2 anchor = magneticAnchorFor(_magneticType);
    // The anchor is used twice: as the point of the view to measure from and as the point of the
    // item to measure to. The scroll then brings the two together.
    Widget* item = getClosestItemToPosition(viewPointInInnerContainer(anchor), anchor);
    scrollToItem(getIndex(item), anchor, anchor);
}

void ListView::startAttenuatedAutoScroll(const Vec2& deltaMove, const Vec2& initialVelocity)
{
    Vec2 adjusted = deltaMove;
    if (!_items.empty() && _magneticType != MagneticType::NONE) {
        // Movement across the list is dropped, so that it affects neither the edge test nor the
        // choice of item.
        adjusted = restrictToDirection(deltaMove);
        // Aimed at an aligned item unless the scroll ends beyond an edge.
        const Vec2 outOfBoundary = getOutOfBoundaryAmount(adjusted);
        if (outOfBoundary.x == 0.0f && outOfBoundary.y == 0.0f) {
            MagneticType type = _magneticType;
            // The content moves against the direction of travel through the list. Content moving
            // right (x > 0) heads for the first items, so it aligns at the left; content moving up
            // (y > 0) heads for the last ones and aligns at the bottom.
            if (type == MagneticType::BOTH_END) {
                if (getDirection() == Direction::HORIZONTAL)
                    type = adjusted.x > 0 ? MagneticType::LEFT : MagneticType::RIGHT;
                else if (getDirection() == Direction::VERTICAL)
                    type = adjusted.y > 0 ? MagneticType::BOTTOM : MagneticType::TOP;
            }
            const Vec2 anchor = magneticAnchorFor(type);
            const Vec2 position = viewPointInInnerContainer(anchor);
            // The content point that would lie at the anchor after the move: moving the content by
            // +100 brings the point 100 lower into place.
            Widget* item = getClosestItemToPosition(position - adjusted, anchor);
            // The move is changed to end exactly on that item. With the view point at y 550 and a
            // move of 100, the target is 450; if the item's point is at 430, the move becomes 120,
            // and 430 + 120 = 550.
            adjusted = position - calculateItemPositionWithAnchor(item, anchor);
        }
    }
    ScrollView::startAttenuatedAutoScroll(adjusted, initialVelocity);
}

Vec2 ListView::getOutOfBoundaryAmount(const Vec2& addition)
{
    // BOTH_END needs no extra room, since the first and last items can already meet the edges of
    // the view.
    if (!_magneticAllowedOutOfBoundary || _items.empty() || _magneticType == MagneticType::NONE
        || _magneticType == MagneticType::BOTH_END)
        return ScrollView::getOutOfBoundaryAmount(addition);

    // Widen the boundaries so the first and last items can be aligned.
    const Size view = _contentSize;
    const Size firstSize = _items.front()->getContentSize();
    const Size lastSize = _items.back()->getContentSize();
    Vec2 first;
    Vec2 last;
    switch (_magneticType) {
    // In a view 300 high with boundaries 0 and 300 and end items 40 high, both y values are 130.
    // The top boundary becomes 170 and the bottom one 130, so without paddings each end item can
    // rest between 130 and 170, around the view's middle at 150.
    case MagneticType::CENTER:
        first = Vec2((view.width - firstSize.width) / 2, (view.height - firstSize.height) / 2);
        last = Vec2((view.width - lastSize.width) / 2, (view.height - lastSize.height) / 2);
        break;
    // The first item already reaches this edge, so only the last one needs room to travel across
    // the view. RIGHT and BOTTOM are the mirror case.
    case MagneticType::LEFT:
    case MagneticType::TOP:
        last = Vec2(view.width - lastSize.width, view.height - lastSize.height);
        break;
    case MagneticType::RIGHT:
    case MagneticType::BOTTOM:
        first = Vec2(view.width - firstSize.width, view.height - firstSize.height);
        break;
    default:
        break;
    }
    // Only along the axes that scroll: items larger than the view across
    // the list would otherwise hold the content out of bounds for good.
    first = restrictToDirection(first);
    last = restrictToDirection(last);
    // The base class reads the boundaries from these fields, so they are changed for the one call
    // below and put back afterwards. Leaving them changed would widen them further on every call.
    const float left = _leftBoundary;
    const float right = _rightBoundary;
    const float top = _topBoundary;
    const float bottom = _bottomBoundary;
    _leftBoundary = left + first.x;
    _rightBoundary = right - last.x;
    _topBoundary = top - first.y;
    _bottomBoundary = bottom + last.y;
    const Vec2 amount = ScrollView::getOutOfBoundaryAmount(addition);
    _leftBoundary = left;
    _rightBoundary = right;
    _topBoundary = top;
    _bottomBoundary = bottom;
    return amount;
}

void ListView::onRelease(Touch* touch)
{
    ScrollView::onRelease(touch);
    // A release that starts an inertial scroll is aligned in startAttenuatedAutoScroll(); this
    // covers a release that leaves the content standing still.
    if (!isAutoScrolling())
        startMagneticScroll();
}

// ---- selection and events

void ListView::setCurSelectedIndex(int itemIndex)
{
    // An index without an item is ignored, -1 included, so the selection cannot be cleared this
    // way.
    if (!getItem(itemIndex))
        return;
    _curSelectedIndex = itemIndex;
    // Reported as the end of a touch would be, even if the index was already selected.
    selectedItemEvent(TouchEventType::ENDED);
}

void ListView::addEventListener(const ccListViewCallback& callback) { _listViewEventCallback = callback; }

void ListView::addListViewEventSelector(Ref* target, SEL_ListViewEvent selector)
{
    _listViewEventListener = target;
    _listViewEventSelector = selector;
}

void ListView::sendItemEvent(EventType type)
{
    // A handler may drop the last outside reference to the list. Without this one, the callbacks
    // that follow would be read from a destroyed object.
    retain();
    if (_listViewEventListener && _listViewEventSelector)
        (_listViewEventListener.get()->*_listViewEventSelector)(this, static_cast<int>(type));
    if (_listViewEventCallback)
        _listViewEventCallback(this, type);
    if (_ccEventCallback)
        _ccEventCallback(this, static_cast<int>(type));
    // Has to stay last, as it may destroy the list.
    release();
}

void ListView::selectedItemEvent(TouchEventType event)
{
    // A cancelled touch also counts as the end of a selection, so listeners that saw a start get
    // an end. A move sends nothing.
    switch (event) {
    case TouchEventType::BEGAN:
        sendItemEvent(EventType::ON_SELECTED_ITEM_START);
        break;
    case TouchEventType::ENDED:
    case TouchEventType::CANCELED:
        sendItemEvent(EventType::ON_SELECTED_ITEM_END);
        break;
    default:
        break;
    }
}

void ListView::interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch)
{
    ScrollView::interceptTouchEvent(event, sender, touch);
    // The base class has handled the touch by now, so a move still scrolls; it just never changes
    // the selection.
    if (!_touchEnabled || event == TouchEventType::MOVED || !sender)
        return;
    // The item is the sender or its ancestor that sits in the inner container.
    for (Widget* widget = sender; widget; widget = dynamic_cast<Widget*>(widget->getParent())) {
        // Climbs from a touched button to the row that holds it, for example, and selects the row.
        // A container child that is no item gives -1. If the climb never meets the container, the
        // selection stays as it was.
        if (widget->getParent() == getInnerContainer()) {
            _curSelectedIndex = static_cast<int>(getIndex(widget));
            break;
        }
    }
    // Without a highlight on the sender, the index above is updated but no event goes out.
    if (sender->isHighlighted())
        selectedItemEvent(event);
}

// ---- clone

Widget* ListView::createCloneInstance() { return ListView::create(); }

void ListView::cloneWidgetChildren(Widget* model)
{
    auto* source = dynamic_cast<ListView*>(model);
    if (!source)
        return;
    // Copies from the item list and not from the container's children, so the new list gets its
    // items in the same order and with its own margins.
    for (Widget* item : source->getItems()) {
        if (Widget* copy = item->clone())
            pushBackCustomItem(copy);
    }
}

void ListView::copyOwnProperties(Widget* model)
{
    auto* source = dynamic_cast<ListView*>(model);
    if (!source)
        return;
    ScrollView::copyOwnProperties(model);
    // The model is shared with the source, not cloned; both lists make their default items from
    // the same widget.
    _model = source->_model;
    // Set through the setters, so that a changed value also requests a layout.
    setItemsMargin(source->_itemsMargin);
    setGravity(source->_gravity);
    _listViewEventListener = source->_listViewEventListener;
    _listViewEventSelector = source->_listViewEventSelector;
    _listViewEventCallback = source->_listViewEventCallback;
}

} // namespace ui
} // namespace veved2d
