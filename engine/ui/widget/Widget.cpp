/*
 * Gives the widgets their common behaviour: look, touch, size and position relative to the parent,
 * focus and cloning. A touch goes from the listener to a handler, which tells the parent widgets
 * and then the widget's own callbacks. A new size passes from setContentSize to the child widgets,
 * which recompute their own, unless a layout component does that work. Focus changes by touch,
 * search or d-pad meet in dispatchFocusEvent, and the callback installed by init records the
 * result. The focused widget, the d-pad controller and the state of a focus search are shared by
 * all widgets, and init must have run before a widget is sized on entry or drawn.
 */
#include "engine/ui/widget/Widget.h"

#include "engine/base/Director.h"
#include "engine/base/InitAutoreleased.h"
#include "engine/base/KeepAlive.h"
#include "engine/base/WeakRef.h"
#include "engine/base/events/EventDispatcher.h"
#include "engine/base/events/EventFocus.h"
#include "engine/base/events/EventListenerKeyboard.h"
#include "engine/base/events/EventListenerTouch.h"
#include "engine/base/events/Touch.h"
#include "engine/renderer/shaders/GLProgramState.h"
#include "engine/scene2d/nodes/Camera.h"
#include "engine/ui/layout/Layout.h"
#include "engine/ui/layout/LayoutComponent.h"

#include <algorithm>
#include <new>
#include <vector>

