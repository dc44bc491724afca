/*
 * Describes to the Lua binder the actions that wrap or join other actions, and DelayTime beside
 * them. Inner actions are passed as objects, and the type in each Obj or Objs decides what a row
 * accepts. Sequence and Spawn share one row template, while their create, which takes an argument
 * list or a table, is written by hand in ActionMenuManual.cpp. Each class here has
 * cc.ActionInterval as its parent.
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

using TA = TargetedAction;

// The node comes first and the action second, in create as in initWithTarget. The forced target
// can be replaced later; the inner action has no row of its own.
const Row kTargetedActionRows[] = {
    constructor<TA, New<>>(),
    function<TA, Static<&TA::create, Obj<Node>, Obj<FiniteTimeAction>>>("create"),
    method<TA, Member<&TA::initWithTarget, Obj<Node>, Obj<FiniteTimeAction>>>("initWithTarget"),
    method<TA, Member<&TA::getForcedTarget>>("getForcedTarget"),
    method<TA, Member<&TA::setForcedTarget, Obj<Node>>>("setForcedTarget"),
};

// The repeat count is read as UInt, and neither create nor initWithAction gives it a default, so
// scripts must pass it.
const Row kRepeatRows[] = {
    constructor<Repeat, New<>>(),
    function<Repeat, Static<&Repeat::create, Obj<FiniteTimeAction>, UInt>>("create"),
    method<Repeat, Member<&Repeat::initWithAction, Obj<FiniteTimeAction>, UInt>>("initWithAction"),
    method<Repeat, Member<&Repeat::getInnerAction>>("getInnerAction"),
    method<Repeat, Member<&Repeat::setInnerAction, Obj<FiniteTimeAction>>>("setInnerAction"),
};

using RF = RepeatForever;

// The inner action must be an ActionInterval here, where Repeat takes any FiniteTimeAction. Keep
// the three rows that take it on the same type, or setInnerAction would admit what create refuses.
const Row kRepeatForeverRows[] = {
    constructor<RF, New<>>(),
    function<RF, Static<&RF::create, Obj<ActionInterval>>>("create"),
    method<RF, Member<&RF::initWithAction, Obj<ActionInterval>>>("initWithAction"),
    method<RF, Member<&RF::getInnerAction>>("getInnerAction"),
    method<RF, Member<&RF::setInnerAction, Obj<ActionInterval>>>("setInnerAction"),
};

// init from an array (skipping what is no action) and from two actions
template <class T>
constexpr Row listRows[] = {
    constructor<T, New<>>(),
    method<T, Member<&T::init, Objs<FiniteTimeAction>>>("init"),
    method<T, Member<&T::initWithTwoActions, Obj<FiniteTimeAction>, Obj<FiniteTimeAction>>>("initWithTwoActions"),
};

} // namespace lua_cc_actions

namespace lua_cc_ac = lua_cc_actions;

const binder::ClassTable kCc_TargetedAction =
    binder::classTable<TargetedAction>("cc.ActionInterval", lua_cc_ac::kTargetedActionRows);
const binder::ClassTable kCc_Repeat = binder::classTable<Repeat>("cc.ActionInterval", lua_cc_ac::kRepeatRows);
const binder::ClassTable kCc_RepeatForever =
    binder::classTable<RepeatForever>("cc.ActionInterval", lua_cc_ac::kRepeatForeverRows);
// listRows is instantiated once for each class, so a row added to the template reaches both
// Sequence and Spawn.
const binder::ClassTable kCc_Sequence =
    binder::classTable<Sequence>("cc.ActionInterval", lua_cc_ac::listRows<Sequence>);
const binder::ClassTable kCc_Spawn = binder::classTable<Spawn>("cc.ActionInterval", lua_cc_ac::listRows<Spawn>);

namespace lua_cc_action_base {
using namespace binder;

using DT = DelayTime;

// The duration is given through create; this list has no initWithDuration row of its own.
const Row kDelayTimeRows[] = {
    constructor<DT, New<>>(),
    function<DT, Static<&DT::create, Float>>("create"),
};

} // namespace lua_cc_action_base

const binder::ClassTable kCc_DelayTime =
    binder::classTable<DelayTime>("cc.ActionInterval", lua_cc_action_base::kDelayTimeRows);

} // namespace veved2d
