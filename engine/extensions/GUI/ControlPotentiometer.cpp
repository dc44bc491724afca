/*
 * Implements a rotary knob whose value shows both as the fill of a progress timer and as the
 * rotation of a thumb. A touch that begins inside the knob records its location, and each move
 * turns the angle swept since the last location into a change of value. Value changes here go
 * through setValue(), which clamps, redraws and sends VALUE_CHANGED. Ending or cancelling a touch
 * only restores the thumb's colour and the selected state.
 */
#include "engine/extensions/GUI/ControlPotentiometer.h"

#include "engine/base/events/Touch.h"
#include "engine/extensions/GUI/ControlShared.h"
#include "engine/scene2d/drawing/ProgressTimer.h"
#include "engine/scene2d/sprites/Sprite.h"

#include <algorithm>
#include <cmath>

namespace veved2d {
namespace extension {

namespace {
constexpr double kPi = 3.14159265358979323846;
} // namespace

ControlPotentiometer::ControlPotentiometer() = default;

ControlPotentiometer::~ControlPotentiometer()
{
    _thumbSprite.reset();
    _progressTimer.reset();
}

ControlPotentiometer* ControlPotentiometer::create(const char* backgroundFile, const char* progressFile,
                                                   const char* thumbFile)
{
    if (!backgroundFile || !progressFile || !thumbFile)
        return nullptr;
    Sprite* track = Sprite::create(backgroundFile);
    Sprite* progress = Sprite::create(progressFile);
    Sprite* thumb = Sprite::create(thumbFile);
    ProgressTimer* timer = progress ? ProgressTimer::create(progress) : nullptr;
    auto* knob = new ControlPotentiometer();
    // The null checks run first, so init sees only complete parts. On failure the knob alone is
    // deleted by hand, being the one object made with new here.
    if (!track || !timer || !thumb || !knob->initWithTrackSprite_ProgressTimer_ThumbSprite(track, timer, thumb)) {
        delete knob;
        return nullptr;
    }
    knob->autorelease();
    return knob;
}

bool ControlPotentiometer::initWithTrackSprite_ProgressTimer_ThumbSprite(Sprite* trackSprite,
                                                                         ProgressTimer* progressTimer,
                                                                         Sprite* thumbSprite)
{
    if (!trackSprite || !progressTimer || !thumbSprite)
        return false;
    if (!Control::init())
        return false;
    setProgressTimer(progressTimer);
    setThumbSprite(thumbSprite);
    // Shares the timer's position, so the thumb turns about the same point that touches are
    // measured from.
    thumbSprite->setPosition(progressTimer->getPosition());
    // The z orders 2, 1 and the default 0 stack the thumb over the progress over the track,
    // whatever the order of these calls.
    addChild(thumbSprite, 2);
    addChild(progressTimer, 1);
    addChild(trackSprite);
    // Also fixes the touch area, since isTouchInside() takes its radius from the content size.
    setContentSize(trackSprite->getContentSize());
    // Assigned directly because each limit setter also moves the value and sends an event;
    // setValue() needs both limits in place.
    _minimumValue = 0.0f;
    _maximumValue = 1.0f;
    setValue(_minimumValue);
    return true;
}

void ControlPotentiometer::setThumbSprite(Sprite* sprite) { _thumbSprite = sprite; }
void ControlPotentiometer::setProgressTimer(ProgressTimer* timer) { _progressTimer = timer; }

void ControlPotentiometer::setEnabled(bool enabled)
{
    Control::setEnabled(enabled);
    if (_thumbSprite)
        _thumbSprite->setOpacity(enabled ? 255 : 128);
}

void ControlPotentiometer::setValue(float value)
{
    value = std::max(_minimumValue, std::min(_maximumValue, value));
    _value = value;
    const float range = _maximumValue - _minimumValue;
    // With limits 10 and 30, a value of 15 gives 0.25: 25 on the timer and 90 degrees on the
    // thumb. An empty range counts as 0 rather than dividing by zero.
    const float percent = range != 0.0f ? (value - _minimumValue) / range : 0.0f;
    if (_progressTimer)
        _progressTimer->setPercentage(percent * 100.0f);
    if (_thumbSprite)
        _thumbSprite->setRotation(percent * 360.0f);
    // Sent on every call, even when the value has not changed, so a handler that calls setValue()
    // unconditionally would recurse without end.
    sendActionsForControlEvents(EventType::VALUE_CHANGED);
}

void ControlPotentiometer::setMinimumValue(float minimumValue)
{
    _minimumValue = minimumValue;
    // Keeps the range from being empty or reversed: a minimum of 5 against a maximum of 1 lifts
    // the maximum to 6.
    if (_minimumValue >= _maximumValue)
        _maximumValue = _minimumValue + 1.0f;
    // The current value is not kept but goes to the maximum, so set the limits first and the value
    // last.
    setValue(_maximumValue);
}

void ControlPotentiometer::setMaximumValue(float maximumValue)
{
    _maximumValue = maximumValue;
    // The mirror case: a maximum of -2 against a minimum of 0 lowers the minimum to -3. The value
    // then goes to the minimum.
    if (_maximumValue <= _minimumValue)
        _minimumValue = _maximumValue - 1.0f;
    setValue(_minimumValue);
}

bool ControlPotentiometer::isTouchInside(Touch* touch)
{
    if (!touch || !_progressTimer)
        return false;
    // The timer is a child of the knob, so the touch has to be in the knob's own space before the
    // two are compared.
    const Vec2 location = convertToNodeSpace(touch->getLocation());
    const float distance = distanceBetweenPointAndPoint(_progressTimer->getPosition(), location);
    const Size& size = getContentSize();
    // A circle that fits the shorter side: a 100 by 80 knob takes touches less than 40 from the
    // centre.
    return distance < std::min(size.width / 2, size.height / 2);
}

bool ControlPotentiometer::handleTouchBegan(Touch* touch, Event*)
{
    if (!isTouchInside(touch) || !isEnabled() || !isVisible())
        return false;
    // Must be set before the first move, which measures its angle from this point.
    _previousLocation = getTouchLocation(touch);
    potentiometerBegan(_previousLocation);
    return true;
}

// Not tested against the circle, so a drag may leave the knob and still turn it.
void ControlPotentiometer::handleTouchMoved(Touch* touch, Event*) { potentiometerMoved(getTouchLocation(touch)); }

void ControlPotentiometer::handleTouchEnded(Touch*, Event*) { potentiometerEnded(Vec2::ZERO); }

void ControlPotentiometer::handleTouchCancelled(Touch*, Event*) { potentiometerEnded(Vec2::ZERO); }

float ControlPotentiometer::distanceBetweenPointAndPoint(Vec2 point1, Vec2 point2)
{
    const float dx = point1.x - point2.x;
    const float dy = point1.y - point2.y;
    return std::sqrt(dx * dx + dy * dy);
}

float ControlPotentiometer::angleInDegreesBetweenLineFromPoint_toPoint_toLineFromPoint_toPoint(Vec2 beginLineA,
                                                                                              Vec2 endLineA,
                                                                                              Vec2 beginLineB,
                                                                                              Vec2 endLineB)
{
    // x is passed before y, so angles start at straight up and grow clockwise, the way
    // setRotation() turns. Going from above the centre to its right gives 90 - 0 = 90.
    const double a = std::atan2(endLineA.x - beginLineA.x, endLineA.y - beginLineA.y);
    const double b = std::atan2(endLineB.x - beginLineB.x, endLineB.y - beginLineB.y);
    return static_cast<float>((a - b) * 180.0 / kPi);
}

void ControlPotentiometer::potentiometerBegan(Vec2)
{
    setSelected(true);
    if (_thumbSprite)
        _thumbSprite->setColor(kControlGrey);
}

void ControlPotentiometer::potentiometerMoved(Vec2 location)
{
    const Vec2 centre = _progressTimer ? _progressTimer->getPosition() : Vec2::ZERO;
    float angle =
        angleInDegreesBetweenLineFromPoint_toPoint_toLineFromPoint_toPoint(centre, location, centre, _previousLocation);
    // Takes the short way round when a move crosses straight down: from 170 to -170 the raw
    // difference is -340, which becomes 20.
    if (angle > 180.0f)
        angle -= 360.0f;
    else if (angle < -180.0f)
        angle += 360.0f;
    // One full turn spans the whole range, so with limits 0 and 1 a quarter turn adds 0.25.
    setValue(_value + angle / 360.0f * (_maximumValue - _minimumValue));
    // Updated even when the value was clamped, so turning back from a limit takes effect at once.
    _previousLocation = location;
}

void ControlPotentiometer::potentiometerEnded(Vec2)
{
    if (_thumbSprite)
        _thumbSprite->setColor(kControlWhite);
    setSelected(false);
}

} // namespace extension
} // namespace veved2d
