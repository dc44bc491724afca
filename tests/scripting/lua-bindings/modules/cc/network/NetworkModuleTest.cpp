/*
 * Checks what registering the network module leaves in a Lua state: the socket libraries in
 * package.preload, working cc classes and an untouched stack. The fixture has already registered
 * the module once, so the first test's own call is a repeat. Another test clears the search paths
 * and uses the preloaded libraries for real HTTP and TCP exchanges. The last one builds a bare
 * state without a globals entry and expects registration to do nothing.
 */
#include "scripting/lua-bindings/modules/cc/network/NetworkModuleManual.h"

#include "NetworkBindingsHost.h"
#include "scripting/lua-engine/LuaRegistrars.h"
#include "support/HttpTestServer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace manualtest {

using testsupport::HttpTestServer;

class NetworkModule : public NetworkBindingsHost {};

TEST_F(NetworkModule, PreloadHoldsTheSocketModules)
{
    struct Case {
        const char* module;
        const char* kind;
    };
    // For a function, debug.getinfo reports 'C' or 'Lua' as its kind: two loaders are C functions,
    // the other ten are Lua chunks.
    const Case cases[] = {
        {"socket.core", "C"},     {"mime.core", "C"},   {"ltn12", "Lua"},      {"mime", "Lua"},
        {"socket.ftp", "Lua"},    {"socket.headers", "Lua"}, {"socket.http", "Lua"}, {"socket.mbox", "Lua"},
        {"socket.smtp", "Lua"},   {"socket.tp", "Lua"}, {"socket.url", "Lua"}, {"socket", "Lua"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.kind, eval("debug.getinfo(package.preload['" + std::string(c.module) + "']).what == 'C' and "
                               "'C' or 'Lua'"))
            << c.module;
    // Together with the twelve names above this pins the exact set; a further preload entry fails
    // here.
    EXPECT_EQ("12", eval("(function() local n = 0 for _ in pairs(package.preload) do n = n + 1 end return n end)()"));

    // Registering again leaves the stack as it was and the classes working.
    lua_settop(L, 0);
    // The 7 is a marker: the call returns 1 yet must neither push a value nor remove this one.
    lua_pushinteger(L, 7);
    EXPECT_EQ(1, veved2d::lua_register_network_module(L));
    EXPECT_EQ(1, lua_gettop(L));
    lua_settop(L, 0);
    EXPECT_EQ("[cc.Downloader] 0", eval("tostring(cc.Downloader:new()) .. ' ' .. cc.WebSocket:create(''):getReadyState()"));
    EXPECT_EQ("0", eval("tostring(cc.XMLHttpRequest:new().readyState)"));

    // The entry is looked up by name and must hold this very function; a missing name leaves
    // entered false.
    bool entered = false;
    for (size_t i = 0; i < veved2d::kLuaModuleRegistrarCount; ++i)
        if (std::strcmp(veved2d::kLuaModuleRegistrars[i].name, "lua_register_network_module") == 0)
            entered = veved2d::kLuaModuleRegistrars[i].registrar == veved2d::lua_register_network_module;
    EXPECT_TRUE(entered);
}

// Nothing on the search paths: the modules come from the executable.
TEST_F(NetworkModule, RequireWithEmptySearchPaths)
{
    HttpTestServer server;
    HttpTestServer::Route route;
    route.body = "hello from the loopback";
    route.headers = {{"X-Test", "yes"}};
    server.setRoute("/page", route);
    // With both paths empty, require can find a module in package.preload only.
    ASSERT_EQ("", testsupport::runLua(L, "package.path = '' package.cpath = ''\n"
                                         "socket = require('socket')\n"
                                         "http = require('socket.http')\n"
                                         "mime = require('mime')"));
    EXPECT_EQ("true", eval("socket._VERSION:find('^LuaSocket ') ~= nil"));
    // The extra parentheses cut the results of mime.b64 to the first one.
    EXPECT_EQ("aGVsbG8=", eval("(mime.b64('hello'))"));

    // The request blocks this thread until the answer is there. LuaSocket lower-cases header
    // names, so X-Test is read as x-test.
    ASSERT_EQ("", testsupport::runLua(L, "body, code, headers = http.request('" + server.url("/page") + "')"));
    EXPECT_EQ("200 yes hello from the loopback", eval("code .. ' ' .. headers['x-test'] .. ' ' .. body"));

    // A plain TCP exchange with the same server.
    ASSERT_EQ("", testsupport::runLua(L, "local c = socket.tcp()\n"
                                         "c:settimeout(5)\n"
                                         "assert(c:connect('127.0.0.1', " + std::to_string(server.port()) + "))\n"
                                         "assert(c:send('GET /page HTTP/1.0\\r\\n\\r\\n'))\n"
                                         "statusLine = c:receive('*l')\n"
                                         "c:close()"));
    // The '*l' pattern returns the line without its line end.
    EXPECT_EQ("HTTP/1.1 200 OK", eval("statusLine"));
    // One request from http.request and one from the raw socket.
    EXPECT_EQ(2u, server.requestCount());
}

TEST(NetworkModuleRegistration, NothingWhenGlobalsAreNoTable)
{
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    // This clears the _G field, not the table behind it, so lua_getglobal still works below and
    // package is still found.
    lua_pushnil(L);
    lua_setglobal(L, "_G");
    lua_pushnil(L);
    lua_setglobal(L, "cc");
    // The result is 1 here too, although nothing was registered: cc stays nil and preload gets no
    // socket.core.
    EXPECT_EQ(1, veved2d::lua_register_network_module(L));
    EXPECT_EQ(0, lua_gettop(L));
    lua_getglobal(L, "cc");
    EXPECT_TRUE(lua_isnil(L, -1));
    lua_getglobal(L, "package");
    lua_getfield(L, -1, "preload");
    lua_getfield(L, -1, "socket.core");
    EXPECT_TRUE(lua_isnil(L, -1));
    lua_close(L);
}

} // namespace manualtest
