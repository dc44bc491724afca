/*
 * Opens a TCP connection, moves bytes over it and lets another thread break off a blocking call.
 * Connect chooses a path by the form of the host; both paths create a descriptor, connect it and
 * pass a connect that did not succeed at once to OnEventSocketConnet. The descriptor sits in an
 * atomic where -1 means none, and Recv, SelectRead and SendAll load it once and work on that copy.
 * A failed connect leaves its descriptor in place until the next create, close or destruction.
 */
#include "client-kernel/TCPSocket.h"

#include "engine/base/Log.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Each diagnostic of the connection is one line of the engine's log.
void tcpPrint(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    veved2d::logv(format, args);
    va_end(args);
}

// Four dot-separated decimal numbers, none above 255.
bool tcpIsDottedIPv4(const char* host)
{
    int parts = 0;
    const char* p = host;
    while (true) {
        if (*p < '0' || *p > '9')
            return false;
        long value = 0;
        int digits = 0;
        while (*p >= '0' && *p <= '9') {
            value = value * 10 + (*p - '0');
            // Stopping at the fourth digit keeps value at 999 or less, so it cannot overflow; it
            // also refuses padded forms such as "0001".
            if (++digits > 3)
                return false;
            ++p;
        }
        if (value > 255)
            return false;
        ++parts;
        if (*p == '\0')
            return parts == 4;
        // A dot after the fourth number is refused here, so "1.2.3.4." fails while "1.2.3" fails
        // at its end with three parts.
        if (*p != '.' || parts == 4)
            return false;
        ++p;
    }
}

} // namespace

CTCPSocket::CTCPSocket() = default;

CTCPSocket::~CTCPSocket()
{
    // The exchange takes the descriptor out of the atomic before closing, so no later reader finds
    // a number that the system may already have reused.
    const int fd = m_socket.exchange(-1);
    if (fd >= 0)
        ::close(fd);
    FreeAddressList();
}

void CTCPSocket::FreeAddressList()
{
    if (m_addressList) {
        freeaddrinfo(m_addressList);
        m_addressList = nullptr;
    }
}

bool CTCPSocket::Connect(const char* host, uint16_t port)
{
    if (!host)
        return false;
    const bool ok = tcpIsDottedIPv4(host) ? OnEventSocketConnetByIP(host, port) : ConnectByHostName(host, port);
    FreeAddressList();
    return ok;
}

bool CTCPSocket::ConnectByHostName(const char* host, uint16_t port)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    char service[8];
    // The longest port, "65535", needs six bytes with its terminator, so the text is never cut.
    std::snprintf(service, sizeof(service), "%u", static_cast<unsigned>(port));
    FreeAddressList();
    const int rc = getaddrinfo(host, service, &hints, &m_addressList);
    if (rc != 0) {
        // After a failed lookup the list pointer is not to be relied on; null keeps
        // FreeAddressList from freeing it.
        m_addressList = nullptr;
        tcpPrint("getaddrinfo failed with error: %d", rc);
        return false;
    }
    if (!OnEventSocketCreate(m_addressList->ai_family, SOCK_STREAM, IPPROTO_TCP)) {
        tcpPrint("OnEventSocketCreate fail");
        return false;
    }
    // Only the first address of the list is tried. The list must live until connect has read it;
    // Connect frees it afterwards.
    if (::connect(m_socket.load(), m_addressList->ai_addr, m_addressList->ai_addrlen) != 0)
        return OnEventSocketConnet();
    return true;
}

