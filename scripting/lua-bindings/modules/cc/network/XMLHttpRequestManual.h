#pragma once

// cc.XMLHttpRequest: a small browser-style request object over the shared
// HTTP client. Each Lua object is one LuaMinXmlHttpRequest; send retains
// it until its response has been handled (or ignored after abort). With the
// DES flag set, a 200 body is decrypted (DesCipher) under the setting
// responseDecryptionKey() before the script can read it.

#include "engine/base/Ref.h"
#include "engine/base/Retained.h"
#include "engine/network/HttpRequest.h"

#include <lua.hpp>

#include <cstdint>
#include <string>
#include <unordered_map>

namespace veved2d {

namespace network {
class HttpClient;
class HttpResponse;
} // namespace network

class LuaMinXmlHttpRequest : public Ref {
public:
    LuaMinXmlHttpRequest();
    ~LuaMinXmlHttpRequest() override;

    LuaMinXmlHttpRequest(const LuaMinXmlHttpRequest&) = delete;
    LuaMinXmlHttpRequest& operator=(const LuaMinXmlHttpRequest&) = delete;

    // open's steps after the arguments were read.
    void open(const std::string& method, const std::string& url, bool async);
    // send's steps: the body (applied for POST and PUT only when not empty),
    // the request headers, the transfer. Retains the object once.
    void send(const char* body, size_t length);
    void abort();

    // A name or value holding CR or LF is dropped (logged).
    void setRequestHeader(const std::string& name, const std::string& value);
    std::string getAllResponseHeaders() const;
    // Null when the name is not among the response headers (exact case).
    const std::string* getResponseHeader(const std::string& name) const;

    // The response callback: main thread, once per send; releases the object.
    void handleResponse(network::HttpClient* client, network::HttpResponse* response);
    // One line of the raw response headers, without its "\n".
    void parseResponseHeaderLine(const std::string& line);

    const std::string& getUrl() const { return _url; }
    const std::string& getMethod() const { return _meth; }
    const std::string& getResponseBody() const { return _data; }
    uint32_t getResponseLength() const { return _dataSize; }
    int getReadyState() const { return _readyState; }
    int getStatus() const { return _status; }
    const std::string& getStatusText() const { return _statusText; }
    int getResponseType() const { return _responseType; }
    void setResponseType(int type) { _responseType = type; }
    uint32_t getTimeout() const { return _timeout; }
    void setTimeout(uint32_t timeout) { _timeout = timeout; }
    bool isAsync() const { return _isAsync; }
    bool getWithCredentials() const { return _withCredentials; }
    void setWithCredentials(bool value) { _withCredentials = value; }
    bool getErrorFlag() const { return _errorFlag; }
    bool isAborted() const { return _isAborted; }
    bool getDESFlag() const { return _desFlag; }
    void setDESFlag(bool value) { _desFlag = value; }
    network::HttpRequest* getHttpRequest() const { return _httpRequest.get(); }
    const std::unordered_map<std::string, std::string>& getResponseHeaders() const { return _responseHeaders; }
    const std::unordered_map<std::string, std::string>& getRequestHeaders() const { return _requestHeaders; }

private:
    void applyRequestHeaders();
    void sendRequest();
    void callHandler();

    std::string _url;
    std::string _meth;
    std::string _data;
    uint32_t _dataSize = 0;
    int _readyState = 0;
    int _status = 0;
    std::string _statusText;
    int _responseType = 0;
    uint32_t _timeout = 0;
    bool _isAsync = false;
    Retained<network::HttpRequest> _httpRequest;
    bool _withCredentials = true;
    std::unordered_map<std::string, std::string> _responseHeaders;
    std::unordered_map<std::string, std::string> _requestHeaders;
    bool _errorFlag = false;
    bool _isAborted = false;
    bool _desFlag = false;
};

// Registers the class "cc.XMLHttpRequest" (base "cc.Ref") with its
// properties and methods. Returns 0.
int lua_register_xml_http_request(lua_State* L);

} // namespace veved2d
