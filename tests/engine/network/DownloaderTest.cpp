/*
 * Runs the downloader against a local HTTP test server and checks what its callbacks report, which
 * requests reach the server and which files end up on disk. Callbacks are turned into Event
 * records, stamped with frame and thread, and appended to one list that the tests search by task
 * identifier. Apart from refusals made inside a create call, results arrive while the main loop is
 * stepped, so a test creates its tasks, runs frames until enough of them have finished and then
 * examines the list. Held routes freeze a transfer on the server until the test releases it.
 */
#include "engine/network/Downloader.h"
#include "engine/network/DownloaderCURL.h"

#include "support/HttpTestServer.h"
#include "support/MainThreadLoop.h"
#include "support/TempDir.h"
#include "support/TlsFrontEnd.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using veved2d::network::DownloadTask;
using veved2d::network::Downloader;
using veved2d::network::DownloaderHints;
using testsupport::HttpTestServer;

namespace downloadertest {

// One flat record for all four callbacks. A field that a callback does not supply keeps its
// default, so a success has code 0 and an error has empty data.
struct Event {
    std::string kind; // "data", "file", "progress", "error"
    std::string identifier;
    // In the cases tested, -1 stands for bad arguments, -2 for trouble with the file or folder and
    // -3 for a failed transfer. Only with -3 does internal hold a curl result; otherwise it is 0.
    int code = 0;
    int internal = 0;
    std::string text;
    std::string data;
    // Filled for progress only: received is what came since the previous report, totalReceived the
    // running sum and expected the full size.
    int64_t received = 0, totalReceived = 0, expected = 0;
    // The fixture's counter at the time of the callback, so the difference between two events
    // tells how many frames lie between them.
    int frame = 0;
    bool onMainThread = false;
};

// A file that cannot be opened reads as an empty string, so a match with non-empty content also
// proves that the file exists.
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool fileExists(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return in.good();
}

// The letters run a, h, o, v, c and so on, and repeat only after 26 bytes because 7 and 26 share
// no factor. A body joined at a wrong offset therefore differs from the expected one unless the
// shift is a multiple of 26.
std::string content(size_t size)
{
    std::string text(size, '\0');
    for (size_t i = 0; i < size; ++i)
        text[i] = static_cast<char>('a' + (i * 7) % 26);
    return text;
}

class DownloaderTest : public ::testing::Test {
protected:
    // The recorder is attached before any task exists, so that a refusal made inside a create call
    // is recorded as well.
    std::unique_ptr<Downloader> make(const DownloaderHints& hints = DownloaderHints())
    {
        auto downloader = std::make_unique<Downloader>(hints);
        listen(*downloader);
        return downloader;
    }

    // The callbacks keep a pointer to the fixture, which therefore has to outlive the downloader.
    // Tests keep the downloader in a local variable, which is destroyed before the fixture.
    void listen(Downloader& downloader)
    {
        // Stamps events in one place. The callbacks below each hold their own copy of this lambda,
        // so nothing in them refers to locals of this function.
        auto record = [this](Event e) {
            e.frame = frame;
            e.onMainThread = loop.onMainThread();
            events.push_back(e);
        };
        downloader.onDataTaskSuccess = [record](const DownloadTask& task, std::vector<unsigned char>& data) {
            Event e;
            e.kind = "data";
            e.identifier = task.identifier;
            e.data.assign(data.begin(), data.end());
            record(e);
        };
        downloader.onFileTaskSuccess = [record](const DownloadTask& task) {
            Event e;
            e.kind = "file";
            e.identifier = task.identifier;
            record(e);
        };
        downloader.onTaskProgress = [record](const DownloadTask& task, int64_t received, int64_t total,
                                             int64_t expected) {
            Event e;
            e.kind = "progress";
            e.identifier = task.identifier;
            e.received = received;
            e.totalReceived = total;
            e.expected = expected;
            record(e);
        };
        downloader.onTaskError = [record](const DownloadTask& task, int code, int internal, const std::string& text) {
            Event e;
            e.kind = "error";
            e.identifier = task.identifier;
            e.code = code;
            e.internal = internal;
            e.text = text;
            record(e);
        };
    }

