/*
 * Drives a Scheduler by hand with chosen frame times and compares the calls that result. It covers
 * updates run each frame by priority, timers with interval, repeat and delay, functions queued
 * from other threads, and script timers that reach the test through a script engine. A timer
 * spends its first update on starting its clock, so tests that wait for one to fire make an extra
 * update beforehand. Each test gets a scheduler of its own, and calls collects names in the order
 * they ran.
 */
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Scheduler.h"
#include "engine/base/script/ScriptSupport.h"
#include "engine/scene2d/actions/ActionManager.h"

#include "engine/base/RefTestSupport.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace schedulertest {

using veved2d::Scheduler;

class SchedulerTest : public ::testing::Test {
protected:
    void SetUp() override { scheduler = new Scheduler(); }
    void TearDown() override { scheduler->release(); }

    // Per-frame update of a fresh target that records its name.
    void* perFrame(const std::string& name, int priority)
    {
        // The address of a separate heap int serves as the target. It stays the same when the
        // vector grows, and no two live targets share it.
        targets.push_back(std::make_unique<int>(0));
        void* target = targets.back().get();
        scheduler->schedulePerFrame([this, name](float) { calls.push_back(name); }, target, priority, false);
        return target;
    }

    // A nested pool, so a test can clear what the scheduler autoreleased without touching the
    // outer one.
    veved2d::AutoreleasePool pool;
    Scheduler* scheduler = nullptr;
    std::vector<std::unique_ptr<int>> targets;
    std::vector<std::string> calls;
};

class RecordingActionManager : public veved2d::ActionManager {
public:
    explicit RecordingActionManager(std::vector<std::string>* calls)
        : _calls(calls)
    {
    }
    // The base update is not called, so no actions run.
    void update(float) override { _calls->push_back("actions"); }

private:
    std::vector<std::string>* _calls;
};

TEST_F(SchedulerTest, UpdatesRunByPriorityActionManagerFirst)
{
    perFrame("zero", 0);
    perFrame("minus5", -5);
    perFrame("plus5a", 5);
    perFrame("plus5b", 5);
    perFrame("minus5b", -5);
    auto* actions = new RecordingActionManager(&calls);
    scheduler->scheduleUpdate(actions, Scheduler::PRIORITY_SYSTEM, false);

    scheduler->update(0.016f);
    // Lower priorities run first and equal ones in the order they were added. The action manager
    // was added last and still leads because of its system priority.
    EXPECT_EQ((std::vector<std::string>{"actions", "minus5", "minus5b", "zero", "plus5a", "plus5b"}), calls);

    // Taken out first, so that no entry is left for a target that is about to be released.
    scheduler->unscheduleUpdate(actions);
    actions->release();
}

TEST_F(SchedulerTest, RescheduleKeepsOrMovesTheEntry)
{
    void* a = perFrame("a", 3);
    perFrame("b", 3);

    // Same priority: the entry stays where it is and runs once.
    scheduler->schedulePerFrame([this](float) { calls.push_back("a2"); }, a, 3, false);
    scheduler->update(0.f);
    // "a" and not "a2": with the priority unchanged, the new callback is not taken over.
    EXPECT_EQ((std::vector<std::string>{"a", "b"}), calls);

    // Another priority moves it.
    calls.clear();
    scheduler->schedulePerFrame([this](float) { calls.push_back("a2"); }, a, 1, false);
    scheduler->update(0.f);
    // At priority 1 the entry runs ahead of b at 3, now with the new callback.
    EXPECT_EQ((std::vector<std::string>{"a2", "b"}), calls);
}

TEST_F(SchedulerTest, CallbackMayRemoveItsOwnAndTheNextEntry)
{
    void* first = nullptr;
    void* second = perFrame("second", 0);
    int firstTarget = 0;
    first = &firstTarget;
    scheduler->schedulePerFrame(
        [&](float) {
            calls.push_back("first");
            scheduler->unscheduleUpdate(first);
            // second is the entry the walk would visit next, so the walk must not hold on to it
            // across the callback.
            scheduler->unscheduleUpdate(second);
        },
        first, -1, false);
    perFrame("third", 0);

    scheduler->update(0.f);
    scheduler->update(0.f);
    // In the first frame, first removes itself and second, and third still runs. The second frame
    // has only third left.
    EXPECT_EQ((std::vector<std::string>{"first", "third", "third"}), calls);
}

