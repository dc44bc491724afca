/*
 * Exercises the Lua face of cc.WebSocket against a loopback WebSocket server: creation forms,
 * error texts, event handlers, handler release and collection. Scripts register a function per
 * event kind, 0 open, 1 message, 2 close and 3 error, and the handlers append to the Lua table
 * got. Tests run frames until got or the ready state shows the expected event, then compare
 * strings. Sockets belong to Lua, so tests end by dropping the global ws and collecting, which
 * must also release the handlers and close the connection.
 */
#include "scripting/lua-bindings/modules/cc/network/WebSocketManual.h"
#include "scripting/lua-engine/ScriptHandlerMgr.h"

#include "NetworkBindingsHost.h"
#include "support/LoopbackSockets.h"
#include "support/WebSocketTestServer.h"

#include <gtest/gtest.h>

#include <string>

namespace manualtest {

using testsupport::WebSocketTestServer;

// Tests keep their socket in the global ws, because collect() clears that name; a socket stored
// under another global would survive it.
class WebSocketBindings : public NetworkBindingsHost {
protected:
    // URL is set after the base SetUp, which prepares the Lua state with the network module and
    // the helper functions.
    void SetUp() override
    {
        NetworkBindingsHost::SetUp();
        ASSERT_EQ("", testsupport::runLua(L, "URL = '" + url() + "'"));
    }

    std::string url() const { return "ws://127.0.0.1:" + std::to_string(server.port()) + "/"; }

    // Collects every socket the test left to Lua.
    void collect() { ASSERT_EQ(0, run("ws = nil collectgarbage() collectgarbage()")); }