    // A file task on "/h", whose answer waits until the server lets it go.
    std::shared_ptr<const DownloadTask> startHeld(Downloader& downloader, const std::string& storage,
                                                  const std::string& id)
    {
        HttpTestServer::Route held;
        held.body = content(2000);
        held.hold = true;
        server.setRoute("/h", held);
        return downloader.createDownloadFileTask(server.url("/h"), storage, id);
    }

    // Anything but progress ends a task, so errors count just as successes do, and so do refusals
    // reported from inside a create call.
    size_t finishedCount() const
    {
        size_t n = 0;
        for (const auto& e : events)
            n += e.kind != "progress";
        return n;
    }

    // The number is a total over the whole event list, not a count of new results, so a test that
    // has already seen two endings waits for 3 to get one more. Tests that loop over cases clear
    // the list first. The result is false when the frames run out.
    bool runUntilFinished(size_t n, int maxFrames = 10000)
    {
        return loop.runUntil(
            [&] {
                // The condition doubles as the clock: each check advances the counter that the
                // recorder copies into events.
                ++frame;
                return finishedCount() >= n;
            },
            maxFrames);
    }

    // Finds the first final event of a task. The pointer leads into the events vector and is valid
    // only until another event is appended or the list is cleared, so use it before running more
    // frames.
    const Event* finished(const std::string& identifier) const
    {
        for (const auto& e : events)
            if (e.identifier == identifier && e.kind != "progress")
                return &e;
        return nullptr;
    }

    // Methods in the order in which the server lists its requests. With parallel tasks that order
    // can vary, so sort before comparing.
    std::vector<std::string> methods() const
    {
        std::vector<std::string> out;
        for (const auto& r : server.requests())
            out.push_back(r.method);
        return out;
    }

    // Declared first and hence destroyed last, after the server, the folder and the events.
    testsupport::MainThreadLoop loop;
    HttpTestServer server;
    testsupport::TempDir dir;
    std::vector<Event> events;
    // Not reset within a test, so only differences between values carry meaning.
    int frame = 0;
};

TEST_F(DownloaderTest, DataAndFileTasksDeliverTheContent)
{
    HttpTestServer::Route route;
    route.body = content(50000);
    server.setRoute("/f", route);
    // Uses the default constructor, whereas make passes a DownloaderHints object.
    auto downloader = std::make_unique<Downloader>();
    listen(*downloader);
    auto data = downloader->createDownloadDataTask(server.url("/f"), "data");
    // A default downloader names the temporary file with ".tmp".
    auto file = downloader->createDownloadFileTask(server.url("/f"), dir / "sub/dir/out.bin", "file");
    ASSERT_TRUE(data && file);
    // No frame has run yet: the missing folders and the temporary file are made before the create
    // call returns.
    EXPECT_TRUE(fileExists(dir / "sub/dir/out.bin.tmp"));
    ASSERT_TRUE(runUntilFinished(2));

    const Event* d = finished("data");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->kind, "data");
    EXPECT_EQ(d->data, route.body);
    EXPECT_TRUE(d->onMainThread);
    const Event* f = finished("file");
    ASSERT_TRUE(f);
    EXPECT_EQ(f->kind, "file");
    EXPECT_TRUE(f->data.empty());
    EXPECT_EQ(readFile(dir / "sub/dir/out.bin"), route.body);
    EXPECT_FALSE(fileExists(dir / "sub/dir/out.bin.tmp"));
    // A header pass, then the content, for each.
    auto seen = methods();
    // The two tasks run side by side and their requests may interleave, so only the kinds and
    // their number are compared.
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (std::vector<std::string>{"GET", "GET", "HEAD", "HEAD"}));
    // Only the test's pointer is left, which shows that the downloader lets go of a finished task.
    EXPECT_EQ(data.use_count(), 1);
}