// Records its name from update(), as nodes are called by scheduleUpdate,
// then runs its hook once.
struct UpdateRecorder {
    std::vector<std::string>* calls;
    std::string name;
    std::function<void()> hook;
    void update(float)
    {
        calls->push_back(name);
        if (hook) {
            // Moved to a local and cleared before the call, so the hook cannot run again if it
            // leads to another update, and the callable stays alive while it runs.
            auto run = std::move(hook);
            hook = nullptr;
            run();
        }
    }
};

// The first of two entries changes the lists in a frame after frames that
// left them as they were: the rest of that frame goes as a walk over the
// list would. Both as updates of targets and as callbacks.
TEST_F(SchedulerTest, ChangesByAnUpdateAfterSteadyFrames)
{
    struct Case {
        const char* name;
        bool bStartsPaused;
        std::function<void(void* a, void* b)> change;
        // Expected calls in the frame in which the hook of a makes the change.
        std::vector<std::string> frame;
        // Expected calls in the frame after that one.
        std::vector<std::string> after;
    };
    const Case cases[] = {
        {"scheduled behind: runs in the same frame", false, [this](void*, void*) { perFrame("new", 0); },
         {"a", "b", "new"}, {"a", "b", "new"}},
        {"scheduled in a list already walked: from the next frame", false,
         [this](void*, void*) { perFrame("low", -1); }, {"a", "b"}, {"low", "a", "b"}},
        {"the next one removed", false, [this](void*, void* b) { scheduler->unscheduleUpdate(b); }, {"a"}, {"a"}},
        {"the next one paused", false, [this](void*, void* b) { scheduler->pauseTarget(b); }, {"a"}, {"a"}},
        {"the next one resumed", true, [this](void*, void* b) { scheduler->resumeTarget(b); }, {"a", "b"},
         {"a", "b"}},
        {"its own entry moved behind", false,
         [this](void* a, void*) {
             // a moves from priority 0 to 1 while it is being called, so the same frame reaches it
             // again after b, as "a2". The next frame calls it only in its new place.
             scheduler->schedulePerFrame([this](float) { calls.push_back("a2"); }, a, 1, false);
         },
         {"a", "b", "a2"}, {"b", "a2"}},
    };
    for (bool updates : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(updates ? "updates: " : "callbacks: ") + c.name);
            // Entries of the previous round point at recorders that no longer exist, so they are
            // dropped along with their scheduler.
            scheduler->release();
            scheduler = new Scheduler();
            UpdateRecorder a{&calls, "a", nullptr};
            UpdateRecorder b{&calls, "b", nullptr};
            if (updates) {
                scheduler->scheduleUpdate(&a, 0, false);
                scheduler->scheduleUpdate(&b, 0, c.bStartsPaused);
            } else {
                scheduler->schedulePerFrame([&a](float dt) { a.update(dt); }, &a, 0, false);
                scheduler->schedulePerFrame([&b](float dt) { b.update(dt); }, &b, 0, c.bStartsPaused);
            }
            // Two frames without a change come first; the hook is set only after them.
            scheduler->update(0.f);
            scheduler->update(0.f);
            calls.clear();
            a.hook = [&] { c.change(&a, &b); };
            scheduler->update(0.f);
            EXPECT_EQ(c.frame, calls);
            calls.clear();
            scheduler->update(0.f);
            EXPECT_EQ(c.after, calls);
            calls.clear();
        }
    }
}

TEST_F(SchedulerTest, PausedTargetsAndTimeScale)
{
    int target = 0;
    std::vector<float> seen;
    scheduler->schedulePerFrame([&](float dt) { seen.push_back(dt); }, &target, 0, false);
    scheduler->schedule([&](float dt) { seen.push_back(dt); }, &target, 0.f, false, "timer");

    scheduler->setTimeScale(0.5f);
    scheduler->update(0.2f); // the timer starts its clock
    scheduler->update(0.2f);
    // Each frame passes on 0.2 * 0.5 = 0.1. The first reaches only the update, the second both the
    // update and the timer, which makes three values.
    EXPECT_EQ((std::vector<float>{0.1f, 0.1f, 0.1f}), seen);

    seen.clear();
    // The update and the timer share this target, so one pause silences both.
    scheduler->pauseTarget(&target);
    scheduler->update(0.2f);
    EXPECT_TRUE(seen.empty());
    scheduler->resumeTarget(&target);
    scheduler->update(0.2f);
    EXPECT_EQ(2u, seen.size());
}

