#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <queue>
#include <thread>
#include <vector>

namespace veved2d {
namespace experimental {

// The audio decode workers: a FIFO of tasks run by a fixed set of threads.
// The destructor joins them; tasks still queued are dropped unrun.
class AudioTaskPool {
public:
    // Raises std::system_error when a thread cannot start (those started
    // are joined first).
    explicit AudioTaskPool(size_t threadCount);
    ~AudioTaskPool();

    AudioTaskPool(const AudioTaskPool&) = delete;
    AudioTaskPool& operator=(const AudioTaskPool&) = delete;

    // Any thread; wakes one waiting worker.
    void enqueue(std::function<void()> task);

private:
    void workerLoop();
    void stopWorkers();

    std::vector<std::thread> _workers;
    std::queue<std::function<void()>> _tasks;
    std::mutex _queueMutex;
    std::condition_variable _condition;
    bool _stop = false;
};

} // namespace experimental
} // namespace veved2d
