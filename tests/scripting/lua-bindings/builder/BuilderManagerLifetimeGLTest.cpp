// Scripts that hand the animation manager nodes and then drop them.

#include "BuilderFixture.h"

#include <gtest/gtest.h>

namespace buildertest {

// Checks that an animation manager neither holds on to nor trips over what a script has let go.
// Each test loads a one-sequence document through the proxy, drops nodes, the sequences or the
// manager itself, and runs frames so that the dropped objects are gone. The outcome is read after
// those frames, because before them a dropped object could still be alive and hide a stale
// pointer.
class BuilderManagerLifetime : public BuilderFixture {};

TEST_F(BuilderManagerLifetime, NodesAScriptDropsAreForgotten)
{
    CcbiDocument doc;
    doc.sequences.push_back(CcbiSequence{1, "main"});
    CcbiNode child;
    // The keys run from 30 to 60, so the rotation of 5 set later cannot be mistaken for a value
    // played by this track.
    child.track(0, ccbi::track("rotation", 5, {ccbi::key(0, ccbi::number(30)), ccbi::key(1, ccbi::number(60))}));
    doc.root.child(child);
    run("path = " + save("doc.ccbi", doc.encode()));

    ASSERT_NO_FATAL_FAILURE(run(R"lua(
        reader = proxy:createCCBReader()
        root = proxy:readCCBFromFile(path, reader)
        scene:addChild(root)
        manager = reader:getActionManager()
        child = root:getChildren()[1]
        manager:moveAnimationsFromNode(child, cc.Node:create())
        own = cc.CCBAnimationManager:new()
        own:retain()
        own:setRootNode(cc.Node:create()))lua"));
    // The script keeps no variable for the node that took over the animation or for the root given
    // to own, so this frame lets both go before the sequence runs.
    frame();
    ASSERT_NO_FATAL_FAILURE(run(R"lua(
        child:setRotation(5)
        manager:runAnimationsForSequenceNamed("main"))lua"));
    check({{"child:getRotation()", "5"},
           {"manager:getRunningSequenceName()", "main"},
           {"own:getRootNode()", "nil"}});
    ASSERT_NO_FATAL_FAILURE(run("own:release()"));
    frame();
}

TEST_F(BuilderManagerLifetime, RunningSequenceAndManagerAScriptDropsAreSkipped)
{
    CcbiDocument doc;
    doc.sequences.push_back(CcbiSequence{1, "main"});
    // The proxy is used again after a frame has run, so the script holds its own reference until
    // the release at the end.
    run("path = " + save("doc.ccbi", doc.encode()) + " proxy:retain()");

    // the sequences let go while one runs
    ASSERT_NO_FATAL_FAILURE(run(R"lua(
        reader = proxy:createCCBReader()
        root = proxy:readCCBFromFile(path, reader)
        scene:addChild(root)
        manager = reader:getActionManager()
        manager:runAnimationsForSequenceNamed("main"))lua"));
    EXPECT_EQ("main", eval("manager:getRunningSequenceName()"));
    ASSERT_NO_FATAL_FAILURE(run("manager:setSequences({})"));
    frame();
    EXPECT_EQ("nil", eval("manager:getRunningSequenceName()"));

    // the manager gone while its sequence's end is pending on a former root
    ASSERT_NO_FATAL_FAILURE(run(R"lua(
        local reader = proxy:createCCBReader()
        old = proxy:readCCBFromFile(path, reader)
        scene:addChild(old)
        reader:getActionManager():runAnimationsForSequenceNamed("main")
        reader:getActionManager():setRootNode(cc.Node:create())
        old:setUserObject(nil)
        collectgarbage())lua"));
    // Ninety frames outlast the sequence, so its pending end comes due on old while the manager is
    // gone.
    for (int i = 0; i < 90; ++i)
        frame();
    EXPECT_EQ("0", eval("old:getNumberOfRunningActions()"));
    run("proxy:release()");
}

} // namespace buildertest
