/*
 * Tests lights as scene nodes: the values each kind stores, the direction it derives from its
 * rotation, and the list of lights that a running scene keeps. The fixture gives the director a
 * headless view before each test and shuts it down afterwards. Directions pass through a rotation
 * and back, so they are compared with vecNear and not exactly. The scene test enters and exits its
 * scene by hand and reads the list after each change to the tree.
 */
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Director.h"
#include "engine/scene2d/nodes/Light.h"
#include "engine/scene2d/nodes/Scene.h"

#include "support/HeadlessGLView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace veved2d {
namespace light_test {

class LightTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        director = Director::getInstance();
        testsupport::installHeadlessView(director, 480, 320, &record);
    }
    void TearDown() override
    {
        // The pool is emptied first so that the nodes it holds are released while the director is
        // still running.
        pool.clear();
        director->end();
        // One turn of the loop after end() lets any shutdown work left to the loop finish before
        // the next SetUp.
        director->mainLoop();
    }

    Director* director = nullptr;
    // The view is installed with this object's address, so it has to be a member and not a local
    // of SetUp.
    testsupport::ViewRecord record;
    AutoreleasePool pool;
};

::testing::AssertionResult vecNear(const Vec3& actual, const Vec3& expected, float tolerance = 1e-4f)
{
    // Compares axis by axis, so each component may be off by the tolerance. A NaN makes its
    // comparison false and ends in the failure message, which shows both vectors.
    if (std::fabs(actual.x - expected.x) <= tolerance && std::fabs(actual.y - expected.y) <= tolerance
        && std::fabs(actual.z - expected.z) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") is not ("
                                         << expected.x << ", " << expected.y << ", " << expected.z << ")";
}

// Scales to length 1; the input must not be the zero vector. For example (1, -2, 3) has length
// sqrt(14), about 3.74, and becomes about (0.27, -0.53, 0.80).
Vec3 unit(float x, float y, float z)
{
    const float length = std::sqrt(x * x + y * y + z * z);
    return Vec3(x / length, y / length, z / length);
}

TEST_F(LightTest, KindsReportTheirTypeNumbersAndBaseDefaults)
{
    const Color3B red(255, 0, 0);
    // The order matters: each light's index is the type number expected of it, from 0 for
    // direction to 3 for ambient. The cast of lights[1] further down relies on it too.
    BaseLight* lights[] = {
        DirectionLight::create(Vec3(0, 0, -1), red),
        PointLight::create(Vec3(1, 2, 3), red, 50),
        SpotLight::create(Vec3(0, 0, -1), Vec3(), red, 0.5f, 1.0f, 80),
        AmbientLight::create(red),
    };
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(static_cast<int>(lights[i]->getLightType()), i);
        EXPECT_FLOAT_EQ(lights[i]->getIntensity(), 1.0f);
        EXPECT_EQ(lights[i]->getLightFlag(), 1u);
        EXPECT_TRUE(lights[i]->isEnabled());
        EXPECT_EQ(lights[i]->getColor(), red);
    }
    auto* point = static_cast<PointLight*>(lights[1]);
    EXPECT_FLOAT_EQ(point->getRange(), 50);
    EXPECT_EQ(point->getPosition3D(), Vec3(1, 2, 3));
}

TEST_F(LightTest, SpotLightStoresAnglesWithTheirCosines)
{
    SpotLight* spot = SpotLight::create(Vec3(0, 0, -1), Vec3(4, 5, 6), Color3B(255, 255, 255), 0.5f, 1.2f, 80);
    EXPECT_FLOAT_EQ(spot->getInnerAngle(), 0.5f);
    // Angles are in radians: cos(0.5) is about 0.8776 and cos(1.2) about 0.3624.
    EXPECT_NEAR(spot->getCosInnerAngle(), 0.8776f, 1e-4f);
    EXPECT_FLOAT_EQ(spot->getOuterAngle(), 1.2f);
    EXPECT_NEAR(spot->getCosOuterAngle(), std::cos(1.2f), 1e-6f);
    EXPECT_FLOAT_EQ(spot->getRange(), 80);
    EXPECT_EQ(spot->getPosition3D(), Vec3(4, 5, 6));
    // Changing the angle must refresh the cosine stored with it; cos(0) is 1.
    spot->setOuterAngle(0);
    EXPECT_FLOAT_EQ(spot->getCosOuterAngle(), 1.0f);
}

