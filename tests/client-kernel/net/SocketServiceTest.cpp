/*
 * Drives a socket service, created by a real kernel, against a loopback server and checks what
 * each end sees: bytes on the wire, messages delivered, log lines and ownership at shutdown. A
 * test calls Connect(), the server accepts, and messages reach the responder only while the test
 * thread calls DispatchMessages(), which is why waiting is done through dispatchUntil(). The
 * connected message comes first, so data starts at index 1 of the recorded messages. A service
 * whose Connect() succeeded is deleted by the kernel after Stop(), while one that never connected
 * is deleted by the fixture.
 */
#include "client-kernel/QVKernel.h"
#include "client-kernel/SocketService.h"
#include "client-kernel/net/LoopbackGameServer.h"
#include "support/HeldMemory.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using kerneltest::Bytes;
using kerneltest::LoopbackGameServer;

// Holds its own copy of the bytes, so a test can look at it without depending on the lifetime of
// the KernelMessage.
struct Delivered {
    uint16_t kind;
    int handlerId;
    uint16_t mainCmd;
    uint16_t subCmd;
    Bytes data;
};

// Serves as both message receiver and kernel log. The log lines are guarded by a mutex, but
// `messages` is not, so it may only be touched from the thread that dispatches.
class RecordingResponder : public IMessageRespon, public ILog {
public:
    void OnMessage(KernelMessage* m) override
    {
        Bytes data;
        // A message without a data pointer is recorded with empty data, and the check below then
        // requires its dataLength to be 0.
        if (m->data)
            data.assign(m->data.get(), m->data.get() + m->dataLength);
        EXPECT_EQ(data.size(), m->dataLength);
        messages.push_back({m->kind, m->handlerId, m->mainCmd, m->subCmd, data});
    }
    // Network threads write to the log too.
    void WriteLog(const char* text) override
    {
        std::lock_guard<std::mutex> lock(logMutex);
        logs.emplace_back(text);
    }
    int countLogs(const std::string& text)
    {
        std::lock_guard<std::mutex> lock(logMutex);
        int n = 0;
        // Compares whole lines, so counting "delete cash" does not pick up "didnot delete cash".
        for (const std::string& line : logs)
            n += line == text;
        return n;
    }

    void reset()
    {
        messages.clear();
        std::lock_guard<std::mutex> lock(logMutex);
        logs.clear();
    }

    std::vector<Delivered> messages;
    std::vector<std::string> logs;
    std::mutex logMutex;
};

// Reads the two data bytes low byte first, so {4, 0} gives 4. Any other length gives 0xFFFF, which
// matches none of the codes the tests expect.
uint16_t errorCode(const Delivered& d)
{
    return d.data.size() == 2 ? static_cast<uint16_t>(d.data[0] | (d.data[1] << 8)) : 0xFFFF;
}

class SocketServiceTest : public ::testing::Test {
protected:
    static constexpr int kHandler = 42;

    void SetUp() override { startService(); }
    void TearDown() override { finishService(); }

    void startService()
    {
        // The old log must go before a new service starts, because finishService() waits for
        // exactly one "delete cash" line and would otherwise count the previous service's.
        responder.reset();
        kernel.SetLog(&responder);
        service = static_cast<CSocketService*>(kernel.CreateSocketService(kHandler));
        ASSERT_NE(service, nullptr);
        connected = false;
    }

    // Ends the current service along one of two ownership paths. After a successful Connect() the
    // test must keep dispatching until the kernel logs the deletion; deleting the service here as
    // well would free it twice.
    void finishService()
    {
        service->Stop();
        if (connected) // the thread hands the service to the kernel, which deletes it
            ASSERT_TRUE(dispatchUntil([&] { return responder.countLogs("delete cash") == 1; }, 5000));
        else
            delete service;
        service = nullptr;
    }

