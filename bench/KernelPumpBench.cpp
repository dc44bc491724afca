// 200,000 packets of 64 bytes from a loopback game server: delivered
// through a connection's network thread, the kernel queue and the client
// kernel's pump to a Lua handler (pump called in a loop, no frame pacing),
// against the baseline of the same bytes framed by a plain blocking recv
// loop that calls a raw Lua function per packet, and against the bare recv
// loop.

#include "client-kernel/ClientKernel.h"
#include "client-kernel/ClientSocket.h"
#include "client-kernel/LuaKernelClasses.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/script/ScriptSupport.h"
#include "scripting/lua-engine/LuaEngine.h"
#include "scripting/lua-engine/LuaStack.h"
#include "scripting/lua-engine/ToluaFix.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

// Measures how fast fixed-size packets reach a Lua function along paths of different depth.
// benchStream() builds the bytes once per benchmark, and a new StreamServer sends them to one
// client in each iteration. The full path goes through socket, queue and pump; one benchmark hands
// a ready message to the kernel's handler; the two plain ones read the socket themselves, with and
// without Lua. In each socket benchmark the client must close its end before the server object is
// destroyed.
constexpr int kPackets = 200000;
// Includes the 8-byte header, which leaves 56 bytes of payload. It must fit in one byte, since
// benchStream() stores it in p[2] and sets p[3] to 0.
constexpr int kPacketSize = 64;

// Fills 12,800,000 bytes with 0x5A, then writes a header over the first 8 bytes of each 64-byte
// packet.
std::vector<uint8_t> benchStream()
{
    std::vector<uint8_t> bytes(static_cast<std::size_t>(kPackets) * kPacketSize, 0x5A);
    for (int i = 0; i < kPackets; ++i) {
        uint8_t* p = bytes.data() + static_cast<std::size_t>(i) * kPacketSize;
        p[0] = 1;
        p[1] = 0;
        // Size, main command and sub command are 16-bit values with the low byte first, so 64 is
        // stored as 64, 0.
        p[2] = kPacketSize;
        p[3] = 0;
        p[4] = 200; // main command 200, sub command 1
        p[5] = 0;
        p[6] = 1;
        p[7] = 0;
    }
    return bytes;
}

