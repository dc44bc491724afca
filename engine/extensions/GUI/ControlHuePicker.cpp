/*
 * Turns a drag around a ring into a hue in degrees, and places the slider sprite for a given hue.
 * A touch is first tested against the band of the ring, then its angle becomes the hue, the slider
 * is moved and VALUE_CHANGED goes out. Code that sets the hue joins the same path at setHue() or
 * setHuePercentage() and sends nothing. Both sprites belong to the target node, so the ring's
 * centre is worked out in that node's space.
 */
#include "engine/extensions/GUI/ControlHuePicker.h"

#include "engine/extensions/GUI/ControlShared.h"
#include "engine/extensions/GUI/ControlUtils.h"
#include "engine/scene2d/sprites/Sprite.h"

#include <cmath>

namespace veved2d {
namespace extension {

ControlHuePicker::ControlHuePicker() = default;

ControlHuePicker::~ControlHuePicker()
{
    removeAllChildrenWithCleanup(true);
    _background.reset();
    _slider.reset();
}

ControlHuePicker* ControlHuePicker::create(Node* target, Vec2 pos)
{
    auto* picker = new ControlHuePicker();
    if (!picker->initWithTargetAndPos(target, pos)) {
        delete picker;
        return nullptr;
    }
    picker->autorelease();
    return picker;
}

bool ControlHuePicker::initWithTargetAndPos(Node* target, Vec2 pos)
{
    if (!target || !Control::init())
        return false;
    Sprite* background = ControlUtils::addSpriteToTarget("huePickerBackground.png", target, pos, Vec2::ZERO);
    Sprite* slider = background ? ControlUtils::addSpriteToTarget("colourPicker.png", target, pos, Vec2(0.5f, 0.5f))
                                : nullptr;
    // The target belongs to the caller and outlives a failed picker, so a background already added
    // to it is taken out again.
    if (!slider) {
        if (background)
            background->removeFromParent();
        return false;
    }
    setBackground(background);
    setSlider(slider);
    // The left edge at mid-height, the side where hue 0 lies. The first setHue() moves the slider
    // inwards to its running radius.
    _slider->setPosition(Vec2(pos.x, pos.y + _background->getBoundingBox().size.height * 0.5f));
    _startPos = pos;
    _hue = 0.0f;
    _huePercentage = 0.0f;
    return true;
}

void ControlHuePicker::setBackground(Sprite* sprite) { _background = sprite; }
void ControlHuePicker::setSlider(Sprite* sprite) { _slider = sprite; }

void ControlHuePicker::setHue(float hueValue)
{
    _hue = hueValue;
    setHuePercentage(_hue / 360.0f);
}

Vec2 ControlHuePicker::ringCentre() const
{
    if (!_background)
        return _startPos;
    // Built on _startPos, the lower left corner: a start of (8, 8) and a 100 by 100 background
    // give (58, 58). Moving the background sprite later does not move this centre.
    const Size size = _background->getBoundingBox().size;
    return Vec2(_startPos.x + size.width * 0.5f, _startPos.y + size.height * 0.5f);
}

void ControlHuePicker::setHuePercentage(float hueValueInPercent)
{
    // A fraction of the full turn, not a number out of 100: 0.25 means 90 degrees. It is stored
    // without clamping, and both fields are updated even when there are no sprites to move.
    _huePercentage = hueValueInPercent;
    _hue = _huePercentage * 360.0f;
    if (!_background || !_slider)
        return;
    const Vec2 centre = ringCentre();
    // Runs the slider 15 inside the background's edge; a width of 130 gives a radius of 50.
    const float limit = _background->getBoundingBox().size.width * 0.5f - 15.0f;
    // Greys have no hue: their slider rests at the start of the ring.
    const float angleDeg = std::isfinite(_huePercentage) ? _huePercentage * 360.0f - 180.0f : -180.0f;
    // Degrees to radians. Hue 0 sits at -180 degrees, left of the centre, and hue 90 at -90,
    // straight below it.
    const float angle = angleDeg * 0.017453292f;
    _slider->setPosition(Vec2(centre.x + limit * std::cos(angle), centre.y + limit * std::sin(angle)));
}

void ControlHuePicker::setEnabled(bool enabled)
{
    Control::setEnabled(enabled);
    if (_slider)
        _slider->setOpacity(enabled ? 255 : 128);
}

bool ControlHuePicker::checkSliderPosition(Vec2 location)
{
    const double dx = static_cast<double>(location.x) + 10.0;
    const double dy = location.y;
    const double distance = std::sqrt(dx * dx + dy * dy);
    // For example, (60, 0) lies 70 from (-10, 0) and is claimed, while (40, 0) lies 50 from it and
    // is not.
    if (distance > 59.0 && distance < 80.0) {
        updateSliderPosition(location);
        return true;
    }
    return false;
}

void ControlHuePicker::updateSliderPosition(Vec2 location)
{
    const Vec2 centre = ringCentre();
    const double angle = std::atan2(location.y - centre.y, location.x - centre.x) * 180.0 / 3.14159265358979323846;
    // atan2 gives -180 to 180, so adding 180 yields 0 to 360 and undoes the shift in
    // setHuePercentage(). A point straight above the centre is 90 + 180 = 270.
    setHue(static_cast<float>(angle + 180.0));
    sendActionsForControlEvents(EventType::VALUE_CHANGED);
}

bool ControlHuePicker::handleTouchBegan(Touch* touch, Event*)
{
    if (!isEnabled() || !isVisible())
        return false;
    return checkSliderPosition(getTouchLocation(touch));
}

// The result is ignored: when a drag strays off the band, the slider waits at its last place until
// the touch returns.
void ControlHuePicker::handleTouchMoved(Touch* touch, Event*) { checkSliderPosition(getTouchLocation(touch)); }

} // namespace extension
} // namespace veved2d
