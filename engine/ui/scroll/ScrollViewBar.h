#pragma once

#include "engine/scene2d/nodes/ProtectedNode.h"
#include "engine/ui/scroll/ScrollView.h"

#include <cstdint>

namespace veved2d {

class Sprite;

namespace ui {

// The scroll indicator along a scroll view's right (vertical) or bottom
// (horizontal) edge: two rounded caps and a stretched body. Its length shows
// the visible fraction of the content, its position the scroll position; it
// fades out shortly after the last scroll.
class ScrollViewBar : public ProtectedNode {
public:
    // The parent is not retained.
    static ScrollViewBar* create(ScrollView* parent, ScrollView::Direction direction);

    ~ScrollViewBar() override;

    // Recomputes length and position from the parent's inner container.
    virtual void onScrolled(const Vec2& outOfBoundary);

    // Vertical bar: (margin from the edge, margin for the length);
    // horizontal bar: the other way round.
    void setPositionFromCorner(const Vec2& positionFromCorner);
    Vec2 getPositionFromCorner() const;
    void setWidth(float width);
    float getWidth() const;
    void setAutoHideEnabled(bool enabled);
    bool isAutoHideEnabled() const { return _autoHideEnabled; }
    void setAutoHideTime(float seconds) { _autoHideTime = seconds; }
    float getAutoHideTime() const { return _autoHideTime; }

    // Opacity of a visible bar; what is shown changes at the next scroll.
    void setOpacity(std::uint8_t opacity) override { _opacity = opacity; }
    std::uint8_t getOpacity() const override { return _opacity; }

    void onEnter() override;
    void update(float dt) override;
    bool init() override;

    // The finger went down on, or up from, the scroll view.
    void handleTouchBegan();
    void handleTouchEnded();

protected:
    ScrollViewBar(ScrollView* parent, ScrollView::Direction direction);

    void setLength(float length);

    // Plain: read only in calls from this scroll view, which holds the bar.
    ScrollView* _scrollView;
    ScrollView::Direction _direction;
    // Plain: protected children of this bar, which only it removes.
    Sprite* _upperHalfCircle = nullptr;
    // Plain: as above.
    Sprite* _lowerHalfCircle = nullptr;
    // Plain: as above.
    Sprite* _body = nullptr;

    std::uint8_t _opacity = 102;
    float _marginFromBoundary = 20;
    float _marginForLength = 20;
    bool _touching = false;
    bool _autoHideEnabled = true;
    float _autoHideTime = 0.2f;
    float _autoHideRemainingTime = 0;
};

} // namespace ui
} // namespace veved2d
