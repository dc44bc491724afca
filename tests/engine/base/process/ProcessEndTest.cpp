#include "engine/base/process/ProcessEnd.h"
#include "engine/base/process/WorkerThreads.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

using veved2d::ProcessEnd;
using veved2d::WorkerThreads;

namespace processendtest {

// Each end runs in a child process: the end is once per process.
class ProcessEndTest : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// Newest first, a removed ending never, one added by an ending still, then
// the status; the static destructors and atexit handlers run.
TEST_F(ProcessEndTest, RunsTheEndingsNewestFirstThenExitsWithTheStatus)
{
    EXPECT_EXIT(
        {
            std::atexit([] { std::fputs("atexit ran\n", stderr); });
            ProcessEnd::add("first", [] {
                std::fputs("first\n", stderr);
                return true;
            });
            const int removed = ProcessEnd::add("removed", [] {
                std::fputs("removed ran\n", stderr);
                return true;
            });
            ProcessEnd::add("last", [] {
                std::fprintf(stderr, "last, begun %d\n", ProcessEnd::hasBegun() ? 1 : 0);
                ProcessEnd::add("late", [] {
                    std::fputs("late\n", stderr);
                    return true;
                });
                return true;
            });
            ProcessEnd::remove(removed);
            ProcessEnd::exit(5);
        },
        ::testing::ExitedWithCode(5), "^last, begun 1\nlate\nfirst\natexit ran\n$");
}

// A thread left running: every ending still runs, and the process leaves
// with the status but without the atexit handlers (which would change it
// here).
TEST_F(ProcessEndTest, AThreadLeftRunningEndsWithoutTheCleanup)
{
    EXPECT_EXIT(
        {
            std::atexit([] { ::_exit(7); });
            ProcessEnd::add("a joined part", [] {
                std::fputs("joined part ended\n", stderr);
                return true;
            });
            ProcessEnd::add("a stuck part", [] {
                std::fputs("stuck part\n", stderr);
                return false;
            });
            ProcessEnd::exit(4);
        },
        ::testing::ExitedWithCode(4), "^stuck part\njoined part ended\n$");
}

// A worker still running is not joined by the bound; once it returns it
// is, and a worker that ended on its own is joined by the next start.
TEST(WorkerThreadsTest, JoinsWithinTheBoundOnlyWhatHasEnded)
{
    WorkerThreads threads;
    std::atomic<bool> release{false};
    std::atomic<int> ran{0};
    threads.start([&] { ++ran; });
    threads.start([&] {
        while (!release.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ++ran;
    });
    const auto before = std::chrono::steady_clock::now();
    EXPECT_FALSE(threads.joinWithin(std::chrono::milliseconds(50)));
    EXPECT_GE(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(50));
    EXPECT_EQ(ran.load(), 1);
    release = true;
    EXPECT_TRUE(threads.joinWithin(std::chrono::milliseconds(5000)));
    EXPECT_EQ(ran.load(), 2);
    for (int i = 0; i < 100; ++i)
        threads.start([&] { ++ran; });
    EXPECT_TRUE(threads.joinWithin(std::chrono::milliseconds(5000)));
    EXPECT_EQ(ran.load(), 102);
}

} // namespace processendtest