    template <typename Done>
    bool dispatchUntil(Done done, int timeoutMs = 3000)
    {
        // The condition is tested before the clock, so one that already holds succeeds whatever
        // the timeout. Dispatching happens on the calling thread, between two tests of the
        // condition.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            kernel.DispatchMessages(&responder, 100);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    // `count` is the total since the last reset, with the connected message included, and more
    // than that also satisfies it. Tests that need an exact number compare the size afterwards.
    bool waitForMessages(std::size_t count, int timeoutMs = 3000)
    {
        return dispatchUntil([&] { return responder.messages.size() >= count; }, timeoutMs);
    }

    // Connects to the server and waits for the connected message.
    void connectTo(LoopbackGameServer& server)
    {
        // True only means that the attempt has started; the outcome arrives later as a message, as
        // the refused-port test shows.
        ASSERT_TRUE(service->Connect("127.0.0.1", server.port(), nullptr));
        // Set before the accept is checked, because from here on the kernel deletes the service
        // even if the rest of this method fails.
        connected = true;
        ASSERT_TRUE(server.acceptClient());
        ASSERT_TRUE(waitForMessages(1));
        const Delivered& first = responder.messages[0];
        EXPECT_EQ(first.kind, KERNEL_MSG_CONNECTED);
        EXPECT_EQ(first.handlerId, kHandler);
        EXPECT_EQ(first.mainCmd, 0);
        EXPECT_EQ(first.subCmd, 0);
    }

    // A new service for the next case of a table, connected to the server.
    void connectAgain(LoopbackGameServer& server)
    {
        // The service made by SetUp() was never connected, so the first call deletes it directly;
        // later calls wait for the kernel to release the one used by the previous case.
        finishService();
        startService();
        connectTo(server);
    }

    CQVKernel kernel;
    RecordingResponder responder;
    CSocketService* service = nullptr;
    bool connected = false;
};

// Pins the size limit for sending: 16375 data bytes plus the 8-byte header make 16383 and pass,
// while one byte more makes 16384 and is refused. A null pointer with length 0 is a valid packet
// of just a header.
TEST_F(SocketServiceTest, SendDataWritesHeaderAndDataAndRefusesOversizedPackets)
{
    LoopbackGameServer server;
    connectTo(server);

    EXPECT_TRUE(service->SendData(5, 7, "ABC", 3));
    const Bytes big(16375, 0x5A);
    EXPECT_TRUE(service->SendData(1, 2, big.data(), 16375));
    const Bytes tooBig(16376, 0x33);
    EXPECT_FALSE(service->SendData(1, 3, tooBig.data(), 16376));
    EXPECT_TRUE(service->SendData(9, 9, nullptr, 0));

    ASSERT_TRUE(server.waitForBytes(11 + 16383 + 8));
    // Reads on for a moment, so that bytes of the refused packet, had any been written, would
    // break the exact size check.
    server.receiveFor(50);
    const Bytes& bytes = server.received();
    ASSERT_EQ(bytes.size(), 11u + 16383u + 8u);
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 11),
              (Bytes{0x01, 0x00, 0x0B, 0x00, 0x05, 0x00, 0x07, 0x00, 0x41, 0x42, 0x43}));
    const auto packets = server.receivedPackets();
    ASSERT_EQ(packets.size(), 3u);
    EXPECT_EQ(packets[1].size, 16383);
    EXPECT_EQ(packets[1].data, big);
    EXPECT_EQ(Bytes(bytes.end() - 8, bytes.end()), LoopbackGameServer::packet(9, 9));
}

// Connect() returns false for an empty host, a null host and one of 256 characters. None of these
// sets `connected`, so the same service can still make a good connection afterwards, and only then
// is a second Connect() refused.
TEST_F(SocketServiceTest, ConnectIsRefusedForBadHostsAndOnceConnected)
{
    EXPECT_FALSE(service->Connect("", 1, nullptr));
    EXPECT_FALSE(service->Connect(nullptr, 1, nullptr));
    EXPECT_FALSE(service->Connect(std::string(256, 'a').c_str(), 1, nullptr));
    EXPECT_FALSE(service->SendData(1, 1, nullptr, 0)); // never connected

    LoopbackGameServer server;
    connectTo(server);
    EXPECT_FALSE(service->Connect("127.0.0.1", server.port(), nullptr));
}

