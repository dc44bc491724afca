// The controls and the 3D particle systems: registered in their places
// so that the extras find their class tables; their rows are still to come.

#include "engine/extensions/GUI/Control.h"
#include "engine/extensions/GUI/ControlButton.h"
#include "engine/extensions/GUI/ControlColourPicker.h"
#include "engine/extensions/GUI/ControlHuePicker.h"
#include "engine/extensions/GUI/ControlPotentiometer.h"
#include "engine/extensions/GUI/ControlSaturationBrightnessPicker.h"
#include "engine/extensions/GUI/ControlSlider.h"
#include "engine/extensions/GUI/ControlStepper.h"
#include "engine/extensions/GUI/ControlSwitch.h"
#include "engine/scene3d/particles/PUParticleSystem3D.h"
#include "engine/scene3d/particles/ParticleSystem3D.h"
#include "scripting/lua-bindings/generated/LuaExtensionCatalogue.h"
#include "scripting/lua-bindings/generated/LuaExtensionClasses.h"

namespace veved2d {

using namespace extension;

// The base belongs to the cc module, not to the tables here, so cc.Node must be available from
// there for a 3D emitter to count as a node.
const binder::ClassTable kExtension_ParticleSystem3D = binder::classTable<ParticleSystem3D>("cc.Node");
// Reaches cc.Node through cc.ParticleSystem3D, so it is accepted as either of them.
const binder::ClassTable kExtension_PUParticleSystem3D = binder::classTable<PUParticleSystem3D>("cc.ParticleSystem3D");
// Controls are layers to Lua. The eight concrete controls below name this class by the string
// "cc.Control", which must match the name its type is registered under; the compiler does not
// compare them.
const binder::ClassTable kExtension_Control = binder::classTable<Control>("cc.Layer");
const binder::ClassTable kExtension_ControlHuePicker = binder::classTable<ControlHuePicker>("cc.Control");
const binder::ClassTable kExtension_ControlStepper = binder::classTable<ControlStepper>("cc.Control");
// The hue picker and the saturation and brightness picker are its siblings under cc.Control, so
// neither passes for a colour picker.
const binder::ClassTable kExtension_ControlColourPicker = binder::classTable<ControlColourPicker>("cc.Control");
const binder::ClassTable kExtension_ControlButton = binder::classTable<ControlButton>("cc.Control");
const binder::ClassTable kExtension_ControlSlider = binder::classTable<ControlSlider>("cc.Control");
const binder::ClassTable kExtension_ControlSaturationBrightnessPicker =
    binder::classTable<ControlSaturationBrightnessPicker>("cc.Control");
const binder::ClassTable kExtension_ControlPotentiometer = binder::classTable<ControlPotentiometer>("cc.Control");
// Like the other concrete controls, it reaches cc.Layer in two steps, through cc.Control.
const binder::ClassTable kExtension_ControlSwitch = binder::classTable<ControlSwitch>("cc.Control");

} // namespace veved2d
