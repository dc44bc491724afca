/*
 * Checks actions that finish in a single tick: visibility, placing, removal, flips and function
 * calls. Most are run through the manager with tick(0.0f), after which the node's state is read
 * and the count of running actions is expected to be zero. Several tests put an instant inside a
 * sequence, where it acts in the same step as its neighbours. Two of them let an action detach its
 * own node, so who still holds the node and the actions matters there.
 */
#include "engine/scene2d/actions/CompositeActions.h"
#include "engine/scene2d/actions/InstantActions.h"

#include "ActionTestSupport.h"

#include <typeinfo>

namespace veved2d {
namespace action_test {
namespace {

using Log = std::vector<std::string>;
using InstantActionsTest = ActionTest;

TEST_F(InstantActionsTest, VisibilityAndPlaceRunAndFinishInOnePass)
{
    node->runAction(Hide::create());
    tick(0.0f);
    EXPECT_FALSE(node->isVisible());
    EXPECT_EQ(running(), 0);
    node->runAction(Show::create());
    tick(0.0f);
    EXPECT_TRUE(node->isVisible());
    // Two toggles cancel out, so the count of running actions, checked below, is what would show
    // an unfinished one.
    node->runAction(Sequence::create(ToggleVisibility::create(), ToggleVisibility::create(), nullptr));
    tick(0.0f);
    EXPECT_TRUE(node->isVisible());
    node->runAction(ToggleVisibility::create());
    node->runAction(Place::create(Vec2(3.0f, -4.0f)));
    tick(0.0f);
    EXPECT_FALSE(node->isVisible());
    EXPECT_EQ(node->getPosition(), Vec2(3.0f, -4.0f));
    EXPECT_EQ(running(), 0);
}

TEST_F(InstantActionsTest, WithoutATargetOnlyTheDoneFlagIsSet)
{
    bool called = false;
    CallFunc* call = CallFunc::create([&] { called = true; });
    // Called directly, without startWithTarget, so the action has no node to work on.
    call->update(1.0f);
    Place::create(Vec2(1, 1))->update(1.0f);
    EXPECT_TRUE(call->isDone());
    EXPECT_FALSE(called);
}

TEST_F(InstantActionsTest, RemoveSelfAtTheEndOfAMove)
{
    for (bool cleanup : {true, false}) {
        Node* parent = Node::create();
        Node* child = Node::create();
        parent->addChild(child);
        parent->onEnter();
        RecordingAction* move = recording("m", 1.0f);
        child->runAction(Sequence::create(move, RemoveSelf::create(cleanup), nullptr));
        // A long action beside the sequence shows the effect of cleanup: with it the manager has
        // none left on the child, without it this one stays and has to be removed by hand.
        child->runAction(recording("other", 10.0f));
        tick(0.0f);
        tick(0.5f);
        EXPECT_EQ(child->getParent(), parent);
        tick(0.5f);
        EXPECT_EQ(move->updates.back(), 1.0f) << cleanup;
        EXPECT_EQ(child->getParent(), nullptr) << cleanup;
        EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(child), cleanup ? 0 : 1) << cleanup;
        manager->removeAllActionsFromTarget(child);
        parent->onExit();
    }
}

TEST_F(InstantActionsTest, CallFuncKeepsItsTargetObjectAndCopiesCallTheSameFunction)
{
    int calls = 0;
    Node* holder = Node::create();
    const unsigned int refs = holder->getReferenceCount();
    CallFunc* call = CallFunc::create([&] { ++calls; });
    // The object is retained by the action and once more by its clone, so it cannot vanish while
    // either of them exists.
    call->setTargetCallback(holder);
    EXPECT_EQ(holder->getReferenceCount(), refs + 1);
    CallFunc* copy = call->clone();
    EXPECT_EQ(copy->getTargetCallback(), holder);
    EXPECT_EQ(holder->getReferenceCount(), refs + 2);
    node->runAction(copy);
    // Only the copy and the reverse are run, not the original, so the count of 2 is one call from
    // each.
    node->runAction(call->reverse());
    tick(0.0f);
    EXPECT_EQ(calls, 2);

    Node* seen = nullptr;
    CallFuncN* callN = CallFuncN::create([&](Node* n) { seen = n; });
    node->runAction(callN->clone());
    // An action without a function still finishes and leaves nothing running.
    node->runAction(CallFunc::create(nullptr));
    tick(0.0f);
    EXPECT_EQ(seen, node);
    EXPECT_EQ(running(), 0);
}

// The classic hazards: a call inside a sequence that stops every action of
// its own node, or removes that node with cleanup while only the parent and
// the action manager hold it.
TEST_F(InstantActionsTest, ACallThatDropsItsOwnNodeFinishesItsStep)
{
    Node* parent = Node::create();
    parent->retain();
    parent->onEnter();
    for (int variant = 0; variant < 2; ++variant) {
        Node* child = Node::create();
        parent->addChild(child);
        RecordingAction* after = recording("after", 1.0f);
        // Held here so that its stops can be read after the sequence that owned it has been
        // dropped.
        after->retain();
        RecordingAction* sibling = recording("sibling", 1.0f);
        // The variant is captured by value; 0 stops the node's actions and 1 removes the node with
        // cleanup.
        CallFuncN* drop = CallFuncN::create([&, variant](Node* target) {
            log.push_back("call");
            if (variant == 0)
                target->stopAllActions();
            else
                target->removeFromParentAndCleanup(true);
        });
        child->runAction(Sequence::create(drop, after, nullptr));
        child->runAction(sibling);
        pool.clear(); // the child is now held by its parent and the manager only
        log.clear();
        tick(0.1f);
        // The sequence completes the step it is in, so the part after the call is still started
        // and updated. The sibling is gone before its turn and logs nothing.
        EXPECT_EQ(log, (Log{"call", "after:start", "after:update"})) << variant;
        EXPECT_EQ(manager->getNumberOfRunningActions(), 0) << variant;
        // Dropping the actions does not call stop on a part that had already started.
        EXPECT_EQ(after->stops, 0) << variant;
        after->release();
        // In the other variant the call has already detached the child, and nothing here holds it
        // any longer, so its pointer must not be used.
        if (variant == 0)
            child->removeFromParent();
    }
    parent->onExit();
    parent->release();
}

TEST_F(InstantActionsTest, ReversesAndClones)
{
    struct Case {
        const char* name;
        ActionInstant* action;
        const std::type_info& reverseType;
        // Checks the reverse's configuration on the node after a run.
        std::function<void()> check;
    };
    bool called = false;
    std::vector<Case> cases;
    node->setVisible(true);
    cases.push_back({"show", Show::create(), typeid(Hide), [&] { EXPECT_FALSE(node->isVisible()); }});
    cases.push_back({"hide", Hide::create(), typeid(Show), [&] { EXPECT_TRUE(node->isVisible()); }});
    // The cases run in this order on one node: the reverse of show hides it, the reverse of hide
    // shows it again, and the toggle relies on that visible state.
    cases.push_back({"toggle", ToggleVisibility::create(), typeid(ToggleVisibility),
        [&] { EXPECT_FALSE(node->isVisible()); }});
    // The reverse of a place goes to the same position, not back to where the node was before.
    cases.push_back({"place", Place::create(Vec2(5, 6)), typeid(Place),
        [&] { EXPECT_EQ(node->getPosition(), Vec2(5, 6)); }});
    cases.push_back({"remove self", RemoveSelf::create(false), typeid(RemoveSelf), [] {}});
    cases.push_back({"flip x", FlipX::create(true), typeid(FlipX), [] {}});
    cases.push_back({"flip y", FlipY::create(false), typeid(FlipY), [] {}});
    cases.push_back({"call", CallFunc::create([&] { called = true; }), typeid(CallFunc),
        [&] { EXPECT_TRUE(called); }});
    cases.push_back({"call n", CallFuncN::create([&](Node*) { called = true; }), typeid(CallFuncN),
        [&] { EXPECT_TRUE(called); }});
    for (const Case& c : cases) {
        ActionInstant* copy = c.action->clone();
        ASSERT_NE(copy, nullptr) << c.name;
        EXPECT_NE(copy, c.action) << c.name;
        EXPECT_EQ(typeid(*copy), typeid(*c.action)) << c.name;
        ActionInstant* reversed = c.action->reverse();
        ASSERT_NE(reversed, nullptr) << c.name;
        EXPECT_EQ(typeid(*reversed), c.reverseType) << c.name;
        // Two cases share this flag, so it is cleared before each run.
        called = false;
        node->runAction(reversed);
        tick(0.0f);
        c.check();
    }
}

TEST_F(InstantActionsTest, FlipsOnANodeThatIsNotASpriteOnlyLog)
{
    testing::internal::CaptureStdout();
    // In a sequence, so the second message also shows that the first flip's failure does not hold
    // up what follows.
    node->runAction(Sequence::create(FlipX::create(true), FlipY::create(true), nullptr));
    tick(0.0f);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("FlipX::update error: target is not a Sprite"), std::string::npos) << out;
    EXPECT_NE(out.find("FlipY::update error: target is not a Sprite"), std::string::npos) << out;
    EXPECT_EQ(running(), 0);
}

} // namespace
} // namespace action_test
} // namespace veved2d