// Sends three packets in one write: a heartbeat (0, 1), a keep-alive reply (10, 1) and data. The
// heartbeat comes back to the server as the same 8 bytes, the reply vanishes, and only the data
// becomes a message.
TEST_F(SocketServiceTest, HeartbeatIsAnsweredAndKeepAliveRepliesAreDropped)
{
    LoopbackGameServer server;
    connectTo(server);

    Bytes stream = LoopbackGameServer::packet(0, 1);
    const Bytes keepAliveReply = LoopbackGameServer::packet(10, 1);
    const Bytes data = LoopbackGameServer::packet(300, 2, {1, 2, 3, 4, 5, 6});
    stream.insert(stream.end(), keepAliveReply.begin(), keepAliveReply.end());
    stream.insert(stream.end(), data.begin(), data.end());
    ASSERT_TRUE(server.sendRaw(stream));

    ASSERT_TRUE(server.waitForBytes(8));
    EXPECT_EQ(server.received(), (Bytes{0x01, 0x00, 0x08, 0x00, 0x00, 0x00, 0x01, 0x00}));
    ASSERT_TRUE(waitForMessages(2));
    // Dispatches once more after the awaited message, so that one wrongly made from the heartbeat
    // or the reply has a chance to show up.
    kernel.DispatchMessages(&responder, 100);
    ASSERT_EQ(responder.messages.size(), 2u);
    const Delivered& d = responder.messages[1];
    EXPECT_EQ(d.kind, KERNEL_MSG_DATA);
    EXPECT_EQ(d.handlerId, kHandler);
    EXPECT_EQ(d.mainCmd, 300);
    EXPECT_EQ(d.subCmd, 2);
    EXPECT_EQ(d.data, (Bytes{1, 2, 3, 4, 5, 6}));
}

// Covers both ways a stream can ignore packet borders: 13 bytes sent one per write, then two
// packets joined in a single write, the second with no data. Four messages are awaited, the
// connected one and three of data.
TEST_F(SocketServiceTest, SplitAndCoalescedPacketsAreFramedWhole)
{
    LoopbackGameServer server;
    connectTo(server);

    ASSERT_TRUE(server.sendRaw(LoopbackGameServer::packet(7, 8, {9, 8, 7, 6, 5}), true));
    Bytes two = LoopbackGameServer::packet(1, 1, {0xAA});
    const Bytes empty = LoopbackGameServer::packet(2, 2);
    two.insert(two.end(), empty.begin(), empty.end());
    ASSERT_TRUE(server.sendRaw(two));

    ASSERT_TRUE(waitForMessages(4));
    const auto& m = responder.messages;
    EXPECT_EQ(m[1].mainCmd, 7);
    EXPECT_EQ(m[1].data, (Bytes{9, 8, 7, 6, 5}));
    EXPECT_EQ(m[2].mainCmd, 1);
    EXPECT_EQ(m[2].data, (Bytes{0xAA}));
    EXPECT_EQ(m[3].kind, KERNEL_MSG_DATA);
    EXPECT_EQ(m[3].mainCmd, 2);
    EXPECT_TRUE(m[3].data.empty());
}

