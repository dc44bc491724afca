#include "engine/network/HttpClient.h"

#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/Scheduler.h"
#include "engine/base/events/EventDispatcher.h"

#include <curl/curl.h>

#include <thread>

namespace veved2d {
namespace network {

namespace {

size_t appendToVector(void* data, size_t size, size_t count, void* userdata)
{
    auto* out = static_cast<std::vector<char>*>(userdata);
    const size_t length = size * count;
    const char* bytes = static_cast<const char*>(data);
    out->insert(out->end(), bytes, bytes + length);
    return length;
}

bool hasLineBreak(const std::string& line)
{
    return line.find_first_of("\r\n") != std::string::npos;
}

// What one transfer sends, copied from the request by send: the caller may
// change the request or send it again while the transfer runs.
struct Outgoing {
    HttpRequest::Type type = HttpRequest::Type::UNKNOWN;
    std::string url;
    std::vector<std::string> headers;
    std::vector<char> body;
};

// Sets the options in their order; false when one that matters is refused
// (nothing is sent then).
bool configureHandle(CURL* handle, HttpClient* client, const Outgoing& request, HttpResponse* response,
                     char* errorBuffer, curl_slist** headers)
{
    if (curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, errorBuffer) != CURLE_OK)
        return false;
    if (curl_easy_setopt(handle, CURLOPT_TIMEOUT, static_cast<long>(client->getTimeoutForRead())) != CURLE_OK)
        return false;
    if (curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, static_cast<long>(client->getTimeoutForConnect()))
        != CURLE_OK)
        return false;
    // Only http and https, redirects included: URLs from server data never
    // reach other schemes.
    if (curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https") != CURLE_OK
        || curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https") != CURLE_OK)
        return false;
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_ACCEPT_ENCODING, "");

    const auto& lines = request.headers;
    if (!lines.empty()) {
        for (const auto& line : lines) {
            if (hasLineBreak(line)) {
                log("HttpClient: header line with CR or LF dropped");
                continue;
            }
            curl_slist* grown = curl_slist_append(*headers, line.c_str());
            if (!grown)
                return false;
            *headers = grown;
        }
        if (*headers && curl_easy_setopt(handle, CURLOPT_HTTPHEADER, *headers) != CURLE_OK)
            return false;
    }

    if (curl_easy_setopt(handle, CURLOPT_URL, request.url.c_str()) != CURLE_OK
        || curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, appendToVector) != CURLE_OK
        || curl_easy_setopt(handle, CURLOPT_WRITEDATA, response->getResponseData()) != CURLE_OK
        || curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, appendToVector) != CURLE_OK
        || curl_easy_setopt(handle, CURLOPT_HEADERDATA, response->getResponseHeader()) != CURLE_OK)
        return false;

    auto setBody = [&] {
        return curl_easy_setopt(handle, CURLOPT_POSTFIELDS, request.body.empty() ? nullptr : request.body.data())
            == CURLE_OK
            && curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE, static_cast<long>(request.body.size())) == CURLE_OK;
    };
    switch (request.type) {
    case HttpRequest::Type::GET:
        return curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L) == CURLE_OK;
    case HttpRequest::Type::POST:
        return curl_easy_setopt(handle, CURLOPT_POST, 1L) == CURLE_OK && setBody();
    case HttpRequest::Type::PUT:
        return curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, "PUT") == CURLE_OK && setBody();
    case HttpRequest::Type::DELETE:
        return curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, "DELETE") == CURLE_OK
            && curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L) == CURLE_OK;
    default:
        return false;
    }
}

// One transfer; true for a 2xx answer. The code is stored whenever read.
bool performTransfer(HttpClient* client, const Outgoing& request, HttpResponse* response, char* errorBuffer,
                     long* responseCode)
{
    CURL* handle = curl_easy_init();
    if (!handle)
        return false;
    curl_slist* headers = nullptr;
    bool ok = false;
    if (configureHandle(handle, client, request, response, errorBuffer, &headers)) {
        ok = curl_easy_perform(handle) == CURLE_OK;
        // A status read before a failure is kept too; 0 means none came.
        long code = 0;
        bool read = curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &code) == CURLE_OK;
        if (read && code != 0)
            *responseCode = code;
        ok = ok && read && code >= 200 && code <= 299;
    }
    curl_easy_cleanup(handle);
    curl_slist_free_all(headers);
    return ok;
}

void completeOnMainThread(HttpClient* client, HttpResponse* response)
{
    HttpRequest* request = response->getHttpRequest();
    if (request->getCallback())
        request->getCallback()(client, response);
    else if (request->getTarget() && request->getSelector())
        (request->getTarget()->*request->getSelector())(client, response);
    response->release();
    request->release();
}

} // namespace

HttpClient* HttpClient::getInstance()
{
    static HttpClient* instance = new HttpClient();
    return instance;
}

HttpClient::HttpClient()
{
    curl_global_init(CURL_GLOBAL_DEFAULT);
}

void HttpClient::bindScheduler()
{
    Director* director = Director::getInstance();
    Scheduler* current = director->getScheduler();
    std::vector<HttpResponse*> dropped;
    {
        std::lock_guard<std::mutex> lock(_schedulerMutex);
        dropped.swap(_dropped);
        if (_scheduler != current) {
            current->retain();
            if (_scheduler)
                _scheduler->release();
            _scheduler = current;
            director->getEventDispatcher()->addCustomEventListener(Director::EVENT_RESET,
                [this](EventCustom*) { dropScheduler(); });
        }
    }
    for (HttpResponse* response : dropped) {
        HttpRequest* request = response->getHttpRequest();
        response->release();
        request->release();
    }
}

void HttpClient::dropScheduler()
{
    Scheduler* old;
    {
        std::lock_guard<std::mutex> lock(_schedulerMutex);
        old = _scheduler;
        _scheduler = nullptr;
    }
    if (old)
        old->release();
}

void HttpClient::send(HttpRequest* request)
{
    if (!request)
        return;
    bindScheduler();
    Outgoing outgoing;
    outgoing.type = request->getRequestType();
    outgoing.url = request->getUrl();
    outgoing.headers = request->getHeaders();
    if (const char* body = request->getRequestData())
        outgoing.body.assign(body, body + request->getRequestDataSize());
    request->retain();
    auto* response = new HttpResponse(request);
    std::thread([this, response, outgoing = std::move(outgoing)] {
        char errorBuffer[CURL_ERROR_SIZE] = {};
        long responseCode = -1;
        bool ok = outgoing.type == HttpRequest::Type::UNKNOWN
            || performTransfer(this, outgoing, response, errorBuffer, &responseCode);
        response->setResponseCode(responseCode);
        response->setSucceed(ok);
        if (!ok)
            response->setErrorBuffer(errorBuffer);
        finish(response);
    }).detach();
}

void HttpClient::finish(HttpResponse* response)
{
    std::lock_guard<std::mutex> lock(_schedulerMutex);
    if (!_scheduler) {
        _dropped.push_back(response);
        return;
    }
    _scheduler->performFunctionInVevedThread([this, response] { completeOnMainThread(this, response); });
}

} // namespace network
} // namespace veved2d
