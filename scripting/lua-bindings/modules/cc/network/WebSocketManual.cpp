/*
 * Binds a WebSocket class to Lua through tolua. The create functions check their arguments, build
 * a LuaWebSocket that acts as its own delegate and leave its lifetime to Lua's garbage collector.
 * Scripts attach one function per event kind; the ids are kept in ScriptHandlerMgr under the
 * object's address, and the on... methods look them up there when the socket reports an event. The
 * method bodies report bad arguments through a LuaErrorRecord and return 0.
 */
#include "scripting/lua-bindings/modules/cc/network/WebSocketManual.h"

#include "engine/base/CheckedNumbers.h"
#include "engine/base/script/ScriptSupport.h"
#include "engine/base/deprecated/__Array.h"
#include "engine/base/deprecated/__String.h"
#include "scripting/lua-bindings/binder/Binder.h"
#include "scripting/lua-bindings/binder/BinderTolua.h"
#include "scripting/lua-bindings/binder/LuaManualSupport.h"
#include "scripting/lua-engine/LuaBasicConversions.h"
#include "scripting/lua-engine/LuaClassRegistry.h"
#include "scripting/lua-engine/LuaEngine.h"
#include "scripting/lua-engine/ScriptHandlerMgr.h"
#include "scripting/lua-engine/LuaCallHold.h"

#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace veved2d {

