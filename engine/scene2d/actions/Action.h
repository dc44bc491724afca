#pragma once

#include "engine/base/InitAutoreleased.h"
#include "engine/base/Ref.h"
#include "engine/base/Retained.h"
#include "engine/base/WeakRef.h"
#include "engine/base/math/Geometry.h"
#include "engine/base/math/Vec2.h"

#include <string>

namespace veved2d {

class Node;

namespace binder {
template <class T>
struct Construct;
}

// Changes a node over time. It is started on a target, stepped once per
// frame by the action manager and stopped once it reports done. An action
// retains neither its target nor its original target: both read as null
// once their node is gone, and the steps that need a target then do
// nothing.
class Action : public Ref, public Clonable {
public:
    static constexpr int INVALID_TAG = -1;

    ~Action() override;

    // "<Action | Tag = %d" (no closing bracket).
    virtual std::string getDescription() const;
    // The action that undoes this one; null when there is none.
    virtual Action* reverse() const;
    virtual bool isDone() const;
    // Sets the original target and the target.
    virtual void startWithTarget(Node* target);
    // Clears the target; the original target stays.
    virtual void stop();
    // Advances by dt seconds.
    virtual void step(float dt);
    // Applies the progress (0 to 1).
    virtual void update(float time);

    // A new, unstarted, autoreleased copy; null for the abstract bases.
    Action* clone() const override;

    Node* getTarget() const;
    void setTarget(Node* target);
    Node* getOriginalTarget() const;
    void setOriginalTarget(Node* originalTarget);
    int getTag() const { return _tag; }
    void setTag(int tag) { _tag = tag; }
    unsigned int getFlags() const { return _flags; }
    void setFlags(unsigned int flags) { _flags = flags; }

    // Running, cloning and freeing an action recurse once per level of the
    // actions it holds: a holder deeper than this is refused.
    static constexpr int kDeepestNesting = 10000;
    // How many levels of held actions lie below this one: 0 when it holds
    // none.
    int getNestingDepth() const { return _nestingDepth; }

protected:
    Action();

    // Records the depth of a holder of these parts (null parts hold
    // nothing); past kDeepestNesting it keeps the old depth, logs one line
    // naming the caller and returns false.
    bool takeNestingDepth(const char* caller, const Action* one, const Action* two = nullptr);

    WeakRef<Node> _originalTarget;
    WeakRef<Node> _target;
    int _tag = INVALID_TAG;
    unsigned int _flags = 0;
    int _nestingDepth = 0;
};

// An action with a duration in seconds.
class FiniteTimeAction : public Action {
public:
    float getDuration() const { return _duration; }
    void setDuration(float duration) { _duration = duration; }

    FiniteTimeAction* reverse() const override;
    FiniteTimeAction* clone() const override;

protected:
    FiniteTimeAction() = default;

    float _duration = 0.0f;
};

// Runs over its duration. Each step turns the elapsed time into a progress
// from 0 to 1 and applies it; the step that reaches the duration applies
// exactly 1 and the action is done after it.
class ActionInterval : public FiniteTimeAction {
public:
    // A duration within 0.000001 of 0 becomes 0.000001; negative durations
    // stay as they are.
    bool initWithDuration(float d);

    float getElapsed() const { return _elapsed; }

    // Effects with an amplitude keep their own rate; through this class the
    // rate is always 0.
    void setAmplitudeRate(float) {}
    float getAmplitudeRate() { return 0.0f; }

    bool isDone() const override;
    // Resets the elapsed time and the first tick.
    void startWithTarget(Node* target) override;
    // The first step after a start sets the elapsed time to 0.000001 and
    // ignores dt.
    void step(float dt) override;

    ActionInterval* reverse() const override;
    ActionInterval* clone() const override;

protected:
    ActionInterval() = default;

    float _elapsed = 0.0f;
    bool _firstTick = true;
    bool _done = false;
};

// Does its work in a single step: step applies 1 whatever the delta.
class ActionInstant : public FiniteTimeAction {
public:
    bool isDone() const override { return _done; }
    // Not done again.
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    // Sets the done flag; the subclasses then do their work.
    void update(float time) override;

    ActionInstant* reverse() const override;
    ActionInstant* clone() const override;

protected:
    ActionInstant() = default;

    bool _done = false;
};

// Steps its inner action with the frame delta times the speed factor.
// Without an inner action it does nothing and is done.
class Speed : public Action {
public:
    static Speed* create(ActionInterval* action, float speed);
    bool initWithAction(ActionInterval* action, float speed);

    ~Speed() override;

    float getSpeed() const { return _speed; }
    void setSpeed(float speed) { _speed = speed; }
    ActionInterval* getInnerAction() const { return _innerAction.get(); }
    void setInnerAction(ActionInterval* action);

    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    bool isDone() const override;

    Speed* clone() const override;
    Speed* reverse() const override;

protected:
    template <class>
    friend struct binder::Construct;
    Speed() = default;

    float _speed = 0.0f;
    Retained<ActionInterval> _innerAction;
};

// Keeps the followed node at the centre of the window by moving the target
// (usually a layer holding it), optionally kept inside a world rectangle.
// Done once the followed node is no longer running.
class Follow : public Action {
public:
    // The zero rectangle means no limits.
    static Follow* create(Node* followedNode, const Rect& rect = Rect::ZERO);
    static Follow* createWithOffset(Node* followedNode, float xOffset, float yOffset, const Rect& rect = Rect::ZERO);
    bool initWithTarget(Node* followedNode, const Rect& rect = Rect::ZERO);
    bool initWithTargetAndOffset(Node* followedNode, float xOffset, float yOffset, const Rect& rect = Rect::ZERO);

    ~Follow() override;

    bool isBoundarySet() const { return _boundarySet; }
    void setBoundarySet(bool value) { _boundarySet = value; }

    void step(float dt) override;
    bool isDone() const override;
    void stop() override;

    Follow* clone() const override;
    Follow* reverse() const override;

protected:
    template <class>
    friend struct binder::Construct;
    Follow() = default;

    Retained<Node> _followedNode;
    bool _boundarySet = false;
    bool _boundaryFullyCovered = false;
    Vec2 _halfScreenSize;
    Vec2 _fullScreenSize;
    float _leftBoundary = 0.0f;
    float _rightBoundary = 0.0f;
    float _topBoundary = 0.0f;
    float _bottomBoundary = 0.0f;
    float _offsetX = 0.0f;
    float _offsetY = 0.0f;
    Rect _worldRect;
};

} // namespace veved2d