bool CTCPSocket::OnEventSocketConnetByIP(const char* host, uint16_t port)
{
    int family = AF_INET;
    // Loopback skips the resolver and stays IPv4. For other literals the lookup serves only to
    // learn which family this network offers; the address itself is built below from the text.
    if (std::strcmp(host, "127.0.0.1") != 0) {
        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        hints.ai_protocol = IPPROTO_TCP;
        FreeAddressList();
        if (getaddrinfo(host, nullptr, &hints, &m_addressList) != 0) {
            m_addressList = nullptr;
            return false;
        }
        family = m_addressList->ai_family;
        if (family != AF_INET && family != AF_INET6)
            return false;
    }
    if (!OnEventSocketCreate(family, SOCK_STREAM, 0))
        return false;

    sockaddr_storage address{};
    socklen_t addressLength = 0;
    if (family == AF_INET6) {
        // The resolver synthesised an IPv6 answer: reach the IPv4 address
        // through the NAT64 well-known prefix 64:ff9b::/96.
        unsigned a = 0, b = 0, c = 0, d = 0;
        std::sscanf(host, "%u.%u.%u.%u", &a, &b, &c, &d);
        char text[64];
        std::snprintf(text, sizeof(text), "0064:ff9b:0000:0000:0000:0000:%02x%02x:%02x%02x", a, b, c, d);
        auto* v6 = reinterpret_cast<sockaddr_in6*>(&address);
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(port);
        if (inet_pton(AF_INET6, text, &v6->sin6_addr) != 1)
            return false;
        addressLength = sizeof(sockaddr_in6);
    } else {
        auto* v4 = reinterpret_cast<sockaddr_in*>(&address);
        v4->sin_family = AF_INET;
        v4->sin_port = htons(port);
        if (inet_pton(AF_INET, host, &v4->sin_addr) != 1) {
            tcpPrint("ipv4-inet_aton fail %s", host);
            return false;
        }
        addressLength = sizeof(sockaddr_in);
    }
    const bool connected = ::connect(m_socket.load(), reinterpret_cast<sockaddr*>(&address), addressLength) == 0
        || OnEventSocketConnet();
    FreeAddressList();
    return connected;
}

bool CTCPSocket::OnEventSocketCreate(int family, int type, int protocol)
{
    // The object holds one descriptor at a time, so a repeated connect closes the old one instead
    // of leaking it.
    if (m_socket.load() >= 0)
        OnEventSocketClose();
    const int fd = ::socket(family, type | SOCK_CLOEXEC, protocol);
    if (fd < 0)
        return false;
    // Zero turns non-blocking mode off, so connect and a plain receive block.
    int nonBlocking = 0;
    // Stored before the ioctl so that OnEventSocketClose can find and close it on failure, and
    // Interrupt can reach it during the connect.
    m_socket.store(fd);
    if (ioctl(fd, FIONBIO, &nonBlocking) != 0) {
        OnEventSocketClose();
        tcpPrint("OnEventSocketClose:%d", 0);
        return false;
    }
    return true;
}

bool CTCPSocket::OnEventSocketConnet()
{
    // Must run directly after the failed connect: any system call or log line in between could
    // overwrite errno.
    const int lastError = errno;
    const int fd = m_socket.load();
    // A connect interrupted by a signal goes on in the background, just like one in progress, so
    // both wait for the outcome; calling connect again would not restart it. Any other error is
    // final.
    if (fd >= 0 && (lastError == EINPROGRESS || lastError == EINTR) && m_waitForConnect) {
        pollfd entry{fd, POLLOUT, 0};
        if (::poll(&entry, 1, 10000) > 0) {
            // A socket also becomes writable when its connect fails, so only SO_ERROR tells
            // success from refusal.
            int soError = 0;
            socklen_t length = sizeof(soError);
            if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &soError, &length) == 0 && soError == 0)
                return true;
            tcpPrint("OnEventSocketConnet getsockopt error:%d", soError);
        }
    }
    tcpPrint("OnEventSocketConnet error:%d", lastError);
    return false;
}

int CTCPSocket::OnEventSocketClose()
{
    int result = 0;
    // With two callers at once, only one receives the descriptor; the other gets -1 and closes
    // nothing.
    const int fd = m_socket.exchange(-1);
    if (fd >= 0) {
        // The shutdown wakes a thread blocked on the socket, which close alone does not ensure. It
        // may fail on a socket that never connected; the descriptor is closed regardless.
        result = ::shutdown(fd, SHUT_RDWR);
        ::close(fd);
    }
    tcpPrint("OnEventSocketClose:%d", result);
    return result;
}

