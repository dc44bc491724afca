/*
 * Drives the debug console over real loopback sockets, mostly through a fixture that starts a
 * console on a system-chosen port and gives tests connected clients. A test sends a command line,
 * then reads back exactly as many bytes as the expected reply holds, so every expectation includes
 * the prompt that closes the reply. Commands run on the console's side while the test thread
 * waits, so results shared between the two are atomics. Other tests use a console, a socket pair
 * or the helpers directly, without the fixture. Helper sockets with deadlines keep a failing case
 * from hanging the run.
 */
#include "engine/base/console/Console.h"

#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/Scheduler.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using veved2d::Console;

namespace consoletest {

using Clock = std::chrono::steady_clock;
constexpr auto kReadDeadline = std::chrono::seconds(5);

// Reads what is available within the wait, at most until `want` bytes
// arrived.
std::string readSome(int fd, size_t want, std::chrono::milliseconds wait)
{
    // The result may be short: a timeout, a closed peer and a socket error all end the loop, and
    // the caller gets whatever had arrived, possibly nothing.
    std::string data;
    const auto deadline = Clock::now() + wait;
    while (data.size() < want) {
        // Recomputed on each pass, so the wait bounds the whole call and not each single poll.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        // A negative timeout would make poll wait forever, so an elapsed deadline has to be caught
        // here. A remainder under one millisecond is truncated to 0 and also ends the loop.
        if (left.count() <= 0)
            break;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0)
            break;
        char buf[4096];
        // Never takes more than is still wanted: bytes after the expected text stay in the socket,
        // and the next read begins with them.
        ssize_t n = ::recv(fd, buf, std::min(sizeof(buf), want - data.size()), 0);
        if (n <= 0)
            break;
        data.append(buf, static_cast<size_t>(n));
    }
    return data;
}

// Exactly the expected bytes, or what came before the deadline.
std::string readExpected(int fd, const std::string& expected)
{
    // Returns as soon as the expected length is in, so the full five seconds pass only when a
    // reply is too short or missing and the connection stays open.
    return readSome(fd, expected.size(),
                    std::chrono::duration_cast<std::chrono::milliseconds>(kReadDeadline));
}

// A loopback listening socket on a port the system picks.
int listeningSocket(int* port)
{
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    // The checks run left to right, so bind and listen are not tried on a failed socket. On
    // failure *port is left as the caller set it.
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0
        || ::listen(fd, 8) != 0) {
        if (fd >= 0)
            ::close(fd);
        return -1;
    }
    // Binding to port 0 lets the system choose, so the real number has to be asked for afterwards
    // and turned back into host byte order.
    socklen_t len = sizeof(addr);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    *port = ntohs(addr.sin_port);
    return fd;
}

// Opens a listening socket just to learn a port number and closes it again, for tests where the
// console has to bind the port itself. Returns 0 when no socket could be set up.
int freePort()
{
    int port = 0;
    int fd = listeningSocket(&port);
    if (fd >= 0)
        ::close(fd);
    return port;
}

// A receive buffer size above 0 is set before connecting (a small one for
// a client that never reads).
int connectTo(int port, int receiveBuffer = 0)
{
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // Has to come before connect, because TCP settles the window scaling during the handshake.
    // With a small buffer the peer's sends back up sooner.
    if (receiveBuffer > 0)
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof(receiveBuffer));
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Reads until the peer has closed; false when that takes longer.
bool readsToTheEnd(int fd, std::chrono::milliseconds wait)
{
    // What arrives is thrown away; only the end of the stream matters. Polling in slices of 100 ms
    // means the call can overrun its wait by about that much.
    const auto deadline = Clock::now() + wait;
    std::vector<char> buf(1 << 16);
    while (Clock::now() < deadline) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0)
            continue;
        ssize_t n = ::recv(fd, buf.data(), buf.size(), 0);
        if (n == 0)
            return true;
        // A peer that closes while it still has unread input can cause a reset instead of an
        // orderly end, so ECONNRESET counts as closed. Any other error does not.
        if (n < 0)
            return errno == ECONNRESET;
    }
    return false;
}

