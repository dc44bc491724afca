/*
 * Checks the particle affectors against results worked out by hand. The behaviour tests set up an
 * affector, pass hand-made particles through frame() or process(), and compare position,
 * direction, colour, size or orientation. The keyword tests write a small script to a temporary
 * file, load it through loadTechnique() and read the settings back, often from a clone as well.
 * Other tests cover the noise, the force field and the factory that maps script words to
 * affectors. Script loading goes through singletons that live for a whole test, and TearDown()
 * destroys them once the systems are gone.
 */
#include "engine/base/math/AABB.h"
#include "engine/scene3d/particles/Particle3DTestSupport.h"
#include "engine/scene3d/particles/affectors/PUAppearanceAffectors.h"
#include "engine/scene3d/particles/affectors/PUBaseAffectors.h"
#include "engine/scene3d/particles/affectors/PUColliders.h"
#include "engine/scene3d/particles/affectors/PUForceAffectors.h"
#include "engine/scene3d/particles/affectors/PUForceField.h"
#include "engine/scene3d/particles/affectors/PUWanderAffectors.h"
#include "engine/scene3d/particles/script/PUScriptCompiler.h"
#include "engine/scene3d/particles/script/PUTranslateManager.h"
#include "engine/scene3d/particles/system/PUAffectorFactory.h"
#include "engine/scene3d/particles/system/PUDynamicAttribute.h"
#include "engine/scene3d/particles/system/PUMaterialCache.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>
#include <vector>
#include <string>

namespace veved2d {
namespace {

// Adds script loading to the base fixture. Each test gets its own temporary directory and its own
// file counter.
class PUAffectorTypesTest : public particle3d_test::Particle3DTest {
protected:
    void TearDown() override
    {
        // The base goes first, so the root and the pooled objects are released while the
        // singletons below still exist.
        Particle3DTest::TearDown();
        PUMaterialCache::destroyInstance();
        PUScriptCompiler::destroyInstance();
        PUTranslateManager::destroyInstance();
    }

    // The technique "t" of a script with the lines as its body.
    PUParticleSystem3D* loadTechnique(const std::string& body)
    {
        // Lets a test load several scripts in a loop. A technique from an earlier call should not
        // be used after this, since its root has been released.
        releaseRoot();
        const std::string script = "system s\n{\n technique t\n {\n" + body + "\n }\n}\n";
        // The counter gives s0.pu, s1.pu and so on, so two scripts in one test never share a path,
        // although the compiler singleton stays the same between them.
        root = PUParticleSystem3D::create(dir.write("s" + std::to_string(files++) + ".pu", script));
        // A failed load gives null, as does a script without a child named "t". Callers therefore
        // assert on the result before using it.
        if (!root)
            return nullptr;
        root->retain();
        for (Node* child : root->getChildren())
            if (child->getName() == "t")
                return dynamic_cast<PUParticleSystem3D*>(child);
        return nullptr;
    }

    // One frame of the affector on the particle, without a system.
    static void frame(PUAffector* affector, PUParticle3D* particle, float dt)
    {
        // The three calls must keep this order, since affectors gather time in the first and close
        // the frame in the last. The particle is passed as the frame's first one, so tests that
        // need a second particle in the same frame call process() themselves with false.
        affector->preUpdateAffector(dt);
        affector->process(particle, dt, true);
        affector->postUpdateAffector(dt);
    }

