/*
 * Runs a loopback WebSocket server that records what clients send and answers as the test has set
 * it up. acceptLoop gives each client a Connection and a thread running serve, which does the
 * handshake, then reads frames, joins them into messages and answers pings and closes. Test
 * threads read these records under _mutex, and the wait functions sleep on _changed, which is
 * notified after each recorded change. Frames go out under the connection's own writeMutex, so a
 * slow send does not block the records. The handshake settings are copied once per connection when
 * its request has been read, so they must be set before that; the echo setting is read for each
 * frame.
 */
#include "support/WebSocketTestServer.h"

#include "support/LoopbackSockets.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/evp.h>
#include <openssl/sha.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <chrono>

namespace testsupport {

// Shared by the server's list, the serving thread and any thread that is sending. serve sets fd to
// -1 under writeMutex when it closes the socket, so a late sender cannot reach a descriptor number
// the system has given out again. The atomics are read by readExactly without a lock.
struct WebSocketTestServer::Connection {
    int fd = -1;
    std::mutex writeMutex;
    std::atomic<bool> closeSent{false};
    std::atomic<int64_t> closeSentAt{0}; // steady clock, milliseconds
    std::atomic<int64_t> lastWriteAt{0};  // the latest piece sent, the same clock
    // The rest is guarded by the server's mutex.
    std::string path;
    // Keyed by lower-case name; a repeated header keeps its last value.
    std::map<std::string, std::string> headers;
    // Each frame received, control frames and fragments included, with the payload unmasked.
    std::vector<Frame> frames;
    std::vector<Message> messages;
    // Stays -1 until a close frame with at least two payload bytes arrives.
    int closeCode = -1;
    bool closed = false;
};

namespace {

using SteadyClock = std::chrono::steady_clock;

// The steady clock does not jump when the system time is set; only differences between two values
// have a meaning.
int64_t nowMillis()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now().time_since_epoch()).count();
}

std::string lowerCase(std::string s)
{
    // std::tolower is undefined for negative values, which a plain char can hold, hence the cast
    // to unsigned char.
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string trimmed(const std::string& s)
{
    // Text of blanks only has no first character to find and gives an empty string.
    const size_t begin = s.find_first_not_of(" \t");
    const size_t end = s.find_last_not_of(" \t\r");
    return begin == std::string::npos ? std::string() : s.substr(begin, end - begin + 1);
}

bool writeAll(int fd, const std::string& bytes)
{
    return sendAll(fd, bytes.data(), bytes.size());
}

// An unmasked server frame.
std::string encodeFrame(uint8_t opcode, bool fin, const std::string& payload)
{
    std::string out;
    // The top bit marks the last fragment and the low four bits hold the opcode: a final text
    // frame starts with 0x81.
    out.push_back(static_cast<char>((fin ? 0x80 : 0) | (opcode & 0x0F)));
    const uint64_t size = payload.size();
    // The length takes the shortest of three forms, high byte first. 125 goes in the byte itself,
    // 300 goes out as 126, 0x01, 0x2C, and 65536 as 127 followed by eight bytes.
    if (size < 126) {
        out.push_back(static_cast<char>(size));
    } else if (size <= 0xFFFF) {
        out.push_back(static_cast<char>(126));
        out.push_back(static_cast<char>(size >> 8));
        out.push_back(static_cast<char>(size & 0xFF));
    } else {
        out.push_back(static_cast<char>(127));
        for (int shift = 56; shift >= 0; shift -= 8)
            out.push_back(static_cast<char>((size >> shift) & 0xFF));
    }
    return out + payload;
}

} // namespace

