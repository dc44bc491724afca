/*
 * Checks rigid bodies, trigger colliders and collision shapes, mostly by comparing the engine's
 * answers with the Bullet objects beneath them. Bodies and colliders are made from descriptions
 * that name a shape, added to the world and stepped, and the callbacks then report contacts and
 * overlaps. Much of it concerns lifetime: who holds references to constraints, child shapes and
 * height samples, and what happens when a callback empties the world in the middle of its reports.
 * Objects from create belong to the autorelease pool, while those made with new are released by
 * hand.
 */
#include "Physics3DTestFixture.h"

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>

#include <cstring>

namespace veved2d {
namespace physics3d_test {

namespace {

// Opens the protected sample pointer to the tests. Naming the member through a derived class
// satisfies the access rule, yet the member pointer has the base's type and so works on any
// Physics3DShape; no ShapePeek is ever created.
struct ShapePeek : Physics3DShape {
    static const unsigned char* samples(Physics3DShape* s) { return s->*(&ShapePeek::_heightfieldData); }
};

} // namespace

// ---- rigid bodies ----

TEST_F(Physics3DTest, InertiaIsComputedForAMassAndTakenAsGivenWithout)
{
    Physics3DRigidBodyDescription description;
    description.shape = Physics3DShape::createBox(Vec3(2, 2, 2));
    // Deliberately far from the box's real inertia, so that the result shows which of the two was
    // used.
    description.localInertia = Vec3(9, 9, 9);
    description.mass = 2;
    Physics3DRigidBody* dynamic = Physics3DRigidBody::create(&description);
    ASSERT_NE(dynamic, nullptr);
    // The library's box inertia: m / 12 * (4 + 4) = 4 / 3 per axis.
    EXPECT_NEAR(dynamic->getInvInertiaDiagLocal().x, 0.75f, 1e-4f);
    EXPECT_NEAR(dynamic->getInvMass(), 0.5f, 1e-6f);
    // The description is reused with only the mass changed. Without a mass nothing is computed and
    // the given 9 is inverted to 1/9.
    description.mass = 0;
    Physics3DRigidBody* fixed = Physics3DRigidBody::create(&description);
    EXPECT_NEAR(fixed->getInvInertiaDiagLocal().y, 1.0f / 9.0f, 1e-6f);
    EXPECT_EQ(fixed->getObjType(), Physics3DObject::RIGID_BODY);
}

TEST_F(Physics3DTest, ActivationAndKinematicRules)
{
    Physics3DRigidBodyDescription description;
    description.shape = Physics3DShape::createSphere(1);
    description.mass = 1;
    description.disableSleep = true;
    Physics3DRigidBody* body = Physics3DRigidBody::create(&description);
    // 4 is Bullet's state for a body that may not be deactivated, which disableSleep asks for.
    EXPECT_EQ(body->getRigidBody()->getActivationState(), 4);
    body->setKinematic(true);
    EXPECT_TRUE(body->isKinematic());
    // Bit 2 of the collision flags is Bullet's mark for a kinematic object.
    EXPECT_TRUE(body->getRigidBody()->getCollisionFlags() & 2);
    EXPECT_EQ(body->getRigidBody()->getActivationState(), 4);
    body->setKinematic(false);
    EXPECT_FALSE(body->isKinematic());
    // Leaving kinematic mode sets the ordinary active state, 1, and not the 4 that disableSleep
    // gave at creation.
    EXPECT_EQ(body->getRigidBody()->getActivationState(), 1);
    body->setActive(false);
    // 3 is Bullet's state for a body that wants to be deactivated; it is not yet the sleeping
    // state, 2.
    EXPECT_EQ(body->getRigidBody()->getActivationState(), 3);
    body->setMask(0);
    EXPECT_EQ(body->getMask(), 0u);
}

TEST_F(Physics3DTest, ConstraintListRules)
{
    Physics3DRigidBody* body = box(1, Vec3());
    auto* constraint = Physics3DPointToPointConstraint::create(body, Vec3());
    // Creation may already have left references, so the counts below are compared with this one.
    const unsigned int before = constraint->getReferenceCount();
    body->addConstraint(constraint);
    // A repeated constraint and a null one are ignored: the list keeps one entry and takes one
    // reference, not two.
    body->addConstraint(constraint);
    body->addConstraint(nullptr);
    EXPECT_EQ(body->getConstraintCount(), 1u);
    EXPECT_EQ(constraint->getReferenceCount(), before + 1);
    EXPECT_EQ(body->getConstraint(0), constraint);
    // An index past the end answers null.
    EXPECT_EQ(body->getConstraint(1), nullptr);
    auto* other = Physics3DPointToPointConstraint::create(body, Vec3());
    // Removing a constraint that is not listed, or an index past the end, changes nothing.
    body->removeConstraint(other);
    body->removeConstraint(5u);
    EXPECT_EQ(body->getConstraintCount(), 1u);
    // The u suffix picks the overload by index; a bare 0 could also mean a null pointer.
    body->removeConstraint(0u);
    EXPECT_EQ(body->getConstraintCount(), 0u);
    EXPECT_EQ(constraint->getReferenceCount(), before);
}

TEST_F(Physics3DTest, APlainBodyAnswersZeroAndRefusals)
{
    // Without create there is no shape or mass behind the body, so getters give zero or identity
    // and setters, as well as the world's add, step and remove, must cope with it.
    auto* plain = new Physics3DRigidBody();
    EXPECT_EQ(plain->getObjType(), Physics3DObject::UNKNOWN);
    EXPECT_EQ(plain->getLinearVelocity(), Vec3());
    EXPECT_EQ(plain->getInvMass(), 0.0f);
    EXPECT_FALSE(plain->isKinematic());
    EXPECT_EQ(std::memcmp(plain->getWorldTransform().m, Mat4().m, sizeof(Mat4)), 0);
    plain->setActive(true);
    plain->setKinematic(true);
    plain->applyCentralImpulse(Vec3(1, 0, 0));
    world->addPhysics3DObject(plain);
    steps(1);
    world->removePhysics3DObject(plain);
    plain->release();

    Physics3DRigidBodyDescription description;
    // Three refusals follow: a description without a shape, no description at all, and a shape
    // that was never given any geometry.
    EXPECT_EQ(Physics3DRigidBody::create(&description), nullptr);
    EXPECT_EQ(Physics3DRigidBody::create(nullptr), nullptr);
    auto* noShape = new Physics3DShape();
    description.shape = noShape;
    EXPECT_EQ(Physics3DRigidBody::create(&description), nullptr);
    Physics3DColliderDescription colliderDescription;
    EXPECT_EQ(Physics3DCollider::create(&colliderDescription), nullptr);
    colliderDescription.shape = noShape;
    EXPECT_EQ(Physics3DCollider::create(&colliderDescription), nullptr);
    noShape->release();
}

// ---- colliders ----

TEST_F(Physics3DTest, TriggerReportsOneEnterPerOverlapAndAnExitOnLeaving)
{
    Physics3DCollider* collider = trigger(Vec3());
    std::vector<Physics3DObject*> entered, left;
    collider->triggerEnterCallback = [&](Physics3DObject* o) { entered.push_back(o); };
    collider->triggerExitCallback = [&](Physics3DObject* o) { left.push_back(o); };
    // With mass 0 the body does not fall, so it stays in the overlap until the test moves it.
    Physics3DRigidBody* body = box(0, Vec3(0.5f, 0, 0));
    world->addPhysics3DObject(collider);
    world->addPhysics3DObject(body);
    // Several steps with the same overlap still give a single enter report.
    steps(3);
    ASSERT_EQ(entered.size(), 1u);
    EXPECT_EQ(entered[0], body);
    EXPECT_TRUE(left.empty());
    // Moves the body 20 units off at once, so the next step finds the pair gone.
    body->setCenterOfMassTransform(translation(20, 0, 0));
    steps(1);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0], body);
    EXPECT_EQ(entered.size(), 1u);
}

