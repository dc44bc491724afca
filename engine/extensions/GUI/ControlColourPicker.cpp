/*
 * Joins a hue ring and a saturation/brightness disc into one colour picker, with _hsv as the value
 * they share. A drag on either one arrives here as VALUE_CHANGED; the handler copies the new
 * components into _hsv, recolours the node and sends the picker's own VALUE_CHANGED. A colour set
 * from code runs the other way, from RGB to _hsv to both draggers. The sub-pickers are children of
 * this node, but they are given the shared batch node as the target for their sprites.
 */
#include "engine/extensions/GUI/ControlColourPicker.h"

#include "engine/base/Log.h"
#include "engine/extensions/GUI/ControlHuePicker.h"
#include "engine/extensions/GUI/ControlSaturationBrightnessPicker.h"
#include "engine/extensions/GUI/ControlShared.h"
#include "engine/scene2d/sprites/Sprite.h"
#include "engine/scene2d/sprites/SpriteBatchNode.h"
#include "engine/scene2d/sprites/SpriteFrameCache.h"

#include <cmath>

namespace veved2d {
namespace extension {

const char* const ControlColourPicker::kSheetFile = "extensions/CCControlColourPickerSpriteSheet.plist";

namespace {
// Must be the image that the frames in kSheetFile are cut from, because a batch node draws all its
// sprites from one texture.
const char* const kSheetTexture = "extensions/CCControlColourPickerSpriteSheet.png";

// Greys and black carry no hue; their ring position is hue 0.
HsvColor withRingHue(HsvColor hsv)
{
    // Catches NaN and infinity as well as negatives. Negatives are not wrapped: -30 becomes 0, not
    // 330.
    if (!std::isfinite(hsv.h) || hsv.h < 0)
        hsv.h = 0;
    return hsv;
}
} // namespace

ControlColourPicker::ControlColourPicker() = default;

ControlColourPicker::~ControlColourPicker()
{
    _background.reset();
    _huePicker.reset();
    _colourPicker.reset();
}

ControlColourPicker* ControlColourPicker::create()
{
    auto* picker = new ControlColourPicker();
    if (!picker->init()) {
        delete picker;
        return nullptr;
    }
    picker->autorelease();
    return picker;
}

bool ControlColourPicker::init()
{
    if (!Control::init())
        return false;
    // Has to come before the sprites below, which are looked up by frame name.
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kSheetFile);
    SpriteBatchNode* sheet = SpriteBatchNode::create(kSheetTexture, 29);
    if (!sheet) {
        log("ControlColourPicker: no sheet %s", kSheetTexture);
        return false;
    }
    addChild(sheet);
    _hsv = HsvColor{0.0, 0.0, 0.0};
    Sprite* background =
        ControlUtils::addSpriteToTarget("menuColourPanelBackground.png", sheet, Vec2::ZERO, Vec2(0.5f, 0.5f));
    if (!background)
        return false;
    setBackground(background);
    const Size backgroundSize = background->getContentSize();
    // The background is anchored at its centre, so half its size is taken off to reach the lower
    // left corner. A 200 by 100 background at (0, 0) gives (-100, -50), which puts the ring at
    // (-92, -42) and the disc at (-72, -22).
    const Vec2 zero = background->getPosition() - Vec2(backgroundSize.width / 2, backgroundSize.height / 2);

    auto* hue = new ControlHuePicker();
    auto* disc = new ControlSaturationBrightnessPicker();
    const bool ready = hue->initWithTargetAndPos(sheet, zero + Vec2(8, 8))
                       && disc->initWithTargetAndPos(sheet, zero + Vec2(28, 28));
    // Owned from here: one reference each.
    _huePicker.adopt(hue);
    _colourPicker.adopt(disc);
    // Checked only after both are adopted, so that on failure the members release them, including
    // a disc whose init was skipped because the ring's had failed.
    if (!ready)
        return false;

