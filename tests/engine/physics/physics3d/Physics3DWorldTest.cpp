/*
 * Checks the 3D physics world against real Bullet: value conversions, listing and removal of
 * objects, collision callbacks, ray casts and sweeps, constraints, and the lifetimes of worlds,
 * bodies and scenes. A typical test makes bodies, adds them to a world, steps it and then compares
 * the engine's lists and reference counts with Bullet's own counts. Many tests clear the
 * autorelease pool at a chosen point, so that the references left are known and a release destroys
 * its object just there. Where a refusal is expected, the test also counts the logged lines.
 */
#include "Physics3DTestFixture.h"

#include "engine/renderer/Renderer.h"

#include <cmath>

namespace veved2d {
namespace physics3d_test {

namespace {

struct Call {
    Physics3DObject* receiver;
    // Kept for comparing addresses only. The record belongs to the world's check and may be gone
    // once the callback returns, so the values needed later are copied into the other fields.
    const Physics3DCollisionInfo* info;
    Physics3DObject* objA;
    Physics3DObject* objB;
    size_t points;
};

// Installs a callback on the object that records each call.
void recordCalls(Physics3DObject* object, std::vector<Call>& calls)
{
    // The vector is captured by reference, so it must outlive the last step or check that can
    // reach this object.
    object->setCollisionCallback([object, &calls](const Physics3DCollisionInfo& info) {
        calls.push_back({object, &info, info.objA, info.objB, info.collisionPointList.size()});
    });
}

} // namespace

TEST(Physics3DConversions, RoundTripRotatedTranslatedMatrixAndQuaternion)
{
    Mat4 m;
    Mat4::createRotation(Vec3(1, 2, 3), 0.7f, &m);
    m.m[12] = 4;
    m.m[13] = -5;
    m.m[14] = 6;
    const btTransform t = toBulletTransform(m);
    // Bullet's basis is indexed by row, while Mat4 stores column after column: row 0, column 1 is
    // m[4], and row 1, column 0 is m[1]. The round trip below would still pass if both conversions
    // transposed the matrix, so these two elements are checked directly.
    EXPECT_FLOAT_EQ(t.getBasis()[0].y(), m.m[4]);
    EXPECT_FLOAT_EQ(t.getBasis()[1].x(), m.m[1]);
    EXPECT_FLOAT_EQ(t.getOrigin().y(), -5);
    const Mat4 back = fromBulletTransform(t);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(back.m[i], m.m[i], 1e-6f) << i;
    // btTransform holds just a 3x3 basis and an origin. The bottom row has to be rebuilt on the
    // way back, so it is compared exactly.
    EXPECT_EQ(back.m[3], 0.0f);
    EXPECT_EQ(back.m[15], 1.0f);

    // The squares add up to 0.95, not 1. A conversion that normalized the quaternion would change
    // the components and fail the exact comparisons.
    const Quaternion q(0.1f, -0.2f, 0.3f, 0.9f);
    const Quaternion r = fromBulletQuaternion(toBulletQuaternion(q));
    EXPECT_EQ(r.x, q.x);
    EXPECT_EQ(r.y, q.y);
    EXPECT_EQ(r.z, q.z);
    EXPECT_EQ(r.w, q.w);
    EXPECT_EQ(toBulletVector(Vec3(1, 2, 3)).w(), 0.0f);
    EXPECT_STREQ(physicsLibraryName(), "bullet2.82");
}

TEST_F(Physics3DTest, SceneWorldDefaults)
{
    EXPECT_EQ(world->getGravity(), Vec3(0, -9.8f, 0));
    EXPECT_FALSE(world->isDebugDrawEnabled());
    EXPECT_EQ(PairCachePeek::ghost(world), nullptr);
    // A scene created without physics has no 3D world, and its step has to cope with the null
    // pointer.
    Scene* plain = Scene::create();
    EXPECT_EQ(plain->getPhysics3DWorld(), nullptr);
    plain->stepPhysicsAndNavigation(0.1f);
}

TEST_F(Physics3DTest, DebugDrawingWithoutAGLContextCollectsAndDrawsNothing)
{
    // A listed body gives debug drawing something to collect, so zero batches is not merely the
    // result of an empty world.
    world->addPhysics3DObject(box(0, Vec3()));
    world->setDebugDrawEnable(true);
    EXPECT_TRUE(world->isDebugDrawEnabled());
    Renderer* renderer = director->getRenderer();
    ASSERT_NE(renderer, nullptr);
    // The batch count is reset first, so that the number read after render() comes from this
    // drawing alone.
    renderer->clearDrawStats();
    world->debugDraw(renderer);
    renderer->render();
    EXPECT_EQ(renderer->getDrawnBatches(), 0);
}

TEST_F(Physics3DTest, AnObjectAddedTwiceIsListedAndRetainedOnce)
{
    Physics3DRigidBody* body = box(1, Vec3());
    // The pool still holds its reference, so the counts are compared with this starting value
    // rather than with fixed numbers.
    const unsigned int before = body->getReferenceCount();
    world->addPhysics3DObject(body);
    world->addPhysics3DObject(body);
    EXPECT_EQ(WorldPeek::objects(world).size(), 1u);
    EXPECT_EQ(body->getReferenceCount(), before + 1);
    EXPECT_EQ(WorldPeek::bt(world)->getNumCollisionObjects(), 1);
    world->removePhysics3DObject(body);
    // The second removal finds nothing listed. Were it to release again, the count would end one
    // below the starting value.
    world->removePhysics3DObject(body);
    EXPECT_EQ(body->getReferenceCount(), before);
    EXPECT_EQ(WorldPeek::bt(world)->getNumCollisionObjects(), 0);
    // Removal keeps the world pointer that a component set.
    body->setPhysicsWorld(world);
    world->addPhysics3DObject(body);
    world->removeAllPhysics3DObjects();
    EXPECT_TRUE(WorldPeek::objects(world).empty());
    EXPECT_EQ(body->getPhysicsWorld(), world);
}

TEST_F(Physics3DTest, GhostPairCallbackInstalledOnlyWhileAColliderIsListed)
{
    // A rigid body alone must not bring in the callback. From here on the checks fall on both
    // sides of each step: adding the collider installs the callback at once, while removing it
    // leaves the callback in place until the next step has run.
    world->addPhysics3DObject(box(0, Vec3()));
    steps(1);
    EXPECT_EQ(PairCachePeek::ghost(world), nullptr);
    Physics3DCollider* collider = trigger(Vec3(5, 0, 0));
    world->addPhysics3DObject(collider);
    EXPECT_NE(PairCachePeek::ghost(world), nullptr) << "before the collider's first pairs";
    steps(1);
    EXPECT_NE(PairCachePeek::ghost(world), nullptr);
    world->removePhysics3DObject(collider);
    EXPECT_NE(PairCachePeek::ghost(world), nullptr) << "the removal's own reports still arrive";
    steps(1);
    EXPECT_EQ(PairCachePeek::ghost(world), nullptr);
}

TEST_F(Physics3DTest, CollisionCallbacksRunAThenBWithOneRecord)
{
    Physics3DRigidBody* ground = box(0, Vec3(0, 0, 0), Vec3(10, 1, 10));
    // The ground's top is at y = 0.5 and the box's bottom at 1.2 - 0.5 = 0.7. A gap of 0.2 takes
    // about 0.2 seconds to fall, or some 12 steps, well within the 60 allowed below.
    Physics3DRigidBody* falling = box(1, Vec3(0, 1.2f, 0));
    std::vector<Call> calls;
    recordCalls(ground, calls);
    recordCalls(falling, calls);
    world->addPhysics3DObject(ground);
    world->addPhysics3DObject(falling);
    // Stops at the step that first reports a contact; the bound ends the loop if none comes.
    for (int i = 0; i < 60 && calls.empty(); ++i)
        steps(1);
    ASSERT_GE(calls.size(), 2u);
    const Call& first = calls[0];
    const Call& second = calls[1];
    // Which body Bullet makes A is not assumed. The test asks only that the receiver of the first
    // call is A and that of the second is B, as the record names them.
    EXPECT_EQ(first.receiver, first.objA);
    EXPECT_EQ(second.receiver, first.objB);
    EXPECT_EQ(first.info, second.info) << "both callbacks receive the same record";
    EXPECT_NE(first.objA, first.objB);
    EXPECT_GT(first.points, 0u);
}

TEST_F(Physics3DTest, AManifoldWithoutPointsCallsNothing)
{
    Physics3DRigidBody* ground = box(0, Vec3(0, 0, 0), Vec3(10, 1, 10));
    Physics3DRigidBody* falling = box(1, Vec3(0, 1.2f, 0));
    std::vector<Call> calls;
    recordCalls(falling, calls);
    world->addPhysics3DObject(ground);
    world->addPhysics3DObject(falling);
    for (int i = 0; i < 60 && calls.empty(); ++i)
        steps(1);
    ASSERT_FALSE(calls.empty());
    btDispatcher* dispatcher = WorldPeek::bt(world)->getDispatcher();
    // Without a manifold here, the silence checked at the end would prove nothing.
    ASSERT_GT(dispatcher->getNumManifolds(), 0);
    // Clearing a manifold drops its contact points but leaves the manifold with the dispatcher,
    // which is the case under test.
    for (int i = 0; i < dispatcher->getNumManifolds(); ++i)
        dispatcher->getManifoldByIndexInternal(i)->clearManifold();
    calls.clear();
    // The check is called directly because a whole step would run collision detection again and
    // refill the points.
    world->collisionChecking();
    EXPECT_TRUE(calls.empty());
}

TEST_F(Physics3DTest, ACallbackSetOnAListedObjectFiresAfterTheNextAddOrRemove)
{
    Physics3DRigidBody* ground = box(0, Vec3(0, 0, 0), Vec3(10, 1, 10));
    Physics3DRigidBody* falling = box(1, Vec3(0, 1.2f, 0));
    world->addPhysics3DObject(ground);
    world->addPhysics3DObject(falling);
    // This step runs while no listed object has a callback, and that finding is what the world
    // caches.
    steps(1);
    std::vector<Call> calls;
    recordCalls(falling, calls);
    // One second is far more than the fall of 0.2 units needs, so the contact exists and the
    // silence comes from the cache, not from a box still in the air.
    steps(60);
    EXPECT_TRUE(calls.empty()) << "the scan result is cached";
    // The new box is 50 units away and touches neither body. It matters only because adding an
    // object makes the world look for callbacks again.
    world->addPhysics3DObject(box(0, Vec3(50, 0, 0)));
    steps(1);
    EXPECT_FALSE(calls.empty());
}

TEST_F(Physics3DTest, RayCastHitsAndMisses)
{
    // With a full extent of 2 the box's top face is at y = 1, facing up, which gives the expected
    // hit position and normal.
    Physics3DRigidBody* body = box(0, Vec3(0, 0, 0), Vec3(2, 2, 2));
    world->addPhysics3DObject(body);
    Physics3DRayCastResult result;
    ASSERT_TRUE(world->rayCast(Vec3(0, 10, 0), Vec3(0, -10, 0), &result));
    EXPECT_EQ(result.hitObj, body);
    EXPECT_NEAR(result.hitPosition.y, 1.0f, 1e-3f);
    EXPECT_NEAR(result.hitNormal.y, 1.0f, 1e-3f);

    // Marker values show that a miss resets the hit object alone and leaves the position and
    // normal as the caller had them. The ray at x = 10 passes well beside the box, which ends at x
    // = 1.
    result.hitPosition = Vec3(7, 7, 7);
    result.hitNormal = Vec3(8, 8, 8);
    EXPECT_FALSE(world->rayCast(Vec3(10, 10, 0), Vec3(10, -10, 0), &result));
    EXPECT_EQ(result.hitObj, nullptr);
    EXPECT_EQ(result.hitPosition, Vec3(7, 7, 7));
    EXPECT_EQ(result.hitNormal, Vec3(8, 8, 8));
}

TEST_F(Physics3DTest, ConvexSweepsHitAndOtherShapesMiss)
{
    Physics3DRigidBody* body = box(0, Vec3(0, 0, 0), Vec3(2, 2, 2));
    world->addPhysics3DObject(body);
    const Mat4 from = translation(0, 10, 0);
    const Mat4 to = translation(0, -10, 0);
    Physics3DRayCastResult result;
    ASSERT_TRUE(world->shapeSweepTest(Physics3DShape::createSphere(0.5f), from, to, &result));
    EXPECT_EQ(result.hitObj, body);
    // The position is the contact point on the box's top at y = 1, not the sphere's centre, which
    // would be at 1.5.
    EXPECT_NEAR(result.hitPosition.y, 1.0f, 1e-2f);

    const Vec3 triangle[3] = {Vec3(-1, 0, -1), Vec3(1, 0, -1), Vec3(0, 0, 1)};
    // A stale hit is put back before the sweep, so the null check below proves that a refused
    // shape clears it.
    result.hitObj = body;
    EXPECT_FALSE(world->shapeSweepTest(Physics3DShape::createMesh(triangle, 1), from, to, &result));
    EXPECT_EQ(result.hitObj, nullptr);
    // Built with new instead of a create function, the shape is no box, sphere or other convex
    // form to sweep, and this test owns its single reference.
    auto* plain = new Physics3DShape();
    EXPECT_FALSE(world->shapeSweepTest(plain, from, to, &result));
    EXPECT_FALSE(world->shapeSweepTest(nullptr, from, to, &result));
    plain->release();
}

TEST_F(Physics3DTest, APlainWorldIgnoresEveryCall)
{
    // Built with new and not through create(), this world has no Bullet world behind it. The calls
    // below must leave it and the body alone: no reference taken, zero gravity reported although
    // one was set, and a stale ray hit cleared.
    auto* plain = new Physics3DWorld();
    Physics3DRigidBody* body = box(1, Vec3());
    const unsigned int before = body->getReferenceCount();
    plain->addPhysics3DObject(body);
    EXPECT_EQ(body->getReferenceCount(), before);
    plain->stepSimulate(0.1f);
    plain->setGravity(Vec3(1, 2, 3));
    EXPECT_EQ(plain->getGravity(), Vec3());
    plain->setDebugDrawEnable(true);
    EXPECT_FALSE(plain->isDebugDrawEnabled());
    Physics3DRayCastResult result;
    result.hitObj = body;
    EXPECT_FALSE(plain->rayCast(Vec3(0, 1, 0), Vec3(0, -1, 0), &result));
    EXPECT_EQ(result.hitObj, nullptr);
    EXPECT_FALSE(plain->shapeSweepTest(Physics3DShape::createSphere(1), Mat4(), translation(0, -1, 0), &result));
    plain->addPhysics3DConstraint(Physics3DPointToPointConstraint::create(body, Vec3()));
    // The body must not count a constraint that the world did not take.
    EXPECT_EQ(body->getConstraintCount(), 0u);
    plain->removeAllPhysics3DConstraints();
    plain->removeAllPhysics3DObjects();
    plain->collisionChecking();
    plain->setGhostPairCallback();
    plain->release();
}

TEST_F(Physics3DTest, DestroyingAWorldClearsEveryObjectNamingItAndEmptiesComponents)
{
    Physics3DWorld* own = Physics3DWorld::create(nullptr);
    own->retain();
    Physics3DRigidBody* listed = box(1, Vec3());
    listed->retain();
    Physics3DRigidBody* unlisted = box(1, Vec3());
    unlisted->retain();
    // This body names the world without being listed in it, so clearing the listed objects would
    // not be enough: the world has to reach the ones that merely point to it too.
    unlisted->setPhysicsWorld(own);
    Physics3DComponent* component = Physics3DComponent::create(listed);
    component->retain();
    Node* node = Node::create();
    node->retain();
    node->addComponent(component);
    // Adding the component also lists its body and sets the world on it, which the next two checks
    // confirm.
    component->addToPhysicsWorld(own);
    EXPECT_EQ(listed->getPhysicsWorld(), own);
    EXPECT_EQ(WorldPeek::components(own).size(), 1u);

    own->release();
    // The pool holds the last reference to the world, so its destructor runs here and not at the
    // release above. The bodies, the component and the node survive because the test retained
    // them.
    pool.clear();
    EXPECT_EQ(component->getPhysics3DObject(), nullptr);
    EXPECT_EQ(listed->getPhysicsWorld(), nullptr);
    EXPECT_EQ(unlisted->getPhysicsWorld(), nullptr);
    // None of these reaches the freed world.
    component->setEnabled(false);
    component->setEnabled(true);
    node->removeComponent(component);
    component->release();
    node->release();
    listed->release();
    unlisted->release();
}

// One object added to a second world moves there: it is in one library
// world at a time, steps there, and both worlds go without touching it.
TEST_F(Physics3DTest, AnObjectAddedToASecondWorldMovesThere)
{
    Physics3DWorld* other = Physics3DWorld::create(nullptr);
    other->retain();
    Physics3DRigidBody* body = box(1, Vec3());
    body->retain();
    Physics3DCollider* ghost = trigger(Vec3(5, 0, 0));
    ghost->retain();
    // Leaves the test's own reference as the one on each object, so that a listed object has a
    // count of exactly 2.
    pool.clear();
    // Gives the Bullet object behind either kind of engine object, which is what
    // findPhysics3DObject looks up.
    auto library = [](Physics3DObject* o) -> const btCollisionObject* {
        if (o->getObjType() == Physics3DObject::RIGID_BODY)
            return static_cast<Physics3DRigidBody*>(o)->getRigidBody();
        return static_cast<Physics3DCollider*>(o)->getGhostObject();
    };
    for (Physics3DObject* object : {static_cast<Physics3DObject*>(body), static_cast<Physics3DObject*>(ghost)}) {
        // The body of the first round stays in the second world.
        const int held = WorldPeek::bt(other)->getNumCollisionObjects();
        // The count held is 0 in the body's round and 1 in the collider's. The object is never
        // removed from the first world by the test; the second add alone must take it out there.
        world->addPhysics3DObject(object);
        other->addPhysics3DObject(object);
        EXPECT_TRUE(WorldPeek::objects(world).empty());
        EXPECT_EQ(WorldPeek::objects(other).size(), static_cast<size_t>(held) + 1);
        EXPECT_EQ(WorldPeek::bt(world)->getNumCollisionObjects(), 0);
        EXPECT_EQ(WorldPeek::bt(other)->getNumCollisionObjects(), held + 1);
        EXPECT_EQ(world->findPhysics3DObject(library(object)), nullptr);
        EXPECT_EQ(other->findPhysics3DObject(library(object)), object);
        EXPECT_EQ(object->getReferenceCount(), 2u) << "listed once";
        // Both worlds step after the move. A world still holding a moved object would be touching
        // one that now lives in the other.
        steps(2);
        other->stepSimulate(1.0f / 60);
        world->removePhysics3DObject(object);  // not listed there
        EXPECT_EQ(WorldPeek::bt(other)->getNumCollisionObjects(), held + 1);
        other->removePhysics3DObject(object);
        EXPECT_EQ(WorldPeek::bt(other)->getNumCollisionObjects(), held);
        EXPECT_EQ(other->findPhysics3DObject(library(object)), nullptr);
        // Back and forth, and left in the second world.
        other->addPhysics3DObject(object);
        world->addPhysics3DObject(object);
        other->addPhysics3DObject(object);
        steps(1);
        other->stepSimulate(1.0f / 60);
        // One reference is the test's and one the second world's list. A move that forgot to
        // release, or released twice, would show up here after three adds.
        EXPECT_EQ(object->getReferenceCount(), 2u);
    }
    // A component moves its object, and itself, too.
    Node* node = Node::create();
    node->retain();
    Physics3DComponent* component = Physics3DComponent::create(box(1, Vec3(0, 5, 0)));
    node->addComponent(component);
    component->addToPhysicsWorld(world);
    component->addToPhysicsWorld(other);
    EXPECT_TRUE(WorldPeek::objects(world).empty());
    EXPECT_TRUE(WorldPeek::components(world).empty());
    // The body and the collider left by the loop, plus the component's own body.
    EXPECT_EQ(WorldPeek::objects(other).size(), 3u);
    EXPECT_EQ(WorldPeek::components(other).size(), 1u);
    steps(1);
    other->stepSimulate(1.0f / 60);
    // The pool was cleared after this world was created, so this drops the reference that kept it,
    // with three objects still listed. The node and its component outlive it until the pool is
    // cleared below.
    other->release();
    node->release();
    pool.clear();
    EXPECT_EQ(body->getReferenceCount(), 1u);
    // The scene's world goes in TearDown; neither world names the objects.
    world->addPhysics3DObject(body);
    // The scene's world has just listed the body and keeps it alive until TearDown, while the
    // collider, no longer in a world, goes with its last release.
    body->release();
    ghost->release();
}

// A body's constraints leave the world with the body, on every way out, and
// the world's destructor takes out every constraint added through it.
TEST_F(Physics3DTest, ConstraintsLeaveTheWorldWithTheirBody)
{
    // The ways out: the body is removed, all objects are removed, the body is added to another
    // world, or the world is destroyed with its bodies listed or never listed.
    enum Way { Remove, RemoveAll, Move, Destroy, DestroyUnlisted };
    for (const Way way : {Remove, RemoveAll, Move, Destroy, DestroyUnlisted}) {
        Physics3DWorld* own = Physics3DWorld::create(nullptr);
        own->retain();
        Physics3DWorld* next = Physics3DWorld::create(nullptr);
        next->retain();
        Physics3DRigidBody* a = box(1, Vec3());
        Physics3DRigidBody* b = box(1, Vec3(2, 0, 0));
        a->retain();
        b->retain();
        if (way != DestroyUnlisted) {
            own->addPhysics3DObject(a);
            own->addPhysics3DObject(b);
        }
        // The pivots meet at x = 1, half way between the bodies at 0 and 2, so the pair starts at
        // rest. Both constraints involve the first body, which is why removing or moving that one
        // alone must leave none, although the second body stays listed.
        own->addPhysics3DConstraint(Physics3DPointToPointConstraint::create(a, b, Vec3(1, 0, 0), Vec3(-1, 0, 0)));
        own->addPhysics3DConstraint(Physics3DPointToPointConstraint::create(a, Vec3(0, 0.5f, 0)));
        // From here the worlds live by the test's retains alone, so the release in the two
        // destroying cases runs the destructor at once.
        pool.clear();
        // Constraints of unlisted bodies wait outside the library world.
        ASSERT_EQ(WorldPeek::bt(own)->getNumConstraints(), way == DestroyUnlisted ? 0 : 2) << way;
        own->stepSimulate(1.0f / 60);
        switch (way) {
        case Remove: own->removePhysics3DObject(a); break;
        case RemoveAll: own->removeAllPhysics3DObjects(); break;
        case Move: next->addPhysics3DObject(a); break;
        case Destroy:
        case DestroyUnlisted: own->release(); own = nullptr; break;
        }
        if (own) {
            EXPECT_EQ(WorldPeek::bt(own)->getNumConstraints(), 0) << way;
        }
        EXPECT_EQ(WorldPeek::bt(next)->getNumConstraints(), 0) << way;
        EXPECT_EQ(a->getConstraintCount(), 0u) << way;
        EXPECT_EQ(b->getConstraintCount(), 0u) << way;
        // Bullet keeps its own list of constraints on a body, apart from the engine's count. An
        // entry left there would point to a constraint that may be gone.
        EXPECT_EQ(a->getRigidBody()->getNumConstraintRefs(), 0) << way;
        // In the moving case this world now holds the body, so the step would run into a
        // constraint that had not been let go.
        next->stepSimulate(1.0f / 60);
        if (own)
            own->release();
        next->release();
        a->release();
        b->release();
    }
}

// A constraint waits outside the library world until each of its bodies is
// listed there; the library cannot step one whose bodies it does not hold.
TEST_F(Physics3DTest, ConstraintsWaitForTheirBodies)
{
    Physics3DRigidBody* a = box(1, Vec3());
    Physics3DRigidBody* b = box(1, Vec3(2, 0, 0));
    world->addPhysics3DConstraint(Physics3DPointToPointConstraint::create(a, b, Vec3(1, 0, 0), Vec3(-1, 0, 0)));
    world->addPhysics3DConstraint(Physics3DPointToPointConstraint::create(a, Vec3(0, 0.5f, 0)));
    EXPECT_EQ(WorldPeek::bt(world)->getNumConstraints(), 0);
    // The body counts both constraints as soon as they are added, although Bullet has been given
    // neither.
    EXPECT_EQ(a->getConstraintCount(), 2u);
    steps(1);
    world->addPhysics3DObject(a);
    // The constraint with one body can enter now, while the pair still waits for its second body.
    // Hence the counts go 0, 1 and 2 as the two bodies are added.
    EXPECT_EQ(WorldPeek::bt(world)->getNumConstraints(), 1);
    steps(1);
    world->addPhysics3DObject(b);
    EXPECT_EQ(WorldPeek::bt(world)->getNumConstraints(), 2);
    steps(10);
    // the pair holds: the two bodies stay 2 apart
    EXPECT_NEAR(positionOf(b).distance(positionOf(a)), 2.0f, 0.05f);
    // a body that leaves takes its constraints along for good
    world->removePhysics3DObject(b);
    // What is left is the single-body constraint of the other body, which is still listed. Adding
    // the removed body again does not bring the pair back.
    EXPECT_EQ(WorldPeek::bt(world)->getNumConstraints(), 1);
    world->addPhysics3DObject(b);
    EXPECT_EQ(WorldPeek::bt(world)->getNumConstraints(), 1);
    steps(1);
}

// A collision callback that releases the scene kept only by a retain, during
// the scene's step: the scene and its world are held until the step ends.
TEST_F(Physics3DTest, ASceneReleasedByACollisionCallbackOutlivesItsStep)
{
    Scene* off = Scene::createWithPhysics();
    off->retain();
    // After this the scene hangs on the test's retain alone, so the release in the callback would
    // destroy it in the middle of its own step if nothing else held it.
    pool.clear();
    Physics3DWorld* offWorld = off->getPhysics3DWorld();
    offWorld->addPhysics3DObject(box(0, Vec3(0, -0.5f, 0), Vec3(20, 1, 20)));
    // The ground's top is at y = 0 and the box's bottom at 0.1, so contact comes after roughly 9
    // steps.
    Physics3DRigidBody* falling = box(1, Vec3(0, 0.6f, 0));
    offWorld->addPhysics3DObject(falling);
    pool.clear();
    bool released = false;
    // The callback can run more than once within a step, and the flag keeps it from releasing the
    // scene twice.
    falling->setCollisionCallback([&](const Physics3DCollisionInfo&) {
        if (!released)
            off->release();
        released = true;
    });
    // The flag is tested before each step, so the scene is not used again after the step that
    // released it.
    for (int i = 0; i < 120 && !released; ++i)
        off->stepPhysicsAndNavigation(1.0f / 60);
    EXPECT_TRUE(released);
}

// A step or a collision check asked for from a collision callback is dropped
// with a line, not nested without end.
TEST_F(Physics3DTest, AStepInsideAStepIsDropped)
{
    world->addPhysics3DObject(box(0, Vec3(0, -0.5f, 0), Vec3(20, 1, 20)));
    std::vector<Physics3DRigidBody*> stack;
    for (int i = 0; i < 4; ++i) {
        // Centres at 0.5, 1.5, 2.5 and 3.5 make a stack that touches the ground and itself from
        // the start, so three steps are enough to get callbacks.
        stack.push_back(box(1, Vec3(0, 0.5f + i, 0)));
        world->addPhysics3DObject(stack.back());
    }
    int calls = 0;
    stack.front()->setCollisionCallback([&](const Physics3DCollisionInfo&) {
        ++calls;
        // Both nested calls must return without running the callbacks, or this one would call
        // itself without end.
        world->stepSimulate(1.0f / 60);
        world->collisionChecking();
    });
    const std::string text = testsupport::logOf([&] { steps(3); });
    EXPECT_GT(calls, 0);
    // Each callback asks for one step and one check, and each refusal logs one line. The lowest
    // box touches both the ground and the box above, so the number of calls is not fixed and the
    // lines are counted against it.
    EXPECT_EQ(testsupport::lineCount(text), 2 * calls);
    // outside a step a check runs the callbacks
    const int before = calls;
    // The contacts of the last step are still there, so a check alone is enough. The callback's
    // nested calls are refused again, and logOf takes in their lines.
    testsupport::logOf([&] { world->collisionChecking(); });
    EXPECT_GT(calls, before);
}

// A long ray is cut to the world's bounds before the library walks it, and
// to a height field's own bounds over that height field: over one it would
// otherwise not return, also when a far object stretches the world's
// bounds. The answers are those the world gives without that object.
TEST_F(Physics3DTest, LongRaysAnswerOverTerrainAndBoxes)
{
    const std::vector<float> flat(65 * 65, 0.0f);
    struct Ground {
        const char* name;
        Physics3DShape* shape;
        Vec3 at;
    };
    Physics3DShape* terrain = Physics3DShape::createHeightfield(65, 65, flat.data(), 1, -1, 1, true, false);
    // All three grounds present their surface at y = 0: the heights are flat zeros, and the box is
    // 1 thick and centred at -0.5. One set of expected answers therefore serves them all.
    const Ground grounds[] = {
        {"terrain", terrain, Vec3()},
        {"terrain in a compound", Physics3DShape::createCompoundShape({{terrain, Mat4::IDENTITY}}), Vec3()},
        {"box", Physics3DShape::createBox(Vec3(64, 1, 64)), Vec3(0, -0.5f, 0)},
    };
    struct Far {
        const char* name;
        Vec3 at, extent;
    };
    // A zero extent stands for no far object. The crate stretches the world's bounds in all
    // directions, the sea mostly sideways; the sea's top is at -9.5, below the grounds, so it is
    // never the nearest hit.
    const Far fars[] = {
        {"nothing far", Vec3(), Vec3()},
        {"a crate parked far away", Vec3(1e8f, -1e8f, 1e8f), Vec3(1, 1, 1)},
        {"the sea beside", Vec3(0, -10, 0), Vec3(4e7f, 1, 4e7f)},
    };
    const Vec3 cam(0, 10, 0);
    // The ray drops half a unit for each unit along x, so from height 10 it reaches y = 0 at x =
    // 20, inside the ground's edge at 32.
    Vec3 dir(1, -0.5f, 0);
    dir.normalize();
    // Stands past the edge of the ground with its near face at x = 40 - 1 = 39. It reaches from y
    // = -1 to 1, so a level ray at 0.5 clears the ground and meets it.
    Physics3DRigidBody* post = box(0, Vec3(40, 0, 0), Vec3(2, 2, 2));
    world->addPhysics3DObject(post);
    for (const Ground& g : grounds) {
        for (const Far& f : fars) {
            SCOPED_TRACE(testing::Message() << g.name << ", " << f.name);
            Physics3DRigidBodyDescription description;
            description.mass = 0;
            description.shape = g.shape;
            description.originalTransform = translation(g.at.x, g.at.y, g.at.z);
            Physics3DRigidBody* ground = Physics3DRigidBody::create(&description);
            world->addPhysics3DObject(ground);
            Physics3DRigidBody* far = f.extent.isZero() ? nullptr : box(0, f.at, f.extent);
            if (far)
                world->addPhysics3DObject(far);
            // The step lets Bullet bring its bounds up to date with the objects just added.
            steps(1);
            // The shortest ray already passes both targets, so the answers must not change with
            // length. At 1e30 the square of the length no longer fits in a float, so cutting the
            // ray must not depend on that square.
            for (const float length : {1e3f, 1e6f, 1e8f, 1e30f}) {
                SCOPED_TRACE(length);
                Physics3DRayCastResult result;
                ASSERT_TRUE(world->rayCast(cam, cam + dir * length, &result));
                EXPECT_EQ(result.hitObj, ground);
                EXPECT_NEAR(result.hitPosition.x, 20, 0.01f);
                EXPECT_NEAR(result.hitPosition.y, 0, 0.01f);
                // a level ray over the ground meets the post
                ASSERT_TRUE(world->rayCast(Vec3(-20, 0.5f, 0), Vec3(length, 0.5f, 0), &result));
                EXPECT_EQ(result.hitObj, post);
                EXPECT_NEAR(result.hitPosition.x, 39, 0.01f);
                EXPECT_NEAR(result.hitNormal.x, -1, 0.01f);
            }
            Physics3DRayCastResult result;
            // An infinite length gives infinite x and y, and NaN in z, where zero is multiplied by
            // infinity. Such a ray is refused with one line, and the hit object is null.
            std::string text =
                testsupport::logOf([&] { EXPECT_FALSE(world->rayCast(cam, cam + dir * INFINITY, &result)); });
            EXPECT_EQ(testsupport::lineCount(text), 1);
            EXPECT_EQ(result.hitObj, nullptr);
            // a ray that misses the bounds misses
            EXPECT_FALSE(world->rayCast(Vec3(0, 100, 0), Vec3(1e8f, 100, 0), &result));
            // Takes out this round's objects, so that the next combination starts with the post
            // alone.
            world->removePhysics3DObject(ground);
            if (far)
                world->removePhysics3DObject(far);
        }
    }
}

TEST_F(Physics3DTest, HingeAxesOfNoDirectionAreRefused)
{
    Physics3DRigidBody* a = box(1, Vec3());
    Physics3DRigidBody* b = box(1, Vec3(2, 0, 0));
    const Vec3 good(0, 1, 0);
    // A zero vector has no direction, and NaN or infinity cannot be normalized. The last two are
    // finite, but in float the square of 1e30 overflows to infinity and that of 1e-30 underflows
    // to zero, so their lengths are no use either.
    for (const Vec3& axis : {Vec3(0, 0, 0), Vec3(NAN, 1, 0), Vec3(INFINITY, 0, 0), Vec3(1e30f, 0, 0), Vec3(1e-30f, 0, 0)}) {
        SCOPED_TRACE(testing::PrintToString(std::vector<float>{axis.x, axis.y, axis.z}));
        std::string text = testsupport::logOf([&] {
            // The bad axis is tried for the first body, for the second and in the form with one
            // body. Each must give null and one line, hence the three lines expected.
            EXPECT_EQ(Physics3DHingeConstraint::create(a, b, Vec3(), Vec3(), axis, good), nullptr);
            EXPECT_EQ(Physics3DHingeConstraint::create(a, b, Vec3(), Vec3(), good, axis), nullptr);
            EXPECT_EQ(Physics3DHingeConstraint::create(a, Vec3(), axis), nullptr);
        });
        EXPECT_EQ(testsupport::lineCount(text), 3);
    }
    Physics3DHingeConstraint* hinge = Physics3DHingeConstraint::create(a, b, Vec3(1, 0, 0), Vec3(-1, 0, 0), good, good);
    ASSERT_NE(hinge, nullptr);
    world->addPhysics3DObject(a);
    world->addPhysics3DObject(b);
    world->addPhysics3DConstraint(hinge);
    // Changing the axis on a live hinge is refused in the same way, with one line.
    const std::string text = testsupport::logOf([&] { hinge->setAxis(Vec3()); });
    EXPECT_EQ(testsupport::lineCount(text), 1);
    // An axis without a direction would put NaN into the solver and from there into the body
    // positions. Finite coordinates after a few steps show that none got in.
    steps(5);
    EXPECT_TRUE(std::isfinite(positionOf(b).x));
    EXPECT_TRUE(std::isfinite(positionOf(b).y));
}

} // namespace physics3d_test
} // namespace veved2d
