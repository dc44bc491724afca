/*
 * Tests script calls that draw point lists, set blend functions, listen for custom events, capture
 * the screen and find children. The fixture puts a draw node into the running scene and keeps it
 * both as the Lua global d and as a C++ pointer, so scripts draw while the test reads vertex
 * counts directly. Events go the other way: C++ dispatches them and Lua functions record them in a
 * table. The capture finishes only on a later frame, so its test keeps drawing until the callback
 * has run.
 */
#include "bench/BenchWindow.h"
#include "engine/base/script/ScriptSupport.h"
#include "engine/base/events/EventCustom.h"
#include "engine/base/events/EventDispatcher.h"
#include "engine/platform/files/FileUtils.h"
#include "engine/scene2d/drawing/DrawNode.h"
#include "engine/scene2d/nodes/Scene.h"
#include "engine/scene2d/sprites/Sprite.h"
#include "scripting/lua-bindings/modules/cc/base/UtilsManual.h"
#include "scripting/lua-engine/LuaBasicConversions.h"
#include "scripting/lua-engine/LuaEngine.h"
#include "support/LuaBindingTexts.h"
#include "support/LuaSceneFixture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <tolua++.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace sceneextras_test {

using namespace veved2d;

// A window with a running scene "scene", the Lua engine, the draw node "d"
// in the scene, the points p q r s of a 40-point square and the colour "red".
class SceneExtras : public testsupport::LuaSceneFixture<> {
protected:
    void SetUp() override
    {
        LuaSceneFixture::SetUp();
        run("d = cc.DrawNode:create() scene:addChild(d)\n"
            "p, q, r, s = {x = 10, y = 10}, {x = 50, y = 10}, {x = 50, y = 50}, {x = 10, y = 50}\n"
            "red = {r = 1, g = 0, b = 0, a = 1}");
        lua_getglobal(L, "d");
        // The userdata gives an untyped pointer. It is read as Ref* first and only then cast down
        // to DrawNode*, since a void pointer must be turned back into the type it was stored as.
        node = static_cast<DrawNode*>(static_cast<Ref*>(tolua_tousertype(L, -1, nullptr)));
        lua_pop(L, 1);
    }

    // Adds triangles, lines and points, so a new shape changes the sum whichever kind of vertex it
    // is made of.
    int vertices() const
    {
        return node->getTriangleVertexCount() + node->getLineVertexCount() + node->getPointVertexCount();
    }

    // Borrowed: the fixture takes no reference of its own, and the scene keeps the node alive as
    // its child.
    DrawNode* node = nullptr;
};

using testsupport::countText;
using testsupport::methodCount;