namespace veved2d {
namespace ui {

// Not an owning pointer: releaseWidgetResources clears it when the focused widget goes. The
// controller below is owned, created and deleted by enableDpadNavigation.
Widget* Widget::_focusedWidget = nullptr;
Widget::FocusNavigationController* Widget::_focusNavigationController = nullptr;

namespace {
// The focus search under way (main thread only): its depth, the layouts it
// entered, the widget it focused, and the focus events dispatched.
int s_searchDepth = 0;
// Used for comparing addresses only; the entries are never dereferenced.
std::vector<const Widget*> s_enteredLayouts;
// A weak reference, so it reads as null once a focus handler has destroyed the widget.
WeakRef<Widget> s_searchTarget;
// Compared only for being different, so wrapping round to zero does no harm.
unsigned s_focusEvents = 0;
// Set while a d-pad key moves the focus: disabling navigation then waits
// for the move to end.
bool s_dpadMoving = false;
// Remembers a disable asked for during a move; handleDpadKey carries it out.
bool s_dpadDisablePending = false;
} // namespace

// Searches nest, because a layout asked by a widget calls findNextFocusedWidget in turn. The
// outermost one clears the shared state at both ends, and the inner ones add to it.
Widget::FocusSearch::FocusSearch()
    : _outermost(s_searchDepth == 0)
    , _eventsAtStart(s_focusEvents)
{
    if (_outermost) {
        s_enteredLayouts.clear();
        s_searchTarget.reset();
    }
    ++s_searchDepth;
}

Widget::FocusSearch::~FocusSearch()
{
    --s_searchDepth;
    if (_outermost) {
        s_enteredLayouts.clear();
        s_searchTarget.reset();
    }
}

bool Widget::FocusSearch::focusMoved() const { return s_focusEvents != _eventsAtStart; }

// Inner searches hand their result through, and the outermost one decides what the caller gets.
// When a focus event went out, that is the recorded target. A layout that does not hold the focus
// is not returned: the focused widget stands in for it, or the starting widget when there is none.
Widget* Widget::FocusSearch::settle(Widget* result, Widget* current) const
{
    if (!_outermost)
        return result;
    // Must come before the cast below, which reads the result: the handlers may already have freed
    // it.
    if (focusMoved())
        return s_searchTarget.get();
    if (auto* layout = dynamic_cast<Layout*>(result))
        if (!layout->isFocused())
            return _focusedWidget ? _focusedWidget : current;
    return result;
}

// Returns false for a layout this search has been in before, which lets a caller stop going round
// in circles.
bool Widget::FocusSearch::enter(Widget* layout)
{
    if (entered(layout))
        return false;
    s_enteredLayouts.push_back(layout);
    return true;
}

bool Widget::FocusSearch::entered(const Widget* layout)
{
    return std::find(s_enteredLayouts.begin(), s_enteredLayouts.end(), layout) != s_enteredLayouts.end();
}

void Widget::FocusSearch::target(Widget* widget) { s_searchTarget = widget; }

unsigned Widget::FocusSearch::events() { return s_focusEvents; }

Widget* Widget::create()
{
    return initAutoreleased(new (std::nothrow) Widget());
}

Widget::Widget() = default;

Widget::~Widget() { releaseWidgetResources(); }

// Each part clears what it lets go, so a second call finds nothing left to do.
void Widget::releaseWidgetResources()
{
    if (_touchListener) {
        if (_eventDispatcher)
            _eventDispatcher->removeEventListener(_touchListener.get());
        _touchListener = nullptr;
    }
    // The d-pad controller forgets the widget and lives on: keys do nothing
    // until a widget takes the focus, then move from it.
    if (_focusedWidget == this)
        _focusedWidget = nullptr;
    if (_focusNavigationController && _focusNavigationController->getFirstFocusedWidget() == this) {
        // The next d-pad move must not start from a destroyed widget.
        _focusNavigationController->setFirstFocusedWidget(nullptr);
    }
    // Each entry holds one reference, taken in setLayoutParameter.
    for (auto& entry : _layoutParameterDictionary)
        entry.second->release();
    _layoutParameterDictionary.clear();
}

bool Widget::init()
{
    if (!ProtectedNode::init())
        return false;
    // The renderers come before setBright, which ends in showNormalState and so needs them to
    // exist.
    createRenderers();
    _initialised = true;
    setBright(true);
    // dispatchFocusEvent calls this member, so it is through this lambda that a focus event
    // updates the focus flags.
    onFocusChanged = [this](Widget* losing, Widget* getting) { onFocusChange(losing, getting); };
    onNextFocusedWidget = nullptr;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    ignoreContentAdaptWithSize(true);
    return true;
}

std::string Widget::getDescription() const { return "Widget"; }

// ---- lifecycle and drawing

void Widget::onEnter()
{
    // The parent is known by now, so a percentage size or position set earlier can be turned into
    // points. Widgets with a layout component leave this to the component.
    if (_initialised && !_usingLayoutComponent)
        updateSizeAndPosition();
    ProtectedNode::onEnter();
}

void Widget::onExit()
{
    unscheduleUpdate();
    ProtectedNode::onExit();
}

void Widget::visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags)
{
    if (!_visible || !_initialised)
        return;
    // The renderers are brought up to date just before drawing, so changes made since the last
    // frame show in this one.
    adaptRenderers();
    ProtectedNode::visit(renderer, parentTransform, parentFlags);
}

// ---- state

void Widget::setEnabled(bool enabled)
{
    _enabled = enabled;
    // Enabling and disabling also set the look, while setBright alone changes the look and leaves
    // the widget enabled.
    setBright(enabled);
}

void Widget::setBright(bool bright)
{
    _bright = bright;
    if (_bright) {
        // setBrightStyle ignores a style already set, and going dark does not touch the stored
        // style. Without the reset to NONE, a widget that was NORMAL, went dark and became bright
        // again would keep its disabled look.
        _brightStyle = BrightStyle::NONE;
        setBrightStyle(BrightStyle::NORMAL);
    } else {
        showDisabledState();
    }
}

void Widget::setBrightStyle(BrightStyle style)
{
    if (_brightStyle == style)
        return;
    _brightStyle = style;
    switch (_brightStyle) {
    case BrightStyle::NORMAL:
        showNormalState();
        break;
    case BrightStyle::HIGHLIGHT:
        showPressedState();
        break;
    default:
        break;
    }
}

void Widget::setHighlighted(bool highlighted)
{
    if (highlighted == _highlight)
        return;
    // The flag is kept for a dark widget too, which goes on showing its disabled state.
    // handleTouchEnded reads it to tell a click from a cancelled touch.
    _highlight = highlighted;
    if (_bright)
        setBrightStyle(_highlight ? BrightStyle::HIGHLIGHT : BrightStyle::NORMAL);
    else
        showDisabledState();
}

// The listener exists only while touch is enabled. A new one is made each time and starts out
// swallowing touches.
void Widget::setTouchEnabled(bool enabled)
{
    if (enabled == _touchEnabled)
        return;
    _touchEnabled = enabled;
    if (_touchEnabled) {
        _touchListener = EventListenerTouchOneByOne::create();
        _touchListener->setSwallowTouches(true);
        // The handlers run user callbacks, which may let go of every other
        // reference: the widget lives until its handler is done with it.
        _touchListener->onTouchBegan = [this](Touch* touch, Event* event) {
            const KeepAlive hold(this);
            return handleTouchBegan(touch, event);
        };
        _touchListener->onTouchMoved = [this](Touch* touch, Event* event) {
            const KeepAlive hold(this);
            handleTouchMoved(touch, event);
        };
        _touchListener->onTouchEnded = [this](Touch* touch, Event* event) {
            const KeepAlive hold(this);
            handleTouchEnded(touch, event);
        };
        _touchListener->onTouchCancelled = [this](Touch* touch, Event* event) {
            const KeepAlive hold(this);
            handleTouchCancelled(touch, event);
        };
        // Scene graph priority ties the listener to this node, so widgets drawn on top are offered
        // the touch first.
        _eventDispatcher->addEventListenerWithSceneGraphPriority(_touchListener.get(), this);
    } else {
        _eventDispatcher->removeEventListener(_touchListener.get());
        _touchListener = nullptr;
    }
}

// Has no effect while touch is disabled, and the choice is lost when touch is disabled and enabled
// again, so call it after setTouchEnabled(true).
void Widget::setSwallowTouches(bool swallow)
{
    if (_touchListener)
        _touchListener->setSwallowTouches(swallow);
}

bool Widget::isSwallowTouches() const { return _touchListener && _touchListener->isSwallowTouches(); }

void Widget::addEventCodeListener(const ccWidgetEventCallback& callback) { _ccEventCallback = callback; }

void Widget::addTouchEventListener(const ccWidgetTouchCallback& callback) { _touchEventCallback = callback; }

void Widget::addTouchEventListener(Ref* target, SEL_TouchEvent selector)
{
    _touchEventListener = target;
    _touchEventSelector = selector;
}

void Widget::addClickEventListener(const ccWidgetClickCallback& callback) { _clickEventListener = callback; }

// ---- flipping

void Widget::setScaleX(float scaleX) { ProtectedNode::setScaleX(_flippedX ? -scaleX : scaleX); }

// The node's stored scale carries the flip as its sign, and the getter takes it off again: setting
// 2 on a flipped widget stores -2 and reads back as 2.
float Widget::getScaleX() const
{
    const float scale = ProtectedNode::getScaleX();
    return _flippedX ? -scale : scale;
}

void Widget::setScaleY(float scaleY) { ProtectedNode::setScaleY(_flippedY ? -scaleY : scaleY); }

float Widget::getScaleY() const
{
    const float scale = ProtectedNode::getScaleY();
    return _flippedY ? -scale : scale;
}

void Widget::setScale(float scale)
{
    setScaleX(scale);
    setScaleY(scale);
    ProtectedNode::setScaleZ(scale);
}

void Widget::setScale(float scaleX, float scaleY)
{
    setScaleX(scaleX);
    setScaleY(scaleY);
}

// Reports the x scale alone, even where y differs.
float Widget::getScale() const { return getScaleX(); }

void Widget::setFlippedX(bool flippedX)
{
    // Read under the old flag and written back under the new one, so the visible scale stays and
    // only the stored sign changes: scale 2, once flipped, is stored as -2.
    const float scale = getScaleX();
    _flippedX = flippedX;
    setScaleX(scale);
}

void Widget::setFlippedY(bool flippedY)
{
    const float scale = getScaleY();
    _flippedY = flippedY;
    setScaleY(scale);
}

// ---- size and position

Size Widget::parentContentSize() const { return _parent ? _parent->getContentSize() : Size::ZERO; }

namespace {

// A parent without extent gives 0 instead of a division by zero.
float widgetFraction(float value, float whole) { return whole > 0.0f ? value / whole : 0.0f; }

} // namespace

void Widget::setSize(const Size& size) { setContentSize(size); }

// Takes the requested size, records it, and lets the renderer's size win when the widget ignores
// its custom size and is not unified. In a running widget without a layout component the
// percentage follows the recorded size: 50 in a parent 200 wide gives 0.25. The children are
// updated last, when the final size stands.
void Widget::setContentSize(const Size& contentSize)
{
    // A size equal to the current one returns here without being recorded in _customSize, which is
    // why several callers assign that field themselves.
    if (contentSize.equals(_contentSize))
        return;
    ProtectedNode::setContentSize(contentSize);
    _customSize = contentSize;
    if (!_unifySize && _ignoreSize)
        ProtectedNode::setContentSize(getVirtualRendererSize());
    if (!_usingLayoutComponent && _running) {
        const Size parentSize = parentContentSize();
        _sizePercent.set(widgetFraction(_customSize.width, parentSize.width),
            widgetFraction(_customSize.height, parentSize.height));
    }
    handleSizeChanged();
}

void Widget::setSizePercent(const Vec2& percent)
{
    if (_usingLayoutComponent) {
        LayoutComponent* component = getOrCreateLayoutComponent();
        component->setUsingPercentContentSize(true);
        component->setPercentContentSize(percent);
        component->refreshLayout();
        return;
    }
    // Before the widget runs, the percentage is only stored, and onEnter applies it if the size
    // type is PERCENT. In a running widget, (0.5, 0.2) of a 400 x 300 parent gives 200 x 60.
    _sizePercent = percent;
    Size size = _customSize;
    if (_running) {
        const Size parentSize = parentContentSize();
        size = Size(parentSize.width * percent.x, parentSize.height * percent.y);
    }
    if (_ignoreSize)
        setContentSize(getVirtualRendererSize());
    else
        setContentSize(size);
    // Restores the size worked out here, since setContentSize may have recorded the renderer's
    // size instead or returned early.
    _customSize = size;
}

// Not const, because it first refreshes the cached value from the layout component. The reference
// is to that cache and changes with later calls.
const Vec2& Widget::getSizePercent()
{
    if (_usingLayoutComponent)
        _sizePercent = getOrCreateLayoutComponent()->getPercentContentSize();
    return _sizePercent;
}

void Widget::setPosition(const Vec2& position)
{
    // The percentage follows the position only in a running widget with a widget as its direct
    // parent. If either parent dimension is zero or less, both percentages become 0; otherwise
    // (50, 30) in 200 x 100 gives (0.25, 0.3).
    if (!_usingLayoutComponent && _running) {
        if (Widget* parent = getWidgetParent()) {
            const Size parentSize = parent->getContentSize();
            if (parentSize.width <= 0.0f || parentSize.height <= 0.0f)
                _positionPercent = Vec2::ZERO;
            else
                _positionPercent.set(position.x / parentSize.width, position.y / parentSize.height);
        }
    }
    ProtectedNode::setPosition(position);
}

void Widget::setPositionPercent(const Vec2& percent)
{
    if (_usingLayoutComponent) {
        LayoutComponent* component = getOrCreateLayoutComponent();
        component->setPositionPercentX(percent.x);
        component->setPositionPercentY(percent.y);
        component->refreshLayout();
        return;
    }
    // Stored even when there is nothing to measure against yet; updateSizeAndPosition uses it
    // later for the PERCENT type.
    _positionPercent = percent;
    if (_running) {
        if (Widget* parent = getWidgetParent()) {
            const Size parentSize = parent->getContentSize();
            setPosition(Vec2(parentSize.width * percent.x, parentSize.height * percent.y));
        }
    }
}

const Vec2& Widget::getPositionPercent()
{
    if (_usingLayoutComponent) {
        LayoutComponent* component = getOrCreateLayoutComponent();
        _positionPercent.set(component->getPositionPercentX(), component->getPositionPercentY());
    }
    return _positionPercent;
}

void Widget::setSizeType(SizeType type)
{
    // Changes no size by itself: the next updateSizeAndPosition, or the component, acts on the new
    // type.
    _sizeType = type;
    if (_usingLayoutComponent)
        getOrCreateLayoutComponent()->setUsingPercentContentSize(type == SizeType::PERCENT);
}

void Widget::setPositionType(PositionType type)
{
    _positionType = type;
    if (_usingLayoutComponent) {
        LayoutComponent* component = getOrCreateLayoutComponent();
        // Each type other than ABSOLUTE turns on the percentages of both axes.
        component->setPositionPercentXEnabled(type != PositionType::ABSOLUTE);
        component->setPositionPercentYEnabled(type != PositionType::ABSOLUTE);
    }
}

void Widget::updateSizeAndPosition() { updateSizeAndPosition(parentContentSize()); }

// The type decides which value leads. An ABSOLUTE size or position keeps its points and has its
// percentage derived from the parent, while PERCENT keeps the fraction and derives the points.
void Widget::updateSizeAndPosition(const Size& parentSize)
{
    switch (_sizeType) {
    case SizeType::ABSOLUTE:
        if (_ignoreSize)
            setContentSize(getVirtualRendererSize());
        else
            setContentSize(_customSize);
        // Computed again here, since setContentSize may return early and would use the actual
        // parent, not the size passed in.
        _sizePercent.set(widgetFraction(_customSize.width, parentSize.width),
            widgetFraction(_customSize.height, parentSize.height));
        break;
    case SizeType::PERCENT: {
        const Size size(parentSize.width * _sizePercent.x, parentSize.height * _sizePercent.y);
        if (_ignoreSize)
            setContentSize(getVirtualRendererSize());
        else
            setContentSize(size);
        // With an ignored size, setContentSize may have recorded the renderer's size, so the
        // percentage result is put back.
        _customSize = size;
        break;
    }
    }

    Vec2 position = getPosition();
    switch (_positionType) {
    case PositionType::ABSOLUTE:
        if (parentSize.width <= 0.0f || parentSize.height <= 0.0f)
            _positionPercent = Vec2::ZERO;
        else
            _positionPercent.set(position.x / parentSize.width, position.y / parentSize.height);
        break;
    case PositionType::PERCENT:
        position.set(parentSize.width * _positionPercent.x, parentSize.height * _positionPercent.y);
        break;
    }
    setPosition(position);
}

void Widget::handleSizeChanged()
{
    // Goes one level down; deeper widgets follow when their own parent's size changes in turn.
    // With a layout component the children are not touched from here.
    if (_usingLayoutComponent)
        return;
    for (Node* child : _children) {
        if (auto* widget = dynamic_cast<Widget*>(child))
            widget->updateSizeAndPosition();
    }
}

void Widget::ignoreContentAdaptWithSize(bool ignore)
{
    // A unified widget goes back to its custom size and does not store the flag.
    if (_unifySize) {
        setContentSize(_customSize);
        return;
    }
    if (_ignoreSize == ignore)
        return;
    _ignoreSize = ignore;
    if (_ignoreSize)
        setContentSize(getVirtualRendererSize());
    else
        setContentSize(_customSize);
}

// The size passed in is used by unified widgets and by those that ignore their custom size; the
// others fall back to the custom one.
void Widget::fitContentToRenderer(const Size& size)
{
    if (_unifySize || _ignoreSize)
        setContentSize(size);
    else
        setContentSize(_customSize);
}

Node* Widget::getVirtualRenderer() { return this; }

// A plain widget is its own renderer, so ignoring the custom size leaves it with the size just
// set. Subclasses return the size of what they draw.
Size Widget::getVirtualRendererSize() const { return _contentSize; }

float Widget::getLeftBoundary() const { return getBoundingBox().origin.x; }

float Widget::getBottomBoundary() const { return getBoundingBox().origin.y; }

float Widget::getRightBoundary() const { return getLeftBoundary() + _contentSize.width; }

float Widget::getTopBoundary() const { return getBottomBoundary() + _contentSize.height; }

Vec2 Widget::getWorldPosition() const
{
    // The anchor point in node space, moved to world space: anchor (0.5, 0.5) on a 100 x 40 widget
    // converts (50, 20).
    return convertToWorldSpace(Vec2(_anchorPoint.x * _contentSize.width, _anchorPoint.y * _contentSize.height));
}

// ---- layout component

LayoutComponent* Widget::getOrCreateLayoutComponent() { return LayoutComponent::bindLayoutComponent(this); }

// ---- touch

bool Widget::hitTest(const Vec2& point, const Camera* camera, Vec3* intersection) const
{
    const Rect rect(0.0f, 0.0f, _contentSize.width, _contentSize.height);
    return isScreenPointInRect(point, camera, getWorldToNodeTransform(), rect, intersection);
}

// The point must lie inside each clipping layout above the widget. The loop finds the nearest one,
// tests it, and goes on from there until a layout misses the point or no clipping parent is left.
// Each widget visited gets its clipping flag refreshed on the way.
bool Widget::isClippingParentContainsPoint(const Vec2& point)
{
    Widget* tested = this;
    for (;;) {
        tested->_affectByClipping = false;
        Layout* clippingParent = nullptr;
        for (Node* node = tested->getParent(); node; node = node->getParent()) {
            auto* layout = dynamic_cast<Layout*>(node);
            if (layout && layout->isClippingEnabled()) {
                clippingParent = layout;
                break;
            }
        }
        if (!clippingParent)
            return true;
        tested->_affectByClipping = true;
        const Camera* camera = Camera::getVisitingCamera();
        // Outside a camera's visit, the camera that last hit the tested widget is used.
        if (!camera)
            camera = tested->_hittedByCamera;
        if (!clippingParent->hitTest(point, camera, nullptr))
            return false;
        tested = clippingParent;
    }
}

bool Widget::handleTouchBegan(Touch* touch, Event* /*event*/)
{
    _hitted = false;
    // The flags and ancestors are checked before the hit test. Returning false leaves the touch
    // unclaimed, so no moved or ended event follows for it.
    if (isVisible() && isEnabled() && areAncestorsEnabled() && areAncestorsVisible(this)) {
        _touchBeganPosition = touch->getLocation();
        const Camera* camera = Camera::getVisitingCamera();
        if (hitTest(_touchBeganPosition, camera, nullptr) && isClippingParentContainsPoint(_touchBeganPosition)) {
            // Kept so that handleTouchMoved tests with the same camera.
            _hittedByCamera = camera;
            _hitted = true;
        }
    }
    if (!_hitted)
        return false;
    // The look changes first, then the parents hear of the touch, and the widget's own callbacks
    // come last.
    setHighlighted(true);
    if (_propagateTouchEvents)
        propagateTouchEvent(TouchEventType::BEGAN, this, touch);
    notifyTouchBegan();
    return true;
}

void Widget::handleTouchMoved(Touch* touch, Event* /*event*/)
{
    _touchMovePosition = touch->getLocation();
    // Sliding off the widget drops the highlight and sliding back restores it, so the last move
    // decides how the touch ends.
    setHighlighted(hitTest(_touchMovePosition, _hittedByCamera, nullptr));
    if (_propagateTouchEvents)
        propagateTouchEvent(TouchEventType::MOVED, this, touch);
    notifyTouchMoved();
}

void Widget::handleTouchEnded(Touch* touch, Event* /*event*/)
{
    _touchEndPosition = touch->getLocation();
    if (_propagateTouchEvents)
        propagateTouchEvent(TouchEventType::ENDED, this, touch);
    // Read after the parents have had the event and before the flag is cleared. A parent that
    // removes the highlight while intercepting thus turns the click into a cancelled touch.
    const bool highlighted = _highlight;
    setHighlighted(false);
    if (highlighted)
        notifyTouchEnded();
    else
        notifyTouchCancelled();
}

void Widget::handleTouchCancelled(Touch* touch, Event* /*event*/)
{
    if (_propagateTouchEvents)
        propagateTouchEvent(TouchEventType::CANCELED, this, touch);
    setHighlighted(false);
    notifyTouchCancelled();
}

void Widget::propagateTouchEvent(TouchEventType event, Widget* sender, Touch* touch)
{
    Widget* parent = getWidgetParent();
    if (!parent)
        return;
    // The parent's callbacks may remove it.
    const KeepAlive hold(parent);
    // Lent to the parent for the length of the call, so that its hit tests use the camera of the
    // touch, and cleared afterwards.
    parent->_hittedByCamera = _hittedByCamera;
    parent->interceptTouchEvent(event, sender, touch);
    parent->_hittedByCamera = nullptr;
}

// Passes the event on to the next parent with the original sender. An override that does not
// forward it ends the climb there.
void Widget::interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch)
{
    propagateTouchEvent(event, sender, touch);
}