    testsupport::TempDir dir;
    int files = 0;
};

// Returns a new attribute on each call. Callers pass it straight to a setter and keep no pointer,
// so one attribute is not shared between two affectors.
PUDynamicAttributeFixed* fixedValue(float value)
{
    auto* attribute = new PUDynamicAttributeFixed();
    attribute->setValue(value);
    return attribute;
}

// The tolerance is absolute and applies to each component. A failure is reported at a line in
// here, which is why the table tests add a trace naming their row.
void expectNearVec(const Vec3& actual, const Vec3& expected, float tolerance = 1e-5f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Bases

TEST_F(PUAffectorTypesTest, CollisionPlaneAndAlignedBox)
{
    // The edges from the first point are (1,0,0) and (0,0,-1), and their cross product is (0,1,0).
    // The order of the points decides the sign: swapping the last two would turn the normal to -y.
    const CollisionPlane plane(Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(0, 0, -1));
    expectNearVec(plane.normal, Vec3(0, 1, 0));
    EXPECT_FLOAT_EQ(plane.getDistance(Vec3(3, 2, 1)), 2.0f);
    // Projection drops the part along the normal: (1,5,2) loses its y of 5 and becomes (1,0,2).
    expectNearVec(plane.projectVector(Vec3(1, 5, 2)), Vec3(1, 0, 2));
    // The constant is stored negated, so that the distance is normal · point + d. The plane
    // through (4,3,0) likewise has d = -3, and a point at y = 5 is then 2 away.
    EXPECT_FLOAT_EQ(CollisionPlane(Vec3(0, 1, 0), 3.0f).d, -3.0f);
    EXPECT_FLOAT_EQ(CollisionPlane(Vec3(0, 1, 0), Vec3(4, 3, 0)).getDistance(Vec3(0, 5, 0)), 2.0f);

    AABB box;
    // The arguments are the centre and the full sizes. Half of (2,4,6) is (1,2,3), which taken
    // from and added to the centre (1,2,3) gives the corners (0,0,0) and (2,4,6).
    PUBaseCollider::populateAlignedBox(box, Vec3(1, 2, 3), 2, 4, 6);
    expectNearVec(box._min, Vec3(0, 0, 0));
    expectNearVec(box._max, Vec3(2, 4, 6));
    EXPECT_FLOAT_EQ(CollisionSphere().radius, 1.0f);
    expectNearVec(PUBaseForceAffector::defaultForceVector, Vec3(0, 0, 0));
}

// The speed is scaled by 1 - friction, and its sign is drawn at random. With friction 0.5 a speed
// of 2 becomes 1 or -1.
TEST_F(PUAffectorTypesTest, RotationSpeedAfterCollisionIsFrictionMinusOneEitherWay)
{
    // Tested through a concrete force-free collider stand-in.
    struct Collider : PUBaseCollider {};
    Collider collider;
    for (float friction : {0.0f, 0.5f}) {
        collider.setFriction(friction);
        int reversed = 0;
        for (int i = 0; i < 200; ++i) {
            PUParticle3D p;
            p.rotationSpeed = 2.0f;
            p.zRotationSpeed = 4.0f;
            collider.calculateRotationSpeedAfterCollision(&p);
            const float factor = p.rotationSpeed / 2.0f;
            EXPECT_FLOAT_EQ(std::fabs(factor), 1.0f - friction);
            // Both speeds must get the same factor, sign included: with friction 0.5, a first
            // speed of -1 goes with a z speed of -2.
            EXPECT_FLOAT_EQ(p.zRotationSpeed, 4.0f * factor);
            reversed += factor < 0.0f ? 1 : 0;
        }
        // An even draw reverses about 100 of 200 particles. The wide bounds keep the test from
        // depending on the exact random sequence, while still failing if the sign were fixed.
        EXPECT_GT(reversed, 50);
        EXPECT_LT(reversed, 150);
    }
    PUParticle3D emitterParticle;
    // Particles that are themselves emitters are left out of the calculation and keep their speed.
    emitterParticle.particleType = PUParticleType::Emitter;
    emitterParticle.rotationSpeed = 2.0f;
    collider.calculateRotationSpeedAfterCollision(&emitterParticle);
    EXPECT_FLOAT_EQ(emitterParticle.rotationSpeed, 2.0f);
}

// Force affectors

TEST_F(PUAffectorTypesTest, LinearForceAddsScaledOrAverages)
{
    PULinearForceAffector* linear = PULinearForceAffector::create();
    linear->setForceVector(Vec3(0, 10, 0));
    linear->setForceApplication(PUBaseForceAffector::FA_AVERAGE);
    // The average of direction (0,0,0) and force (0,10,0) is (0,5,0), whether the frame lasts 0.1
    // or 2 seconds.
    for (float dt : {0.1f, 2.0f}) {
        PUParticle3D p;
        frame(linear, &p, dt);
        expectNearVec(p.direction, Vec3(0, 5, 0));
    }
    linear->setForceApplication(PUBaseForceAffector::FA_ADD);
    linear->setAffectSpecialisation(PUAffector::AffectSpecialisation::TtlDecrease);
    PUParticle3D p;
    // A quarter of the life is over, so the decreasing specialisation leaves a factor of 0.75. The
    // added force is 10 · 0.5 · 0.75 = 3.75.
    p.timeFraction = 0.25f;
    frame(linear, &p, 0.5f);
    expectNearVec(p.direction, Vec3(0, 3.75f, 0));
}

TEST_F(PUAffectorTypesTest, GravityPullsByInverseDistanceAndSkipsItsOwnPosition)
{
    PUGravityAffector* gravity = PUGravityAffector::create();
    // With no parent system, the local position serves directly as the centre of gravity.
    gravity->setLocalPosition(Vec3(2, 0, 0));
    gravity->setGravity(1.0f);
    // At the centre the distance is 0 and the inverse is undefined, so the particle must keep its
    // direction and not pick up a NaN or an infinity.
    PUParticle3D at;
    at.position = Vec3(2, 0, 0);
    frame(gravity, &at, 1.0f);
    expectNearVec(at.direction, Vec3(0, 0, 0));
    PUParticle3D away;
    frame(gravity, &away, 1.0f);
    expectNearVec(away.direction, Vec3(0.5f, 0, 0)); // d (2,0,0) · 1 / 4
}

// A particle without a direction offers nothing to accelerate along, so its initial direction is
// used. Each frame adds 2 · 0.5 = 1: the first from standstill, the second along the direction
// gained in the first.
TEST_F(PUAffectorTypesTest, JetAcceleratesAlongTheInitialDirectionWhenStill)
{
    PUJetAffector* jet = PUJetAffector::create();
    jet->setDynAcceleration(fixedValue(2.0f));
    PUParticle3D still;
    still.initialDirection = Vec3(0, 1, 0);
    frame(jet, &still, 0.5f);
    expectNearVec(still.direction, Vec3(0, 1, 0));
    frame(jet, &still, 0.5f);
    expectNearVec(still.direction, Vec3(0, 2, 0));
}

TEST_F(PUAffectorTypesTest, SineForceRestartsAndDrawsFrequencies)
{
    PUSineForceAffector* sine = PUSineForceAffector::create();
    sine->setForceVector(Vec3(1, 0, 0));
    PUParticle3D p;
    frame(sine, &p, 0.1f); // the default angle 361 restarts the cycle at once
    EXPECT_FLOAT_EQ(sine->getAngle(), 0.0f);
    // The force still uses the advanced angle, 361 + 0.1 · 1 = 361.1 in radians. The restart to 0
    // shows in getAngle() but not yet in this push.
    expectNearVec(p.direction, Vec3(0.1f * std::sin(361.1f), 0, 0));
    for (int i = 0; i < 100; ++i)
        frame(sine, &p, 0.1f);
    // No range has been set so far, so restarting the cycle must leave the frequency at 1.
    EXPECT_FLOAT_EQ(sine->getFrequency(), 1.0f);

    sine->setFrequencyMin(2.0f);
    EXPECT_FLOAT_EQ(sine->getFrequency(), 2.0f); // above the maximum
    sine->setFrequencyMax(4.0f);
    // Setting the maximum also makes it the current frequency. The clone test relies on this when
    // it expects 5 for a range of 2 to 5.
    EXPECT_FLOAT_EQ(sine->getFrequency(), 4.0f);
    float seen = sine->getFrequency();
    int changes = 0;
    // With a frequency from 2 to 4 the angle grows by 0.2 to 0.4 a frame, or 40 to 80 radians over
    // the loop. That is six turns or more, which leaves ample room for over three new draws.
    for (int i = 0; i < 200; ++i) {
        frame(sine, &p, 0.1f);
        EXPECT_GE(sine->getFrequency(), 2.0f);
        EXPECT_LE(sine->getFrequency(), 4.0f);
        changes += sine->getFrequency() != seen ? 1 : 0;
        seen = sine->getFrequency();
    }
    EXPECT_GT(changes, 3);
}

// The change is a length along the unit direction, not a factor: -3 over 0.25 s takes 0.75 off the
// speed whatever it was.
TEST_F(PUAffectorTypesTest, ScaleVelocityStopsAtFlipAndLeavesStillParticles)
{
    PUScaleVelocityAffector* scale = PUScaleVelocityAffector::create();
    scale->setDynScaleVelocity(fixedValue(-3.0f));
    PUParticle3D p;
    p.direction = Vec3(1, 0, 0);
    // 1 - 0.75 leaves 0.25.
    frame(scale, &p, 0.25f);
    expectNearVec(p.direction, Vec3(0.25f, 0, 0));
    // Another 0.75 would take 0.25 to -0.5 and reverse the particle. With the stop set, that step
    // is dropped whole and the speed is not cut to 0.
    scale->setStopAtFlip(true);
    frame(scale, &p, 0.25f);
    expectNearVec(p.direction, Vec3(0.25f, 0, 0));
    // The same step without the stop goes through and turns the direction to -0.5.
    scale->setStopAtFlip(false);
    frame(scale, &p, 0.25f);
    expectNearVec(p.direction, Vec3(-0.5f, 0, 0));
    // A zero direction has no unit vector, so there is nothing to scale along and the particle
    // must stay still.
    PUParticle3D still;
    frame(scale, &still, 1.0f);
    expectNearVec(still.direction, Vec3(0, 0, 0));
}

TEST_F(PUAffectorTypesTest, VortexTurnsOneRadianASecondAndAZeroAxisNothing)
{
    // The vortex is attached to a technique before it runs, unlike the force affectors above,
    // which are run on their own.
    PUParticleSystem3D* tech = technique(nullptr);
    PUVortexAffector* vortex = PUVortexAffector::create();
    tech->addAffector(vortex);
    vortex->setRotationVector(Vec3(0, 1, 0));
    vortex->setRotationSpeed(fixedValue(1.0f));
    PUParticle3D p;
    p.position = Vec3(1, 0, 0);
    p.direction = Vec3(1, 0, 0);
    frame(vortex, &p, 1.0f);
    // One radian about +y carries (1,0,0) to (cos 1, 0, -sin 1). Position and direction turn by
    // the same rotation, so they stay equal here.
    expectNearVec(p.position, Vec3(std::cos(1.0f), 0, -std::sin(1.0f)));
    expectNearVec(p.direction, Vec3(std::cos(1.0f), 0, -std::sin(1.0f)));
    // A frozen particle keeps its position even though the axis and the speed are set.
    PUParticle3D frozen;
    frozen.position = Vec3(1, 0, 0);
    frozen.frozen = true;
    frame(vortex, &frozen, 1.0f);
    expectNearVec(frozen.position, Vec3(1, 0, 0));

    // A zero axis cannot be normalised. It must count as no rotation, which leaves both the
    // position and the identity orientation, w = 1, as they were.
    vortex->setRotationVector(Vec3(0, 0, 0));
    PUParticle3D q;
    q.position = Vec3(1, 2, 3);
    frame(vortex, &q, 1.0f);
    expectNearVec(q.position, Vec3(1, 2, 3));
    EXPECT_FLOAT_EQ(q.orientation.w, 1.0f);
}

// Noise and force field

TEST_F(PUAffectorTypesTest, NoiseIsZeroAtLatticePointsAndSafeOnNonFiniteInput)
{
    PUNoise3D noise;
    noise.initialise(1, 1.0, 1.0, 1.0);
    // All three coordinates are whole numbers for these values, and gradient noise is 0 at such
    // points. 300 lies beyond the period of 256, so wrapped indices are covered too.
    for (double v : {0.0, 1.0, 7.0, -3.0, 300.0})
        EXPECT_DOUBLE_EQ(noise.noise(v, 2.0 * v, -v), 0.0);
    EXPECT_GT(noise.noise(0.5, 0.25, 0.75), 0.0);
    // Indices wrap every 256 units.
    EXPECT_NEAR(noise.noise(0.3, 0.6, 0.2), noise.noise(256.3, 0.6, -255.8), 1e-9);
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Infinity and NaN have no lattice cell and must give exactly 0.
    EXPECT_DOUBLE_EQ(noise.noise(inf, 0.5, 0.5), 0.0);
    EXPECT_DOUBLE_EQ(noise.noise(0.5, nan, 0.5), 0.0);
    // 1e300 is finite but far beyond any integer index, so the cell lookup has to cope with it and
    // still return a finite number.
    EXPECT_TRUE(std::isfinite(noise.noise(1e300, -1e300, 0.5)));
    PUNoise3D many;
    many.initialise(2000, 1e300, 1.0, 0.5); // the frequency overflows after one octave
    // Later octaves see infinite coordinates. They must not turn the running sum into NaN or
    // infinity.
    EXPECT_TRUE(std::isfinite(many.noise(0.1, 0.2, 0.3)));
}

// Rebuilds the expected force from a second noise object with the same octaves, frequency,
// amplitude and persistence, so the test fails if the two ever sample different functions.
TEST_F(PUAffectorTypesTest, RealTimeForceIsTheCentralDifferenceInsideTheWorldBox)
{
    PURealTimeForceFieldCalculationFactory factory;
    factory.generate(64, 2, 1.0, 1.0, 3.0, Vec3(100, 100, 100));
    PUNoise3D noise;
    noise.initialise(2, 1.0, 1.0, 3.0);
    Vec3 force;
    factory.determineForce(Vec3(30, 40, 50), force, 0.1f);
    // The world size of 100 gives a scale of 0.01, so (30,40,50) maps to (0.3,0.4,0.5). The delta
    // of 0.1 is applied in these mapped units, not in world units.
    const float mx = 0.3f, my = 0.4f, mz = 0.5f;
    // Each component is the noise one delta ahead on its axis minus the noise one delta behind,
    // not divided by the distance between the two.
    EXPECT_NEAR(force.x, noise.noise(mx + 0.1, my, mz) - noise.noise(mx - 0.1, my, mz), 1e-5);
    EXPECT_NEAR(force.y, noise.noise(mx, my + 0.1, mz) - noise.noise(mx, my - 0.1, mz), 1e-5);
    EXPECT_NEAR(force.z, noise.noise(mx, my, mz + 0.1) - noise.noise(mx, my, mz - 0.1), 1e-5);

    // The scale is the inverse of the size, so a zero size would divide by zero. Both the old size
    // and the old scale must remain.
    factory.setWorldSize(Vec3(0, 0, 0)); // ignored
    expectNearVec(factory.getMapScale(), Vec3(0.01f, 0.01f, 0.01f));
    expectNearVec(factory.getWorldSize(), Vec3(100, 100, 100));
    // One point lies below the box, one above it, one is NaN and one infinite. NaN fails every
    // ordered comparison, so a check that looks for coordinates outside the range would let it in;
    // the check has to ask whether they are inside.
    for (const Vec3& outside : {Vec3(-1, 50, 50), Vec3(50, 101, 50), Vec3(NAN, 50, 50), Vec3(50, 50, INFINITY)}) {
        Vec3 none;
        factory.determineForce(outside, none, 0.1f);
        expectNearVec(none, Vec3(0, 0, 0));
    }
}

// Covers a field without a calculation factory, then one with a factory whose box is centred on
// the given position.
TEST_F(PUAffectorTypesTest, ForceFieldNeedsAFactoryAndMapsFromItsBase)
{
    PUForceField field;
    expectNearVec(field.getWorldSize(), PUForceField::defaultWorldSize);
    field.setForceFieldType(PUForceField::FF_MATRIX_CALC);
    // Starts at (1,1,1) to show that a field without a factory writes a zero force instead of
    // leaving the argument alone.
    Vec3 force(1, 1, 1);
    field.determineForce(Vec3(250, 250, 250), force, 1.0f);
    expectNearVec(force, Vec3(0, 0, 0));
    field.initialise(PUForceField::FF_MATRIX_CALC, 64, 2, 1, 1, 1, Vec3(500, 500, 500));
    // The matrix type has no factory, even after a full initialise(), so callers must be ready for
    // null.
    EXPECT_EQ(field.getForceCalculationFactory(), nullptr);

    field.initialise(PUForceField::FF_REALTIME_CALC, Vec3(0, 0, 0), 64, 2, 1, 1, 1, Vec3(500, 500, 500));
    ASSERT_NE(field.getForceCalculationFactory(), nullptr);
    // The base is the centre minus half the world size: 0 - 250 on each axis. The field therefore
    // covers -250 to 250.
    expectNearVec(field.getForceFieldPositionBase(), Vec3(-250, -250, -250));
    // Relative to the base this is (260,270,280), or (0.52,0.54,0.56) once divided by 500. That is
    // off the lattice, where a nonzero force can be expected.
    field.determineForce(Vec3(10, 20, 30), force, 0.05f);
    EXPECT_GT(force.lengthSquared(), 0.0f);
    // One unit past the edge at 250, the force must be reset to zero, not left from the call
    // before.
    field.determineForce(Vec3(251, 0, 0), force, 0.05f);
    expectNearVec(force, Vec3(0, 0, 0));
}

TEST_F(PUAffectorTypesTest, ForceFieldAffectorPushesOnlyOncePreparedAndHonoursIgnoreFlags)
{
    PUParticleSystem3D* tech = technique(nullptr);
    PUForceFieldAffector* affector = PUForceFieldAffector::create();
    tech->addAffector(affector);
    PUParticle3D p;
    p.position = Vec3(10, 20, 30);
    frame(affector, &p, 0.1f); // no factory yet
    expectNearVec(p.direction, Vec3(0, 0, 0));

    // Preparing is what gives the field its factory, so the same position that had no effect above
    // now yields a push.
    affector->prepare();
    // A frequency of 0 switches the movement off. The field then stands still between the frames
    // below, and their results can be compared.
    affector->setMovementFrequency(0.0f);
    EXPECT_FALSE(affector->isMovementSet());
    PUParticle3D free;
    free.position = p.position;
    frame(affector, &free, 0.1f);
    EXPECT_GT(std::fabs(free.direction.y), 0.0f);
    // The push along y is negative at this point, so the flag removes it altogether. The x
    // component must stay equal to the unflagged run, which shows that the axes are filtered
    // separately.
    affector->setIgnoreNegativeY(true);
    PUParticle3D flat;
    flat.position = p.position;
    frame(affector, &flat, 0.1f);
    EXPECT_FLOAT_EQ(flat.direction.y, 0.0f);
    EXPECT_FLOAT_EQ(flat.direction.x, free.direction.x);
}

// The affector holds its own copy of the settings beside those of the field. Loading a script
// fills the affector's copy, while a direct setter writes to both.
TEST_F(PUAffectorTypesTest, ForceFieldSettingsReachTheFieldOnlyAfterTranslation)
{
    PUParticleSystem3D* tech = loadTechnique(
        "affector ForceField ff { forcefield_type matrix\n delta 0.5\n force 20\n octaves 3\n frequency 2\n"
        " amplitude 4\n persistence 0.5\n forcefield_size 16\n worldsize 10 20 30\n ignore_negative_x true\n"
        " movement 1 2 3\n movement_frequency 2 }\n"
        "affector ForceField odd { forcefield_type lattice }\n");
    ASSERT_NE(tech, nullptr);
    auto* ff = dynamic_cast<PUForceFieldAffector*>(tech->getAffector("ff"));
    ASSERT_NE(ff, nullptr);
    EXPECT_EQ(ff->getForceFieldType(), PUForceField::FF_MATRIX_CALC);
    EXPECT_FLOAT_EQ(ff->getDelta(), 0.5f);
    EXPECT_FLOAT_EQ(ff->getScaleForce(), 20.0f);
    EXPECT_EQ(ff->getOctaves(), 3);
    EXPECT_DOUBLE_EQ(ff->getFrequency(), 2.0);
    EXPECT_DOUBLE_EQ(ff->getAmplitude(), 4.0);
    EXPECT_DOUBLE_EQ(ff->getPersistence(), 0.5);
    EXPECT_EQ(ff->getForceFieldSize(), 16u);
    expectNearVec(ff->getWorldSize(), Vec3(10, 20, 30));
    EXPECT_TRUE(ff->getIgnoreNegativeX());
    expectNearVec(ff->getMovement(), Vec3(1, 2, 3));
    EXPECT_TRUE(ff->isMovementSet());
    // Not forwarded: the field keeps its defaults until prepared.
    EXPECT_EQ(ff->getForceField().getOctaves(), 2);
    expectNearVec(ff->getForceField().getWorldSize(), PUForceField::defaultWorldSize);
    auto* odd = dynamic_cast<PUForceFieldAffector*>(tech->getAffector("odd"));
    ASSERT_NE(odd, nullptr);
    // "lattice" is not a known type, so the affector keeps its default instead of failing the
    // load.
    EXPECT_EQ(odd->getForceFieldType(), PUForceField::FF_REALTIME_CALC);
    // A direct setter forwards at once.
    odd->setOctaves(5);
    EXPECT_EQ(odd->getForceField().getOctaves(), 5);

    // The clone is checked through the affector's own settings, since those are what the script
    // filled in.
    PUParticleSystem3D* copy = tech->clone();
    auto* copied = dynamic_cast<PUForceFieldAffector*>(copy->getAffector("ff"));
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->getForceFieldType(), PUForceField::FF_MATRIX_CALC);
    EXPECT_EQ(copied->getOctaves(), 3);
    expectNearVec(copied->getWorldSize(), Vec3(10, 20, 30));
    expectNearVec(copied->getMovement(), Vec3(1, 2, 3));
    EXPECT_FLOAT_EQ(copied->getMovementFrequency(), 2.0f);
}

// Colliders

TEST_F(PUAffectorTypesTest, BoxColliderFromOutsideInsideAndByParticleSize)
{
    // One row of the table: how the collider is set up, the particle before the frame, and what is
    // wanted after it.
    struct Case {
        const char* what;
        bool inner;
        int intersection;
        int collision;
        Vec3 position, direction;
        Vec3 wantPosition, wantDirection;
        bool collided;
    };
    // The box is 2 wide around the origin, so its faces are at ±1. Row one moves from -2 to -0.5,
    // inside, and bounces with 1.5 · -0.5 = -0.75. Row two reaches just -2. Row three, found
    // outside at 3, is set back by its step of 1 to 2 and turned. Flow multiplies the direction by
    // the friction, here 0. At -1.4 a point misses the face at -1, but a particle of width 1
    // reaches to -0.9 and overlaps.
    const Case cases[] = {
        {"enters from outside", false, PUBaseCollider::IT_POINT, PUBaseCollider::CT_BOUNCE, {-2, 0, 0}, {1.5f, 0, 0},
         {-2, 0, 0}, {-0.75f, 0, 0}, true},
        {"stays outside", false, PUBaseCollider::IT_POINT, PUBaseCollider::CT_BOUNCE, {-3, 0, 0}, {1, 0, 0},
         {-3, 0, 0}, {1, 0, 0}, false},
        {"found outside an inner box", true, PUBaseCollider::IT_POINT, PUBaseCollider::CT_BOUNCE, {3, 0, 0},
         {1, 0, 0}, {2, 0, 0}, {-0.5f, 0, 0}, true},
        {"flow with friction 0 stops", false, PUBaseCollider::IT_POINT, PUBaseCollider::CT_FLOW, {-2, 0, 0},
         {1.5f, 0, 0}, {-2, 0, 0}, {0, 0, 0}, true},
        {"point beside the box", false, PUBaseCollider::IT_POINT, PUBaseCollider::CT_BOUNCE, {-1.4f, 0, 0},
         {0, 0, 0}, {-1.4f, 0, 0}, {0, 0, 0}, false},
        {"particle box overlapping", false, PUBaseCollider::IT_BOX, PUBaseCollider::CT_BOUNCE, {-1.4f, 0, 0},
         {0, 0, 0}, {-1.4f, 0, 0}, {0, 0, 0}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new collider for each row keeps the settings of one case out of the next.
        PUBoxCollider* box = PUBoxCollider::create();
        box->setWidth(2);
        box->setHeight(2);
        box->setDepth(2);
        box->setBouncyness(0.5f);
        box->setInnerCollision(c.inner);
        box->setIntersectionType(c.intersection);
        box->setCollisionType(c.collision);
        PUParticle3D p;
        p.position = c.position;
        p.direction = c.direction;
        p.rotationSpeed = 1.0f;
        frame(box, &p, 1.0f);
        expectNearVec(p.position, c.wantPosition);
        expectNearVec(p.direction, c.wantDirection);
        // The flag value 4 must be set exactly in the rows that collide, which also catches rows
        // whose position and direction happen to stay the same.
        EXPECT_EQ(p.hasEventFlags(4), c.collided);
        // Friction is 0 by default, so a collision can reverse the rotation but not slow it. The
        // absolute value makes the random sign irrelevant.
        EXPECT_FLOAT_EQ(std::fabs(p.rotationSpeed), 1.0f);
    }
}

// A bounce mirrors the direction and leaves the position; flow moves the particle back and leaves
// the direction.
TEST_F(PUAffectorTypesTest, PlaneColliderReflectsOrLifts)
{
    PUPlaneCollider* plane = PUPlaneCollider::create();
    PUParticle3D untouched;
    untouched.position = Vec3(0, -1, 0);
    untouched.direction = Vec3(0, -1, 0);
    frame(plane, &untouched, 1.0f); // the default zero normal keeps no side
    expectNearVec(untouched.position, Vec3(0, -1, 0));
    plane->setNormal(Vec3(0, 1, 0));
    // The next position would be 0.5 - 1 = -0.5, behind the plane, so the direction is mirrored
    // about the normal at full strength.
    PUParticle3D p;
    p.position = Vec3(0, 0.5f, 0);
    p.direction = Vec3(0, -1, 0);
    frame(plane, &p, 1.0f);
    expectNearVec(p.direction, Vec3(0, 1, 0));
    EXPECT_TRUE(p.hasEventFlags(4));
    plane->setCollisionType(PUBaseCollider::CT_FLOW);
    PUParticle3D q;
    // The next position is 0.5 - 2 · 0.25 = 0, exactly on the plane, which already counts as a
    // hit. The particle is moved back by the same step of 0.5, to y = 1.
    q.position = Vec3(0, 0.5f, 0);
    q.direction = Vec3(0, -2, 0);
    frame(plane, &q, 0.25f);
    expectNearVec(q.position, Vec3(0, 1.0f, 0));
    expectNearVec(q.direction, Vec3(0, -2, 0));
}

TEST_F(PUAffectorTypesTest, SphereColliderFlowsToTheSurfaceAndScales)
{
    PUSphereCollider* sphere = PUSphereCollider::create();
    sphere->setRadius(1.0f);
    sphere->setCollisionType(PUBaseCollider::CT_FLOW);
    PUParticle3D p;
    // The next position is 2 - 1.5 = 0.5, inside the sphere. Flow puts the particle on the surface
    // along its own side, drawn in slightly to 0.9999 of the radius.
    p.position = Vec3(2, 0, 0);
    p.direction = Vec3(-1.5f, 0, 0);
    frame(sphere, &p, 1.0f);
    expectNearVec(p.position, Vec3(0.9999f, 0, 0));
    EXPECT_TRUE(p.hasEventFlags(4));
    PUParticle3D centre; // no way out from the centre
    frame(sphere, &centre, 1.0f);
    expectNearVec(centre.position, Vec3(0, 0, 0));

    // Scaling by 2 makes the effective radius 2, with the edge of the hit test at 2 · 0.9999 =
    // 1.9998. These particles do not move, so the two values of x fall just inside and just
    // outside that edge.
    sphere->setAffectorScale(Vec3(2, 2, 2));
    for (float x : {1.9997f, 1.9999f}) {
        PUParticle3D q;
        q.position = Vec3(x, 0, 0);
        frame(sphere, &q, 1.0f);
        EXPECT_EQ(q.hasEventFlags(4), x < 1.9998f) << x;
    }
}

// Both affectors keep their settings for scripts and clones, but running them must leave position
// and direction as they were.
TEST_F(PUAffectorTypesTest, InterParticleColliderAndAvoidanceChangeNothing)
{
    PUAffector* stored[] = {PUParticle3DInterParticleCollider::create(), PUCollisionAvoidanceAffector::create()};
    for (PUAffector* affector : stored) {
        PUParticle3D p;
        p.position = Vec3(1, 2, 3);
        p.direction = Vec3(4, 5, 6);
        frame(affector, &p, 1.0f);
        expectNearVec(p.position, Vec3(1, 2, 3));
        expectNearVec(p.direction, Vec3(4, 5, 6));
    }
}

TEST_F(PUAffectorTypesTest, ColliderKeywordsAndClones)
{
    // The first pass writes the short keywords and the second the prefixed ones. Both must lead to
    // the same values, so the checks below are shared.
    for (int spelling = 0; spelling < 2; ++spelling) {
        const bool first = spelling == 0;
        // Picks the spelling for this pass and adds the space that separates the keyword from its
        // value.
        auto word = [&](const char* a, const char* b) { return std::string(first ? a : b) + " "; };
        PUParticleSystem3D* tech = loadTechnique(
            "affector BoxCollider b { " + word("box_width", "box_collider_width") + "1\n"
            + word("box_height", "box_collider_height") + "2\n" + word("box_depth", "box_collider_depth")
            + "3\n inner_collision true\n" + word("friction", "collision_friction") + "0.25\n"
            + word("bouncyness", "collision_bouncyness") + "0.5\n" + word("intersection", "collision_intersection")
            + "box\n collision_type flow }\n"
            "affector PlaneCollider p { " + word("normal", "plane_collider_normal") + "0 0 1\n collision_type none }\n"
            "affector SphereCollider s { " + word("radius", "sphere_collider_radius") + "7\n inner_collision true }\n"
            "affector InterParticleCollider i { " + word("adjustment", "ip_adjustment") + "3\n"
            + word("collision_response", "ip_collision_response") + "angle_based_velocity\n friction 0.5 }\n"
            "affector CollisionAvoidance a { avoidance_radius 9 }\n");
        ASSERT_NE(tech, nullptr);
        // The clone goes through the same checks as its source, so a setting that copying forgets
        // shows up here.
        for (PUParticleSystem3D* system : {tech, tech->clone()}) {
            auto* b = dynamic_cast<PUBoxCollider*>(system->getAffector("b"));
            ASSERT_NE(b, nullptr);
            EXPECT_FLOAT_EQ(b->getWidth(), 1.0f);
            EXPECT_FLOAT_EQ(b->getHeight(), 2.0f);
            EXPECT_FLOAT_EQ(b->getDepth(), 3.0f);
            EXPECT_TRUE(b->isInnerCollision());
            EXPECT_FLOAT_EQ(b->getFriction(), 0.25f);
            EXPECT_FLOAT_EQ(b->getBouncyness(), 0.5f);
            EXPECT_EQ(b->getIntersectionType(), PUBaseCollider::IT_BOX);
            EXPECT_EQ(b->getCollisionType(), PUBaseCollider::CT_FLOW);
            auto* p = dynamic_cast<PUPlaneCollider*>(system->getAffector("p"));
            ASSERT_NE(p, nullptr);
            expectNearVec(p->getNormal(), Vec3(0, 0, 1));
            EXPECT_EQ(p->getCollisionType(), PUBaseCollider::CT_BOUNCE); // "none" is rejected
            auto* s = dynamic_cast<PUSphereCollider*>(system->getAffector("s"));
            ASSERT_NE(s, nullptr);
            EXPECT_FLOAT_EQ(s->getRadius(), 7.0f);
            // The radius is held both as a setting and in the sphere used for the test, and the
            // two must agree after loading and after cloning.
            EXPECT_FLOAT_EQ(s->getSphere().radius, 7.0f);
            EXPECT_TRUE(s->isInnerCollision());
            auto* i = dynamic_cast<PUParticle3DInterParticleCollider*>(system->getAffector("i"));
            ASSERT_NE(i, nullptr);
            EXPECT_FLOAT_EQ(i->getAdjustment(), 3.0f);
            EXPECT_EQ(i->getInterParticleCollisionResponse(),
                      PUParticle3DInterParticleCollider::IPCR_ANGLE_BASED_VELOCITY);
            EXPECT_FLOAT_EQ(i->getFriction(), 0.0f); // no fallback to the collider keywords
            auto* a = dynamic_cast<PUCollisionAvoidanceAffector*>(system->getAffector("a"));
            ASSERT_NE(a, nullptr);
            EXPECT_FLOAT_EQ(a->getRadius(), 9.0f);
        }
    }
}

// Appearance

TEST_F(PUAffectorTypesTest, ColourMapsInterpolateUnclampedAndMultiply)
{
    const Vec4 red(1, 0, 0, 1), blue(0, 0, 1, 1);
    struct Case {
        const char* what;
        std::vector<std::pair<float, Vec4>> entries;
        float lived;       // of a 1-second life
        float total;       // the particle's total life
        Vec4 want;
    };
    // Halfway between red and blue gives half of each, and a lone entry applies at any time. At
    // 0.1, before the first entry at 0.2, the fraction is (0.1 - 0.2) / 0.8 = -0.125, so red runs
    // to 1.125 and blue to -0.125 because nothing clamps them. A total life of 0 would divide by
    // zero, so it is taken as the end of the map.
    const Case cases[] = {
        {"two entries", {{0.0f, red}, {1.0f, blue}}, 0.5f, 1.0f, {0.5f, 0, 0.5f, 1}},
        {"one entry", {{0.2f, red}}, 0.9f, 1.0f, red},
        {"before the first", {{0.2f, red}, {1.0f, blue}}, 0.1f, 1.0f, {1.125f, 0, -0.125f, 1}},
        {"no life counts as its end", {{0.0f, red}, {1.0f, blue}}, 0.0f, 0.0f, blue},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PUColorAffector* colour = PUColorAffector::create();
        for (const auto& entry : c.entries)
            colour->addColor(entry.first, entry.second);
        PUParticle3D p;
        p.totalTimeToLive = c.total;
        // timeToLive counts down, so the time already lived is subtracted from the total.
        p.timeToLive = c.total - c.lived;
        frame(colour, &p, 0.1f);
        EXPECT_NEAR(p.color.x, c.want.x, 1e-5f);
        EXPECT_NEAR(p.color.y, c.want.y, 1e-5f);
        EXPECT_NEAR(p.color.z, c.want.z, 1e-5f);
        EXPECT_NEAR(p.color.w, c.want.w, 1e-5f);
    }
    PUColorAffector* multiply = PUColorAffector::create();
    multiply->addColor(0.0f, Vec4(1, 1, 1, 1));
    multiply->setColorOperation(PUColorAffector::CAO_MULTIPLY);
    PUParticle3D p;
    // White times the initial colour gives the initial colour back, alpha included.
    p.initialColor = Vec4(0.2f, 0.4f, 0.6f, 0.8f);
    frame(multiply, &p, 0.1f);
    EXPECT_FLOAT_EQ(p.color.y, 0.4f);
    EXPECT_FLOAT_EQ(p.color.w, 0.8f);
}

TEST_F(PUAffectorTypesTest, ScaleAlongOneAxisKeepsTheOthers)
{
    PUScaleAffector* scale = PUScaleAffector::create();
    scale->setDynScaleX(fixedValue(2.0f));
    PUParticle3D p;
    // The width grows by 2 · 0.5 from 1 to 2, while the other two axes stay at 1.
    frame(scale, &p, 0.5f);
    EXPECT_FLOAT_EQ(p.width, 2.0f);
    EXPECT_FLOAT_EQ(p.height, 1.0f);
    EXPECT_FLOAT_EQ(p.depth, 1.0f);
    // The common scale would take the width from 2 to -2, so the step is refused as a whole and
    // not cut off at 0.
    scale->setDynScaleXYZ(fixedValue(-4.0f));
    frame(scale, &p, 1.0f); // shrinking to 0 keeps the size
    EXPECT_FLOAT_EQ(p.width, 2.0f);
}

TEST_F(PUAffectorTypesTest, TextureRotatorWrapsOnce)
{
    PUTextureRotator* rotator = PUTextureRotator::create();
    PUParticle3D p;
    rotator->initParticleForEmission(&p);
    // The rotator's default speed is handed to the particle when it is emitted, so the particle
    // carries a speed before the first frame.
    EXPECT_FLOAT_EQ(p.zRotationSpeed, 10.0f);
    frame(rotator, &p, 1.0f);
    // A rotation of 10 radians exceeds a full turn, so one turn of 2π is taken off, leaving about
    // 3.717.
    EXPECT_NEAR(p.zRotation, 10.0f - 6.2831855f, 1e-5f);
    rotator->setUseOwnRotationSpeed(true);
    // Now the particle's own speed of 1 counts, not the rotator's 10. The sum of about 4.717 is
    // below a full turn, so no second wrap follows.
    p.zRotationSpeed = 1.0f;
    frame(rotator, &p, 1.0f);
    EXPECT_NEAR(p.zRotation, 11.0f - 6.2831855f, 1e-5f);
}

TEST_F(PUAffectorTypesTest, TextureAnimatorLoopsGoesUpAndDownAndDrawsInRange)
{
    struct Case {
        const char* what;
        int type;
        uint16_t end;
        std::vector<int> visits;
    };
    // The end frame is included. Looping goes from 3 back to 0, while up_down turns round at 2 and
    // at 0 without showing either end twice.
    const Case cases[] = {
        {"loop", PUTextureAnimator::TAT_LOOP, 3, {0, 1, 2, 3, 0, 1}},
        {"up_down", PUTextureAnimator::TAT_UP_DOWN, 2, {0, 1, 2, 1, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PUTextureAnimator* animator = PUTextureAnimator::create();
        animator->setTextureAnimationType(c.type);
        animator->setTextureCoordsEnd(c.end);
        // Without this the first frame would be drawn at random, and the sequence would have no
        // fixed beginning.
        animator->setStartRandom(false);
        animator->setAnimationTimeStep(1.0f);
        PUParticle3D p;
        animator->initParticleForEmission(&p);
        std::vector<int> seen{p.textureCoordsCurrent};
        for (size_t i = 1; i < c.visits.size(); ++i) {
            // Two frames of 0.6 s make 1.2 s, which passes the step of 1 s once. This avoids
            // depending on a sum of floats being exactly equal to the step.
            frame(animator, &p, 0.6f);
            frame(animator, &p, 0.6f);
            seen.push_back(p.textureCoordsCurrent);
            animator->preUpdateAffector(-0.2f); // back to a whole step per two frames
        }
        EXPECT_EQ(seen, c.visits);
    }
    // Without a time step, a 4-second life over frames 0..3 advances each second.
    PUTextureAnimator* own = PUTextureAnimator::create();
    // Frames 0 to 3 are four frames, so a 4-second life gives each of them 4 / 4 = 1 second.
    own->setTextureCoordsEnd(3);
    own->setStartRandom(false);
    PUParticle3D p;
    p.timeToLive = 4.0f;
    own->initParticleForEmission(&p);
    EXPECT_FLOAT_EQ(p.textureAnimationTimeStep, 1.0f);
    // Each 1.01 s frame is just longer than the step, so there are five advances. They end on
    // frame 1 either by wrapping (1, 2, 3, 0, 1) or by turning back (1, 2, 3, 2, 1).
    for (int i = 0; i < 5; ++i)
        frame(own, &p, 1.01f);
    EXPECT_EQ(p.textureCoordsCurrent, 1);

    PUTextureAnimator* random = PUTextureAnimator::create();
    random->setTextureAnimationType(PUTextureAnimator::TAT_RANDOM);
    random->setTextureCoordsStart(2);
    random->setTextureCoordsEnd(4);
    bool seenEnd = false;
    // Draws a start frame for 100 new particles. Both ends belong to the range, and with three
    // frames to choose from, an even draw would all but certainly hit 4 at least once.
    for (int i = 0; i < 100; ++i) {
        PUParticle3D q;
        random->initParticleForEmission(&q);
        EXPECT_GE(q.textureCoordsCurrent, 2);
        EXPECT_LE(q.textureCoordsCurrent, 4);
        seenEnd = seenEnd || q.textureCoordsCurrent == 4;
    }
    EXPECT_TRUE(seenEnd);
}

TEST_F(PUAffectorTypesTest, GeometryRotatorAboutItsAxisOrTheParticlesAndAlignWithResize)
{
    PUGeometryRotator* rotator = PUGeometryRotator::create();
    rotator->setRotationSpeed(fixedValue(1.0f));
    // The axis has length 2 and must be normalised. Otherwise the quaternion for one radian would
    // not have z = sin(0.5) and w = cos(0.5).
    rotator->setRotationAxis(Vec3(0, 0, 2));
    PUParticle3D p;
    rotator->initParticleForEmission(&p);
    EXPECT_FLOAT_EQ(p.orientation.w, 1.0f); // a set axis leaves the orientation
    frame(rotator, &p, 1.0f);
    EXPECT_NEAR(p.orientation.z, std::sin(0.5f), 1e-5f);
    EXPECT_NEAR(p.orientation.w, std::cos(0.5f), 1e-5f);

    // With no axis set on the rotator, the particle gets one of its own at emission. Its direction
    // is random, so just the unit length is checked.
    PUGeometryRotator* own = PUGeometryRotator::create();
    PUParticle3D q;
    own->initParticleForEmission(&q);
    EXPECT_NEAR(q.rotationAxis.length(), 1.0f, 1e-5f);
    const Quaternion before = q.orientation;
    frame(own, &q, 0.1f);
    EXPECT_NE(q.orientation.w, before.w);
    // A zero axis set by hand now takes the place of the particle's own, and the orientation must
    // stay as it was.
    own->setRotationAxis(Vec3(0, 0, 0));
    const Quaternion kept = q.orientation;
    frame(own, &q, 0.1f);
    EXPECT_FLOAT_EQ(q.orientation.x, kept.x);
    EXPECT_FLOAT_EQ(q.orientation.w, kept.w);

    PUAlignAffector* align = PUAlignAffector::create();
    align->setResize(true);
    PUParticle3D first, second;
    second.position = Vec3(0, 0, -3);
    // Called directly because frame() would mark both particles as the first. The first one has no
    // predecessor and merely serves as the reference for the second.
    align->process(&first, 0.1f, true);
    align->process(&second, 0.1f, false);
    // The particles are 3 apart, which becomes the height. The unit vector from the second to the
    // first, (0,0,1), is stored in the orientation, hence z = 1.
    EXPECT_FLOAT_EQ(second.height, 3.0f);
    EXPECT_FLOAT_EQ(second.orientation.z, 1.0f);
}

// Loads each affector in both spellings and checks source and clone alike. Malformed entries are
// mixed in and must be skipped without losing the good ones.
TEST_F(PUAffectorTypesTest, AppearanceKeywordsAndClones)
{
    for (int spelling = 0; spelling < 2; ++spelling) {
        const bool first = spelling == 0;
        auto word = [&](const char* a, const char* b) { return std::string(first ? a : b) + " "; };
        PUParticleSystem3D* tech = loadTechnique(
            "affector Colour c { " + word("time_colour", "colour_aff_time_colour") + "0 1 0 0\n"
            + word("time_colour", "colour_aff_time_colour") + "1 0 0 1 0.5\n time_colour nan 1 1 1 1\n"
            " time_colour x 1 1 1\n colour_operation multiply }\n"
            "affector Colour bad { colour_operation add }\n"
            "affector Scale s { x_scale 2\n y_scale dyn_random { min 1\n max 2 }\n since_start_system true }\n"
            "affector TextureRotator r { " + word("use_own_rotation", "tex_rot_use_own_rotation") + "true\n"
            + word("rotation_speed", "tex_rot_speed") + "3\n" + word("rotation", "tex_rot_rotation")
            + "dyn_random { min 0\n max 1 } }\n"
            "affector TextureAnimator a { " + word("time_step", "time_step_animation") + "0.5\n"
            + word("start_texture_coords_range", "texture_coords_start") + "65538\n"
            + word("end_texture_coords_range", "texture_coords_end") + "7\n texture_animation_type up_down\n"
            " texture_start_random false }\n"
            "affector GeometryRotator g { " + word("use_own_rotation", "geom_rot_use_own_rotation") + "true\n"
            + word("rotation_axis", "geom_rot_axis") + "1 0 0\n" + word("rotation_speed", "geom_rot_rotation_speed")
            + "dyn_random { min 1\n max 2 } }\n"
            "affector Align al { " + word("resize", "align_aff_resize") + "true }\n");
        ASSERT_NE(tech, nullptr);
        for (PUParticleSystem3D* system : {tech, tech->clone()}) {
            auto* c = dynamic_cast<PUColorAffector*>(system->getAffector("c"));
            ASSERT_NE(c, nullptr);
            // Four time_colour lines are given, but the one with time nan and the one with a word
            // as its time are dropped.
            ASSERT_EQ(c->getTimeAndColor().size(), 2u);
            EXPECT_FLOAT_EQ(c->getTimeAndColor().at(0.0f).w, 0.0f); // four values: alpha 0
            EXPECT_FLOAT_EQ(c->getTimeAndColor().at(1.0f).w, 0.5f);
            EXPECT_EQ(c->getColorOperation(), PUColorAffector::CAO_MULTIPLY);
            auto* bad = dynamic_cast<PUColorAffector*>(system->getAffector("bad"));
            ASSERT_NE(bad, nullptr);
            // "add" is not a known operation, so the default remains.
            EXPECT_EQ(bad->getColorOperation(), PUColorAffector::CAO_SET);
            auto* s = dynamic_cast<PUScaleAffector*>(system->getAffector("s"));
            ASSERT_NE(s, nullptr);
            EXPECT_FLOAT_EQ(s->getDynScaleX()->getValue(), 2.0f);
            EXPECT_EQ(s->getDynScaleY()->getType(), PUDynamicAttributeType::Random);
            EXPECT_TRUE(s->isSinceStartSystem());
            auto* r = dynamic_cast<PUTextureRotator*>(system->getAffector("r"));
            ASSERT_NE(r, nullptr);
            EXPECT_TRUE(r->isUseOwnRotationSpeed());
            EXPECT_FLOAT_EQ(r->getRotationSpeed()->getValue(), 3.0f);
            EXPECT_EQ(r->getRotation()->getType(), PUDynamicAttributeType::Random);
            auto* a = dynamic_cast<PUTextureAnimator*>(system->getAffector("a"));
            ASSERT_NE(a, nullptr);
            EXPECT_FLOAT_EQ(a->getAnimationTimeStep(), 0.5f);
            // 65538 is 65536 + 2, so 2 is left in 16 bits.
            EXPECT_EQ(a->getTextureCoordsStart(), 2); // kept to 16 bits
            EXPECT_EQ(a->getTextureCoordsEnd(), 7);
            EXPECT_EQ(a->getTextureAnimationType(), PUTextureAnimator::TAT_UP_DOWN);
            EXPECT_FALSE(a->isStartRandom());
            auto* g = dynamic_cast<PUGeometryRotator*>(system->getAffector("g"));
            ASSERT_NE(g, nullptr);
            EXPECT_TRUE(g->isUseOwnRotationSpeed());
            EXPECT_TRUE(g->isRotationAxisSet());
            expectNearVec(g->getRotationAxis(), Vec3(1, 0, 0));
            EXPECT_EQ(g->getRotationSpeed()->getType(), PUDynamicAttributeType::Random);
            auto* al = dynamic_cast<PUAlignAffector*>(system->getAffector("al"));
            ASSERT_NE(al, nullptr);
            EXPECT_TRUE(al->isResize());
        }
        auto* s0 = dynamic_cast<PUScaleAffector*>(tech->getAffector("s"));
        auto* s1 = dynamic_cast<PUScaleAffector*>(tech->clone()->getAffector("s"));
        ASSERT_TRUE(s0 && s1);
        // The clone needs a random attribute of its own. If the two scales shared one object,
        // changing or freeing it through one would affect the other.
        EXPECT_NE(s0->getDynScaleY(), s1->getDynScaleY());
    }
}

// Wander and follow

TEST_F(PUAffectorTypesTest, RandomiserActsPerTimeStepOnlyWithLiveParticles)
{
    PURandomiser* lone = PURandomiser::create(); // no system: never acts after its first frame
    lone->setMaxDeviationX(1.0f);
    PUParticle3D p;
    frame(lone, &p, 1.0f);
    // Cleared because the frame before may have changed it, as the first frame acts without regard
    // to a system.
    p.direction = Vec3(0, 0, 0);
    frame(lone, &p, 1.0f);
    expectNearVec(p.direction, Vec3(0, 0, 0));

    // A rate of 100 a second makes sure that the short update further down emits something.
    PUParticleSystem3D* tech = technique(nullptr, 100.0f);
    PURandomiser* randomiser = PURandomiser::create();
    tech->addAffector(randomiser);
    randomiser->setMaxDeviationY(1.0f);
    randomiser->setTimeStep(0.5f);
    // Closes the first frame, so that the check below meets the rule about live particles and not
    // the exception for the first frame.
    randomiser->postUpdateAffector(0.0f);
    frame(randomiser, &p, 0.3f); // an empty system never acts
    expectNearVec(p.direction, Vec3(0, 0, 0));
    tech->startParticleSystem();
    tech->forceUpdate(0.1f);
    ASSERT_GT(tech->getAliveParticleCount(), 0);
    int acted = 0;
    // Ten frames of 0.2 s against a step of 0.5 s: acting on every third frame gives 3 hits, and
    // carrying the remainder over gives 4. The bounds from 3 to 5 also allow for time gathered
    // before the loop.
    for (int i = 0; i < 10; ++i) {
        const Vec3 before = p.direction;
        frame(randomiser, &p, 0.2f);
        acted += p.direction != before ? 1 : 0;
    }
    EXPECT_GE(acted, 3);
    EXPECT_LE(acted, 5);
    // With random direction off, the position is changed instead of the direction. A frozen
    // particle must be exempt from that.
    randomiser->setRandomDirection(false);
    randomiser->setTimeStep(0.0f);
    PUParticle3D frozen;
    frozen.frozen = true;
    frame(randomiser, &frozen, 0.2f);
    expectNearVec(frozen.position, Vec3(0, 0, 0));
}

TEST_F(PUAffectorTypesTest, FollowerPullsToTheMinimumAndFlockSteersToTheLastMean)
{
    PUParticleFollower* follower = PUParticleFollower::create();
    // The default minimum distance is 10. A particle 15 away from the one before it is pulled to
    // just inside that, 9.999, while one at 5 is close enough and stays.
    for (float distance : {15.0f, 5.0f}) {
        PUParticle3D lead, next;
        next.position = Vec3(distance, 0, 0);
        // The lead is passed as the first particle of the frame, so it is not pulled itself and
        // becomes the reference for the next call.
        follower->process(&lead, 0.1f, true);
        follower->process(&next, 0.1f, false);
        EXPECT_NEAR(next.position.x, distance > 10.0f ? 9.999f : distance, 1e-3f) << distance;
    }

    PUFlockCenteringAffector* flock = PUFlockCenteringAffector::create();
    flock->setLocalPosition(Vec3(0, 4, 0));
    PUParticle3D a, b;
    a.position = Vec3(2, 0, 0);
    b.position = Vec3(-2, 2, 0);
    flock->preUpdateAffector(1.0f);
    flock->process(&a, 1.0f, true); // towards the derived position
    // There is no mean yet in the first frame, so the affector's own position is the target:
    // (0,4,0) - (2,0,0) = (-2,4,0).
    expectNearVec(a.direction, Vec3(-2, 4, 0));
    flock->process(&b, 1.0f, false);
    // Starting the next frame turns the gathered positions into their mean, ((2,0,0) + (-2,2,0)) /
    // 2 = (0,1,0). A particle thus steers by the frame before, and the order within a frame does
    // not matter.
    flock->preUpdateAffector(1.0f);
    PUParticle3D c;
    flock->process(&c, 1.0f, true); // towards (0, 1, 0), last frame's mean
    expectNearVec(c.direction, Vec3(0, 1, 0));
}

TEST_F(PUAffectorTypesTest, LineDriftsTowardsItsTargetsAndPathFollowerSpansALife)
{
    PUParticleSystem3D* tech = technique(nullptr, 100.0f);
    // The line affector is tested with live particles in its system, so the technique is started
    // and updated before any line is added.
    tech->startParticleSystem();
    tech->forceUpdate(0.1f);
    ASSERT_GT(tech->getAliveParticleCount(), 0);
    // Both steps are shorter than the frame time of 0.15 s, so the time step does not hold the
    // line back in either pass.
    for (float step : {0.1f, 0.0f}) {
        for (float drift : {0.0f, 1.0f}) {
            PULineAffector* line = PULineAffector::create();
            tech->addAffector(line);
            line->setEnd(Vec3(0, 1, 0));
            line->setDrift(drift);
            line->setTimeStep(step);
            int moved = 0;
            for (int frameIndex = 0; frameIndex < 20; ++frameIndex) {
                line->preUpdateAffector(0.15f);
                // A new lead at the origin in each frame keeps movement from an earlier frame out
                // of the result.
                PUParticle3D lead;
                line->process(&lead, 0.15f, true);
                PUParticle3D p;
                p.position = Vec3(5, 5, 5);
                line->process(&p, 0.15f, false);
                line->postUpdateAffector(0.15f);
                // An untouched position means that the line did not act on this particle in this
                // frame.
                if (p.position == Vec3(5, 5, 5))
                    continue;
                ++moved;
                // The line runs from the origin along y, so a deviation square to it lies in the
                // plane y = 0. Its length is limited to 1 by the default deviation.
                EXPECT_FLOAT_EQ(p.position.y, 0.0f); // across the line through the origin
                EXPECT_LE(p.position.length(), 1.0001f);
            }
            // A drift of 0 must leave the particle alone in all 20 frames, while a drift of 1 has
            // to move it repeatedly.
            if (drift == 0.0f)
                EXPECT_EQ(moved, 0);
            else
                EXPECT_GT(moved, 3);
            // Removes the line just added, which is the last one in the list, so that the next
            // combination starts with the technique as before.
            tech->removeAffector(static_cast<int>(tech->getAffectorCount()) - 1);
        }
    }

    PUPathFollower* path = PUPathFollower::create();
    path->addPoint(Vec3(0, 0, 0));
    path->addPoint(Vec3(0, 10, 0));
    PUParticle3D p;
    // The path is spread over the whole life: ten frames of 0.1 s cover one second and so the full
    // 10 units.
    p.totalTimeToLive = 1.0f;
    p.timeToLive = 1.0f;
    for (int i = 0; i < 10; ++i) {
        frame(path, &p, 0.1f);
        // The particle ages after its frame, as no system is there to do it. Without this it would
        // stay at the start of the path.
        p.timeToLive -= 0.1f;
    }
    EXPECT_NEAR(p.position.y, 10.0f, 1e-3f);
    PUParticle3D lifeless;
    // A total life of 0 gives no fraction of the path, so the particle must stay where it is and
    // not move to a NaN position.
    lifeless.totalTimeToLive = 0.0f;
    frame(path, &lifeless, 0.1f);
    expectNearVec(lifeless.position, Vec3(0, 0, 0));
}

TEST_F(PUAffectorTypesTest, WanderKeywordsAndClones)
{
    for (int spelling = 0; spelling < 2; ++spelling) {
        const bool first = spelling == 0;
        auto word = [&](const char* a, const char* b) { return std::string(first ? a : b) + " "; };
        PUParticleSystem3D* tech = loadTechnique(
            "affector Randomiser r { " + word("max_deviation_x", "rand_aff_max_deviation_x") + "1\n"
            + word("max_deviation_y", "rand_aff_max_deviation_y") + "2\n"
            + word("max_deviation_z", "rand_aff_max_deviation_z") + "3\n" + word("time_step", "rand_aff_time_step")
            + "0.5\n" + word("use_direction", "rand_aff_direction") + "false }\n"
            "affector ParticleFollower f { " + word("min_distance", "follower_min_distance") + "2\n"
            + word("max_distance", "follower_max_distance") + "8 }\n"
            "affector Line l { " + word("max_deviation", "line_aff_max_deviation") + "3\n"
            + word("time_step", "line_aff_time_step") + "0.25\n" + word("end", "line_aff_end") + "0 0 4\n"
            + word("drift", "line_aff_drift") + "0.5 }\n"
            "affector PathFollower pf { path_follower_point 0 0 0\n path_follower_point 1 2 3 }\n"
            "affector FlockCentering fc { }\n"
            "affector VelocityMatching v { " + word("radius", "velocity_matching_radius") + "6 }\n");
        ASSERT_NE(tech, nullptr);
        for (PUParticleSystem3D* system : {tech, tech->clone()}) {
            auto* r = dynamic_cast<PURandomiser*>(system->getAffector("r"));
            ASSERT_NE(r, nullptr);
            EXPECT_FLOAT_EQ(r->getMaxDeviationX(), 1.0f);
            EXPECT_FLOAT_EQ(r->getMaxDeviationY(), 2.0f);
            EXPECT_FLOAT_EQ(r->getMaxDeviationZ(), 3.0f);
            EXPECT_FLOAT_EQ(r->getTimeStep(), 0.5f);
            EXPECT_FALSE(r->isRandomDirection());
            auto* f = dynamic_cast<PUParticleFollower*>(system->getAffector("f"));
            ASSERT_NE(f, nullptr);
            EXPECT_FLOAT_EQ(f->getMinDistance(), 2.0f);
            EXPECT_FLOAT_EQ(f->getMaxDistance(), 8.0f);
            // This affector is written with an empty block, so the test asks merely that it is
            // created and survives cloning.
            EXPECT_NE(system->getAffector("fc"), nullptr);
            auto* l = dynamic_cast<PULineAffector*>(system->getAffector("l"));
            ASSERT_NE(l, nullptr);
            EXPECT_FLOAT_EQ(l->getMaxDeviation(), 3.0f);
            EXPECT_FLOAT_EQ(l->getTimeStep(), 0.25f);
            expectNearVec(l->getEnd(), Vec3(0, 0, 4));
            EXPECT_FLOAT_EQ(l->getDrift(), 0.5f);
            auto* pf = dynamic_cast<PUPathFollower*>(system->getAffector("pf"));
            ASSERT_NE(pf, nullptr);
            // Each path_follower_point line adds a point, in script order, so the second one is
            // found at index 1.
            ASSERT_EQ(pf->getNumPoints(), 2);
            expectNearVec(pf->getPoint(1), Vec3(1, 2, 3));
            auto* v = dynamic_cast<PUVelocityMatchingAffector*>(system->getAffector("v"));
            ASSERT_NE(v, nullptr);
            EXPECT_FLOAT_EQ(v->getRadius(), 6.0f);
        }
    }
}

// Translators

TEST_F(PUAffectorTypesTest, FactoryRowsAndDummyTranslators)
{
    PUAffectorFactory* factory = PUAffectorFactory::Instance();
    for (const char* word :
         {"Align", "BoxCollider", "CollisionAvoidance", "Colour", "FlockCentering", "ForceField", "GeometryRotator",
          "Gravity", "InterParticleCollider", "Jet", "Line", "LinearForce", "ParticleFollower", "PathFollower",
          "PlaneCollider", "Randomiser", "Scale", "ScaleVelocity", "SineForce", "SphereCollider", "TextureAnimator",
          "TextureRotator", "VelocityMatching", "Vortex"}) {
        PUAffector* a = factory->createAffector(word);
        ASSERT_NE(a, nullptr) << word;
        // The factory must hand out a new object on each call. A shared one would carry settings
        // from one script block into another.
        EXPECT_NE(a, factory->createAffector(word));
        EXPECT_NE(factory->getTranslator(word), nullptr) << word;
    }
    for (const char* word : {"Dummy01", "Dummy02"}) {
        // The dummy words create nothing but still have a translator, so a script that uses them
        // can be read without gaining an affector.
        EXPECT_EQ(factory->createAffector(word), nullptr);
        EXPECT_NE(factory->getTranslator(word), nullptr);
    }
    EXPECT_EQ(factory->createAffector("gravity"), nullptr);
}

TEST_F(PUAffectorTypesTest, KeywordsInBothSpellingsRejectedWordsAndDynamicChildren)
{
    for (int spelling = 0; spelling < 2; ++spelling) {
        const bool first = spelling == 0;
        auto word = [&](const char* a, const char* b) { return std::string(first ? a : b) + " "; };
        PUParticleSystem3D* tech = loadTechnique(
            "affector LinearForce lf { " + word("force_vector", "force_aff_vector") + "1 2 3\n"
            + word("force_application", "force_aff_application") + "average }\n"
            "affector LinearForce bad { force_application sideways }\n"
            "affector SineForce sf { " + word("min_frequency", "sinef_aff_frequency_min") + "2\n"
            + word("max_frequency", "sinef_aff_frequency_max") + "5\n force_vector 0 1 0 }\n"
            "affector Gravity g { gravity 3 }\n"
            "affector Jet j { " + word("acceleration", "jet_aff_accel") + "4 }\n"
            "affector Vortex v { " + word("rotation_axis", "vortex_aff_vector") + "0 0 1\n"
            + word("rotation_speed", "vortex_aff_speed") + "dyn_random { min 1\n max 2 } }\n"
            "affector ScaleVelocity sv { velocity_scale 7\n since_start_system true\n stop_at_flip true }\n"
            "affector Dummy01 none { force_vector 1 1 1 }\n");
        ASSERT_NE(tech, nullptr);
        // Eight blocks are written, but the Dummy01 block adds no affector, which leaves seven.
        EXPECT_EQ(tech->getAffectorCount(), 7);
        auto* lf = dynamic_cast<PULinearForceAffector*>(tech->getAffector("lf"));
        ASSERT_NE(lf, nullptr);
        expectNearVec(lf->getForceVector(), Vec3(1, 2, 3));
        EXPECT_EQ(lf->getForceApplication(), PUBaseForceAffector::FA_AVERAGE);
        auto* bad = dynamic_cast<PULinearForceAffector*>(tech->getAffector("bad"));
        ASSERT_NE(bad, nullptr);
        // The unknown word "sideways" is rejected, so the default, adding, stays in force.
        EXPECT_EQ(bad->getForceApplication(), PUBaseForceAffector::FA_ADD);
        auto* sf = dynamic_cast<PUSineForceAffector*>(tech->getAffector("sf"));
        ASSERT_NE(sf, nullptr);
        EXPECT_FLOAT_EQ(sf->getFrequencyMin(), 2.0f);
        EXPECT_FLOAT_EQ(sf->getFrequencyMax(), 5.0f);
        expectNearVec(sf->getForceVector(), Vec3(0, 1, 0));
        auto* g = dynamic_cast<PUGravityAffector*>(tech->getAffector("g"));
        ASSERT_NE(g, nullptr);
        EXPECT_FLOAT_EQ(g->getGravity(), 3.0f);
        auto* j = dynamic_cast<PUJetAffector*>(tech->getAffector("j"));
        ASSERT_NE(j, nullptr);
        EXPECT_FLOAT_EQ(j->getDynAcceleration()->getValue(), 4.0f);
        auto* v = dynamic_cast<PUVortexAffector*>(tech->getAffector("v"));
        ASSERT_NE(v, nullptr);
        expectNearVec(v->getRotationVector(), Vec3(0, 0, 1));
        // A nested dyn_random block in place of a number gives a random attribute instead of a
        // fixed one.
        EXPECT_EQ(v->getRotationSpeed()->getType(), PUDynamicAttributeType::Random);
        auto* sv = dynamic_cast<PUScaleVelocityAffector*>(tech->getAffector("sv"));
        ASSERT_NE(sv, nullptr);
        EXPECT_FLOAT_EQ(sv->getDynScaleVelocity()->getValue(), 7.0f);
        EXPECT_TRUE(sv->isSinceStartSystem());
        EXPECT_TRUE(sv->isStopAtFlip());
    }
}

// Clones the affectors that hold forces and speeds, and checks both the copied values and that
// attribute objects are not shared.
TEST_F(PUAffectorTypesTest, ACloneKeepsSettingsWithItsOwnAttributes)
{
    PUParticleSystem3D* tech = loadTechnique(
        "affector SineForce sf { min_frequency 2\n max_frequency 5\n force_vector 0 1 0\n"
        " force_application average }\n"
        "affector Gravity g { gravity 3\n mass_affector 2 }\n"
        "affector Jet j { acceleration dyn_random { min 1\n max 2 } }\n"
        "affector Vortex v { rotation_axis 0 0 1\n rotation_speed 6 }\n"
        "affector ScaleVelocity sv { velocity_scale 7\n stop_at_flip true }\n");
    ASSERT_NE(tech, nullptr);
    PUParticleSystem3D* copy = tech->clone();
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->getAffectorCount(), 5);
    auto* sf = dynamic_cast<PUSineForceAffector*>(copy->getAffector("sf"));
    ASSERT_NE(sf, nullptr);
    EXPECT_FLOAT_EQ(sf->getFrequencyMin(), 2.0f);
    EXPECT_FLOAT_EQ(sf->getFrequencyMax(), 5.0f);
    // The script gives no current frequency. The copy stands at its maximum of 5, in line with
    // what setting the maximum does.
    EXPECT_FLOAT_EQ(sf->getFrequency(), 5.0f);
    expectNearVec(sf->getForceVector(), Vec3(0, 1, 0));
    EXPECT_EQ(sf->getForceApplication(), PUBaseForceAffector::FA_AVERAGE);
    auto* g = dynamic_cast<PUGravityAffector*>(copy->getAffector("g"));
    ASSERT_NE(g, nullptr);
    EXPECT_FLOAT_EQ(g->getGravity(), 3.0f);
    auto* j = dynamic_cast<PUJetAffector*>(copy->getAffector("j"));
    auto* j0 = dynamic_cast<PUJetAffector*>(tech->getAffector("j"));
    ASSERT_TRUE(j && j0);
    // The copy has a different attribute object of the same random type, so replacing or freeing
    // one does not touch the other.
    EXPECT_NE(j->getDynAcceleration(), j0->getDynAcceleration());
    EXPECT_EQ(j->getDynAcceleration()->getType(), PUDynamicAttributeType::Random);
    auto* v = dynamic_cast<PUVortexAffector*>(copy->getAffector("v"));
    ASSERT_NE(v, nullptr);
    expectNearVec(v->getRotationVector(), Vec3(0, 0, 1));
    EXPECT_FLOAT_EQ(v->getRotationSpeed()->getValue(), 6.0f);
    auto* sv = dynamic_cast<PUScaleVelocityAffector*>(copy->getAffector("sv"));
    auto* sv0 = dynamic_cast<PUScaleVelocityAffector*>(tech->getAffector("sv"));
    ASSERT_TRUE(sv && sv0);
    // The same holds for a fixed attribute: separate objects, equal value.
    EXPECT_NE(sv->getDynScaleVelocity(), sv0->getDynScaleVelocity());
    EXPECT_FLOAT_EQ(sv->getDynScaleVelocity()->getValue(), 7.0f);
    EXPECT_TRUE(sv->isStopAtFlip());
}

} // namespace
} // namespace veved2d
