/*
 * Drives an upload server over loopback sockets and checks its answers, the files below its root
 * and its record of modification times. The fixture points the writable path at a temporary
 * directory, makes a fresh server and listens; a test then connects, sends encoded chunks and
 * reads framed answers. An answer is the synchronisation point: files and record are checked once
 * it has come, without further waiting. The last two tests set up their own server, one to check
 * listening itself, the other to feed it through a socket pair and do the writing by hand.
 */
#include "app/simulator/UploadServer.h"

#include "app/SimulatorSettingsReader.h"
#include "engine/platform/files/FileUtils.h"

#include "support/LogCapture.h"
#include "support/LoopbackSockets.h"
#include "support/MainThreadLoop.h"
#include "support/TempDir.h"
#include "support/UploadChunks.h"

#include <gtest/gtest.h>

#include <ftw.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <thread>
#include <sstream>
#include <string>
#include <vector>

using testsupport::encodeChunk;
using testsupport::UploadChunk;

namespace {

// ok stays false when no complete answer was read. The default result -1 differs from the 0, 2 and
// 3 the tests expect, so an unread answer can't pass for a real one.
struct Answer {
    bool ok = false;
    std::string fileName;
    int result = -1;
    int errorNum = 0;
};

// A file that can't be opened also reads as an empty string, so a test that expects empty content
// has to check exists() as well.
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool exists(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

// nftw passes no user data to its callback, so the count lives in a global that must be set to 0
// before a walk.
int g_regularFiles = 0;
int countRegular(const char*, const struct stat* st, int flag, struct FTW*)
{
    if (flag == FTW_F && S_ISREG(st->st_mode))
        ++g_regularFiles;
    return 0;
}

class UploadServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A server left from an earlier test goes first, and the writable path changes before
        // getInstance(), because the root is expected inside the temporary directory.
        UploadServer::destroyInstance();
        _oldWritable = veved2d::FileUtils::getInstance()->getWritablePath();
        veved2d::FileUtils::getInstance()->setWritablePath(dir.path());
        server = UploadServer::getInstance();
        root = server->getRootDirectory();
        uint16_t free = 0;
        // The probe only finds a free port; it has to be closed before listen(), which fails on a
        // port that another socket holds.
        const int probe = testsupport::listenLoopback(free);
        ASSERT_GE(probe, 0);
        ::close(probe);
        port = free;
        ASSERT_TRUE(server->listen(port));
    }
    void TearDown() override
    {
        if (client >= 0)
            ::close(client);
        UploadServer::destroyInstance();
        veved2d::FileUtils::getInstance()->setWritablePath(_oldWritable);
    }

    void connect()
    {
        client = testsupport::connectLoopback(port);
        ASSERT_GE(client, 0);
    }
    void send(const std::string& bytes) { ASSERT_TRUE(sendAll(client, bytes.data(), bytes.size())); }

    // The next answer within maxMillis; checks its framing.
    Answer readAnswer(int maxMillis = 5000)
    {
        Answer answer;
        pollfd p{client, POLLIN, 0};
        if (::poll(&p, 1, maxMillis) <= 0)
            return answer;
        // The header has 18 bytes: a 12-byte tag, a zero at 12, the number 2 in bytes 14 and 15,
        // and the message length in 16 and 17, low byte first, so 0x2C 0x01 means 300.
        unsigned char head[18];
        if (!receiveAll(client, head, sizeof(head)))
            return answer;
        EXPECT_EQ(std::string(reinterpret_cast<char*>(head), 12), "RuntimeSend:");
        EXPECT_EQ(head[12], 0);
        EXPECT_EQ(head[14] | (head[15] << 8), 2);
        const size_t length = head[16] | (head[17] << 8);
        EXPECT_LE(length, UploadServer::kMaxAnswerSize);
        std::string message(length, '\0');
        if (!receiveAll(client, &message[0], length))
            return answer;
        runtime::FileSendComplete parsed;
        EXPECT_TRUE(parsed.ParseFromString(message));
        answer.ok = true;
        answer.fileName = parsed.file_name();
        answer.result = parsed.result();
        answer.errorNum = parsed.error_num();
        return answer;
    }