void Widget::notifyTouchBegan()
{
    // The extra reference keeps the widget alive between the callbacks if the first one removes
    // it.
    retain();
    if (_touchEventCallback)
        _touchEventCallback(this, TouchEventType::BEGAN);
    if (_touchEventListener && _touchEventSelector)
        (_touchEventListener.get()->*_touchEventSelector)(this, static_cast<int>(TouchEventType::BEGAN));
    release();
}

void Widget::notifyTouchMoved()
{
    retain();
    if (_touchEventCallback)
        _touchEventCallback(this, TouchEventType::MOVED);
    if (_touchEventListener && _touchEventSelector)
        (_touchEventListener.get()->*_touchEventSelector)(this, static_cast<int>(TouchEventType::MOVED));
    release();
}

void Widget::notifyTouchEnded()
{
    retain();
    // The focus moves before any callback runs, so the touch and click callbacks already see the
    // new focus. The click comes last, after both forms of touch callback.
    if (_focusEnabled)
        requestFocus();
    if (_touchEventCallback)
        _touchEventCallback(this, TouchEventType::ENDED);
    if (_touchEventListener && _touchEventSelector)
        (_touchEventListener.get()->*_touchEventSelector)(this, static_cast<int>(TouchEventType::ENDED));
    if (_clickEventListener)
        _clickEventListener(this);
    release();
}

