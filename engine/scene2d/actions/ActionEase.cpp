/*
 * Wraps an interval action and changes the pace at which it progresses. A create call runs
 * initWithAction, which adopts the inner action and its duration; start, update and stop are then
 * forwarded to that action. The base classes pass time on as it is and return null from clone and
 * reverse. The Bezier ease and the classes generated from the header's tables put the time through
 * a curve first, and build their copies around a cloned or reversed inner action.
 */
#include "engine/scene2d/actions/ActionEase.h"

#include "engine/base/Log.h"
#include "engine/scene2d/nodes/Node.h"
#include "engine/scene2d/actions/TweenFunction.h"

namespace veved2d {

// ActionEase

ActionEase::~ActionEase()
{
    _inner.reset();
}

// The null test comes first because the later checks use the action. _inner is set only when all
// of them pass, so a new ease whose init failed has no inner action, which is why the other
// methods test for it.
bool ActionEase::initWithAction(ActionInterval* action)
{
    if (!action || !takeNestingDepth("ActionEase::initWithAction", action) || !initWithDuration(action->getDuration()))
        return false;
    _inner = action;
    return true;
}

void ActionEase::startWithTarget(Node* target)
{
    if (!target || !_inner) {
        log("ActionEase::startWithTarget error: target or _inner is nullptr!");
        return;
    }
    // The base goes first because the inner action is started with _target, the base's field,
    // rather than with the argument.
    ActionInterval::startWithTarget(target);
    _inner->startWithTarget(_target);
}

void ActionEase::stop()
{
    if (_inner)
        _inner->stop();
    ActionInterval::stop();
}

// EaseRateAction and EaseElastic inherit this, so their stored rate or period has no effect until
// a subclass's update uses it.
void ActionEase::update(float time)
{
    if (_inner)
        _inner->update(time);
}

ActionEase* ActionEase::clone() const
{
    return nullptr;
}

ActionEase* ActionEase::reverse() const
{
    return nullptr;
}

// EaseRateAction, EaseElastic

EaseRateAction* EaseRateAction::create(ActionInterval* action, float rate)
{
    return initAutoreleased(new EaseRateAction(), [&](EaseRateAction* e) { return e->initWithAction(action, rate); });
}

bool EaseRateAction::initWithAction(ActionInterval* action, float rate)
{
    if (!ActionEase::initWithAction(action))
        return false;
    _rate = rate;
    return true;
}

EaseRateAction* EaseRateAction::clone() const
{
    return nullptr;
}

EaseRateAction* EaseRateAction::reverse() const
{
    return nullptr;
}

bool EaseElastic::initWithAction(ActionInterval* action, float period)
{
    if (!ActionEase::initWithAction(action))
        return false;
    _period = period;
    return true;
}

EaseElastic* EaseElastic::clone() const
{
    return nullptr;
}

EaseElastic* EaseElastic::reverse() const
{
    return nullptr;
}

// EaseBezierAction

EaseBezierAction* EaseBezierAction::create(ActionInterval* action)
{
    return initAutoreleased(new EaseBezierAction(), [&](EaseBezierAction* e) { return e->initWithAction(action); });
}

// create leaves all four values at 0, so this belongs after it. They are read on each update, so a
// change during a run shows from the next one.
void EaseBezierAction::setBezierParamer(float p0, float p1, float p2, float p3)
{
    _p0 = p0;
    _p1 = p1;
    _p2 = p2;
    _p3 = p3;
}

void EaseBezierAction::update(float time)
{
    if (_inner)
        _inner->update(tweenfunc::cubicBezierValue(_p0, _p1, _p2, _p3, time));
}

EaseBezierAction* EaseBezierAction::clone() const
{
    // The copy gets its own clone of the inner action instead of sharing this one. If that clone
    // is null, initWithAction rejects it, hence the test before the control values are copied.
    EaseBezierAction* copy = _inner ? create(_inner->clone()) : nullptr;
    if (copy)
        copy->setBezierParamer(_p0, _p1, _p2, _p3);
    return copy;
}

EaseBezierAction* EaseBezierAction::reverse() const
{
    // Both the inner action and the order of the values are turned round: 0.1, 0.4, 0.6, 0.9
    // become 0.9, 0.6, 0.4, 0.1.
    EaseBezierAction* reversed = _inner ? create(_inner->reverse()) : nullptr;
    if (reversed)
        reversed->setBezierParamer(_p3, _p2, _p1, _p0);
    return reversed;
}

// The concrete eases

#define VEVED_DEFINE_PLAIN_EASE(Name, curve, Reverse, ReverseResult)                               \
    Name* Name::create(ActionInterval* action)                                                     \
    {                                                                                              \
        return initAutoreleased(new Name(), [&](Name* e) { return e->initWithAction(action); });   \
    }                                                                                              \
    void Name::update(float time)                                                                  \
    {                                                                                              \
        if (_inner)                                                                                \
            _inner->update(tweenfunc::curve(time));                                                \
    }                                                                                              \
    Name* Name::clone() const                                                                      \
    {                                                                                              \
        return _inner ? create(_inner->clone()) : nullptr;                                         \
    }                                                                                              \
    ReverseResult* Name::reverse() const                                                           \
    {                                                                                              \
        return _inner ? Reverse::create(_inner->reverse()) : nullptr;                              \
    }

#define VEVED_DEFINE_PARAM_EASE(Name, Base, curve, Reverse, ReverseResult, field, reverseValue, defaultValue) \
    Name* Name::create(ActionInterval* action, float value)                                        \
    {                                                                                              \
        return initAutoreleased(new Name(), [&](Name* e) { return e->initWithAction(action, value); }); \
    }                                                                                              \
    void Name::update(float time)                                                                  \
    {                                                                                              \
        if (_inner)                                                                                \
            _inner->update(tweenfunc::curve(time, field));                                         \
    }                                                                                              \
    Name* Name::clone() const                                                                      \
    {                                                                                              \
        return _inner ? create(_inner->clone(), field) : nullptr;                                  \
    }                                                                                              \
    ReverseResult* Name::reverse() const                                                           \
    {                                                                                              \
        return _inner ? Reverse::create(_inner->reverse(), reverseValue) : nullptr;                \
    }

// Each row becomes a create, update, clone and reverse. EaseSineIn, for example, runs
// sinusoidalEaseIn and reverses to an EaseSineOut returned as ActionEase. The header declares the
// classes beforehand, so a row may name one defined further down.
VEVED_PLAIN_EASES(VEVED_DEFINE_PLAIN_EASE)
VEVED_PARAM_EASES(VEVED_DEFINE_PARAM_EASE)

#undef VEVED_DEFINE_PLAIN_EASE
#undef VEVED_DEFINE_PARAM_EASE

} // namespace veved2d
