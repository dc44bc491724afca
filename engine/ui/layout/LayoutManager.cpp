/*
 * Positions the children of a layout by the layout parameters attached to them; children without a
 * matching parameter stay where they are. The two linear managers go through the elements once and
 * carry a running edge from one child to the next. The relative manager repeats passes, because a
 * child may be aligned to a sibling that has to be placed first. In a pass computePosition writes
 * coordinates to members, addMargins corrects them and doLayout applies them, so the order of
 * these calls matters. Positions are those of the child's anchor point, with y growing upward.
 */
#include "engine/ui/layout/LayoutManager.h"

#include "engine/base/InitAutoreleased.h"
#include "engine/ui/layout/Layout.h"
#include "engine/ui/layout/LayoutParameter.h"

#include <new>

namespace veved2d {
namespace ui {

namespace {

// The managers have nothing to set up, so the init step just reports success. The nothrow form of
// new gives null instead of an exception when memory runs out.
template <class T>
T* createManager()
{
    return initAutoreleased(new (std::nothrow) T(), [](T*) { return true; });
}

// Null when the widget has no parameter or one of another type, so one test in the caller covers
// both. widget itself must not be null.
template <class T>
T* currentParameterAs(Widget* widget)
{
    return dynamic_cast<T*>(widget->getLayoutParameter());
}

} // namespace

LinearHorizontalLayoutManager* LinearHorizontalLayoutManager::create()
{
    return createManager<LinearHorizontalLayoutManager>();
}

// Places children from left to right; left is the edge where the next one starts. A child 100 wide
// with anchor x 0.5, left margin 10 and right margin 5 gets x = 0 + 50 + 10 = 60, ends at 110, and
// the next one starts from 115.
void LinearHorizontalLayoutManager::doLayout(LayoutProtocol* layout)
{
    const Size layoutSize = layout->getLayoutContentSize();
    const auto& children = layout->getLayoutElements();
    float left = 0.0f;
    for (Node* node : children) {
        auto* child = dynamic_cast<Widget*>(node);
        if (!child)
            continue;
        auto* parameter = currentParameterAs<LinearLayoutParameter>(child);
        if (!parameter)
            continue;
        const Vec2 ap = child->getAnchorPoint();
        const Size cs = child->getBoundingBox().size;
        float x = left + ap.x * cs.width;
        float y;
        // Anchor y 0.5 and a child 50 high in a layout 200 high give 25 for BOTTOM, 100 for
        // CENTER_VERTICAL and 175 for the default, which is the top.
        switch (parameter->getGravity()) {
        case LinearLayoutParameter::LinearGravity::BOTTOM:
            y = ap.y * cs.height;
            break;
        case LinearLayoutParameter::LinearGravity::CENTER_VERTICAL:
            y = layoutSize.height / 2.0f - (0.5f - ap.y) * cs.height;
            break;
        default:
            y = layoutSize.height - (1.0f - ap.y) * cs.height;
            break;
        }
        const Margin& margin = parameter->getMargin();
        x += margin.left;
        y -= margin.top;
        child->setPosition(Vec2(x, y));
        // Read back after setPosition, so the left margin is already included and only the right
        // one is added.
        left = child->getRightBoundary() + margin.right;
    }
}

LinearVerticalLayoutManager* LinearVerticalLayoutManager::create()
{
    return createManager<LinearVerticalLayoutManager>();
}

// Places children from the top down; top is the edge under which the next one hangs. In a layout
// 200 high, a child 50 high with anchor y 0.5, top margin 10 and bottom margin 5 gets y = 200 - 25
// - 10 = 165. It ends at 140, and the next one starts from 135.
void LinearVerticalLayoutManager::doLayout(LayoutProtocol* layout)
{
    const Size layoutSize = layout->getLayoutContentSize();
    const auto& children = layout->getLayoutElements();
    float top = layoutSize.height;
    for (Node* node : children) {
        // Asks for the parameter interface and not for Widget, so a node that is no Widget is
        // placed too if it carries a linear parameter.
        auto* child = dynamic_cast<LayoutParameterProtocol*>(node);
        if (!child)
            continue;
        auto* parameter = dynamic_cast<LinearLayoutParameter*>(child->getLayoutParameter());
        if (!parameter)
            continue;
        const Vec2 ap = node->getAnchorPoint();
        const Size cs = node->getBoundingBox().size;
        float x;
        // Gravities meant for the other axis fall to the default, which is the left side.
        switch (parameter->getGravity()) {
        case LinearLayoutParameter::LinearGravity::RIGHT:
            x = layoutSize.width - (1.0f - ap.x) * cs.width;
            break;
        case LinearLayoutParameter::LinearGravity::CENTER_HORIZONTAL:
            x = layoutSize.width / 2.0f - (0.5f - ap.x) * cs.width;
            break;
        default:
            x = ap.x * cs.width;
            break;
        }
        float y = top - (1.0f - ap.y) * cs.height;
        const Margin& margin = parameter->getMargin();
        x += margin.left;
        y -= margin.top;
        // The node's own setter: the position percent stays as it was.
        node->setPosition(x, y);
        top = node->getPositionY() - ap.y * cs.height - margin.bottom;
    }
}

RelativeLayoutManager* RelativeLayoutManager::create()
{
    return createManager<RelativeLayoutManager>();
}

// Prepares a run: the placed marks of the previous layout are reset and the name table is filled.
// The count includes widgets without a relative parameter, which doLayout skips, so it is an upper
// bound for the number of passes and not an exact tally.
void RelativeLayoutManager::collectWidgets(LayoutProtocol* layout)
{
    for (Node* node : layout->getLayoutElements()) {
        auto* widget = dynamic_cast<Widget*>(node);
        if (!widget)
            continue;
        if (auto* parameter = currentParameterAs<RelativeLayoutParameter>(widget)) {
            parameter->setPlaced(false);
            // The first widget of a name is the target.
            _widgetsByName.emplace(parameter->getRelativeName(), widget);
        }
        ++_unplacedWidgetCount;
        _widgetChildren.pushBack(widget);
    }
}

// On success it also leaves the target's parameter in _relativeWidgetLP, where computePosition
// reads the placed mark. The table holds just widgets that had a relative parameter when
// collected. When null is returned the member keeps its old value and must not be used.
Widget* RelativeLayoutManager::findTarget(RelativeLayoutParameter* parameter)
{
    const std::string& name = parameter->getRelativeToWidgetName();
    if (name.empty())
        return nullptr;
    auto found = _widgetsByName.find(name);
    if (found == _widgetsByName.end())
        return nullptr;
    _relativeWidgetLP = currentParameterAs<RelativeLayoutParameter>(found->second);
    return found->second;
}

// False means that the target is not placed yet and the child should be tried again in a later
// pass. True means that _finalPositionX and _finalPositionY are ready, still without margins. The
// child must have a relative parameter, which doLayout checks first.
bool RelativeLayoutManager::computePosition(LayoutProtocol* layout, Widget* child)
{
    using Align = RelativeLayoutParameter::RelativeAlign;
    auto* parameter = currentParameterAs<RelativeLayoutParameter>(child);
    const Vec2 ap = child->getAnchorPoint();
    const Size cs = child->getBoundingBox().size;
    const Size ls = layout->getLayoutContentSize();
    const float w = cs.width;
    const float h = cs.height;
    _finalPositionX = 0.0f;
    _finalPositionY = 0.0f;

    // These are anchor positions that put the child flush with an edge of the layout or in its
    // middle. For a layout of 300 by 200 and a child of 100 by 50 with anchor (0, 0): left 0,
    // centerX 100, right 200, top 150, centerY 75, bottom 0.
    const float left = ap.x * w;
    const float centerX = ls.width / 2.0f - (0.5f - ap.x) * w;
    const float right = ls.width - (1.0f - ap.x) * w;
    const float top = ls.height - (1.0f - ap.y) * h;
    const float centerY = ls.height / 2.0f - (0.5f - ap.y) * h;
    const float bottom = ap.y * h;

    const Align align = parameter->getAlign();
    switch (align) {
    case Align::NONE:
    case Align::PARENT_TOP_LEFT:
        _finalPositionX = left;
        _finalPositionY = top;
        return true;
    case Align::PARENT_TOP_CENTER:
        _finalPositionX = centerX;
        _finalPositionY = top;
        return true;
    case Align::PARENT_TOP_RIGHT:
        _finalPositionX = right;
        _finalPositionY = top;
        return true;
    case Align::PARENT_LEFT_CENTER:
        _finalPositionX = left;
        _finalPositionY = centerY;
        return true;
    case Align::PARENT_CENTER:
        _finalPositionX = centerX;
        _finalPositionY = centerY;
        return true;
    case Align::PARENT_RIGHT_CENTER:
        _finalPositionX = right;
        _finalPositionY = centerY;
        return true;
    case Align::PARENT_BOTTOM_LEFT:
        _finalPositionX = left;
        _finalPositionY = bottom;
        return true;
    case Align::PARENT_BOTTOM_CENTER:
        _finalPositionX = centerX;
        _finalPositionY = bottom;
        return true;
    case Align::PARENT_BOTTOM_RIGHT:
        _finalPositionX = right;
        _finalPositionY = bottom;
        return true;
    default:
        break;
    }

    // Depends on the enum order: the aligns that refer to a sibling must lie between ABOVE_LEFT
    // and BELOW_RIGHT. A value outside that range keeps the position (0, 0) and counts as
    // computed.
    const int value = static_cast<int>(align);
    if (value < static_cast<int>(Align::ABOVE_LEFT) || value > static_cast<int>(Align::BELOW_RIGHT))
        return true;
    Widget* target = findTarget(parameter);
    // A child whose target is not named or not found is still placed, at (0, 0) plus its margins,
    // so it does not hold up the passes.
    if (!target)
        return true;
    // The target's boundaries are final only after it has been placed; reading them earlier would
    // align the child to an outdated position.
    if (!_relativeWidgetLP->isPlaced())
        return false;

    const float tl = target->getLeftBoundary();
    const float tr = target->getRightBoundary();
    const float tb = target->getBottomBoundary();
    const float tt = target->getTopBoundary();
    const Size ts = target->getBoundingBox().size;
    // Take a target from x 100 to 180 and from y 100 to 150, and a child of 40 by 50 with anchor
    // (0, 0). alignedCenterX is 100 + 40 + 0 - 20 = 120, so the child spans 120 to 160. aboveY is
    // 150, belowY 50, leftOfX 60 and rightOfX 180; in these four the child touches the target
    // without overlapping it.
    const float alignedCenterX = tl + ts.width / 2.0f + ap.x * w - w / 2.0f;
    const float alignedCenterY = tb + ts.height / 2.0f + ap.y * h - h / 2.0f;
    const float aboveY = tt + ap.y * h;
    const float belowY = tb - (1.0f - ap.y) * h;
    const float leftOfX = tl - (1.0f - ap.x) * w;
    const float rightOfX = tr + ap.x * w;

    // The first part of an align picks the side of the target, the last part the edges that line
    // up: ABOVE_RIGHT makes the right edges meet, LEFT_OF_TOP the top edges.
    switch (align) {
    case Align::ABOVE_LEFT:
        _finalPositionX = tl + ap.x * w;
        _finalPositionY = aboveY;
        break;
    case Align::ABOVE_CENTER:
        _finalPositionX = alignedCenterX;
        _finalPositionY = aboveY;
        break;
    case Align::ABOVE_RIGHT:
        _finalPositionX = tr - (1.0f - ap.x) * w;
        _finalPositionY = aboveY;
        break;
    case Align::LEFT_OF_TOP:
        _finalPositionX = leftOfX;
        _finalPositionY = tt - (1.0f - ap.y) * h;
        break;
    case Align::LEFT_OF_CENTER:
        _finalPositionX = leftOfX;
        _finalPositionY = alignedCenterY;
        break;
    case Align::LEFT_OF_BOTTOM:
        _finalPositionX = leftOfX;
        _finalPositionY = tb + ap.y * h;
        break;
    case Align::RIGHT_OF_TOP:
        _finalPositionX = rightOfX;
        _finalPositionY = tt - (1.0f - ap.y) * h;
        break;
    case Align::RIGHT_OF_CENTER:
        _finalPositionX = rightOfX;
        _finalPositionY = alignedCenterY;
        break;
    case Align::RIGHT_OF_BOTTOM:
        _finalPositionX = rightOfX;
        _finalPositionY = tb + ap.y * h;
        break;
    case Align::BELOW_LEFT:
        _finalPositionX = tl + ap.x * w;
        _finalPositionY = belowY;
        break;
    case Align::BELOW_CENTER:
        _finalPositionX = alignedCenterX;
        _finalPositionY = belowY;
        break;
    case Align::BELOW_RIGHT:
        _finalPositionX = tr - (1.0f - ap.x) * w;
        _finalPositionY = belowY;
        break;
    default:
        break;
    }
    return true;
}

// Shifts the position left by computePosition, so it must run after it and once per child. Margins
// push inward from a layout edge and away from a target; a centred axis gets none. With
// PARENT_TOP_RIGHT, right margin 10 and top margin 5, a position of (200, 150) becomes (190, 145).
// Just the child's own margins count, not those of the target.
void RelativeLayoutManager::addMargins(Widget* child)
{
    using Align = RelativeLayoutParameter::RelativeAlign;
    auto* parameter = currentParameterAs<RelativeLayoutParameter>(child);
    const Margin& m = parameter->getMargin();
    // Per align: x sign (+1 left, -1 right, 0 none), y sign (-1 top, +1 bottom, 0 none).
    int xs = 0;
    int ys = 0;
    switch (parameter->getAlign()) {
    case Align::NONE:
    case Align::PARENT_TOP_LEFT: xs = 1; ys = -1; break;
    case Align::PARENT_TOP_CENTER: ys = -1; break;
    case Align::PARENT_TOP_RIGHT: xs = -1; ys = -1; break;
    case Align::PARENT_LEFT_CENTER: xs = 1; break;
    case Align::PARENT_CENTER: break;
    case Align::PARENT_RIGHT_CENTER: xs = -1; break;
    case Align::PARENT_BOTTOM_LEFT: xs = 1; ys = 1; break;
    case Align::PARENT_BOTTOM_CENTER: ys = 1; break;
    case Align::PARENT_BOTTOM_RIGHT: xs = -1; ys = 1; break;
    // Beside a target, the margin facing it makes the gap: bottom for ABOVE, right for LEFT_OF,
    // left for RIGHT_OF, top for BELOW. The other axis is inset from the edge that lines up.
    case Align::ABOVE_LEFT: xs = 1; ys = 1; break;
    case Align::ABOVE_CENTER: ys = 1; break;
    case Align::ABOVE_RIGHT: xs = -1; ys = 1; break;
    case Align::LEFT_OF_TOP: xs = -1; ys = -1; break;
    case Align::LEFT_OF_CENTER: xs = -1; break;
    case Align::LEFT_OF_BOTTOM: xs = -1; ys = 1; break;
    case Align::RIGHT_OF_TOP: xs = 1; ys = -1; break;
    case Align::RIGHT_OF_CENTER: xs = 1; break;
    case Align::RIGHT_OF_BOTTOM: xs = 1; ys = 1; break;
    case Align::BELOW_LEFT: xs = 1; ys = -1; break;
    case Align::BELOW_CENTER: ys = -1; break;
    case Align::BELOW_RIGHT: xs = -1; ys = -1; break;
    default: break;
    }
    if (xs > 0)
        _finalPositionX += m.left;
    else if (xs < 0)
        _finalPositionX -= m.right;
    if (ys > 0)
        _finalPositionY += m.bottom;
    else if (ys < 0)
        _finalPositionY -= m.top;
}

// Repeats passes until nothing is left to place. If the first widget is aligned to the second,
// pass one skips the first and places the second, and pass two places the first. Widgets aligned
// to each other in a circle are not placed and keep their old positions.
void RelativeLayoutManager::doLayout(LayoutProtocol* layout)
{
    collectWidgets(layout);
    while (_unplacedWidgetCount > 0) {
        bool placedAny = false;
        for (Widget* child : _widgetChildren) {
            _widget = child;
            auto* parameter = currentParameterAs<RelativeLayoutParameter>(child);
            if (!parameter || parameter->isPlaced())
                continue;
            if (!computePosition(layout, child))
                continue;
            addMargins(child);
            child->setPosition(Vec2(_finalPositionX, _finalPositionY));
            // Marked only after setPosition, because siblings aligned to this child read its
            // boundaries as soon as the mark is set, even later in the same pass.
            parameter->setPlaced(true);
            placedAny = true;
        }
        // Each useful pass places at least one widget, so as many passes as there are widgets are
        // enough, even when each one waits for the next in the list.
        --_unplacedWidgetCount;
        // A pass that places nothing leaves the next one nothing to place.
        if (!placedAny)
            _unplacedWidgetCount = 0;
    }
    // The members outlive the call, so they are emptied here. Names left over would win over the
    // widgets of the next run, since emplace keeps the existing entry.
    _widgetChildren.clear();
    _widgetsByName.clear();
    _widget = nullptr;
}

} // namespace ui
} // namespace veved2d
