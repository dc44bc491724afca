/*
 * Sends requests through the shared HTTP client to local test servers, plain and over TLS, and
 * checks both what the server receives and what the completion callback sees. Usually a request is
 * built, sent and followed by main loop frames until the callback has copied the response into a
 * plain result. Tests of the limits hold answers on the servers and count how many transfers are
 * open at once. The client is one instance for the whole process, so a test has to see its own
 * requests completed or dropped before it ends.
 */
#include "engine/network/HttpClient.h"

#include "engine/base/Director.h"
#include "engine/base/events/EventDispatcher.h"
#include "support/HeldMemory.h"
#include "support/HttpTestServer.h"
#include "support/LogCapture.h"
#include "support/MainThreadLoop.h"
#include "support/TempDir.h"
#include "support/TlsEnvironment.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using veved2d::network::HttpClient;
using veved2d::network::HttpRequest;
using veved2d::network::HttpResponse;
using testsupport::HttpTestServer;


namespace httpclienttest {

// One https front end for the process, trusted through VEVED_TLS_CA_FILE
// before any setting is read.
using testsupport::TlsEnvironment;

// Registered during static initialisation, before the tests run. GoogleTest takes ownership of the
// environment and deletes it, so this pointer is only borrowed.
TlsEnvironment* const kTls = static_cast<TlsEnvironment*>(::testing::AddGlobalTestEnvironment(new TlsEnvironment));

// gzip of the text, or of that many zero bytes when the text is null;
// streamed, so a large expansion is never held.
std::string gzipOf(const std::string* text, size_t zeros = 0)
{
    // Zeroing the struct leaves the allocator fields null, which makes zlib use its default
    // allocation.
    z_stream z{};
    // Window bits of 31 are 15, the largest window, plus 16, which asks for a gzip wrapper in
    // place of the zlib one.
    EXPECT_EQ(deflateInit2(&z, Z_BEST_SPEED, Z_DEFLATED, 31, 9, Z_DEFAULT_STRATEGY), Z_OK);
    std::string out;
    // One MiB of zeros, fed over and over when there is no text: 256 MiB takes 256 rounds.
    std::vector<unsigned char> block(1 << 20, 0);
    unsigned char buffer[1 << 16];
    size_t left = text ? text->size() : zeros;
    size_t at = 0;
    int flush = Z_NO_FLUSH;
    do {
        const size_t n = std::min(left, block.size());
        // The cast is there because next_in is not declared const; deflate only reads from it.
        z.next_in = text ? reinterpret_cast<Bytef*>(const_cast<char*>(text->data() + at)) : block.data();
        z.avail_in = static_cast<uInt>(n);
        left -= n;
        at += n;
        // The last piece goes in with Z_FINISH. With empty input that is the first round already,
        // so the result is still a complete gzip stream.
        flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        // A completely filled buffer may mean that more output is pending. Only when deflate
        // leaves room has it used up the input, and only then may the outer loop move next_in on.
        do {
            z.next_out = buffer;
            z.avail_out = sizeof buffer;
            deflate(&z, flush);
            out.append(reinterpret_cast<char*>(buffer), sizeof buffer - z.avail_out);
        } while (z.avail_out == 0);
    } while (flush != Z_FINISH);
    deflateEnd(&z);
    return out;
}


// Copies of what the callback saw, so that tests can look at them after the response is gone.
struct Outcome {
    // Has to end at exactly 1; a higher number means that a completion was delivered twice.
    int calls = 0;
    bool onMainThread = false;
    bool succeed = false;
    long code = 0;
    std::string body;
    std::string header;
    std::string error;
};

class HttpClientTest : public ::testing::Test {
protected:
    // Sends one request and runs frames until its completion arrived.
    Outcome run(HttpRequest::Type type, const std::string& url, const std::string& body = std::string(),
                const std::vector<std::string>& headers = {})
    {
        // Shared with the callback, so that a completion arriving after this function has given up
        // still writes to live memory.
        auto outcome = std::make_shared<Outcome>();
        auto* request = new HttpRequest();
        request->setRequestType(type);
        request->setUrl(url);
        // Passed as pointer and length, so a body with a zero byte inside goes out whole.
        request->setRequestData(body.data(), body.size());
        request->setHeaders(headers);
        request->setResponseCallback([this, outcome](HttpClient*, HttpResponse* response) {
            ++outcome->calls;
            outcome->onMainThread = loop.onMainThread();
            outcome->succeed = response->isSucceed();
            outcome->code = response->getResponseCode();
            outcome->body.assign(response->getResponseData()->begin(), response->getResponseData()->end());
            outcome->header.assign(response->getResponseHeader()->begin(), response->getResponseHeader()->end());
            outcome->error = response->getErrorBuffer();
        });
        HttpClient::getInstance()->send(request);
        // Gives up the reference from new. The client holds its own while the request is under
        // way, so the request is not destroyed here.
        request->release();
        // A bound against a hang only: the 64 MB bodies take well over the
        // default 5000 frames under the sanitizers on a loaded machine.
        EXPECT_TRUE(loop.runUntil([&] { return outcome->calls > 0; }, 60000));
        // A few more frames: a second completion would show here.
        for (int i = 0; i < 5; ++i)
            loop.frame();
        EXPECT_EQ(outcome->calls, 1);
        EXPECT_TRUE(outcome->onMainThread);
        return *outcome;
    }

