/*
 * Puts four sprites on a target node and turns a location inside their disc into saturation and
 * brightness. A touch passes through checkSliderPosition, which tests it against the disc, to
 * updateSliderPosition, which places the dragger and stores both values. The event goes out last,
 * so its handlers read the new values. updateDraggerWithHSV starts from a colour and ends in the
 * same step, without an event.
 */
#include "engine/extensions/GUI/ControlSaturationBrightnessPicker.h"

#include "engine/extensions/GUI/ControlShared.h"
#include "engine/scene2d/sprites/Sprite.h"

#include <algorithm>
#include <cmath>

namespace veved2d {
namespace extension {

ControlSaturationBrightnessPicker::ControlSaturationBrightnessPicker() = default;

ControlSaturationBrightnessPicker::~ControlSaturationBrightnessPicker()
{
    removeAllChildrenWithCleanup(true);
}

ControlSaturationBrightnessPicker* ControlSaturationBrightnessPicker::create(Node* target, Vec2 pos)
{
    auto* picker = new ControlSaturationBrightnessPicker();
    if (!picker->initWithTargetAndPos(target, pos)) {
        delete picker;
        return nullptr;
    }
    picker->autorelease();
    return picker;
}

bool ControlSaturationBrightnessPicker::initWithTargetAndPos(Node* target, Vec2 pos)
{
    if (!target || !Control::init())
        return false;
    Sprite* parts[4] = {};
    const char* const names[4] = {"colourPickerBackground.png", "colourPickerOverlay.png", "colourPickerShadow.png",
                                  "colourPicker.png"};
    for (int i = 0; i < 4; ++i) {
        parts[i] = ControlUtils::addSpriteToTarget(names[i], target, pos, i < 3 ? Vec2::ZERO : Vec2(0.5f, 0.5f));
        if (!parts[i]) {
            // Takes back the sprites added so far, so a failed init leaves none of them on the
            // target.
            for (int j = 0; j < i; ++j)
                parts[j]->removeFromParent();
            return false;
        }
    }
    _background = parts[0];
    _overlay = parts[1];
    _shadow = parts[2];
    _slider = parts[3];
    _startPos = pos;
    _boxPos = 35;
    // Half the background's width, cut to a whole number: 151 gives 75. The square starts _boxPos
    // to the right of and above _startPos.
    _boxSize = static_cast<int>(_background->getContentSize().width / 2);
    return true;
}

void ControlSaturationBrightnessPicker::updateWithHSV(HsvColor hsv)
{
    if (!_background)
        return;
    // Saturation and brightness are fixed at 1, so the tint depends on the hue alone.
    const RgbaColor rgb = ControlUtils::hsvToRgb(HsvColor{hsv.h, 1.0, 1.0});
    _background->setColor(colourBytes(rgb));
}

void ControlSaturationBrightnessPicker::updateDraggerWithHSV(HsvColor hsv)
{
    // Inverse of the mapping in updateSliderPosition. With a box of 100 and a saturation of 0.25
    // the dragger goes 75 right of the square's left edge, which reads back as 1 - 75/100.
    const Vec2 pos(static_cast<float>(_startPos.x + _boxPos + _boxSize * (1 - hsv.s)),
                   static_cast<float>(_startPos.y + _boxPos + _boxSize * hsv.v));
    updateSliderPosition(pos);
}

Vec2 ControlSaturationBrightnessPicker::discCentre() const
{
    if (!_background)
        return _startPos;
    const Size size = _background->getBoundingBox().size;
    return Vec2(_startPos.x + size.width * 0.5f, _startPos.y + size.height * 0.5f);
}

float ControlSaturationBrightnessPicker::discRadius() const
{
    return _background ? _background->getBoundingBox().size.width * 0.5f : 0.0f;
}

void ControlSaturationBrightnessPicker::updateSliderPosition(Vec2 location)
{
    if (!_slider || _boxSize <= 0)
        return;
    const Vec2 centre = discCentre();
    const float limit = discRadius();
    const float dx = location.x - centre.x;
    const float dy = location.y - centre.y;
    const float distance = std::sqrt(dx * dx + dy * dy);
    // Pulls the location back to the rim along the line from the centre: an offset of (300, 400)
    // with a radius of 100 becomes (60, 80). The distance is above zero here, so the division
    // holds.
    if (distance > limit) {
        location.x = centre.x + dx / distance * limit;
        location.y = centre.y + dy / distance * limit;
    }
    _slider->setPosition(location);

    const float left = _startPos.x + _boxPos;
    const float bottom = _startPos.y + _boxPos;
    // The dragger is already placed, so it may stand outside the square while the values stop at
    // its edge. The right edge is one unit short: a box of 100 gives a lowest saturation of about
    // 0.01, while brightness reaches both 0 and 1.
    location.x = std::max(left, std::min(left + _boxSize - 1, location.x));
    location.y = std::max(bottom, std::min(bottom + _boxSize, location.y));
    _saturation = 1.0f - std::fabs((left - location.x) / static_cast<float>(_boxSize));
    _brightness = std::fabs((bottom - location.y) / static_cast<float>(_boxSize));
}

bool ControlSaturationBrightnessPicker::checkSliderPosition(Vec2 location)
{
    if (!_background)
        return false;
    const Vec2 centre = discCentre();
    const float dx = location.x - centre.x;
    const float dy = location.y - centre.y;
    if (std::sqrt(dx * dx + dy * dy) <= discRadius()) {
        updateSliderPosition(location);
        sendActionsForControlEvents(EventType::VALUE_CHANGED);
        return true;
    }
    return false;
}

void ControlSaturationBrightnessPicker::setEnabled(bool enabled)
{
    Control::setEnabled(enabled);
    if (_slider)
        _slider->setOpacity(enabled ? 255 : 128);
}

bool ControlSaturationBrightnessPicker::handleTouchBegan(Touch* touch, Event*)
{
    if (!isEnabled() || !isVisible())
        return false;
    return checkSliderPosition(getTouchLocation(touch));
}

// The result is dropped: a drag beyond the rim leaves dragger and values where they were and sends
// nothing until the finger is back inside.
void ControlSaturationBrightnessPicker::handleTouchMoved(Touch* touch, Event*)
{
    checkSliderPosition(getTouchLocation(touch));
}

} // namespace extension
} // namespace veved2d
