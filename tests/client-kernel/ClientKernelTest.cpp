/*
 * Pushes messages into the kernel singleton by hand and checks what a Lua function receives once
 * the client kernel pumps them. The fixture builds the Lua state and registers record, whose id
 * travels inside a message as its handler. PumpMessages turns queued messages into command
 * objects, and record adds one row per call to the global got, which the tests read back through
 * eval. The queue outlives a single test, so setup drains it before anything is pushed. The last
 * test leaves Lua out and follows a socket's service back to the kernel.
 */
#include "client-kernel/ClientKernel.h"
#include "client-kernel/ClientSocket.h"
#include "client-kernel/LuaKernelClasses.h"
#include "client-kernel/QVKernel.h"
#include "scripting/lua-engine/ToluaFix.h"
#include "support/LuaTestHost.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The Lua engine with the kernel classes, a client kernel pumping the
// kernel singleton, and a Lua function "record" kept under `handler`.
class ClientKernelTest : public testsupport::LuaTestHost {
protected:
    void SetUp() override
    {
        LuaTestHost::SetUp();
        GetQVKernel()->DispatchMessages(nullptr, 1000); // leftovers of other tests
        veved2d::lua_register_CCmd_Data(L);
        veved2d::lua_register_Integer64(L);
        veved2d::lua_register_CClientSocket(L);
        kernel = new CClientKernel();
        ASSERT_TRUE(kernel->Init());
        // A row starts with main, sub, length and read position, taken before any read, so the
        // position shows as 0. Values are read just for 0/2, as one word, and for main 300, byte
        // by byte up to getlen. The command also stays in last, so it can be queried after the
        // handler has returned.
        ASSERT_EQ(run("got = {} "
                      "function record(cmd) "
                      "  local t = {cmd:getmain(), cmd:getsub(), cmd:getlen(), cmd:getcurlen()} "
                      "  if cmd:getmain() == 0 and cmd:getsub() == 2 then t[#t + 1] = cmd:readword() end "
                      "  if cmd:getmain() == 300 then for i = 1, cmd:getlen() do t[#t + 1] = cmd:readbyte() end end "
                      "  got[#got + 1] = table.concat(t, ',') "
                      "  last = cmd "
                      "end"),
                  0);
        // Registration takes a stack index and returns the id that messages carry. The slot is
        // cleared afterwards because the tests expect an empty stack after a pump.
        lua_getglobal(L, "record");
        handler = toluafixRegisterFunction(L, lua_gettop(L));
        lua_settop(L, 0);
        ASSERT_GT(handler, 0);
    }

    void TearDown() override
    {
        // Gives up the reference held since new while the Lua host is still up.
        kernel->release();
        LuaTestHost::TearDown();
    }

    CClientKernel* kernel = nullptr;
    int handler = 0;
};

