// One 64 KiB binary WebSocket message into the Lua message handler as its
// byte table (LuaWebSocket::onMessage) against a plain loop that pushes the
// same table and calls the same handler.

#include "engine/base/Director.h"
#include "engine/base/script/ScriptSupport.h"
#include "scripting/lua-bindings/modules/cc/network/WebSocketManual.h"
#include "scripting/lua-engine/LuaEngine.h"
#include "scripting/lua-engine/ScriptHandlerMgr.h"
#include "scripting/lua-engine/ToluaFix.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <vector>

namespace {

constexpr size_t kMessageBytes = 64 * 1024;

struct MessageBench {
    veved2d::LuaStack* stack;
    int handler;
    std::vector<char> bytes;
    // Allocated with new and kept for the whole process, like the handler registered for it.
    veved2d::LuaWebSocket* ws;
};

MessageBench& bench()
{
    // Runs once, on first use by either benchmark, so both share one Lua state, one handler and
    // the same bytes.
    static MessageBench b = [] {
        veved2d::Director::getInstance();
        veved2d::LuaEngine* engine = veved2d::LuaEngine::getInstance();
        veved2d::ScriptEngineRegistry::getInstance()->setScriptEngine(engine);
        MessageBench m;
        m.stack = engine->getLuaStack();
        lua_State* L = m.stack->getLuaState();
        // The handler only takes the table's length, which keeps its own cost small beside
        // building the table.
        m.stack->runString("function onBytes(t) last = #t end");
        lua_getglobal(L, "onBytes");
        // Registers the function at the top of the stack and keeps its id; the stack is then
        // cleared, so from here on the function is reached through that id.
        m.handler = toluafixRegisterFunction(L, lua_gettop(L));
        lua_settop(L, 0);
        m.bytes.resize(kMessageBytes);
        // Keeps the low eight bits of i * 31. As 31 is odd, each run of 256 bytes holds every byte
        // value once; i = 9 gives 279, stored as 23.
        for (size_t i = 0; i < kMessageBytes; ++i)
            m.bytes[i] = static_cast<char>(i * 31);
        m.ws = new veved2d::LuaWebSocket();
        veved2d::ScriptHandlerMgr::getInstance()->registerScriptHandler(
            m.ws, m.handler, veved2d::ScriptHandlerMgr::HandlerType::WEBSOCKET_MESSAGE);
        return m;
    }();
    return b;
}

void BM_WebSocketBinaryMessage(benchmark::State& state)
{
    MessageBench& b = bench();
    veved2d::network::WebSocket::Data data;
    // Points at the shared bytes without copying them, so b.bytes must not be resized while data
    // is in use.
    data.bytes = b.bytes.data();
    data.len = static_cast<ssize_t>(b.bytes.size());
    data.isBinary = true;
    for (auto _ : state)
        b.ws->onMessage(b.ws, data);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kMessageBytes));
}
BENCHMARK(BM_WebSocketBinaryMessage);

void BM_PlainByteTablePush(benchmark::State& state)
{
    MessageBench& b = bench();
    lua_State* L = b.stack->getLuaState();
    for (auto _ : state) {
        // Reserves all 65536 array slots up front, so the table does not have to grow while it is
        // filled.
        lua_createtable(L, static_cast<int>(b.bytes.size()), 0);
        for (size_t i = 0; i < b.bytes.size(); ++i) {
            // The cast keeps values in 0 to 255; a plain char may be signed and would turn 200
            // into -56.
            lua_pushinteger(L, static_cast<unsigned char>(b.bytes[i]));
            // Lua arrays start at 1, so byte 0 goes to index 1. The call pops the value and leaves
            // the table on top as the handler's one argument.
            lua_rawseti(L, -2, static_cast<int>(i + 1));
        }
        b.stack->callHandler(b.handler, 1);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kMessageBytes));
}
BENCHMARK(BM_PlainByteTablePush);

} // namespace

BENCHMARK_MAIN();
