#pragma once

// A scene with physics under a director with a 480 x 320 view and no GL;
// frames are stepped by hand with explicit deltas.

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Director.h"
#include "engine/physics/physics2d/PhysicsBody.h"
#include "engine/physics/physics2d/PhysicsWorld.h"
#include "engine/scene2d/nodes/Node.h"
#include "engine/scene2d/nodes/Scene.h"
#include "support/HeadlessGLView.h"

#include <chipmunk/chipmunk_private.h>
#include <gtest/gtest.h>

namespace veved2d {
namespace physics_test {

class PhysicsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        director = Director::getInstance();
        testsupport::installHeadlessView(director, 480, 320, &record);
        scene = Scene::createWithPhysics();
        ASSERT_NE(scene, nullptr);
        scene->retain();
        world = scene->getPhysicsWorld();
        ASSERT_NE(world, nullptr);
        world->setGravity(Vec2::ZERO);
    }

    void TearDown() override
    {
        if (scene)
            scene->release();
        pool.clear();
        director->end();
        director->mainLoop();
    }

    // A node of the scene at the position, carrying the body.
    Node* nodeWith(PhysicsBody* body, const Vec2& position = Vec2::ZERO, Node* parent = nullptr)
    {
        Node* node = Node::create();
        node->setPosition(position);
        (parent ? parent : scene)->addChild(node);
        node->setPhysicsBody(body);
        return node;
    }

    // A node of the scene without a body, placed, scaled and turned.
    Node* turnedNode(const Vec2& position, float scale, float rotation)
    {
        Node* node = Node::create();
        node->setPosition(position);
        node->setScale(scale);
        node->setRotation(rotation);
        scene->addChild(node);
        return node;
    }

    bool inSpace(PhysicsBody* body) const { return cpSpaceContainsBody(world->getSpace(), body->getCPBody()); }
    bool inSpace(PhysicsShape* shape) const
    {
        return cpSpaceContainsShape(world->getSpace(), shape->getLibraryShapes().front());
    }
    void frame(float delta) { world->update(delta, false); }

    Director* director = nullptr;
    testsupport::ViewRecord record;
    AutoreleasePool pool;
    Scene* scene = nullptr;
    PhysicsWorld* world = nullptr;
};

} // namespace physics_test
} // namespace veved2d
