/*
 * Tests console commands written in Lua over a real loopback connection. The client's line is read
 * on the console's listener thread, but the Lua function may run only on the main thread, so the
 * call waits until the test runs a frame. The tests also follow what a command owns, its stored
 * Lua function and a reference to the scheduler, and check when and on which thread each is given
 * up. Both end by closing the client, stopping the console, dropping Lua's reference and then
 * their own.
 */
#include "scripting/lua-bindings/modules/cc/CcManual.h"

#include "support/ManualBindingsHost.h"
#include "support/LogCapture.h"
#include "support/LoopbackSockets.h"
#include "support/MainThreadLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace manualtest {

// Reads from the client until the text ends with `tail` (at most 5 s).
std::string readUntil(int fd, const std::string& tail)
{
    std::string data;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // The size test comes first because the subtraction would wrap around while less text than the
    // tail has arrived.
    while (data.size() < tail.size() || data.compare(data.size() - tail.size(), tail.size(), tail) != 0) {
        // The time left is worked out anew on each pass, so data trickling in cannot stretch the
        // total wait past the deadline.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd p{fd, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0)
            break;
        char buffer[512];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        data.append(buffer, static_cast<size_t>(n));
    }
    // On timeout, error or a closed connection this is whatever arrived so far, so callers must
    // check the text themselves.
    return data;
}

class ConsoleBindings : public ManualBindingsHost {};

TEST_F(ConsoleBindings, LuaCommandRunsOnTheMainThreadAndAnswersTheClient)
{
    auto* console = new veved2d::Console();
    uint16_t port = 0;
    const int listenFd = testsupport::listenLoopback(port);
    ASSERT_GE(listenFd, 0);
    ASSERT_TRUE(console->listenOnFileDescriptor(listenFd));
    setGlobal("console", console, "cc.Console");
    // Taken before any command is added, so it serves as the baseline both for the one new
    // function and for its release at the end.
    const int stored = storedFunctions();
    ASSERT_EQ("true", eval("console:addCommand({name = 'hello', help = 'greets'}, function(fd, args)\n"
                           "  got = {fd, args}\n"
                           "  console:send(fd, 'hi ' .. args .. '\\n')\n"
                           "end) == console"));
    // Not a table: nothing is added and no id is taken.
    ASSERT_EQ(0, run("console:addCommand('bye', function() end)"));
    EXPECT_EQ(stored + 1, storedFunctions());
    ASSERT_NE(nullptr, console->getCommand("hello"));
    EXPECT_EQ("greets", console->getCommand("hello")->getHelp());

    const int client = testsupport::connectLoopback(port);
    ASSERT_GE(client, 0);
    ASSERT_EQ("> ", readUntil(client, "> "));
    ASSERT_TRUE(testsupport::sendAll(client, "hello world\n", 12));
    // Gives the listener thread time to read the line. No frame runs meanwhile, so a handler that
    // had already set got must have run off the main thread.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ("nil", eval("got")) << "the handler waits for the main thread";

    // Stops at the first frame that has run the handler; the 500 rounds only bound the wait if it
    // never runs.
    for (int i = 0; i < 500 && eval("got") == "nil"; ++i) {
        frame(1.0f / 60);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ("number world", eval("type(got[1]) .. ' ' .. got[2]"));
    // Searches instead of comparing the whole text, because a prompt may stand before or after the
    // answer.
    EXPECT_NE(std::string::npos, readUntil(client, "hi world\n").find("hi world\n"));

    // A descriptor that is no client of the console gets nothing; a line says so.
    const std::string logged = testsupport::logOf([&] { run("console:send(got[1] + 1000, 'stray')"); });
    EXPECT_NE(std::string::npos, logged.find("is not a connected client")) << logged;
    EXPECT_EQ(0, run("console:wait(-1) console:wait(0)"));

    ::close(client);
    console->stop();
    // Lua's reference has to go first, so that the release below is the last one and the function
    // count can be checked straight after it.
    ASSERT_EQ(0, run("console = nil got = nil collectgarbage()"));
    console->release();
    EXPECT_EQ(stored, storedFunctions()) << "the command's function goes with the console";
}

TEST_F(ConsoleBindings, TheListenersCopyOfALuaCommandGivesUpTheSchedulerOnTheMainThread)
{
    auto* console = new veved2d::Console();
    uint16_t port = 0;
    const int listenFd = testsupport::listenLoopback(port);
    ASSERT_GE(listenFd, 0);
    ASSERT_TRUE(console->listenOnFileDescriptor(listenFd));
    setGlobal("console", console, "cc.Console");
    const unsigned int references = scheduler->getReferenceCount();
    ASSERT_EQ(0, run("console:addCommand({name = 'lua', help = ''}, function() end)"));
    ASSERT_EQ(references + 1, scheduler->getReferenceCount()) << "the command keeps the scheduler";

    // A sub-command that holds the listener inside the command's copy while
    // the main thread deletes the registered command.
    std::atomic<bool> inside{false};
    testsupport::Gate gate;
    // The lambda runs on the listener thread and refers to local variables of this test, so the
    // test must not return before the lambda has finished. Waiting for the next prompt ensures
    // that.
    console->addSubCommand("lua", veved2d::Console::Command("hold", "", [&](int, const std::string&) {
                               inside = true;
                               gate.pass();
                           }));
    const int client = testsupport::connectLoopback(port);
    ASSERT_GE(client, 0);
    ASSERT_EQ("> ", readUntil(client, "> "));
    ASSERT_TRUE(testsupport::sendAll(client, "lua hold\n", 9));
    for (int i = 0; i < 500 && !inside; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_TRUE(inside);
    // Removes the registered command while the listener is still inside its copy, which makes the
    // copy the last holder of the scheduler reference.
    console->delCommand("lua");
    gate.open();
    // The prompt comes once the copy is gone.
    ASSERT_EQ("> ", readUntil(client, "> "));
    // The copy has died on the listener thread, yet the count is still one higher, because the
    // release is passed to the main thread. The next frame carries it out and brings the count
    // back to the baseline.
    EXPECT_EQ(references + 1, scheduler->getReferenceCount()) << "released off the main thread";
    frame(1.0f / 60);
    EXPECT_EQ(references, scheduler->getReferenceCount());

    ::close(client);
    console->stop();
    ASSERT_EQ(0, run("console = nil collectgarbage()"));
    console->release();
}

} // namespace manualtest
