/*
 * Checks with real sprites and drawing that nodes handed from C++ to Lua arrive under their own
 * classes. The test builds a small scene tree in C++, gives Lua only the parent, and reaches the
 * children, the scene and the drawing calls from there. Both sides work on the same objects, so
 * opacities set in Lua are read back in C++.
 */
#include "../ManualBindingsHost.h"

#include "engine/scene2d/Layer.h"
#include "engine/scene2d/Scene.h"
#include "engine/scene2d/Sprite.h"
#include "support/GLTestFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace ccnodegl_test {

// A GL window and the Lua engine: sprites can be made, nodes really drawn.
class CcNodeChildren : public testsupport::GLTestFixture {
protected:
    void SetUp() override
    {
        GLTestFixture::SetUp();
        engine = veved2d::LuaEngine::getInstance();
        veved2d::ScriptEngineRegistry::getInstance()->setScriptEngine(engine);
        L = engine->getLuaStack()->getLuaState();
    }

    void TearDown() override
    {
        veved2d::ScriptEngineRegistry::getInstance()->removeScriptEngine();
        GLTestFixture::TearDown();
    }

    // A compile error and a run error each leave one message on the stack, and tostring leaves one
    // string, so the single pop fits all three outcomes.
    std::string eval(const std::string& expression)
    {
        std::string text;
        if (luaL_loadstring(L, ("return tostring(" + expression + ")").c_str()) != 0 || lua_pcall(L, 0, 1, 0) != 0)
            text = std::string("<error: ") + lua_tostring(L, -1) + ">";
        else
            text = lua_tostring(L, -1);
        lua_pop(L, 1);
        return text;
    }

    veved2d::LuaEngine* engine = nullptr;
    lua_State* L = nullptr;
};

TEST_F(CcNodeChildren, ChildrenComeBackUnderTheirOwnClasses)
{
    veved2d::Scene* scene = keep(veved2d::Scene::create());
    veved2d::Node* parent = veved2d::Node::create();
    scene->addChild(parent);
    veved2d::Sprite* sprite = veved2d::Sprite::create();
    ASSERT_NE(sprite, nullptr);
    parent->addChild(sprite, 0, 5);
    parent->addChild(veved2d::Layer::create(), 1, 6);
    veved2d::luaManualPushObject(L, parent, "cc.Node");
    lua_setglobal(L, "parent");

    EXPECT_EQ("cc.Sprite", eval("tolua.type(parent:getChildByTag(5))"));
    EXPECT_EQ("cc.Scene", eval("tolua.type(parent:getChildByTag(5):getScene())"));
    // The sprite comes first: it was added first and has the lower z order.
    EXPECT_EQ("2 cc.Sprite cc.Layer", eval("(function() local t = parent:getChildren() return #t .. ' ' .. "
                                           "tolua.type(t[1]) .. ' ' .. tolua.type(t[2]) end)()"));
    // Two lookups of one sprite must give the same Lua object.
    EXPECT_EQ("true", eval("parent:getChildByTag(5) == parent:getChildren()[1]"));

    // Node rows on receivers of several classes in turn
    ASSERT_EQ(0, engine->runString("local s, l = parent:getChildByTag(5), parent:getChildByTag(6)\n"
                                   "local scene = s:getScene()\n"
                                   "for i = 1, 3 do s:setOpacity(300 + i) l:setOpacity(i) scene:setOpacity(9) end"));
    // Opacity is kept in one byte: the last pass sets 300 + 3 = 303, and 303 - 256 = 47.
    EXPECT_EQ(47, sprite->getOpacity());
    EXPECT_EQ(3, parent->getChildByTag(6)->getOpacity());
    EXPECT_EQ(9, scene->getOpacity());

    // the plain drawing forms use the director's renderer
    EXPECT_EQ("true", eval("parent:visit() == parent and parent:draw() == parent"));
    frame();
}

} // namespace ccnodegl_test
