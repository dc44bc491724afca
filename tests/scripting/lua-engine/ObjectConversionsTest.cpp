// The object templates between Lua values and engine objects and vectors.

#include "TestObjects.h"
#include "engine/base/AutoreleasePool.h"
#include "scripting/lua-engine/ToluaFix.h"

#include <gtest/gtest.h>

namespace objconv_test {

using luatest::TestThing;

class ObjectConversions : public ::testing::Test {
protected:
    void SetUp() override
    {
        L = luaL_newstate();
        luaL_openlibs(L);
        toluafixOpen(L);
        luatest::registerTestClasses(L);
        for (auto*& n : nodes) {
            n = veved2d::Node::create();
            n->retain();
            luaconv_push_object(L, "cc.Node", n);
        }
        thing = TestThing::make();
        luaconv_push_object(L, "test.Thing", thing);
        lua_setglobal(L, "thing");
        lua_setglobal(L, "b");
        lua_setglobal(L, "a");
    }
    void TearDown() override
    {
        for (veved2d::Ref* r : {static_cast<veved2d::Ref*>(nodes[0]), static_cast<veved2d::Ref*>(nodes[1]),
                                static_cast<veved2d::Ref*>(thing)}) {
            toluafixRemoveObjectByRefid(L, r->_luaID);
            r->release();
        }
        lua_close(L);
        veved2d::AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
    }
    // Fills a vector from the value of the expression.
    bool toVector(const char* expression, veved2d::Vector<veved2d::Node*>* out, const char* elementType = nullptr)
    {
        luaL_dostring(L, (std::string("return ") + expression).c_str());
        const bool ok = luaconv_to_object_vector(L, lua_gettop(L), out, "", elementType);
        lua_settop(L, 0);
        return ok;
    }

    lua_State* L = nullptr;
    veved2d::Node* nodes[2] = {};
    TestThing* thing = nullptr;
};

TEST_F(ObjectConversions, ArraysToVectors)
{
    veved2d::Vector<veved2d::Node*> v;
    ASSERT_TRUE(toVector("{a, 1, 'x', b}", &v));
    ASSERT_EQ(2, v.size());
    EXPECT_EQ(nodes[0], v.at(0));
    EXPECT_EQ(nodes[1], v.at(1));
    const unsigned int held = nodes[0]->getReferenceCount();
    v.clear();
    EXPECT_EQ(held - 1, nodes[0]->getReferenceCount()); // the vector retained it
    v.clear();

    // appends; holes end at the length operator's border; empty succeeds
    ASSERT_TRUE(toVector("{a}", &v));
    luaL_dostring(L, "holes = {[1] = b, [2] = a, [4] = b}; return #holes");
    const int border = static_cast<int>(lua_tointeger(L, -1));
    lua_settop(L, 0);
    ASSERT_EQ(4, border);
    ASSERT_TRUE(toVector("holes", &v));
    EXPECT_EQ(4, v.size()); // a, then b, a, (nil skipped), b
    v.clear();
    EXPECT_TRUE(toVector("{}", &v));
    EXPECT_FALSE(toVector("nil", &v));
    EXPECT_FALSE(toVector("5", &v));
    EXPECT_EQ(0, v.size());

    // an element of an unrelated class is skipped, by Lua class and by C++ class
    ASSERT_TRUE(toVector("{thing, a}", &v));
    EXPECT_EQ(1, v.size());
    v.clear();
    ASSERT_TRUE(toVector("{thing, a}", &v, "cc.Node"));
    EXPECT_EQ(1, v.size());
    v.clear();
}

TEST_F(ObjectConversions, ObjectsFromSlots)
{
    luaL_dostring(L, "return nil, a, thing, 7");
    veved2d::Node* n = nodes[1];
    EXPECT_TRUE(luaconv_to_object(L, 1, "cc.Node", &n));
    EXPECT_EQ(nullptr, n);
    EXPECT_TRUE(luaconv_to_object(L, 2, "cc.Ref", &n));
    EXPECT_EQ(nodes[0], n);
    EXPECT_FALSE(luaconv_to_object(L, 3, "cc.Node", &n));
    EXPECT_FALSE(luaconv_to_object(L, 4, "cc.Node", &n));
    EXPECT_FALSE(luaconv_to_object(L, 5, "cc.Node", &n)); // beyond the top
    lua_settop(L, 0);

    EXPECT_EQ(nullptr, lua_type_name_of<veved2d::Node>(nullptr, "cc.Node"));
    EXPECT_STREQ("cc.Node", lua_type_name_of<veved2d::Node>(nodes[0], "cc.Ref"));
    // no virtual functions: the static type is looked up
    struct Plain {
        int x;
    };
    Plain p{};
    EXPECT_STREQ("cc.Default", lua_type_name_of(&p, "cc.Default"));
    luaconv_typeid_to_lua_type[typeid(Plain).name()] = "test.Plain";
    EXPECT_STREQ("test.Plain", lua_type_name_of(&p, "cc.Default"));
    // a non-Ref object of an undeclared class pushes nil
    luaconv_push_object(L, "test.Plain", &p);
    EXPECT_TRUE(lua_isnil(L, -1));
    luaconv_typeid_to_lua_type.erase(typeid(Plain).name());
    lua_settop(L, 0);
}

} // namespace objconv_test
