/*
 * Checks that affine transforms combine in the expected order and act correctly on points, sizes
 * and rectangles. The cases build transforms from the identity or from raw components, then push a
 * known point or box through them, because a swapped order lands on a visibly different result.
 * The last test repeats the idea for the helpers that take a Mat4. Results that pass through a
 * rotation or an inverse are compared with a tolerance, plain integer arithmetic exactly.
 */
#include "engine/base/math/AffineTransform.h"
#include "engine/base/math/Mat4.h"

#include "MathAssert.h"

#include <cmath>

namespace veved2d {
namespace {

using mathtest::kPi;
using mathtest::vec2Near;

TEST(AffineTransformTest, ConcatAppliesTheFirstTransformFirst)
{
    const AffineTransform scale = scaleAffineTransform(makeIdentityAffineTransform(), 2, 3);
    const AffineTransform move = makeAffineTransform(1, 0, 0, 1, 10, 0);
    const AffineTransform t = concatAffineTransforms(scale, move);
    // Scaling first takes (1, 1) to (2, 3) and the move then gives (12, 3). In the other order the
    // move gives (11, 1), and its offset is scaled too, giving (22, 3).
    EXPECT_EQ(Vec2(12, 3), applyAffineTransformToPoint(Vec2(1, 1), t));
    EXPECT_EQ(Vec2(22, 3), applyAffineTransformToPoint(Vec2(1, 1), concatAffineTransforms(move, scale)));
}

TEST(AffineTransformTest, OperationsApplyBeforeTheTransform)
{
    const AffineTransform scale = makeAffineTransform(2, 0, 0, 2, 0, 0);
    // The new translation acts in the space before the scale, so (0, 0) goes to (1, 0) and then to
    // (2, 0).
    EXPECT_EQ(Vec2(2, 0), applyAffineTransformToPoint(Vec2::ZERO, translateAffineTransform(scale, 1, 0)));

    const AffineTransform turned = rotateAffineTransform(makeIdentityAffineTransform(), kPi / 2);
    EXPECT_TRUE(vec2Near(applyAffineTransformToPoint(Vec2(1, 0), turned), Vec2(0, 1)));
    const AffineTransform moved = makeAffineTransform(1, 0, 0, 1, 5, 5);
    EXPECT_TRUE(vec2Near(applyAffineTransformToPoint(Vec2(1, 0), rotateAffineTransform(moved, kPi / 2)),
                         Vec2(5, 6)));

    // A size has no position, so the offset of 50 must not reach the result.
    EXPECT_EQ(Size(2, 3), applyAffineTransformToSize(Size(1, 1), makeAffineTransform(2, 0, 0, 3, 50, 50)));
}

TEST(AffineTransformTest, RectBoundsOfRotatedCorners)
{
    const AffineTransform turned = rotateAffineTransform(makeIdentityAffineTransform(), kPi / 2);
    // The corners turn to (0, 0), (0, 2), (-1, 2) and (-1, 0), so the bounds start at x = -1 and
    // width and height swap.
    const Rect r = applyAffineTransformToRect(Rect(0, 0, 2, 1), turned);
    EXPECT_TRUE(vec2Near(r.origin, Vec2(-1, 0)));
    EXPECT_NEAR(1.0f, r.size.width, 1e-6f);
    EXPECT_NEAR(2.0f, r.size.height, 1e-6f);
}

TEST(AffineTransformTest, InvertUndoesAndSingularGivesNonFinite)
{
    const AffineTransform t = makeAffineTransform(2, 1, -1, 3, 4, -5);
    const AffineTransform round = concatAffineTransforms(t, invertAffineTransform(t));
    EXPECT_TRUE(vec2Near(applyAffineTransformToPoint(Vec2(7, -3), round), Vec2(7, -3)));

    // The determinant is 1 * 4 - 2 * 2 = 0, and the inverse reports this through its values, so
    // callers have to test for finiteness themselves.
    const AffineTransform singular = invertAffineTransform(makeAffineTransform(1, 2, 2, 4, 0, 0));
    EXPECT_FALSE(std::isfinite(singular.a));

    EXPECT_TRUE(affineTransformsEqual(t, makeAffineTransform(2, 1, -1, 3, 4, -5)));
    EXPECT_FALSE(affineTransformsEqual(t, makeIdentityAffineTransform()));
}

TEST(AffineTransformTest, MatrixHelpers)
{
    Mat4 m;
    Mat4::createTranslation(10, 20, 30, &m);
    m.rotateZ(kPi / 2);
    EXPECT_TRUE(vec2Near(applyTransformToPoint(Vec2(1, 0), m), Vec2(10, 21)));

    const Rect r = applyTransformToRect(Rect(0, 0, 2, 1), m);
    EXPECT_TRUE(vec2Near(r.origin, Vec2(9, 20)));
    EXPECT_NEAR(1.0f, r.size.width, 1e-5f);
    EXPECT_NEAR(2.0f, r.size.height, 1e-5f);

    Mat4 s;
    Mat4::createScale(2, 2, 2, &s);
    // The second argument acts first here, the reverse of concatAffineTransforms: (1, 0) is scaled
    // to (2, 0), turned to (0, 2) and moved to (10, 22).
    const Mat4 c = concatTransforms(m, s);
    EXPECT_TRUE(vec2Near(applyTransformToPoint(Vec2(1, 0), c), Vec2(10, 22)));
}

} // namespace
} // namespace veved2d
