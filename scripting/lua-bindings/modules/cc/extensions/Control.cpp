// The extension controls: the control base and the eight widgets on it.
// Control events reach Lua through the extras (registerControlEventHandler).

#include "engine/base/events/Touch.h"
#include "engine/extensions/GUI/Control.h"
#include "engine/extensions/GUI/ControlButton.h"
#include "engine/extensions/GUI/ControlColourPicker.h"
#include "engine/extensions/GUI/ControlHuePicker.h"
#include "engine/extensions/GUI/ControlPotentiometer.h"
#include "engine/extensions/GUI/ControlSaturationBrightnessPicker.h"
#include "engine/extensions/GUI/ControlSlider.h"
#include "engine/extensions/GUI/ControlStepper.h"
#include "engine/extensions/GUI/ControlSwitch.h"
#include "engine/scene2d/drawing/ProgressTimer.h"
#include "engine/scene2d/sprites/SpriteFrame.h"
#include "engine/scene2d/text/Label.h"
#include "engine/ui/widget/Scale9Sprite.h"
#include "scripting/lua-bindings/binder/BinderTexture.h"
#include "scripting/lua-bindings/modules/cc/Classes.h"
#include "scripting/lua-bindings/modules/cc/extensions/Catalogue.h"
#include "scripting/lua-bindings/modules/cc/extensions/Classes.h"
#include "scripting/lua-bindings/modules/ccui/Classes.h"

