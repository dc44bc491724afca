/*
 * Drives cc.Downloader from Lua against a loopback HTTP server and checks what scripts see of it.
 * The fixture defines Lua globals: DIR and URL for the arguments, got for what callbacks report. A
 * test creates a downloader in the global d, sets callbacks that append to got, and runs frames
 * until got has the expected length. Refusals are reported inside the create call, so those tests
 * read got without running a frame. The later tests drop or finalize the downloader at awkward
 * moments and check that nothing more is reported.
 */
#include "scripting/lua-bindings/modules/cc/network/DownloaderManual.h"

#include "NetworkBindingsHost.h"
#include "support/HttpTestServer.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>

namespace manualtest {

using testsupport::HttpTestServer;

// Each entry of got is one callback call, its arguments joined by single spaces. An empty field
// therefore shows as a doubled space: an error with empty identifier, URL and path reads "error",
// four spaces, then "-1 0" and the message.
class DownloaderBindings : public NetworkBindingsHost {
protected:
    // The base SetUp comes first because it registers cc.Downloader and defines show, err and
    // count in the same Lua state. table.concat takes strings and numbers only, so a task field of
    // another type raises in the callback instead of being recorded.
    void SetUp() override
    {
        NetworkBindingsHost::SetUp();
        ASSERT_EQ("", testsupport::runLua(L, "DIR = '" + dir.path() + "'\n"
                                             "URL = '" + server.url("/file.bin") + "'\n"
                                             "got = {}\n"
                                             "function note(...) got[#got + 1] = table.concat({...}, ' ') end\n"
                                             "function noteTask(kind) return function(t, ...)\n"
                                             "  note(kind, t.identifier, t.requestURL, t.storagePath, ...)\n"
                                             "end end"));
    }

    // A test has to keep its downloader in the global d, as that is the reference dropped here.
    // The second collection picks up what the finalizers of the first let go. The base goes last
    // because run still needs the Lua state.
    void TearDown() override
    {
        // The downloaders go first: their transfers stop.
        run("d = nil collectgarbage() collectgarbage()");
        server.releaseHeld();
        server.stop();
        NetworkBindingsHost::TearDown();
    }

