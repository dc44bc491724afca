/*
 * Runs HTTPRequest against a local server and checks what goes over the wire, what the response
 * accessors return and which reports reach the delegate. The transfer happens on a worker, and its
 * outcome arrives while the test runs frames, so a test starts a request and turns the loop until
 * the end. Requests are reference counted: the test holds the count from new, start adds one that
 * is dropped at the end, and the test releases its own last. All requests of a test share one
 * recording delegate, which must be cleared before waiting for a second report.
 */
#include "app/simulator/HTTPRequest.h"

#include "support/HttpTestServer.h"
#include "support/LogCapture.h"
#include "support/LoopbackSockets.h"
#include "support/MainThreadLoop.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

using veved2d::extra::HTTPRequest;
using veved2d::extra::HTTPRequestDelegate;

namespace {

// Counts reports instead of setting flags, so a second report for the same request shows up.
struct RecordingDelegate : HTTPRequestDelegate {
    void requestFinished(HTTPRequest* request) override
    {
        ++finished;
        // Read inside the callback, which checks that the response is already available when the
        // report comes.
        body = request->getResponseString();
    }
    void requestFailed(HTTPRequest*) override { ++failed; }
    int finished = 0;
    int failed = 0;
    std::string body;
};

class SimulatorHTTPRequestTest : public ::testing::Test {
protected:
    // A request the test owns (count 1 before start).
    HTTPRequest* make(const std::string& url, int method = veved2d::extra::kHTTPRequestMethodGET)
    {
        auto* request = new HTTPRequest();
        // The request gets the address of the fixture's delegate, so it must have finished or been
        // cancelled before the fixture ends.
        EXPECT_TRUE(request->initWithDelegate(&delegate, url.c_str(), method));
        return request;
    }
    // Runs frames until the report came and start's reference was dropped.
    void runToEnd(HTTPRequest* request)
    {
        // The report is awaited before the count because it comes first. The extra frames at the
        // end give a wrongly repeated report time to arrive before the test compares its counters.
        ASSERT_TRUE(loop.runUntil([&] { return delegate.finished + delegate.failed > 0; }));
        ASSERT_TRUE(loop.runUntil([&] { return request->getReferenceCount() == 1; }));
        for (int i = 0; i < 5; ++i)
            loop.frame();
    }

    // Members are destroyed in reverse order, so the loop outlasts the server and the delegate.
    testsupport::MainThreadLoop loop;
    testsupport::HttpTestServer server;
    RecordingDelegate delegate;
};

TEST_F(SimulatorHTTPRequestTest, GetReportsOnceAndIsReleasedAfterItsReport)
{
    testsupport::HttpTestServer::Route route;
    route.body = "hello";
    route.headers = {{"X-Answer", "42"}};
    server.setRoute("/hello", route);
    HTTPRequest* request = make(server.url("/hello"));

    ASSERT_TRUE(request->start());
    // One count is the test's and one is start's, which keeps the object alive during the
    // transfer.
    EXPECT_EQ(request->getReferenceCount(), 2u);
    runToEnd(request);

    EXPECT_EQ(delegate.finished, 1);
    EXPECT_EQ(delegate.failed, 0);
    EXPECT_EQ(delegate.body, "hello");
    EXPECT_EQ(request->getState(), veved2d::extra::kHTTPRequestStateCompleted);
    EXPECT_EQ(request->getResponseStatusCode(), 200);
    EXPECT_EQ(request->getErrorCode(), 0);
    EXPECT_EQ(request->getErrorMessage(), "");
    EXPECT_NE(request->getResponseHeadersString().find("X-Answer: 42\r\n"), std::string::npos);
    // The status line is kept as the first header entry, ahead of the real headers.
    EXPECT_EQ(request->getResponseHeaders().front().rfind("HTTP/1.1 200", 0), 0u);
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].header("user-agent"), "libcurl");
    request->release();
}

TEST_F(SimulatorHTTPRequestTest, PostValuesAreSentInKeyOrderEscapedWithATrailingAmpersand)
{
    server.setRoute("/post", {});
    HTTPRequest* request = make(server.url("/post"), veved2d::extra::kHTTPRequestMethodPOST);
    request->addPOSTValue("b", "2");
    request->addPOSTValue("a", "1 x");
    request->addPOSTValue("c", "old");
    request->addPOSTValue("c", nullptr);  // replaces, as an empty value
    ASSERT_TRUE(request->start());
    runToEnd(request);

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    // Added as b, a, c and sent as a, b, c. The space in "1 x" becomes %20 rather than a plus
    // sign, and the null given for the second c replaces "old" and leaves "c=".
    EXPECT_EQ(requests[0].body, "a=1%20x&b=2&c=&");
    request->release();
}