void Widget::notifyTouchCancelled()
{
    retain();
    if (_touchEventCallback)
        _touchEventCallback(this, TouchEventType::CANCELED);
    if (_touchEventListener && _touchEventSelector)
        (_touchEventListener.get()->*_touchEventSelector)(this, static_cast<int>(TouchEventType::CANCELED));
    release();
}

// ---- ancestors

Widget* Widget::getWidgetParent() { return dynamic_cast<Widget*>(_parent); }

// Looks past plain nodes for the nearest widget, where getWidgetParent accepts the direct parent
// alone.
Widget* Widget::findAncestorWidget(Node* node)
{
    for (Node* parent = node ? node->getParent() : nullptr; parent; parent = parent->getParent()) {
        if (auto* widget = dynamic_cast<Widget*>(parent))
            return widget;
    }
    return nullptr;
}

bool Widget::areAncestorsEnabled()
{
    // Only widgets can be disabled, so this climb goes from widget to widget; areAncestorsVisible
    // checks each node.
    for (Widget* ancestor = findAncestorWidget(this); ancestor; ancestor = findAncestorWidget(ancestor)) {
        if (!ancestor->isEnabled())
            return false;
    }
    return true;
}

bool Widget::areAncestorsVisible(Node* node) const
{
    for (Node* parent = node ? node->getParent() : nullptr; parent; parent = parent->getParent()) {
        if (!parent->isVisible())
            return false;
    }
    return true;
}