TEST_F(SceneExtras, PointListsAndSplines)
{
    // A point count of 0 is refused with the count error although the number of arguments is
    // right, so drawPoints({p}, 0, red) reports 3 with 3 expected. The last row is valid: it draws
    // and returns no value.
    check({
        {"d:drawPoints({p}, 0, red)", methodCount("cc.DrawNode:drawPoints", 3, 3)},
        {"d:drawPoints({p}, 1)", methodCount("cc.DrawNode:drawPoints", 2, 3)},
        {"d:drawPoly({p, q, r}, 3, true)", methodCount("cc.DrawNode:drawPoly", 3, 4)},
        {"d:drawPolygon({p, q, r}, 0, red, 1, red)", countText("cc.DrawNode:drawPolygon", 5, 5, "\n")},
        {"d:drawSolidPoly({p, q, r}, 0, red)", methodCount("cc.DrawNode:drawSolidPoly", 3, 3)},
        {"d:drawCardinalSpline({p, q, r}, 0.5, 8)", methodCount("cc.DrawNode:drawCardinalSpline", 3, 4)},
        {"d:drawCatmullRom({p, q, r}, 8)", methodCount("cc.DrawNode:drawCatmullRom", 2, 3)},
        {"select('#', d:drawPoly({p, q, r}, 3, true, red))", "0"},
    });
    // Removes what the valid row above drew, so the exact counts below start from zero.
    node->clear();
    // a closed triangle: three lines; with one point missing, nothing
    run("d:drawPoly({p, q, r}, 3, true, red)");
    // Three lines of two vertices each.
    EXPECT_EQ(6, node->getLineVertexCount());
    // Three bad lists: a count of 4 for three points, a number among the points, and a number
    // instead of the list. Each must be dropped whole, with no partial outline.
    run("d:drawPoly({p, q, r}, 4, true, red) d:drawPoly({p, 5, r}, 3, true, red) d:drawPoly(7, 3, true, red)");
    EXPECT_EQ(6, node->getLineVertexCount());
    run("d:drawPoly({p, q, r}, 3, false, red)");
    // Left open, the same points give two lines, so 6 + 4 = 10.
    EXPECT_EQ(10, node->getLineVertexCount());
    // points read through metamethods; elements beyond the count unread
    run("local proxy = setmetatable({}, {__index = function(t, i) return ({p, q})[i] end})\n"
        "d:drawPoints(proxy, 2, red) d:drawPoints({p, q, r}, 2, 4, red)");
    // Both calls draw two points. The first list has no elements of its own, and the second holds
    // a third point beyond its count.
    EXPECT_EQ(4, node->getPointVertexCount());
    const int before = vertices();
    run("d:drawSolidPoly({p, q, r, s}, 4, red) d:drawPolygon({p, q, r, s}, 4, red, 2, red)\n"
        "d:drawCardinalSpline({p, q, r, s}, 0.5, 10, red) d:drawCatmullRom({p, q, r, s}, 10, red)");
    EXPECT_GT(vertices(), before + 40);
    const int unchanged = vertices();
    // The spline forms take no point count, only the table. An empty table or one with a text
    // among the points adds nothing.
    run("d:drawCardinalSpline({}, 0.5, 10, red) d:drawCatmullRom({p, 'x'}, 10, red)");
    EXPECT_EQ(unchanged, vertices());
}

// Shapes from point lists and splines reach the window.
TEST_F(SceneExtras, PointListShapesInTheWindow)
{
    run("d:drawSolidPoly({p, q, r, s}, 4, red)\n"
        "d:drawPolygon({{x = 90, y = 10}, {x = 130, y = 10}, {x = 130, y = 50}, {x = 90, y = 50}}, 4, "
        "{r = 0, g = 0, b = 1, a = 1}, 1, {r = 0, g = 1, b = 0, a = 1})\n"
        "d:drawCatmullRom({{x = 10, y = 90}, {x = 80, y = 90}, {x = 150, y = 90}}, 20, {r = 1, g = 1, b = 1, a = 1})");
    frame();
    // The probes lie in the middle of the red square (10 to 50), in the middle of the blue one (90
    // to 130), and in the gap between them, which must stay black.
    EXPECT_TRUE(near(pixel(30, 30), 255, 0, 0));
    EXPECT_TRUE(near(pixel(110, 30), 0, 0, 255));
    EXPECT_TRUE(near(pixel(70, 30), 0, 0, 0));
    // The curve runs level at y = 90. A thin line may land on a neighbouring row or be blended, so
    // any bright enough pixel within five rows of it will do.
    bool line = false;
    for (int y = 85; y <= 95; ++y)
        line = line || pixel(80, y).r > 100;
    EXPECT_TRUE(line);
}

