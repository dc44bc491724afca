#pragma once

// TLS in front of a plain local server: listens on 127.0.0.1 at an
// ephemeral port, completes the handshake with a certificate made at run
// time, and forwards each connection's bytes to and from 127.0.0.1 at the
// back end's port. The certificate is its own CA and names "localhost" and
// 127.0.0.1; caFile() is its PEM file, for clients that are told to trust
// it. The system store does not know it.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

class TlsFrontEnd {
public:
    explicit TlsFrontEnd(uint16_t backendPort);
    ~TlsFrontEnd();
    TlsFrontEnd(const TlsFrontEnd&) = delete;
    TlsFrontEnd& operator=(const TlsFrontEnd&) = delete;

    // False when the certificate, the listener or the thread could not be made.
    bool ok() const { return _port != 0; }
    uint16_t port() const { return _port; }
    const std::string& caFile() const { return _caFile; }

    // Connections whose handshake completed, and those whose handshake failed
    // (a client that did not trust the certificate, or spoke no TLS).
    int handshakes() const { return _handshakes.load(); }
    int handshakeFailures() const { return _handshakeFailures.load(); }

private:
    struct State;

    void acceptLoop();
    void serve(int clientFd);

    uint16_t _backendPort;
    uint16_t _port = 0;
    int _listenFd = -1;
    std::string _dir;
    std::string _caFile;
    std::unique_ptr<State> _state;
    std::atomic<bool> _stop{false};
    std::atomic<int> _handshakes{0};
    std::atomic<int> _handshakeFailures{0};
    std::thread _acceptThread;
    std::mutex _connectionsMutex;
    std::vector<std::thread> _connections;
};

} // namespace testsupport
