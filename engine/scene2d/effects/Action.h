#pragma once

#include "engine/base/Ref.h"

#include <string>

namespace veved2d {

class Node;

// Changes a node over time. It is started on a target, stepped once per
// frame by the action manager and stopped once it reports done. An action
// retains neither its target nor its original target.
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

    Node* getTarget() const { return _target; }
    void setTarget(Node* target) { _target = target; }
    Node* getOriginalTarget() const { return _originalTarget; }
    void setOriginalTarget(Node* originalTarget) { _originalTarget = originalTarget; }
    int getTag() const { return _tag; }
    void setTag(int tag) { _tag = tag; }
    unsigned int getFlags() const { return _flags; }
    void setFlags(unsigned int flags) { _flags = flags; }

protected:
    Action();

    Node* _originalTarget = nullptr;
    Node* _target = nullptr;
    int _tag = INVALID_TAG;
    unsigned int _flags = 0;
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

} // namespace veved2d
