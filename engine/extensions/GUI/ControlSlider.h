#pragma once

#include "engine/base/Retained.h"
#include "engine/extensions/GUI/Control.h"

#include <string>

namespace veved2d {

class Sprite;

namespace extension {

// A horizontal slider: a track, a progress bar cut at the thumb and a thumb
// that turns into its selected form while dragged.
class ControlSlider : public Control {
public:
    // Null when a sprite or file is missing.
    static ControlSlider* create(const char* bgFile, const char* progressFile, const char* thumbFile);
    static ControlSlider* create(const char* bgFile, const char* progressFile, const char* thumbFile,
                                 const char* selectedThumbSpriteFile);
    static ControlSlider* create(Sprite* backgroundSprite, Sprite* progressSprite, Sprite* thumbSprite);
    static ControlSlider* create(Sprite* backgroundSprite, Sprite* progressSprite, Sprite* thumbSprite,
                                 Sprite* selectedThumbSprite);

    ~ControlSlider() override;

    virtual bool initWithSprites(Sprite* backgroundSprite, Sprite* progressSprite, Sprite* thumbSprite,
                                 Sprite* selectedThumbSprite);
    // The selected thumb is a grey copy of the thumb.
    virtual bool initWithSprites(Sprite* backgroundSprite, Sprite* progressSprite, Sprite* thumbSprite);
    virtual void setMaximumValue(float val);
    // Clamped to the range; VALUE_CHANGED every time.
    virtual void setValue(float val);
    virtual void setMinimumValue(float val);
    virtual float getValue() const { return _value; }
    virtual float getMinimumValue() const { return _minimumValue; }
    virtual float getMaximumValue() const { return _maximumValue; }
    virtual float getMinimumAllowedValue() const { return _minimumAllowedValue; }
    virtual void setMinimumAllowedValue(float val) { _minimumAllowedValue = val; }
    virtual float getMaximumAllowedValue() const { return _maximumAllowedValue; }
    virtual void setMaximumAllowedValue(float val) { _maximumAllowedValue = val; }
    virtual Sprite* getThumbSprite() const { return _thumbSprite.get(); }
    virtual void setThumbSprite(Sprite* sprite);
    virtual Sprite* getSelectedThumbSprite() const { return _selectedThumbSprite.get(); }
    virtual void setSelectedThumbSprite(Sprite* sprite);
    virtual Sprite* getProgressSprite() const { return _progressSprite.get(); }
    virtual void setProgressSprite(Sprite* sprite);
    virtual Sprite* getBackgroundSprite() const { return _backgroundSprite.get(); }
    virtual void setBackgroundSprite(Sprite* sprite);

    void setEnabled(bool enabled) override;
    void needsLayout() override;
    // The bounding box widened by the thumb's width.
    bool isTouchInside(Touch* touch) override;
    bool handleTouchBegan(Touch* touch, Event* event) override;
    void handleTouchMoved(Touch* touch, Event* event) override;
    void handleTouchEnded(Touch* touch, Event* event) override;
    // Deselects without a final value.
    void handleTouchCancelled(Touch* touch, Event* event) override;

    // In node space, x clamped to the track.
    Vec2 locationFromTouch(Touch* touch);
    float valueForLocation(const Vec2& location) const;
    void sliderBegan(const Vec2& location);
    void sliderMoved(const Vec2& location);
    void sliderEnded(const Vec2& location);

protected:
    template <class>
    friend struct binder::Construct;
    ControlSlider();

    void showThumb(bool normal);

    float _value = 0.0f;
    float _minimumValue = 0.0f;
    float _maximumValue = 0.0f;
    float _minimumAllowedValue = 0.0f;
    float _maximumAllowedValue = 0.0f;
    Retained<Sprite> _thumbSprite;
    Retained<Sprite> _selectedThumbSprite;
    Retained<Sprite> _progressSprite;
    Retained<Sprite> _backgroundSprite;
};

} // namespace extension
} // namespace veved2d
