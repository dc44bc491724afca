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

using EventArg = EnumArg<Control::EventType>;

using CP = ControlColourPicker;
// Each row ties a Lua name to one C++ member, given as a template argument and followed by the
// types its parameters are read as. Renaming the C++ member breaks the build, while changing only
// the string silently changes the name scripts must call. The two ValueChanged members take a Ref
// and a Control::EventType, so a script passes a sender and an event number. create is a static
// function, hence function with Static in place of method with Member.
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

} // namespace luaextcontrols

using namespace extension;

// The rows must be defined above this point, both to be named here and because objects in one
// source file are initialised in order of definition. A const at namespace scope is private to its
// file unless an earlier declaration says extern, so the table needs such a declaration to be used
// from elsewhere.
const binder::ClassTable kExtension_ControlColourPicker =
    binder::classTable<ControlColourPicker>("cc.Control", luaextcontrols::kColourPickerRows);

} // namespace veved2d
