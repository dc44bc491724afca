#pragma once

#include "engine/base/Retained.h"
#include "engine/extensions/GUI/Control.h"

namespace veved2d {

class ProgressTimer;
class Sprite;

namespace extension {

// A knob turned by circling a finger around a radial progress timer; one
// full turn clockwise runs through the whole range.
class ControlPotentiometer : public Control {
public:
    // Null when a file is missing.
    static ControlPotentiometer* create(const char* backgroundFile, const char* progressFile, const char* thumbFile);

    ~ControlPotentiometer() override;

    virtual bool initWithTrackSprite_ProgressTimer_ThumbSprite(Sprite* trackSprite, ProgressTimer* progressTimer,
                                                                Sprite* thumbSprite);

    // Clamped to the range; VALUE_CHANGED every time.
    void setValue(float value);
    float getValue() const { return _value; }
    // Moves the value to the maximum.
    void setMinimumValue(float minimumValue);
    float getMinimumValue() const { return _minimumValue; }
    // Moves the value to the minimum.
    void setMaximumValue(float maximumValue);
    float getMaximumValue() const { return _maximumValue; }

    virtual Sprite* getThumbSprite() const { return _thumbSprite.get(); }
    virtual void setThumbSprite(Sprite* sprite);
    virtual ProgressTimer* getProgressTimer() const { return _progressTimer.get(); }
    virtual void setProgressTimer(ProgressTimer* timer);
    virtual Vec2 getPreviousLocation() const { return _previousLocation; }
    virtual void setPreviousLocation(Vec2 location) { _previousLocation = location; }

    void setEnabled(bool enabled) override;
    // Within half the smaller side of the timer's position.
    bool isTouchInside(Touch* touch) override;
    bool handleTouchBegan(Touch* touch, Event* event) override;
    void handleTouchMoved(Touch* touch, Event* event) override;
    void handleTouchEnded(Touch* touch, Event* event) override;
    void handleTouchCancelled(Touch* touch, Event* event) override;

    float distanceBetweenPointAndPoint(Vec2 point1, Vec2 point2);
    // Degrees from the line b1-b2 to the line a1-a2, both measured from the
    // y axis.
    float angleInDegreesBetweenLineFromPoint_toPoint_toLineFromPoint_toPoint(Vec2 beginLineA, Vec2 endLineA,
                                                                             Vec2 beginLineB, Vec2 endLineB);
    void potentiometerBegan(Vec2 location);
    void potentiometerMoved(Vec2 location);
    void potentiometerEnded(Vec2 location);

protected:
    template <class>
    friend struct binder::Construct;
    ControlPotentiometer();

    float _value = 0.0f;
    float _minimumValue = 0.0f;
    float _maximumValue = 0.0f;
    Retained<Sprite> _thumbSprite;
    Retained<ProgressTimer> _progressTimer;
    Vec2 _previousLocation;
};

} // namespace extension
} // namespace veved2d
