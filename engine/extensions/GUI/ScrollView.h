#pragma once

#include "engine/base/Retained.h"
#include "engine/base/WeakRef.h"
#include "engine/base/math/Geometry.h"
#include "engine/base/math/Vec2.h"
#include "engine/renderer/commands/CustomCommand.h"
#include "engine/scene2d/actions/ActionTween.h"
#include "engine/scene2d/nodes/Layer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace veved2d {

class Action;
class Event;
class Touch;

namespace extension {

class ScrollView;

// Hears every offset and zoom change of a scroll view.
class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(ScrollView* /*view*/) {}
    virtual void scrollViewDidZoom(ScrollView* /*view*/) {}
};

// A window ("view") onto a larger node, the container, which one finger
// drags (with deceleration and spring-back), two fingers zoom and the
// program moves or zooms directly or animated. The container's drawing is
// clipped to the view rectangle by the scissor test.
class ScrollView : public Layer, public ActionTweenDelegate {
public:
    // NONE only marks "no direction recorded yet" for subclasses.
    enum class Direction : std::int32_t { NONE = -1, HORIZONTAL = 0, VERTICAL = 1, BOTH = 2 };

    // Null when initialisation fails.
    static ScrollView* create(Size size, Node* container = nullptr);
    static ScrollView* create();

    ~ScrollView() override;

    // A 200 x 200 view with a new container.
    bool init() override;
    // Without a container a new Layer anchored at (0, 0) is made.
    bool initWithViewSize(Size size, Node* container = nullptr);

    // Unclamped while bouncing; notifies scrollViewDidScroll.
    void setContentOffset(Vec2 offset, bool animated = false);
    Vec2 getContentOffset();
    // Stops an animated scroll still held, then moves over the duration.
    void setContentOffsetInDuration(Vec2 offset, float duration);
    // Nothing while no animated scroll is held.
    void stopAnimatedContentOffset();

    // Clamped to [minScale, maxScale], about the pinch midpoint or the view
    // centre; nothing when s is the current scale.
    void setZoomScale(float s);
    void setZoomScale(float s, bool animated);
    float getZoomScale();
    // Tweens "zoomScale" when the duration is positive.
    void setZoomScaleInDuration(float s, float dt);
    void setMinScale(float minScale) { _minScale = minScale; }
    void setMaxScale(float maxScale) { _maxScale = maxScale; }

    // Container positions at the upper and lower scrolling limits.
    Vec2 minContainerOffset();
    Vec2 maxContainerOffset();
    // The node's bounding box meets the visible part of the container.
    bool isNodeVisible(Node* node);

    using Node::pause;
    using Node::resume;
    // The container and its children.
    void pause(Ref* sender);
    void resume(Ref* sender);

    // A swallowing one-by-one listener of the view's own.
    void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return getTouchListener() != nullptr; }
    void setSwallowTouches(bool needSwallow);
    bool isDragging() const { return _dragging; }
    bool isTouchMoved() const { return _touchMoved; }
    bool isBounceable() const { return _bounceable; }
    void setBounceable(bool bounceable) { _bounceable = bounceable; }

    Size getViewSize() const { return _viewSize; }
    void setViewSize(Size size);
    Node* getContainer() { return _container.get(); }
    // Drops every child (the old container among them); null is ignored.
    void setContainer(Node* container);

    Direction getDirection() const { return _direction; }
    virtual void setDirection(Direction direction) { _direction = direction; }
    ScrollViewDelegate* getDelegate() { return _delegate; }
    void setDelegate(ScrollViewDelegate* delegate) { _delegate = delegate; }

    // The deceleration limits, 0.2 of the view beyond the container's.
    void updateInset();
    bool isClippingToBounds() const { return _clippingToBounds; }
    void setClippingToBounds(bool clippingToBounds) { _clippingToBounds = clippingToBounds; }

    bool handleTouchBegan(Touch* touch, Event* event) override;
    void handleTouchMoved(Touch* touch, Event* event) override;
    void handleTouchEnded(Touch* touch, Event* event) override;
    void handleTouchCancelled(Touch* touch, Event* event) override;

    // The container's size.
    void setContentSize(const Size& size) override;
    const Size& getContentSize() const override;

    // The "zoomScale" tween; the key is not looked at.
    void updateTweenAction(float value, const std::string& key) override;

    bool hasVisibleParents() const;

    void visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags) override;
    using Node::visit;

    // The container goes to the view itself, every other node into it.
    using Node::addChild;
    void addChild(Node* child, int zOrder, int tag) override;
    void addChild(Node* child, int zOrder, const std::string& name) override;
    void removeChild(Node* child, bool cleanup = true) override;
    // The container's children, then the view's own (the container too).
    void removeAllChildren() override;
    void removeAllChildrenWithCleanup(bool cleanup) override;

    // The view rectangle in world space.
    Rect getViewRect();

    // Per-frame step after a flick; ignores the frame time.
    void decelerateScrolling(float dt);

protected:
    template <class>
    friend struct binder::Construct;
    ScrollView();

    // Back within the container's limits, animated over 0.15 s when asked.
    void relocateContainer(bool animated);
    void onAnimatedScrollTick(float dt);
    void onAnimatedScrollStopped(Node* node);
    // A distance in points as inches on the screen.
    float pointsToInches(float points) const;
    void dropGoneTouches();

    void beforeDraw();
    void onBeforeDraw();
    void afterDraw();
    void onAfterDraw();

    ScrollViewDelegate* _delegate = nullptr;
    Direction _direction = Direction::BOTH;
    bool _dragging = false;
    // Held by the view as well as by its child list.
    Retained<Node> _container;
    bool _touchMoved = false;
    Vec2 _maxInset;
    Vec2 _minInset;
    bool _bounceable = false;
    bool _clippingToBounds = false;
    Vec2 _scrollDistance;
    Vec2 _touchPoint;
    float _touchLength = 0.0f;
    // Not retained; a touch that is gone is dropped before the next use.
    std::vector<WeakRef<Touch>> _touches;
    Size _viewSize;
    float _minScale = 0.0f;
    float _maxScale = 0.0f;
    Rect _parentScissorRect;
    bool _scissorRestored = false;
    CustomCommand _beforeDrawCommand;
    CustomCommand _afterDrawCommand;
    // One reference of the view's own.
    Retained<Action> _animatedScrollAction;
};

} // namespace extension
} // namespace veved2d