// ---- colour and programs

void Widget::reapplyColorAndOpacity()
{
    setColor(_realColor);
    setOpacity(_realOpacity);
}

GLProgramState* Widget::grayProgramStateFor(Texture2D* texture)
{
    return GLProgramState::getOrCreateWithGLProgramName("ShaderUIGrayScale", texture);
}

GLProgramState* Widget::normalProgramStateFor(Texture2D* texture)
{
    return GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTextureColor_noMVP", texture);
}

// ---- layout parameters

void Widget::setLayoutParameter(LayoutParameter* parameter)
{
    if (!parameter)
        return;
    // Retained before the old entry is released: when the same parameter is set again, releasing
    // first could destroy it.
    parameter->retain();
    const int key = static_cast<int>(parameter->getLayoutType());
    auto found = _layoutParameterDictionary.find(key);
    if (found != _layoutParameterDictionary.end()) {
        found->second->release();
        found->second = parameter;
    } else {
        _layoutParameterDictionary.emplace(key, parameter);
    }
    // There is one entry per type, and the type set last is what getLayoutParameter() returns.
    _layoutParameterType = parameter->getLayoutType();
}

LayoutParameter* Widget::getLayoutParameter() const { return getLayoutParameter(_layoutParameterType); }

LayoutParameter* Widget::getLayoutParameter(LayoutParameter::Type type) const
{
    auto found = _layoutParameterDictionary.find(static_cast<int>(type));
    return found == _layoutParameterDictionary.end() ? nullptr : found->second;
}

