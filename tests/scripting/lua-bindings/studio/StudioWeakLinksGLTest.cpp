// Links a script makes from a kept studio object to one it then drops: once
// the dropped one is gone the getter gives nil and the steps that would use
// it are skipped.

#include "StudioFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace studiotest {

using StudioWeakLinks = StudioFixture;

struct DroppedLink {
    // Makes the global `holder` (kept by the test) and links it to an object
    // nothing keeps.
    std::string link;
    // Read once that object is gone.
    std::string after;
    std::string expected;
};

TEST_F(StudioWeakLinks, DroppedTargetsReadAsNilAndAreSkipped)
{
    const std::vector<DroppedLink> cases = {
        {"holder = ccs.Bone:create('b') holder:setArmature(ccs.Armature:create())", "holder:getArmature()", "nil"},
        {"holder = ccs.Bone:create('b') holder:setParentBone(ccs.Bone:create('p'))", "holder:getParentBone()",
         "nil"},
        {"holder = ccs.Armature:create() holder:setParentBone(ccs.Bone:create('p'))", "holder:getParentBone()",
         "nil"},
        {"holder = ccs.Armature:create() holder:setBatchNode(ccs.BatchNode:create())", "holder:getBatchNode()",
         "nil"},
        {"holder = ccs.Skin:create() holder:setBone(ccs.Bone:create('b'))", "holder:getBone()", "nil"},
        {"holder = ccs.Tween:create(ccs.Bone:create('b')) "
         "holder:setAnimation(ccs.ArmatureAnimation:create(ccs.Armature:create()))",
         "holder:getAnimation()", "nil"},
        // the tween of a bone that went away plays nothing
        {"holder = ccs.Tween:create(ccs.Bone:create('b'))",
         "(function() local m = ccs.MovementBoneData:create() m:addFrameData(ccs.FrameData:create()) "
         "return holder:play(m, 0, 1, 0, 0):getAnimation() end)()",
         "nil"},
        // so does a display manager's, for a display added
        {"holder = ccs.DisplayManager:create(ccs.Bone:create('b'))",
         "tolua.type(holder:addDisplay(ccs.Skin:create(), 0))", "ccs.DisplayManager"},
        // the shown display let go with the bone's display list
        {"holder = ccs.Bone:create('b') holder:addDisplay(ccs.Skin:create(), 0) "
         "holder:changeDisplayWithIndex(0, true) holder:setBoneData(ccs.BoneData:create())",
         "holder:getColliderDetector()", "nil"},
        {"holder = ccs.Timeline:create() holder:setActionTimeline(ccs.ActionTimeline:create())",
         "holder:getActionTimeline()", "nil"},
        {"holder = ccs.PositionFrame:create() holder:setTimeline(ccs.Timeline:create())", "holder:getTimeline()",
         "nil"},
        {"holder = ccs.ActionTimelineNode:create(nil, ccs.ActionTimeline:create())", "holder:getActionTimeline()",
         "nil"},
        {"holder = ccs.ActionTimelineNode:create(nil, nil) holder:setRoot(cc.Node:create())", "holder:getRoot()",
         "nil"},
        // the current key frame removed: the next step applies nothing
        {"holder = ccs.Timeline:create() holder:addFrame(ccs.PositionFrame:create():setFrameIndex(0)) "
         "holder:addFrame(ccs.PositionFrame:create():setFrameIndex(10)) holder:gotoFrame(5) "
         "holder:removeFrame(holder:getFrames()[1])",
         "#holder:stepToFrame(6):getFrames()", "1"},
    };
    for (const DroppedLink& c : cases) {
        ASSERT_NO_FATAL_FAILURE(run(c.link));
        ASSERT_NE(nullptr, take<veved2d::Ref>("holder")) << c.link;
        frame();
        run("collectgarbage()");
        frame();
        frame();
        EXPECT_EQ(c.expected, eval(c.after)) << c.link;
    }
}

} // namespace studiotest
