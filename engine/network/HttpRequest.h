/*
 * Holds what is to be sent, from the type and URL to the headers and body, together with the
 * callbacks that take the answer. The setters copy the texts and bytes they are given, so the
 * caller's own buffers may go right after the call. The class does no sending and takes no lock.
 */
#pragma once

#include "engine/base/Retained.h"
#include "engine/base/Ref.h"

#include <functional>
#include <string>
#include <vector>

namespace veved2d {
namespace network {

class HttpClient;
class HttpResponse;

using ccHttpRequestCallback = std::function<void(HttpClient* client, HttpResponse* response)>;
using SEL_HttpResponse = void (Ref::*)(HttpClient* client, HttpResponse* response);

// One request as the caller fills it in before HttpClient::send.
class HttpRequest : public Ref {
public:
    enum class Type : int {
        GET = 0,
        POST = 1,
        PUT = 2,
        DELETE = 3,
        UNKNOWN = 4,
    };

    HttpRequest() = default;
    ~HttpRequest() override;

    void setRequestType(Type type) { _requestType = type; }
    Type getRequestType() const { return _requestType; }

    void setUrl(const std::string& url) { _url = url; }
    // The pointer holds until the next setUrl or the request's end.
    const char* getUrl() const { return _url.c_str(); }

    void setRequestData(const char* buffer, size_t length);
    // Null for an empty body; otherwise it points into the request's own buffer, until the next
    // setRequestData.
    char* getRequestData() { return _requestData.empty() ? nullptr : _requestData.data(); }
    size_t getRequestDataSize() const { return _requestData.size(); }

    void setTag(const std::string& tag) { _tag = tag; }
    const char* getTag() const { return _tag.c_str(); }

    void setUserData(void* userData) { _userData = userData; }
    void* getUserData() const { return _userData; }

    // Old-style callback: the target is retained until the request dies or
    // gets another target.
    void setResponseCallback(Ref* target, SEL_HttpResponse selector);
    // Leaves target and selector as they are: the two callback forms are stored side by side.
    void setResponseCallback(const ccHttpRequestCallback& callback) { _callback = callback; }
    Ref* getTarget() const { return _target.get(); }
    SEL_HttpResponse getSelector() const { return _selector; }
    const ccHttpRequestCallback& getCallback() const { return _callback; }

    // Complete header lines ("Name: value").
    void setHeaders(const std::vector<std::string>& headers) { _headers = headers; }
    const std::vector<std::string>& getHeaders() const { return _headers; }

protected:
    Type _requestType = Type::UNKNOWN;
    std::string _url;
    std::vector<char> _requestData;
    std::string _tag;
    Retained<Ref> _target;
    SEL_HttpResponse _selector = nullptr;
    ccHttpRequestCallback _callback;
    // The caller's pointer, handed back as it came; the request never frees it.
    void* _userData = nullptr;
    std::vector<std::string> _headers;
};

} // namespace network
} // namespace veved2d
