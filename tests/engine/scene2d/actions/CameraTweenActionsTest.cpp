/*
 * Checks camera actions through the transform they leave on a node, and tweens through the calls
 * their target receives. The camera tests set eye, center and up or let an orbit compute the eye,
 * then map points with the node's transform to see where they land. Setters and updates act on the
 * node only after startWithTarget, so that call comes first wherever a transform is expected to
 * change. Most progress values are passed to update directly, which keeps the expected numbers
 * free of the small offset of a first tick.
 */
#include "engine/base/math/Mat4.h"
#include "engine/scene2d/actions/ActionTween.h"
#include "engine/scene2d/actions/CameraActions.h"
#include "engine/scene2d/actions/CompositeActions.h"

#include "ActionTestSupport.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <typeinfo>
#include <utility>
#include <vector>

namespace veved2d {
namespace action_test {
namespace {

using CameraTweenActionsTest = ActionTest;

// The default distance of the eye and the unit of an orbit's radius: radius 2 puts the eye at 2 *
// kEps, about 2.4e-07. Eye positions therefore need a tolerance as small as 1e-12.
constexpr float kEps = 1.1920929e-07f;
// Passed to an orbit in place of a number it should read from the eye when it starts.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kPiF = 3.1415927f;

// Maps a point from the node's space to its parent's. The result keeps its z, since a look-at can
// turn points out of the plane.
Vec3 transformed(const Node* n, const Vec3& p)
{
    Vec3 out;
    n->getNodeToParentTransform().transformPoint(p, &out);
    return out;
}

// The eye's direction, scaled up to unit length.
Vec3 eyeDirection(const ActionCamera* camera)
{
    Vec3 d = camera->getEye() - camera->getCenter();
    d.normalize();
    return d;
}

void expectVecNear(const Vec3& actual, const Vec3& expected, float tolerance, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

TEST_F(CameraTweenActionsTest, CameraDefaultsSettersAndClone)
{
    auto* camera = new ActionCamera();
    camera->autorelease();
    EXPECT_EQ(camera->getEye(), Vec3(0, 0, kEps));
    EXPECT_EQ(camera->getCenter(), Vec3(0, 0, 0));
    EXPECT_EQ(camera->getUp(), Vec3(0, 1, 0));

    // Without a target a setter only stores.
    camera->setEye(1, 0, 0);
    EXPECT_EQ(camera->getEye(), Vec3(1, 0, 0));
    EXPECT_EQ(transformed(node, Vec3(10, 0, 0)), Vec3(10, 0, 0));

    // The clone has the default eye although this camera's was moved first: what a setter stored
    // is not copied.
    ActionCamera* copy = camera->clone();
    EXPECT_EQ(copy->getEye(), Vec3(0, 0, kEps));
    EXPECT_EQ(copy->getDuration(), 0.0f);
    ActionInterval* reversed = camera->reverse();
    EXPECT_EQ(typeid(*reversed), typeid(ReverseTime));
}

TEST_F(CameraTweenActionsTest, TheLookAtTurnsTheNodeAboutItsAnchor)
{
    // Anchor (50, 25) in points; the position puts the node's own transform
    // at the identity.
    node->setContentSize(Size(100, 50));
    node->setAnchorPoint(Vec2(0.5f, 0.5f));
    node->setPosition(50, 25);
    auto* camera = new ActionCamera();
    camera->autorelease();
    // From here on a setter changes the node's transform at once; no update is needed.
    camera->startWithTarget(node);
    // Looking along -x: the x axis turns into the view's z axis.
    camera->setEye(Vec3(kEps, 0, 0));
    expectVecNear(transformed(node, Vec3(50, 25, 0)), Vec3(50, 25, 0), 1e-4f, "anchor");
    // A point 10 to the right of the anchor ends 10 along z, while the anchor itself and the point
    // above it, on the up axis, stay in place.
    expectVecNear(transformed(node, Vec3(60, 25, 0)), Vec3(50, 25, 10), 1e-4f, "along x");
    expectVecNear(transformed(node, Vec3(50, 35, 0)), Vec3(50, 35, 0), 1e-4f, "along y");

    // Without an anchor the turn is about the origin.
    node->setAnchorPoint(Vec2(0, 0));
    node->setPosition(0, 0);
    // The center already is the origin. Setting it again applies the look-at for the anchor and
    // position changed above.
    camera->setCenter(Vec3(0, 0, 0));
    expectVecNear(transformed(node, Vec3(10, 0, 0)), Vec3(0, 0, 10), 1e-4f, "no anchor");
    camera->setUp(Vec3(0, -1, 0));
    expectVecNear(transformed(node, Vec3(0, 10, 0)), Vec3(0, -10, 0), 1e-4f, "up turned");
}

TEST_F(CameraTweenActionsTest, SphericalRadiusOfTheEye)
{
    // The expected radius is in units of kEps and the angles in radians, zenith measured from +z
    // and azimuth from +x towards +y. An eye at (-3, 3, 0) units gives the square root of 18,
    // 4.2426405, and three quarters of pi. An eye at the very center counts as radius 1, not 0.
    struct Case {
        Vec3 eye;
        float radius, zenith, azimuth;
    } cases[] = {
        {Vec3(0, 0, 0), 1.0f, kPiF / 2, 0.0f},
        {Vec3(0, 0, kEps), 1.0f, 0.0f, 0.0f},
        {Vec3(0, 2 * kEps, 0), 2.0f, kPiF / 2, kPiF / 2},
        {Vec3(-3 * kEps, 3 * kEps, 0), 4.2426405f, kPiF / 2, 3 * kPiF / 4},
        {Vec3(0, 0, -5), 5.0f / kEps, kPiF, 0.0f},
    };
    for (const Case& c : cases) {
        OrbitCamera* orbit = OrbitCamera::create(1.0f, 1, 0, 0, 0, 0, 0);
        orbit->setEye(c.eye);
        float r = 0, zenith = 0, azimuth = 0;
        orbit->sphericalRadius(&r, &zenith, &azimuth);
        EXPECT_FLOAT_EQ(r, c.radius) << c.eye.x << "," << c.eye.y << "," << c.eye.z;
        EXPECT_FLOAT_EQ(zenith, c.zenith) << c.eye.x << "," << c.eye.y << "," << c.eye.z;
        EXPECT_FLOAT_EQ(azimuth, c.azimuth) << c.eye.x << "," << c.eye.y << "," << c.eye.z;
    }
}

TEST_F(CameraTweenActionsTest, OrbitFromGivenNumbersIgnoresTheEye)
{
    // After the duration come radius, zenith and azimuth, each followed by its change, with angles
    // in degrees. The radius goes from 2 to 4 and the zenith from 0 to 90, which carries the eye
    // from the z axis to the x axis.
    OrbitCamera* orbit = OrbitCamera::create(1.0f, 2, 2, 0, 90, 0, 0);
    orbit->setEye(Vec3(0, 5, 0));
    orbit->startWithTarget(node);
    orbit->update(0.0f);
    expectVecNear(orbit->getEye(), Vec3(0, 0, 2 * kEps), 1e-12f, "t = 0");
    orbit->update(1.0f);
    // Zenith 90, azimuth 0, radius 4.
    expectVecNear(orbit->getEye(), Vec3(4 * kEps, 0, 0), 1e-12f, "t = 1");
    expectVecNear(eyeDirection(orbit), Vec3(1, 0, 0), 1e-5f, "direction");
    // The node is seen from +x: x turns into z.
    expectVecNear(transformed(node, Vec3(10, 0, 0)), Vec3(0, 0, 10), 1e-4f, "turned");

    // Reversed, it ends where the orbit began.
    node->runAction(orbit->reverse());
    tick(0.0f);
    tick(1.0f);
    expectVecNear(transformed(node, Vec3(10, 0, 0)), Vec3(10, 0, 0), 1e-4f, "reversed");
}

TEST_F(CameraTweenActionsTest, OrbitTakesMissingNumbersFromTheEyeAtStart)
{
    OrbitCamera* orbit = OrbitCamera::create(1.0f, kNaN, 1, kNaN, 0, kNaN, -90);
    orbit->setEye(Vec3(0, 2 * kEps, 0)); // radius 2, zenith 90, azimuth 90
    orbit->startWithTarget(node);
    orbit->update(0.0f);
    expectVecNear(orbit->getEye(), Vec3(0, 2 * kEps, 0), 1e-12f, "t = 0");
    // Radius 2 + 1 = 3, zenith still 90, azimuth 90 - 90 = 0: the eye has moved from the y axis to
    // the x axis.
    orbit->update(1.0f);
    expectVecNear(orbit->getEye(), Vec3(3 * kEps, 0, 0), 1e-12f, "t = 1");

    // A clone after the start holds the resolved numbers.
    OrbitCamera* copy = orbit->clone();
    copy->startWithTarget(Node::create());
    copy->update(0.0f);
    expectVecNear(copy->getEye(), Vec3(0, 2 * kEps, 0), 1e-12f, "clone");
}

// Both a node, so that an action can start on it, and a delegate, which keeps the received values
// and keys in order of arrival.
class TweenTarget : public Node, public ActionTweenDelegate {
public:
    static TweenTarget* create()
    {
        auto* target = new TweenTarget();
        target->autorelease();
        return target;
    }
    void updateTweenAction(float value, const std::string& key) override { calls.emplace_back(value, key); }

    std::vector<std::pair<float, std::string>> calls;
};

TEST_F(CameraTweenActionsTest, TweenValuesAndReverse)
{
    TweenTarget* target = TweenTarget::create();
    ActionTween* tween = ActionTween::create(1.0f, "width", 0.0f, 10.0f);
    using Calls = std::vector<std::pair<float, std::string>>;
    const Calls forward{{0, "width"}, {5, "width"}, {10, "width"}};
    const Calls backward{{10, "width"}, {5, "width"}, {0, "width"}};
    // The reverse swaps the two ends, 10 to 0, and a clone of it keeps them swapped. The copies
    // are made before the first start.
    const std::pair<ActionTween*, Calls> cases[] = {
        {tween, forward}, {tween->reverse(), backward}, {tween->clone(), forward}, {tween->reverse()->clone(), backward}};
    for (const auto& c : cases) {
        target->calls.clear();
        c.first->startWithTarget(target);
        for (float t : {0.0f, 0.5f, 1.0f})
            c.first->update(t);
        EXPECT_EQ(target->calls, c.second);
        EXPECT_EQ(c.first->getDuration(), 1.0f);
    }
}

TEST_F(CameraTweenActionsTest, TweenOnANodeThatIsNoDelegateLogsOnceAndDoesNothing)
{
    testing::internal::CaptureStdout();
    node->runAction(ActionTween::create(1.0f, "width", 0.0f, 10.0f));
    tick(0.0f);
    tick(0.5f);
    tick(0.5f);
    const std::string out = testing::internal::GetCapturedStdout();
    // The capture covers the start and three ticks, so a single newline shows that the message is
    // not repeated with each update.
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
    EXPECT_NE(out.find("ActionTween"), std::string::npos) << out;
    EXPECT_EQ(running(), 0);
}

} // namespace
} // namespace action_test
} // namespace veved2d