// ---- focus

Widget* Widget::getCurrentFocusedWidget() { return _focusedWidget; }

// Taking the focus also moves the d-pad's starting point. Losing it clears the flag alone and
// leaves _focusedWidget until another widget takes over.
void Widget::setFocused(bool focus)
{
    _focused = focus;
    if (focus) {
        _focusedWidget = this;
        if (_focusNavigationController)
            _focusNavigationController->setFirstFocusedWidget(this);
    }
}

void Widget::requestFocus()
{
    if (this == _focusedWidget)
        return;
    dispatchFocusEvent(_focusedWidget, this);
}

void Widget::dispatchFocusEvent(Widget* widgetLoseFocus, Widget* widgetGetFocus)
{
    // A caller may name a widget that no longer has the focus; the one that really has it is then
    // told of the loss.
    if (widgetLoseFocus && !widgetLoseFocus->isFocused())
        widgetLoseFocus = _focusedWidget;
    if (widgetGetFocus == widgetLoseFocus)
        return;
    // A search under way must not use what the handlers may free.
    ++s_focusEvents;
    // Both stay alive until the last listener has had them, whatever a
    // handler removes.
    KeepAlive keepGetting(widgetGetFocus);
    // The receiver hears first, then the loser, then the listeners of the global event. When both
    // widgets use the callback from init, the second call repeats the first with the same result.
    KeepAlive keepLosing(widgetLoseFocus);
    if (widgetGetFocus && widgetGetFocus->onFocusChanged)
        widgetGetFocus->onFocusChanged(widgetLoseFocus, widgetGetFocus);
    if (widgetLoseFocus && widgetLoseFocus->onFocusChanged)
        widgetLoseFocus->onFocusChanged(widgetLoseFocus, widgetGetFocus);
    EventFocus event(widgetLoseFocus, widgetGetFocus);
    Director::getInstance()->getEventDispatcher()->dispatchEvent(&event);
}

