#pragma once

#include "engine/base/Ref.h"
#include "engine/base/script/ScriptSupport.h"
#include "engine/base/Vector.h"

#include <climits>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace veved2d {

class Scheduler;

// Callback of a timer or a per-frame update; receives seconds.
using ccSchedulerFunc = std::function<void(float)>;
// Member function of a Ref taking seconds.
using SEL_SCHEDULE = void (Ref::*)(float);

// An interval timer. The first update only starts its clock; after that it
// fires once per period, several times in one frame when it fell behind.
class Timer : public Ref {
public:
    void setupTimerWithInterval(float seconds, unsigned int repeat, float delay);

    void setAborted() { _aborted = true; }
    bool isAborted() const { return _aborted; }
    // True when not running forever and it fired more than repeat times.
    bool isExhausted() const;

    virtual void trigger(float dt) = 0;
    virtual void cancel() = 0;

    void update(float dt);

protected:
    Timer() = default;

    // Plain: the scheduler that holds this timer in its lists.
    Scheduler* _scheduler = nullptr;
    float _elapsed = -1.0f;
    bool _runForever = false;
    bool _useDelay = false;
    unsigned int _timesExecuted = 0;
    unsigned int _repeat = 0;
    float _delay = 0.0f;
    float _interval = 0.0f;
    bool _aborted = false;
};

class TimerTargetSelector : public Timer {
public:
    TimerTargetSelector() = default;

    bool initWithSelector(Scheduler* scheduler, SEL_SCHEDULE selector, Ref* target, float seconds,
                          unsigned int repeat, float delay);

    SEL_SCHEDULE getSelector() const { return _selector; }

    void trigger(float dt) override;
    void cancel() override;

protected:
    // Plain: a target unschedules its selectors before it goes (a node in
    // its destructor, unscheduleAllForTarget).
    Ref* _target = nullptr;
    SEL_SCHEDULE _selector = nullptr;
};

class TimerTargetCallback : public Timer {
public:
    TimerTargetCallback() = default;

    bool initWithCallback(Scheduler* scheduler, const ccSchedulerFunc& callback, void* target,
                          const std::string& key, float seconds, unsigned int repeat, float delay);

    const ccSchedulerFunc& getCallback() const { return _callback; }
    const std::string& getKey() const { return _key; }

    void trigger(float dt) override;
    void cancel() override;

protected:
    void* _target = nullptr;
    ccSchedulerFunc _callback;
    std::string _key;
};

// A timer that sends a schedule event with its handler id to the script
// engine. It never runs forever and repeats 0 times, so it fires at most
// once per frame; cancelling it does nothing.
class TimerScriptHandler : public Timer {
public:
    TimerScriptHandler() = default;

    bool initWithScriptHandler(int handler, float seconds);
    int getScriptHandler() const { return _scriptHandler; }

    void trigger(float dt) override;
    void cancel() override;

private:
    int _scriptHandler = 0;
};

struct _listEntry;
struct _hashSelectorEntry;
struct _hashUpdateEntry;

// One step of the per-frame walk: what it runs, its data (an update's
// target), and the entry that followed in its list when it was taken. The
// run function runs the steps from the first on while they have the same
// run function and the lists keep the version (liveVersion is the lists'
// version as it changes); it returns the step after the last one run.
struct _walkStep;
using _walkSteps = const _walkStep* (*)(const _walkStep* first, const _walkStep* end,
                                        const std::uint64_t& liveVersion, std::uint64_t version, float dt);
struct _walkStep {
    _walkSteps run;
    void* data;
    _listEntry* next;
};

// Clock-driven dispatcher. Each update runs, in this order: the per-frame
// updates by priority (negative, 0, positive; equal priorities in the order
// scheduled), the timers of every target in the order the targets were
// first added, the script timers, and the functions queued for the main
// thread.
class Scheduler : public Ref {
public:
    // A timer scheduled with this repeat count never exhausts.
    static constexpr unsigned int REPEAT_FOREVER = 0xFFFFFFFEu;
    // The action manager's priority: before every other per-frame update.
    static constexpr int PRIORITY_SYSTEM = INT_MIN;

    Scheduler();
    ~Scheduler() override;

    float getTimeScale() const { return _timeScale; }
    // A scale that is negative or not finite is refused with a log line;
    // the old scale stays. 0 stops the clock.
    void setTimeScale(float timeScale);

    // One frame; the seconds are multiplied by the time scale.
    void update(float dt);