// Closes the socket when it goes, or after the wait if that comes first,
// so that a listener stuck sending to it is freed in any case.
class ClosesLater {
public:
    // Takes over the descriptor: the thread closes it exactly once, whether woken by the
    // destructor or by the timeout, so the test must not close it as well.
    ClosesLater(int fd, std::chrono::milliseconds wait)
        : _fd(fd)
        , _thread([this, wait] {
            std::unique_lock<std::mutex> lock(_mutex);
            // The predicate covers a destructor that ran before this wait began, and it ignores
            // spurious wake-ups.
            _condition.wait_for(lock, wait, [this] { return _done; });
            ::close(_fd);
        })
    {
    }
    ~ClosesLater()
    {
        {
            // Setting the flag under the mutex keeps the change from falling between the thread's
            // check of the predicate and its going to sleep, where the notification would be lost.
            std::lock_guard<std::mutex> lock(_mutex);
            _done = true;
        }
        _condition.notify_all();
        _thread.join();
    }

private:
    int _fd;
    std::mutex _mutex;
    std::condition_variable _condition;
    bool _done = false;
    // Declared last on purpose: members are initialised in declaration order, and the thread uses
    // the mutex, the condition and the flag as soon as it starts.
    std::thread _thread;
};

// Checks the flag about once a millisecond. The final read decides the result, so a flag set just
// at the deadline still counts.
bool waitUntil(const std::atomic<bool>& flag, std::chrono::milliseconds wait)
{
    const auto deadline = Clock::now() + wait;
    while (!flag && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return flag;
}

void sendAll(int fd, const std::string& text)
{
    // With MSG_NOSIGNAL a connection closed by the peer makes send fail instead of raising
    // SIGPIPE, which would end the whole test program. A failed ASSERT leaves only this helper;
    // the calling test goes on.
    ASSERT_EQ(::send(fd, text.data(), text.size(), MSG_NOSIGNAL), static_cast<ssize_t>(text.size()));
}

// Builds the console's reply for an unknown command, without the prompt that follows it. The word
// is everything in the piece, arguments included, as in "nosuch arg".
std::string unknown(const std::string& word)
{
    return "Unknown command " + word + ". Type 'help' for options\n";
}

// A console listening on a loopback socket, with a command that echoes
// its argument text.
class ConsoleServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        console = new Console();
        console->addCommand(Console::Command("echo", "Echo the arguments.", [](int fd, const std::string& args) {
            Console::Utility::sendFormatted(fd, "[%s]\n", args.c_str());
        }));
        // The fixture opens the socket itself so that it knows the port. After the hand-over to
        // the console it does not close the descriptor.
        int fd = listeningSocket(&port);
        ASSERT_GE(fd, 0);
        ASSERT_TRUE(console->listenOnFileDescriptor(fd));
    }

    void TearDown() override
    {
        // Runs even after a failed ASSERT in the test body, so client sockets are closed here and
        // not at the end of each test.
        for (int fd : clients)
            ::close(fd);
        // The log has to let go of the console before the reference is released, or a later log
        // line could reach an object that is gone. This is harmless for tests that never attached
        // it.
        veved2d::setLogConsole(nullptr);
        console->release();
    }

    // A connected client that has received its prompt.
    int client()
    {
        int fd = connectTo(port);
        EXPECT_GE(fd, 0);
        if (fd < 0)
            return -1;
        clients.push_back(fd);
        // Taking the first prompt off the stream here means that the next read starts with the
        // reply to the test's own line.
        EXPECT_EQ(readExpected(fd, "> "), "> ");
        return fd;
    }

    // Sends a line and returns the reply of the expected length.
    std::string ask(int fd, const std::string& line, const std::string& expected)
    {
        // Only the length of the expected text is used for reading. Surplus output is not noticed
        // here but shifts the next reply on the same client, which then fails to match.
        sendAll(fd, line);
        return readExpected(fd, expected);
    }

    // "flood" sends up to 64 MB, in 64 KB texts, until a send falls short.
    void addFlood()
    {
        console->addCommand(Console::Command("flood", "", [this](int fd, const std::string&) {
            // Set before the first send, so a waiting test knows that the command is running, not
            // that the socket is already full.
            floodStarted = true;
            const std::string chunk(64 * 1024, 'f');
            for (int i = 0; i < 1024; ++i) {
                if (Console::Utility::sendText(fd, chunk) != static_cast<ssize_t>(chunk.size()))
                    break;
            }
        }));
    }

    // A client that asks for the flood and never reads.
    int stalledClient()
    {
        // The prompt is left unread too, and the descriptor is not added to clients: the tests
        // pass it to a ClosesLater, and closing it in TearDown as well would be a second close.
        int fd = connectTo(port, 4096);
        EXPECT_GE(fd, 0);
        if (fd < 0)
            return -1;
        sendAll(fd, "flood\n");
        EXPECT_TRUE(waitUntil(floodStarted, std::chrono::seconds(5)));
        return fd;
    }

    Console* console = nullptr;
    int port = 0;
    std::vector<int> clients;
    // Written by the flood command on the console's side and polled by the test thread, hence
    // atomic.
    std::atomic<bool> floodStarted{false};
};

} // namespace consoletest

