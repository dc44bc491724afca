// cc.Touch.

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

// The two setTouchInfo forms differ in their argument count: setTouchInfo(1, 10, 20) fits the
// three-argument form, and adding two more floats selects the five-argument one. The id getter is
// one C++ member under two Lua names, getId and getID, so scripts using either spelling keep
// working.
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

} // namespace lua_cc_base

// Naming cc.Ref as the base gives touches the script-side retain and release, with their check
// that a script gives back only the references it holds.
const binder::ClassTable kCc_Touch = binder::classTable<Touch>("cc.Ref", lua_cc_base::kTouchRows);

} // namespace veved2d