    void expectAnswer(const std::string& fileName, int result, int errorNum = 0)
    {
        const Answer answer = readAnswer();
        ASSERT_TRUE(answer.ok) << "no answer for " << fileName;
        EXPECT_EQ(answer.fileName, fileName);
        EXPECT_EQ(answer.result, result) << fileName;
        // Result 2 carries a zlib error code; tests that expect it call readAnswer() and check the
        // number themselves.
        if (result != 2) {
            EXPECT_EQ(answer.errorNum, errorNum) << fileName;
        }
    }

    // True when the server closed the connection within maxMillis.
    bool closedByServer(int maxMillis = 5000)
    {
        // A close makes the socket readable too, so poll wakes for it; recv then gives 0 for an
        // orderly end or -1 for a reset. If data arrives instead, one byte is consumed and the
        // result is false.
        pollfd p{client, POLLIN, 0};
        if (::poll(&p, 1, maxMillis) <= 0)
            return false;
        char byte;
        return ::recv(client, &byte, 1, 0) <= 0;
    }

    testsupport::MainThreadLoop loop;
    testsupport::TempDir dir;
    UploadServer* server = nullptr;
    std::string root;
    int port = 0;
    // -1 means no open client. A test that closes the client itself has to set this back, or
    // TearDown closes the same number again.
    int client = -1;

private:
    std::string _oldWritable;
};

TEST_F(UploadServerTest, SingleChunkFileIsWrittenAnsweredAndRecorded)
{
    EXPECT_EQ(root, dir.path() + "debugruntime/");
    connect();
    UploadChunk chunk;
    chunk.fileName = "src/main.lua";
    chunk.content = "print('hi')";
    // Too large for 32 bits, so a shortened time would show in the record, which keeps times as
    // decimal strings.
    chunk.modifiedTime = 1234567890123ull;
    send(encodeChunk(chunk));

    // 18 + M bytes: the framing is checked in readAnswer.
    expectAnswer("src/main.lua", 0);
    EXPECT_EQ(readFile(root + "src/main.lua"), "print('hi')");
    EXPECT_EQ(server->getCurrentFile(), "src/main.lua");
    const auto record = server->getFileInfo();
    ASSERT_EQ(record.size(), 1u);
    EXPECT_EQ(record[0], std::make_pair(std::string("src/main.lua"), std::string("1234567890123")));
    server->saveFileInfo();
    EXPECT_EQ(readFile(root + "fileinfo_debug.json"), "{\"src/main.lua\":\"1234567890123\"}");
}

TEST_F(UploadServerTest, MultiChunkFilesRawAndZlibAreAnsweredOnceAfterTheFirstChunk)
{
    connect();
    std::string whole;
    for (int seq = 1; seq <= 3; ++seq) {
        UploadChunk chunk;
        chunk.fileName = "a/b/c.lua";
        chunk.seq = seq;
        chunk.sum = 3;
        chunk.content = std::string(70000, static_cast<char>('0' + seq));
        // Chunks 1 and 3 go compressed and chunk 2 raw, so one file mixes both kinds.
        chunk.zlib = seq != 2;
        whole += chunk.content;
        send(encodeChunk(chunk));
    }
    UploadChunk next;
    next.fileName = "z.png";
    next.content = "PNG";
    next.zlib = true;
    send(encodeChunk(next));

    // The second answer read is already that of z.png, so three chunks gave one answer. z.png was
    // sent last, so its answer also tells the test that chunks 2 and 3 are written.
    expectAnswer("a/b/c.lua", 0);
    expectAnswer("z.png", 0);
    EXPECT_EQ(readFile(root + "a/b/c.lua"), whole);
    EXPECT_EQ(readFile(root + "z.png"), "PNG");

    // A new first chunk truncates; empty content makes an empty file.
    UploadChunk again;
    again.fileName = "a/b/c.lua";
    again.content = "";
    send(encodeChunk(again));
    expectAnswer("a/b/c.lua", 0);
    EXPECT_TRUE(exists(root + "a/b/c.lua"));
    EXPECT_EQ(readFile(root + "a/b/c.lua"), "");
}

