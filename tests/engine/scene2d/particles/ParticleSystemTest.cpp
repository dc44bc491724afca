/*
 * Checks a particle system from its construction to the loading of its settings from a dictionary.
 * Particles live in parallel arrays with one slot per particle; adding fills slots at the end, and
 * an update emits, ages, moves and retires them. Most tests set a few values, run updates with
 * round time steps and read the arrays directly. The later tests feed dictionaries and embedded
 * texture data, good and damaged, and check what is set, what is refused and what is logged.
 */
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Director.h"
#include "engine/platform/image/Image.h"
#include "engine/renderer/textures/Texture2D.h"
#include "engine/scene2d/particles/ParticleDefaultTexture.h"
#include "engine/scene2d/particles/ParticleSystem.h"
#include "engine/scene2d/particles/ParticleTestSupport.h"
#include "support/HeadlessGLView.h"
#include "support/LogCapture.h"
#include "support/MaxTextureSide.h"
#include "support/ZeroBomb.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>

namespace veved2d {
namespace {

using particle_test::ReferenceDraws;

class ParticleSystemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        director = Director::getInstance();
        testsupport::installHeadlessView(director, 480, 320, &record);
    }
    void TearDown() override
    {
        // Particle systems and other pooled objects have to go while the director still exists.
        // The main loop after end then finishes the shutdown, so each test starts with a fresh
        // director.
        pool.clear();
        director->end();
        director->mainLoop();
    }

    // A gravity-mode system with no variance that lives long.
    ParticleSystem* make(int total)
    {
        ParticleSystem* system = ParticleSystem::createWithTotalParticles(total);
        // Long enough that particles die only in tests that shorten the life. No emission rate is
        // set, so an update emits nothing until a test asks for it.
        system->setLife(100.0f);
        system->setDuration(ParticleSystem::DURATION_INFINITY);
        // With the end size tied to the start size, the size does not change during a particle's
        // life.
        system->setEndSize(ParticleSystem::START_SIZE_EQUAL_TO_END_SIZE);
        return system;
    }

    Director* director = nullptr;
    testsupport::ViewRecord record;
    AutoreleasePool pool;
};

TEST_F(ParticleSystemTest, ConstructionDefaultsAndLimits)
{
    ParticleSystem* system = ParticleSystem::createWithTotalParticles(5);
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system->getTotalParticles(), 5);
    EXPECT_EQ(system->getParticleData().getMaxCount(), 5);
    EXPECT_TRUE(system->isActive());
    EXPECT_EQ(system->getBlendFunc(), (BlendFunc{1, 771}));
    EXPECT_EQ(system->getYCoordFlipped(), 1);
    EXPECT_TRUE(system->isSourcePositionCompatible());
    EXPECT_EQ(system->getEmitterMode(), ParticleSystem::Mode::GRAVITY);
    EXPECT_EQ(system->getPositionType(), ParticleSystem::PositionType::FREE);

    // A negative count fails instead of allocating.
    EXPECT_EQ(ParticleSystem::createWithTotalParticles(-1), nullptr);
    // The base form cannot go past the allocation.
    system->setTotalParticles(6);
    EXPECT_EQ(system->getTotalParticles(), 5);
    system->setTotalParticles(3);
    EXPECT_EQ(system->getTotalParticles(), 3);
    // A failed re-initialisation keeps the old store.
    EXPECT_FALSE(system->initWithTotalParticles(-4));
    EXPECT_EQ(system->getParticleData().getMaxCount(), 5);
}

// A store that failed to allocate must not go on reporting its earlier count of five, since its
// arrays are gone.
TEST(ParticleDataStore, FailedInitLeavesNoCount)
{
    ParticleData store;
    ASSERT_TRUE(store.init(5));
    EXPECT_FALSE(store.init(-1));
    EXPECT_EQ(store.getMaxCount(), 0);
    EXPECT_EQ(store.posx, nullptr);
    // Copying from the empty store touches nothing.
    ParticleData other;
    ASSERT_TRUE(other.init(3));
    // Asks for three particles from a store with null arrays, so the number copied has to be
    // limited by the source.
    other.copyLeading(store, 3);
}