// The handshake proof of the WebSocket protocol: the SHA-1 of the client's key joined to the
// protocol's fixed GUID, in base64.
std::string webSocketAcceptFor(const std::string& key)
{
    const std::string source = key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
    unsigned char digest[SHA_DIGEST_LENGTH];
    SHA1(reinterpret_cast<const unsigned char*>(source.data()), source.size(), digest);
    // The 20-byte digest becomes 4 * 7 = 28 characters, plus one for the terminator
    // EVP_EncodeBlock writes. The count it returns leaves the terminator out.
    unsigned char encoded[4 * ((SHA_DIGEST_LENGTH + 2) / 3) + 1];
    const int n = EVP_EncodeBlock(encoded, digest, SHA_DIGEST_LENGTH);
    return std::string(reinterpret_cast<const char*>(encoded), static_cast<size_t>(n));
}

WebSocketTestServer::WebSocketTestServer()
{
    uint16_t port = 0;
    _listenFd = listenLoopback(port);
    if (_listenFd < 0)
        return;
    _port = port;
    // Started last, because acceptLoop uses _listenFd at once.
    _acceptThread = std::thread(&WebSocketTestServer::acceptLoop, this);
}

WebSocketTestServer::~WebSocketTestServer()
{
    {
        // Setting _stop under the mutex keeps a thread in the answer delay from testing it just
        // before the change and then missing the notification.
        std::lock_guard<std::mutex> lock(_mutex);
        _stop = true;
    }
    _changed.notify_all();
    // Only the accept thread appends to _threads, so once it has ended the vector can be walked
    // without the lock.
    if (_acceptThread.joinable())
        _acceptThread.join();
    for (std::thread& t : _threads)
        t.join();
    if (_listenFd >= 0)
        ::close(_listenFd);
}

void WebSocketTestServer::setHandshake(Handshake handshake)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _handshake = handshake;
}

// An empty string leaves the header out of the answer. The value is sent as set, without comparing
// it to what the client offered.
void WebSocketTestServer::setProtocol(const std::string& protocol)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _protocol = protocol;
}

void WebSocketTestServer::setExtensions(const std::string& extensions)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _extensions = extensions;
}

void WebSocketTestServer::setEcho(bool echo)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _echo = echo;
}

// The pause between reading a request and answering it; zero or less means none.
void WebSocketTestServer::setAnswerDelay(int millis)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _answerDelay = millis;
}

int WebSocketTestServer::connectionCount() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return static_cast<int>(_connections.size());
}

// Indexes follow the order of acceptance, and a negative one means the latest connection. With
// three connections, -1 gives index 2 and 3 gives null.
std::shared_ptr<WebSocketTestServer::Connection> WebSocketTestServer::at(int connection) const
{
    // Called with _mutex held.
    if (_connections.empty())
        return nullptr;
    if (connection < 0)
        return _connections.back();
    return static_cast<size_t>(connection) < _connections.size() ? _connections[static_cast<size_t>(connection)]
                                                                   : nullptr;
}

std::string WebSocketTestServer::requestPath(int connection) const
{
    std::lock_guard<std::mutex> lock(_mutex);
    auto c = at(connection);
    return c ? c->path : std::string();
}

// The name may be in any case. A missing header and an empty one both give an empty string.
std::string WebSocketTestServer::requestHeader(const std::string& name, int connection) const
{
    std::lock_guard<std::mutex> lock(_mutex);
    auto c = at(connection);
    if (!c)
        return std::string();
    auto it = c->headers.find(lowerCase(name));
    return it == c->headers.end() ? std::string() : it->second;
}

std::vector<WebSocketTestServer::Frame> WebSocketTestServer::frames(int connection) const
{
    std::lock_guard<std::mutex> lock(_mutex);
    auto c = at(connection);
    return c ? c->frames : std::vector<Frame>();
}

std::vector<WebSocketTestServer::Message> WebSocketTestServer::messages(int connection) const
{
    std::lock_guard<std::mutex> lock(_mutex);
    auto c = at(connection);
    return c ? c->messages : std::vector<Message>();
}

int WebSocketTestServer::closeCodeReceived(int connection) const
{
    std::lock_guard<std::mutex> lock(_mutex);
    auto c = at(connection);
    return c ? c->closeCode : -1;
}

