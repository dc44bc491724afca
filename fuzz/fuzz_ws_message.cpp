// WebSocket messages from a peer into the script's message handler: the
// first byte chooses a text (even) or binary (odd) message, the rest is its
// payload. A binary message must reach Lua as the table of its bytes, a
// text message as a string of its full length.

#include "FuzzSupport.h"

#include "engine/base/Director.h"
#include "engine/base/script/ScriptSupport.h"
#include "scripting/lua-bindings/modules/cc/network/WebSocketManual.h"
#include "scripting/lua-engine/LuaEngine.h"
#include "scripting/lua-engine/ScriptHandlerMgr.h"
#include "scripting/lua-engine/ToluaFix.h"

#include <lua.hpp>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

struct Receiver {
    lua_State* L;
    veved2d::LuaWebSocket* ws;
};

Receiver& receiver()
{
    static Receiver r = [] {
        veved2d::Director::getInstance();
        veved2d::LuaEngine* engine = veved2d::LuaEngine::getInstance();
        veved2d::ScriptEngineRegistry::getInstance()->setScriptEngine(engine);
        Receiver made;
        made.L = engine->getLuaStack()->getLuaState();
        if (luaL_dostring(made.L, "function onMessage(m) received = m end") != 0)
            std::abort();
        lua_getglobal(made.L, "onMessage");
        const int handler = toluafixRegisterFunction(made.L, lua_gettop(made.L));
        lua_settop(made.L, 0);
        made.ws = new veved2d::LuaWebSocket();
        veved2d::ScriptHandlerMgr::getInstance()->registerScriptHandler(
            made.ws, handler, veved2d::ScriptHandlerMgr::HandlerType::WEBSOCKET_MESSAGE);
        return made;
    }();
    return r;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    Receiver& r = receiver();
    const bool binary = (data[0] & 1) != 0;
    // Text arrives with a zero byte after it, as the client hands it over.
    std::vector<char> payload(data + 1, data + size);
    const size_t length = payload.size();
    payload.push_back('\0');
    veved2d::network::WebSocket::Data message;
    message.bytes = payload.data();
    message.len = static_cast<ssize_t>(length);
    message.isBinary = binary;
    r.ws->onMessage(r.ws, message);

    lua_State* L = r.L;
    lua_getglobal(L, "received");
    if (binary) {
        FUZZ_CHECK(lua_istable(L, -1));
        FUZZ_CHECK(lua_objlen(L, -1) == length);
        for (size_t i = 0; i < length; ++i) {
            lua_rawgeti(L, -1, static_cast<int>(i + 1));
            FUZZ_CHECK(lua_tointeger(L, -1) == static_cast<unsigned char>(payload[i]));
            lua_pop(L, 1);
        }
    } else {
        size_t got = 0;
        const char* text = lua_tolstring(L, -1, &got);
        FUZZ_CHECK(text && got == length && std::string(text, got) == std::string(payload.data(), length));
    }
    lua_settop(L, 0);
    lua_pushnil(L);
    lua_setglobal(L, "received");
    return 0;
}
