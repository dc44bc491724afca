/*
 * Drives the Lua rows of parallax, progress timer, protected, scene, director and light objects,
 * and compares what Lua sees with the state of the C++ object behind it. Objects cross over
 * through Lua globals: global() publishes one made in C++, take() fetches one made by a script.
 * The check tables pair a Lua expression with its expected text, either a result or the error
 * message for a wrong count or type. Rows build on each other, since a setter in one row feeds
 * later rows and the C++ checks after the table, so their order matters. Where an effect shows up
 * in a running scene, frame() has to come before the check.
 */
#include "bench/BenchWindow.h"
#include "engine/scene2d/nodes/Light.h"
#include "engine/scene2d/nodes/ParallaxNode.h"
#include "engine/scene2d/drawing/ProgressTimer.h"
#include "engine/scene2d/nodes/ProtectedNode.h"
#include "engine/scene2d/nodes/Scene.h"
#include "engine/scene2d/sprites/Sprite.h"
#include "engine/scene2d/actions/ActionManager.h"
#include "engine/scene2d/actions/CompositeActions.h"
#include "support/LuaSceneFixture.h"

#include <gtest/gtest.h>
#include <tolua++.h>

#include <string>
#include <vector>

namespace scenenodebindings_test {

using namespace veved2d;

using testsupport::invalidArgs;
using testsupport::methodCount;
using testsupport::staticCount;

// A window, a director and the Lua engine with the cc module.
using SceneNodeBindings = testsupport::LuaEngineFixture<>;

// Without an animation, also one emptied after creation: the sprite runs
// it to its end and keeps its frame.
TEST_F(SceneNodeBindings, EmptyAnimateRunsOnASprite)
{
    // Two ways to lack an animation: an Animate made with new and given none, and one created with
    // an empty animation that is then set to nil.
    global("scene", runScene());
    run("s = cc.Sprite:create() scene:addChild(s) s:runAction(cc.Animate:new())\n"
        "local a = cc.Animate:create(cc.Animation:create({}, 0.1, 1)) a:setAnimation(nil)\n"
        "t = cc.Sprite:create() scene:addChild(t) t:runAction(a)");
    // These frames are the heart of the test: both actions have to get through being stepped with
    // no animation to read from.
    for (int i = 0; i < 3; ++i)
        frame();
    // The stop is explicit, so the zero counts below confirm that nothing is left on either sprite
    // after it, not that the actions ended by themselves.
    run("s:stopAllActions() t:stopAllActions()");
    frame();
    EXPECT_EQ("true", eval("s:getNumberOfRunningActions() == 0 and t:getNumberOfRunningActions() == 0"));
}

TEST_F(SceneNodeBindings, ParallaxNodeRows)
{
    auto* parallax = keep(ParallaxNode::create());
    auto* child = keep(Node::create());
    global("p", parallax);
    global("a", child);
    // The two numbers in a count message are the arguments given and the arguments wanted. A
    // static row called with a dot lacks the class as its first argument and so reports -1. A
    // numeric string passes as a number, so y = '2' is a ratio of 2, while 'x' is an argument
    // error. A nil child still returns the node.
    check({
        {"p:addChild(a, 3, {x = 0.5, y = '2'}, {x = 10, y = 20}) == p", "true"},
        {"p:addChild(a)", methodCount("cc.ParallaxNode:addChild", 1, 4)},
        {"p:addChild(a, 'x', {}, {})", invalidArgs("ParallaxNode_addChild")},
        {"p:addChild(nil, 1, {}, {}) == p", "true"},
        {"tolua.type(cc.ParallaxNode:create())", "cc.ParallaxNode"},
        {"cc.ParallaxNode.create()", staticCount("cc.ParallaxNode:create", -1, 0)},
        {"tolua.type(cc.ParallaxNode:new())", "cc.ParallaxNode"},
        {"cc.ParallaxNode:new(1)", methodCount("cc.ParallaxNode:ParallaxNode", 1, 0)},
        {"p:removeAllChildrenWithCleanup()", methodCount("cc.ParallaxNode:removeAllChildrenWithCleanup", 0, 1)},
    });
    // Of the four addChild rows one attached a child. The child list and the parallax array are
    // separate records and must agree.
    ASSERT_EQ(1u, parallax->getChildren().size());
    EXPECT_EQ(3, child->getLocalZOrder());
    ASSERT_EQ(1, parallax->getParallaxArray()->num);

    // placed by ratio and offset when the node moves in a running scene
    Scene* scene = runScene();
    scene->addChild(parallax);
    parallax->setPosition(100, 40);
    frame();
    // The node's own position is taken out, then scaled by the ratio, then the offset is added.
    // For x: -100 + 100 * 0.5 + 10 = -40. For y: -40 + 40 * 2 + 20 = 60.
    EXPECT_EQ(Vec2(-40, 60), child->getPosition());

    // Removal has to empty the parallax array together with the child list; an entry left behind
    // would refer to a child that is gone.
    EXPECT_EQ("true", eval("p:removeAllChildrenWithCleanup(true) == p"));
    EXPECT_TRUE(parallax->getChildren().empty());
    EXPECT_EQ(0, parallax->getParallaxArray()->num);
}

TEST_F(SceneNodeBindings, ProgressTimerRowsAndABarHalfDrawn)
{
    Sprite* sprite = keep(Sprite::createWithTexture(benchsupport::solidTexture(director, "red", 40, 255, 0, 0)));
    global("s", sprite);
    run("t = cc.ProgressTimer:create(s)");
    auto* timer = take<ProgressTimer>("t");
    ASSERT_NE(nullptr, timer);
    // The drawing below depends on what these rows leave behind: type 1, midpoint (0, 0.5), change
    // rate (1, 0) and no reverse direction. A midpoint y of 2 is read back as 1. Two getMidpoint
    // calls differ because Lua compares tables by identity and each call returns a new one.
    // Setting a nil sprite keeps the old one.
    check({
        {"tolua.type(t)", "cc.ProgressTimer"},
        {"cc.ProgressTimer:create(nil)", "nil"},
        {"cc.ProgressTimer:create()", staticCount("cc.ProgressTimer:create", 0, 1)},
        {"t:getSprite() == s", "true"},
        {"t:getType()", "0"},
        {"t:setType(1) == t", "true"},
        {"t:getType()", "1"},
        {"t:setType()", methodCount("cc.ProgressTimer:setType", 0, 1)},
        {"t:setPercentage('50') == t", "true"},
        {"t:getPercentage()", "50"},
        {"t:setPercentage('x')", invalidArgs("ProgressTimer_setPercentage")},
        {"t:setMidpoint({x = 0, y = 2}):getMidpoint().y", "1"}, // the engine clamps
        {"t:setMidpoint({x = 0, y = 0.5}):getMidpoint().x", "0"},
        {"t:getMidpoint() ~= t:getMidpoint()", "true"},
        {"t:setBarChangeRate({x = 1, y = 0}):getBarChangeRate().y", "0"},
        {"t:setReverseDirection(true):isReverseDirection()", "true"},
        {"t:setReverseDirection(false):isReverseDirection()", "false"},
        {"t:setSprite(nil):getSprite() == s", "true"},
        {"t:initWithSprite(nil)", "false"},
        {"t:getSprite(1)", methodCount("cc.ProgressTimer:getSprite", 1, 0)},
        {"tolua.type(cc.ProgressTimer:new())", "cc.ProgressTimer"},
    });
    // Ties the Lua number 1 to the BAR enumerator and shows that the refused 'x' left the 50
    // alone.
    EXPECT_EQ(ProgressTimer::Type::BAR, timer->getType());
    EXPECT_FLOAT_EQ(50.0f, timer->getPercentage());

    // a bar from the left, half full: the left half of the sprite drawn
    // (the vertices follow the next change of the percentage)
    EXPECT_EQ("true", eval("t:setPercentage(0):setPercentage(50) == t"));
    Scene* scene = runScene();
    timer->setPosition(80, 60);
    scene->addChild(timer);
    frame();
    // The timer stands at x 80. The sample at 70 lies in its left half and must be red; the one at
    // 90 lies in the right half, where the black background must show.
    EXPECT_TRUE(near(pixel(70, 60), 255, 0, 0));
    EXPECT_TRUE(near(pixel(90, 60), 0, 0, 0));
}

TEST_F(SceneNodeBindings, ProtectedNodeRows)
{
    auto* node = keep(ProtectedNode::create());
    auto* a = keep(Node::create());
    auto* b = keep(Node::create());
    global("n", node);
    global("a", a);
    global("b", b);
    // Probes for cleanup: ten seconds outlast the few frames a test runs, so an action that
    // disappears was removed by cleanup and did not simply finish.
    a->runAction(DelayTime::create(10));
    b->runAction(DelayTime::create(10));
    ActionManager* actions = director->getActionManager();
    // A wrong type in addProtectedChild gives the count message, with 2 given and 3 wanted, not
    // the argument error seen in other rows. The refused call leaves b free to be added next with
    // order 9 and tag 7. It is then reordered to 2, below the 4 of a, so that the sort has to swap
    // them.
    check({
        {"n:addProtectedChild(a, '4') == n", "true"},
        {"n:addProtectedChild(b, 'x')", methodCount("cc.ProtectedNode:addProtectedChild", 2, 3)},
        {"n:addProtectedChild(b, 9, 7) == n", "true"},
        {"n:getProtectedChildByTag(7) == b", "true"},
        {"tolua.type(n:getProtectedChildByTag(7))", "cc.Node"},
        {"n:getProtectedChildByTag(99)", "nil"},
        {"n:addProtectedChild(nil) == n", "true"},
        {"n:reorderProtectedChild(b, 2) == n", "true"},
        {"n:sortAllProtectedChildren() == n", "true"},
    });
    // Two entries: neither the refused call nor the nil child added one.
    ASSERT_EQ(2u, node->getProtectedChildren().size());
    EXPECT_EQ(b, node->getProtectedChildren().at(0)) << "sorted by local Z order 2, 4";
    EXPECT_EQ(4, a->getLocalZOrder());
    EXPECT_EQ(0u, node->getChildren().size()) << "protected children are not children";

    // cleanup by default, none when asked
    check({
        {"n:removeProtectedChildByTag(7) == n", "true"},
        {"n:removeProtectedChild(a, 'x')", invalidArgs("ProtectedNode_removeProtectedChild")},
        {"n:removeProtectedChild()", methodCount("cc.ProtectedNode:removeProtectedChild", 0, 1)},
        {"n:removeProtectedChild(a, false) == n", "true"},
    });
    // The two refused removals left a in place for the last row to take out.
    EXPECT_TRUE(node->getProtectedChildren().empty());
    // b went by tag with the default cleanup and lost its delay; a went with false and still has
    // it.
    EXPECT_EQ(0, actions->getNumberOfRunningActionsInTarget(b));
    EXPECT_EQ(1, actions->getNumberOfRunningActionsInTarget(a));

    // colour cascade switched off for the protected children
    node->addProtectedChild(a);
    // With cascading on, the displayed colour is the child's own colour scaled by the parent's.
    // The child is white, so it shows exactly (10, 20, 30).
    node->setCascadeColorEnabled(true);
    node->setColor(Color3B(10, 20, 30));
    EXPECT_EQ(Color3B(10, 20, 30), a->getDisplayedColor());
    check({
        {"n:disableCascadeColor() == n", "true"},
        {"n:disableCascadeOpacity() == n", "true"},
    });
    // Once the cascade is off, the child shows its own white again although the parent keeps its
    // colour.
    EXPECT_EQ(Color3B(255, 255, 255), a->getDisplayedColor());
    check({
        {"n:removeAllProtectedChildrenWithCleanup(false) == n", "true"},
        {"tolua.type(cc.ProtectedNode:create())", "cc.ProtectedNode"},
        {"tolua.type(cc.ProtectedNode:new())", "cc.ProtectedNode"},
    });
    EXPECT_TRUE(node->getProtectedChildren().empty());
    // The delay on a has now come through two removals without cleanup.
    EXPECT_EQ(1, actions->getNumberOfRunningActionsInTarget(a));
    // Added again so that the variant without an argument has something to remove.
    node->addProtectedChild(a);
    EXPECT_EQ("true", eval("n:removeAllProtectedChildren() == n"));
    EXPECT_TRUE(node->getProtectedChildren().empty());
}

TEST_F(SceneNodeBindings, SceneRows)
{
    // i % 5 == 1 holds for 1, 6, 11 and 16, the diagonal of a 4 by 4 matrix, so m16 is the
    // identity. m15 is one element short and must not pass as a matrix.
    run("m16 = {} for i = 1, 16 do m16[i] = (i % 5 == 1) and 1 or 0 end\n"
        "m15 = {} for i = 1, 15 do m15[i] = 0 end\n"
        "sc = cc.Scene:createWithSize({width = 30, height = 20})");
    auto* scene = take<Scene>("sc");
    ASSERT_NE(nullptr, scene);
    EXPECT_EQ(Size(30, 20), scene->getContentSize());
    // The physics world is read after initWithPhysics has run on the same scene. The render rows
    // report the count message for wrong types too, so "2 given, 2 wanted" is right for m15 and
    // for a scene passed as the renderer. m16 as third argument fails because that place takes nil
    // alone.
    check({
        {"tolua.type(cc.Scene:create())", "cc.Scene"},
        {"tolua.type(cc.Scene:new())", "cc.Scene"},
        {"cc.Scene:createWithSize()", staticCount("cc.Scene:createWithSize", 0, 1)},
        {"cc.Scene:createWithSize(5)", invalidArgs("Scene_createWithSize")},
        {"tolua.type(cc.Scene:createWithPhysics())", "cc.Scene"},
        {"cc.Scene:createWithPhysics(1)", staticCount("cc.Scene:createWithPhysics", 1, 0)},
        {"sc:initWithPhysics()", "true"},
        {"tolua.type(sc:getPhysicsWorld())", "cc.PhysicsWorld"},
        {"sc:initWithSize({width = 5, height = '6'})", "true"},
        {"tolua.type(sc:getDefaultCamera())", "cc.Camera"},
        {"sc:getDefaultCamera() == sc:getDefaultCamera()", "true"},
        {"sc:getChildrenCount()", "1"}, // through cc.Node: the default camera
        {"sc:onProjectionChanged(nil) == sc", "true"},
        {"sc:setCameraOrderDirty() == sc", "true"},
        {"sc:stepPhysicsAndNavigation('0.5') == sc", "true"},
        {"sc:stepPhysicsAndNavigation('x')", invalidArgs("Scene_stepPhysicsAndNavigation")},
        // only nil passes for the renderer and the matrix pointers
        {"sc:render(nil, m16) == sc", "true"},
        {"sc:render(nil, m16, nil) == sc", "true"},
        {"sc:render(nil, nil, nil, 2) == sc", "true"},
        {"sc:render(nil, m15)", methodCount("cc.Scene:render", 2, 2)},
        {"sc:render(nil, m16, m16)", methodCount("cc.Scene:render", 3, 2)},
        {"sc:render(sc, m16)", methodCount("cc.Scene:render", 2, 2)},
        {"sc:render(nil)", methodCount("cc.Scene:render", 1, 2)},
    });
    // The size comes from initWithSize, with '6' read as a number, and replaces the 30 by 20 of
    // creation. The physics world is still there after that second init.
    EXPECT_EQ(Size(5, 6), scene->getContentSize());
    EXPECT_NE(nullptr, scene->getPhysicsWorld());
}

TEST_F(SceneNodeBindings, DirectorRowsRunAndReplaceScenes)
{
    // No scene is started here through the fixture, as the getRunningScene row below needs to find
    // nil first.
    run("d = cc.Director:getInstance()\n"
        "first = cc.Scene:create()\n"
        "second = cc.Scene:create()");
    Scene* first = take<Scene>("first");
    Scene* second = take<Scene>("second");
    // runWithScene(nil) returns the director and leaves the next row free to start the first
    // scene. endToLua reports itself as cc.Director:end; it is called with one argument too many,
    // so it is refused and the director lives on for the rest of the test. end is a reserved word
    // in Lua, so the field has to be looked up with brackets.
    check({
        {"tolua.type(d)", "cc.Director"},
        {"d == cc.Director:getInstance()", "true"},
        {"cc.Director.getInstance()", staticCount("cc.Director:getInstance", -1, 0)},
        {"d:getRunningScene()", "nil"},
        {"d:getWinSize().width .. 'x' .. d:getWinSize().height", "160x120"},
        {"tolua.type(d:getTextureCache())", "cc.TextureCache"},
        {"tolua.type(d:getScheduler())", "cc.Scheduler"},
        {"d:runWithScene(1)", invalidArgs("Director_runWithScene")},
        {"d:runWithScene(nil) == d", "true"},
        {"d:runWithScene(first) == d", "true"},
        {"d:setAnimationInterval('0.25') == d", "true"},
        {"d:setAnimationInterval()", methodCount("cc.Director:setAnimationInterval", 0, 1)},
        {"d:endToLua(1)", methodCount("cc.Director:end", 1, 0)},
        {"d['end']", "nil"},
    });
    EXPECT_FLOAT_EQ(0.25f, director->getAnimationInterval());
    // The running scene is read after a frame, here and after both replaceScene calls, because the
    // director switches scenes when it draws the next one.
    frame();
    EXPECT_EQ(first, director->getRunningScene());
    // Lua must get back the same object it passed in, not a second wrapper that compares unequal.
    EXPECT_EQ("true", eval("d:getRunningScene() == first"));
    EXPECT_EQ("true", eval("d:replaceScene(second) == d"));
    frame();
    EXPECT_EQ(second, director->getRunningScene());
    // A nil scene is ignored: after another frame the second scene is still running.
    EXPECT_EQ("true", eval("d:replaceScene(nil) == d"));
    frame();
    EXPECT_EQ(second, director->getRunningScene());
}

TEST_F(SceneNodeBindings, LightRows)
{
    // The spot light takes direction, position, colour, inner angle, outer angle and range, the
    // six arguments its count message asks for. The Lua near function allows 1e-5 because the
    // engine holds floats and Lua computes in doubles, so cosines do not match to the last digit.
    run("pl = cc.PointLight:create({x = 1, y = 2, z = 3}, {r = 255, g = 0, b = 7}, 50)\n"
        "sl = cc.SpotLight:create({x = 0, y = 0, z = -1}, {x = 0, y = 0, z = 5}, {r = 0, g = 255, b = 0}, 0.5, 1, "
        "30)\n"
        "function near(a, b) return math.abs(a - b) < 1e-5 end");
    auto* point = take<PointLight>("pl");
    auto* spot = take<SpotLight>("sl");
    ASSERT_NE(nullptr, point);
    ASSERT_NE(nullptr, spot);
    EXPECT_EQ(Vec3(1, 2, 3), point->getPosition3D());
    EXPECT_EQ(Color3B(255, 0, 7), point->getColor());
    // Angles are in radians, as math.cos expects, and the stored cosine must follow its setter: an
    // inner angle of 0.25 has to give cos(0.25) and not the old cos(0.5). The world direction
    // equals the local one because the light has no parent yet.
    check({
        {"tolua.type(pl)", "cc.PointLight"},
        {"pl:getRange()", "50"},
        {"pl:setRange('7'):getRange()", "7"},
        {"pl:setRange('x')", invalidArgs("PointLight_setRange")},
        {"cc.PointLight:create({}, {})", staticCount("cc.PointLight:create", 2, 3)},
        {"tolua.type(cc.PointLight:new())", "cc.PointLight"},
        {"tolua.type(sl)", "cc.SpotLight"},
        {"near(sl:getInnerAngle(), 0.5) and near(sl:getCosInnerAngle(), math.cos(0.5))", "true"},
        {"near(sl:getOuterAngle(), 1) and near(sl:getCosOuterAngle(), math.cos(1))", "true"},
        {"sl:getRange()", "30"},
        {"near(sl:getDirection().z, -1)", "true"},
        {"near(sl:setDirection({x = 1, y = 0, z = 0}):getDirection().x, 1)", "true"},
        {"near(sl:getDirectionInWorld().x, 1)", "true"},
        {"near(sl:setInnerAngle(0.25):getCosInnerAngle(), math.cos(0.25))", "true"},
        {"near(sl:setOuterAngle('0.75'):getCosOuterAngle(), math.cos(0.75))", "true"},
        {"sl:setRange(9):getRange()", "9"},
        {"sl:setInnerAngle('x')", invalidArgs("SpotLight_setInnerAngle")},
        {"sl:getRange(1)", methodCount("cc.SpotLight:getRange", 1, 0)},
        {"cc.SpotLight:create()", staticCount("cc.SpotLight:create", 0, 6)},
        {"tolua.type(cc.SpotLight:new())", "cc.SpotLight"},
    });
    // The last accepted ranges: the 9 on the spot light, and the '7' on the point light, which the
    // refused 'x' did not change.
    EXPECT_FLOAT_EQ(9.0f, spot->getRange());
    EXPECT_FLOAT_EQ(7.0f, point->getRange());

    // lights in a running scene are the scene's lights
    Scene* scene = runScene();
    scene->addChild(point);
    scene->addChild(spot);
    frame();
    // Two, because the lights made by new in the table were not added to this scene.
    EXPECT_EQ(2u, scene->getLights().size());
}

} // namespace scenenodebindings_test
