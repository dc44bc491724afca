/*
 * Makes the network classes and LuaSocket available to a Lua state. LuaSocket goes into
 * package.preload, the native cores as openers and the embedded Lua sources as compiled chunks, so
 * a module's code runs when a script first requires it. The classes for WebSocket, XMLHttpRequest
 * and downloads are registered after that.
 */
#include "scripting/lua-bindings/modules/cc/network/NetworkModuleManual.h"

#include "engine/base/Log.h"
#include "scripting/lua-bindings/modules/cc/network/DownloaderManual.h"
#include "scripting/lua-bindings/modules/cc/network/LuaSocketSources.h"
#include "scripting/lua-bindings/modules/cc/network/WebSocketManual.h"
#include "scripting/lua-bindings/modules/cc/network/XMLHttpRequestManual.h"
#include "scripting/lua-engine/LuaCallHold.h"

#include <cstdio>

// The openers of Debian's static LuaSocket cores (their headers need a
// file the package does not ship).
extern "C" {
int luaopen_socket_core(lua_State* L);
int luaopen_mime_core(lua_State* L);
}

namespace veved2d {

namespace {

// These are the names under which LuaSocket's own Lua modules require their native parts, so they
// have to stay as they are.
const luaL_Reg kSocketNativeModules[] = {
    {"socket.core", luaopen_socket_core},
    {"mime.core", luaopen_mime_core},
};

// Compiles the embedded source into a chunk on the stack; false (nothing
// pushed) when it does not compile.
bool loadEmbeddedSource(lua_State* L, const LuaEmbeddedSource& source)
{
    char chunkName[64];
    // The leading "=" makes Lua show the name unchanged in error messages. snprintf cuts a name
    // that does not fit the buffer.
    std::snprintf(chunkName, sizeof chunkName, "=%s", source.module);
    if (luaL_loadbuffer(L, reinterpret_cast<const char*>(source.bytes), source.size, chunkName) == 0)
        return true;
    log("network module: the embedded module %s does not compile: %s", source.module, lua_tostring(L, -1));
    lua_pop(L, 1);
    return false;
}

} // namespace

int lua_preload_socket_modules(lua_State* L)
{
    const int top = lua_gettop(L);
    lua_getglobal(L, "package");
    if (!lua_istable(L, -1)) {
        lua_settop(L, top);
        return 0;
    }
    lua_getfield(L, -1, "preload");
    if (!lua_istable(L, -1)) {
        lua_settop(L, top);
        return 0;
    }
    for (const luaL_Reg& module : kSocketNativeModules) {
        luahold_push_function(L, module.func);
        lua_setfield(L, -2, module.name);
    }
    for (size_t i = 0; i < kLuaSocketSourceCount; ++i) {
        // A module that fails to compile leaves the preload table on top, so the loop can carry on
        // with the next one.
        if (!loadEmbeddedSource(L, kLuaSocketSources[i]))
            continue;
        lua_setfield(L, -2, kLuaSocketSources[i].module);
    }
    lua_settop(L, top);
    return 0;
}

int lua_register_network_module(lua_State* L)
{
    lua_getglobal(L, "_G");
    const bool isTable = lua_istable(L, -1);
    lua_pop(L, 1);
    if (!isTable)
        return 1;
    lua_preload_socket_modules(L);
    // The class has to be registered before lua_extend_websocket, which adds to the metatable it
    // finds in the registry.
    lua_register_websocket(L);
    lua_extend_websocket(L);
    lua_register_xml_http_request(L);
    lua_register_downloader(L);
    return 1;
}

} // namespace veved2d
