/*
 * Runs Lua snippets against the application, device, console and task pool bindings and compares
 * each result or error message as text. A test lists its snippets in tables of Case and hands them
 * to expectValues or expectErrors, which go through eval and errorOf of the host fixture. Objects
 * are first stored in Lua globals with run, so the rows rely on that step and on the rows before
 * them. The pool tests also work with real threads: one waits for a task to run, the other counts
 * the threads of the process.
 */
#include "support/ManualBindingsHost.h"

#include "engine/base/process/AsyncTaskPool.h"
#include "engine/base/console/Console.h"
#include "engine/platform/Application.h"

#include <gtest/gtest.h>

#include <dirent.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace ccsystem_test {

// Smallest concrete Application. The callbacks can stay empty because the test only constructs the
// object, which is enough for getInstance to stop returning nil.
class ScriptApplication : public veved2d::Application {
public:
    bool didFinishLaunching() override { return true; }
    void didEnterBackground() override {}
    void willEnterForeground() override {}
};

struct Case {
    const char* code;
    const char* expected;
};

class CcSystem : public manualtest::ManualBindingsHost {
protected:
    void TearDown() override
    {
        // Runs after each test, also one that never asked for the pool, so that no shared workers
        // or queued tasks carry over to the next test.
        veved2d::AsyncTaskPool::destroyInstance();
        ManualBindingsHost::TearDown();
    }
    // Rows run in array order and a mismatch does not end the loop, so a later row can rely on
    // what an earlier one did.
    void expectValues(const Case* cases, size_t n)
    {
        for (size_t i = 0; i < n; ++i)
            EXPECT_EQ(cases[i].expected, eval(cases[i].code)) << cases[i].code;
    }
    void expectErrors(const Case* cases, size_t n)
    {
        for (size_t i = 0; i < n; ++i)
            EXPECT_EQ(cases[i].expected, errorOf(cases[i].code)) << cases[i].code;
    }
};

TEST_F(CcSystem, Application)
{
    EXPECT_EQ("nil", eval("cc.Application:getInstance()")) << "no application yet";
    ScriptApplication app;
    ASSERT_EQ(0, run("app = cc.Application:getInstance()"));
    // Read before the row that sets 0.5, to show that the Lua setter reached the C++ object.
    // Checking for growth alone keeps the test free of the counter's unit.
    const int64_t before = app.getAnimationIntervalInCounterUnits();
    const Case values[] = {
        {"tolua.type(app)", "cc.Application"},
        {"app:getTargetPlatform()", "0"},
        {"type(app:getCurrentLanguage())", "number"},
        {"#app:getCurrentLanguageCode()", "2"},
        {"app:getVersion()", ""},
        {"app:setAnimationInterval(0.5) == app", "true"},
        {"app:isIOS64bit()", "false"},
        {"app:is64BitIOSDevice()", "false"},
        // refused before any opener is started
        {"app:openURL('file:///etc/passwd')", "false"},
        {"app:openURL('--help')", "false"},
        {"app:openURL('')", "false"},
    };
    expectValues(values, sizeof values / sizeof values[0]);
    EXPECT_GT(app.getAnimationIntervalInCounterUnits(), before);
    // The texts must match to the last blank: a count error of an instance method ends in a space
    // and a newline, that of a class call such as getInstance in a newline and a space.
    const Case errors[] = {
        {"app:isIOS64bit(1)", "cc.Application:isIOS64bit has wrong number of arguments: 1, was expecting 0 \n"},
        {"app:is64BitIOSDevice(1, 2)",
         "cc.Application:is64BitIOSDevice has wrong number of arguments: 2, was expecting 0 \n"},
        {"app:openURL({})", "invalid arguments in function 'lua_veved2er_Application_openURL'"},
        {"app:openURL()", "cc.Application:openURL has wrong number of arguments: 0, was expecting 1 \n"},
        {"app:setAnimationInterval('x')", "invalid arguments in function 'lua_veved2er_Application_setAnimationInterval'"},
        {"cc.Application:getInstance(1)",
         "cc.Application:getInstance has wrong number of arguments: 1, was expecting 0\n "},
        {"cc.Application.getVersion({})", "invalid 'self' in function 'lua_veved2er_Application_getVersion'"},
    };
    expectErrors(errors, sizeof errors / sizeof errors[0]);
}

