// Short scripts that used to end the client (a use after free, a null
// renderer, an allocation or a loop without end, a window-system
// assertion): each runs through the real engine, then frames are drawn so
// that whatever it left behind meets the autorelease pool and the renderer.

#include "client-kernel/ClientSocket.h"
#include "client-kernel/LuaKernelClasses.h"
#include "support/LuaSceneFixture.h"

#include <gtest/gtest.h>

#include <string>

using namespace veved2d;

namespace {

class OneLineScripts : public testsupport::LuaSceneFixture<> {
protected:
    void SetUp() override
    {
        LuaSceneFixture::SetUp();
        lua_register_all_modules(L);
        lua_register_CClientSocket(L);
    }

    void expectCases(const std::vector<testsupport::LuaCase>& cases)
    {
        for (const testsupport::LuaCase& c : cases) {
            EXPECT_EQ(c.expected, eval(c.expression)) << c.expression;
            for (int i = 0; i < 2; ++i)
                frame();
        }
    }
};

// A script releases only what it retained (or what came with a reference).
TEST_F(OneLineScripts, ReleaseOnlyWhatTheScriptHolds)
{
    const char* refused = "cc.Ref:release: the script holds no reference to this object (retain it first)";
    expectCases({
        {"select(2, pcall(function() cc.Node:create():release() end)):match('cc.Ref:release.*')", refused},
        {"select(2, pcall(function() cc.Sprite:new():release() end)):match('cc.Ref:release.*')", refused},
        {"(function() local n = cc.Node:create() n:retain() n:retain() n:release()\n"
         " local c = n:getReferenceCount() n:release()\n"
         " return c .. ' ' .. select(2, pcall(n.release, n)):match('holds no reference') end)()",
         "2 holds no reference"},
        // the texture cache and the scene are the engine's
        {"select(2, pcall(function() cc.Director:getInstance():getTextureCache():release() end)):match('holds no "
         "reference')",
         "holds no reference"},
        {"select(2, pcall(scene.release, scene)):match('holds no reference')", "holds no reference"},
        // a client socket is released once, by either row
        {"(function() local s = cc.CClientSocket:createSocket(function() end)\n"
         " cc.CClientSocket.relaseSocket(s) cc.CClientSocket.relaseSocket(s) cc.CClientSocket.closeSocket(s)\n"
         " return 'ran' end)()",
         "ran"},
        // closed before it connected: its service goes with it
        {"(function() local s = cc.CClientSocket:createSocket(function() end)\n"
         " return tostring(cc.CClientSocket.closeSocket(s)) end)()",
         "true"},
    });
}

// tolua.cast gives an object only as its real class or one of its bases.
TEST_F(OneLineScripts, CastChecksTheRealClass)
{
    expectCases({
        {"tostring(tolua.cast(cc.Director:getInstance(), 'cc.Node'))", "nil"},
        {"tostring(tolua.cast(cc.Node:create(), 'cc.Sprite'))", "nil"},
        {"tostring(tolua.cast(cc.Sprite:create(), 'ccui.Button'))", "nil"},
        {"tostring(tolua.cast(io.stdout, 'cc.Node'))", "nil"},
        {"tostring(tolua.cast(cc.Node:create(), 'no.Such'))", "nil"},
        {"(function() local s = cc.Sprite:create() s:setTag(7) scene:addChild(s)\n"
         " local n = scene:getChildByTag(7) local t = tolua.type(tolua.cast(n, 'cc.Sprite'))\n"
         " local u = tolua.cast(n, 'cc.Node') == s s:removeFromParent() return t .. ' ' .. tostring(u) end)()",
         "cc.Sprite true"},
        {"tolua.type(tolua.cast(cc.Layer:create(), 'CCLayer') or tolua.cast(cc.Layer:create(), 'cc.Node'))",
         "cc.Layer"},
    });
}

// The tolua table's functions run only on objects of bound classes, and
// never hand an engine object to Lua's collector.
TEST_F(OneLineScripts, ToluaFunctionsCheckTheirArguments)
{
    const std::string refused = "must be an object of a bound class";
    expectCases({
        {"select(2, pcall(tolua.inherit)):match('must be an object of a bound class')", refused},
        {"select(2, pcall(tolua.inherit, {}, io.stdout)):match('must be an object of a bound class')", refused},
        {"select(2, pcall(tolua.setpeer, io.stdout, {})):match('must be an object of a bound class')", refused},
        {"select(2, pcall(tolua.getpeer, io.stdout)):match('must be an object of a bound class')", refused},
        {"select(2, pcall(tolua.setpeer, cc.Node:create(), 1)):match('a table or nil')", "a table or nil"},
        {"select(2, pcall(tolua.releaseownership, 1)):match('must be an object of a bound class')", refused},
        {"(function() local n = cc.Node:create() scene:addChild(n) local ok, e = pcall(tolua.takeownership, n)\n"
         " n = nil collectgarbage() return tostring(ok) .. ' ' .. e:match('the engine keeps its objects') end)()",
         "false the engine keeps its objects"},
        {"(function() local n = cc.Node:create() tolua.setpeer(n, {x = 1}) local x = tolua.getpeer(n).x\n"
         " tolua.setpeer(n, nil) local t = {} tolua.inherit(t, n) return x .. ' ' .. tolua.type(n) end)()",
         "1 cc.Node"},
    });
    run("scene:removeAllChildren()");
}

// Widgets made by new were never initialised: no renderers yet.
TEST_F(OneLineScripts, UninitialisedWidgets)
{
    for (const char* cls : {"ccui.CheckBox", "ccui.RadioButton"}) {
        const std::string c = cls;
        expectCases({
            {"(function() local b = " + c + ":new() b:setBright(false) b:setEnabled(false) b:setEnabled(true)\n"
             " b:setSelected(true) b:setContentSize({width = 5, height = 5}) scene:addChild(b)\n"
             " return b:getVirtualRendererSize().width end)()",
             "0"},
            {"tolua.type(" + c + ":new():clone())", c},
        });
        run("scene:removeAllChildren()");
    }
    expectCases({
        {"tolua.type(ccui.Button:new():clone())", "ccui.Button"},
        {"tolua.type(ccui.ImageView:new():clone())", "ccui.ImageView"},
    });
}

// A node removed by a handler while it is visited (a list view's layout
// moves its container and reports it) or while the frame is drawn stays
// alive until the frame's commands it queued are drawn.
TEST_F(OneLineScripts, NodesGoneInTheirVisitLiveUntilDrawn)
{
    expectCases({
        {"(function() l = ccui.ListView:create() l:setContentSize({width = 60, height = 60})\n"
         " local item = ccui.Button:create() item:ignoreContentAdaptWithSize(false)\n"
         " item:setContentSize({width = 60, height = 20}) l:setItemModel(item) scene:addChild(l) return 'added' end)()",
         "added"},
        {"(function() local list = l l = nil\n"
         " list:addScrollViewEventListener(function() list:removeFromParent() end)\n"
         " for i = 1, 8 do list:pushBackDefaultItem() end return 'listening' end)()",
         "listening"},
        // a draw handler, run while the frame's commands are drawn, empties the scene
        {"(function() local g = cc.GLNode:create() scene:addChild(g)\n"
         " scene:addChild(cc.LayerColor:create({r = 255, g = 0, b = 0, a = 255}, 20, 20))\n"
         " g:registerScriptDrawHandler(function() if clearing then clearing = false scene:removeAllChildren() end end)\n"
         " return 'drawing' end)()",
         "drawing"},
        {"(function() clearing = true return 'clearing' end)()", "clearing"},
        {"(function() local n = 0 for _, c in ipairs(scene:getChildren()) do\n"
         " if tolua.type(c) ~= 'cc.Camera' then n = n + 1 end end return n end)()",
         "0"},
    });
}

// A radio button group that a button's handler takes out of the scene
// while the group deselects that button.
TEST_F(OneLineScripts, ARadioGroupGoneInItsButtonsHandler)
{
    expectCases({
        {"(function() g = ccui.RadioButtonGroup:create() scene:addChild(g)\n"
         " for i = 1, 2 do local b = ccui.RadioButton:create() scene:addChild(b) g:addRadioButton(b) end\n"
         " return g:getSelectedButtonIndex() end)()",
         "0"},
        {"(function() local group = g g = nil\n"
         " group:getRadioButtonByIndex(0):addEventListener(function() group:removeFromParent() end)\n"
         " group:removeAllRadioButtons() return 'removed' end)()",
         "removed"},
    });
    run("scene:removeAllChildren()");
}

// A node's scheduled update function takes the node out of the scene.
TEST_F(OneLineScripts, ANodeGoneInItsUpdateFunction)
{
    expectCases({
        {"(function() local n, calls = cc.Node:create(), 0 scene:addChild(n) n:addComponent(cc.Component:create())\n"
         " n:scheduleUpdateWithPriorityLua(function() calls = calls + 1 if calls == 2 then n:removeFromParent() end end, 0)\n"
         " return 'scheduled' end)()",
         "scheduled"},
    });
}

// Values that would allocate without end, loop for ever, overflow a
// conversion or end the window system are refused; the old value stays.
TEST_F(OneLineScripts, ValuesOutsideTheirBounds)
{
    expectCases({
        {"(function() cc.Skybox:new():reload() return 'ran' end)()", "ran"},
        {"(function() cc.PhysicsBody:createBox({width = 10, height = 10}):onAdd() return 'ran' end)()", "ran"},
        // a body made once (a leak check at exit tells)
        {"(function() local b = cc.PhysicsBody:create() b:init() return tostring(b:init()) end)()", "true"},
        {"(function() local d = cc.Director:getInstance() d:initProjectionMatrixStack(-1)\n"
         " d:initProjectionMatrixStack(65) d:pushProjectionMatrix(0) d:popProjectionMatrix(0)\n"
         " return type(d:getMatrix(1)) end)()",
         "table"},
        {"(function() local d = cc.Director:getInstance() local before = d:getAnimationInterval()\n"
         " for _, v in ipairs({1e300, 0 / 0, -1, math.huge, 61}) do d:setAnimationInterval(v) end\n"
         " return d:getAnimationInterval() == before end)()",
         "true"},
        {"(function() local a = cc.Application:getInstance()\n"
         " if a then for _, v in ipairs({1e300, 0 / 0, -math.huge}) do a:setAnimationInterval(v) end end\n"
         " return 'ran' end)()",
         "ran"},
        {"(function() local v = cc.Director:getInstance():getOpenGLView() local before = v:getFrameZoomFactor()\n"
         " for _, z in ipairs({-1, 0, 0 / 0, 1e300, 17}) do v:setFrameZoomFactor(z) end\n"
         " return v:getFrameZoomFactor() == before end)()",
         "true"},
        // a frame side times the zoom factor below one pixel
        {"(function() local v = cc.Director:getInstance():getOpenGLView() local s, z = v:getFrameSize(), v:getFrameZoomFactor()\n"
         " v:setFrameZoomFactor(0.01) v:setFrameSize(1, 1) v:setFrameSize(0.5, 0) v:setFrameZoomFactor(z)\n"
         " v:setFrameSize(s.width, s.height) return 'ran' end)()",
         "ran"},
        // sides past the window system's 16-bit range
        {"(function() local v = cc.Director:getInstance():getOpenGLView() local s = v:getFrameSize()\n"
         " v:setFrameSize(65536, 65536) v:setFrameSize(4096, 4096) v:setFrameZoomFactor(16)\n"
         " v:setFrameZoomFactor(1) v:setFrameSize(s.width, s.height) return 'ran' end)()",
         "ran"},
        {"(function() local s = cc.Scene:createWithPhysics() local w = s:getPhysicsWorld()\n"
         " local steps, rate = w:getSubsteps(), w:getFixedUpdateRate()\n"
         " w:setSubsteps(2147483647) w:setSubsteps(101) w:setFixedUpdateRate(1e8) w:setFixedUpdateRate(1001)\n"
         " w:step(1 / 60) w:setSubsteps(100) w:setFixedUpdateRate(1000)\n"
         " return (steps .. ' ' .. rate) .. ' ' .. w:getSubsteps() .. ' ' .. w:getFixedUpdateRate() end)()",
         "1 0 100 1000"},
        {"(function() local d = cc.DrawNode:create() scene:addChild(d) local c = {r = 1, g = 1, b = 1, a = 1}\n"
         " d:drawCircle({x = 0, y = 0}, 10, 0, 1e9, false, 1, 1, c) d:drawSolidCircle({x = 0, y = 0}, 10, 0, 1e9, c)\n"
         " d:drawQuadBezier({x = 0, y = 0}, {x = 1, y = 1}, {x = 2, y = 0}, 100001, c)\n"
         " d:drawCircle({x = 0, y = 0}, 10, 0, 100000, false, 1, 1, c) return 'ran' end)()",
         "ran"},
        // a frame side past the largest window side, alone or times the zoom factor
        {"(function() local v = cc.Director:getInstance():getOpenGLView() local s = v:getFrameSize()\n"
         " v:setFrameSize(65536, 65536) v:setFrameZoomFactor(16) v:setFrameSize(4096, 4096)\n"
         " v:setFrameZoomFactor(0.01) v:setFrameSize(1, 1) v:setFrameZoomFactor(1) v:setFrameSize(s.width, s.height)\n"
         " return v:getFrameSize().width == s.width end)()",
         "true"},
        // a zoom factor whose frame size truncates: the window keeps the size it was given
        {"(function() local v = cc.Director:getInstance():getOpenGLView() s = v:getFrameSize()\n"
         " d, p = v:getDesignResolutionSize(), v:getResolutionPolicy() v:setDesignResolutionSize(480, 320, 0)\n"
         " v:setFrameZoomFactor(0.3) v:setFrameSize(1001, 777) return 'zoomed' end)()",
         "zoomed"},
        {"(function() local v = cc.Director:getInstance():getOpenGLView() local f = v:getFrameSize()\n"
         " v:setFrameZoomFactor(1) v:setFrameSize(s.width, s.height) v:setDesignResolutionSize(d.width, d.height, p)\n"
         " s, d, p = nil return tostring(f.width > 990) .. ' ' .. v:getResolutionPolicy() end)()",
         "true 5"},
        {"(function() local t = os.clock() gl.drawArrays(0, 0, 2147483647) gl.drawArrays(0, 0, 16777217)\n"
         " gl.drawElements(0, 2147483647, 0x1405, 1, {0}) return tostring(os.clock() - t < 5) end)()",
         "true"},
        {"(function() local c, t = cc.Director:getInstance():getConsole(), os.time()\n"
         " c:wait(61) c:wait(65536) c:wait(2147483647) c:wait(-1) return tostring(os.time() - t < 2) end)()",
         "true"},
        // a grid action refuses a grid side no int holds (and keeps its own), then runs on a node without a grid
        {"(function() local a, r = cc.ShuffleTiles:create(1, {width = 8, height = 8}, 1), {}\n"
         " for _, v in ipairs({4294967296, 1e30, 0 / 0, -1}) do\n"
         " r[#r + 1] = tostring(a:initWithDuration(1, {width = v, height = 2}, 1)) end local n = cc.Sprite:create()\n"
         " scene:addChild(n) n:runAction(a) n:removeFromParent()\n"
         " return table.concat(r, ' ') .. ' ' .. tostring(cc.ShuffleTiles:create(1, {width = 2, height = 1e30}, 1)) end)()",
         "false false false false nil"},
    });
    run("scene:removeAllChildren()");
}

// An argument a row kept goes (out of its parent, collected, frames drawn);
// the receiver then reads what it kept.
TEST_F(OneLineScripts, ArgumentsThatGo)
{
    expectCases({
        {"(function() m = cc.MenuItemLabel:create(cc.Label:createWithSystemFont('a', 'sans', 12)) m:retain()\n"
         " local l = cc.Label:createWithSystemFont('b', 'sans', 12) m:setLabel(l) l:removeFromParent()\n"
         " return 'set' end)()",
         "set"},
        {"(function() local l = m:getLabel() local s = m:getString() m:setString('c') m:release() m = nil\n"
         " return tostring(l) .. ' ' .. s end)()",
         "nil "},
        {"(function() mi = cc.MenuItemSprite:create(cc.Node:create(), cc.Node:create()) mi:retain()\n"
         " local d = cc.Node:create() mi:setDisabledImage(d) d:removeFromParent() return 'set' end)()",
         "set"},
        {"(function() local d = mi:getDisabledImage() mi:setEnabled(false) mi:selected() mi:release() mi = nil\n"
         " return tostring(d) end)()",
         "nil"},
        {"(function() gs = cc.GLProgramState:getOrCreateWithGLProgramName('ShaderPositionTextureColor_noMVP')\n"
         " gs:retain() gs:setNodeBinding(cc.Node:create()) return 'set' end)()",
         "set"},
        {"(function() local n = gs:getNodeBinding() gs:release() gs = nil return tostring(n) end)()", "nil"},
        {"(function() n = cc.Node:create() n:retain() local p = cc.Node:create()\n"
         " local ok, e = pcall(n.setParent, n, p) return tostring(ok) .. ' ' .. tostring(n:getParent()) end)()",
         "false nil"},
        {"(function() local t = n:getNodeToWorldAffineTransform() n:release() n = nil return type(t) end)()", "table"},
        {"(function() local ok, p = pcall(cc.ParticleExplosion.createWithTotalParticles, cc.ParticleExplosion,\n"
         " 2147483647) local d = cc.ParticleData:new() return tostring(p) .. ' ' .. tostring(d:init(16777216)) end)()",
         "nil false"},
        // a free component pointed at a node that then goes
        {"(function() c = ccui.LayoutComponent:create() c:retain() local p = cc.Node:create() local o = cc.Node:create()\n"
         " p:addChild(o) c:setOwner(o) return tostring(c:getOwner() == o) end)()",
         "true"},
        {"(function() c:setPosition({x = 1, y = 2}) c:setSize({width = 3, height = 4}) c:refreshLayout()\n"
         " local o = c:getOwner() c:release() c = nil return tostring(o) end)()",
         "nil"},
        // a body pointed at a node that does not hold it stays out of it
        {"(function() b = cc.PhysicsBody:createBox({width = 10, height = 10}) b:retain() n = cc.Node:create()\n"
         " n:retain() b:setOwner(n) b:onAdd() b:release() b = nil return 'added' end)()",
         "added"},
        {"(function() local body = n:getPhysicsBody() n:release() n = nil return tostring(body) end)()", "nil"},
    });
}

// A script that takes a widget's renderers out of it (they are its
// protected children) leaves the widget detached ones, not freed ones.
TEST_F(OneLineScripts, RenderersTakenOutOfTheirWidget)
{
    const char* widgets[] = {"ccui.Button", "ccui.CheckBox", "ccui.RadioButton", "ccui.ImageView",
                             "ccui.LoadingBar", "ccui.Slider", "ccui.Text", "ccui.TextAtlas", "ccui.TextBMFont",
                             "ccui.TextField", "ccui.Layout", "ccui.ScrollView", "ccui.ListView", "ccui.PageView",
                             "ccui.TabHeader", "ccui.EditBox"};
    for (const char* widget : widgets) {
        const std::string make = std::string("(function() local c = ") + widget + " local ok, o = pcall(c.create, c)\n"
            " if not (ok and o) then ok, o = pcall(c.create, c, {width = 8, height = 8}, 'none.png') end\n"
            " w = o w:retain() scene:addChild(w)\n"
            " if w.setBackGroundColorType then w:setBackGroundColorType(1) w:setBackGroundImage('none.png') end\n"
            " if w.setIndicatorEnabled then w:setIndicatorEnabled(true) end\n"
            " w:removeAllProtectedChildren() return 'out' end)()";
        expectCases({
            {make, "out"},
            {"(function() for _, r in ipairs({'setBright', 'setEnabled', 'setHighlighted', 'setSelected',\n"
             " 'setContentSize', 'setFlippedX', 'setPercent', 'setString', 'setPlaceHolder', 'setTitleText',\n"
             " 'setBackGroundColorType', 'setIndicatorEnabled', 'getVirtualRendererSize', 'clone'}) do\n"
             " if w[r] then pcall(w[r], w, false) pcall(w[r], w, {width = 4, height = 4}) pcall(w[r], w, 'a') end end\n"
             " w:removeFromParent() w:release() w = nil return 'used' end)()",
             "used"},
        });
    }
}

// A scene's default camera is a child like any other; once a script took it
// out and it went, a change of projection finds none.
TEST_F(OneLineScripts, DefaultCameraTakenOut)
{
    expectCases({
        {"(function() s = cc.TransitionSplitRows:create(1, cc.Scene:create()) s:retain()\n"
         " s:removeAllChildren(true) return 'out' end)()",
         "out"},
        {"(function() local d = cc.Director:getInstance() d:setProjection(0) d:setProjection(1)\n"
         " local c = s:getDefaultCamera() s:release() s = nil return tostring(c) end)()",
         "nil"},
    });
}

// What a script draws between frames is drawn at once: nothing it queued
// waits for the next frame while the node's arrays, or the node, go.
TEST_F(OneLineScripts, DrawnOutsideAFrame)
{
    expectCases({
        {"(function() p = cc.ParticleSun:create() p:retain() scene:addChild(p) return 'added' end)()", "added"},
        {"(function() p:visit() p:draw() p:setTotalParticles(400) p:initWithTotalParticles(30)\n"
         " p:visit() p:removeFromParent() p:release() p = nil return 'ran' end)()",
         "ran"},
    });
}

// The director's parts are made once; a script cannot make them again.
TEST_F(OneLineScripts, DirectorPartsStay)
{
    expectCases({
        {"(function() local d = cc.Director:getInstance() local s, e = d:getScheduler(), d:getEventDispatcher()\n"
         " local a, t = d:getActionManager(), d:getTextureCache() local ok = d:init()\n"
         " return tostring(ok) .. ' ' .. tostring(d:getScheduler() == s and d:getEventDispatcher() == e\n"
         " and d:getActionManager() == a and d:getTextureCache() == t) end)()",
         "false true"},
    });
}

// The director's scheduler replaced: actions still step (a node left
// running one would be kept for good otherwise).
TEST_F(OneLineScripts, ActionsStepOnAReplacedScheduler)
{
    expectCases({
        {"(function() local d = cc.Director:getInstance() old = d:getScheduler() old:retain()\n"
         " d:setScheduler(cc.Scheduler:new())\n"
         " moved = cc.Node:create() scene:addChild(moved) moved:runAction(cc.MoveBy:create(0.01, {x = 5, y = 0}))\n"
         " return 'set' end)()",
         "set"},
        {"(function() local x = moved:getPositionX() cc.Director:getInstance():setScheduler(old) old:release()\n"
         " old = nil moved:removeFromParent() moved = nil return x end)()",
         "5"},
    });
}

// A transition a script adds inside the scene it leaves or the one it
// enters is refused (each would own the other for good); the running scene
// stays running.
TEST_F(OneLineScripts, TransitionInsideItsOwnScenes)
{
    expectCases({
        {"(function() local t = cc.TransitionSlideInL:create(1, cc.Scene:create()) scene:addChild(t)\n"
         " return tostring(t:getParent()) end)()",
         "nil"},
        {"(function() local s = cc.Scene:create() local t = cc.TransitionFade:create(1, s)\n"
         " s:addChild(t) scene:addChild(s) return tostring(t:getParent()) end)()",
         "nil"},
        {"(function() scene:removeAllChildren() return tostring(scene:isRunning()) end)()", "true"},
    });
}

// The action manager's update asked for from an action's own function
// (an action of the pass, stopped after) is dropped: the pass goes on
// with what it holds.
TEST_F(OneLineScripts, ActionManagerUpdateInsideItsOwnPass)
{
    expectCases({
        {"(function() local n = cc.Sprite:create() scene:addChild(n) calls = 0\n"
         " local am = cc.Director:getInstance():getActionManager()\n"
         " n:runAction(cc.RepeatForever:create(cc.Sequence:create(cc.CallFunc:create(function()\n"
         "   calls = calls + 1 am:update(0.1) n:stopAllActions() n:removeFromParent() end), cc.DelayTime:create(0.02))))\n"
         " n = nil return 'running' end)()",
         "running"},
        {"calls", "1"},
    });
}

// A frame asked for from a draw handler, while the renderer walks the
// frame's commands, is refused: the frame goes on with its queues.
TEST_F(OneLineScripts, AFrameDrawnFromADrawHandler)
{
    expectCases({
        {"(function() local n = cc.GLNode:create() scene:addChild(n) calls = 0\n"
         " n:registerScriptDrawHandler(function() calls = calls + 1\n"
         "   if calls == 1 then cc.Director:getInstance():drawScene()\n"
         "     n:removeFromParent() n = nil collectgarbage() collectgarbage() end end)\n"
         " return 'drawing' end)()",
         "drawing"},
        {"calls", "1"},
    });
}

} // namespace
