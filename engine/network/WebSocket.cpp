/*
 * Runs client connections through libwebsockets on one service thread that the sockets share. On
 * the main thread, init and send queue messages and close changes the socket's state; each then
 * wakes the service thread, which connects, writes fragments and gathers incoming ones. Events
 * return through post to the main thread, except that closeAndWait calls onClose itself. An init
 * that finds no service starts one, and the last socket's destructor stops it. A library callback
 * looks its socket up in g_wsInstances, under that list's mutex, before touching it.
 */
#include "engine/network/WebSocket.h"

#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/process/ProcessEnd.h"
#include "engine/base/Scheduler.h"
#include "engine/base/events/EventDispatcher.h"
#include "engine/base/events/EventListenerCustom.h"
#include "engine/network/Uri.h"
#include "engine/platform/files/FileUtils.h"

#include <libwebsockets.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <list>
#include <thread>

namespace veved2d {
namespace network {

namespace {

// The two sending kinds wait in the queue for a writable callback; the connection kind is taken
// off by the service loop itself.
enum WebSocketMessageKind {
    WS_MSG_TO_SUBTHREAD_SENDING_STRING = 0,
    WS_MSG_TO_SUBTHREAD_SENDING_BINARY = 1,
    WS_MSG_TO_SUBTHREAD_CREATE_CONNECTION = 2,
};

// Outgoing fragments, and the receive buffer given to libwebsockets.
constexpr ssize_t kWsFragmentSize = 65536;
// Room kept ready in _receivedData, and also the size from which a finished message takes the
// buffer over instead of being copied out of it.
constexpr size_t kWsReceiveReserve = 4096;
// Bounds how long closeAndWait blocks its caller when the end of the connection is not reported.
constexpr auto kWsCloseWaitLimit = std::chrono::seconds(5);
constexpr auto kWsExitWaitLimit = std::chrono::milliseconds(2000);

static_assert(LWS_PRE == 16, "fragments are laid out behind 16 bytes of padding");

int webSocketCallback(lws* wsi, lws_callback_reasons reason, void* user, void* in, size_t len);

// Serves the context itself and the sockets that name no protocol. The entry with the null name
// ends the table.
lws_protocols g_wsDefaultProtocols[2] = {
    {"", webSocketCallback, 0, kWsFragmentSize, 4294967295u, nullptr, 0},
    {nullptr, nullptr, 0, 0, 0, nullptr, 0},
};

const lws_extension g_wsExtensions[3] = {
    {"permessage-deflate", lws_extension_callback_pm_deflate, "permessage-deflate; client_max_window_bits"},
    {"deflate-frame", lws_extension_callback_pm_deflate, "deflate_frame"},
    {nullptr, nullptr, nullptr},
};

// The instance list and its mutex; the service thread holds the mutex for
// the whole handling of a callback, so a socket it found cannot go away
// meanwhile. Recursive: a connection attempt may call back at once.
std::recursive_mutex g_wsInstanceMutex;
// Made by the first socket and kept from then on, even when empty. The entries are not owned.
std::vector<WebSocket*>* g_wsInstances = nullptr;

// The service object; read and written on the main thread only.
WebSocketServiceThread* g_wsService = nullptr;

// The context, for waking the service thread from other threads.
std::mutex g_wsContextMutex;
// Null until the service thread has made its context, and again from just before it destroys it.
lws_context* g_wsContext = nullptr;

// Service thread only: the socket whose connection is being made (its
// handle is not known until the connect call returns).
WebSocket* g_wsConnecting = nullptr;

unsigned int g_wsProtocolId = 0;
std::atomic<unsigned int> g_wsMessageId{0};
// Gives each socket a number from 1 on, so that a queued message can tell its owner from a later
// socket at the same address. 0 means "no serial" in WebSocketServiceAccess::find.
std::atomic<uint64_t> g_wsSerial{0};

// Makes lws_service return so that queued work is taken up.
void wakeWebSocketService()
{
    // Held through the call, so that the service thread cannot take the context away and destroy
    // it in between.
    std::lock_guard<std::mutex> lock(g_wsContextMutex);
    if (g_wsContext)
        lws_cancel_service(g_wsContext);
}

// Used for the context and for each connection's vhost. With LWS_SERVER_OPTION_EXPLICIT_VHOSTS the
// context makes no vhost of its own, so that each connection can bring one with its own protocol
// table. No port is listened on, and -1 leaves group and user unchanged.
void fillCreationInfo(lws_context_creation_info& info, const lws_protocols* protocols)
{
    std::memset(&info, 0, sizeof info);
    info.port = CONTEXT_PORT_NO_LISTEN;
    info.protocols = protocols;
    info.gid = -1;
    info.uid = -1;
    info.options = LWS_SERVER_OPTION_EXPLICIT_VHOSTS | LWS_SERVER_OPTION_DO_SSL_GLOBAL_INIT;
    info.user = nullptr;
}

} // namespace

// One fragment being written, behind the padding libwebsockets needs.
struct WebSocketOutgoingFrame {
    std::vector<unsigned char> buffer;
    // Starts LWS_PRE bytes into buffer and moves forward after a partial write, while
    // payloadLength shrinks by the same amount. frameLength keeps the fragment's full size, by
    // which the message's issued count advances once the fragment is out.
    unsigned char* payload = nullptr;
    ssize_t payloadLength = 0;
    ssize_t frameLength = 0;
};

// One piece of work for the service thread. It owns its data, which is null for a connection
// request. The owner pointer may outlive the socket, so it is only compared, together with the
// serial, until the socket has been found alive.
struct WebSocketMessage {
    unsigned int id = 0;
    int kind = 0;
    WebSocket::Data* data = nullptr;
    WebSocket* owner = nullptr;
    uint64_t ownerSerial = 0;