// A scale that is not finite or below 0 would stop or reverse every timer
// for good: it is refused and the clock keeps its old scale.
TEST_F(SchedulerTest, TimeScalesThatAreNotFiniteOrNegativeAreRefused)
{
    int target = 0;
    std::vector<float> seen;
    scheduler->schedulePerFrame([&](float dt) { seen.push_back(dt); }, &target, 0, false);
    scheduler->setTimeScale(2.0f);
    const float inf = std::numeric_limits<float>::infinity();
    for (const float scale : {std::numeric_limits<float>::quiet_NaN(), inf, -inf, -1.0f, -0.5f}) {
        const std::string text = testsupport::logOf([&] { scheduler->setTimeScale(scale); });
        EXPECT_EQ(testsupport::lineCount(text), 1) << scale << ": " << text;
        EXPECT_NE(text.find("setTimeScale"), std::string::npos) << text;
        // Compared exactly, since the scale must be the very value set before the loop.
        EXPECT_EQ(scheduler->getTimeScale(), 2.0f) << scale;
    }
    scheduler->update(0.25f);
    // 0.25 * 2 = 0.5, so the frame really runs at the old scale and not just the getter reports
    // it.
    EXPECT_EQ((std::vector<float>{0.5f}), seen);

    // 0 stops the clock without losing it; a later scale starts it again.
    for (const float scale : {0.0f, 1e30f, 1.0f}) {
        seen.clear();
        EXPECT_EQ(testsupport::logOf([&] { scheduler->setTimeScale(scale); }), "");
        scheduler->update(0.25f);
        // At scale 0 the update is still called, with a time of 0.
        EXPECT_EQ((std::vector<float>{0.25f * scale}), seen) << scale;
    }
}

// A frame time so large that subtracting the period leaves it unchanged
// fires once and drops the backlog instead of firing for ever.
TEST_F(SchedulerTest, ABacklogThePeriodCannotShrinkIsDropped)
{
    int target = 0;
    int fired = 0;
    scheduler->schedule([&](float) { ++fired; }, &target, 0.1f, false, "timer");
    scheduler->update(0.f); // starts the clock
    scheduler->setTimeScale(1e30f);
    // The scaled frame is 0.02 * 1e30 = 2e28. Taking 0.1 from it gives the same float, so a loop
    // that subtracts until less than a period is left would never end.
    scheduler->update(0.02f);
    EXPECT_EQ(fired, 1);
    scheduler->setTimeScale(1.0f);
    scheduler->update(0.25f);
    // 0.25 holds two periods of 0.1, so 1 + 2 = 3 calls, with nothing left over from the huge
    // frame.
    EXPECT_EQ(fired, 3);

    // Driven without the scheduler's walk, so that it can be handed infinity itself, which no
    // subtraction makes smaller.
    auto* timer = new veved2d::TimerTargetCallback();
    int direct = 0;
    timer->initWithCallback(scheduler, [&](float) { ++direct; }, &target, "direct", 0.1f,
                            veved2d::Scheduler::REPEAT_FOREVER, 0.f);
    timer->update(0.f);
    timer->update(std::numeric_limits<float>::infinity());
    EXPECT_EQ(direct, 1);
    timer->release();
}

struct TimerCase {
    const char* name;
    float interval;
    // Calls after the first one, so 2 means three calls in all.
    unsigned int repeat;
    float delay;
    std::vector<float> frames; // after the starting frame
    // The time expected as the argument of each call, in order.
    std::vector<float> fired;
    // Whether the timer should still be scheduled after the last frame.
    bool scheduledAfter;
};

