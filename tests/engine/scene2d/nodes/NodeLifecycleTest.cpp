/*
 * Drives the hooks of small node trees by hand, with no running scene, and checks what reaches the
 * children, the callbacks, the script engine, the scheduler and the displayed colors. The hooks
 * are called on a parent, which passes them to its children, in the order onEnter,
 * onEnterTransitionDidFinish, onExitTransitionDidStart, onExit, cleanup. Tests of event order
 * install a logging script engine and compare its whole list, so an extra, lost or swapped event
 * fails them. The engine registry, the director's scheduler and the attached node count outlive a
 * single test, so tests undo what they start or measure against a base value.
 */
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Director.h"
#include "engine/base/Scheduler.h"
#include "engine/base/script/ScriptSupport.h"
#include "engine/scene2d/nodes/Node.h"
#include "engine/scene2d/nodes/ProtectedNode.h"
#include "tests/engine/scene2d/nodes/NodeTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace veved2d {
namespace {

using scene2d_test::NodeEventScriptEngine;

// The script engine logs this name before the colon, so tests that compare event lists tell their
// nodes apart by it. The caller gets no reference of its own: a node that must outlive the pool
// has to be retained.
Node* namedNode(const std::string& name)
{
    Node* node = Node::create();
    node->setName(name);
    return node;
}

// TearDown runs before the fixture's members are destroyed, so the script engine is already out of
// the registry when the pool lets go of the nodes still in it.
class NodeLifecycleTest : public ::testing::Test {
protected:
    void TearDown() override { ScriptEngineRegistry::getInstance()->removeScriptEngine(); }

    // The kind sets the order the tests expect: with kScriptKindLua a parent's enter event follows
    // those of its children, with kScriptKindProxy it comes first and can stop the hook. Tests use
    // the returned pointer to read the log and set handled, and don't delete it.
    NodeEventScriptEngine* installEngine(int kind)
    {
        auto* engine = new NodeEventScriptEngine(kind);
        ScriptEngineRegistry::getInstance()->setScriptEngine(engine);
        return engine;
    }

