// HTTP responses as the client hands them to cc.XMLHttpRequest: the first
// byte chooses DES flag (bit 0), transfer success (bit 1), the response type
// (bits 2-3: 0, 1, 4 or 2) and an abort before the answer (bit 4); the next
// two bytes are the status code (signed, big-endian); the rest is the raw
// header bytes up to and including the first blank line, then the body.
// Each input goes through handleResponse into the object's fields and is
// read back through the Lua properties.

#include "FuzzSupport.h"

#include "engine/base/script/ScriptSupport.h"
#include "engine/network/HttpResponse.h"
#include "scripting/lua-bindings/modules/cc/network/XMLHttpRequestManual.h"
#include "scripting/lua-engine/LuaEngine.h"

#include <lua.hpp>
#include <tolua++.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

lua_State* setUp()
{
    veved2d::LuaEngine* engine = veved2d::LuaEngine::getInstance();
    veved2d::ScriptEngineRegistry::getInstance()->setScriptEngine(engine);
    lua_State* L = engine->getLuaStack()->getLuaState();
    veved2d::lua_register_xml_http_request(L);
    lua_settop(L, 0);
    return L;
}

// Reads the properties back; the chunk's checks raise on a mismatch.
constexpr const char kReadBack[] =
    "local x, bodyLength, done = ...\n"
    "local text = x.responseText\n"
    "assert(#text == bodyLength)\n"
    "assert(type(x.statusText) == 'string' and type(x:getAllResponseHeaders()) == 'string')\n"
    "for _, t in ipairs({0, 1, 4, 2}) do\n"
    "  x.responseType = t\n"
    "  local r = x.response\n"
    "  if t == 1 then\n"
    "    if done then\n"
    "      assert(#r == bodyLength)\n"
    "      for i = 1, #r do assert(r[i] == text:byte(i)) end\n"
    "    else assert(r == nil) end\n"
    "  elseif t == 4 and not done then assert(r == nil)\n"
    "  else assert(r == text) end\n"
    "end\n";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static lua_State* L = setUp();
    static int readBack = [] {
        if (luaL_loadstring(L, kReadBack) != 0) {
            std::fprintf(stderr, "fuzz read-back: %s\n", lua_tostring(L, -1));
            std::abort();
        }
        return luaL_ref(L, LUA_REGISTRYINDEX);
    }();
    if (size < 3 || size > 65536)
        return 0;
    const uint8_t flags = data[0];
    const auto code = static_cast<int16_t>((data[1] << 8) | data[2]);
    const std::string rest(reinterpret_cast<const char*>(data + 3), size - 3);
    const size_t blank = rest.find("\r\n\r\n");
    const size_t headerLength = blank == std::string::npos ? rest.size() : blank + 4;
    const std::string header = rest.substr(0, headerLength);
    const std::string body = rest.substr(headerLength);
    const bool des = flags & 1;
    const bool succeed = flags & 2;
    const bool aborted = flags & 16;

    // A Lua-owned object with a handler, as a script makes it.
    if (luaL_dostring(L, "fuzzXhr = cc.XMLHttpRequest:new()\n"
                         "fuzzXhr:registerScriptHandler(function(e) seen = e end)\n"
                         "fuzzXhr:open('GET', 'http://fuzz.example/path?q=1')\n"
                         "return fuzzXhr")
        != 0) {
        std::fprintf(stderr, "fuzz object: %s\n", lua_tostring(L, -1));
        std::abort();
    }
    auto* xhr = static_cast<veved2d::LuaMinXmlHttpRequest*>(tolua_tousertype(L, -1, nullptr));
    lua_settop(L, 0);
    FUZZ_CHECK(xhr != nullptr);
    xhr->setDESFlag(des);
    if (aborted)
        xhr->abort();

    // What send and the client do around the callback.
    xhr->retain();
    auto* response = new veved2d::network::HttpResponse(xhr->getHttpRequest());
    response->setSucceed(succeed);
    response->setResponseCode(code);
    response->setResponseHeader(std::vector<char>(header.begin(), header.end()));
    response->setResponseData(std::vector<char>(body.begin(), body.end()));
    xhr->handleResponse(nullptr, response);
    response->release();

    FUZZ_CHECK(xhr->getReferenceCount() == 1);
    FUZZ_CHECK(xhr->getResponseLength() == xhr->getResponseBody().size());
    if (aborted) {
        FUZZ_CHECK(xhr->getReadyState() == 0 && xhr->getResponseBody().empty() && !xhr->getErrorFlag());
        FUZZ_CHECK(xhr->getResponseHeaders().empty());
    } else if (!succeed) {
        FUZZ_CHECK(xhr->getReadyState() == 1 && xhr->getStatus() == 0);
        FUZZ_CHECK(xhr->getErrorFlag() == (code <= 0));
    } else if (code == 200) {
        FUZZ_CHECK(xhr->getReadyState() == 4 && xhr->getStatus() == 200);
        const bool decryptable = !body.empty() && body.size() % 8 == 0;
        if (!des)
            FUZZ_CHECK(xhr->getResponseBody() == body && !xhr->getErrorFlag());
        else
            FUZZ_CHECK(xhr->getResponseLength() == (decryptable ? body.size() : 0)
                       && xhr->getErrorFlag() == !decryptable);
    } else {
        FUZZ_CHECK(xhr->getReadyState() == 1 && xhr->getStatus() == 0);
    }

    lua_rawgeti(L, LUA_REGISTRYINDEX, readBack);
    lua_getglobal(L, "fuzzXhr");
    lua_pushinteger(L, static_cast<lua_Integer>(xhr->getResponseLength()));
    lua_pushboolean(L, xhr->getReadyState() == 4 && !xhr->getErrorFlag());
    if (lua_pcall(L, 3, 0, 0) != 0) {
        fuzzsupport::setFailureNote(lua_tostring(L, -1));
        FUZZ_CHECK(false);
    }
    lua_getglobal(L, "seen");
    FUZZ_CHECK(aborted ? lua_isnil(L, -1) : (lua_isstring(L, -1) && lua_objlen(L, -1) == 0));
    lua_settop(L, 0);
    luaL_dostring(L, "fuzzXhr = nil; seen = nil");
    lua_gc(L, LUA_GCSTEP, 200);
    return 0;
}
