/*
 * Keeps a double value, its limits and its step beside the touch state that drives it. The touch
 * handlers and the update tick override hooks of the base control, and the touched part, the
 * inside flag and the repeat count are members so that they last from one of those calls to the
 * next. Sprites and labels are held through Retained handles, and their getters lend out the bare
 * pointer.
 */
#pragma once

#include "engine/base/Retained.h"
#include "engine/extensions/GUI/Control.h"

namespace veved2d {

class Label;
class Sprite;

namespace extension {

// A minus and a plus button stepping a value, repeating while held.
class ControlStepper : public Control {
public:
    // NONE lies outside the two buttons and is the starting value of _touchedPart, so an untouched
    // stepper names neither of them.
    enum class Part : std::int32_t { MINUS = 0, PLUS = 1, NONE = 2 };

    // Null when a sprite is missing.
    static ControlStepper* create(Sprite* minusSprite, Sprite* plusSprite);

    ~ControlStepper() override;

    virtual bool initWithMinusSpriteAndPlusSprite(Sprite* minusSprite, Sprite* plusSprite);

    virtual void setWraps(bool wraps);
    virtual void setMinimumValue(double minimumValue);
    virtual void setMaximumValue(double maximumValue);
    virtual void setValue(double value);
    virtual double getValue() const { return _value; }
    // Stores the step as given: zero and negative steps are accepted, and the current value stays
    // as it is.
    virtual void setStepValue(double stepValue) { _stepValue = stepValue; }
    // Clamped or wrapped into the range; the labels show the limits.
    virtual void setValueWithSendingEvent(double value, bool send);
    virtual bool isContinuous() const { return _continuous; }
    virtual Sprite* getMinusSprite() const { return _minusSprite.get(); }
    virtual void setMinusSprite(Sprite* sprite);
    virtual Sprite* getPlusSprite() const { return _plusSprite.get(); }
    virtual void setPlusSprite(Sprite* sprite);
    virtual Label* getMinusLabel() const { return _minusLabel.get(); }
    virtual void setMinusLabel(Label* label);
    virtual Label* getPlusLabel() const { return _plusLabel.get(); }
    virtual void setPlusLabel(Label* label);

    // The auto-repeat tick.
    void update(float dt) override;
    bool handleTouchBegan(Touch* touch, Event* event) override;
    void handleTouchMoved(Touch* touch, Event* event) override;
    void handleTouchEnded(Touch* touch, Event* event) override;
    // Stops the repeat without a final step.
    void handleTouchCancelled(Touch* touch, Event* event) override;

    void updateLayoutUsingTouchLocation(Vec2 location);
    void startAutorepeat();
    void stopAutorepeat();

    bool getWraps() const { return _wraps; }
    double getMinimumValue() const { return _minimumValue; }
    double getMaximumValue() const { return _maximumValue; }
    double getStepValue() const { return _stepValue; }
    Part getTouchedPart() const { return _touchedPart; }

protected:
    // Lets the binder template reach the protected constructor; other callers go through create.
    template <class>
    friend struct binder::Construct;
    ControlStepper();

    void whitenSprites();
    float minusWidth() const;

    double _value = 0.0;
    bool _continuous = false;
    bool _autorepeat = false;
    bool _wraps = false;
    // Both limits start at 0, so the range is the single point 0 until they are set.
    double _minimumValue = 0.0;
    double _maximumValue = 0.0;
    double _stepValue = 0.0;
    bool _touchInsideFlag = false;
    Part _touchedPart = Part::NONE;
    int _autorepeatCount = 0;
    Retained<Sprite> _minusSprite;
    Retained<Sprite> _plusSprite;
    Retained<Label> _minusLabel;
    Retained<Label> _plusLabel;
};

} // namespace extension
} // namespace veved2d
