/*
 * Runs queued tasks on worker threads that sleep on one condition until there is work or a stop.
 * _queueMutex guards both the queue and _stop.
 */
#include "engine/audio/AudioTaskPool.h"

namespace veved2d {
namespace experimental {

AudioTaskPool::AudioTaskPool(size_t threadCount)
{
    try {
        for (size_t i = 0; i < threadCount; ++i)
            _workers.emplace_back(&AudioTaskPool::workerLoop, this);
    } catch (...) {
        // Joins the workers already started; destroying a joinable std::thread would end the
        // process.
        stopWorkers();
        throw;
    }
}

AudioTaskPool::~AudioTaskPool()
{
    stopWorkers();
}

void AudioTaskPool::stopWorkers()
{
    {
        std::lock_guard<std::mutex> lock(_queueMutex);
        // Set under the lock, so that a worker between its test and its sleep cannot miss the
        // wake-up.
        _stop = true;
    }
    _condition.notify_all();
    for (std::thread& worker : _workers)
        if (worker.joinable())
            worker.join();
    _workers.clear();
    // Dropped unrun: their destructors run here, on the destroying thread.
    std::queue<std::function<void()>>().swap(_tasks);
}

void AudioTaskPool::enqueue(std::function<void()> task)
{
    {
        std::lock_guard<std::mutex> lock(_queueMutex);
        _tasks.push(std::move(task));
    }
    _condition.notify_one();
}

void AudioTaskPool::workerLoop()
{
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock<std::mutex> lock(_queueMutex);
            _condition.wait(lock, [this] { return _stop || !_tasks.empty(); });
            // Tested before the queue, so a stop leaves waiting tasks unrun.
            if (_stop)
                return;
            task = std::move(_tasks.front());
            _tasks.pop();
        }
        // Runs unlocked, so other workers can take tasks and a task may itself enqueue.
        task();
    }
}

} // namespace experimental
} // namespace veved2d
