// cc.Ref, cc.Scheduler, cc.Timer, cc.Touch and cc.UserDefault.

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

// A script releases only the references it holds (see toluafixGrantReference):
// any other would be one of the engine's, freeing the object under it.
void retainForScript(Ref* object)
{
    object->retain();
    toluafixGrantReference(object);
}

void releaseForScript(Ref* object)
{
    if (!toluafixTakeReference(object))
        throw std::runtime_error("cc.Ref:release: the script holds no reference to this object (retain it first)");
    object->release();
}

// The count a script reads leaves out the holds of the calls running now
// (this one's included): they are no reference a script made.
unsigned int referenceCountForScript(Ref* object)
{
    return object->getReferenceCount() - static_cast<unsigned int>(heldByCalls(object));
}

const Row kRefRows[] = {
    method<Ref, Func<&retainForScript>>("retain"),
    method<Ref, Func<&releaseForScript>>("release"),
    method<Ref, Func<&referenceCountForScript>>("getReferenceCount"),
};

const Row kSchedulerRows[] = {
    constructor<Scheduler, New<>>(),
    method<Scheduler, Member<&Scheduler::getTimeScale>>("getTimeScale"),
    method<Scheduler, Member<&Scheduler::setTimeScale, Float>>("setTimeScale"),
    method<Scheduler, Member<&Scheduler::removeAllFunctionsToBePerformedInVevedThread>>(
        "removeAllFunctionsToBePerformedInVevedThread"),
};

const Row kTimerRows[] = {
    method<Timer, Member<&Timer::setupTimerWithInterval, Float, UInt, Float>>("setupTimerWithInterval"),
    method<Timer, Member<&Timer::update, Float>>("update"),
    method<Timer, Member<&Timer::trigger, Float>>("trigger"),
    method<Timer, Member<&Timer::cancel>>("cancel"),
    method<Timer, Member<&Timer::isExhausted>>("isExhausted"),
    method<Timer, Member<&Timer::isAborted>>("isAborted"),
    method<Timer, Member<&Timer::setAborted>>("setAborted"),
};

const Row kTouchRows[] = {
    constructor<Touch, New<>>(),
    method<Touch,
           Member<overload<void(int, float, float, float, float)>(&Touch::setTouchInfo), Int, Float, Float, Float,
                  Float>,
           Member<overload<void(int, float, float)>(&Touch::setTouchInfo), Int, Float, Float>>("setTouchInfo"),
    method<Touch, Member<&Touch::getID>>("getId", "getID"),
    method<Touch, Member<&Touch::getLocation>>("getLocation"),
    method<Touch, Member<&Touch::getPreviousLocation>>("getPreviousLocation"),
    method<Touch, Member<&Touch::getStartLocation>>("getStartLocation"),
    method<Touch, Member<&Touch::getDelta>>("getDelta"),
    method<Touch, Member<&Touch::getLocationInView>>("getLocationInView"),
    method<Touch, Member<&Touch::getPreviousLocationInView>>("getPreviousLocationInView"),
    method<Touch, Member<&Touch::getStartLocationInView>>("getStartLocationInView"),
    method<Touch, Member<&Touch::getCurrentForce>>("getCurrentForce"),
    method<Touch, Member<&Touch::getMaxForce>>("getMaxForce"),
};

using UD = UserDefault;

// The instance rows act on the one shared instance, never on the pointer
// a kept userdata holds (it may have been destroyed since); the key is cut
// at its first zero byte. Without an instance, getters give R().
template <auto M, class... A>
auto onSharedInstance(UD*, const std::string& key, A... a)
{
    using R = decltype((std::declval<UD*>()->*M)(key.c_str(), a...));
    UD* shared = UD::getInstance();
    if (!shared)
        return R();
    return (shared->*M)(key.c_str(), a...);
}

void flushSharedInstance(UD*)
{
    if (UD* shared = UD::getInstance())
        shared->flush();
}

const Row kUserDefaultRows[] = {
    method<UD, Func<&onSharedInstance<overload<bool(const char*, bool)>(&UD::getBoolForKey), bool>, Str, Bool>,
           Func<&onSharedInstance<overload<bool(const char*)>(&UD::getBoolForKey)>, Str>>("getBoolForKey"),
    method<UD, Func<&onSharedInstance<overload<int(const char*, int)>(&UD::getIntegerForKey), int>, Str, Int>,
           Func<&onSharedInstance<overload<int(const char*)>(&UD::getIntegerForKey)>, Str>>("getIntegerForKey"),
    method<UD, Func<&onSharedInstance<overload<float(const char*, float)>(&UD::getFloatForKey), float>, Str, Float>,
           Func<&onSharedInstance<overload<float(const char*)>(&UD::getFloatForKey)>, Str>>("getFloatForKey"),
    method<UD, Func<&onSharedInstance<overload<double(const char*, double)>(&UD::getDoubleForKey), double>, Str, Double>,
           Func<&onSharedInstance<overload<double(const char*)>(&UD::getDoubleForKey)>, Str>>("getDoubleForKey"),
    method<UD,
           Func<&onSharedInstance<overload<std::string(const char*, const std::string&)>(&UD::getStringForKey), const std::string&>,
                Str, Str>,
           Func<&onSharedInstance<overload<std::string(const char*)>(&UD::getStringForKey)>, Str>>("getStringForKey"),
    method<UD, Func<&onSharedInstance<&UD::setBoolForKey, bool>, Str, Bool>>("setBoolForKey"),
    method<UD, Func<&onSharedInstance<&UD::setIntegerForKey, int>, Str, Int>>("setIntegerForKey"),
    method<UD, Func<&onSharedInstance<&UD::setFloatForKey, float>, Str, Float>>("setFloatForKey"),
    method<UD, Func<&onSharedInstance<&UD::setDoubleForKey, double>, Str, Double>>("setDoubleForKey"),
    method<UD, Func<&onSharedInstance<&UD::setStringForKey, const std::string&>, Str, Str>>("setStringForKey"),
    method<UD, Func<&onSharedInstance<&UD::deleteValueForKey>, Str>>("deleteValueForKey"),
    method<UD, Func<&flushSharedInstance>>("flush"),
    function<UD, Static<&UD::destroyInstance>>("destroyInstance"),
    function<UD, Static<&UD::getXMLFilePath>>("getXMLFilePath"),
    function<UD, Static<&UD::isXMLFileExist>>("isXMLFileExist"),
};

} // namespace lua_cc_base

const binder::ClassTable kCc_Ref = binder::classTable<Ref>("", lua_cc_base::kRefRows);
const binder::ClassTable kCc_Scheduler = binder::classTable<Scheduler>("cc.Ref", lua_cc_base::kSchedulerRows);
const binder::ClassTable kCc_Timer = binder::classTable<Timer>("cc.Ref", lua_cc_base::kTimerRows);
const binder::ClassTable kCc_Touch = binder::classTable<Touch>("cc.Ref", lua_cc_base::kTouchRows);
const binder::ClassTable kCc_UserDefault = binder::classTable<UserDefault>("", lua_cc_base::kUserDefaultRows);

} // namespace veved2d
