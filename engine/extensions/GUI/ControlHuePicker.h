#pragma once

#include "engine/base/Retained.h"
#include "engine/extensions/GUI/Control.h"

namespace veved2d {

class Sprite;

namespace extension {

// A dragger running around a ring; its angle is the hue in degrees. The
// sprites go into a target node, not into the picker.
class ControlHuePicker : public Control {
public:
    // Null when a frame of the sheet is missing.
    static ControlHuePicker* create(Node* target, Vec2 pos);

    ~ControlHuePicker() override;

    virtual bool initWithTargetAndPos(Node* target, Vec2 pos);
    virtual float getHue() const { return _hue; }
    virtual void setHue(float hueValue);
    virtual float getHuePercentage() const { return _huePercentage; }
    // Moves the slider; sends nothing.
    virtual void setHuePercentage(float hueValueInPercent);
    virtual Sprite* getBackground() const { return _background.get(); }
    virtual void setBackground(Sprite* sprite);
    virtual Sprite* getSlider() const { return _slider.get(); }
    virtual void setSlider(Sprite* sprite);
    virtual Vec2 getStartPos() const { return _startPos; }

    void setEnabled(bool enabled) override;
    bool handleTouchBegan(Touch* touch, Event* event) override;
    void handleTouchMoved(Touch* touch, Event* event) override;

    // Claims a location on the ring (between 59 and 80 from (-10, 0),
    // both excluded) and moves the slider there.
    bool checkSliderPosition(Vec2 location);
    // The hue of the location's angle around the ring's centre; sends
    // VALUE_CHANGED.
    void updateSliderPosition(Vec2 location);

protected:
    template <class>
    friend struct binder::Construct;
    friend class ControlColourPicker;
    ControlHuePicker();

    Vec2 ringCentre() const;

    float _hue = 0.0f;
    float _huePercentage = 0.0f;
    Retained<Sprite> _background;
    Retained<Sprite> _slider;
    Vec2 _startPos;
};

} // namespace extension
} // namespace veved2d
