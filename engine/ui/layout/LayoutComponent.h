#pragma once

#include "engine/base/math/Geometry.h"
#include "engine/base/math/Vec2.h"
#include "engine/scene2d/nodes/Component.h"

namespace veved2d {

class Node;

namespace binder {
template <class>
struct Construct;
}

namespace ui {

// Keeps its owner's size and position tied to the parent's size: each axis
// anchored to an edge with a margin, centred, stretched between the
// margins, or in percent of the parent. Stored among the owner's
// components under "__ui_layout". Without an owner it does nothing and the
// owner reads give zero values.
class LayoutComponent : public Component {
public:
    enum class HorizontalEdge { NONE = 0, LEFT = 1, RIGHT = 2, CENTER = 3 };
    enum class VerticalEdge { NONE = 0, BOTTOM = 1, TOP = 2, CENTER = 3 };

    static const char* const NAME;

    static LayoutComponent* create();
    // The node's component, made and added when it has none; null for a
    // null node or when another kind of component holds the name.
    static LayoutComponent* bindLayoutComponent(Node* node);

    ~LayoutComponent() override;

    // Reads of the owner.
    Vec2 getAnchorPosition() const;
    Vec2 getPosition() const;
    Size getSize() const;
    float getSizeWidth() const;
    float getSizeHeight() const;

    // Move or resize the owner; the percents and margins follow.
    void setAnchorPosition(const Vec2& anchor);
    void setPosition(const Vec2& position);
    void setSize(const Size& size);
    void setSizeWidth(float width);
    void setSizeHeight(float height);

    HorizontalEdge getHorizontalEdge() const { return _horizontalEdge; }
    // A real edge turns the percent x position off.
    void setHorizontalEdge(HorizontalEdge edge);
    VerticalEdge getVerticalEdge() const { return _verticalEdge; }
    void setVerticalEdge(VerticalEdge edge);

    // Plain stores, no refresh.
    float getLeftMargin() const { return _leftMargin; }
    void setLeftMargin(float margin) { _leftMargin = margin; }
    float getRightMargin() const { return _rightMargin; }
    void setRightMargin(float margin) { _rightMargin = margin; }
    float getTopMargin() const { return _topMargin; }
    void setTopMargin(float margin) { _topMargin = margin; }
    float getBottomMargin() const { return _bottomMargin; }
    void setBottomMargin(float margin) { _bottomMargin = margin; }

    bool isPositionPercentXEnabled() const { return _usingPositionPercentX; }
    // On resets the horizontal edge to NONE.
    void setPositionPercentXEnabled(bool enabled);
    float getPositionPercentX() const { return _positionPercentX; }
    void setPositionPercentX(float percent);
    bool isPositionPercentYEnabled() const { return _usingPositionPercentY; }
    void setPositionPercentYEnabled(bool enabled);
    float getPositionPercentY() const { return _positionPercentY; }
    void setPositionPercentY(float percent);

    bool isPercentWidthEnabled() const { return _usingPercentWidth; }
    // On turns stretching off.
    void setPercentWidthEnabled(bool enabled);
    float getPercentWidth() const { return _percentWidth; }
    void setPercentWidth(float percent);
    bool isPercentHeightEnabled() const { return _usingPercentHeight; }
    void setPercentHeightEnabled(bool enabled);
    float getPercentHeight() const { return _percentHeight; }
    void setPercentHeight(float percent);

    bool isStretchWidthEnabled() const { return _usingStretchWidth; }
    // On turns the percent width off.
    void setStretchWidthEnabled(bool enabled);
    bool isStretchHeightEnabled() const { return _usingStretchHeight; }
    void setStretchHeightEnabled(bool enabled);

    Vec2 getPercentContentSize() const { return Vec2(_percentWidth, _percentHeight); }
    void setPercentContentSize(const Vec2& percent);
    bool getUsingPercentContentSize() const { return _usingPercentWidth && _usingPercentHeight; }
    void setUsingPercentContentSize(bool enabled);

    // Off makes refreshLayout do nothing.
    void setActiveEnabled(bool enabled) { _actived = enabled; }
    // Edge-bound axes are left alone; NONE axes get only the percent rules.
    void setPercentOnlyEnabled(bool enabled) { _isPercentOnly = enabled; }

    // Applies the rules to the owner, then refreshes the components of the
    // owner's children.
    void refreshLayout();

protected:
    template <class>
    friend struct binder::Construct;
    LayoutComponent();

    Node* ownerParent() const;
    void refreshHorizontalMargin();
    void refreshVerticalMargin();

    HorizontalEdge _horizontalEdge = HorizontalEdge::NONE;
    VerticalEdge _verticalEdge = VerticalEdge::NONE;
    float _leftMargin = 0.0f;
    float _rightMargin = 0.0f;
    float _bottomMargin = 0.0f;
    float _topMargin = 0.0f;
    bool _usingPositionPercentX = false;
    float _positionPercentX = 0.0f;
    bool _usingPositionPercentY = false;
    float _positionPercentY = 0.0f;
    bool _usingStretchWidth = false;
    bool _usingStretchHeight = false;
    float _percentWidth = 0.0f;
    bool _usingPercentWidth = false;
    float _percentHeight = 0.0f;
    bool _usingPercentHeight = false;
    bool _actived = true;
    bool _isPercentOnly = false;
};

} // namespace ui
} // namespace veved2d
