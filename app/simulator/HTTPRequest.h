#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <curl/curl.h>

#include "engine/base/Ref.h"

namespace veved2d {
namespace extra {

class HTTPRequest;

// Told on the main thread how a started request ended.
class HTTPRequestDelegate {
public:
    virtual void requestFinished(HTTPRequest* /*request*/) {}
    virtual void requestFailed(HTTPRequest* /*request*/) {}

protected:
    ~HTTPRequestDelegate() = default;
};

enum {
    kHTTPRequestMethodGET = 0,
    kHTTPRequestMethodPOST = 1,
};

enum {
    kHTTPRequestAcceptEncodingIdentity = 0,
    kHTTPRequestAcceptEncodingGzip = 1,
    kHTTPRequestAcceptEncodingDeflate = 2,
};

enum {
    kHTTPRequestStateIdle = 0,
    kHTTPRequestStateCleared = 1,
    kHTTPRequestStateInProgress = 2,
    kHTTPRequestStateCompleted = 3,
    kHTTPRequestStateCancelled = 4,
    kHTTPRequestStateFailed = 5,
};

// One-shot HTTP request: configured on the main thread while idle, the
// transfer runs on a thread of its own, and a per-frame update reports the
// end once to the delegate. A misused call reports a message (script assert
// hook, else "Assert failed: %s") and does nothing.
class HTTPRequest : public Ref {
public:
    // Autoreleased; null when the URL is null.
    static HTTPRequest* createWithUrl(HTTPRequestDelegate* delegate, const char* url,
                                      int method = kHTTPRequestMethodGET);

    HTTPRequest();
    ~HTTPRequest() override;

    virtual void update(float dt);

    bool initWithDelegate(HTTPRequestDelegate* delegate, const char* url, int method);
    bool initWithUrl(const char* url, int method);

    // Configuration, idle only.
    void setRequestUrl(const char* url);
    void addRequestHeader(const char* header);
    void addPOSTValue(const char* key, const char* value);
    void setPOSTData(const char* data);
    void addFormFile(const char* name, const char* filePath, const char* contentType);
    void addFormContents(const char* name, const char* value);
    void setCookieString(const char* cookie);
    void setAcceptEncoding(int acceptEncoding);
    void setTimeout(int seconds);

    bool start();
    void cancel();

    // Results, completed only.
    int getResponseStatusCode();
    std::vector<std::string> getResponseHeaders();
    std::string getResponseHeadersString();
    std::string getResponseString();
    // A malloc'ed copy of the body (the caller frees it).
    void* getResponseData();
    int getResponseDataLength();
    // Bytes written.
    size_t saveResponseData(const char* filename);
    std::string getCookieString();

    int getState() const { return _state.load(); }
    int getErrorCode() const { return _errorCode; }
    std::string getErrorMessage() const { return _errorMessage; }
    std::string getRequestUrl() const { return _url; }
    HTTPRequestDelegate* getDelegate() const { return _delegate; }

    void cleanup();

private:
    bool isIdle(const char* message);
    bool isCompleted(const char* message);
    void runTransfer();
    void checkWorkerDone();

    static size_t writeData(char* data, size_t size, size_t count, void* self);
    static size_t writeHeader(char* data, size_t size, size_t count, void* self);
    static int progress(void* self, curl_off_t dltotal, curl_off_t dlnow, curl_off_t ultotal,
                        curl_off_t ulnow);

    std::string _url;
    HTTPRequestDelegate* _delegate = nullptr;
    // 0 before start, 1 while the worker runs, 2 after it finished.
    std::atomic<int32_t> _curlState{0};
    CURL* _curl = nullptr;
    // The form parts (curl's MIME interface); null until the first part.
    curl_mime* _formPost = nullptr;
    std::atomic<int32_t> _state{kHTTPRequestStateIdle};
    int32_t _errorCode = 0;
    std::string _errorMessage;
    std::map<std::string, std::string> _postFields;
    std::vector<std::string> _headers;
    int32_t _responseCode = 0;
    std::vector<std::string> _responseHeaders;
    unsigned char* _responseBuffer = nullptr;
    size_t _responseBufferLength = 0;
    size_t _responseDataLength = 0;
    std::string _responseCookies;
    std::thread _worker;
    // The worker's ending at the process's end (ProcessEnd).
    int _ending = 0;
};

} // namespace extra
} // namespace veved2d
