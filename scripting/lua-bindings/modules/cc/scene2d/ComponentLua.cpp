// cc.ComponentLua.

#include "scripting/lua-bindings/modules/cc/Catalogue.h"
#include "scripting/lua-bindings/modules/cc/Classes.h"

#include "engine/scene2d/nodes/Component.h"
#include "engine/scene2d/nodes/Node.h"
#include "scripting/lua-engine/ComponentLua.h"

namespace veved2d {
namespace binder {
// "new" makes sure of the registry table, then keeps the path unchanged.
template <>
struct Construct<ComponentLua> {
    static ComponentLua* make(const std::string& path)
    {
        ComponentLua::initClass();
        return new ComponentLua(path);
    }
};
} // namespace binder

namespace luacc_component {
using namespace binder;

// Calls Fn, which pushes one value onto the calling state: that value is the result.
template <auto Fn>
struct LeftOnTop : FormBase<LeftOnTop<Fn>> {
    template <class T, class D, class S, size_t... I>
    static int call(lua_State* L, void* self, S&, std::index_sequence<I...>)
    {
        (detail::castObject<T>(self)->*Fn)(L);
        return 1;
    }
};

using CL = ComponentLua;
const Row kComponentLuaRows[] = {
    constructor<CL, New<Str>>(),
    method<CL, LeftOnTop<static_cast<void (CL::*)(lua_State*) const>(&CL::getScriptObject)>>(
        "getScriptObject"),
    method<CL, Member<&CL::update, Float>>("update"),
    function<CL, Static<&CL::create, Str>>("create"),
};

} // namespace luacc_component

const binder::ClassTable kCc_ComponentLua =
    binder::classTable<ComponentLua>("cc.Component", luacc_component::kComponentLuaRows);

} // namespace veved2d
