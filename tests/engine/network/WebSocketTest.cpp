/*
 * Runs WebSocket clients against loopback servers and compares what the server received with what
 * the delegate was told. A typical test connects through the fixture's open() and then runs
 * main-thread frames, because delegate calls wait in a queue until a frame takes them;
 * closeAndWait() and the director's reset deliver onClose without one. Where surplus events
 * matter, a test first waits for its condition and then calls settle(), so that a late event would
 * still show in the list compared. The sockets share one service thread, which ends with the last
 * of them.
 */
#include "engine/network/WebSocket.h"

#include "engine/base/Director.h"
#include "engine/base/Sanitizers.h"
#include "engine/base/events/EventDispatcher.h"

#include "support/HeldMemory.h"
#include "support/LogCapture.h"
#include "support/LoopbackSockets.h"
#include "support/LwsEchoServer.h"
#include "support/MainThreadLoop.h"
#include "support/TlsFrontEnd.h"
#include "support/WebSocketTestServer.h"

#include <dirent.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

using veved2d::network::WebSocket;
using testsupport::MainThreadLoop;
using testsupport::WebSocketTestServer;

namespace websockettest {

// A copy of one message, taken inside onMessage so that a test can compare it later. zeroAfter is
// recorded for text alone and stays false for binary, whatever follows the data.
struct Received {
    std::string bytes;
    bool binary = false;
    bool zeroAfter = false;
};

// Records every delegate call, and whether each came on the main thread.
class RecordingDelegate : public WebSocket::Delegate {
public:
    explicit RecordingDelegate(const MainThreadLoop& loop)
        : _loop(loop)
    {
    }
    void onOpen(WebSocket*) override { note("open"); }
    void onMessage(WebSocket*, const WebSocket::Data& data) override
    {
        note("message");
        Received r;
        r.bytes.assign(data.bytes, static_cast<size_t>(data.len));
        r.binary = data.isBinary;
        // The order of the two conditions matters: the byte just past the length is read only for
        // text, which is expected to carry a terminator. For binary data nothing beyond len is
        // touched.
        r.zeroAfter = !data.isBinary && data.bytes[data.len] == '\0';
        messages.push_back(r);
    }
    void onClose(WebSocket*) override { note("close"); }
    void onError(WebSocket*, const WebSocket::ErrorCode& error) override
    {
        note("error");
        errorCode = static_cast<int>(error);
    }

    // Searches the whole history, so an event once seen stays seen. Waiting for a second "close"
    // with this would return at once; tests that count events compare the full list instead.
    bool saw(const std::string& event) const
    {
        for (const std::string& e : events)
            if (e == event)
                return true;
        return false;
    }

    std::vector<std::string> events;
    std::vector<Received> messages;
    // Stays -1 until onError comes. It is an int so that a test can compare it with a cast enum
    // value.
    int errorCode = -1;
    // Is never set back to false: one call on a wrong thread is enough to fail a test that checks
    // it at the end.
    bool offMainThread = false;

private:
    void note(const char* event)
    {
        events.push_back(event);
        if (!_loop.onMainThread())
            offMainThread = true;
    }

    const MainThreadLoop& _loop;
};

// The service thread, found by its name.
int serviceThreads()
{
    // Each entry of this directory is a thread of the process, and its comm file holds the name.
    // If the directory can't be opened the result is -1, which matches neither of the counts 0 and
    // 1 that tests expect.
    int count = 0;
    DIR* dir = ::opendir("/proc/self/task");
    if (!dir)
        return -1;
    while (dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] == '.')
            continue;
        // A thread may end between the directory read and this open. The name then stays empty and
        // the entry is not counted.
        std::ifstream comm(std::string("/proc/self/task/") + entry->d_name + "/comm");
        std::string name;
        std::getline(comm, name);
        if (name == "veved-ws")
            ++count;
    }
    ::closedir(dir);
    return count;
}

// A port on which nothing listens.
uint16_t closedPort()
{
    // Filled in by the helper with the port of a socket that really listens. Closing that socket
    // frees the port again, so a connection to it is refused.
    uint16_t port = 0;
    const int fd = testsupport::listenLoopback(port);
    ::close(fd);
    return port;
}

std::string wsUrl(uint16_t port, const std::string& path = "/")
{
    return "ws://127.0.0.1:" + std::to_string(port) + path;
}

class WebSocketTest : public ::testing::Test {
protected:
    // Runs after the test body has returned, so sockets and delegates declared there are already
    // destroyed when the loop finishes. The fixture's loop and server still exist at this point.
    void TearDown() override
    {
        _loop.finish();
    }

    // Runs frames until the delegate has seen the event (at most ~5 s).
    bool runUntilEvent(const RecordingDelegate& delegate, const std::string& event)
    {
        return _loop.runUntil([&] { return delegate.saw(event); });
    }

    // Connects and reports whether onOpen came. False means that init() refused, that the
    // connection closed without opening, or that neither event came in time.
    bool open(WebSocket& ws, RecordingDelegate& delegate, const std::string& url,
              const std::vector<std::string>* protocols = nullptr, const std::string& caFile = "")
    {
        if (!ws.init(delegate, url, protocols, caFile))
            return false;
        // Waiting for "close" as well ends the wait early when a connection fails. The second look
        // at "open" then tells success from failure, since the wait is satisfied by either event.
        return _loop.runUntil([&] { return delegate.saw("open") || delegate.saw("close"); }) && delegate.saw("open");
    }