using consoletest::Clock;
using consoletest::ClosesLater;
using consoletest::readsToTheEnd;
using consoletest::ConsoleServer;
using consoletest::connectTo;
using consoletest::freePort;
using consoletest::readExpected;
using consoletest::readSome;
using consoletest::sendAll;
using consoletest::unknown;

TEST_F(ConsoleServer, RunsRegisteredCommandsAndSeparatedPieces)
{
    int fd = client();
    // Empty pieces from adjacent spaces take part in the argument join.
    EXPECT_EQ(ask(fd, "echo a  b\n", "[a  b]\n> "), "[a  b]\n> ");
    // Spaces before the command and the line ending after it are trimmed away, which leaves echo
    // with an empty argument text.
    EXPECT_EQ(ask(fd, "  echo  \r\n", "[]\n> "), "[]\n> ");
    // The pieces run from left to right, and one prompt follows the whole line, not each piece.
    EXPECT_EQ(ask(fd, "echo 1 | echo 2|echo 3\n", "[1]\n[2]\n[3]\n> "), "[1]\n[2]\n[3]\n> ");
    EXPECT_EQ(ask(fd, "\n", "> "), "> ");

    // The new separator also applies to a client that was connected before the change.
    console->setCommandSeparator(';');
    EXPECT_EQ(ask(fd, "echo 1;echo 2\n", "[1]\n[2]\n> "), "[1]\n[2]\n> ");
}

TEST_F(ConsoleServer, UnknownCommandsStopTheLine)
{
    int fd = client();
    struct Case {
        const char* line;
        std::string reply;
    };
    // An unknown piece ends its line, so "nosuch|echo x" never echoes. An empty or blank piece
    // between separators counts as unknown but has no word to name, while a wholly empty line just
    // gets the prompt. Names are case-sensitive, as ECHO shows.
    const Case cases[] = {
        {"nosuch|echo x\n", unknown("nosuch") + "> "},
        {"ECHO\n", unknown("ECHO") + "> "},
        {"nosuch arg\n", unknown("nosuch arg") + "> "},
        {"|echo x\n", "Unknown command. Type 'help' for options\n> "},
        {"echo x|  |echo y\n", "[x]\nUnknown command. Type 'help' for options\n> "},
        {"upload\n", "upload: invalid args! Type 'help' for options\n> "},
    };
    // All cases share one client, so each also shows that the error before it left the connection
    // usable. Output from a piece that should not have run would spoil the next case's reply.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(ask(fd, c.line, c.reply), c.reply);
    }
}