namespace {

using namespace tolua;
using HandlerType = ScriptHandlerMgr::HandlerType;

constexpr const char kWebSocketType[] = "cc.WebSocket";

// Handler ids live under the LuaWebSocket's own address.
void* handlerOwner(LuaWebSocket* ws)
{
    // Registering, looking up and removing handlers all have to use this address. A pointer to a
    // base class of the same object may differ from it, and the lookup would then find nothing.
    return static_cast<void*>(ws);
}

// For the events without a payload: open, close and error. Id 0 means the script set no handler
// for the kind, and the event is dropped.
void callCommonHandler(LuaWebSocket* ws, HandlerType type)
{
    const int handler = ScriptHandlerMgr::getInstance()->getScriptHandler(handlerOwner(ws), type);
    ScriptEngineProtocol* engine = ScriptEngineRegistry::getInstance()->getScriptEngine();
    if (!handler || !engine)
        return;
    ScriptHandlerEventData data(handler, "");
    ScriptEvent event(kScriptCommonEvent, &data);
    engine->sendScriptEvent(&event);
}

void argumentError(LuaErrorRecord& err, const char* function, const tolua_Error& e)
{
    err.set(LuaErrorText::ArgumentError, function);
    err.argument = e;
}

LuaWebSocket* webSocketAt(lua_State* L, int slot)
{
    return static_cast<LuaWebSocket*>(tolua_tousertype(L, slot, nullptr));
}

// The vector and strings belong to the caller and outlive init. One userdata is left on the stack.
void pushNewWebSocket(lua_State* L, const std::string& url, const std::vector<std::string>& protocols,
                      const std::string& caFilePath)
{
    auto* ws = new LuaWebSocket();
    // A refused init (an empty URL) still gives the object.
    ws->init(*ws, url, &protocols, caFilePath);
    tolua_pushusertype(L, static_cast<void*>(ws), kWebSocketType);
    // Hands the object to Lua, whose collector will delete it; nothing else here keeps a pointer
    // to it that could.
    tolua_register_gc(L, lua_gettop(L));
}

// The class table counts as the first argument, so a URL alone makes n 2. With n 3 the extra
// argument is a protocol table or a CA file path, told apart by type; with n 4 both are given in
// that order. For other counts just the URL is used.
int wsCreateBody(lua_State* L, LuaErrorRecord& err)
{
    const int n = lua_gettop(L);
    tolua_Error e;
    if (!tolua_isusertable(L, 1, kWebSocketType, 0, &e) || !tolua_isstring(L, 2, 0, &e)) {
        argumentError(err, "create", e);
        return 0;
    }
    std::vector<std::string> protocols;
    std::string caFilePath;
    if (n == 3) {
        if (lua_istable(L, 3)) {
            luaconv_to_string_vector(L, 3, &protocols);
        } else if (lua_isstring(L, 3)) {
            caFilePath = luaManualToString(L, 3);
        } else {
            err.set(LuaErrorText::Fixed, luaerr_text::kWebSocketSecondParameter);
            return 0;
        }
    } else if (n == 4) {
        // Whichever check fails fills e, and the second does not run after a failed first, so the
        // error names the right argument.
        if (!tolua_istable(L, 3, 0, &e) || !tolua_isstring(L, 4, 0, &e)) {
            argumentError(err, "create", e);
            return 0;
        }
        luaconv_to_string_vector(L, 3, &protocols);
        caFilePath = luaManualToString(L, 4);
    }
    pushNewWebSocket(L, luaManualToString(L, 2), protocols, caFilePath);
    return 1;
}

// Wraps the single protocol in a vector of one entry and leaves the CA file path empty.
int wsCreateByAProtocolBody(lua_State* L, LuaErrorRecord& err)
{
    if (!check(L, err, "createByAProtocol", {classTable(kWebSocketType), string(), string()}))
        return 0;
    const std::vector<std::string> protocols{luaManualToString(L, 3)};
    pushNewWebSocket(L, luaManualToString(L, 2), protocols, std::string());
    return 1;
}

int wsCreateByProtocolArrayBody(lua_State* L, LuaErrorRecord& err)
{
    if (!check(L, err, "createByProtocolArray", {classTable(kWebSocketType), string(), object("CCArray")}))
        return 0;
    std::vector<std::string> protocols;
    // A null array skips the loop, and the socket is created without protocols. A null item ends
    // the loop early.
    auto* array = static_cast<__Array*>(luaManualObject(L, 3));
    for (int i = 0; array && i < array->count(); ++i) {
        Ref* item = array->getObjectAtIndex(i);
        if (!item)
            break;
        // Items that are no strings are skipped.
        if (auto* text = dynamic_cast<__String*>(item))
            protocols.push_back(text->getCString());
    }
    pushNewWebSocket(L, luaManualToString(L, 2), protocols, std::string());
    return 1;
}

// Gives -1 when the receiver has the right type but no object behind it.
int wsGetReadyStateBody(lua_State* L, LuaErrorRecord& err)
{
    if (!check(L, err, "getReadyState", {object(kWebSocketType)}))
        return 0;
    LuaWebSocket* ws = webSocketAt(L, 1);
    lua_pushnumber(L, ws ? static_cast<int>(ws->getReadyState()) : -1);
    return 1;
}

int wsCloseBody(lua_State* L, LuaErrorRecord& err)
{
    if (!check(L, err, "close", {object(kWebSocketType)}))
        return 0;
    if (LuaWebSocket* ws = webSocketAt(L, 1))
        ws->close();
    return 0;
}

int wsSendStringBody(lua_State* L, LuaErrorRecord& err)
{
    if (!check(L, err, "sendString", {object(kWebSocketType), string()}))
        return 0;
    LuaWebSocket* ws = webSocketAt(L, 1);
    // The full length is needed to detect zero bytes. For "a", zero, "b" strlen gives 1 and length
    // is 3, so three bytes go out as binary; an empty string has 0 for both and goes out as text.
    size_t length = 0;
    const char* data = lua_tolstring(L, 2, &length);
    if (!ws || !data)
        return 0;
    // A zero byte inside makes it a binary frame of the full length.
    if (std::strlen(data) == length)
        ws->sendText(std::string(data, length));
    else
        ws->sendBinary(reinterpret_cast<const unsigned char*>(data), static_cast<unsigned int>(length));
    return 0;
}

// Scripts count kinds from WEBSOCKET_OPEN, so 0 means that value and k means k places after it. If
// the conversion or the addition fails, the result is -1.
HandlerType handlerTypeOf(lua_State* L, int slot)
{
    // Kinds far out of range name no handler; they must not overflow on the way.
    const std::optional<int32_t> k = checked::refuse<int32_t>(lua_tonumber(L, slot));
    const std::optional<int32_t> kind =
        k ? checked::add<int32_t>(*k, static_cast<int32_t>(HandlerType::WEBSOCKET_OPEN)) : std::nullopt;
    return static_cast<HandlerType>(kind ? *kind : -1);
}

// The function is turned into an id only when there is an object to store it under; otherwise the
// id would have no owner to release it.
int wsRegisterScriptHandlerBody(lua_State* L, LuaErrorRecord& err)
{
    if (!check(L, err, "registerScriptHandler", {object(kWebSocketType), function(), number()}))
        return 0;
    if (LuaWebSocket* ws = webSocketAt(L, 1))
        ScriptHandlerMgr::getInstance()->registerScriptHandler(handlerOwner(ws), toluafixRegisterFunction(L, 2),
                                                               handlerTypeOf(L, 3));
    return 0;
}

// Takes the same kind numbers as registerScriptHandler, since both go through handlerTypeOf.
int wsUnregisterScriptHandlerBody(lua_State* L, LuaErrorRecord& err)
{
    if (!check(L, err, "unregisterScriptHandler", {object(kWebSocketType), number()}))
        return 0;
    if (LuaWebSocket* ws = webSocketAt(L, 1))
        ScriptHandlerMgr::getInstance()->unregisterScriptHandler(handlerOwner(ws), handlerTypeOf(L, 2));
    return 0;
}

// The read-only properties: tolua++'s type error for a receiver that is no
// cc.WebSocket.
LuaWebSocket* propertyReceiver(lua_State* L, LuaErrorRecord& err, const char* name)
{
    tolua_Error e;
    if (!tolua_isusertype(L, 1, kWebSocketType, 0, &e)) {
        argumentError(err, name, e);
        return nullptr;
    }
    LuaWebSocket* ws = webSocketAt(L, 1);
    // The type check can pass although no object is left behind the userdata. That case gets its
    // own error, and callers just test for null.
    if (!ws)
        err.set(LuaErrorText::InvalidSelf, name);
    return ws;
}

int wsGetUrlBody(lua_State* L, LuaErrorRecord& err)
{
    LuaWebSocket* ws = propertyReceiver(L, err, "url");
    if (!ws)
        return 0;
    lua_pushlstring(L, ws->getUrl().data(), ws->getUrl().size());
    return 1;
}

int wsGetProtocolBody(lua_State* L, LuaErrorRecord& err)
{
    LuaWebSocket* ws = propertyReceiver(L, err, "protocol");
    if (!ws)
        return 0;
    // One local copy supplies both the pointer and the length, and it lives until Lua has made its
    // own string.
    const std::string protocol = ws->getProtocol();
    lua_pushlstring(L, protocol.data(), protocol.size());
    return 1;
}

// The template argument names the concrete class, so that the LuaWebSocket destructor runs and
// releases the handlers.
int lua_veved2er_WebSocket_collect(lua_State* L)
{
    return binder::detail::collect<LuaWebSocket>(L);
}

VEVED_LUA_MANUAL_FUNCTIONS(kWebSocketFunctions) = {
    {"create", entry<wsCreateBody>},
    {"createByAProtocol", entry<wsCreateByAProtocolBody>},
    {"createByProtocolArray", entry<wsCreateByProtocolArrayBody>},
    {"getReadyState", entry<wsGetReadyStateBody>},
    {"close", entry<wsCloseBody>},
    {"sendString", entry<wsSendStringBody>},
};

// Kept apart from the table above because lua_extend_websocket writes these straight into the
// finished metatable.
VEVED_LUA_MANUAL_FUNCTIONS(kWebSocketHandlerFunctions) = {
    {"registerScriptHandler", entry<wsRegisterScriptHandlerBody>},
    {"unregisterScriptHandler", entry<wsUnregisterScriptHandlerBody>},
};

} // namespace

