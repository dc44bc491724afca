#pragma once

// One connection to a game server: a blocking TCP socket and a network
// thread that frames the byte stream into packets, answers heartbeats, sends
// keep-alives and posts the rest to the kernel's queue. At the process's end
// every connection is stopped, its socket shut down and its thread joined
// within ProcessEnd::kNetworkBound.
//
// Packet (little-endian): u8 kind (1), u8 check (0), u16 size = 8 + n,
// u16 main command, u16 sub command, n data bytes.

#include "client-kernel/KernelInterfaces.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>

class CKernelMessageBatch;
class CQVKernel;
class CTCPSocket;

class CSocketService : public IObj, public ISocketServer {
public:
    // The largest packet a server may send.
    static constexpr int kReceiveAreaSize = 16384;
    // What one receive may take.
    static constexpr std::size_t kReadAreaSize = 32768;
    static constexpr int kHeaderSize = 8;
    // A pause while the queue share is full rechecks the stop and send states this often.
    static constexpr int kQueueFullWaitMs = 20;
    static constexpr int kMaxSendData = 16375;

    // The error codes that end a network thread.
    enum SocketServiceRunErrorCode : uint16_t {
        ERROR_CONNECT = 3,
        ERROR_RECEIVE = 4,
        ERROR_NO_KERNEL = 8,
        ERROR_HEARTBEAT = 9,
    };

    CSocketService(int handlerId, CQVKernel* kernel);
    ~CSocketService() override;

    CSocketService(const CSocketService&) = delete;
    CSocketService& operator=(const CSocketService&) = delete;

    // IObj
    bool CanRelease() override;

    // ISocketServer
    bool Connect(const char* host, uint16_t port, const unsigned char* key) override;
    bool SendData(uint16_t mainCmd, uint16_t subCmd, const void* data, uint16_t length) override;
    void Stop() override;
    bool IsRunning() override;
    void SetHeartbeatKeep(int seconds) override;
    void SetDelayTime(int value) override;
    void SetWaitTime(int seconds) override;

    // Bound of one packet's send (5 s unless set; before Connect). A packet
    // not out in time ends the connection as a failed keep-alive send does.
    void SetSendTimeout(int milliseconds) { m_sendTimeoutMs.store(milliseconds); }

    // The network thread.
    void Run();

private:
    struct Running;
    static Running& running();

    void RunLoop();
    // Handles the whole packets at the front of the bytes and returns how
    // many bytes they took; the data packets go to the batch. Throws the
    // code that ends the run.
    std::size_t CutPackets(const unsigned char* area, std::size_t filled, CKernelMessageBatch& batch, bool& endRun);
    void Cleanup();
    void PostError(uint16_t code);

    std::atomic<bool> m_running{true};
    std::atomic<bool> m_connected{false};
    char m_host[256] = {};
    uint16_t m_port = 0;
    const int m_handlerId;
    unsigned char m_key[128] = {};
    std::atomic<int64_t> m_keepAliveSeconds{0};
    std::atomic<int64_t> m_delay{25000};
    CQVKernel* const m_kernel;
    std::unique_ptr<CTCPSocket> m_socket;
    std::atomic<int> m_waitSeconds{-1};
    std::atomic<int> m_sendTimeoutMs{5000};
    // Set when a send ran out of time: the stream may hold part of a packet.
    std::atomic<bool> m_sendTimedOut{false};
    // Serialises every send and the close of the socket.
    std::mutex m_sendMutex;
};
