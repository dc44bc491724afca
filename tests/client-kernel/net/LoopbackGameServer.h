#pragma once

// A game server on 127.0.0.1 (ephemeral port) for one client at a time.
// Driven from the test's thread; every wait is bounded.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kerneltest {

using Bytes = std::vector<uint8_t>;

struct WirePacket {
    uint16_t size = 0;
    uint16_t mainCmd = 0;
    uint16_t subCmd = 0;
    Bytes data;
};

class LoopbackGameServer {
public:
    LoopbackGameServer();
    ~LoopbackGameServer();

    LoopbackGameServer(const LoopbackGameServer&) = delete;
    LoopbackGameServer& operator=(const LoopbackGameServer&) = delete;

    uint16_t port() const { return _port; }
    bool acceptClient(int timeoutMs = 3000);

    // Receives until `total` bytes have been recorded or the time is up;
    // answers keep-alives (10, 1) with (10, 1) when asked to.
    bool waitForBytes(std::size_t total, int timeoutMs = 3000);
    // Receives for the given time.
    void receiveFor(int milliseconds);
    const Bytes& received() const { return _received; }
    // The complete packets among the recorded bytes, in order.
    std::vector<WirePacket> receivedPackets() const;
    void setAnswerKeepAlive(bool answer) { _answerKeepAlive = answer; }

    // Writes the bytes at once, or one byte per write with a short pause.
    bool sendRaw(const Bytes& bytes, bool oneBytePerWrite = false);
    bool sendPacket(uint16_t mainCmd, uint16_t subCmd, const Bytes& data = {});
    void closeClient();

    static Bytes packet(uint16_t mainCmd, uint16_t subCmd, const Bytes& data = {});

private:
    bool receiveOnce(int timeoutMs);

    int _listener = -1;
    int _client = -1;
    uint16_t _port = 0;
    bool _answerKeepAlive = false;
    std::size_t _keepAlivesAnswered = 0;
    Bytes _received;
};

// A port on 127.0.0.1 that refuses connections (bound, never listening).
class RefusingPort {
public:
    RefusingPort();
    ~RefusingPort();
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;
    uint16_t port() const { return _port; }

private:
    int _fd = -1;
    uint16_t _port = 0;
};

} // namespace kerneltest
