/*
 * Scrolls and zooms a container node behind a fixed view rectangle. Children given to the view are
 * passed on to the container, and the content offset is simply the container's position. One
 * finger drags and two pinch; lifting a dragging finger schedules a glide that slows down tick by
 * tick and ends by pulling the container back into its limits. Offset and zoom changes are
 * reported to the delegate, which may release the view during the call. Drawing is bracketed by
 * two queued commands that set and restore the scissor rectangle.
 */
#include "engine/extensions/GUI/ScrollView.h"

#include "engine/base/KeepAlive.h"

#include "engine/base/Director.h"
#include "engine/base/events/EventDispatcher.h"
#include "engine/base/events/EventListenerTouch.h"
#include "engine/base/events/Touch.h"
#include "engine/extensions/GUI/ControlShared.h"
#include "engine/platform/Device.h"
#include "engine/platform/view/GL.h"
#include "engine/platform/view/GLView.h"
#include "engine/renderer/Renderer.h"
#include "engine/scene2d/actions/CompositeActions.h"
#include "engine/scene2d/actions/InstantActions.h"
#include "engine/scene2d/actions/IntervalActions.h"

#include <algorithm>
#include <cmath>

namespace veved2d {
namespace extension {

namespace {

// Share of the glide speed kept from one tick to the next. A glide of 20 points per tick falls to
// the 1 point limit below after 59 ticks, if no edge stops it first.
constexpr float kScrollDeaccelRate = 0.95f;
constexpr float kScrollDeaccelDist = 1.0f;
constexpr float kBounceDuration = 0.15f;
// Part of the view's size by which a bouncing glide may overshoot the limits.
constexpr float kInsetRatio = 0.2f;
// Finger travel, in inches, below which a touch is not yet a drag: 0.04375, or 7 pixels at 160
// dpi.
constexpr float kMoveInch = 7.0f / 160.0f;
// Scales the finger's travel once the container is out of range, so 10 points of drag move it 3.5.
constexpr float kBounceResistance = 0.35f;
// The most touches a device reports at once.
constexpr std::size_t kMaxTouches = 15;

} // namespace

ScrollView::ScrollView()
{
    // Set once; beforeDraw and afterDraw queue these same member commands on later visits. Both
    // callbacks capture this, so the view must outlive a queued command.
    _beforeDrawCommand.func = [this] { onBeforeDraw(); };
    _afterDrawCommand.func = [this] { onAfterDraw(); };
}

ScrollView::~ScrollView()
{
    if (_animatedScrollAction) {
        // Its end callback points at this view.
        stopAction(_animatedScrollAction.get());
        _animatedScrollAction.reset();
    }
    _container.reset();
}

ScrollView* ScrollView::create(Size size, Node* container)
{
    auto* view = new ScrollView();
    if (view->initWithViewSize(size, container)) {
        view->autorelease();
        return view;
    }
    delete view;
    return nullptr;
}

ScrollView* ScrollView::create()
{
    auto* view = new ScrollView();
    if (view->init()) {
        view->autorelease();
        return view;
    }
    delete view;
    return nullptr;
}

bool ScrollView::init()
{
    return initWithViewSize(Size(200.0f, 200.0f), nullptr);
}

bool ScrollView::initWithViewSize(Size size, Node* container)
{
    if (!Layer::init())
        return false;

    Node* held = container;
    // A container passed in keeps its own anchor, which the offset limits take into account; the
    // default one is anchored at its lower left corner.
    if (!held) {
        held = Layer::create();
        held->setIgnoreAnchorPointForPosition(false);
        held->setAnchorPoint(Vec2(0.0f, 0.0f));
    }
    _container = held;

    setViewSize(size);
    setTouchEnabled(true);
    _touches.reserve(kMaxTouches);
    _delegate = nullptr;
    _bounceable = true;
    _clippingToBounds = true;
    _direction = Direction::BOTH;
    _container->setPosition(Vec2(0.0f, 0.0f));
    _touchLength = 0.0f;
    // addChild recognises the container and attaches it to this layer; other nodes are forwarded
    // into it.
    addChild(_container.get());
    // Equal limits switch zooming off, since setZoomScale clamps to 1 until they are widened.
    _minScale = _maxScale = 1.0f;
    return true;
}

bool ScrollView::isNodeVisible(Node* node)
{
    const float scale = getZoomScale();
    if (!node || !_container || scale == 0.0f)
        return false;
    const Vec2 offset = getContentOffset();
    // The view rectangle in the container's coordinates: an offset of -100 at scale 2 with a view
    // 200 wide gives x = 50 and width 100. The node must be a direct child of the container,
    // because its bounding box is in its parent's space. The zero scale test above protects these
    // divisions.
    const Rect viewRect(-offset.x / scale, -offset.y / scale, _viewSize.width / scale, _viewSize.height / scale);
    return viewRect.intersectsRect(node->getBoundingBox());
}

void ScrollView::pause(Ref*)
{
    if (!_container)
        return;
    // Pauses the container and its direct children; deeper descendants are not visited here.
    // resume covers the same nodes, with the container last.
    _container->pause();
    for (Node* child : _container->getChildren())
        child->pause();
}

void ScrollView::resume(Ref*)
{
    if (!_container)
        return;
    for (Node* child : _container->getChildren())
        child->resume();
    _container->resume();
}

void ScrollView::setTouchEnabled(bool enabled)
{
    // The old listener goes first, so enabling twice does not leave two registered.
    if (_touchListener)
        _eventDispatcher->removeEventListener(_touchListener);
    _touchListener = nullptr;
    _touchEnabled = false;

    if (enabled) {
        auto* listener = EventListenerTouchOneByOne::create();
        listener->setSwallowTouches(true);
        routeTouches(listener, this);
        _eventDispatcher->addEventListenerWithSceneGraphPriority(listener, this);
        _touchListener = listener;
        _touchEnabled = true;
    } else {
        // Without a listener the end of a running touch would not arrive, so the drag state and
        // the stored touches are dropped now.
        _dragging = false;
        _touchMoved = false;
        _touches.clear();
    }
}

void ScrollView::setSwallowTouches(bool needSwallow)
{
    // Does nothing while touch is disabled, as there is no listener to cast. setTouchEnabled(true)
    // builds a new listener with swallowing on, so a choice made here has to be repeated after it.
    if (auto* listener = dynamic_cast<EventListenerTouchOneByOne*>(_touchListener.get()))
        listener->setSwallowTouches(needSwallow);
}

void ScrollView::setContentOffset(Vec2 offset, bool animated)
{
    if (animated) {
        setContentOffsetInDuration(offset, kBounceDuration);
        return;
    }
    if (!_container)
        return;
    // With bouncing on, the offset may pass the limits, and relocateContainer brings it back
    // later.
    if (!_bounceable) {
        const Vec2 minOffset = minContainerOffset();
        const Vec2 maxOffset = maxContainerOffset();
        offset.x = std::max(minOffset.x, std::min(maxOffset.x, offset.x));
        offset.y = std::max(minOffset.y, std::min(maxOffset.y, offset.y));
    }
    _container->setPosition(offset);
    if (_delegate)
        _delegate->scrollViewDidScroll(this);
}

void ScrollView::setContentOffsetInDuration(Vec2 offset, float duration)
{
    if (!_container)
        return;
    // Ends the running scroll first, so two moves do not pull the container at once and the
    // delegate hears of the old one's end.
    if (_animatedScrollAction)
        stopAnimatedContentOffset();
    auto* expire = CallFuncN::create([this](Node* node) { onAnimatedScrollStopped(node); });
    auto* scroll = MoveTo::create(duration, offset);
    _animatedScrollAction = _container->runAction(Sequence::createWithTwoActions(scroll, expire));
    // MoveTo changes the container's position without passing through setContentOffset, so this
    // tick is what tells the delegate about the steps in between.
    schedule(static_cast<SEL_SCHEDULE>(&ScrollView::onAnimatedScrollTick));
}

void ScrollView::stopAnimatedContentOffset()
{
    if (!_animatedScrollAction)
        return;
    stopAction(_animatedScrollAction.get());
    // Cleared before the handler runs: the handler calls the delegate, which may start another
    // scroll, and a later reset would drop that new action.
    _animatedScrollAction.reset();
    onAnimatedScrollStopped(_container.get());
}

Vec2 ScrollView::getContentOffset()
{
    return _container ? _container->getPosition() : Vec2::ZERO;
}

void ScrollView::setZoomScale(float s)
{
    if (!_container || _container->getScale() == s)
        return;

    Vec2 center;
    if (_touchLength == 0.0f)
        center = convertToWorldSpace(Vec2(_viewSize.width * 0.5f, _viewSize.height * 0.5f));
    else
        center = _touchPoint;

    // Notes which content point lies under the centre, scales, and then shifts the container so
    // that point returns to its place. With the container at 0, the centre at 100 and the scale
    // going from 1 to 2, the point lands at 200 and the offset is -100.
    const Vec2 oldCenter = _container->convertToNodeSpace(center);
    _container->setScale(std::max(_minScale, std::min(_maxScale, s)));
    const Vec2 newCenter = _container->convertToWorldSpace(oldCenter);
    const Vec2 offset = center - newCenter;
    if (_delegate)
        _delegate->scrollViewDidZoom(this);
    // Goes through setContentOffset, so without bouncing the shift is clamped, and the delegate
    // gets a scroll call after the zoom call.
    setContentOffset(_container->getPosition() + offset);
}

float ScrollView::getZoomScale()
{
    return _container ? _container->getScale() : 0.0f;
}

void ScrollView::setZoomScale(float s, bool animated)
{
    if (animated)
        setZoomScaleInDuration(s, kBounceDuration);
    else
        setZoomScale(s);
}

void ScrollView::setZoomScaleInDuration(float s, float dt)
{
    if (!_container)
        return;
    // A zero or negative duration applies the scale at once. Otherwise the tween runs on this
    // view, whose updateTweenAction passes the values to setZoomScale, where they are clamped to
    // the scale limits.
    if (dt > 0.0f) {
        if (_container->getScale() != s)
            runAction(ActionTween::create(dt, "zoomScale", _container->getScale(), s));
    } else {
        setZoomScale(s);
    }
}

void ScrollView::updateTweenAction(float value, const std::string&)
{
    setZoomScale(value);
}

void ScrollView::setViewSize(Size size)
{
    _viewSize = size;
    // Calls the base version explicitly, because setContentSize in this class resizes the
    // container instead of the view.
    Node::setContentSize(size);
}

void ScrollView::setContainer(Node* container)
{
    if (!container)
        return;
    // Held across the removal: it may be one of the children that go.
    container->retain();
    removeAllChildrenWithCleanup(true);
    // Must be assigned before addChild, which would otherwise forward the new container into the
    // old one.
    _container = container;
    container->release();
    _container->setIgnoreAnchorPointForPosition(false);
    _container->setAnchorPoint(Vec2(0.0f, 0.0f));
    addChild(_container.get());
    setViewSize(_viewSize);
}

void ScrollView::relocateContainer(bool animated)
{
    if (!_container)
        return;
    const Vec2 oldPoint = _container->getPosition();
    const Vec2 minOffset = minContainerOffset();
    const Vec2 maxOffset = maxContainerOffset();
    float newX = oldPoint.x;
    float newY = oldPoint.y;
    // The two axes clamp in opposite order, which matters when the content is smaller than the
    // view and the minimum exceeds the maximum. For 100 by 100 content in a 200 by 200 view,
    // anchored at 0, the limits are 100 and 0: x ends at 0, on the left, and y at 100, at the top.
    if (_direction == Direction::BOTH || _direction == Direction::HORIZONTAL)
        newX = std::min(std::max(newX, minOffset.x), maxOffset.x);
    if (_direction == Direction::BOTH || _direction == Direction::VERTICAL)
        newY = std::max(std::min(newY, maxOffset.y), minOffset.y);
    if (newY != oldPoint.y || newX != oldPoint.x)
        setContentOffset(Vec2(newX, newY), animated);
}

Vec2 ScrollView::maxContainerOffset()
{
    if (!_container)
        return Vec2::ZERO;
    // The position refers to the anchor point, so the offset that lines up the lower left corners
    // grows with it: 0 for anchor 0, and 150 for anchor 0.5 on content 300 wide. An ignored anchor
    // counts as 0.
    const Vec2 anchor = _container->isIgnoreAnchorPointForPosition() ? Vec2::ZERO : _container->getAnchorPoint();
    const float width = _container->getContentSize().width * _container->getScaleX();
    const float height = _container->getContentSize().height * _container->getScaleY();
    return Vec2(anchor.x * width, anchor.y * height);
}

Vec2 ScrollView::minContainerOffset()
{
    if (!_container)
        return Vec2::ZERO;
    const Vec2 anchor = _container->isIgnoreAnchorPointForPosition() ? Vec2::ZERO : _container->getAnchorPoint();
    const float width = _container->getContentSize().width * _container->getScaleX();
    const float height = _container->getContentSize().height * _container->getScaleY();
    // The offset at which the content's far edges meet the view's. For a view 200 wide and content
    // 300 wide with anchor 0 it is -100.
    return Vec2(_viewSize.width - (1.0f - anchor.x) * width, _viewSize.height - (1.0f - anchor.y) * height);
}

void ScrollView::decelerateScrolling(float)
{
    // The delegate (a table's data source) may remove the view.
    KeepAlive keep(this);
    // A new finger on the view takes over from the glide.
    if (_dragging || !_container) {
        unschedule(static_cast<SEL_SCHEDULE>(&ScrollView::decelerateScrolling));
        return;
    }

    _container->setPosition(_container->getPosition() + _scrollDistance);

    Vec2 maxInset;
    Vec2 minInset;
    // With bouncing the glide may run into the widened insets before it stops; without it the true
    // limits are the end.
    if (_bounceable) {
        maxInset = _maxInset;
        minInset = _minInset;
    } else {
        maxInset = maxContainerOffset();
        minInset = minContainerOffset();
    }

    // Read before setContentOffset, which may clamp the container, so the edge test below sees how
    // far the glide really went.
    const float newX = _container->getPositionX();
    const float newY = _container->getPositionY();
    _scrollDistance = _scrollDistance * kScrollDeaccelRate;
    setContentOffset(Vec2(newX, newY));

    const bool vertical = _direction == Direction::BOTH || _direction == Direction::VERTICAL;
    const bool horizontal = _direction == Direction::BOTH || _direction == Direction::HORIZONTAL;
    // The glide ends when both speeds are down to the limit or when an edge is reached on an axis
    // that scrolls. relocateContainer then animates any overshoot back into range.
    if ((std::fabs(_scrollDistance.x) <= kScrollDeaccelDist && std::fabs(_scrollDistance.y) <= kScrollDeaccelDist)
        || (vertical && (newY >= maxInset.y || newY <= minInset.y))
        || (horizontal && (newX >= maxInset.x || newX <= minInset.x))) {
        unschedule(static_cast<SEL_SCHEDULE>(&ScrollView::decelerateScrolling));
        relocateContainer(true);
    }
}

void ScrollView::onAnimatedScrollTick(float)
{
    KeepAlive keep(this);
    // A finger has taken hold, so the per-frame reports end here; drags report through
    // setContentOffset.
    if (_dragging) {
        unschedule(static_cast<SEL_SCHEDULE>(&ScrollView::onAnimatedScrollTick));
        return;
    }
    if (_delegate)
        _delegate->scrollViewDidScroll(this);
}

void ScrollView::onAnimatedScrollStopped(Node*)
{
    KeepAlive keep(this);
    unschedule(static_cast<SEL_SCHEDULE>(&ScrollView::onAnimatedScrollTick));
    if (_delegate)
        _delegate->scrollViewDidScroll(this);
}

void ScrollView::addChild(Node* child, int zOrder, int tag)
{
    // The container itself must go to the base layer, since it cannot be its own child. Before a
    // container exists, nodes go there as well.
    if (_container && child != _container.get())
        _container->addChild(child, zOrder, tag);
    else
        Layer::addChild(child, zOrder, tag);
}

void ScrollView::addChild(Node* child, int zOrder, const std::string& name)
{
    if (_container && child != _container.get())
        _container->addChild(child, zOrder, name);
    else
        Layer::addChild(child, zOrder, name);
}

void ScrollView::removeChild(Node* child, bool cleanup)
{
    if (_container && child != _container.get())
        _container->removeChild(child, cleanup);
    else
        Layer::removeChild(child, cleanup);
}

void ScrollView::removeAllChildren()
{
    removeAllChildrenWithCleanup(true);
}

void ScrollView::removeAllChildrenWithCleanup(bool cleanup)
{
    // Empties the container first, then detaches this layer's own children, the container among
    // them. setContainer relies on both steps.
    if (_container)
        _container->removeAllChildrenWithCleanup(cleanup);
    Layer::removeAllChildrenWithCleanup(cleanup);
}

void ScrollView::setContentSize(const Size& size)
{
    if (!_container)
        return;
    // The content size belongs to the container while the view size stays put. The insets depend
    // on it and are worked out again.
    _container->setContentSize(size);
    updateInset();
}

const Size& ScrollView::getContentSize() const
{
    return _container ? _container->getContentSize() : Size::ZERO;
}

void ScrollView::updateInset()
{
    if (!_container)
        return;
    // A view 200 wide gives a margin of 40, so content 300 wide with anchor 0 has insets of -140
    // and 40 around its limits of -100 and 0.
    const Vec2 margin(_viewSize.width * kInsetRatio, _viewSize.height * kInsetRatio);
    _maxInset = maxContainerOffset() + margin;
    _minInset = minContainerOffset() - margin;
}

bool ScrollView::hasVisibleParents() const
{
    // isVisible tells about one node's own flag, so the ancestors are checked one by one.
    for (const Node* parent = getParent(); parent; parent = parent->getParent()) {
        if (!parent->isVisible())
            return false;
    }
    return true;
}

Rect ScrollView::getViewRect()
{
    Vec2 screenPos = convertToWorldSpace(Vec2::ZERO);
    float scaleX = getScaleX();
    float scaleY = getScaleY();
    for (const Node* parent = getParent(); parent; parent = parent->getParent()) {
        scaleX *= parent->getScaleX();
        scaleY *= parent->getScaleY();
    }
    // Under a negative scale the origin is the right edge. At scale -1 with a view 200 wide and an
    // origin at 300, x becomes 100 and the width stays positive, as the hit test and the scissor
    // need.
    if (scaleX < 0.0f) {
        screenPos.x += _viewSize.width * scaleX;
        scaleX = -scaleX;
    }
    if (scaleY < 0.0f) {
        screenPos.y += _viewSize.height * scaleY;
        scaleY = -scaleY;
    }
    return Rect(screenPos.x, screenPos.y, _viewSize.width * scaleX, _viewSize.height * scaleY);
}

float ScrollView::pointsToInches(float points) const
{
    float scale = 1.0f;
    // Points become pixels by the mean of the two view scales, then inches by the dpi: 10 points
    // at scale 2 and 320 dpi are 0.0625 inch. An unknown dpi counts as 160, which avoids a
    // division by zero.
    if (GLView* glview = _director->getOpenGLView())
        scale = (glview->getScaleX() + glview->getScaleY()) / 2.0f;
    int dpi = Device::getDPI();
    if (dpi <= 0)
        dpi = 160;
    return points * scale / static_cast<float>(dpi);
}

void ScrollView::dropGoneTouches()
{
    // Touches are held weakly; an expired entry left in the list would still count as a finger and
    // turn a drag into a pinch.
    _touches.erase(std::remove_if(_touches.begin(), _touches.end(), [](const WeakRef<Touch>& t) { return !t; }),
                   _touches.end());
}

bool ScrollView::handleTouchBegan(Touch* touch, Event*)
{
    dropGoneTouches();
    if (!_container || !isVisible() || !hasVisibleParents())
        return false;

    const Rect frame = getViewRect();
    // Once a drag has moved, further fingers are refused, so it does not change into a pinch
    // midway.
    if (_touches.size() > 2 || _touchMoved || !frame.containsPoint(touch->getLocation()))
        return false;

    if (std::find(_touches.begin(), _touches.end(), touch) == _touches.end())
        _touches.push_back(touch);

    if (_touches.size() == 1) {
        // Raising _dragging also stops a glide at its next tick, and the zero length tells
        // setZoomScale to zoom about the middle of the view.
        _touchPoint = convertTouchToNodeSpace(touch);
        _touchMoved = false;
        _dragging = true;
        _scrollDistance = Vec2::ZERO;
        _touchLength = 0.0f;
    } else if (_touches.size() == 2) {
        _touchPoint = (convertTouchToNodeSpace(_touches[0]) + convertTouchToNodeSpace(_touches[1])) * 0.5f;
        _touchLength = _container->convertTouchToNodeSpace(_touches[0])
                           .distance(_container->convertTouchToNodeSpace(_touches[1]));
        // Cleared for the pinch and not raised again when one finger lifts, so the remaining
        // finger does not start dragging.
        _dragging = false;
    }
    return true;
}

void ScrollView::handleTouchMoved(Touch* touch, Event*)
{
    dropGoneTouches();
    if (!_container || !isVisible())
        return;
    if (std::find(_touches.begin(), _touches.end(), touch) == _touches.end())
        return;

    if (_touches.size() == 1 && _dragging) {
        const Vec2 newPoint = convertTouchToNodeSpace(_touches[0]);
        Vec2 moveDistance = newPoint - _touchPoint;

        const Vec2 position = _container->getPosition();
        const Vec2 minOffset = minContainerOffset();
        const Vec2 maxOffset = maxContainerOffset();
        const bool outsideY = position.y < minOffset.y || position.y > maxOffset.y;
        const bool outsideX = position.x < minOffset.x || position.x > maxOffset.x;
        // Holds the travel before resistance, so the drag threshold is the same inside and outside
        // the limits.
        float dis = 0.0f;
        switch (_direction) {
        case Direction::VERTICAL:
            dis = moveDistance.y;
            if (outsideY)
                moveDistance.y *= kBounceResistance;
            break;
        case Direction::HORIZONTAL:
            dis = moveDistance.x;
            if (outsideX)
                moveDistance.x *= kBounceResistance;
            break;
        default:
            dis = moveDistance.length();
            if (outsideY)
                moveDistance.y *= kBounceResistance;
            if (outsideX)
                moveDistance.x *= kBounceResistance;
            break;
        }

        if (!_touchMoved) {
            // _touchPoint stays unchanged on this return, so small moves add up until they pass
            // the threshold. At 160 dpi and scale 1, 5 points are too few and 8 are enough.
            if (std::fabs(pointsToInches(dis)) < kMoveInch)
                return;
            // The first accepted move only records where the drag is.
            moveDistance = Vec2::ZERO;
        }

        _touchPoint = newPoint;
        _touchMoved = true;

        if (_direction == Direction::HORIZONTAL)
            moveDistance.y = 0.0f;
        else if (_direction == Direction::VERTICAL)
            moveDistance.x = 0.0f;
        // The last step of the drag becomes the starting speed of the glide.
        _scrollDistance = moveDistance;
        setContentOffset(position + moveDistance);
    } else if (_touches.size() == 2 && !_dragging) {
        // Measured in the container's space, so the length shrinks as the scale grows and the
        // starting length stays a fixed reference. Fingers 100 apart at scale 1 that spread to 150
        // give scale 1.5; the next event measures 150 / 1.5 = 100, a ratio of 1, and the scale
        // holds.
        const float length = _container->convertTouchToNodeSpace(_touches[0])
                                 .distance(_container->convertTouchToNodeSpace(_touches[1]));
        // Two fingers that began on one point give no ratio.
        if (_touchLength != 0.0f)
            setZoomScale(getZoomScale() * length / _touchLength);
    }
}

void ScrollView::handleTouchEnded(Touch* touch, Event*)
{
    dropGoneTouches();
    if (!isVisible())
        return;
    auto found = std::find(_touches.begin(), _touches.end(), touch);
    if (found != _touches.end()) {
        // Tested before the touch is erased, because the count must still include it. The glide's
        // first tick comes after _dragging is cleared below, so it is not stopped at once.
        if (_touches.size() == 1 && _touchMoved)
            schedule(static_cast<SEL_SCHEDULE>(&ScrollView::decelerateScrolling));
        _touches.erase(found);
    }
    if (_touches.empty()) {
        _dragging = false;
        _touchMoved = false;
    }
}

void ScrollView::handleTouchCancelled(Touch* touch, Event*)
{
    dropGoneTouches();
    if (!isVisible())
        return;
    auto found = std::find(_touches.begin(), _touches.end(), touch);
    if (found == _touches.end())
        return;
    // A cancelled touch leaves the list without scheduling a glide.
    _touches.erase(found);
    if (_touches.empty()) {
        _dragging = false;
        _touchMoved = false;
    }
}

void ScrollView::beforeDraw()
{
    // Queued rather than run now, so the scissor changes when the renderer reaches this point of
    // the drawing. Children with another global z order are sorted outside the bracket.
    _beforeDrawCommand.init(_globalZOrder);
    _director->getRenderer()->addCommand(&_beforeDrawCommand);
}

void ScrollView::onBeforeDraw()
{
    if (!_clippingToBounds)
        return;
    _scissorRestored = false;
    const Rect frame = getViewRect();
    GLView* glview = _director->getOpenGLView();
    if (!glview || glview->getVR())
        return;

    if (glview->isScissorEnabled()) {
        // Records that an enclosing clip was active, so onAfterDraw puts its rectangle back
        // instead of switching the test off.
        _scissorRestored = true;
        _parentScissorRect = glview->getScissorRect();
        if (frame.intersectsRect(_parentScissorRect)) {
            // Keeps the overlap of the two clips: a frame from 0 to 200 inside a clip from 150 to
            // 300 leaves x = 150 and width 50.
            const float x = std::max(frame.getMinX(), _parentScissorRect.getMinX());
            const float y = std::max(frame.getMinY(), _parentScissorRect.getMinY());
            const float xx = std::min(frame.getMaxX(), _parentScissorRect.getMaxX());
            const float yy = std::min(frame.getMaxY(), _parentScissorRect.getMaxY());
            glview->setScissorInPoints(x, y, xx - x, yy - y);
        } else {
            // Outside the enclosing clip: nothing of this view shows.
            glview->setScissorInPoints(frame.origin.x, frame.origin.y, 0, 0);
        }
    } else {
        glEnable(GL_SCISSOR_TEST);
        glview->setScissorInPoints(frame.origin.x, frame.origin.y, frame.size.width, frame.size.height);
    }
}

void ScrollView::afterDraw()
{
    _afterDrawCommand.init(_globalZOrder);
    _director->getRenderer()->addCommand(&_afterDrawCommand);
}

void ScrollView::onAfterDraw()
{
    if (!_clippingToBounds)
        return;
    GLView* glview = _director->getOpenGLView();
    if (!glview || glview->getVR())
        return;
    // Undoes what onBeforeDraw did, which lets nested scroll views clip inside one another.
    if (_scissorRestored)
        glview->setScissorInPoints(_parentScissorRect.origin.x, _parentScissorRect.origin.y,
                                   _parentScissorRect.size.width, _parentScissorRect.size.height);
    else
        glDisable(GL_SCISSOR_TEST);
}

void ScrollView::visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags)
{
    if (!isVisible())
        return;

    const std::uint32_t flags = processParentFlags(parentTransform, parentFlags);
    _director->pushMatrix(Director::MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
    _director->loadMatrix(Director::MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW, _modelViewTransform);

    // Queued before the children, with its partner after them, so that the clip encloses the
    // view's own drawing too.
    beforeDraw();
    const bool visibleByCamera = isVisitableByVisitingCamera();
    if (!_children.empty()) {
        // The stored order: the view does not sort its children here.
        ssize_t i = 0;
        for (; i < _children.size(); ++i) {
            Node* child = _children.at(i);
            // Children with a negative z order are drawn beneath the view itself; the second loop
            // goes on from this index with the rest.
            if (child->getLocalZOrder() >= 0)
                break;
            visitChild(child, renderer, flags);
        }
        if (visibleByCamera)
            draw(renderer, _modelViewTransform, flags);
        for (; i < _children.size(); ++i)
            visitChild(_children.at(i), renderer, flags);
    } else if (visibleByCamera) {
        draw(renderer, _modelViewTransform, flags);
    }
    afterDraw();

    _director->popMatrix(Director::MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
}

} // namespace extension
} // namespace veved2d
