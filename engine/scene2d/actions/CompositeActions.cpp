/*
 * Builds larger actions out of smaller ones by turning a parent's progress t, which runs from 0 to
 * 1, into progress for its parts. Longer lists are folded into nested pairs, so Sequence and Spawn
 * hold exactly two parts each. The composites' init functions check the action and the nesting
 * depth before storing anything. startWithTarget has to come before update, because it resets the
 * bookkeeping that update reads. RepeatForever differs in that it passes raw time on through step.
 * clone and reverse make new trees from copies of the parts.
 */
#include "engine/scene2d/actions/CompositeActions.h"

#include "engine/base/Log.h"
#include "engine/scene2d/nodes/Node.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdarg>

namespace veved2d {

namespace {

// Sequence::isDone and Repeat use this to treat instants differently from intervals. A null
// pointer gives false, and so does an ExtraAction, which derives from FiniteTimeAction directly.
bool isInstantAction(const FiniteTimeAction* action)
{
    return dynamic_cast<const ActionInstant*>(action) != nullptr;
}

// A null-terminated list folded from the left into pairs; one action is
// paired with an empty action.
template <class Pair>
Pair* pairChainFromList(FiniteTimeAction* first, va_list args)
{
    // A null first action already ends the list, so no further argument may be read.
    if (!first)
        return nullptr;
    FiniteTimeAction* next = va_arg(args, FiniteTimeAction*);
    if (!next)
        return Pair::createWithTwoActions(first, ExtraAction::create());
    // For A, B, C the pair (A, B) becomes the first half of ((A, B), C). The loop tests prev
    // before calling va_arg, so the rest of the list stays unread once a pair is refused.
    Pair* prev = Pair::createWithTwoActions(first, next);
    // A pair refused (too deep) ends the fold with its one line.
    while (prev && (next = va_arg(args, FiniteTimeAction*)) != nullptr)
        prev = Pair::createWithTwoActions(prev, next);
    return prev;
}

// The same for a vector, the last pair being the one initialised.
template <class Pair>
bool initPairChain(Pair* self, const Vector<FiniteTimeAction*>& actions, const char* caller)
{
    const ssize_t count = actions.size();
    // An empty list fails without a log line.
    if (count == 0)
        return false;
    if (count == 1)
        return self->initWithTwoActions(actions.at(0), ExtraAction::create());
    // The chain nests at least one level per action after the first.
    if (count - 1 > Action::kDeepestNesting) {
        // Testing the count first means that no pairs are built for a hopeless list. A list that
        // passes can still be refused by takeNestingDepth, since its actions may be nested
        // themselves.
        log("%s: a list of %ld actions nests past %d levels, refused", caller, static_cast<long>(count),
            Action::kDeepestNesting);
        return false;
    }
    // The loop leaves out the last action, which self takes as its second half. For A, B, C, D it
    // builds ((A, B), C) and self becomes (((A, B), C), D). With two actions the loop does not
    // run.
    FiniteTimeAction* prev = actions.at(0);
    for (ssize_t i = 1; i < count - 1 && prev; ++i)
        prev = Pair::createWithTwoActions(prev, actions.at(i));
    // A pair refused on the way has logged why.
    return prev && self->initWithTwoActions(prev, actions.at(count - 1));
}

} // namespace

// Sequence

Sequence::~Sequence()
{
    // The parts are raw pointers holding the references taken by replaceRetained in
    // initWithTwoActions, so they must be given back by hand.
    releaseAndClear(_actions[0]);
    releaseAndClear(_actions[1]);
}

Sequence* Sequence::create(FiniteTimeAction* action1, ...)
{
    va_list args;
    va_start(args, action1);
    Sequence* sequence = pairChainFromList<Sequence>(action1, args);
    // va_end has to run in the function that called va_start, so the result is held until the list
    // is closed.
    va_end(args);
    return sequence;
}

Sequence* Sequence::create(const Vector<FiniteTimeAction*>& actions)
{
    return initAutoreleased(new Sequence(), [&](Sequence* s) { return s->init(actions); });
}

Sequence* Sequence::createWithTwoActions(FiniteTimeAction* actionOne, FiniteTimeAction* actionTwo)
{
    return initAutoreleased(new Sequence(), [&](Sequence* s) { return s->initWithTwoActions(actionOne, actionTwo); });
}

bool Sequence::init(const Vector<FiniteTimeAction*>& actions)
{
    return initPairChain(this, actions, "Sequence::init");
}

bool Sequence::initWithTwoActions(FiniteTimeAction* actionOne, FiniteTimeAction* actionTwo)
{
    if (!actionOne || !actionTwo) {
        log("Sequence::initWithTwoActions error: action is nullptr!!");
        return false;
    }
    // A refusal returns before the duration and the parts are set.
    if (!takeNestingDepth("Sequence::initWithTwoActions", actionOne, actionTwo))
        return false;
    initWithDuration(actionOne->getDuration() + actionTwo->getDuration());
    replaceRetained(_actions[0], actionOne);
    replaceRetained(_actions[1], actionTwo);
    return true;
}

void Sequence::startWithTarget(Node* target)
{
    if (!target) {
        log("Sequence::startWithTarget error: target is nullptr!");
        return;
    }
    if (!_actions[0] || !_actions[1]) {
        log("Sequence::startWithTarget error: _actions[0] or _actions[1] is nullptr!");
        return;
    }
    // Durations of 1 and 3 give a split of 1 / 4 = 0.25. A first part without length gives 0, so
    // update goes straight to the second part. A second part without length gives 1, so it is
    // reached only at t = 1. For a total near zero the split keeps its value, initially 0, which
    // also avoids dividing by zero.
    if (_duration > FLT_EPSILON) {
        const float first = _actions[0]->getDuration();
        _split = first > FLT_EPSILON ? first / _duration : 0.0f;
    }
    ActionInterval::startWithTarget(target);
    // Tells update that neither part has started in this run. The parts are not started here but
    // in update, when t first reaches them.
    _last = -1;
}

void Sequence::stop()
{
    // Only the part that ran last can still be running, because update stops a part when it moves
    // to the other. Before the first update there is nothing to stop.
    if (_last >= 0 && _actions[_last])
        _actions[_last]->stop();
    ActionInterval::stop();
}

// Picks the part that t falls in, finishes the other one if needed, then passes on the rescaled
// progress. With a split of 0.25, t = 0.125 is 0.5 of the first part and t = 0.5 is 0.25 / 0.75,
// about 0.33, of the second.
void Sequence::update(float t)
{
    if (!_actions[0] || !_actions[1])
        return;
    int found;
    float newT;
    if (t < _split) {
        found = 0;
        newT = _split != 0.0f ? t / _split : 1.0f;
    } else {
        found = 1;
        // With a split of 1 this branch is reached at t = 1, where the formula would divide 0 by
        // 0.
        newT = _split == 1.0f ? 1.0f : (t - _split) / (1.0f - _split);
    }

    // One long frame can jump over the split, so the first part is brought to its end state before
    // the second starts from it.
    if (found == 1) {
        if (_last == -1) {
            // The first part never ran: it runs now in one go.
            _actions[0]->startWithTarget(_target);
            _actions[0]->update(1.0f);
            _actions[0]->stop();
        } else if (_last == 0) {
            _actions[0]->update(1.0f);
            _actions[0]->stop();
        }
    } else if (_last == 1) {
        // Running backwards.
        _actions[1]->update(0.0f);
        // This happens when t falls back below the split, as it does under ReverseTime. The second
        // part is stopped at its beginning before the first is started again.
        _actions[1]->stop();
    }

    FiniteTimeAction* part = _actions[found];
    // A part that is done gets no more updates, which keeps an instant from firing again on every
    // later frame.
    if (found == _last && part->isDone())
        return;
    if (found != _last)
        part->startWithTarget(_target);
    part->update(newT);
    _last = found;
}

bool Sequence::isDone() const
{
    // An instant second part does its work only when update reaches it, so the sequence also waits
    // for that part's own flag.
    if (_actions[1] && isInstantAction(_actions[1]))
        return _done && _actions[1]->isDone();
    return _done;
}

Sequence* Sequence::clone() const
{
    if (!_actions[0] || !_actions[1])
        return nullptr;
    // The parts are cloned too, so the two sequences share no running state. A null clone is
    // refused by initWithTwoActions.
    return createWithTwoActions(_actions[0]->clone(), _actions[1]->clone());
}

Sequence* Sequence::reverse() const
{
    if (!_actions[0] || !_actions[1])
        return nullptr;
    // Both the order and the parts are turned round: A then B becomes reversed B then reversed A.
    return createWithTwoActions(_actions[1]->reverse(), _actions[0]->reverse());
}

// Spawn

Spawn::~Spawn()
{
    _one.reset();
    _two.reset();
}

Spawn* Spawn::create(FiniteTimeAction* action1, ...)
{
    va_list args;
    va_start(args, action1);
    Spawn* spawn = pairChainFromList<Spawn>(action1, args);
    va_end(args);
    return spawn;
}

Spawn* Spawn::create(const Vector<FiniteTimeAction*>& actions)
{
    return initAutoreleased(new Spawn(), [&](Spawn* s) { return s->init(actions); });
}

Spawn* Spawn::createWithTwoActions(FiniteTimeAction* action1, FiniteTimeAction* action2)
{
    return initAutoreleased(new Spawn(), [&](Spawn* s) { return s->initWithTwoActions(action1, action2); });
}

bool Spawn::init(const Vector<FiniteTimeAction*>& actions)
{
    return initPairChain(this, actions, "Spawn::init");
}

bool Spawn::initWithTwoActions(FiniteTimeAction* action1, FiniteTimeAction* action2)
{
    if (!action1 || !action2) {
        log("Spawn::initWithTwoActions error: action is nullptr!");
        return false;
    }
    const float d1 = action1->getDuration();
    const float d2 = action2->getDuration();

    FiniteTimeAction* one = action1;
    FiniteTimeAction* two = action2;
    // Lengths of 2 and 0.5 turn the second part into a sequence of itself and a delay of 1.5. Both
    // parts then last 2, which lets update hand the same t to each. Equal lengths need no padding.
    if (d1 > d2)
        two = Sequence::createWithTwoActions(action2, DelayTime::create(d1 - d2));
    else if (d1 < d2)
        one = Sequence::createWithTwoActions(action1, DelayTime::create(d2 - d1));
    // A padded part refused as too deep has logged why.
    if (!one || !two || !takeNestingDepth("Spawn::initWithTwoActions", one, two))
        return false;
    initWithDuration(std::max(d1, d2));
    _one = one;
    _two = two;
    return true;
}

void Spawn::startWithTarget(Node* target)
{
    if (!target) {
        log("Spawn::startWithTarget error: target is nullptr!");
        return;
    }
    if (!_one || !_two) {
        log("Spawn::startWithTarget error: _one or _two is nullptr!");
        return;
    }
    // Unlike in Sequence, both parts start at once, so stop later has to end both.
    ActionInterval::startWithTarget(target);
    _one->startWithTarget(target);
    _two->startWithTarget(target);
}

void Spawn::stop()
{
    if (_one)
        _one->stop();
    if (_two)
        _two->stop();
    ActionInterval::stop();
}

void Spawn::update(float t)
{
    if (_one)
        _one->update(t);
    if (_two)
        _two->update(t);
}

Spawn* Spawn::clone() const
{
    if (!_one || !_two)
        return nullptr;
    return createWithTwoActions(_one->clone(), _two->clone());
}

Spawn* Spawn::reverse() const
{
    if (!_one || !_two)
        return nullptr;
    // The padding is reversed along with its part, so the delay comes first. A part of 0.5 in a
    // spawn of 2 then starts at 1.5 and still ends with the other.
    return createWithTwoActions(_one->reverse(), _two->reverse());
}

// Repeat

Repeat::~Repeat()
{
    _innerAction.reset();
}

Repeat* Repeat::create(FiniteTimeAction* action, unsigned int times)
{
    return initAutoreleased(new Repeat(), [&](Repeat* r) { return r->initWithAction(action, times); });
}

bool Repeat::initWithAction(FiniteTimeAction* action, unsigned int times)
{
    if (!action || !takeNestingDepth("Repeat::initWithAction", action))
        return false;
    // Three repetitions of an action of length 2 last 6.
    initWithDuration(static_cast<float>(times) * action->getDuration());
    _times = times;
    setInnerAction(action);
    _total = 0;
    return true;
}

void Repeat::setInnerAction(FiniteTimeAction* action)
{
    if (!takeNestingDepth("Repeat::setInnerAction", action))
        return;
    // The duration and the repetition count stay as they are. Only the instant flag is renewed,
    // because update depends on it.
    _innerAction = action;
    _actionInstant = isInstantAction(action);
}

void Repeat::startWithTarget(Node* target)
{
    _total = 0;
    // The first boundary lies one repetition into the whole, for example 2 / 6, about 0.33.
    _nextDt = _innerAction ? _innerAction->getDuration() / _duration : 0.0f;
    ActionInterval::startWithTarget(target);
    if (_innerAction)
        _innerAction->startWithTarget(target);
}

void Repeat::stop()
{
    if (_innerAction)
        _innerAction->stop();
    ActionInterval::stop();
}

void Repeat::update(float t)
{
    if (!_innerAction)
        return;
    const float share = _innerAction->getDuration() / _duration;
    // Inside a repetition the whole progress is scaled by the count and the fraction is kept. With
    // three repetitions, t = 0.25 gives 0.75 of the first and t = 0.5 gives 1.5, so 0.5 of the
    // second.
    if (t < _nextDt) {
        _innerAction->update(std::fmod(t * static_cast<float>(_times), 1.0f));
        return;
    }
    // A loop is needed because one long frame can pass several boundaries. Each repetition passed
    // is still brought to its end, stopped and restarted, so none is skipped.
    while (t >= _nextDt && _total < _times) {
        _innerAction->update(1.0f);
        ++_total;
        _innerAction->stop();
        _innerAction->startWithTarget(_target);
        // The boundary is multiplied out from the count instead of being added up, so rounding
        // errors do not pile up over many repetitions.
        _nextDt = share * static_cast<float>(_total + 1);
    }
    // The last repetition always ends at 1.
    if (std::fabs(t - 1.0f) < FLT_EPSILON && _total < _times) {
        _innerAction->update(1.0f);
        ++_total;
    }
    // An instant does its work in update, so another update here would fire it once more than was
    // counted.
    if (!_actionInstant) {
        if (_total == _times)
            _innerAction->stop();
        else
            _innerAction->update(t - (_nextDt - share));
    }
}

// The count decides, not the elapsed time, so the action cannot end before its last repetition has
// been played. With zero repetitions it is done at once.
bool Repeat::isDone() const
{
    // Without an inner action it ends with its duration.
    return _total == _times || (!_innerAction && _done);
}

Repeat* Repeat::clone() const
{
    return _innerAction ? create(_innerAction->clone(), _times) : nullptr;
}

Repeat* Repeat::reverse() const
{
    return _innerAction ? create(_innerAction->reverse(), _times) : nullptr;
}

// RepeatForever

RepeatForever::~RepeatForever()
{
    _innerAction.reset();
}

RepeatForever* RepeatForever::create(ActionInterval* action)
{
    return initAutoreleased(new RepeatForever(), [&](RepeatForever* r) { return r->initWithAction(action); });
}

bool RepeatForever::initWithAction(ActionInterval* action)
{
    if (!action) {
        log("RepeatForever::initWithAction error:action is nullptr!");
        return false;
    }
    if (!takeNestingDepth("RepeatForever::initWithAction", action))
        return false;
    _innerAction = action;
    return true;
}

void RepeatForever::setInnerAction(ActionInterval* action)
{
    if (takeNestingDepth("RepeatForever::setInnerAction", action))
        _innerAction = action;
}

void RepeatForever::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    if (_innerAction)
        _innerAction->startWithTarget(target);
}