TEST_F(UploadServerTest, JunkBetweenHeadersIsSkippedInTwelveByteSteps)
{
    connect();
    UploadChunk chunk;
    chunk.fileName = "after-junk.txt";
    chunk.content = "ok";
    // Both runs of junk are whole steps, 24 = 2 x 12 and 12 = 1 x 12, so each header starts where
    // a step starts and is found.
    send(std::string(24, 'J') + encodeChunk(chunk) + std::string(12, '\0') + encodeChunk(chunk));
    expectAnswer("after-junk.txt", 0);
    expectAnswer("after-junk.txt", 0);
    EXPECT_EQ(readFile(root + "after-junk.txt"), "ok");
}

TEST_F(UploadServerTest, AnHttpRequestIsClosedBeforeAChunkInItsBodyIsRead)
{
    connect();
    UploadChunk chunk;
    chunk.fileName = "from-a-web-page.lua";
    chunk.content = "os.exit()";
    // The request has 63 bytes and 63 % 12 = 3, so 9 spaces bring it to 72, six steps. Without
    // them the chunk would fall between the steps and be passed over anyway, and the test would
    // prove nothing about HTTP. The outer % 12 adds nothing to a length that is already a
    // multiple.
    std::string request = "POST /x HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: text/plain\r\n\r\n";
    // The chunk lines up with the twelve-byte steps.
    request.append((12 - request.size() % 12) % 12, ' ');
    const std::string log = testsupport::logOf([&] {
        send(request + encodeChunk(chunk));
        EXPECT_TRUE(closedByServer());
        server->stop();
    });
    EXPECT_NE(log.find("UploadServer: an HTTP request came, connection closed\n"), std::string::npos) << log;
    EXPECT_FALSE(exists(root + chunk.fileName));
}

TEST_F(UploadServerTest, CorruptBodyIsAnsweredAndItsLaterChunksAreConsumedUnwritten)
{
    connect();
    UploadChunk bad;
    bad.fileName = "bad.lua";
    bad.content = "this is not a zlib stream";
    bad.sum = 2;
    // The body is declared as compressed but is plain text, so inflating it has to fail.
    bad.zlib = true;
    bad.rawBody = true;
    bad.uncompressSize = 100;
    UploadChunk second;
    second.fileName = "bad.lua";
    second.seq = 2;
    second.sum = 2;
    second.content = "second part";
    UploadChunk next;
    next.fileName = "next.lua";
    next.content = "fine";
    send(encodeChunk(bad) + encodeChunk(second) + encodeChunk(next));

    const Answer answer = readAnswer();
    ASSERT_TRUE(answer.ok);
    EXPECT_EQ(answer.fileName, "bad.lua");
    EXPECT_EQ(answer.result, 2);
    EXPECT_LT(answer.errorNum, 0);
    // The next answer belongs to next.lua, so the second chunk of bad.lua was read past without an
    // answer of its own.
    expectAnswer("next.lua", 0);
    EXPECT_FALSE(exists(root + "bad.lua"));
    EXPECT_EQ(readFile(root + "next.lua"), "fine");
}

