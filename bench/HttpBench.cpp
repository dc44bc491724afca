// 1,000 sequential GETs of 1 KiB through HttpClient (each completion drained
// on the main thread before the next send) and a burst of 100 sent at once,
// against the same requests through curl_easy_perform on one thread with
// the same options and the same loopback server.

#include "engine/base/Director.h"
#include "engine/base/Scheduler.h"
#include "engine/network/HttpClient.h"
#include "tests/support/HttpTestServer.h"

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

using veved2d::network::HttpClient;
using veved2d::network::HttpRequest;
using veved2d::network::HttpResponse;

namespace {

// Fetches one 1,024-byte route through two clients and counts the replies that arrive whole.
// server() makes the route on first use and keeps the same instance for the process. runClient
// sends and drains on the main thread with a cap on requests in flight, while runCurl makes one
// blocking transfer after another. Both return the number that succeeded, and report() turns a
// shortfall into a benchmark error and adds up the items.
testsupport::HttpTestServer& server()
{
    static testsupport::HttpTestServer* instance = [] {
        auto* s = new testsupport::HttpTestServer();
        testsupport::HttpTestServer::Route route;
        route.body = std::string(1024, 'k');
        s->setRoute("/k", route);
        return s;
    }();
    return *instance;
}

// Sends `count` GETs, `inFlight` at a time, and drains the completions on
// this (the main) thread; the number that succeeded.
int runClient(int count, int inFlight)
{
    veved2d::Scheduler* scheduler = veved2d::Director::getInstance()->getScheduler();
    const std::string url = server().url("/k");
    int done = 0, ok = 0, sent = 0;
    while (done < count) {
        // sent - done is the number in flight. With a cap of 1, each send waits for the previous
        // completion; with count and cap both 100, all are sent before the first drain.
        while (sent < count && sent - done < inFlight) {
            auto* request = new HttpRequest();
            request->setRequestType(HttpRequest::Type::GET);
            request->setUrl(url);
            // The callback changes done and ok by reference. That holds because the function
            // returns only after count completions, and plain ints are enough because they run on
            // this thread.
            request->setResponseCallback([&](HttpClient*, HttpResponse* response) {
                ++done;
                ok += response->isSucceed() && response->getResponseData()->size() == 1024;
            });
            HttpClient::getInstance()->send(request);
            // Gives up the reference from new once the request has been handed over.
            request->release();
            ++sent;
        }
        scheduler->update(1.0f / 60.0f);
        // Sleeps only while something is outstanding, so when the last reply has been drained the
        // next request goes out without the 50 microsecond delay.
        if (done < sent)
            std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    return ok;
}

// libcurl takes a return value other than size * count as an error and aborts the transfer. The
// data has no terminating zero, so the length comes from the arguments; data may arrive in several
// pieces, hence the append.
size_t sinkBytes(void* data, size_t size, size_t count, void* userdata)
{
    auto* out = static_cast<std::vector<char>*>(userdata);
    out->insert(out->end(), static_cast<char*>(data), static_cast<char*>(data) + size * count);
    return size * count;
}

// The client's options, one fresh handle per request as the client does.
int runCurl(int count)
{
    const std::string url = server().url("/k");
    int ok = 0;
    for (int i = 0; i < count; ++i) {
        // libcurl writes here during the transfer, so the buffer must stay valid until the handle
        // is cleaned up.
        char errorBuffer[CURL_ERROR_SIZE] = {};
        std::vector<char> body, header;
        // The connection cache belongs to the handle, so each request opens a new connection and
        // cleanup closes it.
        CURL* handle = curl_easy_init();
        curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, errorBuffer);
        curl_easy_setopt(handle, CURLOPT_TIMEOUT, 60L);
        curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, 30L);
        curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
        // Redirects are followed, as set below, but only to these two schemes.
        curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
        // Keeps libcurl from using signals for timeouts, which matters in a process with several
        // threads.
        curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(handle, CURLOPT_ACCEPT_ENCODING, "");
        curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
        curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, sinkBytes);
        curl_easy_setopt(handle, CURLOPT_WRITEDATA, &body);
        curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, sinkBytes);
        curl_easy_setopt(handle, CURLOPT_HEADERDATA, &header);
        curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
        long code = 0;
        // The order matters: the response code can be read only after the transfer. It is checked
        // because curl_easy_perform also returns CURLE_OK for an HTTP error such as 404.
        if (curl_easy_perform(handle) == CURLE_OK && curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &code) == CURLE_OK
            && code == 200 && body.size() == 1024)
            ++ok;
        curl_easy_cleanup(handle);
    }
    return ok;
}

void report(benchmark::State& state, int count, int ok)
{
    if (ok != count)
        state.SkipWithError("a request failed");
    // SetItemsProcessed replaces the total, so the old value is added back: three iterations of
    // 1000 end at 3000.
    state.SetItemsProcessed(state.items_processed() + count);
}

void BM_HttpClientSequential1000(benchmark::State& state)
{
    // Makes the client before the loop, so its creation is not timed.
    HttpClient::getInstance();
    for (auto _ : state)
        report(state, 1000, runClient(1000, 1));
}
BENCHMARK(BM_HttpClientSequential1000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_CurlEasySequential1000(benchmark::State& state)
{
    HttpClient::getInstance();
    for (auto _ : state)
        report(state, 1000, runCurl(1000));
}
BENCHMARK(BM_CurlEasySequential1000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_HttpClientBurst100(benchmark::State& state)
{
    HttpClient::getInstance();
    for (auto _ : state)
        report(state, 100, runClient(100, 100));
}
BENCHMARK(BM_HttpClientBurst100)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

void BM_CurlEasyBurst100(benchmark::State& state)
{
    HttpClient::getInstance();
    // These 100 still run one after another, each blocking until done; only the client's side
    // overlaps.
    for (auto _ : state)
        report(state, 100, runCurl(100));
}
BENCHMARK(BM_CurlEasyBurst100)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

} // namespace

BENCHMARK_MAIN();
