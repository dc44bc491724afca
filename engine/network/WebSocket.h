#pragma once

#include "engine/base/Retained.h"
#include <sys/types.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct lws;
struct lws_protocols;

namespace veved2d {

class EventDispatcher;
class EventListenerCustom;
class Scheduler;

namespace network {

class WebSocketServiceThread;
struct WebSocketServiceAccess;
struct WebSocketOutgoingFrame;

// A WebSocket client connection over libwebsockets. All sockets share one
// service thread that owns the library's context, makes the connections,
// writes the queued messages in fragments of at most 65536 bytes and
// reassembles incoming fragments. The delegate is called on the main thread
// only, through the scheduler's main-thread queue.
class WebSocket {
public:
    // The ready states of the WebSocket API.
    enum class State {
        CONNECTING = 0,
        OPEN = 1,
        CLOSING = 2,
        CLOSED = 3,
    };

    enum class ErrorCode {
        CONNECTION_FAILURE = 1,
    };

    // The most bytes one incoming message may hold, compressed on the wire
    // or not: past it the connection closes with status 1009 and an error.
    static constexpr size_t kMaxMessageSize = size_t(16) * 1024 * 1024;
    // The most bytes of incoming messages that may wait for the main thread,
    // each weighing its length plus kQueuedMessageWeight: past it the
    // connection closes with status 1008 and an error.
    static constexpr size_t kMaxQueuedBytes = size_t(32) * 1024 * 1024;
    static constexpr size_t kQueuedMessageWeight = 256;

    // One whole message. Incoming text has a zero byte after its len bytes.
    struct Data {
        char* bytes = nullptr;
        ssize_t len = 0;
        ssize_t issued = 0;
        bool isBinary = false;
        void* ext = nullptr;
    };
    using MessageData = Data;

    class Delegate {
    public:
        virtual ~Delegate() {}
        virtual void onOpen(WebSocket* ws) = 0;
        virtual void onMessage(WebSocket* ws, const Data& data) = 0;
        virtual void onClose(WebSocket* ws) = 0;
        virtual void onError(WebSocket* ws, const ErrorCode& error) = 0;
    };

    // The main thread.
    WebSocket();
    virtual ~WebSocket();
    WebSocket(const WebSocket&) = delete;
    WebSocket& operator=(const WebSocket&) = delete;

    // Queues the connection (starting the service thread on first use);
    // false only for an empty URL. An empty protocol list offers none.
    bool init(Delegate& delegate, const std::string& url, const std::vector<std::string>* protocols = nullptr,
              const std::string& caFilePath = "");

    // Queue a copy of the text or bytes; ignored unless the socket is OPEN.
    void send(const std::string& message);
    void send(const unsigned char* binaryMsg, unsigned int len);
    void sendText(const std::string& message) { send(message); }
    void sendBinary(const unsigned char* binaryMsg, unsigned int len) { send(binaryMsg, len); }

    // Asynchronous close: the delegate hears onClose once the connection
    // has ended. Only the first close call of a socket acts.
    void close();
    // Synchronous close (at the director's reset): waits at most 5 s for
    // the connection to end, then calls onClose on this thread.
    void closeAndWait();

    State getReadyState() const;

    const std::string& getUrl() const { return _url; }
    // The sub-protocol the server selected; empty before the connection opens.
    std::string getProtocol() const;

private:
    friend class WebSocketServiceThread;
    friend struct WebSocketServiceAccess;

    enum CloseState { CLOSE_NONE = 0, CLOSE_SYNC_CLOSING = 1, CLOSE_SYNC_CLOSED = 2, CLOSE_ASYNC_CLOSING = 3 };

    // Main thread: hands a message to the service thread.
    void queueMessage(int kind, Data* data);

    // Service thread.
    void onClientOpenConnectionRequest();
    void onConnectionOpened(lws* wsi);
    // Non-zero when the connection is to end (a bound was passed).
    int onClientReceivedData(lws* wsi, const void* in, size_t len);
    // Logs the bound, ends the connection with the status, error first.
    int refuseIncoming(lws* wsi, int status, const char* what, size_t bound);
    int onClientWritable(lws* wsi);
    void onConnectionError();
    void onConnectionClosed();
    // Runs the event on the main thread unless the socket is gone by then.
    void post(std::function<void(WebSocket*)> event);

    mutable std::mutex _readyStateMutex;
    State _readyState;
    std::string _url;
    std::vector<char> _receivedData;
    // Bytes of incoming messages waiting for the main thread, weighed.
    std::atomic<size_t> _queuedBytes{0};
    std::atomic<lws*> _wsi{nullptr};
    lws_protocols* _wsProtocols = nullptr;
    std::string _clientSupportedProtocols;
    std::string _selectedProtocol;
    std::shared_ptr<std::atomic<bool>> _isDestroyed;
    Delegate* _delegate = nullptr;
    std::mutex _closeMutex;
    std::condition_variable _closeCondition;
    std::vector<char*> _protocolNames;
    std::atomic<int> _closeState{CLOSE_NONE};
    std::string _caFilePath;
    Retained<EventListenerCustom> _resetDirectorListener;

    // Taken from the director when the socket is made.
    Retained<Scheduler> _scheduler;
    Retained<EventDispatcher> _eventDispatcher;
    // Tells a socket from a later one at the same address.
    uint64_t _serial = 0;
    // The CA file named an existing file (then _caFilePath is its full path).
    bool _caFileFound = false;
    // The service thread has taken up the connection (guarded by _readyStateMutex).
    bool _connectStarted = false;
    // The sub-protocol named in the server's answer (service thread).
    std::string _answeredProtocol;
    // The fragment last handed to the library (service thread).
    WebSocketOutgoingFrame* _writtenFrame = nullptr;
    // The handshake completed, or a close during it was handed to the
    // library (service thread).
    bool _established = false;
    bool _handshakeEnded = false;
    // Set under _closeMutex when the closed handling has seen a synchronous close.
    bool _closedForWait = false;
};

// Ends the process with the status through ProcessEnd::exit: the sockets'
// service thread stops and is joined first; when it has not stopped within
// 2 s a log line follows and the process ends at once (_exit). Main thread.
[[noreturn]] void exitProcess(int status);

} // namespace network
} // namespace veved2d
