#include "engine/network/WebSocket.h"

#include "support/MainThreadLoop.h"
#include "support/TempDir.h"
#include "support/TlsFrontEnd.h"
#include "support/WebSocketTestServer.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

using veved2d::network::WebSocket;

namespace websocketexittest {

long long monotonicMillis()
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

struct OpenDelegate : WebSocket::Delegate {
    void onOpen(WebSocket*) override { opened = true; }
    void onMessage(WebSocket*, const WebSocket::Data&) override {}
    void onClose(WebSocket*) override {}
    void onError(WebSocket*, const WebSocket::ErrorCode&) override {}
    bool opened = false;
};

// Runs in a child process only: "URL FRAMES CAFILE STAMPFILE" (FRAMES -1:
// once open). Creates a socket, runs that many 16 ms frames, notes the time
// and ends the process with 3.
TEST(WebSocketExitChild, Run)
{
    const char* spec = std::getenv("VEVED_WS_EXIT_CHILD");
    if (!spec)
        GTEST_SKIP() << "run by WebSocketExit";
    std::istringstream words(spec);
    std::string url, ca, stamp;
    int frames = 0;
    words >> url >> frames >> ca >> stamp;
    if (ca == "-")
        ca.clear();
    testsupport::MainThreadLoop loop;
    OpenDelegate delegate;
    auto* ws = new WebSocket();
    ASSERT_TRUE(ws->init(delegate, url, nullptr, ca));
    for (int i = 0; frames < 0 ? !delegate.opened && i < 300 : i < frames; ++i) {
        loop.frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
    }
    std::ofstream(stamp) << monotonicMillis() << "\n";
    veved2d::network::exitProcess(3);
}

struct Child {
    pid_t pid = -1;
    std::string stamp;
};

Child spawnChild(const std::string& spec, const std::string& stamp)
{
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        if (entry.rfind("ASAN_OPTIONS=", 0) == 0)
            env.push_back(entry + ":detect_leaks=0");
        else
            env.push_back(entry);
    }
    env.push_back("VEVED_WS_EXIT_CHILD=" + spec + " " + stamp);
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(&e[0]);
    envp.push_back(nullptr);
    std::string self = "/proc/self/exe";
    std::string filter = "--gtest_filter=WebSocketExitChild.Run";
    char* argv[] = {&self[0], &filter[0], nullptr};
    Child run;
    run.stamp = stamp;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string output = stamp + ".out";
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (posix_spawn(&run.pid, self.c_str(), &actions, nullptr, argv, envp.data()) != 0)
        run.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return run;
}

// The child's exit status (-1 for a signal or no end within the limit),
// and the milliseconds from its noted time to its end.
int waitChild(const Child& run, long long& exitMillis)
{
    exitMillis = -1;
    int status = 0;
    const long long until = monotonicMillis() + 20000;
    pid_t done = 0;
    while ((done = ::waitpid(run.pid, &status, WNOHANG)) == 0 && monotonicMillis() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const long long ended = monotonicMillis();
    if (done != run.pid) {
        ::kill(run.pid, SIGKILL);
        ::waitpid(run.pid, &status, 0);
        return -1;
    }
    long long noted = 0;
    std::ifstream(run.stamp) >> noted;
    if (noted > 0)
        exitMillis = ended - noted;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// os.exit and the like at any moment of a socket's life: the service thread
// stops before the static destructors and the TLS cleanup run.
TEST(WebSocketExit, ExitsWithTheStatusAtAnyMomentAfterCreation)
{
    testsupport::WebSocketTestServer server;
    testsupport::TlsFrontEnd tls(server.port());
    ASSERT_TRUE(tls.ok());
    testsupport::TempDir dir;
    const std::string ws = "ws://127.0.0.1:" + std::to_string(server.port()) + "/";
    const std::string wss = "wss://localhost:" + std::to_string(tls.port()) + "/";
    struct Case {
        std::string url;
        std::string ca;
        int frames;
    };
    std::vector<Case> cases;
    for (int frames : {0, 1, 5, 20, -1}) {
        cases.push_back({ws, "-", frames});
        cases.push_back({wss, tls.caFile(), frames});
    }
    // Two at a time: a crowd of sanitized processes would slow each other.
    const int runs = 10;
    const int together = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url + " after " + std::to_string(c.frames) + " frames");
        for (int first = 0; first < runs; first += together) {
            std::vector<Child> children;
            for (int i = first; i < first + together; ++i)
                children.push_back(spawnChild(c.url + " " + std::to_string(c.frames) + " " + c.ca,
                                              dir.path() + "stamp" + std::to_string(i)));
            for (const Child& child : children) {
                ASSERT_GT(child.pid, 0);
                long long exitMillis = -1;
                EXPECT_EQ(waitChild(child, exitMillis), 3);
                // The service thread was joined within its 2 s: no line
                // about leaving at once. The whole exit (the process's own
                // teardown included) stays short too.
                std::ifstream output(child.stamp + ".out");
                const std::string text((std::istreambuf_iterator<char>(output)), std::istreambuf_iterator<char>());
                EXPECT_EQ(text.find("did not stop"), std::string::npos) << text;
                EXPECT_GE(exitMillis, 0);
                EXPECT_LT(exitMillis, 5000);
                ::remove(child.stamp.c_str());
                ::remove((child.stamp + ".out").c_str());
            }
        }
    }
}

} // namespace websocketexittest
