#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <list>
#include <mutex>
#include <string>
#include <thread>

namespace veved2d {

// Threads that end on their own (a worker that leaves when its queue is
// empty) and are still joined: a thread that returned is joined by the next
// start or reap, and joinWithin waits for the rest; at exit, what returned
// is joined too (a process that ends without ProcessEnd). Nothing is
// detached.
class WorkerThreads {
public:
    WorkerThreads();
    // Joins every thread, without bound.
    ~WorkerThreads();
    WorkerThreads(const WorkerThreads&) = delete;
    WorkerThreads& operator=(const WorkerThreads&) = delete;

    // A set that the process's end joins within the bound (ProcessEnd);
    // never destroyed.
    static WorkerThreads* joinedAtEnd(const std::string& name, std::chrono::milliseconds bound);

    // Runs the work on a new thread; raises std::system_error as
    // std::thread does.
    void start(std::function<void()> work);
    // Joins the threads whose work returned.
    void reap();
    // Waits at most the bound for every thread's work to return and joins
    // those that did; false when one is still running (it stays owned).
    bool joinWithin(std::chrono::milliseconds bound);

private:
    struct Worker {
        std::thread thread;
        bool done = false;
    };

    void joinDone(std::unique_lock<std::mutex>& lock);

    std::mutex _mutex;
    std::condition_variable _ended;
    std::list<Worker> _workers;
};

} // namespace veved2d