TEST_F(SchedulerTest, TimerPeriodsDelaysAndBacklog)
{
    // With a period of 0.1, a frame of 0.35 gives three calls and leaves 0.05; 0.06 more makes
    // 0.11 and a fourth call. With a delay of 0.5 and a period of 1, the frames 0.25 + 0.25 fire
    // the delay and 0.5 + 0.5 the first period. With repeat 2 the timer ends at its third call, so
    // the fourth frame adds nothing.
    const TimerCase cases[] = {
        {"first frame only starts the clock", 1.0f, Scheduler::REPEAT_FOREVER, 0.f, {}, {}, true},
        {"fires once when the frames add up", 1.0f, Scheduler::REPEAT_FOREVER, 0.f, {0.5f, 0.25f, 0.25f}, {1.0f},
         true},
        {"backlog fires with the period", 0.1f, Scheduler::REPEAT_FOREVER, 0.f, {0.35f}, {0.1f, 0.1f, 0.1f}, true},
        {"the rest of the backlog carries on", 0.1f, Scheduler::REPEAT_FOREVER, 0.f, {0.35f, 0.06f},
         {0.1f, 0.1f, 0.1f, 0.1f}, true},
        {"repeat 2 fires three times and ends", 0.1f, 2, 0.f, {0.1f, 0.1f, 0.1f, 0.1f}, {0.1f, 0.1f, 0.1f}, false},
        {"delay fires first with the delay", 1.0f, Scheduler::REPEAT_FOREVER, 0.5f, {0.25f, 0.25f, 0.5f, 0.5f},
         {0.5f, 1.0f}, true},
        {"zero interval fires every frame with the frame", 0.f, Scheduler::REPEAT_FOREVER, 0.f, {0.02f, 0.03f},
         {0.02f, 0.03f}, true},
    };
    for (const TimerCase& c : cases) {
        int target = 0;
        std::vector<float> fired;
        scheduler->schedule([&](float dt) { fired.push_back(dt); }, &target, c.interval, c.repeat, c.delay, false,
                            "timer");
        // The starting frame, whose 0.016 does not count towards the interval.
        scheduler->update(0.016f);
        for (float frame : c.frames)
            scheduler->update(frame);
        // Stops the test on a mismatch, as the loop below indexes both lists by the size of one.
        ASSERT_EQ(c.fired.size(), fired.size()) << c.name;
        for (size_t i = 0; i < fired.size(); ++i)
            EXPECT_FLOAT_EQ(c.fired[i], fired[i]) << c.name << " #" << i;
        EXPECT_EQ(c.scheduledAfter, scheduler->isScheduled("timer", &target)) << c.name;
        // target and fired live for one round only, so the timer that refers to them has to go
        // first.
        scheduler->unscheduleAllForTarget(&target);
    }
}

TEST_F(SchedulerTest, SchedulingTheSameKeyRestartsTheTimer)
{
    int target = 0;
    int fired = 0;
    auto count = [&](float) { ++fired; };
    scheduler->schedule(count, &target, 0.1f, false, "k");
    scheduler->update(0.f);
    scheduler->update(0.05f);
    scheduler->schedule(count, &target, 0.1f, false, "k");
    scheduler->update(0.05f); // starts the clock again
    scheduler->update(0.05f);
    // Since the restart one 0.05 has started the clock and one has counted. Had the old clock gone
    // on, 0.05 + 0.05 = 0.1 would have fired already.
    EXPECT_EQ(0, fired);
    scheduler->update(0.05f);
    // Now 0.05 + 0.05 = 0.1 has been counted since the restart.
    EXPECT_EQ(1, fired);
}

// Sets a flag when destroyed, so a test can see when a callback's captures die.
struct DeathFlag {
    explicit DeathFlag(bool* flag)
        : _flag(flag)
    {
    }
    ~DeathFlag() { *_flag = true; }
    bool* _flag;
};

TEST_F(SchedulerTest, TimerUnschedulingItselfLivesUntilItsUpdateReturns)
{
    int target = 0;
    bool callbackDestroyed = false;
    // Starts as true, so a callback that never ran fails the check below.
    bool destroyedInside = true;
    int fired = 0;
    // Shared because a std::function may copy its captures; the flag is raised only when the last
    // copy is gone.
    auto flag = std::make_shared<DeathFlag>(&callbackDestroyed);
    scheduler->schedule(
        [this, &target, &destroyedInside, &fired, flag](float) {
            ++fired;
            scheduler->unschedule("self", &target);
            // Taken after unschedule, while the callback is still running on its captures.
            destroyedInside = *flag->_flag;
        },
        &target, 0.1f, false, "self");
    // Gives up the test's own share, so that the captures alone keep the flag object alive.
    flag.reset();

    scheduler->update(0.f);
    // 0.35 holds three periods, but the timer unschedules itself in the first call and the rest is
    // dropped.
    scheduler->update(0.35f);
    EXPECT_EQ(1, fired);
    EXPECT_FALSE(destroyedInside);
    EXPECT_TRUE(callbackDestroyed);
    EXPECT_FALSE(scheduler->isScheduled("self", &target));
}

