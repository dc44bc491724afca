/*
 * Gives the physics tests a shared setting and small makers for bodies, colliders and matrices.
 * SetUp creates a scene and keeps its world at hand; a test makes objects, adds them to that world
 * and steps it. TearDown lets go of the scene before it shuts the director down. The peek structs
 * let a test compare the engine's own lists with what Bullet holds.
 */
#pragma once

// A scene with physics under a director with a headless view; the 3D world
// is stepped by hand with explicit deltas, against real Bullet.

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/physics/physics3d/Physics3D.h"
#include "engine/physics/physics3d/Physics3DComponent.h"
#include "engine/physics/physics3d/Physics3DConstraint.h"
#include "engine/physics/physics3d/Physics3DObject.h"
#include "engine/physics/physics3d/Physics3DShape.h"
#include "engine/physics/physics3d/Physics3DWorld.h"
#include "engine/scene2d/nodes/Node.h"
#include "engine/scene2d/nodes/Scene.h"
#include "support/HeadlessGLView.h"
#include "support/LogCapture.h"

#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace veved2d {
namespace physics3d_test {

// The world's protected members.
struct WorldPeek : Physics3DWorld {
    // Naming the protected member through the derived struct yields a pointer to a member of
    // Physics3DWorld, which then applies to any world. No WorldPeek is ever constructed.
    static btDiscreteDynamicsWorld* bt(Physics3DWorld* w) { return w->*(&WorldPeek::_btPhysicsWorld); }
    static const std::vector<Physics3DObject*>& objects(Physics3DWorld* w) { return w->*(&WorldPeek::_objects); }
    static const std::vector<Physics3DComponent*>& components(Physics3DWorld* w)
    {
        return w->*(&WorldPeek::_physicsComponents);
    }
};

// The ghost pair callback installed on the pair cache.
struct PairCachePeek : btHashedOverlappingPairCache {
    static btOverlappingPairCallback* ghost(Physics3DWorld* w)
    {
        // The cast is unchecked, so it holds only while the world's broadphase uses Bullet's
        // hashed pair cache.
        auto* cache = static_cast<btHashedOverlappingPairCache*>(WorldPeek::bt(w)->getBroadphase()->getOverlappingPairCache());
        return cache->*(&PairCachePeek::m_ghostPairCallback);
    }
};

inline Mat4 translation(float x, float y, float z)
{
    // Only the translation elements are written, so this counts on a default Mat4 being the
    // identity.
    Mat4 m;
    m.m[12] = x;
    m.m[13] = y;
    m.m[14] = z;
    return m;
}

inline Vec3 positionOf(const Physics3DObject* object)
{
    const Mat4 m = object->getWorldTransform();
    return Vec3(m.m[12], m.m[13], m.m[14]);
}

class Physics3DTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        director = Director::getInstance();
        testsupport::installHeadlessView(director, 480, 320, &record);
        scene = Scene::createWithPhysics();
        ASSERT_NE(scene, nullptr);
        // Tests clear the pool midway; without this reference the scene and its world would go
        // with it.
        scene->retain();
        world = scene->getPhysics3DWorld();
        ASSERT_NE(world, nullptr);
    }

    // Runs even when an assertion ended SetUp early, so the scene may still be null here.
    void TearDown() override
    {
        if (scene)
            scene->release();
        pool.clear();
        director->end();
        director->mainLoop();
    }

    // A box body of full extent 1 (mass 0: static) at the position.
    Physics3DRigidBody* box(float mass, const Vec3& at, const Vec3& extent = Vec3(1, 1, 1))
    {
        Physics3DRigidBodyDescription description;
        description.mass = mass;
        description.shape = Physics3DShape::createBox(extent);
        description.originalTransform = translation(at.x, at.y, at.z);
        // The body is neither listed in a world nor retained: a test that clears the pool must
        // retain or add it first.
        return Physics3DRigidBody::create(&description);
    }

    // A trigger box collider of full extent 2 at the position, naming the world.
    Physics3DCollider* trigger(const Vec3& at, bool isTrigger = true)
    {
        Physics3DColliderDescription description;
        description.shape = Physics3DShape::createBox(Vec3(2, 2, 2));
        description.isTrigger = isTrigger;
        Physics3DCollider* collider = Physics3DCollider::create(&description);
        // The position goes straight to the Bullet ghost object once the collider exists. Naming
        // the world does not list the collider; the test still has to add it.
        collider->getGhostObject()->setWorldTransform(toBulletTransform(translation(at.x, at.y, at.z)));
        collider->setPhysicsWorld(world);
        return collider;
    }

    void steps(int count, float dt = 1.0f / 60.0f)
    {
        for (int i = 0; i < count; ++i)
            world->stepSimulate(dt);
    }

    Director* director = nullptr;
    testsupport::ViewRecord record;
    AutoreleasePool pool;
    Scene* scene = nullptr;
    Physics3DWorld* world = nullptr;
};

} // namespace physics3d_test
} // namespace veved2d