bool WebSocketTestServer::isClosed(int connection) const
{
    std::lock_guard<std::mutex> lock(_mutex);
    auto c = at(connection);
    return c && c->closed;
}

// The condition runs with _mutex held, so it may use at() but not find() or the public getters,
// which would lock the mutex again. The result is the condition's last value, so a change that
// comes right at the time limit still counts.
bool WebSocketTestServer::waitUntil(int maxMillis, const std::function<bool()>& done) const
{
    std::unique_lock<std::mutex> lock(_mutex);
    return _changed.wait_for(lock, std::chrono::milliseconds(maxMillis), done);
}

bool WebSocketTestServer::waitForConnections(int count, int maxMillis) const
{
    return waitUntil(maxMillis, [&] { return static_cast<int>(_connections.size()) >= count; });
}

// handshake stores the path and the headers under one lock, so once this returns true the headers
// can be read too.
bool WebSocketTestServer::waitForRequest(int connection, int maxMillis) const
{
    return waitUntil(maxMillis, [&] {
        auto c = at(connection);
        return c && !c->path.empty();
    });
}

// Counts control frames and fragments too, unlike waitForMessages. A negative index is looked up
// anew at each wake-up, so a connection accepted during the wait becomes the one watched.
bool WebSocketTestServer::waitForFrames(size_t count, int connection, int maxMillis) const
{
    return waitUntil(maxMillis, [&] {
        auto c = at(connection);
        return c && c->frames.size() >= count;
    });
}

bool WebSocketTestServer::waitForMessages(size_t count, int connection, int maxMillis) const
{
    return waitUntil(maxMillis, [&] {
        auto c = at(connection);
        return c && c->messages.size() >= count;
    });
}

bool WebSocketTestServer::waitForClosed(int connection, int maxMillis) const
{
    return waitUntil(maxMillis, [&] {
        auto c = at(connection);
        return c && c->closed;
    });
}

// Opcode and fin go out as given, so a test can send fragments or out-of-order frames. A close
// sent this way does not start the 2 s limit that sendClose starts.
void WebSocketTestServer::sendFrame(uint8_t opcode, bool fin, const std::string& payload, int connection)
{
    sendRaw(encodeFrame(opcode, fin, payload), connection);
}

// Releases _mutex before returning, so the caller can write without blocking the records; the
// shared pointer keeps the connection alive meanwhile.
std::shared_ptr<WebSocketTestServer::Connection> WebSocketTestServer::find(int connection) const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return at(connection);
}

void WebSocketTestServer::sendClose(uint16_t code, int connection)
{
    std::shared_ptr<Connection> c = find(connection);
    if (!c)
        return;
    std::string payload;
    // The status code goes high byte first: 1000 is sent as 0x03, 0xE8.
    payload.push_back(static_cast<char>(code >> 8));
    payload.push_back(static_cast<char>(code & 0xFF));
    std::lock_guard<std::mutex> lock(c->writeMutex);
    // The time is stored before the flag. readExactly tests the flag first, and with the opposite
    // order it could see a time of 0 and give up at once.
    c->closeSentAt = nowMillis();
    c->closeSent = true;
    writeAll(c->fd, encodeFrame(0x8, true, payload));
}

void WebSocketTestServer::sendRaw(const std::string& bytes, int connection)
{
    std::shared_ptr<Connection> c = find(connection);
    if (!c)
        return;
    // Held over all the pieces so that no echo, pong or close lands in the middle of the caller's
    // bytes.
    std::lock_guard<std::mutex> lock(c->writeMutex);
    // In pieces, each one progress.
    constexpr size_t kPiece = 64 * 1024;
    for (size_t at = 0; at < bytes.size(); at += kPiece) {
        if (!sendAll(c->fd, bytes.data() + at, std::min(kPiece, bytes.size() - at)))
            return;
        // Tells readExactly that the connection is alive while the client is busy receiving and
        // sends nothing.
        c->lastWriteAt = nowMillis();
    }
}