void Widget::onFocusChange(Widget* widgetLostFocus, Widget* widgetGetFocus)
{
    // The old flag is cleared before the new one is set, and setFocused then records the receiver
    // as the focused widget.
    if (widgetLostFocus)
        widgetLostFocus->_focused = false;
    if (widgetGetFocus)
        widgetGetFocus->setFocused(true);
}

Widget* Widget::findNextFocusedWidget(FocusDirection direction, Widget* current)
{
    // A named local, because its destructor clears the recorded target, which settle still has to
    // read.
    FocusSearch search;
    return search.settle(searchNextFocusedWidget(direction, current), current);
}

Widget* Widget::searchNextFocusedWidget(FocusDirection direction, Widget* current)
{
    // The widget's own callback takes precedence over the layouts.
    if (onNextFocusedWidget && onNextFocusedWidget(direction)) {
        Widget* next = onNextFocusedWidget(direction);
        // Recorded before the event goes out: a handler may destroy the widget, and settle then
        // returns null from the weak reference, not this pointer.
        FocusSearch::target(next);
        dispatchFocusEvent(this, next);
        return next;
    }
    auto* currentLayout = dynamic_cast<Layout*>(current);
    // Without the focus, and with no layout to search, there is no move to make.
    if (!isFocused() && !currentLayout)
        return current;
    // A parent layout is asked first, as a nested search. Only without one does the current layout
    // search by itself.
    if (auto* parentLayout = dynamic_cast<Layout*>(_parent))
        return parentLayout->findNextFocusedWidget(direction, current);
    // A layout asked about itself would ask itself again forever.
    if (currentLayout && currentLayout != this)
        return currentLayout->findNextFocusedWidget(direction, current);
    return current;
}

void Widget::enableDpadNavigation(bool enable)
{
    if (enable) {
        if (!_focusNavigationController)
            _focusNavigationController = new FocusNavigationController();
        // Starts from a widget focused before the controller existed; later ones are passed in by
        // setFocused.
        if (_focusedWidget)
            _focusNavigationController->setFirstFocusedWidget(_focusedWidget);
        // Enabling again during a move keeps the controller.
        s_dpadDisablePending = false;
    } else if (s_dpadMoving) {
        // A focus handler of the move: the controller goes when the move
        // ends (handleDpadKey is still running in it).
        s_dpadDisablePending = _focusNavigationController != nullptr;
        return;
    } else {
        // Its destructor takes the keyboard listener off, so it need not be switched off first.
        delete _focusNavigationController;
        _focusNavigationController = nullptr;
    }
    if (_focusNavigationController)
        _focusNavigationController->enableFocusNavigation(enable);
}

// The listener's lambda captures the controller, so it must be gone before the controller is.
Widget::FocusNavigationController::~FocusNavigationController() { removeKeyboardEventListener(); }

void Widget::FocusNavigationController::enableFocusNavigation(bool flag)
{
    if (_enableFocusNavigation == flag)
        return;
    _enableFocusNavigation = flag;
    if (flag)
        addKeyboardEventListener();
    else
        removeKeyboardEventListener();
}

void Widget::FocusNavigationController::addKeyboardEventListener()
{
    if (_keyboardListener)
        return;
    _keyboardListener = EventListenerKeyboard::create();
    // Our own reference (Retained): the director (and its dispatcher) may
    // go first.
    _keyboardListener->onKeyReleased = [this](EventKeyboard::KeyCode keyCode, Event* event) {
        handleDpadKey(static_cast<int>(keyCode), event);
    };
    _eventDispatcher = Director::getInstance()->getEventDispatcher();
    // The dispatcher is stored because the listener has to be removed from the same one it was
    // added to.
    _eventDispatcher->addEventListenerWithFixedPriority(_keyboardListener.get(), _keyboardEventPriority);
}

