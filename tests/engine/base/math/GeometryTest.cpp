/*
 * Covers containment, overlap, merging and tolerant comparison for rectangles, plus basic size
 * arithmetic. Edges count as part of a rectangle, so touching shapes intersect. Rectangles are
 * used as stored: a zero rectangle still has a position, and a negative size is put in order by
 * the union but not by the other operations tested with one.
 */
#include "engine/base/math/Geometry.h"

#include <gtest/gtest.h>

namespace veved2d {
namespace {

TEST(RectTest, ContainsPointIncludesAllEdges)
{
    const Rect r(0, 0, 10, 10);
    struct Case {
        Vec2 p;
        bool inside;
    };
    const Case cases[] = {
        {{10, 10}, true}, {{0, 0}, true}, {{5, 10}, true}, {{10.0001f, 5}, false}, {{-0.0001f, 5}, false},
        {{5, 10.0001f}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.inside, r.containsPoint(c.p)) << c.p.x << ", " << c.p.y;
}

TEST(RectTest, IntersectsRectCountsTouching)
{
    const Rect r(0, 0, 10, 10);
    struct Case {
        Rect other;
        bool hit;
    };
    const Case cases[] = {
        {{10, 0, 5, 5}, true},    // shares an edge
        {{10, 10, 5, 5}, true},   // shares a corner
        {{-5, -5, 5, 5}, true},   // corner at the origin
        {{2, 2, 1, 1}, true},     // inside
        {{10.5f, 0, 5, 5}, false},
        {{0, -6, 5, 5}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.hit, r.intersectsRect(c.other)) << c.other.origin.x << ", " << c.other.origin.y;
        // The test must give the same answer with the rectangles swapped.
        EXPECT_EQ(c.hit, c.other.intersectsRect(r));
    }
}

TEST(RectTest, IntersectsCircle)
{
    const Rect r(0, 0, 10, 10);
    struct Case {
        Vec2 center;
        float radius;
        bool hit;
    };
    // What counts is the squared distance from the centre to the nearest point of the rectangle.
    // At (12, 12) with radius 2 the gap on each axis equals the radius, yet the corner is about
    // 2.83 away, so comparing the axes separately would report a false hit.
    const Case cases[] = {
        {{5, 5}, 1, true},     // inside
        {{15, 5}, 5, true},    // touches the right edge
        {{15.1f, 5}, 5, false},
        {{12, 12}, 2, false},  // off the corner: 2² + 2² > 2²
        {{12, 12}, 3, true},   // 2² + 2² <= 3²
        {{5, -3}, 3, true},    // touches the bottom edge
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.hit, r.intersectsCircle(c.center, c.radius)) << c.center.x << ", " << c.center.y;
}

TEST(RectTest, MergeNeverTreatsARectAsEmpty)
{
    Rect r(5, 5, 1, 1);
    // The zero rectangle acts as a point at the origin and pulls the corner from (5, 5) to (0, 0).
    // Merging into a default rectangle therefore brings in the origin.
    r.merge(Rect::ZERO);
    EXPECT_EQ(Rect(0, 0, 6, 6), r);

    Rect a(0, 0, 1, 1);
    // The spans become x 0..4 and y -2..1, hence the size 4 by 3.
    a.merge(Rect(3, -2, 1, 1));
    EXPECT_EQ(Rect(0, -2, 4, 3), a);
}

TEST(RectTest, NegativeSizeIsUsedAsStoredExceptByUnion)
{
    const Rect flipped(10, 0, -10, 10); // spans x 0..10 once ordered
    // The stored minimum x is 10 and the maximum 0, so no x can satisfy both bounds.
    EXPECT_FALSE(flipped.containsPoint(Vec2(5, 5)));
    EXPECT_EQ(10.0f, flipped.getMinX());
    EXPECT_EQ(0.0f, flipped.getMaxX());

    // The union first orders the span to 0..10 and then extends it to 21.
    EXPECT_EQ(Rect(0, 0, 21, 10), flipped.unionWithRect(Rect(20, 0, 1, 1)));
    EXPECT_EQ(Rect(-5, -5, 10, 10), Rect(5, 5, -10, -10).unionWithRect(Rect(0, 0, 1, 1)));

    Rect merged = flipped;
    // The merge takes the stored minimum of 10 and the larger maximum of 21, so the part from 0 to
    // 10 is lost and the width is 11.
    merged.merge(Rect(20, 0, 1, 1));
    EXPECT_EQ(Rect(10, 0, 11, 10), merged);
}

TEST(RectTest, EdgesAndEquality)
{
    const Rect r(1, 2, 4, 6);
    EXPECT_EQ(3.0f, r.getMidX());
    EXPECT_EQ(5.0f, r.getMaxX());
    EXPECT_EQ(5.0f, r.getMidY());
    EXPECT_EQ(8.0f, r.getMaxY());
    // Near zero the tolerance lies between 1e-7 and 2e-7 and applies to position and size alike.
    EXPECT_TRUE(Rect::ZERO.equals(Rect(1e-7f, 0, -1e-7f, 0)));
    EXPECT_FALSE(Rect::ZERO.equals(Rect(0, 0, 0, 2e-7f)));
    EXPECT_FALSE(r.equals(Rect(1, 2, 4.001f, 6)));
    EXPECT_EQ(Rect(), Rect::ZERO);
}

TEST(SizeTest, ArithmeticAndEquals)
{
    EXPECT_EQ(Size(4, 6), Size(1, 2) + Size(3, 4));
    // Subtraction does not stop at zero, so a size can become negative.
    EXPECT_EQ(Size(-2, -2), Size(1, 2) - Size(3, 4));
    EXPECT_EQ(Size(2, 4), Size(1, 2) * 2);
    EXPECT_EQ(Size(0.5f, 1), Size(1, 2) / 2);
    EXPECT_TRUE(Size(0, 0).equals(Size(1e-7f, 0)));
    EXPECT_FALSE(Size(0, 0).equals(Size(0, 2e-7f)));
    EXPECT_EQ(Size(), Size::ZERO);
}

} // namespace
} // namespace veved2d