// Fixes the order in which random numbers are used. Each property is drawn for the whole batch
// before the next one starts, so a change of that order changes the look of every effect made from
// a given seed.
TEST_F(ParticleSystemTest, DrawsFollowTheSeedArrayByArray)
{
    ParticleSystem* system = ParticleSystem::createWithTotalParticles(2);
    system->setLife(1.0f);
    system->setLifeVar(0.5f);
    system->setPosVar(Vec2(10, 20));
    system->setStartColor(Color4F(0.5f, 0.5f, 0.5f, 0.5f));
    system->setStartColorVar(Color4F(0.25f, 0.25f, 0.25f, 0.25f));
    system->setEndColor(Color4F(0.5f, 0.5f, 0.5f, 0.5f));
    system->setEndColorVar(Color4F(0.25f, 0.25f, 0.25f, 0.25f));
    system->setStartSize(10);
    system->setStartSizeVar(2);
    system->setEndSize(ParticleSystem::START_SIZE_EQUAL_TO_END_SIZE);
    system->setStartSpinVar(30);
    system->setEndSpinVar(30);
    system->setRadialAccelVar(4);
    system->setTangentialAccelVar(8);
    system->setAngleVar(90);
    system->setSpeed(50);
    system->setSpeedVar(10);

    // The first rand() after seeding is the value that the system will take as its own seed.
    // Seeding again with 42 puts the generator back, so addParticles gets the same value.
    std::srand(42);
    const auto seed = static_cast<uint32_t>(std::rand());
    std::srand(42);
    system->addParticles(2);
    ASSERT_EQ(system->getParticleCount(), 2);

    // Replays the system's sequence. The loops below must stay in this order, and a property that
    // is not compared later, such as green, still has to be drawn, or the values after it would
    // shift.
    ReferenceDraws r(seed);
    float ttl[2], x[2], y[2], red[2], green[2], blue[2], alpha[2], endRed[2], endGreen[2], endBlue[2], endAlpha[2],
        size[2], spin[2], endSpin[2], radial[2], tangential[2], angle[2], speed[2];
    for (float& v : ttl) v = 1.0f + 0.5f * r.next();
    for (float& v : x) v = 10.0f * r.next();
    for (float& v : y) v = 20.0f * r.next();
    // Four start channels, then four end channels, each drawn for both particles before the next
    // one.
    for (float* channel : {red, green, blue, alpha, endRed, endGreen, endBlue, endAlpha})
        for (int i = 0; i < 2; ++i)
            channel[i] = 0.5f + 0.25f * r.next();
    // No loop for the end size follows, because a size that stays the same uses up no random
    // number.
    for (float& v : size) v = 10.0f + 2.0f * r.next();
    for (float& v : spin) v = 30.0f * r.next();
    for (float& v : endSpin) v = 30.0f * r.next();
    for (float& v : radial) v = 4.0f * r.next();
    for (float& v : tangential) v = 8.0f * r.next();
    // The exception to the rule: angle and speed come in one loop, so their draws alternate
    // between the two for each particle.
    for (int i = 0; i < 2; ++i) {
        // The factor turns degrees into radians, as pi / 180 is about 0.0174533.
        angle[i] = 90.0f * r.next() * 0.017453292f;
        speed[i] = 50.0f + 10.0f * r.next();
    }

    const ParticleData& p = system->getParticleData();
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(p.timeToLive[i], ttl[i]);
        EXPECT_FLOAT_EQ(p.posx[i], x[i]);
        EXPECT_FLOAT_EQ(p.posy[i], y[i]);
        EXPECT_FLOAT_EQ(p.colorR[i], red[i]);
        EXPECT_FLOAT_EQ(p.colorA[i], alpha[i]);
        // Changes are stored per second: the distance from start to end, divided by this
        // particle's own lifetime.
        EXPECT_FLOAT_EQ(p.deltaColorR[i], (endRed[i] - red[i]) / ttl[i]);
        EXPECT_FLOAT_EQ(p.deltaColorA[i], (endAlpha[i] - alpha[i]) / ttl[i]);
        EXPECT_FLOAT_EQ(p.size[i], size[i]);
        EXPECT_EQ(p.deltaSize[i], 0.0f);
        EXPECT_FLOAT_EQ(p.rotation[i], spin[i]);
        EXPECT_FLOAT_EQ(p.deltaRotation[i], (endSpin[i] - spin[i]) / ttl[i]);
        EXPECT_FLOAT_EQ(p.modeA_radialAccel[i], radial[i]);
        EXPECT_FLOAT_EQ(p.modeA_tangentialAccel[i], tangential[i]);
        // Compared with a tolerance, as sine and cosine may be computed slightly differently in
        // the system.
        EXPECT_NEAR(p.modeA_dirX[i], std::cos(angle[i]) * speed[i], 1e-4);
        EXPECT_NEAR(p.modeA_dirY[i], std::sin(angle[i]) * speed[i], 1e-4);
    }
}

