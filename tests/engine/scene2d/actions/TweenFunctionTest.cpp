/*
 * Checks the easing functions against the same curves computed independently in double precision.
 * A table ties a function to its type number and reference formula, and one test walks it, calling
 * the function directly and through tweenByType. The remaining tests cover what the table cannot
 * show well: exact end values, the formula used at a branch bound, free exponents and control
 * values, and how tweenByType treats unknown types and its optional list.
 */
#include "engine/scene2d/actions/TweenFunction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace veved2d {
namespace {

using namespace tweenfunc;

// The curves written out again in double precision.
constexpr double kPiD = 3.14159265358979;
// Four parabolas that dip to 0, 0.75, 0.9375 and 0.984375 and reach 1 where they meet. A time
// equal to a bound belongs to the later arc, as the comparisons are strict.
double bounceOutD(double t)
{
    if (t < 1 / 2.75)
        return 7.5625 * t * t;
    if (t < 2 / 2.75)
        return 7.5625 * std::pow(t - 1.5 / 2.75, 2) + 0.75;
    if (t < 2.5 / 2.75)
        return 7.5625 * std::pow(t - 2.25 / 2.75, 2) + 0.9375;
    return 7.5625 * std::pow(t - 2.625 / 2.75, 2) + 0.984375;
}
// A sine of period p under a growing power of two. At t = 0 it leaves a small remainder instead of
// 0, so callers handle the two ends themselves.
double springInD(double t, double p)
{
    return -std::pow(2, 10 * (t - 1)) * std::sin((t - 1 - p / 4) * 2 * kPiD / p);
}
// The shift of p / 4 makes the sine -1 at t = 0, so the curve begins at 0. At t = 1 a remainder
// below 0.001 is left, which is why callers return the ends directly.
double springOutD(double t, double p)
{
    return std::pow(2, -10 * t) * std::sin((t - p / 4) * 2 * kPiD / p) + 1;
}
// Works on u from -1 to 1, and p counts in units of u. At u = 0 the second formula applies and
// gives -0.5 + 1 = 0.5.
double springInOutD(double t, double p)
{
    const double u = 2 * t - 1;
    const double a = (u - p / 4) * 2 * kPiD / p;
    return u < 0 ? -0.5 * std::pow(2, 10 * u) * std::sin(a) : std::pow(2, -10 * u) * std::sin(a) * 0.5 + 1;
}
// The weights of the four values sum to 1, and nothing limits the values or the result to the
// range 0 to 1.
double bezierD(double a, double b, double c, double d, double t)
{
    return std::pow(1 - t, 3) * a + 3 * t * std::pow(1 - t, 2) * b + 3 * t * t * (1 - t) * c + t * t * t * d;
}
// Both halves receive 2t, so the second formula sees values from 1 to 2 and must do its own
// shifting. The middle, t = 0.5, goes to the second.
double inOutD(double t, const std::function<double(double)>& first, const std::function<double(double)>& second)
{
    return 2 * t < 1 ? first(2 * t) : second(2 * t);
}

// One row of the table. The reference has to describe both the function and what tweenByType
// returns for the type when it gets no list.
struct Curve {
    const char* name;
    int type;
    // Held as std::function so that the elastic rows can bind their period of 0.3.
    std::function<float(float)> curve;
    std::function<double(double)> expected;
    // Also evaluated at -0.5 and 1.5.
    bool outside;
};

std::vector<Curve> curves()
{
    const double b = 1.70158;
    // The in-out curve uses this larger value; the plain back curves use b.
    const double b2 = 2.5949094;
    return {
        {"sine in", 1, sinusoidalEaseIn, [](double t) { return 1 - std::cos(t * kPiD / 2); }, true},
        {"sine out", 2, sinusoidalEaseOut, [](double t) { return std::sin(t * kPiD / 2); }, true},
        {"sine in-out", 3, sinusoidalEaseInOut, [](double t) { return -0.5 * (std::cos(kPiD * t) - 1); }, true},
        {"quad in", 4, quadraticEaseIn, [](double t) { return t * t; }, true},
        {"quad out", 5, quadraticEaseOut, [](double t) { return -t * (t - 2); }, true},
        {"quad in-out", 6, quadraticEaseInOut,
            [](double t) {
                // Both parts give 0.5 at u = 1, and the second reaches 1 at u = 2: -0.5 * (1 * -1
                // - 1).
                return inOutD(t, [](double u) { return 0.5 * u * u; },
                    [](double u) { return -0.5 * ((u - 1) * (u - 3) - 1); });
            },
            true},
        {"cubic in", 7, cubedEaseIn, [](double t) { return std::pow(t, 3); }, true},
        {"cubic out", 8, cubedEaseOut, [](double t) { return std::pow(t - 1, 3) + 1; }, true},
        {"cubic in-out", 9, cubedEaseInOut,
            [](double t) {
                // The second part is measured from u = 2, where the power vanishes: at u = 1 it is
                // 0.5 * (-1 + 2) = 0.5.
                return inOutD(t, [](double u) { return 0.5 * std::pow(u, 3); },
                    [](double u) { return 0.5 * (std::pow(u - 2, 3) + 2); });
            },
            true},
        {"quart in", 10, quarticEaseIn, [](double t) { return std::pow(t, 4); }, true},
        {"quart out", 11, quarticEaseOut, [](double t) { return 1 - std::pow(t - 1, 4); }, true},
        {"quart in-out", 12, quarticEaseInOut,
            [](double t) {
                // An even power loses the sign of u - 2, so the second part is negated: -0.5 * (1
                // - 2) = 0.5 at the middle.
                return inOutD(t, [](double u) { return 0.5 * std::pow(u, 4); },
                    [](double u) { return -0.5 * (std::pow(u - 2, 4) - 2); });
            },
            true},
        {"quint in", 13, quinticEaseIn, [](double t) { return std::pow(t, 5); }, true},
        {"quint out", 14, quinticEaseOut, [](double t) { return std::pow(t - 1, 5) + 1; }, true},
        {"quint in-out", 15, quinticEaseInOut,
            [](double t) {
                return inOutD(t, [](double u) { return 0.5 * std::pow(u, 5); },
                    [](double u) { return 0.5 * (std::pow(u - 2, 5) + 2); });
            },
            true},
        {"expo in", 16, exponentialEaseIn, [](double t) { return t == 0 ? 0 : std::pow(2, 10 * (t - 1)) - 0.001; },
            true},
        {"expo out", 17, exponentialEaseOut, [](double t) { return t == 1 ? 1 : 1 - std::pow(2, -10 * t); }, true},
        {"expo in-out", 18, exponentialEaseInOut,
            [](double t) {
                // The ends are returned as they are, because the formula below would give about
                // 0.0005 at 0 and 0.9995 at 1.
                if (t == 0 || t == 1)
                    return t;
                return t < 0.5 ? 0.5 * std::pow(2, 10 * (2 * t - 1)) : 0.5 * (2 - std::pow(2, -10 * (2 * t - 1)));
            },
            true},
        {"circ in", 19, circularEaseIn, [](double t) { return 1 - std::sqrt(1 - t * t); }, false},
        {"circ out", 20, circularEaseOut, [](double t) { return std::sqrt(1 - (t - 1) * (t - 1)); }, false},
        {"circ in-out", 21, circularEaseInOut,
            [](double t) {
                return inOutD(t, [](double u) { return -0.5 * (std::sqrt(1 - u * u) - 1); },
                    [](double u) { return 0.5 * (std::sqrt(1 - (u - 2) * (u - 2)) + 1); });
            },
            false},
        {"elastic in", 22, [](float t) { return springEaseIn(t, 0.3f); },
            [](double t) { return t == 0 || t == 1 ? t : springInD(t, 0.3); }, true},
        {"elastic out", 23, [](float t) { return springEaseOut(t, 0.3f); },
            [](double t) { return t == 0 || t == 1 ? t : springOutD(t, 0.3); }, true},
        {"elastic in-out", 24, [](float t) { return springEaseInOut(t, 0.3f); },
            [](double t) { return t == 0 || t == 1 ? t : springInOutD(t, 0.3); }, true},
        {"back in", 25, overshootEaseIn, [b](double t) { return t * t * ((b + 1) * t - b); }, true},
        {"back out", 26, overshootEaseOut, [b](double t) { return (t - 1) * (t - 1) * ((b + 1) * (t - 1) + b) + 1; },
            true},
        {"back in-out", 27, overshootEaseInOut,
            [b2](double t) {
                // The parts meet at 0.5 for any b2, since (b2 + 1) - b2 is 1 at u = 1.
                return inOutD(t, [b2](double u) { return 0.5 * u * u * ((b2 + 1) * u - b2); },
                    [b2](double u) { return 0.5 * (u - 2) * (u - 2) * ((b2 + 1) * (u - 2) + b2) + 1; });
            },
            true},
        {"bounce in", 28, bouncingEaseIn, [](double t) { return 1 - bounceOutD(1 - t); }, true},
        {"bounce out", 29, bouncingEaseOut, bounceOutD, true},
        {"bounce in-out", 30, bouncingEaseInOut,
            [](double t) { return t < 0.5 ? 0.5 * (1 - bounceOutD(1 - 2 * t)) : 0.5 * bounceOutD(2 * t - 1) + 0.5; },
            true},
    };
}

TEST(TweenFunction, EveryCurveAndItsTweenTypeFollowTheFormulas)
{
    // Holds both ends and the middle, where the in-out curves change formula.
    const std::vector<float> inside{0.0f, 0.1f, 0.25f, 0.4f, 0.5f, 0.6f, 0.75f, 0.9f, 1.0f};
    for (const Curve& c : curves()) {
        std::vector<float> times = inside;
        // The circular curves stay inside the range: circ in at 1.5 would need the root of 1 -
        // 2.25, and the resulting NaN fails the comparison.
        if (c.outside) {
            times.push_back(-0.5f);
            times.push_back(1.5f);
        }
        for (float t : times) {
            // The float time is widened, not written again as a double, so the reference sees the
            // same rounded value as the function.
            const double expected = c.expected(t);
            // Above 1 the tolerance grows with the value, as float error does: quint in at 1.5 is
            // about 7.6.
            const double tolerance = 2e-6 * std::max(1.0, std::fabs(expected));
            EXPECT_NEAR(c.curve(t), expected, tolerance) << c.name << " at " << t;
            // A null list must select the same period of 0.3 that the elastic rows bind.
            EXPECT_NEAR(tweenByType(t, c.type, nullptr), expected, tolerance) << c.name << " type at " << t;
        }
    }
}

TEST(TweenFunction, EndsAndShapes)
{
    // The bare formula would give 2^-10 - 0.001, slightly below zero, so 0 is a special case. At 1
    // the subtraction stays, and the curve ends at 0.999.
    EXPECT_EQ(exponentialEaseIn(0.0f), 0.0f);
    EXPECT_FLOAT_EQ(exponentialEaseIn(1.0f), 0.999f);
    EXPECT_EQ(exponentialEaseOut(1.0f), 1.0f);
    EXPECT_EQ(exponentialEaseOut(0.0f), 0.0f);
    // The ends come back exactly for a zero period too, so they have to be handled before the
    // period is used as a divisor.
    for (float period : {0.3f, 0.0f, 0.5f}) {
        for (float t : {0.0f, 1.0f}) {
            EXPECT_EQ(springEaseIn(t, period), t) << period;
            EXPECT_EQ(springEaseOut(t, period), t) << period;
            EXPECT_EQ(springEaseInOut(t, period), t) << period;
        }
    }
    // A zero period is replaced in the in-out curve only.
    EXPECT_NEAR(springEaseInOut(0.3f, 0.0f), springInOutD(0.3f, 0.45000002f), 2e-6);
    // Dividing by the zero period makes the sine's argument infinite, and the sine of infinity is
    // NaN.
    EXPECT_TRUE(std::isnan(springEaseIn(0.5f, 0.0f)));

    // The curve is negative until t = b / (b + 1), about 0.63 for b = 1.70158, so 0.62 and 0.64
    // lie on either side of the crossing.
    EXPECT_LT(overshootEaseIn(0.3f), 0.0f);
    EXPECT_LT(overshootEaseIn(0.62f), 0.0f);
    EXPECT_GT(overshootEaseIn(0.64f), 0.0f);
    // The out curve overshoots its goal before settling: it is about 1.08 here.
    EXPECT_GT(overshootEaseOut(0.7f), 1.0f);
    EXPECT_NEAR(overshootEaseOut(1.0f), 1.0f, 1e-7);
    EXPECT_NEAR(bouncingEaseOut(1.0f), 1.0f, 1e-6);
}

TEST(TweenFunction, BranchesTakeTheSecondFormulaAtTheirBounds)
{
    // The arcs meet at the bound; the value there is the second arc's.
    const float bound = 0.36363637f;
    // The bound is 1 / 2.75 as a float. The second arc gives 7.5625 * 0.0331 + 0.75 there, which
    // is 1.
    const double secondArc = 7.5625 * std::pow(bound - 0.54545456, 2) + 0.75;
    EXPECT_NEAR(bouncingEaseOut(bound), secondArc, 1e-6);
    // The next bound, 2 / 2.75, belongs to the third arc in the same way: 0.0625 + 0.9375 = 1.
    EXPECT_NEAR(bouncingEaseOut(0.72727275f), 7.5625 * std::pow(0.72727275 - 0.8181818, 2) + 0.9375, 1e-6);
    EXPECT_NEAR(quadraticEaseInOut(0.5f), 0.5, 1e-7);
    EXPECT_NEAR(exponentialEaseInOut(0.5f), 0.5 * (2 - 1), 1e-7);
    // The shift of 0.3 / 4 = 0.075 puts the sine at -1, so the middle is -0.5 + 1 = 0.5.
    EXPECT_NEAR(springEaseInOut(0.5f, 0.3f), std::pow(2, 0) * std::sin(-0.075 * 2 * kPiD / 0.3) * 0.5 + 1, 1e-6);
}

TEST(TweenFunction, PowerAndBezierCurves)
{
    for (float t : {0.0f, 0.2f, 0.5f, 0.9f, 1.0f}) {
        EXPECT_FLOAT_EQ(powerEaseIn(t, 1.0f), t);
        EXPECT_FLOAT_EQ(powerEaseOut(t, 1.0f), t);
        EXPECT_NEAR(powerEaseInOut(t, 2.0f), quadraticEaseInOut(t), 1e-6);
        EXPECT_NEAR(powerEaseIn(t, 3.0f), std::pow(t, 3.0), 1e-6);
        // The out form raises t to 1 / rate, so a rate of 2 is a square root and not a mirrored
        // square.
        EXPECT_NEAR(powerEaseOut(t, 2.0f), std::sqrt(t), 1e-6);
        // Control values of -0.4 and 2.0 show that nothing is clamped to the range 0 to 1.
        EXPECT_NEAR(cubicBezierValue(0.1f, 0.9f, -0.4f, 2.0f, t), bezierD(0.1, 0.9, -0.4, 2.0, t), 2e-6);
    }
}

TEST(TweenFunction, TweenByTypeFallbacksAndLists)
{
    // Read as four pairs, of which only the second members (0, 0.25, 0.75, 1) enter the expected
    // curve. The time is used directly as the curve parameter.
    const float list[] = {0, 0, 0, 0.25f, 0, 0.75f, 0, 1};
    const float period[] = {0.5f};
    for (float t : {-2.0f, 0.0f, 0.3f, 0.7f, 1.0f, 5.0f}) {
        // Type 0 is linear, and so is -1 when no list comes with it; times outside 0 to 1 pass
        // through unchanged.
        EXPECT_EQ(tweenByType(t, 0, nullptr), t);
        EXPECT_EQ(tweenByType(t, -1, nullptr), t);
        // Type 3 is the sine in-out curve, and the other numbers here fall back to it.
        for (int type : {3, 31, 100, -2, -1000})
            EXPECT_NEAR(tweenByType(t, type, nullptr), -0.5 * (std::cos(kPiD * t) - 1), 2e-6) << type;
    }
    for (float t : {0.0f, 0.3f, 0.7f, 1.0f}) {
        EXPECT_NEAR(tweenByType(t, -1, list), bezierD(0, 0.25, 0.75, 1, t), 2e-6) << t;
        EXPECT_NEAR(customBezierEase(t, list), bezierD(0, 0.25, 0.75, 1, t), 2e-6) << t;
    }
    for (float t : {0.2f, 0.45f, 0.8f}) {
        // For the elastic types the first list entry is the period, here 0.5 in place of 0.3.
        EXPECT_NEAR(tweenByType(t, 22, period), springInD(t, 0.5), 2e-6) << t;
        EXPECT_NEAR(tweenByType(t, 23, period), springOutD(t, 0.5), 2e-6) << t;
        EXPECT_NEAR(tweenByType(t, 24, period), springInOutD(t, 0.5), 2e-6) << t;
    }
}

} // namespace
} // namespace veved2d
