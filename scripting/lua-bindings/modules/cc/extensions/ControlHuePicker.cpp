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

using HP = ControlHuePicker;
// The target node and position can be given in two ways: create takes both in one static call,
// while an object made by the plain constructor receives the same pair through
// initWithTargetAndPos. The start position has a getter but no setter, so these rows let a script
// choose it only through those two. Hue and hue percentage are separate accessor pairs, and no row
// converts one into the other.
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

} // namespace luaextcontrols

using namespace extension;

// The rows are passed without a count and without an empty closing row, so a new method needs only
// its own line in the array. The string is cc.Control, the same class name lua_extend_Control adds
// the event handler functions to.
const binder::ClassTable kExtension_ControlHuePicker =
    binder::classTable<ControlHuePicker>("cc.Control", luaextcontrols::kHuePickerRows);

} // namespace veved2d
