/*
 * Evaluates lists of Lua expressions against the node, scene, sprite, outline, label and batch
 * node calls and compares each result as text. A call that raises an error yields a text too, and
 * the helpers from LuaBindingTexts build the expected ones. The fixture writes one
 * half-transparent image that scripts reach through the global png. Where text is not enough, the
 * tests read pixels from the window or compare reference counts.
 */
#include "engine/renderer/TexturePNGFiles.h"
#include "engine/scene2d/sprites/Sprite.h"
#include "support/LuaBindingTexts.h"
#include "support/LuaSceneFixture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>

namespace nodespriteextras_test {

using namespace veved2d;
using testsupport::countText;
using testsupport::invalidArgs;
using testsupport::methodCount;
using testsupport::overloadedCount;
using testsupport::staticCount;

// A window with a running scene, the Lua engine, and "png": a 16 x 16 image
// whose left half is opaque red and right half transparent.
class NodeSpriteExtras : public testsupport::LuaSceneFixture<> {
protected:
    void SetUp() override
    {
        LuaSceneFixture::SetUp();
        // Colours are given as RGBA for the four quadrants, row by row with the left one first, so
        // entries one and three make the red half. If the write fails, the assertion ends SetUp
        // and the test body does not run.
        ASSERT_TRUE(texturetest::writeQuadrantPNG(tmp / "half.png", 16, 16,
                                                  {0xff0000ffu, 0x00000000u, 0xff0000ffu, 0x00000000u}));
        // The slash binds tighter than the plus, so the path is joined first and then put between
        // the Lua quotes.
        run("png = '" + tmp / "half.png" + "'");
    }
    testsupport::TempDir tmp;
};

TEST_F(NodeSpriteExtras, NodeForms)
{
    run("n = cc.Node:create() n:setPosition(3, 4)");
    // The rows share n and run in order. A row of the form 'call == n and getter' checks both that
    // the call returns its receiver and that the value arrived. A select('#', ...) of 0 means no
    // value at all, which differs from a returned nil. Wrong types can end in the count error even
    // when the count is right, as with setRotationQuat(5), which reports 1 with 1 expected. The
    // scene setters take nil but refuse a node of another class.
    check({
        {"select('#', n:getPosition())", "2"},
        {"(function() local x, y = n:getPosition(1, 2) return x .. ',' .. y end)()", "3,4"},
        {"n:getPosition(1, 2, 3)", countText("cc.Node:getPosition function in Node", 3, 0, "\n")},
        {"n:setContentSize(100, 50) == n and n:getContentSize().height", "50"},
        {"n:setContentSize({width = 70, height = 20}) == n and n:getContentSize().width", "70"},
        {"select('#', n:setContentSize('x', 1))", "0"},
        {"n:setContentSize()", methodCount("cc.Node:setContentSize", 0, 1)},
        {"n:setAnchorPoint(0.25, 1) == n and n:getAnchorPoint().x", "0.25"},
        {"n:setAnchorPoint({x = 0.5, y = 0}) == n and n:getAnchorPoint().x", "0.5"},
        {"n:setAnchorPoint(1, 2, 3)", methodCount("cc.Node:setAnchorPoint", 3, 1)},
        {"n:setAdditionalTransform({a = 1, b = 0, c = 0, d = 1, tx = 5, ty = 0}) == n", "true"},
        {"n:setAdditionalTransform({1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1}) == n", "true"},
        {"n:setAdditionalTransform({1, 2})", methodCount("cc.Node:setAdditionalTransform", 1, 1)},
        {"n:setRotationQuat({x = 0, y = 0, z = 0, w = 1}) == n", "true"},
        {"n:setRotationQuat(5)", methodCount("cc.Node:setRotationQuat", 1, 1)},
        {"scene:getPhysics3DWorld()", "nil"},
        {"scene:getNavMesh()", "nil"},
        {"scene:setNavMesh(nil) == scene", "true"},
        {"scene:setNavMesh(n)", invalidArgs("Scene_setNavMesh")},
        {"scene:setNavMeshDebugCamera(nil) == scene", "true"},
        {"scene:setNavMeshDebugCamera(n)", invalidArgs("Scene_setNavMeshDebugCamera")},
        {"select('#', scene:setPhysics3DDebugCamera(nil))", "0"},
        {"scene:setPhysics3DDebugCamera(n)", invalidArgs("Scene_setPhysics3DDebugCamera")},
        {"scene:getNavMesh(1)", methodCount("cc.Scene:getNavMesh", 1, 0)},
    });
}

TEST_F(NodeSpriteExtras, PolygonOutlinesAndSprites)
{
    // The rows below overwrite the filename and rect of this outline, so the drawing at the end
    // traces the image anew.
    run("info = cc.AutoPolygon:generatePolygon(png)");
    // The filename is compared with png before a later row replaces it, so the order of these rows
    // matters. The generator takes one argument or adds a rectangle and two numbers; a 5 in place
    // of the rectangle is an argument error, not a count error.
    check({
        {"tolua.type(info)", "cc.PolygonInfo"},
        {"info:getTrianglesCount() > 0", "true"},
        {"info.filename == png", "true"},
        {"info.rect.width .. ',' .. info.rect.height", "16,16"},
        {"(function() info.filename = 'other' return info.filename end)()", "other"},
        {"(function() info.rect = {x = 1, y = 2, width = 3, height = 4} return info.rect.height end)()", "4"},
        {"cc.AutoPolygon:generatePolygon()", staticCount("cc.AutoPolygon:generatePolygon", 0, 1)},
        {"cc.AutoPolygon:generatePolygon(png, 5)", invalidArgs("AutoPolygon_generatePolygon")},
        {"tolua.type(cc.AutoPolygon:generatePolygon(png, {x = 0, y = 0, width = 8, height = 8}, 1, 0.5))",
         "cc.PolygonInfo"},
        {"tolua.type(cc.Sprite:create())", "cc.Sprite"},
        {"tolua.type(cc.Sprite:create(png, {x = 0, y = 0, width = 4, height = 4}))", "cc.Sprite"},
        {"cc.Sprite:create(png, 1, 2)", overloadedCount("cc.Sprite:create", 3, 2)},
        {"cc.Sprite:create({})", overloadedCount("cc.Sprite:create", 1, 2)},
        {"cc.Sprite:create():initWithPolygon(nil)", invalidArgs("Sprite_initWithPolygon")},
        {"cc.Sprite:create():setPolygonInfo(5)", invalidArgs("Sprite_setPolygonInfo")},
        {"(function() local s = cc.Sprite:create() return s:setPolygonInfo(info) == s end)()", "true"},
        // a receiver of another class is refused, not taken for a sprite
        {"cc.Sprite.setPolygonInfo(cc.Layer:create(), info)", "<error: invalid 'self' in function 'setPolygonInfo'>"},
    });
    // collected outlines and tracers free what they hold
    run("for i = 1, 10 do local p = cc.AutoPolygon:generatePolygon(png) local a = cc.AutoPolygon:new(png) end "
        "collectgarbage() collectgarbage()");
    // a sprite from the traced outline shows its opaque half only
    run("info = cc.AutoPolygon:generatePolygon(png) sp = cc.Sprite:create(info) sp:setScale(4) "
        "sp:setPosition(80, 60) scene:addChild(sp)");
    // Scaled by 4, the 16-pixel image is 64 wide and, centred on x = 80, spans 48 to 112. Its red
    // half ends at 80, so x = 70 is red while x = 90 shows the black background.
    frame();
    EXPECT_TRUE(near(pixel(70, 60), 255, 0, 0));
    EXPECT_TRUE(near(pixel(90, 60), 0, 0, 0));
}

// Text, file and size choose the first form; a configuration table the second,
// centred unless told otherwise.
TEST_F(NodeSpriteExtras, LabelCreateWithTTF)
{
    // The label rows depend on this font being installed at exactly this path.
    run("font = '/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf'");
    // Alignment 1 is the centred default of the table form, while the first form starts at 0. A
    // fractional alignment is cut, 2.7 to 2, and a text such as 'x' falls back to the default. A
    // bad first argument or a table as the text gives no value instead of an error. Five strings
    // fit neither form, since 'c' is no font size, and end in the count error.
    check({
        {"tolua.type(cc.Label:createWithTTF('hi', font, 12))", "cc.Label"},
        {"cc.Label:createWithTTF('hi', font, 12, {width = 40, height = 20}, 2, 1):getHorizontalAlignment()", "2"},
        {"cc.Label:createWithTTF('hi', font, 12):getHorizontalAlignment()", "0"},
        {"cc.Label:createWithTTF('hi', font, 12, {width = 40, height = 20}):getDimensions().width", "40"},
        {"cc.Label:createWithTTF({fontFilePath = font, fontSize = 14}, 'hi'):getHorizontalAlignment()", "1"},
        {"cc.Label:createWithTTF({fontFilePath = font, fontSize = 14}, 'hi', 2.7, 50):getHorizontalAlignment()",
         "2"},
        {"cc.Label:createWithTTF({fontFilePath = font, fontSize = 14}, 'hi', 0, 50):getMaxLineWidth()", "50"},
        {"cc.Label:createWithTTF({fontFilePath = font, fontSize = 14}, 'hi', 'x'):getHorizontalAlignment()", "1"},
        {"select('#', cc.Label:createWithTTF(5, 'hi'))", "0"},
        {"select('#', cc.Label:createWithTTF({fontFilePath = font}, {}))", "0"},
        {"cc.Label:createWithTTF('hi')", staticCount("cc.Label:createWithTTF", 1, 2)},
        {"cc.Label:createWithTTF('a', 'b', 'c', 'd', 'e')", staticCount("cc.Label:createWithTTF", 5, 2)},
    });
}

TEST_F(NodeSpriteExtras, DescendantsAndOrbitRadius)
{
    // s2 is a child of s1, not of the batch node, so a count of 2 shows that nested sprites are
    // listed as well.
    run("b = cc.SpriteBatchNode:create(png) s1 = cc.Sprite:create(png) s2 = cc.Sprite:create(png) "
        "b:addChild(s1) s1:addChild(s2)");
    Sprite* s1 = take<Sprite>("s1");
    // Read before the rows run, because two of them call getDescendants with success. The third
    // call has an argument too many and fails without retaining anything.
    const unsigned int before = s1->getReferenceCount();
    check({
        {"#b:getDescendants()", "2"},
        {"b:getDescendants()[1] == s1", "true"},
        {"b:getDescendants(1)", methodCount("cc.SpriteBatchNode:getDescendants", 1, 0)},
        {"(function() local o = cc.OrbitCamera:create(1, 10, 0, 0, 0, 0, 0) local r, z, a = o:sphericalRadius(0, 0, 0) "
         "return type(r) .. type(z) .. type(a) end)()",
         "numbernumbernumber"},
        {"cc.OrbitCamera:create(1, 10, 0, 0, 0, 0, 0):sphericalRadius(1)",
         methodCount("cc.OrbitCamera:sphericalRadius", 1, 3)},
    });
    // each call retains every sprite once more, as scripts have relied on
    EXPECT_EQ(before + 2, s1->getReferenceCount());
    // s2 was in both lists, so it gained two references as well. The loop gives back two for each
    // sprite; without it neither would ever be freed.
    Sprite* s2 = take<Sprite>("s2");
    for (int i = 0; i < 2; ++i) {
        s1->release();
        s2->release();
    }
}

} // namespace nodespriteextras_test
