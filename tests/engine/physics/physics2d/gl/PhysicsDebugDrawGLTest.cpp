#include "engine/physics/physics2d/PhysicsBody.h"
#include "engine/physics/physics2d/PhysicsWorld.h"
#include "engine/scene2d/DrawNode.h"
#include "engine/scene2d/Node.h"
#include "engine/scene2d/Scene.h"

#include "support/GLTestFixture.h"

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

} // namespace