TEST_F(ParticleSystemTest, AddParticlesIsClampedAndPausable)
{
    ParticleSystem* system = make(5);
    // Only five slots exist, so 95 of the 100 requested particles are dropped. A negative request
    // leaves the count alone.
    system->addParticles(100);
    EXPECT_EQ(system->getParticleCount(), 5);
    system->addParticles(-3);
    EXPECT_EQ(system->getParticleCount(), 5);

    ParticleSystem* paused = make(5);
    // Pausing also blocks particles that are added by hand, and resuming lets them through again.
    paused->pauseEmissions();
    paused->addParticles(2);
    EXPECT_EQ(paused->getParticleCount(), 0);
    paused->resumeEmissions();
    paused->addParticles(2);
    EXPECT_EQ(paused->getParticleCount(), 2);
}

TEST_F(ParticleSystemTest, Emission)
{
    // Forever: 8 per second, 0.25 s frames.
    ParticleSystem* forever = make(1000);
    forever->setEmissionRate(8);
    // Each frame owes 8 * 0.25 = 2 particles, so 40 frames give 80. That is ten seconds, well
    // within the life of 100, and far below the limit of 1000.
    for (int frame = 0; frame < 40; ++frame)
        forever->update(0.25f);
    EXPECT_EQ(forever->getParticleCount(), 80);
    EXPECT_TRUE(forever->isActive());

    // A budget of 4 over 0.5 s, then inactive with the elapsed time held.
    ParticleSystem* explosion = make(4);
    explosion->setDuration(0.5f);
    explosion->setEmissionRate(8);
    explosion->update(0.25f);
    EXPECT_EQ(explosion->getParticleCount(), 2);
    // Reaches 0.5 s, exactly the duration. The system is still active at this point and stops in
    // the next update, which goes past it.
    explosion->update(0.25f);
    EXPECT_EQ(explosion->getParticleCount(), 4);
    EXPECT_TRUE(explosion->isActive());
    explosion->update(0.25f);
    EXPECT_FALSE(explosion->isActive());
    // The value is 0.5 and not 0.75, as time past the duration is not counted. These steps have
    // exact binary values, which is why a plain comparison works.
    EXPECT_EQ(explosion->getElapsed(), 0.5f);

    // Rate 0: nothing, and the elapsed time stays.
    ParticleSystem* still = make(10);
    still->update(1.0f);
    EXPECT_EQ(still->getParticleCount(), 0);
    EXPECT_EQ(still->getElapsed(), 0.0f);

    // Full: the counter keeps its fraction and does not grow.
    ParticleSystem* full = make(2);
    full->setEmissionRate(8);
    // At rate 8 a particle costs 0.125 s. Two of them use 0.25 of the 0.3 s, which leaves 0.05 in
    // the counter.
    full->update(0.3f);
    ASSERT_EQ(full->getParticleCount(), 2);
    const float counter = full->getEmitCounter();
    EXPECT_NEAR(counter, 0.05f, 1e-6);
    // If time were still collected while the system is full, a burst would follow as soon as a
    // slot became free.
    full->update(0.3f);
    EXPECT_EQ(full->getEmitCounter(), counter);
    EXPECT_TRUE(full->isFull());

    // NaN owed (no life, no budget) emits nothing.
    ParticleSystem* empty = make(5);
    // Converting NaN to an integer has no defined result in C++, so it must not become a particle
    // count.
    empty->setEmissionRate(std::numeric_limits<float>::quiet_NaN());
    empty->update(0.5f);
    EXPECT_EQ(empty->getParticleCount(), 0);
}