LuaWebSocket::~LuaWebSocket()
{
    // Ids left behind would stay filed under a freed address, and a later socket allocated there
    // would inherit them.
    ScriptHandlerMgr::getInstance()->removeObjectAllHandlers(handlerOwner(this));
}

// The event arrives with a base class pointer. The cast recovers the type whose address the
// handlers are filed under and ignores sockets of another class.
void LuaWebSocket::onOpen(network::WebSocket* ws)
{
    if (auto* luaWs = dynamic_cast<LuaWebSocket*>(ws))
        callCommonHandler(luaWs, HandlerType::WEBSOCKET_OPEN);
}

void LuaWebSocket::onClose(network::WebSocket* ws)
{
    if (auto* luaWs = dynamic_cast<LuaWebSocket*>(ws))
        callCommonHandler(luaWs, HandlerType::WEBSOCKET_CLOSE);
}

// The error code is not passed on; the script learns only that an error occurred.
void LuaWebSocket::onError(network::WebSocket* ws, const network::WebSocket::ErrorCode&)
{
    if (auto* luaWs = dynamic_cast<LuaWebSocket*>(ws))
        callCommonHandler(luaWs, HandlerType::WEBSOCKET_ERROR);
}

// Does not use callCommonHandler, because the payload has to be pushed as the handler's argument.
void LuaWebSocket::onMessage(network::WebSocket* ws, const network::WebSocket::Data& data)
{
    auto* luaWs = dynamic_cast<LuaWebSocket*>(ws);
    if (!luaWs)
        return;
    const int handler = ScriptHandlerMgr::getInstance()->getScriptHandler(handlerOwner(luaWs),
                                                                          HandlerType::WEBSOCKET_MESSAGE);
    LuaEngine* engine = LuaEngine::peekInstance();
    LuaStack* stack = engine ? engine->getLuaStack() : nullptr;
    // Everything is checked before the push, since a value pushed without a following call would
    // stay on the Lua stack. A negative length would turn into a huge size_t below.
    if (handler <= 0 || !stack || !stack->getLuaState() || !data.bytes || data.len < 0
        || !ScriptEngineRegistry::getInstance()->getScriptEngine())
        return;
    if (data.isBinary)
        luaManualPushBytes(stack->getLuaState(), data.bytes, static_cast<size_t>(data.len));
    else
        stack->pushStringWithLength(data.bytes, static_cast<size_t>(data.len));
    stack->callHandler(handler, 1);
}

