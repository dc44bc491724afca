/*
 * Runs Lua snippets in a live engine and compares what they give with expected text, C++ state, or
 * pixels and depths read from the window. A test usually creates Lua globals with run and then
 * gives check pairs of a Lua expression and the string it must yield. The rows of one table work
 * on the same globals, so a setter in one row decides what later rows see and the order of rows
 * matters. Where a text result is not enough, take fetches the C++ object behind a global, or
 * frame draws the scene and pixel samples it.
 */
#include "engine/scene2d/nodes/Camera.h"
#include "engine/scene2d/nodes/Light.h"
#include "engine/scene2d/nodes/Scene.h"
#include "engine/scene2d/sprites/Sprite.h"
#include "engine/scene3d/environment/CameraBackgroundBrush.h"
#include "scripting/lua-engine/ComponentLua.h"
#include "support/LuaSceneFixture.h"
#include "support/TempDir.h"
#include "support/TmxFixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace cameracomponentbindings_test {

using namespace veved2d;

using testsupport::invalidArgs;
using testsupport::methodCount;
using testsupport::overloadedCount;
using testsupport::staticCount;

// A window, a director and the Lua engine with the cc module.
class CameraComponentBindings : public testsupport::LuaEngineFixture<> {
protected:
    // Adds two Lua globals that rows can use. near accepts a difference below 1e-4, and sameMat
    // applies it to entries 1 to 16 of two matrix tables; its length test after the loop turns
    // down tables with more than 16 entries.
    void SetUp() override
    {
        // The base goes first because run needs the Lua engine that it brings up.
        LuaEngineFixture::SetUp();
        run("function near(a, b) return math.abs(a - b) < 1e-4 end\n"
            "function sameMat(a, b) for i = 1, 16 do if not near(a[i], b[i]) then return false end end "
            "return #a == 16 and #b == 16 end");
    }

    // A file in the test's directory; its full path.
    std::string write(const std::string& name, const std::string& text) { return dir.write(name, text); }

    // Part of the fixture object, which gtest creates anew for each test, so scripts written by
    // one test do not show up under another test's dir.
    testsupport::TempDir dir;
};

// Setters are compared with p itself, since the bindings return the object they were called on and
// calls can be chained. The error rows fix the wording for a wrong argument count or a wrong
// argument type.
TEST_F(CameraComponentBindings, CameraRows)
{
    // A perspective camera reports type 1 and an orthographic one type 2. Both stay Lua globals,
    // so all rows below work on the same two cameras.
    run("p = cc.Camera:createPerspective(60, 4 / 3, 1, 1000)\n"
        "o = cc.Camera:createOrthographic(160, 120, 1, 1000)");
    // p is made orthographic and then perspective again before the matrix rows use it, so those
    // two init rows must stay in this order. The count helpers take the number given and the
    // number wanted, without self: initPerspective(60, 4 / 3, 1) is 3 against 4. A static called
    // with a dot has no self to take off, so getDefaultViewport() without the colon counts as -1.
    check({
        {"tolua.type(p)", "cc.Camera"},
        {"p:getType()", "1"},
        {"o:getType()", "2"},
        {"p:getNearPlane() .. ' ' .. p:getFarPlane()", "1 1000"},
        {"tolua.type(cc.Camera:new())", "cc.Camera"},
        {"tolua.type(cc.Camera:create())", "cc.Camera"},
        {"p:initOrthographic(10, 10, 1, 2)", "true"},
        {"p:initPerspective(60, 4 / 3, 1, 1000)", "true"},
        {"p:initPerspective(60, 4 / 3, 1)", methodCount("cc.Camera:initPerspective", 3, 4)},
        {"cc.Camera:createOrthographic(1, 2, 3)", staticCount("cc.Camera:createOrthographic", 3, 4)},
        // the up vector defaults to (0, 1, 0)
        {"p:lookAt({x = 1, y = 2, z = -3}) == p", "true"},
        {"(function() local a = p:getViewMatrix(); p:lookAt({x = 1, y = 2, z = -3}, {x = 0, y = 1, z = 0}); "
         "return sameMat(a, p:getViewMatrix()) end)()",
         "true"},
        {"(function() local a = p:getViewMatrix(); p:lookAt({x = 1, y = 2, z = -3}, {x = 1, y = 0, z = 0}); "
         "return sameMat(a, p:getViewMatrix()) end)()",
         "false"},
        {"p:lookAt()", methodCount("cc.Camera:lookAt", 0, 1)},
        {"#p:getProjectionMatrix()", "16"},
        {"#p:getViewProjectionMatrix()", "16"},
        {"p:setAdditionalProjection(p:getProjectionMatrix()) == p", "true"},
        {"p:setAdditionalProjection({1, 2, 3})", invalidArgs("Camera_setAdditionalProjection")},
        {"type(p:getDepthInView(p:getViewMatrix()))", "number"},
        {"type(p:project({x = 0, y = 0, z = 0}).x)", "number"},
        {"type(p:projectGL({x = 0, y = 0, z = 0}).y)", "number"},
        // the viewport has no Lua form
        {"p:setViewport({x = 0, y = 0, w = 1, h = 1})", invalidArgs("Camera_setViewport")},
        {"p:setViewport(1)", invalidArgs("Camera_setViewport")},
        {"p:setViewport()", methodCount("cc.Camera:setViewport", 0, 1)},
        {"cc.Camera:setDefaultViewport({})", invalidArgs("Camera_setDefaultViewport")},
        {"cc.Camera:getDefaultViewport()", "nil"},
        {"cc.Camera.getDefaultViewport()", staticCount("cc.Camera:getDefaultViewport", -1, 0)},
        // no cc.AABB yet: nil is not visible, anything else no box
        {"p:isVisibleInFrustum(nil)", "false"},
        {"p:isVisibleInFrustum(p)", invalidArgs("Camera_isVisibleInFrustum")},
        {"p:setDepth(3) == p and p:getDepth()", "3"},
        {"p:setCameraFlag(4) == p and p:getCameraFlag()", "4"},
        {"type(p:getRenderOrder())", "number"},
        {"p:isViewProjectionUpdated() ~= nil", "true"},
        {"p:setScene(nil) == p", "true"},
        {"p:setFrameBufferObject(nil) == p", "true"},
        {"p:setBackgroundBrush(nil) == p and p:getBackgroundBrush()", "nil"},
        {"p:setBackgroundBrush(p)", invalidArgs("Camera_setBackgroundBrush")},
    });
}

