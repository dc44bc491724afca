/*
 * Runs cc.CClientSocket from Lua against a real TCP server on the loopback address. Network events
 * reach the script as commands: they are queued in the kernel singleton, and the script's handler
 * runs when the test pumps the client kernel. Nothing arrives without pumping, so the tests wait
 * by pumping until a condition holds or time runs out. The end of a socket's service is seen
 * through the kernel's log, where the line "delete cash" is counted.
 */
#include "client-kernel/ClientKernel.h"
#include "client-kernel/ClientSocket.h"
#include "client-kernel/LuaKernelClasses.h"
#include "client-kernel/QVKernel.h"
#include "client-kernel/net/LoopbackGameServer.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/WeakRef.h"
#include "support/LuaTestHost.h"

#include <gtest/gtest.h>
#include <tolua++.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace {

using kerneltest::Bytes;
using kerneltest::LoopbackGameServer;

// A script drives cc.CClientSocket against a loopback server while the
// client kernel pumps the kernel singleton.
class ClientSocketBridgeTest : public testsupport::LuaTestHost, public ILog {
protected:
    void SetUp() override
    {
        LuaTestHost::SetUp();
        // The singleton outlives each test, so messages left by an earlier one are discarded here.
        // This happens before SetLog, so deletions made by these passes are not counted.
        GetQVKernel()->DispatchMessages(nullptr, 1000);
        GetQVKernel()->SetLog(this);
        veved2d::lua_register_CCmd_Data(L);
        veved2d::lua_register_Integer64(L);
        veved2d::lua_register_CClientSocket(L);
        kernel = new CClientKernel();
        // The handler writes each command as main, sub, length and current length. Command 0,2
        // gets the error code as a word, and commands with a nonzero main number get their payload
        // bytes. A refused connection thus reads "0,2,2,0,3": two payload bytes that hold code 3.
        ASSERT_EQ(run("got = {} "
                      "function onCommand(cmd) "
                      "  local t = {cmd:getmain(), cmd:getsub(), cmd:getlen(), cmd:getcurlen()} "
                      "  if cmd:getmain() == 0 and cmd:getsub() == 2 then t[#t + 1] = cmd:readword() end "
                      "  if cmd:getmain() ~= 0 then for i = 1, cmd:getlen() do t[#t + 1] = cmd:readbyte() end end "
                      "  got[#got + 1] = table.concat(t, ',') "
                      "end "
                      "sock = cc.CClientSocket:createSocket(onCommand)"),
                  0);
    }

    void TearDown() override
    {
        // The script lets go of its socket; its service ends and is deleted.
        if (connected) {
            run("sock:relaseSocket()");
            // Deletion happens in a kernel pass, so waiting without pumping would not get there.
            EXPECT_TRUE(pumpUntil([&] { return deletes > 0; }, 5000));
        }
        // The singleton must not keep a pointer to this fixture once the test is over.
        GetQVKernel()->SetLog(nullptr);
        kernel->release();
        LuaTestHost::TearDown();
    }

    void WriteLog(const char* text) override { deletes += std::string(text) == "delete cash"; }

    // Pumps until done() holds and returns false on timeout, so callers have to check the result.
    // The condition is tested first, so one that already holds costs no pump. The short sleep
    // gives the network threads time to run.
    template <typename Done>
    bool pumpUntil(Done done, int timeoutMs = 3000)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            kernel->PumpMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    // Waits for at least this many commands. The tests then compare the full text, which also
    // catches extra ones.
    bool waitForCommands(int count) { return pumpUntil([&] { return commandCount() >= count; }); }
    int commandCount() { return std::stoi(eval("#got")); }
    std::string commands() { return eval("table.concat(got, ' ')"); }
    bool waitForSeen(int count) { return pumpUntil([&] { return std::stoi(eval("#seen")) >= count; }); }

    void connectScript(LoopbackGameServer& server)
    {
        // connectSocket returns before the connection is reported. Its outcome arrives later as a
        // command: 0,1 for success or 0,2 for an error.
        ASSERT_EQ(eval("sock:connectSocket('127.0.0.1', " + std::to_string(server.port()) + ")"), "true");
        // Set before the remaining assertions, so that TearDown still releases the socket if one
        // of them fails. An ASSERT here leaves just this helper, not the calling test.
        connected = true;
        ASSERT_TRUE(server.acceptClient());
        ASSERT_TRUE(waitForCommands(1));
        ASSERT_EQ(commands(), "0,1,0,0");
    }

    CClientKernel* kernel = nullptr;
    bool connected = false;
    std::atomic<int> deletes{0}; // network threads write to the log too
};

TEST_F(ClientSocketBridgeTest, ScriptSeesConnectedThenDataThenErrorFourWhenTheServerCloses)
{
    LoopbackGameServer server;
    connectScript(server);

    ASSERT_EQ(run("local c = cc.CCmd_Data:create(0) c:setcmdinfo(5, 7) c:pushbyte(65) c:pushbyte(66) c:pushbyte(67) "
                  "sent = sock:sendData(c) "
                  "sentAgain = sock:connectSocket('127.0.0.1', 1)"),
              0);
    EXPECT_EQ(eval("sent"), "true");
    EXPECT_EQ(eval("sentAgain"), "false"); // connects once
    // The packet is 8 header bytes and 3 payload bytes. Its length field 0B 00 counts all 11, and
    // 05 00 and 07 00 are the main and sub numbers.
    ASSERT_TRUE(server.waitForBytes(11));
    EXPECT_EQ(server.received(), (Bytes{0x01, 0x00, 0x0B, 0x00, 0x05, 0x00, 0x07, 0x00, 0x41, 0x42, 0x43}));

    ASSERT_TRUE(server.sendRaw(LoopbackGameServer::packet(300, 2, {1, 2, 3, 4, 5, 6}), true));
    // The data is awaited before the server closes, so the order of the commands is fixed when
    // they are compared.
    ASSERT_TRUE(waitForCommands(2));
    server.closeClient();
    ASSERT_TRUE(waitForCommands(3));
    EXPECT_EQ(commands(), "0,1,0,0 300,2,6,0,1,2,3,4,5,6 0,2,2,0,4");
}

