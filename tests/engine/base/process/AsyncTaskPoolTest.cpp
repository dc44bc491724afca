/*
 * Drives the worker pool from the main thread: tests queue closures, hold a worker at a gate where
 * the timing matters, and run frames of a main-thread loop to have completion callbacks delivered.
 * Data written by tasks crosses threads through atomics, a mutex or the order of completion, while
 * names recorded by callbacks stay on the main thread. Tests share the singleton pool, so those
 * that destroy it fetch a new instance before queuing more.
 */
#include "engine/base/process/AsyncTaskPool.h"

#include "engine/base/RefTestSupport.h"
#include "support/MainThreadLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace async_task_pool_test {

using veved2d::AsyncTaskPool;
using TaskType = veved2d::AsyncTaskPool::TaskType;
using Names = std::vector<std::string>;

class AsyncTaskPoolTest : public ::testing::Test {
protected:
    // Completion callback that records its name on the main thread.
    AsyncTaskPool::TaskCallBack record(const std::string& name)
    {
        // The closure keeps `this`, so the fixture has to be alive when the callback is delivered
        // in a later frame.
        return [this, name](void*) {
            called.push_back(name);
            if (!loop.onMainThread())
                offMainThread = true;
        };
    }

    testsupport::MainThreadLoop loop;
    // Members initialise in declaration order, so the loop exists before the pool is fetched. The
    // pointer dangles once destroyInstance has run; code after that point has to call getInstance
    // again.
    AsyncTaskPool* pool = AsyncTaskPool::getInstance();
    Names called; // touched by callbacks only, so on the main thread
    bool offMainThread = false;
};