    // Callback timer under a key; scheduling the same key again for the
    // target restarts the timer with the new values.
    void schedule(const ccSchedulerFunc& callback, void* target, float interval, unsigned int repeat,
                  float delay, bool paused, const std::string& key);
    void schedule(const ccSchedulerFunc& callback, void* target, float interval, bool paused,
                  const std::string& key);
    void schedule(SEL_SCHEDULE selector, Ref* target, float interval, unsigned int repeat, float delay,
                  bool paused);
    void schedule(SEL_SCHEDULE selector, Ref* target, float interval, bool paused);

    // Calls target->update(dt) every frame.
    template <class T>
    void scheduleUpdate(T* target, int priority, bool paused)
    {
        scheduleUpdateSteps(&updateSteps<T>, target, priority, paused);
    }

    void schedulePerFrame(const ccSchedulerFunc& callback, void* target, int priority, bool paused);

    void unschedule(const std::string& key, void* target);
    void unschedule(SEL_SCHEDULE selector, Ref* target);
    void unscheduleUpdate(void* target);
    void unscheduleAllForTarget(void* target);
    void unscheduleAll();
    // Every timer and script timer, and the per-frame updates of at least
    // the given priority.
    void unscheduleAllWithMinPriority(int minPriority);

    bool isScheduled(const std::string& key, const void* target) const;
    bool isScheduled(SEL_SCHEDULE selector, const Ref* target) const;

    void pauseTarget(void* target);
    void resumeTarget(void* target);

    // Returns the entry id for unscheduleScriptEntry.
    unsigned int scheduleScriptFunc(int handler, float interval, bool paused);
    void unscheduleScriptEntry(unsigned int scheduleScriptEntryID);

    // Any thread: the function runs on the main thread at the end of the
    // next update, in the order queued.
    void performFunctionInVevedThread(std::function<void()> function);
    // Any thread: drops the queued functions without running them.
    void removeAllFunctionsToBePerformedInVevedThread();

private:
    // The walk's run function of scheduleUpdate: target->update(dt) for
    // each step in a row, with no std::function or other call between.
    template <class T>
    static const _walkStep* updateSteps(const _walkStep* step, const _walkStep* end,
                                        const std::uint64_t& liveVersion, std::uint64_t version, float dt)
    {
        do {
            static_cast<T*>(step->data)->update(dt);
            ++step;
        } while (step != end && step->run == &updateSteps<T> && liveVersion == version);
        return step;
    }
    void scheduleUpdateSteps(_walkSteps run, void* target, int priority, bool paused);
    void addPerFrame(const ccSchedulerFunc& callback, _walkSteps run, void* target, int priority, bool paused);

    void removeHashElement(_hashSelectorEntry* element);
    void removeUpdateFromHash(_listEntry* entry);
    void insertUpdate(_listEntry** list, const ccSchedulerFunc& callback, _walkSteps run, void* target, int priority,
                      bool paused);
    void runUpdates(float dt);
    void setTargetPaused(void* target, bool paused);
    _hashSelectorEntry* findTimers(const void* target) const;
    _hashSelectorEntry* timersFor(void* target, bool paused);
    void addTimer(_hashSelectorEntry* element, Timer* timer);
    void removeTimerAt(_hashSelectorEntry* element, int index);
    void updateScriptEntries(float dt);
    void runQueuedFunctions();

    float _timeScale = 1.0f;

    _listEntry* _updatesNegList = nullptr;
    _listEntry* _updates0List = nullptr;
    _listEntry* _updatesPosList = nullptr;
    _hashUpdateEntry* _hashForUpdates = nullptr;
    std::vector<_listEntry*> _updateDeleteVector;
    // The steps of the unpaused entries of the three lists in walk order,
    // taken by the last walk that saw no change of the lists; valid while
    // their version (moved on by every insertion, removal and change of a
    // paused flag) stays.
    std::vector<_walkStep> _updateWalk;
    size_t _updateWalkEnds[3] = {};
    std::uint64_t _updateListsVersion = 0;
    std::uint64_t _updateWalkVersion = 0;
    int _updateWalkDepth = 0;

    _hashSelectorEntry* _hashForTimers = nullptr;
    _hashSelectorEntry* _currentTarget = nullptr;
    bool _currentTargetSalvaged = false;
    bool _updateHashLocked = false;

    Vector<SchedulerScriptHandlerEntry*> _scriptHandlerEntries;

    std::vector<std::function<void()>> _functionsToPerform;
    std::mutex _performMutex;
};

} // namespace veved2d
