/*
 * Runs real child processes through the task service and checks their output, exit code and
 * completion event. A task goes from idle to running to completed and does not start a second
 * time. A normal end is noticed while the main loop turns, so the tests run frames until the task
 * reports completion; stopping it or failing to start completes it at once.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/simulator/PlayerTaskServiceWin.h"
#include "engine/base/Director.h"
#include "engine/base/events/EventDispatcher.h"
#include "engine/base/events/EventListenerCustom.h"
#include "support/MainThreadLoop.h"

using player::PlayerTask;
using player::PlayerTaskServiceWin;
using player::PlayerTaskWin;

class PlayerTaskTest : public ::testing::Test {
protected:
    // Counts the completion events of one task name.
    void listen(const std::string& name)
    {
        // Enabled by the view in the program; no view here.
        veved2d::Director::getInstance()->getEventDispatcher()->setEnabled(true);
        // The event name is the task's name, so a test must listen under the name it gives to
        // createTask.
        listener = veved2d::Director::getInstance()->getEventDispatcher()->addCustomEventListener(
            name, [this](veved2d::EventCustom*) { ++events; });
    }
    void TearDown() override
    {
        if (listener)
            veved2d::Director::getInstance()->getEventDispatcher()->removeEventListener(listener);
    }

    testsupport::MainThreadLoop loop;
    veved2d::EventListenerCustom* listener = nullptr;
    int events = 0;
};

TEST(PlayerTaskArguments, WindowsQuotingRules)
{
    // Backslashes are special only before a quote. There a pair gives one backslash and an odd one
    // makes the quote literal, so a\\"b c" gives a\b c, while the two in a\\b both stay. Inside
    // quotes a doubled quote gives one quote, and an empty pair gives an empty argument. The last
    // row shows that nothing is expanded as a shell would do.
    struct Case {
        const char* text;
        std::vector<std::string> args;
    } cases[] = {
        {"", {}},
        {"  a   b\tc ", {"a", "b", "c"}},
        {"\"a b\" c", {"a b", "c"}},
        {"x\"y z\"w", {"xy zw"}},
        {"a\\\\b", {"a\\\\b"}},
        {"a\\\"b", {"a\"b"}},
        {"a\\\\\"b c\"", {"a\\b c"}},
        {"\"\"", {""}},
        {"\"say \"\"hi\"\"\"", {"say \"hi\""}},
        {"$HOME *.lua;rm", {"$HOME", "*.lua;rm"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlayerTaskWin::splitArguments(c.text), c.args) << c.text;
}

TEST_F(PlayerTaskTest, OutputExitCodeAndOneEvent)
{
    listen("hello-task");
    PlayerTaskServiceWin service(nullptr);
    // The quotes keep the whole command together, so sh gets it as the one argument after -c.
    PlayerTask* task = service.createTask("hello-task", "/bin/sh", "-c \"echo hello; exit 3\"");
    ASSERT_TRUE(task->isIdle());
    ASSERT_TRUE(task->run());
    EXPECT_TRUE(task->isRunning());
    ASSERT_TRUE(loop.runUntil([&] { return task->isCompleted(); }));
    EXPECT_EQ(task->getOutput(), "hello\n");
    EXPECT_EQ(task->getResultCode(), 3);
    EXPECT_GT(task->getLifetime(), 0.0f);
    // One more frame gives a wrongly repeated event the chance to show up in the count.
    loop.frame();
    EXPECT_EQ(events, 1);

    EXPECT_FALSE(task->run());  // a completed task is not run again
}

TEST_F(PlayerTaskTest, StopEndsARunningTaskOnce)
{
    listen("sleeper");
    PlayerTaskServiceWin service(nullptr);
    PlayerTask* task = service.createTask("sleeper", "sleep", "30");
    ASSERT_TRUE(task->run());
    EXPECT_FALSE(task->run());
    task->stop();
    EXPECT_TRUE(task->isCompleted());
    // A stopped task has no exit code of its own and reports -1.
    EXPECT_EQ(task->getResultCode(), -1);
    // The child's end must not be reported again by a later frame.
    for (int i = 0; i < 5; ++i)
        loop.frame();
    EXPECT_EQ(events, 1);
}

TEST_F(PlayerTaskTest, MissingProgramFailsAndCompletes)
{
    listen("missing");
    PlayerTaskServiceWin service(nullptr);
    PlayerTask* task = service.createTask("missing", "/nonexistent/program", "");
    EXPECT_FALSE(task->run());
    EXPECT_TRUE(task->isCompleted());
    // No frame has run, so the event was sent from within run itself.
    EXPECT_EQ(events, 1);
}

TEST_F(PlayerTaskTest, LargeOutputIsCappedWithoutBlockingTheChild)
{
    PlayerTaskServiceWin service(nullptr);
    PlayerTask* task = service.createTask("big", "/bin/sh", "-c \"head -c 300000 /dev/zero | tr '\\\\0' x\"");
    ASSERT_TRUE(task->run());
    ASSERT_TRUE(loop.runUntil([&] { return task->isCompleted(); }));
    EXPECT_EQ(task->getResultCode(), 0);
    // The child writes 300000 bytes and still exits with 0, so its output went on being read after
    // the limit was reached. The stored text may pass the limit, but by less than 8192 bytes.
    EXPECT_GT(task->getOutput().size(), PlayerTaskWin::kOutputLimit);
    EXPECT_LT(task->getOutput().size(), PlayerTaskWin::kOutputLimit + 8192);
}

TEST_F(PlayerTaskTest, ReplacingOrRemovingARunningTask)
{
    PlayerTaskServiceWin service(nullptr);
    PlayerTask* first = service.createTask("job", "sleep", "30");
    // The service lets go of the old task when the name is used again, so the test needs its own
    // reference to go on using it.
    first->retain();
    ASSERT_TRUE(first->run());
    // Same name: reported, the old task is let go but keeps running safely.
    PlayerTask* second = service.createTask("job", "sleep", "30");
    EXPECT_EQ(service.getTask("job"), second);
    EXPECT_TRUE(first->isRunning());
    first->stop();
    first->release();

    ASSERT_TRUE(second->run());
    // Removing a running task stops it and drops the service's reference; this one keeps the task
    // readable for the check after it.
    second->retain();
    service.removeTask("job");
    EXPECT_TRUE(second->isCompleted());
    EXPECT_EQ(service.getTask("job"), nullptr);
    second->release();
}
