#pragma once

#include "engine/base/Retained.h"
#include "engine/base/WeakRef.h"
#include "engine/ui/layout/Layout.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <string>

namespace veved2d {
namespace ui {

class ScrollViewBar;

// A layout whose visible area clips an inner container holding all content;
// scrolling moves the inner container. Drags, inertia, timed auto-scrolls
// with an ease-out curve, bouncing past the edges, jumps and animated
// scrolls, scroll bars and events.
class ScrollView : public Layout {
public:
    enum class Direction { NONE = 0, VERTICAL = 1, HORIZONTAL = 2, BOTH = 3 };

    enum class EventType {
        SCROLL_TO_TOP = 0,
        SCROLL_TO_BOTTOM = 1,
        SCROLL_TO_LEFT = 2,
        SCROLL_TO_RIGHT = 3,
        SCROLLING = 4,
        BOUNCE_TOP = 5,
        BOUNCE_BOTTOM = 6,
        BOUNCE_LEFT = 7,
        BOUNCE_RIGHT = 8,
        CONTAINER_MOVED = 9,
        SCROLLING_BEGAN = 10,
        SCROLLING_ENDED = 11,
        AUTOSCROLL_ENDED = 12
    };

    using ccScrollViewCallback = std::function<void(Ref*, EventType)>;
    // The legacy listener: a member function of the target, given the sender
    // and the legacy event code.
    using SEL_ScrollViewEvent = void (Ref::*)(Ref*, int);

    static ScrollView* create();
    static Ref* createInstance();

    ~ScrollView() override;

    // Added virtual operations, in this order (subclasses keep it).
    virtual void setDirection(Direction direction);
    virtual void stopScroll();
    virtual void stopAutoScroll();
    virtual void stopOverallScroll();
    virtual void scrollToBottom(float timeInSec, bool attenuated);
    virtual void scrollToTop(float timeInSec, bool attenuated);
    virtual void scrollToLeft(float timeInSec, bool attenuated);
    virtual void scrollToRight(float timeInSec, bool attenuated);
    virtual void scrollToTopLeft(float timeInSec, bool attenuated);
    virtual void scrollToTopRight(float timeInSec, bool attenuated);
    virtual void scrollToBottomLeft(float timeInSec, bool attenuated);
    virtual void scrollToBottomRight(float timeInSec, bool attenuated);
    virtual void scrollToPercentVertical(float percent, float timeInSec, bool attenuated);
    virtual void scrollToPercentHorizontal(float percent, float timeInSec, bool attenuated);
    virtual void scrollToPercentBothDirection(const Vec2& percent, float timeInSec, bool attenuated);
    virtual void jumpToBottom();
    virtual void jumpToTop();
    virtual void jumpToLeft();
    virtual void jumpToRight();
    virtual void jumpToTopLeft();
    virtual void jumpToTopRight();
    virtual void jumpToBottomLeft();
    virtual void jumpToBottomRight();
    virtual void jumpToPercentVertical(float percent);
    virtual void jumpToPercentHorizontal(float percent);
    virtual void jumpToPercentBothDirection(const Vec2& percent);
    virtual void addEventListener(const ccScrollViewCallback& callback);

protected:
    virtual void createScrollBars();
    virtual void removeScrollBars();
    // How far the inner container would be beyond the view's edges after
    // moving by `addition`, as the correction that brings it back.
    virtual Vec2 getOutOfBoundaryAmount(const Vec2& addition);
    virtual void moveInnerContainerBy(const Vec2& deltaMove, bool canStartBounceBack);
    virtual void startAttenuatedAutoScroll(const Vec2& deltaMove, const Vec2& initialVelocity);
    virtual void dragInnerContainer(const Vec2& deltaMove);
    virtual void onPress(Touch* touch);
    virtual void onDrag(Touch* touch);
    virtual void onRelease(Touch* touch);
    virtual float getAutoScrollStopEpsilon() const;

public:
    Direction getDirection() const { return _direction; }

    Layout* getInnerContainer() const { return _innerContainer.get(); }
    const Vec2& getInnerContainerPosition() const;
    const Size& getInnerContainerSize() const;
    void setInnerContainerSize(const Size& size);
    void setInnerContainerPosition(const Vec2& position);

    void setBounceEnabled(bool enabled) { _bounceEnabled = enabled; }
    bool isBounceEnabled() const { return _bounceEnabled; }
    void setInertiaScrollEnabled(bool enabled) { _inertiaScrollEnabled = enabled; }
    bool isInertiaScrollEnabled() const { return _inertiaScrollEnabled; }
    void setTouchTotalTimeThreshold(float seconds) { _touchTotalTimeThreshold = seconds; }
    float getTouchTotalTimeThreshold() const { return _touchTotalTimeThreshold; }
    bool isScrolling() const { return _scrolling; }
    bool isAutoScrolling() const { return _autoScrolling; }

    // Percent 0 is the top (vertical) or the left edge, 100 the bottom or
    // the right edge; a zero denominator gives the float division's result.
    float getScrolledPercentVertical() const;
    float getScrolledPercentHorizontal() const;
    Vec2 getScrolledPercentBothDirection() const;

