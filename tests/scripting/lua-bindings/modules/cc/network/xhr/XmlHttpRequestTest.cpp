/*
 * Drives the Lua XMLHttpRequest binding from Lua chunks against HTTP servers on the loopback
 * interface. A chunk opens and sends, the test then runs main-loop frames until the Lua handler
 * has counted up or the object's reference count has dropped, and finally reads Lua globals and
 * the native object. The reference count is the main probe of lifetime: Lua holds one reference
 * and a request in flight holds another. Responses are delivered in loop frames, so a test can
 * look at the in-flight state before it runs the first frame. A small socket server at the end
 * stalls one upload to make two sends overlap.
 */
#include "scripting/lua-bindings/modules/cc/network/XMLHttpRequestManual.h"

#include "scripting/lua-bindings/modules/cc/network/DesCipher.h"
#include "engine/base/Director.h"
#include "engine/base/Scheduler.h"
#include "scripting/lua-engine/ScriptHandlerMgr.h"
#include "support/HttpTestServer.h"
#include "support/LogCapture.h"
#include "support/LoopbackSockets.h"
#include "support/LuaTestHost.h"
#include "support/MainThreadLoop.h"

#include <gtest/gtest.h>
#include <tolua++.h>

#include <atomic>
#include <cctype>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using testsupport::HttpTestServer;
using veved2d::LuaMinXmlHttpRequest;

namespace xhrtest {

// Gives each test a global `xhr` whose handler adds to `calls` and stores its argument in `arg`.
// Tests compare `calls` with a running total, so a handler that runs too often is noticed as well.
class XmlHttpRequest : public testsupport::LuaTestHost {
protected:
    void SetUp() override
    {
        // The base set-up has to come first: the registration and the chunk below both work on L.
        LuaTestHost::SetUp();
        veved2d::lua_register_xml_http_request(L);
        ASSERT_EQ(0, run("calls = 0\n"
                         "xhr = cc.XMLHttpRequest:new()\n"
                         "xhr:registerScriptHandler(function(e) calls = calls + 1; arg = e end)"));
    }

    // The global's bytes (tostring for other values).
    std::string global(const char* name)
    {
        lua_getglobal(L, name);
        size_t length = 0;
        const char* text = lua_isstring(L, -1) ? lua_tolstring(L, -1, &length) : nullptr;
        // The explicit length keeps embedded zero bytes, and the copy is made before the pop,
        // after which Lua may free the text. Numbers pass lua_isstring, so 2 reads as "2"; a
        // boolean reads as "boolean", which is why chunks wrap booleans in tostring.
        std::string value = text ? std::string(text, length) : std::string(luaL_typename(L, -1));
        lua_pop(L, 1);
        return value;
    }

    // Returns a borrowed pointer and takes no reference: it stays valid only while Lua, a request
    // in flight or the test itself holds one.
    LuaMinXmlHttpRequest* object(const char* name = "xhr")
    {
        lua_getglobal(L, name);
        auto* xhr = static_cast<LuaMinXmlHttpRequest*>(tolua_tousertype(L, -1, nullptr));
        lua_pop(L, 1);
        return xhr;
    }

    // Runs the chunk (which sends), then frames until the handler ran
    // `calls` times in all; a few frames more show a second call.
    void sendAndWait(const std::string& chunk, int calls)
    {
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_EQ(0, run(chunk));
        // No frame has run since the send, so the request's own reference is still there beside
        // Lua's.
        EXPECT_EQ(object()->getReferenceCount(), 2u) << "retained while in flight";
        ASSERT_TRUE(loop.runUntil([&] { return global("calls") == std::to_string(calls); }));
        for (int i = 0; i < 5; ++i)
            loop.frame();
        EXPECT_EQ(global("calls"), std::to_string(calls));
        // The handler gets an empty string; with no argument at all this would read "nil".
        EXPECT_EQ(global("arg"), "");
        EXPECT_EQ(object()->getReferenceCount(), 1u) << "released after the response";
    }

    std::string url(const std::string& path) const { return server.url(path); }

