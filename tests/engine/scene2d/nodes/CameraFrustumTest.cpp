/*
 * Tests which boxes a camera's view culls, for axis-aligned and oriented boxes. The camera tests
 * run a table of boxes through isVisibleInFrustum and compare the result with each row's flag.
 * Others fill a Frustum from a camera with initFrustum and ask isOutOfFrustum, which has the
 * opposite sense: true means culled.
 */
#include "engine/base/AutoreleasePool.h"
#include "engine/base/math/AABB.h"
#include "engine/base/math/Frustum.h"
#include "engine/base/math/Mat4.h"
#include "engine/base/math/OBB.h"
#include "engine/scene2d/nodes/Camera.h"

#include <gtest/gtest.h>

#include <cmath>

namespace veved2d {
namespace {

// One row of a culling table: the box's opposite corners in world space and the expected answer.
// The name is printed when the row fails.
struct BoxCase {
    const char* name;
    Vec3 min;
    Vec3 max;
    bool visible;
};

class CameraFrustumTest : public ::testing::Test {
protected:
    AutoreleasePool pool;
};

TEST(FrustumTest, UninitialisedFrustumSaysInside)
{
    // With no camera initFrustum fails, and the frustum then reports even a box a million units
    // away as not outside. An unset frustum therefore culls nothing.
    Frustum frustum;
    EXPECT_FALSE(frustum.initFrustum(nullptr));
    EXPECT_FALSE(frustum.isOutOfFrustum(AABB(Vec3(1e6f, 1e6f, 1e6f), Vec3(2e6f, 2e6f, 2e6f))));
    EXPECT_FALSE(frustum.isOutOfFrustum(OBB(AABB(Vec3(1e6f, 1e6f, 1e6f), Vec3(2e6f, 2e6f, 2e6f)))));
    EXPECT_TRUE(frustum.isClipZ());
}

TEST_F(CameraFrustumTest, PerspectiveCameraCullsBoxes)
{
    // At the origin looking down -z; at z = -10 the half width is 10·tan(30°) ≈ 5.77.
    Camera* camera = Camera::createPerspective(60, 1, 1, 100);
    // The box across the left edge spans z -11 to -9, where the half width goes from about 6.35 to
    // 5.20, so its side at x = -5 is inside. The box just past the edge is flat at z = -10 and
    // ends at x = -6, beyond 5.77.
    const BoxCase cases[] = {
        {"ahead", {-1, -1, -11}, {1, 1, -9}, true},
        {"behind the eye", {-1, -1, 9}, {1, 1, 11}, false},
        {"far to the left", {-100, -1, -11}, {-90, 1, -9}, false},
        {"across the left edge", {-7, -1, -11}, {-5, 1, -9}, true},
        {"just past the left edge", {-7, -1, -10}, {-6, 1, -10}, false},
        {"above", {-1, 20, -11}, {1, 30, -9}, false},
        {"beyond far", {-1, -1, -210}, {1, 1, -200}, false},
        {"across far", {-1, -1, -105}, {1, 1, -95}, true},
        {"before near", {-0.1f, -0.1f, -0.9f}, {0.1f, 0.1f, -0.5f}, false},
    };
    for (const BoxCase& c : cases) {
        const AABB box(c.min, c.max);
        EXPECT_EQ(c.visible, camera->isVisibleInFrustum(&box)) << c.name;
    }
}

TEST_F(CameraFrustumTest, ClipZOffIgnoresNearAndFar)
{
    Camera* camera = Camera::createPerspective(60, 1, 1, 100);
    Frustum frustum;
    EXPECT_TRUE(frustum.initFrustum(camera));
    // Each box fails for a single reason: the first is too deep, the second lies within the depth
    // range but too far left. Turning off depth clipping must change the answer for the first
    // only.
    const AABB beyondFar(Vec3(-1, -1, -210), Vec3(1, 1, -200));
    const AABB farLeft(Vec3(-100, -1, -11), Vec3(-90, 1, -9));
    EXPECT_TRUE(frustum.isOutOfFrustum(beyondFar));
    frustum.setClipZ(false);
    EXPECT_FALSE(frustum.isOutOfFrustum(beyondFar));
    EXPECT_TRUE(frustum.isOutOfFrustum(farLeft));
    EXPECT_FALSE(frustum.isOutOfFrustum(OBB(beyondFar)));
}

TEST_F(CameraFrustumTest, OrthographicCameraCullsBoxes)
{
    // Sees x 0..100, y 0..50, z -1..1.
    Camera* camera = Camera::createOrthographic(100, 50, -1, 1);
    // A box that merely touches an edge counts as visible, as the one ending at x = 0 shows. The
    // view looks along -z, so near -1 lies at z = 1 and a box at z 2..3 is in front of it.
    const BoxCase cases[] = {
        {"inside", {10, 10, 0}, {20, 20, 0}, true},
        {"right of the view", {101, 10, 0}, {110, 20, 0}, false},
        {"over a corner", {95, 45, 0}, {105, 55, 0}, true},
        {"touching the left edge", {-10, 10, 0}, {0, 20, 0}, true},
        {"below", {10, -20, 0}, {20, -0.5f, 0}, false},
        {"in front of near", {10, 10, 2}, {20, 20, 3}, false},
        {"behind far", {10, 10, -3}, {20, 20, -2}, false},
    };
    for (const BoxCase& c : cases) {
        const AABB box(c.min, c.max);
        EXPECT_EQ(c.visible, camera->isVisibleInFrustum(&box)) << c.name;
    }
}

TEST_F(CameraFrustumTest, OrientedBoxesUseTheirAxes)
{
    Camera* camera = Camera::createOrthographic(100, 50, -1, 1);
    Frustum frustum;
    frustum.initFrustum(camera);

    // The sine and cosine of 45°, so (h, h, 0) and (-h, h, 0) are perpendicular axes of length 1.
    const float h = std::sqrt(0.5f);
    struct Case {
        const char* name;
        Vec3 center;
        bool turned;
        bool out;
    };
    // Half size 2: turned 45° the box reaches 2·√2 ≈ 2.83 along x.
    const Case cases[] = {
        {"inside", {50, 25, 0}, false, false},
        {"square, just right of the view", {102.5f, 25, 0}, false, true},
        {"turned, corner reaches into the view", {102.5f, 25, 0}, true, false},
        {"turned, wholly right of the view", {103, 25, 0}, true, true},
        {"turned, below", {50, -3, 0}, true, true},
    };
    // The view ends at x = 100. Centred at 102.5, the square box reaches back to 100.5 and is out,
    // while the turned one reaches about 99.67 and is in. Centred at 103, the turned one stops at
    // about 100.17 and is out again.
    for (const Case& c : cases) {
        OBB box;
        if (c.turned)
            box.set(c.center, Vec3(h, h, 0), Vec3(-h, h, 0), Vec3(0, 0, 1), Vec3(2, 2, 0.1f));
        else
            box.set(c.center, Vec3(1, 0, 0), Vec3(0, 1, 0), Vec3(0, 0, 1), Vec3(2, 2, 0.1f));
        EXPECT_EQ(c.out, frustum.isOutOfFrustum(box)) << c.name;
    }
}

TEST_F(CameraFrustumTest, FrustumFollowsProjectionChanges)
{
    Camera* camera = Camera::createOrthographic(100, 50, -1, 1);
    const AABB box(Vec3(10, 10, 0), Vec3(20, 20, 0));
    // Asking once before the change makes sure that the later answers come from the new projection
    // and not from a frustum kept from this call.
    ASSERT_TRUE(camera->isVisibleInFrustum(&box));

    // Shift clip space by a whole view width: the box leaves the view.
    Mat4 shift;
    // Clip space runs from -1 to 1, so a whole width is 2. The box's x of 10..20 maps to
    // -0.8..-0.6 and lands at 1.2..1.4, while x -95..-90 lands at -0.9..-0.8 and comes into view.
    Mat4::createTranslation(2, 0, 0, &shift);
    camera->setAdditionalProjection(shift);
    EXPECT_FALSE(camera->isVisibleInFrustum(&box));
    const AABB shiftedIn(Vec3(-95, 10, 0), Vec3(-90, 20, 0));
    EXPECT_TRUE(camera->isVisibleInFrustum(&shiftedIn));
}

} // namespace
} // namespace veved2d