    testsupport::MainThreadLoop loop;
    HttpTestServer server;
};

// Sends one request per entry and compares it with what the server recorded, then checks the
// response on the way back.
TEST_F(HttpClientTest, MethodsArriveAsBuilt)
{
    HttpTestServer::Route ok;
    ok.body = "done";
    server.setRoute("/m", ok);
    struct Case {
        HttpRequest::Type type;
        const char* method;
        std::string body;
        // Whether Content-Length is expected: for POST and PUT even when the body is empty, for
        // GET and DELETE not at all.
        bool bodyLength;
    };
    // One PUT body has a zero byte in the middle; the explicit length of 3 keeps std::string from
    // ending at it.
    const Case cases[] = {
        {HttpRequest::Type::GET, "GET", "", false},
        {HttpRequest::Type::POST, "POST", "a=1&b=2", true},
        {HttpRequest::Type::POST, "POST", "", true},
        {HttpRequest::Type::PUT, "PUT", std::string("x\0y", 3), true},
        {HttpRequest::Type::PUT, "PUT", "", true},
        {HttpRequest::Type::DELETE, "DELETE", "", false},
    };
    // Requests recorded so far. Exactly one more per case shows that nothing was sent twice.
    size_t seen = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.method + (" '" + c.body + "'"));
        Outcome outcome = run(c.type, server.url("/m?q=1"), c.body, {"X-Test: one", "X-Other: two"});
        EXPECT_TRUE(outcome.succeed);
        EXPECT_EQ(outcome.code, 200);
        EXPECT_EQ(outcome.body, "done");
        // 15 is the length of the expected status line start, so only the beginning of the header
        // bytes is compared.
        EXPECT_EQ(outcome.header.compare(0, 15, "HTTP/1.1 200 OK"), 0);
        EXPECT_NE(outcome.header.find("Content-Length: 4\r\n"), std::string::npos);
        EXPECT_EQ(outcome.error, "");
        auto requests = server.requests();
        ASSERT_EQ(requests.size(), seen + 1);
        const auto& r = requests.back();
        seen = requests.size();
        EXPECT_EQ(r.method, c.method);
        EXPECT_EQ(r.target, "/m?q=1");
        EXPECT_EQ(r.body, c.body);
        EXPECT_EQ(r.header("x-test"), "one");
        EXPECT_EQ(r.header("x-other"), "two");
        EXPECT_EQ(r.hasHeader("content-length"), c.bodyLength);
        if (c.bodyLength) {
            EXPECT_EQ(r.header("content-length"), std::to_string(c.body.size()));
        }
        // The test sets no such header: the client offers compression by itself.
        EXPECT_FALSE(r.header("accept-encoding").empty());
    }
}

// The callback still comes exactly once and reports success, although nothing goes out. The code
// is -1, as it is elsewhere when no HTTP status was received.
TEST_F(HttpClientTest, UnknownTypeSendsNothingAndSucceeds)
{
    Outcome outcome = run(HttpRequest::Type::UNKNOWN, server.url("/m"));
    EXPECT_TRUE(outcome.succeed);
    EXPECT_EQ(outcome.code, -1);
    EXPECT_TRUE(outcome.body.empty());
    EXPECT_TRUE(outcome.header.empty());
    EXPECT_EQ(server.requestCount(), 0u);
}

