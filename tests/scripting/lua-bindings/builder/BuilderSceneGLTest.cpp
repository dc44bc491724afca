// A builder document read and driven from Lua alone: a menu item and a
// control button bound through the proxy and touched, a sequence whose
// callback keyframe runs a Lua call-func, loads with a parent size, and a
// truncated document.

#include "BuilderFixture.h"

#include <gtest/gtest.h>

namespace buildertest {

using veved2d::Vec2;

// Builds one document in SetUp and lets each test read it afresh from Lua. The document holds a
// menu item and a control button with owner callbacks, and a sequence with a callback keyframe.
// The tests bind Lua functions to these, then drive them with touches or frames and compare what
// was recorded. The encoded bytes are kept as well, so that a damaged copy can be made from them.
class BuilderScene : public BuilderFixture {
protected:
    void SetUp() override
    {
        BuilderFixture::SetUp();
        const std::string image = png("grey.png", 40, 40);
        CcbiDocument doc;
        doc.scriptControlled = true;
        CcbiSequence seq;
        seq.name = "open";
        seq.duration = 1;
        // The name and the trailing 1 come back in Lua joined as 1:onKey, which is the key a
        // script has to use when it sets the call-func.
        seq.callbacks.push_back({0.25f, "onKey", 1});
        doc.sequences.push_back(seq);
        // With no sequence chosen to play on load, the scripts decide when open starts, and the
        // frame counts below begin from there.
        doc.autoPlay = -1;

        CcbiNode item;
        item.className = "CCMenuItemImage";
        item.add(ccbi::position("position", 100, 100))
            .add(ccbi::integer("tag", 7))
            .add(ccbi::spriteFrame("normalSpriteFrame", "", image))
            .add(ccbi::spriteFrame("selectedSpriteFrame", "", image))
            .add(ccbi::menuCallback("block", "onItem", 2));
        CcbiNode menu;
        menu.className = "CCMenu";
        // The menu sits at the origin, so the item's position of 100, 100 is also the point to
        // tap.
        menu.add(ccbi::position("position", 0, 0)).child(item);
        CcbiNode button;
        button.className = "CCControlButton";
        button.add(ccbi::position("position", 300, 100))
            .add(ccbi::text(24, "title|1", "go"))
            .add(ccbi::spriteFrame("backgroundSpriteFrame|1", "", image))
            .add(ccbi::size("preferedSize", 80, 40))
            .add(ccbi::controlCallback("ccControl", "onButton", 2, 3));
        // The order of adding matters: the scripts find the menu as child 1 and the button as
        // child 2.
        doc.root.child(menu).child(button);
        bytes = doc.encode();
        run("path = " + save("doc.ccbi", bytes));
    }

