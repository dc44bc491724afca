/*
 * Describes ActionTween to the Lua binder. Each row ties a script name to an engine function and
 * to the way its arguments are read, and the class table joins the rows to the parent
 * cc.ActionInterval.
 */
#include "scripting/lua-bindings/modules/cc/Catalogue.h"
#include "scripting/lua-bindings/modules/cc/Classes.h"

#include "engine/scene2d/nodes/Node.h"
#include "engine/scene2d/actions/Action.h"
#include "engine/scene2d/actions/ActionManager.h"
#include "engine/scene2d/actions/ActionTween.h"
#include "engine/scene2d/actions/CameraActions.h"
#include "engine/scene2d/actions/CompositeActions.h"
#include "engine/scene2d/actions/InstantActions.h"
#include "engine/scene2d/actions/IntervalActions.h"

namespace veved2d {

namespace lua_cc_action_base {
using namespace binder;

using AT = ActionTween;

// Both rows read a float, a string and two floats, in the engine's order. There is no constructor
// row in this list, unlike that of most actions here.
const Row kActionTweenRows[] = {
    method<AT, Member<&AT::initWithDuration, Float, Str, Float, Float>>("initWithDuration"),
    function<AT, Static<&AT::create, Float, Str, Float, Float>>("create"),
};

} // namespace lua_cc_action_base

const binder::ClassTable kCc_ActionTween =
    binder::classTable<ActionTween>("cc.ActionInterval", lua_cc_action_base::kActionTweenRows);

} // namespace veved2d