// Builds the bytes of a whole message without sending them; sendRaw can send the result.
std::string WebSocketTestServer::messageFrames(bool binary, const std::string& payload, bool compressed)
{
    std::string body = payload;
    if (compressed) {
        z_stream z{};
        // Negative window bits give a raw deflate stream without the zlib header and checksum, as
        // the per-message compression extension expects.
        deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
        body.assign(deflateBound(&z, payload.size()) + 16, '\0');
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(payload.data()));
        z.avail_in = static_cast<uInt>(payload.size());
        z.next_out = reinterpret_cast<Bytef*>(&body[0]);
        z.avail_out = static_cast<uInt>(body.size());
        // A sync flush ends the output on a byte boundary with an empty block, whose last four
        // bytes the extension leaves out.
        deflate(&z, Z_SYNC_FLUSH);
        body.resize(z.total_out - 4); // without the 00 00 ff ff tail
        deflateEnd(&z);
    }
    constexpr size_t kPiece = 1 << 20;
    std::string out;
    // The test for 0 lets an empty body still yield one final frame. A body of 2500000 bytes
    // yields frames of 1048576, 1048576 and 402848 bytes.
    for (size_t at = 0; at == 0 || at < body.size(); at += kPiece) {
        const size_t n = std::min(kPiece, body.size() - at);
        const bool first = at == 0;
        const bool fin = at + n >= body.size();
        // Only the first frame carries the type and the compression bit 0x40; later ones are
        // continuations with opcode 0. A compressed binary message in three frames starts them
        // with 0x42, 0x00 and 0x80.
        out.push_back(static_cast<char>((fin ? 0x80 : 0) | (first && compressed ? 0x40 : 0)
                                        | (first ? (binary ? 0x2 : 0x1) : 0x0)));
        out.push_back(static_cast<char>(127));
        for (int shift = 56; shift >= 0; shift -= 8)
            out.push_back(static_cast<char>((static_cast<uint64_t>(n) >> shift) & 0xFF));
        out.append(body, at, n);
    }
    return out;
}

void WebSocketTestServer::drop(int connection)
{
    std::shared_ptr<Connection> c = find(connection);
    if (!c)
        return;
    // Shutting the socket down makes the serving thread's read end, and that thread then closes
    // the descriptor itself. The client gets no close frame.
    std::lock_guard<std::mutex> lock(c->writeMutex);
    if (c->fd >= 0)
        ::shutdown(c->fd, SHUT_RDWR);
}

void WebSocketTestServer::acceptLoop()
{
    while (!_stop) {
        const int fd = acceptWithin(_listenFd, 20);
        if (fd < 0)
            continue;
        auto connection = std::make_shared<Connection>();
        connection->fd = fd;
        // The record and its thread are added under one lock, before any of the request is
        // handled, so a counted connection may still have no path.
        std::lock_guard<std::mutex> lock(_mutex);
        _connections.push_back(connection);
        _threads.emplace_back(&WebSocketTestServer::serve, this, connection);
        _changed.notify_all();
    }
}

// Reads exactly size bytes; false on the end of the stream, the server's
// stop, or 5 s without progress either way (or 2 s after a close frame was
// sent): a large send that goes on keeps the connection.
bool WebSocketTestServer::readExactly(const Connection& c, char* out, size_t size, const std::atomic<bool>& stop)
{
    const int fd = c.fd;
    int64_t lastRead = nowMillis();
    while (size > 0) {
        if (stop)
            return false;
        const int64_t now = nowMillis();
        // The later of the last read and the last write counts, so either direction keeps the
        // connection going. lastRead starts anew with each call.
        if (now - std::max(lastRead, c.lastWriteAt.load()) > 5000)
            return false;
        // After a close frame the limit is fixed: if it was sent at 10000, reading stops once the
        // clock passes 12000, even if bytes still arrive.
        if (c.closeSent && now - c.closeSentAt > 2000)
            return false;
        pollfd p{fd, POLLIN, 0};
        // Waiting in steps of 20 ms brings the stop flag and both limits up for testing again.
        if (::poll(&p, 1, 20) <= 0)
            continue;
        const ssize_t n = ::recv(fd, out, size, 0);
        if (n <= 0)
            return false;
        out += n;
        size -= static_cast<size_t>(n);
        lastRead = nowMillis();
    }
    return true;
}