class SelectorTarget : public veved2d::Ref {
public:
    SelectorTarget() = default;
    void tick(float dt) { ticks.push_back(dt); }
    std::vector<float> ticks;
};

TEST_F(SchedulerTest, SelectorTimersAndUnscheduleAllForTarget)
{
    auto* target = new SelectorTarget();
    // Converts a member of the derived class to the base selector type. Calling it is valid only
    // on an object that really is a SelectorTarget.
    const auto tick = static_cast<veved2d::SEL_SCHEDULE>(&SelectorTarget::tick);
    scheduler->schedule(tick, target, 0.1f, false);
    scheduler->schedulePerFrame([](float) {}, target, 0, false);
    EXPECT_TRUE(scheduler->isScheduled(tick, target));

    scheduler->update(0.f);
    // Two periods in one frame, hence two calls with 0.1 each.
    scheduler->update(0.2f);
    EXPECT_EQ((std::vector<float>{0.1f, 0.1f}), target->ticks);

    scheduler->unscheduleAllForTarget(target);
    EXPECT_FALSE(scheduler->isScheduled(tick, target));
    scheduler->update(1.f);
    EXPECT_EQ(2u, target->ticks.size());
    target->release();
}

TEST_F(SchedulerTest, UnscheduleAllWithMinPriorityKeepsLowerUpdates)
{
    perFrame("low", -10);
    perFrame("zero", 0);
    perFrame("high", 10);
    int timerTarget = 0;
    scheduler->schedule([this](float) { calls.push_back("timer"); }, &timerTarget, 0.f, false, "t");

    // Removes the update at 10, which is not below 1, and the timer too, although a timer has no
    // priority. The updates at -10 and 0 stay.
    scheduler->unscheduleAllWithMinPriority(1);
    scheduler->update(0.f);
    // A surviving timer would only start its clock in the first frame, so the second is needed to
    // show that it is gone.
    scheduler->update(0.f);
    EXPECT_EQ((std::vector<std::string>{"low", "zero", "low", "zero"}), calls);
}

TEST_F(SchedulerTest, MainThreadQueueRunsAfterUpdatesInOrder)
{
    perFrame("update", 0);
    int timerTarget = 0;
    scheduler->schedule([this](float) { calls.push_back("timer"); }, &timerTarget, 0.f, false, "t");
    // Starts the timer's clock, so that it fires in the frame under test.
    scheduler->update(0.f);
    calls.clear();

    const std::thread::id mainThread = std::this_thread::get_id();
    bool allOnMain = true;
    std::thread worker([&] {
        for (int i = 0; i < 3; ++i) {
            // i is captured by value because the loop moves on before the function runs; the rest
            // is by reference and has to live until the queue is drained.
            scheduler->performFunctionInVevedThread([&, i] {
                allOnMain = allOnMain && std::this_thread::get_id() == mainThread;
                calls.push_back("task" + std::to_string(i));
                if (i == 0)
                    scheduler->performFunctionInVevedThread([&] { calls.push_back("queued while draining"); });
            });
        }
    });
    // After the join all three functions are queued, in the order 0, 1, 2.
    worker.join();

    scheduler->update(0.f);
    // What task0 queues is left for the next frame, so a function that keeps queueing itself
    // cannot hold up a single frame.
    EXPECT_EQ((std::vector<std::string>{"update", "timer", "task0", "task1", "task2"}), calls);
    EXPECT_TRUE(allOnMain);

    calls.clear();
    scheduler->update(0.f);
    EXPECT_EQ((std::vector<std::string>{"update", "timer", "queued while draining"}), calls);
}

TEST_F(SchedulerTest, RemovedQueuedFunctionsNeverRun)
{
    bool ran = false;
    scheduler->performFunctionInVevedThread([&] { ran = true; });
    scheduler->removeAllFunctionsToBePerformedInVevedThread();
    scheduler->update(0.f);
    EXPECT_FALSE(ran);
}

// A script engine that hands schedule events to the test.
class ScheduleEventEngine : public reftest::RecordingScriptEngine {
public:
    using RecordingScriptEngine::RecordingScriptEngine;

    // Does not pass events on to the base class, so they are missing from the record; released
    // handlers are still noted there.
    int sendScriptEvent(veved2d::ScriptEvent* event) override
    {
        if (event->type == veved2d::kScriptScheduleEvent && onSchedule) {
            auto* data = static_cast<veved2d::ScheduleEventScriptData*>(event->data);
            onSchedule(data->handler, data->elapse);
        }
        return 0;
    }