// The default camera belongs to the scene, so the static getter can only match it once that scene
// is running. The rows are evaluated outside frame(), when no camera is being visited, hence the
// nil.
TEST_F(CameraComponentBindings, DefaultAndVisitingCameraOfARunningScene)
{
    Scene* scene = runScene();
    global("scene", scene);
    check({
        {"cc.Camera:getDefaultCamera() == scene:getDefaultCamera()", "true"},
        {"cc.Camera:getVisitingCamera()", "nil"},
    });
}

// Cameras from Lua: screen points unprojected and projected back land where
// they started, for both kinds and both unproject forms; a camera draws the
// nodes whose mask holds its flag.
TEST_F(CameraComponentBindings, CamerasProjectUnprojectAndDrawThroughMasks)
{
    // The scene must be running before the cameras are added, as the test draws it and reads its
    // pixels.
    Scene* scene = runScene();
    global("scene", scene);
    // roundTrip allows 0.05 in x and y and does not compare the depth. sameForms checks that
    // unproject with only a point uses the 160 by 120 view size that the longer form is given. The
    // third argument of the longer form, (9, 9, 9), must have no effect on the point that is
    // returned.
    run("p = cc.Camera:createPerspective(60, 160 / 120, 1, 1000)\n"
        "p:setPosition3D({x = 80, y = 60, z = 200}); p:lookAt({x = 80, y = 60, z = 0})\n"
        "o = cc.Camera:createOrthographic(160, 120, 1, 1000)\n"
        "o:setPosition3D({x = 0, y = 0, z = 100}); o:lookAt({x = 0, y = 0, z = 0})\n"
        "scene:addChild(p); scene:addChild(o)\n"
        "function roundTrip(c, x, y, d)\n"
        "  local w = c:unproject({x = x, y = y, z = d})\n"
        "  local s = c:project(w)\n"
        "  return math.abs(s.x - x) < 0.05 and math.abs(s.y - y) < 0.05\n"
        "end\n"
        "function sameForms(c, x, y, d)\n"
        "  local a = c:unproject({x = x, y = y, z = d})\n"
        "  local b = c:unproject({width = 160, height = 120}, {x = x, y = y, z = d}, {x = 9, y = 9, z = 9})\n"
        "  return math.abs(a.x - b.x) + math.abs(a.y - b.y) + math.abs(a.z - b.z) < 1e-3\n"
        "end");
    frame();
    // Projected y counts down from the top: the world origin lies at the bottom left of o's view,
    // 0 up from the bottom, and so comes out as y = 120 - 0 = 120. A call with three arguments
    // whose point is the number 5 returns no values at all, not even nil, which is why that row
    // counts results with select.
    check({
        {"roundTrip(p, 30, 40, 0.5) and roundTrip(p, 150, 5, -0.9)", "true"},
        {"roundTrip(o, 30, 40, 0.5) and roundTrip(o, 150, 5, -0.9)", "true"},
        {"sameForms(p, 30, 40, 0.2) and sameForms(o, 100, 20, -0.3)", "true"},
        {"p:unproject('x')", "<error: invalid arguments in function 'lua_veved2er_Camera_unproject'>"},
        {"select('#', p:unproject({width = 1, height = 1}, 5, {x = 0, y = 0, z = 0}))", "0"},
        {"p:unproject()", methodCount("cc.Camera:unproject", 0, 3)},
        {"p:unproject(1, 2)", methodCount("cc.Camera:unproject", 2, 3)},
        // an orthographic view spans zoom x by zoom y from the bottom left of its position
        {"(function() local s = o:project({x = 0, y = 0, z = 0}) return s.x .. ' ' .. s.y end)()", "0 120"},
    });

    // a layer only the second camera sees
    run("o:setCameraFlag(2)\n"
        "layer = cc.LayerColor:create({r = 255, g = 0, b = 0, a = 255}, 160, 120)\n"
        "layer:setPosition(0, 0)\n"
        "layer:setCameraMask(2)\n"
        "scene:addChild(layer)");
    // The layer's mask 2 and the camera's flag 2 share a bit (2 & 2 = 2), so o draws the layer. It
    // is 160 by 120 with its corner at o's position, so it fills o's view and the middle pixel
    // must be red.
    frame();
    EXPECT_TRUE(near(pixel(80, 60), 255, 0, 0, 2));
    // Now 2 & 4 = 0, so o skips the layer. The pixel going black also shows that neither the
    // default camera nor p was drawing it.
    run("o:setCameraFlag(4)");
    frame();
    EXPECT_TRUE(near(pixel(80, 60), 0, 0, 0, 2));
}

