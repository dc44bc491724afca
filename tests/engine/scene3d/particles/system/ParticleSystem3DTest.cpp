/*
 * Tests the particle system together with its record pool and the parts it drives. Small
 * subclasses of the system, emitter and affector count or log their calls, so order and frequency
 * show up as plain values to compare. The pool tests work on a bare pool filled with numbered
 * records, walking it with getFirst and getNext while records move between the active and free
 * lists. The system tests then follow state changes through to the render and the scheduler, check
 * reference counts as parts are swapped, and pin down when update and draw reach those parts.
 */
#include "engine/base/Director.h"
#include "engine/base/Scheduler.h"
#include "engine/scene3d/particles/Particle3DTestSupport.h"
#include "engine/scene3d/particles/system/ParticleSystem3D.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace veved2d {
namespace {

using particle3d_test::Log;
using particle3d_test::PlainRender;

// A plain system that claims a live count and counts its scheduled updates.
class CountingSystem : public ParticleSystem3D {
public:
    static CountingSystem* create()
    {
        auto* system = new CountingSystem();
        // The autorelease pool takes over the reference from new, so tests must not release the
        // system themselves.
        system->autorelease();
        return system;
    }
    int getAliveParticleCount() const override { return alive; }
    void update(float delta) override
    {
        ++updates;
        ParticleSystem3D::update(delta);
    }
    int alive = 0;
    int updates = 0;
};

class LoggingEmitter : public Particle3DEmitter {
public:
    explicit LoggingEmitter(Log* log) : _log(log) {}
    void updateEmitter(Particle3D* particle, float /*delta*/) override
    {
        _log->push_back("e" + std::to_string(particle->userValues["id"]));
    }

private:
    // Borrowed from the test body, so the log has to outlive every update that reaches this
    // emitter.
    Log* _log;
};

class LoggingAffector : public Particle3DAffector {
public:
    LoggingAffector(Log* log, std::string name) : _log(log), _name(std::move(name)) {}
    void updateAffector(Particle3D* particle, float /*delta*/) override
    {
        _log->push_back(_name + std::to_string(particle->userValues["id"]));
    }

private:
    Log* _log;
    std::string _name;
};

// n active records with ids 0 .. n-1.
void fill(ParticlePool& pool, int n)
{
    // New records start out free. Activating n of them afterwards empties the free list of a fresh
    // pool and keeps the active list in id order.
    for (int i = 0; i < n; ++i) {
        auto* particle = new Particle3D();
        particle->userValues["id"] = i;
        pool.addData(particle);
    }
    for (int i = 0; i < n; ++i)
        pool.createData();
}

std::vector<int> ids(const ParticlePool::PoolList& list)
{
    std::vector<int> out;
    for (Particle3D* particle : list)
        out.push_back(particle->userValues["id"]);
    return out;
}

class ParticleSystem3DTest : public particle3d_test::Particle3DTest {};

TEST_F(ParticleSystem3DTest, PoolCreateDataMovesTheFirstFreeRecordAndStopsWhenNoneIsFree)
{
    ParticlePool pool;
    fill(pool, 2);
    EXPECT_EQ(pool.createData(), nullptr);
    EXPECT_EQ(pool.getActiveCount(), 2u);
    EXPECT_EQ(ids(pool.getActiveDataList()), (std::vector<int>{0, 1}));
    pool.lockAllDatas();
    EXPECT_EQ(pool.getFirst(), nullptr);
    EXPECT_EQ(pool.getNext(), nullptr);
    EXPECT_EQ(pool.getActiveCount(), 0u);
    // Locking kept the order of the records, so the first one freed, id 0, is the first to be
    // handed out again.
    EXPECT_EQ(pool.createData()->userValues["id"], 0);

    // A copy holds the same records and walks its own lists.
    pool.createData();
    pool.getFirst();
    ParticlePool copy(pool);
    EXPECT_EQ(copy.getActiveDataList(), pool.getActiveDataList());
    EXPECT_EQ(copy.getUnActiveDataList(), pool.getUnActiveDataList());
    // The original's cursor stands on record 0 with record 1 still ahead. A copied cursor would
    // return record 1 here, so null shows that the copy has no walk in progress.
    EXPECT_EQ(copy.getNext(), nullptr);
    // Both pools hold the same record pointers, so the copy lets go of them before the original
    // removes its records.
    copy = ParticlePool();
    EXPECT_EQ(copy.getActiveCount(), 0u);
    pool.removeAllDatas();
    EXPECT_EQ(pool.getActiveCount() + pool.getFreeCount(), 0u);
}

TEST_F(ParticleSystem3DTest, PoolLockAtTheCursorVisitsEveryRecordOnce)
{
    // Covers the first, a middle and the last of five records, since taking the current record out
    // of the list must not make the walk skip its neighbour or end early.
    for (int locked : {0, 2, 4}) {
        SCOPED_TRACE(locked);
        ParticlePool pool;
        fill(pool, 5);
        std::vector<int> visited;
        for (Particle3D* p = pool.getFirst(); p; p = pool.getNext()) {
            visited.push_back(p->userValues["id"]);
            if (p->userValues["id"] == locked)
                pool.lockLatestData();
        }
        EXPECT_EQ(visited, (std::vector<int>{0, 1, 2, 3, 4}));
        EXPECT_EQ(ids(pool.getUnActiveDataList()), (std::vector<int>{locked}));
        EXPECT_EQ(pool.getActiveCount(), 4u);
        pool.removeAllDatas();
    }
}

TEST_F(ParticleSystem3DTest, PoolWalkReachesRecordsAppendedDuringIt)
{
    // Every record locked, the last one included, and one appended after the
    // last: the walk still reaches the appended record.
    ParticlePool pool;
    fill(pool, 3);
    auto* spare = new Particle3D();
    spare->userValues["id"] = 9;
    // Added after fill has done its activations, so this record stays free and sits at the front
    // of the free list when the walk starts.
    pool.addData(spare);
    std::vector<int> visited;
    for (Particle3D* p = pool.getFirst(); p; p = pool.getNext()) {
        const int id = p->userValues["id"];
        visited.push_back(id);
        if (id != 9)
            pool.lockLatestData();
        // By now 0, 1 and 2 are all locked and the active list is empty. The spare was free before
        // them, so createData picks 9, and the following getNext has to find it.
        if (id == 2)
            pool.createData();
    }
    EXPECT_EQ(visited, (std::vector<int>{0, 1, 2, 9}));
    pool.removeAllDatas();
}

TEST_F(ParticleSystem3DTest, StateTransitionsTellTheRenderOnce)
{
    enum Op { Start, Stop, Pause, Resume };
    // The counts are the start and stop calls the render should have seen after all ops. Starting
    // from pause notifies it again, giving 2 starts, while resuming does not; stopping an already
    // stopped system adds nothing.
    struct Case {
        std::vector<Op> ops;
        ParticleSystem3D::State state;
        int starts;
        int stops;
    };
    using S = ParticleSystem3D::State;
    const Case cases[] = {
        {{Start}, S::RUNNING, 1, 0},
        {{Start, Start}, S::RUNNING, 1, 0},
        {{Stop}, S::STOP, 0, 0},
        {{Pause}, S::STOP, 0, 0},
        {{Start, Pause}, S::PAUSE, 1, 0},
        {{Start, Resume}, S::RUNNING, 1, 0},
        {{Start, Pause, Resume}, S::RUNNING, 1, 0},
        {{Start, Pause, Stop}, S::STOP, 1, 1},
        {{Start, Pause, Start}, S::RUNNING, 2, 0},
        {{Start, Stop, Stop}, S::STOP, 1, 1},
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        SCOPED_TRACE(i);
        CountingSystem* system = CountingSystem::create();
        PlainRender* render = PlainRender::create();
        system->setRender(render);
        // No scene holds the system, so the test enters and exits it by hand.
        system->onEnter();
        for (Op op : cases[i].ops) {
            switch (op) {
            case Start: system->startParticleSystem(); break;
            case Stop: system->stopParticleSystem(); break;
            case Pause: system->pauseParticleSystem(); break;
            case Resume: system->resumeParticleSystem(); break;
            }
        }
        EXPECT_EQ(system->getState(), cases[i].state);
        EXPECT_EQ(render->starts, cases[i].starts);
        EXPECT_EQ(render->stops, cases[i].stops);
        // Scheduled while started, whatever the pause says.
        Director::getInstance()->getScheduler()->update(0.016f);
        // One tick reaches a paused system too, because pausing leaves the update scheduled; only
        // a stopped system gets 0.
        EXPECT_EQ(system->updates, cases[i].state == S::STOP ? 0 : 1);
        // Ends the scheduling, so that a system from one case is not ticked during the next.
        system->stopParticleSystem();
        system->onExit();
    }
}

TEST_F(ParticleSystem3DTest, PartsAreReplacedAddedOnceAndReleasedOnce)
{
    CountingSystem* system = CountingSystem::create();
    auto* first = new Particle3DEmitter();
    auto* second = new Particle3DEmitter();
    system->setEmitter(first);
    system->setEmitter(first);
    // One reference from new and one from the system; setting the same emitter twice must not add
    // a third.
    EXPECT_EQ(first->getReferenceCount(), 2u);
    EXPECT_EQ(first->getParticleSystem(), system);
    system->setEmitter(second);
    EXPECT_EQ(first->getReferenceCount(), 1u);
    system->setEmitter(nullptr);
    EXPECT_EQ(second->getReferenceCount(), 1u);
    EXPECT_EQ(system->getEmitter(), nullptr);

    PlainRender* render = PlainRender::create();
    system->setRender(render);
    EXPECT_EQ(render->getParticleSystem(), system);
    system->setRender(nullptr);
    EXPECT_EQ(render->getReferenceCount(), 1u);

    auto* affector = new Particle3DAffector();
    system->addAffector(affector);
    system->addAffector(affector);
    system->addAffector(nullptr);
    EXPECT_EQ(system->getAffectorCount(), 1);
    EXPECT_EQ(affector->getReferenceCount(), 2u);
    EXPECT_EQ(affector->getParticleSystem(), system);
    // With one affector, 1 is just past the end and -1 just before the start. Both removals must
    // leave the list alone, and lookups with those indices return null.
    system->removeAffector(1);
    system->removeAffector(-1);
    EXPECT_EQ(system->getAffector(1), nullptr);
    EXPECT_EQ(system->getAffector(-1), nullptr);
    EXPECT_EQ(system->getAffector(0), affector);
    system->removeAffector(0);
    EXPECT_EQ(affector->getReferenceCount(), 1u);
    EXPECT_EQ(system->getAffectorCount(), 0);

    system->setEmitter(first);
    system->addAffector(affector);
    // The pair cancels out, leaving the autorelease pool with the last reference, so clearing it
    // destroys the system while it still holds its parts.
    system->retain();
    system->release();
    pool.clear();
    // The system went with the pool and released its parts.
    EXPECT_EQ(first->getReferenceCount(), 1u);
    EXPECT_EQ(affector->getReferenceCount(), 1u);
    // Drops the references from new, which are the only ones left.
    first->release();
    second->release();
    affector->release();
}

TEST_F(ParticleSystem3DTest, UpdateRunsTheEmitterThenEachAffectorPerLiveParticleWhileRunning)
{
    Log log;
    CountingSystem* system = CountingSystem::create();
    auto* emitter = new LoggingEmitter(&log);
    auto* a = new LoggingAffector(&log, "a");
    auto* b = new LoggingAffector(&log, "b");
    system->setEmitter(emitter);
    system->addAffector(a);
    system->addAffector(b);
    // The system holds its own references from here on, so the parts go away with it.
    emitter->release();
    a->release();
    b->release();
    fill(system->getParticlePool(), 2);

    // Not started yet, so update must leave the parts untouched even though two records are
    // active.
    system->update(0.1f);
    EXPECT_TRUE(log.empty());
    system->startParticleSystem();
    system->update(0.1f);
    // The outer loop runs over particles: record 0 passes through the emitter and both affectors,
    // in the order they were added, before record 1 is touched.
    EXPECT_EQ(log, (Log{"e0", "a0", "b0", "e1", "a1", "b1"}));
    system->pauseParticleSystem();
    system->update(0.1f);
    // Still the six entries from the running update, two particles times three parts.
    EXPECT_EQ(log.size(), 6u);
    system->stopParticleSystem();
    system->getParticlePool().removeAllDatas();
}

TEST_F(ParticleSystem3DTest, DrawNeedsLiveParticlesAndARender)
{
    CountingSystem* system = CountingSystem::create();
    system->draw(nullptr, Mat4(), 0);
    system->alive = 3;
    // Live particles but no render: draw has to return without using the missing render.
    system->draw(nullptr, Mat4(), 0);
    PlainRender* render = PlainRender::create();
    system->setRender(render);
    system->draw(nullptr, Mat4(), 0);
    EXPECT_EQ(render->draws, 1);
    system->alive = 0;
    system->draw(nullptr, Mat4(), 0);
    EXPECT_EQ(render->draws, 1);
}

TEST_F(ParticleSystem3DTest, RenderStartsWithItsStateBlock)
{
    PlainRender* render = PlainRender::create();
    RenderState::StateBlock* block = render->getStateBlock();
    ASSERT_NE(block, nullptr);
    EXPECT_FALSE(block->getCullFace());
    EXPECT_EQ(block->getCullFaceSide(), 0x0405u);
    EXPECT_FALSE(block->getDepthTest());
    EXPECT_FALSE(block->getDepthWrite());
    EXPECT_TRUE(block->getBlend());
    // The render keeps depth flags of its own, and its depth test starts on while the one in the
    // state block is off.
    EXPECT_TRUE(render->isDepthTest());
    EXPECT_FALSE(render->isDepthWrite());
    render->notifyRescaled(Vec3(2, 3, 4));
    EXPECT_EQ(render->getRendererScale(), Vec3(2, 3, 4));
    render->notifyStop();
    EXPECT_FALSE(render->isVisible());
}

} // namespace
} // namespace veved2d