    _huePicker->addTargetForEvents(this, static_cast<Handler>(&ControlColourPicker::hueSliderValueChanged),
                                   EventType::VALUE_CHANGED);
    _colourPicker->addTargetForEvents(this, static_cast<Handler>(&ControlColourPicker::colourSliderValueChanged),
                                      EventType::VALUE_CHANGED);
    updateHueAndControlPicker();
    addChild(_huePicker.get());
    addChild(_colourPicker.get());
    setContentSize(backgroundSize);
    return true;
}

void ControlColourPicker::setcolourPicker(ControlSaturationBrightnessPicker* picker)
{
    // Only swaps the reference. The new picker is neither added as a child nor subscribed to here,
    // so its drags reach colourSliderValueChanged() only if the caller arranges that.
    _colourPicker = picker;
}
void ControlColourPicker::setHuePicker(ControlHuePicker* picker) { _huePicker = picker; }
void ControlColourPicker::setBackground(Sprite* sprite) { _background = sprite; }

void ControlColourPicker::setColor(const Color3B& colour)
{
    Control::setColor(colour);
    // Bytes are scaled to 0..1 first: 255 becomes 1.0 and 51 becomes 0.2.
    _hsv = ControlUtils::rgbToHsv(RgbaColor{colour.r / 255.0, colour.g / 255.0, colour.b / 255.0, 1.0});
    updateHueAndControlPicker();
}

void ControlColourPicker::setEnabled(bool enabled)
{
    Control::setEnabled(enabled);
    // Either sub-picker can be null, before init() has made it or after a setter was given null.
    if (_huePicker)
        _huePicker->setEnabled(enabled);
    if (_colourPicker)
        _colourPicker->setEnabled(enabled);
}

bool ControlColourPicker::handleTouchBegan(Touch*, Event*)
{
    return false;
}

// Calls the base setColor() on purpose: the override would rebuild _hsv from rounded bytes and
// move the draggers in mid-drag. With brightness 0 the colour is black, and its hue and saturation
// could not be recovered from RGB.
void ControlColourPicker::setNodeColour() { Control::setColor(colourBytes(ControlUtils::hsvToRgb(_hsv))); }

void ControlColourPicker::hueSliderValueChanged(Ref* sender, EventType)
{
    // The relay runs in the sub-picker's dispatch: a handler may remove this picker.
    KeepAlive keep(this);
    auto* picker = dynamic_cast<ControlHuePicker*>(sender);
    if (!picker)
        return;
    _hsv.h = picker->getHue();
    setNodeColour();
    // Sent after _hsv and the node colour are updated, so handlers read the new colour. The line
    // after it still uses members, which is why the picker is kept alive.
    sendActionsForControlEvents(EventType::VALUE_CHANGED);
    updateControlPicker();
}

void ControlColourPicker::colourSliderValueChanged(Ref* sender, EventType)
{
    // The relay runs in the sub-picker's dispatch: a handler may remove this picker.
    KeepAlive keep(this);
    auto* picker = dynamic_cast<ControlSaturationBrightnessPicker*>(sender);
    if (!picker)
        return;
    // The disc supplies only these two components. The hue stays as it was, so the ring needs no
    // refresh here.
    _hsv.s = picker->getSaturation();
    _hsv.v = picker->getBrightness();
    setNodeColour();
    sendActionsForControlEvents(EventType::VALUE_CHANGED);
}

void ControlColourPicker::updateControlPicker()
{
    // Works on a copy, so _hsv itself keeps the hue it was given, even one that is not finite.
    const HsvColor ring = withRingHue(_hsv);
    if (_huePicker)
        _huePicker->setHue(static_cast<float>(ring.h));
    if (_colourPicker)
        _colourPicker->updateWithHSV(ring);
}

// For colours that come from code, where the disc's dragger has to move as well; a hue drag needs
// only updateControlPicker().
void ControlColourPicker::updateHueAndControlPicker()
{
    updateControlPicker();
    if (_colourPicker)
        _colourPicker->updateDraggerWithHSV(_hsv);
}

} // namespace extension
} // namespace veved2d