// Checks values set from Lua on the C++ objects as well as through Lua, because the depth of a
// brush is read here with the C++ getter.
TEST_F(CameraComponentBindings, BrushRows)
{
    // A script error has to end the test here, since the lines below call methods on whatever take
    // returns for these globals.
    ASSERT_NO_FATAL_FAILURE(run("d = cc.CameraBackgroundBrush:createDepthBrush()\n"
        "h = cc.CameraBackgroundBrush:createDepthBrush(0.5)\n"
        "c = cc.CameraBackgroundBrush:createColorBrush({r = 1, g = 0, b = 0, a = 1}, 0.25)\n"
        "s = cc.CameraBackgroundSkyBoxBrush:create()"));
    // createDepthBrush without an argument uses a depth of 1.
    EXPECT_FLOAT_EQ(1.f, take<CameraBackgroundDepthBrush>("d")->getDepth());
    EXPECT_FLOAT_EQ(0.5f, take<CameraBackgroundDepthBrush>("h")->getDepth());
    EXPECT_FLOAT_EQ(0.25f, take<CameraBackgroundColorBrush>("c")->getDepth());
    // The types are joined as text: depth 1, colour 2 and sky box 3 give "123", and the brush that
    // draws nothing is 0. The sky box create takes no faces or all six, so five arguments get the
    // message for overloaded functions. The rows change d, c and s as they go, and the check after
    // the table relies on the setDepth row.
    check({
        {"tolua.type(d)", "cc.CameraBackgroundDepthBrush"},
        {"tolua.type(c)", "cc.CameraBackgroundColorBrush"},
        {"tolua.type(s)", "cc.CameraBackgroundSkyBoxBrush"},
        {"cc.CameraBackgroundBrush:createNoneBrush():getBrushType()", "0"},
        {"d:getBrushType() .. c:getBrushType() .. s:getBrushType()", "123"},
        {"cc.CameraBackgroundBrush:createNoneBrush():isValid()", "true"},
        {"cc.CameraBackgroundBrush:createDepthBrush(1, 2)", staticCount("cc.CameraBackgroundBrush:createDepthBrush", 2, 0)},
        {"cc.CameraBackgroundBrush:createColorBrush({r = 1})", staticCount("cc.CameraBackgroundBrush:createColorBrush", 1, 2)},
        {"cc.CameraBackgroundSkyBoxBrush:create('a', 'b', 'c', 'd', 'e')",
         overloadedCount("cc.CameraBackgroundSkyBoxBrush:create", 5, 6)},
        {"tolua.type(cc.CameraBackgroundDepthBrush:create(2))", "cc.CameraBackgroundDepthBrush"},
        {"tolua.type(cc.CameraBackgroundColorBrush:create({r = 0, g = 1, b = 0, a = 1}, 1))", "cc.CameraBackgroundColorBrush"},
        {"tolua.type(cc.CameraBackgroundColorBrush:new())", "cc.CameraBackgroundColorBrush"},
        {"d:setDepth(0.75) == d", "true"},
        {"c:setColor({r = 0, g = 0, b = 1, a = 1}) == c", "true"},
        {"c:setColor(1)", invalidArgs("CameraBackgroundColorBrush_setColor")},
        {"s:isActived()", "true"},
        {"s:setActived(false) == s and s:isActived()", "false"},
        {"s:isValid()", "false"},
        {"s:setTextureValid(true) == s", "true"},
        {"s:setTexture(nil) == s", "true"},
        {"s:setTexture(d)", invalidArgs("CameraBackgroundSkyBoxBrush_setTexture")},
        {"d:drawBackground(nil) == d", "true"},
        {"d:init()", "true"},
    });
    // The depth set from Lua is on the C++ object, and the init and drawBackground rows that ran
    // after setDepth have not reset it.
    EXPECT_FLOAT_EQ(0.75f, take<CameraBackgroundDepthBrush>("d")->getDepth());
}

