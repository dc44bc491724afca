#pragma once

// The main thread's side of asynchronous work in a test: a director whose
// scheduler is driven frame by frame with a fixed delta, and teardown that
// joins the task pool's workers before the director goes.

#include "engine/base/process/AsyncTaskPool.h"
#include "engine/base/Director.h"
#include "engine/base/Scheduler.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace testsupport {

// Holds worker threads back until the test lets them go.
class Gate {
public:
    void open()
    {
        {
            std::lock_guard<std::mutex> lock(_mutex);
            _open = true;
        }
        _condition.notify_all();
    }
    // False when the gate stayed shut for maxMillis milliseconds.
    bool pass(int maxMillis = 5000)
    {
        std::unique_lock<std::mutex> lock(_mutex);
        return _condition.wait_for(lock, std::chrono::milliseconds(maxMillis), [this] { return _open; });
    }

private:
    std::mutex _mutex;
    std::condition_variable _condition;
    bool _open = false;
};

class MainThreadLoop {
public:
    static constexpr float kFrame = 1.0f / 60.0f;

    MainThreadLoop()
        : _director(veved2d::Director::getInstance())
        , _mainThread(std::this_thread::get_id())
    {
    }
    ~MainThreadLoop() { finish(); }

    MainThreadLoop(const MainThreadLoop&) = delete;
    MainThreadLoop& operator=(const MainThreadLoop&) = delete;

    // Destroys the pool (joining its workers), then the director. Call it
    // before tearing down anything the workers may still use.
    void finish()
    {
        veved2d::AsyncTaskPool::destroyInstance();
        if (_director) {
            _director->release();
            _director = nullptr;
        }
    }

    bool onMainThread() const { return std::this_thread::get_id() == _mainThread; }

    void frame() { _director->getScheduler()->update(kFrame); }

    // Runs frames until done() holds, at most maxFrames of them (about a
    // millisecond apart); false when it never held.
    bool runUntil(const std::function<bool()>& done, int maxFrames = 5000)
    {
        for (int i = 0; i < maxFrames; ++i) {
            frame();
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

    // Waits, without running frames, until done() holds; at most about
    // maxMillis milliseconds.
    static bool waitFor(const std::function<bool()>& done, int maxMillis = 5000)
    {
        for (int i = 0; i < maxMillis; ++i) {
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }

private:
    veved2d::Director* _director;
    std::thread::id _mainThread;
};

} // namespace testsupport
