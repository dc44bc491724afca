// cc.UserDefault.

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

using UD = UserDefault;

// The instance rows act on the one shared instance, never on the pointer
// a kept userdata holds (it may have been destroyed since); the key is cut
// at its first zero byte. Without an instance, getters give R().
template <auto M, class... A>
auto onSharedInstance(UD*, const std::string& key, A... a)
{
    using R = decltype((std::declval<UD*>()->*M)(key.c_str(), a...));
    UD* shared = UD::getInstance();
    // R is worked out from an unevaluated call, so it follows whichever member M names. Without an
    // instance even a default passed by the script is ignored: getIntegerForKey with default 5
    // gives 0. For the setters R is void, and returning R() is still valid, so one template serves
    // both.
    if (!shared)
        return R();
    // The extra arguments have the types written in the row's template list; const std::string&
    // there passes the converted string on by reference instead of copying it.
    return (shared->*M)(key.c_str(), a...);
}

// Separate from the template above because flush takes no key; the receiver is ignored here too.
void flushSharedInstance(UD*)
{
    if (UD* shared = UD::getInstance())
        shared->flush();
}

// Each getter has a form with a default and a form with the key alone, told apart by count: a key
// and 3 reaches the two-argument member, the key alone the other. The overload casts are needed
// because the getters are overloaded in C++. The setters name their member directly, so a second
// C++ overload of one would need a cast here as well. The last three rows are static functions and
// take no receiver.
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

const binder::ClassTable kCc_UserDefault = binder::classTable<UserDefault>("", lua_cc_base::kUserDefaultRows);

} // namespace veved2d
