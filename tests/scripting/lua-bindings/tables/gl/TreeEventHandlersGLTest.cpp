// Script handlers of the tree events that change the tree walking them: the
// walks keep what they had, skip what left and reach what did not.

#include "support/LogCapture.h"
#include "support/LuaSceneFixture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>

namespace treeeventhandlers_test {

// p holds c (whose handler acts once, on its event), its next sibling n and
// two more children, so that p's child list is full and an add grows it.
// n runs a move; fx counts its entries.
const char kTree[] = R"(
function makeTree(kind, event, act)
  p = kind == 'protected' and cc.ProtectedNode:create() or cc.Node:create()
  local protected = kind == 'protected'
  add = protected and function(child) p:addProtectedChild(child) end or function(child) p:addChild(child) end
  remove = protected and function(child) p:removeProtectedChild(child, true) end
      or function(child) child:removeFromParent() end
  empty = protected and function() p:removeAllProtectedChildren() end or function() p:removeAllChildren() end
  c = cc.Node:create()
  n = cc.Node:create()
  add(c) add(n) add(cc.Node:create()) add(cc.Node:create())
  fx = cc.Node:create()
  fxEnters = 0
  fx:registerScriptHandler(function(e) if e == 'enter' then fxEnters = fxEnters + 1 end end)
  acted = false
  c:registerScriptHandler(function(e)
    if e == event and not acted then acted = true act() end
  end)
  n:runAction(cc.MoveBy:create(0.05, {x = 10, y = 0}))
  for _, node in ipairs({p, c, n, fx}) do node:retain() end
end
-- What makeTree kept goes.
function dropTree()
  for _, node in ipairs({p, c, n, fx}) do node:release() end
  p, c, n, fx = nil, nil, nil, nil
  collectgarbage() collectgarbage()
end
-- Whether the node and all it holds (protected children too) run or not.
function allRunning(node, want)
  if node:isRunning() ~= want then return false end
  local lists = {node:getChildren()}
  if node.getProtectedChildByTag then
    lists[2] = {}
    for _, child in ipairs({c, n, fx}) do
      if child:getParent() == node then table.insert(lists[2], child) end
    end
  end
  for _, list in ipairs(lists) do
    for _, child in ipairs(list) do
      if not allRunning(child, want) then return false end
    end
  end
  return true
end
)";

// A window, a running scene ("scene") and the Lua engine with the cc module.
class TreeEventHandlers : public testsupport::LuaSceneFixture<> {
protected:
    void SetUp() override
    {
        LuaSceneFixture::SetUp();
        run(kTree);
    }

    // makeTree, then p enters the scene.
    void enterTree(const std::string& kind, const std::string& event, const std::string& act)
    {
        run("makeTree('" + kind + "', '" + event + "', " + act + ")");
        run("scene:addChild(p)");
    }

    void frames(int count)
    {
        for (int i = 0; i < count; ++i)
            frame();
    }
};

// Every act from every event, on a node and on a protected node: nothing is
// used after it went, the tree runs as a whole while in the scene and not at
// all after it left, and fx enters at most once.
TEST_F(TreeEventHandlers, HandlersThatChangeTheWalkingParent)
{
    struct Act {
        const char* name;
        const char* code;
    };
    const Act acts[] = {
        {"add to the parent", "function() add(fx) end"},
        {"empty the parent", "function() empty() end"},
        {"remove itself", "function() remove(c) end"},
        {"remove the next sibling", "function() remove(n) end"},
    };
    const char* events[] = {"enter", "enterTransitionFinish", "exitTransitionStart", "exit", "cleanup"};
    for (const char* kind : {"node", "protected"}) {
        for (const char* event : events) {
            for (const Act& act : acts) {
                SCOPED_TRACE(std::string(kind) + ", " + event + ": " + act.name);
                enterTree(kind, event, act.code);
                frames(2);
                EXPECT_EQ("true", eval("allRunning(p, true)"));
                EXPECT_EQ("true", eval("fxEnters <= 1"));
                run("p:removeFromParent()");
                frames(1);
                EXPECT_EQ("true", eval("acted"));
                EXPECT_EQ("true", eval("allRunning(p, false)"));
                EXPECT_EQ("true", eval("fxEnters <= 1"));
                run("dropTree()");
            }
        }
    }
}