TEST_F(Physics3DTest, WithoutTheTriggerFlagTheOverlapIsKeptSilently)
{
    Physics3DCollider* collider = trigger(Vec3(), false);
    EXPECT_FALSE(collider->isTriggerEnabled());
    int calls = 0;
    collider->triggerEnterCallback = [&](Physics3DObject*) { ++calls; };
    collider->triggerExitCallback = [&](Physics3DObject*) { ++calls; };
    world->addPhysics3DObject(collider);
    world->addPhysics3DObject(box(0, Vec3(0.5f, 0, 0)));
    steps(2);
    // The ghost object goes on tracking the overlap; the flag only governs the callbacks.
    EXPECT_EQ(collider->getGhostObject()->getNumOverlappingObjects(), 1);
    EXPECT_EQ(calls, 0);
}

TEST_F(Physics3DTest, AnUnlistedOverlappingObjectIsReportedAsNull)
{
    Physics3DCollider* collider = trigger(Vec3());
    std::vector<Physics3DObject*> entered;
    collider->triggerEnterCallback = [&](Physics3DObject* o) { entered.push_back(o); };
    world->addPhysics3DObject(collider);
    btSphereShape sphere(0.5f);
    // Added straight to the Bullet world, this body has no engine object. Trigger callbacks must
    // therefore be ready for a null argument.
    btRigidBody stranger(0, nullptr, &sphere);
    WorldPeek::bt(world)->addRigidBody(&stranger);
    steps(1);
    // Body and shape live on the stack, so the world has to let go of them before the test
    // returns.
    WorldPeek::bt(world)->removeRigidBody(&stranger);
    ASSERT_EQ(entered.size(), 1u);
    EXPECT_EQ(entered[0], nullptr);
}

