/*
 * Sends HTTP requests on a bounded set of worker threads through curl's easy interface and hands
 * the responses back through the scheduler. send copies the request into a Pending entry and
 * either starts a worker or leaves the entry for a running one; a worker performs transfer after
 * transfer until takeStartable yields nothing. _queueMutex guards the queue with the worker and
 * per-host counts, _schedulerMutex the scheduler and the responses that could not be delivered.
 * When the process ends, endTransfers empties the queue, shuts the open sockets down, joins the
 * workers and only then cleans curl up.
 */
#include "engine/network/HttpClient.h"

#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/process/ProcessEnd.h"
#include "engine/base/Scheduler.h"
#include "engine/base/events/EventDispatcher.h"
#include "engine/network/DownloaderCURL.h"

#include <curl/curl.h>

#include <atomic>
#include <cctype>
#include <cstdio>
#include <set>
#include <sys/socket.h>
#include <system_error>
#include <unistd.h>

namespace veved2d {
namespace network {

// What one transfer sends, copied from the request by send: the caller may
// change the request or send it again while the transfer runs.
struct HttpOutgoing {
    HttpRequest::Type type = HttpRequest::Type::UNKNOWN;
    std::string url;
    std::vector<std::string> headers;
    // setBody gives curl a pointer into this buffer, not a copy, so it must stay unchanged until
    // the transfer is over; workerLoop deletes the owning Pending only after performTransfer
    // returns.
    std::vector<char> body;
};

namespace {

// Serves as curl's header callback and as the appending half of appendToBody. Curl takes a return
// value other than the offered length as a failure.
size_t appendToVector(void* data, size_t size, size_t count, void* userdata)
{
    auto* out = static_cast<std::vector<char>*>(userdata);
    const size_t length = size * count;
    const char* bytes = static_cast<const char*>(data);
    out->insert(out->end(), bytes, bytes + length);
    return length;
}

// The decoded body, cut off at the bound: a short count stops the transfer.
struct BodySink {
    std::vector<char>* out = nullptr;
    // Lets performTransfer tell a body past the bound from other failed writes.
    bool overflow = false;
};

size_t appendToBody(void* data, size_t size, size_t count, void* userdata)
{
    auto* sink = static_cast<BodySink*>(userdata);
    const size_t length = size * count;
    // The stored size stays within the bound, so the subtraction cannot wrap, while a sum could.
    // With a bound of 100 and 90 bytes held, a chunk of 10 still fits and one of 11 overflows.
    if (length > HttpClient::kMaxResponseBodySize - sink->out->size()) {
        sink->overflow = true;
        // The swap gives the memory back at once; clear would keep the capacity.
        std::vector<char>().swap(*sink->out);
        return 0;
    }
    return appendToVector(data, size, count, sink->out);
}

// What the per-host bound counts: scheme, host name and port (the default
// one when none is given); a URL that does not parse is a host of its own.
std::string transferHostKey(const std::string& url)
{
    // A host Foo over HTTPS without a port gets the same key as foo with port 443, so both share
    // one count.
    std::string key;
    CURLU* parsed = curl_url();
    char* scheme = nullptr;
    char* host = nullptr;
    char* port = nullptr;
    if (parsed && curl_url_set(parsed, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK &&
        curl_url_get(parsed, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
        curl_url_get(parsed, CURLUPART_HOST, &host, 0) == CURLUE_OK &&
        curl_url_get(parsed, CURLUPART_PORT, &port, CURLU_DEFAULT_PORT) == CURLUE_OK) {
        key = std::string(scheme) + "://" + host + ":" + port;
        for (char& c : key)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    } else {
        key = "unparsed " + url;
    }
    // Parts that were not read are still null here, which curl_free accepts, so one cleanup serves
    // both branches.
    curl_free(scheme);
    curl_free(host);
    curl_free(port);
    curl_url_cleanup(parsed);
    return key;
}

// Host and path of a URL, for log lines (the query may carry secrets).
std::string hostAndPath(const std::string& url)
{
    std::string scheme, host;
    transferUrlParts(url, scheme, host);
    return host + transferUrlPath(url);
}

bool startsWithHttps(const std::string& url)
{
    static const char kHttps[] = "https:";
    if (url.size() < sizeof kHttps - 1)
        return false;
    for (size_t i = 0; i + 1 < sizeof kHttps; ++i)
        if (std::tolower(static_cast<unsigned char>(url[i])) != kHttps[i])
            return false;
    return true;
}

// The transfers' open sockets: the end shuts them down, so that a transfer
// waiting on its peer (a connect, a handshake, an answer) returns at once.
struct OpenSockets {
    std::mutex mutex;
    std::set<curl_socket_t> sockets;
};

OpenSockets& openSockets()
{
    // Allocated once and not destroyed, so workers can still use it during static destruction.
    static OpenSockets* sockets = new OpenSockets();
    return *sockets;
}

curl_socket_t openTransferSocket(void*, curlsocktype, curl_sockaddr* address)
{
    OpenSockets& open = openSockets();
    std::lock_guard<std::mutex> lock(open.mutex);
    // Read under the lock that shutDownTransferSockets also takes: a socket is either in the set
    // when that walk runs or, once the end has begun, is not opened at all.
    if (ProcessEnd::hasBegun())
        return CURL_SOCKET_BAD;
    const curl_socket_t fd = ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
    if (fd != CURL_SOCKET_BAD)
        open.sockets.insert(fd);
    return fd;
}

int closeTransferSocket(void*, curl_socket_t fd)
{
    OpenSockets& open = openSockets();
    std::lock_guard<std::mutex> lock(open.mutex);
    // Erasing and closing under one lock matters because the system may reuse the number as soon
    // as it is closed; a stale entry would let the end shut down an unrelated descriptor.
    open.sockets.erase(fd);
    return ::close(fd);
}

void shutDownTransferSockets()
{
    OpenSockets& open = openSockets();
    std::lock_guard<std::mutex> lock(open.mutex);
    // The descriptors are shut down but not closed: curl still owns them and closes them through
    // closeTransferSocket.
    for (curl_socket_t fd : open.sockets)
        ::shutdown(fd, SHUT_RDWR);
}

// Called by the library at least once a second, in every phase: a non-zero
// answer stops the transfer once the end has begun.
int transferProgress(void*, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return ProcessEnd::hasBegun() ? 1 : 0;
}

bool hasLineBreak(const std::string& line)
{
    return line.find_first_of("\r\n") != std::string::npos;
}

// Sets the options in their order; false when one that matters is refused
// (nothing is sent then).
bool configureHandle(CURL* handle, HttpClient* client, const HttpOutgoing& request, HttpResponse* response,
                     BodySink* body, char* errorBuffer, curl_slist** headers)
{
    if (curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, errorBuffer) != CURLE_OK)
        return false;
    // This limit is in seconds and covers the whole transfer, connecting included, not a single
    // read.
    if (curl_easy_setopt(handle, CURLOPT_TIMEOUT, static_cast<long>(client->getTimeoutForRead())) != CURLE_OK)
        return false;
    if (curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, static_cast<long>(client->getTimeoutForConnect()))
        != CURLE_OK)
        return false;
    // Only http and https, redirects included: URLs from server data never
    // reach other schemes, and a transfer begun on https stays on it.
    if (curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https") != CURLE_OK
        || curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, startsWithHttps(request.url) ? "https" : "http,https")
            != CURLE_OK)
        return false;
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    // Clearing CAPATH as well keeps a default certificate directory from adding authorities to
    // those in the file.
    if (!trustedCaFile().empty()
        && (curl_easy_setopt(handle, CURLOPT_CAINFO, trustedCaFile().c_str()) != CURLE_OK
            || curl_easy_setopt(handle, CURLOPT_CAPATH, static_cast<const char*>(nullptr)) != CURLE_OK))
        return false;
    // Transfers run on several threads, so curl must not use signals for its timeouts.
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_ACCEPT_ENCODING, "");
    // The socket callbacks keep the set that the end shuts down. NOPROGRESS has to be 0, or curl
    // does not call transferProgress.
    if (curl_easy_setopt(handle, CURLOPT_OPENSOCKETFUNCTION, openTransferSocket) != CURLE_OK
        || curl_easy_setopt(handle, CURLOPT_CLOSESOCKETFUNCTION, closeTransferSocket) != CURLE_OK
        || curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, transferProgress) != CURLE_OK
        || curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L) != CURLE_OK)
        return false;

    const auto& lines = request.headers;
    if (!lines.empty()) {
        for (const auto& line : lines) {
            // A line break inside would turn one header into several on the wire; only that line
            // is dropped and the rest are still sent.
            if (hasLineBreak(line)) {
                log("HttpClient: header line with CR or LF dropped");
                continue;
            }
            // On failure the append returns null and leaves the old list intact. Storing each new
            // head in *headers lets performTransfer free the list whichever way this function
            // returns.
            curl_slist* grown = curl_slist_append(*headers, line.c_str());
            if (!grown)
                return false;
            *headers = grown;
        }
        if (*headers && curl_easy_setopt(handle, CURLOPT_HTTPHEADER, *headers) != CURLE_OK)
            return false;
    }

    // When redirects are followed, the header callback gets the lines of each answer in the chain,
    // so the response header can hold several blocks.
    if (curl_easy_setopt(handle, CURLOPT_URL, request.url.c_str()) != CURLE_OK
        || curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, appendToBody) != CURLE_OK
        || curl_easy_setopt(handle, CURLOPT_WRITEDATA, body) != CURLE_OK
        || curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, appendToVector) != CURLE_OK
        || curl_easy_setopt(handle, CURLOPT_HEADERDATA, response->getResponseHeader()) != CURLE_OK)
        return false;

    auto setBody = [&] {
        return curl_easy_setopt(handle, CURLOPT_POSTFIELDS, request.body.empty() ? nullptr : request.body.data())
            == CURLE_OK
            && curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE, static_cast<long>(request.body.size())) == CURLE_OK;
    };
    // GET and DELETE follow redirects, POST and PUT do not: a 302 answer to a POST ends the
    // transfer, and performTransfer stores 302 and reports failure.
    switch (request.type) {
    case HttpRequest::Type::GET:
        return curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L) == CURLE_OK;
    case HttpRequest::Type::POST:
        return curl_easy_setopt(handle, CURLOPT_POST, 1L) == CURLE_OK && setBody();
    case HttpRequest::Type::PUT:
        // setBody makes curl treat the transfer as a POST with a body; the custom request replaces
        // only the verb.
        return curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, "PUT") == CURLE_OK && setBody();
    case HttpRequest::Type::DELETE:
        return curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, "DELETE") == CURLE_OK
            && curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L) == CURLE_OK;
    default:
        return false;
    }
}

