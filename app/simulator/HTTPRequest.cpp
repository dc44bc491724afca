/*
 * Runs one HTTP transfer with libcurl on a worker thread and reports its end to a delegate on the
 * scheduler's thread. Settings are accepted while the request is idle; start() then gives the curl
 * handle to the worker, and update() polls until the state changes. Two atomics divide the work:
 * _state is what callers see, and _curlState is 0 before a start, 1 while the worker runs and 2
 * once it has finished with the object. A started request holds a reference to itself, which
 * checkWorkerDone() gives back after joining the thread.
 */
#include "app/simulator/HTTPRequest.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/simulator/PlayerProtocol.h"
#include "engine/base/Director.h"
#include "engine/base/process/ProcessEnd.h"
#include "engine/base/Scheduler.h"

namespace veved2d {
namespace extra {

namespace {
// The smallest allocation for a response body; writeData doubles from here.
constexpr size_t kResponseBufferStep = 32768;
const char* const kWorkerCheckKey = "HTTPRequest::checkWorkerDone";
} // namespace

// Null when there is no URL or no curl handle. Otherwise the request is autoreleased, so a caller
// that keeps it without starting it must retain it.
HTTPRequest* HTTPRequest::createWithUrl(HTTPRequestDelegate* delegate, const char* url, int method)
{
    auto* request = new HTTPRequest();
    if (!request->initWithDelegate(delegate, url, method)) {
        delete request;
        return nullptr;
    }
    request->autorelease();
    return request;
}

HTTPRequest::HTTPRequest() = default;

HTTPRequest::~HTTPRequest()
{
    // The order matters. The process-end callback holds a plain this and has to go first, and the
    // join has to precede cleanup(), which frees nothing while _curlState is 1.
    ProcessEnd::remove(_ending);
    if (_worker.joinable())
        _worker.join();
    cleanup();
    if (_formPost)
        curl_mime_free(_formPost);
}

bool HTTPRequest::initWithDelegate(HTTPRequestDelegate* delegate, const char* url, int method)
{
    _delegate = delegate;
    return initWithUrl(url, method);
}

bool HTTPRequest::initWithUrl(const char* url, int method)
{
    if (!url) {
        player::reportAssert("HTTPRequest::initWithUrl() - invalid url");
        return false;
    }
    // A running worker is using the handle, so it can not be replaced now.
    if (_curlState.load() == 1)
        return false;
    // The form was made for the old handle, so it is dropped together with it.
    if (_formPost) {
        curl_mime_free(_formPost);
        _formPost = nullptr;
    }
    if (_curl)
        curl_easy_cleanup(_curl);
    _curl = curl_easy_init();
    if (!_curl)
        return false;
    _url = url;
    curl_easy_setopt(_curl, CURLOPT_URL, url);
    curl_easy_setopt(_curl, CURLOPT_USERAGENT, "libcurl");
    curl_easy_setopt(_curl, CURLOPT_CONNECTTIMEOUT, 10L);
    curl_easy_setopt(_curl, CURLOPT_TIMEOUT, 10L);
    // Keeps curl from using signals for its timeouts, which would not work reliably with the
    // transfer on a thread of its own.
    curl_easy_setopt(_curl, CURLOPT_NOSIGNAL, 1L);
    if (method == kHTTPRequestMethodPOST) {
        curl_easy_setopt(_curl, CURLOPT_POST, 1L);
        // Gives the POST a body from the start. With none set, curl would ask its read callback
        // for data, which by default reads standard input.
        curl_easy_setopt(_curl, CURLOPT_COPYPOSTFIELDS, "");
    }
    return true;
}

// The gate in front of the setters and start(). It keeps the calling thread away from the handle
// once the worker has it, and reports the message when it refuses.
bool HTTPRequest::isIdle(const char* message)
{
    // Without an easy handle (never initialised) nothing can be configured.
    if (_state.load() == kHTTPRequestStateIdle && _curl)
        return true;
    player::reportAssert(message);
    return false;
}

// The gate in front of the response getters. A failed, cancelled or cleared request gives an empty
// result or 0, even if part of a response had arrived.
bool HTTPRequest::isCompleted(const char* message)
{
    if (_state.load() == kHTTPRequestStateCompleted)
        return true;
    player::reportAssert(message);
    return false;
}

void HTTPRequest::setRequestUrl(const char* url)
{
    if (!url) {
        player::reportAssert("HTTPRequest::setRequestUrl() - invalid url");
        return;
    }
    if (!isIdle("HTTPRequest::setRequestUrl() - request not idle"))
        return;
    _url = url;
    curl_easy_setopt(_curl, CURLOPT_URL, url);
}

void HTTPRequest::addRequestHeader(const char* header)
{
    if (!isIdle("HTTPRequest::addRequestHeader() - request not idle"))
        return;
    if (!header) {
        player::reportAssert("HTTPRequest::addRequestHeader() - invalid header");
        return;
    }
    // Kept as a complete "Name: value" line; the list that curl wants is built in runTransfer.
    _headers.emplace_back(header);
}

void HTTPRequest::addPOSTValue(const char* key, const char* value)
{
    if (!isIdle("HTTPRequest::addPOSTValue() - request not idle"))
        return;
    if (!key) {
        player::reportAssert("HTTPRequest::addPOSTValue() - invalid key");
        return;
    }
    // A repeated key replaces the earlier value. Any field turns the request into a POST in
    // runTransfer, whatever method it was created with.
    _postFields[key] = value ? value : "";
}

void HTTPRequest::setPOSTData(const char* data)
{
    if (!isIdle("HTTPRequest::setPOSTData() - request not idle"))
        return;
    if (!data) {
        player::reportAssert("HTTPRequest::setPOSTData() - invalid post data");
        return;
    }
    // Fields left here would be encoded in runTransfer and overwrite this body. For the same
    // reason a field added after this call wins over the data.
    _postFields.clear();
    curl_easy_setopt(_curl, CURLOPT_POST, 1L);
    // No size is given, so the data ends at its first zero byte. Curl takes a copy and the
    // caller's buffer may go.
    curl_easy_setopt(_curl, CURLOPT_COPYPOSTFIELDS, data);
}

void HTTPRequest::addFormFile(const char* name, const char* filePath, const char* contentType)
{
    if (!isIdle("HTTPRequest::addFormFile() - request not idle"))
        return;
    if (!name || !filePath) {
        player::reportAssert("HTTPRequest::addFormFile() - invalid form part");
        return;
    }
    if (!_formPost)
        _formPost = curl_mime_init(_curl);
    curl_mimepart* part = curl_mime_addpart(_formPost);
    curl_mime_name(part, name);
    // Only the path is taken now; the content is read during the transfer, so the file has to stay
    // in place until then.
    curl_mime_filedata(part, filePath);
    if (contentType)
        curl_mime_type(part, contentType);
}

void HTTPRequest::addFormContents(const char* name, const char* value)
{
    if (!isIdle("HTTPRequest::addFormContents() - request not idle"))
        return;
    if (!name) {
        player::reportAssert("HTTPRequest::addFormContents() - invalid form part");
        return;
    }
    if (!_formPost)
        _formPost = curl_mime_init(_curl);
    curl_mimepart* part = curl_mime_addpart(_formPost);
    curl_mime_name(part, name);
    // The value is copied up to its terminator, and null counts as an empty value.
    curl_mime_data(part, value ? value : "", CURL_ZERO_TERMINATED);
}

void HTTPRequest::setCookieString(const char* cookie)
{
    if (!isIdle("HTTPRequest::setAcceptEncoding() - request not idle"))
        return;
    curl_easy_setopt(_curl, CURLOPT_COOKIE, cookie ? cookie : "");
}

void HTTPRequest::setAcceptEncoding(int acceptEncoding)
{
    if (!isIdle("HTTPRequest::setAcceptEncoding() - request not idle"))
        return;
    // Any value other than the two constants asks for an uncompressed body. The callers get plain
    // data in each case, since start() turns on curl's decoding.
    const char* encoding = "identity";
    if (acceptEncoding == kHTTPRequestAcceptEncodingGzip)
        encoding = "gzip";
    else if (acceptEncoding == kHTTPRequestAcceptEncodingDeflate)
        encoding = "deflate";
    curl_easy_setopt(_curl, CURLOPT_ACCEPT_ENCODING, encoding);
}

void HTTPRequest::setTimeout(int seconds)
{
    if (!isIdle("HTTPRequest::setTimeout() - request not idle"))
        return;
    // The second limit covers the whole transfer, connecting included: with 30 seconds, a
    // connection that takes 25 leaves 5 for the rest.
    curl_easy_setopt(_curl, CURLOPT_CONNECTTIMEOUT, static_cast<long>(seconds));
    curl_easy_setopt(_curl, CURLOPT_TIMEOUT, static_cast<long>(seconds));
}

bool HTTPRequest::start()
{
    if (!isIdle("HTTPRequest::start() - request not idle"))
        return false;
    // Both values must be set before the thread exists. A fast worker could otherwise finish
    // first, and its 2 would be overwritten by this 1.
    _state.store(kHTTPRequestStateInProgress);
    _curlState.store(1);
    // Keeps the object alive for the worker and the scheduler, even if the caller lets go at once.
    // checkWorkerDone() releases it.
    retain();

    curl_easy_setopt(_curl, CURLOPT_HTTP_CONTENT_DECODING, 1L);
    curl_easy_setopt(_curl, CURLOPT_WRITEFUNCTION, &HTTPRequest::writeData);
    curl_easy_setopt(_curl, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(_curl, CURLOPT_HEADERFUNCTION, &HTTPRequest::writeHeader);
    curl_easy_setopt(_curl, CURLOPT_HEADERDATA, this);
    // Curl does not call the progress function while NOPROGRESS is on, and cancel() could then not
    // stop a running transfer.
    curl_easy_setopt(_curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(_curl, CURLOPT_XFERINFOFUNCTION, &HTTPRequest::progress);
    curl_easy_setopt(_curl, CURLOPT_XFERINFODATA, this);
    // Setting a cookie file at all switches on curl's cookie engine, which the cookie list read in
    // runTransfer needs.
    curl_easy_setopt(_curl, CURLOPT_COOKIEFILE, "");

    _worker = std::thread([this] { runTransfer(); });
    // The transfer stops at its next progress call (at least once a second).
    _ending = ProcessEnd::add("a simulator request", [this] {
        // Cancelling first keeps the join short; otherwise it could wait until the transfer ends
        // or times out.
        cancel();
        _worker.join();
        return true;
    });
    Director::getInstance()->getScheduler()->scheduleUpdate(this, 0, false);
    return true;
}

// Worker thread. Until _curlState becomes 2, the handle, the form and the response fields belong
// to this function and the callbacks that curl calls from it.
void HTTPRequest::runTransfer()
{
    if (!_postFields.empty()) {
        std::string body;
        for (const auto& field : _postFields) {
            // Each pair is percent-encoded and followed by '&', the last one too: key "q" with
            // value "a b" gives "q=a%20b&". The escaped strings come from curl and must go back
            // through curl_free.
            char* key = curl_easy_escape(_curl, field.first.c_str(), static_cast<int>(field.first.size()));
            char* value = curl_easy_escape(_curl, field.second.c_str(), static_cast<int>(field.second.size()));
            body += key ? key : "";
            body += '=';
            body += value ? value : "";
            body += '&';
            curl_free(key);
            curl_free(value);
        }
        curl_easy_setopt(_curl, CURLOPT_POST, 1L);
        curl_easy_setopt(_curl, CURLOPT_COPYPOSTFIELDS, body.c_str());
    }

    curl_slist* headers = nullptr;
    for (const auto& line : _headers)
        headers = curl_slist_append(headers, line.c_str());
    // Set after the POST fields, so a request that has both sends the form.
    if (_formPost)
        curl_easy_setopt(_curl, CURLOPT_MIMEPOST, _formPost);
    curl_easy_setopt(_curl, CURLOPT_HTTPHEADER, headers);

    const CURLcode code = curl_easy_perform(_curl);

    long responseCode = 0;
    // Status and cookies have to be read before curl_easy_cleanup destroys the handle that holds
    // them.
    curl_easy_getinfo(_curl, CURLINFO_RESPONSE_CODE, &responseCode);
    _responseCode = static_cast<int32_t>(responseCode);
    curl_slist* cookies = nullptr;
    curl_easy_getinfo(_curl, CURLINFO_COOKIELIST, &cookies);
    _responseCookies.clear();
    for (curl_slist* item = cookies; item; item = item->next) {
        _responseCookies += item->data;
        _responseCookies += '\n';
    }
    curl_slist_free_all(cookies);

    curl_easy_cleanup(_curl);
    // A null handle tells cleanup() that nothing is left to free and makes isIdle() refuse further
    // settings.
    _curl = nullptr;
    if (_formPost) {
        curl_mime_free(_formPost);
        _formPost = nullptr;
    }
    // Curl does not copy the header list, so it is freed only after the handle that refers to it.
    curl_slist_free_all(headers);

    // A 404 or 500 answer is still CURLE_OK, as no option set here makes curl fail on the status.
    // Such a request ends as completed, and the delegate has to look at the status code.
    _errorCode = static_cast<int32_t>(code);
    _errorMessage = code == CURLE_OK ? "" : curl_easy_strerror(code);
    // The state first: once _curlState leaves 1 the main thread may release
    // (and delete) the request.
    // A cancel() after the last progress report stays.
    int expected = kHTTPRequestStateInProgress;
    _state.compare_exchange_strong(expected, code == CURLE_OK ? kHTTPRequestStateCompleted : kHTTPRequestStateFailed);
    _curlState.store(2);
}

// Returns at once; a running transfer stops when progress() next sees the state. The delegate is
// dropped first, so a result that is finished but not yet reported is not delivered either.
void HTTPRequest::cancel()
{
    _delegate = nullptr;
    // The worker may end the transfer meanwhile: only idle or in progress
    // become cancelled.
    int expected = kHTTPRequestStateIdle;
    if (!_state.compare_exchange_strong(expected, kHTTPRequestStateCancelled)) {
        expected = kHTTPRequestStateInProgress;
        _state.compare_exchange_strong(expected, kHTTPRequestStateCancelled);
    }
}

// Called each frame from start() on. The state is read once, so that the decision and the choice
// of callback rest on the same value.
void HTTPRequest::update(float /*dt*/)
{
    const int state = _state.load();
    if (state == kHTTPRequestStateInProgress)
        return;
    Scheduler* scheduler = Director::getInstance()->getScheduler();
    // Must come before the new schedule, which would otherwise be removed along with the update.
    // The delegate is thereby called at most once for a start.
    scheduler->unscheduleAllForTarget(this);
    // The state can change before the worker is through, after a cancel or just ahead of its last
    // store, so a second poll waits for _curlState.
    if (_curlState.load() != 0)
        scheduler->schedule([this](float) { checkWorkerDone(); }, this, 0.0f, false, kWorkerCheckKey);
    if (_delegate) {
        if (state == kHTTPRequestStateCompleted)
            _delegate->requestFinished(this);
        else
            _delegate->requestFailed(this);
    }
}

void HTTPRequest::checkWorkerDone()
{
    if (_curlState.load() == 1)
        return;
    Director::getInstance()->getScheduler()->unscheduleAllForTarget(this);
    // The worker has stored 2 as its last act, so this wait is very short.
    if (_worker.joinable())
        _worker.join();
    ProcessEnd::remove(_ending);
    _ending = 0;
    // May delete the object, so it has to stay the last statement, after the scheduler and the
    // process end have both let go of it.
    release();
}

int HTTPRequest::getResponseStatusCode()
{
    if (!isCompleted("Request not completed"))
        return 0;
    return _responseCode;
}

std::vector<std::string> HTTPRequest::getResponseHeaders()
{
    if (!isCompleted("HTTPRequest::getResponseHeaders() - request not completed"))
        return {};
    // One entry for each line as curl delivered it, line end included. The status line and the
    // closing blank line are among them, which is why getResponseHeadersString() can simply join
    // them.
    return _responseHeaders;
}

std::string HTTPRequest::getResponseHeadersString()
{
    if (!isCompleted("HTTPRequest::getResponseHeaders() - request not completed"))
        return {};
    std::string all;
    for (const auto& line : _responseHeaders)
        all += line;
    return all;
}

std::string HTTPRequest::getResponseString()
{
    if (!isCompleted("HTTPRequest::getResponseString() - request not completed"))
        return {};
    // The buffer stays null when no body arrived. With one, the stored length is used, so zero
    // bytes inside it are kept.
    if (!_responseBuffer)
        return {};
    return std::string(reinterpret_cast<const char*>(_responseBuffer), _responseDataLength);
}

void* HTTPRequest::getResponseData()
{
    if (!isCompleted("HTTPRequest::getResponseData() - request not completed"))
        return nullptr;
    // The caller owns the copy and must free() it. The extra byte holds a terminator, so an empty
    // body gives a valid one-byte block, and null is left for a refused call or lack of memory.
    void* copy = std::malloc(_responseDataLength + 1);
    if (!copy)
        return nullptr;
    if (_responseDataLength)
        std::memcpy(copy, _responseBuffer, _responseDataLength);
    static_cast<unsigned char*>(copy)[_responseDataLength] = 0;
    return copy;
}

int HTTPRequest::getResponseDataLength()
{
    if (!isCompleted("Request not completed"))
        return 0;
    return static_cast<int>(_responseDataLength);
}

size_t HTTPRequest::saveResponseData(const char* filename)
{
    if (!isCompleted("HTTPRequest::saveResponseData() - request not completed"))
        return 0;
    FILE* file = filename ? std::fopen(filename, "wb") : nullptr;
    if (!file) {
        player::reportAssert("HTTPRequest::saveResponseData() - open file failure");
        return 0;
    }
    // An empty body still creates or empties the file. The return value 0 therefore stands for an
    // empty body as well as for a failure.
    if (_responseDataLength > 0)
        std::fwrite(_responseBuffer, 1, _responseDataLength, file);
    std::fclose(file);
    return _responseDataLength;
}

std::string HTTPRequest::getCookieString()
{
    if (!isCompleted("HTTPRequest::getResponseData() - request not completed"))
        return {};
    return _responseCookies;
}

// Frees the body and the handle and moves to the cleared state, from which the getters return
// empty results.
void HTTPRequest::cleanup()
{
    // The worker owns the handle and the buffer while it runs.
    if (_curlState.load() == 1)
        return;
    _state.store(kHTTPRequestStateCleared);
    std::free(_responseBuffer);
    _responseBuffer = nullptr;
    _responseBufferLength = 0;
    _responseDataLength = 0;
    if (_curl) {
        curl_easy_cleanup(_curl);
        _curl = nullptr;
    }
}

size_t HTTPRequest::writeData(char* data, size_t size, size_t count, void* self)
{
    auto* request = static_cast<HTTPRequest*>(self);
    const size_t n = size * count;
    // One byte more than the data, for the terminator that is written after each piece.
    const size_t needed = request->_responseDataLength + n + 1;
    if (request->_responseBufferLength < needed) {
        // Doubling keeps the copying linear in the body size.
        size_t capacity = std::max(request->_responseBufferLength, kResponseBufferStep);
        // With 32000 bytes stored and 1000 arriving, 33001 are needed and 32768 doubles to 65536.
        // Past half of SIZE_MAX doubling would overflow, so the exact need is taken instead.
        while (capacity < needed)
            capacity = capacity > SIZE_MAX / 2 ? needed : capacity * 2;
        // On failure the old block stays valid and is still freed by cleanup(). Returning a count
        // other than n makes curl end the transfer with a write error.
        auto* grown = static_cast<unsigned char*>(std::realloc(request->_responseBuffer, capacity));
        if (!grown)
            return 0;
        request->_responseBuffer = grown;
        request->_responseBufferLength = capacity;
    }
    if (n)
        std::memcpy(request->_responseBuffer + request->_responseDataLength, data, n);
    request->_responseDataLength += n;
    request->_responseBuffer[request->_responseDataLength] = 0;
    return n;
}

size_t HTTPRequest::writeHeader(char* data, size_t size, size_t count, void* self)
{
    auto* request = static_cast<HTTPRequest*>(self);
    const size_t n = size * count;
    // Curl does not terminate the line with a zero byte, so the length has to be passed.
    request->_responseHeaders.emplace_back(data, n);
    return n;
}

// Called by curl on the worker thread. A result other than 0 aborts the transfer, which is how
// cancel() reaches it.
int HTTPRequest::progress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    auto* request = static_cast<HTTPRequest*>(self);
    return request->_state.load() == kHTTPRequestStateCancelled ? 1 : 0;
}

} // namespace extra
} // namespace veved2d
