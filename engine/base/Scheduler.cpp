/*
 * Keeps two uthash tables keyed by target address, one for interval timers and one for per-frame
 * updates, and links the per-frame entries into three lists by the sign of their priority. A frame
 * enters through update, which scales the time, walks the three lists, then each target's timers,
 * then the script entries and the queued functions. Callbacks may schedule or unschedule while
 * they run, so removal during a frame only unlinks or marks what the walk may still hold, and
 * update frees it later. A version number, moved on by each change to the lists, tells the walk
 * whether its recorded steps still match them.
 */
#include "engine/base/Scheduler.h"

#include "engine/base/CheckedNumbers.h"
#include "engine/base/Log.h"
#include "engine/base/legacy/ccCArray.h"

#include <cstdlib>
#include <utility>

#include <uthash.h>
#include <utlist.h>

namespace veved2d {

// One per target with a per-frame update: run with data, the target for
// scheduleUpdate, this entry (for its callback) else.
struct _listEntry {
    // Links for the utlist macros: the head's prev is the tail, and the tail's next is null.
    _listEntry* prev;
    _listEntry* next;
    // Receives data through a _walkStep; for callback entries it is callbackSteps and data is the
    // entry itself.
    _walkSteps run;
    void* data;
    void* target;
    int priority;
    bool paused;
    // Set when the entry is unlinked during update, so that a walk which still reaches it over the
    // links does not run it.
    bool markedForDeletion;
    ccSchedulerFunc callback;

