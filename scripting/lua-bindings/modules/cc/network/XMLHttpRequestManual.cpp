/*
 * Gives Lua scripts an HTTP request object: the first half runs the request, the second half
 * exposes it as a Lua class. A script creates the object, registers a handler, calls open and then
 * send. The order matters, because open puts the URL and method into the HttpRequest that send
 * passes on. The transfer ends in handleResponse, which stores what arrived in the object and then
 * calls the handler, and the script reads the results through properties. Each send takes one
 * reference on the object, and handleResponse gives it back as its last step. The Lua functions
 * validate their arguments, report problems through a LuaErrorRecord and leave the work to the
 * object.
 */
#include "scripting/lua-bindings/modules/cc/network/XMLHttpRequestManual.h"

#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/Scheduler.h"
#include "engine/base/script/ScriptSupport.h"
#include "engine/network/HttpClient.h"
#include "engine/network/HttpResponse.h"
#include "engine/network/Uri.h"
#include "scripting/lua-bindings/binder/BinderTolua.h"
#include "scripting/lua-bindings/binder/LuaErrorTexts.h"
#include "scripting/lua-bindings/modules/cc/network/DesCipher.h"
#include "scripting/lua-bindings/binder/LuaManualSupport.h"
#include "scripting/lua-engine/LuaClassRegistry.h"
#include "scripting/lua-engine/LuaEngine.h"
#include "scripting/lua-engine/ScriptHandlerMgr.h"
#include "scripting/lua-engine/ToluaFix.h"
#include "scripting/lua-engine/LuaCallHold.h"

#include <memory>
#include <sstream>
#include <vector>