TEST_F(SimulatorHTTPRequestTest, FormPartsHeadersAndCookiesTravelBothWays)
{
    testsupport::TempDir dir;
    const std::string path = dir.write("notes.txt", "file body");
    testsupport::HttpTestServer::Route route;
    route.headers = {{"Set-Cookie", "sid=42; Path=/"}};
    server.setRoute("/form", route);
    HTTPRequest* request = make(server.url("/form"), veved2d::extra::kHTTPRequestMethodPOST);
    request->addFormContents("field", "value one");
    request->addFormFile("upload", path.c_str(), "text/plain");
    request->addRequestHeader("X-Tool: simulator");
    request->setCookieString("theme=dark");
    ASSERT_TRUE(request->start());
    runToEnd(request);

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    const auto& sent = requests[0];
    // The boundary differs from request to request, so the comparison stops before its value.
    EXPECT_EQ(sent.header("content-type").rfind("multipart/form-data; boundary=", 0), 0u);
    EXPECT_NE(sent.body.find("name=\"field\"\r\n\r\nvalue one\r\n"), std::string::npos);
    // The file name sent is the last path component alone, without the temporary directory. The
    // blank line is what separates a part's headers from its content.
    EXPECT_NE(sent.body.find("name=\"upload\"; filename=\"notes.txt\"\r\nContent-Type: text/plain\r\n\r\nfile body"),
              std::string::npos);
    EXPECT_EQ(sent.header("x-tool"), "simulator");
    // The server's sid cookie arrives with the response, so the request carries just the one set
    // by hand.
    EXPECT_EQ(sent.header("cookie"), "theme=dark");

    const std::string cookies = request->getCookieString();
    // Cookies are returned in the tab-separated Netscape layout, where name and value are the last
    // two fields of a line.
    EXPECT_NE(cookies.find("\tsid\t42\n"), std::string::npos) << cookies;
    EXPECT_EQ(cookies.back(), '\n');
    request->release();
}

TEST_F(SimulatorHTTPRequestTest, LargeAndEmptyBodiesComeBackWhole)
{
    testsupport::HttpTestServer::Route large;
    // libcurl hands over at most 16384 bytes per write callback by default, so 100000 bytes need
    // at least seven calls and test the appending. The 26-letter cycle does not divide 16384, so a
    // block lost or repeated shifts the text after it.
    for (int i = 0; i < 100000; ++i)
        large.body += static_cast<char>('a' + i % 26);
    server.setRoute("/large", large);
    server.setRoute("/empty", {});

    HTTPRequest* request = make(server.url("/large"));
    ASSERT_TRUE(request->start());
    runToEnd(request);
    EXPECT_EQ(request->getResponseString(), large.body);
    // Must hold before the memcmp below, which reads that many bytes from the copy.
    ASSERT_EQ(request->getResponseDataLength(), 100000);
    void* copy = request->getResponseData();
    EXPECT_EQ(std::memcmp(copy, large.body.data(), 100000), 0);
    // The data is a malloc'd copy that belongs to the caller, so it is released with free and not
    // with delete.
    std::free(copy);
    testsupport::TempDir dir;
    EXPECT_EQ(request->saveResponseData((dir / "saved.bin").c_str()), 100000u);
    std::ifstream saved(dir / "saved.bin", std::ios::binary);
    std::stringstream savedText;
    savedText << saved.rdbuf();
    EXPECT_EQ(savedText.str(), large.body);
    request->release();

    // Without this reset the finished count of 1 from the large request would end runToEnd's first
    // wait at once.
    delegate = RecordingDelegate();
    HTTPRequest* empty = make(server.url("/empty"));
    ASSERT_TRUE(empty->start());
    runToEnd(empty);
    EXPECT_EQ(delegate.finished, 1);
    EXPECT_EQ(empty->getResponseString(), "");
    EXPECT_EQ(empty->getResponseDataLength(), 0);
    empty->release();
}

TEST_F(SimulatorHTTPRequestTest, CancelDuringTheTransferAbortsWithoutAReport)
{
    testsupport::HttpTestServer::Route held;
    held.body = "late";
    held.hold = true;
    server.setRoute("/held", held);
    HTTPRequest* request = make(server.url("/held"));
    ASSERT_TRUE(request->start());
    // Makes sure the request has reached the server and is waiting for its answer, so the cancel
    // hits a transfer in progress and not one about to start.
    ASSERT_TRUE(server.waitForHeld(1));

    request->cancel();
    // The delegate and the state change inside cancel itself, before the worker has noticed, which
    // is why no report can follow.
    EXPECT_EQ(request->getDelegate(), nullptr);
    EXPECT_EQ(request->getState(), veved2d::extra::kHTTPRequestStateCancelled);
    // The worker leaves at its next progress report; start's reference goes.
    ASSERT_TRUE(loop.runUntil([&] { return request->getReferenceCount() == 1; }));
    // Released after the reference has gone, which shows that the abort did not depend on the
    // server answering.
    server.releaseHeld();
    // The worker's end does not overwrite the cancel.
    EXPECT_EQ(request->getState(), veved2d::extra::kHTTPRequestStateCancelled);
    // The code libcurl returns when a callback, here the progress one, asks it to stop.
    EXPECT_EQ(request->getErrorCode(), CURLE_ABORTED_BY_CALLBACK);
    EXPECT_EQ(delegate.finished + delegate.failed, 0);
    request->release();
}