TEST_F(ParticleSystemTest, ResetRetiresOldParticlesButKeepsNewOnes)
{
    ParticleSystem* system = make(10);
    system->setLife(10.0f);
    system->addParticles(3);
    system->setEmissionRate(8);
    // Marks the three existing particles as finished. The next update retires them and emits 8 *
    // 0.25 = 2 new ones, so the count is 2 and not 5.
    system->resetSystem();
    system->update(0.25f);
    ASSERT_EQ(system->getParticleCount(), 2);
    // New particles are aged in the update that emits them: 10 - 0.25 = 9.75.
    for (int i = 0; i < 2; ++i)
        EXPECT_FLOAT_EQ(system->getParticleData().timeToLive[i], 9.75f);
}

TEST_F(ParticleSystemTest, RetiringMovesTheLastLiveParticleIn)
{
    ParticleSystem* system = make(4);
    system->addParticles(4);
    // The system gives out its arrays as const; the cast lets the test set lifetimes that could
    // not be had from addParticles.
    auto& p = const_cast<ParticleData&>(system->getParticleData());
    const float lives[4] = {0.1f, 5.0f, 0.1f, 7.0f};
    for (int i = 0; i < 4; ++i) {
        p.timeToLive[i] = lives[i];
        // Serves as a label. Nothing moves these particles, so posx still tells after the update
        // which slot a particle came from.
        p.posx[i] = static_cast<float>(i);
    }
    // Slot 0 runs out and takes over slot 3, which leaves three. Slot 1 lives on. Slot 2 has run
    // out and is now the last, so it is dropped without a move, which leaves two.
    system->update(0.5f);
    ASSERT_EQ(system->getParticleCount(), 2);
    // Particle 0 took the last one (3); 2 died at the tail.
    EXPECT_EQ(p.posx[0], 3.0f);
    EXPECT_EQ(p.posx[1], 1.0f);
}

// The two constants tie the end value to the start value, so the size and the radius must be
// exactly the same after an update, not just close.
TEST_F(ParticleSystemTest, SizeAndRadiusKeptByMinusOne)
{
    ParticleSystem* gravity = make(3);
    gravity->setStartSize(12);
    gravity->addParticles(3);
    gravity->update(2.0f);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(gravity->getParticleData().size[i], 12.0f);

    ParticleSystem* radius = make(3);
    radius->setEmitterMode(ParticleSystem::Mode::RADIUS);
    radius->setStartRadius(50);
    radius->setEndRadius(ParticleSystem::START_RADIUS_EQUAL_TO_END_RADIUS);
    radius->setRotatePerSecond(90);
    radius->addParticles(3);
    // The particle turns by 90 * 1.5 = 135 degrees, so its position changes while its distance
    // from the centre stays at 50.
    radius->update(1.5f);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(radius->getParticleData().modeB_radius[i], 50.0f);
        const float x = radius->getParticleData().posx[i];
        const float y = radius->getParticleData().posy[i];
        EXPECT_NEAR(std::sqrt(x * x + y * y), 50.0f, 1e-3);
    }
}

