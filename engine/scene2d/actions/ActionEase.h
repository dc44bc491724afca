#pragma once

#include "engine/base/Retained.h"
#include "engine/scene2d/actions/Action.h"

namespace veved2d {

namespace binder {
template <class T>
struct Construct;
}

// Runs an inner interval action with remapped time: each update passes the
// progress through an easing curve to the inner action's update. Only the
// ease action is stepped; its inner action sees start, update and stop.
class ActionEase : public ActionInterval {
public:
    // Takes the inner action's duration at this moment.
    bool initWithAction(ActionInterval* action);

    ~ActionEase() override;

    virtual ActionInterval* getInnerAction() { return _inner.get(); }

    void startWithTarget(Node* target) override;
    void stop() override;
    // Passes the progress on unchanged.
    void update(float time) override;

    ActionEase* clone() const override;
    ActionEase* reverse() const override;

protected:
    template <class>
    friend struct binder::Construct;
    ActionEase() = default;

    Retained<ActionInterval> _inner;
};

// An ease with a rate (0 until set). Passes the progress on unchanged; it
// has neither a clone nor a reverse.
class EaseRateAction : public ActionEase {
public:
    static EaseRateAction* create(ActionInterval* action, float rate);
    bool initWithAction(ActionInterval* action, float rate);

    void setRate(float rate) { _rate = rate; }
    float getRate() const { return _rate; }

    EaseRateAction* clone() const override;
    EaseRateAction* reverse() const override;

protected:
    template <class>
    friend struct binder::Construct;
    EaseRateAction() = default;

    float _rate = 0.0f;
};

// An ease with an elastic period (0 until set).
class EaseElastic : public ActionEase {
public:
    bool initWithAction(ActionInterval* action, float period);

    void setPeriod(float period) { _period = period; }
    float getPeriod() const { return _period; }

    EaseElastic* clone() const override;
    EaseElastic* reverse() const override;

protected:
    template <class>
    friend struct binder::Construct;
    EaseElastic() = default;

    float _period = 0.0f;
};

// A cubic Bezier ease over four control values (0 until set).
class EaseBezierAction : public ActionEase {
public:
    static EaseBezierAction* create(ActionInterval* action);

    virtual void setBezierParamer(float p0, float p1, float p2, float p3);

    void update(float time) override;
    EaseBezierAction* clone() const override;
    // The control values in reverse order.
    EaseBezierAction* reverse() const override;

protected:
    template <class>
    friend struct binder::Construct;
    EaseBezierAction() = default;

