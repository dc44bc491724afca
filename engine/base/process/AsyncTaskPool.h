#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <queue>
#include <thread>

namespace veved2d {

class Scheduler;

// Runs work off the main thread: one worker thread per task type, so tasks
// of one type run one at a time in the order queued while tasks of
// different types run in parallel. After a task has run, its completion
// callback is handed to the scheduler of the director that was current when
// the task was queued, and runs on the main thread during a later frame.
// Workers never reach for the director themselves.
class AsyncTaskPool {
public:
    using TaskCallBack = std::function<void(void*)>;

    // The index of the queue.
    enum class TaskType {
        TASK_IO = 0,
        TASK_NETWORK = 1,
        TASK_OTHER = 2,
    };

    // The shared pool, created with its three workers on the first call;
    // a failed thread start raises std::system_error.
    static AsyncTaskPool* getInstance();
    // Stops the queues (type 2 first): tasks still waiting never run, a
    // running task finishes and its callback is still handed over; every
    // worker is joined before this returns.
    static void destroyInstance();

    AsyncTaskPool();
    ~AsyncTaskPool();

    AsyncTaskPool(const AsyncTaskPool&) = delete;
    AsyncTaskPool& operator=(const AsyncTaskPool&) = delete;

    // Discards every task of the type that has not started yet, with its
    // callback; a running task is not interrupted.
    void stopTasks(TaskType type);

    // The main thread, or a task of the pool (its completion goes where the
    // running task's goes). Dropped silently once the queue has been
    // stopped.
    void enqueue(TaskType type, const TaskCallBack& callback, void* callbackParam, std::function<void()> task);
    void enqueue(TaskType type, std::function<void()> task);

protected:
    static constexpr int TASK_TYPE_COUNT = 3;

    struct AsyncTaskCallBack {
        TaskCallBack callback;
        void* callbackParam;
        // Taken on the queuing thread; the director joins the workers
        // before it releases its scheduler.
        Scheduler* scheduler;
    };

    class ThreadTasks {
    public:
        ThreadTasks();
        // Stops and joins when stop() has not done so.
        ~ThreadTasks();

        ThreadTasks(const ThreadTasks&) = delete;
        ThreadTasks& operator=(const ThreadTasks&) = delete;

        void clear();
        void enqueue(const TaskCallBack& callback, void* callbackParam, std::function<void()> task);
        // Sets the stop flag, discards what is queued and joins the worker.
        void stop();

    private:
        void run();
        // Empties both queues; the caller holds the mutex.
        void discardLocked();

        // Started in the constructor's body, once the members below exist.
        std::thread _thread;
        std::queue<std::function<void()>> _tasks;
        std::queue<AsyncTaskCallBack> _taskCallBacks;
        std::mutex _queueMutex;
        std::condition_variable _condition;
        bool _stop = false;
    };

    // Null for a type outside 0 to 2 (with one log line).
    ThreadTasks* tasksFor(TaskType type, const char* caller);

    ThreadTasks _threadTasks[TASK_TYPE_COUNT];

    static AsyncTaskPool* s_asyncTaskPool;
};

} // namespace veved2d