    // Scroll bars. Setters apply to each bar that exists; getters read the
    // vertical bar, else the horizontal one, else a default.
    void setScrollBarEnabled(bool enabled);
    bool isScrollBarEnabled() const { return _scrollBarEnabled; }
    void setScrollBarPositionFromCorner(const Vec2& positionFromCorner);
    // These address the named bar; without it the setter does nothing and
    // the getter returns (0, 0).
    void setScrollBarPositionFromCornerForVertical(const Vec2& positionFromCorner);
    Vec2 getScrollBarPositionFromCornerForVertical() const;
    void setScrollBarPositionFromCornerForHorizontal(const Vec2& positionFromCorner);
    Vec2 getScrollBarPositionFromCornerForHorizontal() const;
    void setScrollBarWidth(float width);
    float getScrollBarWidth() const;
    void setScrollBarColor(const Color3B& color);
    const Color3B& getScrollBarColor() const;
    void setScrollBarOpacity(std::uint8_t opacity);
    std::uint8_t getScrollBarOpacity() const;
    void setScrollBarAutoHideEnabled(bool enabled);
    bool isScrollBarAutoHideEnabled() const;
    void setScrollBarAutoHideTime(float seconds);
    float getScrollBarAutoHideTime() const;

    void addScrollViewEventSelector(Ref* target, SEL_ScrollViewEvent selector);

    // Children go into the inner container.
    void addChild(Node* child) override;
    void addChild(Node* child, int localZOrder) override;
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    Node* getChildByTag(int tag) const override;
    Node* getChildByName(const std::string& name) const override;
    Vector<Node*>& getChildren() override;
    const Vector<Node*>& getChildren() const override;
    ssize_t getChildrenCount() const override;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildren() override;
    void removeAllChildrenWithCleanup(bool cleanup) override;

    std::string getDescription() const override;
    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    bool init() override;

    bool handleTouchBegan(Touch* touch, Event* event) override;
    void handleTouchMoved(Touch* touch, Event* event) override;
    void handleTouchEnded(Touch* touch, Event* event) override;
    void handleTouchCancelled(Touch* touch, Event* event) override;
    Widget* findNextFocusedWidget(FocusDirection direction, Widget* current) override;

    // The inner container's layout type; the inner container lays out its
    // own children, so the view's pass only clears the dirty flag.
    void setLayoutType(Type type) override;
    Type getLayoutType() const override;
    void doLayout() override;
    void interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch) override;

protected:
    template <class>
    friend struct binder::Construct;
    ScrollView();

    enum class MoveDirection { TOP = 0, BOTTOM = 1, LEFT = 2, RIGHT = 3 };

    void handleSizeChanged() override;
    void createRenderers() override;
    // The inner container createRenderers makes (a list's tells the list
    // when it loses a child).
    virtual Layout* makeInnerContainer();
    Widget* createCloneInstance() override;
    void copyOwnProperties(Widget* model) override;
    void cloneWidgetChildren(Widget* model) override;

    Vec2 restrictToDirection(const Vec2& vector) const;
    void jumpInnerContainerTo(const Vec2& destination);
    bool bounceBackIfNeeded();
    bool isOutOfBoundary(MoveDirection edge);
    void recordTouchMove(const Vec2& deltaMove);
    Vec2 getTouchMoveVelocity() const;
    // Current minus previous touch location projected onto this view;
    // false when either projection fails.
    bool touchDelta(Touch* touch, Vec2& delta) const;
    void startInertiaScroll(const Vec2& touchMoveVelocity);
    void startAutoScroll(const Vec2& deltaMove, float timeInSec, bool attenuated);
    void autoScrollToDestination(const Vec2& destination, float timeInSec, bool attenuated);
    bool checkAutoScrollBrake();
    void stepAutoScroll(float dt);
    void processScrollEvent(MoveDirection edge, bool bounce);
    void dispatchEvent(int legacyEvent, EventType event);
    void forEachScrollBar(const std::function<void(ScrollViewBar*)>& apply) const;
    // The vertical bar, else the horizontal one, else null.
    ScrollViewBar* firstScrollBar() const;
    void scrollBarsScrolled(const Vec2& outOfBoundary);
    void scrollBarsTouchBegan();
    void scrollBarsTouchEnded();
    // Destinations of the jumps and animated scrolls.
    Vec2 destinationTop() const;
    Vec2 destinationRight() const;
    Vec2 destinationPercent(const Vec2& percent) const;

    // A protected child, local z 1, tag 1.
    // Owned (ownRenderer), and a protected child.
    Retained<Layout> _innerContainer;

    Direction _direction = Direction::VERTICAL;

    float _topBoundary = 0;
    float _bottomBoundary = 0;
    float _leftBoundary = 0;
    float _rightBoundary = 0;

    bool _bePressed = false;

    float _childFocusCancelOffsetInInch = 0.04375f;

    // At most five entries, parallel.
    std::deque<Vec2> _touchMoveDisplacements;
    std::deque<float> _touchMoveTimeDeltas;
    int64_t _touchMovePreviousTimestamp = 0;
    float _touchTotalTimeThreshold = 0.5f;

    bool _scrolling = false;

    bool _autoScrolling = false;
    bool _autoScrollAttenuate = true;
    Vec2 _autoScrollStartPosition;
    Vec2 _autoScrollTargetDelta;
    float _autoScrollTotalTime = 0;
    float _autoScrollAccumulatedTime = 0;
    bool _autoScrollCurrentlyOutOfBoundary = false;
    bool _autoScrollBraking = false;
    Vec2 _autoScrollBrakingStartPosition;

    bool _inertiaScrollEnabled = true;
    bool _bounceEnabled = false;

    Vec2 _outOfBoundaryAmount;
    bool _outOfBoundaryAmountDirty = true;

    bool _scrollBarEnabled = true;
    // Protected children, local z 2.
    // Owned (ownRenderer) while shown, and protected children.
    Retained<ScrollViewBar> _verticalScrollBar;
    Retained<ScrollViewBar> _horizontalScrollBar;

    // The target of the selector: one that is gone is skipped.
    WeakRef<Ref> _scrollViewEventListener;
    SEL_ScrollViewEvent _scrollViewEventSelector = nullptr;
    ccScrollViewCallback _eventCallback;
};

} // namespace ui
} // namespace veved2d
