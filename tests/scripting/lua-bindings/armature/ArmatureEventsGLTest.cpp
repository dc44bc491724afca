/*
 * Drives the armature classes from Lua inside a running scene and reads the outcome back as
 * strings. Each test writes its files first, builds its objects in Lua globals with run, steps
 * frames so that the engine can play or load, then compares what eval returns. Those globals carry
 * the state from one script to the next, so the order of the run, frame and eval calls matters.
 * Callbacks append to Lua tables, which lets a test check both the number and the order of the
 * events.
 */
#include "tests/scripting/lua-bindings/armature/ArmatureLuaFixture.h"

#include "engine/editor-support/studio/armature/Armature.h"
#include "engine/editor-support/studio/armature/Bone.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace armaturelua_test {

// Frames until the Lua condition holds; false after maxFrames.
#define PUMP_UNTIL(condition, maxFrames)                                                                           \
    [&] {                                                                                                          \
        for (int i = 0; i < (maxFrames); ++i) {                                                                    \
            if (eval(condition) == "true")                                                                         \
                return true;                                                                                       \
            frame();                                                                                               \
        }                                                                                                          \
        return eval(condition) == "true";                                                                          \
    }()

// The middle number of a movement entry tells the kind of event. Looped play of move0 gives 0 and
// then 2, while move1 played with loop 0 gives 0 and then 1.
TEST_F(ArmatureLua, PlayedArmatureReportsMovementsAndFrameEvents)
{
    armatureFile("hero");
    run("m = ccs.ArmatureDataManager:getInstance() m:addArmatureFileInfo('hero.ExportJson') "
        "arm = ccs.Armature:create('hero') scene:addChild(arm) anim = arm:getAnimation() "
        "moves = {} hits = {} "
        "anim:setMovementEventCallFunc(function(a, t, id) "
        "  moves[#moves + 1] = tolua.type(a) .. ' ' .. tostring(a == arm) .. ' ' .. t .. ' ' .. id end) "
        "anim:setFrameEventCallFunc(function(bone, name, origin, current) "
        "  hits[#hits + 1] = tolua.type(bone) .. ' ' .. name .. ' ' .. origin .. ' ' .. current end) "
        "anim:play('move0', -1, 1)");
    ASSERT_EQ(eval("tolua.type(arm)"), "ccs.Armature");
    // Waiting stops at two entries because the checks below index moves[1] and moves[2]. A failed
    // wait prints the events that did arrive.
    ASSERT_TRUE(PUMP_UNTIL("#moves >= 2", 400)) << eval("table.concat(moves, ',')");
    run("anim:play('move1', -1, 0)");
    EXPECT_EQ(eval("anim:getCurrentMovementID()"), "move1");
    // The wait looks at the last entry, since move0 may have looped more than once before the
    // switch. For the same reason the start of move1 is read below as the entry before the last,
    // not at a fixed index.
    ASSERT_TRUE(PUMP_UNTIL("moves[#moves] == 'ccs.Armature true 1 move1'", 400)) << eval("table.concat(moves, ',')");
    EXPECT_EQ(eval("moves[1]"), "ccs.Armature true 0 move0");
    EXPECT_EQ(eval("moves[2]"), "ccs.Armature true 2 move0");
    EXPECT_EQ(eval("moves[#moves - 1]"), "ccs.Armature true 0 move1");
    // Without a hit the next expression would call match on nil and fail with a Lua error, so the
    // test stops here.
    ASSERT_NE(eval("hits[1]"), "nil");
    // The two frame numbers depend on how far playback had moved when the event fired, so a
    // pattern accepts any digits: "ccs.Bone start 3 4" would match.
    EXPECT_EQ(eval("hits[1]:match('^ccs.Bone start %d+ %d+$') ~= nil"), "true") << eval("hits[1]");
}

// Both functions stay reachable as Lua globals throughout, so functionKept tells whether a handler
// id still refers to them, not whether they were collected.
TEST_F(ArmatureLua, SecondMovementHandlerReplacesTheFirstAndItsId)
{
    armatureFile("hero");
    run("ccs.ArmatureDataManager:getInstance():addArmatureFileInfo('hero.ExportJson') "
        "arm = ccs.Armature:create('hero') scene:addChild(arm) anim = arm:getAnimation() calls = {} "
        "first = function() calls[#calls + 1] = 'first' end second = function() calls[#calls + 1] = 'second' end "
        "anim:setMovementEventCallFunc(first)");
    frame();
    ASSERT_TRUE(functionKept("first"));
    run("anim:setMovementEventCallFunc(second) anim:play('move0', -1, 0)");
    // With loop 0 move0 reports its start and its end, which makes the two calls. Both must come
    // from the second handler.
    ASSERT_TRUE(PUMP_UNTIL("#calls >= 2", 400));
    EXPECT_FALSE(functionKept("first"));
    EXPECT_TRUE(functionKept("second"));
    EXPECT_EQ(eval("table.concat(calls, ',')"), "second,second");
    // a non-function keeps id 0: the events call nothing
    run("anim:setMovementEventCallFunc(42) anim:play('move1', -1, 0)");
    // No event can be awaited here, as none should reach Lua, so a fixed number of frames runs and
    // the call count must still be 2.
    frames(60);
    EXPECT_FALSE(functionKept("second"));
    EXPECT_EQ(eval("#calls"), "2");
}