TEST_F(Physics3DTest, TriggerCallbacksMayRemoveObjects)
{
    Physics3DCollider* collider = trigger(Vec3());
    Physics3DRigidBody* first = box(0, Vec3(0.5f, 0, 0));
    Physics3DRigidBody* second = box(0, Vec3(-0.5f, 0, 0));
    int enters = 0, exits = 0;
    // The first report takes everything out of the world, while the
    // library's pair cache still holds the other pair.
    collider->triggerEnterCallback = [&](Physics3DObject*) {
        ++enters;
        world->removePhysics3DObject(first);
        world->removePhysics3DObject(second);
        world->removePhysics3DObject(collider);
    };
    collider->triggerExitCallback = [&](Physics3DObject* o) {
        ++exits;
        if (o)
            world->removePhysics3DObject(o);
    };
    world->addPhysics3DObject(first);
    world->addPhysics3DObject(second);
    // The collider is not in the world yet, so this reference carries it over the clearing of the
    // pool. The two boxes are already held by the world.
    collider->retain();
    pool.clear();
    world->addPhysics3DObject(collider);
    collider->release(); // the world and the reports hold the only references
    // The callbacks empty the world during the first step; the second shows that stepping goes on
    // without the removed objects.
    steps(2);
    EXPECT_EQ(enters, 2) << "both reports were queued before the first ran";
    EXPECT_TRUE(WorldPeek::objects(world).empty());
    // The library's world has to be empty as well as the engine's list.
    EXPECT_EQ(WorldPeek::bt(world)->getNumCollisionObjects(), 0);
}

TEST_F(Physics3DTest, CollisionCallbacksMayRemoveAndFreeObjects)
{
    Physics3DRigidBody* ground = box(0, Vec3(0, 0, 0), Vec3(10, 1, 10));
    // Both boxes start at the same height over the ground, so they land in the same step and both
    // contacts are recorded together.
    Physics3DRigidBody* a = box(1, Vec3(-2, 1.2f, 0));
    Physics3DRigidBody* b = box(1, Vec3(2, 1.2f, 0));
    int calls = 0;
    auto removeAll = [&](const Physics3DCollisionInfo&) {
        ++calls;
        world->removeAllPhysics3DObjects();
    };
    a->setCollisionCallback(removeAll);
    b->setCollisionCallback(removeAll);
    world->addPhysics3DObject(ground);
    world->addPhysics3DObject(a);
    world->addPhysics3DObject(b);
    pool.clear(); // the world holds the only references
    // The limit of 60 steps makes a contact that never comes fail the test instead of looping for
    // ever.
    for (int i = 0; i < 60 && calls == 0; ++i)
        steps(1);
    // Both manifolds' records were made before the first callback emptied
    // the world.
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(WorldPeek::objects(world).empty());
}

// ---- shapes ----

