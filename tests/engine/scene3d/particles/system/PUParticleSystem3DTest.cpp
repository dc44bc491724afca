/*
 * Drives whole particle systems frame by frame: a root system with techniques as children, whose
 * emitters, affectors, observers and renders are test doubles that record their calls. Starting
 * the root starts the techniques, but each technique is prepared in its own first update, when its
 * record pools are built, and it is then advanced by calling update with fixed steps. The tests
 * follow particles, emitted emitters and emitted techniques through those pools, and check
 * cloning, loading from scripts, record budgets and removal during a run. Counts follow from rate
 * times time, so 20 per second over half a second is 10.
 */
#include "engine/base/Director.h"
#include "engine/base/events/EventDispatcher.h"
#include "engine/platform/files/FileUtils.h"
#include "engine/scene3d/particles/Particle3DTestSupport.h"
#include "engine/scene3d/particles/script/PUScriptCompiler.h"
#include "engine/scene3d/particles/script/PUTranslateManager.h"
#include "engine/scene3d/particles/system/PUEmitterFactory.h"
#include "engine/scene3d/particles/system/PUMaterialCache.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "support/Watchdog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace veved2d {
namespace {

using particle3d_test::Log;
using particle3d_test::PlainRender;
using particle3d_test::TestAffector;
using particle3d_test::TestEmitter;
using particle3d_test::TestListener;
using particle3d_test::TestObserver;
using particle3d_test::TestRender;

// The search paths are the folder while it lives.
class SearchPathsFor {
public:
    // The old paths are copied in the initializer, before the body replaces them. Objects that
    // overlap in a scope are destroyed in reverse order, so the outer one restores last.
    explicit SearchPathsFor(const std::string& folder) : _saved(FileUtils::getInstance()->getSearchPaths())
    {
        FileUtils::getInstance()->setSearchPaths({folder});
    }
    ~SearchPathsFor() { FileUtils::getInstance()->setSearchPaths(_saved); }

private:
    std::vector<std::string> _saved;
};

// The base fixture supplies root, log, autorelease pool and the helper that builds a technique.
// Its own teardown runs before the script caches are destroyed.
class PUParticleSystem3DTest : public particle3d_test::Particle3DTest {
protected:
    void TearDown() override
    {
        Particle3DTest::TearDown();
        PUMaterialCache::destroyInstance();
        PUScriptCompiler::destroyInstance();
        PUTranslateManager::destroyInstance();
    }

    // Copies the pointers out of the active list so a test can index them. The pool still owns the
    // records.
    static std::vector<PUParticle3D*> live(const ParticlePool& pool)
    {
        std::vector<PUParticle3D*> out;
        for (Particle3D* p : pool.getActiveDataList())
            out.push_back(static_cast<PUParticle3D*>(p));
        return out;
    }

    // Active and free together are the size the pool was built with, as a record moves between the
    // two lists when a particle is born or dies.
    static size_t records(const ParticlePool& pool) { return pool.getActiveCount() + pool.getFreeCount(); }

    static int count(const Log& log, const std::string& what)
    {
        return static_cast<int>(std::count(log.begin(), log.end(), what));
    }
};

TEST_F(PUParticleSystem3DTest, StartingARunningSystemRestartsIt)
{
    TestEmitter* emitter = nullptr;
    PUParticleSystem3D* tech = technique(&emitter, 20.0f);
    tech->setRender(TestRender::create(&log));
    tech->addAffector(TestAffector::create(&log));
    tech->addObserver(TestObserver::create(&log));
    root->startParticleSystem();
    // A start first stops everything, then starts it, in the order render, observer, emitter,
    // affector. There is no unprepare yet, because nothing has been updated.
    EXPECT_EQ(log, (Log{"r.stop", "o.stop", "e.stop", "a.stop", "r.start", "o.start", "e.start", "a.start"}));
    for (int i = 0; i < 5; ++i)
        tech->update(0.1f);
    // 20 per second for 5 steps of 0.1 makes 10.
    EXPECT_EQ(tech->getAliveParticleCount(), 10);
    EXPECT_FLOAT_EQ(tech->getTimeElapsedSinceStart(), 0.5f);

    log.clear();
    root->startParticleSystem();
    // After a run the second start also unprepares render and emitter, between the stops and the
    // starts.
    EXPECT_EQ(log, (Log{"r.stop", "o.stop", "e.stop", "a.stop", "r.unprepare", "e.unprepare", "r.start", "o.start",
                        "e.start", "a.start"}));
    EXPECT_EQ(tech->getAliveParticleCount(), 0);
    // The 10 living particles went back as well: the full default quota of 500 is free again.
    EXPECT_EQ(tech->getParticlePool().getFreeCount(), 500u);
    tech->update(0.1f);
    // The clock restarts with the system, so it shows this one step and not 0.6.
    EXPECT_FLOAT_EQ(tech->getTimeElapsedSinceStart(), 0.1f);
    EXPECT_EQ(tech->getParentParticleSystem(), root);
}

TEST_F(PUParticleSystem3DTest, StopLetsParticlesFinishAndTellsTheRenderAfterTheLast)
{
    TestEmitter* emitter = nullptr;
    PUParticleSystem3D* tech = technique(&emitter, 20.0f, 0.35f);
    tech->setRender(TestRender::create(&log));
    root->startParticleSystem();
    for (int i = 0; i < 3; ++i)
        tech->update(0.1f);
    const int alive = tech->getAliveParticleCount();
    EXPECT_GT(alive, 0);

    root->stopParticleSystem();
    EXPECT_EQ(tech->getState(), ParticleSystem3D::State::STOP);
    log.clear();
    int frames = 0;
    int previous = alive;
    // The bound of 20 frames ends the loop should the particles fail to die; with a life of 0.35 a
    // few steps of 0.1 are enough.
    while (tech->getAliveParticleCount() > 0 && frames < 20) {
        tech->update(0.1f);
        ++frames;
        EXPECT_LE(tech->getAliveParticleCount(), previous); // nothing new is emitted
        previous = tech->getAliveParticleCount();
        EXPECT_EQ(count(log, "r.stop"), 0);
    }
    EXPECT_EQ(tech->getAliveParticleCount(), 0);
    EXPECT_GT(frames, 1);
    // One more update is needed: the render is told in the update that begins without particles,
    // not in the one where the last expires.
    tech->update(0.1f);
    EXPECT_EQ(count(log, "r.stop"), 1);
}

TEST_F(PUParticleSystem3DTest, QuotaDropsWhatDoesNotFit)
{
    TestEmitter* emitter = nullptr;
    PUParticleSystem3D* tech = technique(&emitter, 5.0f);
    // Forced emission releases the whole rate at once in the first update, here 5 particles for a
    // quota of 3.
    emitter->setForceEmission(true);
    tech->setParticleQuota(3);
    root->startParticleSystem();
    tech->update(0.1f);
    EXPECT_EQ(tech->getAliveParticleCount(), 3);
    EXPECT_EQ(records(tech->getParticlePool()), 3u);
}

TEST_F(PUParticleSystem3DTest, EmissionSpreadsParticlesAndDoesNotMoveThemInTheirFrame)
{
    TestEmitter* emitter = nullptr;
    PUParticleSystem3D* tech = technique(&emitter, 4.0f, 10.0f, 10.0f);
    emitter->setForceEmission(true);
    TestListener listener;
    tech->addListener(&listener);
    root->startParticleSystem();
    tech->update(0.1f);
    const std::vector<PUParticle3D*> particles = live(tech->getParticlePool());
    ASSERT_EQ(particles.size(), 4u);
    EXPECT_EQ(listener.emitted, particles);
    // At speed 10 a step of 0.1 is one unit. The four particles are spread over that unit at
    // quarters, as if emitted evenly during the frame, and get no further movement in it.
    const float expected[] = {0.0f, 0.25f, 0.5f, 0.75f};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(particles[i]->position.y, expected[i], 1e-5f) << i;
        // Emitted counts for one frame only.
        EXPECT_EQ(particles[i]->eventFlags, 0u);
    }
    tech->update(0.1f);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_NEAR(particles[i]->position.y, expected[i] + 1.0f, 1e-5f) << i;
    EXPECT_EQ(particles[0]->parentEmitter, emitter);
    // latestPosition holds the place before the last move, so it trails by the one unit just
    // travelled.
    EXPECT_EQ(particles[0]->latestPosition.y, particles[0]->position.y - 1.0f);
}