// Goes from arguments refused inside the create call, through failures that need frames to arrive,
// to the same two kinds with no error callback set.
TEST_F(DownloaderTest, RefusedTasks)
{
    auto downloader = make();
    // Refused before the create returns.
    EXPECT_FALSE(downloader->createDownloadDataTask("", "a"));
    // No frame has run, so the event must have come from within the create call.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].code, -1);
    EXPECT_EQ(events[0].internal, 0);
    EXPECT_EQ(events[0].text, "URL or is empty.");
    EXPECT_FALSE(downloader->createDownloadFileTask(server.url("/x"), "", "b"));
    EXPECT_FALSE(downloader->createDownloadFileTask("", dir / "x", "c"));
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[1].text, "URL or storage path is empty.");
    EXPECT_EQ(events[2].text, "URL or storage path is empty.");

    HttpTestServer::Route missing;
    missing.status = 404;
    server.setRoute("/missing", missing);
    // An ordinary file used as a folder in a path, so that creating a folder below it has to fail.
    std::string blocker = dir.write("blocker", "a file, not a folder");
    // Its certificate is unknown to the system store.
    testsupport::TlsFrontEnd tls(static_cast<uint16_t>(server.port()));
    ASSERT_TRUE(tls.ok());
    struct Case {
        // An empty path selects a data task, any other a file task.
        std::string url, path, identifier;
        int code, internal;
        std::string text;
    };
    // Identifiers must differ, because results are looked up by them. The path "nodirname" has no
    // slash and thus no folder part; the message for the blocked folder names everything up to the
    // last slash, so blocker/sub/out gives blocker/sub/.
    const std::vector<Case> cases = {
        {server.url("/x"), "nodirname", "nodir", -1, 0, "Can't find dirname in storagePath."},
        {server.url("/x"), blocker + "/sub/out", "mkdir", -2, 0, "Can't create dir:" + blocker + "/sub/"},
        {server.url("/missing"), "", "404", -3, CURLE_HTTP_RETURNED_ERROR,
         curl_easy_strerror(CURLE_HTTP_RETURNED_ERROR)},
        {"file:///etc/hostname", "", "file-scheme", -3, CURLE_UNSUPPORTED_PROTOCOL,
         curl_easy_strerror(CURLE_UNSUPPORTED_PROTOCOL)},
        {"https://localhost:" + std::to_string(tls.port()) + "/missing", "", "tls", -3,
         CURLE_PEER_FAILED_VERIFICATION, curl_easy_strerror(CURLE_PEER_FAILED_VERIFICATION)},
    };
    std::vector<std::shared_ptr<const DownloadTask>> tasks;
    for (const auto& c : cases)
        tasks.push_back(c.path.empty() ? downloader->createDownloadDataTask(c.url, c.identifier)
                                       : downloader->createDownloadFileTask(c.url, c.path, c.identifier));
    // The three refusals above are still in the list, so with five cases the total to wait for is
    // 8.
    ASSERT_TRUE(runUntilFinished(3 + cases.size()));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.identifier);
        const Event* e = finished(c.identifier);
        ASSERT_TRUE(e);
        EXPECT_EQ(e->kind, "error");
        EXPECT_EQ(e->code, c.code);
        EXPECT_EQ(e->internal, c.internal);
        EXPECT_EQ(e->text, c.text);
    }
    // The 404 ends with its header pass.
    EXPECT_EQ(methods(), std::vector<std::string>{"HEAD"});

    // Without an error callback nobody hears of a failure.
    downloader->onTaskError = nullptr;
    EXPECT_FALSE(downloader->createDownloadDataTask("", "silent"));
    auto silent = downloader->createDownloadDataTask(server.url("/missing"), "silent");
    // The first request was the HEAD of the 404 case, the second is this task's own. Waiting for
    // it makes sure that the transfer has really been tried.
    ASSERT_TRUE(server.waitForRequests(2));
    // At 1/60 s a frame this is 5 s of loop time, about fifty polls, in which a result would have
    // been delivered.
    for (int i = 0; i < 300; ++i)
        loop.frame();
    EXPECT_EQ(finished("silent"), nullptr);
}

