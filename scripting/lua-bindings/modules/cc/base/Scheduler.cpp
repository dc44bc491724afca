// cc.Scheduler and cc.Timer.

#include "scripting/lua-bindings/modules/cc/Catalogue.h"
#include "scripting/lua-bindings/modules/cc/Classes.h"

#include "engine/base/Ref.h"
#include "engine/base/Scheduler.h"
#include "engine/base/settings/UserDefault.h"
#include "engine/base/events/Touch.h"

#include <stdexcept>
#include <string>
#include <utility>

namespace veved2d {

namespace lua_cc_base {
using namespace binder;

// A script can create a scheduler with no arguments, read or set its time scale, and clear queued
// functions. No row in this table schedules or unschedules a callback.
const Row kSchedulerRows[] = {
    constructor<Scheduler, New<>>(),
    method<Scheduler, Member<&Scheduler::getTimeScale>>("getTimeScale"),
    method<Scheduler, Member<&Scheduler::setTimeScale, Float>>("setTimeScale"),
    method<Scheduler, Member<&Scheduler::removeAllFunctionsToBePerformedInVevedThread>>(
        "removeAllFunctionsToBePerformedInVevedThread"),
};

// There is no constructor row, so this table gives a script no way to make a timer; the rows work
// on one it already holds. Setup takes its three numbers in the order float, unsigned integer,
// float.
const Row kTimerRows[] = {
    method<Timer, Member<&Timer::setupTimerWithInterval, Float, UInt, Float>>("setupTimerWithInterval"),
    method<Timer, Member<&Timer::update, Float>>("update"),
    method<Timer, Member<&Timer::trigger, Float>>("trigger"),
    method<Timer, Member<&Timer::cancel>>("cancel"),
    method<Timer, Member<&Timer::isExhausted>>("isExhausted"),
    method<Timer, Member<&Timer::isAborted>>("isAborted"),
    method<Timer, Member<&Timer::setAborted>>("setAborted"),
};

} // namespace lua_cc_base

// The string names the Lua base class, which is how retain, release and getReferenceCount from the
// cc.Ref rows reach a scheduler.
const binder::ClassTable kCc_Scheduler = binder::classTable<Scheduler>("cc.Ref", lua_cc_base::kSchedulerRows);
const binder::ClassTable kCc_Timer = binder::classTable<Timer>("cc.Ref", lua_cc_base::kTimerRows);

} // namespace veved2d
