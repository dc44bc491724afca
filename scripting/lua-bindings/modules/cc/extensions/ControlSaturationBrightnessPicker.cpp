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

using SB = ControlSaturationBrightnessPicker;
// Apart from the constructor, initWithTargetAndPos and create, every row is a getter, so a script
// can read saturation, brightness and the sprites through this table but not set them. The hue
// picker's table differs there, as it has setters for its hue, background and slider. The target
// node and start position are given together, in that order, either to create or to
// initWithTargetAndPos.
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

} // namespace luaextcontrols

using namespace extension;

// This uses the array defined above in the same source file, so the rows are ready before the
// table is built from them. Keep that order when moving code, and keep the array inside
// luaextcontrols, since it is named here with that qualifier.
const binder::ClassTable kExtension_ControlSaturationBrightnessPicker =
    binder::classTable<ControlSaturationBrightnessPicker>("cc.Control", luaextcontrols::kSaturationBrightnessRows);

} // namespace veved2d
