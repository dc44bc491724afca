/*
 * Checks the Lua methods of the drawing, clipping, grid and streak nodes in two ways. Tables of
 * Lua expressions pin down defaults, chained setters and error texts, and the window tests add
 * nodes to the global scene, run frames and read pixels back. Each pixel test samples points
 * inside and outside the expected shape, so both missing and spilled drawing fail. Nodes are made
 * in Lua, and where C++ needs vertex counts or positions it takes the pointer behind the Lua
 * global. Rows in one check share their nodes, so their order matters.
 */
#include "bench/BenchWindow.h"
#include "engine/scene2d/drawing/ClippingRectangleNode.h"
#include "engine/scene2d/drawing/DrawNode.h"
#include "engine/scene2d/drawing/MotionStreak.h"
#include "engine/scene2d/nodes/Scene.h"
#include "engine/scene2d/gl/StencilWindowFixture.h"
#include "engine/scene3d/nodes/MotionStreak3D.h"
#include "scripting/lua-engine/LuaBasicConversions.h"
#include "scripting/lua-engine/LuaEngine.h"
#include "support/LuaBindingTexts.h"
#include "support/LuaSceneFixture.h"

#include <gtest/gtest.h>
#include <tolua++.h>

#include <string>
#include <vector>

namespace drawclipstreak_test {

using namespace veved2d;

using testsupport::invalidArgs;
using testsupport::methodCount;
using testsupport::overloadedCount;

// A window with a stencil buffer and a running scene "scene", and the Lua engine.
using DrawClipStreakBindings = testsupport::LuaSceneFixture<stenciltest::StencilWindowFixture>;

// Defaults and refusals come first, then the vertex counts that prove each form draws what it
// should.
TEST_F(DrawClipStreakBindings, DrawNodeFormsDefaultsAndErrors)
{
    // A failed chunk has to stop the test, because the next line uses the node that it makes. The
    // points p, q, r and s are the corners of an 8 by 8 square, in order around it, and red uses
    // components from 0 to 1.
    ASSERT_NO_FATAL_FAILURE(run("d = cc.DrawNode:create()\n"
        "p, q, r, s = {x = 1, y = 1}, {x = 9, y = 1}, {x = 9, y = 9}, {x = 1, y = 9}\n"
        "red = {r = 1, g = 0, b = 0, a = 1}"));
    // The vertex buffers are inspected from C++, on the same node that the Lua rows draw into.
    auto* d = take<DrawNode>("d");
    // A width that is not given is 2, through create and new alike.
    check({
        {"d:getLineWidth()", "2"},
        {"cc.DrawNode:new():getLineWidth()", "2"},
        {"cc.DrawNode:new(3):getLineWidth()", "3"},
        {"cc.DrawNode:create(5):getLineWidth()", "5"},
        {"tolua.type(cc.DrawNode:create())", "cc.DrawNode"},
        {"cc.DrawNode:new(1, 2)", methodCount("cc.DrawNode:DrawNode", 2, 1)},
        {"d:setLineWidth(4) == d and d:getLineWidth()", "4"},
        {"d:setIsolated(true) == d and d:isIsolated()", "true"},
        {"d:setBlendFunc({src = 1, dst = 771}) == d and d:getBlendFunc().dst", "771"},
    });
    // counts: the wrong-number errors name the count of the last form
    check({
        {"d:drawRect(p, q, r, red)", methodCount("cc.DrawNode:drawRect", 4, 3)},
        {"d:drawCircle(p, 3, 0, 8, false, 1, red)", methodCount("cc.DrawNode:drawCircle", 7, 8)},
        {"d:drawSolidCircle(p, 3, 0, 8, 1, red)", methodCount("cc.DrawNode:drawSolidCircle", 6, 7)},
        {"d:onDraw({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0}, 0)", invalidArgs("DrawNode_onDraw")},
        {"d:drawDot(p, 'x', red)", invalidArgs("DrawNode_drawDot")},
    });
    // Starting from an empty node leaves only the shapes drawn below in the buffers.
    d->clear();
    const int lines = d->getLineVertexCount();
    EXPECT_EQ("true", eval("d:drawRect(p, r, red) == d"));
    // Each of the four lines has two vertices, so a rectangle adds 8.
    EXPECT_EQ(lines + 8, d->getLineVertexCount()) << "two-corner rectangle: four lines";
    EXPECT_EQ("true", eval("d:drawRect(p, q, r, s, red) == d"));
    // The form with four corners adds another 8, which makes 16 since the clear.
    EXPECT_EQ(lines + 16, d->getLineVertexCount());
    EXPECT_EQ("true", eval("d:clear() == d"));
    EXPECT_EQ(0, d->getLineVertexCount());

    // a colour without "a" has alpha 0
    EXPECT_EQ("true", eval("d:drawTriangle(p, q, r, {r = 1, g = 1, b = 1}) == d"));
    // Stops here on a wrong count, since the next lines read the first vertex.
    ASSERT_EQ(3, d->getTriangleVertexCount());
    // Components from 0 to 1 are stored as bytes, so the missing alpha is 0 and a red of 1 is 255.
    EXPECT_EQ(0, d->getTriangleVertices()[0].colors.a);
    EXPECT_EQ(255, d->getTriangleVertices()[0].colors.r);

    // every shape row reaches the engine
    const int before = d->getTriangleVertexCount() + d->getLineVertexCount() + d->getPointVertexCount();
    // Circles come in two forms, without and with separate x and y scales: drawCircle takes 6 or 8
    // arguments and drawSolidCircle 5 or 7. The counts in between, 7 and 6, are the ones refused
    // above.
    run("d:drawDot(p, 2, red) d:drawPoint(p, 3, red) d:drawLine(p, q, red) d:drawSegment(p, q, 1, red)\n"
        "d:drawSolidRect(p, r, red) d:drawCircle(p, 3, 0, 8, true, red) d:drawCircle(p, 3, 0, 8, false, 2, 1, red)\n"
        "d:drawSolidCircle(p, 3, 0, 8, red) d:drawSolidCircle(p, 3, 0, 8, 1, 2, red)\n"
        "d:drawQuadBezier(p, q, r, 6, red) d:drawCubicBezier(p, q, r, s, 6, red)");
    // A shape may go to the triangle, line or point buffer, so the three are summed, and only a
    // lower bound is set.
    EXPECT_GT(d->getTriangleVertexCount() + d->getLineVertexCount() + d->getPointVertexCount(), before + 100);
}

// Drawn in the window: an opaque square shows, one whose colour has no alpha leaves the background.
TEST_F(DrawClipStreakBindings, DrawNodeSquaresInTheWindow)
{
    run("d = cc.DrawNode:create() scene:addChild(d)\n"
        "d:drawSolidRect({x = 10, y = 10}, {x = 50, y = 50}, {r = 1, g = 0, b = 0, a = 1})\n"
        "d:drawSolidRect({x = 90, y = 10}, {x = 130, y = 50}, {r = 0, g = 1, b = 0})");
    frame();
    // The point (30, 30) is the centre of the opaque square and (110, 30) the centre of the one
    // without alpha; (80, 100) lies outside both.
    EXPECT_TRUE(near(pixel(30, 30), 255, 0, 0));
    EXPECT_TRUE(near(pixel(110, 30), 0, 0, 0));
    EXPECT_TRUE(near(pixel(80, 100), 0, 0, 0));
}

// Covers an atlas node that never got a texture, and the constructor errors of the polygon helper.
TEST_F(DrawClipStreakBindings, AtlasAndOutlineRows)
{
    run("a = cc.AtlasNode:new()");
    // Without an atlas the getters answer nil, while the quad count and blend function are still
    // stored and read back. Setting the atlas takes nil but not a plain table. A missing image
    // file still gives a cc.AutoPolygon object; only a wrong type or count is an error.
    check({
        {"tolua.type(a)", "cc.AtlasNode"},
        {"a:getTextureAtlas()", "nil"},
        {"a:setTextureAtlas(nil) == a", "true"},
        {"a:setTextureAtlas({})", invalidArgs("AtlasNode_setTextureAtlas")},
        {"a:setQuadsToDraw(7) == a and a:getQuadsToDraw()", "7"},
        {"a:setBlendFunc({src = 770, dst = 1}) == a and a:getBlendFunc().src", "770"},
        {"a:getTexture()", "nil"},
        {"cc.AtlasNode:create('x.png', 1, 1)", "<error: cc.AtlasNode:create has wrong number of arguments: 3, was "
                                               "expecting 4\n >"},
        {"tolua.type(cc.AutoPolygon:new('missing.png'))", "cc.AutoPolygon"},
        {"cc.AutoPolygon:new({})", invalidArgs("AutoPolygon_constructor")},
        {"cc.AutoPolygon:new()", methodCount("cc.AutoPolygon:AutoPolygon", 0, 1)},
    });
}

// Covers creation with and without the optional stencil, region or grid rectangle, and the setters
// that follow.
TEST_F(DrawClipStreakBindings, ClippingAndGridRows)
{
    // c has a stencil from the start and e has none, so e can show that init sets one later.
    run("stencil = cc.Node:create() c = cc.ClippingNode:create(stencil) e = cc.ClippingNode:create()\n"
        "r = cc.ClippingRectangleNode:create({x = 1, y = 2, width = 3, height = 4}) g = cc.NodeGrid:create()");
    // ClippingNode has no new of its own and shares the one of cc.Node, while NodeGrid brings its
    // own. For overloaded creates the error names the count of one form only: 0 for ClippingNode
    // and NodeGrid, 1 for ClippingRectangleNode.
    check({
        {"c:getStencil() == stencil", "true"},
        {"e:getStencil()", "nil"},
        {"cc.ClippingNode:create(stencil, 1)", overloadedCount("cc.ClippingNode:create", 2, 0)},
        {"cc.ClippingNode.new == cc.Node.new and cc.NodeGrid.new ~= cc.Node.new", "true"},
        {"e:init(stencil) and e:getStencil() == stencil", "true"},
        {"e:init()", methodCount("cc.ClippingNode:init", 0, 1)},
        {"c:setAlphaThreshold(0.5) == c and c:getAlphaThreshold()", "0.5"},
        {"c:setInverted(true) == c and c:isInverted()", "true"},
        {"c:hasContent()", "false"},
        {"r:getClippingRegion().height", "4"},
        {"cc.ClippingRectangleNode:create():getClippingRegion().width", "0"},
        {"cc.ClippingRectangleNode:create(1, 2)", overloadedCount("cc.ClippingRectangleNode:create", 2, 1)},
        {"r:setClippingEnabled(false) == r and r:isClippingEnabled()", "false"},
        {"r:setClippingRegion({x = 0, y = 0, width = 8, height = 9}) == r and r:getClippingRegion().width", "8"},
        {"g:getGrid()", "nil"},
        {"cc.NodeGrid:create({x = 0, y = 0, width = 5, height = 6}):getGridRect().height", "6"},
        {"cc.NodeGrid:create(1, 2)", overloadedCount("cc.NodeGrid:create", 2, 0)},
        {"tolua.type(cc.NodeGrid:new())", "cc.NodeGrid"},
        {"g:setTarget(stencil) == g and g:setGridRect({x = 1, y = 1, width = 2, height = 2}) == g", "true"},
        {"g:setGrid(nil) == g", "true"},
    });
}

// A red square under a rectangle clipper shows only inside the region; a
// stencil clipper shows it only where its stencil draws.
TEST_F(DrawClipStreakBindings, ClippersInTheWindow)
{
    // The rectangle clipper keeps x and y from 10 to 30 of a red square that reaches 60. The
    // stencil covers x 100 to 120 and y 10 to 30 inside a blue area from 80 to 150, and is itself
    // red, so that a stencil drawn as content would show.
    run("local red = {r = 1, g = 0, b = 0, a = 1}\n"
        "r = cc.ClippingRectangleNode:create({x = 10, y = 10, width = 20, height = 20}) scene:addChild(r)\n"
        "local d = cc.DrawNode:create() d:drawSolidRect({x = 0, y = 0}, {x = 60, y = 60}, red) r:addChild(d)\n"
        "local st = cc.DrawNode:create() st:drawSolidRect({x = 100, y = 10}, {x = 120, y = 30}, red)\n"
        "c = cc.ClippingNode:create(st) scene:addChild(c)\n"
        "local e = cc.DrawNode:create() e:drawSolidRect({x = 80, y = 0}, {x = 150, y = 60}, {r = 0, g = 0, b = 1, a = 1})\n"
        "c:addChild(e)");
    frame();
    frame();
    EXPECT_TRUE(near(pixel(20, 20), 255, 0, 0));
    // Inside the red square but outside the region, so clipping must have removed it.
    EXPECT_TRUE(near(pixel(45, 45), 0, 0, 0));
    // Blue and not red: the stencil limits the drawing without being drawn itself.
    EXPECT_TRUE(near(pixel(110, 20), 0, 0, 255));
    // Inside the blue area but to the right of and above the stencil.
    EXPECT_TRUE(near(pixel(140, 50), 0, 0, 0));
}

// The fifth argument of create picks the form, and nil there gives a streak without a texture.
TEST_F(DrawClipStreakBindings, StreakRowsTryTheTextureFormFirst)
{
    // Streak colours use components from 0 to 255, unlike the 0 to 1 of the draw node.
    run("white = {r = 255, g = 255, b = 255}\n"
        "m = cc.MotionStreak:create(1, 1, 8, white, nil) m3 = cc.MotionStreak3D:create(1, 1, 8, white, nil)");
    // A table as fifth argument fits no form, so the wrong-count text appears even though five is
    // the right count: "5, was expecting 5" in substance. A missing texture file makes
    // initWithFade answer with a boolean and raise no error. The 3D streak sweeps along y until
    // setSweepAxis changes it.
    check({
        {"tolua.type(m) .. tolua.type(m3)", "cc.MotionStreakcc.MotionStreak3D"},
        {"m:getTexture()", "nil"},
        {"m:getStroke()", "8"},
        {"m:setStroke(3) == m and m:getStroke()", "3"},
        {"m:setFastMode(true) == m and m:isFastMode()", "true"},
        {"m:setStartingPositionInitialized(true) == m and m:isStartingPositionInitialized()", "true"},
        {"m:tintWithColor(white) == m and m:reset() == m", "true"},
        {"m:setBlendFunc({src = 1, dst = 1}) == m and m:getBlendFunc().dst", "1"},
        {"cc.MotionStreak:create(1, 1, 8, white)", overloadedCount("cc.MotionStreak:create", 4, 5)},
        {"type(m:initWithFade(1, 1, 8, white, 'missing.png'))", "boolean"},
        {"cc.MotionStreak:new():isFastMode()", "false"},
        {"m3:getSweepAxis().y", "1"},
        {"m3:setSweepAxis({x = 1, y = 0, z = 0}) == m3 and m3:getSweepAxis().x", "1"},
        {"m3:setStroke(2) == m3 and m3:getStroke()", "2"},
        {"cc.MotionStreak3D:create(1, 1, 8, white, {})", overloadedCount("cc.MotionStreak3D:create", 5, 5)},
        {"tolua.type(cc.MotionStreak3D:new())", "cc.MotionStreak3D"},
    });
}

// Streaks moved over frames leave a ribbon in the window.
TEST_F(DrawClipStreakBindings, StreaksDrawOverFrames)
{
    // The texture is made in C++ and handed over as a global, so the streaks have something solid
    // and white to draw.
    global("tex", benchsupport::solidTexture(director, "white", 8, 255, 255, 255));
    ASSERT_NO_FATAL_FAILURE(run("local white = {r = 255, g = 255, b = 255}\n"
        "m = cc.MotionStreak:create(2, 1, 10, white, tex) scene:addChild(m)\n"
        "m3 = cc.MotionStreak3D:create(2, 1, 10, white, tex) scene:addChild(m3)"));
    auto* m = take<MotionStreak>("m");
    auto* m3 = take<MotionStreak3D>("m3");
    // One frame per step lets both streaks follow the move. x goes from 10 to 10 + 6 * 10 = 70, at
    // heights 30 and 90.
    for (int i = 0; i <= 10; ++i) {
        m->setPosition(Vec2(10 + 6.0f * i, 30));
        m3->setPosition(Vec2(10 + 6.0f * i, 90));
        frame();
    }
    frame();
    // x = 40 is the middle of the path (i = 5). The ribbon's exact shade is left open; it only has
    // to differ from black by more than the tolerance of 10.
    EXPECT_FALSE(near(pixel(40, 30), 0, 0, 0, 10));
    EXPECT_FALSE(near(pixel(40, 90), 0, 0, 0, 10));
    // Halfway between the two paths, 30 from each, where a stroke of 10 does not reach.
    EXPECT_TRUE(near(pixel(40, 60), 0, 0, 0));
}

} // namespace drawclipstreak_test
