// game-server [port]: listens on 127.0.0.1 (port 8600 by default; 0 picks a
// free port, which the first output line names). Each
// connection gets a greeting packet (main 1, sub 1: a 64-byte UTF-16LE text
// field), a heartbeat (0, 1) every 5 seconds, and every packet it sends back
// unchanged; heartbeat answers and keep-alives (10, 1) are not echoed.

#include <arpa/inet.h>
#include <errno.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr size_t kHeader = 8;
constexpr size_t kMaxPacket = 16384;

struct Client {
    int fd;
    std::vector<uint8_t> in;
    std::chrono::steady_clock::time_point lastBeat;
};

volatile sig_atomic_t s_stop = 0;

void onSignal(int)
{
    s_stop = 1;
}

std::vector<uint8_t> packet(uint16_t main, uint16_t sub, const std::vector<uint8_t>& data)
{
    std::vector<uint8_t> p(kHeader + data.size());
    uint16_t size = static_cast<uint16_t>(p.size());
    p[0] = 1;
    p[1] = 0;
    p[2] = size & 0xFF;
    p[3] = size >> 8;
    p[4] = main & 0xFF;
    p[5] = main >> 8;
    p[6] = sub & 0xFF;
    p[7] = sub >> 8;
    std::memcpy(p.data() + kHeader, data.data(), data.size());
    return p;
}

bool sendAll(int fd, const std::vector<uint8_t>& bytes)
{
    size_t sent = 0;
    while (sent < bytes.size()) {
        ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

std::vector<uint8_t> greeting()
{
    const char* text = "hello from the game server";
    std::vector<uint8_t> field(64, 0);
    for (size_t i = 0; text[i] && 2 * i + 1 < field.size() - 2; ++i)
        field[2 * i] = static_cast<uint8_t>(text[i]);
    return field;
}

// Echoes the complete packets in the client's buffer; false ends the client.
bool handlePackets(Client& c)
{
    while (c.in.size() >= kHeader) {
        size_t size = c.in[2] | (c.in[3] << 8);
        if (size < kHeader || size > kMaxPacket)
            return false;
        if (c.in.size() < size)
            break;
        uint16_t main = c.in[4] | (c.in[5] << 8);
        uint16_t sub = c.in[6] | (c.in[7] << 8);
        std::vector<uint8_t> data(c.in.begin() + kHeader, c.in.begin() + static_cast<long>(size));
        c.in.erase(c.in.begin(), c.in.begin() + static_cast<long>(size));
        bool control = (main == 0 && sub == 1) || (main == 10 && sub == 1);
        if (!control) {
            std::printf("game-server: packet %u/%u, %zu bytes\n", main, sub, data.size());
            if (!sendAll(c.fd, packet(main, sub, data)))
                return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    int port = argc > 1 ? std::atoi(argv[1]) : 8600;
    signal(SIGTERM, onSignal);
    signal(SIGINT, onSignal);

    int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 || ::listen(listener, 8) != 0) {
        std::fprintf(stderr, "game-server: cannot listen on 127.0.0.1:%d: %s\n", port, std::strerror(errno));
        return 1;
    }
    socklen_t addrLength = sizeof(addr);
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &addrLength);
    std::printf("game-server: listening on 127.0.0.1:%d\n", ntohs(addr.sin_port));
    std::fflush(stdout);

    std::vector<Client> clients;
    while (!s_stop) {
        std::vector<pollfd> fds{{listener, POLLIN, 0}};
        for (const Client& c : clients)
            fds.push_back({c.fd, POLLIN, 0});
        int ready = ::poll(fds.data(), fds.size(), 500);
        if (ready < 0 && errno != EINTR)
            break;
        auto now = std::chrono::steady_clock::now();

        for (size_t i = clients.size(); i-- > 0;) {
            Client& c = clients[i];
            bool keep = true;
            if (ready > 0 && (fds[i + 1].revents & (POLLIN | POLLHUP | POLLERR))) {
                uint8_t buf[4096];
                ssize_t n = ::recv(c.fd, buf, sizeof(buf), 0);
                if (n <= 0)
                    keep = false;
                else {
                    c.in.insert(c.in.end(), buf, buf + n);
                    keep = handlePackets(c);
                }
            }
            if (keep && now - c.lastBeat >= std::chrono::seconds(5)) {
                c.lastBeat = now;
                keep = sendAll(c.fd, packet(0, 1, {}));
            }
            if (!keep) {
                std::printf("game-server: client left\n");
                ::close(c.fd);
                clients.erase(clients.begin() + static_cast<long>(i));
            }
        }
        // New clients join after the polled ones were handled.
        if (ready > 0 && (fds[0].revents & POLLIN)) {
            int fd = ::accept(listener, nullptr, nullptr);
            if (fd >= 0) {
                std::printf("game-server: client connected\n");
                if (sendAll(fd, packet(1, 1, greeting())))
                    clients.push_back({fd, {}, now});
                else
                    ::close(fd);
            }
        }
        std::fflush(stdout);
    }
    for (const Client& c : clients)
        ::close(c.fd);
    ::close(listener);
    return 0;
}