// A 404 is an answer, not a broken transfer. It counts as not succeeded, yet status and body are
// delivered, and the error text stays empty.
TEST_F(HttpClientTest, ErrorStatusKeepsBodyWithoutErrorText)
{
    HttpTestServer::Route missing;
    missing.status = 404;
    missing.body = "<h1>missing</h1>";
    server.setRoute("/gone", missing);
    Outcome outcome = run(HttpRequest::Type::GET, server.url("/gone"));
    EXPECT_FALSE(outcome.succeed);
    EXPECT_EQ(outcome.code, 404);
    EXPECT_EQ(outcome.body, "<h1>missing</h1>");
    EXPECT_EQ(outcome.error, "");
}

TEST_F(HttpClientTest, GetAndDeleteFollowRedirectsPostDoesNot)
{
    HttpTestServer::Route target;
    target.body = "final";
    server.setRoute("/final", target);
    // The redirect answers 302 with the body "moved", which is what the POST gets to see below.
    server.setRedirect("/start", server.url("/final"));

    Outcome get = run(HttpRequest::Type::GET, server.url("/start"));
    EXPECT_TRUE(get.succeed);
    EXPECT_EQ(get.code, 200);
    EXPECT_EQ(get.body, "final");
    // Both status lines are in the header bytes.
    EXPECT_NE(get.header.find("302 Found"), std::string::npos);
    EXPECT_NE(get.header.find("200 OK"), std::string::npos);

    Outcome del = run(HttpRequest::Type::DELETE, server.url("/start"));
    EXPECT_EQ(del.code, 200);

    Outcome post = run(HttpRequest::Type::POST, server.url("/start"), "x=1");
    EXPECT_FALSE(post.succeed);
    EXPECT_EQ(post.code, 302);
    EXPECT_EQ(post.body, "moved");
    // The last recorded request is the one to the starting path, so the POST did not go on to the
    // target.
    EXPECT_EQ(server.requests().back().target, "/start");
}

// The header bytes are passed on as received and still name the coding, while the body has already
// been decoded to its 5003 characters.
TEST_F(HttpClientTest, GzipBodyIsDecoded)
{
    HttpTestServer::Route packed;
    packed.body = std::string(5000, 'z') + "end";
    packed.gzip = true;
    server.setRoute("/z", packed);
    Outcome outcome = run(HttpRequest::Type::GET, server.url("/z"));
    EXPECT_TRUE(outcome.succeed);
    EXPECT_NE(outcome.header.find("Content-Encoding: gzip"), std::string::npos);
    EXPECT_EQ(outcome.body, packed.body);
}

// A file address is refused both as the first address and as the target of a redirect.
TEST_F(HttpClientTest, OnlyHttpAndHttpsAreReached)
{
    Outcome file = run(HttpRequest::Type::GET, "file:///etc/hostname");
    EXPECT_FALSE(file.succeed);
    EXPECT_EQ(file.code, -1);
    EXPECT_TRUE(file.body.empty());
    EXPECT_NE(file.error.find("file"), std::string::npos) << file.error;

    server.setRedirect("/tofile", "file:///etc/hostname");
    Outcome redirected = run(HttpRequest::Type::GET, server.url("/tofile"));
    EXPECT_FALSE(redirected.succeed);
    EXPECT_FALSE(redirected.error.empty());
    EXPECT_EQ(redirected.body.find("localhost"), std::string::npos);
}

// A line break inside a header string would add lines of its own to the request. Such a string is
// dropped whole, not cut at the break, and one trailing line feed is enough for that. The good
// strings before and after it still go out.
TEST_F(HttpClientTest, HeaderLinesWithLineBreaksAreDropped)
{
    HttpTestServer::Route ok;
    server.setRoute("/h", ok);
    Outcome outcome = run(HttpRequest::Type::GET, server.url("/h"), "",
                          {"X-Good: 1", "X-Bad: 2\r\nX-Injected: 3", "X-Also-Bad: 4\n", "X-Last: 5"});
    EXPECT_TRUE(outcome.succeed);
    auto r = server.requests().back();
    EXPECT_EQ(r.header("x-good"), "1");
    EXPECT_EQ(r.header("x-last"), "5");
    EXPECT_FALSE(r.hasHeader("x-bad"));
    EXPECT_FALSE(r.hasHeader("x-injected"));
    EXPECT_FALSE(r.hasHeader("x-also-bad"));
}