    // A few frames, so that late events would show.
    void settle(int frames = 60)
    {
        // Each round sleeps for 2 ms, so the default 60 frames leave at least 120 ms for late
        // events and settle(10) at least 20 ms.
        for (int i = 0; i < frames; ++i) {
            _loop.frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    MainThreadLoop _loop;
    WebSocketTestServer _server;
};

} // namespace websockettest

using websockettest::RecordingDelegate;
using websockettest::WebSocketTest;

TEST_F(WebSocketTest, TextAndBinaryBothWaysOnTheMainThread)
{
    _server.setEcho(true);
    RecordingDelegate delegate(_loop);
    WebSocket ws;
    ASSERT_TRUE(open(ws, delegate, websockettest::wsUrl(_server.port())));
    EXPECT_EQ(ws.getReadyState(), WebSocket::State::OPEN);
    // Offered, and declined by this server.
    EXPECT_NE(_server.requestHeader("Sec-WebSocket-Extensions").find("permessage-deflate; client_max_window_bits"),
              std::string::npos);

    // Zero bytes at the start and the end would expose any step that takes the data for a C
    // string: it would end at length 0 instead of 5.
    const unsigned char binary[] = {0, 1, 2, 255, 0};
    ws.sendText("hello");
    ws.sendBinary(binary, sizeof binary);
    // A length of zero is a real message, not a no-op: the server must get an empty binary frame
    // for it, and an empty text frame for the next call.
    ws.send(binary, 0);
    ws.send(std::string());
    // The server echoes what it has received, so four echoes prove that all four frames have
    // arrived and that the list read below is complete.
    ASSERT_TRUE(_loop.runUntil([&] { return delegate.messages.size() >= 4; }));

    const auto frames = _server.frames();
    ASSERT_EQ(frames.size(), 4u);
    EXPECT_EQ(frames[0].opcode, 0x1);
    EXPECT_EQ(frames[0].payload, "hello");
    EXPECT_EQ(frames[1].opcode, 0x2);
    // The explicit length is needed: built from the literal alone, the string would stop at its
    // first zero byte and be empty.
    EXPECT_EQ(frames[1].payload, std::string("\0\1\2\xff\0", 5));
    EXPECT_EQ(frames[2].opcode, 0x2);
    EXPECT_EQ(frames[2].length, 0u);
    EXPECT_EQ(frames[3].opcode, 0x1);
    EXPECT_EQ(frames[3].length, 0u);
    for (const auto& f : frames)
        EXPECT_TRUE(f.fin);

    // The echoes come back in order; text has its terminator.
    EXPECT_EQ(delegate.messages[0].bytes, "hello");
    EXPECT_FALSE(delegate.messages[0].binary);
    EXPECT_TRUE(delegate.messages[0].zeroAfter);
    EXPECT_EQ(delegate.messages[1].bytes, std::string("\0\1\2\xff\0", 5));
    EXPECT_TRUE(delegate.messages[1].binary);
    EXPECT_TRUE(delegate.messages[2].bytes.empty());
    EXPECT_TRUE(delegate.messages[2].binary);
    EXPECT_TRUE(delegate.messages[3].bytes.empty());
    EXPECT_TRUE(delegate.messages[3].zeroAfter);
    EXPECT_FALSE(delegate.offMainThread);
    EXPECT_EQ(delegate.events.front(), "open");
}

TEST_F(WebSocketTest, OutgoingMessagesLeaveInFragmentsOfAtMost65536Bytes)
{
    struct Case {
        size_t size;
        bool binary;
        std::vector<std::pair<int, size_t>> frames; // opcode, length; FIN only on the last
    };
    // Sizes on both sides of the fragment limit. A message of exactly 65536 bytes leaves as one
    // frame without an empty one behind it, and one byte more adds a frame of length 1. 200000 is
    // 3 * 65536 + 3392, hence four frames. The first frame carries the type, 0x1 for text or 0x2
    // for binary, and the others carry 0x0 for continuation.
    const Case cases[] = {
        {100000, false, {{0x1, 65536}, {0x0, 34464}}},
        {65536, false, {{0x1, 65536}}},
        {65537, true, {{0x2, 65536}, {0x0, 1}}},
        {200000, true, {{0x2, 65536}, {0x0, 65536}, {0x0, 65536}, {0x0, 3392}}},
    };
    RecordingDelegate delegate(_loop);
    WebSocket ws;
    ASSERT_TRUE(open(ws, delegate, websockettest::wsUrl(_server.port())));

    size_t seen = 0;
    size_t messages = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        std::string payload(c.size, '\0');
        // The alphabet does not divide the fragment size: 65536 % 26 is 16, so the second fragment
        // starts with 'q' and the third with 'g'. Fragments joined in the wrong order would
        // therefore change the payload.
        for (size_t i = 0; i < c.size; ++i)
            payload[i] = static_cast<char>('a' + i % 26);
        if (c.binary)
            ws.send(reinterpret_cast<const unsigned char*>(payload.data()), static_cast<unsigned int>(payload.size()));
        else
            ws.send(payload);
        ++messages;
        // The cases share one connection and the server keeps the earlier messages, so the wait is
        // for the running total and not for one message.
        ASSERT_TRUE(_server.waitForMessages(messages));
        const auto frames = _server.frames();
        // seen is the number of frames from earlier cases. This case's frames start at that index,
        // and the exact total also catches a surplus frame. The check must stop the test, because
        // the loop below indexes by the expected count.
        ASSERT_EQ(frames.size(), seen + c.frames.size());
        for (size_t i = 0; i < c.frames.size(); ++i) {
            EXPECT_EQ(frames[seen + i].opcode, c.frames[i].first);
            EXPECT_EQ(frames[seen + i].length, c.frames[i].second);
            EXPECT_EQ(frames[seen + i].fin, i + 1 == c.frames.size());
        }
        seen = frames.size();
        EXPECT_EQ(_server.messages().back().payload, payload);
        EXPECT_EQ(_server.messages().back().binary, c.binary);
    }
}

