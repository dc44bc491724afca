/*
 * Describes the base action classes, Follow and Speed to the Lua binder. Each row ties a Lua name
 * to a C++ member or static function and lists the kinds its arguments are converted to; each
 * class table then joins a class's rows to the name of its Lua parent. The chain runs from cc.Ref
 * through cc.Action and cc.FiniteTimeAction to cc.ActionInterval, while Follow and Speed hang
 * directly from cc.Action and so do not get the duration methods.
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
#include "engine/scene2d/grid/GridActions.h"
#include "engine/scene2d/actions/ProgressActions.h"

namespace veved2d {

namespace lua_cc_action_base {
using namespace binder;

using A = Action;

// There is no constructor or create row here, nor in the two tables that follow, so these rows
// give Lua no way to make a bare base action. The member pointers are taken without a signature,
// which compiles only while each name has a single overload.
const Row kActionRows[] = {
    method<A, Member<&A::startWithTarget, Obj<Node>>>("startWithTarget"),
    method<A, Member<&A::setOriginalTarget, Obj<Node>>>("setOriginalTarget"),
    method<A, Member<&A::clone>>("clone"),
    method<A, Member<&A::getOriginalTarget>>("getOriginalTarget"),
    method<A, Member<&A::stop>>("stop"),
    method<A, Member<&A::update, Float>>("update"),
    method<A, Member<&A::getTarget>>("getTarget"),
    method<A, Member<&A::getFlags>>("getFlags"),
    method<A, Member<&A::step, Float>>("step"),
    method<A, Member<&A::setTag, Int>>("setTag"),
    method<A, Member<&A::setFlags, UInt>>("setFlags"),
    method<A, Member<&A::getTag>>("getTag"),
    method<A, Member<&A::setTarget, Obj<Node>>>("setTarget"),
    method<A, Member<&A::isDone>>("isDone"),
    method<A, Member<&A::reverse>>("reverse"),
};

using FTA = FiniteTimeAction;

const Row kFiniteTimeActionRows[] = {
    method<FTA, Member<&FTA::setDuration, Float>>("setDuration"),
    method<FTA, Member<&FTA::getDuration>>("getDuration"),
};

using AI = ActionInterval;

// The base operations, also for actions that keep a rate of their own.
const Row kActionIntervalRows[] = {
    method<AI, Member<&AI::getAmplitudeRate>>("getAmplitudeRate"),
    method<AI, Member<&AI::initWithDuration, Float>>("initWithDuration"),
    method<AI, Member<&AI::setAmplitudeRate, Float>>("setAmplitudeRate"),
    method<AI, Member<&AI::getElapsed>>("getElapsed"),
};

using FO = Follow;

// Supplies the boundary when Lua leaves it out: create(node) reaches Follow::create as (node,
// Rect::ZERO). Opt takes the default as a function address, so Rect::ZERO is read when this runs
// and not while the tables are being set up.
Rect followNoBoundary()
{
    return Rect::ZERO;
}
using Boundary = Opt<RectT, &followNoBoundary>;

// The boundary is the last argument in every row that takes one, so leaving it out does not shift
// the others. The two offsets have no default and must be given.
const Row kFollowRows[] = {
    constructor<FO, New<>>(),
    method<FO, Member<&FO::setBoundarySet, Bool>>("setBoundarySet"),
    method<FO, Member<&FO::initWithTarget, Obj<Node>, Boundary>>("initWithTarget"),
    method<FO, Member<&FO::initWithTargetAndOffset, Obj<Node>, Float, Float, Boundary>>("initWithTargetAndOffset"),
    method<FO, Member<&FO::isBoundarySet>>("isBoundarySet"),
    function<FO, Static<&FO::create, Obj<Node>, Boundary>>("create"),
    function<FO, Static<&FO::createWithOffset, Obj<Node>, Float, Float, Boundary>>("createWithOffset"),
};

} // namespace lua_cc_action_base

// CcModule.cpp takes the address of this constant under the name kCc_ plus the class name. A const
// at namespace scope is private to its file unless an extern declaration comes first, so the
// header declaring it has to stay included.
const binder::ClassTable kCc_Action = binder::classTable<Action>("cc.Ref", lua_cc_action_base::kActionRows);
const binder::ClassTable kCc_FiniteTimeAction =
    binder::classTable<FiniteTimeAction>("cc.Action", lua_cc_action_base::kFiniteTimeActionRows);
const binder::ClassTable kCc_ActionInterval =
    binder::classTable<ActionInterval>("cc.FiniteTimeAction", lua_cc_action_base::kActionIntervalRows);
const binder::ClassTable kCc_Follow = binder::classTable<Follow>("cc.Action", lua_cc_action_base::kFollowRows);

namespace lua_cc_actions {
using namespace binder;

// Both create and initWithAction want an ActionInterval and a speed, with no default for either.
const Row kSpeedRows[] = {
    constructor<Speed, New<>>(),
    function<Speed, Static<&Speed::create, Obj<ActionInterval>, Float>>("create"),
    method<Speed, Member<&Speed::initWithAction, Obj<ActionInterval>, Float>>("initWithAction"),
    method<Speed, Member<&Speed::getInnerAction>>("getInnerAction"),
    method<Speed, Member<&Speed::setInnerAction, Obj<ActionInterval>>>("setInnerAction"),
    method<Speed, Member<&Speed::getSpeed>>("getSpeed"),
    method<Speed, Member<&Speed::setSpeed, Float>>("setSpeed"),
};

} // namespace lua_cc_actions

namespace lua_cc_ac = lua_cc_actions;

const binder::ClassTable kCc_Speed = binder::classTable<Speed>("cc.Action", lua_cc_ac::kSpeedRows);

} // namespace veved2d