    testsupport::MainThreadLoop loop;
    HttpTestServer server;
};

TEST_F(XmlHttpRequest, NewObjectFieldsAndPropertyWrites)
{
    struct Case {
        const char* expression;
        const char* value;
    };
    // Before any response a single header reads as nil, while the whole header text reads as an
    // empty string.
    const Case fresh[] = {
        {"xhr.readyState", "0"},      {"xhr.status", "0"},         {"xhr.statusText", ""},
        {"xhr.withCredentials", "true"}, {"xhr.timeout", "0"},     {"xhr.responseType", "0"},
        {"xhr.responseText", ""},     {"xhr.response", ""},        {"xhr:getAllResponseHeaders()", ""},
        {"xhr:getResponseHeader('x')", "nil"},
    };
    for (const auto& c : fresh)
        EXPECT_EQ(eval(c.expression), c.value) << c.expression;

    // Numbers are cut toward zero: 1.9 gives 1 and -2.5 gives -2, not -3. withCredentials follows
    // Lua truth, where nil is false but 0 is true.
    ASSERT_EQ(0, run("xhr.responseType = 1.9; a = xhr.responseType\n"
                     "xhr.responseType = -2.5; b = xhr.responseType\n"
                     "xhr.timeout = 3.7; c = xhr.timeout\n"
                     "xhr.withCredentials = nil; d = tostring(xhr.withCredentials)\n"
                     "xhr.withCredentials = 0; e = tostring(xhr.withCredentials)"));
    EXPECT_EQ(global("a"), "1");
    EXPECT_EQ(global("b"), "-2");
    EXPECT_EQ(global("c"), "3");
    EXPECT_EQ(global("d"), "false");
    EXPECT_EQ(global("e"), "true");
    // Read-only: an assignment changes nothing, nor hides the property.
    ASSERT_EQ(0, run("xhr.readyState = 4; xhr.status = 200; xhr.responseText = 'x'"));
    // Two zeros and an empty text join to "00"; had the writes taken effect it would be "4200x".
    EXPECT_EQ(eval("xhr.readyState .. xhr.status .. xhr.responseText"), "00");

    ASSERT_EQ(0, run("xhr:setDESFlag(true)"));
    EXPECT_TRUE(object()->getDESFlag());
    ASSERT_EQ(0, run("xhr:setDESFlag(false)"));
    EXPECT_FALSE(object()->getDESFlag());
}

TEST_F(XmlHttpRequest, CountErrorsAndForeignReceivers)
{
    // Builds the exact error text, including the line break before the closing bracket with which
    // eval marks an error.
    auto countText = [](const char* method, int argc, int expected) {
        return "<error: '" + std::string(method) + "' function of XMLHttpRequest wrong number of arguments: "
            + std::to_string(argc) + ", was expecting " + std::to_string(expected) + "\n>";
    };
    struct Case {
        const char* expression;
        std::string text;
    };
    // The foreign receivers are a plain table, nil and the class table of another type; each must
    // end in a Lua error instead of being used as a request.
    const Case cases[] = {
        {"xhr:open('GET')", countText("open", 1, 2)},
        {"xhr:setRequestHeader('a')", countText("setRequestHeader", 1, 2)},
        {"xhr:setRequestHeader('a', 'b', 'c')", countText("setRequestHeader", 3, 2)},
        {"xhr:getAllResponseHeaders(1)", countText("getAllResponseHeaders", 1, 0)},
        {"xhr:getResponseHeader()", countText("getResponseHeader", 0, 1)},
        {"xhr:registerScriptHandler()", countText("registerScriptHandler", 0, 1)},
        {"xhr:unregisterScriptHandler(1)", countText("unregisterScriptHandler", 1, 0)},
        {"xhr:setDESFlag()", countText("setDESFlag", 0, 1)},
        {"cc.XMLHttpRequest:new(1)",
         "<error: XMLHttpRequest has wrong number of arguments: 1, was expecting 0 \n>"},
        {"cc.XMLHttpRequest.open({}, 'GET', 'http://x/')", "<error: invalid 'self' in function 'open'>"},
        {"cc.XMLHttpRequest.send(nil)", "<error: invalid 'self' in function 'send'>"},
        {"cc.XMLHttpRequest.getResponseHeader(cc.Ref, 'a')",
         "<error: invalid 'self' in function 'getResponseHeader'>"},
        // abort with arguments does nothing; send never counts.
        {"xhr:abort(1) == nil and xhr.readyState", "0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(eval(c.expression), c.text) << c.expression;
    // The readyState was 0 before abort(1) too, so only this flag shows that the call did nothing.
    EXPECT_FALSE(object()->isAborted());
}

TEST_F(XmlHttpRequest, OpenSetsTypeUrlAndJson)
{
    using Type = veved2d::network::HttpRequest::Type;
    struct Case {
        const char* method;
        Type type;
    };
    // Only all-upper and all-lower spellings match. Mixed case, other verbs and the empty string
    // become UNKNOWN.
    const Case cases[] = {
        {"GET", Type::GET},       {"get", Type::GET},       {"POST", Type::POST},     {"post", Type::POST},
        {"PUT", Type::PUT},       {"put", Type::PUT},       {"DELETE", Type::DELETE}, {"delete", Type::DELETE},
        {"Post", Type::UNKNOWN},  {"Get", Type::UNKNOWN},   {"PATCH", Type::UNKNOWN}, {"", Type::UNKNOWN},
    };
    // The same object is opened again and again, so this also shows that a later open replaces the
    // type, even with UNKNOWN.
    for (const auto& c : cases) {
        ASSERT_EQ(0, run(std::string("xhr:open('") + c.method + "', 'http://h/p')"));
        EXPECT_EQ(object()->getHttpRequest()->getRequestType(), c.type) << c.method;
    }
    EXPECT_EQ(std::string(object()->getHttpRequest()->getUrl()), "http://h/p");
    // The opens above pass no third argument, so asynchronous is the default.
    EXPECT_TRUE(object()->isAsync());
    ASSERT_EQ(0, run("xhr:open('GET', 'http://h/p', false)"));
    EXPECT_FALSE(object()->isAsync());
    // A number reads as its text.
    ASSERT_EQ(0, run("xhr:open(12, 34)"));
    EXPECT_EQ(object()->getMethod(), "12");
    EXPECT_EQ(object()->getUrl(), "34");

    // A URL that is nothing but the suffix does not count as JSON; with something in front of it,
    // open sets the response type to 4.
    ASSERT_EQ(0, run("xhr:open('GET', '.json')"));
    EXPECT_EQ(eval("xhr.responseType"), "0");
    ASSERT_EQ(0, run("xhr:open('GET', 'http://h/a.json')"));
    EXPECT_EQ(eval("xhr.responseType"), "4");
    // Nothing resets it.
    ASSERT_EQ(0, run("xhr:open('GET', 'http://h/a.txt')"));
    EXPECT_EQ(eval("xhr.responseType"), "4");
    EXPECT_EQ(eval("xhr.readyState"), "1");
}

TEST_F(XmlHttpRequest, OkResponseFieldsHeadersAndRequestAsBuilt)
{
    HttpTestServer::Route ok;
    ok.headers = {{"Content-Type", "text/plain"}, {"X-Two", "a:b"}};
    // The length is given because the body has a zero byte in the middle; without it only "hel"
    // would be served.
    ok.body = std::string("hel\0lo", 6);
    server.setRoute("/ok", ok);
    std::string logged = testsupport::logOf([&] {
        sendAndWait("xhr:open('POST', '" + url("/ok?k=1") + "')\n"
                    "xhr:setRequestHeader('X-A', 1)\n"
                    "xhr:setRequestHeader('X-A', '2')\n"
                    "xhr:setRequestHeader('X-Bad', 'v\\r\\nX-Injected: 1')\n"
                    "xhr:setRequestHeader('X-Bad\\n', 'v')\n"
                    "xhr:send('a=1&b=2')",
                    1);
    });
    // Two lines for the two X-Bad headers, one with a line break in its value and one in its name.
    // Neither may reach the server, as the checks below confirm.
    EXPECT_EQ(testsupport::lineCount(logged), 2) << logged;

    ASSERT_EQ(server.requestCount(), 1u);
    const auto request = server.requests().back();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.target, "/ok?k=1");
    EXPECT_EQ(request.body, "a=1&b=2");
    // Setting a header again appends to it with a comma, and the number 1 is sent as its text.
    EXPECT_EQ(request.header("x-a"), "1,2");
    EXPECT_FALSE(request.hasHeader("x-bad"));
    EXPECT_FALSE(request.hasHeader("x-injected"));

    struct Case {
        const char* expression;
        std::string value;
    };
    // Header lines are cut at the line feed and the first colon, so a value keeps its leading
    // blank and trailing carriage return, and "a:b" stays whole. Lookup is case-sensitive:
    // 'content-type' finds nothing.
    const Case cases[] = {
        {"xhr.status", "200"},
        {"xhr.readyState", "4"},
        {"xhr.statusText", "200 OK\r"},
        {"xhr.responseText", std::string("hel\0lo", 6)},
        {"xhr.response", std::string("hel\0lo", 6)},
        {"xhr:getResponseHeader('Content-Type')", " text/plain\r"},
        {"xhr:getResponseHeader('X-Two')", " a:b\r"},
        {"xhr:getResponseHeader('content-type')", "nil"},
        {"#xhr:getAllResponseHeaders()", "60"},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(0, run(std::string("v = ") + c.expression));
        EXPECT_EQ(global("v"), c.value) << c.expression;
    }
    // In the joined text a colon and a blank go before the stored value, which has its own blank,
    // hence two. The 60 bytes are 27 for Content-Type, 13 for X-Two and 20 for Content-Length.
    EXPECT_NE(eval("xhr:getAllResponseHeaders()").find("Content-Length:  6\r\n"), std::string::npos);

    // Byte array and JSON response types.
    ASSERT_EQ(0, run("xhr.responseType = 1; t = xhr.response\n"
                     "n = #t; first = t[1]; fourth = t[4]; last = t[6]\n"
                     "xhr.responseType = 4; j = xhr.response"));
    // The type was changed after the response had arrived, so xhr.response is built on reading.
    // Type 1 gives a table counted from 1: 'h' is 104, the zero byte is the fourth entry and 'o'
    // is 111. Type 4 hands out the text unparsed.
    EXPECT_EQ(global("n"), "6");
    EXPECT_EQ(global("first"), "104");
    EXPECT_EQ(global("fourth"), "0");
    EXPECT_EQ(global("last"), "111");
    EXPECT_EQ(global("j"), std::string("hel\0lo", 6));

    // Headers are never emptied: the next send carries them again, the body too.
    sendAndWait("xhr:send()", 2);
    EXPECT_EQ(server.requests().back().header("x-a"), "1,2");
    EXPECT_EQ(server.requests().back().body, "a=1&b=2");
}

TEST_F(XmlHttpRequest, ByteArrayOfTwoBytesAndRedirectHeadersMerged)
{
    HttpTestServer::Route ab;
    ab.body = "AB";
    ab.headers = {{"X-Final", "yes"}};
    server.setRoute("/ab", ab);
    server.setRedirect("/start", url("/ab"));
    sendAndWait("xhr:open('GET', '" + url("/start") + "')\n"
                "xhr.responseType = 1\n"
                "xhr:send()",
                1);
    // "AB" as byte values. The redirect counts as one request, with a single handler call.
    EXPECT_EQ(eval("#xhr.response .. ':' .. xhr.response[1] .. ',' .. xhr.response[2]"), "2:65,66");
    EXPECT_EQ(global("calls"), "1");
    // Both answers' lines, the last status line's text.
    EXPECT_EQ(eval("xhr:getResponseHeader('Location')"), " " + url("/ab") + "\r");
    EXPECT_EQ(eval("xhr:getResponseHeader('X-Final')"), " yes\r");
    // Both answers feed one set of headers; the length read here is that of the final body, two
    // bytes.
    EXPECT_EQ(eval("xhr:getResponseHeader('Content-Length')"), " 2\r");
    EXPECT_EQ(eval("xhr.statusText"), "200 OK\r");
}

TEST_F(XmlHttpRequest, NonOkAnswersAndFailures)
{
    HttpTestServer::Route first;
    first.body = "previous";
    server.setRoute("/first", first);
    HttpTestServer::Route empty;
    empty.status = 204;
    empty.headers = {{"X-Empty", "1"}};
    server.setRoute("/empty", empty);
    HttpTestServer::Route missing;
    missing.status = 404;
    missing.body = "<h1>missing</h1>";
    missing.headers = {{"X-Missing", "1"}};
    server.setRoute("/missing", missing);
    HttpTestServer::Route cut;
    // The connection closes after 100 of the 10000 bytes, so the transfer fails although a 200
    // status line came in.
    cut.body = std::string(10000, 'c');
    cut.closeAfter = 100;
    server.setRoute("/cut", cut);
    std::string refused;
    {
        // The server goes away at the end of this block and leaves a URL whose port no longer has
        // a listener.
        HttpTestServer gone;
        refused = gone.url("/x");
    }

    struct Case {
        const char* name;
        std::string url;
        const char* status;
        const char* statusText;
        bool error;
        const char* header;
    };
    const Case cases[] = {
        // 2xx other than 200: headers parsed, status 0, state and body kept.
        {"204", url("/empty"), "0", "204 No Content\r", false, "X-Empty"},
        // A failing code: fields as they were, no headers, no error flag.
        {"404", url("/missing"), "0", "200 OK\r", false, nullptr},
        {"dropped", url("/cut"), "0", "200 OK\r", false, nullptr},
        // No answer at all: the error flag, status and text cleared.
        {"refused", refused, "0", "", true, nullptr},
        {"scheme", "ftp://127.0.0.1/x", "0", "", true, nullptr},
    };
    int calls = 0;
    // Each round first loads /first, so the object holds "200 OK" and "previous". What the second
    // request leaves of these shows which fields an outcome clears. A round makes two handler
    // calls.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sendAndWait("xhr:open('GET', '" + url("/first") + "')\nxhr:send()", ++calls);
        ASSERT_EQ(eval("xhr.statusText"), "200 OK\r");
        const size_t before = server.requestCount();
        std::string logged = testsupport::logOf(
            [&] { sendAndWait("xhr:open('GET', '" + c.url + "')\nxhr.responseType = 4\nxhr:send()", ++calls); });
        EXPECT_EQ(eval("xhr.status"), c.status);
        EXPECT_EQ(eval("xhr.statusText"), c.statusText);
        // Only open has touched the state; unlike a 200, none of these outcomes moves it to 4.
        EXPECT_EQ(eval("xhr.readyState"), "1");
        EXPECT_EQ(object()->getErrorFlag(), c.error);
        // The old body survives in responseText, while xhr.response with type 4 yields nil.
        EXPECT_EQ(eval("xhr.responseText"), "previous");
        EXPECT_EQ(eval("xhr.response"), "nil");
        if (c.header) {
            EXPECT_EQ(eval(std::string("xhr:getResponseHeader('") + c.header + "')"), " 1\r");
        } else {
            // The headers of /first are gone too, even where statusText still shows its "200 OK".
            EXPECT_EQ(eval("xhr:getAllResponseHeaders()"), "");
        }
        if (std::string(c.name) == "scheme") {
            EXPECT_EQ(server.requestCount(), before);
            EXPECT_NE(logged.find("only http and https"), std::string::npos) << logged;
        }
        // open does not reset the response type, so the 4 would carry over into the next round.
        ASSERT_EQ(0, run("xhr.responseType = 0"));
    }

    // A method that matches none sends nothing and comes back as a non-200 success.
    const size_t before = server.requestCount();
    // The handler still runs, although nothing reaches the server and the given body is not stored
    // in the request.
    sendAndWait("xhr:open('Post', '" + url("/first") + "')\nxhr:send('body')", ++calls);
    EXPECT_EQ(server.requestCount(), before);
    EXPECT_EQ(object()->getHttpRequest()->getRequestDataSize(), 0u);
    EXPECT_EQ(eval("xhr.status"), "0");
    EXPECT_EQ(eval("xhr.readyState"), "1");
}

TEST_F(XmlHttpRequest, ARefusedSendDroppedBeforeItsAnswerGivesItsReferencesBack)
{
    // The run ends (the main thread's queue is dropped) before the refusal
    // is answered: the object and the response must not be kept.
    testsupport::logOf([&] { ASSERT_EQ(0, run("xhr:open('GET', 'ftp://127.0.0.1/x')\nxhr:send()")); });
    // The refusal is not answered inside send: it waits in the main thread's queue, and the object
    // stays retained until then.
    EXPECT_EQ(object()->getReferenceCount(), 2u);
    // Dropping the queue destroys the waiting function without running it, so the references must
    // be given back by that destruction and not by the function's body.
    veved2d::Director::getInstance()->getScheduler()->removeAllFunctionsToBePerformedInVevedThread();
    EXPECT_EQ(object()->getReferenceCount(), 1u);
    EXPECT_EQ(global("calls"), "0");
}

TEST_F(XmlHttpRequest, AbortedRequestIsReleasedWithoutHandlerCall)
{
    HttpTestServer::Route held;
    held.hold = true;
    held.body = "late";
    server.setRoute("/held", held);
    // The answer is held back, so the abort surely comes before the response.
    ASSERT_EQ(0, run("xhr:open('GET', '" + url("/held") + "')\nxhr:send()\nxhr:abort()"));
    EXPECT_EQ(eval("xhr.readyState"), "0");
    ASSERT_TRUE(server.waitForHeld(1));
    // abort resets the state but does not end the transfer; the reference is given back only when
    // the response comes through.
    EXPECT_EQ(object()->getReferenceCount(), 2u);
    server.releaseHeld();
    // No handler call will come, so the reference count is the only sign that the response has
    // been dealt with.
    ASSERT_TRUE(loop.runUntil([&] { return object()->getReferenceCount() == 1u; }));
    for (int i = 0; i < 5; ++i)
        loop.frame();
    EXPECT_EQ(global("calls"), "0");
    EXPECT_EQ(eval("xhr.responseText"), "");

    // The handler can go again; a new open clears the aborted flag.
    ASSERT_EQ(0, run("xhr:unregisterScriptHandler()"));
    HttpTestServer::Route ok;
    ok.body = "fine";
    server.setRoute("/ok", ok);
    ASSERT_EQ(0, run("xhr:open('GET', '" + url("/ok") + "')\nxhr:send()"));
    ASSERT_TRUE(loop.runUntil([&] { return object()->getReferenceCount() == 1u; }));
    EXPECT_EQ(global("calls"), "0");
    EXPECT_EQ(eval("xhr.responseText"), "fine");
}

TEST_F(XmlHttpRequest, DesBodiesAreDecrypted)
{
    const std::string plain = "sixteen bytes!!!";
    HttpTestServer::Route sixteen;
    // Encrypting 13 bytes fills them up to 16 with zeros, which decryption does not strip; hence
    // the three zero bytes and the length of 16 below.
    sixteen.body = veved2d::DesCipher().encrypt(plain.substr(0, 13), veved2d::responseDecryptionKey());
    server.setRoute("/des16", sixteen);
    HttpTestServer::Route thirteen;
    thirteen.body = "thirteen byte";
    server.setRoute("/des13", thirteen);

    sendAndWait("xhr:setDESFlag(true)\nxhr:open('GET', '" + url("/des16") + "')\nxhr:send()", 1);
    EXPECT_EQ(global("calls"), "1");
    ASSERT_EQ(0, run("v = xhr.responseText"));
    EXPECT_EQ(global("v"), plain.substr(0, 13) + std::string(3, '\0'));
    EXPECT_EQ(object()->getResponseLength(), 16u);

    std::string logged = testsupport::logOf([&] {
        // The DES flag is still set from the first request. 13 is not a multiple of 8, so
        // decryption yields nothing: status and state read as a success, but the error flag is set
        // and the body is empty.
        sendAndWait("xhr:open('GET', '" + url("/des13?token=secret") + "')\nxhr.responseType = 4\nxhr:send()", 2);
    });
    EXPECT_EQ(eval("xhr.responseText"), "");
    EXPECT_EQ(object()->getResponseLength(), 0u);
    EXPECT_EQ(eval("xhr.status"), "200");
    EXPECT_EQ(eval("xhr.readyState"), "4");
    EXPECT_TRUE(object()->getErrorFlag());
    EXPECT_EQ(eval("xhr.response"), "nil");
    EXPECT_EQ(testsupport::lineCount(logged), 1) << logged;
    // The log line names the size, host and path, but not the query string, which may hold a
    // token, nor the key.
    EXPECT_NE(logged.find("13 bytes from 127.0.0.1/des13"), std::string::npos) << logged;
    EXPECT_EQ(logged.find("secret"), std::string::npos);
    EXPECT_EQ(logged.find(veved2d::responseDecryptionKey()), std::string::npos);
}

TEST_F(XmlHttpRequest, CollectedObjectLivesUntilItsResponse)
{
    HttpTestServer::Route held;
    held.hold = true;
    server.setRoute("/held", held);
    ASSERT_EQ(0, run("xhr:open('GET', '" + url("/held") + "')\nxhr:send()"));
    LuaMinXmlHttpRequest* inFlight = object();
    // There are now three references: Lua's, the request's and this one. Collection takes the
    // first away and the response the second, so the pointer stays usable up to the final release.
    inFlight->retain(); // watch it
    // Lua finalises a userdata in one cycle and frees it in a later one, hence two collections.
    ASSERT_EQ(0, run("xhr = nil; collectgarbage(); collectgarbage()"));
    EXPECT_EQ(inFlight->getReferenceCount(), 2u);
    ASSERT_TRUE(server.waitForHeld(1));
    server.releaseHeld();
    ASSERT_TRUE(loop.runUntil([&] { return inFlight->getReferenceCount() == 1u; }));
    // The handler still ran: it belongs to the object, not to the userdata.
    EXPECT_EQ(global("calls"), "1");
    inFlight->release();
}

// A handler that lets go of the last reference to its request and collects
// it: the completion goes on without the object, which is then deleted.
TEST_F(XmlHttpRequest, AHandlerMayDropItsRequestOnCompletion)
{
    // Registers a route; a closeAfter of -1 stands for an answer that is sent whole.
    auto route = [&](const char* path, int status, const std::string& body, long closeAfter) {
        HttpTestServer::Route answer;
        answer.status = status;
        answer.body = body;
        answer.closeAfter = closeAfter;
        server.setRoute(path, answer);
    };
    route("/ok", 200, "fine", -1);
    route("/missing", 404, "", -1);
    route("/cut", 200, std::string(10000, 'c'), 100);
    const std::string refused = HttpTestServer().url("/x"); // nothing listens there once it is gone
    struct Case {
        std::string url;
        const char* seen;  // status and body the handler read before dropping
    };
    // The completion takes a different course for a success, an error status, a broken transfer, a
    // refused connection and a refused scheme, and each must survive losing the object.
    const Case cases[] = {
        {url("/ok"), "200 fine"},
        {url("/missing"), "0 "},
        {url("/cut"), "0 "},
        {refused, "0 "},
        {"ftp://127.0.0.1/x", "0 "},
    };
    for (const Case& c : cases) {
        // The refused scheme logs a line.
        testsupport::logOf([&] {
            // The handler reaches the request through the global `req` alone, so clearing it and
            // collecting removes Lua's reference while the completion is still running.
            ASSERT_EQ(0, run("dropped = 0\n"
                             "req = cc.XMLHttpRequest:new()\n"
                             "req:registerScriptHandler(function()\n"
                             "  dropped = dropped + 1\n"
                             "  seen = req.status .. ' ' .. req.responseText\n"
                             "  req = nil collectgarbage() collectgarbage()\n"
                             "end)\n"
                             "req:open('GET', '" + c.url + "')\n"
                             "req:send()"));
        });
        // Taken before the first frame, while the object surely exists. After the handler has run
        // the pointer serves only as a lookup key and must not be dereferenced.
        LuaMinXmlHttpRequest* request = object("req");
        ASSERT_NE(request, nullptr);
        ASSERT_TRUE(loop.runUntil([&] { return global("dropped") == "1"; })) << c.url;
        for (int i = 0; i < 5; ++i)
            loop.frame();
        EXPECT_EQ(global("dropped"), "1") << c.url;
        EXPECT_EQ(global("seen"), c.seen) << c.url;
        EXPECT_EQ(global("req"), "nil") << c.url;
        // Deleted: its handler went with it.
        EXPECT_EQ(veved2d::ScriptHandlerMgr::getInstance()->getScriptHandler(
                      request, veved2d::ScriptHandlerMgr::HandlerType::REQUEST_STATE_CHANGED),
                  0)
            << c.url;
    }
}

// Serves connections one after the other: reads the head, answers
// "100 Continue" when asked, and holds the first body unread until the
// gate opens, so that the client is still sending it meanwhile.
class HeldBodyServer {
public:
    struct Received {
        std::string head;
        std::string body;
    };

