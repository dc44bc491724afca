/*
 * Checks the particle record, emitters, affectors and factory tables one at a time, mostly by
 * setting inputs directly and calling a single step rather than running a whole system. Emitters
 * and affectors are made through test subclasses, and a particle system is created just where
 * defaults, a transform or a back pointer to it matter. Expected values are worked out by hand or
 * taken from the node's own transform. Where state carries over between calls, as in emission
 * counting, the order of the calls is part of what is tested.
 */
#include "engine/base/math/Mat4.h"
#include "engine/scene3d/particles/Particle3DTestSupport.h"
#include "engine/scene3d/particles/system/PUAffectorFactory.h"
#include "engine/scene3d/particles/system/PUEmitterFactory.h"
#include "engine/scene3d/particles/system/PUObserverFactory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <set>
#include <vector>

namespace veved2d {
namespace {

using particle3d_test::TestAffector;
using particle3d_test::TestEmitter;

class PUComponentsTest : public particle3d_test::Particle3DTest {};

// Counts its calls through a pointer to the caller's integer, so that integer must still exist
// whenever a particle carrying this behaviour is initialised.
class CountingBehaviour : public PUBehaviour {
public:
    explicit CountingBehaviour(int* emissions) : _emissions(emissions) {}
    void initParticleForEmission(PUParticle3D* /*particle*/) override { ++*_emissions; }

private:
    int* _emissions;
};

// Returns a new attribute that callers hand straight to a setter, keeping no pointer and releasing
// nothing themselves.
PUDynamicAttributeFixed* fixed(float value)
{
    auto* attribute = new PUDynamicAttributeFixed();
    attribute->setValue(value);
    return attribute;
}

float angleBetween(const Vec3& a, const Vec3& b)
{
    // Rounding can push the quotient just past 1, where acos would return NaN, hence the clamp. A
    // zero vector gives 0/0, which this argument order turns into 1 and so an angle of 0; pass
    // nonzero vectors for a meaningful result.
    return std::acos(std::max(-1.0f, std::min(1.0f, a.dot(b) / (a.length() * b.length()))));
}

TEST_F(PUComponentsTest, RecordDimensionsVelocityAndEmissionFlags)
{
    PUParticle3D particle;
    // Zero dimensions are expected to become 1, not stay flat. The radius is half the largest
    // side, here 5 / 2 = 2.5.
    particle.setOwnDimensions(0.0f, 5.0f, 0.0f);
    EXPECT_TRUE(particle.ownDimensions);
    EXPECT_EQ(particle.width, 1.0f);
    EXPECT_EQ(particle.height, 5.0f);
    EXPECT_EQ(particle.depth, 1.0f);
    EXPECT_FLOAT_EQ(particle.radius, 2.5f);

    // The current direction length is taken relative to the stored one: 20 * 20 / 20 = 20. With a
    // stored length of zero the division has to be skipped, which leaves 20 * 20 = 400.
    particle.direction = Vec3(0.0f, 20.0f, 0.0f);
    particle.initialVelocity = 20.0f;
    particle.initialScaledDirectionLength = 20.0f;
    EXPECT_FLOAT_EQ(particle.calculateVelocity(), 20.0f);
    particle.initialScaledDirectionLength = 0.0f;
    EXPECT_FLOAT_EQ(particle.calculateVelocity(), 400.0f);

    int emissions = 0;
    auto* behaviour = new CountingBehaviour(&emissions);
    particle.behaviours.pushBack(behaviour);
    // The particle's list holds its own reference, so the one from new can be dropped here and the
    // behaviour still gets called below.
    behaviour->release();
    // Every field is first given a stale value, as on a reused particle. The flags must be
    // replaced, not added to: 0xFF has to come out as exactly 2.
    particle.eventFlags = 0xFF;
    particle.frozen = true;
    particle.timeFraction = 0.5f;
    particle.initForEmission();
    EXPECT_EQ(particle.eventFlags, 2u);
    EXPECT_FALSE(particle.frozen);
    EXPECT_EQ(particle.timeFraction, 0.0f);
    EXPECT_EQ(emissions, 1);
}

TEST_F(PUComponentsTest, RecordTimeFraction)
{
    struct Case {
        float total, remaining, fraction;
    };
    // The fraction is (total - remaining) / total, so 4 and 1 give 0.75. A total of zero or less
    // counts as fully elapsed and avoids the division. The 0.1 passed to process() must not
    // shorten the remaining time, or the first case would give 0.025 instead of 0.
    for (const Case& c : {Case{4, 4, 0}, Case{4, 1, 0.75f}, Case{4, 0, 1}, Case{0, 0, 1}, Case{-1, 2, 1}}) {
        PUParticle3D particle;
        particle.totalTimeToLive = c.total;
        particle.timeToLive = c.remaining;
        particle.process(0.1f);
        EXPECT_FLOAT_EQ(particle.timeFraction, c.fraction) << c.total << " " << c.remaining;
    }
}

TEST_F(PUComponentsTest, EmissionCounts)
{
    using Setup = std::function<void(TestEmitter*)>;
    // Each delta is one call on the same emitter, and counts holds the expected result of that
    // call, so both lists need the same length.
    struct Case {
        const char* name;
        Setup setup;
        std::vector<float> deltas;
        std::vector<unsigned> counts;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Fractions carry over between frames: at rate 10, 16 ms adds 0.16, so six frames reach 0.96
    // and the seventh, at 1.12, yields the first particle. A forced emitter ignores the delta and
    // gives its full 25 once, then nothing. Huge rates stop at 65535, while a negative, NaN or
    // missing rate gives 0.
    const Case cases[] = {
        {"rate 10 over 16 ms", [](TestEmitter* e) { e->setRate(10); }, std::vector<float>(7, 0.016f),
         {0, 0, 0, 0, 0, 0, 1}},
        {"forced", [](TestEmitter* e) { e->setRate(25), e->setForceEmission(true); }, {0.1f, 0.1f, 0.1f},
         {25, 0, 0}},
        {"duration 2, repeat delay 1",
         [](TestEmitter* e) {
             // At 0.5 s a frame, four frames of 5 particles fill the duration of 2 s, two empty
             // frames fill the delay of 1 s, and then the cycle starts again.
             e->setRate(10);
             e->setDynDuration(fixed(2));
             e->setDynRepeatDelay(fixed(1));
         },
         std::vector<float>(12, 0.5f), {5, 5, 5, 5, 0, 0, 5, 5, 5, 5, 0, 0}},
        {"duration 0 stops after the first frame", [](TestEmitter* e) { e->setRate(10), e->setDynDuration(fixed(0)); },
         {1, 1}, {10, 0}},
        {"above 16 bits", [](TestEmitter* e) { e->setRate(1e9f); }, {1, 1}, {65535, 65535}},
        {"forced above 16 bits", [](TestEmitter* e) { e->setRate(1e9f), e->setForceEmission(true); }, {1}, {65535}},
        {"negative", [](TestEmitter* e) { e->setRate(-5); }, {1, 1}, {0, 0}},
        {"not a number", [nan](TestEmitter* e) { e->setRate(nan); }, {1}, {0}},
        {"none", [](TestEmitter* e) { e->setDynEmissionRate(nullptr); }, {1}, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new emitter for each case keeps carried fractions, elapsed time and the spent force of
        // one case out of the next.
        TestEmitter* emitter = TestEmitter::create();
        c.setup(emitter);
        emitter->notifyStart();
        std::vector<unsigned> counts;
        for (float delta : c.deltas)
            counts.push_back(emitter->calculateRequestedParticles(delta));
        EXPECT_EQ(counts, c.counts);
    }

    // A start lets a forced emitter force again.
    TestEmitter* forced = TestEmitter::create();
    forced->setRate(25);
    forced->setForceEmission(true);
    // This call uses up the forced emission, so its result is not needed; the next one must give 0
    // until the emitter is started again.
    forced->calculateRequestedParticles(0.1f);
    EXPECT_EQ(forced->calculateRequestedParticles(0.1f), 0);
    forced->notifyStart();
    EXPECT_EQ(forced->calculateRequestedParticles(0.1f), 25);
}

TEST_F(PUComponentsTest, EmitterDimensionRules)
{
    PUParticleSystem3D* system = PUParticleSystem3D::create();
    system->setDefaultWidth(20);
    system->setDefaultHeight(30);
    system->setDefaultDepth(40);
    struct Case {
        const char* name;
        std::function<void(TestEmitter*)> setup;
        float w, h, d;
        bool own;
    };
    // The rescale by (2, 1, 1) doubles widths alone: 5 becomes 10, the default 20 becomes 40, and
    // 3 becomes 6. Once an emitter sets one dimension, the unset ones come out as 1 and not as the
    // system's 30 and 40. Plain system defaults do not mark the particle as having its own
    // dimensions.
    const Case cases[] = {
        {"all dimensions", [](TestEmitter* e) { e->setDynParticleAllDimensions(fixed(5)); }, 10, 5, 5, true},
        {"system defaults", [](TestEmitter*) {}, 40, 30, 40, false},
        {"width only", [](TestEmitter* e) { e->setDynParticleWidth(fixed(3)); }, 6, 1, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestEmitter* emitter = TestEmitter::create();
        system->addEmitter(emitter);
        // The scale is given before the attributes are set, so it has to apply to dimensions that
        // arrive later.
        emitter->notifyRescaled(Vec3(2, 1, 1));
        c.setup(emitter);
        PUParticle3D particle;
        emitter->initParticleDimensions(&particle);
        EXPECT_EQ(particle.width, c.w);
        EXPECT_EQ(particle.height, c.h);
        EXPECT_EQ(particle.depth, c.d);
        EXPECT_EQ(particle.ownDimensions, c.own);
        EXPECT_FLOAT_EQ(particle.radius, 0.5f * std::max(c.w, std::max(c.h, c.d)));
    }
    // Nothing clears the flag: the system's defaults keep it.
    TestEmitter* plain = TestEmitter::create();
    // This emitter is never rescaled, so the default width arrives as 20 and not 40.
    system->addEmitter(plain);
    PUParticle3D reused;
    reused.setOwnDimensions(2, 2, 2);
    plain->initParticleDimensions(&reused);
    EXPECT_EQ(reused.width, 20.0f);
    EXPECT_TRUE(reused.ownDimensions);
    system->removeAllEmitter();
}

TEST_F(PUComponentsTest, EmitterTextureCoordinatesAndAngles)
{
    TestEmitter* emitter = TestEmitter::create();
    emitter->setParticleTextureCoordsRangeStart(2);
    emitter->setParticleTextureCoordsRangeEnd(4);
    // Both ends of the range are included. With 200 draws over three values, missing one by chance
    // is practically impossible.
    std::set<unsigned> seen;
    PUParticle3D particle;
    for (int i = 0; i < 200; ++i) {
        emitter->initParticleTextureCoords(&particle);
        seen.insert(particle.textureCoordsCurrent);
    }
    EXPECT_EQ(seen, (std::set<unsigned>{2, 3, 4}));

    // No angle has been set yet, so the direction is just normalised, from length 3 to 1, with no
    // deviation.
    emitter->setParticleDirection(Vec3(0, 0, 3));
    emitter->initParticleDirection(&particle);
    EXPECT_EQ(particle.direction, Vec3(0, 0, 1));
    EXPECT_EQ(particle.initialDirection, Vec3(0, 0, 1));

    // A drawn angle is used as it comes; a fixed one spreads over the cone.
    auto* exact = new PUDynamicAttributeRandom();
    // Equal bounds make the draw predictable while the attribute keeps its random type, which is
    // what selects the exact use of the angle. The 30 is in degrees, 0.5235988 in radians.
    exact->setMinMax(30, 30);
    emitter->setDynAngle(exact);
    for (int i = 0; i < 20; ++i) {
        emitter->initParticleDirection(&particle);
        EXPECT_NEAR(angleBetween(particle.direction, Vec3(0, 0, 1)), 0.5235988f, 1e-4f);
        EXPECT_NEAR(particle.initialDirectionLength, 1.0f, 1e-5f);
    }
    emitter->setDynAngle(fixed(30));
    // Collecting whole degrees shows the spread: a fixed angle used exactly would put every sample
    // at about 30 and leave only one or two entries, while more than five are required.
    std::set<int> degrees;
    for (int i = 0; i < 50; ++i) {
        emitter->initParticleDirection(&particle);
        const float angle = angleBetween(particle.direction, Vec3(0, 0, 1));
        EXPECT_LE(angle, 0.5236f);
        degrees.insert(static_cast<int>(angle * 57.29578f));
    }
    EXPECT_GT(degrees.size(), 5u);
}

TEST_F(PUComponentsTest, PerpendicularVectors)
{
    // Both results match a cross product with the X axis, except that an input along X, where that
    // product would be zero, is crossed with Y instead.
    EXPECT_EQ(PUEmitter::perpendicularVector(Vec3(1, 0, 0)), Vec3(0, 0, 1));
    EXPECT_EQ(PUEmitter::perpendicularVector(Vec3(0, 1, 0)), Vec3(0, 0, -1));
    TestEmitter* emitter = TestEmitter::create();
    emitter->setParticleDirection(Vec3(5, 0, 0));
    // The direction has length 5, yet the up vector must come out with unit length.
    EXPECT_EQ(emitter->getUpVector(), Vec3(0, 0, 1));
    // A zero up vector is built from the direction.
    const Vec3 turned = PUEmitter::randomDeviant(Vec3(0, 1, 0), 0.5f, Vec3());
    // The deviation angle is in radians here, unlike the emitter's angle attribute, which takes
    // degrees.
    EXPECT_NEAR(angleBetween(turned, Vec3(0, 1, 0)), 0.5f, 1e-4f);
}

TEST_F(PUComponentsTest, EmitterCopiesHoldTheirOwnAttributes)
{
    TestEmitter* source = TestEmitter::create();
    // The test holds its own reference so that it decides when the source goes, independently of
    // the pool.
    source->retain();
    source->setName("src");
    source->setRate(40);
    source->setDynDuration(fixed(3));
    source->setDynParticleWidth(fixed(7));
    source->setParticleColorRangeStart(Vec4(0, 0, 0, 0));
    source->setEmitsName("other");
    source->setEmitsType(PUParticleType::Emitter);
    source->setForceEmission(true);
    auto* copy = static_cast<TestEmitter*>(source->clone());
    EXPECT_EQ(copy->getName(), "src");
    EXPECT_EQ(copy->getEmitsName(), "other");
    EXPECT_EQ(copy->getEmitsType(), PUParticleType::Emitter);
    EXPECT_TRUE(copy->isForceEmission());
    // Different pointers show that the attributes were cloned and not shared.
    EXPECT_NE(copy->getDynEmissionRate(), source->getDynEmissionRate());
    EXPECT_NE(copy->getDynDuration(), source->getDynDuration());
    EXPECT_NE(copy->getDynParticleWidth(), source->getDynParticleWidth());
    EXPECT_EQ(copy->getParticleColorRangeStart(), Vec4(0, 0, 0, 0));
    // Without this reference, clearing the pool below could destroy the copy before its values are
    // read.
    copy->retain();
    // Changing the source and then letting it go tests both ways of sharing: a shared rate would
    // now read 1 instead of 40, or be gone altogether.
    source->setRate(1);
    source->release();
    pool.clear();
    EXPECT_EQ(copy->getDynEmissionRate()->getValue(0), 40.0f);
    EXPECT_EQ(copy->getDynDuration()->getValue(0), 3.0f);
    copy->release();
}

TEST_F(PUComponentsTest, AffectorExclusionAndFirstParticle)
{
    TestEmitter* e1 = TestEmitter::create(nullptr, "e1");
    TestEmitter* e2 = TestEmitter::create(nullptr, "e2");
    TestEmitter* unnamed = TestEmitter::create(nullptr, "");
    TestAffector* affector = TestAffector::create();
    // Adding a name twice must store it once, so that the single removal further down is enough to
    // lift the exclusion.
    affector->addEmitterToExclude("e1");
    affector->addEmitterToExclude("e1");
    EXPECT_EQ(affector->getEmittersToExclude().size(), 1u);

    PUParticle3D p1, p2, p3, p4;
    p1.parentEmitter = e1;
    p2.parentEmitter = e2;
    p3.parentEmitter = unnamed;
    // The last argument marks the first particle. An excluded emitter's particle still triggers
    // the first-particle hook, but it is not updated.
    affector->process(&p1, 0.1f, true);
    affector->process(&p2, 0.1f, false);
    affector->process(&p3, 0.1f, false);
    // This particle has no parent emitter, so no name can match and it must be updated.
    affector->process(&p4, 0.1f, false);
    EXPECT_EQ(affector->firsts, (std::vector<PUParticle3D*>{&p1}));
    EXPECT_EQ(affector->updated, (std::vector<PUParticle3D*>{&p2, &p3, &p4}));

    affector->updated.clear();
    // An empty name is an ordinary entry: it excludes the unnamed emitter, whose particle was
    // updated a moment ago. Removing e1 lets p1 through, so p1 alone is in the list.
    affector->addEmitterToExclude("");
    affector->process(&p3, 0.1f, false);
    affector->removeEmitterToExclude("e1");
    affector->process(&p1, 0.1f, false);
    EXPECT_EQ(affector->updated, (std::vector<PUParticle3D*>{&p1}));
}

TEST_F(PUComponentsTest, AffectSpecialisationFactors)
{
    using A = PUAffector::AffectSpecialisation;
    TestAffector* affector = TestAffector::create();
    PUParticle3D fresh, old;
    fresh.timeFraction = 0.0f;
    old.timeFraction = 0.9f;
    // With no specialisation chosen the factor is 1, whatever the particle's age.
    EXPECT_EQ(affector->calculateAffectSpecialisationFactor(&old), 1.0f);
    affector->setAffectSpecialisation(A::TtlDecrease);
    EXPECT_EQ(affector->calculateAffectSpecialisationFactor(&fresh), 1.0f);
    // At 0.9 of its life the decreasing factor is 1 - 0.9 = 0.1 and the increasing one is 0.9
    // itself. A null particle gives the neutral 1.
    EXPECT_NEAR(affector->calculateAffectSpecialisationFactor(&old), 0.1f, 1e-6f);
    EXPECT_EQ(affector->calculateAffectSpecialisationFactor(nullptr), 1.0f);
    affector->setAffectSpecialisation(A::TtlIncrease);
    EXPECT_NEAR(affector->calculateAffectSpecialisationFactor(&old), 0.9f, 1e-6f);
}

TEST_F(PUComponentsTest, AffectorDerivedPositionAndCopy)
{
    PUParticleSystem3D* system = PUParticleSystem3D::create();
    system->setPosition3D(Vec3(10, -4, 2));
    system->setRotationQuat(Quaternion(Vec3(0, 0, 1), 1.5707964f));
    system->setScale(2.0f);
    system->setScaleZ(2.0f);
    TestAffector* affector = TestAffector::create();
    affector->setLocalPosition(Vec3(1, 2, 3));
    // Before the affector joins a system there is nothing to transform by, so the local position
    // is returned as it is.
    EXPECT_EQ(affector->getDerivedPosition(), Vec3(1, 2, 3));
    system->addAffector(affector);
    // The expected point comes from the node transform alone, so the affector's scale must not
    // multiply the system's factor of 2 a second time.
    affector->setAffectorScale(Vec3(2, 2, 2));
    Vec3 expected;
    system->getNodeToWorldTransform().transformPoint(Vec3(1, 2, 3), &expected);
    const Vec3 derived = affector->getDerivedPosition();
    EXPECT_NEAR(derived.x, expected.x, 1e-4f);
    EXPECT_NEAR(derived.y, expected.y, 1e-4f);
    EXPECT_NEAR(derived.z, expected.z, 1e-4f);
    // The excluded point, (12, 0, 8), is the local position scaled by 2 and moved but not turned.
    EXPECT_NE(derived, Vec3(12, -4 + 4, 2 + 6)); // the rotation counts

    affector->setMass(5.0f);
    affector->addEmitterToExclude("x");
    TestAffector* copy = TestAffector::create();
    affector->copyAttributesTo(copy);
    // Mass is left out of the copy, which keeps its own value of 1 instead of 5.
    EXPECT_EQ(copy->getMass(), 1.0f);
    EXPECT_EQ(copy->getName(), "a");
    EXPECT_EQ(copy->getEmittersToExclude(), (std::vector<std::string>{"x"}));
    // The copy points at the system although it was never added to it.
    EXPECT_EQ(copy->getParticleSystem(), system);
    system->removeAllAffector();
}

TEST_F(PUComponentsTest, FactoryTablesMatchExactWordsInOrder)
{
    // Unknown names, wrong case and an empty string must all return null and not fall back to some
    // default component.
    EXPECT_EQ(PUEmitterFactory::Instance()->createEmitter("Vertex"), nullptr);
    EXPECT_EQ(PUEmitterFactory::Instance()->getTranslator("Vertex"), nullptr);
    EXPECT_EQ(PUEmitterFactory::Instance()->createEmitter("box"), nullptr);
    EXPECT_EQ(PUAffectorFactory::Instance()->createAffector(""), nullptr);
    EXPECT_EQ(PUObserverFactory::Instance()->createObserver("OnNothing"), nullptr);

    // Static, because member functions of a local struct cannot use the test's automatic
    // variables.
    static int made = 0;
    struct Rows {
        static PUEmitter* first() { return ++made, TestEmitter::create(nullptr, "first"); }
        static PUEmitter* second() { return ++made, TestEmitter::create(nullptr, "second"); }
    };
    // A row holds a name, a creator and a translator maker, and either function may be null. The
    // duplicate Box shows that the earlier row wins, and the row without functions shows that a
    // name can be known yet create nothing.
    const PUComponentTable<PUEmitter>::Row rows[] = {
        {"Known", nullptr, nullptr},
        {"Box", &Rows::first, &makePUTranslator<PUScriptTranslator>},
        {"Box", &Rows::second, &makePUTranslator<PUScriptTranslator>},
        {"Dummy", nullptr, &makePUTranslator<PUScriptTranslator>},
    };
    // The count is passed by hand and has to follow the number of rows above.
    PUComponentTable<PUEmitter> table(rows, 4);
    PUEmitter* a = table.create("Box");
    PUEmitter* b = table.create("Box");
    ASSERT_NE(a, nullptr);
    EXPECT_NE(a, b);
    EXPECT_EQ(a->getName(), "first");
    EXPECT_EQ(table.create("box"), nullptr);
    EXPECT_EQ(table.create("Known"), nullptr);
    EXPECT_TRUE(table.knows("Known"));
    EXPECT_EQ(table.create("Dummy"), nullptr);
    EXPECT_NE(table.getTranslator("Dummy"), nullptr);
    // Translators are made once per row and then reused, unlike components, which are new on each
    // create. Box and Dummy share a translator class but must still get separate instances.
    EXPECT_EQ(table.getTranslator("Box"), table.getTranslator("Box"));
    EXPECT_NE(table.getTranslator("Box"), table.getTranslator("Dummy"));
    EXPECT_EQ(table.getTranslator("Known"), nullptr);
    // Only the two successful Box calls may have run a creator.
    EXPECT_EQ(made, 2);
}

} // namespace
} // namespace veved2d
