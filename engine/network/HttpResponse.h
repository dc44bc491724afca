/*
 * Carries the outcome of one request: success flag, status code, header and body bytes, and an
 * error text. The response starts out as failed and is filled through the setters, which copy
 * their input. It holds its request, so a callback can reach the request's tag or user data from
 * here.
 */
#pragma once

#include "engine/base/Retained.h"
#include "engine/base/Ref.h"
#include "engine/network/HttpRequest.h"

#include <string>
#include <vector>

namespace veved2d {
namespace network {

// What the client fills in for one request; it holds the request.
class HttpResponse : public Ref {
public:
    explicit HttpResponse(HttpRequest* request);
    ~HttpResponse() override;

    HttpRequest* getHttpRequest() const { return _pHttpRequest.get(); }
    bool isSucceed() const { return _succeed; }
    // Points at the response's own bytes, so it holds only as long as the response does.
    std::vector<char>* getResponseData() { return &_responseData; }
    std::vector<char>* getResponseHeader() { return &_responseHeader; }
    long getResponseCode() const { return _responseCode; }
    const char* getErrorBuffer() const { return _errorBuffer.c_str(); }
    const std::string& getResponseDataString() const { return _responseDataString; }

    void setSucceed(bool value) { _succeed = value; }
    void setResponseData(const std::vector<char>& data) { _responseData = data; }
    void setResponseHeader(const std::vector<char>& data) { _responseHeader = data; }
    void setResponseCode(long value) { _responseCode = static_cast<int32_t>(value); }
    // Null becomes an empty text, so getErrorBuffer always has a string to return.
    void setErrorBuffer(const char* value) { _errorBuffer = value ? value : ""; }
    void setResponseDataString(const char* value, size_t length) { _responseDataString.assign(value, length); }

protected:
    Retained<HttpRequest> _pHttpRequest;
    bool _succeed = false;
    std::vector<char> _responseData;
    std::vector<char> _responseHeader;
    // Stays -1 until a status code is set.
    int32_t _responseCode = -1;
    std::string _errorBuffer;
    std::string _responseDataString;
};

} // namespace network
} // namespace veved2d