TEST_F(UploadServerTest, NamesLeavingTheRootAreRefusedAndNothingIsWritten)
{
    const std::string outside = dir.makeDir("outside");
    ASSERT_EQ(::mkdir(root.c_str(), 0755), 0);
    ASSERT_EQ(::symlink(outside.c_str(), (root + "link").c_str()), 0);
    // The target doesn't exist, so writing through this link would create a file outside the root.
    ASSERT_EQ(::symlink((outside + "made.lua").c_str(), (root + "leaf.lua").c_str()), 0);

    // Covers the empty name, absolute paths, names that reach or climb above the root, backslash
    // and colon, links inside the root and names without a file part. The explicit length 8 keeps
    // the bytes after the embedded zero; a plain literal would end at "nul".
    const std::vector<std::string> refused = {
        "", "/etc/evil", "..", "../evil.lua", "a/../../evil.lua", "a/..", "a\\b.lua", "c:evil.lua",
        std::string("nul\0.lua", 8), "link/evil.lua", "leaf.lua", ".", "./",
    };
    for (const auto& name : refused)
        EXPECT_FALSE(server->isFileNameAllowed(name)) << name;
    // Two dots are refused as a whole component; "a..b/c..lua" merely contains them.
    for (const std::string name : {"a.lua", "a/b/c.lua", "./x.lua", "a..b/c..lua", "new/dir/f"})
        EXPECT_TRUE(server->isFileNameAllowed(name)) << name;

    connect();
    for (const auto& name : refused) {
        UploadChunk chunk;
        chunk.fileName = name;
        chunk.content = "bad";
        send(encodeChunk(chunk));
        expectAnswer(name, 3, EACCES);
    }
    // A later chunk of a refused file is dropped without an answer.
    UploadChunk later;
    later.fileName = "./";
    later.seq = 2;
    later.content = "bad";
    UploadChunk good;
    good.fileName = "good.lua";
    good.content = "good";
    send(encodeChunk(later) + encodeChunk(good));
    expectAnswer("good.lua", 0);

    // The walk starts above the root, so it would also find a file written through a link into
    // outside. FTW_PHYS keeps it from following links, so no file is counted twice.
    g_regularFiles = 0;
    ::nftw(dir.path().c_str(), &countRegular, 16, FTW_PHYS);
    EXPECT_EQ(g_regularFiles, 1);
    EXPECT_EQ(readFile(root + "good.lua"), "good");
    EXPECT_TRUE(server->getFileInfo().size() == 1);
}

TEST_F(UploadServerTest, OversizedSizesAndUnanswerableNamesAreRefused)
{
    connect();
    UploadChunk longName;
    // An answer repeats the name, and with 1000 bytes of it the answer would pass its size limit.
    // This chunk therefore gets none, and the first answer read is that of big.bin.
    longName.fileName = std::string(1000, 'n');
    longName.content = "dropped";
    UploadChunk big;
    big.fileName = "big.bin";
    big.content = "small";
    big.zlib = true;
    big.uncompressSize = static_cast<long long>(UploadServer::kMaxChunkSize) + 1;
    UploadChunk after;
    after.fileName = "after.lua";
    after.content = "after";
    send(encodeChunk(longName) + encodeChunk(big) + encodeChunk(after));

    const Answer answer = readAnswer();
    ASSERT_TRUE(answer.ok);
    EXPECT_EQ(answer.fileName, "big.bin");
    EXPECT_EQ(answer.result, 2);
    EXPECT_EQ(answer.errorNum, Z_MEM_ERROR);
    expectAnswer("after.lua", 0);
    EXPECT_FALSE(exists(root + longName.fileName));
    EXPECT_FALSE(exists(root + "big.bin"));

    // A name of 990 bytes still fits its answer (and no path buffer).
    UploadChunk limit;
    // 4 x (240 + 1) + 26 = 990, with each component under the 255 bytes that common file systems
    // allow.
    for (int i = 0; i < 4; ++i)
        limit.fileName += std::string(240, 'm') + "/";
    limit.fileName += std::string(26, 'f');
    ASSERT_EQ(limit.fileName.size(), 990u);
    limit.content = "deep";
    send(encodeChunk(limit));
    expectAnswer(limit.fileName, 0);
    EXPECT_EQ(readFile(root + limit.fileName), "deep");

    UploadChunk huge;
    huge.fileName = "huge.bin";
    huge.content = "x";
    // Unlike the too large uncompressSize above, a too large contentSize ends the connection, so
    // this has to be the last upload of the test.
    huge.contentSize = static_cast<long long>(UploadServer::kMaxChunkSize) + 1;
    send(encodeChunk(huge));
    EXPECT_TRUE(closedByServer());
}

