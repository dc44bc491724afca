#pragma once

#include "engine/base/Retained.h"
#include "engine/base/math/Vec2.h"
#include "engine/scene2d/actions/Action.h"

#include <functional>

namespace veved2d {

// Instant actions do their work in the update of their single step, after
// setting the done flag; without a target they only set it.

class Show : public ActionInstant {
public:
    static Show* create();
    void update(float time) override;
    ActionInstant* reverse() const override;
    Show* clone() const override;

protected:
    template <class>
    friend struct binder::Construct;
    Show() = default;
};

class Hide : public ActionInstant {
public:
    static Hide* create();
    void update(float time) override;
    ActionInstant* reverse() const override;
    Hide* clone() const override;

protected:
    template <class>
    friend struct binder::Construct;
    Hide() = default;
};

class ToggleVisibility : public ActionInstant {
public:
    static ToggleVisibility* create();
    void update(float time) override;
    ToggleVisibility* reverse() const override;
    ToggleVisibility* clone() const override;

protected:
    template <class>
    friend struct binder::Construct;
    ToggleVisibility() = default;
};

// Removes the target from its parent, with cleanup unless told otherwise.
class RemoveSelf : public ActionInstant {
public:
    static RemoveSelf* create(bool isNeedCleanUp = true);
    bool init(bool isNeedCleanUp);
    void update(float time) override;
    RemoveSelf* reverse() const override;
    RemoveSelf* clone() const override;

protected:
    template <class>
    friend struct binder::Construct;
    RemoveSelf() = default;

    bool _isNeedCleanUp = true;
};

// Flips a sprite; any other target is left alone with one log line.
class FlipX : public ActionInstant {
public:
    static FlipX* create(bool x);
    bool initWithFlipX(bool x);
    void update(float time) override;
    FlipX* reverse() const override;
    FlipX* clone() const override;

protected:
    template <class>
    friend struct binder::Construct;
    FlipX() = default;

    bool _flipX = false;
};

class FlipY : public ActionInstant {
public:
    static FlipY* create(bool y);
    bool initWithFlipY(bool y);
    void update(float time) override;
    FlipY* reverse() const override;
    FlipY* clone() const override;

protected:
    template <class>
    friend struct binder::Construct;
    FlipY() = default;

    bool _flipY = false;
};

class Place : public ActionInstant {
public:
    static Place* create(const Vec2& pos);
    bool initWithPosition(const Vec2& pos);
    void update(float time) override;
    Place* reverse() const override;
    Place* clone() const override;

protected:
    template <class>
    friend struct binder::Construct;
    Place() = default;

    Vec2 _position;
};

// Calls a function. The target object is only kept alive by the action.
class CallFunc : public ActionInstant {
public:
    // An empty function is allowed: the action then does nothing.
    static CallFunc* create(const std::function<void()>& func);

    ~CallFunc() override;

    void update(float time) override;
    // Performs the call.
    virtual void execute();

    Ref* getTargetCallback() const { return _selectorTarget.get(); }
    void setTargetCallback(Ref* sel);

    CallFunc* reverse() const override;
    CallFunc* clone() const override;

protected:
    template <class>
    friend struct binder::Construct;
    CallFunc() = default;

    Retained<Ref> _selectorTarget;
    std::function<void()> _function;
};

// Calls a function with the target node.
class CallFuncN : public CallFunc {
public:
    static CallFuncN* create(const std::function<void(Node*)>& func);

    void execute() override;

    CallFuncN* reverse() const override;
    CallFuncN* clone() const override;

protected:
    CallFuncN() = default;

    std::function<void(Node*)> _functionN;
};

} // namespace veved2d