// Returns true only when the client was accepted and the whole answer was written; in the other
// cases serve goes straight to closing.
bool WebSocketTestServer::handshake(Connection& c)
{
    std::string request;
    char byte;
    // Read byte by byte so that nothing after the blank line is consumed: frames the client sends
    // right behind its request stay in the socket for serve.
    while (request.size() < 65536 && request.find("\r\n\r\n") == std::string::npos) {
        if (!readExactly(c, &byte, 1, _stop))
            return false;
        request.push_back(byte);
    }
    const size_t lineEnd = request.find("\r\n");
    const std::string requestLine = request.substr(0, lineEnd);
    const size_t first = requestLine.find(' ');
    const size_t second = requestLine.find(' ', first + 1);
    Handshake mode;
    std::string protocol;
    std::string extensions;
    std::string key;
    int delay;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        // In "GET /chat HTTP/1.1" the spaces are at 3 and 9, so the path is the 5 characters from
        // 4.
        if (first != std::string::npos && second != std::string::npos)
            c.path = requestLine.substr(first + 1, second - first - 1);
        size_t pos = lineEnd + 2;
        while (pos < request.size()) {
            const size_t end = request.find("\r\n", pos);
            // A line end right at pos is the blank line that closes the headers.
            if (end == std::string::npos || end == pos)
                break;
            const std::string line = request.substr(pos, end - pos);
            const size_t colon = line.find(':');
            if (colon != std::string::npos)
                c.headers[lowerCase(trimmed(line.substr(0, colon)))] = trimmed(line.substr(colon + 1));
            pos = end + 2;
        }
        // The key and the settings are copied here so that the delay and the socket writes below
        // do not hold the mutex.
        key = c.headers["sec-websocket-key"];
        mode = _handshake;
        protocol = _protocol;
        extensions = _extensions;
        delay = _answerDelay;
        _changed.notify_all();
    }
    if (delay > 0) {
        std::unique_lock<std::mutex> lock(_mutex);
        // Notifications for other changes wake this wait too, but only _stop ends it early;
        // running out of time is the normal way on to the answer.
        if (_changed.wait_for(lock, std::chrono::milliseconds(delay), [this] { return _stop.load(); }))
            return false;
    }
    std::string answer;
    switch (mode) {
    case Handshake::REFUSE:
        writeAll(c.fd, "HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        return false;
    case Handshake::GARBAGE:
        writeAll(c.fd, "\x01\x02 not an answer\r\n\r\n");
        return false;
    case Handshake::ACCEPT:
    case Handshake::BAD_ACCEPT:
        // BAD_ACCEPT hashes a changed key, so the proof has the right form but the wrong value.
        // The answer is otherwise complete, and the connection then ends.
        answer = "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                 "Sec-WebSocket-Accept: "
            + (mode == Handshake::ACCEPT ? webSocketAcceptFor(key) : webSocketAcceptFor(key + "x")) + "\r\n";
        if (!protocol.empty())
            answer += "Sec-WebSocket-Protocol: " + protocol + "\r\n";
        if (!extensions.empty())
            answer += "Sec-WebSocket-Extensions: " + extensions + "\r\n";
        answer += "\r\n";
        return writeAll(c.fd, answer) && mode == Handshake::ACCEPT;
    }
    return false;
}

