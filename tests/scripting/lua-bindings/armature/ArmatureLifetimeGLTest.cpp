// Scripts that rebuild displays, swap animations, re-parent, replace or
// drop bones, and link armature objects to ones they then drop: each runs
// its frames in the running scene and then reads what it left.

#include "tests/scripting/lua-bindings/armature/ArmatureLuaFixture.h"

#include "support/ArmatureXmlWriter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace armaturelua_test {

struct ScriptCase {
    // Runs with `arm`, a fresh "hero" armature in the scene (bones bone0 <-
    // bone1 <- bone2, each showing display 0 of its data).
    std::string script;
    int frames;
    std::string expression;
    std::string expected;
};

TEST_F(ArmatureLua, ScriptsRunTheirFramesAndLeaveSoundLinks)
{
    armatureFile("hero");
    run("ccs.ArmatureDataManager:getInstance():addArmatureFileInfo('hero.ExportJson')");
    const std::vector<ScriptCase> cases = {
        // a rebuilt display list shows the same index again
        {"b = arm:getBone('bone0') shown = b:getDisplayRenderNode() b:setBoneData(b:getBoneData())", 2,
         "tostring(b:getDisplayRenderNode() ~= shown) .. ' ' .. b:getDisplayManager():getCurrentDisplayIndex() .. "
         "' ' .. tolua.type(b:getDisplayRenderNode())",
         "true 0 ccs.Skin"},
        {"b = arm:getBone('bone1') shown = b:getDisplayRenderNode() b:getDisplayManager():init(b)", 2,
         "tostring(b:getDisplayRenderNode() ~= shown) .. ' ' .. b:getDisplayManager():getCurrentDisplayIndex()",
         "true 0"},
        // the tweens follow a new animation; the old one drives nothing
        {"old = arm:getAnimation() keeper = ccs.Armature:new() keeper:setAnimation(old) scene:setUserObject(keeper) "
         "hits = 0 a = ccs.ArmatureAnimation:create(arm) "
         "a:setAnimationData(old:getAnimationData()) a:setFrameEventCallFunc(function() hits = hits + 1 end) "
         "arm:setAnimation(a) a:play('move0') old:play('move1')",
         40,
         "(function() local r = tostring(hits > 0) .. ' ' .. "
         "tostring(arm:getBone('bone2'):getTween():getAnimation() == a) .. ' [' .. old:getCurrentMovementID() .. "
         "'] ' .. a:getCurrentMovementID() scene:setUserObject(nil) return r end)()",
         "true true [] move0"},
        {"arm:setAnimation(ccs.ArmatureAnimation:create(arm)) collectgarbage() arm:getAnimation():play('move0')", 3,
         "tostring(arm:getBone('bone0'):getTween():getAnimation() == arm:getAnimation())", "true"},
        // an armature never shows itself, nor one further up its chain: the
        // index past the list leaves the shown one
        {"b = arm:getBone('bone2') b:addDisplay(arm, 1) b:changeDisplayWithIndex(1, true)", 2,
         "b:getDisplayManager():getCurrentDisplayIndex() .. ' ' .. tostring(b:getChildArmature())", "0 nil"},
        {"inner = ccs.Armature:create('hero') ob = arm:getBone('bone0') ob:addDisplay(inner, 1) "
         "ob:changeDisplayWithIndex(1, true) ib = inner:getBone('bone1') ib:addDisplay(arm, 1) "
         "ib:changeDisplayWithIndex(1, true)",
         2,
         "ib:getDisplayManager():getCurrentDisplayIndex() .. ' ' .. tostring(ob:getChildArmature() == inner)",
         "0 true"},
        // a bone that was never initialised is refused; after init it is taken
        {"arm:addBone(ccs.Bone:new(), '') arm:getAnimation():play('move0') arm:getAnimation():setSpeedScale(2)", 3,
         "tostring(arm:getBone('')) .. ' ' .. #arm:getChildren()", "nil 3"},
        {"nb = ccs.Bone:new() nb:init('extra') arm:addBone(nb, '') arm:getAnimation():play('move0')", 3,
         "tostring(arm:getBone('extra') == nb)", "true"},
        // every removal form clears the batch-node link
        {"bn = ccs.BatchNode:create() scene:addChild(bn) arm:removeFromParent() bn:addChild(arm) "
         "was = arm:getBatchNode() == bn bn:removeAllChildren() scene:addChild(arm)",
         1, "tostring(was) .. ' ' .. tostring(arm:getBatchNode())", "true nil"},
        // links to objects the script drops read nil
        {"b = arm:getBone('bone1') b:setArmature(ccs.Armature:create())", 3, "tostring(b:getArmature())", "nil"},
        {"b = arm:getBone('bone1') b:setParentBone(ccs.Bone:create('t'))", 3, "tostring(b:getParentBone())", "nil"},
        {"arm:setParentBone(ccs.Bone:create('t'))", 3, "tostring(arm:getParentBone())", "nil"},
        {"t = arm:getBone('bone0'):getTween() t:setAnimation(ccs.ArmatureAnimation:create(ccs.Armature:create()))", 3,
         "tostring(t:getAnimation())", "nil"},
        // a skin shown by two bones belongs to the last; once that one goes
        // the skin stays with the first and draws without a bone
        {"s = ccs.Skin:createWithSpriteFrameName('bone0.png') b1 = arm:getBone('bone0') b2 = arm:getBone('bone2') "
         "b1:addDisplay(s, 1) b2:addDisplay(s, 1) b1:changeDisplayWithIndex(1, true) arm:removeBone(b2, true)",
         3, "tostring(s:getBone()) .. ' ' .. tostring(b1:getDisplayRenderNode() == s)", "nil true"},
        {"s = ccs.Skin:create() arm:getBone('bone0'):addDisplay(s, 1) s:setBone(ccs.Bone:create())", 3,
         "tostring(s:getBone())", "nil"},
        // a skin kept after its armature went
        {"s = arm:getBone('bone0'):getDisplayRenderNode() scene:setUserObject(s) arm:removeFromParent() arm = nil", 3,
         "(function() s:getNodeToWorldTransformAR() s:getNodeToWorldTransform() local r = tostring(s:getBone()) "
         "scene:setUserObject(nil) return r end)()",
         "nil"},
        // re-parenting keeps the display; a bone taken from its parent
        // shows one again at the next key frame
        {"arm:getAnimation():play('move0') b = arm:getBone('bone2') arm:changeBoneParent(b, 'bone0')", 25,
         "tostring(b:getDisplayRenderNode() ~= nil) .. ' ' .. tostring(b:getParentBone() == arm:getBone('bone0'))",
         "true true"},
        {"arm:getAnimation():play('move0') b = arm:getBone('bone2') arm:getBone('bone1'):removeChildBone(b, false)",
         25, "tostring(b:getDisplayRenderNode() ~= nil) .. ' ' .. tostring(b:getParentBone())", "true nil"},
        // a bone of a taken name replaces the old one in full
        {"n = #arm:getChildren() nb = ccs.Bone:create('bone1') arm:addBone(nb, '')", 2,
         "tostring(#arm:getChildren() == n) .. ' ' .. tostring(arm:getBone('bone1') == nb)", "true true"},
    };
    for (const ScriptCase& c : cases) {
        ASSERT_NO_FATAL_FAILURE(run("arm = ccs.Armature:create('hero') scene:addChild(arm)"));
        ASSERT_NO_FATAL_FAILURE(run(c.script));
        frames(c.frames);
        run("collectgarbage()");
        frame();
        EXPECT_EQ(c.expected, eval(c.expression)) << c.script;
        run("if arm then arm:removeFromParent() end arm = nil collectgarbage()");
        frame();
    }
}