// A colour brush set from Lua clears the camera's background in that colour.
TEST_F(CameraComponentBindings, ColourBrushClearsTheBackground)
{
    Scene* scene = runScene();
    global("scene", scene);
    run("scene:getDefaultCamera():setBackgroundBrush("
        "cc.CameraBackgroundBrush:createColorBrush({r = 0, g = 1, b = 0, a = 1}, 1))");
    // The brush is only applied while the camera draws, so a frame has to pass before the pixel is
    // read. A colour part of 1 is read back as 255, with 2 allowed for rounding.
    frame();
    EXPECT_TRUE(near(pixel(kWidth / 2, kHeight / 2), 0, 255, 0, 2));
    // Changes the brush that the camera already holds instead of setting another one, so the next
    // frame must pick up the new colour. The pixel read afterwards is near a corner, which shows
    // that more than the middle is cleared.
    run("scene:getDefaultCamera():getBackgroundBrush():setColor({r = 0, g = 0, b = 1, a = 1})");
    frame();
    EXPECT_TRUE(near(pixel(10, 10), 0, 0, 255, 2));
}

// The same in a window with a depth buffer.
class CameraDepthBindings : public CameraComponentBindings {
protected:
    // The attributes have to be in place before the window is opened. gtest calls SetUp after the
    // constructor, so setting them here is early enough, while a line after the base SetUp would
    // be too late. The initialiser copies the old attributes before the body replaces them.
    CameraDepthBindings() : saved(GLView::getGLContextAttrs())
    {
        // The 24 asks for the depth bits that the depth test reads back.
        GLContextAttrs depth{8, 8, 8, 8, 24, 8, 0};
        GLView::setGLContextAttrs(depth);
    }
    // The attributes are static in GLView and outlive the fixture, so without this a test that
    // runs later would open its window with them too.
    ~CameraDepthBindings() override { GLView::setGLContextAttrs(saved); }
    // The attributes as they were before this fixture changed them.
    GLContextAttrs saved;
};