TEST_F(AsyncTaskPoolTest, CallbacksRunOnTheMainThreadInOrderDuringLaterFrames)
{
    // Guards `ran` and `workers`, which the IO worker fills while the main thread polls them.
    // `received` needs no lock because callbacks fill it on the main thread.
    std::mutex mutex;
    std::vector<int> ran;
    std::vector<std::thread::id> workers;
    // Each callback gets the address of its own element, so the array has to outlive the last
    // delivery; the values 0 to 4 then show the delivery order.
    int params[5] = {0, 1, 2, 3, 4};
    std::vector<int> received;
    for (int i = 0; i < 5; ++i) {
        pool->enqueue(
            TaskType::TASK_IO,
            [&](void* param) {
                received.push_back(*static_cast<int*>(param));
                if (!loop.onMainThread())
                    offMainThread = true;
            },
            &params[i],
            [&, i] {
                std::lock_guard<std::mutex> lock(mutex);
                ran.push_back(i);
                workers.push_back(std::this_thread::get_id());
            });
    }
    std::atomic<bool> plainRan{false};
    pool->enqueue(TaskType::TASK_OTHER, [&] { plainRan = true; });

    // This wait runs no frames, so when the tasks are done their completions are still pending and
    // `received` has to be empty.
    ASSERT_TRUE(testsupport::MainThreadLoop::waitFor([&] {
        std::lock_guard<std::mutex> lock(mutex);
        return ran.size() == 5 && plainRan;
    }));
    EXPECT_TRUE(received.empty()) << "nothing is called back outside a scheduler update";

    ASSERT_TRUE(loop.runUntil([&] { return received.size() == 5; }));
    EXPECT_EQ(received, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_FALSE(offMainThread);
    // Read without the lock: the wait above saw five entries under the mutex, and no IO task is
    // left to add more.
    for (const auto& worker : workers) {
        EXPECT_EQ(worker, workers.front()) << "one worker per type";
        EXPECT_NE(worker, std::this_thread::get_id());
    }
}

TEST_F(AsyncTaskPoolTest, OneTypeRunsOneTaskAtATimeTwoTypesRunInParallel)
{
    std::atomic<int> active{0};
    std::atomic<int> mostActive{0};
    std::atomic<int> finished{0};
    for (int i = 0; i < 4; ++i) {
        pool->enqueue(TaskType::TASK_IO, [&] {
            // Increment gives the count including this task, so two overlapping tasks would make
            // it 2. The 5 ms sleep widens the window in which an overlap would show.
            const int now = ++active;
            if (now > mostActive)
                mostActive = now;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            --active;
            ++finished;
        });
    }

    // The IO task can only see the network task run while it is running
    // itself.
    testsupport::Gate ioStarted;
    testsupport::Gate networkRan;
    std::atomic<bool> sawNetwork{false};
    // Waits inside the IO worker for a gate that the network task opens. If both types shared one
    // worker, the network task could not start until this one had given up, and sawNetwork would
    // stay false.
    pool->enqueue(TaskType::TASK_IO, [&] {
        ioStarted.open();
        sawNetwork = networkRan.pass();
        ++finished;
    });
    // The network task is queued after this point, so the IO task is known to be occupying its
    // worker by then.
    ASSERT_TRUE(ioStarted.pass());
    pool->enqueue(TaskType::TASK_NETWORK, [&] {
        networkRan.open();
        ++finished;
    });

    // Four counting tasks, the waiting IO task and the network task make 6.
    ASSERT_TRUE(testsupport::MainThreadLoop::waitFor([&] { return finished == 6; }));
    EXPECT_EQ(mostActive, 1);
    EXPECT_TRUE(sawNetwork);
}

TEST_F(AsyncTaskPoolTest, StopTasksDropsWaitingTasksWhileTheRunningOneCompletes)
{
    testsupport::Gate started;
    testsupport::Gate release;
    std::atomic<int> waitingRan{0};
    // Occupies the IO worker until `release` opens, which keeps the next two tasks in the queue.
    pool->enqueue(TaskType::TASK_IO, record("running"), nullptr, [&] {
        started.open();
        release.pass();
    });
    pool->enqueue(TaskType::TASK_IO, record("waiting"), nullptr, [&] { ++waitingRan; });
    pool->enqueue(TaskType::TASK_IO, record("waiting too"), nullptr, [&] { ++waitingRan; });
    // The first task must have left the queue before the stop; otherwise it would be dropped along
    // with the waiting ones.
    ASSERT_TRUE(started.pass());

    pool->stopTasks(TaskType::TASK_IO);
    release.open();
    // A stop empties the queue but does not close it: a task queued afterwards still runs and
    // calls back.
    pool->enqueue(TaskType::TASK_IO, record("queued after the stop"), nullptr, [] {});

    ASSERT_TRUE(loop.runUntil([&] { return called.size() == 2; }));
    // Extra frames give a callback of a dropped task the chance to appear, which the exact
    // comparison below would catch.
    for (int i = 0; i < 20; ++i)
        loop.frame();
    EXPECT_EQ(called, (Names{"running", "queued after the stop"}));
    EXPECT_EQ(waitingRan, 0);
    EXPECT_FALSE(offMainThread);
}

TEST_F(AsyncTaskPoolTest, DestroyJoinsTheRunningTaskAndDropsEverythingElse)
{
    testsupport::Gate started;
    // Set right before the pool is destroyed. The running task polls it at most 500 times at 10
    // ms, about 5 s, so an early failure here cannot hold the worker for good.
    std::atomic<bool> destroying{false};
    std::atomic<bool> runningFinished{false};
    std::atomic<int> othersRan{0};
    pool->enqueue(TaskType::TASK_IO, record("running"), nullptr, [&] {
        started.open();
        // Wait until the main thread is about to destroy the pool, then give
        // it time to stop the queues: the task enqueued below is either
        // refused there or discarded with the queue.
        for (int i = 0; i < 500 && !destroying; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        AsyncTaskPool::getInstance()->enqueue(TaskType::TASK_IO, [&] { ++othersRan; });
        runningFinished = true;
    });
    pool->enqueue(TaskType::TASK_IO, record("queued"), nullptr, [&] { ++othersRan; });
    // Without this wait the destruction could find the first task still queued and discard it
    // instead of joining it.
    ASSERT_TRUE(started.pass());

    destroying = true;
    AsyncTaskPool::destroyInstance();
    EXPECT_TRUE(runningFinished) << "the worker was joined";
    EXPECT_EQ(othersRan, 0);
    // The completion was handed over before the join ended, so one frame delivers it although the
    // pool is gone.
    loop.frame();
    EXPECT_EQ(called, Names{"running"}) << "the running task's callback is still delivered";

    // The next getInstance builds a working pool.
    AsyncTaskPool::getInstance()->enqueue(TaskType::TASK_OTHER, record("new pool"), nullptr, [] {});
    // `called` still holds "running", so the new pool's callback makes the count 2.
    ASSERT_TRUE(loop.runUntil([&] { return called.size() == 2; }));
    EXPECT_EQ(othersRan, 0);
}

TEST_F(AsyncTaskPoolTest, AnUnknownTaskTypeIsRefusedWithALogLine)
{
    bool ran = false;
    // The casts give values that name no task type, one positive and one negative, to cover both
    // ends of the check.
    const std::string enqueueLog =
        reftest::capturedLog([&] { pool->enqueue(static_cast<TaskType>(3), [&] { ran = true; }); });
    EXPECT_NE(enqueueLog.find("AsyncTaskPool::enqueue: task type 3"), std::string::npos) << enqueueLog;
    const std::string stopLog = reftest::capturedLog([&] { pool->stopTasks(static_cast<TaskType>(-1)); });
    EXPECT_NE(stopLog.find("AsyncTaskPool::stopTasks: task type -1"), std::string::npos) << stopLog;
    for (int i = 0; i < 5; ++i)
        loop.frame();
    EXPECT_FALSE(ran);
}

TEST_F(AsyncTaskPoolTest, AnEmptyTaskIsSkippedAndTheWorkerGoesOn)
{
    // Calling an empty std::function throws, so the worker has to test for it first. The
    // completion is still delivered, and the next task shows the worker survived.
    pool->enqueue(TaskType::TASK_IO, record("empty"), nullptr, std::function<void()>());
    bool ran = false;
    pool->enqueue(TaskType::TASK_IO, record("after"), nullptr, [&] { ran = true; });
    ASSERT_TRUE(loop.runUntil([&] { return called.size() == 2; }));
    EXPECT_TRUE(ran);
    EXPECT_EQ(called, (Names{"empty", "after"}));
}

// Uses no fixture, because the loop must be created after the old director has gone.
TEST(AsyncTaskPoolWorkers, ACompletionStaysWithTheDirectorOfItsQueuingTime)
{
    // The director goes while the task runs: the worker must not build a
    // new one (off the main thread) to hand its completion to.
    veved2d::Director* director = veved2d::Director::getInstance();
    testsupport::Gate started;
    std::atomic<bool> finished{false};
    bool delivered = false;
    AsyncTaskPool::getInstance()->enqueue(
        TaskType::TASK_IO, [&](void*) { delivered = true; }, nullptr, [&] {
            started.open();
            // Keeps the task busy while the main thread releases the director, so that its
            // completion comes up after the release.
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            finished = true;
        });
    ASSERT_TRUE(started.pass());
    director->release();
    // Destroying the pool joins the worker, so `finished` is set by the time this returns.
    AsyncTaskPool::destroyInstance();
    EXPECT_TRUE(finished);

    testsupport::MainThreadLoop loop;
    for (int i = 0; i < 5; ++i)
        loop.frame();
    EXPECT_FALSE(delivered) << "the completion went with the old director's scheduler";
}

} // namespace async_task_pool_test
