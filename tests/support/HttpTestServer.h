#pragma once

// A scripted HTTP/1.1 server on 127.0.0.1 and an ephemeral port, one thread
// per connection (keep-alive). Each path gets its answer: status, header
// lines, body (gzip when asked and accepted), HEAD without body, byte ranges
// (206) when allowed, slow, stalled, truncated or held answers. It records
// every request and the most connections open at once.

#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace testsupport {

class HttpTestServer {
public:
    struct Route {
        int status = 200;
        std::vector<std::pair<std::string, std::string>> headers;
        std::string body;
        // Compress the body when the request accepts gzip.
        bool gzip = false;
        // Value of the "Accept-Ranges" line; empty sends none.
        std::string acceptRanges;
        // Answer "Range: bytes=N-" with 206 and the rest of the body.
        bool honourRange = false;
        // Body sent in pieces of slowChunk bytes, slowDelayMs apart.
        size_t slowChunk = 0;
        int slowDelayMs = 0;
        // After this many body bytes the connection closes (-1: never).
        long closeAfter = -1;
        // After this many body bytes the answer stalls until stop (-1: never).
        long stallAfter = -1;
        // GET answers (not HEAD) wait until releaseHeld().
        bool hold = false;
        // When not 0, HEAD gets this status instead (and no body).
        int headStatus = 0;
    };

    struct Request {
        std::string method;
        std::string target;
        std::string version;
        // Names in lower case, in the order received.
        std::vector<std::pair<std::string, std::string>> headers;
        std::string body;
        bool hasHeader(const std::string& lowerName) const;
        std::string header(const std::string& lowerName) const;
    };

    HttpTestServer();
    ~HttpTestServer();
    HttpTestServer(const HttpTestServer&) = delete;
    HttpTestServer& operator=(const HttpTestServer&) = delete;

    int port() const { return _port; }
    std::string url(const std::string& path) const;

    void setRoute(const std::string& path, const Route& route);
    // A 302 (or the given status) to another URL.
    void setRedirect(const std::string& path, const std::string& location, int status = 302);

    std::vector<Request> requests() const;
    size_t requestCount() const;
    // Waits until at least n requests arrived; false after maxMillis.
    bool waitForRequests(size_t n, int maxMillis = 5000) const;
    int maxConnections() const { return _maxOpen.load(); }
    int openConnections() const { return _open.load(); }
    int heldCount() const { return _held.load(); }
    bool waitForHeld(int n, int maxMillis = 5000) const;
    void releaseHeld();

    void stop();

private:
    void acceptLoop();
    void serve(int fd);
    bool answer(int fd, const Request& request);
    bool sendAll(int fd, const char* data, size_t size);
    bool waitStopOrRelease(bool untilRelease);

    int _listenFd = -1;
    int _port = 0;
    std::atomic<bool> _stopping{false};
    std::thread _acceptThread;

    mutable std::mutex _mutex;
    mutable std::condition_variable _changed;
    std::map<std::string, Route> _routes;
    std::vector<Request> _requests;
    struct Connection {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    std::vector<Connection> _connections;
    std::vector<int> _fds;
    bool _released = false;

    std::atomic<int> _open{0};
    std::atomic<int> _maxOpen{0};
    std::atomic<int> _held{0};
};

} // namespace testsupport