// One transfer; true for a 2xx answer. The code is stored whenever read,
// except for a body past the bound, which is dropped as if no answer came.
bool performTransfer(HttpClient* client, const HttpOutgoing& request, HttpResponse* response, char* errorBuffer,
                     long* responseCode)
{
    CURL* handle = curl_easy_init();
    if (!handle)
        return false;
    curl_slist* headers = nullptr;
    BodySink body;
    body.out = response->getResponseData();
    bool ok = false;
    if (configureHandle(handle, client, request, response, &body, errorBuffer, &headers)) {
        ok = curl_easy_perform(handle) == CURLE_OK;
        // A status read before a failure is kept too; 0 means none came.
        long code = 0;
        bool read = curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &code) == CURLE_OK;
        if (read && code != 0)
            *responseCode = code;
        // A completed transfer with 204 succeeds; one with 404 fails but keeps its code and body
        // for the callback.
        ok = ok && read && code >= 200 && code <= 299;
    }
    // The handle refers to the header list and to the body sink, so it goes first.
    curl_easy_cleanup(handle);
    curl_slist_free_all(headers);
    if (body.overflow) {
        log("HttpClient: the body from %s passes %zu bytes decoded; dropped", hostAndPath(request.url).c_str(),
            HttpClient::kMaxResponseBodySize);
        // Replaces curl's general write error with the actual cause.
        std::snprintf(errorBuffer, CURL_ERROR_SIZE, "Response body larger than %zu bytes",
                      HttpClient::kMaxResponseBodySize);
        *responseCode = -1;
        return false;
    }
    return ok;
}