    // Members are destroyed in reverse order, so the server is gone before the directory is
    // removed.
    testsupport::TempDir dir;
    HttpTestServer server;
};

TEST_F(DownloaderBindings, ConstructionForms)
{
    struct Case {
        const char* code;
        const char* expected;
    };
    // An argument that is no table makes new return no value at all, which count tells apart from
    // a returned nil. An empty table is accepted as hints.
    const Case cases[] = {
        {"tostring(cc.Downloader.new())", "[cc.Downloader]"},
        {"tostring(cc.Downloader:new())", "[cc.Downloader]"},
        {"count(cc.Downloader:new(5))", "0"},
        {"count(cc.Downloader:new({}))", "1"},
        {"package.loaded['cc.Downloader'] == cc.Downloader", "true"},
        {"getmetatable(cc.Downloader.new()) == debug.getregistry()['cc.Downloader']", "true"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, eval(c.code)) << c.code;
}

// The hints show in the temporary file that a held file task opens.
TEST_F(DownloaderBindings, HintsOnlyInTheColonForm)
{
    // The response is held back so that the download can't finish and the temporary file stays
    // under its temporary name.
    HttpTestServer::Route held;
    held.body = "never";
    held.hold = true;
    server.setRoute("/file.bin", held);
    struct Case {
        const char* create;
        const char* suffix;
    };
    // The number 7 is taken as the string "7", while a table is no usable suffix and leaves the
    // default ".tmp". In the dot form the hints table sits in the place where the colon form
    // passes the class, so its suffix has no effect.
    const Case cases[] = {
        {"cc.Downloader:new({timeoutInSeconds = 10})", ".tmp"},
        {"cc.Downloader:new({tempFileNameSuffix = '.part', countOfMaxProcessingTasks = 2})", ".part"},
        {"cc.Downloader:new({tempFileNameSuffix = 7})", "7"},
        {"cc.Downloader:new({tempFileNameSuffix = {}})", ".tmp"},
        {"cc.Downloader.new({tempFileNameSuffix = '.part'})", ".tmp"},
    };
    int n = 0;
    for (const Case& c : cases) {
        // A fresh name for each case: several cases expect ".tmp", and a file left by an earlier
        // one would satisfy the check.
        const std::string path = dir / ("held" + std::to_string(n++));
        ASSERT_EQ("table", eval("(function() d = " + std::string(c.create) + " return type(d:createDownloadFileTask(URL, '"
                                + path + "')) end)()"))
            << c.create;
        // No frame runs between the create call and this check, so the temporary file has to exist
        // once the call has returned.
        EXPECT_TRUE(testsupport::exists(path + c.suffix)) << c.create;
        ASSERT_EQ(0, run("d = nil collectgarbage()"));
    }
}

TEST_F(DownloaderBindings, FileTaskReportsProgressAndSuccess)
{
    // 40000 bytes in chunks of 10000 make four delayed chunks, which spreads the transfer over
    // several frames.
    HttpTestServer::Route route;
    route.body = std::string(40000, 'z');
    route.slowChunk = 10000;
    route.slowDelayMs = 20;
    server.setRoute("/file.bin", route);
    // Every progress call overwrites last, so the checks below see the newest report. An error is
    // noted in got as well, which ends the wait early and shows its text in the comparison instead
    // of a timeout.
    ASSERT_EQ("", testsupport::runLua(L, "d = cc.Downloader:new()\n"
                                         "d:setOnTaskProgress(function(t, now, total, expected)\n"
                                         "  last = {t.identifier, now, total, expected} end)\n"
                                         "d:setOnFileTaskSuccess(noteTask('done'))\n"
                                         "d:setOnTaskError(noteTask('error'))\n"
                                         "task = d:createDownloadFileTask(URL, DIR .. 'out.bin', 'id1')"));
    // The script joins DIR and the file name without a separator, so this also relies on
    // dir.path() ending in one.
    EXPECT_EQ("id1 " + server.url("/file.bin") + " " + dir / "out.bin",
              eval("task.identifier .. ' ' .. task.requestURL .. ' ' .. task.storagePath"));
    ASSERT_TRUE(pumpUntilLua("#got == 1"));
    EXPECT_EQ("done id1 " + server.url("/file.bin") + " " + dir / "out.bin", eval("got[1]"));
    EXPECT_EQ(route.body, testsupport::readAll(dir / "out.bin"));
    EXPECT_EQ("id1 40000 40000", eval("last[1] .. ' ' .. last[3] .. ' ' .. last[4]"));
    // The second value is checked by range because the amount in one report depends on how the
    // data happened to arrive; the totals are exact.
    EXPECT_EQ("true", eval("last[2] > 0 and last[2] <= 40000"));

    // A data task is heard of through progress only; its identifier defaults to "".
    server.setRoute("/data", route);
    ASSERT_EQ("table", eval("type(d:createDownloadDataTask('" + server.url("/data") + "'))"));
    // The file task left 40000 in last[3]; without this reset the wait below would end at once on
    // the old report.
    ASSERT_EQ(0, run("last = nil"));
    ASSERT_TRUE(pumpUntilLua("last ~= nil and last[3] == 40000"));
    EXPECT_EQ("\"\"", eval("show(last[1])"));
    // Still the one entry of the file task: the data task called neither the success nor the error
    // callback.
    EXPECT_EQ("1", eval("#got"));
}

TEST_F(DownloaderBindings, RefusedTasksCallTheErrorCallback)
{
    ASSERT_EQ("", testsupport::runLua(L, "d = cc.Downloader:new()\n"
                                         "d:setOnTaskError(noteTask('error'))"));
    // The note is a std::string because one case contains the server's URL, known only at run
    // time.
    struct Case {
        const char* call;
        const char* result;
        std::string note;
    };
    // An empty URL or path gives nil and one error call that still carries the other fields. A
    // missing argument gives no value and no error call, hence count 0 and an empty note.
    const Case cases[] = {
        {"show(d:createDownloadDataTask(''))", "nil", "error    -1 0 URL or is empty."},
        {"show(d:createDownloadDataTask('', 'ident'))", "nil", "error ident   -1 0 URL or is empty."},
        {"show(d:createDownloadFileTask(URL, ''))", "nil",
         "error  " + server.url("/file.bin") + "  -1 0 URL or storage path is empty."},
        {"show(d:createDownloadFileTask('', 'p', 'i'))", "nil", "error i  p -1 0 URL or storage path is empty."},
        {"count(d:createDownloadFileTask(URL))", "0", ""},
        {"count(d:createDownloadDataTask())", "0", ""},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(0, run("got = {}"));
        EXPECT_EQ(c.result, eval(c.call)) << c.call;
        // The callback has already run when the create call returns, so no frame is needed; a call
        // that never came reads as ''.
        EXPECT_EQ(c.note, eval("got[1] or ''")) << c.call;
    }
    EXPECT_EQ(0u, server.requestCount());
}

TEST_F(DownloaderBindings, CallbackArgumentsAndFailingCallbacks)
{
    struct Case {
        const char* code;
        const char* expected;
    };
    // The function is called through pcall, which gives it no name, hence the '?'. The downloader
    // counts as argument 1, so the callback is number 2. Leaving the callback out or passing extra
    // arguments is accepted.
    const Case cases[] = {
        {"err(d.setOnTaskError, d, 42)", "bad argument #2 to '?' (should be a function)"},
        {"err(d.setOnTaskError, d)", "ok"},
        {"err(d.setOnTaskError, d, print, print)", "ok"},
        {"err(d.createDownloadDataTask, {}, 'x')", "bad argument #1 to '?' (cc.Downloader expected, got table)"},
        {"err(d.setOnTaskProgress)", "bad argument #1 to '?' (cc.Downloader expected, got no value)"},
    };
    ASSERT_EQ(0, run("d = cc.Downloader:new()"));
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, eval(c.code)) << c.code;

    // Set from a coroutine that has ended; each call raises, the next still comes.
    ASSERT_EQ("", testsupport::runLua(L, "calls = 0\n"
                                         "coroutine.wrap(function()\n"
                                         "  d:setOnTaskError(function() calls = calls + 1 error('boom') end)\n"
                                         "end)()\n"
                                         "collectgarbage()\n"
                                         "d:createDownloadDataTask('')\n"
                                         "d:createDownloadDataTask('')"));
    // Both refused tasks reached the callback, so the first error neither unset it nor got out to
    // the script, whose run above returned no error text.
    EXPECT_EQ("2", eval("calls"));
    EXPECT_EQ("0", eval("count(d:setOnTaskError())"));
}

TEST_F(DownloaderBindings, CollectedDownloaderIsInert)
{
    ASSERT_EQ(0, run("d = cc.Downloader:new() d:setOnTaskError(noteTask('error'))"));
    // Called by a script, the collector destroys once; the object then does nothing.
    ASSERT_EQ(0, run("d:__gc() d:__gc()"));
    // On a live downloader an empty URL calls the error callback, so the empty got below shows
    // that the object no longer reacts.
    EXPECT_EQ("0", eval("count(d:createDownloadDataTask(''))"));
    EXPECT_EQ("0", eval("#got"));
}

// A callback that lets the downloader go: its other transfer stops, nothing more is reported.
TEST_F(DownloaderBindings, CollectedFromItsOwnCallback)
{
    HttpTestServer::Route quick;
    quick.body = "quick";
    server.setRoute("/file.bin", quick);
    HttpTestServer::Route held;
    held.body = "held";
    held.hold = true;
    server.setRoute("/held", held);
    // The held transfer is started first, so it is still open when the quick one succeeds and its
    // callback drops d and collects.
    ASSERT_EQ("", testsupport::runLua(L, "d = cc.Downloader:new()\n"
                                         "d:setOnFileTaskSuccess(function(t) note(t.identifier) d = nil collectgarbage() end)\n"
                                         "d:setOnTaskError(noteTask('error'))\n"
                                         "d:createDownloadFileTask('" + server.url("/held") + "', DIR .. 'held', 'h')\n"
                                         "d:createDownloadFileTask(URL, DIR .. 'quick', 'q')"));
    ASSERT_TRUE(pumpUntilLua("#got == 1"));
    EXPECT_EQ("q", eval("got[1]"));
    EXPECT_EQ("true", eval("d == nil"));
    // The held response may now go out. The frames that follow would deliver its success or an
    // error if the transfer had outlived the downloader.
    server.releaseHeld();
    for (int i = 0; i < 100; ++i)
        frame(1.0f / 60);
    EXPECT_EQ("1", eval("#got"));
}

// Callbacks that capture their downloader do not keep it alive.
TEST_F(DownloaderBindings, CallbackCapturingItsDownloaderIsCollected)
{
    // The table has weak values, so watch[1] doesn't keep the downloader alive and turns nil once
    // it is collected. Both callbacks capture own, which would form an unbreakable cycle if they
    // were held by a strong reference outside the downloader.
    ASSERT_EQ(0, run("watch = setmetatable({}, {__mode = 'v'})\n"
                     "do\n"
                     "  local own = cc.Downloader:new()\n"
                     "  own:setOnTaskError(function() return own end)\n"
                     "  own:setOnFileTaskSuccess(function() return own end)\n"
                     "  watch[1] = own\n"
                     "end\n"
                     "collectgarbage() collectgarbage()"));
    EXPECT_EQ("true", eval("watch[1] == nil"));
}

} // namespace manualtest