namespace veved2d {

namespace luaextcontrols {
using namespace binder;
using namespace extension;
using S9 = ui::Scale9Sprite;
using StateArg = EnumArg<Control::State>;
using EventArg = EnumArg<Control::EventType>;

using C = Control;
const Row kControlRows[] = {
    constructor<C, New<>>(),
    method<C, Member<&C::setEnabled, Bool>>("setEnabled"),
    method<C, Member<&C::getState>>("getState"),
    method<C, Member<&C::sendActionsForControlEvents, EventArg>>("sendActionsForControlEvents"),
    method<C, Member<&C::setSelected, Bool>>("setSelected"),
    method<C, Member<&C::isEnabled>>("isEnabled"),
    method<C, Member<&C::needsLayout>>("needsLayout"),
    method<C, Member<&C::hasVisibleParents>>("hasVisibleParents"),
    method<C, Member<&C::isSelected>>("isSelected"),
    method<C, Member<&C::isTouchInside, NeedObj<Touch>>>("isTouchInside"),
    method<C, Member<&C::setHighlighted, Bool>>("setHighlighted"),
    method<C, Member<&C::getTouchLocation, NeedObj<Touch>>>("getTouchLocation"),
    method<C, Member<&C::isHighlighted>>("isHighlighted"),
    function<C, Static<&C::create>>("create"),
};

using B = ControlButton;
const Row kButtonRows[] = {
    constructor<B, New<>>(),
    method<B, Member<&B::isPushed>>("isPushed"),
    method<B, Member<&B::setTitleLabelForState, Obj<Node>, StateArg>>("setTitleLabelForState"),
    method<B, Member<&B::setAdjustBackgroundImage, Bool>>("setAdjustBackgroundImage"),
    method<B, Member<&B::setTitleForState, Str, StateArg>>("setTitleForState"),
    method<B, Member<&B::setLabelAnchorPoint, Vec2T>>("setLabelAnchorPoint"),
    method<B, Member<&B::getLabelAnchorPoint>>("getLabelAnchorPoint"),
    method<B, Member<&B::initWithBackgroundSprite, Obj<S9>>>("initWithBackgroundSprite"),
    method<B, Member<&B::getTitleTTFSizeForState, StateArg>>("getTitleTTFSizeForState"),
    method<B, Member<&B::setTitleTTFForState, Str, StateArg>>("setTitleTTFForState"),
    method<B, Member<&B::setTitleTTFSizeForState, Float, StateArg>>("setTitleTTFSizeForState"),
    method<B, Member<&B::setTitleLabel, Obj<Node>>>("setTitleLabel"),
    method<B, Member<&B::setPreferredSize, SizeT>>("setPreferredSize"),
    method<B, Member<&B::getCurrentTitleColor>>("getCurrentTitleColor"),
    method<B, Member<&B::setZoomOnTouchDown, Bool>>("setZoomOnTouchDown"),
    method<B, Member<&B::setBackgroundSprite, Obj<S9>>>("setBackgroundSprite"),
    method<B, Member<&B::getBackgroundSpriteForState, StateArg>>("getBackgroundSpriteForState"),
    method<B, Member<&B::getHorizontalOrigin>>("getHorizontalOrigin"),
    method<B, Member<&B::initWithTitleAndFontNameAndFontSize, Str, Str, Float>>("initWithTitleAndFontNameAndFontSize"),
    method<B, Member<&B::setTitleBMFontForState, Str, StateArg>>("setTitleBMFontForState"),
    method<B, Member<&B::getScaleRatio>>("getScaleRatio"),
    method<B, Member<&B::getTitleTTFForState, StateArg>>("getTitleTTFForState"),
    method<B, Member<&B::getBackgroundSprite>>("getBackgroundSprite"),
    method<B, Member<&B::getTitleColorForState, StateArg>>("getTitleColorForState"),
    method<B, Member<&B::setTitleColorForState, Color3BT, StateArg>>("setTitleColorForState"),
    method<B, Member<&B::doesAdjustBackgroundImage>>("doesAdjustBackgroundImage"),
    method<B, Member<&B::setBackgroundSpriteFrameForState, Obj<SpriteFrame>, StateArg>>(
        "setBackgroundSpriteFrameForState"),
    method<B, Member<&B::setBackgroundSpriteForState, Obj<S9>, StateArg>>("setBackgroundSpriteForState"),
    method<B, Member<&B::setScaleRatio, Float>>("setScaleRatio"),
    method<B, Member<&B::getTitleBMFontForState, StateArg>>("getTitleBMFontForState"),
    method<B, Member<&B::getTitleLabel>>("getTitleLabel"),
    method<B, Member<&B::getPreferredSize>>("getPreferredSize"),
    method<B, Member<&B::getVerticalMargin>>("getVerticalMargin"),
    method<B, Member<&B::getTitleLabelForState, StateArg>>("getTitleLabelForState"),
    method<B, Member<&B::setMargins, Int, Int>>("setMargins"),
    method<B, Member<&B::getCurrentTitle>>("getCurrentTitle"),
    method<B, Member<&B::initWithLabelAndBackgroundSprite, Obj<Node>, Obj<S9>, Bool>>(
        "initWithLabelAndBackgroundSprite"),
    method<B, Member<&B::getZoomOnTouchDown>>("getZoomOnTouchDown"),
    method<B, Member<&B::getTitleForState, StateArg>>("getTitleForState"),
    function<B, Static<overload<B*(S9*)>(&B::create), Obj<S9>>, Static<overload<B*()>(&B::create)>,
             Static<overload<B*(Node*, S9*)>(&B::create), Obj<Node>, Obj<S9>>,
             Static<overload<B*(const std::string&, const std::string&, float)>(&B::create), Str, Str, Float>,
             Static<overload<B*(Node*, S9*, bool)>(&B::create), Obj<Node>, Obj<S9>, Bool>>("create"),
};

using CP = ControlColourPicker;
const Row kColourPickerRows[] = {
    constructor<CP, New<>>(),
    method<CP, Member<&CP::hueSliderValueChanged, Obj<Ref>, EventArg>>("hueSliderValueChanged"),
    method<CP, Member<&CP::getHuePicker>>("getHuePicker"),
    method<CP, Member<&CP::getcolourPicker>>("getcolourPicker"),
    method<CP, Member<&CP::setBackground, Obj<Sprite>>>("setBackground"),
    method<CP, Member<&CP::setcolourPicker, Obj<ControlSaturationBrightnessPicker>>>("setcolourPicker"),
    method<CP, Member<&CP::colourSliderValueChanged, Obj<Ref>, EventArg>>("colourSliderValueChanged"),
    method<CP, Member<&CP::setHuePicker, Obj<ControlHuePicker>>>("setHuePicker"),
    method<CP, Member<&CP::getBackground>>("getBackground"),
    function<CP, Static<&CP::create>>("create"),
};

using HP = ControlHuePicker;
const Row kHuePickerRows[] = {
    constructor<HP, New<>>(),
    method<HP, Member<&HP::initWithTargetAndPos, Obj<Node>, Vec2T>>("initWithTargetAndPos"),
    method<HP, Member<&HP::setHue, Float>>("setHue"),
    method<HP, Member<&HP::getStartPos>>("getStartPos"),
    method<HP, Member<&HP::getHue>>("getHue"),
    method<HP, Member<&HP::getSlider>>("getSlider"),
    method<HP, Member<&HP::setBackground, Obj<Sprite>>>("setBackground"),
    method<HP, Member<&HP::setHuePercentage, Float>>("setHuePercentage"),
    method<HP, Member<&HP::getBackground>>("getBackground"),
    method<HP, Member<&HP::getHuePercentage>>("getHuePercentage"),
    method<HP, Member<&HP::setSlider, Obj<Sprite>>>("setSlider"),
    function<HP, Static<&HP::create, Obj<Node>, Vec2T>>("create"),
};

using P = ControlPotentiometer;
const Row kPotentiometerRows[] = {
    constructor<P, New<>>(),
    method<P, Member<&P::setPreviousLocation, Vec2T>>("setPreviousLocation"),
    method<P, Member<&P::setValue, Float>>("setValue"),
    method<P, Member<&P::getProgressTimer>>("getProgressTimer"),
    method<P, Member<&P::getMaximumValue>>("getMaximumValue"),
    method<P, Member<&P::angleInDegreesBetweenLineFromPoint_toPoint_toLineFromPoint_toPoint, Vec2T, Vec2T, Vec2T,
                     Vec2T>>("angleInDegreesBetweenLineFromPoint_toPoint_toLineFromPoint_toPoint"),
    method<P, Member<&P::potentiometerBegan, Vec2T>>("potentiometerBegan"),
    method<P, Member<&P::setMaximumValue, Float>>("setMaximumValue"),
    method<P, Member<&P::getMinimumValue>>("getMinimumValue"),
    method<P, Member<&P::setThumbSprite, Obj<Sprite>>>("setThumbSprite"),
    method<P, Member<&P::getValue>>("getValue"),
    method<P, Member<&P::getPreviousLocation>>("getPreviousLocation"),
    method<P, Member<&P::distanceBetweenPointAndPoint, Vec2T, Vec2T>>("distanceBetweenPointAndPoint"),
    method<P, Member<&P::potentiometerEnded, Vec2T>>("potentiometerEnded"),
    method<P, Member<&P::setProgressTimer, Obj<ProgressTimer>>>("setProgressTimer"),
    method<P, Member<&P::setMinimumValue, Float>>("setMinimumValue"),
    method<P, Member<&P::getThumbSprite>>("getThumbSprite"),
    method<P, Member<&P::initWithTrackSprite_ProgressTimer_ThumbSprite, Obj<Sprite>, Obj<ProgressTimer>, Obj<Sprite>>>(
        "initWithTrackSprite_ProgressTimer_ThumbSprite"),
    method<P, Member<&P::potentiometerMoved, Vec2T>>("potentiometerMoved"),
    function<P, Static<&P::create, CStr, CStr, CStr>>("create"),
};

using SB = ControlSaturationBrightnessPicker;
const Row kSaturationBrightnessRows[] = {
    constructor<SB, New<>>(),
    method<SB, Member<&SB::getShadow>>("getShadow"),
    method<SB, Member<&SB::initWithTargetAndPos, Obj<Node>, Vec2T>>("initWithTargetAndPos"),
    method<SB, Member<&SB::getStartPos>>("getStartPos"),
    method<SB, Member<&SB::getOverlay>>("getOverlay"),
    method<SB, Member<&SB::getSlider>>("getSlider"),
    method<SB, Member<&SB::getBackground>>("getBackground"),
    method<SB, Member<&SB::getSaturation>>("getSaturation"),
    method<SB, Member<&SB::getBrightness>>("getBrightness"),
    function<SB, Static<&SB::create, Obj<Node>, Vec2T>>("create"),
};

using Sl = ControlSlider;
using Sp = Obj<Sprite>;
const Row kSliderRows[] = {
    constructor<Sl, New<>>(),
    method<Sl, Member<&Sl::setBackgroundSprite, Sp>>("setBackgroundSprite"),
    method<Sl, Member<&Sl::getMaximumAllowedValue>>("getMaximumAllowedValue"),
    method<Sl, Member<overload<bool(Sprite*, Sprite*, Sprite*, Sprite*)>(&Sl::initWithSprites), Sp, Sp, Sp, Sp>,
           Member<overload<bool(Sprite*, Sprite*, Sprite*)>(&Sl::initWithSprites), Sp, Sp, Sp>>("initWithSprites"),
    method<Sl, Member<&Sl::getMinimumAllowedValue>>("getMinimumAllowedValue"),
    method<Sl, Member<&Sl::getMaximumValue>>("getMaximumValue"),
    method<Sl, Member<&Sl::getSelectedThumbSprite>>("getSelectedThumbSprite"),
    method<Sl, Member<&Sl::setProgressSprite, Sp>>("setProgressSprite"),
    method<Sl, Member<&Sl::setMaximumValue, Float>>("setMaximumValue"),
    method<Sl, Member<&Sl::getMinimumValue>>("getMinimumValue"),
    method<Sl, Member<&Sl::setThumbSprite, Sp>>("setThumbSprite"),
    method<Sl, Member<&Sl::getValue>>("getValue"),
    method<Sl, Member<&Sl::getBackgroundSprite>>("getBackgroundSprite"),
    method<Sl, Member<&Sl::getThumbSprite>>("getThumbSprite"),
    method<Sl, Member<&Sl::setValue, Float>>("setValue"),
    method<Sl, Member<&Sl::locationFromTouch, NeedObj<Touch>>>("locationFromTouch"),
    method<Sl, Member<&Sl::setMinimumValue, Float>>("setMinimumValue"),
    method<Sl, Member<&Sl::setMinimumAllowedValue, Float>>("setMinimumAllowedValue"),
    method<Sl, Member<&Sl::getProgressSprite>>("getProgressSprite"),
    method<Sl, Member<&Sl::setSelectedThumbSprite, Sp>>("setSelectedThumbSprite"),
    method<Sl, Member<&Sl::setMaximumAllowedValue, Float>>("setMaximumAllowedValue"),
    function<Sl, Static<overload<Sl*(Sprite*, Sprite*, Sprite*)>(&Sl::create), Sp, Sp, Sp>,
             Static<overload<Sl*(const char*, const char*, const char*)>(&Sl::create), CStr, CStr, CStr>,
             Static<overload<Sl*(const char*, const char*, const char*, const char*)>(&Sl::create), CStr, CStr, CStr,
                    CStr>,
             Static<overload<Sl*(Sprite*, Sprite*, Sprite*, Sprite*)>(&Sl::create), Sp, Sp, Sp, Sp>>("create"),
};

using St = ControlStepper;
const Row kStepperRows[] = {
    constructor<St, New<>>(),
    method<St, Member<&St::getMinusSprite>>("getMinusSprite"),
    method<St, Member<&St::setValue, Double>>("setValue"),
    method<St, Member<&St::setStepValue, Double>>("setStepValue"),
    method<St, Member<&St::initWithMinusSpriteAndPlusSprite, Sp, Sp>>("initWithMinusSpriteAndPlusSprite"),
    method<St, Member<&St::setValueWithSendingEvent, Double, Bool>>("setValueWithSendingEvent"),
    method<St, Member<&St::setMaximumValue, Double>>("setMaximumValue"),
    method<St, Member<&St::getMinusLabel>>("getMinusLabel"),
    method<St, Member<&St::getPlusLabel>>("getPlusLabel"),
    method<St, Member<&St::setWraps, Bool>>("setWraps"),
    method<St, Member<&St::setMinusLabel, Obj<Label>>>("setMinusLabel"),
    method<St, Member<&St::startAutorepeat>>("startAutorepeat"),
    method<St, Member<&St::updateLayoutUsingTouchLocation, Vec2T>>("updateLayoutUsingTouchLocation"),
    method<St, Member<&St::isContinuous>>("isContinuous"),
    method<St, Member<&St::stopAutorepeat>>("stopAutorepeat"),
    method<St, Member<&St::setMinimumValue, Double>>("setMinimumValue"),
    method<St, Member<&St::setPlusLabel, Obj<Label>>>("setPlusLabel"),
    method<St, Member<&St::getValue>>("getValue"),
    method<St, Member<&St::getPlusSprite>>("getPlusSprite"),
    method<St, Member<&St::setPlusSprite, Sp>>("setPlusSprite"),
    method<St, Member<&St::setMinusSprite, Sp>>("setMinusSprite"),
    function<St, Static<&St::create, Sp, Sp>>("create"),
};

using Sw = ControlSwitch;
using Lb = Obj<Label>;
const Row kSwitchRows[] = {
    constructor<Sw, New<>>(),
    method<Sw, Member<overload<void(bool)>(&Sw::setOn), Bool>,
           Member<overload<void(bool, bool)>(&Sw::setOn), Bool, Bool>>("setOn"),
    method<Sw, Member<&Sw::locationFromTouch, NeedObj<Touch>>>("locationFromTouch"),
    method<Sw, Member<&Sw::isOn>>("isOn"),
    method<Sw,
           Member<overload<bool(Sprite*, Sprite*, Sprite*, Sprite*, Label*, Label*)>(&Sw::initWithMaskSprite), Sp, Sp,
                  Sp, Sp, Lb, Lb>,
           Member<overload<bool(Sprite*, Sprite*, Sprite*, Sprite*)>(&Sw::initWithMaskSprite), Sp, Sp, Sp, Sp>>(
        "initWithMaskSprite"),
    method<Sw, Member<&Sw::hasMoved>>("hasMoved"),
    function<Sw, Static<overload<Sw*(Sprite*, Sprite*, Sprite*, Sprite*)>(&Sw::create), Sp, Sp, Sp, Sp>,
             Static<overload<Sw*(Sprite*, Sprite*, Sprite*, Sprite*, Label*, Label*)>(&Sw::create), Sp, Sp, Sp, Sp,
                    Lb, Lb>>("create"),
};
} // namespace luaextcontrols

using namespace extension;
const binder::ClassTable kExtension_Control = binder::classTable<Control>("cc.Layer", luaextcontrols::kControlRows);
const binder::ClassTable kExtension_ControlButton =
    binder::classTable<ControlButton>("cc.Control", luaextcontrols::kButtonRows);
const binder::ClassTable kExtension_ControlColourPicker =
    binder::classTable<ControlColourPicker>("cc.Control", luaextcontrols::kColourPickerRows);
const binder::ClassTable kExtension_ControlHuePicker =
    binder::classTable<ControlHuePicker>("cc.Control", luaextcontrols::kHuePickerRows);
const binder::ClassTable kExtension_ControlPotentiometer =
    binder::classTable<ControlPotentiometer>("cc.Control", luaextcontrols::kPotentiometerRows);
const binder::ClassTable kExtension_ControlSaturationBrightnessPicker =
    binder::classTable<ControlSaturationBrightnessPicker>("cc.Control", luaextcontrols::kSaturationBrightnessRows);
const binder::ClassTable kExtension_ControlSlider =
    binder::classTable<ControlSlider>("cc.Control", luaextcontrols::kSliderRows);
const binder::ClassTable kExtension_ControlStepper =
    binder::classTable<ControlStepper>("cc.Control", luaextcontrols::kStepperRows);
const binder::ClassTable kExtension_ControlSwitch =
    binder::classTable<ControlSwitch>("cc.Control", luaextcontrols::kSwitchRows);

} // namespace veved2d
