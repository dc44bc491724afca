/*
 * Pins the arithmetic and the edge cases of the vector classes and of the MathUtil helpers: zero
 * and tiny lengths, degenerate and parallel lines, reversed segments, inverted clamp bounds and
 * buffers that are both source and destination. Where a call can refuse, the out-parameters are
 * preset to marker values such as -7 or (9, 9), which have to survive the refusal. Many inputs are
 * small numbers whose results can be worked out by hand.
 */
#include "engine/base/math/MathUtil.h"
#include "engine/base/math/Vec2.h"
#include "engine/base/math/Vec3.h"
#include "engine/base/math/Vec4.h"

#include "MathAssert.h"

#include <cmath>

namespace veved2d {
namespace {

using mathtest::vec2Near;
using mathtest::vec3Near;

using mathtest::kPi;

TEST(Vec2Test, NormalizeSkipsZeroAndUnitVectors)
{
    struct Case {
        Vec2 in;
        Vec2 expected;
    };
    const Case cases[] = {
        {{0, 0}, {0, 0}},
        {{3, 4}, {0.6f, 0.8f}},
        {{-5, 0}, {-1, 0}},
        {{1e-38f, 0}, {1e-38f, 0}}, // below the tolerance: left alone
    };
    // Both the in-place and the copying form go through the same rows. With a tolerance of 1e-7f
    // the last row shows that the tiny vector was not scaled up to length 1; it cannot tell 1e-38f
    // from 0.
    for (const Case& c : cases) {
        Vec2 v = c.in;
        v.normalize();
        EXPECT_TRUE(vec2Near(v, c.expected, 1e-7f)) << c.in.x << ", " << c.in.y;
        EXPECT_TRUE(vec2Near(c.in.getNormalized(), c.expected, 1e-7f));
    }

    Vec2 axis(1, 0);
    axis.normalize();
    EXPECT_EQ(Vec2(1, 0), axis);
}

TEST(Vec2Test, AnglesOfEqualVectors)
{
    const Vec2 a(1, 0);
    // The static angle() of equal vectors is tiny but above 0, as if the sine were 1e-37, while
    // getAngle() gives exactly 0. A caller of angle() therefore cannot test for equal directions
    // by comparing with 0.
    EXPECT_FLOAT_EQ(std::atan2(1e-37f, 1.0f), Vec2::angle(a, a));
    EXPECT_GT(Vec2::angle(a, a), 0.0f);
    EXPECT_EQ(0.0f, a.getAngle(a));

    // angle() is unsigned: (0, -3) lies clockwise of (1, 0) and still gives +kPi / 2. getAngle()
    // is signed, positive when the turn from this vector to the argument goes from +x towards +y.
    EXPECT_FLOAT_EQ(kPi / 2, Vec2::angle(Vec2(1, 0), Vec2(0, -3)));
    EXPECT_FLOAT_EQ(kPi / 2, Vec2(1, 0).getAngle(Vec2(0, 3)));
    EXPECT_FLOAT_EQ(-kPi / 2, Vec2(0, 3).getAngle(Vec2(1, 0)));
    EXPECT_FLOAT_EQ(kPi, Vec2::angle(Vec2(2, 0), Vec2(-1, 0)));
}

TEST(Vec2Test, LineIntersectionWritesParametersOnlyOnSuccess)
{
    // Marker values that a refused call must leave alone. In the first call the first line has two
    // equal points and so no direction.
    float s = -7, t = -7;
    EXPECT_FALSE(Vec2::isLineIntersect(Vec2(1, 1), Vec2(1, 1), Vec2(0, 2), Vec2(2, 0), &s, &t));
    EXPECT_EQ(-7, s);
    EXPECT_EQ(-7, t);
    // Parallel lines: denominator 0.
    EXPECT_FALSE(Vec2::isLineIntersect(Vec2(0, 0), Vec2(2, 0), Vec2(0, 1), Vec2(2, 1), &s, &t));
    EXPECT_EQ(-7, s);

    // The first line is (4s, 4s) and the second (2t, 2 - 2t). Equating them gives t = 0.5 and s =
    // 0.25, so they meet at (1, 1).
    ASSERT_TRUE(Vec2::isLineIntersect(Vec2(0, 0), Vec2(4, 4), Vec2(0, 2), Vec2(2, 0), &s, &t));
    EXPECT_FLOAT_EQ(0.25f, s);
    EXPECT_FLOAT_EQ(0.5f, t);
    EXPECT_TRUE(Vec2::isLineIntersect(Vec2(0, 0), Vec2(4, 4), Vec2(0, 2), Vec2(2, 0))); // no out-pointers
    EXPECT_TRUE(vec2Near(Vec2::getIntersectPoint(Vec2(0, 0), Vec2(4, 4), Vec2(0, 2), Vec2(2, 0)), Vec2(1, 1)));
    // Parallel lines yield ZERO, which is also a possible crossing point; isLineIntersect() tells
    // the two cases apart.
    EXPECT_EQ(Vec2::ZERO, Vec2::getIntersectPoint(Vec2(0, 0), Vec2(2, 0), Vec2(0, 1), Vec2(2, 1)));
}

TEST(Vec2Test, LineRelationsTable)
{
    struct Case {
        const char* name;
        Vec2 a, b, c, d;
        bool overlap, parallel, segmentIntersect;
    };
    // Lines that coincide count as overlapping and not as parallel. Touching at an end counts as
    // an intersection: there the first parameter is 1 and the second 0.5. In the "apart" row the
    // lines meet at (2, 0), twice the length of the first segment away from its start, so the
    // segments miss. A line through two equal points has no direction and gives false for all
    // three questions.
    const Case cases[] = {
        {"collinear overlapping", {0, 0}, {2, 0}, {1, 0}, {3, 0}, true, false, false},
        {"parallel distinct", {0, 0}, {2, 0}, {0, 1}, {2, 1}, false, true, false},
        {"crossing segments", {0, 0}, {2, 2}, {0, 2}, {2, 0}, false, false, true},
        {"touching at an end", {0, 0}, {1, 0}, {1, -1}, {1, 1}, false, false, true},
        {"crossing lines, apart segments", {0, 0}, {1, 0}, {2, -1}, {2, 1}, false, false, false},
        {"undefined line", {1, 1}, {1, 1}, {0, 0}, {2, 0}, false, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.overlap, Vec2::isLineOverlap(c.a, c.b, c.c, c.d)) << c.name;
        EXPECT_EQ(c.parallel, Vec2::isLineParallel(c.a, c.b, c.c, c.d)) << c.name;
        EXPECT_EQ(c.segmentIntersect, Vec2::isSegmentIntersect(c.a, c.b, c.c, c.d)) << c.name;
    }
}

TEST(Vec2Test, SegmentOverlapGivesTheSharedPiece)
{
    Vec2 start, end;
    // The second segment is given backwards, from 3 to 1. The shared piece still comes out in
    // ascending order: it runs from the larger lower end, 1, to the smaller upper end, 2.
    ASSERT_TRUE(Vec2::isSegmentOverlap(Vec2(0, 0), Vec2(2, 0), Vec2(3, 0), Vec2(1, 0), &start, &end));
    EXPECT_EQ(Vec2(1, 0), start);
    EXPECT_EQ(Vec2(2, 0), end);

    // The first segment lies inside the second, so the shared piece is the whole first segment.
    ASSERT_TRUE(Vec2::isSegmentOverlap(Vec2(1, 1), Vec2(2, 2), Vec2(0, 0), Vec2(5, 5), &start, &end));
    EXPECT_EQ(Vec2(1, 1), start);
    EXPECT_EQ(Vec2(2, 2), end);

    // Same line, disjoint pieces.
    start = Vec2(9, 9);
    EXPECT_FALSE(Vec2::isSegmentOverlap(Vec2(0, 0), Vec2(1, 0), Vec2(2, 0), Vec2(3, 0), &start, &end));
    EXPECT_EQ(Vec2(9, 9), start);
    // The out-pointers may be left out when just the answer is wanted.
    EXPECT_TRUE(Vec2::isSegmentOverlap(Vec2(0, 0), Vec2(2, 0), Vec2(1, 0), Vec2(3, 0)));
}

TEST(Vec2Test, RotateAboutOriginAndPivot)
{
    Vec2 v(1, 0);
    v.rotate(Vec2::ZERO, kPi / 2);
    EXPECT_TRUE(vec2Near(v, Vec2(0, 1)));

    Vec2 w(2, 1);
    // Relative to the pivot, w is (1, 0). Half a turn makes that (-1, 0), and adding the pivot
    // back gives (0, 1).
    w.rotate(Vec2(1, 1), kPi);
    EXPECT_TRUE(vec2Near(w, Vec2(0, 1)));
    EXPECT_TRUE(vec2Near(Vec2(2, 1).rotateByAngle(Vec2(1, 1), kPi / 2), Vec2(1, 2)));
}

TEST(Vec2Test, ComparisonsAndClamp)
{
    // equals() is not exact: a difference of 1e-7f per component passes and 2e-7f does not.
    EXPECT_TRUE(Vec2(0, 0).equals(Vec2(1e-7f, -1e-7f)));
    EXPECT_FALSE(Vec2(0, 0).equals(Vec2(0, 2e-7f)));
    EXPECT_TRUE(Vec2(1, 1).fuzzyEquals(Vec2(1.5f, 0.5f), 0.5f)); // bounds inclusive
    EXPECT_FALSE(Vec2(1, 1).fuzzyEquals(Vec2(1.5f, 0.4f), 0.5f));

    Vec2 v(5, 5);
    v.clamp(Vec2(0, 0), Vec2(-1, 10)); // a maximum below the minimum wins
    EXPECT_EQ(Vec2(-1, 5), v);
    Vec2 out;
    Vec2::clamp(Vec2(-3, 20), Vec2(0, 0), Vec2(10, 10), &out);
    EXPECT_EQ(Vec2(0, 10), out);

    EXPECT_FLOAT_EQ(5.0f, Vec2(1, 1).distance(Vec2(4, 5)));
    EXPECT_FLOAT_EQ(11.0f, Vec2::dot(Vec2(1, 2), Vec2(3, 4)));
    EXPECT_TRUE(vec2Near(Vec2::forAngle(kPi / 2), Vec2(0, 1)));
    EXPECT_EQ(Vec2(4, 6), Vec2(1, 2) + Vec2(3, 4));
    EXPECT_EQ(Vec2(-1, -2), -Vec2(1, 2));
    EXPECT_EQ(Vec2(2, 4), 2.0f * Vec2(1, 2));
    EXPECT_EQ(Vec2(0.5f, 1), Vec2(1, 2) / 2);
}

TEST(Vec3Test, CrossNormalizeAndAngle)
{
    Vec3 c;
    Vec3::cross(Vec3(1, 0, 0), Vec3(0, 1, 0), &c);
    EXPECT_EQ(Vec3(0, 0, 1), c);
    Vec3 in(0, 1, 0);
    // The member form computes this x argument and overwrites this vector. y x x is -z, the
    // reverse of the static call above.
    in.cross(Vec3(1, 0, 0));
    EXPECT_EQ(Vec3(0, 0, -1), in);

    // Dividing by the zero length would give NaN; the vector has to stay zero.
    Vec3 zero;
    zero.normalize();
    EXPECT_EQ(Vec3(), zero);
    EXPECT_TRUE(vec3Near(Vec3(0, 3, 4).getNormalized(), Vec3(0, 0.6f, 0.8f), 1e-7f));

    EXPECT_FLOAT_EQ(std::atan2(1e-37f, 1.0f), Vec3::angle(Vec3(1, 0, 0), Vec3(1, 0, 0)));
    EXPECT_FLOAT_EQ(kPi / 2, Vec3::angle(Vec3(1, 0, 0), Vec3(0, 0, 2)));

    EXPECT_EQ(Vec3(3, 3, 3), Vec3(Vec3(1, 2, 3), Vec3(4, 5, 6))); // p2 - p1
    EXPECT_FLOAT_EQ(27.0f, Vec3(1, 2, 3).distanceSquared(Vec3(4, 5, 6)));
}

TEST(Vec3Test, FromColorClampAndSmooth)
{
    // The colour is read as 0xRRGGBB with each byte divided by 255, so 0x80 becomes 128 / 255,
    // about 0.502.
    EXPECT_TRUE(vec3Near(Vec3::fromColor(0xFF8000), Vec3(1, 128 / 255.0f, 0), 1e-7f));
    EXPECT_TRUE(vec3Near(Vec3::fromColor(0xFF0000FFu), Vec3(0, 0, 1), 1e-7f)); // bits above 24 ignored

    Vec3 v(-1, 5, 20);
    v.clamp(Vec3(0, 0, 0), Vec3(10, 10, 10));
    EXPECT_EQ(Vec3(0, 5, 10), v);

    Vec3 s(0, 0, 0);
    // The step towards the target is elapsed / (elapsed + response): 0 / (0 + 1) moves nothing,
    // and 1 / (1 + 1) in the next call goes half of the way.
    s.smooth(Vec3(10, 20, 30), 0.0f, 1.0f);
    EXPECT_EQ(Vec3(0, 0, 0), s);
    s.smooth(Vec3(10, 20, 30), 1.0f, 1.0f);
    EXPECT_TRUE(vec3Near(s, Vec3(5, 10, 15)));
}

TEST(Vec4Test, ArithmeticForInterpolation)
{
    const Vec4 a(0, 0, 0, 1), b(1, 2, 3, 0);
    EXPECT_EQ(Vec4(0.5f, 1, 1.5f, 0.5f), a + (b - a) * 0.5f);
    EXPECT_EQ(Vec4(), Vec4(0, 0, 0, 0));
}

TEST(MathUtilTest, SmoothUsesRiseOrFallTime)
{
    float x = 0;
    // Rising from 0 towards 10 by half gives 5. The falling call starts from that 5 and goes one
    // fifth of the way to 0, which gives 4.
    MathUtil::smooth(&x, 10, 1, 1, 4); // rising: 1 / (1 + 1)
    EXPECT_FLOAT_EQ(5.0f, x);
    MathUtil::smooth(&x, 0, 1, 1, 4); // falling: 1 / (1 + 4)
    EXPECT_FLOAT_EQ(4.0f, x);
    MathUtil::smooth(&x, 100, 0, 1); // no time passed
    EXPECT_FLOAT_EQ(4.0f, x);
    EXPECT_FLOAT_EQ(2.5f, MathUtil::lerp(2, 3, 0.5f));
}

TEST(MathUtilTest, KernelsAllowDestinationEqualToSource)
{
    float m[16];
    for (int i = 0; i < 16; ++i)
        m[i] = static_cast<float>(i + 1);
    float expected[16];
    // The reference product goes to a separate buffer first, because the next call overwrites m.
    // The in-place result matches just when the kernel has read the source values it needs before
    // storing over them.
    MathUtil::multiplyMatrix(m, m, expected);
    MathUtil::multiplyMatrix(m, m, m);
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(expected[i], m[i]) << i;

    // Despite its name this matrix also translates: elements 12 to 14 hold (5, 6, 7), the place
    // for a translation in column-major storage. With w = 1 the vector (1, 2, 3) becomes (6, 8,
    // 10).
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1};
    float v[4] = {1, 2, 3, 1};
    MathUtil::transformVec4(identity, v, v);
    EXPECT_EQ(6, v[0]);
    EXPECT_EQ(8, v[1]);
    EXPECT_EQ(10, v[2]);
    EXPECT_EQ(1, v[3]);
}

} // namespace
} // namespace veved2d