// Time goes directly to the inner action, and this action's own progress is not advanced.
void RepeatForever::step(float dt)
{
    if (!_innerAction)
        return;
    _innerAction->step(dt);
    const float duration = _innerAction->getDuration();
    // An inner action without length is not restarted, which also keeps fmod from dividing by
    // zero. The negated comparison catches NaN as well.
    if (!_innerAction->isDone() || !(duration > 0.0f))
        return;
    // Time past the end is carried into the next round to keep the rhythm: a length of 1 and an
    // elapsed time of 1.3 carry 0.3. After a long stall of 3.5 the excess of 2.5 is cut to 0.5,
    // and the whole rounds in between are not played.
    float excess = _innerAction->getElapsed() - duration;
    if (excess > duration)
        excess = std::fmod(excess, duration);
    _innerAction->startWithTarget(_target);
    _innerAction->step(0.0f);
    _innerAction->step(excess);
}

RepeatForever* RepeatForever::clone() const
{
    return _innerAction ? create(_innerAction->clone()) : nullptr;
}

RepeatForever* RepeatForever::reverse() const
{
    return _innerAction ? create(_innerAction->reverse()) : nullptr;
}

// ReverseTime

ReverseTime::~ReverseTime()
{
    _other.reset();
}

ReverseTime* ReverseTime::create(FiniteTimeAction* action)
{
    // Working on a copy leaves the caller's action free to be run elsewhere. A null action is
    // passed on as null and refused in initWithAction.
    FiniteTimeAction* copy = action ? action->clone() : nullptr;
    return initAutoreleased(new ReverseTime(), [&](ReverseTime* r) { return r->initWithAction(copy); });
}