void Widget::FocusNavigationController::removeKeyboardEventListener()
{
    if (!_keyboardListener)
        return;
    // Both references are dropped only after the removal, which needs them.
    _eventDispatcher->removeEventListener(_keyboardListener.get());
    _eventDispatcher.reset();
    _keyboardListener.reset();
}

void Widget::FocusNavigationController::handleDpadKey(int keyCode, Event* /*event*/)
{
    // Without a starting widget a key does nothing; setFocused supplies one when a widget takes
    // the focus.
    if (!_enableFocusNavigation || !_firstFocusedWidget)
        return;
    FocusDirection direction;
    // Other keys return here, before the move begins.
    switch (keyCode) {
    case 159:
        direction = FocusDirection::LEFT;
        break;
    case 160:
        direction = FocusDirection::RIGHT;
        break;
    case 161:
        direction = FocusDirection::UP;
        break;
    case 162:
        direction = FocusDirection::DOWN;
        break;
    default:
        return;
    }
    // The focus events of the move keep the controller's widget up to date
    // (the widget taking the focus, or null when a handler destroyed it):
    // the search's result is not stored, it may be gone.
    s_dpadMoving = true;
    _firstFocusedWidget->findNextFocusedWidget(direction, _firstFocusedWidget);
    // Cleared before the postponed disable, which would otherwise see a move under way and
    // postpone itself again.
    s_dpadMoving = false;
    if (s_dpadDisablePending) {
        s_dpadDisablePending = false;
        // Deletes this controller: nothing of it is used afterwards.
        Widget::enableDpadNavigation(false);
    }
}

// ---- clone

Widget* Widget::clone()
{
    // A subclass supplies an instance of its own type here, while the steps below stay the same.
    // Properties come before children, so the copy has its size when they are added.
    Widget* copy = createCloneInstance();
    if (!copy)
        return nullptr;
    copy->copyProperties(this);
    copy->cloneWidgetChildren(this);
    return copy;
}

Widget* Widget::createCloneInstance() { return Widget::create(); }

// Recurses through each child's own clone. Children that are not widgets are left out of the copy.
void Widget::cloneWidgetChildren(Widget* model)
{
    for (Node* child : model->getChildren()) {
        if (auto* widget = dynamic_cast<Widget*>(child)) {
            if (Widget* copy = widget->clone())
                addChild(copy);
        }
    }
}

void Widget::copyProperties(Widget* model)
{
    setEnabled(model->isEnabled());
    setVisible(model->isVisible());
    // setEnabled has already set the brightness to match, so the model's own value has to follow
    // it.
    setBright(model->isBright());
    setTouchEnabled(model->isTouchEnabled());
    setLocalZOrder(model->getLocalZOrder());
    setTag(model->getTag());
    setName(model->getName());
    setActionTag(model->getActionTag());
    // Set directly and ahead of the size, because setContentSize consults it.
    _ignoreSize = model->_ignoreSize;
    setContentSize(model->_contentSize);
    // Follows setContentSize, which records its argument as the custom size.
    _customSize = model->_customSize;
    _sizeType = model->getSizeType();
    _sizePercent = model->_sizePercent;
    _positionType = model->_positionType;
    _positionPercent = model->_positionPercent;
    setPosition(model->getPosition());
    setAnchorPoint(model->getAnchorPoint());
    // The getter gives the scale without its flip sign, and setFlippedX below adds the sign while
    // keeping the scale: a flipped model with scale 2 ends as -2 in the copy's node too.
    setScaleX(model->getScaleX());
    setScaleY(model->getScaleY());
    setRotation(model->getRotation());
    setRotationSkewX(model->getRotationSkewX());
    setRotationSkewY(model->getRotationSkewY());
    setFlippedX(model->isFlippedX());
    setFlippedY(model->isFlippedY());
    setColor(model->getColor());
    setOpacity(model->getOpacity());
    setCascadeColorEnabled(model->isCascadeColorEnabled());
    setCascadeOpacityEnabled(model->isCascadeOpacityEnabled());
    _touchEventCallback = model->_touchEventCallback;
    _touchEventListener = model->_touchEventListener;
    _touchEventSelector = model->_touchEventSelector;
    _clickEventListener = model->_clickEventListener;
    // Copies the flag only; the shared focused widget does not change.
    _focused = model->_focused;
    _focusEnabled = model->_focusEnabled;
    _propagateTouchEvents = model->_propagateTouchEvents;

    // Lets a subclass copy its own fields once the common ones are in place.
    copyOwnProperties(model);

    // Cloned so that each widget has parameters of its own. Every call makes the type just added
    // the current one, whatever order the entries come in.
    for (auto& entry : model->_layoutParameterDictionary)
        setLayoutParameter(entry.second->clone());
    // The model's current parameter stays the current one.
    if (_layoutParameterDictionary.count(static_cast<int>(model->_layoutParameterType)))
        _layoutParameterType = model->_layoutParameterType;
}

} // namespace ui
} // namespace veved2d