TEST_F(PUParticleSystem3DTest, ObserversSeeExpiredParticlesWithBitZero)
{
    TestEmitter* emitter = nullptr;
    PUParticleSystem3D* tech = technique(&emitter, 1.0f, 0.15f);
    emitter->setForceEmission(true);
    TestObserver* observer = TestObserver::create();
    tech->addObserver(observer);
    TestListener listener;
    tech->addListener(&listener);
    root->startParticleSystem();
    tech->update(0.1f);
    tech->update(0.1f);
    // With a life of 0.15 the particle survives the first step of 0.1 and expires in the second.
    // The observer sees it once per frame, and in the last one with the expired flag as its only
    // flag.
    EXPECT_EQ(observer->seen, (std::vector<uint32_t>{PUParticle3D::PEF_EMITTED, PUParticle3D::PEF_EXPIRED}));
    EXPECT_EQ(listener.expired.size(), 1u);
    EXPECT_EQ(tech->getAliveParticleCount(), 0);
}

TEST_F(PUParticleSystem3DTest, MaximumVelocityScalesTheDirection)
{
    TestEmitter* emitter = nullptr;
    PUParticleSystem3D* tech = technique(&emitter, 1.0f, 10.0f, 20.0f);
    emitter->setForceEmission(true);
    tech->setMaxVelocity(10.0f);
    root->startParticleSystem();
    tech->update(0.1f);
    PUParticle3D* particle = live(tech->getParticlePool()).at(0);
    // The limit is not applied in the frame of emission, so the direction still has its full
    // length of 20.
    EXPECT_EQ(particle->direction, Vec3(0, 20, 0));
    tech->update(0.1f);
    // Scaled to 10 before the move, so the step covers 10 * 0.1 = 1 unit and not 2.
    EXPECT_NEAR(particle->direction.y, 10.0f, 1e-5f);
    EXPECT_NEAR(particle->position.y, 1.0f, 1e-5f);
}

TEST_F(PUParticleSystem3DTest, KeepLocalParticlesFollowTheirSystem)
{
    TestEmitter* emitter = nullptr;
    // Speed 0: a change of position can come from the system's movement alone.
    PUParticleSystem3D* tech = technique(&emitter, 1.0f, 10.0f, 0.0f);
    emitter->setForceEmission(true);
    tech->setKeepLocal(true);
    root->startParticleSystem();
    tech->update(0.1f);
    PUParticle3D* particle = live(tech->getParticlePool()).at(0);
    EXPECT_EQ(particle->position, Vec3(0, 0, 0));
    root->setPosition3D(Vec3(5, 0, 0));
    tech->update(0.1f);
    // The system moved 5 along x and took the particle along. Once keep-local is off, the next
    // move to 9 leaves it at 5.
    EXPECT_EQ(particle->position, Vec3(5, 0, 0));
    tech->setKeepLocal(false);
    root->setPosition3D(Vec3(9, 0, 0));
    tech->update(0.1f);
    EXPECT_EQ(particle->position, Vec3(5, 0, 0));
}

TEST_F(PUParticleSystem3DTest, ARootKeepingLocalSpaceTurnsTheParticlesOfItsTechniques)
{
    // The turn is applied with a particle-universe render only; with a plain one the particle
    // stays where it was.
    for (bool puRender : {true, false}) {
        SCOPED_TRACE(puRender);
        TestEmitter* emitter = nullptr;
        PUParticleSystem3D* tech = technique(&emitter, 1.0f, 10.0f, 0.0f);
        emitter->setForceEmission(true);
        emitter->setLocalPosition(Vec3(10, 0, 0));
        if (puRender)
            tech->setRender(TestRender::create());
        else
            tech->setRender(PlainRender::create());
        // The root turns about its own position: it needs an emitter for that.
        TestEmitter* idle = TestEmitter::create(nullptr, "idle");
        // Rate 0, so the root emits nothing of its own.
        idle->setRate(0.0f);
        root->addEmitter(idle);
        root->setKeepLocal(true);
        root->startParticleSystem();
        // Root before technique in each frame: the technique uses the turn that the root has
        // worked out in its update.
        root->update(0.1f);
        tech->update(0.1f);
        PUParticle3D* particle = live(tech->getParticlePool()).at(0);
        EXPECT_EQ(particle->position, Vec3(10, 0, 0));

        // A quarter turn about z moves (10, 0, 0) onto the y axis. The test leaves the direction
        // of the turn open, hence the absolute value.
        root->setRotationQuat(Quaternion(Vec3(0, 0, 1), 1.5707964f));
        root->update(0.1f);
        tech->update(0.1f);
        if (puRender) {
            EXPECT_NEAR(particle->position.x, 0.0f, 1e-4f);
            EXPECT_NEAR(std::fabs(particle->position.y), 10.0f, 1e-4f);
        } else {
            EXPECT_EQ(particle->position, Vec3(10, 0, 0));
        }
        // The next round builds a new root through the helper, so this one has to go first.
        releaseRoot();
    }
}