namespace veved2d {

namespace {

// The same name is used to push new objects, to check self and to register the class. If one of
// these used another name, xhrSelf would not recognise the objects made by xhrNewBody.
constexpr const char kXhrLuaType[] = "cc.XMLHttpRequest";
constexpr auto kXhrHandlerType = ScriptHandlerMgr::HandlerType::REQUEST_STATE_CHANGED;

// A header ends at its line break, so text containing one would go out as more than one header
// line. setRequestHeader tests both the name and the value with this.
bool xhrHasLineBreak(const std::string& text)
{
    return text.find_first_of("\r\n") != std::string::npos;
}

// Tests the scheme the parser found, not the beginning of the text, against the exact lower-case
// words.
bool xhrSchemeAllowed(const std::string& url)
{
    const std::string scheme = network::Uri::parse(url).scheme;
    return scheme == "http" || scheme == "https";
}

} // namespace

// One HttpRequest serves the object for its whole life; open and send change it in place.
LuaMinXmlHttpRequest::LuaMinXmlHttpRequest()
{
    _httpRequest.adopt(new network::HttpRequest());
}

// Handlers are looked up by the object's address, so one left behind could later be called for
// another object created at that address.
LuaMinXmlHttpRequest::~LuaMinXmlHttpRequest()
{
    // The userdata never took an object id, so the handler goes here.
    ScriptHandlerMgr::getInstance()->removeObjectAllHandlers(this);
}

// Only prepares the request; nothing is transferred until send. Request headers and a handler set
// before open are kept.
void LuaMinXmlHttpRequest::open(const std::string& method, const std::string& url, bool async)
{
    _url = url;
    _meth = method;
    _isAsync = async;
    // Selects response type 4 for a URL that ends in ".json". At least one character must come
    // before it: "a.json" has 6 characters, so the comparison starts at index 1 and matches.
    // "a.json?v=1" does not match, and the type then stays as it was.
    if (_url.size() > 5 && _url.compare(_url.size() - 5, 5, ".json") == 0)
        _responseType = 4;

    using Type = network::HttpRequest::Type;
    // Only all-lower-case and all-upper-case names are recognised; "Post" stays UNKNOWN.
    Type type = Type::UNKNOWN;
    if (method == "post" || method == "POST")
        type = Type::POST;
    else if (method == "get" || method == "GET")
        type = Type::GET;
    else if (method == "put" || method == "PUT")
        type = Type::PUT;
    else if (method == "delete" || method == "DELETE")
        type = Type::DELETE;
    _httpRequest->setRequestType(type);
    _httpRequest->setUrl(_url);

    _status = 0;
    _readyState = 1;
    // Clearing the abort mark lets an aborted object be used again, since handleResponse ignores
    // responses while it is set.
    _isAborted = false;
}

// Headers and the error flag of an earlier response are cleared first, so the script cannot
// mistake them for the new answer's. A body given with GET or DELETE is ignored.
void LuaMinXmlHttpRequest::send(const char* body, size_t length)
{
    _responseHeaders.clear();
    _errorFlag = false;
    using Type = network::HttpRequest::Type;
    const Type type = _httpRequest->getRequestType();
    if (body && length > 0 && (type == Type::POST || type == Type::PUT))
        _httpRequest->setRequestData(body, length);
    // The headers have to be in the HttpRequest before sendRequest hands it to the client.
    applyRequestHeaders();
    sendRequest();
}

// Does not stop a running transfer. The mark makes handleResponse drop the answer without calling
// the script, while the reference taken by send is still given back.
void LuaMinXmlHttpRequest::abort()
{
    _readyState = 0;
    _isAborted = true;
}

void LuaMinXmlHttpRequest::setRequestHeader(const std::string& name, const std::string& value)
{
    if (xhrHasLineBreak(name) || xhrHasLineBreak(value)) {
        log("XMLHttpRequest: request header with CR or LF dropped");
        return;
    }
    // Setting a name again appends to it: "a" and then "b" gives "a,b". Names are compared
    // exactly, so "Accept" and "accept" are separate entries.
    auto it = _requestHeaders.find(name);
    if (it != _requestHeaders.end())
        it->second += "," + value;
    else
        _requestHeaders.emplace(name, value);
}

// The map is unordered, so the lines need not come in the order the server sent them.
std::string LuaMinXmlHttpRequest::getAllResponseHeaders() const
{
    std::string text;
    for (const auto& header : _responseHeaders)
        text += header.first + ": " + header.second + "\n";
    return text;
}

// The pointer leads into the header map and is valid only until the next send clears it, so
// callers copy the text at once.
const std::string* LuaMinXmlHttpRequest::getResponseHeader(const std::string& name) const
{
    auto it = _responseHeaders.find(name);
    return it == _responseHeaders.end() ? nullptr : &it->second;
}

void LuaMinXmlHttpRequest::applyRequestHeaders()
{
    std::vector<std::string> lines;
    lines.reserve(_requestHeaders.size());
    for (const auto& header : _requestHeaders)
        lines.push_back(header.first + ": " + header.second);
    if (!lines.empty())
        _httpRequest->setHeaders(lines);
}

void LuaMinXmlHttpRequest::sendRequest()
{
    // The callback holds a plain pointer to this object. The retain below keeps that pointer valid
    // even if Lua collects the userdata while the transfer is running.
    _httpRequest->setResponseCallback(
        [this](network::HttpClient* client, network::HttpResponse* response) { handleResponse(client, response); });
    retain();
    if (xhrSchemeAllowed(_url)) {
        network::HttpClient::getInstance()->sendOnNewThread(_httpRequest.get());
        return;
    }
    // Other schemes fail as a transfer without any answer would, later on
    // the main thread.
    log("XMLHttpRequest: only http and https URLs are requested");
    // Owns the response and the reference taken above; dropped unrun (the
    // run ends first), it gives both back.
    struct Refused {
        // The reference taken by retain in sendRequest; handleResponse gives it back when it runs,
        // the destructor otherwise.
        LuaMinXmlHttpRequest* request;
        network::HttpResponse* response;
        // Tells the destructor that handleResponse has taken over the request's reference, so that
        // it is not released twice.
        bool answered = false;
        ~Refused()
        {
            response->release();
            if (!answered)
                request->release();
        }
    };
    // Copies of the closure share this one Refused, so the cleanup runs once, when the last copy
    // goes, however often the closure is copied.
    auto refused = std::make_shared<Refused>();
    refused->request = this;
    refused->response = new network::HttpResponse(_httpRequest.get());
    // A failed response with code 0 takes the path for "no answer" in handleResponse: error flag
    // set, status 0, empty status text, then the handler call.
    refused->response->setSucceed(false);
    refused->response->setResponseCode(0);
    Director::getInstance()->getScheduler()->performFunctionInVevedThread([refused] {
        // Set before the call, because handleResponse ends with a release that may destroy the
        // request; the destructor must not touch it after that.
        refused->answered = true;
        refused->request->handleResponse(nullptr, refused->response);
    });
}

// The handler is looked up when the response arrives, so one registered after send is still
// called. Without a handler or a script engine nothing happens.
void LuaMinXmlHttpRequest::callHandler()
{
    const int handler = ScriptHandlerMgr::getInstance()->getScriptHandler(this, kXhrHandlerType);
    ScriptEngineProtocol* engine = ScriptEngineRegistry::getInstance()->getScriptEngine();
    if (!handler || !engine)
        return;
    ScriptHandlerEventData data(handler, "");
    ScriptEvent event(kScriptCommonEvent, &data);
    engine->sendScriptEvent(&event);
}

// Each way out releases the object exactly once, and only as the last step: that release may be
// the final one, after which no member may be used.
void LuaMinXmlHttpRequest::handleResponse(network::HttpClient* /*client*/, network::HttpResponse* response)
{
    if (_isAborted) {
        release();
        return;
    }
    // The client reports a transfer that got no status line as -1.
    const long code = response->getResponseCode();
    if (!response->isSucceed()) {
        // Zero or less means that no answer came: -1 from the client, 0 from a scheme refused in
        // sendRequest.
        if (code <= 0) {
            _errorFlag = true;
            _status = 0;
            _statusText.clear();
        }
        callHandler();
        release();
        return;
    }

    // Splits the raw header block at each "\n". "A: b\r\nC: d" gives "A: b\r" and "C: d": the
    // carriage return stays in the line, and a last line without a line feed is still parsed.
    // Blank lines reach the parser too, which finds nothing in them.
    const std::vector<char>& header = *response->getResponseHeader();
    size_t start = 0;
    while (start < header.size()) {
        size_t end = start;
        while (end < header.size() && header[end] != '\n')
            ++end;
        parseResponseHeaderLine(std::string(header.data() + start, end - start));
        start = end + 1;
    }

    if (code == 200) {
        _status = 200;
        _readyState = 4;
        const std::vector<char>& body = *response->getResponseData();
        _data.assign(body.begin(), body.end());
        if (_desFlag) {
            // Kept for the log message, because the decrypted result replaces _data.
            const size_t received = _data.size();
            _data = DesCipher().decrypt(_data, responseDecryptionKey());
            if (_data.empty()) {
                // Only host and path: the query may carry secrets.
                const network::Uri uri = network::Uri::parse(_url);
                log("XMLHttpRequest: cannot decrypt a body of %zu bytes from %s%s (not a multiple of 8)", received,
                    uri.host.c_str(), uri.path.c_str());
                // Ready state 4 and status 200 stay in place; the error flag is what makes the
                // "response" property nil for types 1 and 4.
                _errorFlag = true;
            }
        }
        // The client bounds the body (the decryption only shrinks it).
        static_assert(network::HttpClient::kMaxResponseBodySize <= UINT32_MAX, "a body's size fits 32 bits");
        // Must be taken after decryption. The getters read this many bytes from _data, so the
        // larger received size would lead them past its end.
        _dataSize = static_cast<uint32_t>(_data.size());
    } else {
        _status = 0;
    }
    callHandler();
    release();
}

// A line with a colon is a header. A line without one is taken as the status line if one of its
// words contains "HTTP"; otherwise it changes nothing.
void LuaMinXmlHttpRequest::parseResponseHeaderLine(const std::string& line)
{
    const size_t colon = line.find(':');
    if (colon != std::string::npos) {
        // Only the first colon divides, so a URL in the value stays whole. The value keeps its
        // leading space: "A: b" is stored as "A" and " b". If a name comes twice, the later value
        // wins.
        _responseHeaders[line.substr(0, colon)] = line.substr(colon + 1);
        return;
    }
    std::istringstream tokens(line);
    std::string token;
    while (tokens >> token) {
        if (token.find("HTTP") == std::string::npos)
            continue;
        // "HTTP/1.1 404 Not Found" gives the code "404" and the rest " Not Found"; with the
        // leading space removed the status text is "404 Not Found". Without a reason phrase it is
        // the code alone.
        std::string code;
        tokens >> code;
        std::string rest;
        std::getline(tokens, rest, '\n');
        const size_t first = rest.find_first_not_of(' ');
        rest = first == std::string::npos ? std::string() : rest.substr(first);
        _statusText = rest.empty() ? code : code + " " + rest;
        return;
    }
}

// ---- Lua side ----

namespace {

// Returns null, with the error already recorded, when the first argument is not one of these
// objects. Callers must then return without using the object.
LuaMinXmlHttpRequest* xhrSelf(lua_State* L, LuaErrorRecord& err, const char* method)
{
    auto* self = luaManualSelf<LuaMinXmlHttpRequest>(L, kXhrLuaType);
    if (!self)
        err.set(LuaErrorText::InvalidSelf, method);
    return self;
}

// argc leaves out self, which is why callers pass the stack height minus one. With atLeast,
// surplus arguments are accepted; open uses this for its optional third one.
bool xhrCount(LuaErrorRecord& err, const char* method, int argc, int expected, bool atLeast = false)
{
    if (atLeast ? argc >= expected : argc == expected)
        return true;
    err.count(LuaErrorText::CountFormat, method, argc, expected);
    err.format = luaerr_text::kCountXmlHttpRequest;
    return false;
}

// Gives back the userdata's reference. An object still waiting for its response lives on through
// the one taken by send. Emptying the slot makes a second run harmless.
int xhrCollectBody(lua_State* L, LuaErrorRecord& /*err*/)
{
    void** slot = static_cast<void**>(lua_touserdata(L, 1));
    if (slot && *slot) {
        static_cast<LuaMinXmlHttpRequest*>(*slot)->release();
        *slot = nullptr;
    }
    return 0;
}

int xhrNewBody(lua_State* L, LuaErrorRecord& err)
{
    // Index 1 holds the class, as new is called with a colon, so it is not counted.
    const int argc = lua_gettop(L) - 1;
    if (argc != 0) {
        err.count(LuaErrorText::CountMethod, "XMLHttpRequest", argc, 0);
        return 0;
    }
    // The reference the object starts with belongs to the userdata, and xhrCollectBody releases it
    // on collection.
    auto* xhr = new LuaMinXmlHttpRequest();
    tolua_pushusertype(L, xhr, kXhrLuaType);
    tolua_register_gc(L, lua_gettop(L));
    return 1;
}

int xhrOpenBody(lua_State* L, LuaErrorRecord& err)
{
    LuaMinXmlHttpRequest* xhr = xhrSelf(L, err, "open");
    const int argc = lua_gettop(L) - 1;
    if (!xhr || !xhrCount(err, "open", argc, 2, true))
        return 0;
    // Three arguments after self put the flag at stack index 4. Left out, it counts as true; an
    // explicit nil counts as false.
    const bool async = argc >= 3 ? lua_toboolean(L, 4) != 0 : true;
    xhr->open(luaManualToString(L, 2), luaManualToString(L, 3), async);
    return 0;
}

int xhrSendBody(lua_State* L, LuaErrorRecord& err)
{
    LuaMinXmlHttpRequest* xhr = xhrSelf(L, err, "send");
    if (!xhr)
        return 0;
    const char* body = nullptr;
    size_t length = 0;
    // Only a single string or number is taken as the body; with anything else the request goes out
    // without one. Asking for the length keeps zero bytes inside the string.
    if (lua_gettop(L) - 1 == 1 && (lua_type(L, 2) == LUA_TSTRING || lua_type(L, 2) == LUA_TNUMBER))
        body = lua_tolstring(L, 2, &length);
    xhr->send(body, length);
    return 0;
}

int xhrAbortBody(lua_State* L, LuaErrorRecord& err)
{
    LuaMinXmlHttpRequest* xhr = xhrSelf(L, err, "abort");
    // A call with arguments is ignored without an error.
    if (xhr && lua_gettop(L) - 1 == 0)
        xhr->abort();
    return 0;
}

int xhrSetRequestHeaderBody(lua_State* L, LuaErrorRecord& err)
{
    LuaMinXmlHttpRequest* xhr = xhrSelf(L, err, "setRequestHeader");
    if (!xhr || !xhrCount(err, "setRequestHeader", lua_gettop(L) - 1, 2))
        return 0;
    xhr->setRequestHeader(luaManualToString(L, 2), luaManualToString(L, 3));
    return 0;
}

int xhrGetAllResponseHeadersBody(lua_State* L, LuaErrorRecord& err)
{
    LuaMinXmlHttpRequest* xhr = xhrSelf(L, err, "getAllResponseHeaders");
    if (!xhr || !xhrCount(err, "getAllResponseHeaders", lua_gettop(L) - 1, 0))
        return 0;
    const std::string text = xhr->getAllResponseHeaders();
    lua_pushlstring(L, text.data(), text.size());
    return 1;
}

int xhrGetResponseHeaderBody(lua_State* L, LuaErrorRecord& err)
{
    LuaMinXmlHttpRequest* xhr = xhrSelf(L, err, "getResponseHeader");
    if (!xhr || !xhrCount(err, "getResponseHeader", lua_gettop(L) - 1, 1))
        return 0;
    // An absent header gives nil, which a script can tell from a header with an empty value.
    const std::string* value = xhr->getResponseHeader(luaManualToString(L, 2));
    if (value)
        lua_pushlstring(L, value->data(), value->size());
    else
        lua_pushnil(L);
    return 1;
}

int xhrRegisterScriptHandlerBody(lua_State* L, LuaErrorRecord& err)
{
    LuaMinXmlHttpRequest* xhr = xhrSelf(L, err, "registerScriptHandler");
    if (!xhr || !xhrCount(err, "registerScriptHandler", lua_gettop(L) - 1, 1))
        return 0;
    // An argument that yields no handler id, shown by 0, removes the current handler instead of
    // setting one.
    const int handler = toluafixRegisterFunction(L, 2);
    if (handler)
        ScriptHandlerMgr::getInstance()->registerScriptHandler(xhr, handler, kXhrHandlerType);
    else
        ScriptHandlerMgr::getInstance()->unregisterScriptHandler(xhr, kXhrHandlerType);
    return 0;
}

int xhrUnregisterScriptHandlerBody(lua_State* L, LuaErrorRecord& err)
{
    LuaMinXmlHttpRequest* xhr = xhrSelf(L, err, "unregisterScriptHandler");
    if (!xhr || !xhrCount(err, "unregisterScriptHandler", lua_gettop(L) - 1, 0))
        return 0;
    ScriptHandlerMgr::getInstance()->unregisterScriptHandler(xhr, kXhrHandlerType);
    return 0;
}

int xhrSetDESFlagBody(lua_State* L, LuaErrorRecord& err)
{
    LuaMinXmlHttpRequest* xhr = xhrSelf(L, err, "setDESFlag");
    if (!xhr || !xhrCount(err, "setDESFlag", lua_gettop(L) - 1, 1))
        return 0;
    // The flag is read when the response is handled, so it may be changed until then. Lua counts 0
    // as true here; only false and nil turn it off.
    xhr->setDESFlag(lua_toboolean(L, 2) != 0);
    return 0;
}

// Properties: tolua++ calls a getter with the object (and the key), a
// setter with the object and the assigned value.
int xhrGetResponseTypeBody(lua_State* L, LuaErrorRecord& err)
{
    LuaMinXmlHttpRequest* xhr = xhrSelf(L, err, "responseType");
    if (xhr)
        lua_pushnumber(L, xhr->getResponseType());
    return xhr ? 1 : 0;
}

int xhrSetResponseTypeBody(lua_State* L, LuaErrorRecord& err)
{
    LuaMinXmlHttpRequest* xhr = xhrSelf(L, err, "setResponseType");
    if (!xhr || !xhrCount(err, "setResponseType", lua_gettop(L) - 1, 1))
        return 0;
    // Any number is stored. xhrGetResponseBody treats 1 and 4 specially and handles the rest as
    // plain text.
    xhr->setResponseType(tolua::toInt(L, 2));
    return 0;
}

int xhrGetWithCredentialsBody(lua_State* L, LuaErrorRecord& err)
{
    LuaMinXmlHttpRequest* xhr = xhrSelf(L, err, "withCredentials");
    if (xhr)
        lua_pushboolean(L, xhr->getWithCredentials());
    return xhr ? 1 : 0;
}

int xhrSetWithCredentialsBody(lua_State* L, LuaErrorRecord& err)
{
    LuaMinXmlHttpRequest* xhr = xhrSelf(L, err, "setWithCredentials");
    if (!xhr || !xhrCount(err, "setWithCredentials", lua_gettop(L) - 1, 1))
        return 0;
    xhr->setWithCredentials(lua_toboolean(L, 2) != 0);
    return 0;
}

int xhrGetTimeoutBody(lua_State* L, LuaErrorRecord& err)
{
    LuaMinXmlHttpRequest* xhr = xhrSelf(L, err, "timeout");
    if (xhr)
        lua_pushnumber(L, xhr->getTimeout());
    return xhr ? 1 : 0;
}

int xhrSetTimeoutBody(lua_State* L, LuaErrorRecord& err)
{
    LuaMinXmlHttpRequest* xhr = xhrSelf(L, err, "setTimeout");
    if (!xhr || !xhrCount(err, "setTimeout", lua_gettop(L) - 1, 1))
        return 0;
    xhr->setTimeout(tolua::toUInt(L, 2));
    return 0;
}

int xhrGetReadyStateBody(lua_State* L, LuaErrorRecord& err)
{
    LuaMinXmlHttpRequest* xhr = xhrSelf(L, err, "readyState");
    if (xhr)
        lua_pushinteger(L, xhr->getReadyState());
    // The value is 0 for a new or aborted object, 1 after open and 4 once a response with code 200
    // has been stored.
    return xhr ? 1 : 0;
}

int xhrGetStatusBody(lua_State* L, LuaErrorRecord& err)
{
    LuaMinXmlHttpRequest* xhr = xhrSelf(L, err, "status");
    if (xhr)
        lua_pushinteger(L, xhr->getStatus());
    return xhr ? 1 : 0;
}

int xhrGetStatusTextBody(lua_State* L, LuaErrorRecord& err)
{
    LuaMinXmlHttpRequest* xhr = xhrSelf(L, err, "statusText");
    if (xhr)
        lua_pushlstring(L, xhr->getStatusText().data(), xhr->getStatusText().size());
    return xhr ? 1 : 0;
}

int xhrGetResponseTextBody(lua_State* L, LuaErrorRecord& err)
{
    LuaMinXmlHttpRequest* xhr = xhrSelf(L, err, "responseText");
    // Gives the stored bytes as they are, without looking at ready state or error flag as
    // "response" does for types 1 and 4.
    if (xhr)
        lua_pushlstring(L, xhr->getResponseBody().data(), xhr->getResponseLength());
    return xhr ? 1 : 0;
}

// The body as a table of byte values; nil when there is no engine.
void xhrPushByteTable(lua_State* L, const std::string& body, uint32_t length)
{
    // The engine is only checked for being there. The table goes onto L, the state that asked for
    // it, which may be a coroutine and not the engine's main state.
    LuaEngine* engine = LuaEngine::peekInstance();
    LuaStack* stack = engine ? engine->getLuaStack() : nullptr;
    if (!stack || !stack->getLuaState()) {
        lua_pushnil(L);
        return;
    }
    luaManualPushBytes(L, body.data(), length);
}

// The response type decides the form: 4 gives a string and 1 a table of byte values, both nil
// until ready state 4 is reached without an error. Type 4 is not parsed; the script gets the raw
// text.
int xhrGetResponseBody(lua_State* L, LuaErrorRecord& err)
{
    LuaMinXmlHttpRequest* xhr = xhrSelf(L, err, "response");
    if (!xhr)
        return 0;
    const bool done = xhr->getReadyState() == 4 && !xhr->getErrorFlag();
    const std::string& body = xhr->getResponseBody();
    switch (xhr->getResponseType()) {
    case 4:
        if (done)
            lua_pushlstring(L, body.data(), xhr->getResponseLength());
        else
            lua_pushnil(L);
        break;
    case 1:
        if (done)
            xhrPushByteTable(L, body, xhr->getResponseLength());
        else
            lua_pushnil(L);
        break;
    // Does not wait for completion: before the first response this is an empty string, not nil.
    default:
        lua_pushlstring(L, body.data(), xhr->getResponseLength());
        break;
    }
    return 1;
}

// Read-only properties: an assignment changes nothing (without a setter
// tolua++ would keep the value beside the object and shadow the property).
int xhrIgnoreWrite(lua_State* /*L*/)
{
    return 0;
}

// luaerr_guarded turns each body, which takes an error record, into a function Lua can call. A new
// method needs the same wrapper.
VEVED_LUA_MANUAL_FUNCTIONS(kXhrFunctions) = {
    {"new", luaerr_guarded<xhrNewBody>},
    {"open", luaerr_guarded<xhrOpenBody>},
    {"send", luaerr_guarded<xhrSendBody>},
    {"abort", luaerr_guarded<xhrAbortBody>},
    {"setRequestHeader", luaerr_guarded<xhrSetRequestHeaderBody>},
    {"getAllResponseHeaders", luaerr_guarded<xhrGetAllResponseHeadersBody>},
    {"getResponseHeader", luaerr_guarded<xhrGetResponseHeaderBody>},
    {"registerScriptHandler", luaerr_guarded<xhrRegisterScriptHandlerBody>},
    {"unregisterScriptHandler", luaerr_guarded<xhrUnregisterScriptHandlerBody>},
    {"setDESFlag", luaerr_guarded<xhrSetDESFlagBody>},
};

} // namespace

// The open and begin calls nest, with the module outside and the class inside. Properties and
// methods must be added between luaclass_begin and the first close, or they would not land in the
// class.
int lua_register_xml_http_request(lua_State* L)
{
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    luaclass_open_module(L, "cc");
    luaclass_declare(L, "XMLHttpRequest", kXhrLuaType, "cc.Ref", luaerr_guarded<xhrCollectBody>);
    luaclass_begin(L, "XMLHttpRequest");
    luahold_variable(L, "responseType", luaerr_guarded<xhrGetResponseTypeBody>,
                     luaerr_guarded<xhrSetResponseTypeBody>);
    luahold_variable(L, "withCredentials", luaerr_guarded<xhrGetWithCredentialsBody>,
                     luaerr_guarded<xhrSetWithCredentialsBody>);
    luahold_variable(L, "timeout", luaerr_guarded<xhrGetTimeoutBody>, luaerr_guarded<xhrSetTimeoutBody>);
    luahold_variable(L, "readyState", luaerr_guarded<xhrGetReadyStateBody>, xhrIgnoreWrite);
    luahold_variable(L, "status", luaerr_guarded<xhrGetStatusBody>, xhrIgnoreWrite);
    luahold_variable(L, "statusText", luaerr_guarded<xhrGetStatusTextBody>, xhrIgnoreWrite);
    luahold_variable(L, "responseText", luaerr_guarded<xhrGetResponseTextBody>, xhrIgnoreWrite);
    luahold_variable(L, "response", luaerr_guarded<xhrGetResponseBody>, xhrIgnoreWrite);
    luaclass_functions(L, kXhrFunctions, sizeof kXhrFunctions / sizeof kXhrFunctions[0]);
    // The first close ends the class, the second the module; the pop then removes the globals
    // table pushed at the start.
    luaclass_close(L);
    luaclass_close(L);
    lua_pop(L, 1);
    luaclass_map<LuaMinXmlHttpRequest>("XMLHttpRequest", kXhrLuaType);
    return 0;
}

} // namespace veved2d