// Particles start at rest and accelerate for one second, so their velocity afterwards equals the
// acceleration. Radial acceleration acts along u, the unit vector from the emitter to the
// particle, and tangential along (-u.y, u.x).
TEST_F(ParticleSystemTest, RadialAndTangentialAccelerationUseTheUnitVector)
{
    struct Case {
        Vec2 source;
        float dirX, dirY; // after one second
    } cases[] = {
        {{0, 0}, 0, 0},      // at the emitter: no acceleration
        {{1, 0}, 100, 30},   // length exactly 1
        {{0, -3}, 30, -100}  // u = (0, -1)
    };
    for (const Case& c : cases) {
        ParticleSystem* system = make(1);
        system->setSourcePosition(c.source);
        system->setRadialAccel(100);
        system->setTangentialAccel(30);
        system->addParticles(1);
        system->update(1.0f);
        EXPECT_FLOAT_EQ(system->getParticleData().modeA_dirX[0], c.dirX) << c.source.x << "," << c.source.y;
        EXPECT_FLOAT_EQ(system->getParticleData().modeA_dirY[0], c.dirY) << c.source.x << "," << c.source.y;
    }
}

TEST_F(ParticleSystemTest, YFlipMirrorsBothModes)
{
    // Sets the values for both modes, so that one helper serves either; a mode ignores those of
    // the other.
    auto positionAfter = [this](ParticleSystem::Mode mode, int flip) {
        ParticleSystem* system = make(1);
        system->setEmitterMode(mode);
        system->setYCoordFlipped(flip);
        system->setSpeed(10);
        system->setAngle(30);
        system->setGravity(Vec2(3, -10));
        system->setStartRadius(20);
        system->setEndRadius(ParticleSystem::START_RADIUS_EQUAL_TO_END_RADIUS);
        system->setRotatePerSecond(45);
        system->addParticles(1);
        system->update(1.0f);
        return Vec2(system->getParticleData().posx[0], system->getParticleData().posy[0]);
    };
    // In gravity mode the flip turns both coordinates around, while in radius mode below it
    // changes y alone.
    const Vec2 gravityUp = positionAfter(ParticleSystem::Mode::GRAVITY, 1);
    const Vec2 gravityDown = positionAfter(ParticleSystem::Mode::GRAVITY, -1);
    // With a zero the comparison below would hold even if the flip did nothing.
    EXPECT_NE(gravityUp.x, 0.0f);
    EXPECT_FLOAT_EQ(gravityDown.x, -gravityUp.x);
    EXPECT_FLOAT_EQ(gravityDown.y, -gravityUp.y);

    const Vec2 radiusUp = positionAfter(ParticleSystem::Mode::RADIUS, 1);
    const Vec2 radiusDown = positionAfter(ParticleSystem::Mode::RADIUS, -1);
    EXPECT_NE(radiusUp.y, 0.0f);
    EXPECT_FLOAT_EQ(radiusDown.x, radiusUp.x);
    EXPECT_FLOAT_EQ(radiusDown.y, -radiusUp.y);
}

TEST_F(ParticleSystemTest, StageListAndAutoRemove)
{
    Node* parent = Node::create();
    // The system joins the global list when it is added to a running parent, so the parent has to
    // be entered first.
    parent->onEnter();
    ParticleSystem* system = make(2);
    system->setLife(0.5f);
    system->setAutoRemoveOnFinish(true);
    parent->addChild(system);
    EXPECT_TRUE(ParticleSystem::getAllParticleSystems().contains(system));
    system->addParticles(2);
    // Half of the life has passed, so both particles are alive and the system must stay in its
    // parent.
    system->update(0.25f);
    EXPECT_EQ(system->getParent(), parent);
    // The next update takes the system out of its parent; this reference keeps it alive for the
    // checks that follow.
    system->retain();
    // Brings the age to 0.75 s, past the life of 0.5. The system leaves once its last particle is
    // gone, although its duration is infinite.
    system->update(0.5f);
    EXPECT_EQ(system->getParent(), nullptr);
    EXPECT_FALSE(ParticleSystem::getAllParticleSystems().contains(system));
    system->release();
    parent->onExit();
}

