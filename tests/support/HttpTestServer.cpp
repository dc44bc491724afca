/*
 * Turns scripted routes into HTTP answers over plain POSIX sockets. The accept thread starts one
 * thread for each connection, and that thread loops in serve: read a request, record it, let
 * answer send the reply, and go on while both sides keep the connection open. _mutex guards the
 * routes, the recorded requests, the descriptors and the connection list, while _changed wakes
 * threads that wait for a request, a held answer, the release or the stop. Routes are looked up
 * when a request arrives, so a path asked for before its setRoute gets a 404.
 */
#include "support/HttpTestServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>

namespace testsupport {

namespace {

std::string lowerText(std::string text)
{
    // The lambda takes unsigned char because tolower is undefined for negative values, which a
    // plain char above 127 can be.
    std::transform(text.begin(), text.end(), text.begin(),
        [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string trimText(const std::string& text)
{
    size_t begin = text.find_first_not_of(" \t");
    if (begin == std::string::npos)
        return std::string();
    size_t end = text.find_last_not_of(" \t\r");
    return text.substr(begin, end - begin + 1);
}

// Compresses the whole text in a single deflate call. Window bits 15 + 16 make zlib write a gzip
// header and trailer instead of its own format, and deflateBound sizes the output so that Z_FINISH
// can end in that one call.
std::string gzipText(const std::string& data)
{
    z_stream stream{};
    deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&stream, static_cast<uLong>(data.size())) + 32, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(&out[0]);
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

const char* reasonText(int status)
{
    switch (status) {
    case 200: return "OK";
    case 204: return "No Content";
    case 206: return "Partial Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 404: return "Not Found";
    case 416: return "Range Not Satisfiable";
    case 500: return "Internal Server Error";
    default: return "Status";
    }
}

} // namespace

bool HttpTestServer::Request::hasHeader(const std::string& lowerName) const
{
    for (const auto& h : headers)
        if (h.first == lowerName)
            return true;
    return false;
}

// Gives the first header of that name. An absent header and an empty one both come back as an
// empty string; hasHeader tells them apart.
std::string HttpTestServer::Request::header(const std::string& lowerName) const
{
    for (const auto& h : headers)
        if (h.first == lowerName)
            return h.second;
    return std::string();
}

// When bind or listen fails, the port stays 0, _listenFd goes back to -1 and no accept thread
// starts; stop copes with that state.
HttpTestServer::HttpTestServer()
{
    _listenFd = ::socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    ::setsockopt(_listenFd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free port, which getsockname reads back below.
    address.sin_port = 0;
    if (::bind(_listenFd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0
        || ::listen(_listenFd, 128) != 0) {
        ::close(_listenFd);
        _listenFd = -1;
        return;
    }
    socklen_t length = sizeof(address);
    ::getsockname(_listenFd, reinterpret_cast<sockaddr*>(&address), &length);
    _port = ntohs(address.sin_port);
    _acceptThread = std::thread([this] { acceptLoop(); });
}

HttpTestServer::~HttpTestServer() { stop(); }

std::string HttpTestServer::url(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(_port) + path;
}

// Replaces an earlier route of the same path. An answer already under way keeps its own copy of
// the old one.
void HttpTestServer::setRoute(const std::string& path, const Route& route)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _routes[path] = route;
}

void HttpTestServer::setRedirect(const std::string& path, const std::string& location, int status)
{
    Route route;
    route.status = status;
    route.headers.emplace_back("Location", location);
    route.body = "moved";
    setRoute(path, route);
}

std::vector<HttpTestServer::Request> HttpTestServer::requests() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _requests;
}

size_t HttpTestServer::requestCount() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _requests.size();
}

bool HttpTestServer::waitForRequests(size_t n, int maxMillis) const
{
    std::unique_lock<std::mutex> lock(_mutex);
    return _changed.wait_for(lock, std::chrono::milliseconds(maxMillis), [&] { return _requests.size() >= n; });
}

bool HttpTestServer::waitForHeld(int n, int maxMillis) const
{
    std::unique_lock<std::mutex> lock(_mutex);
    return _changed.wait_for(lock, std::chrono::milliseconds(maxMillis), [&] { return _held.load() >= n; });
}

// The flag is not set back, so later requests to held routes pass without waiting.
void HttpTestServer::releaseHeld()
{
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _released = true;
    }
    _changed.notify_all();
}

// Ends the threads in order: the accept thread is joined first, so no connection can be added once
// the list is taken. Later calls return at once, which lets the destructor follow an explicit
// stop.
void HttpTestServer::stop()
{
    if (_stopping.exchange(true))
        return;
    _changed.notify_all();
    if (_listenFd >= 0)
        ::shutdown(_listenFd, SHUT_RDWR);
    if (_acceptThread.joinable())
        _acceptThread.join();
    std::vector<Connection> connections;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        // Shutting the sockets down wakes threads blocked in recv or send. The descriptors stay
        // open here, since serve closes its own.
        for (int fd : _fds)
            ::shutdown(fd, SHUT_RDWR);
        connections.swap(_connections);
    }
    // _mutex was taken after _stopping was set, so a waiter that saw the old flag is already
    // asleep and gets this notification. The joins run without the lock because serve needs it to
    // finish.
    _changed.notify_all();
    for (auto& c : connections)
        c.thread.join();
    if (_listenFd >= 0)
        ::close(_listenFd);
    _listenFd = -1;
}

void HttpTestServer::acceptLoop()
{
    while (!_stopping) {
        pollfd p{_listenFd, POLLIN, 0};
        // The timeout of 100 ms makes the loop look at _stopping again even when nobody connects.
        if (::poll(&p, 1, 100) <= 0)
            continue;
        int fd = ::accept(_listenFd, nullptr, nullptr);
        if (fd < 0)
            continue;
        int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
        int open = ++_open;
        int seen = _maxOpen.load();
        // Raises the maximum to open. A failed exchange loads the current value into seen, so the
        // loop also ends when the stored maximum is already as high.
        while (open > seen && !_maxOpen.compare_exchange_weak(seen, open)) {
        }
        std::lock_guard<std::mutex> lock(_mutex);
        if (_stopping) {
            ::close(fd);
            --_open;
            break;
        }
        // Joins the connections that ended meanwhile.
        for (auto it = _connections.begin(); it != _connections.end();) {
            // done is set after serve has returned and so has released _mutex for the last time;
            // joining under the lock therefore cannot deadlock.
            if (it->done->load()) {
                it->thread.join();
                it = _connections.erase(it);
            } else {
                ++it;
            }
        }
        _fds.push_back(fd);
        auto done = std::make_shared<std::atomic<bool>>(false);
        _connections.push_back({std::thread([this, fd, done] {
            serve(fd);
            done->store(true);
        }), done});
    }
}

// buffer outlives a single request: bytes received beyond one request's end stay in it and begin
// the next.
void HttpTestServer::serve(int fd)
{
    std::string buffer;
    char chunk[16384];
    bool keepOpen = true;
    while (keepOpen && !_stopping) {
        size_t headerEnd;
        // Searches the whole buffer again after each recv, so a blank line split between two reads
        // is still found.
        while ((headerEnd = buffer.find("\r\n\r\n")) == std::string::npos) {
            pollfd p{fd, POLLIN, 0};
            int ready = ::poll(&p, 1, 100);
            if (_stopping)
                break;
            if (ready <= 0)
                continue;
            ssize_t got = ::recv(fd, chunk, sizeof(chunk), 0);
            if (got <= 0) {
                keepOpen = false;
                break;
            }
            buffer.append(chunk, static_cast<size_t>(got));
        }
        if (!keepOpen || _stopping)
            break;

        Request request;
        std::string head = buffer.substr(0, headerEnd);
        buffer.erase(0, headerEnd + 4);
        size_t lineEnd = head.find("\r\n");
        std::string requestLine = head.substr(0, lineEnd);
        size_t sp1 = requestLine.find(' ');
        size_t sp2 = requestLine.rfind(' ');
        // Without two separate spaces the request line is malformed, and the connection ends with
        // no answer and no record. For "GET /a?x=1 HTTP/1.1" the spaces are at 3 and 10, which
        // gives the six characters "/a?x=1" as target.
        if (sp1 == std::string::npos || sp2 == sp1)
            break;
        request.method = requestLine.substr(0, sp1);
        request.target = requestLine.substr(sp1 + 1, sp2 - sp1 - 1);
        request.version = requestLine.substr(sp2 + 1);
        size_t pos = lineEnd == std::string::npos ? head.size() : lineEnd + 2;
        while (pos < head.size()) {
            size_t end = head.find("\r\n", pos);
            if (end == std::string::npos)
                end = head.size();
            std::string line = head.substr(pos, end - pos);
            size_t colon = line.find(':');
            if (colon != std::string::npos)
                request.headers.emplace_back(lowerText(line.substr(0, colon)), trimText(line.substr(colon + 1)));
            pos = end + 2;
        }
        size_t contentLength = 0;
        if (request.hasHeader("content-length"))
            contentLength = std::stoul(request.header("content-length"));
        while (buffer.size() < contentLength && !_stopping) {
            ssize_t got = ::recv(fd, chunk, sizeof(chunk), 0);
            if (got <= 0)
                break;
            buffer.append(chunk, static_cast<size_t>(got));
        }
        // A client that closes early leaves fewer bytes than it announced; the body is then
        // recorded short.
        request.body = buffer.substr(0, std::min(contentLength, buffer.size()));
        buffer.erase(0, request.body.size());
        {
            std::lock_guard<std::mutex> lock(_mutex);
            // Recorded before the answer starts, so waitForRequests sees a request whose answer is
            // still held or stalled.
            _requests.push_back(request);
        }
        _changed.notify_all();
        keepOpen = answer(fd, request) && lowerText(request.header("connection")) != "close";
    }
    {
        std::lock_guard<std::mutex> lock(_mutex);
        // Removing and closing under one lock keeps stop from shutting down a descriptor number
        // that has since been reused.
        _fds.erase(std::remove(_fds.begin(), _fds.end(), fd), _fds.end());
        ::close(fd);
    }
    --_open;
}

bool HttpTestServer::sendAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error; otherwise SIGPIPE would
        // end the test process. send may take only part of the data, hence the loop.
        ssize_t sent = ::send(fd, data, size, MSG_NOSIGNAL);
        if (sent <= 0)
            return false;
        data += sent;
        size -= static_cast<size_t>(sent);
    }
    return true;
}

