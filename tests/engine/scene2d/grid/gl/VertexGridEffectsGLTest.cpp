/*
 * Checks the vertex positions that the 3D grid effects write by working out each one again from
 * its base vertex. A test starts an effect through the fixture, calls update with a time between 0
 * and 1, then gives expectVertices a formula that turns a base vertex into the expected one. The
 * same effect is often updated several times, so a result that built on the previous tick instead
 * of the base would show up as a mismatch. Where the outcome is random or long to restate, as for
 * the shake and the page turn, the tests check bounds instead.
 */
#include "engine/scene2d/grid/VertexGridEffects.h"

#include "engine/scene2d/grid/gl/GridTestSupport.h"

#include <cmath>
#include <cstdlib>
#include <functional>

namespace {

using gridtest::vec3Near;
using veved2d::Grid3D;
using veved2d::Size;
using veved2d::Vec2;
using veved2d::Vec3;

constexpr double kVertexTestPi = 3.1415927;
constexpr float kTolerance = 2e-3f;

// A 4 x 3 grid of 10-point cells: the base vertex (x, y) is (10x, 10y, 0).
class VertexGridEffectsGL : public gridtest::GridFixture {
protected:
    using Expected = std::function<Vec3(int x, int y, Vec3 base)>;

    // Every vertex against the expectation.
    void expectVertices(const Expected& expected, const char* what)
    {
        // The grid is fetched again on every call because a newly started effect can bring another
        // one, as the flips do with their 1 x 1 grid. A fatal failure here leaves only this
        // helper; the calling test carries on.
        Grid3D* grid = grid3D();
        ASSERT_NE(grid, nullptr);
        const int columns = static_cast<int>(grid->getGridSize().width);
        const int rows = static_cast<int>(grid->getGridSize().height);
        // Both loops include their upper bound, since a row of n cells has n + 1 vertices: 4 x 3
        // cells give 5 x 4 = 20 comparisons.
        for (int x = 0; x <= columns; ++x) {
            for (int y = 0; y <= rows; ++y) {
                const Vec2 p(static_cast<float>(x), static_cast<float>(y));
                EXPECT_TRUE(vec3Near(grid->getVertex(p), expected(x, y, grid->getBaseVertex(p)), kTolerance))
                    << what << " at (" << x << ", " << y << ")";
            }
        }
    }
    static Vec3 unchanged(int, int, Vec3 base) { return base; }
};

TEST_F(VertexGridEffectsGL, Waves3DMovesZAlongTheDiagonal)
{
    // The last two arguments reappear in the formula below: 2 waves, so two full turns over the
    // run, and amplitude 5.
    auto* waves = started(veved2d::Waves3D::create(1, Size(4, 3), 2, 5));
    for (float t : {0.0f, 0.3f, 1.0f}) {
        waves->update(t);
        expectVertices(
            [t](int, int, Vec3 v) {
                // The phase is two turns times t plus 0.01 for each point of x + y. The grid is
                // therefore not flat at t = 0: the vertex at (40, 30) gets sin(0.7) * 5, about
                // 3.22.
                v.z += static_cast<float>(std::sin(t * kVertexTestPi * 2 * 2 + (v.x + v.y) * 0.01) * 5);
                return v;
            },
            "waves");
    }
    // The last tick left the vertices displaced, so rate 0 must write the base positions back and
    // not merely skip the update.
    waves->setAmplitudeRate(0);
    waves->update(0.3f);
    expectVertices(unchanged, "rate 0");
    started(veved2d::Waves3D::create(1, Size(4, 3), 2, 0))->update(0.3f);
    expectVertices(unchanged, "amplitude 0");
}

TEST_F(VertexGridEffectsGL, LiquidMovesOnlyInteriorVertices)
{
    auto* liquid = started(veved2d::Liquid::create(1, Size(4, 3), 1, 6));
    for (float t : {0.0f, 0.4f, 1.0f}) {
        liquid->update(t);
        expectVertices(
            [t](int x, int y, Vec3 v) {
                // Border vertices stay at their base, which leaves x 1..3 and y 1..2, six moving
                // vertices.
                if (x == 0 || y == 0 || x == 4 || y == 3)
                    return v;
                const double phase = t * kVertexTestPi * 2;
                // Each axis takes its phase from its own base coordinate, and z is kept. At t = 0
                // the vertex at (10, 10) moves by sin(0.1) * 6, about 0.6, on both axes.
                return Vec3(v.x + static_cast<float>(std::sin(phase + v.x * 0.01) * 6),
                            v.y + static_cast<float>(std::sin(phase + v.y * 0.01) * 6), v.z);
            },
            "liquid");
    }
    // One row of cells has no interior.
    started(veved2d::Liquid::create(1, Size(4, 1), 1, 6))->update(0.4f);
    expectVertices(unchanged, "height 1");
}

TEST_F(VertexGridEffectsGL, WavesVerticalThenHorizontal)
{
    // Amplitude 8 has no effect while both direction flags are false.
    started(veved2d::Waves::create(1, Size(4, 3), 1, 8, false, false))->update(0.4f);
    expectVertices(unchanged, "no direction");

    auto* both = started(veved2d::Waves::create(1, Size(4, 3), 1, 8, true, true));
    both->update(0.4f);
    expectVertices(
        [](int, int, Vec3 v) {
            const double phase = 0.4 * kVertexTestPi * 2;
            // The order of the two steps matters. For the vertex at (0, 0) x becomes sin(0.8 pi) *
            // 8, about 4.70, and y then uses that x and becomes about 4.39. With the base x it
            // would be 4.70 as well, far outside the tolerance.
            v.x += static_cast<float>(std::sin(phase + v.y * 0.01) * 8);
            // The changed x feeds y.
            v.y += static_cast<float>(std::sin(phase + v.x * 0.01) * 8);
            return v;
        },
        "both");
}

TEST_F(VertexGridEffectsGL, Ripple3DInsideTheRadiusOnly)
{
    // Centre (20, 10), radius 15, 2 waves, amplitude 4. Nine vertices lie inside: the centre, four
    // at distance 10 and four at about 14.14.
    auto* ripple = started(veved2d::Ripple3D::create(1, Size(4, 3), Vec2(20, 10), 15, 2, 4));
    for (float t : {0.0f, 0.6f, 1.0f}) {
        ripple->update(t);
        expectVertices(
            [t](int, int, Vec3 v) {
                const double r = std::hypot(v.x - 20.0, v.y - 10.0);
                if (r < 15) {
                    const double d = 15 - r;
                    // The squared factor fades the ripple towards the rim: it is 1 at the centre,
                    // where d = 15, and 1/9 at distance 10, where d = 5.
                    v.z += static_cast<float>(std::sin(t * kVertexTestPi * 2 * 2 + d * 0.1) * 4 * (d / 15) * (d / 15));
                }
                return v;
            },
            "ripple");
    }
}

TEST_F(VertexGridEffectsGL, TwirlIsFlatAtTheStart)
{
    auto* twirl = started(veved2d::Twirl::create(1, Size(4, 3), Vec2(20, 15), 1, 3));
    // At t = 0 the angle carries the factor cos(pi / 2) = 0, so no vertex turns.
    twirl->update(0);
    expectVertices(unchanged, "t = 0");
    for (float t : {0.3f, 1.0f}) {
        twirl->update(t);
        expectVertices(
            [t](int x, int y, Vec3 v) {
                // The distance is measured in cells, not points: the corner (0, 0) is 2.5 away
                // from the middle (2, 1.5). The offsets that get rotated, dx and dy, are in
                // points.
                const double r = std::hypot(x - 2.0, y - 1.5);
                const double a = std::cos(kVertexTestPi / 2 + t * kVertexTestPi * 2) * r * 3 * 0.1;
                const double dx = v.x - 20.0, dy = v.y - 15.0;
                return Vec3(static_cast<float>(20 + dx * std::cos(a) + dy * std::sin(a)),
                            static_cast<float>(15 + dy * std::cos(a) - dx * std::sin(a)), v.z);
            },
            "twirl");
    }
}

TEST_F(VertexGridEffectsGL, Shaky3DOffsetsAreIntegersBelowTheRange)
{
    auto* shaky = started(veved2d::Shaky3D::create(1, Size(4, 3), 3, true));
    for (int tick = 0; tick < 5; ++tick) {
        shaky->update(0.5f);
        // The lambda returns the very vertex it is compared with, so that comparison cannot fail.
        // The real checks are the expectations inside it, run once per vertex.
        expectVertices(
            [this](int x, int y, Vec3 base) {
                const Vec3 v = grid3D()->getVertex(Vec2(static_cast<float>(x), static_cast<float>(y)));
                for (float d : {v.x - base.x, v.y - base.y, v.z - base.z}) {
                    // Offsets are whole numbers from -3 to 2: the range itself is excluded at the
                    // top but included at the bottom.
                    EXPECT_EQ(d, std::floor(d));
                    EXPECT_GE(d, -3);
                    EXPECT_LE(d, 2);
                }
                return v;
            },
            "shaky");
    }

    // Range 0: no offsets and no draws.
    auto* still = started(veved2d::Shaky3D::create(1, Size(4, 3), 0, true));
    // Seeding comes after the start so that only the update is measured. If the update drew even
    // one number, next would be a later value of the sequence than the first one read after
    // seeding again.
    std::srand(11);
    still->update(0.5f);
    const int next = std::rand();
    std::srand(11);
    EXPECT_EQ(next, std::rand());
    expectVertices(unchanged, "range 0");
}

// The lens is computed from the base vertices on the first tick after a
// start or a move, and not again.
TEST_F(VertexGridEffectsGL, Lens3DIsComputedOncePerPosition)
{
    auto* lens = started(veved2d::Lens3D::create(1, Size(4, 3), Vec2(20, 10), 15));
    // Builds the expectation for a given centre and effect, so one formula serves the default
    // effect 0.7 as well as the later 2.
    const auto lensAt = [](Vec2 centre, float effect) {
        return [centre, effect](int, int, Vec3 v) {
            const double r = std::hypot(centre.x - v.x, centre.y - v.y);
            if (r < 15 && r > 0) {
                // This is 15 * ((15 - r) / 15) ^ effect. At r = 10 with effect 0.7 it gives about
                // 6.95, and the vertex rises by 6.95 * 0.7, about 4.87. At r = 0 the vertex is
                // left alone.
                const double n = std::exp(std::log((15 - r) / 15) * effect) * 15;
                v.z += static_cast<float>(n * effect);
            }
            return v;
        };
    };
    lens->update(0.2f);
    expectVertices(lensAt(Vec2(20, 10), 0.7f), "first tick");
    // The centre vertex keeps its z.
    EXPECT_EQ(grid3D()->getVertex(Vec2(2, 1)).z, 0.0f);

    // Neither a new effect value nor a position equal to the current one triggers a new
    // computation, so the 0.7 lens stays. The value 2 shows only after a real move.
    lens->setLensEffect(2);
    lens->setPosition(Vec2(20, 10));
    lens->update(0.8f);
    expectVertices(lensAt(Vec2(20, 10), 0.7f), "no move");

    lens->setPosition(Vec2(10, 20));
    lens->update(0.9f);
    expectVertices(lensAt(Vec2(10, 20), 2), "moved");

    // A start on a new grid draws the lens again.
    started(lens)->update(0.1f);
    expectVertices(lensAt(Vec2(10, 20), 2), "restarted");
}

TEST_F(VertexGridEffectsGL, FlipsTurnTheQuadOver)
{
    nodeGrid->setGridRect(veved2d::Rect(0, 0, 40, 30));
    auto* flipX = started(veved2d::FlipX3D::create(1));
    ASSERT_NE(flipX, nullptr);
    ASSERT_TRUE(grid3D()->getGridSize().equals(Size(1, 1)));
    flipX->update(0);
    expectVertices(unchanged, "x at t = 0");

    // t = 0.5: dx = 40 - 40 cos(pi / 4), dz = 10.
    const float dx = 40 - 40 * std::cos(static_cast<float>(kVertexTestPi) / 4);
    // dx is about 11.72, so the left edge moves right to 11.72 and the right edge moves left to
    // 28.28, with opposite z.
    flipX->update(0.5f);
    EXPECT_TRUE(vec3Near(grid3D()->getVertex(Vec2(0, 0)), Vec3(dx, 0, 10), kTolerance));
    EXPECT_TRUE(vec3Near(grid3D()->getVertex(Vec2(0, 1)), Vec3(dx, 30, 10), kTolerance));
    EXPECT_TRUE(vec3Near(grid3D()->getVertex(Vec2(1, 0)), Vec3(40 - dx, 0, -10), kTolerance));
    EXPECT_TRUE(vec3Near(grid3D()->getVertex(Vec2(1, 1)), Vec3(40 - dx, 30, -10), kTolerance));
    // t = 1: the sides have swapped.
    flipX->update(1);
    EXPECT_NEAR(grid3D()->getVertex(Vec2(0, 0)).x, 40, kTolerance);
    EXPECT_NEAR(grid3D()->getVertex(Vec2(1, 1)).x, 0, kTolerance);

    auto* flipY = started(veved2d::FlipY3D::create(1));
    flipY->update(0);
    expectVertices(unchanged, "y at t = 0");
    const float dy = 30 - 30 * std::cos(static_cast<float>(kVertexTestPi) / 4);
    flipY->update(0.5f);
    // The same turn about the other axis: dy is about 8.79, the rows move to 8.79 and 21.21, and x
    // stays as it was.
    EXPECT_TRUE(vec3Near(grid3D()->getVertex(Vec2(0, 0)), Vec3(0, dy, 7), kTolerance));
    EXPECT_TRUE(vec3Near(grid3D()->getVertex(Vec2(0, 1)), Vec3(0, 30 - dy, -7), kTolerance));
    EXPECT_TRUE(vec3Near(grid3D()->getVertex(Vec2(1, 0)), Vec3(40, dy, 7), kTolerance));
    EXPECT_TRUE(vec3Near(grid3D()->getVertex(Vec2(1, 1)), Vec3(40, 30 - dy, -7), kTolerance));

    EXPECT_NE(dynamic_cast<veved2d::FlipY3D*>(flipY->clone()), nullptr);
}

TEST_F(VertexGridEffectsGL, PageTurnIsFlatAtTheStartAndNeverBelowHalfAPoint)
{
    nodeGrid->setGridRect(veved2d::Rect(8, 0, 40, 30));
    auto* page = started(veved2d::PageTurn3D::create(1, Size(4, 3)));
    page->update(0);
    // The flat page lies at z = 0.5, not 0, and the steps below must not go under that height.
    expectVertices([](int, int, Vec3 v) { return Vec3(v.x, v.y, 0.5f); }, "t = 0");

    for (int i = 1; i <= 10; ++i) {
        page->update(static_cast<float>(i) / 10);
        const Grid3D* grid = grid3D();
        for (int x = 0; x <= 4; ++x)
            for (int y = 0; y <= 3; ++y)
                EXPECT_GE(grid->getVertex(Vec2(static_cast<float>(x), static_cast<float>(y))).z, 0.5f) << i;
    }
    // Part-way the page has moved.
    page->update(0.5f);
    // The lift to 0.5 alone would give a distance of 0.5, so more than 1 shows that the corner
    // itself has travelled.
    EXPECT_GT(grid3D()->getVertex(Vec2(4, 3)).distance(grid3D()->getBaseVertex(Vec2(4, 3))), 1.0f);
}

} // namespace
