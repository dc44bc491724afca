#pragma once

// cc.WebSocket: a WebSocket connection owned by Lua that is its own
// delegate and forwards its four events to the script's handlers (handler
// types 16 to 19: open, message, close, error).

#include "engine/network/WebSocket.h"

#include <lua.hpp>

namespace veved2d {

class LuaWebSocket : public network::WebSocket, public network::WebSocket::Delegate {
public:
    // Releases the object's Lua handlers, then the connection closes.
    ~LuaWebSocket() override;

    void onOpen(network::WebSocket* ws) override;
    // Binary: the bytes as a table of integers; text: a string.
    void onMessage(network::WebSocket* ws, const network::WebSocket::Data& data) override;
    void onClose(network::WebSocket* ws) override;
    void onError(network::WebSocket* ws, const network::WebSocket::ErrorCode& error) override;
};

// The class cc.WebSocket with its create functions, sending, closing and
// the properties "url" and "protocol". Returns 0.
int lua_register_websocket(lua_State* L);
// Adds registerScriptHandler and unregisterScriptHandler to it. Returns 0.
int lua_extend_websocket(lua_State* L);

} // namespace veved2d