TEST_F(ConsoleServer, OverLongLinesAreReadAsSeveralLines)
{
    int fd = client();
    // The 600 characters arrive as one piece of 511 and one of 89. Each is handled as a line of
    // its own, with its own error and its own prompt.
    const std::string expected = unknown(std::string(511, 'x')) + "> " + unknown(std::string(89, 'x')) + "> ";
    EXPECT_EQ(ask(fd, std::string(600, 'x') + "\n", expected), expected);
}

TEST_F(ConsoleServer, SubCommandsAndHelp)
{
    Console::Command tool("tool", "tool commands");
    tool.addSubCommand(Console::Command("run", "run it", [](int fd, const std::string& args) {
        Console::Utility::sendFormatted(fd, "run(%s)\n", args.c_str());
    }));
    tool.addSubCommand(Console::Command("scenegraph", "print", [](int, const std::string&) {}));
    tool.addSubCommand(Console::Command("sixteen_letters_", "sixteen", [](int, const std::string&) {}));
    tool.addSubCommand(Console::Command("twenty_four_letters_long", "long", [](int, const std::string&) {}));
    // An empty help text keeps a sub-command out of the help listing below.
    tool.addSubCommand(Console::Command("hidden", "", [](int, const std::string&) {}));
    console->addCommand(tool);

    int fd = client();
    // The sub-command gets the whole argument text.
    EXPECT_EQ(ask(fd, "tool run 10 20\n", "run(run 10 20)\n> "), "run(run 10 20)\n> ");
    // No callback of its own: just the prompt.
    EXPECT_EQ(ask(fd, "tool\n", "> "), "> ");
    // A word that matches no sub-command is not reported as an error.
    EXPECT_EQ(ask(fd, "tool other\n", "> "), "> ");

    // Names are padded with tabs to a column 24 characters wide, three tabs less one for every
    // full eight letters: "run" gets three, "scenegraph" (10) two, the 16-letter name one. The
    // 24-letter name gets none, so its help text follows directly.
    const std::string help = "tool commands\n"
                             "\trun\t\t\trun it\n"
                             "\tscenegraph\t\tprint\n"
                             "\tsixteen_letters_\tsixteen\n"
                             "\ttwenty_four_letters_longlong\n"
                             "> ";
    EXPECT_EQ(ask(fd, "tool help\n", help), help);
    EXPECT_EQ(ask(fd, "tool -h\n", help), help);
}

TEST_F(ConsoleServer, ForwardsLogLinesToEveryClientWhileOn)
{
    veved2d::setLogConsole(console);
    int first = client();
    int second = client();

    // Log lines also go to standard output; capturing it keeps them out of the test report.
    testing::internal::CaptureStdout();
    veved2d::log("quiet");
    console->setForwardDebugMessages(true);
    veved2d::log("loud %d", 5);
    testing::internal::GetCapturedStdout();

    // Each client's next seven bytes must be "loud 5\n". Had "quiet" been forwarded while
    // forwarding was off, it would come first and break the match.
    EXPECT_EQ(readExpected(first, "loud 5\n"), "loud 5\n");
    EXPECT_EQ(readExpected(second, "loud 5\n"), "loud 5\n");

    // After the console is detached nothing more is forwarded.
    veved2d::setLogConsole(nullptr);
    testing::internal::CaptureStdout();
    veved2d::log("detached");
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(readSome(first, 64, std::chrono::milliseconds(1500)), "");
}

TEST_F(ConsoleServer, StopReturnsWhileAClientIsMidLine)
{
    int fd = client();
    // Without a newline the command must not run, so the client hears nothing and the console is
    // left holding half a line when it is stopped.
    sendAll(fd, "echo unfinished");
    EXPECT_EQ(readSome(fd, 1, std::chrono::milliseconds(300)), "");
    const auto start = Clock::now();
    console->stop();
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(3));
    // The client's connection was closed.
    EXPECT_EQ(readSome(fd, 1, std::chrono::milliseconds(2000)), "");
}