    // gtest builds a new fixture object for each test, so each test has its own pool and leaves no
    // autoreleased nodes to the next.
    AutoreleasePool pool;
};

TEST_F(NodeLifecycleTest, LuaEventsFollowTheHooks)
{
    // In the logged events 0 stands for enter, 2 for the enter transition's end, 3 for the exit
    // transition's start, 1 for exit and 4 for cleanup, as the calls below show.
    NodeEventScriptEngine* engine = installEngine(kScriptKindLua);
    Node* parent = namedNode("p");
    Node* child = namedNode("c");
    parent->addChild(child);
    std::vector<std::string> calls;
    // The callbacks write to a list apart from the engine's, so the test fixes the order within
    // each list but not between a callback and an event.
    parent->setOnEnterCallback([&] { calls.push_back("p:callback-enter"); });
    parent->setOnExitCallback([&] { calls.push_back("p:callback-exit"); });

    parent->onEnter();
    EXPECT_TRUE(child->isRunning());
    parent->onEnterTransitionDidFinish();
    parent->onExitTransitionDidStart();
    parent->onExit();
    parent->cleanup();
    EXPECT_FALSE(child->isRunning());
    // The Lua event of a hook comes after its children, except cleanup's.
    EXPECT_EQ(engine->events, (std::vector<std::string>{"c:0", "p:0", "c:2", "p:2", "c:3", "p:3", "c:1", "p:1",
                                  "p:4", "c:4"}));
    EXPECT_EQ(calls, (std::vector<std::string>{"p:callback-enter", "p:callback-exit"}));
}

TEST_F(NodeLifecycleTest, HandledScriptObjectEventStopsTheHook)
{
    NodeEventScriptEngine* engine = installEngine(kScriptKindProxy);
    Node* parent = namedNode("p");
    Node* child = namedNode("c");
    parent->addChild(child);
    bool called = false;
    parent->setOnEnterCallback([&] { called = true; });

    // Makes sendScriptEvent return 1. The parent's hook then ends right after its own event:
    // neither its callback nor its child is reached, and p:0 stands alone in the log.
    engine->handled = true;
    parent->onEnter();
    EXPECT_EQ(engine->events, (std::vector<std::string>{"p:0"}));
    EXPECT_FALSE(called);
    EXPECT_FALSE(child->isRunning());

    // With the event unhandled the same hook runs through. The parent's event now precedes the
    // child's, the reverse of the Lua order.
    engine->handled = false;
    engine->events.clear();
    parent->onEnter();
    EXPECT_TRUE(called);
    EXPECT_EQ(engine->events, (std::vector<std::string>{"p:0", "c:0"}));
    parent->onExit();
}

TEST_F(NodeLifecycleTest, AddAndRemoveWhileRunning)
{
    NodeEventScriptEngine* engine = installEngine(kScriptKindLua);
    Node* parent = namedNode("p");
    parent->onEnter();
    // The parent must be past its transition as well as running: this is the state in which a new
    // child gets both c:0 and c:2 as it is added.
    parent->onEnterTransitionDidFinish();
    engine->events.clear();

    Node* child = namedNode("c");
    parent->addChild(child);
    EXPECT_TRUE(child->isRunning());
    // Keeps the child for the check made after its parent has dropped it; the release below
    // balances it.
    child->retain();
    parent->removeChild(child, true);
    // The add gives 0 and 2, the removal 3 and 1, and its cleanup argument adds the final 4.
    EXPECT_EQ(engine->events, (std::vector<std::string>{"c:0", "c:2", "c:3", "c:1", "c:4"}));
    EXPECT_FALSE(child->isRunning());
    child->release();
    parent->onExit();
}

TEST_F(NodeLifecycleTest, RemovalSurvivesExitHooksThatRemoveSiblings)
{
    Node* parent = namedNode("p");
    // Removing a child calls its exit hook only under a running parent, and the helper's checks
    // count on those hooks.
    parent->onEnter();
    // The helper reaches the list through these five functions alone, so it can test other child
    // lists too. Its first case starts with a, b, c and removes b, whose hook removes a. That
    // moves c to index 1, where b was, so a removal that kept the old index would drop c instead
    // of b.
    scene2d_test::expectRemovalSurvivesSiblingRemovingHooks(
        {[parent](Node* child) { parent->addChild(child); }, [parent](Node* child) { parent->removeChild(child); },
         [parent] { parent->removeAllChildren(); }, [parent] { return parent->getChildrenCount(); },
         [parent](ssize_t i) { return parent->getChildren().at(i); }});
    parent->onExit();
}

// A child added while its parent walks its children to enter them (the
// parent is not marked running yet) enters once, after the children that
// were there and before the parent's own event; one that its own callback
// removes does not enter, and one removed while it exits leaves once.
TEST_F(NodeLifecycleTest, ChildrenAddedOrRemovedDuringTheWalks)
{
    NodeEventScriptEngine* engine = installEngine(kScriptKindLua);
    // The count is static and shared by all nodes, so the checks use the difference from this
    // value.
    const int base = Node::getAttachedNodeCount();
    Node* parent = namedNode("p");
    Node* a = namedNode("a");
    Node* b = namedNode("b");
    Node* x = namedNode("x");
    parent->addChild(a);
    parent->addChild(b);
    a->setOnEnterCallback([parent, x] { parent->addChild(x); });
    // The callback runs before b's own event is sent. As b has left the parent by then, no b:0 is
    // logged and b doesn't end up running.
    b->setOnEnterCallback([b] { b->removeFromParentAndCleanup(false); });
    // The parent gives up its reference in the middle of b's own hook, and b is read again
    // afterwards, so the test holds one until the end.
    b->retain();

    parent->onEnter();
    EXPECT_EQ(engine->events, (std::vector<std::string>{"a:0", "x:0", "p:0"}));
    EXPECT_TRUE(x->isRunning());
    EXPECT_FALSE(b->isRunning());
    EXPECT_EQ(parent->getChildrenCount(), 2);
    // The three are p, a and x; b left before it was counted as attached.
    EXPECT_EQ(Node::getAttachedNodeCount(), base + 3);

    engine->events.clear();
    // Here the removal comes from inside a's exit. It cleans a up at once, which logs a:4, and
    // then the exit already under way finishes with a:1. A second exit started by the removal
    // would log a:1 twice.
    a->setOnExitCallback([a] { a->removeFromParent(); });
    parent->onExit();
    EXPECT_EQ(engine->events, (std::vector<std::string>{"a:4", "a:1", "x:1", "p:1"}));
    EXPECT_EQ(parent->getChildrenCount(), 1);
    EXPECT_EQ(Node::getAttachedNodeCount(), base);
    b->release();
}

// A callback that replaces itself while it runs goes on with its own state;
// the new one runs the next time.
TEST_F(NodeLifecycleTest, CallbackReplacingItselfRunsToItsEnd)
{
    using Setter = void (Node::*)(const std::function<void()>&);
    // The four setters share one signature, so one body covers each of the stored callbacks.
    const Setter setters[] = {&Node::setOnEnterCallback, &Node::setOnExitCallback,
                              &Node::setonEnterTransitionDidFinishCallback,
                              &Node::setonExitTransitionDidStartCallback};
    for (Setter set : setters) {
        Node* node = Node::create();
        std::vector<std::string> calls;
        (node->*set)([node, set, &calls, label = std::string(64, 'a')] {
            (node->*set)([&calls] { calls.push_back("second"); });
            // Reads a capture after the setter has replaced the stored function. Had the node run
            // that function in place, label would be destroyed by now. Its 64 characters exceed
            // the usual small-string buffer, so they lie in heap memory owned by the closure.
            calls.push_back(label);
        });
        // A round calls each of the four hooks once, so the setter under test fires once per
        // round: the first logs the label, the second logs "second".
        for (int round = 0; round < 2; ++round) {
            node->onEnter();
            node->onEnterTransitionDidFinish();
            node->onExitTransitionDidStart();
            node->onExit();
        }
        EXPECT_EQ(calls, (std::vector<std::string>{std::string(64, 'a'), "second"}));
    }
}

TEST_F(NodeLifecycleTest, AttachedNodeCountIgnoresRepeats)
{
    const int base = Node::getAttachedNodeCount();
    Node* node = Node::create();
    node->onEnter();
    // A repeated enter leaves the count at base + 1, and the repeated exit below must not take it
    // under base.
    node->onEnter();
    EXPECT_EQ(Node::getAttachedNodeCount(), base + 1);
    node->onExit();
    node->onExit();
    EXPECT_EQ(Node::getAttachedNodeCount(), base);
}

TEST_F(NodeLifecycleTest, CallbacksScheduledBeforeEnterStartOnEnter)
{
    Scheduler* scheduler = Director::getInstance()->getScheduler();
    Node* node = Node::create();
    int ticks = 0;
    // Before the node enters, the callback is registered but held back: isScheduled is true while
    // three updates give no tick. It refers to the local ticks, so it has to be unscheduled before
    // the test returns.
    node->schedule([&](float) { ++ticks; }, "tick");
    EXPECT_TRUE(node->isScheduled("tick"));
    for (int i = 0; i < 3; ++i)
        scheduler->update(0.1f);
    EXPECT_EQ(ticks, 0);
    node->onEnter();
    for (int i = 0; i < 3; ++i)
        scheduler->update(0.1f);
    // The test asks only that some of the three updates ticked, not how many. The value is kept to
    // show that no tick follows the exit.
    const int running = ticks;
    EXPECT_GT(running, 0);
    node->onExit();
    scheduler->update(0.1f);
    EXPECT_EQ(ticks, running);
    // The exit has stopped the ticks; after cleanup the entry itself must be gone from the
    // scheduler.
    node->cleanup();
    EXPECT_FALSE(node->isScheduled("tick"));
}

// Supplies a member function to schedule by selector. The cast to SEL_SCHEDULE drops the derived
// type, so the selector may only be called on a SelectorNode.
struct SelectorNode : Node {
    void tick(float) { ++ticks; }
    int ticks = 0;
};

TEST_F(NodeLifecycleTest, SelectorScheduledOnceRunsOnceAfterEnter)
{
    Scheduler* scheduler = Director::getInstance()->getScheduler();
    // There is no create for this type, so the test goes through new, init and autorelease itself.
    auto* node = new SelectorNode();
    node->init();
    node->autorelease();
    const auto selector = static_cast<SEL_SCHEDULE>(&SelectorNode::tick);
    node->scheduleOnce(selector, 0.0f);
    EXPECT_TRUE(node->isScheduled(selector));
    node->onEnter();
    // Four updates with a delay of 0 leave room for a repeat, yet one tick is expected, after
    // which the selector has unscheduled itself.
    for (int i = 0; i < 4; ++i)
        scheduler->update(0.1f);
    EXPECT_EQ(node->ticks, 1);
    EXPECT_FALSE(node->isScheduled(selector));
    node->unschedule(nullptr); // ignored
    node->onExit();
}

TEST_F(NodeLifecycleTest, LuaUpdateHandlerGetsScheduleEventsAndIsReleased)
{
    NodeEventScriptEngine* engine = installEngine(kScriptKindLua);
    Scheduler* scheduler = Director::getInstance()->getScheduler();
    Node* node = Node::create();
    node->scheduleUpdateWithPriorityLua(42, 0);
    node->onEnter();
    // Drops what the enter logged, so that only the scheduler's event is left to compare.
    engine->events.clear();
    scheduler->update(0.1f);
    // The engine logs anything other than a node event as "kind" and the number of its type.
    EXPECT_EQ(engine->events, (std::vector<std::string>{"kind3"}));
    node->unscheduleUpdate();
    // Unscheduling gives handler 42 back to the engine, and exactly once: a second release would
    // show as a second entry.
    EXPECT_EQ(engine->releasedHandlers, (std::vector<int>{42}));
    node->onExit();
}

TEST_F(NodeLifecycleTest, ColourCascade)
{
    Node* parent = Node::create();
    Node* child = Node::create();
    child->setColor(Color3B(255, 128, 0));
    parent->addChild(child);
    parent->setCascadeColorEnabled(true);
    parent->setColor(Color3B(128, 128, 128));
    // Each channel is own * parent / 255 in whole numbers: 255 * 128 / 255 = 128, 128 * 128 / 255
    // = 64, and 0 stays 0. The child's own color, checked next, is left as it was set.
    EXPECT_EQ(child->getDisplayedColor(), Color3B(128, 64, 0));
    EXPECT_EQ(child->getColor(), Color3B(255, 128, 0));

    // A child added later picks up the cascade.
    Node* late = Node::create();
    parent->addChild(late);
    // No color was set on this node, so it starts from white: 255 * 128 / 255 = 128.
    EXPECT_EQ(late->getDisplayedColor(), Color3B(128, 128, 128));

    parent->setCascadeColorEnabled(false);
    // With the cascade off the child shows its own color again, while the parent goes on showing
    // its own gray.
    EXPECT_EQ(child->getDisplayedColor(), Color3B(255, 128, 0));
    EXPECT_EQ(parent->getDisplayedColor(), Color3B(128, 128, 128));
}

// An add cascades to the new child and its subtree only; what every node
// shows is what a full cascade from the root gives.
TEST_F(NodeLifecycleTest, AnAddedSubtreeShowsWhatAFullCascadeGives)
{
    auto made = [](Color3B color, std::uint8_t opacity, bool cascade) {
        Node* node = Node::create();
        node->setColor(color);
        node->setOpacity(opacity);
        node->setCascadeColorEnabled(cascade);
        node->setCascadeOpacityEnabled(cascade);
        return node;
    };
    Node* root = made(Color3B(200, 100, 50), 200, true);
    Node* a = made(Color3B(128, 255, 255), 128, true);
    Node* b = made(Color3B(255, 0, 255), 255, false);
    ProtectedNode* p = ProtectedNode::create();
    p->setCascadeColorEnabled(true);
    p->setCascadeOpacityEnabled(true);
    p->setColor(Color3B(255, 128, 255));
    Node* subtree = made(Color3B(64, 64, 64), 100, true);
    Node* leaf = made(Color3B(255, 255, 0), 50, false);
    Node* underB = made(Color3B(10, 20, 30), 40, true);
    Node* guarded = made(Color3B(100, 200, 250), 250, true);
    // Added in an order where later adds land under earlier cascades.
    root->addChild(a);
    a->addChild(b);
    b->addChild(underB);
    subtree->addChild(leaf);
    a->addChild(subtree);
    root->addChild(p);
    p->addProtectedChild(guarded);
    // The position in this list is what a failure below prints; 5, for instance, is leaf.
    const std::vector<Node*> nodes = {root, a, b, underB, subtree, leaf, p, guarded};
    std::vector<std::pair<Color3B, int>> shown;
    for (Node* n : nodes)
        shown.emplace_back(n->getDisplayedColor(), n->getDisplayedOpacity());
    // Rounding down at each level counts. Under the root, a shows (100, 100, 50), since 128 * 200
    // / 255 = 100. Then subtree shows (25, 25, 12), since 64 * 100 / 255 = 25. The leaf's (255,
    // 255, 0) scaled by that gives (25, 25, 0).
    EXPECT_EQ(leaf->getDisplayedColor(), Color3B(25, 25, 0));
    EXPECT_EQ(underB->getDisplayedColor(), Color3B(10, 20, 30)) << "b does not cascade";
    // A full cascade from the root.
    root->setColor(root->getColor());
    root->setOpacity(root->getOpacity());
    for (size_t i = 0; i < nodes.size(); ++i) {
        EXPECT_EQ(nodes[i]->getDisplayedColor(), shown[i].first) << i;
        EXPECT_EQ(nodes[i]->getDisplayedOpacity(), shown[i].second) << i;
    }
}

// A node that joins a parent shows what a full cascade from that parent
// gives, whatever it showed under its old parent; so does its subtree and
// a child added to it afterwards.
TEST_F(NodeLifecycleTest, AMovedNodeShowsWhatItsNewParentGives)
{
    // Multiplies before dividing, since parent / 255 alone would be 0 for any value below 255: 250
    // * 200 / 255 = 196.
    auto scaled = [](int real, int parent) { return real * parent / 255; };
    auto scaledColor = [&](Color3B real, Color3B parent) {
        return Color3B(static_cast<std::uint8_t>(scaled(real.r, parent.r)),
                       static_cast<std::uint8_t>(scaled(real.g, parent.g)),
                       static_cast<std::uint8_t>(scaled(real.b, parent.b)));
    };
    // Takes a node made by the caller so that plain and protected nodes share the setup. It
    // returns a Node*, hence the casts back below.
    auto made = [](Node* node, Color3B color, std::uint8_t opacity, bool cascade) {
        node->setCascadeColorEnabled(cascade);
        node->setCascadeOpacityEnabled(cascade);
        node->setColor(color);
        node->setOpacity(opacity);
        return node;
    };
    for (bool fromCascades : {true, false}) {
        for (bool toCascades : {true, false}) {
            for (bool guarded : {false, true}) {
                SCOPED_TRACE(testing::Message() << "from cascades " << fromCascades << ", to cascades "
                                                << toCascades << (guarded ? ", protected" : ", ordinary"));
                // The root cascades and is not white, so from and to show something other than
                // their own values: the red of to is 250 * 200 / 255 = 196.
                Node* root = made(Node::create(), Color3B(200, 220, 240), 200, true);
                auto* from = static_cast<ProtectedNode*>(
                    made(ProtectedNode::create(), Color3B(100, 50, 25), 100, fromCascades));
                auto* to = static_cast<ProtectedNode*>(
                    made(ProtectedNode::create(), Color3B(250, 128, 64), 150, toCascades));
                root->addChild(from);
                root->addChild(to);
                Node* row = made(Node::create(), Color3B(255, 128, 64), 200, true);
                Node* icon = made(Node::create(), Color3B(128, 255, 128), 250, false);
                // The icon travels with the row, while late joins it after the move, so both an
                // existing and a new child are checked.
                row->addChild(icon);
                auto join = [&](ProtectedNode* parent) {
                    if (guarded)
                        parent->addProtectedChild(row);
                    else
                        parent->addChild(row);
                };
                join(from);
                // Covers the gap in which neither parent holds the row; released once the new
                // parent has it.
                row->retain();
                if (guarded)
                    from->removeProtectedChild(row, true);
                else
                    row->removeFromParent();
                join(to);
                row->release();
                Node* late = made(Node::create(), Color3B(64, 64, 255), 255, false);
                row->addChild(late);

                // A protected child takes its parent's color and opacity even when the parent's
                // cascade flags are off; an ordinary child only when they are on. Otherwise white
                // and 255 stand in for the parent, as x * 255 / 255 leaves x unchanged.
                const bool takes = toCascades || guarded;
                const Color3B parentColor = takes ? to->getDisplayedColor() : Color3B(255, 255, 255);
                const int parentOpacity = takes ? to->getDisplayedOpacity() : 255;
                EXPECT_EQ(row->getDisplayedColor(), scaledColor(row->getColor(), parentColor));
                EXPECT_EQ(row->getDisplayedOpacity(), scaled(row->getOpacity(), parentOpacity));
                // Both have their own cascade off and are still scaled by the row: the flag rules
                // what a node passes down, not what it takes.
                for (Node* child : {icon, late}) {
                    EXPECT_EQ(child->getDisplayedColor(), scaledColor(child->getColor(), row->getDisplayedColor()));
                    EXPECT_EQ(child->getDisplayedOpacity(), scaled(child->getOpacity(), row->getDisplayedOpacity()));
                }
            }
        }
    }
}

TEST_F(NodeLifecycleTest, ColourNodeThroughItsProtocolActsAsANode)
{
    __NodeRGBA* node = __NodeRGBA::create();
    Node* child = Node::create();
    node->addChild(child);
    // Calls through this base must end in the same state as calls on the Node, which is why the
    // color is read back through a Node pointer below.
    __RGBAProtocol* rgba = node;
    rgba->setCascadeColorEnabled(true);
    rgba->setColor(Color3B(128, 128, 128));
    rgba->setCascadeOpacityEnabled(true);
    rgba->setOpacity(51);
    EXPECT_EQ(child->getDisplayedColor(), Color3B(128, 128, 128));
    EXPECT_EQ(child->getDisplayedOpacity(), 51);
    EXPECT_EQ(static_cast<Node*>(node)->getColor(), Color3B(128, 128, 128));
    // The call is accepted but has no effect on this node: the flag still reads false.
    rgba->setOpacityModifyRGB(true);
    EXPECT_FALSE(rgba->isOpacityModifyRGB());
}

TEST_F(NodeLifecycleTest, OpacityCascade)
{
    Node* grand = Node::create();
    Node* parent = Node::create();
    Node* child = Node::create();
    grand->addChild(parent);
    parent->addChild(child);
    grand->setCascadeOpacityEnabled(true);
    parent->setCascadeOpacityEnabled(true);
    parent->setOpacity(128);
    grand->setOpacity(128);
    // The parent shows 128 * 128 / 255 = 64 and the child, opaque itself, 255 * 64 / 255 = 64.
    EXPECT_EQ(parent->getDisplayedOpacity(), 64);
    EXPECT_EQ(child->getDisplayedOpacity(), 64);

    // Disabling resets the node's own displayed opacity too.
    grand->setCascadeOpacityEnabled(false);
    EXPECT_EQ(parent->getDisplayedOpacity(), 128);
    // The parent's own cascade is still on, so the child follows its restored 128 rather than
    // going back to 255.
    EXPECT_EQ(child->getDisplayedOpacity(), 128);

    parent->setOpacityModifyRGB(true);
    EXPECT_FALSE(parent->isOpacityModifyRGB());
}

TEST_F(NodeLifecycleTest, CameraMaskAppliesToChildrenOnRequest)
{
    Node* parent = Node::create();
    Node* child = Node::create();
    parent->addChild(child);
    // With false the mask stays on the parent and the child keeps its initial 1; the call below
    // leaves the argument out and reaches the child.
    parent->setCameraMask(4, false);
    EXPECT_EQ(child->getCameraMask(), 1);
    parent->setCameraMask(2);
    EXPECT_EQ(child->getCameraMask(), 2);
}

TEST_F(NodeLifecycleTest, DestructionWatchersRunOnceUnlessRemoved)
{
    std::vector<std::string> seen;
    Node* node = namedNode("n");
    node->retain();
    // Empties the pool so that the test's reference is the last one. The release below then
    // destroys the node at that point, with the watchers' log still in scope.
    pool.clear();
    const int kept = node->addDestructionWatcher([&](Node* gone) { seen.push_back("kept " + gone->getName()); });
    const int removed = node->addDestructionWatcher([&](Node*) { seen.push_back("removed"); });
    // A watcher that removes another (or itself) while the node ends.
    node->addDestructionWatcher([&, kept](Node* gone) {
        // The watcher kept was added first and has already run, so its entry stays in the log;
        // removing it now must not disturb the walk over the watchers.
        gone->removeDestructionWatcher(kept);
        seen.push_back("last");
    });
    // An empty function is not registered and gives 0, so 0 never names a watcher here. Removing
    // an unknown id, as below, does nothing.
    EXPECT_EQ(0, node->addDestructionWatcher(nullptr));
    EXPECT_NE(kept, removed);
    node->removeDestructionWatcher(removed);
    node->removeDestructionWatcher(12345);
    node->release();
    EXPECT_EQ((std::vector<std::string>{"kept n", "last"}), seen);
}

} // namespace
} // namespace veved2d