TEST_F(WebSocketTest, IncomingFragmentsAreReassembledIntoOneMessage)
{
    RecordingDelegate delegate(_loop);
    WebSocket ws;
    ASSERT_TRUE(open(ws, delegate, websockettest::wsUrl(_server.port())));

    // One message in three frames: the first names the type, the continuations have opcode 0x0,
    // and only the last has the final flag. Nothing may reach the delegate before that one.
    _server.sendFrame(0x1, false, "hel");
    _server.sendFrame(0x0, false, "lo ");
    _server.sendFrame(0x0, true, "world");
    // The continuation does not repeat the type, so the client has to remember from this first
    // frame that the whole message is binary.
    _server.sendFrame(0x2, false, std::string("\0\1", 2));
    _server.sendFrame(0x0, true, std::string("\2", 1));
    // Larger than the receive buffer given to the library: arrives in pieces.
    const std::string big(300000, 'z');
    _server.sendFrame(0x1, false, big.substr(0, 200000));
    _server.sendFrame(0x0, true, big.substr(200000));
    // An empty message must be delivered as well, and it must not take over bytes from the large
    // one before it.
    _server.sendText("");
    ASSERT_TRUE(_loop.runUntil([&] { return delegate.messages.size() >= 4; }));
    // The wait above is satisfied by four messages. These frames give a fifth one, such as a
    // fragment delivered on its own, time to arrive and fail the exact count.
    settle(10);

    ASSERT_EQ(delegate.messages.size(), 4u);
    EXPECT_EQ(delegate.messages[0].bytes, "hello world");
    EXPECT_TRUE(delegate.messages[0].zeroAfter);
    EXPECT_EQ(delegate.messages[1].bytes, std::string("\0\1\2", 3));
    EXPECT_TRUE(delegate.messages[1].binary);
    EXPECT_EQ(delegate.messages[2].bytes, big);
    EXPECT_TRUE(delegate.messages[2].zeroAfter);
    EXPECT_TRUE(delegate.messages[3].bytes.empty());
    EXPECT_TRUE(delegate.messages[3].zeroAfter);
}

TEST_F(WebSocketTest, UrlsReachTheirPortAndPathAndTheOriginHasNoUserInformation)
{
    const std::string port = std::to_string(_server.port());
    struct Case {
        std::string url;
        std::string path;
    };
    // In order: no path, which is requested as "/"; an upper-case scheme with a query, which stays
    // part of the requested path; no scheme at all; and user information, which belongs in neither
    // the path nor the Origin header.
    const Case cases[] = {
        {"ws://127.0.0.1:" + port, "/"},
        {"WS://127.0.0.1:" + port + "/chat?x=1", "/chat?x=1"},
        {"127.0.0.1:" + port + "/socket", "/socket"},
        {"ws://user:secret@127.0.0.1:" + port + "/private", "/private"},
    };
    // Each case opens one connection to the same server, so the case number is also the server's
    // index for it.
    int connection = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        RecordingDelegate delegate(_loop);
        {
            WebSocket ws;
            ASSERT_TRUE(open(ws, delegate, c.url));
            EXPECT_EQ(_server.requestPath(connection), c.path);
            const std::string origin = _server.requestHeader("Origin", connection);
            EXPECT_NE(origin.find("127.0.0.1:" + port), std::string::npos) << origin;
            EXPECT_EQ(origin.find("user"), std::string::npos) << origin;
            EXPECT_EQ(origin.find("secret"), std::string::npos) << origin;
            // The socket keeps the text as it was given, user information included; it is left out
            // of the Origin header alone.
            EXPECT_EQ(ws.getUrl(), c.url);
        }
        ++connection;
    }
}

TEST_F(WebSocketTest, OffersItsProtocolsAsOneListAndKeepsTheSelectedOne)
{
    _server.setProtocol("superchat");
    RecordingDelegate delegate(_loop);
    WebSocket ws;
    const std::vector<std::string> protocols = {"chat", "superchat"};
    ASSERT_TRUE(ws.init(delegate, websockettest::wsUrl(_server.port()), &protocols));
    // No frame has run since init(), and the selected protocol is still empty. It is known once
    // the server's answer has been handled, hence the wait for "open" before the second look.
    EXPECT_EQ(ws.getProtocol(), "");
    ASSERT_TRUE(runUntilEvent(delegate, "open"));
    // The two names travel in one header, joined by a comma without a space.
    EXPECT_EQ(_server.requestHeader("Sec-WebSocket-Protocol"), "chat,superchat");
    EXPECT_EQ(ws.getProtocol(), "superchat");
}

TEST_F(WebSocketTest, AnEmptyUrlIsRefusedWithoutAThread)
{
    RecordingDelegate delegate(_loop);
    WebSocket ws;
    EXPECT_FALSE(ws.init(delegate, ""));
    // The count covers the whole process, so a service thread left over from an earlier test would
    // fail this too.
    EXPECT_EQ(websockettest::serviceThreads(), 0);
    // A refused init() does not change the state to CLOSED; the socket still reads CONNECTING.
    EXPECT_EQ(ws.getReadyState(), WebSocket::State::CONNECTING);
}