bool ReverseTime::initWithAction(FiniteTimeAction* action)
{
    if (!action || action == _other.get()) {
        log("ReverseTime::initWithAction error: action is null or action equal to _other");
        return false;
    }
    if (!takeNestingDepth("ReverseTime::initWithAction", action))
        return false;
    initWithDuration(action->getDuration());
    _other = action;
    return true;
}

void ReverseTime::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    if (_other)
        _other->startWithTarget(target);
}

void ReverseTime::stop()
{
    if (_other)
        _other->stop();
    ActionInterval::stop();
}

void ReverseTime::update(float t)
{
    // At t = 0.25 the action is shown at 0.75. A sequence inside sees falling progress and takes
    // its backwards branch.
    if (_other)
        _other->update(1.0f - t);
}

ReverseTime* ReverseTime::clone() const
{
    // create makes the copy itself, so the action is passed on uncloned.
    return _other ? create(_other.get()) : nullptr;
}

ActionInterval* ReverseTime::reverse() const
{
    if (!_other)
        return nullptr;
    FiniteTimeAction* copy = _other->clone();
    // Reversing twice gives the plain action, so an interval copy is returned without a wrapper.
    if (auto* interval = dynamic_cast<ActionInterval*>(copy))
        return interval;
    // An instant or empty action runs the same either way round; it is
    // wrapped to stay an interval action.
    return copy ? create(copy) : nullptr;
}