TEST_F(PUParticleSystem3DTest, DerivedTransformsOfMarkedSystemsAreTheirOwn)
{
    PUParticleSystem3D* parent = PUParticleSystem3D::create();
    parent->setPosition3D(Vec3(100, 0, 0));
    parent->setScale(3.0f);
    PUParticleSystem3D* system = PUParticleSystem3D::create();
    system->setPosition3D(Vec3(1, 2, 3));
    parent->addChild(system);
    Vec3 world = system->getDerivedPosition();
    // The child's x of 1 is scaled by the parent's 3 and added to 100, which makes 103. Once
    // marked for emission the system ignores its parent, and position, scale and orientation are
    // its own.
    EXPECT_NEAR(world.x, 103.0f, 1e-4f);
    EXPECT_NEAR(system->getDerivedScale().x, 3.0f, 1e-5f);
    system->setMarkedForEmission(true);
    EXPECT_EQ(system->getDerivedPosition(), Vec3(1, 2, 3));
    EXPECT_EQ(system->getDerivedScale(), Vec3(1, 1, 1));
    system->setRotationQuat(Quaternion(Vec3(1, 0, 0), 0.5f));
    const Quaternion own = system->getRotationQuat();
    EXPECT_EQ(system->getDerivedOrientation(), own);
}

TEST_F(PUParticleSystem3DTest, DisabledOrMarkedSystemsIgnoreUpdate)
{
    for (bool marked : {false, true}) {
        SCOPED_TRACE(marked);
        TestEmitter* emitter = nullptr;
        PUParticleSystem3D* tech = technique(&emitter, 100.0f);
        root->startParticleSystem();
        if (marked)
            tech->setMarkedForEmission(true);
        else
            tech->setEnabled(false);
        // A marked system is a template or is driven by a particle, so the regular update has to
        // pass it by without even preparing it.
        tech->update(0.1f);
        EXPECT_FALSE(tech->isPrepared());
        EXPECT_EQ(tech->getAliveParticleCount(), 0);
        // Driven directly it works.
        tech->setEnabled(true);
        // forceUpdate skips the check for the mark, which is still set in that round. 100 per
        // second for 0.1 gives 10.
        tech->forceUpdate(0.1f);
        EXPECT_EQ(tech->getAliveParticleCount(), 10);
        releaseRoot();
    }
}

TEST_F(PUParticleSystem3DTest, PausedSystemsWaitAndResume)
{
    TestEmitter* emitter = nullptr;
    PUParticleSystem3D* tech = technique(&emitter, 10.0f);
    root->startParticleSystem();
    root->pauseParticleSystem();
    EXPECT_EQ(tech->getState(), ParticleSystem3D::State::PAUSE);
    // The paused second is lost and not made up for: after resuming, one second at rate 10 gives
    // 10 and not 20.
    tech->update(1.0f);
    EXPECT_EQ(tech->getAliveParticleCount(), 0);
    root->resumeParticleSystem();
    EXPECT_EQ(tech->getState(), ParticleSystem3D::State::RUNNING);
    tech->update(1.0f);
    EXPECT_EQ(tech->getAliveParticleCount(), 10);
}

TEST_F(PUParticleSystem3DTest, EmittedEmittersEmitFromTheirParticles)
{
    TestEmitter* spawner = nullptr;
    PUParticleSystem3D* tech = technique(&spawner, 2.0f, 10.0f, 10.0f);
    spawner->setForceEmission(true);
    spawner->setEmitsType(PUParticleType::Emitter);
    spawner->setEmitsName("child");
    // The template. Emitted records hold clones of it, found by the name that the spawner emits.
    TestEmitter* child = TestEmitter::create(nullptr, "child");
    child->setRate(10.0f);
    tech->addEmitter(child);
    tech->setEmittedEmitterQuota(4);
    root->startParticleSystem();
    for (int i = 0; i < 10; ++i)
        tech->update(0.1f);

    // Set by the system itself, since another emitter emits this one by name.
    EXPECT_TRUE(child->isMarkedForEmission());
    const ParticlePool& emitters = tech->getEmittedEmitterParticlePool().at("child");
    EXPECT_EQ(records(emitters), 4u);
    ASSERT_EQ(emitters.getActiveCount(), 2u);
    std::vector<PUEmitter*> clones;
    for (PUParticle3D* p : live(emitters)) {
        EXPECT_EQ(p->particleType, PUParticleType::Emitter);
        auto* clone = static_cast<PUEmitter*>(p->particleEntityPtr);
        EXPECT_NE(clone, child);
        // The clone is moved to the place its particle had before the last move, which is where it
        // emits from.
        EXPECT_EQ(clone->getLocalPosition(), p->latestPosition);
        clones.push_back(clone);
    }
    // The clones emit at 10 per second each; the template itself does not.
    const std::vector<PUParticle3D*> visuals = live(tech->getParticlePool());
    // Two clones at 10 per second for about one second give 20 at most. The lower bound leaves
    // room for what is lost in the first frames and to rounding.
    EXPECT_GE(visuals.size(), 16u);
    EXPECT_LE(visuals.size(), 20u);
    for (PUParticle3D* p : visuals)
        EXPECT_TRUE(p->parentEmitter == clones[0] || p->parentEmitter == clones[1]);
    // The count covers the visual particles and the two that carry emitters.
    EXPECT_EQ(tech->getAliveParticleCount(), static_cast<int>(visuals.size()) + 2);
}

TEST_F(PUParticleSystem3DTest, EmittedEmittersMayEmitIntoThePoolBeingProcessed)
{
    // "child" emits more of itself: its clones append to the pool that is
    // being walked, and the walk reaches each new record in its frame.
    TestEmitter* spawner = nullptr;
    PUParticleSystem3D* tech = technique(&spawner, 1.0f);
    spawner->setForceEmission(true);
    spawner->setEmitsType(PUParticleType::Emitter);
    spawner->setEmitsName("child");
    TestEmitter* child = TestEmitter::create(nullptr, "child");
    child->setRate(10.0f);
    child->setEmitsType(PUParticleType::Emitter);
    child->setEmitsName("child");
    tech->addEmitter(child);
    tech->setEmittedEmitterQuota(6);
    root->startParticleSystem();
    for (int i = 0; i < 12; ++i)
        tech->update(0.1f);
    // Both emitters that emit "child" add a quota of records to its pool.
    const ParticlePool& emitters = tech->getEmittedEmitterParticlePool().at("child");
    // Two quotas of 6, and after twelve frames the chain has used them up.
    EXPECT_EQ(emitters.getActiveCount(), 12u);
    for (PUParticle3D* p : live(emitters))
        EXPECT_EQ(static_cast<PUEmitter*>(p->particleEntityPtr)->getLocalPosition(), p->latestPosition);
}