void CTCPSocket::Interrupt()
{
    // The descriptor stays open and stored, so its number cannot go to a new socket while the
    // interrupted thread is still using it.
    const int fd = m_socket.load();
    if (fd >= 0)
        ::shutdown(fd, SHUT_RDWR);
}

long CTCPSocket::Recv(void* buffer, std::size_t count, int flags)
{
    const int fd = m_socket.load();
    if (fd < 0)
        return -1;
    ssize_t got;
    do {
        // A signal restarts the receive. Zero means the peer closed its side, or that count was
        // zero; -1 leaves the cause in errno.
        got = ::recv(fd, buffer, count, flags);
    } while (got < 0 && errno == EINTR);
    return static_cast<long>(got);
}

int CTCPSocket::SelectRead()
{
    const int fd = m_socket.load();
    if (fd < 0)
        return -1;
    pollfd entry{fd, POLLIN, 0};
    // The field counts nanoseconds: 100 * 1000 is a tenth of a millisecond, finer than poll's
    // millisecond timeout can express, hence ppoll.
    const timespec timeout{0, 100 * 1000};
    const int rc = ::ppoll(&entry, 1, &timeout, nullptr);
    // An interrupted wait counts as a timeout, so the caller simply asks again.
    if (rc < 0)
        return errno == EINTR ? 0 : -1;
    if (rc == 0)
        return 0;
    // A hang-up or an error is reported by the next receive.
    return (entry.revents & (POLLIN | POLLHUP | POLLERR)) ? -2 : -3;
}

bool CTCPSocket::SendAll(const void* data, std::size_t count, int flags, bool* timedOut)
{
    const int fd = m_socket.load();
    if (fd < 0)
        return false;
    using namespace std::chrono;
    // One deadline covers the whole buffer. Partial sends do not extend it, so a peer that drains
    // slowly cannot stretch the call by taking a few bytes at a time.
    const auto deadline = steady_clock::now() + milliseconds(m_sendTimeoutMs.load());
    const char* bytes = static_cast<const char*>(data);
    std::size_t sent = 0;
    while (sent < count) {
        // MSG_DONTWAIT makes this one call non-blocking on a blocking socket, without which the
        // deadline could not be kept. MSG_NOSIGNAL turns the SIGPIPE of a closed connection into
        // an error return.
        const ssize_t rc = ::send(fd, bytes + sent, count - sent, flags | MSG_NOSIGNAL | MSG_DONTWAIT);
        if (rc > 0) {
            sent += static_cast<std::size_t>(rc);
            continue;
        }
        if (rc < 0 && errno == EINTR)
            continue;
        if (rc == 0 || (errno != EAGAIN && errno != EWOULDBLOCK))
            return false;
        // The peer's window and our buffer are full: wait for room until the deadline.
        const auto left = duration_cast<milliseconds>(deadline - steady_clock::now()).count();
        // The clock is read only when the socket is full, so data that fits at once goes out even
        // with a timeout of zero. On false, bytes before sent may already be on the wire, and
        // repeating the whole buffer would duplicate them.
        if (left <= 0) {
            if (timedOut)
                *timedOut = true;
            return false;
        }
        pollfd entry{fd, POLLOUT, 0};
        // A timeout or a signal leads back to send: it gets one more try, then left is computed
        // afresh.
        if (::poll(&entry, 1, static_cast<int>(left)) < 0 && errno != EINTR)
            return false;
    }
    return true;
}

int64_t GetLocalTimeStamp(bool milliseconds)
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    // Held in 64 bits because the multiplication overflows 32: 1700000000 seconds become
    // 1700000000000 milliseconds.
    const int64_t seconds = static_cast<int32_t>(now.tv_sec);
    return milliseconds ? seconds * 1000 + now.tv_nsec / 1000000 : seconds;
}
