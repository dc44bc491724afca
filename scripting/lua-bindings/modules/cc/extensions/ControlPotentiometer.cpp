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

using P = ControlPotentiometer;
// The factory and the initialiser take different things: create reads three C strings, while
// initWithTrackSprite_ProgressTimer_ThumbSprite reads a sprite, a progress timer and a sprite, in
// that order. The Began, Moved and Ended members each take one point, so a script can drive a drag
// itself by calling them in that sequence. The two geometry helpers take points only: two for the
// distance, and four for the angle, which is two lines of two points each. The arguments after a
// member must match its parameter list in number and order.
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

} // namespace luaextcontrols

using namespace extension;

// The class given as template argument and the class named in the rows must be the same one, here
// ControlPotentiometer through its short alias. The string cc.Control is also the name
// registerControlEventHandler checks its self argument against, which is what ties this widget to
// the shared event functions.
const binder::ClassTable kExtension_ControlPotentiometer =
    binder::classTable<ControlPotentiometer>("cc.Control", luaextcontrols::kPotentiometerRows);

} // namespace veved2d
