#pragma once

// A WebSocket server (RFC 6455; an extension only as the test answers and
// frames it) over BSD sockets on 127.0.0.1 at an ephemeral port, for tests
// of WebSocket clients. It records each connection's request and every frame it receives (opcode, FIN bit,
// payload length and bytes), and on demand sends frames, fragments, close
// frames or raw bytes, drops the connection, or answers the handshake
// wrongly. Pings get pongs; a close frame is answered and ends the
// connection. Connections are numbered from 0 in order of arrival; -1
// names the latest one. Every wait is bounded.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

class WebSocketTestServer {
public:
    enum class Handshake {
        ACCEPT,      // 101 with the right Sec-WebSocket-Accept
        REFUSE,      // "403 Forbidden", then the connection is closed
        BAD_ACCEPT,  // 101 with a wrong Sec-WebSocket-Accept
        GARBAGE,     // bytes that are no HTTP answer, then the connection is closed
    };

    struct Frame {
        uint8_t opcode = 0;
        bool fin = false;
        uint64_t length = 0;
        std::string payload;
    };

    // A whole data message, reassembled from its frames.
    struct Message {
        bool binary = false;
        std::string payload;
    };

    WebSocketTestServer();
    ~WebSocketTestServer();
    WebSocketTestServer(const WebSocketTestServer&) = delete;
    WebSocketTestServer& operator=(const WebSocketTestServer&) = delete;

    uint16_t port() const { return _port; }

    // Settings for the handshakes that follow.
    void setHandshake(Handshake handshake);
    // The sub-protocol named in the answer ("" names none).
    void setProtocol(const std::string& protocol);
    // The Sec-WebSocket-Extensions line of the answer ("" sends none); the
    // frames the test sends must then match it.
    void setExtensions(const std::string& extensions);
    // Each whole message received goes back as one frame of its kind.
    void setEcho(bool echo);
    // The handshake answer waits this long after the request has arrived
    // (a server that stops meanwhile sends none).
    void setAnswerDelay(int millis);

    // Connections that reached the server (whatever their handshake).
    int connectionCount() const;
    // The request line's target and a request header's value ("" when
    // missing; the name is compared without case).
    std::string requestPath(int connection = -1) const;
    std::string requestHeader(const std::string& name, int connection = -1) const;
    std::vector<Frame> frames(int connection = -1) const;
    std::vector<Message> messages(int connection = -1) const;
    // The close frame's status code from the client, or -1.
    int closeCodeReceived(int connection = -1) const;
    bool isClosed(int connection = -1) const;

    bool waitForConnections(int count, int maxMillis = 5000) const;
    // Until the connection's handshake request has been read.
    bool waitForRequest(int connection = -1, int maxMillis = 5000) const;
    bool waitForFrames(size_t count, int connection = -1, int maxMillis = 5000) const;
    bool waitForMessages(size_t count, int connection = -1, int maxMillis = 5000) const;
    bool waitForClosed(int connection = -1, int maxMillis = 5000) const;

    // Sends on an established connection.
    void sendFrame(uint8_t opcode, bool fin, const std::string& payload, int connection = -1);
    void sendText(const std::string& text, int connection = -1) { sendFrame(0x1, true, text, connection); }
    void sendBinary(const std::string& bytes, int connection = -1) { sendFrame(0x2, true, bytes, connection); }
    // A close frame with the code; the connection ends when the client
    // answers (or after 2 s).
    void sendClose(uint16_t code = 1000, int connection = -1);
    void sendRaw(const std::string& bytes, int connection = -1);
    // Ends the connection without a close frame.
    void drop(int connection = -1);

    // The bytes of one data message, in frames of at most 1 MiB; compressed:
    // the payload deflated as permessage-deflate sends it (RSV1 on the first
    // frame), for a handshake that answered with that extension.
    static std::string messageFrames(bool binary, const std::string& payload, bool compressed);

private:
    struct Connection;

    void acceptLoop();
    void serve(std::shared_ptr<Connection> connection);
    bool handshake(Connection& connection);
    static bool readExactly(const Connection& connection, char* out, size_t size, const std::atomic<bool>& stop);
    // at() wants _mutex held; find() takes it.
    std::shared_ptr<Connection> at(int connection) const;
    std::shared_ptr<Connection> find(int connection) const;
    bool waitUntil(int maxMillis, const std::function<bool()>& done) const;

    uint16_t _port = 0;
    int _listenFd = -1;
    std::atomic<bool> _stop{false};
    mutable std::mutex _mutex;
    mutable std::condition_variable _changed;
    Handshake _handshake = Handshake::ACCEPT;
    std::string _protocol;
    std::string _extensions;
    bool _echo = false;
    int _answerDelay = 0;
    std::vector<std::shared_ptr<Connection>> _connections;
    std::vector<std::thread> _threads;
    std::thread _acceptThread;
};

// The Sec-WebSocket-Accept value for a key (RFC 6455 section 4.2.2).
std::string webSocketAcceptFor(const std::string& key);

} // namespace testsupport
