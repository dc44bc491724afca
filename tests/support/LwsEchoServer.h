#pragma once

// A libwebsockets server on 127.0.0.1 at an ephemeral port that accepts the
// permessage-deflate extension and echoes every whole message back as one
// message of its kind (written in fragments of 16 KiB). It records the
// extensions it enabled and the messages it received.

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct lws;
struct lws_context;

namespace testsupport {

class LwsEchoServer {
public:
    struct Message {
        bool binary = false;
        std::string payload;
    };

    LwsEchoServer();
    ~LwsEchoServer();
    LwsEchoServer(const LwsEchoServer&) = delete;
    LwsEchoServer& operator=(const LwsEchoServer&) = delete;

    bool ok() const { return _port != 0; }
    uint16_t port() const { return _port; }

    // Names of the extensions enabled on connections so far.
    std::vector<std::string> enabledExtensions() const;
    std::vector<Message> messages() const;

    // The library's callback (it finds the server through the context).
    static int callback(lws* wsi, int reason, void* in, size_t len);

private:
    struct Outgoing {
        Message message;
        size_t sent = 0;
    };
    struct Session {
        Message receiving;
        std::vector<Outgoing> outgoing;
        std::vector<unsigned char> written;
    };

    int handle(lws* wsi, int reason, void* in, size_t len);
    void run();

    lws_context* _context = nullptr;
    uint16_t _port = 0;
    std::atomic<bool> _stop{false};
    std::thread _thread;
    mutable std::mutex _mutex;
    std::vector<std::string> _extensions;
    std::vector<Message> _messages;
    std::map<lws*, Session> _sessions; // service thread only
};

} // namespace testsupport