TEST(Physics3DShapes, BoxAndCylinderHalfExtents)
{
    // These tests have no fixture, so a local pool takes the created shapes and frees them when
    // the test ends.
    AutoreleasePool pool;
    Physics3DShape* boxShape = Physics3DShape::createBox(Vec3(2, 4, 6));
    EXPECT_EQ(boxShape->getShapeType(), Physics3DShape::BOX);
    // createBox takes full sizes and Bullet keeps halves: 2, 4, 6 become 1, 2, 3.
    const btVector3 half = static_cast<btBoxShape*>(boxShape->getbtShape())->getHalfExtentsWithMargin();
    EXPECT_NEAR(half.x(), 1, 1e-5f);
    EXPECT_NEAR(half.y(), 2, 1e-5f);
    EXPECT_NEAR(half.z(), 3, 1e-5f);
    Physics3DShape* cylinder = Physics3DShape::createCylinder(2, 4);
    EXPECT_EQ(cylinder->getShapeType(), Physics3DShape::CYLINDER);
    // Both cylinder arguments are halved too: 2 gives 1 in x and z, 4 gives 2 along y, its axis.
    const btVector3 c = static_cast<btCylinderShape*>(cylinder->getbtShape())->getHalfExtentsWithMargin();
    EXPECT_NEAR(c.x(), 1, 1e-5f);
    EXPECT_NEAR(c.y(), 2, 1e-5f);
    EXPECT_NEAR(c.z(), 1, 1e-5f);
    EXPECT_EQ(Physics3DShape::createSphere(1)->getShapeType(), Physics3DShape::SPHERE);
    EXPECT_EQ(Physics3DShape::createCapsule(1, 2)->getShapeType(), Physics3DShape::CAPSULE);
    // An initialised shape keeps its geometry.
    EXPECT_FALSE(boxShape->initSphere(3));
    EXPECT_EQ(boxShape->getShapeType(), Physics3DShape::BOX);
}

TEST(Physics3DShapes, HeightFieldsKeepTheirOwnSamples)
{
    AutoreleasePool pool;
    unsigned char bytes[6] = {1, 2, 3, 4, 5, 6};
    Physics3DShape* byteField = Physics3DShape::createHeightfield(3, 2, bytes, 1, 0, 10, false, false, true);
    ASSERT_NE(byteField, nullptr);
    EXPECT_EQ(byteField->getShapeType(), Physics3DShape::HEIGHT_FIELD);
    float floats[4] = {0.5f, 1.5f, 2.5f, 3.5f};
    Physics3DShape* floatField = Physics3DShape::createHeightfield(2, 2, floats, 1, 0, 4, true, false);
    ASSERT_NE(floatField, nullptr);
    // Wiping the callers' arrays tells a copy from a borrowed pointer. Bullet's height field only
    // points at its samples, so the shape must own a copy that lasts as long as it does.
    std::memset(bytes, 0, sizeof bytes);
    std::memset(floats, 0, sizeof floats);
    const unsigned char expectedBytes[6] = {1, 2, 3, 4, 5, 6};
    const float expectedFloats[4] = {0.5f, 1.5f, 2.5f, 3.5f};
    EXPECT_EQ(std::memcmp(ShapePeek::samples(byteField), expectedBytes, sizeof expectedBytes), 0);
    EXPECT_EQ(std::memcmp(ShapePeek::samples(floatField), expectedFloats, sizeof expectedFloats), 0);
}

TEST(Physics3DShapes, ACompoundRetainsAndReleasesItsChildren)
{
    AutoreleasePool pool;
    Physics3DShape* a = Physics3DShape::createBox(Vec3(1, 1, 1));
    Physics3DShape* b = Physics3DShape::createSphere(1);
    // A shape without geometry; the compound skips it, like the null entry, and takes no reference
    // to it.
    auto* none = new Physics3DShape();
    const unsigned int before = a->getReferenceCount();
    Physics3DShape* compound = Physics3DShape::createCompoundShape(
        {{a, translation(1, 0, 0)}, {b, translation(-1, 0, 0)}, {none, Mat4()}, {nullptr, Mat4()}});
    compound->retain();
    EXPECT_EQ(a->getReferenceCount(), before + 1);
    EXPECT_EQ(b->getReferenceCount(), before + 1);
    EXPECT_EQ(none->getReferenceCount(), 1u);
    EXPECT_EQ(static_cast<btCompoundShape*>(compound->getbtShape())->getNumChildShapes(), 2);
    compound->release();
    pool.clear();
    // The compound never held this shape, so its single reference is still the test's to give up.
    none->release();
    // An empty list is accepted and gives a compound without children.
    EXPECT_EQ(Physics3DShape::createCompoundShape({})->getShapeType(), Physics3DShape::COMPOUND);
}

