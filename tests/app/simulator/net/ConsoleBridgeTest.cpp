/*
 * Checks ConsoleCommand, which turns JSON requests into framed replies, first by calling
 * handleRequest directly and then through console connections on the loopback. The fixture points
 * FileUtils at a temporary directory and renews the singletons, so a test starts with fresh
 * settings and a fresh upload server. Over a socket, a request line is queued when the console
 * takes it and answered when the test runs a frame, which leaves room to act in between. The last
 * test uses the same fixture to see which usage events RuntimeEngine posts to a local HTTP server.
 */
#include "app/simulator/ConsoleCommand.h"

#include "app/AppEvent.h"
#include "app/SimulatorSettingsReader.h"
#include "app/simulator/RuntimeEngine.h"
#include "app/simulator/UploadServer.h"
#include "engine/base/console/Console.h"
#include "engine/base/Director.h"
#include "engine/base/Version.h"
#include "engine/platform/files/FileUtils.h"

#include "support/HttpTestServer.h"
#include "support/LogCapture.h"
#include "support/LoopbackSockets.h"
#include "support/MainThreadLoop.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <xxhash.h>

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>

namespace bridgetest {

// lstat does not follow links, so a dangling symbolic link still counts as present.
bool pathExists(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

// The JSON text of a framed reply: 0x01, the length in decimal, ":", the
// text; "" (with a failure) when the framing is wrong.
std::string unframe(const std::string& framed)
{
    // The first colon ends the length; later ones belong to the JSON. A colon at index 1 would
    // mean no digits at all, hence the lower bound of 2.
    const size_t colon = framed.find(':');
    if (framed.empty() || framed[0] != '\x01' || colon == std::string::npos || colon < 2) {
        ADD_FAILURE() << "not framed: " << framed;
        return std::string();
    }
    const std::string digits = framed.substr(1, colon - 1);
    // std::stoul would throw on text without a number and would accept a sign or leading blanks,
    // so the digits are checked before it runs.
    if (digits.find_first_not_of("0123456789") != std::string::npos) {
        ADD_FAILURE() << "bad length: " << digits;
        return std::string();
    }
    const std::string json = framed.substr(colon + 1);
    EXPECT_EQ(std::stoul(digits), json.size()) << framed;
    return json;
}

// Works on process-wide singletons and paths: SetUp saves the old paths before changing them, and
// TearDown restores them once the singletons are gone.
class ConsoleBridgeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fu = veved2d::FileUtils::getInstance();
        oldWritable = fu->getWritablePath();
        oldRoot = fu->getDefaultResourceRootPath();
        fu->setWritablePath(dir.path());
        // Dropped after the writable path is set, so the server made below takes its root from the
        // temporary directory. The tests rely on that root being debugruntime/ with its trailing
        // slash, since they append "src/a.lua" directly.
        UploadServer::destroyInstance();
        SimulatorSettingsReader::destroyInstance();
        root = UploadServer::getInstance()->getRootDirectory();
        ::mkdir(root.c_str(), 0700);
        bridge = ConsoleCommand::getInstance();
    }
    void TearDown() override
    {
        // The fixture owns these descriptors; a test must not close one itself.
        for (int fd : clients)
            ::close(fd);
        ConsoleCommand::destroyInstance();
        UploadServer::destroyInstance();
        SimulatorSettingsReader::destroyInstance();
        fu->setWritablePath(oldWritable);
        fu->setDefaultResourceRootPath(oldRoot);
    }

    // For requests that get an answer: an empty result fails in unframe, so tests for silence call
    // handleRequest themselves.
    std::string reply(const std::string& request) { return unframe(bridge->handleRequest(request)); }