TEST_F(SimulatorHTTPRequestTest, RefusedPortEndsFailedWithCurlsTextAndOneFailureReport)
{
    uint16_t port = 0;
    // Listening on port 0 lets the system pick a free port and store it in the variable; closing
    // the socket leaves a port that refuses connections.
    const int fd = testsupport::listenLoopback(port);
    ASSERT_GE(fd, 0);
    ::close(fd);
    HTTPRequest* request = make("http://127.0.0.1:" + std::to_string(port) + "/");
    ASSERT_TRUE(request->start());
    runToEnd(request);

    EXPECT_EQ(delegate.failed, 1);
    EXPECT_EQ(delegate.finished, 0);
    EXPECT_EQ(request->getState(), veved2d::extra::kHTTPRequestStateFailed);
    EXPECT_EQ(request->getErrorCode(), CURLE_COULDNT_CONNECT);
    EXPECT_EQ(request->getErrorMessage(), curl_easy_strerror(CURLE_COULDNT_CONNECT));
    request->release();
}

// Each misuse logs its message (no script engine takes it) and does nothing.
TEST_F(SimulatorHTTPRequestTest, MisuseIsReportedAndChangesNothing)
{
    server.setRoute("/x", {});
    HTTPRequest* request = make(server.url("/x"));
    // The texts must match the log to the letter, even where they name another method:
    // getCookieString reports as getResponseData() and, in the second table, setCookieString as
    // setAcceptEncoding().
    const struct {
        const char* message;
        std::function<void()> call;
    } beforeStart[] = {
        {"HTTPRequest::getResponseString() - request not completed", [&] { EXPECT_EQ(request->getResponseString(), ""); }},
        {"Request not completed", [&] { EXPECT_EQ(request->getResponseStatusCode(), 0); }},
        {"HTTPRequest::getResponseData() - request not completed", [&] { EXPECT_EQ(request->getCookieString(), ""); }},
        {"HTTPRequest::getResponseHeaders() - request not completed", [&] { request->getResponseHeadersString(); }},
        {"HTTPRequest::saveResponseData() - request not completed", [&] { request->saveResponseData("/tmp/x"); }},
        {"HTTPRequest::addRequestHeader() - invalid header", [&] { request->addRequestHeader(nullptr); }},
        {"HTTPRequest::addPOSTValue() - invalid key", [&] { request->addPOSTValue(nullptr, "v"); }},
        {"HTTPRequest::setPOSTData() - invalid post data", [&] { request->setPOSTData(nullptr); }},
        {"HTTPRequest::setRequestUrl() - invalid url", [&] { request->setRequestUrl(nullptr); }},
    };
    // Compares the whole captured log, so a call that logs a second line fails as well.
    for (const auto& c : beforeStart)
        EXPECT_EQ(testsupport::logOf(c.call), std::string("Assert failed: ") + c.message + "\n") << c.message;
    EXPECT_EQ(testsupport::logOf([] { EXPECT_EQ(HTTPRequest::createWithUrl(nullptr, nullptr), nullptr); }),
              "Assert failed: HTTPRequest::initWithUrl() - invalid url\n");

    ASSERT_TRUE(request->start());
    // These calls need an idle request, and start has just ended that state. No frame runs until
    // the table is done, so the report cannot come in between.
    const struct {
        const char* message;
        std::function<void()> call;
    } whileRunning[] = {
        {"HTTPRequest::start() - request not idle", [&] { EXPECT_FALSE(request->start()); }},
        {"HTTPRequest::addRequestHeader() - request not idle", [&] { request->addRequestHeader("A: b"); }},
        {"HTTPRequest::addPOSTValue() - request not idle", [&] { request->addPOSTValue("k", "v"); }},
        {"HTTPRequest::setPOSTData() - request not idle", [&] { request->setPOSTData("x"); }},
        {"HTTPRequest::setAcceptEncoding() - request not idle", [&] { request->setCookieString("a=b"); }},
        {"HTTPRequest::setAcceptEncoding() - request not idle", [&] { request->setAcceptEncoding(1); }},
        {"HTTPRequest::setTimeout() - request not idle", [&] { request->setTimeout(1); }},
    };
    for (const auto& c : whileRunning)
        EXPECT_EQ(testsupport::logOf(c.call), std::string("Assert failed: ") + c.message + "\n") << c.message;
    runToEnd(request);
    EXPECT_EQ(delegate.finished, 1);
    // Still a GET and without the "A" header: the rejected addPOSTValue, setPOSTData and
    // addRequestHeader calls left no trace in what was sent.
    EXPECT_EQ(server.requests()[0].method, "GET");
    EXPECT_FALSE(server.requests()[0].hasHeader("a"));

    // Cancelled before start: never starts.
    HTTPRequest* cancelled = make(server.url("/x"));
    // Cancelling takes an unstarted request out of idle as well, so the start below is refused.
    cancelled->cancel();
    EXPECT_EQ(testsupport::logOf([&] { EXPECT_FALSE(cancelled->start()); }),
              "Assert failed: HTTPRequest::start() - request not idle\n");
    // A refused start takes no reference, so the one release that follows is enough.
    EXPECT_EQ(cancelled->getReferenceCount(), 1u);
    cancelled->release();
    request->release();
}

} // namespace