// A child that removes itself in its "enter" handler leaves its next
// sibling in the scene: the sibling runs and its move ends.
TEST_F(TreeEventHandlers, SiblingOfAChildThatLeavesOnEnterRuns)
{
    for (const char* kind : {"node", "protected"}) {
        SCOPED_TRACE(kind);
        enterTree(kind, "enter", "function() remove(c) end");
        frames(8);
        EXPECT_EQ("true", eval("c:getParent() == nil and not c:isRunning()"));
        EXPECT_EQ("true", eval("n:isRunning()"));
        EXPECT_EQ("10", eval("n:getPositionX()"));
        run("p:removeFromParent() dropTree()");
    }
}

// A child added by a handler of its parent's enter walk enters once, with
// the parent; one added to a running parent enters through addChild, once.
TEST_F(TreeEventHandlers, ChildAddedDuringTheEnterWalkEntersOnce)
{
    for (const char* event : {"enter", "enterTransitionFinish"}) {
        SCOPED_TRACE(event);
        enterTree("node", event, "function() c:getParent():addChild(fx) end");
        EXPECT_EQ("1", eval("fxEnters"));
        EXPECT_EQ("true", eval("fx:isRunning() and fx:getParent() == p"));
        run("p:removeFromParent() dropTree()");
    }
}

// A handler that removes its own node while the node is being removed
// runs once per event and the node leaves once.
TEST_F(TreeEventHandlers, NodeRemovingItselfWhileRemoved)
{
    for (const char* event : {"exitTransitionStart", "exit", "cleanup"}) {
        SCOPED_TRACE(event);
        run(std::string("seen = {} x = cc.Node:create() x:retain()\n"
                        "scene:addChild(x) before = scene:getChildrenCount()\n"
                        "x:registerScriptHandler(function(e) seen[#seen + 1] = e\n"
                        "  if e == '") +
            event + "' then x:removeFromParent() end end)");
        run("x:removeFromParent()");
        EXPECT_EQ("exitTransitionStart,exit,cleanup", eval("table.concat(seen, ',')"));
        EXPECT_EQ("true", eval("x:getParent() == nil and not x:isRunning()"));
        EXPECT_EQ("-1", eval("scene:getChildrenCount() - before"));
        run("x:release() x = nil collectgarbage()");
    }
}