TEST_F(CcSystem, Device)
{
    const Case values[] = {
        {"cc.Device:getDPI() == cc.Device:getDPI() and cc.Device:getDPI() > 0", "true"},
        {"cc.Device:vibrate(0.5) == cc.Device", "true"},
        {"cc.Device:setKeepScreenOn(true) == cc.Device", "true"},
        {"cc.Device:setAccelerometerEnabled(false) == cc.Device", "true"},
        {"cc.Device:setAccelerometerInterval(0.1) == cc.Device", "true"},
    };
    expectValues(values, sizeof values / sizeof values[0]);
    const Case errors[] = {
        {"cc.Device:vibrate('x')", "invalid arguments in function 'lua_veved2er_Device_vibrate'"},
        {"cc.Device:getDPI(1)", "cc.Device:getDPI has wrong number of arguments: 1, was expecting 0\n "},
        {"cc.Device:setKeepScreenOn()", "cc.Device:setKeepScreenOn has wrong number of arguments: 0, was expecting 1\n "},
    };
    expectErrors(errors, sizeof errors / sizeof errors[0]);
}

TEST_F(CcSystem, Console)
{
    ASSERT_EQ(0, run("c = cc.Director:getInstance():getConsole()"));
    veved2d::Console* console = director->getConsole();
    const Case values[] = {
        {"tolua.type(c)", "cc.Console"},
        {"c:setCommandSeparator(300) == c", "true"},
        {"c:getCommand('help')", "nil"},
        {"c:getCommand('no such')", "nil"},
        {"c:getSubCommand('help', 'x')", "nil"},
        {"c:isIpv6Server()", "false"},
        {"c:log('line') == c", "true"},
        {"c:setBindAddress('127.0.0.1') == c", "true"},
        {"c:listenOnTCP(0)", "true"},
        {"c:stop() == c", "true"},
        {"c:delCommand('help') == c", "true"},
    };
    expectValues(values, sizeof values / sizeof values[0]);
    // The separator is kept in one byte, so 300 wraps to 300 - 256 = 44.
    EXPECT_EQ(44, console->getCommandSeparator());
    EXPECT_EQ(nullptr, console->getCommand("help"));
    const Case errors[] = {
        {"c:getSubCommand('a')", "cc.Console:getSubCommand has wrong number of arguments: 1, was expecting 2 \n"},
        {"c:getSubCommand('a', {})", "cc.Console:getSubCommand has wrong number of arguments: 2, was expecting 2 \n"},
        {"c:listenOnTCP('x')", "invalid arguments in function 'lua_veved2er_Console_listenOnTCP'"},
        {"c:getCommand()", "cc.Console:getCommand has wrong number of arguments: 0, was expecting 1 \n"},
        {"c:stop(1)", "cc.Console:stop has wrong number of arguments: 1, was expecting 0 \n"},
        {"cc.Console.new", "nil"},
    };
    for (const Case& c : errors) {
        // A row with a colon is a call that must raise an error; cc.Console.new is a plain field
        // read, which must give nil without raising one.
        if (std::string(c.code).find(':') != std::string::npos)
            EXPECT_EQ(c.expected, errorOf(c.code)) << c.code;
        else
            EXPECT_EQ(c.expected, eval(c.code)) << c.code;
    }
}

// Threads of this process.
int threadCount()
{
    int n = 0;
    // Each thread has an entry named after its id, and the dot test skips the two directory links:
    // ".", "..", "101" and "102" count as 2. If the directory cannot be opened, the result stays
    // 0.
    if (DIR* d = opendir("/proc/self/task")) {
        while (dirent* e = readdir(d))
            n += e->d_name[0] != '.';
        closedir(d);
    }
    return n;
}