TEST_F(HttpClientTest, TransferFailuresCarryCurlText)
{
    // A port with nothing listening: this server's, once stopped.
    std::string refused;
    {
        HttpTestServer gone;
        refused = gone.url("/x");
    }
    Outcome outcome = run(HttpRequest::Type::GET, refused);
    EXPECT_FALSE(outcome.succeed);
    EXPECT_EQ(outcome.code, -1);
    // The first letter is left out so that both "Connect" and "connect" match.
    EXPECT_NE(outcome.error.find("onnect"), std::string::npos) << outcome.error;

    // The peer closes in the middle of the body.
    HttpTestServer::Route cut;
    cut.body = std::string(10000, 'c');
    cut.closeAfter = 100;
    server.setRoute("/cut", cut);
    Outcome partial = run(HttpRequest::Type::GET, server.url("/cut"));
    EXPECT_FALSE(partial.succeed);
    // The status line had arrived before the connection broke, so the code is 200 although the
    // transfer failed. Success has to be read from isSucceed, not from the code.
    EXPECT_EQ(partial.code, 200);
    EXPECT_FALSE(partial.error.empty());
}

// Starts a front end of its own instead of using the one in kTls, whose certificate is trusted
// throughout the process.
TEST_F(HttpClientTest, UnknownCertificateFailsVerification)
{
    HttpTestServer::Route ok;
    ok.body = "secret";
    server.setRoute("/tls", ok);
    testsupport::TlsFrontEnd tls(static_cast<uint16_t>(server.port()));
    ASSERT_TRUE(tls.ok());
    Outcome outcome = run(HttpRequest::Type::GET, "https://localhost:" + std::to_string(tls.port()) + "/tls");
    EXPECT_FALSE(outcome.succeed);
    EXPECT_EQ(outcome.code, -1);
    EXPECT_TRUE(outcome.body.empty());
    EXPECT_NE(outcome.error.find("certificate"), std::string::npos) << outcome.error;
    // Verification fails during the handshake, before a request is written, so the server behind
    // the front end sees none.
    EXPECT_EQ(server.requestCount(), 0u);
}

// A reference counted target for the callback form that takes an object and a member function.
class Receiver : public veved2d::Ref {
public:
    void onDone(HttpClient*, HttpResponse* response)
    {
        ++calls;
        code = response->getResponseCode();
        // Read during the call, because the client drops the response afterwards.
        responseCount = response->getReferenceCount();
    }
    int calls = 0;
    long code = 0;
    unsigned int responseCount = 0;
};

TEST_F(HttpClientTest, SelectorCallbackRunsWhenNoFunctionIsSet)
{
    HttpTestServer::Route ok;
    server.setRoute("/s", ok);
    auto* receiver = new Receiver();
    auto* request = new HttpRequest();
    request->setRequestType(HttpRequest::Type::GET);
    request->setUrl(server.url("/s"));
    // No function callback is set, so the completion has to come through this pair of target and
    // member function.
    request->setResponseCallback(receiver, static_cast<veved2d::network::SEL_HttpResponse>(&Receiver::onDone));
    HttpClient::getInstance()->send(request);
    // Sending null must have no effect; the request sent just before still completes.
    HttpClient::getInstance()->send(nullptr);
    ASSERT_TRUE(loop.runUntil([&] { return receiver->calls > 0; }));
    EXPECT_EQ(receiver->code, 200);
    // Only the client's reference; it goes after the callback.
    EXPECT_EQ(receiver->responseCount, 1u);
    // Only the reference from new remains, so the client has given back its own by the end of that
    // frame.
    EXPECT_EQ(request->getReferenceCount(), 1u);
    request->release();
    // The same holds for the target: no reference to it is left behind.
    EXPECT_EQ(receiver->getReferenceCount(), 1u);
    receiver->release();
}

