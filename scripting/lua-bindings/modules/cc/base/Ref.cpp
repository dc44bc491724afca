// cc.Ref.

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

} // namespace lua_cc_base

const binder::ClassTable kCc_Ref = binder::classTable<Ref>("", lua_cc_base::kRefRows);

} // namespace veved2d
