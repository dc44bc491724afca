/*
 * Keeps a node placed and sized relative to its parent, with the same rules for the horizontal and
 * the vertical axis. Setters that move or resize the owner also store the result as parent
 * fractions and edge margins. When the component is active and the owner has a parent,
 * refreshLayout works the other way: it runs layoutAxis once per axis on the stored values, writes
 * position and size to the owner, then passes the layout on through Helper::doLayout. Edge,
 * percent and stretch switches only choose which stored values count, so flipping one moves
 * nothing until the next refresh.
 */
#include "engine/ui/layout/LayoutComponent.h"

#include "engine/base/InitAutoreleased.h"
#include "engine/scene2d/nodes/Node.h"
#include "engine/ui/widget/Helper.h"
#include "engine/ui/scroll/PageView.h"

#include <algorithm>
#include <typeinfo>

namespace veved2d {
namespace ui {

namespace layoutcomponent_detail {

// One axis of a layout component: margins towards the near (left, bottom)
// and far (right, top) edge and the percent switches.
struct LayoutAxis {
    float nearMargin, farMargin;
    // Percentages here are fractions of the parent length, so 0.5 is half of it and 1.0 the full
    // length.
    bool usingPercentPosition;
    float percentPosition;
    // Except on a centred axis, stretch takes its length from percentSize, just as
    // usingPercentSize does.
    bool stretch, usingPercentSize;
    float percentSize;
};

// The refresh rules of one axis; edge 0 none, 1 near, 2 far, 3 centre.
void layoutAxis(int edge, const LayoutAxis& a, bool percentOnly, float parentLength, float anchor,
                float& position, float& length)
{
    if (edge == 0) {
        // A stretched axis without an edge keeps its near margin: with parent 400, percentSize
        // 0.5, nearMargin 10 and anchor 0.5 the length is 200 and the position 110.
        if (a.stretch && !percentOnly) {
            length = parentLength * a.percentSize;
            position = a.nearMargin + anchor * length;
        } else {
            // Position and size switch independently here; a value whose switch is off keeps what
            // the caller passed in.
            if (a.usingPercentPosition)
                position = parentLength * a.percentPosition;
            if (a.usingPercentSize)
                length = parentLength * a.percentSize;
        }
        return;
    }
    // In percent-only mode an axis bound to an edge is left untouched; only the edge-free rules
    // above still apply.
    if (percentOnly)
        return;
    if (edge == 3) {
        if (a.stretch) {
            // Centred stretch ignores percentSize and fills what the margins leave: parent 200
            // with margins 20 and 30 gives length 150. Margins wider than the parent give 0, not a
            // negative length.
            length = std::max(0.0f, parentLength - a.nearMargin - a.farMargin);
            position = a.nearMargin + anchor * length;
        } else {
            if (a.usingPercentSize)
                length = parentLength * a.percentSize;
            // Centring follows percentPosition even though usingPercentPosition is off, so the
            // owner sits in the middle only when that fraction and the anchor are both 0.5.
            position = parentLength * a.percentPosition;
        }
        return;
    }
    if (a.usingPercentSize || a.stretch)
        length = parentLength * a.percentSize;
    // Length must be settled first, because the position is measured to the anchor point. For the
    // far edge, parent 200, farMargin 10, anchor 0.5 and length 50 give 200 - (10 + 25) = 165,
    // which puts the far side at 190.
    position = edge == 1 ? a.nearMargin + anchor * length : parentLength - (a.farMargin + (1.0f - anchor) * length);
}

} // namespace layoutcomponent_detail

using layoutcomponent_detail::layoutAxis;

const char* const LayoutComponent::NAME = "__ui_layout";

LayoutComponent* LayoutComponent::create()
{
    return initAutoreleased(new LayoutComponent());
}

LayoutComponent* LayoutComponent::bindLayoutComponent(Node* node)
{
    if (!node)
        return nullptr;
    // At most one component is bound under this name: a second call returns the first one. If the
    // name is held by a component of another type, the cast yields null and nothing is added.
    if (Component* existing = node->getComponent(NAME))
        return dynamic_cast<LayoutComponent*>(existing);
    LayoutComponent* component = create();
    if (!component || !node->addComponent(component))
        return nullptr;
    return component;
}

LayoutComponent::LayoutComponent()
{
    // The lookup by NAME in bindLayoutComponent depends on this name being set before the
    // component is added.
    _name = NAME;
}

LayoutComponent::~LayoutComponent() = default;

// A non-null result also proves that _owner is set, so callers that check the parent use _owner
// without a check of its own.
Node* LayoutComponent::ownerParent() const
{
    return _owner ? _owner->getParent() : nullptr;
}

// ---- reads of the owner ----

Vec2 LayoutComponent::getAnchorPosition() const
{
    // Without an owner this and the following getters report zero.
    return _owner ? _owner->getAnchorPoint() : Vec2::ZERO;
}

Vec2 LayoutComponent::getPosition() const
{
    return _owner ? _owner->getPosition() : Vec2::ZERO;
}

Size LayoutComponent::getSize() const
{
    return _owner ? _owner->getContentSize() : Size::ZERO;
}

float LayoutComponent::getSizeWidth() const
{
    return getSize().width;
}

float LayoutComponent::getSizeHeight() const
{
    return getSize().height;
}

// ---- margins from the owner ----

void LayoutComponent::refreshHorizontalMargin()
{
    Node* parent = ownerParent();
    if (!parent)
        return;
    const float x = _owner->getPosition().x;
    const float ax = _owner->getAnchorPoint().x;
    const float w = _owner->getContentSize().width;
    // Margins run from the parent's sides to the owner's sides, not to its anchor: parent width
    // 200, x 90, anchor 0.5 and width 100 give left 40 and right 60. They go negative when the
    // owner sticks out.
    _leftMargin = x - ax * w;
    _rightMargin = parent->getContentSize().width - (x + (1.0f - ax) * w);
}

void LayoutComponent::refreshVerticalMargin()
{
    Node* parent = ownerParent();
    if (!parent)
        return;
    const float y = _owner->getPosition().y;
    const float ay = _owner->getAnchorPoint().y;
    const float h = _owner->getContentSize().height;
    _bottomMargin = y - ay * h;
    _topMargin = parent->getContentSize().height - (y + (1.0f - ay) * h);
}

// ---- moving and resizing the owner ----

void LayoutComponent::setAnchorPosition(const Vec2& anchor)
{
    if (!_owner)
        return;
    // Changing the anchor alone would shift the node on screen, so the shift of its box is added
    // back to the position. For an unscaled, unrotated owner of width 100 at x 40, going from
    // anchor 0 to 0.5 moves the box from 40 to -10, and x becomes 90. Going through setPosition
    // also renews the fractions and margins.
    const Rect oldBox = _owner->getBoundingBox();
    _owner->setAnchorPoint(anchor);
    const Rect newBox = _owner->getBoundingBox();
    setPosition(_owner->getPosition() + (oldBox.origin - newBox.origin));
}

void LayoutComponent::setPosition(const Vec2& position)
{
    if (!_owner)
        return;
    Node* parent = ownerParent();
    if (!parent) {
        _owner->setPosition(position);
        return;
    }
    Vec2 p = position;
    const Size& s = parent->getContentSize();
    if (s.width != 0.0f) {
        // The fraction is stored even while percent positioning is off, ready for a later switch:
        // x 50 in a parent 200 wide stores 0.25, which places the owner at 100 once the parent is
        // 400 wide.
        _positionPercentX = p.x / s.width;
    } else {
        // A zero-width parent allows no division. The coordinate is forced to 0 only where it
        // derives from the fraction, matching what a refresh would compute; otherwise the
        // requested x stands.
        _positionPercentX = 0.0f;
        if (_usingPositionPercentX || _horizontalEdge == HorizontalEdge::CENTER)
            p.x = 0.0f;
    }
    if (s.height != 0.0f) {
        _positionPercentY = p.y / s.height;
    } else {
        _positionPercentY = 0.0f;
        if (_usingPositionPercentY || _verticalEdge == VerticalEdge::CENTER)
            p.y = 0.0f;
    }
    _owner->setPosition(p);
    // Margins are read back from the owner, so this must follow the move.
    refreshHorizontalMargin();
    refreshVerticalMargin();
}

void LayoutComponent::setPositionPercentX(float percent)
{
    // Stored even without a parent, so a later refresh can use it.
    _positionPercentX = percent;
    Node* parent = ownerParent();
    if (parent && (_usingPositionPercentX || _horizontalEdge == HorizontalEdge::CENTER)) {
        _owner->setPositionX(parent->getContentSize().width * percent);
        refreshHorizontalMargin();
    }
}

void LayoutComponent::setPositionPercentY(float percent)
{
    _positionPercentY = percent;
    Node* parent = ownerParent();
    if (parent && (_usingPositionPercentY || _verticalEdge == VerticalEdge::CENTER)) {
        _owner->setPositionY(parent->getContentSize().height * percent);
        refreshVerticalMargin();
    }
}

void LayoutComponent::setSize(const Size& size)
{
    if (!_owner)
        return;
    Node* parent = ownerParent();
    if (!parent) {
        _owner->setContentSize(size);
        return;
    }
    Size s = size;
    const Size& p = parent->getContentSize();
    if (p.width != 0.0f) {
        _percentWidth = s.width / p.width;
    } else {
        _percentWidth = 0.0f;
        // Centred stretch is left out because its length comes from the margins, not from the
        // fraction.
        if (_usingPercentWidth || (_horizontalEdge != HorizontalEdge::CENTER && _usingStretchWidth))
            s.width = 0.0f;
    }
    if (p.height != 0.0f) {
        _percentHeight = s.height / p.height;
    } else {
        _percentHeight = 0.0f;
        if (_usingPercentHeight || (_verticalEdge != VerticalEdge::CENTER && _usingStretchHeight))
            s.height = 0.0f;
    }
    _owner->setContentSize(s);
    refreshHorizontalMargin();
    refreshVerticalMargin();
}

void LayoutComponent::setSizeWidth(float width)
{
    if (!_owner)
        return;
    Size s(width, _owner->getContentSize().height);
    Node* parent = ownerParent();
    if (parent) {
        const float pw = parent->getContentSize().width;
        if (pw != 0.0f) {
            _percentWidth = width / pw;
        } else {
            _percentWidth = 0.0f;
            if (_usingPercentWidth)
                s.width = 0.0f;
        }
    }
    // Without a parent the width is applied as given, and the stored fraction and margins keep
    // their old values.
    _owner->setContentSize(s);
    refreshHorizontalMargin();
}

void LayoutComponent::setSizeHeight(float height)
{
    if (!_owner)
        return;
    Size s(_owner->getContentSize().width, height);
    Node* parent = ownerParent();
    if (parent) {
        const float ph = parent->getContentSize().height;
        if (ph != 0.0f) {
            _percentHeight = height / ph;
        } else {
            _percentHeight = 0.0f;
            if (_usingPercentHeight)
                s.height = 0.0f;
        }
    }
    _owner->setContentSize(s);
    refreshVerticalMargin();
}

void LayoutComponent::setPercentWidth(float percent)
{
    _percentWidth = percent;
    Node* parent = ownerParent();
    // Under stretch the new fraction is only stored here and waits for the next refresh.
    if (parent && _usingPercentWidth) {
        _owner->setContentSize(Size(parent->getContentSize().width * percent, _owner->getContentSize().height));
        refreshHorizontalMargin();
    }
}

void LayoutComponent::setPercentHeight(float percent)
{
    _percentHeight = percent;
    Node* parent = ownerParent();
    if (parent && _usingPercentHeight) {
        _owner->setContentSize(Size(_owner->getContentSize().width, parent->getContentSize().height * percent));
        refreshVerticalMargin();
    }
}

void LayoutComponent::setPercentContentSize(const Vec2& percent)
{
    setPercentWidth(percent.x);
    setPercentHeight(percent.y);
}

// ---- switches ----

void LayoutComponent::setHorizontalEdge(HorizontalEdge edge)
{
    _horizontalEdge = edge;
    // An edge and percent positioning exclude each other on an axis; choosing NONE leaves the
    // percent switch as it is.
    if (edge != HorizontalEdge::NONE)
        _usingPositionPercentX = false;
}

void LayoutComponent::setVerticalEdge(VerticalEdge edge)
{
    _verticalEdge = edge;
    if (edge != VerticalEdge::NONE)
        _usingPositionPercentY = false;
}

void LayoutComponent::setPositionPercentXEnabled(bool enabled)
{
    _usingPositionPercentX = enabled;
    if (enabled)
        _horizontalEdge = HorizontalEdge::NONE;
}

void LayoutComponent::setPositionPercentYEnabled(bool enabled)
{
    _usingPositionPercentY = enabled;
    if (enabled)
        _verticalEdge = VerticalEdge::NONE;
}

void LayoutComponent::setPercentWidthEnabled(bool enabled)
{
    _usingPercentWidth = enabled;
    // Percent and stretch width displace each other when switched on through these setters;
    // switching one off does not bring the other back.
    if (enabled)
        _usingStretchWidth = false;
}

void LayoutComponent::setPercentHeightEnabled(bool enabled)
{
    _usingPercentHeight = enabled;
    if (enabled)
        _usingStretchHeight = false;
}

void LayoutComponent::setStretchWidthEnabled(bool enabled)
{
    _usingStretchWidth = enabled;
    if (enabled)
        _usingPercentWidth = false;
}

void LayoutComponent::setStretchHeightEnabled(bool enabled)
{
    _usingStretchHeight = enabled;
    if (enabled)
        _usingPercentHeight = false;
}

void LayoutComponent::setUsingPercentContentSize(bool enabled)
{
    _usingPercentWidth = enabled;
    _usingPercentHeight = enabled;
}

// ---- refresh ----

void LayoutComponent::refreshLayout()
{
    if (!_actived)
        return;
    Node* parent = ownerParent();
    if (!parent)
        return;

    const Size parentSize = parent->getContentSize();
    const Vec2 anchor = _owner->getAnchorPoint();
    // Starting from the owner's current values lets an axis without active rules pass through
    // unchanged.
    Vec2 position = _owner->getPosition();
    Size size = _owner->getContentSize();

    // The casts rely on both edge enums numbering their values as layoutAxis reads them: 0 none, 1
    // near, 2 far, 3 centre.
    layoutAxis(static_cast<int>(_horizontalEdge), {_leftMargin, _rightMargin, _usingPositionPercentX,
                                                    _positionPercentX, _usingStretchWidth, _usingPercentWidth,
                                                    _percentWidth},
               _isPercentOnly, parentSize.width, anchor.x, position.x, size.width);
    layoutAxis(static_cast<int>(_verticalEdge), {_bottomMargin, _topMargin, _usingPositionPercentY,
                                                  _positionPercentY, _usingStretchHeight, _usingPercentHeight,
                                                  _percentHeight},
               _isPercentOnly, parentSize.height, anchor.y, position.y, size.height);

    // The owner is written directly because this component's own setters would recompute the
    // stored fractions and margins, which are the input here. A parent that is briefly zero-sized
    // would then wipe the fractions for good.
    _owner->setPosition(position);
    _owner->setContentSize(size);
    Node* owner = _owner.get();
    // The exact type is compared, so a class derived from PageView takes the general path below.
    // The page view arranges itself first, and its pages are laid out afterwards.
    if (owner && typeid(*owner) == typeid(PageView)) {
        auto* pageView = static_cast<PageView*>(owner);
        pageView->forceDoLayout();
        for (Widget* page : pageView->getItems())
            Helper::doLayout(page);
        return;
    }
    Helper::doLayout(_owner.get());
}

} // namespace ui
} // namespace veved2d