TEST_F(ClientSocketBridgeTest, RefusedConnectDeliversOneErrorWithCodeThree)
{
    kerneltest::RefusingPort refusing;
    // The call still returns true, because the refusal is found only later and comes as a command.
    ASSERT_EQ(eval("sock:connectSocket('127.0.0.1', " + std::to_string(refusing.port()) + ", 'key')"), "true");
    connected = true;
    ASSERT_TRUE(waitForCommands(1));
    // These extra pumps give a second error the chance to show up before the exact comparison.
    for (int i = 0; i < 20; ++i)
        kernel->PumpMessages();
    EXPECT_EQ(commands(), "0,2,2,0,3");
}

TEST_F(ClientSocketBridgeTest, AfterCloseSocketTheHandlerStillReceivesTheConnection)
{
    LoopbackGameServer server;
    connectScript(server);
    lua_getglobal(L, "sock");
    // tolua hands out a void pointer. It is read as a Ref first and then cast down, which stays
    // right even if the two types do not share an address.
    auto* socket = static_cast<veved2d::CClientSocket*>(static_cast<veved2d::Ref*>(tolua_tousertype(L, -1, nullptr)));
    lua_settop(L, 0);
    ASSERT_NE(socket, nullptr);
    socket->retain(); // only this test can still stop the service

    // closeSocket returns true but does not end the delivery: the packet below still arrives, and
    // so does the command for the server's closing.
    EXPECT_EQ(eval("sock:closeSocket()"), "true");
    ASSERT_TRUE(server.sendPacket(9, 1, {0x7F}));
    ASSERT_TRUE(waitForCommands(2));
    EXPECT_EQ(commands(), "0,1,0,0 9,1,1,0,127");
    server.closeClient();
    ASSERT_TRUE(waitForCommands(3));

    // Stop comes before release, while the test's own reference still keeps the socket alive.
    socket->Stop();
    socket->release();
    EXPECT_TRUE(pumpUntil([&] { return deletes > 0; }, 5000));
    // The service is already gone, so TearDown skips its own release and wait.
    connected = false;
}

// A handler that lets go of the last reference to its socket and collects
// it: the pump goes on delivering, and the socket and its service are gone.
TEST_F(ClientSocketBridgeTest, AHandlerMayDropItsSocketOnAnyMessage)
{
    struct Case {
        int mainCmd, subCmd;  // the message whose handler drops the socket
        const char* seen;
    };
    // The handler drops the socket on connection, on data or on the closing error. The expected
    // text ends with that message, so nothing may be delivered after the drop.
    const Case cases[] = {
        {0, 1, "0,1"},
        {9, 1, "0,1 9,1"},
        {0, 2, "0,1 9,1 0,2"},
    };
    for (const Case& c : cases) {
        const std::string name = std::to_string(c.mainCmd) + "," + std::to_string(c.subCmd);
        LoopbackGameServer server;
        // The handler clears own before collecting, so the collector finds no reference there. It
        // tests own first, so the drop runs only once.
        ASSERT_EQ(run("seen = {} "
                      "own = cc.CClientSocket:createSocket(function(cmd) "
                      "  seen[#seen + 1] = cmd:getmain() .. ',' .. cmd:getsub() "
                      "  if own and cmd:getmain() == " + std::to_string(c.mainCmd) +
                      "      and cmd:getsub() == " + std::to_string(c.subCmd) + " then "
                      "    own:relaseSocket() own = nil collectgarbage() collectgarbage() "
                      "  end "
                      "end)"),
                  0);
        lua_getglobal(L, "own");
        // A weak reference lets the test see the socket's destruction without keeping it alive.
        veved2d::WeakRef<veved2d::CClientSocket> socket(
            static_cast<veved2d::CClientSocket*>(static_cast<veved2d::Ref*>(tolua_tousertype(L, -1, nullptr))));
        lua_settop(L, 0);
        ASSERT_NE(socket.get(), nullptr);
        // The script's reference is the only one left.
        veved2d::AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
        // The counter runs on across the cases, so each compares with its own starting value.
        const int deleted = deletes;

        ASSERT_EQ(eval("own:connectSocket('127.0.0.1', " + std::to_string(server.port()) + ")"), "true") << name;
        ASSERT_TRUE(server.acceptClient()) << name;
        ASSERT_TRUE(waitForSeen(1)) << name;
        // The server goes on only while the script still has its socket. In the first case own is
        // nil after the connection, and both steps are skipped.
        if (eval("own") != "nil") {
            ASSERT_TRUE(server.sendPacket(9, 1, {0x7F})) << name;
            ASSERT_TRUE(waitForSeen(2)) << name;
        }
        if (eval("own") != "nil") {
            server.closeClient();
            ASSERT_TRUE(waitForSeen(3)) << name;
        }
        EXPECT_EQ(eval("own"), "nil") << name;
        EXPECT_TRUE(pumpUntil([&] { return deletes > deleted; }, 5000)) << name << ": the service is deleted";
        // A late message for the dropped socket would be delivered by these pumps and appear in
        // seen.
        for (int i = 0; i < 20; ++i)
            kernel->PumpMessages();
        EXPECT_EQ(eval("table.concat(seen, ' ')"), c.seen) << name;
        EXPECT_EQ(socket.get(), nullptr) << name;
    }
}

} // namespace
