/*
 * Gives each piece of work its own thread and joins that thread later, from start, reap,
 * joinWithin or the destructor. A worker sets its done flag under the set's mutex, and joinDone
 * takes the flagged workers out of the list and joins them. A process-wide list of sets lets one
 * exit handler reap them all; where both locks are held, the list's is taken before the set's.
 */
#include "engine/base/process/WorkerThreads.h"

#include "engine/base/process/ProcessEnd.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace veved2d {

namespace {

// Every set, for the reap at exit. Never destroyed.
struct AllWorkerThreads {
    std::mutex mutex;
    std::vector<WorkerThreads*> sets;
};

AllWorkerThreads& allWorkerThreads()
{
    static AllWorkerThreads* all = new AllWorkerThreads();
    return *all;
}

void reapAllAtExit()
{
    AllWorkerThreads& all = allWorkerThreads();
    std::lock_guard<std::mutex> lock(all.mutex);
    for (WorkerThreads* threads : all.sets)
        threads->reap();
}

} // namespace

WorkerThreads::WorkerThreads()
{
    // A local static, so the handler is registered once however many sets are made.
    static const int atExit = std::atexit(reapAllAtExit);
    (void)atExit;
    AllWorkerThreads& all = allWorkerThreads();
    std::lock_guard<std::mutex> lock(all.mutex);
    all.sets.push_back(this);
}

WorkerThreads::~WorkerThreads()
{
    {
        // Off the list first, so that the exit handler cannot reach a set that is being destroyed.
        AllWorkerThreads& all = allWorkerThreads();
        std::lock_guard<std::mutex> lock(all.mutex);
        all.sets.erase(std::remove(all.sets.begin(), all.sets.end(), this), all.sets.end());
    }
    std::unique_lock<std::mutex> lock(_mutex);
    _ended.wait(lock, [this] {
        for (const Worker& worker : _workers)
            if (!worker.done)
                return false;
        return true;
    });
    joinDone(lock);
}

WorkerThreads* WorkerThreads::joinedAtEnd(const std::string& name, std::chrono::milliseconds bound)
{
    auto* threads = new WorkerThreads();
    ProcessEnd::add(name, [threads, bound] { return threads->joinWithin(bound); });
    return threads;
}

void WorkerThreads::start(std::function<void()> work)
{
    std::unique_lock<std::mutex> lock(_mutex);
    joinDone(lock);
    _workers.emplace_back();
    // List elements stay in place, so this pointer holds while other workers come and go.
    Worker* worker = &_workers.back();
    try {
        // The lock is held until the thread is stored: the work's end,
        // which takes it, cannot come first.
        worker->thread = std::thread([this, worker, work = std::move(work)] {
            work();
            std::lock_guard<std::mutex> ended(_mutex);
            worker->done = true;
            _ended.notify_all();
        });
    } catch (...) {
        // The lock has been held since emplace_back, so the last element is still this one. Left
        // in, it would never be done and the destructor would wait forever.
        _workers.pop_back();
        throw;
    }
}

void WorkerThreads::reap()
{
    std::unique_lock<std::mutex> lock(_mutex);
    joinDone(lock);
}

bool WorkerThreads::joinWithin(std::chrono::milliseconds bound)
{
    std::unique_lock<std::mutex> lock(_mutex);
    const bool all = _ended.wait_for(lock, bound, [this] {
        for (const Worker& worker : _workers)
            if (!worker.done)
                return false;
        return true;
    });
    joinDone(lock);
    return all;
}

void WorkerThreads::joinDone(std::unique_lock<std::mutex>& lock)
{
    std::vector<std::thread> done;
    for (auto it = _workers.begin(); it != _workers.end();) {
        if (it->done) {
            // Moved out before the erase: destroying a joinable std::thread calls std::terminate.
            done.push_back(std::move(it->thread));
            it = _workers.erase(it);
        } else {
            ++it;
        }
    }
    // A finished thread only has to return: joined without the lock.
    lock.unlock();
    for (std::thread& thread : done)
        thread.join();
    // The caller gets its lock back, but the list may have changed in between.
    lock.lock();
}

} // namespace veved2d
