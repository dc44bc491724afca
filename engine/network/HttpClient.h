#pragma once

#include "engine/network/HttpRequest.h"
#include "engine/network/HttpResponse.h"
#include "engine/base/process/WorkerThreads.h"

#include <cstddef>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace veved2d {

class EventListenerCustom;
class Scheduler;

namespace network {

// Runs the requests on worker threads through curl's easy
// interface, at most kMaxTransfersPerHost to one host and
// kMaxConcurrentTransfers in all at once; a later request waits while its
// host or the total is at its bound, and a freed slot goes to the oldest
// waiting request that may start. The completion runs on the main thread through the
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
    // Transfers running at once, in all and to one host (scheme, host name
    // and port; a URL that does not parse is a host of its own), so that a
    // stalled host never holds back the others.
    static constexpr int kMaxConcurrentTransfers = 32;
    static constexpr int kMaxTransfersPerHost = 8;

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
    bool endTransfers();

    struct Pending;
    // Under _queueMutex: the oldest waiting request whose host is below its
    // bound, counted as running; null when none may start.
    Pending* takeStartable();
    void workerLoop(Pending* first);

    std::mutex _queueMutex;
    // Owned; waiting for a worker, oldest first.
    std::deque<Pending*> _pending;
    // Transfers running per host.
    std::map<std::string, int> _runningPerHost;
    // Worker threads running (each ends once no waiting request may start).
    int _workers = 0;
    WorkerThreads _threads;

    const int _timeoutForConnect = 30;
    const int _timeoutForRead = 60;

    std::mutex _schedulerMutex;
    // Plain: retained and released by hand under _schedulerMutex, on the
    // main thread; null once the director was reset.
    Scheduler* _scheduler = nullptr;
    // Responses finished while no scheduler was bound; released on the main
    // thread by the next bind, their callbacks never called.
    // Plain: each entry holds the reference of its worker.
    std::vector<HttpResponse*> _dropped;
};

} // namespace network
} // namespace veved2d
