#pragma once

#include "engine/network/HttpRequest.h"
#include "engine/network/HttpResponse.h"
#include "engine/base/process/WorkerThreads.h"

#include <cstddef>
#include <deque>
#include <mutex>
#include <vector>

namespace veved2d {

class EventListenerCustom;
class Scheduler;

namespace network {

// Runs the requests on worker threads through curl's easy
// interface, at most kMaxConcurrentTransfers at once (later requests wait
// in order); the completion runs on the main thread through the
// scheduler's queue. Completions that finish after the director was reset
// are dropped. At the process's end the waiting requests are dropped, the
// running transfers stop (their sockets shut down) and the workers are
// joined within ProcessEnd::kNetworkBound; no callback runs then.
class HttpClient {
public:
    // The most bytes a body may hold decoded, through every content coding:
    // past it the transfer stops, the body is dropped and the request fails
    // without status.
    static constexpr size_t kMaxResponseBodySize = size_t(64) * 1024 * 1024;
    static constexpr int kMaxConcurrentTransfers = 32;

    // First call on the main thread.
    static HttpClient* getInstance();

    // Main thread. Null requests are ignored. The transfer sends a copy of
    // the request's type, URL, headers and body, so the request may change
    // or be sent again meanwhile.
    void send(HttpRequest* request);
    void sendOnNewThread(HttpRequest* request) { send(request); }

    int getTimeoutForConnect() const { return _timeoutForConnect; }
    int getTimeoutForRead() const { return _timeoutForRead; }

    // Tests: thread starts fail while set, as when the system refuses one.
    static void failThreadStartsForTesting(bool fail);

    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

private:
    HttpClient();
    ~HttpClient() = default;

    // Main thread: takes the current director's scheduler when it changed.
    void bindScheduler();
    void dropScheduler();
    void finish(HttpResponse* response);
    void workerLoop();
    bool endTransfers();

    struct Pending;
    std::mutex _queueMutex;
    // Owned; waiting for a worker, oldest first.
    std::deque<Pending*> _pending;
    // Worker threads running (each ends once the queue is empty).
    int _workers = 0;
    WorkerThreads _threads;

    const int _timeoutForConnect = 30;
    const int _timeoutForRead = 60;

    std::mutex _schedulerMutex;
    // Retained; null once the director was reset.
    Scheduler* _scheduler = nullptr;
    // Responses finished while no scheduler was bound; released on the main
    // thread by the next bind, their callbacks never called.
    std::vector<HttpResponse*> _dropped;
};

} // namespace network
} // namespace veved2d