// Two Lua components a and b whose onEnter or onExit removes itself or the
// other one: a removed one gets no further call, the others theirs.
TEST_F(TreeEventHandlers, ComponentsThatRemoveComponents)
{
    testsupport::TempDir dir;
    const std::string path = dir.write("leaver.lua",
                                       "local t = {}\n"
                                       "local function hook(c, e) seen = seen + 1\n"
                                       "  if e == leaveOn then c:getOwner():removeComponent(victim(c)) end end\n"
                                       "function t.onEnter(c) hook(c, 'enter') end\n"
                                       "function t.onExit(c) hook(c, 'exit') end\n"
                                       "return t\n");
    struct Case {
        const char* on;
        const char* victim;
        const char* calls; // the calls of that event
        const char* left;  // the components the owner holds after it left
    };
    const char* self = "function(c) return c end";
    const char* other = "function(c) return c:getOwner():getComponent(c:getName() == 'a' and 'b' or 'a') end";
    const Case cases[] = {
        {"enter", self, "2", "0"},
        {"enter", other, "1", "1"},
        {"exit", self, "2", "0"},
        {"exit", other, "1", "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.on) + " " + c.victim);
        run(std::string("leaveOn = '") + c.on + "' victim = " + c.victim + "\n" +
            "o = cc.Node:create() o:retain()\n"
            "for _, name in ipairs({'a', 'b'}) do\n"
            "  local comp = cc.ComponentLua:create('" + path + "') comp:setName(name) o:addComponent(comp)\n"
            "end\n"
            "seen = 0 scene:addChild(o) entered = seen");
        frames(1);
        run("seen = 0 o:removeFromParent() exited = seen");
        EXPECT_EQ(c.calls, eval(std::string(c.on) == "enter" ? "entered" : "exited"));
        EXPECT_EQ(c.left, eval("(o:getComponent('a') and 1 or 0) + (o:getComponent('b') and 1 or 0)"));
        run("o:release() o = nil collectgarbage()");
    }
}

// A Lua component that removes its owner from the owner's parent in its
// onEnter or onExit, while the parent q enters or exits: the owner ends
// out of the tree and not running, with one "enter" or "exit" at most.
TEST_F(TreeEventHandlers, ComponentRemovingItsOwner)
{
    testsupport::TempDir dir;
    const std::string path = dir.write("owner.lua",
                                       "local t = {}\n"
                                       "local function hook(c, e)\n"
                                       "  if e == leaveOn then c:getOwner():removeFromParent() end end\n"
                                       "function t.onEnter(c) hook(c, 'enter') end\n"
                                       "function t.onExit(c) hook(c, 'exit') end\n"
                                       "return t\n");
    for (const char* on : {"enter", "exit"}) {
        SCOPED_TRACE(on);
        run(std::string("leaveOn = '") + on + "' events = {}\n" +
            "q = cc.Node:create() o = cc.Node:create() o:retain() q:addChild(o)\n"
            "o:registerScriptHandler(function(e) events[e] = (events[e] or 0) + 1 end)\n"
            "o:addComponent(cc.ComponentLua:create('" + path + "'))\n"
            "scene:addChild(q)");
        frames(1);
        run("q:removeFromParent()");
        EXPECT_EQ("true", eval("o:getParent() == nil and not o:isRunning()"));
        EXPECT_EQ("true", eval("(events.enter or 0) <= 1 and (events.exit or 0) <= 1"));
        run("o:release() o, q = nil, nil collectgarbage()");
    }
}

// A stencil, a grid's target or a render texture's sprite that is the
// holder or one of its ancestors is refused (it would visit itself);
// another node is taken.
TEST_F(TreeEventHandlers, LinksRefuseTheHolderAndItsAncestors)
{
    struct Case {
        const char* make;
        const char* link;
        const char* linked; // an expression for the link's target
    };
    const Case cases[] = {
        {"h = cc.ClippingNode:create() h:addChild(cc.Node:create())", "setStencil", "h:getStencil()"},
        {"h = cc.NodeGrid:create() h:addChild(cc.Node:create())", "setTarget", "nil"},
        {"h = cc.RenderTexture:create(8, 8)", "setSprite", "h:getSprite()"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        const std::string set = std::string("h:") + c.link;
        run(std::string(c.make) + "\n"
            "top = cc.Sprite:create() mid = cc.Sprite:create()\n"
            "scene:addChild(top) top:addChild(mid) mid:addChild(h) before = " + c.linked);
        if (std::string(c.link) != "setSprite")
            run(set + "(h)");
        run(set + "(mid) " + set + "(top)");
        EXPECT_EQ("true", eval(std::string(c.linked) + " == before"));
        frames(2);
        run("other = cc.Sprite:create() " + set + "(other)");
        if (std::string(c.linked) != "nil") {
            EXPECT_EQ("true", eval(std::string(c.linked) + " == other"));
        }
        frames(1);
        run("top:removeFromParent() h, top, mid, other = nil, nil, nil, nil collectgarbage() collectgarbage()");
        frames(1);
    }
}

// Stencils that would lead back to their clip are refused, whatever the
// path (the old stencil stays); a cycle that addChild closes later is drawn
// once, the renderer reporting the queue it meets again.
TEST_F(TreeEventHandlers, StencilLinksThatLeadBackToTheirHolder)
{
    run("function clip() local c = cc.ClippingNode:create() c:addChild(cc.Sprite:create()) scene:addChild(c) "
        "return c end");
    struct Case {
        const char* name;
        const char* links;    // the last one is refused
        const char* kept;     // true when the refused holder kept its old stencil
    };
    const Case refused[] = {
        {"each other's", "a, b = clip(), clip() a:setStencil(b) b:setStencil(a)", "b:getStencil() == nil"},
        {"a ring of three", "a, b, c = clip(), clip(), clip() a:setStencil(b) b:setStencil(c) c:setStencil(a)",
         "c:getStencil() == nil"},
        {"through a child", "a, b = clip(), clip() s = cc.Node:create() a:removeFromParent() s:addChild(a) "
                            "a:setStencil(b) old = cc.Sprite:create() b:setStencil(old) b:setStencil(s)",
         "b:getStencil() == old"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        const std::string log = testsupport::logOf([&] { run(c.links); });
        EXPECT_EQ(testsupport::lineCount(log), 1) << log;
        EXPECT_NE(log.find("ClippingNode::setStencil"), std::string::npos) << log;
        EXPECT_EQ("true", eval(c.kept));
        frames(2);
        run("scene:removeAllChildren() a, b, c, s, old = nil collectgarbage() collectgarbage()");
        frames(1);
    }

    // Links that lead nowhere back are taken: a stencil that is the clip's
    // own child, one shared by two clips, a chain, a grid over its child.
    const std::string accepted = testsupport::logOf([&] {
        run("a, b, c = clip(), clip(), clip() own = cc.Sprite:create() a:addChild(own) a:setStencil(own)\n"
            "shared = cc.Sprite:create() b:setStencil(shared) c:setStencil(shared)\n"
            "x, y = clip(), clip() x:setStencil(y) y:setStencil(cc.Sprite:create())\n"
            "g = cc.NodeGrid:create() t = cc.Sprite:create() g:addChild(t) g:setTarget(t) scene:addChild(g)");
        frames(2);
    });
    EXPECT_EQ(accepted, "");
    EXPECT_EQ("true", eval("a:getStencil() == own and b:getStencil() == shared and c:getStencil() == shared "
                           "and x:getStencil() == y"));
    run("scene:removeAllChildren() a, b, c, x, y, own, shared, g, t = nil collectgarbage() collectgarbage()");
    frames(1);

    // a's stencil b, then a put under b: drawn, the renderer's line once in
    // three frames.
    run("a, b = clip(), clip() a:setStencil(b) a:removeFromParent() b:addChild(a)");
    const std::string closed = testsupport::logOf([&] { frames(3); });
    const size_t line = closed.find("Renderer::");
    EXPECT_NE(line, std::string::npos) << closed;
    EXPECT_EQ(closed.find("Renderer::", line + 1), std::string::npos) << closed;
    run("b:removeFromParent() a:setStencil(nil) a, b = nil collectgarbage() collectgarbage()");
    frames(1);
}

// A link set first and the holder put under its target later: the visit
// and the tree events do not walk the holder again from inside its target.
TEST_F(TreeEventHandlers, HolderPutUnderItsTargetLater)
{
    struct Case {
        const char* make;
        const char* link;
    };
    const Case cases[] = {
        {"h = cc.ClippingNode:create() h:addChild(cc.Node:create())", "setStencil"},
        {"h = cc.NodeGrid:create() h:addChild(cc.Node:create())", "setTarget"},
        {"h = cc.RenderTexture:create(8, 8)", "setSprite"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        const std::string set = std::string("h:") + c.link;
        run(std::string(c.make) + "\n"
            "t = cc.Sprite:create() " + set + "(t)\n"
            "scene:addChild(t) t:addChild(h) t:setCameraMask(2, true) t:setCameraMask(1, true)");
        frames(2);
        // the link keeps t and t keeps h: the script breaks the cycle
        run("t:removeFromParent() " + set + "(nil) h, t = nil, nil collectgarbage() collectgarbage()");
        frames(1);
    }
}

// A render texture drawn with a script's virtual viewport and view port
// past what GL takes, or NaN: the pixels are clamped, nothing undefined.
TEST_F(TreeEventHandlers, RenderTextureViewportsFromScripts)
{
    const char* viewports[] = {
        "rt:setVirtualViewport({x = -1e30, y = 0}, {x = 0, y = 0, width = 1e-30, height = 1},"
        " {x = 0, y = 0, width = 1e30, height = 0 / 0})",
        "cc.Director:getInstance():getOpenGLView():setViewPortInPoints(-1e30, 0 / 0, 1e30, -1e30)",
    };
    for (const char* set : viewports) {
        SCOPED_TRACE(set);
        run("rt = cc.RenderTexture:create(8, 8) scene:addChild(rt)");
        run(set);
        run("rt:begin() rt:endToLua()");
        frames(1);
        run("rt:removeFromParent() rt = nil cc.Director:getInstance():setViewport()");
    }
    frames(1);
}

// The old stencil's "exit" handler sets another stencil while it is being
// replaced: that later request stands, entered once, and the old one goes.
TEST_F(TreeEventHandlers, StencilReplacedByItsOwnExitHandler)
{
    run("clip = cc.ClippingNode:create() clip:addChild(cc.Node:create()) scene:addChild(clip)\n"
        "a = cc.Node:create() clip:setStencil(a)\n"
        "b = cc.Node:create() bEnters = 0\n"
        "b:registerScriptHandler(function(e) if e == 'enter' then bEnters = bEnters + 1 end end)\n"
        "a:registerScriptHandler(function(e) if e == 'exit' then clip:setStencil(b) end end)\n"
        "a = nil clip:setStencil(cc.Node:create())");
    frames(2);
    EXPECT_EQ("true", eval("clip:getStencil() == b and b:isRunning()"));
    EXPECT_EQ("1", eval("bEnters"));
    run("clip:removeFromParent() clip, b = nil, nil collectgarbage()");
    frames(1);
}

} // namespace treeeventhandlers_test