void WebSocketTestServer::serve(std::shared_ptr<Connection> connection)
{
    Connection& c = *connection;
    bool open = handshake(c);
    uint8_t messageOpcode = 0;
    std::string message;
    while (open) {
        unsigned char head[2];
        if (!readExactly(c, reinterpret_cast<char*>(head), 2, _stop))
            break;
        Frame frame;
        frame.fin = (head[0] & 0x80) != 0;
        frame.opcode = head[0] & 0x0F;
        const bool masked = (head[1] & 0x80) != 0;
        uint64_t length = head[1] & 0x7F;
        // 126 and 127 are markers for a length in the next two or eight bytes, high byte first:
        // 0x01, 0x2C gives 300.
        if (length >= 126) {
            unsigned char ext[8];
            const size_t extSize = length == 126 ? 2 : 8;
            if (!readExactly(c, reinterpret_cast<char*>(ext), extSize, _stop))
                break;
            length = 0;
            for (size_t i = 0; i < extSize; ++i)
                length = (length << 8) | ext[i];
        }
        // A zero mask leaves the payload unchanged, so unmasked frames take the same path below.
        unsigned char mask[4] = {0, 0, 0, 0};
        if (masked && !readExactly(c, reinterpret_cast<char*>(mask), 4, _stop))
            break;
        // Tested before the payload is allocated, so a header alone cannot ask for more than 1
        // GiB.
        if (length > (uint64_t(1) << 30))
            break;
        frame.length = length;
        frame.payload.resize(static_cast<size_t>(length));
        if (length > 0 && !readExactly(c, &frame.payload[0], frame.payload.size(), _stop))
            break;
        for (size_t i = 0; i < frame.payload.size(); ++i)
            frame.payload[i] = static_cast<char>(frame.payload[i] ^ mask[i % 4]);

        bool echo = false;
        bool whole = false;
        // A text or binary frame starts a new message and a continuation adds to it. Control
        // frames touch neither, so a ping between two fragments does not disturb the message.
        if (frame.opcode == 0x1 || frame.opcode == 0x2) {
            messageOpcode = frame.opcode;
            message = frame.payload;
            whole = frame.fin;
        } else if (frame.opcode == 0x0) {
            message += frame.payload;
            whole = frame.fin;
        }
        {
            // The frame, the message it completes and the close code are recorded under one lock,
            // so a waiting test sees them together.
            std::lock_guard<std::mutex> lock(_mutex);
            c.frames.push_back(frame);
            if (whole)
                c.messages.push_back(Message{messageOpcode == 0x2, message});
            if (frame.opcode == 0x8 && frame.payload.size() >= 2)
                c.closeCode = (static_cast<unsigned char>(frame.payload[0]) << 8)
                    | static_cast<unsigned char>(frame.payload[1]);
            echo = _echo;
            _changed.notify_all();
        }
        // The echo goes out as one frame with the message's first opcode, however many fragments
        // came in.
        if (whole && echo) {
            std::lock_guard<std::mutex> lock(c.writeMutex);
            writeAll(c.fd, encodeFrame(messageOpcode, true, message));
        }
        if (frame.opcode == 0x9) {
            std::lock_guard<std::mutex> lock(c.writeMutex);
            // A pong returns the ping's payload unchanged.
            writeAll(c.fd, encodeFrame(0xA, true, frame.payload));
        } else if (frame.opcode == 0x8) {
            // A close from the client that answers the server's own gets no second one. Otherwise
            // the status code is sent back without the reason text; an empty close gets an empty
            // one.
            if (!c.closeSent) {
                std::lock_guard<std::mutex> lock(c.writeMutex);
                c.closeSentAt = nowMillis();
                c.closeSent = true;
                writeAll(c.fd, encodeFrame(0x8, true, frame.payload.substr(0, 2)));
            }
            break;
        }
    }
    ::shutdown(c.fd, SHUT_RDWR);
    {
        // The shutdown above makes a send still blocked on this socket fail and release the lock.
        // Taking it here means that no sender is using the descriptor when it is closed.
        std::lock_guard<std::mutex> lock(c.writeMutex);
        ::close(c.fd);
        c.fd = -1;
    }
    std::lock_guard<std::mutex> lock(_mutex);
    // Set last, so a test that sees it knows that the socket is closed and that no more frames
    // will be recorded.
    c.closed = true;
    _changed.notify_all();
}

} // namespace testsupport
