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
using Sw = ControlSwitch;
using Lb = Obj<Label>;
// In this table the overloads of one name always differ in argument count: setOn takes one or two
// booleans, and initWithMaskSprite and create take four sprites or four sprites and two labels. A
// new overload with an existing count would have to be told apart by type instead. Each overload
// signature is spelled out because the member's address alone would be ambiguous.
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

// The two labels are all or nothing: there is no form with five arguments, so a switch with only
// one label cannot be written with a shorter call. The table is built after its rows, in the order
// in which one source file initialises its objects.
const binder::ClassTable kExtension_ControlSwitch =
    binder::classTable<ControlSwitch>("cc.Control", luaextcontrols::kSwitchRows);

} // namespace veved2d
