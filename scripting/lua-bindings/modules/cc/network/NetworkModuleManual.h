#pragma once

// The network classes of the scripts (cc.WebSocket, cc.XMLHttpRequest,
// cc.Downloader) and the LuaSocket modules, loadable through
// package.preload with no file on disk.

#include <lua.hpp>

namespace veved2d {

// Registers the network classes and the socket preloads when "_G" is a
// table. Returns 1; the stack is left as found.
int lua_register_network_module(lua_State* L);

// package.preload["socket.core"] and ["mime.core"]: the native openers;
// then the ten Lua modules of LuaSocket, each compiled (not run) into a
// chunk under its name. Stack unchanged.
int lua_preload_socket_modules(lua_State* L);

} // namespace veved2d
