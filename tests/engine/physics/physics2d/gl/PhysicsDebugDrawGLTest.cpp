#include "engine/physics/physics2d/PhysicsBody.h"
#include "engine/physics/physics2d/PhysicsJoint.h"
#include "engine/physics/physics2d/PhysicsWorld.h"
#include "engine/scene2d/drawing/DrawNode.h"
#include "engine/scene2d/nodes/Node.h"
#include "engine/scene2d/nodes/Scene.h"

#include "support/GLTestFixture.h"

#include <chipmunk/chipmunk_private.h>

namespace {

using namespace veved2d;

// A running scene with physics over black; the world draws its shapes.
class PhysicsDebugDrawGL : public testsupport::GLTestFixture {
protected:
    void SetUp() override
    {
        GLTestFixture::SetUp();
        renderer()->setClearColor(Color4F(0, 0, 0, 1));
        scene = Scene::createWithPhysics();
        director->runWithScene(scene);
        world = scene->getPhysicsWorld();
        world->setGravity(Vec2::ZERO);
        world->setAutoStep(false);
    }

    PhysicsBody* bodyAt(PhysicsBody* body, const Vec2& position)
    {
        Node* node = Node::create();
        node->setPosition(position);
        scene->addChild(node);
        node->setPhysicsBody(body);
        return body;
    }

    void drawn()
    {
        world->step(1.0f / 60);
        frame();
    }

    Scene* scene = nullptr;
    PhysicsWorld* world = nullptr;
};

TEST_F(PhysicsDebugDrawGL, ShapesOutlinesFillsAndSegments)
{
    bodyAt(PhysicsBody::createCircle(15), Vec2(40, 40));
    bodyAt(PhysicsBody::createCircle(15), Vec2(110, 40))->getFirstShape()->setSensor(true);
    bodyAt(PhysicsBody::createEdgeSegment(Vec2(0, 0), Vec2(100, 0), PHYSICSBODY_MATERIAL_DEFAULT, 0), Vec2(20, 90));
    world->setDebugDrawMask(PhysicsWorld::DEBUGDRAW_ALL);
    drawn();
    ASSERT_NE(world->getDebugDrawNode(), nullptr);
    EXPECT_EQ(world->getDebugDrawNode()->getParent(), scene);

    const auto fill = pixel(40, 40);
    const auto outline = pixel(55, 40);
    const auto sensor = pixel(110, 40);
    EXPECT_GT(fill.r, 20);
    EXPECT_EQ(fill.g, 0);
    EXPECT_TRUE(near(outline, 255, 0, 0, 40)) << int(outline.r) << "," << int(outline.g);
    EXPECT_GT(sensor.g, 20);
    EXPECT_TRUE(near(pixel(40, 60), 0, 0, 0));
    // The radius-0 segment is drawn with a width of 1 a side.
    EXPECT_GT(pixel(70, 90).r, 20);
    EXPECT_TRUE(near(pixel(70, 94), 0, 0, 0));
}

TEST_F(PhysicsDebugDrawGL, MaskZeroRemovesTheNodeAndALaterMaskMakesANewOne)
{
    bodyAt(PhysicsBody::createCircle(15), Vec2(40, 40));
    world->setDebugDrawMask(PhysicsWorld::DEBUGDRAW_SHAPE);
    drawn();
    DrawNode* first = world->getDebugDrawNode();
    ASSERT_NE(first, nullptr);
    first->retain();
    world->setDebugDrawMask(PhysicsWorld::DEBUGDRAW_NONE);
    EXPECT_EQ(world->getDebugDrawNode(), nullptr);
    EXPECT_EQ(first->getParent(), nullptr);
    drawn();
    EXPECT_TRUE(near(pixel(40, 40), 0, 0, 0));
    world->setDebugDrawMask(PhysicsWorld::DEBUGDRAW_SHAPE);
    drawn();
    EXPECT_NE(world->getDebugDrawNode(), nullptr);
    EXPECT_EQ(world->getDebugDrawNode()->getParent(), scene);
    first->release();
}

// A world draws into the running scene, which need not be its own (during
// a transition): its debug node leaves that scene when the world goes.
TEST_F(PhysicsDebugDrawGL, TheDebugNodeLeavesAnotherSceneWithItsWorld)
{
    frame();  // the fixture's scene runs
    Scene* other = Scene::createWithPhysics();
    PhysicsWorld* otherWorld = other->getPhysicsWorld();
    otherWorld->setAutoStep(false);
    otherWorld->setDebugDrawMask(PhysicsWorld::DEBUGDRAW_ALL);
    otherWorld->step(1.0f / 60);
    ASSERT_NE(otherWorld->getDebugDrawNode(), nullptr);
    Scene* running = director->getRunningScene();
    ASSERT_EQ(running, scene);
    EXPECT_EQ(otherWorld->getDebugDrawNode()->getParent(), running);
    const ssize_t children = running->getChildrenCount();
    frame();  // the autorelease pool lets the other scene and its world go
    EXPECT_EQ(running->getChildrenCount(), children - 1);
    frame();
}

// Fills tell a sleeping body (dark grey) and an idle one still awake
// (light grey: at rest past the sleep time, in an island that moves) from
// an active one (red).
TEST_F(PhysicsDebugDrawGL, SleepingAndIdleBodiesHaveTheirOwnFills)
{
    PhysicsBody* idle = bodyAt(PhysicsBody::createCircle(15), Vec2(40, 40));
    PhysicsBody* spinning = bodyAt(PhysicsBody::createCircle(15), Vec2(80, 40));
    bodyAt(PhysicsBody::createCircle(15), Vec2(140, 40));  // alone and still: falls asleep
    spinning->setAngularVelocity(5);
    // A pin at the spinning body's centre ties the two into one island.
    world->addJoint(PhysicsJointPin::construct(idle, spinning, Vec2(80, 40)));
    // Each update places the bodies from their nodes, which wakes them: a
    // sleep time below one step lets the still ones be idle, or asleep,
    // when the step's end draws them. Slow drift from the pin counts as
    // still.
    cpSpaceSetSleepTimeThreshold(world->getSpace(), 0.01);
    cpSpaceSetIdleSpeedThreshold(world->getSpace(), 1.0);
    world->setDebugDrawMask(PhysicsWorld::DEBUGDRAW_SHAPE);
    for (int i = 0; i < 10; ++i)
        world->step(1.0f / 60);
    drawn();
    ASSERT_FALSE(cpBodyIsSleeping(idle->getCPBody()));
    ASSERT_GT(idle->getCPBody()->sleeping.idleTime, 0.01);

    const auto light = pixel(40, 47);
    const auto red = pixel(80, 47);
    const auto dark = pixel(140, 47);
    EXPECT_TRUE(near(light, 50, 50, 50, 8)) << int(light.r) << "," << int(light.g) << "," << int(light.b);
    EXPECT_TRUE(near(red, 57, 0, 0, 8)) << int(red.r) << "," << int(red.g) << "," << int(red.b);
    EXPECT_TRUE(near(dark, 15, 15, 15, 8)) << int(dark.r) << "," << int(dark.g) << "," << int(dark.b);
}

} // namespace