    float _p0 = 0.0f;
    float _p1 = 0.0f;
    float _p2 = 0.0f;
    float _p3 = 0.0f;
};

// The common base of the bouncing eases. So far declared with its base only.
class EaseBounce : public ActionEase {};

// The concrete eases differ only in their curve, the class of their reverse
// and their parameter; they are declared and defined from these tables.
// A reverse of another class returns the common base (mutual covariant
// results are not possible).

// class, curve, reverse class, reverse result
#define VEVED_PLAIN_EASES(X)                                                                       \
    X(EaseExponentialIn, exponentialEaseIn, EaseExponentialOut, ActionEase)                        \
    X(EaseExponentialOut, exponentialEaseOut, EaseExponentialIn, ActionEase)                       \
    X(EaseExponentialInOut, exponentialEaseInOut, EaseExponentialInOut, EaseExponentialInOut)      \
    X(EaseSineIn, sinusoidalEaseIn, EaseSineOut, ActionEase)                                       \
    X(EaseSineOut, sinusoidalEaseOut, EaseSineIn, ActionEase)                                      \
    X(EaseSineInOut, sinusoidalEaseInOut, EaseSineInOut, EaseSineInOut)                            \
    X(EaseBounceIn, bouncingEaseIn, EaseBounceOut, ActionEase)                                     \
    X(EaseBounceOut, bouncingEaseOut, EaseBounceIn, ActionEase)                                    \
    X(EaseBounceInOut, bouncingEaseInOut, EaseBounceInOut, EaseBounceInOut)                        \
    X(EaseBackIn, overshootEaseIn, EaseBackOut, ActionEase)                                        \
    X(EaseBackOut, overshootEaseOut, EaseBackIn, ActionEase)                                       \
    X(EaseBackInOut, overshootEaseInOut, EaseBackInOut, EaseBackInOut)                             \
    X(EaseQuadraticActionIn, quadraticEaseIn, EaseQuadraticActionIn, EaseQuadraticActionIn)        \
    X(EaseQuadraticActionOut, quadraticEaseOut, EaseQuadraticActionOut, EaseQuadraticActionOut)    \
    X(EaseQuadraticActionInOut, quadraticEaseInOut, EaseQuadraticActionInOut, EaseQuadraticActionInOut) \
    X(EaseQuarticActionIn, quarticEaseIn, EaseQuarticActionIn, EaseQuarticActionIn)                \
    X(EaseQuarticActionOut, quarticEaseOut, EaseQuarticActionOut, EaseQuarticActionOut)            \
    X(EaseQuarticActionInOut, quarticEaseInOut, EaseQuarticActionInOut, EaseQuarticActionInOut)    \
    X(EaseQuinticActionIn, quinticEaseIn, EaseQuinticActionIn, EaseQuinticActionIn)                \
    X(EaseQuinticActionOut, quinticEaseOut, EaseQuinticActionOut, EaseQuinticActionOut)            \
    X(EaseQuinticActionInOut, quinticEaseInOut, EaseQuinticActionInOut, EaseQuinticActionInOut)    \
    X(EaseCircleActionIn, circularEaseIn, EaseCircleActionIn, EaseCircleActionIn)                  \
    X(EaseCircleActionOut, circularEaseOut, EaseCircleActionOut, EaseCircleActionOut)              \
    X(EaseCircleActionInOut, circularEaseInOut, EaseCircleActionInOut, EaseCircleActionInOut)      \
    X(EaseCubicActionIn, cubedEaseIn, EaseCubicActionIn, EaseCubicActionIn)                        \
    X(EaseCubicActionOut, cubedEaseOut, EaseCubicActionOut, EaseCubicActionOut)                    \
    X(EaseCubicActionInOut, cubedEaseInOut, EaseCubicActionInOut, EaseCubicActionInOut)

// class, base, curve, reverse class, reverse result, parameter field,
// parameter of the reverse, default of create's parameter
#define VEVED_PARAM_EASES(X)                                                                       \
    X(EaseIn, EaseRateAction, powerEaseIn, EaseIn, EaseIn, _rate, 1.0f / _rate, )                  \
    X(EaseOut, EaseRateAction, powerEaseOut, EaseOut, EaseOut, _rate, 1.0f / _rate, )              \
    X(EaseInOut, EaseRateAction, powerEaseInOut, EaseInOut, EaseInOut, _rate, 1.0f / _rate, )      \
    X(EaseElasticIn, EaseElastic, springEaseIn, EaseElasticOut, EaseElastic, _period, _period, = 0.3f) \
    X(EaseElasticOut, EaseElastic, springEaseOut, EaseElasticIn, EaseElastic, _period, _period, = 0.3f) \
    X(EaseElasticInOut, EaseElastic, springEaseInOut, EaseElasticInOut, EaseElasticInOut, _period, _period, = 0.3f)

#define VEVED_DECLARE_PLAIN_EASE(Name, curve, Reverse, ReverseResult)                              \
    class Name : public ActionEase {                                                               \
    public:                                                                                        \
        static Name* create(ActionInterval* action);                                               \
        void update(float time) override;                                                          \
        Name* clone() const override;                                                              \
        ReverseResult* reverse() const override;                                                   \
                                                                                                   \
    protected:                                                                                     \
        template <class>                                                                           \
        friend struct binder::Construct;                                                           \
        Name() = default;                                                                          \
    };

#define VEVED_DECLARE_PARAM_EASE(Name, Base, curve, Reverse, ReverseResult, field, reverseValue, defaultValue) \
    class Name : public Base {                                                                     \
    public:                                                                                        \
        static Name* create(ActionInterval* action, float value defaultValue);                     \
        void update(float time) override;                                                          \
        Name* clone() const override;                                                              \
        ReverseResult* reverse() const override;                                                   \
                                                                                                   \
    protected:                                                                                     \
        template <class>                                                                           \
        friend struct binder::Construct;                                                           \
        Name() = default;                                                                          \
    };

VEVED_PLAIN_EASES(VEVED_DECLARE_PLAIN_EASE)
VEVED_PARAM_EASES(VEVED_DECLARE_PARAM_EASE)

#undef VEVED_DECLARE_PLAIN_EASE
#undef VEVED_DECLARE_PARAM_EASE

} // namespace veved2d