TEST_F(UploadServerTest, FileInformationIsSavedEveryFiveSecondsAndLoadedBack)
{
    server->loadFileInfo();
    EXPECT_TRUE(server->getFileInfo().empty());
    connect();
    for (const char* name : {"one.lua", "two.lua", "one.lua"}) {
        UploadChunk chunk;
        chunk.fileName = name;
        // The second letter picks the time: 'n' in one.lua gives 11, 'w' in two.lua gives 22.
        chunk.modifiedTime = name[1] == 'n' ? 11 : 22;
        send(encodeChunk(chunk));
        expectAnswer(name, 0);
    }
    // The second "one.lua" replaced the first and went to the end.
    ASSERT_EQ(server->getFileInfo().size(), 2u);
    EXPECT_EQ(server->getFileInfo()[0].first, "two.lua");

    const std::string json = root + "fileinfo_debug.json";
    EXPECT_FALSE(exists(json));
    ASSERT_TRUE(loop.runUntil([&] { return exists(json); }, 400));
    EXPECT_EQ(readFile(json), "{\"two.lua\":\"22\",\"one.lua\":\"11\"}");

    // This trims the record in memory alone. The saved file keeps both entries and destroying the
    // server doesn't rewrite it, which is why the new instance below loads two. Removing an
    // unknown name does nothing.
    server->removeFileInfo("two.lua");
    server->removeFileInfo("missing.lua");
    ASSERT_EQ(server->getFileInfo().size(), 1u);

    UploadServer::destroyInstance();
    server = UploadServer::getInstance();
    server->loadFileInfo();
    ASSERT_EQ(server->getFileInfo().size(), 2u);
    EXPECT_EQ(server->getFileInfo()[1], std::make_pair(std::string("one.lua"), std::string("11")));

    // A broken file leaves the record empty.
    std::ofstream(json) << "{\"unterminated\":";
    // Loading drops the two entries held so far, even though the file can't be parsed.
    server->loadFileInfo();
    EXPECT_TRUE(server->getFileInfo().empty());
}

// The main thread reads, saves and trims the record and the current file
// while the write thread records (one lock each).
TEST_F(UploadServerTest, RecordAndCurrentFileAreSharedWithTheMainThread)
{
    connect();
    std::string stream;
    for (int i = 0; i < 30; ++i) {
        UploadChunk chunk;
        chunk.fileName = "f" + std::to_string(i) + ".lua";
        chunk.content = std::string(2000, 'x');
        chunk.modifiedTime = static_cast<uint64_t>(i);
        stream += encodeChunk(chunk);
    }
    send(stream);
    for (int i = 0; i < 30; ++i) {
        server->getFileInfo();
        server->saveFileInfo();
        // In the first round f0.lua may not be recorded yet, so the call has to cope with an
        // unknown name; its answer is read at the end of that round.
        server->removeFileInfo("f0.lua");
        server->getCurrentFile();
        expectAnswer("f" + std::to_string(i) + ".lua", 0);
    }
    EXPECT_EQ(server->getCurrentFile(), "f29.lua");
    EXPECT_EQ(server->getFileInfo().back().second, "29");
}

TEST_F(UploadServerTest, ClientLeavingMidChunkEndsItsThreadAndStopEndsTheOthers)
{
    connect();
    UploadChunk chunk;
    chunk.fileName = "cut.lua";
    chunk.content = std::string(100, 'c');
    const std::string bytes = encodeChunk(chunk);
    send(bytes.substr(0, bytes.size() - 50));
    ::close(client);
    client = -1;

    const auto before = std::chrono::steady_clock::now();
    server->stop();
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(2));
    EXPECT_FALSE(exists(root + "cut.lua"));
    server->stop();
}

TEST_F(UploadServerTest, StopEndsAThreadWaitingInAcceptOrRecv)
{
    const auto before = std::chrono::steady_clock::now();
    server->stop();
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(2));

    // Listening again; a client that stays quiet mid-header.
    ASSERT_TRUE(server->listen(port));
    connect();
    // Nine bytes of a twelve-byte tag, so the thread stays in recv waiting for the rest.
    send("RuntimeSe");
    const auto quiet = std::chrono::steady_clock::now();
    server->stop();
    EXPECT_LT(std::chrono::steady_clock::now() - quiet, std::chrono::seconds(2));
    EXPECT_TRUE(closedByServer());
}

