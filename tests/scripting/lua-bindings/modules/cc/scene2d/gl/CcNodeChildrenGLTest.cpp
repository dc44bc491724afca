/*
 * Builds a small scene in C++ and checks what Lua sees when getters hand its nodes over. Only the
 * parent is pushed by the test, as cc.Node. The sprite, the layer and the scene reach Lua through
 * getChildByTag, getChildren and getScene, and must carry their own classes there.
 */
#include "support/ManualBindingsHost.h"

#include "engine/scene2d/nodes/Layer.h"
#include "engine/scene2d/nodes/Scene.h"
#include "engine/scene2d/sprites/Sprite.h"
#include "support/LuaSceneFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace ccnodegl_test {

// A GL window and the Lua engine: sprites can be made, nodes really drawn.
using CcNodeChildren = testsupport::LuaEngineFixture<>;

TEST_F(CcNodeChildren, ChildrenComeBackUnderTheirOwnClasses)
{
    veved2d::Scene* scene = keep(veved2d::Scene::create());
    veved2d::Node* parent = veved2d::Node::create();
    scene->addChild(parent);
    veved2d::Sprite* sprite = veved2d::Sprite::create();
    ASSERT_NE(sprite, nullptr);
    // The last arguments, 5 and 6, are the tags the script looks up; 0 and 1 put the sprite before
    // the layer in getChildren.
    parent->addChild(sprite, 0, 5);
    parent->addChild(veved2d::Layer::create(), 1, 6);
    veved2d::luaManualPushObject(L, parent, "cc.Node");
    lua_setglobal(L, "parent");

    EXPECT_EQ("cc.Sprite", eval("tolua.type(parent:getChildByTag(5))"));
    EXPECT_EQ("cc.Scene", eval("tolua.type(parent:getChildByTag(5):getScene())"));
    EXPECT_EQ("2 cc.Sprite cc.Layer", eval("(function() local t = parent:getChildren() return #t .. ' ' .. "
                                           "tolua.type(t[1]) .. ' ' .. tolua.type(t[2]) end)()"));
    EXPECT_EQ("true", eval("parent:getChildByTag(5) == parent:getChildren()[1]"));

    // Node rows on receivers of several classes in turn
    run("local s, l = parent:getChildByTag(5), parent:getChildByTag(6)\n"
        "local scene = s:getScene()\n"
        "for i = 1, 3 do s:setOpacity(300 + i) l:setOpacity(i) scene:setOpacity(9) end");
    // Opacity keeps eight bits: the last round passes 303, and 303 - 256 = 47. The layer ends with
    // 3.
    EXPECT_EQ(47, sprite->getOpacity());
    EXPECT_EQ(3, parent->getChildByTag(6)->getOpacity());
    EXPECT_EQ(9, scene->getOpacity());

    // the plain drawing forms use the director's renderer
    EXPECT_EQ("true", eval("parent:visit() == parent and parent:draw() == parent"));
    frame();
}

} // namespace ccnodegl_test