// A director reset while a transfer is running must keep its completion from ever being delivered,
// and the request's references must still be given back later.
TEST_F(HttpClientTest, CompletionsAfterDirectorResetAreDropped)
{
    HttpTestServer::Route slow;
    slow.hold = true;
    server.setRoute("/held", slow);
    int calls = 0;
    auto* request = new HttpRequest();
    request->setRequestType(HttpRequest::Type::GET);
    request->setUrl(server.url("/held"));
    request->setResponseCallback([&calls](HttpClient*, HttpResponse*) { ++calls; });
    HttpClient::getInstance()->send(request);
    // Makes sure that the transfer has reached the server before the reset comes.
    ASSERT_TRUE(server.waitForHeld(1));
    // Without a GL view the director leaves its dispatcher disabled.
    auto* dispatcher = veved2d::Director::getInstance()->getEventDispatcher();
    dispatcher->setEnabled(true);
    // The client takes this event as the sign to drop completions that are still outstanding.
    dispatcher->dispatchCustomEvent(veved2d::Director::EVENT_RESET);
    server.releaseHeld();
    // The transfer ends at once; its completion must not come.
    EXPECT_FALSE(loop.runUntil([&] { return calls > 0; }, 1500));
    // One reference is the test's own. The other two belong to the dropped transfer and are not
    // given back until the next send.
    EXPECT_EQ(request->getReferenceCount(), 3u);

    // The next send binds the scheduler again and lets the dropped go.
    Outcome next = run(HttpRequest::Type::UNKNOWN, server.url("/x"));
    EXPECT_TRUE(next.succeed);
    EXPECT_EQ(calls, 0);
    // Back to the test's own reference, although the callback never ran.
    EXPECT_EQ(request->getReferenceCount(), 1u);
    request->release();
}

// Bombs: a small answer that decodes past the bound is stopped and
// dropped, whatever the layers of coding.
TEST_F(HttpClientTest, DecodedBodiesStopAtTheBound)
{
    // The bound applies to the size after decoding, not to the bytes sent.
    const size_t bound = HttpClient::kMaxResponseBodySize;
    // 1 GiB of zeros, compressed once. The second entry below compresses it again, so the client
    // has to decode two layers to reach the large body.
    const std::string inner = gzipOf(nullptr, size_t(1) << 30);
    struct Bomb {
        const char* path;
        std::string encoding;
        std::string body;
    } bombs[] = {
        {"/bomb256", "gzip", gzipOf(nullptr, size_t(256) << 20)},
        {"/bomb1g", "gzip, gzip", gzipOf(&inner)},
    };
    for (const Bomb& bomb : bombs) {
        SCOPED_TRACE(bomb.path);
        HttpTestServer::Route route;
        // Set by hand because these bodies are compressed already, unlike the ones further down,
        // where the gzip flag leaves the packing to the server.
        route.headers = {{"Content-Encoding", bomb.encoding}};
        route.body = bomb.body;
        server.setRoute(bomb.path, route);
        // Taken right before the request, since the compressed bodies prepared above are held as
        // well.
        const long before = testsupport::heldBytes();
        Outcome outcome;
        const std::string logged = testsupport::logOf(
            [&] { outcome = run(HttpRequest::Type::GET, server.url(std::string(bomb.path) + "?key=secret")); });
        // 200 MiB is less than even the smaller bomb decodes to, 256 MiB, so holding on to the
        // decoded body would exceed it.
        EXPECT_LT(testsupport::heldBytes() - before, 200L << 20);
        EXPECT_FALSE(outcome.succeed);
        EXPECT_EQ(outcome.code, -1);
        EXPECT_TRUE(outcome.body.empty());
        // The refusal is logged in a single line that names host and path but leaves out the
        // query, so a key passed there stays out of the log.
        EXPECT_EQ(testsupport::lineCount(logged), 1) << logged;
        EXPECT_NE(logged.find("127.0.0.1" + std::string(bomb.path)), std::string::npos) << logged;
        EXPECT_EQ(logged.find("secret"), std::string::npos) << logged;
    }

    HttpTestServer::Route full;
    full.gzip = true;
    // A body of exactly the bound is delivered in full. With the one byte added below it is
    // refused altogether: no shortened body, and no status even though the server sent one.
    full.body.assign(bound, 'b');
    server.setRoute("/full", full);
    Outcome atBound = run(HttpRequest::Type::GET, server.url("/full"));
    EXPECT_TRUE(atBound.succeed);
    EXPECT_EQ(atBound.code, 200);
    EXPECT_EQ(atBound.body.size(), bound);
    full.body.push_back('b');
    server.setRoute("/over", full);
    Outcome over = run(HttpRequest::Type::GET, server.url("/over"));
    EXPECT_FALSE(over.succeed);
    EXPECT_EQ(over.code, -1);
    EXPECT_TRUE(over.body.empty());
}