// Streams whose reads hold many packets, end inside a header or carry
// packets across the end of what one receive takes.
TEST_F(SocketServiceTest, LongStreamsAreCutIntoTheirPacketsInOrder)
{
    struct Case {
        const char* name;
        std::vector<Bytes> writes; // a pause after each
        std::vector<Delivered> expected;
        // Each heartbeat has to come back as 8 bytes, so this also fixes how much the server must
        // have received.
        int heartbeats;
    };
    // Turns a list of main command and data length into a stream cut in two, `splitBeforeEnd`
    // bytes before its end. Commands 0 and 10 get sub command 1 and are left out of the expected
    // messages; the others carry their index as sub command, so a lost or swapped packet shows.
    auto buildCase = [](const char* name, const std::vector<std::pair<uint16_t, std::size_t>>& packets,
                        std::size_t splitBeforeEnd) {
        Case c{name, {}, {}, 0};
        Bytes stream;
        for (std::size_t i = 0; i < packets.size(); ++i) {
            Bytes data(packets[i].second);
            for (std::size_t k = 0; k < data.size(); ++k)
                data[k] = static_cast<uint8_t>(i * 31 + k);
            const uint16_t mainCmd = packets[i].first;
            const uint16_t subCmd = mainCmd == 0 || mainCmd == 10 ? 1 : static_cast<uint16_t>(i);
            const Bytes p = LoopbackGameServer::packet(mainCmd, subCmd, data);
            stream.insert(stream.end(), p.begin(), p.end());
            if (mainCmd == 0)
                ++c.heartbeats;
            else if (mainCmd != 10)
                c.expected.push_back({KERNEL_MSG_DATA, kHandler, mainCmd, subCmd, data});
        }
        const std::size_t split = stream.size() - splitBeforeEnd;
        c.writes = {Bytes(stream.begin(), stream.begin() + split), Bytes(stream.begin() + split, stream.end())};
        return c;
    };
    // 400 small packets with a heartbeat and a keep-alive reply among them;
    // the first write ends 3 bytes into the last header.
    std::vector<std::pair<uint16_t, std::size_t>> small;
    // Packet 150 is the heartbeat and packet 250 the keep-alive reply, both without data. The
    // others cycle through 0 to 22 data bytes, so packet borders fall at changing offsets.
    for (int i = 0; i < 400; ++i)
        small.push_back({static_cast<uint16_t>(i == 150 ? 0 : i == 250 ? 10 : 100 + i % 7),
                         i == 150 || i == 250 ? 0 : static_cast<std::size_t>(i % 23)});
    // Largest packets between small ones, well past what one receive takes;
    // the first write ends inside the last body.
    std::vector<std::pair<uint16_t, std::size_t>> large;
    // Every third packet has 5 data bytes and the others 16375, which makes 8 * 16383 + 4 * 13 =
    // 131116 bytes in all.
    for (int i = 0; i < 12; ++i)
        large.push_back({static_cast<uint16_t>(200 + i), i % 3 == 2 ? 5 : 16375});
    // The last small packet has 399 % 23 = 8 data bytes, 16 with its header; cutting 13 bytes
    // before the end leaves 3 of them in the first write. In the large stream the last packet
    // takes 13 bytes, so a cut 1000 before the end falls 987 bytes before the end of the largest
    // packet ahead of it.
    const Case cases[] = {
        buildCase("many small packets", small, 8 + 399 % 23 - 3),
        buildCase("largest packets", large, 1000),
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackGameServer server;
        ASSERT_NO_FATAL_FAILURE(connectAgain(server));
        for (const Bytes& bytes : c.writes) {
            ASSERT_TRUE(server.sendRaw(bytes));
            // Gives the service time to read the first part alone; without the pause both writes
            // could arrive as one and the cut would go untested.
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
        }
        ASSERT_TRUE(waitForMessages(1 + c.expected.size()));
        // One more round, so that a surplus message would be caught by the exact count.
        kernel.DispatchMessages(&responder, 100);
        ASSERT_EQ(responder.messages.size(), 1 + c.expected.size());
        // Index 0 is the connected message, so the expected packet i is found at 1 + i.
        for (std::size_t i = 0; i < c.expected.size(); ++i) {
            const Delivered& got = responder.messages[1 + i];
            const Delivered& want = c.expected[i];
            ASSERT_EQ(got.kind, want.kind) << "packet " << i;
            ASSERT_EQ(got.mainCmd, want.mainCmd) << "packet " << i;
            ASSERT_EQ(got.subCmd, want.subCmd) << "packet " << i;
            ASSERT_EQ(got.data, want.data) << "packet " << i;
        }
        EXPECT_TRUE(server.waitForBytes(8u * c.heartbeats));
        EXPECT_EQ(server.received().size(), 8u * c.heartbeats);
    }
}