TEST_F(ConsoleServer, AClientThatNeverReadsIsDroppedWithoutHoldingUpTheOthers)
{
    addFlood();
    // Connected before the stall, with its prompt already read, because the console does not serve
    // this client while it waits on the stalled one.
    int reader = client();
    testing::internal::CaptureStdout();
    const int stalled = stalledClient();
    ASSERT_GE(stalled, 0);
    // Four seconds is well beyond the two-second limit checked below, so the test cannot pass
    // merely because this closed the socket. It only frees a listener that would otherwise stay
    // stuck.
    ClosesLater closer(stalled, std::chrono::seconds(4));

    // Served once the listener has given up on the stalled client.
    const auto start = Clock::now();
    EXPECT_EQ(ask(reader, "echo still here\n", "[still here]\n> "), "[still here]\n> ");
    const auto waitedMs = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_LT(waitedMs, 2000);
    EXPECT_NE(out.find("Console: client "), std::string::npos) << out;
    // Exactly one line of output: the drop is reported once, and nothing else is printed.
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
    EXPECT_NE(out.find(" does not read its output, dropped\n"), std::string::npos) << out;
    // Its connection ends after what was already under way.
    EXPECT_TRUE(readsToTheEnd(stalled, std::chrono::seconds(5)));
}

TEST_F(ConsoleServer, StopReturnsPromptlyWhileASendWaitsOnAStalledClient)
{
    addFlood();
    testing::internal::CaptureStdout();
    const int stalled = stalledClient();
    ASSERT_GE(stalled, 0);
    // If stop did not interrupt the send, this would release it after four seconds, and the time
    // check would fail instead of the test hanging.
    ClosesLater closer(stalled, std::chrono::seconds(4));
    // By now the flood has filled the socket and waits for the client.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));

    const auto start = Clock::now();
    console->stop();
    const auto waitedMs = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    testing::internal::GetCapturedStdout();
    EXPECT_LT(waitedMs, 300);
}

TEST(ConsoleInDirector, TheDirectorStopsItsConsoleBeforeReleasingTheScheduler)
{
    veved2d::Director* director = veved2d::Director::getInstance();
    veved2d::Scheduler* scheduler = director->getScheduler();
    // An extra reference keeps the scheduler alive past the director's release, so that its count
    // can still be read.
    scheduler->retain();
    std::atomic<bool> started{false};
    std::atomic<unsigned int> referencesSeen{0};
    director->getConsole()->addCommand(Console::Command("slow", "", [&](int, const std::string&) {
        started = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        // Read after the sleep, when the director's release is already under way. Had the director
        // dropped its reference without waiting for the command, the count would be 1 instead of
        // 2.
        referencesSeen = scheduler->getReferenceCount();
    }));
    int port = 0;
    int listenfd = consoletest::listeningSocket(&port);
    ASSERT_GE(listenfd, 0);
    ASSERT_TRUE(director->getConsole()->listenOnFileDescriptor(listenfd));
    int fd = connectTo(port);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(readExpected(fd, "> "), "> ");
    sendAll(fd, "slow\n");
    // The release must not begin before the command is running, or there would be nothing for the
    // director to wait for.
    ASSERT_TRUE(consoletest::waitUntil(started, std::chrono::seconds(5)));

    director->release();
    // The director's reference and this test's: the command had ended first.
    EXPECT_EQ(referencesSeen, 2u);
    scheduler->release();
    ::close(fd);
}

