/*
 * Draws and drives a two-position sliding switch. The face derives the place of its sprites and
 * labels from one number, the slider position, and clips them with a stencil made from the mask.
 * The control turns touches into that number: a touch start records where the slider was grabbed,
 * moves shift it, and the end or cancel of the touch picks a state and starts a tween. The tween
 * feeds its values back through updateTweenAction, so drags, tweens and direct sets share the same
 * clamp and layout.
 */
#include "engine/extensions/GUI/ControlSwitch.h"

#include "engine/base/events/Touch.h"
#include "engine/extensions/GUI/ControlShared.h"
#include "engine/renderer/textures/Texture2D.h"
#include "engine/scene2d/drawing/ClippingNode.h"
#include "engine/scene2d/text/Label.h"

namespace veved2d {
namespace extension {

namespace {
constexpr float kSettleSeconds = 0.2f;
// The tween hands this key back with its values; the slider position is the one thing tweened
// here, so updateTweenAction does not look at it.
const char* const kTweenKey = "sliderXPosition";
} // namespace

ControlSwitchSprite::ControlSwitchSprite() = default;

ControlSwitchSprite::~ControlSwitchSprite()
{
    _onSprite.reset();
    _offSprite.reset();
    _thumbSprite.reset();
    _onLabel.reset();
    _offLabel.reset();
    _maskTexture.reset();
    _clipperStencil.reset();
}

ControlSwitchSprite* ControlSwitchSprite::create(Sprite* maskSprite, Sprite* onSprite, Sprite* offSprite,
                                                 Sprite* thumbSprite, Label* onLabel, Label* offLabel)
{
    // A failed init leaves the object outside the autorelease pool, so it is deleted directly. On
    // success the pool holds the first reference, and a caller that keeps the face must retain it
    // or add it to a parent.
    auto* sprite = new ControlSwitchSprite();
    if (!sprite->initWithMaskSprite(maskSprite, onSprite, offSprite, thumbSprite, onLabel, offLabel)) {
        delete sprite;
        return nullptr;
    }
    sprite->autorelease();
    return sprite;
}

bool ControlSwitchSprite::initWithMaskSprite(Sprite* maskSprite, Sprite* onSprite, Sprite* offSprite,
                                             Sprite* thumbSprite, Label* onLabel, Label* offLabel)
{
    // Checked before the sizes are read below. The labels are optional and so are not tested.
    if (!maskSprite || !maskSprite->getTexture() || !onSprite || !offSprite || !thumbSprite)
        return false;
    // The face is itself a sprite of the mask texture, and the clipped parts are added as its
    // descendants.
    if (!initWithTexture(maskSprite->getTexture()))
        return false;
    _onPosition = 0.0f;
    // The slider runs from this negative offset up to 0. With an on sprite 80 wide and a thumb 40
    // wide it is -80 + 20 = -60, which puts the thumb's centre at 80 - 60 = 20, half a thumb from
    // the left edge.
    _offPosition = -onSprite->getContentSize().width + thumbSprite->getContentSize().width / 2;
    _sliderXPosition = _onPosition;
    setOnSprite(onSprite);
    setOffSprite(offSprite);
    setThumbSprite(thumbSprite);
    setOnLabel(onLabel);
    setOffLabel(offLabel);

    // The stencil is a new sprite sharing the mask's texture; the mask sprite passed in is not
    // added to the tree.
    Sprite* stencil = Sprite::createWithTexture(maskSprite->getTexture());
    ClippingNode* clipper = stencil ? ClippingNode::create() : nullptr;
    if (!clipper)
        return false;
    _clipperStencil = stencil;
    // With this threshold the stencil's alpha decides what shows, so the parts follow the outline
    // of the mask and not its full rectangle.
    clipper->setAlphaThreshold(0.1f);
    clipper->setStencil(stencil);
    clipper->addChild(onSprite);
    clipper->addChild(offSprite);
    if (onLabel)
        clipper->addChild(onLabel);
    if (offLabel)
        clipper->addChild(offLabel);
    // Added last so that, at equal z order, the thumb is drawn over both sides and their labels.
    clipper->addChild(thumbSprite);
    addChild(clipper);

    // needsLayout returns early while the mask texture is unset, so this has to come before the
    // first layout.
    setMaskTexture(maskSprite->getTexture());
    setContentSize(_maskTexture->getContentSize());
    needsLayout();
    return true;
}

void ControlSwitchSprite::setMaskTexture(Texture2D* texture) { _maskTexture = texture; }
void ControlSwitchSprite::setOnSprite(Sprite* sprite) { _onSprite = sprite; }
void ControlSwitchSprite::setOffSprite(Sprite* sprite) { _offSprite = sprite; }
void ControlSwitchSprite::setThumbSprite(Sprite* sprite) { _thumbSprite = sprite; }
void ControlSwitchSprite::setOnLabel(Label* label) { _onLabel = label; }
void ControlSwitchSprite::setOffLabel(Label* label) { _offLabel = label; }

void ControlSwitchSprite::updateTweenAction(float value, const std::string&) { setSliderXPosition(value); }

void ControlSwitchSprite::setSliderXPosition(float sliderXPosition)
{
    // Relies on the off position not exceeding the on position. With a range of -60 to 0, a drag
    // to 15 is held at 0 and one to -75 at -60.
    if (sliderXPosition <= _offPosition)
        sliderXPosition = _offPosition;
    else if (sliderXPosition >= _onPosition)
        sliderXPosition = _onPosition;
    _sliderXPosition = sliderXPosition;
    needsLayout();
}

float ControlSwitchSprite::onSideWidth() const { return _onSprite ? _onSprite->getContentSize().width : 0.0f; }
float ControlSwitchSprite::offSideWidth() const { return _offSprite ? _offSprite->getContentSize().width : 0.0f; }

void ControlSwitchSprite::needsLayout()
{
    // One missing piece skips the whole layout; the stencil and the labels are tested separately
    // because they may be absent.
    if (!_onSprite || !_offSprite || !_thumbSprite || !_maskTexture)
        return;
    const float s = _sliderXPosition;
    const Size onSize = _onSprite->getContentSize();
    const Size offSize = _offSprite->getContentSize();
    const Size maskSize = _maskTexture->getContentSize();
    const float thumbWidth = _thumbSprite->getContentSize().width;
    // The two sides lie end to end and the thumb sits on their seam. With both sides 80 wide and s
    // = -60, the on centre is at -20, the off centre at 60 and the thumb at 20.
    _onSprite->setPosition(Vec2(onSize.width / 2 + s, onSize.height / 2));
    _offSprite->setPosition(Vec2(onSize.width + offSize.width / 2 + s, offSize.height / 2));
    _thumbSprite->setPosition(Vec2(onSize.width + s, maskSize.height / 2));
    if (_clipperStencil)
        _clipperStencil->setPosition(Vec2(maskSize.width / 2, maskSize.height / 2));
    if (_onLabel) {
        _onLabel->setAnchorPoint(Vec2(0.5f, 0.5f));
        // Reads back the position just given to the on sprite, so it must follow that step. The
        // label is moved a sixth of the thumb's width away from the seam, as the off label is on
        // its own side.
        _onLabel->setPosition(Vec2(_onSprite->getPositionX() - thumbWidth / 6, onSize.height / 2));
    }
    if (_offLabel) {
        _offLabel->setAnchorPoint(Vec2(0.5f, 0.5f));
        _offLabel->setPosition(Vec2(_offSprite->getPositionX() + thumbWidth / 6, offSize.height / 2));
    }
    setFlippedY(true);
}

ControlSwitch::ControlSwitch() = default;

ControlSwitch::~ControlSwitch() { _switchSprite.reset(); }

ControlSwitch* ControlSwitch::create(Sprite* maskSprite, Sprite* onSprite, Sprite* offSprite, Sprite* thumbSprite)
{
    return create(maskSprite, onSprite, offSprite, thumbSprite, nullptr, nullptr);
}

ControlSwitch* ControlSwitch::create(Sprite* maskSprite, Sprite* onSprite, Sprite* offSprite, Sprite* thumbSprite,
                                     Label* onLabel, Label* offLabel)
{
    auto* control = new ControlSwitch();
    if (!control->initWithMaskSprite(maskSprite, onSprite, offSprite, thumbSprite, onLabel, offLabel)) {
        delete control;
        return nullptr;
    }
    control->autorelease();
    return control;
}

bool ControlSwitch::initWithMaskSprite(Sprite* maskSprite, Sprite* onSprite, Sprite* offSprite, Sprite* thumbSprite)
{
    return initWithMaskSprite(maskSprite, onSprite, offSprite, thumbSprite, nullptr, nullptr);
}

bool ControlSwitch::initWithMaskSprite(Sprite* maskSprite, Sprite* onSprite, Sprite* offSprite, Sprite* thumbSprite,
                                       Label* onLabel, Label* offLabel)
{
    if (!Control::init())
        return false;
    ControlSwitchSprite* face =
        ControlSwitchSprite::create(maskSprite, onSprite, offSprite, thumbSprite, onLabel, offLabel);
    if (!face)
        return false;
    // Set directly instead of through setOn, so building the control sends no VALUE_CHANGED. It
    // agrees with the face, whose slider starts at the on position.
    _on = true;
    _switchSprite = face;
    const Size& faceSize = face->getContentSize();
    // Centring the face puts its left edge at x = 0 of the control, which lets settle compare a
    // touch in control space with half the face's width.
    face->setPosition(Vec2(faceSize.width / 2, faceSize.height / 2));
    addChild(face);
    setIgnoreAnchorPointForPosition(false);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setContentSize(faceSize);
    return true;
}

void ControlSwitch::setOn(bool isOn) { setOn(isOn, false); }

void ControlSwitch::setOn(bool isOn, bool animated)
{
    _on = isOn;
    if (_switchSprite) {
        const float target = _on ? _switchSprite->getOnPosition() : _switchSprite->getOffPosition();
        if (animated) {
            // Starts from the present slider position, so a thumb released halfway goes on from
            // there.
            _switchSprite->runAction(
                ActionTween::create(kSettleSeconds, kTweenKey, _switchSprite->getSliderXPosition(), target));
        } else {
            _switchSprite->setSliderXPosition(target);
        }
    }
    // Sent as soon as the state is stored, so with animation the listeners run while the face is
    // still sliding, and isOn already gives the new state.
    sendActionsForControlEvents(EventType::VALUE_CHANGED);
}

void ControlSwitch::setEnabled(bool enabled)
{
    // Dims the face to about half opacity. New touches are refused by the isEnabled test in
    // handleTouchBegan.
    _enabled = enabled;
    if (_switchSprite)
        _switchSprite->setOpacity(enabled ? 255 : 128);
}

Vec2 ControlSwitch::locationFromTouch(Touch* touch) { return convertToNodeSpace(touch->getLocation()); }

bool ControlSwitch::handleTouchBegan(Touch* touch, Event*)
{
    if (!_switchSprite || !isTouchInside(touch) || !isEnabled() || !isVisible())
        return false;
    _moved = false;
    const Vec2 location = locationFromTouch(touch);
    // Keeps the distance between finger and slider so the thumb does not jump when grabbed. A
    // touch at 50 with the slider at -60 stores 110, and a move to 70 then gives 70 - 110 = -40.
    _initialTouchXPosition = location.x - _switchSprite->getSliderXPosition();
    if (Sprite* thumb = _switchSprite->getThumbSprite())
        thumb->setColor(kControlGrey);
    _switchSprite->needsLayout();
    return true;
}

void ControlSwitch::handleTouchMoved(Touch* touch, Event*)
{
    if (!_switchSprite)
        return;
    // Set by a move of whatever length, which makes settle decide by position instead of toggling.
    _moved = true;
    _switchSprite->setSliderXPosition(locationFromTouch(touch).x - _initialTouchXPosition);
}

void ControlSwitch::settle(Touch* touch)
{
    if (!_switchSprite)
        return;
    if (Sprite* thumb = _switchSprite->getThumbSprite())
        thumb->setColor(kControlWhite);
    // After a drag the finger's side decides: on a face 100 wide, x = 49 gives off and x = 50
    // gives on. Without a move the touch counts as a tap and flips the state.
    if (_moved)
        setOn(!(locationFromTouch(touch).x < _switchSprite->getContentSize().width / 2), true);
    else
        setOn(!_on, true);
}

void ControlSwitch::handleTouchEnded(Touch* touch, Event*) { settle(touch); }
void ControlSwitch::handleTouchCancelled(Touch* touch, Event*) { settle(touch); }

} // namespace extension
} // namespace veved2d