// With a limit of 6 exactly six of the ten tasks may run at once; 0 means no limit, so all ten do.
TEST_F(DownloaderTest, ConcurrencyLimitCountedByTheServer)
{
    for (uint32_t limit : {6u, 0u}) {
        SCOPED_TRACE(limit);
        // Each round gets its own server, because the peak of its connections would otherwise
        // carry over. It is declared before the downloader and so outlives it.
        HttpTestServer counted;
        HttpTestServer::Route held;
        held.body = content(1000);
        held.hold = true;
        counted.setRoute("/h", held);
        // Results left from the first round would satisfy the wait for ten at once.
        events.clear();
        DownloaderHints hints;
        hints.countOfMaxProcessingTasks = limit;
        auto downloader = make(hints);
        std::vector<std::shared_ptr<const DownloadTask>> tasks;
        for (int i = 0; i < 10; ++i)
            tasks.push_back(downloader->createDownloadDataTask(counted.url("/h"), std::to_string(i)));
        const int running = limit ? static_cast<int>(limit) : 10;
        // Reaching the count proves that the limit is used in full. The pause after it gives a
        // surplus transfer time to show up, which a check made at once could miss.
        ASSERT_TRUE(counted.waitForHeld(running));
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        EXPECT_EQ(counted.heldCount(), running);
        counted.releaseHeld();
        ASSERT_TRUE(runUntilFinished(10));
        for (const auto& e : events) {
            if (e.kind != "progress") {
                EXPECT_EQ(e.kind, "data");
            }
        }
        // This is the peak over the whole round, so it also covers the tasks that started after
        // the release.
        EXPECT_EQ(counted.maxConnections(), running);
    }
}

// A temporary file written beforehand stands for an interrupted download. The header pass finds
// out that ranges are accepted, and the content pass asks only for the rest.
TEST_F(DownloaderTest, ResumesFromAPartialTemporaryFile)
{
    HttpTestServer::Route ranged;
    ranged.body = content(30000);
    // The first setting is what the server announces, the second whether it acts on a Range
    // header; a resume needs both.
    ranged.acceptRanges = "bytes";
    ranged.honourRange = true;
    server.setRoute("/r", ranged);
    dir.write("out.tmp", ranged.body.substr(0, 12345));
    auto downloader = make();
    auto task = downloader->createDownloadFileTask(server.url("/r"), dir / "out", "resume");
    ASSERT_TRUE(runUntilFinished(1));
    ASSERT_EQ(finished("resume")->kind, "file");
    EXPECT_EQ(readFile(dir / "out"), ranged.body);
    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    // The 12345 bytes on disk cover offsets 0 to 12344, so the request starts at 12345 and runs to
    // the end.
    EXPECT_EQ(requests[1].header("range"), "bytes=12345-");
    // Totals count the part that was already there.
    int64_t sum = 0;
    for (const auto& e : events) {
        if (e.kind != "progress")
            continue;
        sum += e.received;
        EXPECT_EQ(e.expected, 30000);
    }
    // Only bytes fetched in this run count as received: 17655 of the 30000.
    EXPECT_EQ(sum, 30000 - 12345);
    // The last event is the file success, so the one before it is the final progress report.
    EXPECT_EQ(events[events.size() - 2].totalReceived, 30000);
}

// Signed GET links and servers that serve GET only may refuse HEAD: 400,
// 403, 405 or 501 there runs the content pass from byte 0 (a partial
// temporary file is not resumed); 403 to GET fails, 404 to HEAD too.
TEST_F(DownloaderTest, AHeadRefusedWith403Or405StillGetsTheContent)
{
    // Each entry gives the status for HEAD, the status for GET and whether the task succeeds. In
    // the last one GET would answer 200, but a 404 to HEAD already ends the task.
    const struct {
        int head;
        int get;
        bool succeeds;
    } cases[] = {{405, 200, true},  {403, 200, true},  {400, 200, true},
                 {501, 200, true},  {403, 403, false}, {404, 200, false}};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.head) + " to HEAD, " + std::to_string(c.get) + " to GET");
        const std::string name = "f" + std::to_string(n++);
        HttpTestServer::Route route;
        route.body = content(5000);
        route.status = c.get;
        route.headStatus = c.head;
        route.acceptRanges = "bytes";
        route.honourRange = true;
        server.setRoute("/" + name, route);
        // The server would honour a range here, so a resume after the refused HEAD would show as a
        // Range header or as stale bytes in the result.
        dir.write(name + ".tmp", "stale partial");
        events.clear();
        auto downloader = make();
        // The returned pointer is dropped at once: a task runs to its end without the caller
        // holding it.
        downloader->createDownloadFileTask(server.url("/" + name), dir / name, name);
        ASSERT_TRUE(runUntilFinished(1));
        EXPECT_EQ(finished(name)->kind, c.succeeds ? "file" : "error");
        if (c.succeeds) {
            EXPECT_EQ(readFile(dir / name), route.body);
            EXPECT_FALSE(server.requests().back().hasHeader("range"));
        }
    }
}