TEST_F(PUParticleSystem3DTest, EmittingANameThatIsNotThereEmitsNothing)
{
    // The name is looked up when the pools are built. Without a match no pool is made, so the 1.5
    // seconds at rate 10 have nothing to emit.
    for (PUParticleType kind : {PUParticleType::Emitter, PUParticleType::Technique, PUParticleType::Affector}) {
        SCOPED_TRACE(static_cast<int>(kind));
        TestEmitter* emitter = nullptr;
        PUParticleSystem3D* tech = technique(&emitter, 10.0f);
        emitter->setEmitsType(kind);
        emitter->setEmitsName("ghost");
        root->startParticleSystem();
        for (int i = 0; i < 3; ++i)
            tech->update(0.5f);
        EXPECT_TRUE(tech->getEmittedEmitterParticlePool().empty());
        EXPECT_TRUE(tech->getEmittedSystemParticlePool().empty());
        EXPECT_EQ(tech->getAliveParticleCount(), 0);
        releaseRoot();
    }
}

TEST_F(PUParticleSystem3DTest, EmittedTechniquesAreMovedAndUpdatedByTheirParticles)
{
    TestEmitter* spawner = nullptr;
    PUParticleSystem3D* t1 = technique(&spawner, 2.0f, 10.0f, 10.0f);
    spawner->setForceEmission(true);
    spawner->setEmitsType(PUParticleType::Technique);
    spawner->setEmitsName("t2");
    // Serves as the template: its clones sit in the pool of t1, while t2 itself is never prepared,
    // although it is updated in each frame.
    PUParticleSystem3D* t2 = PUParticleSystem3D::create();
    t2->setName("t2");
    TestEmitter* inner = TestEmitter::create(nullptr, "inner");
    inner->setRate(10.0f);
    t2->addEmitter(inner);
    root->addChild(t2);
    root->startParticleSystem();
    for (int i = 0; i < 10; ++i) {
        t1->update(0.1f);
        t2->update(0.1f);
    }
    EXPECT_TRUE(t2->isMarkedForEmission());
    EXPECT_EQ(t2->getAliveParticleCount(), 0); // a template only
    const ParticlePool& systems = t1->getEmittedSystemParticlePool().at("t2");
    // The default quota for emitted systems is 10, of which the forced emission uses 2.
    EXPECT_EQ(records(systems), 10u);
    ASSERT_EQ(systems.getActiveCount(), 2u);
    int inside = 0;
    for (PUParticle3D* p : live(systems)) {
        auto* clone = static_cast<PUParticleSystem3D*>(p->particleEntityPtr);
        EXPECT_NE(clone, t2);
        EXPECT_EQ(clone->getPosition3D(), p->latestPosition);
        // Clones belong to the root of the technique that emits them, not to that technique.
        EXPECT_EQ(clone->getParentParticleSystem(), root);
        EXPECT_TRUE(clone->isMarkedForEmission());
        // Updated once a frame since its emission, in the first one.
        EXPECT_NEAR(clone->getTimeElapsedSinceStart(), 1.0f, 1e-4f);
        inside += clone->getAliveParticleCount();
    }
    EXPECT_FALSE(t2->isPrepared());
    // The two carrying particles plus whatever lives inside the clones.
    EXPECT_EQ(t1->getAliveParticleCount(), 2 + inside);
}

TEST_F(PUParticleSystem3DTest, PoolsAreBuiltOnceAndNeverGrow)
{
    TestEmitter* spawner = nullptr;
    PUParticleSystem3D* tech = technique(&spawner, 300.0f, 0.5f);
    spawner->setEmitsType(PUParticleType::Emitter);
    spawner->setEmitsName("child");
    spawner->setLife(0.3f);
    TestEmitter* child = TestEmitter::create(nullptr, "child");
    child->setRate(100.0f);
    child->setLife(0.5f);
    tech->addEmitter(child);
    tech->setEmittedEmitterQuota(20);
    tech->setParticleQuota(100);
    root->startParticleSystem();
    tech->update(0.016f);
    // Raised after the first update, so this comes too late: the pools keep the sizes of 20 and
    // 100 they were prepared with.
    tech->setEmittedEmitterQuota(50);
    tech->setParticleQuota(500);
    size_t most = 0;
    for (int i = 0; i < 1000; ++i) {
        tech->update(0.016f);
        EXPECT_EQ(records(tech->getParticlePool()), 100u);
        EXPECT_EQ(records(tech->getEmittedEmitterParticlePool().at("child")), 20u);
        most = std::max(most, tech->getParticlePool().getActiveCount());
    }
    // 20 emitters at 100 per second with a life of 0.5 want about 1000 particles, so the pool of
    // 100 does fill up, and the size checks above are made under full load.
    EXPECT_EQ(most, 100u);
}

TEST_F(PUParticleSystem3DTest, CloneCopiesStructureButNoParticles)
{
    TestEmitter* emitter = nullptr;
    PUParticleSystem3D* tech = technique(&emitter, 20.0f);
    root->setName("root");
    TestRender* render = TestRender::create();
    render->setRenderType("Billboard");
    tech->setRender(render);
    tech->addBehaviourTemplate(PUBehaviour::create());
    tech->setParticleQuota(42);
    tech->setDefaultWidth(7);
    tech->setMaxVelocity(3);
    tech->setKeepLocal(true);
    PUParticleSystem3D* second = PUParticleSystem3D::create();
    second->setName("second");
    root->addChild(second);
    root->startParticleSystem();
    // The source has particles and elapsed time by now, so the zeros expected of the copy show
    // that run state is left behind.
    tech->update(0.5f);

    PUParticleSystem3D* copy = root->clone();
    EXPECT_EQ(copy->getName(), "root");
    ASSERT_EQ(copy->getChildrenCount(), 2);
    auto* techCopy = static_cast<PUParticleSystem3D*>(copy->getChildren().at(0));
    EXPECT_EQ(techCopy->getName(), "t");
    EXPECT_EQ(copy->getChildren().at(1)->getName(), "second");
    EXPECT_EQ(techCopy->getParentParticleSystem(), copy);
    EXPECT_EQ(techCopy->getParticleQuota(), 42u);
    EXPECT_EQ(techCopy->getDefaultWidth(), 7.0f);
    EXPECT_EQ(techCopy->getMaxVelocity(), 3.0f);
    EXPECT_TRUE(techCopy->isKeepLocal());
    EXPECT_EQ(techCopy->getAliveParticleCount(), 0);
    EXPECT_EQ(techCopy->getTimeElapsedSinceStart(), 0.0f);
    EXPECT_FALSE(techCopy->isPrepared());
    auto* renderCopy = dynamic_cast<TestRender*>(techCopy->getRender());
    ASSERT_NE(renderCopy, nullptr);
    EXPECT_NE(renderCopy, render);
    EXPECT_EQ(renderCopy->getRenderType(), "Billboard");
    // The render is a new object, but its state block is shared with the source. Behaviour
    // templates are cloned.
    EXPECT_EQ(renderCopy->getStateBlock(), render->getStateBlock());
    ASSERT_EQ(techCopy->getBehaviourTemplates().size(), 1);
    EXPECT_NE(techCopy->getBehaviourTemplates().at(0), tech->getBehaviourTemplates().at(0));
    // The emitter's type word is unknown to the factory: not copied.
    EXPECT_TRUE(techCopy->getEmitters().empty());

    // The copy outlives its source.
    copy->retain();
    releaseRoot();
    pool.clear();
    copy->startParticleSystem();
    techCopy->update(0.1f);
    copy->release();
}