TEST_F(SceneExtras, TwoNumberBlendFuncsAndTheGeneratedForm)
{
    auto* sprite = keep(Sprite::createWithTexture(benchsupport::solidTexture(director, "blend", 4, 255, 255, 255)));
    global("sp", sprite);
    // The two forms differ in what they return: two numbers give no value, which reads as nil in a
    // comparison, while a table gives the receiver back. One plain number counts as a bad table
    // and gives an argument error; three arguments give the count error. The remaining rows set
    // and read back the two-number form on other classes.
    check({
        {"select('#', sp:setBlendFunc(1, 771))", "0"},
        {"sp:getBlendFunc().src .. ',' .. sp:getBlendFunc().dst", "1,771"},
        {"sp:setBlendFunc({src = 770, dst = 1}) == sp and sp:getBlendFunc().src", "770"},
        {"d:setBlendFunc(0, 1) == nil and d:getBlendFunc().dst", "1"},
        {"d:setBlendFunc({src = 1, dst = 0}) == d and d:getBlendFunc().dst", "0"},
        {"d:setBlendFunc(1)", "<error: invalid arguments in function 'lua_veved2er_DrawNode_setBlendFunc'>"},
        {"d:setBlendFunc(1, 2, 3)", methodCount("cc.DrawNode:setBlendFunc", 3, 1)},
        {"(function() local l = cc.LayerColor:create() l:setBlendFunc(1, 1) return l:getBlendFunc().dst end)()", "1"},
        {"(function() local l = cc.LayerGradient:create() l:setBlendFunc(770, 1) return l:getBlendFunc().src end)()",
         "770"},
        {"(function() local m = cc.MotionStreak:new() m:setBlendFunc(1, 1) return m:getBlendFunc().src end)()", "1"},
        {"(function() local a = cc.AtlasNode:new() a:setBlendFunc(1, 1) return a:getBlendFunc().src end)()", "1"},
        {"(function() local s = cc.ParticleSun:create() s:setBlendFunc(770, 771) return s:getBlendFunc().dst end)()",
         "771"},
        {"(function() local b = cc.ParticleBatchNode:new() b:setBlendFunc(1, 0) return b:getBlendFunc().dst end)()",
         "0"},
    });
}

// The two-number form of every class refuses a receiver that is no object
// of the class (a zero-sized userdata, a file handle, a table, a node of
// another class) as the generated form does.
TEST_F(SceneExtras, TwoNumberBlendFuncsRefuseAWrongReceiver)
{
    const char* classes[] = {"AtlasNode", "DrawNode", "LayerColor", "MotionStreak", "ParticleBatchNode",
                             "ParticleSystem", "Sprite", "SpriteBatchNode"};
    const char* receivers[] = {"newproxy()", "io.stdout", "{}", "cc.Node:create()"};
    for (const char* name : classes) {
        const std::string cls = std::string("cc.") + name;
        // The text names the function of the table form, and the two-number form must fail with
        // the very same words.
        const std::string expected = "<error: invalid 'self' in function 'lua_veved2er_" + std::string(name)
                                     + "_setBlendFunc'>";
        for (const char* receiver : receivers) {
            // The dot passes the receiver as self. The call is left open here, and each of the two
            // checks adds its own arguments and the closing bracket.
            const std::string call = cls + ".setBlendFunc(" + receiver;
            EXPECT_EQ(eval(call + ", 1, 771)"), expected) << call;
            EXPECT_EQ(eval(call + ", {src = 1, dst = 771})"), expected) << call;
        }
    }
}