// TargetedAction

TargetedAction::~TargetedAction()
{
    _action.reset();
    _forcedTarget.reset();
}

TargetedAction* TargetedAction::create(Node* target, FiniteTimeAction* action)
{
    return initAutoreleased(new TargetedAction(), [&](TargetedAction* a) { return a->initWithTarget(target, action); });
}

bool TargetedAction::initWithTarget(Node* target, FiniteTimeAction* action)
{
    if (!action) {
        log("TargetedAction::initWithTarget error: action is nullptr!");
        return false;
    }
    if (!takeNestingDepth("TargetedAction::initWithTarget", action))
        return false;
    initWithDuration(action->getDuration());
    // A null target is accepted here, while a null action is not.
    _forcedTarget = target;
    _action = action;
    return true;
}

// A running action stays on the node it was started with, since a new forced target is passed on
// only by the next startWithTarget. Clearing the target makes update and stop pass the action by.
void TargetedAction::setForcedTarget(Node* forcedTarget)
{
    _forcedTarget = forcedTarget;
}

void TargetedAction::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    if (_action && _forcedTarget)
        _action->startWithTarget(_forcedTarget.get());
}

void TargetedAction::stop()
{
    if (_action && _forcedTarget)
        _action->stop();
}

void TargetedAction::update(float t)
{
    if (_action && _forcedTarget)
        _action->update(t);
}

TargetedAction* TargetedAction::clone() const
{
    // The copy acts on the same forced node, and only the action is cloned.
    return _action ? create(_forcedTarget.get(), _action->clone()) : nullptr;
}

TargetedAction* TargetedAction::reverse() const
{
    return _action ? create(_forcedTarget.get(), _action->reverse()) : nullptr;
}

// DelayTime

DelayTime* DelayTime::create(float d)
{
    return initAutoreleased(new DelayTime(), [&](DelayTime* a) { return a->initWithDuration(d); });
}

DelayTime* DelayTime::clone() const
{
    return create(_duration);
}

DelayTime* DelayTime::reverse() const
{
    // Waiting is the same in both directions, so a reversed delay is a plain copy.
    return create(_duration);
}

// ExtraAction

ExtraAction* ExtraAction::create()
{
    // There is no init step that could refuse, so callers can use the result as a part without a
    // null check.
    auto* action = new ExtraAction();
    action->autorelease();
    return action;
}

ExtraAction* ExtraAction::clone() const
{
    return create();
}

ExtraAction* ExtraAction::reverse() const
{
    return create();
}

} // namespace veved2d