    // One thread accepts the connections in turn and finishes one before taking the next, so
    // received() lists them in the order they were accepted. Only the first is held at the gate.
    HeldBodyServer(size_t connections)
        : _listenFd(testsupport::listenLoopback(_port))
        , _thread([this, connections] {
            for (size_t i = 0; i < connections; ++i)
                serve(testsupport::acceptWithin(_listenFd, 10000), i == 0);
        })
    {
    }
    ~HeldBodyServer()
    {
        // The order matters: the thread may be waiting at the gate, so the gate opens before the
        // join, and the listening socket closes only once the thread no longer uses it.
        gate.open();
        _thread.join();
        ::close(_listenFd);
    }

    std::string url(const std::string& path) const
    {
        return "http://127.0.0.1:" + std::to_string(_port) + path;
    }
    // Returns a copy made under the lock, as the serving thread may still be adding entries.
    std::vector<Received> received() const
    {
        std::lock_guard<std::mutex> lock(_mutex);
        return _received;
    }

    testsupport::Gate gate;
    std::atomic<bool> firstHeadIn{false};

private:
    void serve(int fd, bool held)
    {
        if (fd < 0)
            return;
        Received in;
        char c;
        // Reading one byte at a time stops exactly at the blank line, so no byte of the body ends
        // up in the head.
        while (in.head.find("\r\n\r\n") == std::string::npos && ::recv(fd, &c, 1, 0) == 1)
            in.head += c;
        // Header names may come in any case. The lowered copy has the same length, so an offset
        // found in it would fit the original as well.
        std::string lower = in.head;
        for (char& l : lower)
            l = static_cast<char>(std::tolower(static_cast<unsigned char>(l)));
        // A client that asked for this may wait for it before sending a large body; the 25 is the
        // length of the text.
        if (lower.find("expect: 100-continue") != std::string::npos)
            testsupport::sendAll(fd, "HTTP/1.1 100 Continue\r\n\r\n", 25);
        // 15 is the length of "content-length:". std::stoul skips the blank and stops at the
        // carriage return; without the header the body counts as empty.
        const size_t at = lower.find("content-length:");
        const size_t length = at == std::string::npos ? 0 : std::stoul(lower.substr(at + 15));
        if (held) {
            // Set before waiting, so the test learns that the first request is under way while its
            // body is still unread.
            firstHeadIn = true;
            gate.pass(10000);
        }
        std::vector<char> buffer(1 << 16);
        while (in.body.size() < length) {
            // Never asks for more than is left of the body. If the client closes early the loop
            // ends, and the short body is recorded as it is.
            const ssize_t n = ::recv(fd, buffer.data(), std::min(buffer.size(), length - in.body.size()), 0);
            if (n <= 0)
                break;
            in.body.append(buffer.data(), static_cast<size_t>(n));
        }
        {
            // Recorded before the answer goes out, so a client that has its answer will find its
            // request in received().
            std::lock_guard<std::mutex> lock(_mutex);
            _received.push_back(std::move(in));
        }
        // "Connection: close" makes the client open a new connection for its next request, as one
        // is served per accept. The -1 leaves out the terminating zero.
        const char answer[] = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok";
        testsupport::sendAll(fd, answer, sizeof answer - 1);
        ::close(fd);
    }