// The temporary file already has all 4000 bytes the header pass reports, so nothing is left to
// fetch. HEAD stays the only request, and the rename replaces the older file of the final name.
TEST_F(DownloaderTest, CompleteTemporaryFileIsRenamedAfterTheHeaderPass)
{
    HttpTestServer::Route ranged;
    ranged.body = content(4000);
    ranged.acceptRanges = "bytes";
    server.setRoute("/c", ranged);
    dir.write("done.tmp", ranged.body);
    dir.write("done", "an older file");
    auto downloader = make();
    auto task = downloader->createDownloadFileTask(server.url("/c"), dir / "done", "complete");
    ASSERT_TRUE(runUntilFinished(1));
    EXPECT_EQ(finished("complete")->kind, "file");
    EXPECT_EQ(methods(), std::vector<std::string>{"HEAD"});
    EXPECT_EQ(readFile(dir / "done"), ranged.body);
    EXPECT_FALSE(fileExists(dir / "done.tmp"));
}

// Whether a task resumes hangs on a header actually named Accept-Ranges. The same words inside
// another header's value do not count, while the case of the name does not matter.
TEST_F(DownloaderTest, ResumeNeedsAcceptRangesWithBytes)
{
    struct Case {
        const char* name;
        // The last two cases leave this empty and write their own line through headers instead.
        std::string acceptRanges;
        std::vector<std::pair<std::string, std::string>> headers;
        bool resumes;
    };
    const Case cases[] = {
        {"absent", "", {}, false},
        {"none", "none", {}, false},
        {"only in a value", "", {{"X-Note", "Accept-Ranges: bytes"}}, false},
        {"lower-case name", "", {{"accept-ranges", "bytes"}}, true},
    };
    const std::string body = content(9000);
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HttpTestServer::Route route;
        route.body = body;
        route.acceptRanges = c.acceptRanges;
        route.headers = c.headers;
        route.honourRange = true;
        const std::string path = "/n" + std::to_string(n);
        server.setRoute(path, route);
        // The counter advances here, which is why the temporary file below uses n - 1: the first
        // round has n0 and n0.tmp.
        const std::string storage = dir / ("n" + std::to_string(n++));
        // A resume needs a true prefix of the body. In the other cases the bytes are wrong on
        // purpose, so keeping them would spoil the final file.
        const std::string part = c.resumes ? body.substr(0, 1000) : std::string("stale bytes");
        dir.write("n" + std::to_string(n - 1) + ".tmp", part);
        events.clear();
        auto downloader = make();
        auto task = downloader->createDownloadFileTask(server.url(path), storage, c.name);
        ASSERT_TRUE(runUntilFinished(1));
        EXPECT_EQ(finished(c.name)->kind, "file");
        EXPECT_EQ(readFile(storage), body);
        EXPECT_EQ(server.requests().back().hasHeader("range"), c.resumes);
    }
}

// While the first task is held on the server, two rivals for its file are refused one after the
// other; once it has finished, a fourth may use the name.
TEST_F(DownloaderTest, SecondTaskOnTheSameFileIsRefused)
{
    const std::string storage = dir / "same";
    auto downloader = make();
    auto first = startHeld(*downloader, storage, "first");
    ASSERT_TRUE(server.waitForHeld(1));
    const std::string refusal = "More than one download file task write to same file:" + storage + ".tmp";
    {
        // The block destroys the refused task before the third is created, so its end would show
        // if it gave away a name it never held.
        auto second = downloader->createDownloadFileTask(server.url("/h"), storage, "second");
        ASSERT_TRUE(runUntilFinished(1));
    }
    // The second task is gone; the first one's name stays taken.
    auto third = downloader->createDownloadFileTask(server.url("/h"), storage, "third");
    ASSERT_TRUE(runUntilFinished(2));
    for (const char* id : {"second", "third"}) {
        const Event* e = finished(id);
        ASSERT_TRUE(e);
        EXPECT_EQ(e->code, -2);
        EXPECT_EQ(e->internal, 0);
        EXPECT_EQ(e->text, refusal);
    }
    // Later requests on this route pass without being held too, which the fourth task relies on.
    server.releaseHeld();
    ASSERT_TRUE(runUntilFinished(3));
    EXPECT_EQ(finished("first")->kind, "file");
    // Renamed: the name is free again.
    auto fourth = downloader->createDownloadFileTask(server.url("/h"), storage, "fourth");
    ASSERT_TRUE(runUntilFinished(4));
    EXPECT_EQ(finished("fourth")->kind, "file");
}