void completeOnMainThread(HttpClient* client, HttpResponse* response)
{
    // Fetched first, since the response may be gone after its release. The request's release pairs
    // with the retain in send.
    HttpRequest* request = response->getHttpRequest();
    // Once the process ends no script runs for a transfer.
    if (!ProcessEnd::hasBegun()) {
        if (request->getCallback())
            request->getCallback()(client, response);
        else if (request->getTarget() && request->getSelector())
            (request->getTarget()->*request->getSelector())(client, response);
    }
    response->release();
    request->release();
}

// Responses whose callbacks are never called, with their requests.
void releaseUncalled(const std::vector<HttpResponse*>& responses)
{
    for (HttpResponse* response : responses) {
        HttpRequest* request = response->getHttpRequest();
        response->release();
        request->release();
    }
}

std::atomic<bool> g_httpFailThreadStarts{false};

} // namespace

HttpClient* HttpClient::getInstance()
{
    static HttpClient* instance = new HttpClient();
    return instance;
}

HttpClient::HttpClient()
{
    // Runs before the first transfer, as send needs the instance; endTransfers holds the matching
    // cleanup.
    curl_global_init(CURL_GLOBAL_DEFAULT);
    ProcessEnd::add("the HTTP client", [this] { return endTransfers(); });
}