TEST(ConsoleListen, LoopbackByDefaultAndOneListenerAtATime)
{
    Console* console = new Console();
    const int port = freePort();
    ASSERT_GT(port, 0);

    testing::internal::CaptureStdout();
    ASSERT_TRUE(console->listenOnTCP(port));
    const std::string out = testing::internal::GetCapturedStdout();
    // Comparing the whole output shows the default address and also that nothing else is printed.
    EXPECT_EQ(out, "Console: IPV4 server is listening on 127.0.0.1:" + std::to_string(port) + "\n");
    EXPECT_FALSE(console->isIpv6Server());

    int fd = connectTo(port);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(readExpected(fd, "> "), "> ");
    ::close(fd);

    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // While one listener runs, both ways of starting another are refused, whatever port or
    // descriptor is passed.
    EXPECT_FALSE(console->listenOnTCP(freePort()));
    EXPECT_FALSE(console->listenOnFileDescriptor(-1));
    testing::internal::GetCapturedStderr();
    EXPECT_NE(testing::internal::GetCapturedStdout().find(
                  "Console already started. 'stop' it before calling 'listen' again\n"),
              std::string::npos);

    console->stop();
    console->stop(); // not running: nothing
    testing::internal::CaptureStdout();
    // Listening again on the same port shows that stop gave the port back and that a stopped
    // console can be reused.
    EXPECT_TRUE(console->listenOnTCP(port));
    testing::internal::GetCapturedStdout();
    fd = connectTo(port);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(readExpected(fd, "> "), "> ");
    ::close(fd);
    console->release();
}

TEST(ConsoleListen, BindAddressIsHonouredOrRefused)
{
    Console* console = new Console();

    testing::internal::CaptureStderr();
    console->setBindAddress("not-an-address");
    EXPECT_FALSE(console->listenOnTCP(freePort()));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("net_listen error for "), std::string::npos);

    // The same console is used after the failed attempt: a refused address does not leave it
    // marked as running.
    console->setBindAddress("::1");
    const int port = freePort();
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // Kept in a variable and not asserted, because a machine without an IPv6 loopback address
    // makes this fail legitimately.
    const bool listening = console->listenOnTCP(port);
    const std::string out = testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    if (listening) {
        EXPECT_TRUE(console->isIpv6Server());
        EXPECT_EQ(out, "Console: IPV6 server is listening on [::1]:" + std::to_string(port) + "\n");
        // Not reachable over IPv4.
        int fd = connectTo(port);
        EXPECT_LT(fd, 0);
        if (fd >= 0)
            ::close(fd);
    }
    // Released before the skip, since GTEST_SKIP returns from the test at once.
    console->release();
    if (!listening)
        GTEST_SKIP() << "no IPv6 loopback here";
}

TEST(ConsoleUtility, SplitTrimAndFloats)
{
    using U = Console::Utility;
    // Empty pieces at the start and in the middle are kept, but a separator at the very end adds
    // none, and an empty text gives no pieces at all.
    EXPECT_EQ(U::split("a||b", '|'), (std::vector<std::string>{"a", "", "b"}));
    EXPECT_EQ(U::split("a|", '|'), (std::vector<std::string>{"a"}));
    EXPECT_EQ(U::split("|a", '|'), (std::vector<std::string>{"", "a"}));
    EXPECT_TRUE(U::split("", '|').empty());

    EXPECT_EQ(U::trimLeft(" \t a b \n"), "a b \n");
    EXPECT_EQ(U::trimRight(" \t a b \n"), " \t a b");
    EXPECT_EQ(U::trim(" \t a b \n"), "a b");
    EXPECT_EQ(U::trim("   "), "");

    for (const char* yes : {"1.5", "-3", "10", "2e3"})
        EXPECT_TRUE(U::isFloat(yes)) << yes;
    // The whole text has to be a number: surrounding spaces, a decimal comma or trailing letters
    // make it fail.
    for (const char* no : {"", " 1", "1 ", "1,5", "abc", "1x"})
        EXPECT_FALSE(U::isFloat(no)) << no;
}