    ~WebSocketMessage()
    {
        // The fragment in ext goes first, while data can still be read. A fragment that has been
        // written out is no longer in ext: the socket's _writtenFrame owns it by then.
        if (data) {
            delete static_cast<WebSocketOutgoingFrame*>(data->ext);
            delete[] data->bytes;
            delete data;
        }
    }
};

// Owns the service thread, the messages queued for it, and buffers left behind by destroyed
// sockets. _queueMutex guards the queue and the retired lists. Delete the object only after stop,
// or after stopWithin gave true: the destructor takes no lock and frees tables that the context's
// vhosts refer to.
class WebSocketServiceThread {
public:
    ~WebSocketServiceThread()
    {
        for (WebSocketMessage* message : _queue)
            delete message;
        for (lws_protocols* table : _retiredTables)
            delete[] table;
        for (char* name : _retiredNames)
            delete[] name;
        for (WebSocketOutgoingFrame* frame : _retiredFrames)
            delete frame;
    }

    void start() { _thread = std::thread(&WebSocketServiceThread::run, this); }

    // Main thread: the last socket is gone.
    void stop()
    {
        // Set before the wake, so that the loop finds it when lws_service returns. The caller must
        // not hold g_wsInstanceMutex: callbacks during the wind-down need it, and the join would
        // wait forever.
        _quit = true;
        wakeWebSocketService();
        if (_thread.joinable())
            _thread.join();
    }

    // Main thread, before the process exits: false when the thread has not
    // ended within the limit (it is left running then).
    bool stopWithin(std::chrono::milliseconds limit)
    {
        _quit = true;
        wakeWebSocketService();
        {
            std::unique_lock<std::mutex> lock(_endMutex);
            // The predicate covers a thread that ended before the wait began. _ended is set after
            // the context is destroyed, so the join below has next to nothing left to wait for.
            if (!_endCondition.wait_for(lock, limit, [this] { return _ended; }))
                return false;
        }
        if (_thread.joinable())
            _thread.join();
        return true;
    }

    void enqueue(WebSocketMessage* message)
    {
        {
            std::lock_guard<std::mutex> lock(_queueMutex);
            _queue.push_back(message);
        }
        // Without a context yet the wake does nothing; the message is then found on the loop's
        // first turn.
        wakeWebSocketService();
    }

    // Main thread, for a socket destroyed while others keep the thread: its
    // queued messages go, and its protocol table stays until the context
    // (which its vhost refers to) has been destroyed.
    void forget(WebSocket* ws, lws_protocols* table, std::vector<char*>& names, WebSocketOutgoingFrame* written)
    {
        // The destructor has already taken the socket off g_wsInstances, so no callback works for
        // it any more. The mutex is for the queue itself, which other sockets' writes and the loop
        // use at the same time.
        std::lock_guard<std::mutex> lock(_queueMutex);
        for (auto it = _queue.begin(); it != _queue.end();) {
            if ((*it)->owner == ws) {
                delete *it;
                it = _queue.erase(it);
            } else {
                ++it;
            }
        }
        if (table)
            _retiredTables.push_back(table);
        if (written)
            _retiredFrames.push_back(written);
        _retiredNames.insert(_retiredNames.end(), names.begin(), names.end());
        names.clear();
    }

    // Writer (service thread, queue mutex held): the first message of the socket.
    std::list<WebSocketMessage*>::iterator firstMessageOf(const WebSocket* ws)
    {
        // enqueue appends, so the first match is the socket's oldest message and messages leave in
        // the order they were sent. The end iterator means that nothing is waiting.
        return std::find_if(_queue.begin(), _queue.end(), [ws](const WebSocketMessage* m) { return m->owner == ws; });
    }
    void drop(std::list<WebSocketMessage*>::iterator it)
    {
        delete *it;
        _queue.erase(it);
    }
    std::list<WebSocketMessage*>::iterator queueEnd() { return _queue.end(); }

    std::mutex& queueMutex() { return _queueMutex; }

private:
    void run();

    std::list<WebSocketMessage*> _queue;
    std::mutex _queueMutex;
    std::thread _thread;
    std::atomic<bool> _quit{false};
    std::mutex _endMutex;
    std::condition_variable _endCondition;
    // Guarded by _endMutex.
    bool _ended = false;
    std::vector<lws_protocols*> _retiredTables;
    std::vector<char*> _retiredNames;
    std::vector<WebSocketOutgoingFrame*> _retiredFrames;
};

namespace {

// The service thread's own object, for the writer.
WebSocketServiceThread* g_wsRunningService = nullptr;

} // namespace

// What the shared callback may reach inside a socket.
struct WebSocketServiceAccess {
    // With g_wsInstanceMutex held: the live socket behind a connection.
    static WebSocket* find(void* user, lws* wsi, uint64_t serial = 0)
    {
        if (!g_wsInstances)
            return nullptr;
        for (WebSocket* ws : *g_wsInstances) {
            // The given pointer may belong to a destroyed socket, so it is compared with the live
            // ones and not followed.
            if (ws != user)
                continue;
            // For queued requests, which have no connection handle yet: a new socket at the old
            // address has another serial and is not taken for the owner.
            if (serial != 0)
                return ws->_serial == serial ? ws : nullptr;
            // The address alone could be that of a newer socket, so the handle must match as well.
            // While lws_client_connect_via_info runs, _wsi is not set yet, and g_wsConnecting
            // stands in for it.
            return ws->_wsi.load() == wsi || ws == g_wsConnecting ? ws : nullptr;
        }
        return nullptr;
    }

