/*
 * Wraps a recording inner action in ease actions and checks the progress values that reach it. A
 * table gives each ease its factory, its class, the class of its reverse and, where one is set, a
 * reference curve; one test ticks through the table on a node, another reverses and clones its
 * entries. The remaining tests cover rates, periods, bezier control values and a plain rate ease.
 * The first step of a run counts as 0.000001 elapsed whatever its delta, so timed tests tick 0
 * first and then expect that small excess in the elapsed time.
 */
#include "engine/scene2d/actions/ActionEase.h"

#include "ActionTestSupport.h"

#include <cmath>
#include <functional>
#include <typeinfo>

namespace veved2d {
namespace action_test {
namespace {

constexpr double kPiD = 3.14159265358979;

using ActionEaseTest = ActionTest;

// The cast is unchecked, so the ease must directly wrap a RecordingAction. Its name tells how it
// was made: a clone of "a" is still "a", a reverse is "a'".
const std::string& innerName(ActionEase* ease)
{
    return static_cast<RecordingAction*>(ease->getInnerAction())->name();
}

// The type_info references stay valid because those objects live as long as the program, so the
// table can be returned by value. An empty curve leaves the entry out of the curve test.
struct EaseCase {
    const char* name;
    std::function<ActionEase*(ActionInterval*)> create;
    const std::type_info& type;
    const std::type_info& reverseType;
    // The curve in double precision.
    std::function<double(double)> curve;
};

// The curves are sampled at one point, t = 0.250001, so they need to hold only there. The in-out
// entries for rate and quintic give just the first half, and bounce in gives just the segment that
// contains this point. Sampling at another time means extending them first.
std::vector<EaseCase> easeCases()
{
    auto sineIn = [](double t) { return 1 - std::cos(t * kPiD / 2); };
    auto sineOut = [](double t) { return std::sin(t * kPiD / 2); };
    // Serves two rows: an ease in with rate 2 and the quadratic ease, both about 0.0625 at t =
    // 0.25.
    auto quad = [](double t) { return t * t; };
    auto expoOut = [](double t) { return 1 - std::pow(2, -10 * t); };
    // Negative near the start: at t = 0.25 it is 0.0625 * (0.675 - 1.702), about -0.064.
    auto backIn = [](double t) { return t * t * (2.70158 * t - 1.70158); };
    // 0.3 is the period and 0.075 a quarter of it. At t = 0.25 the sine is taken at 210 degrees,
    // so the value is 0.1768 * -0.5 + 1, about 0.912.
    auto elasticOut = [](double t) { return std::pow(2, -10 * t) * std::sin((t - 0.075) * 2 * kPiD / 0.3) + 1; };
    // Rate eases raise t to the rate or its inverse, so ease out with rate 2 is a square root, and
    // ease in-out with rate 3 gives 0.5 * 0.5^3 = 0.0625 at t = 0.25. The bezier row expects 0
    // because its factory sets no control values.
    return {
        {"ease in", [](ActionInterval* a) { return EaseIn::create(a, 2.0f); }, typeid(EaseIn), typeid(EaseIn),
            quad},
        {"ease out", [](ActionInterval* a) { return EaseOut::create(a, 2.0f); }, typeid(EaseOut), typeid(EaseOut),
            [](double t) { return std::sqrt(t); }},
        {"ease in-out", [](ActionInterval* a) { return EaseInOut::create(a, 3.0f); }, typeid(EaseInOut),
            typeid(EaseInOut), [](double t) { return 2 * t < 1 ? 0.5 * std::pow(2 * t, 3) : 0; }},
        {"expo in", [](ActionInterval* a) { return EaseExponentialIn::create(a); }, typeid(EaseExponentialIn),
            typeid(EaseExponentialOut), [](double t) { return std::pow(2, 10 * (t - 1)) - 0.001; }},
        {"expo out", [](ActionInterval* a) { return EaseExponentialOut::create(a); }, typeid(EaseExponentialOut),
            typeid(EaseExponentialIn), expoOut},
        {"sine in", [](ActionInterval* a) { return EaseSineIn::create(a); }, typeid(EaseSineIn), typeid(EaseSineOut),
            sineIn},
        {"sine out", [](ActionInterval* a) { return EaseSineOut::create(a); }, typeid(EaseSineOut),
            typeid(EaseSineIn), sineOut},
        {"sine in-out", [](ActionInterval* a) { return EaseSineInOut::create(a); }, typeid(EaseSineInOut),
            typeid(EaseSineInOut), [](double t) { return -0.5 * (std::cos(kPiD * t) - 1); }},
        {"elastic out", [](ActionInterval* a) { return EaseElasticOut::create(a); }, typeid(EaseElasticOut),
            typeid(EaseElasticIn), elasticOut},
        {"elastic in-out", [](ActionInterval* a) { return EaseElasticInOut::create(a, 0.3f); },
            typeid(EaseElasticInOut), typeid(EaseElasticInOut), nullptr},
        {"bounce in", [](ActionInterval* a) { return EaseBounceIn::create(a); }, typeid(EaseBounceIn),
            typeid(EaseBounceOut), [](double t) { return 1 - 7.5625 * std::pow(1 - t - 0.8181818, 2) - 0.9375; }},
        {"back in", [](ActionInterval* a) { return EaseBackIn::create(a); }, typeid(EaseBackIn), typeid(EaseBackOut),
            backIn},
        {"back in-out", [](ActionInterval* a) { return EaseBackInOut::create(a); }, typeid(EaseBackInOut),
            typeid(EaseBackInOut), nullptr},
        {"quadratic in", [](ActionInterval* a) { return EaseQuadraticActionIn::create(a); },
            typeid(EaseQuadraticActionIn), typeid(EaseQuadraticActionIn), quad},
        {"quartic out", [](ActionInterval* a) { return EaseQuarticActionOut::create(a); },
            typeid(EaseQuarticActionOut), typeid(EaseQuarticActionOut),
            [](double t) { return 1 - std::pow(t - 1, 4); }},
        {"quintic in-out", [](ActionInterval* a) { return EaseQuinticActionInOut::create(a); },
            typeid(EaseQuinticActionInOut), typeid(EaseQuinticActionInOut),
            [](double t) { return 0.5 * std::pow(2 * t, 5); }},
        {"circle in", [](ActionInterval* a) { return EaseCircleActionIn::create(a); }, typeid(EaseCircleActionIn),
            typeid(EaseCircleActionIn), [](double t) { return 1 - std::sqrt(1 - t * t); }},
        {"cubic out", [](ActionInterval* a) { return EaseCubicActionOut::create(a); }, typeid(EaseCubicActionOut),
            typeid(EaseCubicActionOut), [](double t) { return std::pow(t - 1, 3) + 1; }},
        {"bezier", [](ActionInterval* a) { return EaseBezierAction::create(a); }, typeid(EaseBezierAction),
            typeid(EaseBezierAction), [](double) { return 0.0; }},
    };
}

TEST_F(ActionEaseTest, EachEasePassesItsCurveToTheInnerAction)
{
    for (const EaseCase& c : easeCases()) {
        // The elastic and back in-out rows have no curve; the reverse and clone test still covers
        // them.
        if (!c.curve)
            continue;
        RecordingAction* inner = recording("a", 1.0f);
        ActionEase* ease = c.create(inner);
        ASSERT_NE(ease, nullptr) << c.name;
        EXPECT_EQ(ease->getDuration(), 1.0f) << c.name;
        node->runAction(ease);
        // Uses up the first step, which ignores its delta, so the next tick adds its full 0.25 and
        // its value lands in updates[1].
        tick(0.0f);
        tick(0.25f);
        // Elapsed 0.250001: the inner action's own time never advances.
        ASSERT_EQ(inner->updates.size(), 2u) << c.name;
        // The tolerance leaves room for float rounding in the ease against the double reference.
        EXPECT_NEAR(inner->updates[1], c.curve(0.250001), 2e-6) << c.name;
        EXPECT_EQ(inner->getElapsed(), 0.0f) << c.name;
        // Elapsed reaches 1.000001, past the duration of 1, so the ease ends in this tick, stops
        // its inner action and leaves the node empty for the next case.
        tick(0.75f);
        EXPECT_EQ(inner->stops, 1) << c.name;
        EXPECT_EQ(running(), 0) << c.name;
        EXPECT_EQ(c.create(nullptr), nullptr) << c.name;
    }
}

TEST_F(ActionEaseTest, ReversesSwapInAndOutAndClonesKeepTheClass)
{
    for (const EaseCase& c : easeCases()) {
        ActionEase* ease = c.create(recording("a", 1.0f));
        ActionEase* reversed = ease->reverse();
        ASSERT_NE(reversed, nullptr) << c.name;
        // typeid of the dereferenced pointer yields the dynamic class; the static type is
        // ActionEase for every row.
        EXPECT_EQ(typeid(*reversed), c.reverseType) << c.name;
        EXPECT_EQ(innerName(reversed), "a'") << c.name;
        ActionEase* copy = ease->clone();
        ASSERT_NE(copy, nullptr) << c.name;
        EXPECT_EQ(typeid(*copy), c.type) << c.name;
        // A clone needs an inner action of its own, since sharing one would mix the state of two
        // runs.
        EXPECT_NE(copy->getInnerAction(), ease->getInnerAction()) << c.name;
        EXPECT_EQ(innerName(copy), "a") << c.name;

        // No reverse without a reverse of the inner action.
        ActionEase* overRate = c.create(EaseRateAction::create(recording("b", 1.0f), 2.0f));
        // A plain EaseRateAction returns null from reverse and clone, so as an inner action it
        // forces the outer ease to give up as well.
        EXPECT_EQ(overRate->reverse(), nullptr) << c.name;
        EXPECT_EQ(overRate->clone(), nullptr) << c.name;
    }
}

// The reverse of a rate ease has rate 1 / rate, so 4 becomes 0.25, while a clone carries the rate
// over unchanged. Hence the clone is compared exactly and the reverse with float tolerance.
TEST_F(ActionEaseTest, RatesInvertAndPeriodsCarryOver)
{
    struct Case {
        const char* name;
        EaseRateAction* ease;
        float reverseRate;
    } rates[] = {
        {"in", EaseIn::create(recording("a", 1), 2.0f), 0.5f},
        {"out", EaseOut::create(recording("a", 1), 4.0f), 0.25f},
        {"in-out", EaseInOut::create(recording("a", 1), 3.0f), 1.0f / 3.0f},
    };
    for (const Case& c : rates) {
        EXPECT_FLOAT_EQ(static_cast<EaseRateAction*>(c.ease->reverse())->getRate(), c.reverseRate) << c.name;
        EXPECT_EQ(static_cast<EaseRateAction*>(c.ease->clone())->getRate(), c.ease->getRate()) << c.name;
    }

    EaseElasticIn* elastic = EaseElasticIn::create(recording("a", 1));
    EXPECT_FLOAT_EQ(elastic->getPeriod(), 0.3f);
    // Moved off the default of 0.3, so a reverse or clone that fell back to the default would
    // show.
    elastic->setPeriod(0.7f);
    EXPECT_EQ(static_cast<EaseElastic*>(elastic->reverse())->getPeriod(), 0.7f);
    EXPECT_EQ(elastic->clone()->getPeriod(), 0.7f);
    EXPECT_EQ(EaseElasticInOut::create(recording("a", 1), 0.45f)->reverse()->getPeriod(), 0.45f);
}

TEST_F(ActionEaseTest, BezierReversesItsControlValues)
{
    RecordingAction* inner = recording("a", 1.0f);
    EaseBezierAction* bezier = EaseBezierAction::create(inner);
    // Set before reverse and clone are called, as both take over the values held at that moment.
    bezier->setBezierParamer(0.0f, 0.5f, 0.5f, 1.0f);
    // Calls update directly without running the ease on a node, then reads what its own inner
    // action recorded last.
    auto valueAt = [](EaseBezierAction* ease, float t) {
        ease->update(t);
        return static_cast<RecordingAction*>(ease->getInnerAction())->updates.back();
    };
    // The reversed values 1, 0.5, 0.5, 0 give 1 - value of the original.
    EaseBezierAction* reversed = bezier->reverse();
    EaseBezierAction* copy = bezier->clone();
    for (float t : {0.0f, 0.2f, 0.7f, 1.0f}) {
        // The cubic Bernstein sum for 0, 0.5, 0.5, 1, where 3 * 0.5 gives the factor 1.5. At t =
        // 0.2 it is 0.192 + 0.048 + 0.008 = 0.248, so the reverse must give 0.752.
        const double expected = 1.5 * t * (1 - t) * (1 - t) + 1.5 * t * t * (1 - t) + t * t * t;
        EXPECT_NEAR(valueAt(bezier, t), expected, 1e-6) << t;
        EXPECT_NEAR(valueAt(copy, t), expected, 1e-6) << t;
        EXPECT_NEAR(valueAt(reversed, t), 1 - expected, 1e-6) << t;
    }
}

TEST_F(ActionEaseTest, PlainRateEaseAndDurationAtCreation)
{
    RecordingAction* inner = recording("a", 2.0f);
    EaseRateAction* rate = EaseRateAction::create(inner, 5.0f);
    EXPECT_EQ(rate->getRate(), 5.0f);
    EXPECT_EQ(rate->reverse(), nullptr);
    EXPECT_EQ(rate->clone(), nullptr);
    // The ease took its duration at creation, so this later change does not reach it: the progress
    // below is 1.000001 / 2, not 1.000001 / 10.
    inner->setDuration(10.0f);
    EXPECT_EQ(rate->getDuration(), 2.0f);
    node->runAction(rate);
    tick(0.0f);
    tick(1.0f);
    EXPECT_FLOAT_EQ(inner->updates.back(), 1.000001f / 2.0f);

    // The back curve hands values below 0 to the inner action early on.
    RecordingAction* backInner = recording("b", 1.0f);
    // The rate ease is still running on the node, but it writes to its own inner action, so
    // backInner sees just the back curve. After 0.2 that is 0.04 * (0.540 - 1.702), about -0.046.
    node->runAction(EaseBackIn::create(backInner));
    tick(0.0f);
    tick(0.2f);
    EXPECT_LT(backInner->updates.back(), 0.0f);
}

} // namespace
} // namespace action_test
} // namespace veved2d
