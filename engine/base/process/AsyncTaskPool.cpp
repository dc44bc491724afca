#include "engine/base/process/AsyncTaskPool.h"

#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/process/ProcessEnd.h"
#include "engine/base/Scheduler.h"

#include <utility>

namespace veved2d {

namespace async_task_pool_detail {

// The scheduler of the task a worker is running; null on other threads.
thread_local Scheduler* t_runningTaskScheduler = nullptr;

// Where the completion of a task queued on this thread goes.
Scheduler* schedulerForNewTask()
{
    if (t_runningTaskScheduler)
        return t_runningTaskScheduler;
    return Director::getInstance()->getScheduler();
}

} // namespace async_task_pool_detail

AsyncTaskPool* AsyncTaskPool::s_asyncTaskPool = nullptr;

namespace {
int g_asyncPoolEnding = 0;
}

AsyncTaskPool* AsyncTaskPool::getInstance()
{
    if (!s_asyncTaskPool) {
        s_asyncTaskPool = new AsyncTaskPool();
        // Running tasks finish, waiting ones never run; every worker joined.
        g_asyncPoolEnding = ProcessEnd::add("the async task pool", [] {
            g_asyncPoolEnding = 0;
            destroyInstance();
            return true;
        });
    }
    return s_asyncTaskPool;
}

void AsyncTaskPool::destroyInstance()
{
    // The pointer stays set while the workers are joined, so a task that
    // reaches for the pool meets stopped queues rather than a new pool.
    delete s_asyncTaskPool;
    s_asyncTaskPool = nullptr;
    ProcessEnd::remove(g_asyncPoolEnding);
    g_asyncPoolEnding = 0;
}

AsyncTaskPool::AsyncTaskPool() = default;

AsyncTaskPool::~AsyncTaskPool()
{
    // Every queue is stopped before any is destroyed, so a running task
    // that enqueues into another type finds a stopped, still valid queue.
    for (int i = TASK_TYPE_COUNT - 1; i >= 0; --i)
        _threadTasks[i].stop();
}

AsyncTaskPool::ThreadTasks* AsyncTaskPool::tasksFor(TaskType type, const char* caller)
{
    const int index = static_cast<int>(type);
    if (index < 0 || index >= TASK_TYPE_COUNT) {
        log("AsyncTaskPool::%s: task type %d is not 0, 1 or 2", caller, index);
        return nullptr;
    }
    return &_threadTasks[index];
}

void AsyncTaskPool::stopTasks(TaskType type)
{
    if (ThreadTasks* tasks = tasksFor(type, "stopTasks"))
        tasks->clear();
}

void AsyncTaskPool::enqueue(TaskType type, const TaskCallBack& callback, void* callbackParam,
                            std::function<void()> task)
{
    if (ThreadTasks* tasks = tasksFor(type, "enqueue"))
        tasks->enqueue(callback, callbackParam, std::move(task));
}

void AsyncTaskPool::enqueue(TaskType type, std::function<void()> task)
{
    enqueue(type, [](void*) {}, nullptr, std::move(task));
}

// --- one queue and its worker ---

AsyncTaskPool::ThreadTasks::ThreadTasks()
{
    _thread = std::thread(&ThreadTasks::run, this);
}

AsyncTaskPool::ThreadTasks::~ThreadTasks()
{
    stop();
}

void AsyncTaskPool::ThreadTasks::run()
{
    for (;;) {
        std::function<void()> task;
        AsyncTaskCallBack callback;
        {
            std::unique_lock<std::mutex> lock(_queueMutex);
            _condition.wait(lock, [this] { return _stop || !_tasks.empty(); });
            if (_stop && _tasks.empty())
                return;
            task = std::move(_tasks.front());
            callback = std::move(_taskCallBacks.front());
            _tasks.pop();
            _taskCallBacks.pop();
        }

        // An empty task (queued from a script) is skipped; its completion
        // is still handed over.
        async_task_pool_detail::t_runningTaskScheduler = callback.scheduler;
        if (task)
            task();
        async_task_pool_detail::t_runningTaskScheduler = nullptr;

        callback.scheduler->performFunctionInVevedThread([callback]() {
            if (callback.callback)
                callback.callback(callback.callbackParam);
        });
    }
}

void AsyncTaskPool::ThreadTasks::discardLocked()
{
    _tasks = std::queue<std::function<void()>>();
    _taskCallBacks = std::queue<AsyncTaskCallBack>();
}

void AsyncTaskPool::ThreadTasks::clear()
{
    std::lock_guard<std::mutex> lock(_queueMutex);
    discardLocked();
}

void AsyncTaskPool::ThreadTasks::enqueue(const TaskCallBack& callback, void* callbackParam,
                                         std::function<void()> task)
{
    AsyncTaskCallBack record{callback, callbackParam, async_task_pool_detail::schedulerForNewTask()};
    {
        std::lock_guard<std::mutex> lock(_queueMutex);
        if (_stop)
            return;
        _tasks.push(std::move(task));
        _taskCallBacks.push(std::move(record));
    }
    _condition.notify_one();
}

void AsyncTaskPool::ThreadTasks::stop()
{
    {
        std::lock_guard<std::mutex> lock(_queueMutex);
        _stop = true;
        discardLocked();
    }
    _condition.notify_all();
    if (_thread.joinable())
        _thread.join();
}

} // namespace veved2d