// Custom events reach two Lua listeners, in their order.
TEST_F(SceneExtras, CustomEventListenersCallTheirFunctions)
{
    // The listeners are kept in globals so that each can be removed by itself later.
    run("dispatcher = cc.Director:getInstance():getEventDispatcher() seen = {}\n"
        "l1 = dispatcher:addCustomEventListener('ping', function(e) seen[#seen + 1] = 'a:' .. e:getEventName() end)\n"
        "l2 = dispatcher:addCustomEventListener('ping', function(e) seen[#seen + 1] = 'b:' .. tolua.type(e) end)");
    // In the last row the method is called through pcall with the dispatcher as argument 1 and the
    // name as argument 2, so the wrong function is argument 3.
    check({
        {"tolua.type(l1) .. tolua.type(l2)", "cc.EventListenerCustomcc.EventListenerCustom"},
        {"dispatcher:addCustomEventListener('x')",
         methodCount("cc.EventDispatcher:addCustomEventListener", 1, 2)},
        {"dispatcher:addCustomEventListener({}, function() end)",
         "<error: invalid arguments in function 'lua_veved2er_EventDispatcher_addCustomEventListener'>"},
        {"select(2, pcall(dispatcher.addCustomEventListener, dispatcher, 'x', 5))",
         "bad argument #3 to '?' (function expected, got number)"},
    });
    EventCustom event("ping");
    director->getEventDispatcher()->dispatchEvent(&event);
    EXPECT_EQ("a:ping b:cc.EventCustom", eval("table.concat(seen, ' ')"));
    run("dispatcher:removeEventListener(l1)");
    director->getEventDispatcher()->dispatchEvent(&event);
    // The list is not emptied between the events, so the second one adds just the entry of the
    // listener that is left.
    EXPECT_EQ("a:ping b:cc.EventCustom b:cc.EventCustom", eval("table.concat(seen, ' ')"));
    run("dispatcher:removeEventListener(l2)");

    // made in a coroutine that is gone before the listener is
    run("seen = {} coroutine.wrap(function() l3 = dispatcher:addCustomEventListener('ping', "
        "function() seen[#seen + 1] = 'c' end) end)() collectgarbage() collectgarbage()");
    // The coroutine has ended and garbage has been collected twice, yet the function must still be
    // callable.
    director->getEventDispatcher()->dispatchEvent(&event);
    run("dispatcher:removeEventListener(l3) l3 = nil");
    EXPECT_EQ("c", eval("table.concat(seen, ' ')"));
    lua_State* mainState = LuaEngine::getInstance()->getLuaStack()->getLuaState();
    // The new thread stays on the main stack until the pop at the end, which keeps it from being
    // collected while the listener is made from it.
    lua_State* thread = lua_newthread(mainState);
    lua_pushcfunction(thread, [](lua_State*) { return 0; });
    LuaCustomEventListener listener(thread, -1);
    // The listener must store the main state, not the thread it was given: a coroutine can be
    // collected while its listener still waits for events.
    EXPECT_EQ(mainState, listener.state);
    lua_pop(mainState, 1);
}

TEST_F(SceneExtras, UtilitiesCaptureAndFindChildren)
{
    testsupport::TempDir tmp;
    run("a = cc.Node:create() a:setName('a') b = cc.Node:create() b:setName('b') a:addChild(b) scene:addChild(a)\n"
        "calls, result = 0, ''\n"
        "cc.utils:captureScreen(function(ok, path) calls = calls + 1 result = tostring(ok) .. ' ' .. path end, '"
        + tmp / "shot.png" + "')");
    // the file is saved on the I/O queue, the callback comes back on a later frame
    for (int i = 0; i < 300 && eval("calls") == "0"; ++i) {
        frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // More frames after the first answer, so that a repeated callback would raise calls above 1.
    for (int i = 0; i < 5; ++i)
        frame();
    EXPECT_EQ("1", eval("calls"));
    EXPECT_EQ("true " + tmp / "shot.png", eval("result"));
    EXPECT_TRUE(FileUtils::getInstance()->isFileExist(tmp / "shot.png"));
    // b is a child of a, not of the scene, so finding it shows that findChild looks below the
    // direct children. findChild takes the node as its first argument and is called with a dot.
    // With a colon, as in the last row, the cc.utils table lands in the node's place and the
    // result is nil. findChildren is called with a colon, and a nil parent gives an empty list.
    check({
        {"cc.utils:findChildren(scene, 'a')[1] == a", "true"},
        {"#cc.utils:findChildren(scene, 'zz')", "0"},
        {"#cc.utils:findChildren(nil, 'a')", "0"},
        {"cc.utils.findChild(scene, 'b') == b", "true"},
        {"cc.utils.findChild(scene, 'zz')", "nil"},
        {"cc.utils:findChild('a')", "nil"},
    });
}

} // namespace sceneextras_test
