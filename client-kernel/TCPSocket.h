#pragma once

// A blocking TCP socket to a game server.

#include <atomic>
#include <cstddef>
#include <cstdint>

struct addrinfo;

class CTCPSocket {
public:
    CTCPSocket();
    virtual ~CTCPSocket();

    CTCPSocket(const CTCPSocket&) = delete;
    CTCPSocket& operator=(const CTCPSocket&) = delete;

    // A dotted IPv4 literal goes through OnEventSocketConnetByIP, any other
    // host through ConnectByHostName.
    bool Connect(const char* host, uint16_t port);
    bool ConnectByHostName(const char* host, uint16_t port);
    bool OnEventSocketConnetByIP(const char* host, uint16_t port);
    bool OnEventSocketCreate(int family, int type, int protocol);
    // Completes a connect that did not succeed at once.
    bool OnEventSocketConnet();
    // Shuts down and closes the socket; returns the shutdown result (0 without one).
    int OnEventSocketClose();
    // Any thread: shuts the socket down without closing it, so that a
    // connect, a wait or a receive on it returns at once.
    void Interrupt();

    long Recv(void* buffer, std::size_t count, int flags);
    // -1 poll failed or no socket, 0 timeout, -2 readable, -3 not readable.
    int SelectRead();
    // Sends every byte within the send time-out; false without a socket,
    // when a send fails or when the time is up (then timedOut is set).
    bool SendAll(const void* data, std::size_t count, int flags, bool* timedOut = nullptr);
    void SetSendTimeout(int milliseconds) { m_sendTimeoutMs.store(milliseconds); }

    bool HasSocket() const { return m_socket.load() >= 0; }

private:
    void FreeAddressList();

    std::atomic<int> m_socket{-1};
    std::atomic<int> m_sendTimeoutMs{5000};
    bool m_waitForConnect = true;
    addrinfo* m_addressList = nullptr;
};

// Wall-clock time as seconds since 1970 (32-bit), times 1000 plus the
// milliseconds when asked.
int64_t GetLocalTimeStamp(bool milliseconds);
