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
using B = ControlButton;
// In the setters for one state the state comes last, after the value, as in
// setTitleForState("Play", state). Sprites, labels and frames are read with Obj, so nil is let
// through to the engine. The create row casts each overload because the bare name is ambiguous.
// Zero, one and two arguments each fit one form, but three fit two: string, string, number or
// node, sprite, boolean, so there the types decide. A further three-argument form would have to
// differ from both in its types. For initWithLabelAndBackgroundSprite the boolean must be given,
// as no shorter form is listed.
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

} // namespace luaextcontrols

using namespace extension;

// The rows leave out what the control base already offers, such as setEnabled and isSelected;
// scripts reach those through cc.Control, so a wrong base name here would cut the button off from
// them. That base is registered by the same module, and the button's catalogue entry must
// therefore stay below Control. The constructor and create are rows of this table, not inherited
// ones, so that they make a ControlButton and not a plain Control.
const binder::ClassTable kExtension_ControlButton =
    binder::classTable<ControlButton>("cc.Control", luaextcontrols::kButtonRows);

} // namespace veved2d
