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

using Sp = Obj<Sprite>;
using St = ControlStepper;
// Numbers are read as Double to match the stepper's members, and not as Float as in the slider's
// table. setValue takes the number alone, while setValueWithSendingEvent adds a Bool, so a script
// that must control whether the change is announced uses the second. Some properties are open in
// one direction only: setWraps and setStepValue have no getter here, and isContinuous has no
// setter. startAutorepeat and stopAutorepeat take no arguments and form a pair.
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

} // namespace luaextcontrols

using namespace extension;

// Both create and initWithMinusSpriteAndPlusSprite take two plain sprites, so nothing in the
// argument types catches a swapped pair; the minus sprite comes first in the initialiser's name.
// The labels are set afterwards through their own rows, as neither of those two calls accepts one.
const binder::ClassTable kExtension_ControlStepper =
    binder::classTable<ControlStepper>("cc.Control", luaextcontrols::kStepperRows);

} // namespace veved2d
