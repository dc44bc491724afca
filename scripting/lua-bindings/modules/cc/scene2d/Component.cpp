// cc.Component.

#include "scripting/lua-bindings/modules/cc/Catalogue.h"
#include "scripting/lua-bindings/modules/cc/Classes.h"

#include "engine/scene2d/nodes/Component.h"
#include "engine/scene2d/nodes/Node.h"

namespace veved2d {
namespace luacc_component {
using namespace binder;

using C = Component;
// init, onAdd, onRemove and update are ordinary rows, so a script can call them at any time and
// nothing here keeps them in order. setOwner passes nil on as a null node.
const Row kComponentRows[] = {
    method<C, Member<&C::setEnabled, Bool>>("setEnabled"),
    method<C, Member<&C::onRemove>>("onRemove"),
    method<C, Member<&C::setName, Str>>("setName"),
    method<C, Member<&C::isEnabled>>("isEnabled"),
    method<C, Member<&C::update, Float>>("update"),
    method<C, Member<&C::getOwner>>("getOwner"),
    method<C, Member<&C::init>>("init"),
    method<C, Member<&C::setOwner, Obj<Node>>>("setOwner"),
    method<C, Member<&C::getName>>("getName"),
    method<C, Member<&C::onAdd>>("onAdd"),
    function<C, Static<&C::create>>("create"),
};

} // namespace luacc_component

// ComponentLua's table gives cc.Component as its parent, so renaming this class would break that
// link.
const binder::ClassTable kCc_Component = binder::classTable<Component>("cc.Ref", luacc_component::kComponentRows);

} // namespace veved2d