TEST_F(WebSocketTest, FailedConnectionsGiveOnErrorThenOnClose)
{
    using Handshake = WebSocketTestServer::Handshake;
    struct Case {
        const char* name;
        // When set, the client is sent to a port without a listener. It never meets the server, so
        // the row's handshake value has no effect.
        bool refusedPort;
        Handshake handshake;
    };
    const Case cases[] = {
        {"refused port", true, Handshake::ACCEPT},
        {"403 answer", false, Handshake::REFUSE},
        {"wrong accept key", false, Handshake::BAD_ACCEPT},
        {"no HTTP answer", false, Handshake::GARBAGE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        _server.setHandshake(c.handshake);
        RecordingDelegate delegate(_loop);
        WebSocket ws;
        const uint16_t port = c.refusedPort ? websockettest::closedPort() : _server.port();
        ASSERT_TRUE(ws.init(delegate, websockettest::wsUrl(port)));
        ASSERT_TRUE(runUntilEvent(delegate, "close"));
        settle(10);
        // The exact list shows three things: "error" comes before "close", "open" never came, and
        // neither event is repeated during the frames just run.
        EXPECT_EQ(delegate.events, (std::vector<std::string>{"error", "close"}));
        EXPECT_EQ(delegate.errorCode, static_cast<int>(WebSocket::ErrorCode::CONNECTION_FAILURE));
        EXPECT_EQ(ws.getReadyState(), WebSocket::State::CLOSED);
        EXPECT_FALSE(delegate.offMainThread);
    }
}

TEST_F(WebSocketTest, APeerThatBreaksOffEndsInOnClose)
{
    struct Case {
        const char* name;
        std::string bytes; // sent before the connection is dropped
    };
    // The first row announces a text frame of 0x64, that is 100, bytes and delivers 10. In the
    // second, 0x7f announces a length field of eight bytes, of which two follow. The last row
    // sends nothing before the connection drops.
    const Case cases[] = {
        {"truncated frame", std::string("\x81\x64", 2) + "only ten b"},
        {"truncated length", std::string("\x82\x7f\x00\x00", 4)},
        {"no close frame", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingDelegate delegate(_loop);
        WebSocket ws;
        ASSERT_TRUE(open(ws, delegate, websockettest::wsUrl(_server.port())));
        _server.sendRaw(c.bytes);
        _server.drop();
        ASSERT_TRUE(runUntilEvent(delegate, "close"));
        settle(10);
        // The part of a message that did arrive is discarded, not delivered as a short message.
        EXPECT_TRUE(delegate.messages.empty());
        // Only the last event is compared, so these rows leave open whether an error comes before
        // the close.
        EXPECT_EQ(delegate.events.back(), "close");
        EXPECT_EQ(ws.getReadyState(), WebSocket::State::CLOSED);
    }
}

TEST_F(WebSocketTest, AsynchronousCloseActsOnce)
{
    RecordingDelegate delegate(_loop);
    WebSocket ws;
    ASSERT_TRUE(open(ws, delegate, websockettest::wsUrl(_server.port())));
    // Returns before the connection has ended: the state is CLOSING at once, while onClose and
    // CLOSED follow in a later frame.
    ws.close();
    EXPECT_EQ(ws.getReadyState(), WebSocket::State::CLOSING);
    ws.sendText("ignored while closing");
    ASSERT_TRUE(runUntilEvent(delegate, "close"));
    EXPECT_EQ(ws.getReadyState(), WebSocket::State::CLOSED);
    // The message count is meaningful only once the connection has ended; read earlier, it could
    // miss a message still on its way.
    ASSERT_TRUE(_server.waitForClosed());
    EXPECT_EQ(_server.messages().size(), 0u);

    // After the socket's own close() has done its work, neither call may produce another event,
    // and closeAndWait() has nothing left to wait for.
    ws.close();
    ws.closeAndWait();
    settle();
    EXPECT_EQ(delegate.events, (std::vector<std::string>{"open", "close"}));
}

TEST_F(WebSocketTest, ServerCloseGivesOnClose)
{
    RecordingDelegate delegate(_loop);
    WebSocket ws;
    ASSERT_TRUE(open(ws, delegate, websockettest::wsUrl(_server.port())));
    _server.sendClose(1000);
    ASSERT_TRUE(runUntilEvent(delegate, "close"));
    EXPECT_EQ(ws.getReadyState(), WebSocket::State::CLOSED);
    // The client answered the close frame before it closed the connection.
    ASSERT_TRUE(_server.waitForClosed());
    // The client sends the server's own code back: 1000, a normal closure.
    EXPECT_EQ(_server.closeCodeReceived(), 1000);
    settle(10);
    EXPECT_EQ(delegate.events, (std::vector<std::string>{"open", "close"}));
}

TEST_F(WebSocketTest, CloseAndWaitReturnsAfterTheConnectionEnded)
{
    RecordingDelegate delegate(_loop);
    WebSocket ws;
    ASSERT_TRUE(open(ws, delegate, websockettest::wsUrl(_server.port())));
    const auto start = std::chrono::steady_clock::now();
    // Blocks the main thread until the connection has ended. No frame can run meanwhile, so
    // onClose can't come through the queue and is called from inside this function.
    ws.closeAndWait();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
    // Called directly, without a frame in between.
    EXPECT_EQ(delegate.events, (std::vector<std::string>{"open", "close"}));
    // onClose has been delivered, yet the state still reads CLOSING, so after closeAndWait() the
    // state alone does not tell that the connection is over.
    EXPECT_EQ(ws.getReadyState(), WebSocket::State::CLOSING);
    EXPECT_TRUE(_server.waitForClosed());
    ws.close();
    // Runs the frames that were held up by the wait. A close still queued from the service thread
    // would now show as a second "close".
    settle();
    EXPECT_EQ(delegate.events, (std::vector<std::string>{"open", "close"}));
}

TEST_F(WebSocketTest, CloseAndWaitWithoutAConnectionClosesAtOnce)
{
    // Never initialised: no delegate to tell, nothing to wait for.
    WebSocket never;
    const auto start = std::chrono::steady_clock::now();
    never.closeAndWait();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));

    // Already closed: onClose at once, as often as asked for.
    RecordingDelegate delegate(_loop);

    WebSocket refused;
    ASSERT_TRUE(refused.init(delegate, websockettest::wsUrl(websockettest::closedPort())));
    ASSERT_TRUE(runUntilEvent(delegate, "close"));
    // The first "close" came from the failed connection and the second comes from this call. It
    // differs from AsynchronousCloseActsOnce, where close() was called earlier and closeAndWait()
    // adds no event.
    refused.closeAndWait();
    EXPECT_EQ(delegate.events, (std::vector<std::string>{"error", "close", "close"}));
}

