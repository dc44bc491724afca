#pragma once

// Engine objects with Lua classes for the tests: "cc.Ref" and its subclasses
// "cc.Node" (for Node) and "test.Thing" (for TestThing), plus "test.isNull" telling
// whether a userdata's object pointer was cleared.

#include "engine/base/Ref.h"
#include "engine/scene2d/nodes/Node.h"
#include "scripting/lua-engine/LuaBasicConversions.h"

#include <lua.hpp>
#include <tolua++.h>

#include <typeinfo>

namespace luatest {

class TestThing : public veved2d::Ref {
public:
    static TestThing* make() { return new TestThing(); }
};

// Registered nowhere: pushed under the name its pusher gives.
class UnregisteredThing : public veved2d::Ref {
public:
    static UnregisteredThing* make() { return new UnregisteredThing(); }
};

inline int luaIsNull(lua_State* L)
{
    lua_pushboolean(L, tolua_tousertype(L, 1, nullptr) == nullptr);
    return 1;
}

inline void registerTestClasses(lua_State* L)
{
    tolua_open(L);
    tolua_usertype(L, "cc.Ref");
    tolua_usertype(L, "cc.Node");
    tolua_usertype(L, "test.Thing");
    tolua_module(L, nullptr, 0);
    tolua_beginmodule(L, nullptr);
    tolua_module(L, "cc", 0);
    tolua_beginmodule(L, "cc");
    tolua_cclass(L, "Ref", "cc.Ref", "", nullptr);
    tolua_cclass(L, "Node", "cc.Node", "cc.Ref", nullptr);
    tolua_endmodule(L);
    tolua_module(L, "test", 0);
    tolua_beginmodule(L, "test");
    tolua_cclass(L, "Thing", "test.Thing", "cc.Ref", nullptr);
    tolua_function(L, "isNull", luaIsNull);
    tolua_endmodule(L);
    tolua_endmodule(L);
    luaconv_typeid_to_lua_type[typeid(TestThing).name()] = "test.Thing";
    luaconv_typeid_to_lua_type[typeid(veved2d::Node).name()] = "cc.Node";
}

} // namespace luatest