// A live task holds its final name too: "x.tmp" while "x" downloads (and
// "x" while "x.tmp" does) is refused.
TEST_F(DownloaderTest, ATaskWhoseNameAnotherTaskHoldsIsRefused)
{
    // The task for x writes x.tmp first, while one for x.tmp would write x.tmp.tmp. Their
    // temporary names differ; the clash is between one task's temporary name and the other's final
    // name.
    const std::string x = dir / "x";
    auto downloader = make();
    auto first = startHeld(*downloader, x, "x");
    ASSERT_TRUE(server.waitForHeld(1));
    auto second = downloader->createDownloadFileTask(server.url("/h"), x + ".tmp", "x.tmp");
    ASSERT_TRUE(runUntilFinished(1));
    const Event* refused = finished("x.tmp");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->code, -2);
    // The message names the contested file, here the second task's final path, without a further
    // ".tmp".
    EXPECT_EQ(refused->text, "More than one download file task write to same file:" + x + ".tmp");
    server.releaseHeld();
    ASSERT_TRUE(runUntilFinished(2));
    EXPECT_EQ(finished("x")->kind, "file");
    EXPECT_EQ(readFile(x), content(2000));
}

// Twenty chunks of 2000 bytes, 15 ms apart, stretch each body over roughly 0.3 s, so that it spans
// several polls.
TEST_F(DownloaderTest, ProgressAtMostOncePerPoll)
{
    HttpTestServer::Route slow;
    slow.body = content(40000);
    slow.slowChunk = 2000;
    slow.slowDelayMs = 15;
    server.setRoute("/s", slow);
    auto downloader = make();
    auto a = downloader->createDownloadDataTask(server.url("/s"), "a");
    auto b = downloader->createDownloadDataTask(server.url("/s"), "b");
    ASSERT_TRUE(runUntilFinished(2));
    for (const char* id : {"a", "b"}) {
        SCOPED_TRACE(id);
        // Frames in which progress was reported. The interval of 0.1 s is six frames; the check
        // below accepts five, which leaves a margin of one.
        std::vector<int> frames;
        int64_t sum = 0;
        int64_t lastTotal = 0;
        // Positions in the event list, not frames: the last progress and the success may share a
        // frame, and the list still shows which came first.
        size_t lastProgress = 0, finishedAt = 0;
        for (size_t i = 0; i < events.size(); ++i) {
            const Event& e = events[i];
            if (e.identifier != id)
                continue;
            if (e.kind == "progress") {
                frames.push_back(e.frame);
                sum += e.received;
                EXPECT_GT(e.received, 0);
                // Each total continues from the previous one, so no bytes are left out or counted
                // twice.
                EXPECT_EQ(e.totalReceived, lastTotal + e.received);
                lastTotal = e.totalReceived;
                lastProgress = i;
            } else {
                finishedAt = i;
            }
        }
        EXPECT_EQ(sum, 40000);
        EXPECT_GT(frames.size(), 2u);
        EXPECT_LT(lastProgress, finishedAt);
        // The poll runs every 0.1 s of 1/60 s frames.
        for (size_t i = 1; i < frames.size(); ++i)
            EXPECT_GE(frames[i] - frames[i - 1], 5) << i;
    }
}

// One peer closes the connection after 500 of 20000 bytes, the other goes silent after 500 and
// keeps it open; each must end in its own curl error.
TEST_F(DownloaderTest, BadPeersEndInErrors)
{
    HttpTestServer::Route cut;
    cut.body = content(20000);
    cut.closeAfter = 500;
    server.setRoute("/cut", cut);
    HttpTestServer::Route stalled;
    stalled.body = content(20000);
    stalled.stallAfter = 500;
    server.setRoute("/stall", stalled);
    auto downloader = make();
    auto a = downloader->createDownloadFileTask(server.url("/cut"), dir / "cut", "cut");
    auto b = downloader->createDownloadDataTask(server.url("/stall"), "stall");
    // The stall ends after 10 s below 1 byte per second.
    ASSERT_TRUE(runUntilFinished(2, 30000));
    const Event* c = finished("cut");
    EXPECT_EQ(c->code, -3);
    EXPECT_EQ(c->internal, CURLE_PARTIAL_FILE);
    // The final name appears only once the content is complete.
    EXPECT_FALSE(fileExists(dir / "cut"));
    // The partial temporary file stays for a later resume.
    EXPECT_TRUE(fileExists(dir / "cut.tmp"));
    const Event* s = finished("stall");
    EXPECT_EQ(s->code, -3);
    EXPECT_EQ(s->internal, CURLE_OPERATION_TIMEDOUT);
    EXPECT_EQ(s->text, curl_easy_strerror(CURLE_OPERATION_TIMEDOUT));
}