TEST_F(ParticleSystemTest, BlendRules)
{
    ParticleSystem* system = make(1);
    system->setBlendAdditive(true);
    EXPECT_TRUE(system->isBlendAdditive());
    // Switching additive blending off brings back a pair that depends on the texture; with no
    // texture set it is the default one.
    system->setBlendAdditive(false);
    EXPECT_EQ(system->getBlendFunc(), (BlendFunc{1, 771}));

    // A texture without premultiplied alpha on the default pair.
    auto* texture = new Texture2D();
    system->setTexture(texture);
    EXPECT_EQ(system->getBlendFunc(), (BlendFunc{770, 771}));
    // Without premultiplied alpha, opacity must not be multiplied into the colour channels.
    EXPECT_FALSE(system->isOpacityModifyRGB());
    // Here the same call gives the other pair, because a texture without premultiplied alpha is
    // set now.
    system->setBlendAdditive(false);
    EXPECT_EQ(system->getBlendFunc(), (BlendFunc{770, 771}));
    // The system lets go of the texture first, then the test gives up the reference that it has
    // from new.
    system->setTexture(nullptr);
    texture->release();
}

// ---- plist ----

ValueMap radiusPlist(const std::string& configName)
{
    ValueMap d;
    d["maxParticles"] = Value(20);
    // The key is left out altogether for an empty name, because its presence changes how numbers
    // are read.
    if (!configName.empty())
        d["configName"] = Value(configName);
    d["emitterType"] = Value(1);
    // The fractions in this and the following values are deliberate: they show whether a number is
    // kept as it is or cut to an integer.
    d["maxRadius"] = Value(150.7);
    d["minRadius"] = Value(-1.0);
    d["rotatePerSecond"] = Value(30.9);
    d["blendFuncSource"] = Value(770.9);
    d["blendFuncDestination"] = Value(1);
    d["particleLifespan"] = Value(4.0);
    return d;
}

// With a configuration name the radius values are read as whole numbers, 150.7 as 150 and 30.9 as
// 30; without one they keep their fraction. Blend values are cut in both cases, so 770.9 gives
// 770.
TEST_F(ParticleSystemTest, PlistConfigNameAndMissingKeys)
{
    ParticleSystem* plain = make(1);
    ValueMap plainDict = radiusPlist("");
    ASSERT_TRUE(plain->initWithDictionary(plainDict));
    EXPECT_EQ(plain->getEmitterMode(), ParticleSystem::Mode::RADIUS);
    EXPECT_FLOAT_EQ(plain->getStartRadius(), 150.7f);
    EXPECT_FLOAT_EQ(plain->getRotatePerSecond(), 30.9f);
    EXPECT_EQ(plain->getEndRadius(), -1.0f);
    EXPECT_EQ(plain->getEndRadiusVar(), 0.0f); // no "minRadiusVariance"
    EXPECT_EQ(plain->getBlendFunc(), (BlendFunc{770, 1}));
    // Without the key the flip factor is 1, the value that mirrors nothing.
    EXPECT_EQ(plain->getYCoordFlipped(), 1);
    EXPECT_EQ(plain->getTotalParticles(), 20);
    // The rate comes from the total and the lifespan: 20 / 4 = 5 per second.
    EXPECT_FLOAT_EQ(plain->getEmissionRate(), 5.0f);

    ParticleSystem* configured = make(1);
    ValueMap configuredDict = radiusPlist("fire");
    configuredDict["yCoordFlipped"] = Value(-1);
    ASSERT_TRUE(configured->initWithDictionary(configuredDict));
    EXPECT_EQ(configured->getConfigName(), "fire");
    EXPECT_EQ(configured->getStartRadius(), 150.0f);
    EXPECT_EQ(configured->getRotatePerSecond(), 30.0f);
    EXPECT_EQ(configured->getBlendFunc(), (BlendFunc{770, 1}));
    EXPECT_EQ(configured->getYCoordFlipped(), -1);

    // An empty dictionary: no particles, no texture, still a system.
    ParticleSystem* empty = make(1);
    ValueMap nothing;
    EXPECT_TRUE(empty->initWithDictionary(nothing));
    // The system was made for one particle; a missing "maxParticles" counts as zero and replaces
    // that.
    EXPECT_EQ(empty->getTotalParticles(), 0);
    EXPECT_EQ(empty->getTexture(), nullptr);
    // With neither particles nor a lifespan to work from, the update must still run and emit
    // nothing.
    empty->update(0.5f);
    EXPECT_EQ(empty->getParticleCount(), 0);
}

