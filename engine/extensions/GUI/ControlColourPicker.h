#pragma once

#include "engine/base/Retained.h"
#include "engine/extensions/GUI/Control.h"
#include "engine/extensions/GUI/ControlUtils.h"

namespace veved2d {

class Sprite;

namespace extension {

class ControlHuePicker;
class ControlSaturationBrightnessPicker;

// A hue ring and a saturation/brightness disc from the colour picker sheet;
// the picked colour is kept as HSV and is the node's colour.
class ControlColourPicker : public Control {
public:
    // The sheet the picker's frames come from.
    static const char* const kSheetFile;

    // Null when the sheet or one of its frames is missing.
    static ControlColourPicker* create();

    ~ControlColourPicker() override;

    virtual ControlSaturationBrightnessPicker* getcolourPicker() const { return _colourPicker.get(); }
    virtual void setcolourPicker(ControlSaturationBrightnessPicker* picker);
    virtual ControlHuePicker* getHuePicker() const { return _huePicker.get(); }
    virtual void setHuePicker(ControlHuePicker* picker);
    virtual Sprite* getBackground() const { return _background.get(); }
    virtual void setBackground(Sprite* sprite);

    // Moves both draggers; sends nothing.
    void setColor(const Color3B& colour) override;
    bool init() override;
    // The picker itself claims no touch.
    bool handleTouchBegan(Touch* touch, Event* event) override;
    void setEnabled(bool enabled) override;

    void hueSliderValueChanged(Ref* sender, EventType controlEvent);
    void colourSliderValueChanged(Ref* sender, EventType controlEvent);
    void updateControlPicker();
    void updateHueAndControlPicker();
    const HsvColor& getHSV() const { return _hsv; }

protected:
    template <class>
    friend struct binder::Construct;
    ControlColourPicker();

    void setNodeColour();

    HsvColor _hsv{0.0, 0.0, 0.0};
    Retained<ControlSaturationBrightnessPicker> _colourPicker;
    Retained<ControlHuePicker> _huePicker;
    Retained<Sprite> _background;
};

} // namespace extension
} // namespace veved2d