// Runs at each send: it moves to the director's current scheduler and frees the responses that
// finish had to set aside. They are swapped out under the lock and released after it.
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
    releaseUncalled(dropped);
}

void HttpClient::dropScheduler()
{
    Scheduler* old;
    {
        // Clearing the pointer under the lock waits for a finish in progress and makes later ones
        // set their response aside; the release, perhaps the last, happens outside the lock.
        std::lock_guard<std::mutex> lock(_schedulerMutex);
        old = _scheduler;
        _scheduler = nullptr;
    }
    if (old)
        old->release();
}

// The work of one request: its response (which holds the request) and
// what goes out.
struct HttpClient::Pending {
    HttpResponse* response = nullptr;
    HttpOutgoing outgoing;
    std::string host;
};

// Expects _queueMutex to be held. Takes the oldest entry whose host is below its bound and counts
// it as running: with A at its bound, the queue A, A, B yields B and both A entries keep their
// order.
HttpClient::Pending* HttpClient::takeStartable()
{
    for (auto it = _pending.begin(); it != _pending.end(); ++it) {
        int& running = _runningPerHost[(*it)->host];
        if (running < kMaxTransfersPerHost) {
            ++running;
            Pending* item = *it;
            _pending.erase(it);
            return item;
        }
    }
    return nullptr;
}

bool HttpClient::endTransfers()
{
    // The waiting requests never start; the running transfers stop.
    std::vector<HttpResponse*> dropped;
    {
        std::lock_guard<std::mutex> lock(_queueMutex);
        for (Pending* item : _pending) {
            dropped.push_back(item->response);
            delete item;
        }
        _pending.clear();
    }
    releaseUncalled(dropped);
    shutDownTransferSockets();
    // If the workers are not done in time, they may still use curl and this object, so everything
    // below is skipped.
    if (!_threads.joinWithin(ProcessEnd::kNetworkBound))
        return false;
    // What finished meanwhile is released without its callback.
    dropped.clear();
    {
        std::lock_guard<std::mutex> lock(_schedulerMutex);
        dropped.swap(_dropped);
    }
    releaseUncalled(dropped);
    dropScheduler();
    curl_global_cleanup();
    return true;
}