TEST_F(LightTest, DirectionIsReadBackFromTheTransform)
{
    DirectionLight* light = DirectionLight::create(Vec3(0, 0, -1), Color3B(255, 255, 255));
    // -Z is the direction of an unrotated light, so asking for it leaves the rotation at zero.
    EXPECT_TRUE(vecNear(light->getRotation3D(), Vec3(0, 0, 0)));
    EXPECT_TRUE(vecNear(light->getDirection(), Vec3(0, 0, -1)));

    // Includes straight up and straight down, and also +Z, the exact opposite of the unrotated
    // direction, where the two vectors alone do not determine an axis to turn about.
    const Vec3 directions[] = {unit(1, 0, 0), unit(0, -1, 0), unit(0, 1, 0), unit(1, -2, 3), unit(-3, 1, -0.5f),
                               unit(0, 0, 1)};
    for (const Vec3& d : directions) {
        light->setDirection(d);
        EXPECT_TRUE(vecNear(light->getDirection(), d));
    }
    SpotLight* spot = SpotLight::create(unit(2, -1, -1), Vec3(), Color3B(255, 255, 255), 0.1f, 0.2f, 1);
    EXPECT_TRUE(vecNear(spot->getDirection(), unit(2, -1, -1)));
}

TEST_F(LightTest, DirectionInWorldFollowsRotatedAncestors)
{
    Node* outer = Node::create();
    Node* inner = Node::create();
    outer->addChild(inner);
    // Rotating the parent about Y by 90 degrees takes -Z to -X.
    outer->setRotation3D(Vec3(0, 90, 0));
    DirectionLight* light = DirectionLight::create(Vec3(0, 0, -1), Color3B(255, 255, 255));
    inner->addChild(light);
    // getDirection is relative to the parent and ignores the turned ancestor; only the world
    // direction follows it.
    EXPECT_TRUE(vecNear(light->getDirection(), Vec3(0, 0, -1)));
    EXPECT_TRUE(vecNear(light->getDirectionInWorld(), Vec3(-1, 0, 0)));

    // A second rotation about X below it: the light's -Y direction turns too.
    inner->setRotation3D(Vec3(90, 0, 0));
    light->setDirection(Vec3(0, -1, 0));
    EXPECT_TRUE(vecNear(light->getDirection(), Vec3(0, -1, 0)));
    Vec3 expected;
    // The light's direction is given in the space of inner, so inner's world transform yields the
    // expected value. The check after it makes sure the rotation really changes the vector, since
    // otherwise the last comparison would prove little.
    inner->getNodeToWorldTransform().transformVector(Vec3(0, -1, 0), &expected);
    EXPECT_FALSE(vecNear(expected, Vec3(0, -1, 0)));
    EXPECT_TRUE(vecNear(light->getDirectionInWorld(), expected));
}

TEST_F(LightTest, SceneListsLightsOnlyWhileTheyAreInTheRunningScene)
{
    Scene* scene = Scene::create();
    Node* holder = Node::create();
    DirectionLight* light = DirectionLight::create(Vec3(0, 0, -1), Color3B(255, 255, 255));
    AmbientLight* ambient = AmbientLight::create(Color3B(255, 255, 255));
    holder->addChild(light);
    EXPECT_TRUE(scene->getLights().empty());

    // Once the scene has entered, a child added to it enters at once, which is why the ambient
    // light is listed straight after addChild.
    scene->onEnter();
    scene->addChild(ambient);
    EXPECT_EQ(scene->getLights(), std::vector<BaseLight*>{ambient});

    // The holder enters with the light inside it.
    scene->addChild(holder);
    // Lights are listed in the order they entered, so the ambient light comes first.
    EXPECT_EQ(scene->getLights(), (std::vector<BaseLight*>{ambient, light}));

    // Re-parenting within the scene leaves it listed once.
    light->retain();
    // Removal takes the light off the list at once, and adding it again puts it at the end. The
    // extra reference held around the move keeps the light alive while it has no parent.
    light->removeFromParentAndCleanup(false);
    EXPECT_EQ(scene->getLights(), std::vector<BaseLight*>{ambient});
    scene->addChild(light);
    light->release();
    EXPECT_EQ(scene->getLights(), (std::vector<BaseLight*>{ambient, light}));
    // A second enter does not list it twice.
    light->onEnter();
    EXPECT_EQ(scene->getLights().size(), 2u);

    // Removing an ancestor takes its lights out.
    Node* branch = Node::create();
    SpotLight* spot = SpotLight::create(Vec3(0, 0, -1), Vec3(), Color3B(255, 255, 255), 0.1f, 0.2f, 1);
    branch->addChild(spot);
    scene->addChild(branch);
    EXPECT_EQ(scene->getLights().size(), 3u);
    scene->removeChild(branch);
    // The spot light is still a child of branch; leaving the running scene along with its ancestor
    // is enough to unlist it.
    EXPECT_EQ(scene->getLights(), (std::vector<BaseLight*>{ambient, light}));

    // Both lights remain children of the scene, yet the list empties: it follows what is running,
    // not who the parent is.
    scene->onExit();
    EXPECT_TRUE(scene->getLights().empty());
}

} // namespace light_test
} // namespace veved2d