TEST_F(ParticleSystemTest, PlistSourcePositionAndEmitterTypeFailure)
{
    ValueMap d;
    d["maxParticles"] = Value(3);
    d["angle"] = Value(45.0);
    d["sourcePositionx"] = Value(12.0);
    d["sourcePositiony"] = Value(34.0);
    d["rotationEnd"] = Value(90.0);
    // Neither of the two known types, 0 for gravity and 1 for radius, so loading fails at this
    // key.
    d["emitterType"] = Value(2);
    d["gravityx"] = Value(5.0);
    ParticleSystem* system = make(1);
    EXPECT_FALSE(system->initWithDictionary(d));
    // What came before the emitter type is set; nothing after.
    EXPECT_EQ(system->getAngle(), 45.0f);
    EXPECT_EQ(system->getEndSpin(), 90.0f);
    // In the default mode the source position of the dictionary moves the node itself and not the
    // emitter inside it.
    EXPECT_EQ(system->getPosition(), Vec2(12, 34));
    EXPECT_EQ(system->getGravity(), Vec2(0, 0));

    d["emitterType"] = Value(0);
    ParticleSystem* source = make(1);
    // Must be set before loading, as it decides where the source position goes: now it is stored
    // in the emitter and the node stays at (0, 0).
    source->setSourcePositionCompatible(false);
    ASSERT_TRUE(source->initWithDictionary(d));
    EXPECT_EQ(source->getSourcePosition(), Vec2(12, 34));
    EXPECT_EQ(source->getPosition(), Vec2(0, 0));
    EXPECT_EQ(source->getGravity().x, 5.0f);

    // Fails on the count, although the emitter type is valid by now.
    d["maxParticles"] = Value(-5);
    EXPECT_FALSE(make(1)->initWithDictionary(d));
}

TEST_F(ParticleSystemTest, EmbeddedDataDecodesFromZlibAndGzip)
{
    // Built with an explicit size, because image bytes contain zeros that would end a plain C
    // string.
    const std::string png(reinterpret_cast<const char*>(particle_texture::firePngData), particle_texture::firePngSize);
    for (bool gzip : {false, true}) {
        Image* image = ParticleSystem::imageFromEmbeddedData(particle_test::base64(particle_test::compress(png, gzip)));
        ASSERT_NE(image, nullptr) << gzip;
        EXPECT_EQ(image->getWidth(), 32);
        EXPECT_EQ(image->getHeight(), 32);
        // The image is handed over to the caller, who has to release it.
        image->release();
    }
}