TEST_F(PUParticleSystem3DTest, EmptyScriptGivesNoSystem)
{
    testsupport::TempDir dir;
    EXPECT_EQ(PUParticleSystem3D::create(dir.write("empty.pu", "")), nullptr);
    EXPECT_EQ(PUParticleSystem3D::create(dir.write("comment.pu", "// nothing\n")), nullptr);
    EXPECT_EQ(PUParticleSystem3D::create(dir.write("a.pu", ""), dir.write("m.material", "")), nullptr);
    // An empty system block is enough: what counts is that the script names a system.
    EXPECT_NE(PUParticleSystem3D::create(dir.write("full.pu", "system s\n{\n}\n")), nullptr);
}

TEST_F(PUParticleSystem3DTest, MaterialFolderRules)
{
    testsupport::TempDir dir;
    const std::string script = "system s\n{\n}\n";
    const std::string material = "material %s\n{\n technique\n {\n  pass\n  {\n  }\n }\n}\n";
    // Puts the name in place of the two characters %s.
    auto materialNamed = [&](const std::string& name) {
        std::string text = material;
        text.replace(text.find("%s"), 2, name);
        return text;
    };
    // A script at a/b/scripts takes its materials from a/b/materials, the folder next to its own.
    dir.write("a/b/scripts/x.pu", script);
    dir.write("a/b/scripts/y.pu", script);
    dir.write("a/b/materials/one.material", materialNamed("One"));
    // The list is process-wide and may already hold entries, hence the comparison with its size
    // before. As a reference it shows later loads as well.
    const auto& folders = PUParticleSystem3D::getLoadedMaterialFolders();
    const size_t before = folders.size();
    // The rule reads the path within the search path that holds it.
    SearchPathsFor paths(dir.path());

    // Backslashes count as slashes.
    std::string backslashed = dir / "a/b/scripts/x.pu";
    // Only the part below the temporary folder is turned, so the search path still matches the
    // beginning of the name.
    std::replace(backslashed.begin() + static_cast<long>(dir.path().size()), backslashed.end(), '/', '\\');
    EXPECT_NE(PUParticleSystem3D::create(backslashed), nullptr);
    ASSERT_EQ(folders.size(), before + 1);
    EXPECT_EQ(folders.back(), dir / "a/b/materials");
    EXPECT_NE(PUMaterialCache::Instance()->getMaterial("One"), nullptr);

    // The second system of the folder does not load it again.
    dir.write("a/b/materials/two.material", materialNamed("Two"));
    EXPECT_NE(PUParticleSystem3D::create(dir / "a/b/scripts/y.pu"), nullptr);
    EXPECT_EQ(folders.size(), before + 1);
    // The file was written after the folder had been read, so its absence proves that the folder
    // was not read a second time.
    EXPECT_EQ(PUMaterialCache::Instance()->getMaterial("Two"), nullptr);

    // A script that cannot be found: "materials" of the search paths.
    EXPECT_EQ(PUParticleSystem3D::create("no-such-script.pu"), nullptr);
    EXPECT_NE(std::find(folders.begin(), folders.end(), "materials"), folders.end());

    // The one material file of the other form.
    dir.write("c/m.material", materialNamed("Three"));
    EXPECT_NE(PUParticleSystem3D::create(dir / "a/b/scripts/x.pu", dir / "c/m.material"), nullptr);
    EXPECT_NE(PUMaterialCache::Instance()->getMaterial("Three"), nullptr);

    // A script at a game's root, or one folder below it, reads nothing
    // above the game's folder (it listed the folder beside the game's).
    dir.write("game/fx.pu", script);
    dir.write("game/effects/fx.pu", script);
    dir.write("materials/other.material", materialNamed("OtherGames"));
    // Now the game folder is the one search path, and the materials folder beside it lies outside.
    // The last two checks look for that folder in the list and for its material in the cache.
    SearchPathsFor gamePaths(dir / "game");
    EXPECT_NE(PUParticleSystem3D::create(dir / "game/fx.pu"), nullptr);
    EXPECT_NE(PUParticleSystem3D::create("effects/fx.pu"), nullptr);
    EXPECT_EQ(std::find(folders.begin(), folders.end(), dir / "materials"), folders.end());
    EXPECT_EQ(PUMaterialCache::Instance()->getMaterial("OtherGames"), nullptr);
}

