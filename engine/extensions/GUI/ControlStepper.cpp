/*
 * Steps a value up or down with two buttons side by side, by one step on release and by repeated
 * steps while held. The touch handlers choose _touchedPart from the location, and the scheduled
 * update reads it on its ticks. Changes from both sides meet in setValueWithSendingEvent, which
 * clamps or wraps the value, colours the labels and sends the event on request. Leaving the
 * control stops the repeat and coming back starts it again.
 */
#include "engine/extensions/GUI/ControlStepper.h"

#include "engine/base/Scheduler.h"
#include "engine/base/events/Touch.h"
#include "engine/extensions/GUI/ControlUtils.h"
#include "engine/extensions/GUI/ControlShared.h"
#include "engine/scene2d/sprites/Sprite.h"
#include "engine/scene2d/text/Label.h"

namespace veved2d {
namespace extension {

namespace {
const Color3B kEnabledLabel(55, 55, 55);
const Color3B kDisabledLabel(147, 147, 147);
constexpr float kRepeatDelay = 0.45f;
constexpr float kRepeatInterval = 0.15f;
// Below this count one tick in three makes a step, so steps come about every 0.45 seconds; from
// here on every tick counts, about every 0.15 seconds.
constexpr int kSlowTicks = 12;

// Centres the label on the button and makes it the button's child, so it moves with it. The button
// must not be null.
Label* makeLabel(const char* text, const Color3B& colour, Sprite* onto)
{
    Label* label = Label::createWithSystemFont(text, "CourierNewPSMT", 40);
    if (!label)
        return nullptr;
    label->setColor(colour);
    label->setAnchorPoint(Vec2(0.5f, 0.5f));
    const Size& size = onto->getContentSize();
    label->setPosition(Vec2(size.width / 2, size.height / 2));
    onto->addChild(label);
    return label;
}
} // namespace

ControlStepper::ControlStepper() = default;

ControlStepper::~ControlStepper()
{
    // Ends a running repeat before the sprites and labels that update works with are let go.
    unscheduleAllCallbacks();
    _minusSprite.reset();
    _plusSprite.reset();
    _minusLabel.reset();
    _plusLabel.reset();
}

ControlStepper* ControlStepper::create(Sprite* minusSprite, Sprite* plusSprite)
{
    auto* stepper = new ControlStepper();
    if (!stepper->initWithMinusSpriteAndPlusSprite(minusSprite, plusSprite)) {
        delete stepper;
        return nullptr;
    }
    stepper->autorelease();
    return stepper;
}

bool ControlStepper::initWithMinusSpriteAndPlusSprite(Sprite* minusSprite, Sprite* plusSprite)
{
    if (!minusSprite || !plusSprite)
        return false;
    if (!Control::init())
        return false;
    // Written straight to the fields, so no event is sent during init. The label colours below
    // match this start: the value is at its minimum, so minus is dimmed and plus is not.
    _autorepeat = true;
    _continuous = true;
    _minimumValue = 0;
    _maximumValue = 100;
    _value = 0;
    _stepValue = 1;
    _wraps = false;
    setIgnoreAnchorPointForPosition(false);

    const Size minusSize = minusSprite->getContentSize();
    const Size plusSize = plusSprite->getContentSize();
    setMinusSprite(minusSprite);
    minusSprite->setPosition(Vec2(minusSize.width / 2, minusSize.height / 2));
    addChild(minusSprite);
    setMinusLabel(makeLabel("-", kDisabledLabel, minusSprite));

    setPlusSprite(plusSprite);
    // Plus begins where minus ends: with both 60 wide, its centre is at 60 + 30 = 90. Its height
    // follows the middle of minus.
    plusSprite->setPosition(Vec2(minusSize.width + plusSize.width / 2, minusSize.height / 2));
    addChild(plusSprite);
    setPlusLabel(makeLabel("+", kEnabledLabel, plusSprite));
    if (!_minusLabel || !_plusLabel)
        return false;

    // Taken after both buttons are placed, so the union covers them as they stand.
    const Rect maxRect = ControlUtils::rectUnion(minusSprite->getBoundingBox(), plusSprite->getBoundingBox());
    setContentSize(Size(minusSize.width + plusSize.width, maxRect.size.height));
    return true;
}

void ControlStepper::setMinusSprite(Sprite* sprite) { _minusSprite = sprite; }
void ControlStepper::setPlusSprite(Sprite* sprite) { _plusSprite = sprite; }
void ControlStepper::setMinusLabel(Label* label) { _minusLabel = label; }
void ControlStepper::setPlusLabel(Label* label) { _plusLabel = label; }

void ControlStepper::setWraps(bool wraps)
{
    _wraps = wraps;
    // With wrapping neither end is a stop, so both labels look enabled. This has to happen here,
    // because setValueWithSendingEvent leaves the colours alone while wrapping; when it is
    // switched off, the call below colours them again.
    if (_wraps) {
        if (_minusLabel)
            _minusLabel->setColor(kEnabledLabel);
        if (_plusLabel)
            _plusLabel->setColor(kEnabledLabel);
    }
    setValue(_value);
}

// Runs the present value through the new bound and sends VALUE_CHANGED even if it stays the same.
// A value now below the minimum moves up to it, or to the maximum when wrapping.
void ControlStepper::setMinimumValue(double minimumValue)
{
    _minimumValue = minimumValue;
    setValue(_value);
}

void ControlStepper::setMaximumValue(double maximumValue)
{
    _maximumValue = maximumValue;
    setValue(_value);
}

void ControlStepper::setValue(double value) { setValueWithSendingEvent(value, true); }

// The overshoot is dropped when wrapping: in 0 to 100, 98 plus a step of 7 gives 0, not 5; without
// wrapping it gives 100.
void ControlStepper::setValueWithSendingEvent(double value, bool send)
{
    if (value < _minimumValue)
        value = _wraps ? _maximumValue : _minimumValue;
    else if (value > _maximumValue)
        value = _wraps ? _minimumValue : _maximumValue;
    _value = value;
    if (!_wraps) {
        // An exact comparison is enough, since a clamped value is a copy of the bound.
        if (_minusLabel)
            _minusLabel->setColor(value == _minimumValue ? kDisabledLabel : kEnabledLabel);
        if (_plusLabel)
            _plusLabel->setColor(value == _maximumValue ? kDisabledLabel : kEnabledLabel);
    }
    if (send)
        sendActionsForControlEvents(EventType::VALUE_CHANGED);
}

void ControlStepper::startAutorepeat()
{
    // update counts up before it tests, so the first tick sees 0, a multiple of three, and makes a
    // step.
    _autorepeatCount = -1;
    schedule(static_cast<SEL_SCHEDULE>(&ControlStepper::update), kRepeatInterval, Scheduler::REPEAT_FOREVER,
             kRepeatDelay);
}

void ControlStepper::stopAutorepeat() { unschedule(static_cast<SEL_SCHEDULE>(&ControlStepper::update)); }

void ControlStepper::update(float)
{
    ++_autorepeatCount;
    // Counts 0, 3, 6 and 9 make a step, then 12 and each one after it.
    if (_autorepeatCount < kSlowTicks && _autorepeatCount % 3 != 0)
        return;
    // Without _continuous the steps are silent, and the release reports the result through
    // setValue. With no part touched the tick does nothing.
    if (_touchedPart == Part::MINUS)
        setValueWithSendingEvent(_value - _stepValue, _continuous);
    else if (_touchedPart == Part::PLUS)
        setValueWithSendingEvent(_value + _stepValue, _continuous);
}

// Without a minus sprite the border is at 0, so locations from there on count as plus.
float ControlStepper::minusWidth() const { return _minusSprite ? _minusSprite->getContentSize().width : 0.0f; }

void ControlStepper::whitenSprites()
{
    if (_minusSprite)
        _minusSprite->setColor(kControlWhite);
    if (_plusSprite)
        _plusSprite->setColor(kControlWhite);
}

void ControlStepper::updateLayoutUsingTouchLocation(Vec2 location)
{
    const float width = minusWidth();
    // A button whose limit is reached is not taken as pressed: at the maximum a touch on plus ends
    // in the last branch, stays white and gives the repeat nothing to do.
    if (location.x < width && _value > _minimumValue) {
        _touchedPart = Part::MINUS;
        if (_minusSprite)
            _minusSprite->setColor(kControlGrey);
        if (_plusSprite)
            _plusSprite->setColor(kControlWhite);
    } else if (location.x >= width && _value < _maximumValue) {
        _touchedPart = Part::PLUS;
        if (_minusSprite)
            _minusSprite->setColor(kControlWhite);
        if (_plusSprite)
            _plusSprite->setColor(kControlGrey);
    } else {
        _touchedPart = Part::NONE;
        whitenSprites();
    }
}

// Touching down does not change the value yet; the first change comes from the repeat or from the
// release.
bool ControlStepper::handleTouchBegan(Touch* touch, Event*)
{
    if (!isTouchInside(touch) || !isEnabled() || !isVisible())
        return false;
    updateLayoutUsingTouchLocation(getTouchLocation(touch));
    _touchInsideFlag = true;
    if (_autorepeat)
        startAutorepeat();
    return true;
}

void ControlStepper::handleTouchMoved(Touch* touch, Event*)
{
    if (isTouchInside(touch)) {
        updateLayoutUsingTouchLocation(getTouchLocation(touch));
        // Started just on coming back in; doing it on each move would begin the count and the
        // delay anew.
        if (!_touchInsideFlag) {
            _touchInsideFlag = true;
            if (_autorepeat)
                startAutorepeat();
        }
    } else {
        _touchInsideFlag = false;
        _touchedPart = Part::NONE;
        whitenSprites();
        if (_autorepeat)
            stopAutorepeat();
    }
}

void ControlStepper::handleTouchEnded(Touch* touch, Event*)
{
    whitenSprites();
    if (_autorepeat)
        stopAutorepeat();
    // Goes by the place of release, not by _touchedPart, and adds a step to those of the repeat:
    // from 5, two repeated steps of 1 and the release on plus give 8. At a limit setValue clamps
    // or wraps the result. A release outside adds nothing.
    if (isTouchInside(touch)) {
        const Vec2 location = getTouchLocation(touch);
        setValue(_value + (location.x < minusWidth() ? -_stepValue : _stepValue));
    }
}

// Takes no final step; what the repeat has already added stays.
void ControlStepper::handleTouchCancelled(Touch*, Event*)
{
    whitenSprites();
    _touchInsideFlag = false;
    _touchedPart = Part::NONE;
    stopAutorepeat();
}

} // namespace extension
} // namespace veved2d