    // Runs with g_wsInstanceMutex held. The result goes back to libwebsockets: 0 carries on, and
    // the -1 that the receive and writable handlers can give makes it close the connection.
    static int dispatch(WebSocket* ws, lws* wsi, lws_callback_reasons reason, void* in, size_t len)
    {
        switch (reason) {
        case LWS_CALLBACK_CLIENT_CONNECTION_ERROR:
            ws->onConnectionError();
            return 0;
        case LWS_CALLBACK_CLIENT_FILTER_PRE_ESTABLISH: {
            char answered[256];
            // Cleared first, so that an answer without the header, or one too long for the buffer,
            // leaves it empty; onConnectionOpened then falls back to the local protocol's name.
            ws->_answeredProtocol.clear();
            if (lws_hdr_copy(wsi, answered, sizeof answered, WSI_TOKEN_PROTOCOL) > 0)
                ws->_answeredProtocol = answered;
            return 0;
        }
        case LWS_CALLBACK_CLIENT_ESTABLISHED:
            ws->onConnectionOpened(wsi);
            return 0;
        case LWS_CALLBACK_CLIENT_RECEIVE:
            return ws->onClientReceivedData(wsi, in, len);
        case LWS_CALLBACK_CLIENT_WRITEABLE:
            return ws->onClientWritable(wsi);
        case LWS_CALLBACK_WSI_DESTROY:
            ws->onConnectionClosed();
            return 0;
        default:
            return 0;
        }
    }

    // Service thread: a connection closed while its handshake runs gets no
    // writable callback, so it is ended here, on the next turn.
    static void endClosedHandshakes()
    {
        std::lock_guard<std::recursive_mutex> lock(g_wsInstanceMutex);
        if (!g_wsInstances)
            return;
        for (WebSocket* ws : *g_wsInstances) {
            lws* wsi = ws->_wsi.load();
            if (!wsi || ws->_established || ws->_handshakeEnded)
                continue;
            {
                // Taken inside g_wsInstanceMutex, the same order as in the callbacks. Code that
                // holds _readyStateMutex must not ask for the instance mutex.
                std::lock_guard<std::mutex> stateLock(ws->_readyStateMutex);
                if (ws->_readyState != WebSocket::State::CLOSING)
                    continue;
            }
            // Keeps later turns from setting the timeout again. LWS_TO_KILL_ASYNC leaves the
            // actual closing to the library's own loop, so no connection is torn down while this
            // list is being walked.
            ws->_handshakeEnded = true;
            lws_set_timeout(wsi, PENDING_TIMEOUT_AWAITING_SERVER_RESPONSE, LWS_TO_KILL_ASYNC);
        }
    }

    // True when an open connection has bytes in its socket that the last
    // turn left unread.
    static bool inputWaits()
    {
        std::lock_guard<std::recursive_mutex> lock(g_wsInstanceMutex);
        if (!g_wsInstances)
            return false;
        for (WebSocket* ws : *g_wsInstances) {
            lws* wsi = ws->_wsi.load();
            // Only open sockets count: unread bytes on a closing one must not keep the loop from
            // sleeping.
            if (!wsi || ws->getReadyState() != WebSocket::State::OPEN)
                continue;
            int waiting = 0;
            // A failed ioctl counts as no input, and the loop sleeps as usual.
            if (ioctl(lws_get_socket_fd(wsi), FIONREAD, &waiting) == 0 && waiting > 0)
                return true;
        }
        return false;
    }