// Loading a script into a loaded system replaces its techniques (they were
// appended: 6 became 12); a failed load changes nothing.
TEST_F(PUParticleSystem3DTest, LoadingAgainReplacesTheTechniques)
{
    testsupport::TempDir dir;
    dir.write("fx/a.pu", "system a\n{\n technique one\n {\n }\n technique two\n {\n }\n}\n");
    dir.write("fx/b.pu", "system b\n{\n technique three\n {\n }\n}\n");
    // Names of the children that are particle systems. The plain node added below is filtered out
    // by the cast.
    auto names = [](PUParticleSystem3D* system) {
        std::vector<std::string> out;
        for (Node* child : system->getChildren())
            if (dynamic_cast<PUParticleSystem3D*>(child))
                out.push_back(child->getName());
        return out;
    };
    PUParticleSystem3D* system = PUParticleSystem3D::create(dir / "fx/a.pu");
    ASSERT_NE(system, nullptr);
    system->setScale(3.0f);
    Node* other = Node::create();
    system->addChild(other);
    ASSERT_EQ(names(system), (std::vector<std::string>{"one", "two"}));
    PUParticleSystem3D* one = static_cast<PUParticleSystem3D*>(system->getChildByName("one"));
    // Keeps the old technique alive past its replacement, so that its detached and stopped state
    // can be read. The new technique has the same name but is another object.
    one->retain();
    system->startParticleSystem();

    EXPECT_TRUE(system->initWithFilePath(dir / "fx/a.pu"));
    EXPECT_EQ(names(system), (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(one->getParent(), nullptr);
    EXPECT_EQ(one->getState(), ParticleSystem3D::State::STOP);
    one->release();
    EXPECT_TRUE(system->initWithFilePath(dir / "fx/b.pu"));
    EXPECT_EQ(names(system), (std::vector<std::string>{"three"}));
    EXPECT_EQ(other->getParent(), system) << "other children stay";
    EXPECT_EQ(system->getScaleX(), 3.0f) << "what the script does not set stays";

    // The failed load logs; the capture keeps that out of the test output, and the text is not
    // checked.
    testsupport::logOf([&] { EXPECT_FALSE(system->initWithFilePath(dir / "fx/absent.pu")); });
    EXPECT_EQ(names(system), (std::vector<std::string>{"three"}));
}

TEST_F(PUParticleSystem3DTest, PreparationCapsTheRecordsOfASystem)
{
    TestEmitter* emitter = nullptr;
    PUParticleSystem3D* tech = technique(&emitter, 1.0f);
    tech->setName("greedy");
    // Far more than can be prepared. The pool is cut to the maximum, and the one line logged names
    // the system.
    tech->setParticleQuota(4000000000u);
    root->startParticleSystem();
    const std::string out = testsupport::logOf([&] { tech->update(0.1f); });
    EXPECT_EQ(testsupport::lineCount(out), 1);
    EXPECT_NE(out.find("greedy"), std::string::npos);
    EXPECT_EQ(records(tech->getParticlePool()), PUParticleSystem3D::MAX_PREPARED_RECORDS);
}

// Each technique is prepared from its own update: the root holds one budget
// for all of them.
TEST_F(PUParticleSystem3DTest, TheRootHoldsTheRecordBudgetOfItsTechniques)
{
    // Six techniques that each ask for far more than the budget.
    PUParticleSystem3D* first = technique(nullptr, 1.0f);
    std::vector<PUParticleSystem3D*> techniques = {first};
    for (int i = 1; i < 6; ++i) {
        PUParticleSystem3D* tech = PUParticleSystem3D::create();
        tech->setName("t" + std::to_string(i));
        tech->addEmitter(TestEmitter::create(nullptr));
        root->addChild(tech);
        techniques.push_back(tech);
    }
    for (PUParticleSystem3D* tech : techniques)
        tech->setParticleQuota(4000000000u);
    root->startParticleSystem();
    testsupport::logOf([&] {
        for (PUParticleSystem3D* tech : techniques)
            tech->update(0.1f);
    });
    size_t total = 0;
    for (PUParticleSystem3D* tech : techniques)
        total += records(tech->getParticlePool());
    // The sum, not each pool by itself, has to meet the maximum: a later technique gets what the
    // earlier ones have left over.
    EXPECT_EQ(PUParticleSystem3D::MAX_PREPARED_RECORDS, total);
}

// A record that holds a clone counts by its memory: a quota of a million
// emitted techniques or emitters stays within the memory of a million plain
// records (it took gigabytes).
TEST_F(PUParticleSystem3DTest, EmittedRecordsCountByTheirWeight)
{
    // Ends the test should the preparation of this many records hang or crawl.
    testsupport::Watchdog watchdog("a million emitted records", std::chrono::seconds(120));
    // The most records a quota may yield. A record with a technique weighs at least 8 plain ones
    // and one with an emitter at least 2, so the maximum is divided by that.
    struct Case {
        PUParticleType emits;
        unsigned int mostRecords;
    };
    for (const Case& c : {Case{PUParticleType::Technique, PUParticleSystem3D::MAX_PREPARED_RECORDS / 8},
                          Case{PUParticleType::Emitter, PUParticleSystem3D::MAX_PREPARED_RECORDS / 2}}) {
        SCOPED_TRACE(c.emits == PUParticleType::Technique ? "technique" : "emitter");
        PUParticleSystem3D* a = technique(nullptr, 1.0f);
        a->setName("a");
        // Keeps the pool of visual particles out of the count, so the budget goes to the emitted
        // records.
        a->setParticleQuota(1);
        a->setEmittedSystemQuota(1000000);
        a->setEmittedEmitterQuota(1000000);
        // A kind the factory knows, unlike the test emitter, because cloning goes through the
        // factory.
        PUEmitter* toB = PUEmitterFactory::Instance()->createEmitter("Point");
        toB->setName("toB");
        toB->setEmitterType("Point");
        toB->setEmitsType(c.emits);
        toB->setEmitsName("b");
        a->addEmitter(toB);
        if (c.emits == PUParticleType::Technique) {
            PUParticleSystem3D* b = PUParticleSystem3D::create();
            b->setName("b");
            b->setParticleQuota(1);
            b->setMarkedForEmission(true);
            root->addChild(b);
        } else {
            PUEmitter* b = PUEmitterFactory::Instance()->createEmitter("Point");
            b->setName("b");
            b->setEmitterType("Point");
            b->setMarkedForEmission(true);
            a->addEmitter(b);
        }
        root->startParticleSystem();
        const std::string out = testsupport::logOf([&] { a->update(0.1f); });
        EXPECT_EQ(testsupport::lineCount(out), 1) << out;
        const auto& pools = c.emits == PUParticleType::Technique ? a->getEmittedSystemParticlePool()
                                                                  : a->getEmittedEmitterParticlePool();
        const size_t made = records(pools.at("b"));
        // The lower bound keeps the test from passing when the limit cuts the pool down to next to
        // nothing.
        EXPECT_GT(made, 1000u);
        EXPECT_LE(made, c.mostRecords);
        root->stopParticleSystem();
        releaseRoot();
        // Frees the clones of this round before the next one builds its own.
        pool.clear();
    }
}

// a emits b, b emits a: one line however many clones of b are prepared.
TEST_F(PUParticleSystem3DTest, AChainedSelfEmissionLogsOneLine)
{
    PUParticleSystem3D* a = technique(nullptr, 1.0f);
    a->setName("a");
    // Five clones of b are prepared, and each of them has an emitter that would emit a again.
    a->setEmittedSystemQuota(5);
    // Factory kinds: the clones of b get copies of its emitter.
    PUEmitter* toB = PUEmitterFactory::Instance()->createEmitter("Point");
    toB->setName("toB");
    toB->setEmitterType("Point");
    toB->setEmitsType(PUParticleType::Technique);
    toB->setEmitsName("b");
    a->addEmitter(toB);
    PUParticleSystem3D* b = PUParticleSystem3D::create();
    b->setName("b");
    b->setMarkedForEmission(true);
    PUEmitter* toA = PUEmitterFactory::Instance()->createEmitter("Point");
    toA->setName("toA");
    toA->setEmitterType("Point");
    toA->setEmitsType(PUParticleType::Technique);
    toA->setEmitsName("a");
    b->addEmitter(toA);
    root->addChild(b);
    root->startParticleSystem();
    const std::string out = testsupport::logOf([&] { a->update(0.1f); });
    EXPECT_EQ(1, testsupport::lineCount(out)) << out;
    // The line names a, the system whose emission inside b is refused. The clones of b are still
    // made, all five.
    EXPECT_NE(std::string::npos, out.find("\"a\"")) << out;
    EXPECT_EQ(5u, records(a->getEmittedSystemParticlePool().at("b")));
}

// Only the system's own affector kind is taken; a step that is negative or
// not finite is ignored, so no life becomes NaN.
TEST_F(PUParticleSystem3DTest, ForeignAffectorsAndBrokenStepsAreRefused)
{
    PUParticleSystem3D* tech = technique(nullptr, 20.0f, 1.0f);
    auto* plain = new Particle3DAffector();
    const std::string out = testsupport::logOf([&] { tech->addAffector(plain); });
    // Gives up the test's own reference; the refused affector was not added to the system.
    plain->release();
    EXPECT_EQ(1, testsupport::lineCount(out)) << out;
    EXPECT_EQ(0, tech->getAffectorCount());
    tech->addAffector(TestAffector::create());
    EXPECT_EQ(1, tech->getAffectorCount());

    root->startParticleSystem();
    tech->update(0.5f);
    const int alive = tech->getAliveParticleCount();
    ASSERT_GT(alive, 0);
    // Passed through forceUpdate, so it is the step itself that has to be checked.
    for (const float step : {std::nanf(""), -1.0f, std::numeric_limits<float>::infinity()})
        tech->forceUpdate(step);
    EXPECT_EQ(alive, tech->getAliveParticleCount());
    for (PUParticle3D* p : live(tech->getParticlePool()))
        EXPECT_TRUE(std::isfinite(p->timeToLive));
    tech->update(2.0f);
    EXPECT_LT(tech->getAliveParticleCount(), alive + 1);
    // A step of 0 is valid and changes no life. The check that follows would catch a negative step
    // taken earlier, since subtracting it would push a life above the initial 1.
    tech->update(0.0f);
    for (PUParticle3D* p : live(tech->getParticlePool()))
        EXPECT_LE(p->timeToLive, 1.0f);
}

// The compiler, the translators and the material cache go when the director
// is reset at exit, the loaded folders with the cache.
TEST_F(PUParticleSystem3DTest, ScriptCachesGoWithTheDirectorsReset)
{
    testsupport::TempDir dir;
    SearchPathsFor paths(dir.path());
    dir.write("a/materials/one.material", "material One\n{\n technique\n {\n  pass\n  {\n  }\n }\n}\n");
    PUParticleSystem3D* system = PUParticleSystem3D::create(dir.write("a/scripts/x.pu", "system s\n{\n}\n"));
    ASSERT_NE(nullptr, system);
    ASSERT_NE(nullptr, PUMaterialCache::Instance()->getMaterial("One"));
    EXPECT_FALSE(PUParticleSystem3D::getLoadedMaterialFolders().empty());
    // A dispatcher without a view is off; the client's is on.
    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    const bool enabled = dispatcher->isEnabled();
    // Switched on just for this event and put back afterwards, as the dispatcher is shared with
    // other tests.
    dispatcher->setEnabled(true);
    dispatcher->dispatchCustomEvent(Director::EVENT_RESET);
    dispatcher->setEnabled(enabled);
    // The cache and the folder list have to go together: if the list stayed, the folder would
    // count as loaded and the next script would not find its material.
    EXPECT_EQ(nullptr, PUMaterialCache::Instance()->getMaterial("One"));
    EXPECT_TRUE(PUParticleSystem3D::getLoadedMaterialFolders().empty());
    // Made again on the next use.
    EXPECT_NE(nullptr, PUParticleSystem3D::create(dir / "a/scripts/x.pu"));
    EXPECT_NE(nullptr, PUMaterialCache::Instance()->getMaterial("One"));
}

TEST_F(PUParticleSystem3DTest, ASelfEmittingTechniqueIsNotCloned)
{
    TestEmitter* self = nullptr;
    PUParticleSystem3D* t = technique(&self, 1.0f);
    // A clone of t would hold an emitter that emits t again, and so on without end. The name is
    // therefore refused with one line, and no pool is made for it.
    self->setForceEmission(true);
    self->setEmitsType(PUParticleType::Technique);
    self->setEmitsName("t");
    root->startParticleSystem();
    const std::string out = testsupport::logOf([&] { t->update(0.1f); });
    EXPECT_EQ(testsupport::lineCount(out), 1);
    EXPECT_NE(out.find("\"t\""), std::string::npos);
    EXPECT_TRUE(t->getEmittedSystemParticlePool().empty());
    t->update(0.1f);
    EXPECT_EQ(t->getAliveParticleCount(), 0);
}

TEST_F(PUParticleSystem3DTest, RemovedEmittersAndTechniquesWhileParticlesLive)
{
    TestEmitter* spawner = nullptr;
    PUParticleSystem3D* t1 = technique(&spawner, 2.0f);
    spawner->setForceEmission(true);
    spawner->setEmitsType(PUParticleType::Technique);
    spawner->setEmitsName("t2");
    TestAffector* affector = TestAffector::create();
    // With a name to exclude, the affector has to tell particles apart by their emitter, also
    // after the emitters are gone.
    affector->addEmitterToExclude("nobody");
    t1->addAffector(affector);
    TestEmitter* visual = TestEmitter::create(nullptr, "visual");
    visual->setRate(20.0f);
    t1->addEmitter(visual);
    PUParticleSystem3D* t2 = PUParticleSystem3D::create();
    t2->setName("t2");
    t2->addEmitter(TestEmitter::create(nullptr, "inner"));
    root->addChild(t2);
    root->startParticleSystem();
    for (int i = 0; i < 5; ++i)
        t1->update(0.1f);
    ASSERT_GT(t1->getParticlePool().getActiveCount(), 0u);

    // The template technique goes while its clones live.
    root->removeChild(t2);
    pool.clear();
    t1->removeAllEmitter();
    pool.clear();
    // Living particles outlast their emitter, so their pointer to it must be cleared.
    for (PUParticle3D* p : live(t1->getParticlePool()))
        EXPECT_EQ(p->parentEmitter, nullptr);
    TestEmitter* fresh = TestEmitter::create(nullptr, "fresh");
    t1->addEmitter(fresh);
    for (int i = 0; i < 5; ++i)
        t1->update(0.1f);
    EXPECT_GT(affector->updated.size(), 0u);

    // A technique taken out of its root forgets it.
    t1->retain();
    t1->removeFromParent();
    EXPECT_EQ(t1->getParentParticleSystem(), nullptr);
    t1->update(0.1f);
    t1->release();
}

TEST_F(PUParticleSystem3DTest, ATechniqueOutlivesItsRootWithItsEmittedTechniques)
{
    TestEmitter* spawner = nullptr;
    // Emitted techniques that expire and come back are prepared again.
    PUParticleSystem3D* t1 = technique(&spawner, 20.0f, 0.15f);
    spawner->setEmitsType(PUParticleType::Technique);
    spawner->setEmitsName("t2");
    PUParticleSystem3D* t2 = PUParticleSystem3D::create();
    t2->setName("t2");
    root->addChild(t2);
    root->startParticleSystem();
    t1->update(0.1f);
    // 20 per second for 0.1 gives 2. With a life of 0.15 the ten updates further down reuse the
    // records several times over.
    ASSERT_EQ(t1->getEmittedSystemParticlePool().at("t2").getActiveCount(), 2u);
    t1->update(0.1f);

    t1->retain();
    t1->removeFromParent();
    // Unscheduled, the root goes for good.
    root->stopParticleSystem();
    root->update(0.1f);
    releaseRoot();
    pool.clear();
    for (int i = 0; i < 10; ++i)
        t1->update(0.1f);
    for (PUParticle3D* p : live(t1->getEmittedSystemParticlePool().at("t2")))
        EXPECT_EQ(static_cast<PUParticleSystem3D*>(p->particleEntityPtr)->getParentParticleSystem(), nullptr);
    t1->release();
}

TEST_F(PUParticleSystem3DTest, UnsetSystemsOfBothClassesAreSafe)
{
    // Made with new and given no emitter, render or affector, so each call meets empty lists and
    // null pointers. Most of the test is that the calls return.
    auto* plain = new ParticleSystem3D();
    plain->startParticleSystem();
    plain->update(0.1f);
    plain->draw(nullptr, Mat4(), 0);
    plain->setEmitter(nullptr);
    plain->setRender(nullptr);
    plain->removeAffector(2);
    EXPECT_EQ(plain->getAffector(0), nullptr);
    EXPECT_EQ(plain->getAliveParticleCount(), 0);
    plain->stopParticleSystem();
    plain->release();

    auto* system = new PUParticleSystem3D();
    system->startParticleSystem();
    system->update(0.1f);
    system->forceUpdate(0.1f);
    system->pauseParticleSystem();
    system->resumeParticleSystem();
    system->draw(nullptr, Mat4(), 0);
    // No emitter to emit from, then no target for a copy, then a copy of a system onto itself:
    // nothing may happen in these three calls.
    system->forceEmission(nullptr, 5);
    system->copyAttributesTo(nullptr);
    system->copyAttributesTo(system);
    system->setRender(nullptr);
    system->setEmitter(nullptr);
    system->removeAffector(3);
    EXPECT_EQ(system->getAffector(3), nullptr);
    EXPECT_EQ(system->getAffector("x"), nullptr);
    EXPECT_EQ(system->getAliveParticleCount(), 0);
    // A clone of an empty system is a working empty system, which can be started and updated
    // without producing particles.
    PUParticleSystem3D* copy = system->clone();
    copy->startParticleSystem();
    copy->update(0.1f);
    EXPECT_EQ(copy->getAliveParticleCount(), 0);
    system->stopParticleSystem();
    system->update(0.1f);
    system->release();
}

// A copy takes the source's parent system: never one that would make the
// target its own ancestor (the next frame walked the loop for ever).
TEST_F(PUParticleSystem3DTest, ACopyNeverMakesASystemItsOwnAncestor)
{
    // A loop among parent systems would be walked without end; the watchdog turns that into a
    // failure.
    testsupport::Watchdog watchdog("a copy onto a parent", std::chrono::seconds(60));
    PUParticleSystem3D* tech = technique(nullptr, 10.0f);
    root->setName("fx");
    root->startParticleSystem();
    tech->update(0.1f);
    ASSERT_EQ(tech->getParentParticleSystem(), root);

    // The child onto its root: refused, the root unchanged.
    const std::string out = testsupport::logOf([&] { tech->copyAttributesTo(root); });
    EXPECT_EQ(testsupport::lineCount(out), 1) << out;
    EXPECT_NE(out.find("\"fx\""), std::string::npos) << out;
    EXPECT_EQ(root->getParentParticleSystem(), nullptr);
    EXPECT_EQ(root->getName(), "fx");
    EXPECT_EQ(root->getChildrenCount(), 1);
    // Updates walk up the parent systems, so running both again shows that no loop was left
    // behind.
    root->startParticleSystem();
    for (int i = 0; i < 3; ++i) {
        root->update(0.1f);
        tech->update(0.1f);
    }
    EXPECT_GT(tech->getAliveParticleCount(), 0);

    // Two roots copied crosswise: the first copy is taken, the second would
    // close a loop and is refused.
    auto* otherRoot = PUParticleSystem3D::create();
    otherRoot->setName("other");
    auto* otherTech = PUParticleSystem3D::create();
    otherTech->setName("u");
    otherRoot->addChild(otherTech);
    otherRoot->startParticleSystem();
    // Allowed: root has no parent system yet, so otherRoot below root closes no loop.
    tech->copyAttributesTo(otherRoot);
    EXPECT_EQ(otherRoot->getParentParticleSystem(), root);
    // The parent of otherTech is otherRoot, which now has root as its parent. Taking it over would
    // give root, otherRoot, root.
    const std::string crosswise = testsupport::logOf([&] { otherTech->copyAttributesTo(root); });
    EXPECT_EQ(testsupport::lineCount(crosswise), 1) << crosswise;
    EXPECT_EQ(root->getParentParticleSystem(), nullptr);
    // A start that would link a child to a system below it is refused too.
    otherRoot->addChild(root);
    // A start makes the starting system the parent system of its children. For root that would
    // close the same loop, so this link is left out with one line, while otherTech is linked as
    // usual.
    const std::string started = testsupport::logOf([&] { otherRoot->startParticleSystem(); });
    EXPECT_EQ(testsupport::lineCount(started), 1) << started;
    EXPECT_EQ(root->getParentParticleSystem(), nullptr);
    root->update(0.1f);
    tech->update(0.1f);
    otherTech->update(0.1f);
    // Takes root out of the other tree again, back to where the fixture expects it.
    root->removeFromParent();
    otherRoot->stopParticleSystem();
}

TEST_F(PUParticleSystem3DTest, PlainRenderIsDrawnAndNotifiedAndAStandAloneSystemRuns)
{
    // No root: no parent system.
    auto* system = PUParticleSystem3D::create();
    TestEmitter* emitter = TestEmitter::create();
    emitter->setRate(10.0f);
    emitter->setKeepLocal(true);
    system->addEmitter(emitter);
    // Emitter and system both keep local space while the system moves without a root above it; the
    // missing parent must not matter.
    system->setKeepLocal(true);
    PlainRender* render = PlainRender::create();
    system->setRender(render);
    system->startParticleSystem();
    EXPECT_EQ(render->starts, 1);
    system->setPosition3D(Vec3(5, 0, 0));
    for (int i = 0; i < 3; ++i)
        system->update(0.1f);
    // 10 per second for three steps of 0.1 gives 3.
    EXPECT_EQ(system->getAliveParticleCount(), 3);
    // A plain render gets the draw call passed on. Once the system is disabled the call stops
    // there, so the counter stays at 1.
    system->draw(nullptr, Mat4(), 0);
    EXPECT_EQ(render->draws, 1);
    system->setEnabled(false);
    system->draw(nullptr, Mat4(), 0);
    EXPECT_EQ(render->draws, 1);
}

} // namespace
} // namespace veved2d