TEST(ConsoleUtility, SendTextRefusesThePromptAndSendsEverythingElse)
{
    // A connected pair of local sockets stands in for a client: what the helpers write to the
    // first end is read from the second.
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);

    testing::internal::CaptureStderr();
    // A text equal to the current prompt is refused with 0 bytes sent, so the prompt can go out
    // only through sendPrompt.
    EXPECT_EQ(Console::Utility::sendText(pair[0], std::string("> ")), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "bad parameter error: a buffer is the prompt string.\n");
    Console::Utility::sendPrompt(pair[0]);
    EXPECT_EQ(readSome(pair[1], 2, std::chrono::milliseconds(500)), "> ");

    const std::string big(1300, 'b');
    EXPECT_EQ(Console::Utility::sendText(pair[0], big), 1300);
    EXPECT_EQ(readSome(pair[1], big.size(), std::chrono::milliseconds(2000)), big);

    // Formatted output is cut at 16385 characters.
    const std::string huge(20000, 'h');
    Console::Utility::sendFormatted(pair[0], "%s", huge.c_str());
    // Asks for all 20000 bytes and waits out the 300 ms, so the size shows not only that 16385
    // arrived but also that nothing followed.
    EXPECT_EQ(readSome(pair[1], huge.size(), std::chrono::milliseconds(300)).size(), 16385u);

    Console::Utility::setPrompt("$ ");
    EXPECT_EQ(Console::Utility::getPrompt(), "$ ");
    // Once the prompt is "$ ", the old one is ordinary text and its two bytes are sent.
    EXPECT_EQ(Console::Utility::sendText(pair[0], std::string("> ")), 2);
    // The prompt is shared by all consoles in the process, so it has to be restored for the other
    // tests, which wait for "> ".
    Console::Utility::setPrompt("> ");
    ::close(pair[0]);
    ::close(pair[1]);
}

TEST(ConsoleCommand, CopiesAreDeepAndTheRegistryReplaces)
{
    Console::Command original("cmd", "help");
    original.addSubCommand(Console::Command("sub", "sub help"));
    Console::Command copy(original);
    // Deleting from the original after copying is what proves the copy deep: with shared
    // sub-commands the copy would lose "sub" too.
    original.delSubCommand("sub");
    ASSERT_NE(copy.getSubCommand("sub"), nullptr);
    EXPECT_EQ(copy.getSubCommand("sub")->getHelp(), "sub help");
    EXPECT_EQ(original.getSubCommand("sub"), nullptr);

    copy.addSubCommand(Console::Command("sub", "replaced"));
    EXPECT_EQ(copy.getSubCommand("sub")->getHelp(), "replaced");

    Console::Command moved(std::move(copy));
    EXPECT_NE(moved.getSubCommand("sub"), nullptr);

    Console* console = new Console();
    console->addCommand(moved);
    // Registering the same name again replaces the whole command and does not merge: the help
    // becomes "second", and "sub" from the first one is gone.
    console->addCommand(Console::Command("cmd", "second"));
    ASSERT_NE(console->getCommand("cmd"), nullptr);
    EXPECT_EQ(console->getCommand("cmd")->getHelp(), "second");
    EXPECT_EQ(console->getSubCommand("cmd", "sub"), nullptr);

    console->addSubCommand("cmd", Console::Command("x", "x help"));
    // Adding a sub-command to a name that is not registered does nothing; in particular it does
    // not create the parent.
    console->addSubCommand("missing", Console::Command("x", "x help"));
    EXPECT_NE(console->getSubCommand("cmd", "x"), nullptr);
    EXPECT_EQ(console->getCommand("missing"), nullptr);
    console->delSubCommand("cmd", "x");
    EXPECT_EQ(console->getSubCommand("cmd", "x"), nullptr);
    console->delCommand("cmd");
    EXPECT_EQ(console->getCommand("cmd"), nullptr);
    console->release();
}