    std::string bytes;
};

TEST_F(BuilderScene, MenuItemAndButtonCallBackThroughTheProxy)
{
    // The nodes are matched to their callbacks by index, since the reader's lists of names and
    // nodes run in parallel. The button passes 3 as its event mask, that is the bits 1 and 2,
    // while the menu item needs no mask.
    ASSERT_NO_FATAL_FAILURE(run(R"lua(
        reader = proxy:createCCBReader()
        root = proxy:readCCBFromFile(path, reader)
        scene:addChild(root)
        menu = root:getChildren()[1]
        item = menu:getChildren()[1]
        button = root:getChildren()[2]
        local names, nodes = reader:getOwnerCallbackNames(), reader:getOwnerCallbackNodes()
        for i, node in ipairs(nodes) do
            if names[i] == "onItem" then
                proxy:setCallback(node, record("item"))
            else
                proxy:setCallback(node, record("button"), 3)
            end
        end)lua"));
    check({
        {"proxy:getNodeTypeName(root) .. ', ' .. proxy:getNodeTypeName(menu) .. ', ' .. "
         "proxy:getNodeTypeName(item) .. ', ' .. proxy:getNodeTypeName(button)",
         "No Support, cc.Menu, cc.MenuItemImage, cc.ControlButton"},
        {"table.concat(reader:getOwnerCallbackNames(), ' ')", "onItem onButton"},
        {"#reader:getOwnerCallbackNodes()", "2"},
    });
    frame();

    // The 7 recorded with the item is the tag given to it in the document.
    tap(Vec2(100, 100));
    EXPECT_EQ("item(7, cc.MenuItemImage)", calls());
    touch(Phase::Begin, Vec2(300, 100));
    touch(Phase::Move, Vec2(303, 102));
    touch(Phase::End, Vec2(303, 102));
    // Press, move and release give just two calls, with the values 1 and 2, which are the two bits
    // of the mask. The earlier item call is no longer listed, because calls() returns what came
    // since it was last read.
    EXPECT_EQ("button(cc.ControlButton, 1) button(cc.ControlButton, 2)", calls());
    tap(Vec2(10, 300));
    EXPECT_EQ("", calls());
}

TEST_F(BuilderScene, SequenceRunsTheLuaCallFuncAtItsKeyframe)
{
    ASSERT_NO_FATAL_FAILURE(run(R"lua(
        reader = proxy:createCCBReader()
        root = proxy:readCCBFromFile(path, reader)
        scene:addChild(root)
        manager = reader:getActionManager()
        fired = {}
        manager:setCallFuncForLuaCallbackNamed(cc.CallFunc:create(function()
            fired[#fired + 1] = manager:getRunningSequenceName()
        end), "1:onKey")
        manager:runAnimationsForSequenceNamed("open"))lua"));
    // The sequence is known by name and has its duration, yet getSequences gives Lua an empty
    // table.
    check({
        {"table.concat(manager:getKeyframeCallbacks(), ' ')", "1:onKey"},
        {"#reader:getAnimationManagersForNodes() == 1 and reader:getAnimationManagersForNodes()[1] == manager",
         "true"},
        {"manager:getRunningSequenceName()", "open"},
        {"manager:getSequenceDuration('open')", "1"},
        {"#manager:getSequences()", "0"},
    });
    // Eight frames end short of the keyframe at 0.25 seconds, so nothing may have fired yet.
    for (int i = 0; i < 8; ++i)
        frame();
    EXPECT_EQ("0", eval("#fired"));
    // After 28 frames in all the keyframe has passed but the one-second sequence has not ended, so
    // the function still sees open as the running name.
    for (int i = 0; i < 20; ++i)
        frame();
    EXPECT_EQ("open", eval("table.concat(fired, ' ')"));
    // At 88 frames the sequence is over: the callback has not fired a second time, and the name
    // has moved from running to last completed.
    for (int i = 0; i < 60; ++i)
        frame();
    check({{"#fired", "1"}, {"manager:getRunningSequenceName()", "nil"},
           {"manager:getLastCompletedSequenceName()", "open"}});
}

TEST_F(BuilderScene, LoadsWithParentSizesAndRejectsTruncatedDocuments)
{
    // A size table without a height is accepted and the height reads as 0, giving 100 x 0. The
    // owner and the further arguments may be left out or be nil.
    check({
        {"proxy:createCCBReader():load(path, proxy, {width = 100}) ~= nil", "true"},
        {"(function() local r = proxy:createCCBReader(); r:load(path, proxy, {width = 100});"
         " local s = r:getActionManager():getRootContainerSize(); return s.width .. ' x ' .. s.height end)()",
         "100 x 0"},
        {"tolua.type(proxy:createCCBReader():load(path))", "cc.Node"},
        {"tolua.type(proxy:createCCBReader():load(path, nil))", "cc.Node"},
        {"tolua.type(proxy:readCCBFromFile(path, proxy:createCCBReader(), false))", "cc.Node"},
        // nil does not take a reader's manager away
        {"(function() local r = proxy:createCCBReader(); r:setActionManager(nil);"
         " return tolua.type(r:load(path)) end)()",
         "cc.Node"},
        // a reader made from nil reads over the shared library
        {"tolua.type(cc.CCBReader:new(nil):load(path))", "cc.Node"},
    });
    // Half of the bytes make a file that exists but ends early. Both ways of reading must then
    // return nil and no partly built node.
    ASSERT_NO_FATAL_FAILURE(run("cut = " + save("cut.ccbi", bytes.substr(0, bytes.size() / 2))));
    EXPECT_EQ("nil", eval("proxy:readCCBFromFile(cut, proxy:createCCBReader())"));
    EXPECT_EQ("nil", eval("proxy:createCCBReader():load(cut)"));
}

} // namespace buildertest