TEST_F(WebSocketTest, DirectorResetClosesAndWaits)
{
    RecordingDelegate delegate(_loop);
    WebSocket ws;
    ASSERT_TRUE(open(ws, delegate, websockettest::wsUrl(_server.port())));
    // Enabled with the view, which this test has none of.
    veved2d::EventDispatcher* dispatcher = veved2d::Director::getInstance()->getEventDispatcher();
    dispatcher->setEnabled(true);
    // The events are compared right after this call with no frame in between, so the socket must
    // have closed and told its delegate before the dispatch returned.
    dispatcher->dispatchCustomEvent(veved2d::Director::EVENT_RESET);
    EXPECT_EQ(delegate.events, (std::vector<std::string>{"open", "close"}));
    EXPECT_TRUE(_server.waitForClosed());
}

// A server that never answers the handshake: the close at the director's
// reset ends the connection on the service thread's next turn.
TEST_F(WebSocketTest, DirectorResetDuringTheHandshakeEndsAtOnce)
{
    // Far longer than the wait allowed for the reset.
    _server.setAnswerDelay(3000);
    RecordingDelegate delegate(_loop);
    WebSocket ws;
    ASSERT_TRUE(ws.init(delegate, websockettest::wsUrl(_server.port())));
    // Makes sure the reset meets a connection in the middle of its handshake. Without this wait it
    // could come before the service thread had begun to connect, which is another case.
    ASSERT_TRUE(_server.waitForRequest());
    veved2d::EventDispatcher* dispatcher = veved2d::Director::getInstance()->getEventDispatcher();
    dispatcher->setEnabled(true);
    const auto start = std::chrono::steady_clock::now();
    dispatcher->dispatchCustomEvent(veved2d::Director::EVENT_RESET);
    // The server holds its answer back for 3 s, so a reset that waited for the handshake to finish
    // would miss this limit.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    settle();
    EXPECT_EQ(delegate.events, (std::vector<std::string>{"close"}));
}

TEST_F(WebSocketTest, TheLastSocketStopsTheServiceThreadAndANewOneStartsIt)
{
    RecordingDelegate first(_loop);
    RecordingDelegate second(_loop);
    // On the heap, so that the test decides when each destructor runs and in which order.
    auto* a = new WebSocket();
    auto* b = new WebSocket();
    ASSERT_TRUE(open(*a, first, websockettest::wsUrl(_server.port())));
    ASSERT_TRUE(open(*b, second, websockettest::wsUrl(_server.port())));
    // Two open sockets and one thread: the service thread is shared, not started for each socket.
    EXPECT_EQ(websockettest::serviceThreads(), 1);

    // Destroyed while another socket keeps the thread: its connection is
    // closed without delegate calls; its queued messages go with it.
    // The service thread may take the first of them before the destructor
    // runs; the rest must never reach the peer.
    const int queued = 20;
    // Twenty messages of 256 KiB make 5 MiB, enough that a good part is still queued when the
    // destructor runs.
    const std::string big(256 * 1024, 'x');
    for (int i = 0; i < queued; ++i)
        a->sendText(big);
    delete a;
    // Connections are numbered in the order they were opened, so 0 is the socket just deleted and
    // 1 is the one still open.
    EXPECT_TRUE(_server.waitForClosed(0));
    settle();
    EXPECT_EQ(first.events, (std::vector<std::string>{"open"}));
    // How many messages got out depends on timing, so the check only asks that at least one of the
    // 20 was dropped.
    EXPECT_LT(_server.messages(0).size(), static_cast<size_t>(queued));
    EXPECT_EQ(websockettest::serviceThreads(), 1);
    EXPECT_EQ(b->getReadyState(), WebSocket::State::OPEN);

    delete b;
    // Joined by the destructor; the task list may trail the join by a moment.
    EXPECT_TRUE(MainThreadLoop::waitFor([] { return websockettest::serviceThreads() == 0; }, 1000));
    EXPECT_TRUE(_server.waitForClosed(1));
    settle();
    EXPECT_EQ(second.events, (std::vector<std::string>{"open"}));

    RecordingDelegate third(_loop);
    WebSocket c;
    _server.setEcho(true);
    ASSERT_TRUE(open(c, third, websockettest::wsUrl(_server.port())));
    EXPECT_EQ(websockettest::serviceThreads(), 1);
    c.sendText("again");
    ASSERT_TRUE(_loop.runUntil([&] { return !third.messages.empty(); }));
    EXPECT_EQ(third.messages[0].bytes, "again");
}

