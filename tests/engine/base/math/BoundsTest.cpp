/*
 * Tests planes, axis-aligned boxes, oriented boxes and rays, first each alone and then against one
 * another. Oriented boxes are checked against axis-aligned ones holding the same space, so both
 * must agree on corners, containment and ray hits. Boundaries count as inside for boxes, and
 * several cases sit exactly on a face or edge to hold that rule. Empty, null and all-zero inputs
 * have fixed results that callers can depend on. Values that went through a rotation or a fit are
 * compared with a tolerance.
 */
#include "engine/base/math/AABB.h"
#include "engine/base/math/Mat4.h"
#include "engine/base/math/OBB.h"
#include "engine/base/math/Plane.h"
#include "engine/base/math/Ray.h"

#include "MathAssert.h"

#include <cmath>

namespace veved2d {
namespace {

using mathtest::kPi;
using mathtest::vec3Near;

TEST(PlaneTest, ConstructionAndSides)
{
    // The edges from the first point are +x and +y, and their cross product gives the +z normal,
    // so the order of the points decides which side is the front. A point p lies on the plane when
    // normal.dot(p) equals dist, here 1.
    const Plane byPoints(Vec3(0, 0, 1), Vec3(1, 0, 1), Vec3(0, 1, 1));
    EXPECT_EQ(Vec3(0, 0, 1), byPoints.normal);
    EXPECT_EQ(1.0f, byPoints.dist);
    EXPECT_EQ(PointSide::FRONT_PLANE, byPoints.getSide(Vec3(0, 0, 2)));
    EXPECT_EQ(PointSide::BEHIND_PLANE, byPoints.getSide(Vec3(0, 0, 0)));
    EXPECT_EQ(PointSide::IN_PLANE, byPoints.getSide(Vec3(5, -5, 1)));

    const Plane byDistance(Vec3(0, 0, 2), 4.0f); // both divided by the normal's length
    EXPECT_EQ(Vec3(0, 0, 1), byDistance.normal);
    EXPECT_EQ(2.0f, byDistance.dist);

    // The normal is scaled to unit length before the distance is taken, so dist is the point's y
    // of 2, not 6. The origin lies 2 behind the plane, hence the negative signed distance.
    const Plane byNormalPoint(Vec3(0, 3, 0), Vec3(7, 2, 7));
    EXPECT_EQ(Vec3(0, 1, 0), byNormalPoint.normal);
    EXPECT_EQ(2.0f, byNormalPoint.dist);
    EXPECT_FLOAT_EQ(-2.0f, byNormalPoint.dist2Plane(Vec3(0, 0, 0)));

    const Plane standard;
    EXPECT_EQ(Vec3(0, 0, 1), standard.normal);
    EXPECT_EQ(0.0f, standard.dist);
}

TEST(AABBTest, EmptyBoxAndUpdate)
{
    AABB box;
    EXPECT_TRUE(box.isEmpty());
    // With a count of zero a null array is accepted and the box stays empty.
    box.updateMinMax(nullptr, 0);
    EXPECT_TRUE(box.isEmpty());

    const Vec3 point(1, -2, 3);
    box.updateMinMax(&point, 1);
    // A box around a single point has no volume but does not count as empty.
    EXPECT_FALSE(box.isEmpty());
    EXPECT_EQ(point, box._min);
    EXPECT_EQ(point, box._max);

    const Vec3 more[] = {{0, 0, 0}, {2, -5, 1}};
    // An update extends the bounds already held instead of starting again: the earlier point still
    // supplies the maximum z of 3, while the new points bring y down to -5 and up to 0.
    box.updateMinMax(more, 2);
    EXPECT_EQ(Vec3(0, -5, 0), box._min);
    EXPECT_EQ(Vec3(2, 0, 3), box._max);

    box.reset();
    EXPECT_TRUE(box.isEmpty());
    // An empty box does not sit at the origin. Its minimum is this large value, so _min must not
    // be read as a position before a point is added.
    EXPECT_EQ(Vec3(99999, 99999, 99999), box._min);
}

TEST(AABBTest, CornerOrder)
{
    const AABB box(Vec3(0, 0, 0), Vec3(1, 2, 3));
    Vec3 corners[8];
    box.getCorners(corners);
    // The first four corners lie on the max z face and the last four on the min z face. The second
    // face starts from the max x, max y corner, so corner i + 4 is not the one behind corner i.
    // The oriented box has to use the same order, which FromAABBContainsTheSamePoints compares.
    const Vec3 expected[8] = {{0, 2, 3}, {0, 0, 3}, {1, 0, 3}, {1, 2, 3}, {1, 2, 0}, {1, 0, 0}, {0, 0, 0}, {0, 2, 0}};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(expected[i], corners[i]) << i;
    EXPECT_EQ(Vec3(0.5f, 1, 1.5f), box.getCenter());
}

TEST(AABBTest, ContainmentIntersectionMerge)
{
    const AABB box(Vec3(0, 0, 0), Vec3(1, 1, 1));
    EXPECT_TRUE(box.containPoint(Vec3(1, 0.5f, 0)));
    EXPECT_FALSE(box.containPoint(Vec3(1.001f, 0.5f, 0)));

    struct Case {
        AABB other;
        bool hit;
    };
    const Case cases[] = {
        {AABB(Vec3(1, 0, 0), Vec3(2, 1, 1)), true},        // shares a face
        {AABB(Vec3(-1, -1, -1), Vec3(2, 2, 2)), true},     // encloses
        {AABB(Vec3(0.2f, 0.2f, 0.2f), Vec3(0.3f, 0.3f, 0.3f)), true},
        {AABB(Vec3(1.1f, 0, 0), Vec3(2, 1, 1)), false},
        {AABB(Vec3(0, 0, -2), Vec3(1, 1, -0.5f)), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.hit, box.intersects(c.other)) << c.other._min.x << " " << c.other._min.z;
        // Swapping the two boxes must not change the answer, which matters most for the enclosing
        // case, where no corner of the larger box lies in the smaller.
        EXPECT_EQ(c.hit, c.other.intersects(box));
    }

    AABB merged = box;
    // Each axis takes the smaller minimum and the larger maximum: x spans -1..1, y spans 0..3, and
    // z keeps 0..1 because the other box lies within it.
    merged.merge(AABB(Vec3(-1, 0.5f, 0), Vec3(0, 3, 0.5f)));
    EXPECT_EQ(Vec3(-1, 0, 0), merged._min);
    EXPECT_EQ(Vec3(1, 3, 1), merged._max);
}

TEST(AABBTest, TransformByQuarterTurnAboutYSwapsSpans)
{
    AABB box(Vec3(0, 0, 0), Vec3(1, 2, 3));
    Mat4 rotation;
    Mat4::createRotationY(kPi / 2, &rotation);
    // The turn sends (x, y, z) to (z, y, -x). The z span 0..3 becomes the x span, and the x span
    // 0..1 becomes z from -1 to 0, so minimum and maximum have to be found again after the turn.
    box.transform(rotation);
    EXPECT_TRUE(vec3Near(box._min, Vec3(0, 0, -1)));
    EXPECT_TRUE(vec3Near(box._max, Vec3(3, 2, 0)));
}

TEST(OBBTest, FromAABBContainsTheSamePoints)
{
    const AABB aabb(Vec3(-1, 0, 2), Vec3(1, 4, 3));
    const OBB obb(aabb);
    EXPECT_EQ(Vec3(1, 0, 0), obb._xAxis);
    EXPECT_EQ(Vec3(0, 1, 0), obb._yAxis);
    EXPECT_EQ(Vec3(0, 0, 1), obb._zAxis);
    EXPECT_EQ(Vec3(0, 2, 2.5f), obb._center);
    // Extents are half sizes measured from the centre: x runs from -1 to 1, giving 1, and z from 2
    // to 3, giving 0.5.
    EXPECT_EQ(Vec3(1, 2, 0.5f), obb._extents);
    // The _extent vectors hold an axis multiplied by its half size, so they have to be refreshed
    // whenever either one changes.
    EXPECT_EQ(Vec3(0, 2, 0), obb._extentY);

    // The first three points are two opposite corners and the centre. Each of the others leaves
    // the box along one axis: x past 1, y below 0, z past 3.
    const Vec3 points[] = {{1, 4, 3}, {-1, 0, 2}, {0, 2, 2.5f}, {1.01f, 2, 2.5f}, {0, -0.01f, 2.5f}, {0, 2, 3.2f}};
    for (const Vec3& p : points)
        EXPECT_EQ(aabb.containPoint(p), obb.containPoint(p)) << p.x << " " << p.y << " " << p.z;

    Vec3 boxCorners[8], obbCorners[8];
    aabb.getCorners(boxCorners);
    obb.getCorners(obbCorners);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(boxCorners[i], obbCorners[i]) << i;
}

TEST(OBBTest, SetRecomputesScaledAxes)
{
    OBB obb;
    // This is both the sine and the cosine of 45 degrees, which keeps the turned axes at unit
    // length.
    const float h = std::sqrt(0.5f);
    obb.set(Vec3(1, 1, 1), Vec3(h, h, 0), Vec3(-h, h, 0), Vec3(0, 0, 1), Vec3(2, 1, 3));
    EXPECT_TRUE(vec3Near(obb._extentX, Vec3(2 * h, 2 * h, 0)));
    Vec3 corners[8];
    obb.getCorners(corners);
    // Corner 3 is centre + extX + extY + extZ.
    EXPECT_TRUE(vec3Near(corners[3], Vec3(1 + 2 * h - h, 1 + 2 * h + h, 4)));
    // The corner is drawn 1% towards the centre so that rounding in the projections cannot put it
    // outside.
    EXPECT_TRUE(obb.containPoint(corners[3] * 0.99f + obb._center * 0.01f));
    EXPECT_FALSE(obb.containPoint(corners[3] + Vec3(0, 0, 0.01f)));

    obb.reset();
    // A reset clears the axes as well, leaving a box without a usable frame until set is called
    // again.
    EXPECT_EQ(Vec3(), obb._center);
    EXPECT_EQ(Vec3(), obb._extents);
    EXPECT_EQ(Vec3(), obb._xAxis);
}

TEST(OBBTest, FitToBoxCornersKeepsTheBox)
{
    const AABB aabb(Vec3(1, 2, 3), Vec3(3, 8, 4));
    Vec3 corners[8];
    aabb.getCorners(corners);
    const OBB fitted(corners, 8);
    // The middle axis is the longest, with a half size of 3, yet it stays in second place, so the
    // axes of a fitted box cannot be assumed to be sorted by length.
    EXPECT_TRUE(vec3Near(fitted._xAxis, Vec3(1, 0, 0)));
    EXPECT_TRUE(vec3Near(fitted._yAxis, Vec3(0, 1, 0)));
    EXPECT_TRUE(vec3Near(fitted._zAxis, Vec3(0, 0, 1)));
    EXPECT_TRUE(vec3Near(fitted._center, Vec3(2, 5, 3.5f)));
    EXPECT_TRUE(vec3Near(fitted._extents, Vec3(1, 3, 0.5f)));

    // Either a null array or a count of zero gives an all-zero box. The count of 3 shows that null
    // is checked even when points are promised.
    const OBB none(nullptr, 3);
    EXPECT_EQ(Vec3(), none._extents);
    const OBB noPoints(corners, 0);
    EXPECT_EQ(Vec3(), noPoints._center);
}

TEST(OBBTest, FitFindsARotatedBox)
{
    // A 4 x 1 x 1 box turned 45 degrees about z.
    OBB source;
    const float h = std::sqrt(0.5f);
    source.set(Vec3(5, 0, 0), Vec3(h, h, 0), Vec3(-h, h, 0), Vec3(0, 0, 1), Vec3(2, 0.5f, 0.5f));
    Vec3 corners[8];
    source.getCorners(corners);
    const OBB fitted(corners, 8);

    EXPECT_TRUE(vec3Near(fitted._center, Vec3(5, 0, 0), 1e-4f));
    // The long axis is found whichever way it points.
    const Vec3* axes[3] = {&fitted._xAxis, &fitted._yAxis, &fitted._zAxis};
    // A fit may put the long side in any of the three slots, so the largest half size is looked up
    // instead of expecting it in x.
    const float halves[3] = {fitted._extents.x, fitted._extents.y, fitted._extents.z};
    int longest = 0;
    for (int i = 1; i < 3; ++i)
        if (halves[i] > halves[longest])
            longest = i;
    EXPECT_NEAR(2.0f, halves[longest], 1e-4f);
    // An axis and its opposite describe the same box, so the absolute value of the dot product is
    // compared with 1.
    EXPECT_NEAR(1.0f, std::fabs(axes[longest]->dot(Vec3(h, h, 0))), 1e-4f);
    // Source corners lie on the fitted surface, so they are drawn in by 0.1% to allow for rounding
    // in the fit.
    for (const Vec3& c : corners)
        EXPECT_TRUE(fitted.containPoint(c * 0.999f + fitted._center * 0.001f));
}

TEST(OBBTest, SeparatingAxisTest)
{
    const OBB a(AABB(Vec3(-1, -1, -1), Vec3(1, 1, 1)));
    const float h = std::sqrt(0.5f);
    struct Case {
        const char* name;
        Vec3 center;
        bool turned;
        bool hit;
    };
    // Along the turned box's diagonal axis the plain box reaches 1.414 and the turned one 1,
    // together 2.414. Centres at (1.8, 1.8) are 2.546 apart on that axis and miss, while (1.5,
    // 1.5) gives 2.121 and overlaps. On world x the reach is also 2.414, well over 1.8, so testing
    // the plain box's axes alone would report a hit.
    const Case cases[] = {
        {"overlapping", {1.5f, 0, 0}, false, true},
        {"touching faces", {2, 0, 0}, false, true},
        {"apart", {2.1f, 0, 0}, false, false},
        // Only the turned box's own face axis separates these.
        {"turned, apart on its axis", {1.8f, 1.8f, 0}, true, false},
        {"turned, overlapping", {1.5f, 1.5f, 0}, true, true},
    };
    for (const Case& c : cases) {
        OBB b;
        if (c.turned)
            b.set(c.center, Vec3(h, h, 0), Vec3(-h, h, 0), Vec3(0, 0, 1), Vec3(1, 1, 1));
        else
            b.set(c.center, Vec3(1, 0, 0), Vec3(0, 1, 0), Vec3(0, 0, 1), Vec3(1, 1, 1));
        EXPECT_EQ(c.hit, a.intersects(b)) << c.name;
        EXPECT_EQ(c.hit, b.intersects(a)) << c.name;
    }

    // An index outside 0 to 2 gives a zero vector, not an out-of-range access.
    EXPECT_EQ(Vec3(), a.getFaceDirection(3));
    EXPECT_EQ(Vec3(), a.getEdgeDirection(-1));
    // The two index orders differ: edge direction 0 is the x axis, but face direction 0 is the z
    // axis.
    EXPECT_TRUE(vec3Near(a.getEdgeDirection(0), Vec3(1, 0, 0)));
    EXPECT_TRUE(vec3Near(a.getFaceDirection(0), Vec3(0, 0, 1)));
}

TEST(OBBTest, TransformMovesTurnsAndScales)
{
    OBB obb(AABB(Vec3(-1, -1, -1), Vec3(1, 1, 1)));
    Mat4 m;
    Mat4::createTranslation(10, 0, 0, &m);
    m.rotateZ(kPi / 2);
    m.scale(2, 3, 1);
    // The scale acts first, then the turn, then the move. The scale goes into the half sizes while
    // the axes stay at unit length. The local y half size of 3 ends up along world x, so the box
    // covers x 7..13 and y -2..2.
    obb.transform(m);
    EXPECT_TRUE(vec3Near(obb._center, Vec3(10, 0, 0)));
    EXPECT_TRUE(vec3Near(obb._xAxis, Vec3(0, 1, 0)));
    EXPECT_TRUE(vec3Near(obb._yAxis, Vec3(-1, 0, 0)));
    EXPECT_TRUE(vec3Near(obb._extents, Vec3(2, 3, 1)));
    EXPECT_TRUE(vec3Near(obb._extentY, Vec3(-3, 0, 0)));
    EXPECT_TRUE(obb.containPoint(Vec3(7.01f, 1.99f, 0)));
    EXPECT_FALSE(obb.containPoint(Vec3(7, 2.1f, 0)));
}

TEST(RayTest, ConstructionNormalisesAndTransform)
{
    const Ray standard;
    EXPECT_EQ(Vec3(0, 0, 1), standard._direction);
    Ray ray(Vec3(1, 2, 3), Vec3(0, 0, -5));
    EXPECT_EQ(Vec3(0, 0, -1), ray._direction);
    // Writing to the public field skips normalisation, so the direction has length 3 until the ray
    // is copied.
    ray._direction = Vec3(3, 0, 0); // the copy normalises again
    EXPECT_EQ(Vec3(1, 0, 0), Ray(ray)._direction);
    ray.set(Vec3(), Vec3(0, 4, 0));
    EXPECT_EQ(Vec3(0, 1, 0), ray._direction);

    Mat4 m;
    Mat4::createTranslation(5, 0, 0, &m);
    m.scale(1, 3, 1);
    // The scale alone would stretch the direction to (0, 3, 0). It has to return to unit length,
    // or distances measured along the ray would no longer be in world units.
    ray.transform(m);
    EXPECT_TRUE(vec3Near(ray._origin, Vec3(5, 0, 0)));
    EXPECT_TRUE(vec3Near(ray._direction, Vec3(0, 1, 0)));
}

TEST(RayTest, AgainstAxisAlignedBox)
{
    const AABB box(Vec3(-1, -1, -1), Vec3(1, 1, 1));
    struct Case {
        const char* name;
        Vec3 origin;
        Vec3 direction;
        bool hit;
        float distance; // -1: left untouched
    };
    // A start inside the box is a hit that writes no distance, while a miss writes 0, so a
    // distance of 0 does not by itself mean contact. In the diagonal case the ray crosses min y at
    // x = -2.5, still outside, and enters at (-1, 0.5) after 3 steps on each axis.
    const Case cases[] = {
        {"inside", {0, 0, 0}, {1, 0, 0}, true, -1},
        {"in front of min x", {-5, 0, 0}, {1, 0, 0}, true, 4},
        {"in front of max z", {0, 0, 4}, {0, 0, -1}, true, 3},
        {"on the surface pointing away", {1, 0, 0}, {1, 0, 0}, false, 0},
        {"pointing away", {-5, 0, 0}, {-1, 0, 0}, false, 0},
        {"passing beside", {-5, 3, 0}, {1, 0, 0}, false, 0},
        // Min x and min y are both faced; the ray enters through min x.
        {"diagonal", {-4, -2.5f, 0}, {1, 1, 0}, true, 3 * std::sqrt(2.0f)},
        {"edge, bounds inclusive", {-3, 1, 0}, {1, 0, 0}, true, 2},
    };
    for (const Case& c : cases) {
        // Starting from -1 in each pass makes an untouched output distinguishable from a written
        // 0.
        float distance = -1;
        EXPECT_EQ(c.hit, Ray(c.origin, c.direction).intersects(box, &distance)) << c.name;
        EXPECT_NEAR(c.distance, distance, 1e-5f) << c.name;
        // The distance argument may be left out without changing the answer.
        EXPECT_EQ(c.hit, Ray(c.origin, c.direction).intersects(box)) << c.name;
    }
}

TEST(RayTest, AgainstOrientedBox)
{
    const AABB aabb(Vec3(-1, -2, -1), Vec3(3, 2, 1));
    const OBB identity(aabb);
    // The first two rays hit, at distances 4 and 7. The third passes beside the box and the fourth
    // points away, and there both overloads must still write the same distance.
    const Ray rays[] = {Ray(Vec3(-5, 0, 0), Vec3(1, 0, 0)), Ray(Vec3(1, 9, 0.5f), Vec3(0, -1, 0)),
                        Ray(Vec3(-5, 3, 0), Vec3(1, 0, 0)), Ray(Vec3(-5, 0, 0), Vec3(-1, 0, 0))};
    for (const Ray& ray : rays) {
        float a = -1, b = -1;
        EXPECT_EQ(ray.intersects(aabb, &a), ray.intersects(identity, &b));
        EXPECT_NEAR(a, b, 1e-5f);
    }

    // Half sizes (1, 2, 1) turned a quarter about z, centred at (10, 0, 0):
    // its y half size lies along world x.
    OBB turned;
    turned.set(Vec3(10, 0, 0), Vec3(0, 1, 0), Vec3(-1, 0, 0), Vec3(0, 0, 1), Vec3(1, 2, 1));
    float distance = 0;
    // The box covers x 8..12 but only y -1..1, so this ray enters at 8 and the one at y = 1.5
    // misses. With the half sizes left unturned, the distance would be 9 and the second ray would
    // hit.
    EXPECT_TRUE(Ray(Vec3(0, 0, 0), Vec3(1, 0, 0)).intersects(turned, &distance));
    EXPECT_NEAR(8.0f, distance, 1e-4f);
    EXPECT_FALSE(Ray(Vec3(0, 1.5f, 0), Vec3(1, 0, 0)).intersects(turned, &distance));

    // An all-zero box has no frame to invert.
    distance = -1;
    EXPECT_FALSE(Ray(Vec3(0, 0, -5), Vec3(0, 0, 1)).intersects(OBB(), &distance));
    // Even this failure overwrites the output with 0, as an ordinary miss does.
    EXPECT_EQ(0.0f, distance);
}

TEST(RayTest, AgainstPlane)
{
    const Plane plane(Vec3(0, 0, 1), 2.0f);
    const Ray down(Vec3(1, 1, 10), Vec3(0, 0, -1));
    EXPECT_FLOAT_EQ(8.0f, down.dist(plane));
    // The hit point is the origin plus the distance times the direction: z = 10 - 8 = 2.
    EXPECT_EQ(Vec3(1, 1, 2), down.intersects(plane));
    const Ray parallel(Vec3(1, 1, 10), Vec3(1, 0, 0));
    EXPECT_EQ(0.0f, parallel.dist(plane));
    // With a distance of 0 the result is the ray's own origin, which need not lie on the plane, so
    // callers have to rule out parallel rays beforehand.
    EXPECT_EQ(Vec3(1, 1, 10), parallel.intersects(plane));
}

} // namespace
} // namespace veved2d
