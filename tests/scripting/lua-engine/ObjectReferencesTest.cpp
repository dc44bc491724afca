/*
 * Checks the link between engine objects and their Lua userdata, and the ids given to Lua
 * functions. A pushed object gets an id, and registry tables keyed by it hold its class name and
 * pointer, while a root table keyed by the pointer keeps the userdata alive. Removing an object
 * clears the entries under its id, whether its destructor or a direct call asks for it.
 */
#include "scripting/lua-engine/ToluaFix.h"
#include "support/LuaTestHost.h"
#include "TestObjects.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class ObjectReferences : public testsupport::LuaTestHost {
protected:
    void SetUp() override
    {
        LuaTestHost::SetUp();
        luatest::registerTestClasses(L);
    }

    // registry[table][key] as text ("nil" when absent).
    std::string mapping(const char* table, int key)
    {
        lua_getfield(L, LUA_REGISTRYINDEX, table);
        lua_rawgeti(L, -1, key);
        // A present value that is no string reads as set.
        std::string text = lua_isnil(L, -1) ? "nil" : lua_isstring(L, -1) ? lua_tostring(L, -1) : "set";
        lua_pop(L, 2);
        return text;
    }
};

TEST_F(ObjectReferences, SameObjectSameUserdataAndItsMostDerivedClass)
{
    luatest::TestThing* thing = luatest::TestThing::make();
    stack->pushRefObject(thing, "cc.Ref");
    lua_setglobal(L, "a");
    stack->pushRefObject(thing, "cc.Ref");
    lua_setglobal(L, "b");
    EXPECT_EQ(eval("rawequal(a, b)"), "true");
    EXPECT_EQ(eval("tolua.type(a)"), "test.Thing");
    EXPECT_EQ(thing->_luaID, static_cast<int>(thing->_ID));
    EXPECT_EQ(mapping(TOLUA_REFID_TYPE_MAPPING, thing->_luaID), "test.Thing");

    // An unregistered class is pushed under the pusher's name.
    luatest::UnregisteredThing* other = luatest::UnregisteredThing::make();
    stack->pushRefObject(other, "cc.Ref");
    lua_setglobal(L, "c");
    EXPECT_EQ(eval("tolua.type(c)"), "cc.Ref");

    // Null objects and unknown classes push nil.
    EXPECT_EQ(toluafixPushRefObject(L, 1, nullptr, thing, "cc.Ref"), -1);
    EXPECT_TRUE(lua_isnil(L, -1));
    int slot = 0;
    EXPECT_EQ(toluafixPushRefObject(L, 5, &slot, nullptr, "cc.Ref"), -1);
    luatest::UnregisteredThing* third = luatest::UnregisteredThing::make();
    EXPECT_EQ(toluafixPushRefObject(L, third->_ID, &third->_luaID, third, "no.SuchClass"), -1);
    // A failed push must leave the object's id at 0, as if Lua had never seen it.
    EXPECT_EQ(third->_luaID, 0);
    // Each of the three failed pushes left its nil.
    EXPECT_EQ(lua_gettop(L), 3);
    lua_settop(L, 0);
    third->release();
    other->release();
    thing->release();
}

TEST_F(ObjectReferences, DestroyedObjectsUserdataRefersToNothing)
{
    luatest::TestThing* thing = luatest::TestThing::make();
    // Read while the object exists; the checks after its release need the id.
    const int refid = static_cast<int>(thing->_ID);
    stack->pushRefObject(thing, "cc.Ref");
    lua_setglobal(L, "kept");
    EXPECT_EQ(eval("test.isNull(kept)"), "false");

    thing->release();  // the engine hears of it through the object's destructor
    EXPECT_EQ(eval("test.isNull(kept)"), "true");
    EXPECT_EQ(eval("tolua.type(kept)"), "test.Thing");
    EXPECT_EQ(mapping(TOLUA_REFID_PTR_MAPPING, refid), "nil");
    EXPECT_EQ(mapping(TOLUA_REFID_TYPE_MAPPING, refid), "nil");
    // Both mappings went with the object, so the id is unknown and gives -2; the invalid id 0
    // gives -1.
    EXPECT_EQ(toluafixRemoveObjectByRefid(L, refid), -2);
    EXPECT_EQ(toluafixRemoveObjectByRefid(L, 0), -1);
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(ObjectReferences, RemovingACollectedUserdata)
{
    luatest::TestThing* thing = luatest::TestThing::make();
    stack->pushRefObject(thing, "cc.Ref");
    // Popping alone does not free the userdata, since the value root still refers to it.
    lua_pop(L, 1);
    // Drop the anchor so that the collector takes the userdata.
    lua_getfield(L, LUA_REGISTRYINDEX, TOLUA_VALUE_ROOT);
    lua_pushlightuserdata(L, thing);
    lua_pushnil(L);
    lua_rawset(L, -3);
    lua_pop(L, 1);
    lua_gc(L, LUA_GCCOLLECT, 0);

    // The pointer is still mapped but has no userdata, which gives -3; the entries under the id
    // must be cleared all the same.
    EXPECT_EQ(toluafixRemoveObjectByRefid(L, thing->_luaID), -3);
    EXPECT_EQ(mapping(TOLUA_REFID_PTR_MAPPING, thing->_luaID), "nil");
    EXPECT_EQ(mapping(TOLUA_REFID_TYPE_MAPPING, thing->_luaID), "nil");
    EXPECT_EQ(lua_gettop(L), 0);
    thing->release();
}

TEST_F(ObjectReferences, FunctionIds)
{
    luaL_loadstring(L, "return 1");
    const int top = lua_gettop(L);
    const int first = toluafixRegisterFunction(L, top);
    // The same function gets a second id of its own, so releasing the first leaves the second
    // callable.
    const int second = toluafixRegisterFunction(L, top);
    EXPECT_GT(first, 0);
    EXPECT_EQ(second, first + 1);
    lua_pushnumber(L, 1);
    // A value that is no function gets 0, which is not a valid id.
    EXPECT_EQ(toluafixRegisterFunction(L, lua_gettop(L)), 0);
    lua_settop(L, 0);

    // A relative index names the same slot as before the mapping was pushed.
    luaL_loadstring(L, "return 7");
    const int relative = toluafixRegisterFunction(L, -1);
    lua_settop(L, 0);
    toluafixPushFunctionByRefid(L, relative);
    EXPECT_TRUE(lua_isfunction(L, -1));
    lua_settop(L, 0);
    EXPECT_EQ(stack->callHandler(relative, 0), 7);

    toluafixUnregisterFunction(L, first);
    EXPECT_FALSE(stack->pushHandlerFunction(first));
    EXPECT_EQ(stack->callHandler(second, 0), 1);
    toluafixPushFunctionByRefid(L, 0);
    EXPECT_TRUE(lua_isnil(L, -1));
    lua_settop(L, 0);

    lua_pushnil(L);
    lua_pushnil(L);
    tolua_Error err;
    // Two values are on the stack, so slot 3 does not exist; the check fails and records that
    // index in err.
    EXPECT_EQ(toluafixCheckFunction(L, 3, "LUA_FUNCTION", 0, &err), 0);
    EXPECT_EQ(err.index, 3);
    EXPECT_STREQ(err.type, "[not function]");
    lua_settop(L, 0);
}

} // namespace