TEST_F(CcSystem, AsyncTaskPool)
{
    ASSERT_EQ(0, run("called = false never = function() called = true end p = cc.AsyncTaskPool:getInstance()"));
    const Case values[] = {
        {"tolua.type(p)", "cc.AsyncTaskPool"},
        {"p == cc.AsyncTaskPool:getInstance()", "true"},
        {"p:enqueue(0, never) == p", "true"},
        {"p:enqueue(2, never) == p", "true"},
        {"p:stopTasks(1) == p", "true"},
    };
    expectValues(values, sizeof values / sizeof values[0]);
    // the empty tasks did not end the worker: a later task of type 0 runs
    std::atomic<bool> ran{false};
    veved2d::AsyncTaskPool::getInstance()->enqueue(veved2d::AsyncTaskPool::TaskType::TASK_IO, [&] { ran = true; });
    // Up to 3000 sleeps of at least 1 ms, so some three seconds at worst. The flag is atomic
    // because a worker thread sets it while this one reads it.
    for (int i = 0; i < 3000 && !ran; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(ran);
    // A callback put off until the next frame would also have run by the check, so false means
    // that never was not called.
    frame(0.1f);
    EXPECT_EQ("false", eval("called"));

    const Case errors[] = {
        {"p:enqueue(0)", "cc.AsyncTaskPool:enqueue has wrong number of arguments: 1, was expecting 4 \n"},
        {"p:enqueue('x', never)", "cc.AsyncTaskPool:enqueue has wrong number of arguments: 2, was expecting 4 \n"},
        {"p:enqueue(0, never, nil, never)",
         "cc.AsyncTaskPool:enqueue has wrong number of arguments: 4, was expecting 4 \n"},
        {"p:stopTasks()", "cc.AsyncTaskPool:stopTasks has wrong number of arguments: 0, was expecting 1 \n"},
        {"p:stopTasks('x')", "invalid arguments in function 'lua_veved2er_AsyncTaskPool_stopTasks'"},
        {"cc.AsyncTaskPool:getInstance(1)",
         "cc.AsyncTaskPool:getInstance has wrong number of arguments: 1, was expecting 0\n "},
        {"cc.AsyncTaskPool:new(1)", "cc.AsyncTaskPool:AsyncTaskPool has wrong number of arguments: 1, was expecting 0 \n"},
    };
    expectErrors(errors, sizeof errors / sizeof errors[0]);

    // kept across destroyInstance: reaches the new shared pool
    EXPECT_EQ("true", eval("cc.AsyncTaskPool:destroyInstance() == cc.AsyncTaskPool"));
    EXPECT_EQ("true", eval("p:enqueue(0, never) == p and p:stopTasks(0) == p"));
}

TEST_F(CcSystem, PoolOfItsOwnIsJoinedWhenCollected)
{
    // Starts the shared pool before the count. Otherwise the getInstance call further down would
    // start it, and its threads would be taken for those of q.
    veved2d::AsyncTaskPool::getInstance();
    const int before = threadCount();
    ASSERT_EQ(0, run("q = cc.AsyncTaskPool:new() q:enqueue(1, function() end)"));
    EXPECT_EQ("cc.AsyncTaskPool", eval("tolua.type(q)"));
    EXPECT_EQ("false", eval("q == cc.AsyncTaskPool:getInstance()"));
    EXPECT_EQ(before + 3, threadCount());
    // A global keeps the userdata reachable, so q is cleared first; the collection then runs its
    // finalizer, and the count drops back only if that waits for the threads to end.
    ASSERT_EQ(0, run("q = nil collectgarbage() collectgarbage()"));
    EXPECT_EQ(before, threadCount()) << "its workers stopped and joined";
}

} // namespace ccsystem_test