// A depth brush set from Lua fills the depth buffer with its depth (NDC z,
// so 0 is a window depth of 0.5) and leaves the colours as cleared.
TEST_F(CameraDepthBindings, DepthBrushClearsTheDepth)
{
    Scene* scene = runScene();
    global("scene", scene);
    // Blue is the clear colour, so a middle pixel that is still blue after the draw shows that the
    // depth brush wrote no colour.
    renderer()->setClearColor(Color4F(0, 0, 1, 1));
    std::vector<float> depths;
    // The depth is read inside the frame, right after drawing, because the contents of the back
    // buffers are not guaranteed once they have been swapped. The lambda refers to the local
    // vector depths, so the listener must not outlive this test.
    auto* reader = director->getEventDispatcher()->addCustomEventListener(Director::EVENT_AFTER_DRAW, [&](EventCustom*) {
        // Keeps the samples of the latest frame only, so the count stays at nine however many
        // frames are drawn.
        depths.clear();
        // Three rows by three columns, the edges and the middle of each, which shows that the
        // brush covers the whole window and not just its centre.
        for (int y : {0, kHeight / 2, kHeight - 1})
            for (int x : {0, kWidth / 2, kWidth - 1}) {
                // Window depths lie between 0 and 1, so if the read fails and leaves this -1 in
                // place, the comparison below fails too.
                float depth = -1;
                glReadPixels(x, y, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
                depths.push_back(depth);
            }
    });
    run("scene:getDefaultCamera():setBackgroundBrush(cc.CameraBackgroundBrush:createDepthBrush(0))");
    frame();
    // Without this an event that never arrived would leave the vector empty, and the loop below
    // would pass without checking anything.
    ASSERT_EQ(9u, depths.size());
    for (float depth : depths)
        EXPECT_NEAR(0.5f, depth, 1e-4f);
    EXPECT_TRUE(near(pixel(kWidth / 2, kHeight / 2), 0, 0, 255));
    // Window depth is (z + 1) / 2, so -0.5 becomes 0.25, as 0 became 0.5 before. The brush is
    // changed in place, as the camera already holds it.
    run("scene:getDefaultCamera():getBackgroundBrush():setDepth(-0.5)");
    frame();
    for (float depth : depths)
        EXPECT_NEAR(0.25f, depth, 1e-4f);
    // Has to happen before depths goes out of scope, or a later draw would write through a
    // dangling reference.
    director->getEventDispatcher()->removeEventListener(reader);
}

// Six face images from Lua: a sky box brush that fills the background with
// their colour; a missing face gives nil.
TEST_F(CameraComponentBindings, SkyBoxBrushFromSixFaces)
{
    // Collects the six paths as quoted Lua arguments, 'a', 'b' and so on, so that the same text
    // can be pasted into both create calls below.
    std::string faces;
    for (int i = 0; i < 6; ++i) {
        const std::string path = dir.path() + "/face" + std::to_string(i) + ".png";
        // All six faces get the same image, so the expected colour does not depend on which face
        // the camera looks at.
        ASSERT_TRUE(testsupport::writeTileSheetPNG(path, 1, 1, 8, 8));
        faces += (i ? ", '" : "'") + path + "'";
    }
    Scene* scene = runScene();
    global("scene", scene);
    run("sky = cc.CameraBackgroundBrush:createSkyboxBrush(" + faces + ")");
    // Six names that cannot be loaded give nil without a Lua error, while a wrong number of names
    // gives the argument count message.
    check({
        {"tolua.type(sky)", "cc.CameraBackgroundSkyBoxBrush"},
        {"sky:isValid()", "true"},
        {"cc.CameraBackgroundBrush:createSkyboxBrush('a', 'b', 'c', 'd', 'e', 'f')", "nil"},
        {"cc.CameraBackgroundBrush:createSkyboxBrush('a')", staticCount("cc.CameraBackgroundBrush:createSkyboxBrush", 1, 6)},
        {"tolua.type(cc.CameraBackgroundSkyBoxBrush:create(" + faces + "))", "cc.CameraBackgroundSkyBoxBrush"},
    });
    run("scene:getDefaultCamera():setBackgroundBrush(sky)");
    frame();
    // The colour is packed with red in the top byte, then green, then blue; the lowest byte is not
    // compared. For example 0x11223344 would be red 17, green 34 and blue 51.
    const uint32_t c = testsupport::tileSheetColour(0);
    EXPECT_TRUE(near(pixel(kWidth / 2, kHeight / 2), int(c >> 24), int((c >> 16) & 0xff), int((c >> 8) & 0xff), 3));
}

// Covers what both lights take from cc.BaseLight and what the direction light adds. An error in an
// inherited method names the base class, as the setLightFlag row shows.
TEST_F(CameraComponentBindings, LightRows)
{
    ASSERT_NO_FATAL_FAILURE(run("a = cc.AmbientLight:create({r = 10, g = 20, b = 30})\n"
        "d = cc.DirectionLight:create({x = 0, y = 0, z = -1}, {r = 255, g = 255, b = 255})"));
    // "30" is two types side by side, 3 for the ambient light and 0 for the direction light.
    // rawget looks only in the class table itself, so the nil means cc.BaseLight has no create of
    // its own. d has no parent, so its direction in the world equals the one just set.
    check({
        {"tolua.type(a) .. ' ' .. tolua.type(d)", "cc.AmbientLight cc.DirectionLight"},
        {"a:getLightType() .. d:getLightType()", "30"},
        {"a:setIntensity(0.5) == a and a:getIntensity()", "0.5"},
        {"a:setEnabled(false) == a and a:isEnabled()", "false"},
        {"a:setLightFlag(4) == a and a:getLightFlag()", "4"},
        {"a:setLightFlag()", methodCount("cc.BaseLight:setLightFlag", 0, 1)},
        {"rawget(cc.BaseLight, 'create')", "nil"},
        {"near(d:getDirection().z, -1)", "true"},
        {"d:setDirection({x = 1, y = 0, z = 0}) == d and near(d:getDirection().x, 1)", "true"},
        {"near(d:getDirectionInWorld().x, 1)", "true"},
        {"cc.DirectionLight:create({x = 0, y = 0, z = 1})", staticCount("cc.DirectionLight:create", 1, 2)},
        {"tolua.type(cc.AmbientLight:new())", "cc.AmbientLight"},
    });
    // Reads the C++ object to show that the intensity set by a row arrived, and that the colour
    // table given to create became the right three bytes.
    EXPECT_FLOAT_EQ(0.5f, take<AmbientLight>("a")->getIntensity());
    EXPECT_EQ(Color3B(10, 20, 30), take<AmbientLight>("a")->getColor());
}

// A plain component has an owner that can be set and cleared, and its update, onAdd and onRemove
// can be called from Lua with no node running them.
TEST_F(CameraComponentBindings, ComponentRows)
{
    run("c = cc.Component:create()\nn = cc.Node:create()");
    // The owner starts as nil, becomes n and goes back to nil, so the owner rows depend on their
    // order. Comparing getOwner() with n shows that Lua gets the same object back and not a second
    // wrapper.
    check({
        {"tolua.type(c)", "cc.Component"},
        {"c:getOwner()", "nil"},
        {"c:setName('x') == c and c:getName()", "x"},
        {"c:setEnabled(false) == c and c:isEnabled()", "false"},
        {"c:setOwner(n) == c and c:getOwner() == n", "true"},
        {"c:setOwner(nil) == c and c:getOwner()", "nil"},
        {"c:update(0.5) == c and c:onAdd() == c and c:onRemove() == c", "true"},
        {"c:init()", "true"},
        {"c:update()", methodCount("cc.Component:update", 0, 1)},
        {"rawget(cc.Component, 'new')", "nil"},
    });
}

// A script that records its calls in the global "calls".
const char kRecorder[] = "calls = calls or {}\n"
                         "local t = {marker = 'm'}\n"
                         "function t.onEnter(c) calls[#calls + 1] = 'enter ' .. tolua.type(c) end\n"
                         "function t.onExit(c) calls[#calls + 1] = 'exit ' .. tolua.type(c) end\n"
                         "function t.update(c, dt) calls[#calls + 1] = 'update ' .. tolua.type(c) .. ' ' .. dt "
                         ".. ' ' .. tostring(c == comp) end\n"
                         "return t\n";

// Calling update on the component from Lua has to reach the update function in the script's own
// table, with the component as its first argument.
TEST_F(CameraComponentBindings, ComponentLuaScriptTable)
{
    const std::string path = write("rec.lua", kRecorder);
    // The global has to be called comp, because the recorder's update compares its first argument
    // with that name.
    run("comp = cc.ComponentLua:create('" + path + "')\n"
        "comp:update(0.5)");
    // The recorder writes the type, the time step and whether it was given comp itself, so
    // update(0.5) becomes "update cc.ComponentLua 0.5 true". Asking twice for the script object
    // must give the same table, not a copy.
    check({
        {"tolua.type(comp)", "cc.ComponentLua"},
        {"calls[1]", "update cc.ComponentLua 0.5 true"},
        {"comp:getScriptObject().marker", "m"},
        {"comp:getScriptObject() == comp:getScriptObject()", "true"},
        // pushed onto the calling coroutine, not the main state
        {"coroutine.wrap(function() return comp:getScriptObject().marker end)()", "m"},
        // the class methods are copied into the script table
        {"comp:getScriptObject().getScriptObject == cc.ComponentLua.getScriptObject", "true"},
        {"tolua.type(cc.ComponentLua:new('" + path + "'))", "cc.ComponentLua"},
        // the script's own functions are not replaced by the class's
        {"comp:getScriptObject().update ~= cc.ComponentLua.update", "true"},
        {"cc.ComponentLua:create({})", invalidArgs("ComponentLua_create")},
        {"cc.ComponentLua:new({})", invalidArgs("ComponentLua_constructor")},
        {"cc.ComponentLua:create()", staticCount("cc.ComponentLua:create", 0, 1)},
    });
}

// A hook the script table lacks is not called: the class's own update,
// copied in, would call itself until the C stack overflows.
TEST_F(CameraComponentBindings, ComponentLuaWithoutHooksCallsNothingForThem)
{
    // The table has a marker but none of the three hooks.
    const std::string path = write("bare.lua", "return {marker = 'b'}");
    ASSERT_NO_FATAL_FAILURE(run("bare = cc.ComponentLua:create('" + path + "')\n"
                                "bare:update(0.5)"));
    auto* component = take<ComponentLua>("bare");
    // Calls the hooks from C++ as well, the way a node would, since update was so far only reached
    // through Lua.
    component->onEnter();
    component->update(0.5f);
    component->onExit();
    // rawget ignores metatables, so the nil shows that the class's update was left out of the
    // table, while getScriptObject was copied in.
    check({
        {"rawget(bare:getScriptObject(), 'update')", "nil"},
        {"bare:getScriptObject().getScriptObject == cc.ComponentLua.getScriptObject", "true"},
    });
}

// create tries the other of the two endings when the named file does not exist, and
// getScriptFileName then reports the file that was found.
TEST_F(CameraComponentBindings, ComponentLuaEndingSwapBothWays)
{
    // Each base name exists with one ending only, so a request for the other ending can succeed
    // only through the swap. The .luac file holds plain source, which the Lua loader accepts as
    // well as bytecode.
    write("onlyc.luac", "return {kind = 'luac'}");
    write("onlyplain.lua", "return {kind = 'lua'}");
    const std::string base = dir.path() + "/";
    auto* toLuac = keep(ComponentLua::create(base + "onlyc.lua"));
    auto* toLua = keep(ComponentLua::create(base + "onlyplain.luac"));
    // The file exists as named, so no swap takes place.
    auto* kept = keep(ComponentLua::create(base + "onlyplain.lua"));
    EXPECT_EQ(base + "onlyc.luac", toLuac->getScriptFileName());
    EXPECT_TRUE(toLuac->isLoaded());
    EXPECT_EQ(base + "onlyplain.lua", toLua->getScriptFileName());
    EXPECT_TRUE(toLua->isLoaded());
    EXPECT_EQ(base + "onlyplain.lua", kept->getScriptFileName());
    // a short name stays; "new" takes the path unchanged
    EXPECT_EQ("ab", keep(ComponentLua::create("ab"))->getScriptFileName());
    // Only onlyc.luac exists, and new does not swap endings, so this component is created but has
    // no script.
    ASSERT_NO_FATAL_FAILURE(run("k = cc.ComponentLua:new('" + base + "onlyc.lua')"));
    EXPECT_FALSE(take<ComponentLua>("k")->isLoaded());
}

// A script that gives no table must still leave a usable component: create returns an object, and
// its methods do nothing instead of raising errors.
TEST_F(CameraComponentBindings, UnloadableScriptsAreHarmless)
{
    // The four files fail in different ways: a syntax error, an error while running, a result that
    // is not a table, and no result at all. The fifth name in the loop, missing.lua, is never
    // written.
    write("broken.lua", "return {");
    write("failing.lua", "error('boom')");
    write("number.lua", "return 42");
    write("empty.lua", "");
    for (const char* name : {"missing.lua", "broken.lua", "failing.lua", "number.lua", "empty.lua"}) {
        const std::string path = dir.path() + "/" + name;
        ASSERT_NO_FATAL_FAILURE(run("u = cc.ComponentLua:create('" + path + "')"));
        auto* component = take<ComponentLua>("u");
        EXPECT_FALSE(component->isLoaded()) << name;
        EXPECT_EQ("", component->getTableKey()) << name;
        // update still returns the component, so chained calls keep working without a script.
        check({{"u:getScriptObject()", "nil"}, {"u:update(1) == u", "true"}});
        // With no table to look in, both hooks must return without calling into Lua.
        component->onEnter();
        component->onExit();
    }
}

// Each loaded script table is stored in the Lua registry under its component's key, so two
// components made from one file have separate tables.
TEST_F(CameraComponentBindings, TableKeysCountAndDestructionRemovesOnlyItsTable)
{
    const std::string path = write("t.lua", "return {}");
    auto* first = ComponentLua::create(path);
    // Held by hand and not through keep, so that the test itself decides when the component is
    // destroyed.
    first->retain();
    auto* second = keep(ComponentLua::create(path));
    // Keys are numbers written as text. The counter may already have moved on, so the test
    // compares the two keys with each other and not with a fixed number.
    const int a = std::stoi(first->getTableKey());
    EXPECT_EQ(std::to_string(a + 1), second->getTableKey());
    const std::string registry = "debug.getregistry().component";
    EXPECT_EQ("table", eval("type(" + registry + "['" + first->getTableKey() + "'])"));
    // Copied because the component is gone by the time the key is looked up again.
    const std::string firstKey = first->getTableKey();
    // create leaves one reference to the autorelease pool and retain added another. This drops the
    // second, and clearing the pool drops the first, which destroys the component within the test
    // and not at the end of a frame.
    first->release();
    if (AutoreleasePool* pool = AutoreleasePoolStack::getInstance()->getCurrentPool())
        pool->clear();
    EXPECT_EQ("nil", eval(registry + "['" + firstKey + "']"));
    EXPECT_EQ("table", eval("type(" + registry + "['" + second->getTableKey() + "'])"));
}

// On a running node the script table receives onEnter, update and onExit.
TEST_F(CameraComponentBindings, ComponentLuaOnARunningNode)
{
    Scene* scene = runScene();
    global("scene", scene);
    const std::string path = write("rec.lua", kRecorder);
    // Starts with an empty list, so that calls[1] is the first hook of this component. The scene
    // is already running, so adding the node enters it at once.
    run("calls = {}\n"
        "comp = cc.ComponentLua:create('" + path + "')\n"
        "node = cc.Node:create()\n"
        "node:addComponent(comp)\n"
        "scene:addChild(node)");
    frame();
    frame();
    // Taking the node out of the running scene is what triggers onExit, so it must come after the
    // frames and before the rows.
    run("node:removeFromParent()");
    // The first 30 characters end within the time step, "0.01666" of a sixtieth of a second, so
    // the digits that depend on float rounding are not compared. The last four characters say
    // whether update was given comp itself.
    check({
        {"calls[1]", "enter cc.ComponentLua"},
        {"calls[2]:sub(1, 30)", "update cc.ComponentLua 0.01666"},
        {"calls[#calls]", "exit cc.ComponentLua"},
        {"calls[2]:sub(-4)", "true"},
    });
}

// A material file's technique: its passes read, bound and unbound from Lua.
TEST_F(CameraComponentBindings, RenderStatePassAndTechniqueRows)
{
    const std::string vsh = write("m.vsh", "attribute vec4 a_position;\n"
                                           "void main() { gl_Position = CC_MVPMatrix * a_position; }\n");
    const std::string fsh = write("m.fsh", "void main() { gl_FragColor = vec4(1.0); }\n");
    // The same pass text goes in twice, so the technique gets two passes, and getPassCount must
    // give 2 until a row adds a third.
    const std::string pass = "pass\n{\nshader\n{\nvertexShader = " + vsh + "\nfragmentShader = " + fsh + "\n}\n}\n";
    const std::string path = write("two.material", "material two\n{\ntechnique both\n{\n" + pass + pass + "}\n}\n");
    // p is the first pass, and id is an identity matrix as a flat table of 16 numbers, the form in
    // which bind takes its matrix.
    run("m = cc.Material:createWithFilename('" + path + "')\n"
        "t = m:getTechnique()\n"
        "p = t:getPassByIndex(0)\n"
        "id = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}");
    // getPassByIndex counts from 0 and the table from getPasses counts from 1, so entry 2 is the
    // pass at index 1; indexes past either end give nil. A matrix of 15 numbers is reported with
    // the argument count message, 1 against 1, and not as an invalid argument. bind comes before
    // unbind, and the addPass row changes the count for rows after it.
    check({
        {"tolua.type(t) .. ' ' .. t:getName()", "cc.Technique both"},
        {"t:getPassCount() .. ' ' .. #t:getPasses()", "2 2"},
        {"tolua.type(t:getPasses()[1])", "cc.Pass"},
        {"t:getPasses()[2] == t:getPassByIndex(1)", "true"},
        {"t:getPassByIndex(2)", "nil"},
        {"t:getPassByIndex(-1)", "nil"},
        {"p:bind(id, true) == p", "true"},
        {"p:bind(id) == p", "true"},
        {"p:bind({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15})", methodCount("cc.Pass:bind", 1, 1)},
        {"p:unbind() == p", "true"},
        {"type(p:getHash())", "number"},
        {"tolua.type(p:getGLProgramState())", "cc.GLProgramState"},
        {"p:getVertexAttributeBinding()", "nil"},
        {"p:setVertexAttribBinding(nil) == p", "true"},
        {"tolua.type(p:clone())", "cc.Pass"},
        {"cc.RenderState:initialize() == cc.RenderState", "true"},
        {"p:getStateBlock()", "nil"},
        {"p:setTexture(nil) == p and p:getTexture()", "nil"},
        {"p:setParent(t) == p", "true"},
        // the pass rows hide the render state's bind
        {"cc.RenderState.bind(p, nil) == p", "true"},
        {"p:bind(nil)", methodCount("cc.Pass:bind", 1, 1)},
        {"tolua.type(cc.Pass:create(t))", "cc.Pass"},
        {"tolua.type(cc.Pass:createWithGLProgramState(t, p:getGLProgramState()))", "cc.Pass"},
        {"cc.Pass:create()", staticCount("cc.Pass:create", 0, 1)},
        {"t:addPass(cc.Pass:createWithGLProgramState(t, p:getGLProgramState())) == t and t:getPassCount()", "3"},
        {"t:addPass(1)", invalidArgs("Technique_addPass")},
        {"tolua.type(t:clone())", "cc.Technique"},
        {"tolua.type(cc.Technique:create(m))", "cc.Technique"},
        {"tolua.type(cc.Technique:createWithGLProgramState(m, p:getGLProgramState()))", "cc.Technique"},
        {"rawget(cc.Pass, 'new')", "nil"},
    });
}

} // namespace cameracomponentbindings_test
