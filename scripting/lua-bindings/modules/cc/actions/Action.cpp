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
using A = Action;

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

using AM = ActionManager;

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

using AC = ActionCamera;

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

using AF = ActionFloat;
using FloatCallback = Callback<AF::ActionFloatCallback>;

const Row kActionFloatRows[] = {
    constructor<AF, New<>>(),
    method<AF, Member<&AF::initWithDuration, Float, Float, Float, FloatCallback>>("initWithDuration"),
    function<AF, Static<&AF::create, Float, Float, Float, FloatCallback>>("create"),
};

using AT = ActionTween;

const Row kActionTweenRows[] = {
    method<AT, Member<&AT::initWithDuration, Float, Str, Float, Float>>("initWithDuration"),
    function<AT, Static<&AT::create, Float, Str, Float, Float>>("create"),
};

using CF = CallFunc;

const Row kCallFuncRows[] = {
    constructor<CF, New<>>(),
    method<CF, Member<&CF::execute>>("execute"),
    method<CF, Member<&CF::getTargetCallback>>("getTargetCallback"),
    method<CF, Member<&CF::setTargetCallback, Obj<Ref>>>("setTargetCallback"),
};

using DT = DelayTime;

const Row kDelayTimeRows[] = {
    constructor<DT, New<>>(),
    function<DT, Static<&DT::create, Float>>("create"),
};

const Row kHideRows[] = {
    constructor<Hide, New<>>(),
    function<Hide, Static<&Hide::create>>("create"),
};

using FO = Follow;

Rect followNoBoundary()
{
    return Rect::ZERO;
}
using Boundary = Opt<RectT, &followNoBoundary>;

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

const binder::ClassTable kCc_Action = binder::classTable<Action>("cc.Ref", lua_cc_action_base::kActionRows);
const binder::ClassTable kCc_FiniteTimeAction =
    binder::classTable<FiniteTimeAction>("cc.Action", lua_cc_action_base::kFiniteTimeActionRows);
const binder::ClassTable kCc_ActionInterval =
    binder::classTable<ActionInterval>("cc.FiniteTimeAction", lua_cc_action_base::kActionIntervalRows);
const binder::ClassTable kCc_ActionManager =
    binder::classTable<ActionManager>("cc.Ref", lua_cc_action_base::kActionManagerRows);
const binder::ClassTable kCc_ActionCamera =
    binder::classTable<ActionCamera>("cc.ActionInterval", lua_cc_action_base::kActionCameraRows);
const binder::ClassTable kCc_ActionFloat =
    binder::classTable<ActionFloat>("cc.ActionInterval", lua_cc_action_base::kActionFloatRows);
const binder::ClassTable kCc_ActionTween =
    binder::classTable<ActionTween>("cc.ActionInterval", lua_cc_action_base::kActionTweenRows);
const binder::ClassTable kCc_CallFunc =
    binder::classTable<CallFunc>("cc.ActionInstant", lua_cc_action_base::kCallFuncRows);
const binder::ClassTable kCc_DelayTime =
    binder::classTable<DelayTime>("cc.ActionInterval", lua_cc_action_base::kDelayTimeRows);
const binder::ClassTable kCc_Hide = binder::classTable<Hide>("cc.ActionInstant", lua_cc_action_base::kHideRows);
const binder::ClassTable kCc_Follow = binder::classTable<Follow>("cc.Action", lua_cc_action_base::kFollowRows);

} // namespace veved2d
