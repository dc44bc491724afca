// The animation manager outliving the nodes it points at, and loaded
// documents still going away with their managers.

#include "BuilderGLSupport.h"

#include "engine/editor-support/builder/CCBSequence.h"

namespace buildermanagerlifetime_test {

using namespace buildergl;
using vevedbuilder::CCBSequence;

// Tells when it is deleted.
class Sentinel : public veved2d::Ref {
public:
    // The flag belongs to the caller and is held by reference, so it must outlive the sentinel.
    explicit Sentinel(bool& gone) : _gone(gone) {}
    ~Sentinel() override { _gone = true; }

private:
    bool& _gone;
};

class BuilderManagerLifetime : public BuilderGL {
protected:
    // The root turns from 0 to 90 and both children from 30 to 60 in the same sequence. The
    // children's base of 10 differs from every keyframe, so a track that ran can be told from one
    // that did not.
    static CcbiDocument animatedDocument()
    {
        CcbiDocument doc;
        doc.sequences.push_back(CcbiSequence{1, "main"});
        doc.root.track(0, ccbi::track("rotation", 5, {ccbi::key(0, ccbi::number(0)), ccbi::key(1, ccbi::number(90))}));
        for (int i = 0; i < 2; ++i) {
            CcbiNode child;
            child.add(ccbi::degrees("rotation", 10));
            child.track(0, ccbi::track("rotation", 5, {ccbi::key(0, ccbi::number(30)), ccbi::key(1, ccbi::number(60))}));
            doc.root.child(child);
        }
        return doc;
    }
    // A manager made by hand, with one sequence, whose root was freed
    // behind its back.
    CCBAnimationManager* managerOfAGoneRoot()
    {
        // Created with `new` and returned with that reference, so each caller has to release it.
        auto* manager = new CCBAnimationManager();
        auto* seq = new CCBSequence();
        seq->setName("main");
        seq->setSequenceId(0);
        seq->setDuration(1);
        manager->getSequences().pushBack(seq);
        // The manager's list holds its own reference after pushBack; this gives up the one from
        // `new`.
        seq->release();
        Node* node = ownNode();
        manager->setRootNode(node);
        // Gives up the test's reference, and the frame after it drains the pool that holds the one
        // from create(). The node is gone then, provided the manager did not retain its root.
        node->release();
        frames(1);
        return manager;
    }
    // A node that is freed once the test lets go of it (and the pool is
    // drained).
    static Node* ownNode()
    {
        // create() leaves its reference with the autorelease pool and retain() adds one for the
        // test. The node therefore survives frames until the test releases it, and goes at once if
        // the pool was already drained.
        Node* node = Node::create();
        node->retain();
        return node;
    }
};

// Shows that a manager without a root refuses to run with a message and no running sequence, and
// that it is still usable once it gets a new root.
TEST_F(BuilderManagerLifetime, ARootThatGoesAwayIsForgotten)
{
    CCBAnimationManager* manager = managerOfAGoneRoot();
    EXPECT_EQ(manager->getRootNode(), nullptr);
    const std::string log = testsupport::logOf([&] { manager->runAnimationsForSequenceNamed("main"); });
    EXPECT_NE(log.find("cannot run sequence"), std::string::npos) << log;
    EXPECT_EQ(manager->getRunningSequenceName(), nullptr);

    // A live root set later runs as before.
    Node* live = ownNode();
    world->addChild(live);
    manager->setRootNode(live);
    manager->runAnimationsForSequenceNamed("main");
    EXPECT_STREQ(manager->getRunningSequenceName(), "main");
    // The sequence lasts one second, so 70 frames bring it to its end.
    frames(70);
    EXPECT_EQ(manager->getLastCompletedSequenceName(), "main");
    manager->release();
    live->release();
}

TEST_F(BuilderManagerLifetime, AManagerHeldPastItsDocument)
{
    Node* node = load(animatedDocument());
    ASSERT_NE(node, nullptr);
    CCBAnimationManager* manager = managerOf(node);
    ASSERT_NE(manager, nullptr);
    // This reference keeps the manager alive after the readers and the document have let go of it.
    manager->retain();
    for (CCBReader* r : readers)
        r->release();
    // Emptied because TearDown releases every reader still in the list, which would be one release
    // too many.
    readers.clear();
    node->removeFromParent();
    frames(2);
    EXPECT_EQ(manager->getRootNode(), nullptr);
    // Unlike the manager made by hand, this one was loaded with tracks for the root and two
    // children, all removed by now. The run has to get by without reaching any of them, so there
    // is no value to check.
    manager->runAnimationsForSequenceNamed("main");
    manager->release();
}

// There is nothing to assert: the test passes if the manager can be destroyed while its former
// root is already freed.
TEST_F(BuilderManagerLifetime, TheDestructorAfterTheRootWentAway)
{
    managerOfAGoneRoot()->release();
}

TEST_F(BuilderManagerLifetime, AChildRemovedFromALoadedDocument)
{
    Node* node = load(animatedDocument());
    ASSERT_NE(node, nullptr);
    ASSERT_EQ(node->getChildrenCount(), 2);
    CCBAnimationManager* manager = managerOf(node);
    ASSERT_NE(manager, nullptr);
    Node* gone = node->getChildren().at(0);
    Node* kept = node->getChildren().at(1);
    // `gone` may dangle once the frames below have drained the pool, so it is not used again.
    gone->removeFromParent();
    frames(2);

    // The first keyframe is applied by this call, so the remaining child shows 30 before a frame
    // has passed.
    manager->runAnimationsForSequenceNamed("main");
    EXPECT_FLOAT_EQ(kept->getRotation(), 30.0f) << "the other child still runs its track";
    frames(70);
    EXPECT_NEAR(kept->getRotation(), 60.0f, 1.0f);
    EXPECT_NEAR(node->getRotation(), 90.0f, 1.0f);
    EXPECT_EQ(manager->getLastCompletedSequenceName(), "main");
}

TEST_F(BuilderManagerLifetime, AnimationsMovedToANodeThatGoesAway)
{
    Node* node = load(animatedDocument());
    ASSERT_NE(node, nullptr);
    CCBAnimationManager* manager = managerOf(node);
    ASSERT_NE(manager, nullptr);
    Node* from = node->getChildren().at(0);
    Node* to = ownNode();
    manager->moveAnimationsFromNode(from, to);
    // Drops the test's reference, and the next frame drains the pool's. The node that took over
    // the animations is then gone.
    to->release();
    frames(1);

    // 5 is neither the child's base of 10 nor a keyframe of its old track, so a value applied by
    // mistake would show.
    from->setRotation(5);
    manager->runAnimationsForSequenceNamed("main");
    frames(3);
    EXPECT_FLOAT_EQ(from->getRotation(), 5.0f) << "its animations went with the moved ones";
    EXPECT_STREQ(manager->getRunningSequenceName(), "main");

    // Moved back from a live node, they run again.
    Node* live = ownNode();
    // Takes the second child's track by way of `live` back to the first child, whose own track
    // went away with `to`. The 30 expected below is therefore the first keyframe of the sibling's
    // track.
    manager->moveAnimationsFromNode(node->getChildren().at(1), live);
    manager->moveAnimationsFromNode(live, from);
    manager->runAnimationsForSequenceNamed("main");
    EXPECT_FLOAT_EQ(from->getRotation(), 30.0f);
    live->release();
}

TEST_F(BuilderManagerLifetime, ALoadedDocumentGoesAwayWithItsManagers)
{
    CcbiDocument inner;
    inner.sequences.push_back(CcbiSequence{1, "spin"});
    inner.root.track(0, ccbi::track("rotation", 5, {ccbi::key(0, ccbi::number(0)), ccbi::key(1, ccbi::number(9))}));
    save("inner.ccbi", inner);
    CcbiDocument outer = animatedDocument();
    CcbiNode nested;
    nested.className = "CCBFile";
    nested.add(ccbi::nestedFile("ccbFile", "inner"));
    // This track belongs to the outer document although it sits on the nested-file node, so the
    // outer manager also has work to do where the inner document goes.
    nested.track(0, ccbi::track("opacity", 12, {ccbi::key(0, ccbi::byteValue(10)), ccbi::key(1, ccbi::byteValue(200))}));
    outer.root.child(nested);
    save("outer.ccbi", outer);

    bool outerGone = false, innerGone = false;
    {
        Node* node = load(newReader(), "outer");
        ASSERT_NE(node, nullptr);
        ASSERT_EQ(node->getChildrenCount(), 3);
        CCBAnimationManager* outerManager = managerOf(node);
        // The nested file was added after the two children of animatedDocument, which puts its
        // embedded root at index 2.
        CCBAnimationManager* innerManager = managerOf(node->getChildren().at(2));
        ASSERT_NE(outerManager, nullptr);
        ASSERT_NE(innerManager, nullptr);
        ASSERT_NE(innerManager, outerManager);
        for (auto entry : {std::make_pair(outerManager, &outerGone), std::make_pair(innerManager, &innerGone)}) {
            auto* sentinel = new Sentinel(*entry.second);
            entry.first->setCompletedCallback(sentinel, nullptr);
            // After this only the manager holds the sentinel as its callback target, so the flag
            // turns true when the manager lets go of it. The callback itself is null because only
            // the ownership matters.
            sentinel->release();
        }
        outerManager->runAnimationsForSequenceNamed("main");
        innerManager->runAnimationsForSequenceNamed("spin");
        // Both sequences are still under way when the document is removed, so actions in progress
        // must not keep either manager alive.
        frames(10);
        node->removeFromParent();
    }
    for (CCBReader* r : readers)
        r->release();
    readers.clear();
    // The scene and the reader have let go by now; the frames drain what the autorelease pool
    // still holds before the flags are read.
    frames(2);
    EXPECT_TRUE(outerGone);
    EXPECT_TRUE(innerGone);
}

} // namespace buildermanagerlifetime_test
