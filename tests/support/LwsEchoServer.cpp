#include "support/LwsEchoServer.h"

#include <libwebsockets.h>

#include <algorithm>
#include <cstring>

namespace testsupport {

namespace {

// The most payload one write carries: an echo of 40000 bytes goes out as 16384, 16384 and 7232.
constexpr size_t kEchoFragment = 16384;

int lwsEchoCallback(lws* wsi, lws_callback_reasons reason, void*, void* in, size_t len)
{
    return LwsEchoServer::callback(wsi, static_cast<int>(reason), in, len);
}

const lws_protocols kEchoProtocols[] = {
    {"echo", lwsEchoCallback, 0, 65536, 0, nullptr, 0},
    {nullptr, nullptr, 0, 0, 0, nullptr, 0},
};

const lws_extension kEchoExtensions[] = {
    {"permessage-deflate", lws_extension_callback_pm_deflate, "permessage-deflate"},
    {nullptr, nullptr, nullptr},
};

} // namespace

LwsEchoServer::LwsEchoServer()
{
    lws_context_creation_info info;
    std::memset(&info, 0, sizeof info);
    // Port 0 lets the system pick a free port, read back from the vhost below.
    info.port = 0;
    info.iface = "127.0.0.1";
    info.protocols = kEchoProtocols;
    info.extensions = kEchoExtensions;
    info.gid = -1;
    info.uid = -1;
    info.user = this;
    _context = lws_create_context(&info);
    if (!_context)
        return;
    lws_vhost* vhost = lws_get_vhost_by_name(_context, "default");
    const int port = vhost ? lws_get_vhost_listen_port(vhost) : 0;
    if (port <= 0)
        return;
    _port = static_cast<uint16_t>(port);
    _thread = std::thread(&LwsEchoServer::run, this);
}

LwsEchoServer::~LwsEchoServer()
{
    // Set before the wake-up, so that the loop sees it and ends. The join comes before the
    // destroy, since the thread uses the context.
    _stop = true;
    if (_context)
        lws_cancel_service(_context);
    if (_thread.joinable())
        _thread.join();
    if (_context)
        lws_context_destroy(_context);
}

std::vector<std::string> LwsEchoServer::enabledExtensions() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _extensions;
}

std::vector<LwsEchoServer::Message> LwsEchoServer::messages() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _messages;
}

void LwsEchoServer::run()
{
    while (!_stop)
        lws_service(_context, 0);
}

int LwsEchoServer::callback(lws* wsi, int reason, void* in, size_t len)
{
    // Some callbacks come without a connection; 0 lets the library go on.
    lws_context* context = wsi ? lws_get_context(wsi) : nullptr;
    auto* server = context ? static_cast<LwsEchoServer*>(lws_context_user(context)) : nullptr;
    return server ? server->handle(wsi, reason, in, len) : 0;
}

int LwsEchoServer::handle(lws* wsi, int reason, void* in, size_t len)
{
    switch (reason) {
    case LWS_CALLBACK_CONFIRM_EXTENSION_OKAY: {
        std::lock_guard<std::mutex> lock(_mutex);
        _extensions.push_back(in ? static_cast<const char*>(in) : "");
        return 0;
    }
    case LWS_CALLBACK_RECEIVE: {
        Session& session = _sessions[wsi];
        session.receiving.payload.append(static_cast<const char*>(in), len);
        // A message can arrive in several pieces; it is whole only when its last frame has no
        // bytes left.
        if (lws_remaining_packet_payload(wsi) != 0 || !lws_is_final_fragment(wsi))
            return 0;
        session.receiving.binary = lws_frame_is_binary(wsi) != 0;
        {
            std::lock_guard<std::mutex> lock(_mutex);
            _messages.push_back(session.receiving);
        }
        session.outgoing.push_back(Outgoing{session.receiving, 0});
        session.receiving = Message();
        lws_callback_on_writable(wsi);
        return 0;
    }
    case LWS_CALLBACK_SERVER_WRITEABLE: {
        Session& session = _sessions[wsi];
        if (session.outgoing.empty())
            return 0;
        Outgoing& out = session.outgoing.front();
        const size_t size = out.message.payload.size();
        const size_t n = std::min(kEchoFragment, size - out.sent);
        // Kept until the next writable callback: the deflate extension may
        // read it while it drains.
        std::vector<unsigned char>& buffer = session.written;
        // The library writes the frame header into the LWS_PRE bytes ahead of the payload.
        buffer.assign(LWS_PRE + n, 0);
        std::memcpy(buffer.data() + LWS_PRE, out.message.payload.data() + out.sent, n);
        // The first piece names the kind, later ones are continuations, and the last is marked
        // final. An empty message is first and final at once.
        const int flags = lws_write_ws_flags(out.message.binary ? LWS_WRITE_BINARY : LWS_WRITE_TEXT, out.sent == 0,
                                             out.sent + n == size);
        if (lws_write(wsi, buffer.data() + LWS_PRE, n, static_cast<lws_write_protocol>(flags)) < 0)
            return -1;
        out.sent += n;
        if (out.sent == size)
            session.outgoing.erase(session.outgoing.begin());
        // One write per writable callback, so whatever remains needs another request.
        if (!session.outgoing.empty())
            lws_callback_on_writable(wsi);
        return 0;
    }
    case LWS_CALLBACK_CLOSED:
        // Echoes not yet sent are dropped with the session.
        _sessions.erase(wsi);
        return 0;
    default:
        return 0;
    }
}

} // namespace testsupport