void HttpClient::failThreadStartsForTesting(bool fail)
{
    g_httpFailThreadStarts = fail;
}

void HttpClient::send(HttpRequest* request)
{
    if (!request || ProcessEnd::hasBegun())
        return;
    bindScheduler();
    auto* pending = new Pending();
    pending->outgoing.type = request->getRequestType();
    pending->outgoing.url = request->getUrl();
    pending->outgoing.headers = request->getHeaders();
    pending->host = transferHostKey(pending->outgoing.url);
    if (const char* body = request->getRequestData())
        pending->outgoing.body.assign(body, body + request->getRequestDataSize());
    // Keeps the request alive until completeOnMainThread or releaseUncalled lets it go.
    request->retain();
    pending->response = new HttpResponse(request);
    Pending* first = nullptr;
    {
        std::lock_guard<std::mutex> lock(_queueMutex);
        _pending.push_back(pending);
        if (_workers < kMaxConcurrentTransfers) {
            // May pick an older entry than the one just queued. With none startable the new entry
            // waits; the worker that frees a slot of its host looks through the queue again.
            first = takeStartable();
            if (first)
                ++_workers;
        }
    }
    if (!first)
        return;
    try {
        if (g_httpFailThreadStarts)
            throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
        _threads.start([this, first] { workerLoop(first); });
    } catch (const std::system_error& error) {
        log("HttpClient: cannot start a transfer thread: %s", error.what());
        std::deque<Pending*> failed;
        {
            std::lock_guard<std::mutex> lock(_queueMutex);
            // Undoes the counts taken above and puts the entry back at the front, where a running
            // worker can find it.
            --_workers;
            --_runningPerHost[first->host];
            _pending.push_front(first);
            // Running workers take the queue on; without any it fails.
            if (_workers == 0)
                failed.swap(_pending);
        }
        for (Pending* item : failed) {
            item->response->setResponseCode(-1);
            item->response->setSucceed(false);
            item->response->setErrorBuffer("Cannot start a transfer thread");
            finish(item->response);
            delete item;
        }
    }
}

void HttpClient::workerLoop(Pending* first)
{
    for (Pending* pending = first; pending;) {
        const HttpOutgoing& outgoing = pending->outgoing;
        HttpResponse* response = pending->response;
        // Zeroed, so the error text is empty when curl wrote none.
        char errorBuffer[CURL_ERROR_SIZE] = {};
        long responseCode = -1;
        // An UNKNOWN request sends nothing and succeeds with the response code left at -1.
        bool ok = outgoing.type == HttpRequest::Type::UNKNOWN
            || performTransfer(this, outgoing, response, errorBuffer, &responseCode);
        response->setResponseCode(responseCode);
        response->setSucceed(ok);
        if (!ok)
            response->setErrorBuffer(errorBuffer);
        const std::string host = pending->host;
        delete pending;
        // Hands the response over; the main thread may release it at any moment, so it is not
        // touched afterwards.
        finish(response);
        // Held to the end of the pass, so freeing the slot, taking the next entry and leaving are
        // one step. A concurrent send either has its entry seen here or finds _workers already
        // lowered and can start a thread.
        std::lock_guard<std::mutex> lock(_queueMutex);
        // Dropping zero counts keeps the map from growing with each host contacted.
        if (--_runningPerHost[host] == 0)
            _runningPerHost.erase(host);
        pending = takeStartable();
        if (!pending)
            --_workers;
    }
}

void HttpClient::finish(HttpResponse* response)
{
    // Held across the handover, so dropScheduler cannot release the scheduler during the call.
    std::lock_guard<std::mutex> lock(_schedulerMutex);
    if (!_scheduler || ProcessEnd::hasBegun()) {
        // Kept for the next bindScheduler or, at the end, for endTransfers, which collects these
        // after joining the workers.
        _dropped.push_back(response);
        return;
    }
    _scheduler->performFunctionInVevedThread([this, response] { completeOnMainThread(this, response); });
}

} // namespace network
} // namespace veved2d