TEST_F(WebSocketTest, SecureSocketsOpenWithTheCaFileAndFailWithoutIt)
{
    _server.setEcho(true);
    // Takes TLS connections on a port of its own and passes the content on to the plain server,
    // which is why the request path and the echo can be checked there.
    testsupport::TlsFrontEnd tls(_server.port());
    ASSERT_TRUE(tls.ok());
    const std::string url = "wss://127.0.0.1:" + std::to_string(tls.port()) + "/secure?x=1";
    {
        RecordingDelegate delegate(_loop);
        WebSocket ws;
        ASSERT_TRUE(open(ws, delegate, url, nullptr, tls.caFile()));
        EXPECT_EQ(_server.requestPath(), "/secure?x=1");
        ws.sendText("over tls");
        ASSERT_TRUE(_loop.runUntil([&] { return !delegate.messages.empty(); }));
        EXPECT_EQ(delegate.messages[0].bytes, "over tls");
    }
    // No CA file and one that doesn't exist must both end in a failed connection, not in one
    // without verification.
    for (const std::string& caFile : {std::string(), std::string("/nonexistent/ca.pem")}) {
        SCOPED_TRACE(caFile);
        RecordingDelegate delegate(_loop);
        WebSocket ws;
        // The front end counts over its whole life, so each round compares with the value before
        // its own attempt.
        const int failuresBefore = tls.handshakeFailures();
        ASSERT_TRUE(ws.init(delegate, url, nullptr, caFile));
        ASSERT_TRUE(runUntilEvent(delegate, "close"));
        EXPECT_EQ(delegate.events, (std::vector<std::string>{"error", "close"}));
        // Shows that the connection failed in the TLS handshake and not for some other reason. The
        // front end may notice it after the client does, hence the wait.
        EXPECT_TRUE(MainThreadLoop::waitFor([&] { return tls.handshakeFailures() > failuresBefore; }));
    }
}

TEST_F(WebSocketTest, PermessageDeflateRoundTrip)
{
    // The fixture's server declined the extension in the first test; this one accepts it, so
    // messages really are compressed.
    testsupport::LwsEchoServer server;
    ASSERT_TRUE(server.ok());
    RecordingDelegate delegate(_loop);
    WebSocket ws;
    ASSERT_TRUE(open(ws, delegate, websockettest::wsUrl(server.port())));

    std::string text;
    while (text.size() < 150000)
        text += "the same words again and again, " + std::to_string(text.size() % 7) + "\n";
    std::string noise(70000, '\0');
    // A fixed start value gives the same bytes on every run. They hardly compress, unlike the
    // repeated text above. The top byte is taken because the low bits of such a generator repeat
    // after a short period.
    uint32_t x = 12345;
    for (char& c : noise) {
        x = x * 1103515245u + 12345u;
        c = static_cast<char>(x >> 24);
    }
    ws.send(text);
    ws.send(reinterpret_cast<const unsigned char*>(noise.data()), static_cast<unsigned int>(noise.size()));
    ASSERT_TRUE(_loop.runUntil([&] { return delegate.messages.size() >= 2; }));

    const auto extensions = server.enabledExtensions();
    // Without this check the test would also pass with the extension declined, since the payloads
    // would then come back unchanged too.
    EXPECT_NE(std::find(extensions.begin(), extensions.end(), "permessage-deflate"), extensions.end());
    ASSERT_EQ(server.messages().size(), 2u);
    EXPECT_EQ(server.messages()[0].payload, text);
    EXPECT_EQ(server.messages()[1].payload, noise);
    EXPECT_EQ(delegate.messages[0].bytes, text);
    EXPECT_FALSE(delegate.messages[0].binary);
    EXPECT_TRUE(delegate.messages[0].zeroAfter);
    EXPECT_EQ(delegate.messages[1].bytes, noise);
    EXPECT_TRUE(delegate.messages[1].binary);
}

// One bound per incoming message, the same compressed or not, checked while
// inflating: a message past it closes with 1009, an error, then a close.
// Held memory as measured: ThreadSanitizer's shadow doubles it.
#if defined(VEVED_TSAN)
constexpr long kHeldShadowFactor = 2;
#else
constexpr long kHeldShadowFactor = 1;
#endif
// What a refused inflate bomb may leave held: the bound's bytes and the
// library's buffers.
constexpr long kMostHeldByABomb = (64L << 20) * kHeldShadowFactor;

TEST_F(WebSocketTest, AnIncomingMessageIsBoundedCompressedOrNot)
{
    constexpr size_t kBound = WebSocket::kMaxMessageSize;
    // The bound itself is still accepted and one byte more is refused, with and without
    // compression. The two bombs are small on the wire, so a check of the compressed size would
    // let them through.
    const struct {
        const char* name;
        bool compressed;
        bool binary;
        size_t size;
    } rows[] = {
        {"plain text", false, false, kBound / 4},
        {"plain text at the bound", false, false, kBound},
        {"plain text one byte past", false, false, kBound + 1},
        {"compressed text at the bound", true, false, kBound},
        {"compressed text one byte past", true, false, kBound + 1},
        {"inflate bomb as text", true, false, size_t(64) << 20},
        {"inflate bomb as binary", true, true, size_t(64) << 20},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Set before the socket connects, because extensions are agreed in the handshake. An empty
        // string leaves the client's offer declined.
        _server.setExtensions(row.compressed ? "permessage-deflate; server_no_context_takeover" : "");
        const std::string frame =
            WebSocketTestServer::messageFrames(row.binary, std::string(row.size, 'w'), row.compressed);
        RecordingDelegate delegate(_loop);
        WebSocket ws;
        ASSERT_TRUE(open(ws, delegate, websockettest::wsUrl(_server.port(), "/feed?k=1")));
        // Measured after the frame has been built and the connection opened, so neither counts
        // towards the rise compared below.
        const long before = testsupport::heldBytes();
        long peak = before;
        const bool past = row.size > kBound;
        const std::string logged = testsupport::logOf([&] {
            // Sent beside the frames: a large message takes a while.
            std::thread sender([&] { _server.sendRaw(frame); });
            // This has to be EXPECT: a failed ASSERT would leave the lambda before the join, and
            // destroying a thread that is still joinable ends the process.
            EXPECT_TRUE(_loop.runUntil(
                [&] {
                    // Sampled each time the loop checks its condition, so the peak is the highest
                    // of these samples and not an exact maximum.
                    peak = std::max(peak, testsupport::heldBytes());
                    return past ? delegate.saw("close") : !delegate.messages.empty();
                },
                20000));
            sender.join();
            settle(10);
        });
        if (!past) {
            EXPECT_EQ(delegate.messages.size(), 1u);
            if (!delegate.messages.empty()) {
                EXPECT_EQ(delegate.messages[0].bytes.size(), row.size);
            }
            EXPECT_EQ(delegate.events, (std::vector<std::string>{"open", "message"}));
            continue;
        }
        EXPECT_EQ(delegate.events, (std::vector<std::string>{"open", "error", "close"}));
        EXPECT_EQ(std::count(logged.begin(), logged.end(), '\n'), 1) << logged;
        EXPECT_NE(logged.find("127.0.0.1/feed"), std::string::npos) << logged;
        EXPECT_NE(logged.find(std::to_string(kBound)), std::string::npos) << logged;
        // The log line names the host and the path of the URL but must leave out its query, which
        // is why this test connects with one.
        EXPECT_EQ(logged.find("k=1"), std::string::npos) << logged;
        // A client that inflated a whole bomb before refusing it would hold 64 MiB for the message
        // alone and reach the limit. The rows one byte past the bound are not measured.
        if (row.size > 2 * kBound) {
            EXPECT_LT(peak - before, kMostHeldByABomb);
        }
        EXPECT_TRUE(_server.waitForClosed());
        // 1009 is the standard close code for a message that is too big.
        EXPECT_EQ(_server.closeCodeReceived(), 1009);
    }
}

