/*
 * Keeps a value within a range and shows it by the place of a thumb and the length of a progress
 * bar. A touch becomes a location on the track, then a value, and setValue clamps it, lays the
 * sprites out again and sends the event. The sprites follow the value, except at the end of a
 * drag, when the value is read back from the thumb. Both forms of initWithSprites end in the one
 * with four sprites, which must succeed before the slider is used.
 */
#include "engine/extensions/GUI/ControlSlider.h"

#include "engine/base/events/Touch.h"
#include "engine/extensions/GUI/ControlUtils.h"
#include "engine/extensions/GUI/ControlShared.h"
#include "engine/scene2d/sprites/Sprite.h"

#include <algorithm>

namespace veved2d {
namespace extension {

ControlSlider::ControlSlider() = default;

ControlSlider::~ControlSlider()
{
    _thumbSprite.reset();
    _selectedThumbSprite.reset();
    _progressSprite.reset();
    _backgroundSprite.reset();
}

ControlSlider* ControlSlider::create(const char* bgFile, const char* progressFile, const char* thumbFile)
{
    // Null names are turned away before any sprite is made; a null sprite is caught later by
    // initWithSprites.
    if (!bgFile || !progressFile || !thumbFile)
        return nullptr;
    return create(Sprite::create(bgFile), Sprite::create(progressFile), Sprite::create(thumbFile));
}

ControlSlider* ControlSlider::create(const char* bgFile, const char* progressFile, const char* thumbFile,
                                     const char* selectedThumbSpriteFile)
{
    if (!bgFile || !progressFile || !thumbFile || !selectedThumbSpriteFile)
        return nullptr;
    return create(Sprite::create(bgFile), Sprite::create(progressFile), Sprite::create(thumbFile),
                  Sprite::create(selectedThumbSpriteFile));
}

ControlSlider* ControlSlider::create(Sprite* backgroundSprite, Sprite* progressSprite, Sprite* thumbSprite)
{
    auto* slider = new ControlSlider();
    if (!slider->initWithSprites(backgroundSprite, progressSprite, thumbSprite)) {
        delete slider;
        return nullptr;
    }
    // The caller gets an autoreleased slider and must retain it or add it to a parent to keep it.
    slider->autorelease();
    return slider;
}

ControlSlider* ControlSlider::create(Sprite* backgroundSprite, Sprite* progressSprite, Sprite* thumbSprite,
                                     Sprite* selectedThumbSprite)
{
    auto* slider = new ControlSlider();
    if (!slider->initWithSprites(backgroundSprite, progressSprite, thumbSprite, selectedThumbSprite)) {
        delete slider;
        return nullptr;
    }
    slider->autorelease();
    return slider;
}

bool ControlSlider::initWithSprites(Sprite* backgroundSprite, Sprite* progressSprite, Sprite* thumbSprite)
{
    // Tested here as well as in the other overload, because the thumb's texture is read on the way
    // there.
    if (!thumbSprite)
        return false;
    Sprite* selected = Sprite::createWithTexture(thumbSprite->getTexture(), thumbSprite->getTextureRect());
    if (!selected)
        return false;
    selected->setColor(kControlGrey);
    return initWithSprites(backgroundSprite, progressSprite, thumbSprite, selected);
}

bool ControlSlider::initWithSprites(Sprite* backgroundSprite, Sprite* progressSprite, Sprite* thumbSprite,
                                    Sprite* selectedThumbSprite)
{
    if (!backgroundSprite || !progressSprite || !thumbSprite || !selectedThumbSprite)
        return false;
    if (!Control::init())
        return false;
    setIgnoreAnchorPointForPosition(false);
    setBackgroundSprite(backgroundSprite);
    setProgressSprite(progressSprite);
    setThumbSprite(thumbSprite);
    setSelectedThumbSprite(selectedThumbSprite);

    // Measured before the sprites are placed, so the positions they come with count. A 200 by 20
    // track and a 40 by 40 thumb, both centred on the same point, give a content size of 200 by
    // 40.
    const Rect maxRect = ControlUtils::rectUnion(backgroundSprite->getBoundingBox(), thumbSprite->getBoundingBox());
    setContentSize(Size(maxRect.size.width, maxRect.size.height));
    const Size& size = getContentSize();

    _backgroundSprite->setAnchorPoint(Vec2(0.5f, 0.5f));
    _backgroundSprite->setPosition(Vec2(size.width / 2, size.height / 2));
    addChild(_backgroundSprite.get());
    // Anchored at its left edge, so the bar keeps its start when needsLayout changes its width.
    _progressSprite->setAnchorPoint(Vec2(0.0f, 0.5f));
    _progressSprite->setPosition(Vec2(0.0f, size.height / 2));
    addChild(_progressSprite.get());
    _thumbSprite->setPosition(Vec2(0.0f, size.height / 2));
    addChild(_thumbSprite.get());
    _selectedThumbSprite->setPosition(Vec2(0.0f, size.height / 2));
    _selectedThumbSprite->setVisible(false);
    addChild(_selectedThumbSprite.get());

    // The range is written straight to the fields, since the setters would each run setValue. It
    // must be in place before the call below, which clamps to it, puts the thumbs at the start and
    // cuts the bar to nothing.
    _minimumValue = 0.0f;
    _maximumValue = 1.0f;
    _minimumAllowedValue = 0.0f;
    _maximumAllowedValue = 1.0f;
    setValue(0.0f);
    return true;
}

// These four setters just swap the held sprite. Adding it as a child and placing it is done in
// initWithSprites.
void ControlSlider::setThumbSprite(Sprite* sprite) { _thumbSprite = sprite; }
void ControlSlider::setSelectedThumbSprite(Sprite* sprite) { _selectedThumbSprite = sprite; }
void ControlSlider::setProgressSprite(Sprite* sprite) { _progressSprite = sprite; }
void ControlSlider::setBackgroundSprite(Sprite* sprite) { _backgroundSprite = sprite; }

void ControlSlider::setEnabled(bool enabled)
{
    Control::setEnabled(enabled);
    if (_thumbSprite)
        _thumbSprite->setOpacity(enabled ? 255 : 128);
}

// Clamps to the minimum and maximum, not to the allowed bounds, which limit values that come from
// a location. Layout comes before the event, so a handler finds the thumb at its new place.
void ControlSlider::setValue(float value)
{
    value = std::max(_minimumValue, std::min(_maximumValue, value));
    _value = value;
    needsLayout();
    sendActionsForControlEvents(EventType::VALUE_CHANGED);
}

// Keeps the range from being empty by pushing the maximum up: with 0 to 1, a minimum of 5 gives 5
// to 6 and moves the value to 5. The allowed minimum is overwritten, so a narrower one has to be
// set afterwards.
void ControlSlider::setMinimumValue(float minimumValue)
{
    _minimumValue = minimumValue;
    _minimumAllowedValue = minimumValue;
    if (_minimumValue >= _maximumValue)
        _maximumValue = _minimumValue + 1.0f;
    setValue(_value);
}

void ControlSlider::setMaximumValue(float maximumValue)
{
    _maximumValue = maximumValue;
    _maximumAllowedValue = maximumValue;
    if (_maximumValue <= _minimumValue)
        _minimumValue = _maximumValue - 1.0f;
    // Needed even when the value still fits, because the same value lies elsewhere on the track
    // once the range changes.
    setValue(_value);
}

bool ControlSlider::isTouchInside(Touch* touch)
{
    if (!_parent || !touch)
        return false;
    // The bounding box is in the parent's space, so the touch is converted to that and not to the
    // slider's own.
    const Vec2 location = _parent->convertToNodeSpace(touch->getLocation());
    Rect box = getBoundingBox();
    if (_thumbSprite) {
        // The thumb's centre runs to both ends of the track, so half of it hangs over. A box from
        // 0 to 200 with a thumb of 40 accepts -20 to 220.
        const float thumbWidth = _thumbSprite->getContentSize().width;
        box.size.width += thumbWidth;
        box.origin.x -= thumbWidth / 2;
    }
    return box.containsPoint(location);
}

Vec2 ControlSlider::locationFromTouch(Touch* touch)
{
    Vec2 location = convertToNodeSpace(touch->getLocation());
    const float width = _backgroundSprite ? _backgroundSprite->getContentSize().width : 0.0f;
    location.x = std::max(0.0f, std::min(width, location.x));
    return location;
}

// Maps x in proportion to the track, then clamps to the allowed bounds. With a range of 0 to 10
// and a width of 200, x = 50 gives 2.5, or 4 if the allowed minimum is 4.
float ControlSlider::valueForLocation(const Vec2& location) const
{
    const float width = _backgroundSprite ? _backgroundSprite->getContentSize().width : 0.0f;
    // A track without width maps everything to its start.
    const float percent = width > 0.0f ? location.x / width : 0.0f;
    return std::max(_minimumAllowedValue,
                    std::min(_maximumAllowedValue, _minimumValue + percent * (_maximumValue - _minimumValue)));
}

void ControlSlider::showThumb(bool normal)
{
    if (_thumbSprite)
        _thumbSprite->setVisible(normal);
    if (_selectedThumbSprite)
        _selectedThumbSprite->setVisible(!normal);
}

// The value jumps to the touched place at once; the thumb need not be hit.
void ControlSlider::sliderBegan(const Vec2& location)
{
    setSelected(true);
    showThumb(false);
    setValue(valueForLocation(location));
}

void ControlSlider::sliderMoved(const Vec2& location) { setValue(valueForLocation(location)); }

void ControlSlider::sliderEnded(const Vec2&)
{
    // The location passed in is ignored. The thumb stands where the last setValue put it, so this
    // settles on that value and sends VALUE_CHANGED once more. Without a drag under way the value
    // is left alone.
    if (isSelected() && _thumbSprite)
        setValue(valueForLocation(_thumbSprite->getPosition()));
    showThumb(true);
    setSelected(false);
}

bool ControlSlider::handleTouchBegan(Touch* touch, Event*)
{
    // isTouchInside comes first because it also rejects a null touch, which locationFromTouch
    // would dereference.
    if (!isTouchInside(touch) || !isEnabled() || !isVisible())
        return false;
    sliderBegan(locationFromTouch(touch));
    return true;
}

void ControlSlider::handleTouchMoved(Touch* touch, Event*) { sliderMoved(locationFromTouch(touch)); }

void ControlSlider::handleTouchEnded(Touch*, Event*) { sliderEnded(Vec2::ZERO); }

void ControlSlider::handleTouchCancelled(Touch*, Event*)
{
    showThumb(true);
    setSelected(false);
}

void ControlSlider::needsLayout()
{
    if (!_thumbSprite || !_selectedThumbSprite || !_backgroundSprite || !_progressSprite)
        return;
    const float range = _maximumValue - _minimumValue;
    // Inverse of valueForLocation: 2.5 in a range of 0 to 10 on a track of 200 gives x = 50. An
    // empty range counts as the start instead of dividing by zero.
    const float percent = range != 0.0f ? (_value - _minimumValue) / range : 0.0f;
    const float x = percent * _backgroundSprite->getContentSize().width;
    _thumbSprite->setPosition(Vec2(x, _thumbSprite->getPositionY()));
    // The hidden thumb moves along too, so showThumb can swap the two without a jump.
    _selectedThumbSprite->setPosition(Vec2(x, _selectedThumbSprite->getPositionY()));

    Rect textureRect = _progressSprite->getTextureRect();
    // Cuts the texture at x instead of squeezing it; the origin and height stay, so the next
    // layout can lengthen the bar again.
    textureRect = Rect(textureRect.origin.x, textureRect.origin.y, x, textureRect.size.height);
    _progressSprite->setTextureRect(textureRect, _progressSprite->isTextureRectRotated(), textureRect.size);
}

} // namespace extension
} // namespace veved2d