    std::function<void(int, float)> onSchedule;
};

class SchedulerScriptTest : public SchedulerTest {
protected:
    void SetUp() override
    {
        SchedulerTest::SetUp();
        engine = new ScheduleEventEngine(&record);
        veved2d::ScriptEngineRegistry::getInstance()->setScriptEngine(engine);
    }
    void TearDown() override
    {
        // The scheduler goes while the engine is still installed, because script entries dying
        // with it release their handlers through the engine.
        SchedulerTest::TearDown();
        veved2d::ScriptEngineRegistry::getInstance()->removeScriptEngine();
    }

    reftest::ScriptEngineRecord record;
    ScheduleEventEngine* engine = nullptr;
};

TEST_F(SchedulerScriptTest, ScriptTimerFiresOncePerFrameUntilTheBacklogIsUsed)
{
    std::vector<std::pair<int, float>> fired;
    engine->onSchedule = [&](int handler, float seconds) { fired.emplace_back(handler, seconds); };
    scheduler->scheduleScriptFunc(42, 0.1f, false);

    scheduler->update(0.f);
    scheduler->update(0.35f);
    EXPECT_EQ(1u, fired.size());
    scheduler->update(0.f);
    scheduler->update(0.f);
    scheduler->update(0.f);
    // 0.35 holds three periods of 0.1, of which each update fires one. The two empty frames after
    // it use up the rest, and the last finds only 0.05 and fires nothing.
    ASSERT_EQ(3u, fired.size());
    EXPECT_EQ(42, fired[0].first);
    EXPECT_FLOAT_EQ(0.1f, fired[0].second);
}

TEST_F(SchedulerScriptTest, UnscheduledScriptEntryGoesAtTheNextFrameAndReleasesItsHandler)
{
    int fired = 0;
    engine->onSchedule = [&](int, float) { ++fired; };
    const unsigned int first = scheduler->scheduleScriptFunc(7, 0.f, false);
    scheduler->scheduleScriptFunc(8, 0.f, false);
    scheduler->update(0.f);

    scheduler->unscheduleScriptEntry(first);
    EXPECT_TRUE(record.releasedHandlers.empty());
    // Gives up any reference the pool still has to the entry, so that the scheduler's is the last
    // and the handler is released as soon as it drops the entry.
    pool.clear();
    scheduler->update(0.1f);
    // The one call comes from handler 8; the unscheduled 7 no longer fires.
    EXPECT_EQ(1, fired);
    EXPECT_EQ(std::vector<int>{7}, record.releasedHandlers);
}

TEST_F(SchedulerScriptTest, ScriptTimerMayUnscheduleEverything)
{
    // Empties the list of script entries from within the walk over it, while the calling timer is
    // still in use.
    engine->onSchedule = [&](int, float) { scheduler->unscheduleAll(); };
    scheduler->scheduleScriptFunc(1, 0.f, false);
    scheduler->scheduleScriptFunc(2, 0.f, false);
    scheduler->scheduleScriptFunc(3, 0.f, false);
    pool.clear();
    // Only starts the clocks; the handlers are called in the next frame.
    scheduler->update(0.f);
    scheduler->update(0.1f);
    // Each handler is released once, including that of the entry that was being called.
    EXPECT_EQ(3u, record.releasedHandlers.size());
}

TEST_F(SchedulerScriptTest, EntryReleasesItsHandlerAndTimer)
{
    auto* entry = veved2d::SchedulerScriptHandlerEntry::create(7, 0.5f, true);
    // create returns an autoreleased entry. With this retain and the clear below, the test holds
    // the only reference, and the release further down destroys the entry.
    entry->retain();
    pool.clear();
    veved2d::TimerScriptHandler* timer = entry->getTimer();
    // Keeps the timer alive past its entry, so its count can be read afterwards.
    timer->retain();
    EXPECT_EQ(7, timer->getScriptHandler());
    EXPECT_TRUE(entry->isPaused());

    entry->release();
    EXPECT_EQ(std::vector<int>{7}, record.releasedHandlers);
    // Only the test's reference is left, so the entry has given up its own.
    EXPECT_EQ(1u, timer->getReferenceCount());
    timer->release();
}

} // namespace schedulertest
