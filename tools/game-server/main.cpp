// game-server [port] [--close-after-game | --silent]: listens on 127.0.0.1
// (port 8600 by default; 0 picks a free port, which the first output line
// names). Each connection gets a greeting packet (main 1, sub 1: a 64-byte
// UTF-16LE text field) and a heartbeat (0, 1) every 5 seconds. Keep-alives
// (10, 1) are answered with (10, 1); heartbeat answers (0, 1) are dropped.
// A small lobby, all little-endian, texts UTF-16LE fields of fixed units:
//   (2, 1) log in: name, 32 units        -> (2, 2) u32 user id, the name (32 units)
//   (3, 1) list rooms                    -> (3, 2) u16 count, then per room
//                                           u16 id, name (16 units), u8 players
//   (3, 3) join: u16 room id             -> (3, 4) u16 room id (0: no such room);
//                                           a new game: a total of 0, you move first
//   (4, 1) move: u8 1 to 3, added to the total
//                                        -> (4, 4) u16 total: refused (no game, or
//                                           not 1 to 3); or the bot's answer
//                                           (4, 2) u8 its move, u16 total; at 10
//                                           or more (4, 3) u8 winner (1 you,
//                                           2 the bot), u16 total: the game is over
// Every other packet is sent back unchanged. --close-after-game closes the
// connection after a game is over; --silent sends nothing after the greeting
// and reads nothing, with the connection left open.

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

constexpr int kGameEnd = 10;

struct Client {
    int fd;
    std::vector<uint8_t> in;
    std::chrono::steady_clock::time_point lastBeat;
    bool inGame = false;
    int total = 0;
};

enum class Mode { Normal, CloseAfterGame, Silent };
Mode s_mode = Mode::Normal;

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

// An ASCII text as a UTF-16LE field of units, cut to leave a zero unit.
void putText(std::vector<uint8_t>& out, const std::string& text, size_t units)
{
    for (size_t i = 0; i < units; ++i) {
        const uint8_t c = i + 1 < units && i < text.size() ? static_cast<uint8_t>(text[i]) : 0;
        out.push_back(c);
        out.push_back(0);
    }
}

void putU16(std::vector<uint8_t>& out, unsigned value)
{
    out.push_back(static_cast<uint8_t>(value & 0xFF));
    out.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
}

// The low bytes of a UTF-16LE field (what a client's ASCII name gives).
std::string readText(const std::vector<uint8_t>& data, size_t units)
{
    std::string text;
    for (size_t i = 0; i < units && 2 * i + 1 < data.size() && data[2 * i]; ++i)
        text += data[2 * i] < 0x80 && data[2 * i + 1] == 0 ? static_cast<char>(data[2 * i]) : '?';
    return text;
}

std::vector<uint8_t> greeting()
{
    std::vector<uint8_t> field;
    putText(field, "hello from the game server", 32);
    return field;
}

struct Room {
    unsigned id;
    const char* name;
    unsigned players;
};
constexpr Room kRooms[] = {{1, "beginners", 2}, {2, "masters", 5}, {3, "night owls", 0}};

// The bot takes what leaves the total a multiple of four short of the end,
// or 1 when it cannot.
int botMove(int total)
{
    const int move = (kGameEnd - total) % 4;
    return move == 0 ? 1 : move;
}

// Answers one lobby command; false when the packet is no lobby command.
// Sets over when a game ended.
bool lobby(Client& c, uint16_t main, uint16_t sub, const std::vector<uint8_t>& data,
           std::vector<std::vector<uint8_t>>& replies, bool& over)
{
    std::vector<uint8_t> out;
    if (main == 2 && sub == 1) {
        static unsigned s_nextUser = 1000;
        const unsigned user = s_nextUser++;
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<uint8_t>((user >> (8 * i)) & 0xFF));
        putText(out, readText(data, 32), 32);
        std::printf("game-server: login %s\n", readText(data, 32).c_str());
        replies.push_back(packet(2, 2, out));
    } else if (main == 3 && sub == 1) {
        putU16(out, sizeof kRooms / sizeof kRooms[0]);
        for (const Room& room : kRooms) {
            putU16(out, room.id);
            putText(out, room.name, 16);
            out.push_back(static_cast<uint8_t>(room.players));
        }
        replies.push_back(packet(3, 2, out));
    } else if (main == 3 && sub == 3) {
        const unsigned id = data.size() >= 2 ? static_cast<unsigned>(data[0] | (data[1] << 8)) : 0;
        bool known = false;
        for (const Room& room : kRooms)
            known = known || room.id == id;
        putU16(out, known ? id : 0);
        c.inGame = known;
        c.total = 0;
        std::printf("game-server: join %u%s\n", id, known ? "" : " (no such room)");
        replies.push_back(packet(3, 4, out));
    } else if (main == 4 && sub == 1) {
        const int move = data.empty() ? 0 : data[0];
        if (!c.inGame || move < 1 || move > 3) {
            putU16(out, static_cast<unsigned>(c.total));
            replies.push_back(packet(4, 4, out));
            return true;
        }
        c.total += move;
        int winner = 0;
        if (c.total >= kGameEnd) {
            winner = 1;
        } else {
            const int answer = botMove(c.total);
            c.total += answer;
            out.push_back(static_cast<uint8_t>(answer));
            putU16(out, static_cast<unsigned>(c.total));
            replies.push_back(packet(4, 2, out));
            out.clear();
            if (c.total >= kGameEnd)
                winner = 2;
        }
        if (winner) {
            out.push_back(static_cast<uint8_t>(winner));
            putU16(out, static_cast<unsigned>(c.total));
            replies.push_back(packet(4, 3, out));
            c.inGame = false;
            over = true;
            std::printf("game-server: game over, %s won\n", winner == 1 ? "the player" : "the bot");
        }
    } else {
        return false;
    }
    return true;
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
        if (main == 0 && sub == 1)
            continue;
        if (main == 10 && sub == 1) {
            if (!sendAll(c.fd, packet(10, 1, {})))
                return false;
            continue;
        }
        std::printf("game-server: packet %u/%u, %zu bytes\n", main, sub, data.size());
        std::vector<std::vector<uint8_t>> replies;
        bool over = false;
        if (!lobby(c, main, sub, data, replies, over))
            replies.push_back(packet(main, sub, data));
        for (const std::vector<uint8_t>& reply : replies)
            if (!sendAll(c.fd, reply))
                return false;
        if (over && s_mode == Mode::CloseAfterGame) {
            std::printf("game-server: closing after the game\n");
            return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    int port = argc > 1 ? std::atoi(argv[1]) : 8600;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--close-after-game") == 0) {
            s_mode = Mode::CloseAfterGame;
        } else if (std::strcmp(argv[i], "--silent") == 0) {
            s_mode = Mode::Silent;
        } else {
            std::fprintf(stderr, "usage: game-server [port] [--close-after-game | --silent]\n");
            return 2;
        }
    }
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
            fds.push_back({c.fd, static_cast<short>(s_mode == Mode::Silent ? 0 : POLLIN), 0});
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
            if (keep && s_mode != Mode::Silent && now - c.lastBeat >= std::chrono::seconds(5)) {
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
