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

using namespace binder;
using namespace extension;
using EventArg = EnumArg<Control::EventType>;

using C = Control;
// A nil touch is stopped by NeedObj before isTouchInside or getTouchLocation runs. EventArg turns
// the Lua number into a Control::EventType, which the engine member demands because C++ does not
// convert an int to an enum implicitly. The create row is a function, called on the class, while
// the method rows work on an existing control.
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

} // namespace luaextcontrols

using namespace extension;

// The using directive above makes Control visible here, outside luaextcontrols. ControlButton
// names cc.Control as its Lua base, so this class must be registered first: it is third in the
// catalogue and the button tenth. Its own base, cc.Layer, is not in that list and must be there
// before the module runs.
const binder::ClassTable kExtension_Control = binder::classTable<Control>("cc.Layer", luaextcontrols::kControlRows);

} // namespace veved2d