TEST_F(ConsoleServer, HttpRequestsAreClosedBeforeAnyLineRuns)
{
    std::atomic<int> marks{0};
    console->addCommand(Console::Command("mark", "", [&](int, const std::string&) { ++marks; }));
    // Every line of the body would run the command, so the counter exposes any part of a request
    // that is treated as input.
    const std::string body = "mark\nmark|mark\n";
    const std::string headers = "Host: 127.0.0.1\r\nContent-Type: text/plain\r\nContent-Length: "
        + std::to_string(body.size()) + "\r\n\r\n";
    struct Case {
        const char* name;
        std::string bytes;
        int marksRun;
        bool closed;
    };
    // A request line is recognised even when its first word is a registered command, and when it
    // is far longer than the 511 characters read as one line. The last case holds near misses: one
    // line has no target before the version and one has a version without a minor number, so all
    // three run as plain commands.
    const Case cases[] = {
        {"POST", "POST /x HTTP/1.1\r\n" + headers + body, 0, true},
        {"GET with LF only", "GET / HTTP/1.0\nHost: 127.0.0.1\n\nmark\n", 0, true},
        {"method of its own", "mark /x HTTP/1.1\r\n" + headers + body, 0, true},
        {"request line longer than a command line",
         "POST /" + std::string(6000, 'a') + " HTTP/1.1\r\n" + headers + body, 0, true},
        {"Host header first", "Host: 127.0.0.1\r\n\r\n" + body, 0, true},
        // A plain client's lines run as they come; a Host header ends it.
        {"Host header later", "mark\nhost:x\nmark\n", 1, true},
        {"plain lines", "mark HTTP/1.1 x\nmark /x HTTP/9\nmark\n", 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        marks = 0;
        int fd = client();
        testing::internal::CaptureStdout();
        sendAll(fd, c.bytes);
        if (c.closed) {
            EXPECT_TRUE(readsToTheEnd(fd, std::chrono::seconds(5)));
        } else {
            std::string prompts;
            // The console sends each prompt after running the line, so once three have arrived the
            // counter is final.
            for (int i = 0; i < 3; ++i)
                prompts += readExpected(fd, "> ");
            EXPECT_EQ(prompts, "> > > ");
        }
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(marks, c.marksRun);
        if (c.closed) {
            // Searching backwards from position 0 can match only at the very start, so this checks
            // that the output begins with the text.
            EXPECT_EQ(out.rfind("Console: client ", 0), 0u) << out;
            EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
            EXPECT_NE(out.find(" sent an HTTP request, connection closed\n"), std::string::npos) << out;
        } else {
            EXPECT_EQ(out, "");
        }
    }
    // Still serving.
    int fd = client();
    EXPECT_EQ(ask(fd, "echo still\n", "[still]\n> "), "[still]\n> ");
}

TEST(ConsoleUtility, HttpRequestLinesAndHostHeaders)
{
    struct Case {
        const char* line;
        bool cut;
        bool request;
    };
    // With the flag set the line is only the beginning of a longer one, and it counts if it could
    // still grow into a request: "GET / HTTP/1" does, while "GET / HTTPS" already contradicts the
    // version. There must be at least the start of a target, "/" or "*", so "GET " and "GET a" do
    // not count.
    const Case cases[] = {
        {"GET / HTTP/1.1\r\n", false, true},
        {"OPTIONS * HTTP/1.0", false, true},
        {"PROPFIND /a?b=c HTTP/1.1\n", false, true},
        {"GET / HTTP/1.1 x", false, false},
        {"GET  / HTTP/1.1", false, false},
        {"GET / HTTP/1", false, false},
        {"GET /", false, false},
        {"help", false, false},
        {"touch tap 10 20", false, false},
        // The beginning of a longer line.
        {"GET / HTTP/1", true, true},
        {"POST /upload", true, true},
        {"GET * H", true, true},
        {"GET a", true, false},
        {"GET ", true, false},
        {"GETTING", true, false},
        {"RuntimeSend:", true, false},
        {"GET / HTTPS", true, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Console::Utility::isHttpRequestLine(c.line, c.cut), c.request) << c.line << " cut " << c.cut;

    // The name matches in any letter case, but it has to start the line and be followed directly
    // by the colon; the value may be empty.
    for (const char* yes : {"Host: 127.0.0.1", "host:x", "HOST:"})
        EXPECT_TRUE(Console::Utility::isHttpHostLine(yes)) << yes;
    for (const char* no : {"Host", " Host: x", "Hostname: x", "hos"})
        EXPECT_FALSE(Console::Utility::isHttpHostLine(no)) << no;
}
