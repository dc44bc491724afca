/*
 * Plays the server end of a TCP connection for a test, and can also hold a port on which connects
 * are refused. The constructor binds and listens, so port() can be given to a client before
 * acceptClient() takes the waiting connection. Reading goes through receiveOnce(), which appends
 * to one byte record that is never trimmed; receivedPackets() cuts that record into packets anew
 * at each call. Sending builds an 8-byte little-endian header plus data and goes out through
 * sendRaw(). The receive side has no lock, so one thread has to drive it.
 */
#include "client-kernel/net/LoopbackGameServer.h"

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace kerneltest {

namespace {

// Binds to port 0, so the system picks a free port, and reads the choice back with getsockname().
// Returns the descriptor, which the caller must close, or -1 with `port` left untouched.
int bindLoopback(uint16_t& port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0
        || getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(fd);
        return -1;
    }
    port = ntohs(address.sin_port);
    return fd;
}

} // namespace

LoopbackGameServer::LoopbackGameServer()
{
    _listener = bindLoopback(_port);
    if (_listener >= 0 && ::listen(_listener, 4) != 0) {
        ::close(_listener);
        // With -1 here acceptClient() returns false at once.
        _listener = -1;
    }
}

LoopbackGameServer::~LoopbackGameServer()
{
    closeClient();
    if (_listener >= 0)
        ::close(_listener);
}

bool LoopbackGameServer::acceptClient(int timeoutMs)
{
    pollfd entry{_listener, POLLIN, 0};
    if (_listener < 0 || ::poll(&entry, 1, timeoutMs) <= 0)
        return false;
    _client = ::accept4(_listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (_client < 0)
        return false;
    int on = 1;
    setsockopt(_client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
    return true;
}

// False covers a timeout, a closed peer and a socket error alike; true means at least one byte was
// added to the record.
bool LoopbackGameServer::receiveOnce(int timeoutMs)
{
    if (_client < 0)
        return false;
    pollfd entry{_client, POLLIN, 0};
    if (::poll(&entry, 1, timeoutMs) <= 0)
        return false;
    uint8_t buffer[4096];
    const ssize_t got = ::recv(_client, buffer, sizeof(buffer), 0);
    if (got <= 0)
        return false;
    _received.insert(_received.end(), buffer, buffer + got);
    if (_answerKeepAlive) {
        // The whole record is parsed again because a packet may be completed by a later read. The
        // counter keeps old ones from being answered twice: with 3 seen and 2 answered, one reply
        // goes out.
        std::size_t seen = 0;
        for (const WirePacket& p : receivedPackets())
            if (p.mainCmd == 10 && p.subCmd == 1)
                ++seen;
        for (; _keepAlivesAnswered < seen; ++_keepAlivesAnswered)
            sendPacket(10, 1);
    }
    return true;
}

bool LoopbackGameServer::waitForBytes(std::size_t total, int timeoutMs)
{
    // The end time is fixed once, so a total that arrives in many small reads still shares a
    // single timeout.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (_received.size() < total) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0)
            return false;
        receiveOnce(static_cast<int>(left));
    }
    return true;
}

void LoopbackGameServer::receiveFor(int milliseconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    // A receive can fail at once, for example with no client; the short sleep keeps that from
    // becoming a busy loop.
    while (std::chrono::steady_clock::now() < deadline)
        if (!receiveOnce(10))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

std::vector<WirePacket> LoopbackGameServer::receivedPackets() const
{
    std::vector<WirePacket> packets;
    std::size_t at = 0;
    while (at + 8 <= _received.size()) {
        WirePacket p;
        // Low byte first: 0x0B 0x00 gives 11, which counts the 8 header bytes too.
        p.size = static_cast<uint16_t>(_received[at + 2] | (_received[at + 3] << 8));
        // A size below 8 would not carry the loop past its own header. A packet still missing
        // bytes stays in the record for a later call.
        if (p.size < 8 || at + p.size > _received.size())
            break;
        p.mainCmd = static_cast<uint16_t>(_received[at + 4] | (_received[at + 5] << 8));
        p.subCmd = static_cast<uint16_t>(_received[at + 6] | (_received[at + 7] << 8));
        p.data.assign(_received.begin() + at + 8, _received.begin() + at + p.size);
        packets.push_back(std::move(p));
        at += packets.back().size;
    }
    return packets;
}

bool LoopbackGameServer::sendRaw(const Bytes& bytes, bool oneBytePerWrite)
{
    if (_client < 0)
        return false;
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const std::size_t chunk = oneBytePerWrite ? 1 : bytes.size() - sent;
        // MSG_NOSIGNAL turns a write to a closed peer into an error return; otherwise SIGPIPE
        // could end the test process. A short write is continued by the loop.
        const ssize_t rc = ::send(_client, bytes.data() + sent, chunk, MSG_NOSIGNAL);
        if (rc <= 0)
            return false;
        sent += static_cast<std::size_t>(rc);
        if (oneBytePerWrite)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

bool LoopbackGameServer::sendPacket(uint16_t mainCmd, uint16_t subCmd, const Bytes& data)
{
    return sendRaw(packet(mainCmd, subCmd, data));
}

void LoopbackGameServer::closeClient()
{
    if (_client >= 0) {
        ::close(_client);
        _client = -1;
    }
}

Bytes LoopbackGameServer::packet(uint16_t mainCmd, uint16_t subCmd, const Bytes& data)
{
    // The size field has 16 bits, so `data` may hold at most 65527 bytes.
    const std::size_t size = 8 + data.size();
    Bytes bytes = {1, 0, static_cast<uint8_t>(size & 0xFF), static_cast<uint8_t>(size >> 8),
                   static_cast<uint8_t>(mainCmd & 0xFF), static_cast<uint8_t>(mainCmd >> 8),
                   static_cast<uint8_t>(subCmd & 0xFF), static_cast<uint8_t>(subCmd >> 8)};
    bytes.insert(bytes.end(), data.begin(), data.end());
    return bytes;
}

RefusingPort::RefusingPort()
{
    // Keeping the descriptor open without listen() reserves the port for as long as this object
    // lives.
    _fd = bindLoopback(_port);
}

RefusingPort::~RefusingPort()
{
    if (_fd >= 0)
        ::close(_fd);
}

} // namespace kerneltest