TEST_F(ParticleSystemTest, EmbeddedDataPastTheLargestTextureIsRefused)
{
    // Lowers the largest texture side while this object lives. The size limit used below follows
    // from it and so stays small enough for a quick test.
    testsupport::MaxTextureSide side(64);
    // The texture padded past the largest image with zeros: it decodes
    // unless the inflate is bounded.
    std::string png(reinterpret_cast<const char*>(particle_texture::firePngData), particle_texture::firePngSize);
    // One byte more than the largest image can need, so the data is just past the limit.
    png.resize(Image::largestUnpackedSize() + 1, '\0');
    const std::string data = particle_test::base64(particle_test::compress(png, false));
    ValueMap d;
    d["maxParticles"] = Value(2);
    d["textureImageData"] = Value(data);
    ParticleSystem* system = make(1);
    // The whole load has to fail, with one line that names the key and no texture left behind.
    const std::string log = testsupport::logOf([&] { EXPECT_FALSE(system->initWithDictionary(d)); });
    EXPECT_EQ(system->getTexture(), nullptr);
    EXPECT_EQ(testsupport::lineCount(log), 1) << log;
    EXPECT_NE(log.find("textureImageData refused"), std::string::npos) << log;
}

// 1.15 GB of zeros as textureImageData, gzip or zlib: refused from its
// first bytes with one line naming the plist.
TEST_F(ParticleSystemTest, EmbeddedZerosAreRefusedBeforeTheyAreUnpacked)
{
    // 1097 MiB of zeros, which pack into a small stream. A gzip header of 10 bytes and a trailer
    // of 8 enclose the deflate data, so taking off 18 bytes leaves the part that the zlib variant
    // reuses.
    const std::string gzip = testsupport::gzipOfZeros(1097ull << 20);
    // The same deflate data behind a zlib header (its checksum is not reached).
    const std::string zlib = "\x78\xda" + gzip.substr(10, gzip.size() - 18) + std::string(4, '\0');
    for (const std::string* stream : {&gzip, &zlib}) {
        const std::string text = particle_test::base64(*stream);
        // Runs the decoding and reports its result together with the memory that it added. The
        // result is true only if no image came back and the single log line names the plist.
        const testsupport::MeasuredCall measured = testsupport::measuredCall([&] {
            Image* image = nullptr;
            const std::string log =
                testsupport::logOf([&] { image = ParticleSystem::imageFromEmbeddedData(text, "fire/bomb.plist"); });
            // The log was captured, and only a yes or no leaves this function, so the text is
            // printed for a failing run.
            std::fprintf(stderr, "%s", log.c_str());
            return !image && testsupport::lineCount(log) == 1
                && log.find("fire/bomb.plist: textureImageData refused") != std::string::npos;
        });
        EXPECT_TRUE(measured.result) << (stream == &gzip ? "gzip" : "zlib");
        // 256 MiB is less than a quarter of the unpacked size, so a decoder that unpacked the
        // whole stream into memory would exceed it.
        EXPECT_LT(measured.addedBytes, 256l << 20);
    }
}

TEST_F(ParticleSystemTest, CorruptEmbeddedDataFailsCleanly)
{
    const std::string notAnImage = particle_test::compress("these bytes are not an image", false);
    const std::string png(reinterpret_cast<const char*>(particle_texture::firePngData), particle_texture::firePngSize);
    // Each case gets one stage further than a plain refusal or breaks at another one: the text
    // decoding, the unpacking, and the reading of the image.
    const std::string cases[] = {
        "!!!!",                                       // nothing decodes
        "QUJD",                                       // "ABC": not a compressed stream
        particle_test::base64(notAnImage),            // inflates, is no image
        particle_test::base64(particle_test::compress(png, true).substr(0, 40)), // truncated stream
    };
    for (const std::string& data : cases) {
        EXPECT_EQ(ParticleSystem::imageFromEmbeddedData(data), nullptr) << data;
        ValueMap d;
        // A valid count, so that loading gets as far as the texture and the failure can be put
        // down to the data.
        d["maxParticles"] = Value(2);
        d["textureImageData"] = Value(data);
        ParticleSystem* system = make(1);
        // Broken texture data fails the whole load; the caller does not get a system that is
        // merely missing its texture.
        EXPECT_FALSE(system->initWithDictionary(d)) << data;
        EXPECT_EQ(system->getTexture(), nullptr);
    }
}

} // namespace
} // namespace veved2d
