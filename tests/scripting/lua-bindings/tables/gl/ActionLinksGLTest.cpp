#include "scripting/lua-bindings/extension/ExtensionHost.h"
#include "support/LuaSceneFixture.h"

#include <gtest/gtest.h>

namespace actionlinks_test {

// A window, the Lua engine with the cc and extension classes, and a running
// scene as "scene".
class ActionLinks : public testsupport::LuaSceneFixture<> {
protected:
    void SetUp() override
    {
        LuaSceneFixture::SetUp();
        extensionhost::registerModule(L);
    }

    void frames(int count)
    {
        for (int i = 0; i < count; ++i)
            frame();
    }
};

// A script keeps an action whose node is removed and collected: the action
// no longer names a target, and stepping it changes nothing.
TEST_F(ActionLinks, KeptActionForgetsTheNodeThatWent)
{
    run("n = cc.Node:create() scene:addChild(n)\n"
        "a = cc.MoveBy:create(1, {x = 10, y = 0}) a:retain() n:runAction(a)");
    frames(2);
    EXPECT_EQ("true", eval("a:getTarget() == n and a:getOriginalTarget() == n"));
    run("n:removeFromParent() n = nil collectgarbage()");
    frames(3);
    check({{"a:getTarget()", "nil"}, {"a:getOriginalTarget()", "nil"}, {"a:step(0.5) == a and a:isDone()", "false"}});
    run("a:release()");
}

// The node an action changes goes while the action is still stepped or
// updated; each case runs its setup, a few frames, then its last chunk.
TEST_F(ActionLinks, ActionsSkipTheNodesThatWent)
{
    struct Case {
        const char* what;
        const char* setup;
        const char* then; // a chunk that returns the value
        const char* expected;
    };
    const Case cases[] = {
        {"a target set from the script, the manager stepping",
         "n = cc.Node:create() scene:addChild(n)\n"
         "a = cc.MoveBy:create(1, {x = 10, y = 0}) n:runAction(a) a:setTarget(cc.Node:create())",
         "local t, x = a:getTarget(), n:getPositionX() n:removeFromParent() return tostring(t) .. ' ' .. x", "nil 0"},
        {"the forced target replaced under a started targeted action",
         "k = cc.Node:create() k:retain()\n"
         "t = cc.TargetedAction:create(cc.Node:create(), cc.MoveBy:create(1, {x = 10, y = 0})) t:retain()\n"
         "t:startWithTarget(scene)",
         "t:setForcedTarget(k) t:update(0.5) local x = k:getPositionX() t:release() k:release() return x", "0"},
        {"a tween's delegate gone, another target set",
         "tw = cc.ActionTween:create(1, 'width', 0, 10) tw:retain() tw:startWithTarget(cc.ScrollView:create())",
         "tw:setTarget(scene) tw:update(0.5) tw:release() return 'ran'", "ran"},
        {"a frame handler drops the sprite an animation shows",
         "local f = {cc.AnimationFrame:create(nil, 1, {k = 1}), cc.AnimationFrame:create(nil, 1, {k = 2})}\n"
         "shown = 0\n"
         "t = cc.TargetedAction:create(cc.Sprite:create(), cc.Animate:create(cc.Animation:create(f, 0.1, 1)))\n"
         "t:retain()\n"
         "l = cc.EventListenerCustom:create('CCAnimationFrameDisplayedNotification', function()\n"
         "  shown = shown + 1 t:setForcedTarget(nil) end)\n"
         "cc.Director:getInstance():getEventDispatcher():addEventListenerWithFixedPriority(l, 1)",
         "t:startWithTarget(scene) t:update(1)\n"
         "cc.Director:getInstance():getEventDispatcher():removeEventListener(l) t:release() return shown",
         "1"},
    };
    for (const Case& c : cases) {
        run(c.setup);
        frames(3);
        run("collectgarbage()");
        EXPECT_EQ(c.expected, eval("(function() " + std::string(c.then) + " end)()")) << c.what;
    }
}

} // namespace actionlinks_test