    // Starts the bridge's servers on free ports.
    void initBridge()
    {
        // The ports must be in the settings before init, which starts the servers on them.
        SimulatorSettingsReader* reader = SimulatorSettingsReader::getInstance();
        reader->setConsolePort(testsupport::freeLoopbackPort());
        reader->setUploadPort(testsupport::freeLoopbackPort());
        testsupport::logOf([&] { bridge->init(); });
    }
    // A console client that has read its prompt; -1 on failure.
    int consoleClient()
    {
        const int fd = testsupport::connectLoopback(
            static_cast<uint16_t>(SimulatorSettingsReader::getInstance()->getConsolePort()));
        if (fd >= 0)
            clients.push_back(fd);
        // Taking the two prompt bytes here lets a test's next read begin with the answer to its
        // own line. A mismatch does not stop the test, so callers check the descriptor.
        EXPECT_EQ(testsupport::receiveWithin(fd, 2, 5000), "> ");
        return fd;
    }

    // Declared first, so it is destroyed after the other members.
    testsupport::MainThreadLoop loop;
    testsupport::TempDir dir;
    veved2d::FileUtils* fu = nullptr;
    std::string oldWritable;
    std::string oldRoot;
    std::string root;
    // Borrowed from the singleton and dangling once destroyInstance has run; SetUp fetches it
    // anew.
    ConsoleCommand* bridge = nullptr;
    std::vector<int> clients;
};

} // namespace bridgetest

using bridgetest::ConsoleBridgeTest;