    // Declaration order matters: _port must be initialised before listenLoopback fills it in, and
    // _thread comes last because it uses the other members as soon as it starts.
    uint16_t _port = 0;
    int _listenFd;
    mutable std::mutex _mutex;
    std::vector<Received> _received;
    std::thread _thread;
};

TEST_F(XmlHttpRequest, ASecondSendWhileTheFirstIsInFlightLeavesTheFirstAsSent)
{
    // Far more than the socket buffers hold: the first body is still being
    // sent when the second send replaces the request's fields.
    const size_t size = 16u << 20;
    HeldBodyServer held(2);
    ASSERT_EQ(0, run("xhr:open('POST', '" + held.url("/first") + "')\n"
                     "xhr:setRequestHeader('X-First', 'yes')\n"
                     "xhr:send(string.rep('a', " + std::to_string(size) + "))"));
    // From here the first request is in progress and its body is stuck behind the closed gate, so
    // the next send overlaps with it.
    ASSERT_TRUE(loop.runUntil([&] { return held.firstHeadIn.load(); }));
    // Reuses the same object with another path, header, letter and length; anything that leaks
    // into the first request shows up in one of these.
    ASSERT_EQ(0, run("xhr:open('POST', '" + held.url("/second") + "')\n"
                     "xhr:setRequestHeader('X-Second', 'yes')\n"
                     "xhr:send(string.rep('b', " + std::to_string(size + 4096) + "))"));
    held.gate.open();
    // Both sends end in their own handler call; the limit is raised because 32 MiB have to pass
    // through.
    ASSERT_TRUE(loop.runUntil([&] { return global("calls") == "2"; }, 20000));

    EXPECT_EQ(eval("xhr.status"), "200");
    const auto received = held.received();
    ASSERT_EQ(received.size(), 2u);
    // rfind with position 0 tests for a prefix.
    EXPECT_EQ(received[0].head.rfind("POST /first ", 0), 0u) << received[0].head;
    EXPECT_EQ(received[0].head.find("X-Second"), std::string::npos) << received[0].head;
    // Compared inside EXPECT_TRUE, so a failure prints the size and not 16 MiB of text.
    EXPECT_TRUE(received[0].body == std::string(size, 'a')) << "first body of " << received[0].body.size();
    EXPECT_EQ(received[1].head.rfind("POST /second ", 0), 0u) << received[1].head;
    EXPECT_TRUE(received[1].body == std::string(size + 4096, 'b')) << "second body of " << received[1].body.size();
    // Each send took its own reference, and both have been given back.
    EXPECT_EQ(object()->getReferenceCount(), 1u);
}

} // namespace xhrtest
