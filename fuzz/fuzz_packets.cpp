// The kernel's packet framing: the bytes a game server sends, as the
// network thread of a socket service receives them. The service's connect
// is answered inside the process: its socket becomes one end of a socket
// pair whose other end holds the input, then end of stream. The packets
// the service posts must be exactly those a reading of the stream by the
// header rules gives, heartbeats answered and keep-alive replies dropped.

#include "FuzzSupport.h"

#include "client-kernel/QVKernel.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The service's end of the pair, handed over by the next connect.
int g_serviceEnd = -1;

struct Posted {
    uint16_t kind;
    uint16_t mainCmd;
    uint16_t subCmd;
    std::string data;
    bool operator==(const Posted& o) const
    {
        return kind == o.kind && mainCmd == o.mainCmd && subCmd == o.subCmd && data == o.data;
    }
};

class Recorder : public IMessageRespon, public ILog {
public:
    void OnMessage(KernelMessage* message) override
    {
        FUZZ_CHECK(message->handlerId == 7);
        FUZZ_CHECK((message->dataLength == 0) == (message->data == nullptr));
        posted.push_back(Posted{message->kind, message->mainCmd, message->subCmd,
                                std::string(reinterpret_cast<const char*>(message->data.get()),
                                            message->dataLength)});
    }
    void WriteLog(const char* text) override
    {
        if (std::strcmp(text, "delete cash") == 0)
            released = true;
    }
    std::vector<Posted> posted;
    bool released = false;
};

uint16_t le16(const uint8_t* at)
{
    return static_cast<uint16_t>(at[0] | (at[1] << 8));
}

// The stream read by the header rules: what the service must post, and the
// heartbeat answers it must send.
std::vector<Posted> expectedPackets(const uint8_t* data, size_t size, size_t& heartbeats)
{
    std::vector<Posted> out{{KERNEL_MSG_CONNECTED, 0, 0, {}}};
    heartbeats = 0;
    size_t at = 0;
    while (size - at >= 4) {
        const uint16_t length = le16(data + at + 2);
        if (length < 8 || length > 16384 || size - at < length)
            break;
        const uint16_t mainCmd = le16(data + at + 4);
        const uint16_t subCmd = le16(data + at + 6);
        if (mainCmd == 0 && subCmd == 1)
            ++heartbeats;
        else if (!(mainCmd == 10 && subCmd == 1))
            out.push_back({KERNEL_MSG_DATA, mainCmd, subCmd,
                           std::string(reinterpret_cast<const char*>(data + at + 8), length - 8u)});
        at += length;
    }
    // End of stream or a bad size ends the run with a receive error.
    out.push_back({KERNEL_MSG_ERROR, 0, 2, std::string("\x04\x00", 2)});
    return out;
}

CQVKernel& kernel()
{
    static CQVKernel* k = new CQVKernel(); // lives as long as the threads may
    return *k;
}

} // namespace

// Every connect of the process lands here: no network is reached.
extern "C" int connect(int fd, const struct sockaddr*, socklen_t)
{
    if (g_serviceEnd < 0) {
        errno = ECONNREFUSED;
        return -1;
    }
    const int rc = ::dup2(g_serviceEnd, fd);
    ::close(g_serviceEnd);
    g_serviceEnd = -1;
    return rc < 0 ? -1 : 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 100000)
        return 0;
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0)
        return 0;
    const int enlarge = 1 << 20;
    ::setsockopt(pair[1], SOL_SOCKET, SO_SNDBUF, &enlarge, sizeof enlarge);
    size_t sent = 0;
    while (sent < size) {
        const ssize_t n = ::send(pair[1], data + sent, size - sent, MSG_NOSIGNAL);
        FUZZ_CHECK(n > 0);
        sent += static_cast<size_t>(n);
    }
    ::shutdown(pair[1], SHUT_WR);
    g_serviceEnd = pair[0];

    // The log sink outlives every network thread: one may still be logging
    // its release when the next input starts.
    static Recorder& recorder = *new Recorder();
    recorder.posted.clear();
    recorder.released = false;
    kernel().SetLog(&recorder);
    ISocketServer* service = kernel().CreateSocketService(7);
    FUZZ_CHECK(service && service->Connect("127.0.0.1", 9, nullptr));

    // What the service sends back, until it closes its end.
    std::string replies;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
        FUZZ_CHECK(std::chrono::steady_clock::now() < deadline);
        pollfd p{pair[1], POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0)
            continue;
        char buffer[512];
        const ssize_t n = ::recv(pair[1], buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        replies.append(buffer, static_cast<size_t>(n));
    }
    ::close(pair[1]);
    service->Stop();
    while (!recorder.released) {
        FUZZ_CHECK(std::chrono::steady_clock::now() < deadline);
        kernel().DispatchMessages(&recorder, 1);
    }
    for (size_t before = ~size_t(0); before != recorder.posted.size();) {
        before = recorder.posted.size();
        kernel().DispatchMessages(&recorder, 4);
    }

    size_t heartbeats = 0;
    const std::vector<Posted> expected = expectedPackets(data, size, heartbeats);
    FUZZ_CHECK(recorder.posted == expected);
    std::string answers;
    for (size_t i = 0; i < heartbeats; ++i)
        answers.append("\x01\x00\x08\x00\x00\x00\x01\x00", 8);
    FUZZ_CHECK(replies == answers);
    return 0;
}