// True means released, false means stopping. With untilRelease false, releaseHeld does not end the
// wait.
bool HttpTestServer::waitStopOrRelease(bool untilRelease)
{
    std::unique_lock<std::mutex> lock(_mutex);
    _changed.wait(lock, [&] { return _stopping.load() || (untilRelease && _released); });
    return !_stopping;
}

// Returns whether the connection may serve another request; false makes serve close it.
bool HttpTestServer::answer(int fd, const Request& request)
{
    std::string path = request.target.substr(0, request.target.find('?'));
    Route route;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        auto it = _routes.find(path);
        if (it == _routes.end()) {
            route.status = 404;
            route.body = "no route " + path;
        } else {
            // Copied so that the lock is not held while waiting or sending.
            route = it->second;
        }
    }
    const bool head = request.method == "HEAD";
    if (route.hold && !head) {
        ++_held;
        _changed.notify_all();
        bool going = waitStopOrRelease(true);
        --_held;
        if (!going)
            return false;
    }

    std::string body = route.body;
    int status = head && route.headStatus != 0 ? route.headStatus : route.status;
    std::vector<std::pair<std::string, std::string>> headers = route.headers;
    if (route.gzip && lowerText(request.header("accept-encoding")).find("gzip") != std::string::npos) {
        body = gzipText(body);
        headers.emplace_back("Content-Encoding", "gzip");
    }
    if (!route.acceptRanges.empty())
        headers.emplace_back("Accept-Ranges", route.acceptRanges);
    std::string range = request.header("range");
    if (route.honourRange && status == 200 && range.compare(0, 6, "bytes=") == 0) {
        // stoul stops at the dash. For a body of 10 bytes, "bytes=4-" gives 206, "bytes 4-9/10"
        // and the last 6 bytes, while "bytes=10-" gives 416. With gzip the offsets count
        // compressed bytes, as the body is already packed here.
        size_t from = std::stoul(range.substr(6));
        size_t total = body.size();
        if (from < total) {
            status = 206;
            headers.emplace_back("Content-Range",
                "bytes " + std::to_string(from) + "-" + std::to_string(total - 1) + "/" + std::to_string(total));
            body = body.substr(from);
        } else {
            status = 416;
            headers.emplace_back("Content-Range", "bytes */" + std::to_string(total));
            body.clear();
        }
    }

    std::string text = "HTTP/1.1 " + std::to_string(status) + " " + reasonText(status) + "\r\n";
    for (const auto& h : headers)
        text += h.first + ": " + h.second + "\r\n";
    // The length is that of the full body, also for HEAD and for answers cut short below, so the
    // client can tell that bytes are missing.
    text += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
    if (!sendAll(fd, text.data(), text.size()))
        return false;
    if (head)
        return true;

    size_t limit = body.size();
    if (route.closeAfter >= 0)
        limit = std::min(limit, static_cast<size_t>(route.closeAfter));
    if (route.stallAfter >= 0)
        limit = std::min(limit, static_cast<size_t>(route.stallAfter));
    // Without slowChunk the step covers the whole limit and one pass sends it. With 100 bytes,
    // closeAfter 30 and slowChunk 20, the pieces are 20 and 10 bytes, then the connection closes.
    size_t step = route.slowChunk ? route.slowChunk : std::max<size_t>(limit, 1);
    for (size_t sent = 0; sent < limit; sent += step) {
        if (_stopping)
            return false;
        if (!sendAll(fd, body.data() + sent, std::min(step, limit - sent)))
            return false;
        if (route.slowDelayMs > 0 && sent + step < limit)
            std::this_thread::sleep_for(std::chrono::milliseconds(route.slowDelayMs));
    }
    // A cut at or beyond the body's end counts as a complete answer and keeps the connection. When
    // both cuts fall inside the body, closing wins over stalling.
    if (route.closeAfter >= 0 && static_cast<size_t>(route.closeAfter) < body.size())
        return false;
    if (route.stallAfter >= 0 && static_cast<size_t>(route.stallAfter) < body.size()) {
        waitStopOrRelease(false);
        return false;
    }
    return true;
}

} // namespace testsupport
