/*
 * Splits a sliding switch into a face, which owns the pieces and their layout, and a control,
 * which owns the on/off state and the touch handling. The control holds the face and moves it
 * through the slider position, either directly or by a tween that reports to the face as its
 * delegate. The on and off positions bound that slider, and the control uses them as targets when
 * its state is set.
 */
#pragma once

#include "engine/base/Retained.h"
#include "engine/extensions/GUI/Control.h"
#include "engine/scene2d/actions/ActionTween.h"
#include "engine/scene2d/sprites/Sprite.h"

#include <string>

namespace veved2d {

class ClippingNode;
class Label;
class Texture2D;

namespace extension {

// The face of a switch: the on and off sprites, their labels and the thumb
// slide inside a clipping node over the mask.
class ControlSwitchSprite : public Sprite, public ActionTweenDelegate {
public:
    // Null when a sprite is missing.
    static ControlSwitchSprite* create(Sprite* maskSprite, Sprite* onSprite, Sprite* offSprite, Sprite* thumbSprite,
                                       Label* onLabel, Label* offLabel);

    // Defined in the .cpp, which includes the full Label and Texture2D types that are merely
    // declared here.
    ~ControlSwitchSprite() override;

    // Null labels are accepted and leave that side without text.
    bool initWithMaskSprite(Sprite* maskSprite, Sprite* onSprite, Sprite* offSprite, Sprite* thumbSprite,
                            Label* onLabel, Label* offLabel);
    // Kept within [offPosition, onPosition].
    void setSliderXPosition(float sliderXPosition);
    float getSliderXPosition() const { return _sliderXPosition; }
    // Places the parts from the slider position. The setters below just store their argument, so
    // call this after replacing a part or a texture.
    void needsLayout();
    // The key is not examined.
    void updateTweenAction(float value, const std::string& key) override;

    virtual float getOnPosition() const { return _onPosition; }
    // Does not move the slider; the new bound takes effect at the next setSliderXPosition.
    virtual void setOnPosition(float position) { _onPosition = position; }
    virtual float getOffPosition() const { return _offPosition; }
    virtual void setOffPosition(float position) { _offPosition = position; }
    virtual Texture2D* getMaskTexture() const { return _maskTexture.get(); }
    virtual void setMaskTexture(Texture2D* texture);
    virtual Sprite* getOnSprite() const { return _onSprite.get(); }
    // Swaps the held reference only; placing the sprites under the clipping node is done in
    // initWithMaskSprite.
    virtual void setOnSprite(Sprite* sprite);
    virtual Sprite* getOffSprite() const { return _offSprite.get(); }
    virtual void setOffSprite(Sprite* sprite);
    virtual Sprite* getThumbSprite() const { return _thumbSprite.get(); }
    virtual void setThumbSprite(Sprite* sprite);
    virtual Label* getOnLabel() const { return _onLabel.get(); }
    virtual void setOnLabel(Label* label);
    virtual Label* getOffLabel() const { return _offLabel.get(); }
    virtual void setOffLabel(Label* label);

    // Gives 0 when the sprite is absent, as does its counterpart for the off side.
    float onSideWidth() const;
    float offSideWidth() const;

protected:
    template <class>
    friend struct binder::Construct;
    ControlSwitchSprite();

    // 0 shows the on side after init, and more negative values bring in the off side.
    float _sliderXPosition = 0.0f;
    float _onPosition = 0.0f;
    float _offPosition = 0.0f;
    Retained<Texture2D> _maskTexture;
    Retained<Sprite> _onSprite;
    Retained<Sprite> _offSprite;
    Retained<Sprite> _thumbSprite;
    Retained<Label> _onLabel;
    Retained<Label> _offLabel;
    // Kept because needsLayout has to centre the stencil over the mask.
    Retained<Sprite> _clipperStencil;
};

// An on/off switch whose face slides with the finger and settles with a
// 0.2 s tween.
class ControlSwitch : public Control {
public:
    // Null when a sprite is missing.
    static ControlSwitch* create(Sprite* maskSprite, Sprite* onSprite, Sprite* offSprite, Sprite* thumbSprite);
    static ControlSwitch* create(Sprite* maskSprite, Sprite* onSprite, Sprite* offSprite, Sprite* thumbSprite,
                                 Label* onLabel, Label* offLabel);

    ~ControlSwitch() override;

    bool initWithMaskSprite(Sprite* maskSprite, Sprite* onSprite, Sprite* offSprite, Sprite* thumbSprite);
    bool initWithMaskSprite(Sprite* maskSprite, Sprite* onSprite, Sprite* offSprite, Sprite* thumbSprite,
                            Label* onLabel, Label* offLabel);

    // VALUE_CHANGED every time, also when nothing changed.
    void setOn(bool isOn);
    void setOn(bool isOn, bool animated);
    // Changes at the start of the settling tween, not at its end.
    bool isOn() const { return _on; }
    // Stays true after a drag until the next accepted touch clears it.
    bool hasMoved() const { return _moved; }
    ControlSwitchSprite* getSwitchSprite() const { return _switchSprite.get(); }
    Vec2 locationFromTouch(Touch* touch);

    // Leaves the state as it is.
    void setEnabled(bool enabled) override;
    bool handleTouchBegan(Touch* touch, Event* event) override;
    void handleTouchMoved(Touch* touch, Event* event) override;
    void handleTouchEnded(Touch* touch, Event* event) override;
    void handleTouchCancelled(Touch* touch, Event* event) override;

protected:
    template <class>
    friend struct binder::Construct;
    ControlSwitch();

    void settle(Touch* touch);

    Retained<ControlSwitchSprite> _switchSprite;
    // Touch x minus slider position when the touch began; subtracted again on moves.
    float _initialTouchXPosition = 0.0f;
    bool _moved = false;
    // False until initWithMaskSprite turns it on.
    bool _on = false;
};

} // namespace extension
} // namespace veved2d
