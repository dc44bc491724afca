// The layout's part in d-pad focus navigation.

#include "engine/ui/layout/Layout.h"
#include "engine/ui/layout/LayoutParameter.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace veved2d {
namespace ui {

namespace {

using Direction = Widget::FocusDirection;

bool isAlongRow(Direction d) { return d == Direction::LEFT || d == Direction::RIGHT; }
bool isAlongColumn(Direction d) { return d == Direction::UP || d == Direction::DOWN; }

// Gives -1 when child is not a direct child of parent. focusChildStep builds on that: a forward
// step from -1 lands on index 0, the first child.
int childIndexOf(Node* parent, Node* child)
{
    const auto& children = parent->getChildren();
    for (ssize_t i = 0; i < children.size(); ++i)
        if (children.at(i) == child)
            return static_cast<int>(i);
    return -1;
}

} // namespace

// The search object exists before the walk begins, since enterOrFocus and isFocusCandidate reach
// the search through static calls and get no reference to it. settle receives the raw result once
// the walk is over. Nested layouts come back in through this same method.
Widget* Layout::findNextFocusedWidget(FocusDirection direction, Widget* current)
{
    FocusSearch search;
    return search.settle(searchInLayout(direction, current, search), current);
}

// Works in two modes. A layout that holds the focus, or was flagged by another layout, passes the
// focus on: down to a child or up to its parent. Otherwise current is the starting point, and the
// search steps along this layout's axis or, for a direction across it, may leave the layout.
Widget* Layout::searchInLayout(FocusDirection direction, Widget* current, const FocusSearch& search)
{
    if (_isFocusPassing || isFocused()) {
        // The flag is good for one call. It is cleared before going on, so a later search does not
        // start in passing mode.
        _isFocusPassing = false;
        auto* parent = dynamic_cast<Layout*>(getParent());
        if (_passFocusToChild) {
            // passFocusToChild gives back this layout when no child can take the focus. That
            // result is a Layout, so with a parent present the search climbs on instead of
            // returning.
            Widget* w = passFocusToChild(direction, current);
            // After a focus event the handlers may have freed w, or this
            // layout: the event decided, nothing of them is read.
            if (search.focusMoved() || !dynamic_cast<Layout*>(w) || !parent)
                return w;
        } else if (!parent) {
            return this;
        }
        // Set before the call, so the parent takes the passing branch too instead of stepping from
        // this layout to a sibling.
        parent->_isFocusPassing = true;
        return parent->findNextFocusedWidget(direction, this);
    }
    // Stepping needs a start that has the focus or is itself a layout; from anything else the
    // answer is current, unchanged.
    if (!current || !(current->isFocused() || dynamic_cast<Layout*>(current)))
        return current;
    const int d = static_cast<int>(direction);
    if (d < 0 || d > 3)
        return current;
    if (_layoutType == Type::HORIZONTAL && isAlongRow(direction))
        return direction == FocusDirection::LEFT ? focusPreviousChild(direction, current)
                                                 : focusNextChild(direction, current);
    if (_layoutType == Type::VERTICAL && isAlongColumn(direction))
        return direction == FocusDirection::UP ? focusPreviousChild(direction, current)
                                               : focusNextChild(direction, current);
    if (_layoutType != Type::HORIZONTAL && _layoutType != Type::VERTICAL)
        return current;
    // Reached for a direction across the axis, such as UP in a HORIZONTAL layout. If the layouts
    // above are not all at their end that way, or one of them loops along it, the base class
    // continues from this layout; otherwise current stays.
    if (!isAtContainerEdge(this, direction) || ancestorLoopsFocus(current, direction))
        return Widget::findNextFocusedWidget(direction, this);
    return current;
}

Widget* Layout::focusNextChild(FocusDirection direction, Widget* current) { return focusChildStep(direction, current, 1); }

Widget* Layout::focusPreviousChild(FocusDirection direction, Widget* current)
{
    return focusChildStep(direction, current, -1);
}

// Walks from current by step until a child can take the focus. Each rejected candidate becomes
// current, so the next index is counted from it. With three children, index 2 and step 1, i
// becomes 3: a looping layout starts again at child 0, another one hands the search to the base
// class or gives up.
Widget* Layout::focusChildStep(FocusDirection direction, Widget* current, int step)
{
    const int count = static_cast<int>(getChildren().size());
    // Each pass either returns or moves to a later child, or wraps once.
    for (int guard = 0; guard <= 2 * count + 2; ++guard) {
        const int i = childIndexOf(this, current) + step;
        Widget* candidate = nullptr;
        if (i >= 0 && i < count) {
            candidate = childWidgetFrom(i);
            if (!candidate)
                return current;
        } else if (_loopFocus) {
            // Checked before wrapping, because with no child able to take the focus the walk would
            // circle until the guard runs out.
            if (!hasFocusableChild())
                break;
            candidate = childWidgetFrom(step > 0 ? 0 : count - 1);
        } else {
            // The edge test starts at current, so this layout's own level counts. The loop test
            // starts above this layout, whose own _loopFocus is off here.
            if (!isAtContainerEdge(current, direction) || ancestorLoopsFocus(this, direction))
                return Widget::findNextFocusedWidget(direction, this);
            break;
        }
        if (isFocusCandidate(candidate))
            return enterOrFocus(direction, current, candidate);
        current = candidate;
    }
    // By now current may be a widget that was passed over, so a plain one is not returned; the
    // widget recorded as focused is.
    if (dynamic_cast<Layout*>(current))
        return current;
    return getCurrentFocusedWidget();
}

// Ends a step in one of two ways: a nested layout goes on searching inside itself, a plain widget
// gets the focus event. When enter refuses a layout, this layout is the result, which stops an
// endless descent.
Widget* Layout::enterOrFocus(FocusDirection direction, Widget* current, Widget* candidate)
{
    // The kind is read before any focus event: a handler may free the
    // candidate.
    if (auto* layout = dynamic_cast<Layout*>(candidate)) {
        // Entered once at most in a search.
        if (!FocusSearch::enter(layout))
            return this;
        // Puts the nested layout in passing mode. Without it the layout would try to step from
        // candidate, which is the layout itself and not one of its children.
        layout->_isFocusPassing = true;
        return layout->findNextFocusedWidget(direction, candidate);
    }
    // The target is recorded while the candidate is certain to exist; after the event the pointer
    // is returned without being read.
    FocusSearch::target(candidate);
    dispatchFocusEvent(current, candidate);
    return candidate;
}

// Gives this layout when no child qualifies. Otherwise the stored search supplies an index, or 0
// when none is set, and childWidgetFrom turns it into a widget, so an index that falls on a plain
// node still leads to a widget.
Widget* Layout::passFocusToChild(FocusDirection direction, Widget* current)
{
    if (!hasFocusableChild())
        return this;
    Widget* base = getCurrentFocusedWidget();
    chooseChildSearch(direction, base);
    Widget* candidate = childWidgetFrom(passFocusSearch ? passFocusSearch(direction, base) : 0);
    // A search set from outside may name a child that cannot take the focus.
    if (!isFocusCandidate(candidate))
        candidate = childWidgetFrom(firstFocusableChildIndex());
    if (!isFocusCandidate(candidate))
        return this;
    return enterOrFocus(direction, current, candidate);
}

// Selects the nearest child when the move heads towards this layout and the farthest when it heads
// away, as after a wrap. Going RIGHT from x 50 with the first widget at 200 selects nearest. From
// x 300 with children at 0, 100 and 200 it selects farthest, the child at 0.
void Layout::chooseChildSearch(FocusDirection direction, Widget* base)
{
    Widget* first = firstNonLayoutWidget();
    // Without a plain widget to compare with, the previous search stays.
    if (!base || !first)
        return;
    const Vec2 b = worldCenterOf(base);
    const Vec2 f = worldCenterOf(first);
    bool nearest = true;
    switch (direction) {
    case FocusDirection::LEFT:
        nearest = b.x > f.x;
        break;
    case FocusDirection::RIGHT:
        nearest = !(b.x > f.x);
        break;
    // World y grows upward, so DOWN heads towards this layout when the base has the larger y.
    case FocusDirection::DOWN:
        nearest = b.y > f.y;
        break;
    case FocusDirection::UP:
        nearest = b.y < f.y;
        break;
    }
    if (nearest)
        passFocusSearch = [this](FocusDirection d, Widget* w) { return findNearestChildIndex(d, w); };
    else
        passFocusSearch = [this](FocusDirection d, Widget* w) { return findFarthestChildIndex(d, w); };
}

int Layout::findNearestChildIndex(FocusDirection direction, Widget* base)
{
    return findChildIndexBy(direction, base, true);
}

int Layout::findFarthestChildIndex(FocusDirection direction, Widget* base)
{
    return findChildIndexBy(direction, base, false);
}

// The comparison is strict, so the first of equally distant children wins. Index 0 can also mean
// that nothing was found, which is why passFocusToChild tests the child again.
int Layout::findChildIndexBy(FocusDirection direction, Widget* base, bool nearest)
{
    if (!base || base == this)
        return firstFocusableChildIndex();
    const int d = static_cast<int>(direction);
    if (d < 0 || d > 3)
        return 0;
    const Vec2 c = worldCenterOf(base);
    const float kMax = std::numeric_limits<float>::max();
    float best = nearest ? kMax : -kMax;
    int index = 0;
    const auto& children = getChildren();
    for (ssize_t i = 0; i < children.size(); ++i) {
        auto* widget = dynamic_cast<Widget*>(children.at(i));
        if (!isFocusCandidate(widget))
            continue;
        float distance = 0;
        // A nested layout is judged by the nearest or farthest focusable widget inside it, not by
        // its own centre.
        if (auto* layout = dynamic_cast<Layout*>(widget))
            distance = nearest ? layout->nearestDistanceTo(base) : layout->farthestDistanceTo(base);
        else
            distance = (worldCenterOf(widget) - c).length();
        if (nearest ? distance < best : distance > best) {
            best = distance;
            index = static_cast<int>(i);
        }
    }
    return index;
}

float Layout::nearestDistanceTo(Widget* base) { return truncatedDistanceTo(base, true); }

float Layout::farthestDistanceTo(Widget* base) { return truncatedDistanceTo(base, false); }

// Recurses through nested layouts and cuts the fraction off, so 10.9 counts as 10. With nothing
// focusable inside, the start value comes back, and the caller's strict comparison cannot pick it.
// base must not be null.
float Layout::truncatedDistanceTo(Widget* base, bool nearest)
{
    const float kMax = std::numeric_limits<float>::max();
    float best = nearest ? kMax : -kMax;
    const Vec2 c = worldCenterOf(base);
    for (Node* child : getChildren()) {
        float distance = 0;
        if (auto* layout = dynamic_cast<Layout*>(child)) {
            if (!isFocusCandidate(layout))
                continue;
            distance = layout->truncatedDistanceTo(base, nearest);
        } else if (auto* widget = dynamic_cast<Widget*>(child)) {
            if (!widget->isFocusEnabled())
                continue;
            distance = (worldCenterOf(widget) - c).length();
        } else {
            continue;
        }
        distance = std::trunc(distance);
        if (nearest ? distance < best : distance > best)
            best = distance;
    }
    return best;
}

// A layout's centre comes from the size its children add up to, not from its content size. widget
// must not be null.
Vec2 Layout::worldCenterOf(Widget* widget)
{
    auto* layout = dynamic_cast<Layout*>(widget);
    const Size size = layout ? layout->accumulatedSize() : widget->getContentSize();
    return widget->convertToWorldSpace(Vec2(size.width / 2, size.height / 2));
}

// Sums the children on both axes, then cuts the cross axis back to an average. Three 100 by 40
// widgets without margins in a HORIZONTAL layout sum to 300 by 120; 120 - 120 / 3 * 2 leaves 40,
// so the result is 300 by 40. Other layout types keep both sums.
Size Layout::accumulatedSize() const
{
    Size total;
    int count = 0;
    for (Node* child : getChildren()) {
        if (auto* layout = dynamic_cast<Layout*>(child)) {
            const Size inner = layout->accumulatedSize();
            total.width += inner.width;
            total.height += inner.height;
        } else if (auto* widget = dynamic_cast<Widget*>(child)) {
            ++count;
            const Size size = widget->getContentSize();
            // A child without a layout parameter counts no margins.
            Margin margin;
            if (LayoutParameter* parameter = widget->getLayoutParameter())
                margin = parameter->getMargin();
            total.width += size.width + (margin.left + margin.right) * 0.5f;
            total.height += size.height + (margin.top + margin.bottom) * 0.5f;
        }
    }
    // Without widget children there is nothing to correct (and no count to
    // divide by).
    if (count > 0) {
        if (_layoutType == Type::HORIZONTAL)
            total.height -= total.height / count * (count - 1);
        else if (_layoutType == Type::VERTICAL)
            total.width -= total.width / count * (count - 1);
    }
    return total;
}

// Scans from index to the end, then from 0 up to index, skipping nodes that are not widgets. A
// negative index starts at 0; null means there is no widget child.
Widget* Layout::childWidgetFrom(int index) const
{
    const auto& children = getChildren();
    const int count = static_cast<int>(children.size());
    for (int i = std::max(index, 0); i < count; ++i)
        if (auto* widget = dynamic_cast<Widget*>(children.at(static_cast<size_t>(i))))
            return widget;
    for (int i = 0; i < index && i < count; ++i)
        if (auto* widget = dynamic_cast<Widget*>(children.at(static_cast<size_t>(i))))
            return widget;
    return nullptr;
}

bool Layout::hasFocusableChild() const
{
    for (Node* child : getChildren())
        if (isFocusCandidate(dynamic_cast<Widget*>(child)))
            return true;
    return false;
}

// Unlike isFocusCandidate, this ignores which layouts the search has entered. A layout with focus
// disabled hides whatever it contains.
bool Layout::holdsFocusableWidget() const
{
    for (Node* child : getChildren()) {
        auto* widget = dynamic_cast<Widget*>(child);
        if (!widget || !widget->isFocusEnabled())
            continue;
        auto* layout = dynamic_cast<Layout*>(widget);
        if (!layout || layout->holdsFocusableWidget())
            return true;
    }
    return false;
}

// A layout qualifies while the search has not entered it and a focusable widget lies inside;
// otherwise it would be a dead end. Null is allowed, so a failed dynamic_cast can be passed
// straight in.
bool Layout::isFocusCandidate(Widget* widget)
{
    if (!widget || !widget->isFocusEnabled())
        return false;
    auto* layout = dynamic_cast<Layout*>(widget);
    return !layout || (!FocusSearch::entered(layout) && layout->holdsFocusableWidget());
}

// The result 0 does not prove that child 0 qualifies; it is also the answer when none does.
int Layout::firstFocusableChildIndex() const
{
    const auto& children = getChildren();
    for (ssize_t i = 0; i < children.size(); ++i)
        if (isFocusCandidate(dynamic_cast<Widget*>(children.at(i))))
            return static_cast<int>(i);
    return 0;
}

// Goes depth first in child order and does not ask whether focus is enabled, since
// chooseChildSearch needs the widget just as a position to compare with.
Widget* Layout::firstNonLayoutWidget() const
{
    for (Node* child : getChildren()) {
        if (auto* layout = dynamic_cast<Layout*>(child)) {
            if (Widget* inner = layout->firstNonLayoutWidget())
                return inner;
        } else if (auto* widget = dynamic_cast<Widget*>(child)) {
            return widget;
        }
    }
    return nullptr;
}

// Climbs the enclosing layouts and holds only if the branch is last in that direction at each
// level. In a HORIZONTAL parent with three children, index 2 is at the edge for RIGHT and index 1
// is not, while UP and DOWN pass. A parent of neither linear type fails the test; a widget with no
// layout above passes it.
bool Layout::isAtContainerEdge(Widget* widget, FocusDirection direction)
{
    Node* node = widget;
    while (auto* parent = dynamic_cast<Layout*>(node->getParent())) {
        const int i = childIndexOf(parent, node);
        const int n = static_cast<int>(parent->getChildren().size());
        bool holds = false;
        if (parent->_layoutType == Type::HORIZONTAL)
            holds = direction == FocusDirection::LEFT ? i == 0 : direction == FocusDirection::RIGHT ? i == n - 1 : true;
        else if (parent->_layoutType == Type::VERTICAL)
            holds = direction == FocusDirection::UP ? i == 0 : direction == FocusDirection::DOWN ? i == n - 1 : true;
        if (!holds)
            return false;
        node = parent;
    }
    return true;
}

// Starts at the parent, so the widget's own _loopFocus does not count. A looping layout of the
// other axis is passed over and the climb goes on, but a looping one of neither linear type ends
// it with false.
bool Layout::ancestorLoopsFocus(Widget* widget, FocusDirection direction)
{
    for (auto* layout = dynamic_cast<Layout*>(widget->getParent()); layout;
         layout = dynamic_cast<Layout*>(layout->getParent())) {
        if (!layout->_loopFocus)
            continue;
        if (layout->_layoutType == Type::HORIZONTAL) {
            if (isAlongRow(direction))
                return true;
        } else if (layout->_layoutType == Type::VERTICAL) {
            if (isAlongColumn(direction))
                return true;
        } else {
            return false;
        }
    }
    return false;
}

} // namespace ui
} // namespace veved2d
