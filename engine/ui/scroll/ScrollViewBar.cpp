/*
 * Draws a scroll indicator from a stretched body between two caps and keeps it matched to a scroll
 * view's inner container. The scroll view calls onScrolled, which works out length and position
 * and restarts the hide timer; update then runs that timer down and fades the bar. Touches between
 * handleTouchBegan and handleTouchEnded freeze the countdown. Two opacities are in play: _opacity
 * is the wanted value that the overridden setOpacity stores, while the shown value is changed only
 * through ProtectedNode::setOpacity.
 */
#include "engine/ui/scroll/ScrollViewBar.h"

#include "engine/base/InitAutoreleased.h"
#include "engine/base/script/ScriptSupport.h"
#include "engine/base/Utils.h"
#include "engine/scene2d/sprites/Sprite.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace veved2d {
namespace ui {

namespace {

// A 12 x 6 white half circle with an alpha ramp, and a 12 x 1 white body.
const char* const kHalfCircleImage =
    "iVBORw0KGgoAAAANSUhEUgAAAAwAAAAGCAMAAADAMI+zAAAAJ1BMVEX///////////////////////////////////////////////////9Ruv0S"
    "AAAADHRSTlMABgcbbW7Hz9Dz+PmlcJP5AAAAMElEQVR4AUXHwQ2AQAhFwYcLH1H6r1djzDK3ASxUpTBeK/uTCyz7dx54b44m4p5cD1MwAooE"
    "Jyk3AAAAAElFTkSuQmCC";
const char* const kHalfCircleImageKey = "/__halfCircleImage";
const char* const kBodyImage =
    "iVBORw0KGgoAAAANSUhEUgAAAAwAAAABCAMAAADdNb8LAAAAA1BMVEX///+nxBvIAAAACklEQVR4AWNABgAADQABYc2cpAAAAABJRU5ErkJggg==";
const char* const kBodyImageKey = "/__bodyImage";

const Color3B kScrollBarColor(52, 65, 87);

} // namespace

ScrollViewBar* ScrollViewBar::create(ScrollView* parent, ScrollView::Direction direction)
{
    return initAutoreleased(new (std::nothrow) ScrollViewBar(parent, direction));
}

ScrollViewBar::ScrollViewBar(ScrollView* parent, ScrollView::Direction direction)
    : _scrollView(parent)
    , _direction(direction)
{
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
}

ScrollViewBar::~ScrollViewBar() = default;

bool ScrollViewBar::init()
{
    if (!ProtectedNode::init())
        return false;

    _upperHalfCircle = utils::createSpriteFromBase64Cached(kHalfCircleImage, kHalfCircleImageKey);
    _body = utils::createSpriteFromBase64Cached(kBodyImage, kBodyImageKey);
    if (!_upperHalfCircle || !_body)
        return false;
    _upperHalfCircle->setAnchorPoint(Vec2(0.5f, 0.0f));
    addProtectedChild(_upperHalfCircle);

    // The lower cap shares the upper one's texture and rectangle, so the image is not created
    // twice; the negative y scale mirrors it downwards.
    _lowerHalfCircle = Sprite::createWithTexture(_upperHalfCircle->getTexture(), _upperHalfCircle->getTextureRect(),
        _upperHalfCircle->isTextureRectRotated());
    if (!_lowerHalfCircle)
        return false;
    _lowerHalfCircle->setScaleY(-1.0f);
    _lowerHalfCircle->setAnchorPoint(Vec2(0.5f, 0.0f));
    addProtectedChild(_lowerHalfCircle);

    _body->setAnchorPoint(Vec2(0.5f, 0.0f));
    addProtectedChild(_body);

    setColor(kScrollBarColor);
    onScrolled(Vec2::ZERO);
    // The onScrolled call above made the bar visible and started its timer. Both are undone here
    // so that a new bar stays hidden until the first real scroll. The qualified call is needed
    // because this class's own setOpacity only stores a number.
    ProtectedNode::setOpacity(0);
    _autoHideRemainingTime = 0;
    // The parts are built upright, so a quarter turn is enough for a horizontal bar and setLength
    // needs no case for the direction.
    if (_direction == ScrollView::Direction::HORIZONTAL)
        setRotation(90.0f);
    return true;
}

void ScrollViewBar::onEnter()
{
    // A true result from the script event skips the scheduling too, so update, and with it the
    // fade, does not run from here.
    if (protectedScriptEvent(kNodeOnEnter))
        return;
    ProtectedNode::onEnter();
    scheduleUpdate();
}

void ScrollViewBar::setPositionFromCorner(const Vec2& positionFromCorner)
{
    if (_direction == ScrollView::Direction::VERTICAL) {
        _marginFromBoundary = positionFromCorner.x;
        _marginForLength = positionFromCorner.y;
    } else {
        _marginForLength = positionFromCorner.x;
        _marginFromBoundary = positionFromCorner.y;
    }
}

Vec2 ScrollViewBar::getPositionFromCorner() const
{
    if (_direction == ScrollView::Direction::VERTICAL)
        return Vec2(_marginFromBoundary, _marginForLength);
    return Vec2(_marginForLength, _marginFromBoundary);
}

void ScrollViewBar::setWidth(float width)
{
    const float scale = width / _body->getContentSize().width;
    _body->setScaleX(scale);
    _upperHalfCircle->setScale(scale);
    // The minus sign keeps the lower cap mirrored; a plain scale would undo the flip made in init.
    _lowerHalfCircle->setScale(-scale);
}

float ScrollViewBar::getWidth() const { return _body->getBoundingBox().size.width; }

void ScrollViewBar::setAutoHideEnabled(bool enabled)
{
    _autoHideEnabled = enabled;
    const bool shown = !_autoHideEnabled && !_touching && _autoHideRemainingTime <= 0;
    ProtectedNode::setOpacity(shown ? _opacity : 0);
}

void ScrollViewBar::handleTouchBegan()
{
    if (!_autoHideEnabled)
        return;
    _touching = true;
}

void ScrollViewBar::handleTouchEnded()
{
    if (!_autoHideEnabled)
        return;
    _touching = false;
    // A bar still showing gets the whole hide time again once the finger lifts; one already hidden
    // stays hidden.
    if (_autoHideRemainingTime > 0)
        _autoHideRemainingTime = _autoHideTime;
}

void ScrollViewBar::update(float dt)
{
    if (!_autoHideEnabled || _autoHideRemainingTime <= 0 || _touching)
        return;
    _autoHideRemainingTime -= dt;
    // A remainder above the hide time, possible when that time was shortened meanwhile, counts
    // down first without fading.
    if (_autoHideRemainingTime <= _autoHideTime) {
        _autoHideRemainingTime = std::max(0.0f, _autoHideRemainingTime);
        // A zero fade time hides at once instead of dividing by zero.
        // Within 0 to 1: the remaining time is at most the (finite) fade time.
        const float fraction = _autoHideTime > 0 ? _autoHideRemainingTime / _autoHideTime : 0.0f;
        // With a hide time of 0.2, 0.1 left and _opacity 102, the fraction is 0.5 and the bar is
        // shown at 51.
        ProtectedNode::setOpacity(static_cast<std::uint8_t>(fraction * _opacity));
    }
}

void ScrollViewBar::onScrolled(const Vec2& outOfBoundary)
{
    if (_autoHideEnabled) {
        _autoHideRemainingTime = _autoHideTime;
        ProtectedNode::setOpacity(_opacity);
    }

    Layout* inner = _scrollView->getInnerContainer();
    if (!inner)
        return;
    float innerMeasure = 0;
    float viewMeasure = 0;
    float outValue = 0;
    float innerPosition = 0;
    if (_direction == ScrollView::Direction::VERTICAL) {
        innerMeasure = inner->getContentSize().height;
        viewMeasure = _scrollView->getContentSize().height;
        outValue = outOfBoundary.y;
        innerPosition = -inner->getPositionY();
    } else if (_direction == ScrollView::Direction::HORIZONTAL) {
        innerMeasure = inner->getContentSize().width;
        viewMeasure = _scrollView->getContentSize().width;
        outValue = outOfBoundary.x;
        innerPosition = -inner->getPositionX();
    }

    // Overscroll counts twenty times, so the bar shrinks visibly when pulled past the end. With an
    // inner height of 1000, a view of 400 and a margin of 20, the length is 360 * 400 / 1000 =
    // 144; pulled 10 too far, it is 360 * 400 / 1200 = 120.
    float lengthDenominator = innerMeasure;
    if (outValue != 0)
        lengthDenominator += std::fabs(outValue) * 20.0f;
    // An empty inner container gives an empty bar rather than a division by 0.
    const float length = lengthDenominator != 0
        ? std::fabs(viewMeasure - 2 * _marginForLength) * (viewMeasure / lengthDenominator)
        : 0.0f;
    setLength(length);

    float positionDenominator = innerMeasure - viewMeasure;
    if (outValue != 0)
        positionDenominator += std::fabs(outValue);
    float ratio = 0;
    // Content exactly as large as the view leaves nothing to divide by, and the ratio stays 0.
    if (positionDenominator != 0)
        ratio = std::min(1.0f, std::max(0.0f, innerPosition / positionDenominator));
    // Continuing the example without overscroll, an inner position of -300 gives 300 / 600 = 0.5,
    // so the bar starts at (400 - 144 - 40) * 0.5 + 20 = 128.
    const float position = (viewMeasure - length - 2 * _marginForLength) * ratio + _marginForLength;

    if (_direction == ScrollView::Direction::VERTICAL)
        setPosition(Vec2(_scrollView->getContentSize().width - _marginFromBoundary, position));
    else if (_direction == ScrollView::Direction::HORIZONTAL)
        setPosition(Vec2(position, _marginFromBoundary));
}

void ScrollViewBar::setLength(float length)
{
    _body->setScaleY(length / _body->getTextureRect().size.height);
    // The upper cap must follow the body's new end; the lower cap stays at the fixed end.
    _upperHalfCircle->setPositionY(_body->getPositionY() + length);
}

} // namespace ui
} // namespace veved2d