int lua_register_websocket(lua_State* L)
{
    // The globals table is the parent in which the module "cc" is opened; the final lua_pop
    // removes it again.
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    luaclass_open_module(L, "cc");
    // The class is declared with its collector before luaclass_begin opens it for members. The
    // empty text stands where a base class would be named. The two luaclass_close calls match the
    // class and the module.
    luaclass_declare(L, "WebSocket", kWebSocketType, "", lua_veved2er_WebSocket_collect);
    luaclass_begin(L, "WebSocket");
    luaclass_functions(L, kWebSocketFunctions, sizeof(kWebSocketFunctions) / sizeof(kWebSocketFunctions[0]));
    luahold_variable(L, "url", entry<wsGetUrlBody>, nullptr);
    luahold_variable(L, "protocol", entry<wsGetProtocolBody>, nullptr);
    luaclass_close(L);
    luaclass_close(L);
    lua_pop(L, 1);
    return 0;
}

// Needs lua_register_websocket to have run, because it looks up the class's metatable by type name
// in the registry. If no table is found, nothing is added; the pop removes the looked-up value
// either way.
int lua_extend_websocket(lua_State* L)
{
    lua_pushstring(L, kWebSocketType);
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_istable(L, -1)) {
        for (const luaL_Reg& fn : kWebSocketHandlerFunctions) {
            lua_pushstring(L, fn.name);
            luahold_push_function(L, fn.func);
            lua_rawset(L, -3);
        }
    }
    lua_pop(L, 1);
    return 0;
}

} // namespace veved2d