TEST_F(ArmatureLua, DictionariesDisplaysAndMalformedFiles)
{
    armatureFile("hero");
    // The text breaks off inside the bone_data array. Loading it must leave no entry named bad and
    // must not disturb hero, which is why the count of armature data below is 1.
    root->tmp.write("bad.ExportJson", "{\"armature_data\":[{\"name\":\"bad\",\"bone_data\":[");
    // The dictionaries have string keys, which the # operator does not count, so count walks them
    // with pairs.
    run("m = ccs.ArmatureDataManager:getInstance() m:addArmatureFileInfo('hero.ExportJson') "
        "m:addArmatureFileInfo('bad.ExportJson') arm = ccs.Armature:create('hero') scene:addChild(arm) "
        "function count(t) local n = 0 for _ in pairs(t) do n = n + 1 end return n end");
    check({
        {"count(arm:getBoneDic())", "3"},
        {"tolua.type(arm:getBoneDic().bone2)", "ccs.Bone"},
        {"arm:getBoneDic().bone2 == arm:getBone('bone2')", "true"},
        {"count(m:getArmatureDatas())", "1"},
        {"tolua.type(m:getArmatureDatas().hero)", "ccs.ArmatureData"},
        {"tolua.type(m:getAnimationDatas().hero)", "ccs.AnimationData"},
        {"tolua.type(m:getTextureDatas().bone1)", "ccs.TextureData"},
        {"tolua.type(m:getArmatureData('hero'):getBoneData('bone1'))", "ccs.BoneData"},
        {"m:getArmatureData('bad')", "nil"},
        {"ccs.Armature:create('bad')", "nil"},
        {"tolua.type(arm:getBone('bone1'):getDisplayRenderNode())", "ccs.Skin"},
        {"arm:getBone('bone1'):getParentBone() == arm:getBone('bone0')", "true"},
        {"arm:getBone('bone0'):getParentBone()", "nil"},
        {"arm:getBone('nobody')", "nil"},
        {"tolua.type(arm:getBone('bone1'):getDisplayManager())", "ccs.DisplayManager"},
        {"tolua.type(arm:getBone('bone1'):getTween())", "ccs.Tween"},
        // the texture's contour gives the bone a detector, which has no Lua class
        {"arm:getBone('bone1'):getColliderDetector()", "nil"},
    });
    // The nil above could also mean that the bone has no detector, so the C++ object behind the
    // Lua global is asked directly.
    auto* armature = peek<vevedstudio::Armature>("arm");
    ASSERT_NE(armature, nullptr);
    EXPECT_NE(armature->getBone("bone1")->getColliderDetector(), nullptr);
    // bones swapped to another display read back
    run("s = cc.Sprite:create() b = arm:getBone('bone1') b:addDisplay(s, 1) b:changeDisplayWithIndex(1, true) "
        "d = ccs.SpriteDisplayData:create() arm:getBone('bone2'):addDisplay(d, 1) "
        "arm:getBone('bone2'):changeDisplayWithIndex(1, true)");
    frame();
    check({
        {"b:getDisplayRenderNode() == s", "true"},
        {"b:getDisplayManager():getCurrentDisplayIndex()", "1"},
        {"arm:getBone('bone2'):getDisplayManager():getCurrentDisplayIndex()", "1"},
        {"tolua.type(arm:getBone('bone2'):getDisplayRenderNode())", "ccs.Skin"},
    });
}

// Two loads share one progress callback, one given just the ExportJson path and one given image,
// plist and ExportJson.
TEST_F(ArmatureLua, AsyncLoadReportsRisingProgressOnLaterFrames)
{
    armatureFile("hero");
    armatureFile("villain", 2);
    run("m = ccs.ArmatureDataManager:getInstance() seen = {} "
        "local function progress(p) seen[#seen + 1] = p end "
        "m:addArmatureFileInfoAsync('hero.ExportJson', progress) "
        "m:addArmatureFileInfoAsync('villain.png', 'villain.plist', 'villain.ExportJson', progress)");
    // Read before a frame has run: the callback must not fire from inside the call that queues the
    // load.
    EXPECT_EQ(eval("#seen"), "0");
    bool done = false;
    // The load finishes on its own time, so each turn runs a frame to let results arrive and then
    // sleeps a millisecond. The bound of 3000 turns keeps a stuck load from hanging the test.
    for (int i = 0; i < 3000 && !done; ++i) {
        frame();
        // With no report yet, seen[0] is nil and compares unequal to 1, so an empty table is no
        // error. Exactly two reports must be there, the last of them 1.
        done = eval("seen[#seen] == 1") == "true" && eval("#seen") == "2";
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(done) << eval("table.concat(seen, ',')");
    EXPECT_EQ(eval("seen[1] < seen[2]"), "true");
    EXPECT_EQ(eval("tolua.type(m:getArmatureData('villain'))"), "ccs.ArmatureData");
    // a file loaded before reports 1 at once
    run("again = {} m:addArmatureFileInfoAsync('hero.ExportJson', function(p) again[#again + 1] = p end)");
    // No frame runs between the request and this check, so the callback must have been called
    // within the request itself.
    EXPECT_EQ(eval("table.concat(again, ',')"), "1");
    // a path that is no string reads as ""
    run("m:addArmatureFileInfoAsync({}, function() end)");
    // Nothing is compared afterwards; the frames give the request for the empty path time to run
    // its course.
    frames(3);
}

} // namespace armaturelua_test