// Listens on 127.0.0.1 and, in its own thread, sends the stream to the
// first client, then waits until the client closes.
class StreamServer {
public:
    // The thread holds the stream by reference, so the vector must outlive this object; the
    // benchmarks declare it first.
    explicit StreamServer(const std::vector<uint8_t>& stream)
    {
        _listener = ::socket(AF_INET, SOCK_STREAM, 0);
        int on = 1;
        setsockopt(_listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        ::bind(_listener, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        // The port in the zeroed address is 0, which lets the system choose a free one;
        // getsockname reads back its choice.
        getsockname(_listener, reinterpret_cast<sockaddr*>(&address), &length);
        _port = ntohs(address.sin_port);
        ::listen(_listener, 1);
        // Started after listen, so a client may connect as soon as the constructor returns, even
        // if accept has not been reached.
        _thread = std::thread([this, &stream] {
            const int client = ::accept(_listener, nullptr, nullptr);
            if (client < 0)
                return;
            std::size_t sent = 0;
            while (sent < stream.size()) {
                // send may take only part of the data, so the loop goes on from sent. MSG_NOSIGNAL
                // turns a closed peer into an error return instead of a SIGPIPE that would end the
                // process.
                const ssize_t rc = ::send(client, stream.data() + sent, stream.size() - sent, MSG_NOSIGNAL);
                if (rc <= 0)
                    break;
                sent += static_cast<std::size_t>(rc);
            }
            char byte;
            // Discards whatever the client sends and returns once the client closes or the
            // connection fails, which keeps this end open until then.
            while (::recv(client, &byte, 1, 0) > 0) {
            }
            ::close(client);
        });
    }
    ~StreamServer()
    {
        // Waits for the thread, which ends only after a client has connected and closed; the
        // listener is closed after that because the thread uses it in accept.
        _thread.join();
        ::close(_listener);
    }
    uint16_t port() const { return _port; }

private:
    int _listener = -1;
    uint16_t _port = 0;
    std::thread _thread;
};

void BM_KernelPumpToLua(benchmark::State& state)
{
    const std::vector<uint8_t> stream = benchStream();
    veved2d::LuaEngine* engine = veved2d::LuaEngine::getInstance();
    veved2d::ScriptEngineRegistry::getInstance()->setScriptEngine(engine);
    lua_State* L = engine->getLuaStack()->getLuaState();
    // The classes must be registered before the script below uses cc.CClientSocket and the
    // command's getmain.
    veved2d::lua_register_CCmd_Data(L);
    veved2d::lua_register_CClientSocket(L);
    auto* kernel = new CClientKernel();
    veved2d::AutoreleasePool* pool = veved2d::AutoreleasePoolStack::getInstance()->getCurrentPool();

    for (auto _ : state) {
        StreamServer server(stream);
        // Sets the count back to 0 for each iteration, since the loop below waits for the full
        // 200,000 again.
        engine->runString("received = 0 "
                          "sock = cc.CClientSocket:createSocket(function(cmd) "
                          "  if cmd:getmain() == 200 then received = received + 1 end end)");
        engine->runString(("sock:connectSocket('127.0.0.1', " + std::to_string(server.port()) + ")").c_str());
        int received = 0;
        long pumps = 0;
        // Lua does the counting, so the loop ends only when the handler has run for each packet. A
        // pump may deliver many packets or none.
        while (received < kPackets) {
            kernel->PumpMessages();
            ++pumps;
            // No director loop runs here, so the pool is emptied by hand after each pump;
            // otherwise autoreleased objects would pile up.
            pool->clear();
            lua_getglobal(L, "received");
            received = static_cast<int>(lua_tointeger(L, -1));
            lua_pop(L, 1);
        }
        // Must come before the end of the iteration, where the server's destructor waits for the
        // client to close.
        engine->runString("sock:relaseSocket()");
        // Overwritten in each iteration, so the report shows the last one's pumps.
        state.counters["pumps"] = static_cast<double>(pumps);
    }
    // kIsRate divides the total by the measured time: three iterations give 600,000 messages over
    // their combined time.
    state.counters["messages/s"] = benchmark::Counter(static_cast<double>(kPackets) * state.iterations(),
                                                      benchmark::Counter::kIsRate);
    for (int i = 0; i < 100; ++i) // let the ended service be deleted
        kernel->PumpMessages();
    kernel->release();
    pool->clear();
    veved2d::ScriptEngineRegistry::getInstance()->removeScriptEngine();
}
BENCHMARK(BM_KernelPumpToLua)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

// The main thread's half alone: a queued data message of the same size
// handed to the kernel's handler (command object, its userdata, the Lua
// call and its release), no socket or queue.
void BM_CommandObjectToLua(benchmark::State& state)
{
    veved2d::LuaEngine* engine = veved2d::LuaEngine::getInstance();
    veved2d::ScriptEngineRegistry::getInstance()->setScriptEngine(engine);
    lua_State* L = engine->getLuaStack()->getLuaState();
    veved2d::lua_register_CCmd_Data(L);
    engine->runString("received = 0 "
                      "function onCommand(cmd) if cmd:getmain() == 200 then received = received + 1 end end");
    lua_getglobal(L, "onCommand");
    // Stores the function and gives back an id, which the message carries so that the kernel can
    // find the handler; the stack copy can then be popped.
    const int handler = toluafixRegisterFunction(L, -1);
    lua_pop(L, 1);
    auto* kernel = new CClientKernel();
    veved2d::AutoreleasePool* pool = veved2d::AutoreleasePoolStack::getInstance()->getCurrentPool();
    KernelMessage message;
    message.handlerId = handler;
    message.kind = KERNEL_MSG_DATA;
    message.mainCmd = 200;
    message.subCmd = 1;
    // Payload only: 64 - 8 = 56 bytes, zeroed by the trailing parentheses below.
    message.dataLength = kPacketSize - 8;
    message.data.reset(new unsigned char[message.dataLength]());

    for (auto _ : state) {
        for (int i = 0; i < kPackets; ++i) {
            kernel->OnMessage(&message);
            // Empties the pool after every 32nd message (i = 31, 63 and so on), which bounds the
            // objects waiting in it.
            if (i % 32 == 31)
                pool->clear();
        }
        // Catches a last group of fewer than 32. With 200,000 packets there is none, as 200,000 /
        // 32 is exactly 6,250.
        pool->clear();
    }
    lua_getglobal(L, "received");
    // received is not reset between iterations, so it is compared with the total of them all,
    // 600,000 for three.
    if (lua_tonumber(L, -1) != static_cast<double>(kPackets) * state.iterations())
        state.SkipWithError("messages lost");
    lua_pop(L, 1);
    state.counters["messages/s"] = benchmark::Counter(static_cast<double>(kPackets) * state.iterations(),
                                                      benchmark::Counter::kIsRate);
    toluafixUnregisterFunction(L, handler);
    kernel->release();
    veved2d::ScriptEngineRegistry::getInstance()->removeScriptEngine();
}
BENCHMARK(BM_CommandObjectToLua)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

// Returns a blocking socket that the caller must close; the server thread waits for that close.
int connectLoopback(uint16_t port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    return fd;
}

void BM_PlainBlockingRecv(benchmark::State& state)
{
    const std::vector<uint8_t> stream = benchStream();
    std::vector<uint8_t> buffer(16384);
    for (auto _ : state) {
        StreamServer server(stream);
        const int fd = connectLoopback(server.port());
        std::size_t total = 0;
        // Stops by byte count, not at end of stream: the server keeps its end open until this side
        // closes, so waiting for recv to return 0 would block forever.
        while (total < stream.size()) {
            const ssize_t got = ::recv(fd, buffer.data(), buffer.size(), 0);
            if (got <= 0)
                break;
            total += static_cast<std::size_t>(got);
        }
        benchmark::DoNotOptimize(total);
        ::close(fd);
    }
    state.counters["messages/s"] = benchmark::Counter(static_cast<double>(kPackets) * state.iterations(),
                                                      benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PlainBlockingRecv)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

// The baseline: one thread frames the stream and calls a Lua function with
// main, sub and the payload of every packet.
void BM_PlainRecvToLuaFunction(benchmark::State& state)
{
    const std::vector<uint8_t> stream = benchStream();
    // A plain Lua state of its own, without the engine or its bindings.
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    luaL_dostring(L, "received = 0 "
                     "function onPacket(main, sub, data) if main == 200 then received = received + 1 end end");
    lua_getglobal(L, "onPacket");
    // luaL_ref pops the function and keeps it in the registry under an integer, so each packet
    // fetches it without a lookup by name.
    const int handler = luaL_ref(L, LUA_REGISTRYINDEX);
    // Larger than the biggest size the 16-bit field can hold, 65,535, so an incomplete packet
    // still leaves room for the next recv.
    std::vector<uint8_t> buffer(65536);

    for (auto _ : state) {
        StreamServer server(stream);
        luaL_dostring(L, "received = 0");
        const int fd = connectLoopback(server.port());
        std::size_t filled = 0;
        long delivered = 0;
        while (delivered < kPackets) {
            // Appends after the incomplete packet left from the last pass, if there is one.
            const ssize_t got = ::recv(fd, buffer.data() + filled, buffer.size() - filled, 0);
            if (got <= 0)
                break;
            filled += static_cast<std::size_t>(got);
            std::size_t at = 0;
            // The size can be read only once all 8 header bytes are there. With 150 bytes
            // buffered, two packets are delivered and at becomes 128; the 22 left hold a header
            // but fewer than 64 bytes, so the loop stops.
            while (filled - at >= 8) {
                const uint8_t* p = buffer.data() + at;
                const std::size_t size = static_cast<std::size_t>(p[2] | (p[3] << 8));
                if (filled - at < size)
                    break;
                lua_rawgeti(L, LUA_REGISTRYINDEX, handler);
                lua_pushnumber(L, p[4] | (p[5] << 8));
                lua_pushnumber(L, p[6] | (p[7] << 8));
                // Lua makes its own copy of the 56 payload bytes, so the buffer may be overwritten
                // afterwards.
                lua_pushlstring(L, reinterpret_cast<const char*>(p + 8), size - 8);
                lua_pcall(L, 3, 0, 0);
                ++delivered;
                at += size;
            }
            // Moves the unread tail to the front, 22 bytes in the example above, so the next
            // packet starts at offset 0. memmove is needed because the two ranges can overlap.
            std::memmove(buffer.data(), buffer.data() + at, filled - at);
            filled -= at;
        }
        ::close(fd);
        lua_getglobal(L, "received");
        // Also catches a loop that ended early because recv failed or the connection closed.
        if (lua_tonumber(L, -1) != kPackets)
            state.SkipWithError("packets lost");
        lua_pop(L, 1);
    }
    state.counters["messages/s"] = benchmark::Counter(static_cast<double>(kPackets) * state.iterations(),
                                                      benchmark::Counter::kIsRate);
    lua_close(L);
}
BENCHMARK(BM_PlainRecvToLuaFunction)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