    static void openConnection(WebSocketMessage* message)
    {
        // The message has already left the queue, so forget could not remove it. If its socket was
        // destroyed in the meantime, the serial finds nothing and the request is passed over.
        std::lock_guard<std::recursive_mutex> lock(g_wsInstanceMutex);
        if (WebSocket* ws = find(message->owner, nullptr, message->ownerSerial))
            ws->onClientOpenConnectionRequest();
    }
};

namespace {

// Entry point for all protocol tables here, called on the service thread. The user value is the
// socket's address, given as connect.userdata; callbacks without a connection or without that
// value concern no socket and get 0.
int webSocketCallback(lws* wsi, lws_callback_reasons reason, void* /*user*/, void* in, size_t len)
{
    if (!wsi)
        return 0;
    void* user = lws_wsi_user(wsi);
    if (!user)
        return 0;
    std::lock_guard<std::recursive_mutex> lock(g_wsInstanceMutex);
    WebSocket* ws = WebSocketServiceAccess::find(user, wsi);
    if (!ws) {
        // The connection of a destroyed socket: closed, without delegate calls.
        const bool active = reason == LWS_CALLBACK_CLIENT_ESTABLISHED || reason == LWS_CALLBACK_CLIENT_RECEIVE
            || reason == LWS_CALLBACK_CLIENT_WRITEABLE;
        return active ? -1 : 0;
    }
    return WebSocketServiceAccess::dispatch(ws, wsi, reason, in, len);
}

} // namespace

// Each turn opens the requested connections, ends closed handshakes and lets the library serve its
// sockets. Text and binary messages stay in the queue until onClientWritable fetches them. The
// context is made, used and destroyed on this one thread.
void WebSocketServiceThread::run()
{
    pthread_setname_np(pthread_self(), "veved-ws");
    g_wsRunningService = this;
    lws_context_creation_info info;
    fillCreationInfo(info, g_wsDefaultProtocols);
    lws_context* context = lws_create_context(&info);
    {
        std::lock_guard<std::mutex> lock(g_wsContextMutex);
        g_wsContext = context;
    }

    while (!_quit) {
        if (context) {
            // Collected under the queue mutex but opened after its release: an attempt runs
            // library code and callbacks, and a send on the main thread should not have to wait
            // for that.
            std::vector<WebSocketMessage*> connections;
            {
                std::lock_guard<std::mutex> lock(_queueMutex);
                for (auto it = _queue.begin(); it != _queue.end();) {
                    if ((*it)->kind == WS_MSG_TO_SUBTHREAD_CREATE_CONNECTION) {
                        connections.push_back(*it);
                        it = _queue.erase(it);
                    } else {
                        ++it;
                    }
                }
            }
            for (WebSocketMessage* message : connections) {
                WebSocketServiceAccess::openConnection(message);
                delete message;
            }
            WebSocketServiceAccess::endClosedHandshakes();
            lws_service(context, 2);
            // A service call reads a socket with input only now and then
            // (about one call in 16): while input waits, no sleep.
            if (WebSocketServiceAccess::inputWaits())
                continue;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }

    {
        // Cleared before the destruction, so that no wake from another thread reaches a context
        // that is going away. lws_context_destroy still calls back for connections left open, and
        // those callbacks take g_wsInstanceMutex.
        std::lock_guard<std::mutex> lock(g_wsContextMutex);
        g_wsContext = nullptr;
    }
    if (context)
        lws_context_destroy(context);
    g_wsRunningService = nullptr;
    {
        // Comes last and under the lock, so that a waiter in stopWithin neither misses it nor goes
        // on while the context still exists.
        std::lock_guard<std::mutex> lock(_endMutex);
        _ended = true;
    }
    _endCondition.notify_all();
}

namespace {

// The process's end: the library's context must be gone before the static
// destructors and the TLS cleanup run.
bool endWebSocketService()
{
    WebSocketServiceThread* service;
    {
        std::lock_guard<std::recursive_mutex> lock(g_wsInstanceMutex);
        // With the pointer cleared, a socket destroyed later frees its own tables, and a later
        // init reaches the ProcessEnd check and gives false.
        service = g_wsService;
        g_wsService = nullptr;
    }
    // After a timeout the object is not deleted, since its thread is still running on it.
    if (service && !service->stopWithin(kWsExitWaitLimit)) {
        log("WebSocket: the service thread did not stop within 2 s; the process ends at once");
        return false;
    }
    delete service;
    return true;
}

} // namespace

void exitProcess(int status)
{
    ProcessEnd::exit(status);
}

WebSocket::WebSocket()
    : _readyState(State::CONNECTING)
    , _isDestroyed(std::make_shared<std::atomic<bool>>(false))
    , _serial(++g_wsSerial)
{
    _receivedData.reserve(kWsReceiveReserve);
    {
        std::lock_guard<std::recursive_mutex> lock(g_wsInstanceMutex);
        if (!g_wsInstances)
            g_wsInstances = new std::vector<WebSocket*>();
        g_wsInstances->push_back(this);
    }

    // Kept from here on, so that post and the destructor use the same scheduler and dispatcher
    // this socket began with.
    Director* director = Director::getInstance();
    _scheduler = director->getScheduler();
    _eventDispatcher = director->getEventDispatcher();
    // The lambda shares the flag and not just the socket's address, so an event that arrives after
    // the destruction reads the flag and does nothing.
    std::shared_ptr<std::atomic<bool>> destroyed = _isDestroyed;
    _resetDirectorListener = _eventDispatcher->addCustomEventListener(Director::EVENT_RESET, [this, destroyed](EventCustom*) {
        if (!destroyed->load())
            closeAndWait();
    });
}

WebSocket::~WebSocket()
{
    WebSocketServiceThread* stopping = nullptr;
    {
        // Off the list first: taking the mutex waits for a callback in progress, and afterwards
        // none finds this socket. Only then may its buffers be freed or handed on.
        std::lock_guard<std::recursive_mutex> lock(g_wsInstanceMutex);
        if (g_wsInstances) {
            auto it = std::find(g_wsInstances->begin(), g_wsInstances->end(), this);
            if (it != g_wsInstances->end())
                g_wsInstances->erase(it);
        }
        // Sockets that were never connected count here too: the thread stops when the list is
        // empty. Clearing g_wsService lets the next init start a new one.
        if ((!g_wsInstances || g_wsInstances->empty()) && g_wsService) {
            stopping = g_wsService;
            g_wsService = nullptr;
        }
    }
    // The instance mutex is free again: the service thread's callbacks take
    // it while the thread winds down.
    if (stopping) {
        stopping->stop();
        delete stopping;
    }
    if (g_wsService) {
        // The connection may live on until the next turn, still reading these.
        g_wsService->forget(this, _wsProtocols, _protocolNames, _writtenFrame);
    } else {
        // No service is left that could read these, so they are freed directly.
        delete _writtenFrame;
        delete[] _wsProtocols;
        for (char* name : _protocolNames)
            delete[] name;
    }
    _wsProtocols = nullptr;
    _writtenFrame = nullptr;
    _protocolNames.clear();

    _eventDispatcher->removeEventListener(_resetDirectorListener.get());
    _resetDirectorListener.reset();
    _eventDispatcher.reset();
    _scheduler.reset();
    // Makes functions already waiting in the scheduler's queue skip this socket. They run on the
    // same thread as this destructor, so none can be halfway through.
    _isDestroyed->store(true);
}

// Gives false, with nothing queued, for an empty URL or once the process is ending. True says only
// that the request is queued; a failed connection is reported later through onError. The delegate
// is kept by address, so it must stay valid for as long as events can arrive.
bool WebSocket::init(Delegate& delegate, const std::string& url, const std::vector<std::string>* protocols,
                     const std::string& caFilePath)
{
    _delegate = &delegate;
    _url = url;
    _caFilePath = caFilePath;
    if (_url.empty())
        return false;

    if (protocols && !protocols->empty()) {
        const size_t count = protocols->size();
        // One zeroed entry more than there are names, to end the table. The library keeps pointers
        // to the table and the names, so both are copies owned by this socket. For the names "a"
        // and "b" the table has three entries and the client offers "a,b".
        _wsProtocols = new lws_protocols[count + 1];
        std::memset(_wsProtocols, 0, sizeof(lws_protocols) * (count + 1));
        for (size_t i = 0; i < count; ++i) {
            const std::string& name = (*protocols)[i];
            char* copy = new char[name.size() + 1];
            std::memcpy(copy, name.c_str(), name.size() + 1);
            _protocolNames.push_back(copy);
            lws_protocols& record = _wsProtocols[i];
            record.name = copy;
            record.callback = webSocketCallback;
            record.per_session_data_size = 0;
            record.rx_buffer_size = kWsFragmentSize;
            record.id = ++g_wsProtocolId;
            record.user = nullptr;
            _clientSupportedProtocols += name;
            if (i + 1 < count)
                _clientSupportedProtocols += ",";
        }
    }

    // Resolved here, on the main thread, where the file utilities live.
    FileUtils* files = FileUtils::getInstance();
    if (!_caFilePath.empty() && files->isFileExist(_caFilePath)) {
        _caFilePath = files->fullPathForFilename(_caFilePath);
        _caFileFound = true;
    }

    bool isNew = false;
    if (!g_wsService) {
        // No service thread starts once the process ends.
        if (ProcessEnd::hasBegun())
            return false;
        g_wsService = new WebSocketServiceThread();
        isNew = true;
    }
    // Queued before the thread starts, so its first turn finds the request.
    queueMessage(WS_MSG_TO_SUBTHREAD_CREATE_CONNECTION, nullptr);
    if (isNew) {
        // A static, so that the end step is registered once, however many services are started
        // later.
        static const int ending = ProcessEnd::add("the WebSocket service", endWebSocketService);
        (void)ending;
        g_wsService->start();
    }
    return true;
}

void WebSocket::send(const std::string& message)
{
    // Unless the connection is open, the message is dropped without any report.
    if (getReadyState() != State::OPEN || !g_wsService)
        return;
    Data* data = new Data();
    // The copy ends in a zero that len does not count: "hi" takes 3 bytes and has len 2.
    data->bytes = new char[message.size() + 1];
    std::memcpy(data->bytes, message.c_str(), message.size() + 1);
    data->len = static_cast<ssize_t>(message.size());
    queueMessage(WS_MSG_TO_SUBTHREAD_SENDING_STRING, data);
}

void WebSocket::send(const unsigned char* binaryMsg, unsigned int len)
{
    if (getReadyState() != State::OPEN || !g_wsService)
        return;
    Data* data = new Data();
    // An empty message still gets a buffer, and binaryMsg, which may be null then, is not read.
    if (len == 0) {
        data->bytes = new char[1];
        data->bytes[0] = 0;
    } else {
        data->bytes = new char[len];
        std::memcpy(data->bytes, binaryMsg, len);
    }
    data->len = static_cast<ssize_t>(len);
    data->isBinary = true;
    queueMessage(WS_MSG_TO_SUBTHREAD_SENDING_BINARY, data);
}

// Takes over data, which is freed with the message. g_wsService must not be null; send and init
// see to that before they call.
void WebSocket::queueMessage(int kind, Data* data)
{
    WebSocketMessage* message = new WebSocketMessage();
    message->id = ++g_wsMessageId;
    message->kind = kind;
    message->data = data;
    message->owner = this;
    message->ownerSerial = _serial;
    g_wsService->enqueue(message);
}

// Does not wait. For an established connection the next writable callback sees CLOSING and returns
// -1; one still in its handshake is ended by endClosedHandshakes. onClose then comes through post.
void WebSocket::close()
{
    // Only the first call of close or closeAndWait gets past this exchange, and it settles who
    // calls onClose. A closeAndWait after close therefore returns at once.
    int expected = CLOSE_NONE;
    if (!_closeState.compare_exchange_strong(expected, CLOSE_ASYNC_CLOSING))
        return;
    {
        std::lock_guard<std::mutex> lock(_readyStateMutex);
        if (_readyState != State::CLOSING && _readyState != State::CLOSED)
            _readyState = State::CLOSING;
    }
    wakeWebSocketService();
}

// Closes and calls onClose before it returns, so the director's reset can rely on it within the
// event. It must not be called with g_wsInstanceMutex held, because the service thread needs that
// mutex to report the end.
void WebSocket::closeAndWait()
{
    int expected = CLOSE_NONE;
    if (!_closeState.compare_exchange_strong(expected, CLOSE_SYNC_CLOSING))
        return;
    // Once the process ends the service thread has stopped: nothing to wait
    // for, and no script runs.
    if (ProcessEnd::hasBegun()) {
        {
            std::lock_guard<std::mutex> lock(_readyStateMutex);
            _readyState = State::CLOSED;
        }
        _closeState = CLOSE_SYNC_CLOSED;
        return;
    }
    {
        // _closeState was set above, before this lock, and the service thread checks it under the
        // same lock before it sets _connectStarted. So either the started connection is seen here,
        // or the service thread sees the close and does not connect.
        std::unique_lock<std::mutex> lock(_readyStateMutex);
        if (_readyState == State::CLOSED || !_connectStarted) {
            // No connection to wait for.
            _readyState = State::CLOSED;
            // Released before the delegate runs: onClose may call getReadyState, which takes this
            // non-recursive mutex.
            lock.unlock();
            _closeState = CLOSE_SYNC_CLOSED;
            if (_delegate)
                _delegate->onClose(this);
            return;
        }
        _readyState = State::CLOSING;
    }
    wakeWebSocketService();
    {
        std::unique_lock<std::mutex> lock(_closeMutex);
        // _closedForWait remembers an end that was reported before the wait began. If the limit
        // passes first, CLOSE_SYNC_CLOSED tells a late onConnectionClosed that onClose is no
        // longer its task.
        _closeCondition.wait_for(lock, kWsCloseWaitLimit, [this] { return _closedForWait; });
        _closeState = CLOSE_SYNC_CLOSED;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (_delegate)
        _delegate->onClose(this);
}

WebSocket::State WebSocket::getReadyState() const
{
    std::lock_guard<std::mutex> lock(_readyStateMutex);
    return _readyState;
}

std::string WebSocket::getProtocol() const
{
    std::lock_guard<std::mutex> lock(_readyStateMutex);
    return _selectedProtocol;
}

// Brings an event from the service thread to the main thread. The flag is read when the function
// runs, not when it is queued, since the socket may be destroyed in between.
void WebSocket::post(std::function<void(WebSocket*)> event)
{
    std::shared_ptr<std::atomic<bool>> destroyed = _isDestroyed;
    _scheduler->performFunctionInVevedThread([this, destroyed, event]() {
        if (!destroyed->load())
            event(this);
    });
}

// Runs on the service thread with g_wsInstanceMutex held, called from openConnection.
void WebSocket::onClientOpenConnectionRequest()
{
    lws_context* context;
    {
        std::lock_guard<std::mutex> lock(g_wsContextMutex);
        context = g_wsContext;
    }
    if (!context) {
        std::printf("E/WebSocket (932): Create websocket context failed!\n");
        return;
    }
    {
        std::lock_guard<std::mutex> lock(_readyStateMutex);
        // closeAndWait already reported this socket closed.
        if (_closeState == CLOSE_SYNC_CLOSING || _closeState == CLOSE_SYNC_CLOSED)
            return;
        _readyState = State::CONNECTING;
        _connectStarted = true;
    }

    const Uri uri = Uri::parse(_url);
    const bool secure = uri.isSecure;

    lws_context_creation_info info;
    // The vhost refers to this socket's own protocol table, which must therefore outlive it; that
    // is why forget keeps the table instead of freeing it.
    fillCreationInfo(info, _wsProtocols ? _wsProtocols : g_wsDefaultProtocols);
    if (secure && _caFileFound)
        info.ssl_ca_filepath = _caFilePath.c_str();
    // This library version takes the client's extension offer from the vhost.
    info.extensions = g_wsExtensions;
    lws_vhost* vhost = lws_create_vhost(context, &info);

    // Port 0 means the URL named none: a secure URL then gets 443 and a plain one 80, while
    // "host:8080" keeps 8080 in both cases.
    const int port = uri.port != 0 ? uri.port : (secure ? 443 : 80);
    std::string path = uri.pathEtc;
    if (path.empty())
        path = "/";
    // The origin names host and port only: user information stays out of it.
    std::string origin = uri.host;
    if (uri.port != 0)
        origin += ":" + std::to_string(uri.port);

    lws_client_connect_info connect;
    std::memset(&connect, 0, sizeof connect);
    connect.context = context;
    // hostName comes without the brackets of an IPv6 literal, as a name lookup needs it; the
    // origin above keeps them.
    connect.address = uri.hostName.c_str();
    connect.port = port;
    connect.ssl_connection = secure ? LCCSCF_USE_SSL : 0;
    connect.path = path.c_str();
    connect.host = uri.hostName.c_str();
    connect.origin = origin.c_str();
    connect.protocol = _clientSupportedProtocols.empty() ? nullptr : _clientSupportedProtocols.c_str();
    connect.ietf_version_or_minus_one = -1;
    // This address comes back in every callback of the connection, where find compares it with the
    // live sockets.
    connect.userdata = this;
    connect.client_exts = g_wsExtensions;
    connect.vhost = vhost;

    // The library may call back before the connect call returns. Without this, find would match no
    // handle and the callback would be treated as one for a destroyed socket.
    g_wsConnecting = this;
    lws* wsi = lws_client_connect_via_info(&connect);
    g_wsConnecting = nullptr;
    _wsi = wsi;
    // The error callback may already have reported the failure during the call; onConnectionError
    // then finds the state CLOSED and returns.
    if (!wsi)
        onConnectionError();
}

void WebSocket::onConnectionOpened(lws* wsi)
{
    _established = true;
    // A client connection stays bound to its first local protocol; the
    // server's choice was read from the handshake answer.
    std::string selected = _answeredProtocol;
    if (selected.empty()) {
        const lws_protocols* protocol = lws_get_protocol(wsi);
        selected = protocol && protocol->name ? protocol->name : "";
    }
    // Starts the chain of writable callbacks that onClientWritable keeps going. It comes before
    // the state check because a socket closed during its handshake also needs that callback, which
    // ends the connection.
    lws_callback_on_writable(wsi);
    {
        std::lock_guard<std::mutex> lock(_readyStateMutex);
        _selectedProtocol = selected;
        // A close that came first wins: the state does not go back to OPEN, and onOpen is not
        // called.
        if (_readyState == State::CLOSING || _readyState == State::CLOSED)
            return;
        _readyState = State::OPEN;
    }
    post([](WebSocket* ws) {
        if (ws->_delegate)
            ws->_delegate->onOpen(ws);
    });
}

// Gives up on a connection whose input passed a bound. The log line names only host and path,
// leaving out query and user information. The caller must return the -1 to the library, which then
// closes with the status set here.
int WebSocket::refuseIncoming(lws* wsi, int status, const char* what, size_t bound)
{
    // A swap with an empty vector gives the memory back, which clear() would not.
    std::vector<char>().swap(_receivedData);
    const Uri uri = Uri::parse(_url);
    log("WebSocket: %s the bound of %zu bytes on %s%s; closing with status %d", what, bound, uri.hostName.c_str(),
        uri.path.empty() ? "/" : uri.path.c_str(), status);
    lws_close_reason(wsi, static_cast<lws_close_status>(status), nullptr, 0);
    onConnectionError();
    return -1;
}

int WebSocket::onClientReceivedData(lws* wsi, const void* in, size_t len)
{
    // Checked on each piece the library hands over, inflated or not, so
    // that no more than the bound is ever gathered.
    if (in && len > 0) {
        // A subtraction, since adding len to the size could overflow. It cannot wrap below zero,
        // because this very check keeps the gathered size within kMaxMessageSize.
        if (len > kMaxMessageSize - _receivedData.size())
            return refuseIncoming(wsi, LWS_CLOSE_STATUS_MESSAGE_TOO_LARGE, "an incoming message passed",
                                  kMaxMessageSize);
        const char* bytes = static_cast<const char*>(in);
        _receivedData.insert(_receivedData.end(), bytes, bytes + len);
    }
    // The message is complete only when this frame has no bytes left and no further fragment
    // follows; until then the bytes stay in _receivedData.
    if (lws_remaining_packet_payload(wsi) != 0 || !lws_is_final_fragment(wsi))
        return 0;

    // The fixed addition makes tiny and empty messages count too, so a flood of them also reaches
    // the bound. The test looks at what is already queued, so the message that crosses the bound
    // is still accepted and the next one is refused.
    const size_t weight = _receivedData.size() + kQueuedMessageWeight;
    if (_queuedBytes.load() >= kMaxQueuedBytes)
        return refuseIncoming(wsi, LWS_CLOSE_STATUS_POLICY_VIOLATION, "messages waiting for the main thread passed",
                              kMaxQueuedBytes);
    const bool binary = lws_frame_is_binary(wsi) != 0;
    // Taken before the buffer is moved away and before the closing zero is added.
    const ssize_t length = static_cast<ssize_t>(_receivedData.size());
    std::shared_ptr<std::vector<char>> message;
    if (_receivedData.size() < kWsReceiveReserve) {
        // A short message holds its own bytes; the buffer keeps its reservation.
        message = std::make_shared<std::vector<char>>();
        // One byte more, so that the zero of a text message needs no second allocation.
        message->reserve(_receivedData.size() + 1);
        message->assign(_receivedData.begin(), _receivedData.end());
        _receivedData.clear();
    } else {
        message = std::make_shared<std::vector<char>>(std::move(_receivedData));
        _receivedData = std::vector<char>();
        _receivedData.reserve(kWsReceiveReserve);
    }
    // Lets the delegate read a text as a C string. The length leaves the zero out: "abc" is stored
    // in 4 bytes and reported as 3.
    if (!binary)
        message->push_back('\0');

    // Added before the post: the main thread may run the function at once, and its subtraction
    // must not come first.
    _queuedBytes += weight;
    post([message, length, binary, weight](WebSocket* ws) {
        // Taken off before the delegate is looked at, so the count also falls when there is none.
        ws->_queuedBytes -= weight;
        if (!ws->_delegate)
            return;
        Data data;
        // Points into the buffer that this function holds, so the bytes last only as long as the
        // onMessage call; a delegate that needs them later must copy them.
        data.bytes = message->data();
        data.len = length;
        data.issued = 0;
        data.isBinary = binary;
        data.ext = nullptr;
        ws->_delegate->onMessage(ws, data);
    });
    return 0;
}

// Writes at most one fragment of the socket's oldest message per call, then asks to be called
// again, so large messages of several sockets take turns.
int WebSocket::onClientWritable(lws* wsi)
{
    {
        std::lock_guard<std::mutex> lock(_readyStateMutex);
        // CLOSED here means closeAndWait gave up on a connection still
        // being made: it goes too.
        if (_readyState == State::CLOSING || _readyState == State::CLOSED)
            return -1;
    }

    // Called again: the library has finished with the last fragment.
    delete _writtenFrame;
    _writtenFrame = nullptr;

    WebSocketServiceThread* service = g_wsRunningService;
    {
        // Held until the write is done, because the message and its iterator are used throughout
        // and the main thread may change the queue at any time.
        std::lock_guard<std::mutex> lock(service->queueMutex());
        auto it = service->firstMessageOf(this);
        if (it != service->queueEnd()) {
            WebSocketMessage* message = *it;
            Data* data = message->data;
            const ssize_t remaining = data->len - data->issued;
            const ssize_t n = std::min(remaining, kWsFragmentSize);
            auto* frame = static_cast<WebSocketOutgoingFrame*>(data->ext);
            if (!frame) {
                frame = new WebSocketOutgoingFrame();
                frame->buffer.assign(LWS_PRE + static_cast<size_t>(n), 0);
                if (n > 0)
                    std::memcpy(&frame->buffer[LWS_PRE], data->bytes + data->issued, static_cast<size_t>(n));
                frame->payload = &frame->buffer[LWS_PRE];
                frame->payloadLength = n;
                frame->frameLength = n;
                data->ext = frame;
            }
            int mode;
            // A text of 150000 bytes goes out in three fragments: 65536 as LWS_WRITE_TEXT with
            // NO_FIN, 65536 as a continuation with NO_FIN, and the last 18928 as a continuation
            // without it, which ends the message. One of exactly 65536 bytes fits a single final
            // frame.
            if (data->issued == 0) {
                mode = message->kind == WS_MSG_TO_SUBTHREAD_SENDING_STRING ? LWS_WRITE_TEXT : LWS_WRITE_BINARY;
                if (data->len > kWsFragmentSize)
                    mode |= LWS_WRITE_NO_FIN;
            } else {
                mode = LWS_WRITE_CONTINUATION;
                if (remaining != n)
                    mode |= LWS_WRITE_NO_FIN;
            }
            const int written = lws_write(wsi, frame->payload, static_cast<size_t>(frame->payloadLength),
                                          static_cast<lws_write_protocol>(mode));
            if (written >= 0 && written < frame->payloadLength) {
                frame->payload += written;
                frame->payloadLength -= written;
            } else {
                // The deflate extension may still read the payload while it
                // drains its output: the frame lives until the next writable
                // callback (or the connection's end).
                _writtenFrame = frame;
                // The frame now belongs to _writtenFrame; left in ext it would be freed a second
                // time when the message is dropped.
                data->ext = nullptr;
                if (written < 0) {
                    // message and data are gone after this.
                    service->drop(it);
                    close();
                } else if (remaining > frame->frameLength) {
                    data->issued += frame->frameLength;
                } else {
                    if (remaining != frame->frameLength)
                        close();
                    service->drop(it);
                }
            }
        }
    }
    // Asked for even when the queue is empty: send only queues and wakes the thread, and close
    // relies on this callback to return -1. Without it an idle connection would neither send nor
    // close.
    lws_callback_on_writable(wsi);
    return 0;
}

// Handles the library's connection error, a connect call that gave no connection, and
// refuseIncoming. onError is posted first and the closing follows, so the delegate's onClose is
// queued behind it.
void WebSocket::onConnectionError()
{
    {
        std::lock_guard<std::mutex> lock(_readyStateMutex);
        if (_readyState == State::CLOSED)
            return;
        // onConnectionClosed looks for CLOSING when it decides whether closeAndWait is still
        // waiting.
        _readyState = State::CLOSING;
    }
    // A connection ended because it was closed is no error.
    if (_closeState.load() == CLOSE_NONE) {
        post([](WebSocket* ws) {
            if (ws->_delegate)
                ws->_delegate->onError(ws, ErrorCode::CONNECTION_FAILURE);
        });
    }
    onConnectionClosed();
}

// Can be reached twice for one connection, after an error and when the library destroys it; the
// CLOSED check keeps onClose from being posted a second time.
void WebSocket::onConnectionClosed()
{
    // The library frees the connection after this.
    _wsi = nullptr;
    delete _writtenFrame;
    _writtenFrame = nullptr;
    {
        std::lock_guard<std::mutex> lock(_readyStateMutex);
        if (_readyState == State::CLOSED)
            return;
        const int closeState = _closeState.load();
        if (closeState == CLOSE_SYNC_CLOSING && _readyState == State::CLOSING) {
            // closeAndWait calls onClose itself.
            {
                // The waiter tests the flag under this mutex, so the notification cannot fall
                // between its test and its sleep.
                std::lock_guard<std::mutex> closeLock(_closeMutex);
                _closedForWait = true;
            }
            _closeCondition.notify_all();
            return;
        }
        if (closeState == CLOSE_SYNC_CLOSING || closeState == CLOSE_SYNC_CLOSED) {
            // closeAndWait stopped waiting and has called onClose already.
            _readyState = State::CLOSED;
            return;
        }
        _readyState = State::CLOSED;
    }
    // Reached when the other side closed, after an error, or after close: the cases in which no
    // closeAndWait calls onClose. The state is already CLOSED when the delegate hears of it.
    post([](WebSocket* ws) {
        if (ws->_delegate)
            ws->_delegate->onClose(ws);
    });
}

} // namespace network
} // namespace veved2d