TEST_F(ConsoleBridgeTest, EveryCommandIsAnsweredInItsFraming)
{
    const std::string framed = bridge->handleRequest(R"({"cmd":"getversion","seq":7})");
    // The JSON is 62 bytes long. The marker is a literal of its own because a hex escape takes in
    // all hex digits after it: "\x0162" would be read as one character code.
    EXPECT_EQ(framed, std::string("\x01") + "62:" + R"({"cmd":"getversion","seq":7,"body":{"version":"2.0"},"code":0})");

    SimulatorSettingsReader::getInstance()->setEntry("res/scene.csb");
    struct Case {
        const char* request;
        const char* reply;
    };
    // "seq" comes back with the JSON type it had, be it number, string or array, and is left out
    // when the request had none. An unknown command is echoed without a "code", while remove and
    // workdir without arguments succeed with code 0 and no body.
    const Case cases[] = {
        {R"({"cmd":"nosuch","seq":"a"})", R"({"cmd":"nosuch","seq":"a"})"},
        {R"({"cmd":"getplatform"})", R"({"cmd":"getplatform","body":{"platform":"WIN32"},"code":0})"},
        {R"({"cmd":"getEntryfile","seq":[1]})",
         R"({"cmd":"getEntryfile","seq":[1],"body":{"entryfile":"res/scene.csb"},"code":0})"},
        {R"({"cmd":"getIP"})", R"({"cmd":"getIP","body":{"IP":"127.0.0.1"},"code":0})"},
        {R"({"cmd":"usewritablepath"})", R"({"cmd":"usewritablepath","code":0})"},
        {R"({"cmd":"getfileinfo"})", R"({"cmd":"getfileinfo","body":{},"code":0})"},
        {R"({"cmd":"remove"})", R"({"cmd":"remove","code":0})"},
        {R"({"cmd":"workdir"})", R"({"cmd":"workdir","code":0})"},
        {R"({"cmd":"shutdownapp","seq":2})", R"({"cmd":"shutdownapp","seq":2})"},
        // The studio runtime adds nothing.
        {R"({"cmd":"start-logic"})", R"({"cmd":"start-logic"})"},
        {R"({"cmd":"reload"})", R"({"cmd":"reload"})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request);
        EXPECT_EQ(reply(c.request), c.reply);
    }
    SimulatorSettingsReader::getInstance()->setBindAddress("127.0.0.2");
    EXPECT_EQ(reply(R"({"cmd":"getIP"})"), R"({"cmd":"getIP","body":{"IP":"127.0.0.2"},"code":0})");

    // Nothing at all without "cmd".
    for (const char* text : {"", "hello", "{}", R"({"seq":1})", "[\"cmd\"]", R"({"cmd":"getversion"} x)"}) {
        SCOPED_TRACE(text);
        // The last text holds a valid object followed by " x", so trailing characters must make
        // the whole request invalid.
        EXPECT_EQ(bridge->handleRequest(text), "");
    }
}

TEST_F(ConsoleBridgeTest, RemoveWorkdirAndWritablePathTakeEffect)
{
    dir.write("debugruntime/src/a.lua", "a");
    dir.write("debugruntime/fileinfo_debug.json", R"({"src/a.lua":"12","gone.lua":"13"})");
    dir.write("outside.lua", "keep");
    // The server was created in SetUp before this JSON file existed, so the list has to be loaded
    // explicitly. It names gone.lua, for which there is no file.
    UploadServer::getInstance()->loadFileInfo();
    EXPECT_EQ(reply(R"({"cmd":"getfileinfo","seq":1})"),
              R"({"cmd":"getfileinfo","seq":1,"body":{"src/a.lua":"12","gone.lua":"13"},"code":0})");

    // Removed, missing (1), refused (2, nothing deleted).
    EXPECT_EQ(reply(R"({"cmd":"remove","files":["src/a.lua","gone.lua","../outside.lua","/etc/x",7]})"),
              R"({"cmd":"remove","body":{"gone.lua":1,"../outside.lua":2,"/etc/x":2},"code":0})");
    EXPECT_FALSE(bridgetest::pathExists(root + "src/a.lua"));
    EXPECT_TRUE(bridgetest::pathExists(dir.path() + "outside.lua"));
    // Both records are gone, so a missing file loses its entry just as a deleted one does.
    EXPECT_TRUE(UploadServer::getInstance()->getFileInfo().empty());

    const std::string work = dir.makeDir("work");
    EXPECT_EQ(reply(R"({"cmd":"workdir","path":")" + work + R"("})"),
              R"({"cmd":"workdir","body":{"path":")" + work + R"("},"code":0})");
    EXPECT_EQ(fu->getDefaultResourceRootPath(), work);
    const std::string writable = dir.path() + "w/";
    EXPECT_EQ(reply(R"({"cmd":"writablePath","path":")" + writable + R"("})"),
              R"({"cmd":"writablePath","body":{"path":")" + writable + R"("},"code":0})");
    EXPECT_EQ(fu->getWritablePath(), writable);
}

TEST_F(ConsoleBridgeTest, SendRequestOverTheConsoleAnswersOnTheNextFrameToTheAskerOnly)
{
    initBridge();
    const int asker = consoleClient();
    const int other = consoleClient();
    ASSERT_GE(asker, 0);
    ASSERT_GE(other, 0);

    const std::string line = "sendrequest {\"cmd\":\"getversion\",\"seq\":7}\n";
    ASSERT_TRUE(testsupport::sendAll(asker, line.data(), line.size()));
    // The prompt shows that the console has taken the line, so the frame run next finds the
    // request waiting.
    EXPECT_EQ(testsupport::receiveWithin(asker, 2, 5000), "> ");
    loop.frame();
    const std::string expected = std::string("\x01") + "62:" + R"({"cmd":"getversion","seq":7,"body":{"version":"2.0"},"code":0})";
    EXPECT_EQ(testsupport::receiveWithin(asker, expected.size(), 5000), expected);
    EXPECT_EQ(testsupport::receiveWithin(other, 1, 200), "");

    const std::string notJson = "sendrequest hello\n";
    ASSERT_TRUE(testsupport::sendAll(asker, notJson.data(), notJson.size()));
    // The prompt comes back even for text that is not JSON; the empty reply from handleRequest
    // then sends nothing.
    EXPECT_EQ(testsupport::receiveWithin(asker, 2, 5000), "> ");
    loop.frame();
    EXPECT_EQ(testsupport::receiveWithin(asker, 1, 300), "");

    // The console lists the command.
    const std::string help = "sendrequest help\n";
    const std::string helpLine = "send command to runtime.Args[json format]\n> ";
    ASSERT_TRUE(testsupport::sendAll(asker, help.data(), help.size()));
    // No frame is run here: the help text comes from the console itself, followed by its prompt in
    // the same read.
    EXPECT_EQ(testsupport::receiveWithin(asker, helpLine.size(), 5000), helpLine);
    veved2d::Director::getInstance()->getConsole()->stop();
    UploadServer::getInstance()->stop();
}

TEST_F(ConsoleBridgeTest, ARequestQueuedBeforeTheBridgeEndsIsDropped)
{
    initBridge();
    const int asker = consoleClient();
    ASSERT_GE(asker, 0);

    const std::string line = "sendrequest {\"cmd\":\"getversion\"}\n";
    ASSERT_TRUE(testsupport::sendAll(asker, line.data(), line.size()));
    EXPECT_EQ(testsupport::receiveWithin(asker, 2, 5000), "> ");
    // The bridge goes before the frame runs the request: nothing answers
    // and no new bridge is made for it.
    ConsoleCommand::destroyInstance();
    // From here on the bridge member dangles and is not used. TearDown calls destroyInstance
    // again, so that call must cope with having no instance.
    loop.frame();
    EXPECT_EQ(testsupport::receiveWithin(asker, 1, 300), "");
    veved2d::Director::getInstance()->getConsole()->stop();
    UploadServer::getInstance()->stop();
}

TEST_F(ConsoleBridgeTest, UsageEventsArePostedOnlyWhenEnabledWithAnEndpoint)
{
    testsupport::HttpTestServer server;
    server.setRoute("/collect", testsupport::HttpTestServer::Route());
    RuntimeEngine* engine = RuntimeEngine::getInstance();

    // Off, as in the program: nothing is sent, endpoint or not.
    engine->setTrackingTarget(server.url("/collect"), "UA-1");
    engine->trackEvent("lua");
    engine->setEventTrackingEnable(true);
    engine->setTrackingTarget("", "UA-1");
    // Tracking is now on but the endpoint is empty. Like the call made while it was off, this must
    // send nothing; the count of one further down covers both.
    engine->trackEvent("lua");

    engine->setTrackingTarget(server.url("/collect"), "UA-1");
    engine->trackEvent("lua");
    ASSERT_TRUE(server.waitForRequests(1));
    // The request reports and goes away on later frames.
    loop.runUntil([] { return false; }, 30);
    // RuntimeEngine is not renewed by the fixture, so it is reset before the assertion that could
    // end the test.
    engine->setEventTrackingEnable(false);
    engine->setTrackingTarget("", "");
    ASSERT_EQ(server.requestCount(), 1u);

    const auto request = server.requests()[0];
    EXPECT_EQ(request.method, "POST");
    const std::string machineId = SimulatorDeviceInfo::getInstance()->getMachineId();
    char cid[16];
    // A 32-bit hash with seed 0 in unpadded hex, at most eight digits, so 16 bytes leave room for
    // the terminator.
    std::snprintf(cid, sizeof(cid), "%x", XXH32(machineId.data(), machineId.size(), 0));
    std::string version = veved2d::veved2dVersion();
    std::string escaped;
    // Percent-encodes whatever is not a letter, digit or one of "-._~", so a space becomes %20.
    // The cast matters because std::isalnum is undefined for negative char values.
    for (char c : version) {
        if (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.' || c == '_' || c == '~') {
            escaped += c;
        } else {
            char hex[4];
            std::snprintf(hex, sizeof(hex), "%%%02X", static_cast<unsigned char>(c));
            escaped += hex;
        }
    }
    // The request sends its values in key order.
    const std::string fields = "an=simulator&av=" + escaped + "&cid=" + cid + "&ea=lua&ec=win&t=event&tid=UA-1&v=1";
    // rfind from position 0 can match only at the start, so this compares a prefix and leaves open
    // what follows, such as a trailing ampersand.
    EXPECT_EQ(request.body.rfind(fields, 0), 0u) << request.body;
}
