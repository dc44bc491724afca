// A server on 127.0.0.1 that accepts every connection and never answers:
// a client stays in its connect's aftermath (a TLS handshake, a request
// waiting for its answer). Prints "listening on 127.0.0.1:PORT"; ends on
// SIGTERM or after a minute.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <vector>

int main()
{
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), length) != 0
        || ::listen(listener, 64) != 0 || ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        std::perror("quiet-server");
        return 1;
    }
    std::printf("listening on 127.0.0.1:%d\n", ntohs(address.sin_port));
    std::fflush(stdout);
    std::vector<int> held;
    const std::time_t until = std::time(nullptr) + 60;
    while (std::time(nullptr) < until) {
        pollfd entry{listener, POLLIN, 0};
        if (::poll(&entry, 1, 1000) > 0) {
            const int client = ::accept(listener, nullptr, nullptr);
            if (client >= 0)
                held.push_back(client);
        }
    }
    for (int client : held)
        ::close(client);
    return 0;
}
