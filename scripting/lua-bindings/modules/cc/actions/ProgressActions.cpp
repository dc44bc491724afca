/*
 * Describes the two progress actions to the Lua binder as constant data. Each row pairs a Lua name
 * with a typed wrapper around an engine function, and each class table at the end joins one row
 * array to its C++ type and to its Lua parent, cc.ActionInterval.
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

namespace veved2d {

namespace lua_cc_actions {
using namespace binder;

// create is a function row, called without an object, while initWithDuration is a method row and
// needs one, such as the result of new.
const Row kProgressFromToRows[] = {
    constructor<ProgressFromTo, New<>>(),
    function<ProgressFromTo, Static<&ProgressFromTo::create, Float, Float, Float>>("create"),
    method<ProgressFromTo, Member<&ProgressFromTo::initWithDuration, Float, Float, Float>>("initWithDuration"),
};

// Takes one float fewer than the rows above, in both create and initWithDuration.
const Row kProgressToRows[] = {
    constructor<ProgressTo, New<>>(),
    function<ProgressTo, Static<&ProgressTo::create, Float, Float>>("create"),
    method<ProgressTo, Member<&ProgressTo::initWithDuration, Float, Float>>("initWithDuration"),
};

} // namespace lua_cc_actions

namespace lua_cc_ac = lua_cc_actions;

const binder::ClassTable kCc_ProgressFromTo =
    binder::classTable<ProgressFromTo>("cc.ActionInterval", lua_cc_ac::kProgressFromToRows);
const binder::ClassTable kCc_ProgressTo =
    binder::classTable<ProgressTo>("cc.ActionInterval", lua_cc_ac::kProgressToRows);

} // namespace veved2d
