/*
 * Describes ActionManager to the Lua binder, so that scripts can add, find, count, pause and
 * remove the actions running on nodes. The rows sit in the same namespace as those of the base
 * actions, and the class table below gives them cc.Ref as parent. Scripts can also construct a
 * manager of their own.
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

using AM = ActionManager;

// Argument order follows the C++ signatures and is not uniform: getActionByTag takes the tag and
// then the node, getNumberOfRunningActionsInTargetByTag the node and then the tag. Tags are signed
// and flags unsigned, and the final Bool of addAction has no default, so scripts must pass it.
const Row kActionManagerRows[] = {
    constructor<AM, New<>>(),
    method<AM, Member<&AM::getActionByTag, Int, Obj<Node>>>("getActionByTag"),
    method<AM, Member<&AM::removeActionByTag, Int, Obj<Node>>>("removeActionByTag"),
    method<AM, Member<&AM::removeActionsByFlags, UInt, Obj<Node>>>("removeActionsByFlags"),
    method<AM, Member<&AM::removeAllActions>>("removeAllActions"),
    method<AM, Member<&AM::addAction, Obj<Action>, Obj<Node>, Bool>>("addAction"),
    method<AM, Member<&AM::resumeTarget, Obj<Node>>>("resumeTarget"),
    method<AM, Member<&AM::getNumberOfRunningActions>>("getNumberOfRunningActions"),
    method<AM, Member<&AM::pauseTarget, Obj<Node>>>("pauseTarget"),
    method<AM, Member<&AM::getNumberOfRunningActionsInTarget, Obj<Node>>>("getNumberOfRunningActionsInTarget"),
    method<AM, Member<&AM::removeAllActionsFromTarget, Obj<Node>>>("removeAllActionsFromTarget"),
    method<AM, Member<&AM::resumeTargets, Objs<Node>>>("resumeTargets"),
    method<AM, Member<&AM::removeAction, Obj<Action>>>("removeAction"),
    method<AM, Member<&AM::pauseAllRunningActions>>("pauseAllRunningActions"),
    method<AM, Member<&AM::update, Float>>("update"),
    method<AM, Member<&AM::removeAllActionsByTag, Int, Obj<Node>>>("removeAllActionsByTag"),
    method<AM, Member<&AM::getNumberOfRunningActionsInTargetByTag, Obj<Node>, Int>>(
        "getNumberOfRunningActionsInTargetByTag"),
};

} // namespace lua_cc_action_base

// The parent is named by its Lua name, not its C++ type, so the compiler does not notice a
// misspelling here.
const binder::ClassTable kCc_ActionManager =
    binder::classTable<ActionManager>("cc.Ref", lua_cc_action_base::kActionManagerRows);

} // namespace veved2d