// Bad size fields and plain closes must end alike, with error code 4 as the last message. What
// tells them apart is the log: a bad size writes one line naming the size and the peer, a close
// writes none.
TEST_F(SocketServiceTest, MalformedOrClosingServerEndsWithErrorFour)
{
    struct Case {
        const char* name;
        Bytes bytes;
        std::size_t messages; // the connected and error messages included
        int badSize;          // named in the one log line; 0: no line
    };
    // Two whole packets followed by only the first 4 bytes of a header with size 3. The packets
    // must still be delivered, and the size must be judged without waiting for the other half of
    // the header.
    Bytes goodThenBad = LoopbackGameServer::packet(3, 3);
    for (const Bytes& more : {LoopbackGameServer::packet(4, 4, {1}), Bytes{1, 0, 3, 0}})
        goodThenBad.insert(goodThenBad.end(), more.begin(), more.end());
    // Sizes are low byte first: 0x20 0x4E is 0x4E20 = 20000 and 0x60 0xEA is 0xEA60 = 60000. The
    // message count is the connected message, the whole packets and the error, so the last case
    // gives 1 + 2 + 1 = 4.
    const Case cases[] = {
        {"size field 2", {1, 0, 2, 0, 0, 0, 0, 0, 1, 2, 3, 4}, 2, 2},
        {"size field 4", {1, 0, 4, 0, 0, 0, 0, 0}, 2, 4},
        {"size field 20000", {1, 0, 0x20, 0x4E, 5, 0, 6, 0}, 2, 20000},
        {"size field 60000", {1, 0, 0x60, 0xEA, 5, 0, 6, 0}, 2, 60000},
        {"truncated header then close", {1, 0}, 2, 0},
        {"close after a whole packet", LoopbackGameServer::packet(3, 3), 3, 0},
        {"whole packets, then size field 3 in the same write", goodThenBad, 4, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackGameServer server;
        ASSERT_NO_FATAL_FAILURE(connectAgain(server));
        const std::string logged = testsupport::logOf([&] {
            ASSERT_TRUE(server.sendRaw(c.bytes));
            // Closes in every case, also after a bad size, so the error message alone could not
            // prove that the size was noticed; the log check below does.
            server.closeClient();
            ASSERT_TRUE(dispatchUntil([&] {
                return !responder.messages.empty() && responder.messages.back().kind == KERNEL_MSG_ERROR;
            }));
        });
        const Delivered& last = responder.messages.back();
        EXPECT_EQ(last.mainCmd, 0);
        EXPECT_EQ(last.subCmd, 2);
        EXPECT_EQ(errorCode(last), 4);
        EXPECT_EQ(responder.messages.size(), c.messages);
        // The socket's own close line may come too.
        std::string sizeLines;
        // Gathers the text from each "SocketService:" to the end of its line. Comparing the joined
        // result with one expected line also proves that it was logged only once.
        for (size_t at = logged.find("SocketService:"); at != std::string::npos;
             at = logged.find("SocketService:", at + 1))
            sizeLines += logged.substr(at, logged.find('\n', at) + 1 - at);
        if (c.badSize == 0) {
            EXPECT_EQ(sizeLines, "") << logged;
            continue;
        }
        EXPECT_EQ(sizeLines, "SocketService: 127.0.0.1:" + std::to_string(server.port()) + " sent a packet size of "
                                 + std::to_string(c.badSize) + ", outside 8 to 16384; the connection ends\n")
            << logged;
    }
}

// A refused connect is reported as an error message with code 3, although Connect() itself
// returned true. The kernel must then hold on to the service until Stop(), which only comes in
// TearDown().
TEST_F(SocketServiceTest, RefusedConnectReportsCodeThreeAndWaitsForStopBeforeRelease)
{
    kerneltest::RefusingPort refusing;
    const std::string logged = testsupport::logOf([&] {
        ASSERT_TRUE(service->Connect("127.0.0.1", refusing.port(), nullptr));
        // Set by hand because connectTo() is not used here; it makes TearDown() wait for the
        // kernel's deletion instead of deleting the service itself.
        connected = true;
        ASSERT_TRUE(waitForMessages(1));
        ASSERT_EQ(responder.messages.size(), 1u);
        EXPECT_EQ(responder.messages[0].kind, KERNEL_MSG_ERROR);
        EXPECT_EQ(errorCode(responder.messages[0]), 3);

        // Ended but still running: the kernel keeps it.
        // The network thread logs its push after unlocking: wait for both lines.
        ASSERT_TRUE(dispatchUntil([&] {
            return responder.countLogs("didnot delete cash") > 0 && responder.countLogs("m_pCashList push_back") > 0;
        }));
    });
    // The socket's console texts, a line each.
    EXPECT_EQ(logged, "OnEventSocketConnet error:" + std::to_string(ECONNREFUSED) + "\nOnEventSocketClose:-1\n");
    // No release yet, since Stop() has not been called. The count is by whole line, so the "didnot
    // delete cash" lines awaited above do not disturb it.
    EXPECT_EQ(responder.countLogs("delete cash"), 0);
    EXPECT_EQ(responder.countLogs("m_pCashList push_back"), 1);
    EXPECT_FALSE(service->SendData(1, 1, nullptr, 0));
}

// The server never turns on its keep-alive answers, so the service sends one (10, 1) packet, gets
// nothing back and ends the connection with code 9. The comparison with a single packet shows that
// no second one went out before that point.
TEST_F(SocketServiceTest, SilentServerFailsTheKeepAliveWithCodeNine)
{
    LoopbackGameServer server;
    service->SetHeartbeatKeep(1);
    connectTo(server);

    ASSERT_TRUE(server.waitForBytes(8, 3000));
    EXPECT_EQ(server.received(), LoopbackGameServer::packet(10, 1));
    ASSERT_TRUE(dispatchUntil([&] { return responder.messages.size() == 2; }, 3000));
    EXPECT_EQ(responder.messages[1].kind, KERNEL_MSG_ERROR);
    EXPECT_EQ(errorCode(responder.messages[1]), 9);
}

TEST_F(SocketServiceTest, SendToAServerThatStopsReadingTimesOutAndEndsWithCodeNine)
{
    using Clock = std::chrono::steady_clock;
    LoopbackGameServer server; // accepts, never reads
    // Set before connecting, as the other settings in these tests are. The bounds checked at the
    // end are chosen around this value.
    service->SetSendTimeout(200);
    connectTo(server);

    // Far more than the two socket buffers hold; runs on its own thread so
    // that a send without a bound fails the test instead of hanging it.
    constexpr int kAttempts = 4000;
    const Bytes big(16375, 0x11);
    std::atomic<bool> done{false};
    // These three are plain variables written by the sender thread; they may be read only after
    // the join.
    int accepted = 0;
    // Stays -1 if no send ever fails, which then fails the lower bound below.
    long long failedAfterMs = -1;
    bool laterSendRefused = false;
    std::thread sender([&] {
        for (int i = 0; i < kAttempts; ++i) {
            // Timed anew for each packet, so only the call that failed is measured and not the
            // fast ones before it.
            const auto start = Clock::now();
            if (!service->SendData(1, 1, big.data(), 16375)) {
                failedAfterMs =
                    std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
                break;
            }
            ++accepted;
        }
        // Once a send has timed out the connection counts as ended, so even an empty packet must
        // be refused.
        laterSendRefused = !service->SendData(2, 2, nullptr, 0);
        done = true;
    });
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (!done && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Taken before closeClient(), because closing makes the sender finish too and would hide that
    // it had been stuck.
    const bool finished = done.load();
    if (!finished)
        server.closeClient(); // unblocks the send
    sender.join();
    ASSERT_TRUE(finished) << "SendData blocked on a peer that does not read";

    EXPECT_LT(accepted, kAttempts);
    // Loose limits around the 200 set above: the failing call must really have waited, but not for
    // long.
    EXPECT_GE(failedAfterMs, 150);
    EXPECT_LT(failedAfterMs, 2000);
    EXPECT_TRUE(laterSendRefused);
    ASSERT_TRUE(dispatchUntil([&] { return responder.messages.size() >= 2; }));
    // Two refused sends still make only one error message, after the connected one.
    ASSERT_EQ(responder.messages.size(), 2u);
    const Delivered& last = responder.messages[1];
    EXPECT_EQ(last.kind, KERNEL_MSG_ERROR);
    EXPECT_EQ(last.mainCmd, 0);
    EXPECT_EQ(last.subCmd, 2);
    EXPECT_EQ(errorCode(last), 9);
}

// The server sends a heartbeat about every 250 ms and answers keep-alives, for up to 12 rounds or
// until two keep-alives are seen. Both exchanges must run side by side: incoming heartbeats do not
// stop the service's own keep-alives, and the answers keep it from ending with an error.
TEST_F(SocketServiceTest, ServerHeartbeatsKeepTheConnectionThroughKeepAlives)
{
    LoopbackGameServer server;
    server.setAnswerKeepAlive(true);
    service->SetHeartbeatKeep(1);
    connectTo(server);

    int heartbeats = 0;
    // Counts over the whole record each time, so the result is a total and not the number since
    // the last call.
    auto keepAlives = [&] {
        int n = 0;
        for (const auto& p : server.receivedPackets())
            n += p.mainCmd == 10 && p.subCmd == 1;
        return n;
    };
    for (int i = 0; i < 12 && keepAlives() < 2; ++i) {
        ASSERT_TRUE(server.sendPacket(0, 1));
        ++heartbeats;
        server.receiveFor(250);
    }
    kernel.DispatchMessages(&responder, 100);
    EXPECT_EQ(keepAlives(), 2);
    int answers = 0;
    for (const auto& p : server.receivedPackets())
        answers += p.mainCmd == 0 && p.subCmd == 1;
    // Exactly one answer for each heartbeat sent, so neither a lost nor a doubled one passes.
    EXPECT_EQ(answers, heartbeats);
    EXPECT_EQ(responder.messages.size(), 1u); // connected only: no error, replies dropped
    EXPECT_TRUE(service->SendData(4, 4, nullptr, 0));
}


// Checks the numbered packets as they come, keeping nothing.
class NumberChecker : public IMessageRespon {
public:
    void OnMessage(KernelMessage* m) override
    {
        if (m->kind == KERNEL_MSG_ERROR)
            ++errors;
        if (m->kind != KERNEL_MSG_DATA)
            return;
        // Puts the 32-bit number back together from the two commands: 70000 travels as main
        // command 101 and sub command 4464, and (1 << 16) + 4464 is 70000 again.
        const uint32_t number = (static_cast<uint32_t>(m->mainCmd - 100) << 16) | m->subCmd;
        if (number != next)
            ++outOfOrder;
        // Continues from the number received, so a single gap counts once instead of marking all
        // later packets as out of order.
        next = number + 1;
    }
    uint32_t next = 0;
    int outOfOrder = 0;
    int errors = 0;
};

// A server that sends faster than the frames deliver: the service stops
// reading while its share of the queue is full, and loses nothing.
TEST_F(SocketServiceTest, AFloodWaitsInTcpWhileTheQueueShareIsFull)
{
    LoopbackGameServer server;
    // The server answers no keep-alive in this test, yet the error count has to stay at 0.
    service->SetHeartbeatKeep(5);
    connectTo(server);
    // Taken after connecting, so the memory of the connection itself is not charged to the flood.
    const long before = testsupport::heldBytes();
    std::atomic<uint32_t> sent{0};
    std::atomic<bool> sending{true};
    std::thread flood([&] {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(8);
        Bytes chunk;
        uint32_t n = 0;
        while (std::chrono::steady_clock::now() < until) {
            chunk.clear();
            for (int i = 0; i < 512; ++i, ++n) {
                // Main commands start at 100, clear of the heartbeat 0 and the keep-alive 10,
                // which would not be delivered. With no data a packet is 8 bytes, so a chunk is
                // 4096 bytes.
                const Bytes p = LoopbackGameServer::packet(static_cast<uint16_t>(100 + (n >> 16)),
                                                           static_cast<uint16_t>(n & 0xFFFF));
                chunk.insert(chunk.end(), p.begin(), p.end());
            }
            if (!server.sendRaw(chunk))
                break;
            // Published only after the whole chunk went out, so the receiving loop never waits for
            // numbers that were not sent.
            sent = n;
        }
        // Must come after the last store to `sent`: once the main loop sees false here, the total
        // it compares with is final.
        sending = false;
    });
    NumberChecker checker;
    long peak = before;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Runs on after the flood has ended until every sent number has been checked, with 30 seconds
    // as the limit if some never arrive.
    while ((sending || checker.next < sent) && std::chrono::steady_clock::now() < deadline) {
        kernel.DispatchMessages(&checker, 100);
        peak = std::max(peak, testsupport::heldBytes());
        // Frames slower than the flood; what waits in TCP once it is over
        // is taken as fast as delivery goes.
        if (sending)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    flood.join();
    // Makes sure that the flood was large enough for the memory check to mean something.
    EXPECT_GT(sent.load(), 100000u);
    // Numbers start at 0, so the next expected one equals the count of packets sent.
    EXPECT_EQ(checker.next, sent.load());
    EXPECT_EQ(checker.outOfOrder, 0);
    EXPECT_EQ(checker.errors, 0);
    // The limit is 64 MiB above the level held before the flood.
    EXPECT_LT(peak - before, 64L << 20);
}

} // namespace