// A redirect may stay on https or move up to it, but not step down from https to http. The refused
// case counts requests on the plain server, to show that the target is not even contacted.
TEST_F(HttpClientTest, HttpsRedirectsStayOnHttps)
{
    HttpTestServer plain;
    HttpTestServer::Route ok;
    ok.body = "reached";
    plain.setRoute("/x", ok);
    // This server belongs to the environment and is shared by the process, so the routes set here
    // remain after the test.
    HttpTestServer& behind = *kTls->server;
    behind.setRoute("/ok", ok);
    const std::string origin = "https://127.0.0.1:" + std::to_string(kTls->tls->port());
    behind.setRedirect("/to-http", plain.url("/x"));
    behind.setRedirect("/to-https", origin + "/ok");

    Outcome refused = run(HttpRequest::Type::GET, origin + "/to-http");
    EXPECT_FALSE(refused.succeed);
    EXPECT_EQ(plain.requestCount(), 0u);
    Outcome followed = run(HttpRequest::Type::GET, origin + "/to-https");
    EXPECT_TRUE(followed.succeed) << followed.error;
    EXPECT_EQ(followed.body, "reached");
    // Plain http may still move to https.
    server.setRedirect("/up", origin + "/ok");
    EXPECT_EQ(run(HttpRequest::Type::GET, server.url("/up")).body, "reached");
}

// Requests whose completions count per index.
struct Counted {
    // The callbacks keep this object's address, so it must not move and must outlive its requests;
    // tests wait for allCalled before leaving.
    explicit Counted(int n) : calls(n, 0), succeeded(n, false) {}
    void send(const std::string& url, int i, HttpRequest::Type type = HttpRequest::Type::GET)
    {
        auto* request = new HttpRequest();
        request->setRequestType(type);
        request->setUrl(url);
        request->setResponseCallback([this, i](HttpClient*, HttpResponse* response) {
            // Counted, not flagged, so that a completion delivered twice shows as 2.
            ++calls[i];
            succeeded[i] = response->isSucceed();
        });
        HttpClient::getInstance()->send(request);
        request->release();
    }
    // True as soon as each request has completed at least once. That it was only once is checked
    // after a few more frames.
    bool allCalled() const
    {
        return std::all_of(calls.begin(), calls.end(), [](int c) { return c > 0; });
    }
    std::vector<int> calls;
    std::vector<bool> succeeded;
};

// Requests to such a route stay open on the server until it releases them, which makes running
// transfers countable.
HttpTestServer::Route heldRoute()
{
    HttpTestServer::Route held;
    held.hold = true;
    held.body = "late";
    return held;
}

// Sends 200 requests to one host at once. Only kMaxTransfersPerHost of them may be open; the
// others wait for a free place and still complete exactly once.
TEST_F(HttpClientTest, TransfersRunBoundedAndTheRestWait)
{
    server.setRoute("/held", heldRoute());
    const int total = 200;
    Counted requests(total);
    for (int i = 0; i < total; ++i)
        requests.send(server.url("/held"), i);
    // The first wait proves that the limit is used in full, the second has to time out, because
    // one transfer more would break it.
    ASSERT_TRUE(server.waitForHeld(HttpClient::kMaxTransfersPerHost));
    EXPECT_FALSE(server.waitForHeld(HttpClient::kMaxTransfersPerHost + 1, 500));
    EXPECT_LE(server.maxConnections(), HttpClient::kMaxTransfersPerHost);
    // Requests that arrive later are no longer held, so the waiting ones follow as places come
    // free.
    server.releaseHeld();
    EXPECT_TRUE(loop.runUntil([&] { return requests.allCalled(); }, 20000));
    for (int i = 0; i < 5; ++i)
        loop.frame();
    for (int i = 0; i < total; ++i) {
        EXPECT_EQ(requests.calls[i], 1) << i;
        EXPECT_TRUE(requests.succeeded[i]) << i;
    }

    // A thread that cannot start fails its transfer without status.
    HttpClient::failThreadStartsForTesting(true);
    Outcome failed;
    const std::string logged = testsupport::logOf([&] { failed = run(HttpRequest::Type::GET, server.url("/held")); });
    // The switch is static and would go on failing the transfers of later tests, so it is turned
    // off before anything is checked.
    HttpClient::failThreadStartsForTesting(false);
    EXPECT_FALSE(failed.succeed);
    EXPECT_EQ(failed.code, -1);
    EXPECT_NE(logged.find("cannot start a transfer thread"), std::string::npos) << logged;
    EXPECT_TRUE(run(HttpRequest::Type::GET, server.url("/held")).succeed);
}

