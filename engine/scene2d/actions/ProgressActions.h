#pragma once

#include "engine/scene2d/actions/Action.h"

namespace veved2d {

// Moves the percentage of a loading bar or a progress timer from its value
// at start to a target. The kind of target is examined on every tick; on
// any other target the start is logged and the ticks do nothing.
class ProgressTo : public ActionInterval {
public:
    static ProgressTo* create(float duration, float percent);
    bool initWithDuration(float duration, float percent);

    void startWithTarget(Node* target) override;
    void update(float t) override;

    // None: the start value is only known once running.
    ProgressTo* reverse() const override;
    ProgressTo* clone() const override;

protected:
    template <class>
    friend struct binder::Construct;
    ProgressTo() = default;

    float _to = 0.0f;
    float _from = 0.0f;
};

// The same between two given percentages.
class ProgressFromTo : public ActionInterval {
public:
    static ProgressFromTo* create(float duration, float fromPercentage, float toPercentage);
    bool initWithDuration(float duration, float fromPercentage, float toPercentage);

    void startWithTarget(Node* target) override;
    void update(float t) override;

    ProgressFromTo* reverse() const override;
    ProgressFromTo* clone() const override;

protected:
    template <class>
    friend struct binder::Construct;
    ProgressFromTo() = default;

    float _to = 0.0f;
    float _from = 0.0f;
};

} // namespace veved2d
