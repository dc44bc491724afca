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

using Sl = ControlSlider;
using Sp = Obj<Sprite>;
// initWithSprites and create are overloaded in C++, so a bare member address would be ambiguous;
// overload with a written signature selects one form, and the types after it must match that
// signature. initWithSprites has a four-sprite and a three-sprite form, told apart by count.
// create has four forms, two for each count: with three arguments, three sprites or three strings,
// so there only the argument types tell them apart, and the same holds for four. locationFromTouch
// reads its touch with NeedObj, unlike the sprite setters, which use Obj.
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

} // namespace luaextcontrols

using namespace extension;

// Values are read as Float here, whereas the stepper's table uses Double, so the two are not
// interchangeable when rows are copied from one to the other. The minimum and maximum, and the
// minimum and maximum allowed value, are four separate properties with their own getter and
// setter; no row changes two of them at once.
const binder::ClassTable kExtension_ControlSlider =
    binder::classTable<ControlSlider>("cc.Control", luaextcontrols::kSliderRows);

} // namespace veved2d