TEST_F(DownloaderTest, DestroyedDownloaderReportsNothingAndLetsGo)
{
    HttpTestServer::Route held;
    held.body = content(1000);
    held.hold = true;
    server.setRoute("/h", held);
    auto downloader = make();
    auto task = downloader->createDownloadFileTask(server.url("/h"), dir / "gone", "gone");
    ASSERT_TRUE(server.waitForHeld(1));
    // The transfer is still waiting on the server at this moment, so its answer comes when there
    // is no downloader left to report to.
    downloader.reset();
    server.releaseHeld();
    // The worker drops its hold on the task.
    EXPECT_TRUE(testsupport::MainThreadLoop::waitFor([&] { return task.use_count() == 1; }, 5000));
    for (int i = 0; i < 100; ++i)
        loop.frame();
    // Not even an error is reported for the task that was cut off.
    EXPECT_TRUE(events.empty());
    // After the wait above this is the last reference, so the reset destroys the task.
    task.reset();

    // The temporary name went with the task.
    auto again = make();
    auto next = again->createDownloadFileTask(server.url("/h"), dir / "gone", "again");
    ASSERT_TRUE(runUntilFinished(1));
    EXPECT_EQ(finished("again")->kind, "file");
}

// The first success destroys the downloader in the middle of a delivery while another finished
// task is waiting. That one has to be dropped, hence exactly one success.
TEST_F(DownloaderTest, CallbackMayDestroyTheDownloader)
{
    HttpTestServer::Route held;
    held.body = content(100);
    held.hold = true;
    server.setRoute("/h", held);
    auto downloader = make();
    int successes = 0;
    // Replaces the recorder installed by make, so successes are counted here and not in events.
    downloader->onDataTaskSuccess = [&](const DownloadTask&, std::vector<unsigned char>&) {
        ++successes;
        downloader.reset();
    };
    auto a = downloader->createDownloadDataTask(server.url("/h"), "a");
    auto b = downloader->createDownloadDataTask(server.url("/h"), "b");
    ASSERT_TRUE(server.waitForHeld(2));
    server.releaseHeld();
    // Both finish before the next poll.
    ASSERT_TRUE(testsupport::MainThreadLoop::waitFor([&] { return a.use_count() == 2 && b.use_count() == 2; }));
    // No frame has run since the release, so both results are waiting for the same poll.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // One second of loop time, about ten polls, in which a second delivery would show.
    for (int i = 0; i < 60; ++i)
        loop.frame();
    EXPECT_EQ(successes, 1);
    EXPECT_FALSE(downloader);
}

// Feeds raw header blocks straight to the parser, without a transfer.
TEST(DownloaderHeaderTest, AcceptRangesLines)
{
    using veved2d::network::headerAcceptsByteRanges;
    struct Case {
        const char* header;
        bool accepts;
    };
    // Upper case and a space before the colon are accepted. A longer name that merely ends in
    // Accept-Ranges, the words in another header's value, a line with no colon and an empty block
    // are not.
    const Case cases[] = {
        {"HTTP/1.1 200 OK\r\nAccept-Ranges: bytes\r\n\r\n", true},
        {"HTTP/1.1 200 OK\r\nACCEPT-RANGES :bytes\r\n", true},
        {"HTTP/1.1 200 OK\r\nAccept-Ranges: none\r\n", false},
        {"HTTP/1.1 200 OK\r\nX-Accept-Ranges: bytes\r\n", false},
        {"HTTP/1.1 200 OK\r\nX: Accept-Ranges: bytes\r\n", false},
        {"HTTP/1.1 200 OK\r\nAccept-Ranges\r\n", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(headerAcceptsByteRanges(c.header), c.accepts) << c.header;
}

} // namespace downloadertest
