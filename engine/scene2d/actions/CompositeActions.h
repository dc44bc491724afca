#pragma once

#include "engine/base/Retained.h"
#include "engine/base/Vector.h"
#include "engine/scene2d/actions/Action.h"

namespace veved2d {

// Composites drive their parts through startWithTarget, update and stop;
// they retain their parts. Lists of more than two actions become chains of
// two-action composites.

// Runs its first part, then its second. The first part's share of the
// duration is the split.
class Sequence : public ActionInterval {
public:
    // A null-terminated list; null when the first action is null.
    static Sequence* create(FiniteTimeAction* action1, ...)
#if defined(__GNUC__)
        __attribute__((sentinel))
#endif
        ;
    static Sequence* create(const Vector<FiniteTimeAction*>& actions);
    static Sequence* createWithTwoActions(FiniteTimeAction* actionOne, FiniteTimeAction* actionTwo);

    bool init(const Vector<FiniteTimeAction*>& actions);
    bool initWithTwoActions(FiniteTimeAction* actionOne, FiniteTimeAction* actionTwo);

    ~Sequence() override;

    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    bool isDone() const override;

    Sequence* clone() const override;
    Sequence* reverse() const override;

protected:
    template <class>
    friend struct binder::Construct;
    Sequence() = default;

    FiniteTimeAction* _actions[2] = {nullptr, nullptr};
    float _split = 0.0f;
    // The part that ran last: -1 before the first update.
    int _last = -1;
};

// Runs its two parts at the same time; the shorter one is padded with a
// delay so both end together.
class Spawn : public ActionInterval {
public:
    static Spawn* create(FiniteTimeAction* action1, ...)
#if defined(__GNUC__)
        __attribute__((sentinel))
#endif
        ;
    static Spawn* create(const Vector<FiniteTimeAction*>& actions);
    static Spawn* createWithTwoActions(FiniteTimeAction* action1, FiniteTimeAction* action2);

    bool init(const Vector<FiniteTimeAction*>& actions);
    bool initWithTwoActions(FiniteTimeAction* action1, FiniteTimeAction* action2);

    ~Spawn() override;

    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

    Spawn* clone() const override;
    Spawn* reverse() const override;

protected:
    template <class>
    friend struct binder::Construct;
    Spawn() = default;

    Retained<FiniteTimeAction> _one;
    Retained<FiniteTimeAction> _two;
};

// Runs its inner action a number of times; the inner action is restarted
// at every repetition boundary.
class Repeat : public ActionInterval {
public:
    static Repeat* create(FiniteTimeAction* action, unsigned int times);
    bool initWithAction(FiniteTimeAction* action, unsigned int times);

    ~Repeat() override;

    FiniteTimeAction* getInnerAction() const { return _innerAction.get(); }
    void setInnerAction(FiniteTimeAction* action);

    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    bool isDone() const override;

    Repeat* clone() const override;
    Repeat* reverse() const override;

protected:
    template <class>
    friend struct binder::Construct;
    Repeat() = default;

    unsigned int _times = 0;
    unsigned int _total = 0;
    // The progress at which the current repetition ends.
    float _nextDt = 0.0f;
    bool _actionInstant = false;
    Retained<FiniteTimeAction> _innerAction;
};

// Repeats its inner action until it is removed; never done. It works only
// through step, so inside a sequence or a spawn it does nothing.
class RepeatForever : public ActionInterval {
public:
    static RepeatForever* create(ActionInterval* action);
    bool initWithAction(ActionInterval* action);

    ~RepeatForever() override;

    ActionInterval* getInnerAction() const { return _innerAction.get(); }
    void setInnerAction(ActionInterval* action);

    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override { return false; }

    RepeatForever* clone() const override;
    RepeatForever* reverse() const override;

protected:
    template <class>
    friend struct binder::Construct;
    RepeatForever() = default;

    Retained<ActionInterval> _innerAction;
};

// Plays a copy of an action backwards.
class ReverseTime : public ActionInterval {
public:
    static ReverseTime* create(FiniteTimeAction* action);
    bool initWithAction(FiniteTimeAction* action);

    ~ReverseTime() override;

    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

    ReverseTime* clone() const override;
    // A copy of the action played forwards.
    ActionInterval* reverse() const override;

protected:
    ReverseTime() = default;

    Retained<FiniteTimeAction> _other;
};

// Runs an action on a node other than its own target. Without a forced
// target the action is never started and this one only waits out its
// duration.
class TargetedAction : public ActionInterval {
public:
    static TargetedAction* create(Node* target, FiniteTimeAction* action);
    bool initWithTarget(Node* target, FiniteTimeAction* action);

    ~TargetedAction() override;

    Node* getForcedTarget() const { return _forcedTarget.get(); }
    void setForcedTarget(Node* forcedTarget);

    void startWithTarget(Node* target) override;
    // Stops the action only; its own target stays set.
    void stop() override;
    void update(float t) override;

    TargetedAction* clone() const override;
    TargetedAction* reverse() const override;

protected:
    template <class>
    friend struct binder::Construct;
    TargetedAction() = default;

    Retained<FiniteTimeAction> _action;
    Retained<Node> _forcedTarget;
};

// Waits for its duration.
class DelayTime : public ActionInterval {
public:
    static DelayTime* create(float d);

    void update(float) override {}

    DelayTime* clone() const override;
    DelayTime* reverse() const override;

protected:
    template <class>
    friend struct binder::Construct;
    DelayTime() = default;
};

// An empty action of duration 0 that is always done; the filler of a
// one-action sequence.
class ExtraAction : public FiniteTimeAction {
public:
    static ExtraAction* create();

    void step(float) override {}
    void update(float) override {}

    ExtraAction* clone() const override;
    ExtraAction* reverse() const override;

protected:
    ExtraAction() = default;
};

} // namespace veved2d