// A host that accepts and never answers holds its own share of the slots
// only: a request to another host starts at once.
TEST_F(HttpClientTest, AStalledHostHoldsBackNoOtherHost)
{
    HttpTestServer stalled;
    stalled.setRoute("/post", heldRoute());
    HttpTestServer::Route login;
    login.body = "welcome";
    server.setRoute("/login", login);
    // As many as the client runs in all. Without the limit per host these posts would take every
    // place, and the login would have to wait.
    const int posts = HttpClient::kMaxConcurrentTransfers;
    Counted requests(posts);
    for (int i = 0; i < posts; ++i)
        requests.send(stalled.url("/post"), i, HttpRequest::Type::POST);
    ASSERT_TRUE(stalled.waitForHeld(HttpClient::kMaxTransfersPerHost));

    const auto start = std::chrono::steady_clock::now();
    const Outcome answered = run(HttpRequest::Type::GET, server.url("/login"));
    // The stalled host is released only further down, so an answer within a second cannot have
    // waited for it.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    EXPECT_EQ(answered.body, "welcome");
    EXPECT_LE(stalled.maxConnections(), HttpClient::kMaxTransfersPerHost);

    stalled.releaseHeld();
    EXPECT_TRUE(loop.runUntil([&] { return requests.allCalled(); }, 20000));
    for (int i = 0; i < 5; ++i)
        loop.frame();
    EXPECT_EQ(requests.calls, std::vector<int>(posts, 1));
}

// Over many hosts, the total bound holds.
TEST_F(HttpClientTest, TransfersToManyHostsRunBoundedInAll)
{
    // Each server counts as a host of its own. Together their shares have to reach the total
    // bound, or the wait below would never end in success.
    std::vector<std::unique_ptr<HttpTestServer>> servers;
    for (int s = 0; s < 5; ++s) {
        servers.push_back(std::make_unique<HttpTestServer>());
        servers.back()->setRoute("/held", heldRoute());
    }
    // Twice the limit per host, so that each host still has requests waiting while its share is in
    // use.
    const int perServer = 2 * HttpClient::kMaxTransfersPerHost;
    Counted requests(5 * perServer);
    // The servers take turns, and the index numbers the requests in the order of sending: i = 2
    // and s = 3 give 13.
    for (int i = 0; i < perServer; ++i)
        for (int s = 0; s < 5; ++s)
            requests.send(servers[s]->url("/held"), i * 5 + s);
    auto heldInAll = [&] {
        int held = 0;
        for (const auto& one : servers)
            held += one->heldCount();
        return held;
    };
    // Frames keep running during this wait. The pause after it leaves time for a surplus transfer
    // to show before the sum is taken again.
    ASSERT_TRUE(loop.runUntil([&] { return heldInAll() == HttpClient::kMaxConcurrentTransfers; }, 20000));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(heldInAll(), HttpClient::kMaxConcurrentTransfers);
    // The peak is read before the server is released; the requests still waiting then drain as
    // places come free.
    for (const auto& one : servers) {
        EXPECT_LE(one->maxConnections(), HttpClient::kMaxTransfersPerHost);
        one->releaseHeld();
    }
    EXPECT_TRUE(loop.runUntil([&] { return requests.allCalled(); }, 20000));
    for (int i = 0; i < 5; ++i)
        loop.frame();
    EXPECT_EQ(requests.calls, std::vector<int>(5 * perServer, 1));
}

} // namespace httpclienttest