TEST(UploadServerListenTest, BindsTheLoopbackUnlessAnAddressIsConfiguredAndRefusesATakenPort)
{
    testsupport::TempDir dir;
    veved2d::FileUtils::getInstance()->setWritablePath(dir.path());
    UploadServer::destroyInstance();
    uint16_t port = 0;
    const int taken = testsupport::listenLoopback(port);
    ASSERT_GE(taken, 0);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(UploadServer::getInstance()->listen(port));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("net_listen:"), std::string::npos);
    ::close(taken);

    // An address that can't be parsed makes listen() fail even though the port is free again.
    SimulatorSettingsReader::getInstance()->setBindAddress("not-an-address");
    EXPECT_FALSE(UploadServer::getInstance()->listen(port));
    SimulatorSettingsReader::getInstance()->setBindAddress("");

    const std::string log = testsupport::logOf([&] { EXPECT_TRUE(UploadServer::getInstance()->listen(port)); });
    EXPECT_EQ(log, "Console: listening on  127.0.0.1 : " + std::to_string(port) + "\n");
    EXPECT_FALSE(UploadServer::getInstance()->listen(port));
    UploadServer::destroyInstance();
}

// A receiver served from the test, with a writer the test runs by hand.
TEST(UploadServerQueueTest, TheReceiverWaitsForTheWriterAndStopEndsTheWait)
{
    testsupport::MainThreadLoop loop;
    testsupport::TempDir dir;
    veved2d::FileUtils* fu = veved2d::FileUtils::getInstance();
    const std::string oldWritable = fu->getWritablePath();
    fu->setWritablePath(dir.path());
    UploadServer::destroyInstance();
    UploadServer* server = UploadServer::getInstance();
    const std::string root = server->getRootDirectory();
    // Each chunk holds 10 bytes, so a single one passes this limit and makes the receiver wait
    // before it queues the next.
    server->setQueueLimit(1);

    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
    // The server doesn't listen in this test, so the connection is served on a thread of the
    // test's own, and files appear once writePending() is called.
    std::thread receiver([&] { server->serveConnection(pair[1]); });
    const auto sendChunks = [&](std::initializer_list<const char*> names) {
        std::string bytes;
        for (const char* name : names) {
            UploadChunk chunk;
            chunk.fileName = name;
            chunk.content = std::string(10, 'x');
            bytes += encodeChunk(chunk);
        }
        return sendAll(pair[0], bytes.data(), bytes.size());
    };
    // Polls every 5 ms for up to 5 seconds. done() is called once more for the result, even after
    // it has succeeded, so it has to bear repeating.
    const auto within = [](const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!done() && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return done();
    };
    // One chunk over the limit is held; the next waits for the writer.
    const auto expectOneHeld = [&] {
        ASSERT_TRUE(within([&] { return server->getQueuedBytes() == 10; }));
        // The pause gives a receiver that fails to wait the time to queue the second chunk; the
        // count would then be 20.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        EXPECT_EQ(server->getQueuedBytes(), 10u);
    };

    ASSERT_TRUE(sendChunks({"a.lua", "b.lua"}));
    expectOneHeld();
    // The first writePending() may find a.lua alone, since b.lua enters the queue after room is
    // made, so the call is repeated until b.lua exists.
    EXPECT_TRUE(within([&] {
        server->writePending();
        return exists(root + "b.lua");
    }));
    EXPECT_EQ(readFile(root + "a.lua"), std::string(10, 'x'));

    ASSERT_TRUE(sendChunks({"c.lua", "d.lua"}));
    expectOneHeld();
    const auto before = std::chrono::steady_clock::now();
    // The receiver is blocked with d.lua still to be queued; stop() has to wake it, or join()
    // would not return.
    server->stop();
    receiver.join();
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(2));
    EXPECT_FALSE(exists(root + "d.lua"));

    ::close(pair[0]);
    UploadServer::destroyInstance();
    fu->setWritablePath(oldWritable);
}

} // namespace