// The loader thread reads a registered armature's bone map for the parents
// of an XML animation while a script adds bone data to that armature.
TEST_F(ArmatureLua, AsyncXmlAnimationLoadsWhileAScriptAddsBoneData)
{
    armaturexml::Shape shape;
    shape.bones = 20;
    shape.movements = 4;
    const std::string full = armaturexml::write(shape);
    const auto cut = [](std::string text, const std::string& from, const std::string& to) {
        text.erase(text.find(from), text.find(to) - text.find(from));
        return text;
    };
    root->tmp.write("armature.xml", cut(full, "<animations>", "<TextureAtlas"));
    const std::string animation = cut(cut(full, "<armatures>", "<animations>"), "<TextureAtlas", "</skeleton>");
    const int files = 8;
    for (int i = 0; i < files; ++i)
        root->tmp.write("anim" + std::to_string(i) + ".xml", animation);
    run("m = ccs.ArmatureDataManager:getInstance() m:addArmatureFileInfo('armature.xml') "
        "d = m:getArmatureData('hero') b = ccs.BoneData:create() done = 0 "
        "for i = 0, " + std::to_string(files - 1) +
        " do m:addArmatureFileInfoAsync('anim' .. i .. '.xml', function(p) if p == 1 then done = done + 1 end end) end");
    bool loaded = false;
    for (int i = 0; i < 3000 && !loaded; ++i) {
        run("for i = 1, 2000 do d:addBoneData(b) end");
        frame();
        loaded = eval("done") != "0";
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(loaded);
    EXPECT_EQ(eval("tolua.type(m:getAnimationData('hero'))"), "ccs.AnimationData");
    EXPECT_EQ(eval("tolua.type(d:getBoneData('bone7'))"), "ccs.BoneData");
}

} // namespace armaturelua_test
