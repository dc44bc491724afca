/*
 * Scrolls content by moving an inner container behind a clipping view. Child calls are forwarded
 * to that container, and touches arrive either directly or through a child widget that passes them
 * on. A press stops running motion, drags move the container and record recent moves, and the
 * release starts a bounce back or an inertia scroll. An auto-scroll is a stored start, distance
 * and time that update advances step by step. These paths meet in moveInnerContainerBy, which
 * keeps to the scroll direction, updates the bars and may start a bounce. Listeners can remove the
 * view, so references are held around callbacks.
 */
#include "engine/ui/scroll/ScrollView.h"

#include "engine/base/Director.h"
#include "engine/base/InitAutoreleased.h"
#include "engine/base/KeepAlive.h"
#include "engine/base/Log.h"
#include "engine/base/ObjectFactory.h"
#include "engine/base/script/ScriptSupport.h"
#include "engine/base/events/Touch.h"
#include "engine/base/Utils.h"
#include "engine/platform/Device.h"
#include "engine/platform/view/GLView.h"
#include "engine/scene2d/nodes/Camera.h"
#include "engine/scene2d/actions/TweenFunction.h"
#include "engine/ui/scroll/ScrollViewBar.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

namespace veved2d {
namespace ui {

namespace {

const ObjectFactory::TInfo scrollViewFactoryRecord("ScrollView", &ScrollView::createInstance);

// Seconds an overscrolled container takes to return to its edge.
const float kScrollBounceBackDuration = 1.0f;
// Inertia travels this share of the release velocity: 1000 points per second carry the container
// 700 points.
const float kInertiaDecelerationDistanceFactor = 0.7f;
// While braking, time runs 1 / 0.05 = 20 times faster and the distance past the edge shrinks to a
// twentieth.
const float kBrakingFactor = 0.05f;
const std::size_t kTouchHistoryLength = 5;
const Color3B kScrollWhite(255, 255, 255);

// Absorbs rounding errors, so that a container resting on its edge does not start a bounce over a
// tiny remainder.
bool scrollVectorIsNearlyZero(const Vec2& v)
{
    return std::fabs(v.x) <= 0.0001f && std::fabs(v.y) <= 0.0001f;
}

// Legacy listeners have no code for container moves and number the later
// events one lower.
int scrollLegacyCode(ScrollView::EventType event)
{
    // The -1 for container moves makes dispatchEvent pass over the legacy selector, which is
    // called for codes from 0 upwards.
    const int code = static_cast<int>(event);
    if (event == ScrollView::EventType::CONTAINER_MOVED)
        return -1;
    return code > static_cast<int>(ScrollView::EventType::CONTAINER_MOVED) ? code - 1 : code;
}

} // namespace

ScrollView* ScrollView::create() { return initAutoreleased(new (std::nothrow) ScrollView()); }

Ref* ScrollView::createInstance() { return create(); }

ScrollView::ScrollView()
{
    setTouchEnabled(true);
    _propagateTouchEvents = false;
}

ScrollView::~ScrollView()
{
    _innerContainer.reset();
    _verticalScrollBar.reset();
    _horizontalScrollBar.reset();
    _scrollViewEventSelector = nullptr;
}

// Layout's init must have run createRenderers by the time it returns, because the inner container
// is used below without a check.
bool ScrollView::init()
{
    if (!Layout::init())
        return false;
    setClippingEnabled(true);
    _innerContainer->setTouchEnabled(false);
    if (_scrollBarEnabled)
        createScrollBars();
    return true;
}

// The container is added as a protected child, since this class's addChild would send it to the
// container itself. Its order of 1 keeps it below the scroll bars, which are added at 2.
void ScrollView::createRenderers()
{
    Layout::createRenderers();
    ownRenderer(_innerContainer, makeInnerContainer());
    _innerContainer->setColor(kScrollWhite);
    _innerContainer->setOpacity(255);
    _innerContainer->setCascadeColorEnabled(true);
    _innerContainer->setCascadeOpacityEnabled(true);
    addProtectedChild(_innerContainer.get(), 1, 1);
}

Layout* ScrollView::makeInnerContainer() { return Layout::create(); }

std::string ScrollView::getDescription() const { return "ScrollView"; }

// A script that handles the event replaces the rest, including scheduleUpdate, without which
// update is not called and auto-scrolls stand still.
void ScrollView::onEnter()
{
    if (protectedScriptEvent(kNodeOnEnter))
        return;
    Layout::onEnter();
    scheduleUpdate();
}

// Stops motion after leaving the scene. This can still send the ended events, so listeners must
// expect them here.
void ScrollView::onExit()
{
    if (protectedScriptEvent(kNodeOnExit))
        return;
    Layout::onExit();
    stopOverallScroll();
}

void ScrollView::update(float dt)
{
    if (!_autoScrolling)
        return;
    // The scroll events' callbacks may remove the view.
    retain();
    stepAutoScroll(dt);
    release();
}

// ---- children

void ScrollView::addChild(Node* child)
{
    // The check comes first because the child is then asked for its order and tag.
    if (canAdoptChild(child, "ScrollView::addChild"))
        addChild(child, child->getLocalZOrder(), child->getTag());
}

void ScrollView::addChild(Node* child, int localZOrder)
{
    if (canAdoptChild(child, "ScrollView::addChild"))
        addChild(child, localZOrder, child->getTag());
}

// This view's checks hold for its inner container too.
void ScrollView::addChild(Node* child, int localZOrder, int tag)
{
    if (!canAdoptChild(child, "ScrollView::addChild"))
        return;
    if (!_innerContainer) {
        Layout::addChild(child, localZOrder, tag);
        return;
    }
    // The child takes over the view's global order, so it is drawn in the same group as the view
    // it belongs to.
    child->setGlobalZOrder(_globalZOrder);
    _innerContainer->addChild(child, localZOrder, tag);
}

void ScrollView::addChild(Node* child, int localZOrder, const std::string& name)
{
    if (!canAdoptChild(child, "ScrollView::addChild"))
        return;
    if (!_innerContainer) {
        Layout::addChild(child, localZOrder, name);
        return;
    }
    child->setGlobalZOrder(_globalZOrder);
    _innerContainer->addChild(child, localZOrder, name);
}

// Before init there is no inner container: the view's own children stand in.

Node* ScrollView::getChildByTag(int tag) const
{
    return _innerContainer ? _innerContainer->getChildByTag(tag) : Layout::getChildByTag(tag);
}

Node* ScrollView::getChildByName(const std::string& name) const
{
    return _innerContainer ? _innerContainer->getChildByName(name) : Layout::getChildByName(name);
}

Vector<Node*>& ScrollView::getChildren() { return _innerContainer ? _innerContainer->getChildren() : Layout::getChildren(); }

const Vector<Node*>& ScrollView::getChildren() const
{
    // The pointer to const selects the const overload of getChildren on the container.
    const Layout* inner = _innerContainer.get();
    return inner ? inner->getChildren() : Layout::getChildren();
}

ssize_t ScrollView::getChildrenCount() const
{
    return _innerContainer ? _innerContainer->getChildrenCount() : Layout::getChildrenCount();
}

void ScrollView::removeChild(Node* child, bool cleanup)
{
    if (_innerContainer)
        _innerContainer->removeChild(child, cleanup);
    else
        Layout::removeChild(child, cleanup);
}

void ScrollView::removeAllChildren() { removeAllChildrenWithCleanup(true); }

void ScrollView::removeAllChildrenWithCleanup(bool cleanup)
{
    if (_innerContainer)
        _innerContainer->removeAllChildrenWithCleanup(cleanup);
    else
        Layout::removeAllChildrenWithCleanup(cleanup);
}

// Linear layouts know the order of their children, so the container looks for the next widget
// itself. For other layout types the search treats the view as a plain widget.
Widget* ScrollView::findNextFocusedWidget(FocusDirection direction, Widget* current)
{
    if (!_innerContainer)
        return Widget::findNextFocusedWidget(direction, current);
    const Type type = _innerContainer->getLayoutType();
    if (type == Type::VERTICAL || type == Type::HORIZONTAL)
        return _innerContainer->findNextFocusedWidget(direction, current);
    return Widget::findNextFocusedWidget(direction, current);
}

// The layout type belongs to the container, where the children live; before the container exists
// the call has no effect.
void ScrollView::setLayoutType(Type type)
{
    if (_innerContainer)
        _innerContainer->setLayoutType(type);
}

Layout::Type ScrollView::getLayoutType() const
{
    return _innerContainer ? _innerContainer->getLayoutType() : Layout::getLayoutType();
}

// The view itself has nothing to arrange, since its children lie in the inner container, so
// clearing the flag is enough.
void ScrollView::doLayout() { _doLayoutDirty = false; }

// ---- inner container

const Vec2& ScrollView::getInnerContainerPosition() const
{
    return _innerContainer ? _innerContainer->getPosition() : Vec2::ZERO;
}

const Size& ScrollView::getInnerContainerSize() const
{
    return _innerContainer ? _innerContainer->getContentSize() : Size::ZERO;
}

// Keeps the container at least as large as the view and puts it back to the top left. A view 200
// high with a container 500 high places it at y = -300, so the two top edges meet. The position is
// set directly on the container, so no container-moved event is sent.
void ScrollView::handleSizeChanged()
{
    Layout::handleSizeChanged();
    if (!_innerContainer)
        return;
    _topBoundary = _contentSize.height;
    _rightBoundary = _contentSize.width;
    const Size inner = _innerContainer->getContentSize();
    const float innerWidth = std::max(_contentSize.width, inner.width);
    const float innerHeight = std::max(_contentSize.height, inner.height);
    _innerContainer->setContentSize(Size(innerWidth, innerHeight));
    _innerContainer->setPosition(Vec2(0.0f, _contentSize.height - innerHeight));
    // The edges have moved, so the cached amount must be dropped before it is read for the bars.
    _outOfBoundaryAmountDirty = true;
    scrollBarsScrolled(getOutOfBoundaryAmount(Vec2::ZERO));
}

// A size smaller than the view is raised to the view's size. A container not flush with the left
// or top edge of the view is moved there, because growth or shrinkage would otherwise leave it
// displaced.
void ScrollView::setInnerContainerSize(const Size& size)
{
    if (!_innerContainer)
        return;
    const float innerWidth = std::max(_contentSize.width, size.width);
    const float innerHeight = std::max(_contentSize.height, size.height);
    _innerContainer->setContentSize(Size(innerWidth, innerHeight));
    // A new size invalidates the cached amount even where the position stays.
    _outOfBoundaryAmountDirty = true;

    Vec2 position = _innerContainer->getPosition();
    const Vec2& anchor = _innerContainer->getAnchorPoint();
    if (_innerContainer->getLeftBoundary() != 0.0f)
        position.x = innerWidth * anchor.x;
    // The part of the container above its anchor is (1 - anchor.y) of its height. With a view 200
    // high, a container 500 high and an anchor of 0, y becomes -300 and the tops line up.
    if (_innerContainer->getTopBoundary() != _contentSize.height)
        position.y = _contentSize.height - (1.0f - anchor.y) * innerHeight;
    setInnerContainerPosition(position);
    scrollBarsScrolled(Vec2::ZERO);
}

// Single point through which scrolling moves the container. Setting the same position again sends
// no event and keeps the cached amount.
void ScrollView::setInnerContainerPosition(const Vec2& position)
{
    if (!_innerContainer)
        return;
    if (position.equals(_innerContainer->getPosition()))
        return;
    _innerContainer->setPosition(position);
    // Must come before the edge checks below, which would otherwise answer from the amount of the
    // old position.
    _outOfBoundaryAmountDirty = true;
    // Bounce events are sent at each move that leaves the container outside, one for each crossed
    // edge.
    if (_bounceEnabled) {
        for (MoveDirection edge : {MoveDirection::TOP, MoveDirection::BOTTOM, MoveDirection::LEFT, MoveDirection::RIGHT}) {
            if (isOutOfBoundary(edge))
                processScrollEvent(edge, true);
        }
    }
    dispatchEvent(-1, EventType::CONTAINER_MOVED);
}

// ---- boundaries and moves

Vec2 ScrollView::restrictToDirection(const Vec2& vector) const
{
    switch (_direction) {
    case Direction::VERTICAL:
        return Vec2(0.0f, vector.y);
    case Direction::HORIZONTAL:
        return Vec2(vector.x, 0.0f);
    default:
        return vector;
    }
}

// Returns the move that would bring the container back after shifting it by addition, or zero if
// it still covers the view. With the left boundary at 0 and the container's left edge at 30, x is
// -30. With the right boundary at 100 and the right edge at 80, x is +20.
Vec2 ScrollView::getOutOfBoundaryAmount(const Vec2& addition)
{
    if (!_innerContainer)
        return Vec2::ZERO;
    const bool zero = addition.x == 0.0f && addition.y == 0.0f;
    if (zero && !_outOfBoundaryAmountDirty)
        return _outOfBoundaryAmount;

    Vec2 amount;
    const float left = _innerContainer->getLeftBoundary() + addition.x;
    const float right = _innerContainer->getRightBoundary() + addition.x;
    if (left > _leftBoundary)
        amount.x = _leftBoundary - left;
    else if (right < _rightBoundary)
        amount.x = _rightBoundary - right;
    const float top = _innerContainer->getTopBoundary() + addition.y;
    const float bottom = _innerContainer->getBottomBoundary() + addition.y;
    if (top < _topBoundary)
        amount.y = _topBoundary - top;
    else if (bottom > _bottomBoundary)
        amount.y = _bottomBoundary - bottom;

    // The cache describes the present position, so results for a trial shift are not stored.
    if (zero) {
        _outOfBoundaryAmount = amount;
        _outOfBoundaryAmountDirty = false;
    }
    return amount;
}

// Reads the sign of the correction: a gap at the top needs an upward move and so a positive y, a
// gap at the left a negative x.
bool ScrollView::isOutOfBoundary(MoveDirection edge)
{
    const Vec2 amount = getOutOfBoundaryAmount(Vec2::ZERO);
    switch (edge) {
    case MoveDirection::TOP:
        return amount.y > 0.0f;
    case MoveDirection::BOTTOM:
        return amount.y < 0.0f;
    case MoveDirection::LEFT:
        return amount.x < 0.0f;
    case MoveDirection::RIGHT:
        return amount.x > 0.0f;
    }
    return false;
}

// The bars are told how far the container is outside after the move. The bounce comes last because
// it starts from the final position.
void ScrollView::moveInnerContainerBy(const Vec2& deltaMove, bool canStartBounceBack)
{
    if (!_innerContainer)
        return;
    const Vec2 adjusted = restrictToDirection(deltaMove);
    setInnerContainerPosition(getInnerContainerPosition() + adjusted);
    scrollBarsScrolled(getOutOfBoundaryAmount(Vec2::ZERO));
    if (_bounceEnabled && canStartBounceBack)
        bounceBackIfNeeded();
}

// Cancels a running auto-scroll without sending its ended event, then moves in one step. A
// destination outside the bounds may start a bounce back.
void ScrollView::jumpInnerContainerTo(const Vec2& destination)
{
    _autoScrolling = false;
    moveInnerContainerBy(destination - getInnerContainerPosition(), true);
}

// Returns true if a bounce was started, which tells onRelease to leave out the inertia. The
// correction amount serves directly as the distance to travel.
bool ScrollView::bounceBackIfNeeded()
{
    if (!_bounceEnabled)
        return false;
    const Vec2 amount = getOutOfBoundaryAmount(Vec2::ZERO);
    if (scrollVectorIsNearlyZero(amount))
        return false;
    startAutoScroll(amount, kScrollBounceBackDuration, true);
    return true;
}

// Moves the container with the finger and reports what happened. With bounce on, an axis already
// outside follows at half speed, so a drag of 10 moves it 5. With bounce off, the move is cut at
// the edge.
void ScrollView::dragInnerContainer(const Vec2& deltaMove)
{
    if (!_innerContainer)
        return;
    // Only the axes that may move count, so a sideways jitter on a vertical
    // view reports no left or right edge.
    Vec2 realMove = restrictToDirection(deltaMove);
    if (_bounceEnabled) {
        const Vec2 amount = getOutOfBoundaryAmount(Vec2::ZERO);
        if (amount.x != 0.0f)
            realMove.x *= 0.5f;
        if (amount.y != 0.0f)
            realMove.y *= 0.5f;
    } else {
        // With the left edge at -10, the boundary at 0 and a drag of +30, the correction is -20
        // and the real move 10, which ends exactly on the edge.
        realMove += getOutOfBoundaryAmount(realMove);
    }

    bool reachedBottom = false;
    bool reachedTop = false;
    bool reachedRight = false;
    bool reachedLeft = false;
    // The edges are tested before the move, while the old position plus the move gives the new
    // one. Equality counts, so a drag cut off exactly at an edge is reported as reaching it.
    if (realMove.y > 0.0f && _innerContainer->getBottomBoundary() + realMove.y >= _bottomBoundary)
        reachedBottom = true;
    if (realMove.y < 0.0f && _innerContainer->getTopBoundary() + realMove.y <= _topBoundary)
        reachedTop = true;
    if (realMove.x < 0.0f && _innerContainer->getRightBoundary() + realMove.x <= _rightBoundary)
        reachedRight = true;
    if (realMove.x > 0.0f && _innerContainer->getLeftBoundary() + realMove.x >= _leftBoundary)
        reachedLeft = true;

    // No bounce back here: the finger is still down, and the release decides about it.
    moveInnerContainerBy(realMove, false);

    // A drag cut down to nothing sends no scrolling events. The first real move sends the began
    // event before the ordinary one.
    if (realMove.x != 0.0f || realMove.y != 0.0f) {
        if (!_scrolling) {
            _scrolling = true;
            dispatchEvent(scrollLegacyCode(EventType::SCROLLING_BEGAN), EventType::SCROLLING_BEGAN);
        }
        dispatchEvent(scrollLegacyCode(EventType::SCROLLING), EventType::SCROLLING);
    }

    if (reachedBottom)
        processScrollEvent(MoveDirection::BOTTOM, false);
    if (reachedTop)
        processScrollEvent(MoveDirection::TOP, false);
    if (reachedLeft)
        processScrollEvent(MoveDirection::LEFT, false);
    if (reachedRight)
        processScrollEvent(MoveDirection::RIGHT, false);
}

// ---- touch history

void ScrollView::recordTouchMove(const Vec2& deltaMove)
{
    // Keeps the last five moves, so the release velocity reflects the end of the gesture rather
    // than its whole course. Both queues are trimmed together because entries at the same place
    // belong to the same move.
    while (_touchMoveDisplacements.size() >= kTouchHistoryLength) {
        _touchMoveDisplacements.pop_front();
        _touchMoveTimeDeltas.pop_front();
    }
    _touchMoveDisplacements.push_back(deltaMove);
    const int64_t now = utils::getTimeInMilliseconds();
    // Milliseconds are turned into seconds. The difference is taken before converting to float,
    // which could not hold a large clock value exactly.
    _touchMoveTimeDeltas.push_back(static_cast<float>(static_cast<double>(now - _touchMovePreviousTimestamp)) / 1000.0f);
    _touchMovePreviousTimestamp = now;
}

// Average velocity over the recorded moves: 60 points in 0.06 seconds give 1000 points per second.
// A total time of zero would divide by zero, and one at or above the threshold means the finger
// was too slow for a fling; both give zero.
Vec2 ScrollView::getTouchMoveVelocity() const
{
    float totalTime = 0.0f;
    for (float dt : _touchMoveTimeDeltas)
        totalTime += dt;
    if (totalTime == 0.0f || totalTime >= _touchTotalTimeThreshold)
        return Vec2::ZERO;
    Vec2 total;
    for (const Vec2& d : _touchMoveDisplacements)
        total += d;
    return total / totalTime;
}

// Gives the finger's movement as seen on the view's own plane. Returns false if no camera hit the
// view or if either point could not be projected, and then delta is left untouched.
bool ScrollView::touchDelta(Touch* touch, Vec2& delta) const
{
    const Camera* camera = _hittedByCamera;
    if (!camera)
        return false;
    // The hit test writes the projected point whenever the ray meets the
    // view's plane, inside the rectangle or not.
    const float unset = std::numeric_limits<float>::quiet_NaN();
    Vec3 current(unset, unset, unset);
    Vec3 previous(unset, unset, unset);
    hitTest(touch->getLocation(), camera, &current);
    hitTest(touch->getPreviousLocation(), camera, &previous);
    // The points start as NaN, so a value that is still NaN shows that the hit test wrote nothing.
    if (std::isnan(current.x) || std::isnan(previous.x))
        return false;
    delta.set(current.x - previous.x, current.y - previous.y);
    return true;
}

// ---- press, drag, release

void ScrollView::onPress(Touch* /*touch*/)
{
    _bePressed = true;
    _autoScrolling = false;
    _touchMovePreviousTimestamp = utils::getTimeInMilliseconds();
    _touchMoveDisplacements.clear();
    _touchMoveTimeDeltas.clear();
    scrollBarsTouchBegan();
}

// Moves without a preceding press are ignored. The move is recorded as the finger made it, not as
// the container followed, so resistance at an edge does not lower the velocity.
void ScrollView::onDrag(Touch* touch)
{
    if (!_bePressed)
        return;
    Vec2 delta;
    if (!touchDelta(touch, delta))
        return;
    dragInnerContainer(delta);
    recordTouchMove(delta);
}

void ScrollView::onRelease(Touch* touch)
{
    if (!_bePressed)
        return;
    Vec2 delta;
    // The last stretch is recorded before the velocity is read, so a pause just before lifting the
    // finger counts as well.
    if (touchDelta(touch, delta))
        recordTouchMove(delta);
    _bePressed = false;

    // An overscrolled container returns to its edge first; inertia starts if no bounce was needed.
    if (!bounceBackIfNeeded() && _inertiaScrollEnabled) {
        const Vec2 velocity = getTouchMoveVelocity();
        if (velocity.x != 0.0f || velocity.y != 0.0f)
            startInertiaScroll(velocity);
    }
    scrollBarsTouchEnded();
    // The ended event answers a began event, so a plain tap that moved nothing sends neither.
    if (_scrolling) {
        _scrolling = false;
        dispatchEvent(scrollLegacyCode(EventType::SCROLLING_ENDED), EventType::SCROLLING_ENDED);
    }
}

bool ScrollView::handleTouchBegan(Touch* touch, Event* event)
{
    const bool pass = Layout::handleTouchBegan(touch, event);
    // While a child widget is passing on its touches, interceptTouchEvent handles the gesture, and
    // the view's own handlers must not process it a second time.
    if (!_isInterceptTouch && _hitted)
        onPress(touch);
    return pass;
}

void ScrollView::handleTouchMoved(Touch* touch, Event* event)
{
    Layout::handleTouchMoved(touch, event);
    if (!_isInterceptTouch)
        onDrag(touch);
}

void ScrollView::handleTouchEnded(Touch* touch, Event* event)
{
    Layout::handleTouchEnded(touch, event);
    if (!_isInterceptTouch)
        onRelease(touch);
    // The flag is cleared even when the release was skipped, so the next touch starts afresh.
    _isInterceptTouch = false;
}

void ScrollView::handleTouchCancelled(Touch* touch, Event* event)
{
    Layout::handleTouchCancelled(touch, event);
    if (!_isInterceptTouch)
        onRelease(touch);
    _isInterceptTouch = false;
}

// Handles touches that began on a child widget. A small movement is left to the child as a
// possible tap; beyond a physical distance the child loses its highlight and the view scrolls. A
// view with touch disabled passes the event on to Layout's handling.
void ScrollView::interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch)
{
    if (!_touchEnabled) {
        Layout::interceptTouchEvent(event, sender, touch);
        return;
    }
    // Without a scroll direction, a sender or a touch there is nothing to track.
    if (_direction == Direction::NONE || !sender || !touch)
        return;

    const Vec2 location = touch->getLocation();
    switch (event) {
    case TouchEventType::BEGAN:
        _isInterceptTouch = true;
        _touchBeganPosition = location;
        onPress(touch);
        break;
    case TouchEventType::MOVED: {
        _touchMovePosition = location;
        const Vec2& began = sender->getTouchBeganPosition();
        Vec2 travel;
        // Travel counts along the scroll axis, so a sideways slip on a vertical view does not take
        // the touch from the child.
        switch (_direction) {
        case Direction::VERTICAL:
            travel.set(0.0f, std::fabs(began.y - location.y));
            break;
        case Direction::HORIZONTAL:
            travel.set(std::fabs(began.x - location.x), 0.0f);
            break;
        default:
            travel = began - location;
            break;
        }
        float scaleX = 1.0f;
        float scaleY = 1.0f;
        if (GLView* view = Director::getInstance()->getOpenGLView()) {
            scaleX = view->getScaleX();
            scaleY = view->getScaleY();
        }
        const float dpi = static_cast<float>(Device::getDPI());
        // Converts points to screen pixels and then to inches, so the threshold is the same
        // physical distance on different displays. A travel of 40 points at scale 2 on 160 dpi is
        // 0.5 inch.
        const float dx = scaleX * travel.x / dpi;
        const float dy = scaleY * travel.y / dpi;
        if (std::sqrt(dx * dx + dy * dy) > _childFocusCancelOffsetInInch) {
            sender->setHighlighted(false);
            onDrag(touch);
        }
        break;
    }
    case TouchEventType::ENDED:
    case TouchEventType::CANCELED:
        _touchEndPosition = location;
        onRelease(touch);
        // A touch the sender does not swallow can still reach this view's own end handler. The
        // flag then stays set so that the release is not handled twice, and that handler clears
        // it.
        if (sender->isSwallowTouches())
            _isInterceptTouch = false;
        break;
    }
}

// ---- auto-scroll

void ScrollView::startInertiaScroll(const Vec2& touchMoveVelocity)
{
    startAttenuatedAutoScroll(touchMoveVelocity * kInertiaDecelerationDistanceFactor, touchMoveVelocity);
}

// The time is the fourth root of a fifth of the speed: at 80 points per second, 80 / 5 = 16 gives
// 2 seconds. Faster flings last longer, but far less than in proportion.
void ScrollView::startAttenuatedAutoScroll(const Vec2& deltaMove, const Vec2& initialVelocity)
{
    const float time = std::sqrt(std::sqrt(initialVelocity.length() / 5.0f));
    startAutoScroll(deltaMove, time, true);
}

void ScrollView::autoScrollToDestination(const Vec2& destination, float timeInSec, bool attenuated)
{
    startAutoScroll(destination - getInnerContainerPosition(), timeInSec, attenuated);
}

// Stores the scroll for stepAutoScroll to play back, replacing one that is already running. The
// distance is limited to the allowed axis here, so the later steps need no further check.
void ScrollView::startAutoScroll(const Vec2& deltaMove, float timeInSec, bool attenuated)
{
    if (!_innerContainer)
        return;
    // A negative, NaN or endless time counts as 0: the scroll arrives at
    // the next step (every animated scroll ends).
    if (!(timeInSec > 0.0f) || !std::isfinite(timeInSec))
        timeInSec = 0.0f;
    const Vec2 adjusted = restrictToDirection(deltaMove);
    _autoScrollTargetDelta = adjusted;
    _autoScrolling = true;
    _autoScrollAttenuate = attenuated;
    _autoScrollStartPosition = getInnerContainerPosition();
    _autoScrollTotalTime = timeInSec;
    _autoScrollAccumulatedTime = 0.0f;
    _autoScrollBraking = false;
    _autoScrollBrakingStartPosition = Vec2::ZERO;

    // Started outside the bounds, the scroll brakes at once if its target is still outside on the
    // same side. A bounce back ends on the edge, where the second amount is zero, so it runs
    // unbraked.
    const Vec2 current = getOutOfBoundaryAmount(Vec2::ZERO);
    if (!scrollVectorIsNearlyZero(current)) {
        _autoScrollCurrentlyOutOfBoundary = true;
        const Vec2 after = getOutOfBoundaryAmount(adjusted);
        if (current.x * after.x > 0.0f || current.y * after.y > 0.0f)
            _autoScrollBraking = true;
    }
}

// Says whether this step must brake. Once braking begins it lasts until another auto-scroll is
// started. It begins when the container crosses from inside to outside, and the crossing point is
// kept as the origin for the shortened distance.
bool ScrollView::checkAutoScrollBrake()
{
    if (_autoScrollBraking)
        return true;
    if (isOutOfBoundary(MoveDirection::TOP) || isOutOfBoundary(MoveDirection::BOTTOM)
        || isOutOfBoundary(MoveDirection::LEFT) || isOutOfBoundary(MoveDirection::RIGHT)) {
        if (!_autoScrollCurrentlyOutOfBoundary) {
            _autoScrollCurrentlyOutOfBoundary = true;
            _autoScrollBraking = true;
            _autoScrollBrakingStartPosition = getInnerContainerPosition();
            return true;
        }
    } else {
        // Back inside the bounds, so a later crossing can trigger braking again.
        _autoScrollCurrentlyOutOfBoundary = false;
    }
    return false;
}

// The smallest tolerance, for scrolls that should run nearly to their full time; a subclass can
// return a larger one to finish earlier.
float ScrollView::getAutoScrollStopEpsilon() const { return std::numeric_limits<float>::epsilon(); }

// Advances the scroll by one frame: progress in time, then easing, then the position. Positions
// are computed from the stored start rather than from the last step, so rounding errors do not add
// up.
void ScrollView::stepAutoScroll(float dt)
{
    const float brakingFactor = checkAutoScrollBrake() ? kBrakingFactor : 1.0f;
    // A braked frame of 0.016 seconds counts as 0.32, so an overshoot is over quickly.
    _autoScrollAccumulatedTime += dt * (1.0f / brakingFactor);

    float percentage =
        _autoScrollTotalTime > 0.0f ? std::min(1.0f, _autoScrollAccumulatedTime / _autoScrollTotalTime) : 1.0f;
    if (_autoScrollAttenuate)
        percentage = tweenfunc::quinticEaseOut(percentage);

    Vec2 newPosition = _autoScrollStartPosition + _autoScrollTargetDelta * percentage;
    bool reachedEnd = std::fabs(percentage - 1.0f) <= getAutoScrollStopEpsilon();
    // The exact target is used at the end, since the tolerance may have stopped the progress
    // slightly short of 1.
    if (reachedEnd)
        newPosition = _autoScrollStartPosition + _autoScrollTargetDelta;

    if (_bounceEnabled) {
        // With a factor of 1 this changes nothing. If braking began at x = 0 and the curve stands
        // at 200, the container is put at 10.
        newPosition = _autoScrollBrakingStartPosition + (newPosition - _autoScrollBrakingStartPosition) * brakingFactor;
    } else {
        const Vec2 move = newPosition - getInnerContainerPosition();
        // With bounce off, the step is cut at the edge and the scroll ends there: from a left edge
        // of -10, a step of +30 is corrected by -20 and stops at 0.
        const Vec2 correction = getOutOfBoundaryAmount(move);
        if (!scrollVectorIsNearlyZero(correction)) {
            newPosition += correction;
            reachedEnd = true;
        }
    }

    // The end event's handlers may remove the view.
    KeepAlive keep(this);
    if (reachedEnd) {
        // Cleared before the event, so a true value afterwards means that a handler started
        // another scroll.
        _autoScrolling = false;
        const Vec2 before = getInnerContainerPosition();
        dispatchEvent(scrollLegacyCode(EventType::AUTOSCROLL_ENDED), EventType::AUTOSCROLL_ENDED);
        // The handlers may have moved the container (a page view's jump) or
        // started another auto-scroll: theirs is the last word.
        if (_autoScrolling || !getInnerContainerPosition().equals(before))
            return;
    }
    // The last step may start a bounce back if it ends outside; earlier steps may not, as that
    // would replace the scroll still running.
    moveInnerContainerBy(newPosition - getInnerContainerPosition(), reachedEnd);
}

// ---- stopping

void ScrollView::stopScroll()
{
    if (!_scrolling)
        return;
    scrollBarsTouchEnded();
    _scrolling = false;
    _bePressed = false;
    bounceBackIfNeeded();
    dispatchEvent(scrollLegacyCode(EventType::SCROLLING_ENDED), EventType::SCROLLING_ENDED);
}

// Leaves the container where it is and starts no bounce. The state is reset before the event, so a
// handler can start another scroll.
void ScrollView::stopAutoScroll()
{
    if (!_autoScrolling)
        return;
    scrollBarsTouchEnded();
    _autoScrollTotalTime = 0.0f;
    _autoScrollAccumulatedTime = 0.0f;
    _autoScrolling = false;
    _autoScrollAttenuate = true;
    dispatchEvent(scrollLegacyCode(EventType::AUTOSCROLL_ENDED), EventType::AUTOSCROLL_ENDED);
}

// The order matters: stopScroll may start a bounce back, which stopAutoScroll then halts.
void ScrollView::stopOverallScroll()
{
    stopScroll();
    stopAutoScroll();
}

// ---- jumps and animated scrolls

Vec2 ScrollView::destinationTop() const
{
    return Vec2(getInnerContainerPosition().x, _contentSize.height - getInnerContainerSize().height);
}

Vec2 ScrollView::destinationRight() const
{
    return Vec2(_contentSize.width - getInnerContainerSize().width, getInnerContainerPosition().y);
}

// Percentages run from the left and from the top. With a view 200 high and a container 500 high, h
// is -300, so 0 percent gives -300, 50 gives -150 and 100 gives 0. With 600 points of hidden
// width, 25 percent gives x = -150.
Vec2 ScrollView::destinationPercent(const Vec2& percent) const
{
    const float h = _contentSize.height - getInnerContainerSize().height;
    const float w = getInnerContainerSize().width - _contentSize.width;
    return Vec2(-w * percent.x / 100.0f, h - h * percent.y / 100.0f);
}

// At y = 0 the lower edges of container and view meet; x is kept, so the other axis does not move.
void ScrollView::jumpToBottom() { jumpInnerContainerTo(Vec2(getInnerContainerPosition().x, 0.0f)); }

void ScrollView::jumpToTop() { jumpInnerContainerTo(destinationTop()); }

void ScrollView::jumpToLeft() { jumpInnerContainerTo(Vec2(0.0f, getInnerContainerPosition().y)); }

void ScrollView::jumpToRight() { jumpInnerContainerTo(destinationRight()); }

// Corner targets change both axes, so this and the other corner jumps do nothing unless both
// directions are enabled.
void ScrollView::jumpToTopLeft()
{
    if (_direction == Direction::BOTH)
        jumpInnerContainerTo(Vec2(0.0f, destinationTop().y));
}

void ScrollView::jumpToTopRight()
{
    if (_direction == Direction::BOTH)
        jumpInnerContainerTo(Vec2(destinationRight().x, destinationTop().y));
}

void ScrollView::jumpToBottomLeft()
{
    if (_direction == Direction::BOTH)
        jumpInnerContainerTo(Vec2::ZERO);
}

void ScrollView::jumpToBottomRight()
{
    if (_direction == Direction::BOTH)
        jumpInnerContainerTo(Vec2(destinationRight().x, 0.0f));
}

void ScrollView::jumpToPercentVertical(float percent)
{
    jumpInnerContainerTo(Vec2(getInnerContainerPosition().x, destinationPercent(Vec2(0.0f, percent)).y));
}

void ScrollView::jumpToPercentHorizontal(float percent)
{
    jumpInnerContainerTo(Vec2(destinationPercent(Vec2(percent, 0.0f)).x, getInnerContainerPosition().y));
}

void ScrollView::jumpToPercentBothDirection(const Vec2& percent)
{
    if (_direction == Direction::BOTH)
        jumpInnerContainerTo(destinationPercent(percent));
}

// The scroll methods use the same destinations as the jumps but travel there over the given time,
// easing out if attenuated.
void ScrollView::scrollToBottom(float timeInSec, bool attenuated)
{
    autoScrollToDestination(Vec2(getInnerContainerPosition().x, 0.0f), timeInSec, attenuated);
}

void ScrollView::scrollToTop(float timeInSec, bool attenuated)
{
    autoScrollToDestination(destinationTop(), timeInSec, attenuated);
}

void ScrollView::scrollToLeft(float timeInSec, bool attenuated)
{
    autoScrollToDestination(Vec2(0.0f, getInnerContainerPosition().y), timeInSec, attenuated);
}

void ScrollView::scrollToRight(float timeInSec, bool attenuated)
{
    autoScrollToDestination(destinationRight(), timeInSec, attenuated);
}

void ScrollView::scrollToTopLeft(float timeInSec, bool attenuated)
{
    if (_direction == Direction::BOTH)
        autoScrollToDestination(Vec2(0.0f, destinationTop().y), timeInSec, attenuated);
}

void ScrollView::scrollToTopRight(float timeInSec, bool attenuated)
{
    if (_direction == Direction::BOTH)
        autoScrollToDestination(Vec2(destinationRight().x, destinationTop().y), timeInSec, attenuated);
}

void ScrollView::scrollToBottomLeft(float timeInSec, bool attenuated)
{
    if (_direction == Direction::BOTH)
        autoScrollToDestination(Vec2::ZERO, timeInSec, attenuated);
}

void ScrollView::scrollToBottomRight(float timeInSec, bool attenuated)
{
    if (_direction == Direction::BOTH)
        autoScrollToDestination(Vec2(destinationRight().x, 0.0f), timeInSec, attenuated);
}

void ScrollView::scrollToPercentVertical(float percent, float timeInSec, bool attenuated)
{
    autoScrollToDestination(Vec2(getInnerContainerPosition().x, destinationPercent(Vec2(0.0f, percent)).y),
        timeInSec, attenuated);
}

void ScrollView::scrollToPercentHorizontal(float percent, float timeInSec, bool attenuated)
{
    autoScrollToDestination(Vec2(destinationPercent(Vec2(percent, 0.0f)).x, getInnerContainerPosition().y),
        timeInSec, attenuated);
}

void ScrollView::scrollToPercentBothDirection(const Vec2& percent, float timeInSec, bool attenuated)
{
    if (_direction == Direction::BOTH)
        autoScrollToDestination(destinationPercent(percent), timeInSec, attenuated);
}

// Reverses destinationPercent: with minY = -300, a position of -150 gives (1 - 0.5) * 100 = 50
// percent, counted from the top.
float ScrollView::getScrolledPercentVertical() const
{
    const float minY = _contentSize.height - getInnerContainerSize().height;
    return (1.0f - getInnerContainerPosition().y / minY) * 100.0f;
}

// With minX = -600, a position of -150 gives 25 percent.
float ScrollView::getScrolledPercentHorizontal() const
{
    const float minX = _contentSize.width - getInnerContainerSize().width;
    return getInnerContainerPosition().x / minX * 100.0f;
}

Vec2 ScrollView::getScrolledPercentBothDirection() const
{
    return Vec2(getScrolledPercentHorizontal(), getScrolledPercentVertical());
}

// ---- settings and scroll bars

void ScrollView::setDirection(Direction direction)
{
    _direction = direction;
    if (_scrollBarEnabled) {
        removeScrollBars();
        createScrollBars();
    }
}

// A bar is made for each axis that is not ruled out, so the direction for both axes gets two. One
// that already exists is kept, and a failed creation leaves that bar absent.
void ScrollView::createScrollBars()
{
    if (_direction != Direction::HORIZONTAL && !_verticalScrollBar) {
        ownRenderer(_verticalScrollBar, ScrollViewBar::create(this, Direction::VERTICAL));
        if (_verticalScrollBar)
            addProtectedChild(_verticalScrollBar.get(), 2);
    }
    if (_direction != Direction::VERTICAL && !_horizontalScrollBar) {
        ownRenderer(_horizontalScrollBar, ScrollViewBar::create(this, Direction::HORIZONTAL));
        if (_horizontalScrollBar)
            addProtectedChild(_horizontalScrollBar.get(), 2);
    }
}

// A bar is detached while its pointer is still held, and the reference is dropped afterwards.
void ScrollView::removeScrollBars()
{
    if (_verticalScrollBar) {
        removeProtectedChild(_verticalScrollBar.get(), true);
        _verticalScrollBar.reset();
    }
    if (_horizontalScrollBar) {
        removeProtectedChild(_horizontalScrollBar.get(), true);
        _horizontalScrollBar.reset();
    }
}

// The flag is changed between removal and creation, and an unchanged value returns early, so
// existing bars keep their settings.
void ScrollView::setScrollBarEnabled(bool enabled)
{
    if (_scrollBarEnabled == enabled)
        return;
    if (_scrollBarEnabled)
        removeScrollBars();
    _scrollBarEnabled = enabled;
    if (_scrollBarEnabled)
        createScrollBars();
}

void ScrollView::forEachScrollBar(const std::function<void(ScrollViewBar*)>& apply) const
{
    if (_verticalScrollBar)
        apply(_verticalScrollBar.get());
    if (_horizontalScrollBar)
        apply(_horizontalScrollBar.get());
}

// The bar the getters ask. The common setters write to both bars, so the vertical one can answer
// for the pair.
ScrollViewBar* ScrollView::firstScrollBar() const
{
    return _verticalScrollBar ? _verticalScrollBar.get() : _horizontalScrollBar.get();
}

void ScrollView::scrollBarsScrolled(const Vec2& outOfBoundary)
{
    if (!_innerContainer)
        return;
    forEachScrollBar([&](ScrollViewBar* bar) { bar->onScrolled(outOfBoundary); });
}

void ScrollView::scrollBarsTouchBegan()
{
    forEachScrollBar([](ScrollViewBar* bar) { bar->handleTouchBegan(); });
}

void ScrollView::scrollBarsTouchEnded()
{
    forEachScrollBar([](ScrollViewBar* bar) { bar->handleTouchEnded(); });
}

// Passes the corner distance to the bars of the allowed axes; the getters below give zero where a
// bar is absent.
void ScrollView::setScrollBarPositionFromCorner(const Vec2& positionFromCorner)
{
    if (_direction != Direction::HORIZONTAL)
        setScrollBarPositionFromCornerForVertical(positionFromCorner);
    if (_direction != Direction::VERTICAL)
        setScrollBarPositionFromCornerForHorizontal(positionFromCorner);
}

void ScrollView::setScrollBarPositionFromCornerForVertical(const Vec2& positionFromCorner)
{
    if (_verticalScrollBar)
        _verticalScrollBar->setPositionFromCorner(positionFromCorner);
}

Vec2 ScrollView::getScrollBarPositionFromCornerForVertical() const
{
    return _verticalScrollBar ? _verticalScrollBar->getPositionFromCorner() : Vec2::ZERO;
}

void ScrollView::setScrollBarPositionFromCornerForHorizontal(const Vec2& positionFromCorner)
{
    if (_horizontalScrollBar)
        _horizontalScrollBar->setPositionFromCorner(positionFromCorner);
}

Vec2 ScrollView::getScrollBarPositionFromCornerForHorizontal() const
{
    return _horizontalScrollBar ? _horizontalScrollBar->getPositionFromCorner() : Vec2::ZERO;
}

void ScrollView::setScrollBarWidth(float width)
{
    forEachScrollBar([width](ScrollViewBar* bar) { bar->setWidth(width); });
}

float ScrollView::getScrollBarWidth() const
{
    const ScrollViewBar* bar = firstScrollBar();
    return bar ? bar->getWidth() : 0.0f;
}

void ScrollView::setScrollBarColor(const Color3B& color)
{
    forEachScrollBar([&color](ScrollViewBar* bar) { bar->setColor(color); });
}

const Color3B& ScrollView::getScrollBarColor() const
{
    const ScrollViewBar* bar = firstScrollBar();
    return bar ? bar->getColor() : kScrollWhite;
}

void ScrollView::setScrollBarOpacity(std::uint8_t opacity)
{
    forEachScrollBar([opacity](ScrollViewBar* bar) { bar->setOpacity(opacity); });
}

std::uint8_t ScrollView::getScrollBarOpacity() const
{
    const ScrollViewBar* bar = firstScrollBar();
    return bar ? bar->getOpacity() : 255;
}

void ScrollView::setScrollBarAutoHideEnabled(bool enabled)
{
    forEachScrollBar([enabled](ScrollViewBar* bar) { bar->setAutoHideEnabled(enabled); });
}

bool ScrollView::isScrollBarAutoHideEnabled() const
{
    const ScrollViewBar* bar = firstScrollBar();
    return bar && bar->isAutoHideEnabled();
}

void ScrollView::setScrollBarAutoHideTime(float seconds)
{
    // The bars divide their fade by it: an infinity would fade to NaN.
    if (!std::isfinite(seconds)) {
        log("ScrollView::setScrollBarAutoHideTime: %g is not a time, kept", static_cast<double>(seconds));
        return;
    }
    forEachScrollBar([seconds](ScrollViewBar* bar) { bar->setAutoHideTime(seconds); });
}

float ScrollView::getScrollBarAutoHideTime() const
{
    const ScrollViewBar* bar = firstScrollBar();
    return bar ? bar->getAutoHideTime() : 0.0f;
}

// ---- events

void ScrollView::addEventListener(const ccScrollViewCallback& callback) { _eventCallback = callback; }

void ScrollView::addScrollViewEventSelector(Ref* target, SEL_ScrollViewEvent selector)
{
    _scrollViewEventListener = target;
    _scrollViewEventSelector = selector;
}

// Adds the edge's number to the first event of the bounce or the scroll-to group. Both groups must
// therefore list their edges in the same order as MoveDirection.
void ScrollView::processScrollEvent(MoveDirection edge, bool bounce)
{
    const auto event = static_cast<EventType>(static_cast<int>(edge)
        + (bounce ? static_cast<int>(EventType::BOUNCE_TOP) : static_cast<int>(EventType::SCROLL_TO_TOP)));
    dispatchEvent(scrollLegacyCode(event), event);
}

// Sends one event to the selector, the function and the general widget callback, in that order.
// The legacy selector gets its own numbering, the widget callback the plain event number. The
// extra reference keeps the view alive until the last of them has returned.
void ScrollView::dispatchEvent(int legacyEvent, EventType event)
{
    retain();
    if (legacyEvent >= 0 && _scrollViewEventListener && _scrollViewEventSelector)
        (_scrollViewEventListener.get()->*_scrollViewEventSelector)(this, legacyEvent);
    if (_eventCallback)
        _eventCallback(this, event);
    if (_ccEventCallback)
        _ccEventCallback(this, static_cast<int>(event));
    release();
}

// ---- clone

Widget* ScrollView::createCloneInstance() { return create(); }

void ScrollView::cloneWidgetChildren(Widget* model) { Layout::cloneWidgetChildren(model); }

// Copies the settings and also the state of a running gesture or auto-scroll, so a clone made in
// mid-scroll carries on from there. A model of another type leaves the view unchanged.
void ScrollView::copyOwnProperties(Widget* model)
{
    auto* source = dynamic_cast<ScrollView*>(model);
    if (!source)
        return;
    Layout::copyOwnProperties(model);
    // Comes early because it replaces the scroll bars; their settings are copied at the end, onto
    // the bars that remain.
    setDirection(source->_direction);
    setInnerContainerPosition(source->getInnerContainerPosition());
    setInnerContainerSize(source->getInnerContainerSize());
    _topBoundary = source->_topBoundary;
    _bottomBoundary = source->_bottomBoundary;
    _leftBoundary = source->_leftBoundary;
    _rightBoundary = source->_rightBoundary;
    _bePressed = source->_bePressed;
    _childFocusCancelOffsetInInch = source->_childFocusCancelOffsetInInch;
    _touchMoveDisplacements = source->_touchMoveDisplacements;
    _touchMoveTimeDeltas = source->_touchMoveTimeDeltas;
    _touchMovePreviousTimestamp = source->_touchMovePreviousTimestamp;
    _scrolling = source->_scrolling;
    _autoScrolling = source->_autoScrolling;
    _autoScrollAttenuate = source->_autoScrollAttenuate;
    _autoScrollStartPosition = source->_autoScrollStartPosition;
    _autoScrollTargetDelta = source->_autoScrollTargetDelta;
    _autoScrollTotalTime = source->_autoScrollTotalTime;
    _autoScrollAccumulatedTime = source->_autoScrollAccumulatedTime;
    _autoScrollCurrentlyOutOfBoundary = source->_autoScrollCurrentlyOutOfBoundary;
    _autoScrollBraking = source->_autoScrollBraking;
    _autoScrollBrakingStartPosition = source->_autoScrollBrakingStartPosition;
    _inertiaScrollEnabled = source->_inertiaScrollEnabled;
    _bounceEnabled = source->_bounceEnabled;
    _scrollViewEventListener = source->_scrollViewEventListener;
    _scrollViewEventSelector = source->_scrollViewEventSelector;
    // Copied after the container has been placed, so the moves above do not report to the model's
    // scroll listener.
    _eventCallback = source->_eventCallback;
    _ccEventCallback = source->_ccEventCallback;

    setScrollBarEnabled(source->_scrollBarEnabled);
    if (_scrollBarEnabled) {
        // The corner distances are kept separately for each bar, so they are copied for the axes
        // that have one, while the remaining settings are common to both.
        if (_direction != Direction::HORIZONTAL)
            setScrollBarPositionFromCornerForVertical(source->getScrollBarPositionFromCornerForVertical());
        if (_direction != Direction::VERTICAL)
            setScrollBarPositionFromCornerForHorizontal(source->getScrollBarPositionFromCornerForHorizontal());
        setScrollBarWidth(source->getScrollBarWidth());
        setScrollBarColor(source->getScrollBarColor());
        setScrollBarAutoHideEnabled(source->isScrollBarAutoHideEnabled());
        setScrollBarAutoHideTime(source->getScrollBarAutoHideTime());
    }
}

} // namespace ui
} // namespace veved2d