TEST_F(ClientKernelTest, EachMessageKindBecomesItsCommand)
{
    IQVKernel* q = GetQVKernel();
    const unsigned char data[6] = {1, 2, 3, 4, 5, 6};
    // Low byte first: readword in the handler makes 4 of these two bytes.
    const unsigned char code[2] = {4, 0};
    q->PushMessage(KERNEL_MSG_CONNECTED, handler, 0, 0, nullptr, 0);
    q->PushMessage(KERNEL_MSG_DATA, handler, 300, 2, data, 6);
    q->PushMessage(KERNEL_MSG_DATA, handler, 7, 8, nullptr, 0);
    q->PushMessage(KERNEL_MSG_CLOSED, handler, 0, 0, nullptr, 0);
    q->PushMessage(KERNEL_MSG_ERROR, handler, 0, 2, code, 2);
    q->PushMessage(9, handler, 1, 1, nullptr, 0); // unknown kind: ignored
    kernel->PumpMessages(0.016f);

    // Connected and closed were pushed with 0, 0 and come out as 0,1 and 0,3, so the pump supplies
    // their sub. Data keeps the pushed pair, the error row ends in the word 4, and kind 9 adds no
    // row.
    EXPECT_EQ(eval("table.concat(got, ' ')"), "0,1,0,0 300,2,6,0,1,2,3,4,5,6 7,8,0,0 0,3,0,0 0,2,2,0,4");
    EXPECT_EQ(eval("math.abs(last:gettime() - os.time()) < 5"), "true");
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(ClientKernelTest, PumpDeliversAtMostOneHundredPerFrameInOrder)
{
    for (int i = 0; i < 250; ++i) {
        // Lives for one iteration only, so the values checked below depend on the kernel keeping
        // its own copy of the data.
        const unsigned char byte = static_cast<unsigned char>(i);
        GetQVKernel()->PushMessage(KERNEL_MSG_DATA, handler, 300, 0, &byte, 1);
    }
    // Running totals after each pump: 100, 100 and 50 messages are delivered, then none.
    const char* expected[] = {"100", "200", "250", "250"};
    for (const char* count : expected) {
        kernel->PumpMessages();
        EXPECT_EQ(eval("#got"), count);
    }
    EXPECT_EQ(eval("got[1] .. ' ' .. got[101] .. ' ' .. got[250]"), "300,0,1,0,0 300,0,1,0,100 300,0,1,0,249");
}

TEST_F(ClientKernelTest, ALuaErrorInAHandlerDoesNotStopThePump)
{
    // The local inner keeps the first record reachable, so the replacement can call it without
    // calling itself. It records before it raises, which is why the failing first message still
    // counts in got.
    ASSERT_EQ(run("errors = {} "
                  "function __G__TRACKBACK__(msg) errors[#errors + 1] = tostring(msg) end "
                  "local inner = record "
                  "record = function(cmd) inner(cmd) if #got == 1 then error('boom') end end"),
              0);
    // The id from setup still stands for the old function; the replacement needs a registration of
    // its own.
    lua_getglobal(L, "record");
    const int failing = toluafixRegisterFunction(L, lua_gettop(L));
    lua_settop(L, 0);
    for (int i = 0; i < 3; ++i)
        GetQVKernel()->PushMessage(KERNEL_MSG_CLOSED, failing, 0, 0, nullptr, 0);
    // Dropped without a call: no handler, and an id that holds no function.
    GetQVKernel()->PushMessage(KERNEL_MSG_CLOSED, 0, 0, 0, nullptr, 0);
    GetQVKernel()->PushMessage(KERNEL_MSG_CLOSED, failing + 1000, 0, 0, nullptr, 0);
    kernel->PumpMessages();

    // Three rows and one error: the first message failed after recording, the other two ran
    // normally, and the two dropped messages left neither a row nor an error.
    EXPECT_EQ(eval("#got"), "3");
    EXPECT_EQ(eval("#errors"), "1");
    EXPECT_NE(eval("errors[1]").find("boom"), std::string::npos);
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(ClientKernelTest, SocketFunctionsCheckTheirArguments)
{
    struct Case {
        const char* expression;
        const char* expected;
    };
    // Counting with select tells a call that returns nothing from one that returns nil or false.
    const Case cases[] = {
        {"select('#', cc.CClientSocket:createSocket(5))", "0"},
        {"select('#', cc.CClientSocket:createSocket())", "0"},
        {"select('#', cc.CClientSocket.connectSocket({}, '127.0.0.1', 1))", "0"},
        {"select('#', cc.CClientSocket.sendData(5, cc.CCmd_Data:create(0)))", "0"},
        {"cc.CClientSocket.closeSocket(5)", "true"},
        {"type(cc.CClientSocket.getCurrentTime())", "number"},
        {"math.abs(cc.CClientSocket:getCurrentTime() - os.time()) < 5", "true"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(eval(c.expression), c.expected) << c.expression;

    ASSERT_EQ(run("sock = cc.CClientSocket:createSocket(record) "
                  "cmd = cc.CCmd_Data:create(0) cmd:setcmdinfo(1, 2) cmd:pushint(7)"),
              0);
    EXPECT_EQ(eval("tolua.type(sock)"), "cc.CClientSocket");
    EXPECT_EQ(eval("sock:sendData(cmd)"), "false"); // never connected
    EXPECT_EQ(eval("sock:sendData(5)"), "false");
    // A missing port gives no value at all, while a port out of range gives false.
    EXPECT_EQ(eval("select('#', sock:connectSocket('127.0.0.1'))"), "0");
    // a port that is no 16-bit port connects nowhere (never to its low bits)
    for (const char* port : {"65536 + 1", "-1", "0/0", "1e30", "-1/0"})
        EXPECT_EQ(eval(std::string("sock:connectSocket('127.0.0.1', ") + port + ")"), "false") << port;
    EXPECT_EQ(eval("select('#', sock:relaseSocket())"), "0");
    EXPECT_EQ(eval("select('#', sock:connectSocket('127.0.0.1', 1))"), "0"); // released: no socket any more
}

TEST(ClientSocketTest, StopForgetsTheServiceAndHandsItBackToTheKernel)
{
    struct CashLog : ILog {
        void WriteLog(const char* text) override { lines += std::string(text) + ";"; }
        std::string lines;
    } log;
    // Empties the queue before the log is attached, so leftovers cannot add lines to it.
    GetQVKernel()->DispatchMessages(nullptr, 1000);
    GetQVKernel()->SetLog(&log);
    auto* socket = new veved2d::CClientSocket(77);
    ASSERT_TRUE(socket->hasService());
    EXPECT_TRUE(socket->IsRunning());
    socket->Stop();
    EXPECT_FALSE(socket->hasService());
    EXPECT_FALSE(socket->IsRunning());
    EXPECT_FALSE(socket->Connect("127.0.0.1", 1, nullptr));
    EXPECT_FALSE(socket->SendData(1, 1, nullptr, 0));
    // The service is deleted during a dispatch, not by the socket itself, so one dispatch must run
    // before the log is compared.
    GetQVKernel()->DispatchMessages(nullptr, 1);
    EXPECT_EQ(log.lines, "m_pCashList push_back;delete cash;");
    // The log is a local object; the kernel must let go of it before it leaves scope.
    GetQVKernel()->SetLog(nullptr);
    socket->release();
}

} // namespace
