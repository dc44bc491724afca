#pragma once

#include "engine/base/WeakRef.h"
#include "engine/extensions/GUI/Control.h"
#include "engine/extensions/GUI/ControlUtils.h"
#include "engine/scene2d/sprites/Sprite.h"

namespace veved2d {
namespace extension {

// A dragger inside a disc; its place in a virtual square gives saturation
// (1 at the left) and brightness (1 at the top). The sprites belong to the
// target node.
class ControlSaturationBrightnessPicker : public Control {
public:
    // Null when a frame of the sheet is missing.
    static ControlSaturationBrightnessPicker* create(Node* target, Vec2 pos);

    ~ControlSaturationBrightnessPicker() override;

    virtual float getSaturation() const { return _saturation; }
    virtual float getBrightness() const { return _brightness; }
    virtual Sprite* getBackground() const { return _background; }
    virtual Sprite* getOverlay() const { return _overlay; }
    virtual Sprite* getShadow() const { return _shadow; }
    virtual Sprite* getSlider() const { return _slider; }
    virtual Vec2 getStartPos() const { return _startPos; }
    virtual bool initWithTargetAndPos(Node* target, Vec2 pos);
    // Tints the disc with the fully saturated colour of the hue.
    virtual void updateWithHSV(HsvColor hsv);
    virtual void updateDraggerWithHSV(HsvColor hsv);

    void setEnabled(bool enabled) override;
    bool handleTouchBegan(Touch* touch, Event* event) override;
    void handleTouchMoved(Touch* touch, Event* event) override;

    // Claims a location inside the disc, moves the dragger there and sends
    // VALUE_CHANGED.
    bool checkSliderPosition(Vec2 location);
    // The dragger at the location, kept on the disc; the values from the
    // location clamped into the square.
    void updateSliderPosition(Vec2 location);
    int getBoxPos() const { return _boxPos; }
    int getBoxSize() const { return _boxSize; }

protected:
    template <class>
    friend struct binder::Construct;
    friend class ControlColourPicker;
    ControlSaturationBrightnessPicker();

    Vec2 discCentre() const;
    float discRadius() const;

    float _saturation = 0.0f;
    float _brightness = 0.0f;
    // Children of the target node, not retained: null once it lets them go.
    WeakRef<Sprite> _background;
    WeakRef<Sprite> _overlay;
    WeakRef<Sprite> _shadow;
    WeakRef<Sprite> _slider;
    Vec2 _startPos;
    int _boxPos = 0;
    int _boxSize = 0;
};

} // namespace extension
} // namespace veved2d