    // Wraps the entry in a range of one step. The run function stops at the end of the range
    // before it compares versions, so the two zeros passed for them have no effect.
    void runOnce(float dt)
    {
        const _walkStep step{run, data, next};
        run(&step, &step + 1, 0, 0, dt);
    }
};

// Finds a target's entry without searching the lists. It stores the address of the list head, not
// the head itself, because unlinking the first entry has to change that head.
struct _hashUpdateEntry {
    _listEntry** list;
    _listEntry* entry;
    void* target;
    UT_hash_handle hh;
};

// The timers of one target.
struct _hashSelectorEntry {
    // Null in a new record until restartOrMakeRoom creates the array.
    ccArray* timers;
    void* target;
    // Position of update's loop in timers; removeTimerAt moves it back when the array closes up
    // below or at it.
    int timerIndex;
    // The timer whose update is running, null between timers. Removal compares against it to
    // decide whether the timer needs an extra reference.
    Timer* currentTimer;
    bool paused;
    UT_hash_handle hh;
};

namespace scheduler_detail {

constexpr int kTimersCapacity = 10;
constexpr ssize_t kScriptEntriesReserve = 20;
constexpr size_t kFunctionsReserve = 30;

// For plain records only: no constructor runs, the zeroed memory stands for null pointers and
// false flags, and std::free gives it back.
template <class Record>
Record* zeroAllocated()
{
    auto* record = static_cast<Record*>(std::calloc(1, sizeof(Record)));
    if (!record)
        std::exit(-1);
    return record;
}

// The index of the target's first timer of the kind that matches, or -1;
// exhausted timers do not count when liveOnly is set.
template <class TimerKind, class Matches>
int findTimer(const _hashSelectorEntry* element, const Matches& matches, bool liveOnly)
{
    // A null element means the target has no record, so callers can pass the result of findTimers
    // straight in.
    if (!element || !element->timers)
        return -1;
    for (int i = 0; i < element->timers->num; ++i) {
        // One target can have keyed and selector timers in the same array; the cast skips those of
        // the other kind.
        auto* timer = dynamic_cast<TimerKind*>(element->timers->arr[i]);
        if (timer && (!liveOnly || !timer->isExhausted()) && matches(*timer))
            return i;
    }
    return -1;
}

// Restarts a live timer of the kind that matches and returns true;
// otherwise makes room for one more timer and returns false.
template <class TimerKind, class Matches>
bool restartOrMakeRoom(_hashSelectorEntry* element, const Matches& matches, float interval, unsigned int repeat,
                       float delay)
{
    if (!element->timers) {
        element->timers = ccArrayNew(kTimersCapacity);
        return false;
    }
    // A timer in its last firing is still in the array but already exhausted. It is passed over
    // here, so a callback that schedules itself again from that firing gets a new timer instead of
    // restarting one that is about to be cancelled.
    const int index = findTimer<TimerKind>(element, matches, true);
    if (index >= 0) {
        static_cast<Timer*>(element->timers->arr[index])->setupTimerWithInterval(interval, repeat, delay);
        return true;
    }
    // addTimer appends without asking for space, so the room is made here.
    ccArrayEnsureExtraCapacity(element->timers, 1);
    return false;
}

// The walk's run function of schedulePerFrame: the callbacks of the
// entries given as data.
const _walkStep* callbackSteps(const _walkStep* step, const _walkStep* end, const std::uint64_t& liveVersion,
                               std::uint64_t version, float dt)
{
    // The range must hold at least one step, since the first runs unchecked. After each call the
    // version is compared, because the callback may have removed or paused the entry of the next
    // step.
    do {
        static_cast<_listEntry*>(step->data)->callback(dt);
        ++step;
    } while (step != end && step->run == &callbackSteps && liveVersion == version);
    return step;
}

} // namespace scheduler_detail

// Timer

void Timer::setupTimerWithInterval(float seconds, unsigned int repeat, float delay)
{
    // Minus one marks a clock that has not started: update turns it into 0 and returns without
    // firing.
    _elapsed = -1.0f;
    _interval = seconds;
    _delay = delay;
    _useDelay = _delay > 0.0f;
    _repeat = repeat;
    _timesExecuted = 0;
    _runForever = _repeat == Scheduler::REPEAT_FOREVER;
}

bool Timer::isExhausted() const
{
    // The repeat count excludes the first firing: with a repeat of 2 the timer is exhausted once
    // _timesExecuted reaches 3.
    return !_runForever && _timesExecuted > _repeat;
}

void Timer::update(float dt)
{
    if (_elapsed == -1.0f) {
        _elapsed = 0.0f;
        _timesExecuted = 0;
        return;
    }

    _elapsed += dt;

    // The delay replaces the first period, and what is left over counts towards the interval. With
    // a delay of 2, an interval of 1 and 3.5 seconds elapsed, it fires with 2, keeps 1.5, fires
    // again with 1 and keeps 0.5.
    if (_useDelay) {
        if (_elapsed < _delay)
            return;
        // Counted before the call, so that during the last firing isExhausted is already true for
        // schedule and isScheduled.
        _timesExecuted += 1;
        trigger(_delay);
        _elapsed -= _delay;
        _useDelay = false;
        if (isExhausted()) {
            cancel();
            return;
        }
    }

    // A zero interval fires once per frame with the accumulated time.
    const float period = _interval > 0.0f ? _interval : _elapsed;
    // Catches up on missed periods: an interval of 0.5 with 1.75 seconds elapsed fires three times
    // and leaves 0.25 for the next frame.
    while (_elapsed >= period) {
        // The previous firing may have unscheduled this timer; the object is still alive through
        // the extra reference, but must not fire again.
        if (_aborted)
            return;
        _timesExecuted += 1;
        trigger(period);
        // Kept to notice a subtraction that changes nothing, as when 0.01 is taken from a float of
        // 1e9.
        const float before = _elapsed;
        _elapsed -= period;
        if (isExhausted()) {
            cancel();
            return;
        }
        if (_elapsed <= 0.0f)
            return;
        // A backlog too large for the period to shrink (a huge or infinite
        // frame time) would fire for ever: it is dropped.
        if (!(_elapsed < before)) {
            // Also reached with a zero interval and infinite time, where infinity minus infinity
            // gives NaN and the comparison with before fails.
            _elapsed = 0.0f;
            return;
        }
    }
}

bool TimerTargetSelector::initWithSelector(Scheduler* scheduler, SEL_SCHEDULE selector, Ref* target,
                                           float seconds, unsigned int repeat, float delay)
{
    _scheduler = scheduler;
    _target = target;
    _selector = selector;
    setupTimerWithInterval(seconds, repeat, delay);
    return true;
}

void TimerTargetSelector::trigger(float dt)
{
    if (_target && _selector)
        (_target->*_selector)(dt);
}

void TimerTargetSelector::cancel()
{
    // Goes through the normal removal, which also finds exhausted timers. The timer is the running
    // one at that point, so removeTimerAt keeps it alive until its update has returned.
    _scheduler->unschedule(_selector, _target);
}

bool TimerTargetCallback::initWithCallback(Scheduler* scheduler, const ccSchedulerFunc& callback, void* target,
                                           const std::string& key, float seconds, unsigned int repeat, float delay)
{
    _scheduler = scheduler;
    _target = target;
    // The callback and the key are copied, so the caller's own may go away after scheduling.
    _callback = callback;
    _key = key;
    setupTimerWithInterval(seconds, repeat, delay);
    return true;
}

void TimerTargetCallback::trigger(float dt)
{
    if (_callback)
        _callback(dt);
}

void TimerTargetCallback::cancel()
{
    _scheduler->unschedule(_key, _target);
}

// The repeat count stays 0, so after each firing update sees an exhausted timer and returns. The
// rest of the time is kept: an interval of 0.5 with 1.75 seconds elapsed fires once and leaves
// 1.25, which later frames work off one firing at a time.
bool TimerScriptHandler::initWithScriptHandler(int handler, float seconds)
{
    _scriptHandler = handler;
    _elapsed = -1.0f;
    _interval = seconds;
    return true;
}

void TimerScriptHandler::trigger(float dt)
{
    ScriptEngineProtocol* engine = ScriptEngineRegistry::getInstance()->getScriptEngine();
    // Without a script engine the firing is dropped, though the clock has moved on.
    if (!engine)
        return;
    ScheduleEventScriptData data{_scriptHandler, dt, nullptr};
    ScriptEvent event(kScriptScheduleEvent, &data);
    engine->sendScriptEvent(&event);
}

// Script timers are not in the timer table; their entries leave through unscheduleScriptEntry or
// unscheduleAllWithMinPriority.
void TimerScriptHandler::cancel()
{
}

// Scheduler

Scheduler::Scheduler()
{
    _scriptHandlerEntries.reserve(scheduler_detail::kScriptEntriesReserve);
    _functionsToPerform.reserve(scheduler_detail::kFunctionsReserve);
}

Scheduler::~Scheduler()
{
    // The lists and records are held by raw pointers, so destroying the members would not free
    // them.
    unscheduleAll();
    removeAllFunctionsToBePerformedInVevedThread();
}

// Must not be called for the record that update is walking, which still reads its timers and its
// link to the next record; _currentTargetSalvaged defers that case.
void Scheduler::removeHashElement(_hashSelectorEntry* element)
{
    ccArrayFree(element->timers);
    HASH_DEL(_hashForTimers, element);
    std::free(element);
}

_hashSelectorEntry* Scheduler::findTimers(const void* target) const
{
    _hashSelectorEntry* element = nullptr;
    // The key is the pointer's value, so the macro takes the address of the variable that holds
    // it.
    HASH_FIND_PTR(_hashForTimers, &target, element);
    return element;
}

// The target's record, made with the paused flag when there is none; an
// existing record keeps its flag.
_hashSelectorEntry* Scheduler::timersFor(void* target, bool paused)
{
    _hashSelectorEntry* element = findTimers(target);
    if (!element) {
        element = scheduler_detail::zeroAllocated<_hashSelectorEntry>();
        element->target = target;
        // The target field has to be set before this, since the macro hashes it. New records go to
        // the end of the table's order, so one added during update is still reached in that frame.
        HASH_ADD_PTR(_hashForTimers, target, element);
        element->paused = paused;
    }
    return element;
}

void Scheduler::addTimer(_hashSelectorEntry* element, Timer* timer)
{
    ccArrayAppendObject(element->timers, timer);
    // Gives up the reference from new, which leaves the timer to the array.
    timer->release();
}

void Scheduler::schedule(const ccSchedulerFunc& callback, void* target, float interval, bool paused,
                         const std::string& key)
{
    schedule(callback, target, interval, REPEAT_FOREVER, 0.0f, paused, key);
}

void Scheduler::schedule(const ccSchedulerFunc& callback, void* target, float interval, unsigned int repeat,
                         float delay, bool paused, const std::string& key)
{
    if (!target) {
        log("Scheduler::schedule: the target should not be null");
        return;
    }
    // unschedule ignores an empty key, so it could not remove such a timer again.
    if (key.empty()) {
        log("Scheduler::schedule: the key should not be empty");
        return;
    }

    _hashSelectorEntry* element = timersFor(target, paused);
    auto sameKey = [&key](const TimerTargetCallback& timer) { return timer.getKey() == key; };
    // A restarted timer keeps the callback it was made with; only interval, repeat and delay are
    // taken from this call.
    if (scheduler_detail::restartOrMakeRoom<TimerTargetCallback>(element, sameKey, interval, repeat, delay))
        return;

    auto* timer = new TimerTargetCallback();
    timer->initWithCallback(this, callback, target, key, interval, repeat, delay);
    addTimer(element, timer);
}

void Scheduler::schedule(SEL_SCHEDULE selector, Ref* target, float interval, bool paused)
{
    schedule(selector, target, interval, REPEAT_FOREVER, 0.0f, paused);
}

void Scheduler::schedule(SEL_SCHEDULE selector, Ref* target, float interval, unsigned int repeat, float delay,
                         bool paused)
{
    if (!target || !selector) {
        log("Scheduler::schedule: the target and the selector should not be null");
        return;
    }

    _hashSelectorEntry* element = timersFor(target, paused);
    auto sameSelector = [selector](const TimerTargetSelector& timer) { return timer.getSelector() == selector; };
    if (scheduler_detail::restartOrMakeRoom<TimerTargetSelector>(element, sameSelector, interval, repeat, delay))
        return;

    auto* timer = new TimerTargetSelector();
    timer->initWithSelector(this, selector, target, interval, repeat, delay);
    addTimer(element, timer);
}

void Scheduler::removeTimerAt(_hashSelectorEntry* element, int index)
{
    auto* timer = static_cast<Timer*>(element->timers->arr[index]);
    // The running loop releases an aborted timer after its update returns.
    if (timer == element->currentTimer && !timer->isAborted()) {
        // Removal from the array may drop the last reference while the timer's own update is on
        // the stack; this one keeps it until update sees the aborted flag and releases it.
        timer->retain();
        timer->setAborted();
    }

    ccArrayRemoveObjectAtIndex(element->timers, index, true);
    // Makes the loop's increment land on the right timer. If timer 2 is running and timer 0 is
    // removed, the index becomes 1 and then 2, where the former timer 3 now sits. A timer 0 that
    // removes itself gives -1, then 0.
    if (element->timerIndex >= index)
        element->timerIndex--;

    if (element->timers->num == 0) {
        // update still needs this record after the callback, so it is only flagged and update
        // frees it.
        if (_currentTarget == element)
            _currentTargetSalvaged = true;
        else
            removeHashElement(element);
    }
}

void Scheduler::unschedule(const std::string& key, void* target)
{
    if (!target || key.empty())
        return;
    _hashSelectorEntry* element = findTimers(target);
    auto sameKey = [&key](const TimerTargetCallback& timer) { return timer.getKey() == key; };
    // Exhausted timers are included, because cancel relies on this to remove a timer that has just
    // finished.
    const int index = scheduler_detail::findTimer<TimerTargetCallback>(element, sameKey, false);
    if (index >= 0)
        removeTimerAt(element, index);
}

void Scheduler::unschedule(SEL_SCHEDULE selector, Ref* target)
{
    if (!target || !selector)
        return;
    _hashSelectorEntry* element = findTimers(target);
    auto sameSelector = [selector](const TimerTargetSelector& timer) { return timer.getSelector() == selector; };
    const int index = scheduler_detail::findTimer<TimerTargetSelector>(element, sameSelector, false);
    if (index >= 0)
        removeTimerAt(element, index);
}

void Scheduler::insertUpdate(_listEntry** list, const ccSchedulerFunc& callback, _walkSteps run, void* target,
                             int priority, bool paused)
{
    auto* listElement = new _listEntry{nullptr, nullptr, run, target, target, priority, paused, false, callback};
    if (!run) {
        // callbackSteps needs the callback, not the target, so data is pointed at the entry.
        listElement->run = &scheduler_detail::callbackSteps;
        listElement->data = listElement;
    }

    // Before the first entry of a strictly greater priority, else at the
    // end; the priority-0 list holds only equal priorities.
    _listEntry* before = nullptr;
    // With priorities 1, 3 and 5 in the list, a new 3 goes before the 5 and so after the older 3.
    if (priority != 0) {
        _listEntry* element = nullptr;
        DL_FOREACH(*list, element)
        {
            if (priority < element->priority) {
                before = element;
                break;
            }
        }
    }
    if (before)
        DL_PREPEND_ELEM(*list, before, listElement);
    else
        DL_APPEND(*list, listElement);
    // Makes the recorded steps stale; a walk that is running by them changes over to the links.
    ++_updateListsVersion;

    auto* hashElement = scheduler_detail::zeroAllocated<_hashUpdateEntry>();
    hashElement->target = target;
    hashElement->list = list;
    hashElement->entry = listElement;
    HASH_ADD_PTR(_hashForUpdates, target, hashElement);
}

void Scheduler::schedulePerFrame(const ccSchedulerFunc& callback, void* target, int priority, bool paused)
{
    addPerFrame(callback, nullptr, target, priority, paused);
}

void Scheduler::scheduleUpdateSteps(_walkSteps run, void* target, int priority, bool paused)
{
    addPerFrame(ccSchedulerFunc(), run, target, priority, paused);
}

void Scheduler::addPerFrame(const ccSchedulerFunc& callback, _walkSteps run, void* target, int priority, bool paused)
{
    if (!target) {
        log("Scheduler::schedulePerFrame: the target should not be null");
        return;
    }

    _hashUpdateEntry* hashElement = nullptr;
    HASH_FIND_PTR(_hashForUpdates, &target, hashElement);
    if (hashElement) {
        // With an unchanged priority the existing entry stays as it is, including its callback and
        // paused flag. Another priority means another place, so the entry is removed and inserted
        // again.
        if (hashElement->entry->priority == priority)
            return;
        unscheduleUpdate(target);
    }

    _listEntry** list = priority == 0 ? &_updates0List : (priority < 0 ? &_updatesNegList : &_updatesPosList);
    insertUpdate(list, callback, run, target, priority, paused);
}

void Scheduler::removeUpdateFromHash(_listEntry* entry)
{
    _hashUpdateEntry* element = nullptr;
    HASH_FIND_PTR(_hashForUpdates, &entry->target, element);
    if (!element)
        return;

    // An unlinked entry keeps its own links, so a walk that holds it can
    // still step on; it is freed when the walk is over.
    DL_DELETE(*element->list, element->entry);
    ++_updateListsVersion;
    // The walk or a recorded step may still point at the entry, so update deletes it at the end.
    // The hash record below goes at once, which lets the target be scheduled again within the same
    // frame.
    if (_updateHashLocked) {
        element->entry->markedForDeletion = true;
        _updateDeleteVector.push_back(element->entry);
    } else {
        delete element->entry;
    }

    HASH_DEL(_hashForUpdates, element);
    std::free(element);
}

void Scheduler::unscheduleUpdate(void* target)
{
    if (!target)
        return;
    _hashUpdateEntry* element = nullptr;
    HASH_FIND_PTR(_hashForUpdates, &target, element);
    if (element)
        removeUpdateFromHash(element->entry);
}

void Scheduler::unscheduleAllForTarget(void* target)
{
    if (!target)
        return;

    _hashSelectorEntry* element = findTimers(target);
    if (element) {
        Timer* running = element->currentTimer;
        // The same hand-over as in removeTimerAt, done before the array lets go of its timers. A
        // running timer that is no longer in the array already got its extra reference when it was
        // removed.
        if (running && ccArrayContainsObject(element->timers, running) && !running->isAborted()) {
            running->retain();
            running->setAborted();
        }
        ccArrayRemoveAllObjects(element->timers);

        if (_currentTarget == element)
            _currentTargetSalvaged = true;
        else
            removeHashElement(element);
    }

    unscheduleUpdate(target);
}

void Scheduler::unscheduleAll()
{
    // The lowest int, so each priority passes the comparison.
    unscheduleAllWithMinPriority(PRIORITY_SYSTEM);
}

void Scheduler::unscheduleAllWithMinPriority(int minPriority)
{
    for (_hashSelectorEntry* element = _hashForTimers; element != nullptr;) {
        // Read first, since the call may free the element.
        auto* next = static_cast<_hashSelectorEntry*>(element->hh.next);
        unscheduleAllForTarget(element->target);
        element = next;
    }

    _listEntry* entry = nullptr;
    _listEntry* tmp = nullptr;
    // A minimum of -5 removes negative updates from -5 up and all of the other two lists; a
    // minimum of 1 leaves the negative and zero lists alone.
    if (minPriority < 0) {
        DL_FOREACH_SAFE(_updatesNegList, entry, tmp)
        {
            if (entry->priority >= minPriority)
                unscheduleUpdate(entry->target);
        }
    }
    if (minPriority <= 0) {
        DL_FOREACH_SAFE(_updates0List, entry, tmp)
        {
            unscheduleUpdate(entry->target);
        }
    }
    DL_FOREACH_SAFE(_updatesPosList, entry, tmp)
    {
        if (entry->priority >= minPriority)
            unscheduleUpdate(entry->target);
    }

    _scriptHandlerEntries.clear();
}

bool Scheduler::isScheduled(const std::string& key, const void* target) const
{
    if (!target || key.empty())
        return false;
    auto sameKey = [&key](const TimerTargetCallback& timer) { return timer.getKey() == key; };
    // A timer in its last firing no longer counts as scheduled, while a paused one does.
    return scheduler_detail::findTimer<TimerTargetCallback>(findTimers(target), sameKey, true) >= 0;
}

bool Scheduler::isScheduled(SEL_SCHEDULE selector, const Ref* target) const
{
    if (!target || !selector)
        return false;
    auto sameSelector = [selector](const TimerTargetSelector& timer) { return timer.getSelector() == selector; };
    return scheduler_detail::findTimer<TimerTargetSelector>(findTimers(target), sameSelector, true) >= 0;
}

void Scheduler::pauseTarget(void* target)
{
    setTargetPaused(target, true);
}

void Scheduler::resumeTarget(void* target)
{
    setTargetPaused(target, false);
}

void Scheduler::setTargetPaused(void* target, bool paused)
{
    if (!target)
        return;
    _hashSelectorEntry* element = findTimers(target);
    // One flag stops all timers of the target; they keep their elapsed time.
    if (element)
        element->paused = paused;

    _hashUpdateEntry* elementUpdate = nullptr;
    HASH_FIND_PTR(_hashForUpdates, &target, elementUpdate);
    // The recorded steps hold only unpaused entries, so a real change makes them stale, while
    // pausing a paused target costs no new recording.
    if (elementUpdate && elementUpdate->entry->paused != paused) {
        elementUpdate->entry->paused = paused;
        ++_updateListsVersion;
    }
}

unsigned int Scheduler::scheduleScriptFunc(int handler, float interval, bool paused)
{
    SchedulerScriptHandlerEntry* entry = SchedulerScriptHandlerEntry::create(handler, interval, paused);
    // Added at the end, and updateScriptEntries walks backwards, so newer entries run before older
    // ones.
    _scriptHandlerEntries.pushBack(entry);
    return static_cast<unsigned int>(entry->getEntryId());
}

void Scheduler::unscheduleScriptEntry(unsigned int scheduleScriptEntryID)
{
    for (ssize_t i = _scriptHandlerEntries.size() - 1; i >= 0; --i) {
        SchedulerScriptHandlerEntry* entry = _scriptHandlerEntries.at(i);
        if (static_cast<unsigned int>(entry->getEntryId()) == scheduleScriptEntryID) {
            // Only marked: the list does not shift under a running walk, and updateScriptEntries
            // erases the entry when it next reaches it.
            entry->markForDeletion();
            break;
        }
    }
}

void Scheduler::performFunctionInVevedThread(std::function<void()> function)
{
    std::lock_guard<std::mutex> lock(_performMutex);
    _functionsToPerform.push_back(std::move(function));
}

void Scheduler::removeAllFunctionsToBePerformedInVevedThread()
{
    // Destroyed outside the lock: what they hold may queue or remove more.
    std::vector<std::function<void()>> functions;
    {
        std::lock_guard<std::mutex> lock(_performMutex);
        functions.swap(_functionsToPerform);
    }
}

void Scheduler::setTimeScale(float timeScale)
{
    if (!checked::finite(timeScale) || timeScale < 0.0f) {
        log("Scheduler::setTimeScale: a time scale of %g is refused; it stays %g", static_cast<double>(timeScale),
            static_cast<double>(_timeScale));
        return;
    }
    _timeScale = timeScale;
}

void Scheduler::update(float dt)
{
    // From here until the flag is cleared, removed per-frame entries are kept in
    // _updateDeleteVector instead of being deleted.
    _updateHashLocked = true;

    if (_timeScale != 1.0f)
        dt *= _timeScale;

    runUpdates(dt);

    for (_hashSelectorEntry* element = _hashForTimers; element != nullptr;) {
        _currentTarget = element;
        _currentTargetSalvaged = false;

        if (!element->paused) {
            // The index is read back from the record: removals during a
            // call adjust it.
            for (element->timerIndex = 0; element->timerIndex < element->timers->num; ++(element->timerIndex)) {
                element->currentTimer = static_cast<Timer*>(element->timers->arr[element->timerIndex]);
                element->currentTimer->update(dt);
                // Pays back the reference taken when the timer was removed during its own update.
                // It may destroy the timer, so currentTimer is cleared right after.
                if (element->currentTimer->isAborted())
                    element->currentTimer->release();
                element->currentTimer = nullptr;
            }
        }

        // Read after the timers have run, so records added or removed by them are taken into
        // account, and before the current record may be freed.
        element = static_cast<_hashSelectorEntry*>(element->hh.next);

        // The count is checked again because a callback may have scheduled a new timer after
        // removing the last one; the record then stays.
        if (_currentTargetSalvaged && _currentTarget->timers->num == 0)
            removeHashElement(_currentTarget);
    }

    for (_listEntry* removed : _updateDeleteVector)
        delete removed;
    _updateDeleteVector.clear();

    _updateHashLocked = false;
    // Script timers and queued functions run after this, so removing a target's timers there frees
    // its record directly.
    _currentTarget = nullptr;

    updateScriptEntries(dt);
    runQueuedFunctions();
}

// The per-frame updates, list by list. The next entry is taken before the
// callback runs, so a callback may remove its own entry (or any other:
// removed entries stay linked and alive, marked, until the walk is over).
// While the lists stay as the last walk saw them, the walk runs the steps
// it took then; once a call changes them, it goes on over the links from
// the entry that came next.
void Scheduler::runUpdates(float dt)
{
    _listEntry* const* const heads[] = {&_updatesNegList, &_updates0List, &_updatesPosList};
    const std::uint64_t version = _updateListsVersion;
    // Only the outermost walk takes or writes the steps.
    const bool outermost = _updateWalkDepth++ == 0;
    // Steps recorded under the same version still match the lists. Both versions start at 0 with
    // no steps, which is right for empty lists.
    const bool bySteps = outermost && _updateWalkVersion == version;
    const bool taking = outermost && !bySteps;
    if (taking)
        _updateWalk.clear();

    size_t begin = 0;
    for (int list = 0; list < 3; ++list) {
        _listEntry* entry = *heads[list];
        if (bySteps) {
            const size_t end = _updateWalkEnds[list];
            // If a callback in an earlier list changed something, this list is walked over its
            // links from the head.
            if (_updateListsVersion == version) {
                const _walkStep* step = _updateWalk.data() + begin;
                const _walkStep* const stop = _updateWalk.data() + end;
                // Skips the link loop below when all steps run through without a change.
                entry = nullptr;
                while (step != stop) {
                    // One call covers a row of steps with the same run function: three updates of
                    // one type followed by two callbacks take two calls.
                    step = step->run(step, stop, _updateListsVersion, version, dt);
                    if (_updateListsVersion != version) {
                        // The link was recorded from the list, not from the next step, so it may
                        // name an entry that was paused then. If the last callback resumed that
                        // entry, the link loop now runs it.
                        entry = step[-1].next;
                        break;
                    }
                }
            }
            // Moves on even when the steps were not used, so that the next list starts at its own
            // part.
            begin = end;
        }
        for (_listEntry* next = nullptr; entry; entry = next) {
            next = entry->next;
            // Recorded before the entry runs; if its callback then changes the lists, the whole
            // recording is left unused by the check at the end.
            if (taking && !entry->paused)
                _updateWalk.push_back(_walkStep{entry->run, entry->data, next});
            if (!entry->paused && !entry->markedForDeletion)
                entry->runOnce(dt);
        }
        if (taking)
            _updateWalkEnds[list] = _updateWalk.size();
    }

    // A recording cut across by a change keeps the old version number, which no longer matches, so
    // the next outermost walk records afresh.
    if (taking && _updateListsVersion == version)
        _updateWalkVersion = version;
    --_updateWalkDepth;
}

void Scheduler::updateScriptEntries(float dt)
{
    // A script timer may unschedule everything, so the size is checked on
    // every step and the entry kept alive while its timer runs.
    for (ssize_t i = _scriptHandlerEntries.size() - 1; i >= 0; --i) {
        // After a script timer has cleared the list, the index may lie past the end; the loop
        // counts down until it fits again.
        if (i >= _scriptHandlerEntries.size())
            continue;
        SchedulerScriptHandlerEntry* entry = _scriptHandlerEntries.at(i);
        if (entry->isMarkedForDeletion()) {
            // Walking backwards, this shifts only entries that were already visited.
            _scriptHandlerEntries.erase(i);
        } else if (!entry->isPaused()) {
            entry->retain();
            entry->getTimer()->update(dt);
            entry->release();
        }
    }
}

void Scheduler::runQueuedFunctions()
{
    std::vector<std::function<void()>> functions;
    {
        std::lock_guard<std::mutex> lock(_performMutex);
        if (_functionsToPerform.empty())
            return;
        // The functions run without the lock, so they may queue more. Those land in the emptied
        // member and wait for the next update, and clearing the queue from one of them does not
        // stop the rest of this batch.
        functions.swap(_functionsToPerform);
    }
    for (const auto& function : functions)
        function();
}

} // namespace veved2d