TEST_F(Physics3DTest, ALargeMeshIsHitAtItsLastTriangle)
{
    // 30,000 triangles, 90,000 vertices: past what 16-bit indices reach.
    const int count = 30000;
    std::vector<Vec3> vertices;
    vertices.reserve(3 * count);
    for (int i = 0; i < count; ++i) {
        // Triangle i covers x from 2i to 2i + 1, leaving a gap of one unit before the next.
        const float x = 2.0f * i;
        vertices.insert(vertices.end(), {Vec3(x, 0, -0.5f), Vec3(x + 1, 0, -0.5f), Vec3(x + 0.5f, 0, 0.5f)});
    }
    Physics3DRigidBodyDescription description;
    description.shape = Physics3DShape::createMesh(vertices.data(), count);
    ASSERT_NE(description.shape, nullptr);
    Physics3DRigidBody* mesh = Physics3DRigidBody::create(&description);
    world->addPhysics3DObject(mesh);
    // The middle of the last triangle: 2 * 29999 + 0.5 = 59998.5. Its vertices are numbers 89997
    // to 89999, which would wrap round in 16 bits.
    const float lastX = 2.0f * (count - 1) + 0.5f;
    Physics3DRayCastResult result;
    ASSERT_TRUE(world->rayCast(Vec3(lastX, 5, 0), Vec3(lastX, -5, 0), &result));
    EXPECT_EQ(result.hitObj, mesh);
    // Near 60,000 neighbouring floats are about 0.004 apart, so a finer tolerance would make
    // little sense.
    EXPECT_NEAR(result.hitPosition.x, lastX, 1e-2f);
    // One unit further, at 59999.5, the ray is past the mesh's end at 59999 and must miss.
    EXPECT_FALSE(world->rayCast(Vec3(lastX + 1, 5, 0), Vec3(lastX + 1, -5, 0), &result));
}

TEST(Physics3DShapes, InputsTheLibraryCannotReadAreRefusedWithOneLogLine)
{
    AutoreleasePool pool;
    const Vec3 points[3] = {Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(0, 1, 0)};
    const float samples[4] = {0, 0, 0, 0};
    struct Case {
        const char* name;
        // The call is stored and not made at once, so that it can run while the log is being
        // captured.
        std::function<Physics3DShape*()> make;
    };
    const Case cases[] = {
        {"mesh without triangles", [&] { return Physics3DShape::createMesh(points, 0); }},
        {"mesh of negative count", [&] { return Physics3DShape::createMesh(points, -1); }},
        {"mesh without data", [&] { return Physics3DShape::createMesh(nullptr, 3); }},
        {"hull without points", [&] { return Physics3DShape::createConvexHull(points, 0); }},
        {"hull without data", [&] { return Physics3DShape::createConvexHull(nullptr, 4); }},
        {"height field 1 wide", [&] { return Physics3DShape::createHeightfield(1, 2, samples, 1, 0, 1, true, false); }},
        {"height field 1 long", [&] { return Physics3DShape::createHeightfield(2, 1, samples, 1, 0, 1, true, false); }},
        {"height field without data",
         [&] { return Physics3DShape::createHeightfield(2, 2, nullptr, 1, 0, 1, true, false); }},
    };
    for (const Case& c : cases) {
        Physics3DShape* made = nullptr;
        const std::string log = testsupport::logOf([&] { made = c.make(); });
        EXPECT_EQ(made, nullptr) << c.name;
        EXPECT_EQ(testsupport::lineCount(log), 1) << c.name << ": " << log;
    }
    // The same points are accepted when the count is right, so the refusals above come from the
    // counts and missing data.
    EXPECT_NE(Physics3DShape::createConvexHull(points, 3), nullptr);
    EXPECT_NE(Physics3DShape::createMesh(points, 1), nullptr);
}

} // namespace physics3d_test
} // namespace veved2d
