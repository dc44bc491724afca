/*
 * Describes the camera actions to the Lua binder. OrbitCamera names cc.ActionCamera as its parent,
 * and ActionCamera in turn names cc.ActionInterval. The reverse method of ActionCamera is not
 * among these rows; it is added by hand in ActionMenuManual.cpp.
 */
#include "scripting/lua-bindings/modules/cc/Catalogue.h"
#include "scripting/lua-bindings/modules/cc/Classes.h"

#include "engine/scene2d/nodes/Node.h"
#include "engine/scene2d/actions/Action.h"
#include "engine/scene2d/actions/CameraActions.h"
#include "engine/scene2d/actions/CompositeActions.h"
#include "engine/scene2d/grid/GridActions.h"
#include "engine/scene2d/actions/InstantActions.h"
#include "engine/scene2d/actions/IntervalActions.h"
#include "engine/scene2d/actions/ProgressActions.h"
#include "engine/scene2d/actions/ActionManager.h"
#include "engine/scene2d/actions/ActionTween.h"

namespace veved2d {

namespace lua_cc_actions {
using namespace binder;

using OC = OrbitCamera;

// create and initWithDuration take the same seven floats. As all have one type, a swapped pair
// cannot be noticed by the binder, so the order must follow the engine's parameters.
const Row kOrbitCameraRows[] = {
    constructor<OC, New<>>(),
    function<OC, Static<&OC::create, Float, Float, Float, Float, Float, Float, Float>>("create"),
    method<OC, Member<&OC::initWithDuration, Float, Float, Float, Float, Float, Float, Float>>("initWithDuration"),
};

} // namespace lua_cc_actions

namespace lua_cc_ac = lua_cc_actions;

// The parent is given by name, so it does not matter that the table of ActionCamera is defined
// further down.
const binder::ClassTable kCc_OrbitCamera =
    binder::classTable<OrbitCamera>("cc.ActionCamera", lua_cc_ac::kOrbitCameraRows);

namespace lua_cc_action_base {
using namespace binder;

using AC = ActionCamera;

// setEye takes three numbers or one vector table, and the counts of 3 and 1 keep the forms apart.
// setUp and setCenter take the vector form alone.
const Row kActionCameraRows[] = {
    constructor<AC, New<>>(),
    method<AC, Member<overload<void(float, float, float)>(&AC::setEye), Float, Float, Float>,
           Member<overload<void(const Vec3&)>(&AC::setEye), Vec3T>>("setEye"),
    method<AC, Member<&AC::getEye>>("getEye"),
    method<AC, Member<&AC::setUp, Vec3T>>("setUp"),
    method<AC, Member<&AC::getCenter>>("getCenter"),
    method<AC, Member<&AC::setCenter, Vec3T>>("setCenter"),
    method<AC, Member<&AC::getUp>>("getUp"),
};

} // namespace lua_cc_action_base

const binder::ClassTable kCc_ActionCamera =
    binder::classTable<ActionCamera>("cc.ActionInterval", lua_cc_action_base::kActionCameraRows);

} // namespace veved2d