// Messages waiting for the main thread are bounded in bytes, each weighing
// its length and a share: a burst below the bound arrives whole; a flood
// past it arrives in order up to the close with 1008, an error, a close.
TEST_F(WebSocketTest, MessagesWaitingForTheMainThreadAreBounded)
{
    // Each message of the flood has one byte of text, to which the fixed share is added.
    const size_t perMessage = 1 + WebSocket::kQueuedMessageWeight;
    const struct {
        const char* name;
        size_t count;
        bool refused;
    } rows[] = {
        {"burst below the bound", 100000, false},
        {"flood past the bound", 2 * WebSocket::kMaxQueuedBytes / perMessage, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Guards the table against a change of the constants: if 100000 messages no longer fit
        // below the bound, the row fails here and not later with a puzzling count.
        ASSERT_EQ(row.count * perMessage < WebSocket::kMaxQueuedBytes, !row.refused);
        std::string frames;
        // Each round adds one complete text frame of three bytes: type, length 1 and a letter. The
        // letter follows from the index, so message 27 must be 'b', and a lost or swapped message
        // can be found without a list.
        for (size_t i = 0; i < row.count; ++i)
            frames += std::string("\x81\x01", 2) + static_cast<char>('a' + i % 26);
        RecordingDelegate delegate(_loop);
        WebSocket ws;
        ASSERT_TRUE(open(ws, delegate, websockettest::wsUrl(_server.port(), "/flood")));
        const std::string logged = testsupport::logOf([&] {
            // The main thread is busy meanwhile: nothing is handed over.
            _server.sendRaw(frames);
            // No frame runs in this branch or the other, so the refusal has to come from the
            // service thread alone, while the main thread is blocked.
            if (row.refused) {
                EXPECT_TRUE(_server.waitForClosed(-1, 10000));
            } else {
                // The pong to a ping behind the burst: the service thread
                // has taken every message before it.
                _server.sendFrame(0x9, true, "after the burst");
                EXPECT_TRUE(_server.waitForFrames(1, -1, 10000));
                const auto answered = _server.frames();
                // Leaves the lambda only, not the test; the checks after it still run.
                ASSERT_FALSE(answered.empty());
                EXPECT_EQ(answered.back().opcode, 0xA);
            }
            // From here on frames run and the queued messages are handed to the delegate for the
            // first time.
            EXPECT_TRUE(_loop.runUntil(
                [&] { return row.refused ? delegate.saw("close") : delegate.messages.size() >= row.count; }, 20000));
            settle(10);
        });
        // Counts the messages from the start that carry the expected letter. If it reaches the
        // full size, none is missing or out of place before the last one delivered.
        size_t inOrder = 0;
        while (inOrder < delegate.messages.size() &&
               delegate.messages[inOrder].bytes == std::string(1, static_cast<char>('a' + inOrder % 26)))
            ++inOrder;
        EXPECT_EQ(inOrder, delegate.messages.size());
        if (!row.refused) {
            EXPECT_EQ(delegate.messages.size(), row.count);
            EXPECT_FALSE(delegate.saw("error"));
            EXPECT_TRUE(logged.empty()) << logged;
            continue;
        }
        EXPECT_LT(delegate.messages.size(), row.count);
        // How many messages came first depends on timing, so only the last two events are
        // compared; the count below rules out a second error.
        const std::vector<std::string> tail(delegate.events.end() - 2, delegate.events.end());
        EXPECT_EQ(tail, (std::vector<std::string>{"error", "close"}));
        EXPECT_EQ(std::count(delegate.events.begin(), delegate.events.end(), "error"), 1);
        EXPECT_EQ(std::count(logged.begin(), logged.end(), '\n'), 1) << logged;
        EXPECT_NE(logged.find("127.0.0.1/flood"), std::string::npos) << logged;
        // 1008 is the standard close code for a policy violation, and sets this refusal apart from
        // the 1009 for a single message that is too big.
        EXPECT_EQ(_server.closeCodeReceived(), 1008);
    }
}

namespace websockettest {

// Counts the messages of a flood as they come, each taking the main thread
// a while, and notes whether they came in order; the other events in order.
class FloodDelegate : public WebSocket::Delegate {
public:
    void onOpen(WebSocket*) override { events.push_back("open"); }
    void onMessage(WebSocket*, const WebSocket::Data& data) override
    {
        // The counter is still the index of this message here, since it is raised afterwards:
        // messages 0 and 26 must both be 'a'.
        if (data.len != 1 || data.bytes[0] != static_cast<char>('a' + messages % 26))
            inOrder = false;
        ++messages;
        // Spins instead of sleeping, because a sleep this short usually takes much longer than
        // asked for.
        const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(20);
        while (std::chrono::steady_clock::now() < until) {
        }
    }
    void onClose(WebSocket*) override { events.push_back("close"); }
    void onError(WebSocket*, const WebSocket::ErrorCode&) override { events.push_back("error"); }

    bool saw(const std::string& event) const
    {
        return std::find(events.begin(), events.end(), event) != events.end();
    }

    // Messages are counted and not stored, so that the delegate's own memory does not distort the
    // measurement.
    size_t messages = 0;
    bool inOrder = true;
    std::vector<std::string> events;
};

} // namespace websockettest

// A server that sends one-byte messages as fast as it can for 8 s, to a
// handler that takes 20 us each: the client holds little meanwhile and
// closes once the bound is passed.
constexpr long kMostHeldByAFlood = (128L << 20) * kHeldShadowFactor;

TEST_F(WebSocketTest, AFloodOfSmallMessagesHoldsLittleMemory)
{
    std::string frames;
    // A whole number of alphabets, so the letters run on without a break when the same block is
    // sent again and the delegate's order check still holds.
    for (int i = 0; i < 26 * 1000; ++i)
        frames += std::string("\x81\x01", 2) + static_cast<char>('a' + i % 26);
    websockettest::FloodDelegate delegate;
    WebSocket ws;
    ASSERT_TRUE(ws.init(delegate, websockettest::wsUrl(_server.port(), "/flood")));
    // Waits for any event, not just "open", so a failed connection is reported by the next check
    // instead of running into the time limit.
    ASSERT_TRUE(_loop.runUntil([&] { return !delegate.events.empty(); }));
    ASSERT_EQ(delegate.events, (std::vector<std::string>{"open"}));
    const long before = testsupport::heldBytes();
    // Only the sender thread writes this while the flood runs, so a plain load, compare and store
    // is enough to raise it.
    std::atomic<long> peak{before};
    std::atomic<bool> stop{false};
    const std::string logged = testsupport::logOf([&] {
        std::thread sender([&] {
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(8);
            // The flood ends at the first of three events: the main thread sets stop, the
            // connection is closed, or 8 s have passed.
            while (!stop && !_server.isClosed() && std::chrono::steady_clock::now() < end) {
                _server.sendRaw(frames);
                peak = std::max(peak.load(), testsupport::heldBytes());
            }
        });
        EXPECT_TRUE(_loop.runUntil([&] { return delegate.saw("close"); }, 20000));
        // Must come before the join; otherwise the main thread could wait for the sender until its
        // 8 s are over.
        stop = true;
        sender.join();
        settle(10);
    });
    EXPECT_LT(peak - before, kMostHeldByAFlood);
    EXPECT_TRUE(delegate.inOrder);
    EXPECT_GT(delegate.messages, 0u);
    EXPECT_EQ(delegate.events, (std::vector<std::string>{"open", "error", "close"}));
    EXPECT_EQ(std::count(logged.begin(), logged.end(), '\n'), 1) << logged;
    EXPECT_NE(logged.find("127.0.0.1/flood"), std::string::npos) << logged;
    // The close frame may be lost to the reset of a connection closed with
    // bytes still unread; the connection ends either way.
    EXPECT_TRUE(_server.waitForClosed());
}

TEST_F(WebSocketTest, CloseDuringTheHandshakeGivesOnCloseWithoutOnOpen)
{
    _server.setAnswerDelay(300);
    RecordingDelegate delegate(_loop);
    WebSocket ws;
    ASSERT_TRUE(ws.init(delegate, websockettest::wsUrl(_server.port())));
    // The request has arrived: the service thread is making the connection.
    ASSERT_TRUE(_server.waitForRequest());
    // The server still holds its answer back for the rest of the 300 ms, so the close falls inside
    // the handshake. It counts as a wish of the caller: "close" comes without "error".
    ws.close();
    ASSERT_TRUE(runUntilEvent(delegate, "close"));
    settle(10);
    EXPECT_EQ(delegate.events, (std::vector<std::string>{"close"}));
    EXPECT_EQ(ws.getReadyState(), WebSocket::State::CLOSED);
}

TEST_F(WebSocketTest, EventsPostedBeforeTheSocketIsDestroyedFallSilent)
{
    RecordingDelegate delegate(_loop);
    auto* ws = new WebSocket();
    ASSERT_TRUE(open(*ws, delegate, websockettest::wsUrl(_server.port())));
    _server.sendText("posted, never delivered");
    _server.sendClose(1000);
    // No frames meanwhile: the message and the close wait in the main-thread queue.
    ASSERT_TRUE(_server.waitForClosed());
    // The server sees the end of the connection before the client's thread has necessarily queued
    // its events. The pause gives it time, so that they are waiting when the socket is deleted.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    delete ws;
    // These frames take the queued message and close, whose socket is gone by now. They must do
    // nothing, although the delegate itself is still alive and would record them.
    settle(10);
    EXPECT_EQ(delegate.events, (std::vector<std::string>{"open"}));
}