    WebSocketTestServer server;
};

// What each create form offers the server, and the errors of bad forms.
TEST_F(WebSocketBindings, CreateFormsOfferTheirProtocols)
{
    struct Case {
        const char* create;
        const char* protocols;  // the request's Sec-WebSocket-Protocol
    };
    // In a protocol table strings and numbers are offered and other values skipped, so {'chat', 5,
    // true, 'x'} becomes "chat,5,x". A plain string in second place is the certificate path and
    // offers nothing. With a surplus fourth argument the list isn't offered either, yet the socket
    // still connects.
    const Case cases[] = {
        {"cc.WebSocket:create(URL)", ""},
        {"cc.WebSocket:create(URL, 'ca.pem')", ""},
        {"cc.WebSocket:create(URL, {'chat', 5, true, 'x'})", "chat,5,x"},
        {"cc.WebSocket:create(URL, {'a', 'b'}, 'ca.pem')", "a,b"},
        {"cc.WebSocket:create(URL, {'a'}, 'ca.pem', 7)", ""},
        {"cc.WebSocket:createByAProtocol(URL, 'solo')", "solo"},
        {"cc.WebSocket:createByProtocolArray(URL, protocolArray)", "one,two"},
    };
    // The node in the middle is no string object and has to be left out, which gives "one,two".
    ASSERT_EQ("", testsupport::runLua(L, "protocolArray = CCArray:create()\n"
                                         "protocolArray:addObject(CCString:create('one'))\n"
                                         "protocolArray:addObject(cc.Node:create())\n"
                                         "protocolArray:addObject(CCString:create('two'))"));
    // Doubles as the index of the connection the current case should open on the server.
    int connections = 0;
    for (const Case& c : cases) {
        // No frame has run since create, so the state is still 0, connecting.
        ASSERT_EQ("0", eval("(function() ws = " + std::string(c.create) + " return ws:getReadyState() end)()"))
            << c.create;
        // The request reaches the server at its own pace; the header can be read only after it has
        // arrived.
        ASSERT_TRUE(server.waitForRequest(connections)) << c.create;
        EXPECT_EQ(c.protocols, server.requestHeader("Sec-WebSocket-Protocol", connections)) << c.create;
        EXPECT_EQ(url(), eval("ws.url")) << c.create;
        collect();
        ++connections;
    }
    // Each create opened exactly one connection.
    EXPECT_EQ(connections, server.connectionCount());
}

TEST_F(WebSocketBindings, CreateErrors)
{
    // The class itself counts as argument 1, since these calls pass it explicitly; a missing URL
    // is therefore reported as argument 2.
    const std::string createError = "error in function 'create'.\n     argument #";
    struct Case {
        const char* code;
        std::string expected;
    };
    // The number 5 passes as a URL because Lua converts numbers to strings. The number of
    // arguments picks the form: with one value after the URL a wrong type gives the long message
    // about protocols or certificate path, with two the faulty argument is named by position.
    const Case cases[] = {
        {"err(cc.WebSocket.create, cc.WebSocket)", createError + "2 is '[no object]'; 'string' expected.\n"},
        {"err(cc.WebSocket.create, {}, URL)", createError + "1 is 'table'; 'cc.WebSocket' expected.\n"},
        {"err(cc.WebSocket.create, cc.WebSocket, 5, {})", "ok"},
        {"err(cc.WebSocket.create, cc.WebSocket, URL, true)",
         "The second parameter should be a table contains protocols of string type or a string indicates ca "
         "certificate path!"},
        {"err(cc.WebSocket.create, cc.WebSocket, URL, 'a', 'b')", createError + "3 is 'string'; 'table' expected.\n"},
        {"err(cc.WebSocket.create, cc.WebSocket, URL, {}, true)", createError + "4 is 'boolean'; 'string' expected.\n"},
        {"err(cc.WebSocket.createByAProtocol, cc.WebSocket, URL)",
         "error in function 'createByAProtocol'.\n     argument #3 is '[no object]'; 'string' expected.\n"},
        {"err(cc.WebSocket.createByProtocolArray, cc.WebSocket, URL, {})",
         "error in function 'createByProtocolArray'.\n     argument #3 is 'table'; 'CCArray' expected.\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, eval(c.code)) << c.code;
    // The accepted case returns an object that err throws away, so it waits for the collector.
    collect();
}

TEST_F(WebSocketBindings, EmptyUrlGivesAnIdleObject)
{
    EXPECT_EQ("0", eval("(function() ws = cc.WebSocket:create('') return ws:getReadyState() end)()"));
    EXPECT_EQ("", eval("ws.url"));
    // Without a URL no connection is started, so the state stays at 0 however many frames run, and
    // no event moves it on.
    for (int i = 0; i < 50; ++i)
        frame(1.0f / 60);
    EXPECT_EQ("0", eval("ws:getReadyState()"));
    EXPECT_EQ(0, server.connectionCount());
    collect();
}

// The four handlers, frames of both kinds each way, the selected protocol.
TEST_F(WebSocketBindings, HandlersReceiveEventsAndMessagesAsSent)
{
    server.setProtocol("chat");
    // The handlers are set after create but before any frame runs, so the open event can't be
    // missed. The kind 1.9 is cut to 1 and serves as the message handler. Each note holds the
    // event name, the number of arguments and the first argument; the inner parentheses in
    // show((...)) drop the rest.
    ASSERT_EQ("", testsupport::runLua(L, R"(
got = {}
local function note(name)
  return function(...) got[#got + 1] = name .. ' ' .. count(...) .. ' ' .. show((...)) end
end
ws = cc.WebSocket:create(URL, {'chat'})
ws:registerScriptHandler(note('open'), 0)
ws:registerScriptHandler(note('message'), 1.9)
ws:registerScriptHandler(note('close'), 2)
ws:registerScriptHandler(note('error'), 3)
ws:registerScriptHandler(note('no kind'), 0 / 0) -- names no handler, replaces none
)"));
    ASSERT_TRUE(pumpUntilLua("ws:getReadyState() == 1"));
    EXPECT_EQ("\"chat\"", eval("show(ws.protocol)"));

    // The length is given because a literal alone would end at the zero byte. The message must
    // reach Lua with all three bytes, which show prints as "t\000x".
    server.sendText(std::string("t\0x", 3));
    server.sendBinary(std::string("\x01\x02\xff", 3));
    // An empty binary message still calls the handler, with an empty table.
    server.sendBinary("");
    // One open event plus the three messages.
    ASSERT_TRUE(pumpUntilLua("#got == 4"));
    EXPECT_EQ("open 1 \"\"", eval("got[1]"));
    EXPECT_EQ("message 1 \"t\\000x\"", eval("got[2]"));
    EXPECT_EQ("message 1 {1,2,255}", eval("got[3]"));
    EXPECT_EQ("message 1 {}", eval("got[4]"));

    // Text without a zero byte goes out as a text frame, while 'a\0b' is sent as binary with all
    // three bytes. The number 42 is converted and sent as the text "42".
    ASSERT_EQ(0, run("ws:sendString('plain') ws:sendString('a\\0b') ws:sendString(42)"));
    ASSERT_TRUE(server.waitForMessages(3));
    const auto messages = server.messages();
    ASSERT_EQ(3u, messages.size());
    EXPECT_FALSE(messages[0].binary);
    EXPECT_EQ("plain", messages[0].payload);
    EXPECT_TRUE(messages[1].binary);
    EXPECT_EQ(std::string("a\0b", 3), messages[1].payload);
    EXPECT_FALSE(messages[2].binary);
    EXPECT_EQ("42", messages[2].payload);

    // The second close must raise no error.
    ASSERT_EQ(0, run("ws:close() ws:close()"));
    ASSERT_TRUE(pumpUntilLua("#got == 5"));
    EXPECT_EQ("close 1 \"\"", eval("got[5]"));
    EXPECT_EQ("3", eval("ws:getReadyState()"));
    // Sending on a closed socket is ignored: the script sees no error and the server's count stays
    // at three.
    ASSERT_EQ(0, run("ws:sendString('late')"));
    EXPECT_EQ(3u, server.messages().size());
    collect();
}

TEST_F(WebSocketBindings, ErrorHandlerOnARefusedConnection)
{
    // The listener is opened to obtain a free port and closed again, so that a connection to this
    // port is refused.
    uint16_t port = 0;
    const int fd = testsupport::listenLoopback(port);
    ::close(fd);
    ASSERT_EQ("", testsupport::runLua(L, "got = {}\n"
                                         "ws = cc.WebSocket:create('ws://127.0.0.1:" + std::to_string(port) + "/')\n"
                                         "ws:registerScriptHandler(function(...) got[#got + 1] = 'error ' .. "
                                         "count(...) .. ' ' .. show((...)) end, 3)"));
    // Only the error handler is registered, so every entry in got is an error call; the first one
    // is examined.
    ASSERT_TRUE(pumpUntilLua("#got >= 1"));
    EXPECT_EQ("error 1 \"\"", eval("got[1]"));
    collect();
}

// Handler ids: a replaced one is released, an unregistered one too, and
// the collector releases the rest.
TEST_F(WebSocketBindings, HandlerIdsAreReleased)
{
    // Counts are compared with this starting value, as the state may hold other stored functions
    // already.
    const int stored = storedFunctions();
    // Three functions are registered, but the second for kind 1 replaces the first, which leaves
    // two stored.
    ASSERT_EQ(0, run("ws = cc.WebSocket:create(URL)\n"
                     "ws:registerScriptHandler(function() end, 1)\n"
                     "ws:registerScriptHandler(function() end, 1)\n"
                     "ws:registerScriptHandler(function() end, 2)"));
    EXPECT_EQ(stored + 2, storedFunctions());
    // Removes the close handler, so the message handler alone remains.
    ASSERT_EQ(0, run("ws:unregisterScriptHandler(2)"));
    EXPECT_EQ(stored + 1, storedFunctions());
    // Collecting earlier could drop the socket before it had connected, and there would be no
    // connection whose closing could be checked.
    ASSERT_TRUE(server.waitForRequest(0));
    collect();
    EXPECT_EQ(stored, storedFunctions());
    EXPECT_TRUE(server.waitForClosed(0)) << "the collector closes the connection";
}

TEST_F(WebSocketBindings, NilReceiversAndArgumentErrors)
{
    struct Case {
        const char* code;
        const char* expected;
    };
    // A nil receiver is accepted: getReadyState returns -1 and the other methods do nothing. A
    // receiver of a wrong type raises an error instead, and so does a surplus argument to
    // getReadyState.
    const Case cases[] = {
        {"cc.WebSocket.getReadyState(nil)", "-1"},
        {"err(cc.WebSocket.close, nil)", "ok"},
        {"err(cc.WebSocket.sendString, nil, 'x')", "ok"},
        {"err(cc.WebSocket.registerScriptHandler, nil, print, 1)", "ok"},
        {"err(cc.WebSocket.unregisterScriptHandler, nil, 1)", "ok"},
        {"err(cc.WebSocket.getReadyState, ws, 1)",
         "error in function 'getReadyState'.\n     argument #2 is 'number'; '[no object]' expected.\n"},
        {"err(cc.WebSocket.close, {})", "error in function 'close'.\n     argument #1 is 'table'; 'cc.WebSocket' expected.\n"},
        {"err(cc.WebSocket.sendString, ws, {})",
         "error in function 'sendString'.\n     argument #2 is 'table'; 'string' expected.\n"},
        {"err(cc.WebSocket.registerScriptHandler, ws, 1, 1)",
         "error in function 'registerScriptHandler'.\n     argument #2 is 'number'; '[not function]' expected.\n"},
        {"err(cc.WebSocket.registerScriptHandler, ws, print)",
         "error in function 'registerScriptHandler'.\n     argument #3 is '[no object]'; 'number' expected.\n"},
        {"err(cc.WebSocket.unregisterScriptHandler, ws, 'x')",
         "error in function 'unregisterScriptHandler'.\n     argument #2 is 'string'; 'number' expected.\n"},
    };
    // An idle socket is enough, since every case is about argument checks. The cases are strings
    // evaluated later, so ws may be created after the table.
    ASSERT_EQ(0, run("ws = cc.WebSocket:create('')"));
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, eval(c.code)) << c.code;
    collect();
}

// A message delivered while the caller has values on the stack leaves them there.
TEST_F(WebSocketBindings, MessagesKeepTheCallersStack)
{
    ASSERT_EQ(0, run("got = {}\n"
                     "ws = cc.WebSocket:create(URL)\n"
                     "ws:registerScriptHandler(function(m) got[#got + 1] = show(m) end, 1)"));
    // The object is taken from the Lua stack so that onMessage can be called directly, without a
    // server message or a frame.
    lua_getglobal(L, "ws");
    auto* ws = static_cast<veved2d::LuaWebSocket*>(tolua_tousertype(L, -1, nullptr));
    ASSERT_NE(nullptr, ws);
    // This string and ws below it play the part of the caller's values; each delivery must leave
    // the height at 2.
    lua_pushliteral(L, "mine");
    const int top = lua_gettop(L);
    // There is no terminating zero, so data.len alone marks the end. The byte 0xfe must reach Lua
    // as 254, not as a negative number, even where char is signed.
    char bytes[] = {'\x01', '\xfe'};
    veved2d::network::WebSocket::Data data;
    data.bytes = bytes;
    data.len = 2;
    // The same two bytes go through both paths: as binary they arrive as the table {1,254}, as
    // text they arrive as a string.
    for (bool binary : {true, false}) {
        data.isBinary = binary;
        ws->onMessage(ws, data);
        EXPECT_EQ(top, lua_gettop(L)) << binary;
    }
    EXPECT_STREQ("mine", lua_tostring(L, -1));
    // Clearing the stack removes its reference to ws; otherwise collect() could not free the
    // socket.
    lua_settop(L, 0);
    EXPECT_EQ("{1,254}", eval("got[1]"));
    EXPECT_EQ("\"\x01\xfe\"", eval("got[2]"));
    collect();
}

// A handler that lets go of the last reference to its socket and collects
// it: the event's delivery goes on without the object, and no later event
// of that socket comes, not even the close that follows an error.
TEST_F(WebSocketBindings, AHandlerMayDropItsSocketOnAnyEvent)
{
    struct Case {
        int kind;              // the handler type that drops the socket
        const char* events;    // every handler call, in order
        WebSocketTestServer::Handshake handshake;
        bool pastTheBound = false; // a message past the size bound comes after the open
    };
    // A refused handshake reports an error without an open before it, while the oversized message
    // fails a connection that was already open. In both cases the list ends at the error, so a
    // close event after the drop would show up as an extra word.
    const Case cases[] = {
        {0, "open", WebSocketTestServer::Handshake::ACCEPT},
        {1, "open message", WebSocketTestServer::Handshake::ACCEPT},
        {2, "open close", WebSocketTestServer::Handshake::ACCEPT},
        {3, "error", WebSocketTestServer::Handshake::REFUSE},
        {3, "open error", WebSocketTestServer::Handshake::ACCEPT, true},
    };
    // The [0] entry is explicit and the rest of the list starts at 1, so names matches the handler
    // kinds 0 to 3. drop records its event first, then clears ws and collects while the handler is
    // still running.
    ASSERT_EQ(0, run("names = {[0] = 'open', 'message', 'close', 'error'}\n"
                     "function note(kind) return function() got[#got + 1] = names[kind] end end\n"
                     "function drop(kind) return function()\n"
                     "  got[#got + 1] = names[kind]\n"
                     "  ws = nil collectgarbage() collectgarbage()\n"
                     "end end"));
    for (const Case& c : cases) {
        // The handshake and extensions must be set before create, which starts the connection.
        server.setHandshake(c.handshake);
        // Compressed, the message is small on the wire.
        server.setExtensions(c.pastTheBound ? "permessage-deflate; server_no_context_takeover" : "");
        const std::string kind = std::to_string(c.kind);
        // Every kind first gets a recording handler, then the one under test is replaced by the
        // dropping one. Events after the drop would thus be recorded too.
        ASSERT_EQ(0, run("got = {}\n"
                         "ws = cc.WebSocket:create(URL)\n"
                         "for kind = 0, 3 do ws:registerScriptHandler(note(kind), kind) end\n"
                         "ws:registerScriptHandler(drop(" + kind + "), " + kind + ")"));
        // The address is kept for the handler lookup at the end, where it serves as a key and is
        // not dereferenced. It is popped at once, because a reference left on the stack would keep
        // the socket alive.
        lua_getglobal(L, "ws");
        void* ws = tolua_tousertype(L, -1, nullptr);
        lua_pop(L, 1);
        ASSERT_NE(nullptr, ws);
        // The open and refused cases need nothing from the server, as connecting alone triggers
        // them. The others wait for the open event first, so that the order in got is fixed.
        if (c.kind == 1 || c.kind == 2 || c.pastTheBound) {
            ASSERT_TRUE(pumpUntilLua("got[1] == 'open'")) << kind;
            // One byte past kMaxMessageSize is the smallest message that breaks the bound.
            if (c.pastTheBound)
                server.sendRaw(WebSocketTestServer::messageFrames(
                    false, std::string(veved2d::network::WebSocket::kMaxMessageSize + 1, 'w'), true));
            else if (c.kind == 1)
                server.sendText("hello");
            else
                server.sendClose(1000);
        }
        ASSERT_TRUE(pumpUntilLua("ws == nil")) << kind;
        // Some more frames give a late event the chance to appear before the list is compared.
        for (int i = 0; i < 20; ++i)
            frame(1.0f / 60);
        EXPECT_EQ(c.events, eval("table.concat(got, ' ')")) << kind;
        // The collector deleted the object: its handlers are gone.
        for (int type = 0; type < 4; ++type)
            EXPECT_EQ(0, veved2d::ScriptHandlerMgr::getInstance()->getScriptHandler(
                             ws, static_cast<veved2d::ScriptHandlerMgr::HandlerType>(
                                     type + static_cast<int>(veved2d::ScriptHandlerMgr::HandlerType::WEBSOCKET_OPEN))))
                << kind;
        // Letting go of the object must also end its connection, whichever event it happened on.
        EXPECT_TRUE(server.waitForClosed(-1)) << kind;
    }
}

} // namespace manualtest
