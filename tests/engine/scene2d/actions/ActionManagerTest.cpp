/*
 * Drives an ActionManager by calling update by hand and checks which actions step, in what order,
 * which get a stop and who still holds them. LogAction writes its steps and stops to one log
 * shared by the fixture, so an expected pass is a plain list of strings, and its hook lets a test
 * change the manager in the middle of a pass. Autoreleased objects stay referenced by the
 * fixture's pool, so tests that check reference counts clear the pool first. The later tests go
 * through Node's forwarding methods and the base action class.
 */
#include "engine/base/AutoreleasePool.h"
#include "engine/scene2d/nodes/Node.h"
#include "engine/scene2d/actions/Action.h"
#include "engine/scene2d/actions/ActionManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace veved2d {
namespace action_manager_test {

// Done after a given number of steps; logs "<name>:step" and "<name>:stop",
// and runs an optional hook inside its step.
class LogAction : public Action {
public:
    // Returns an autoreleased action that borrows the log, which must outlive its last step or
    // stop. The default of 1000 steps is far beyond the passes run here, so such an action does
    // not finish by itself.
    static LogAction* create(const std::string& name, std::vector<std::string>* log, int steps = 1000)
    {
        auto* action = new LogAction();
        action->_name = name;
        action->_log = log;
        action->_stepsToDone = steps;
        action->autorelease();
        return action;
    }

    // Ignores the delta and counts calls. The hook comes last, after the count and the log entry,
    // because it may remove this very action from the manager.
    void step(float) override
    {
        ++_steps;
        _log->push_back(_name + ":step");
        if (onStep)
            onStep();
    }
    // Uses >= so that an action stepped again after its last step still reports done; the test
    // that adds one action twice relies on it.
    bool isDone() const override { return _steps >= _stepsToDone; }
    void stop() override
    {
        _log->push_back(_name + ":stop");
        Action::stop();
    }

    std::function<void()> onStep;

private:
    std::string _name;
    std::vector<std::string>* _log = nullptr;
    int _steps = 0;
    int _stepsToDone = 0;
};

// The members are public because the hooks get a pointer to this base fixture and reach the
// manager and the nodes through it.
class ActionManagerTest : public ::testing::Test {
public:
    void SetUp() override
    {
        manager = new ActionManager();
        nodeA = Node::create();
        nodeB = Node::create();
        // Own references keep the nodes alive when a test clears the pool that their create calls
        // put them in.
        nodeA->retain();
        nodeB->retain();
    }
    void TearDown() override
    {
        // Makes the manager let go of its targets and actions before the nodes lose the fixture's
        // references.
        manager->removeAllActions();
        nodeA->release();
        nodeB->release();
        manager->release();
    }

    // Adds an unpaused action. The returned pointer is not owned by the caller: it stays valid
    // while the pool or the manager holds the action.
    LogAction* add(const std::string& name, Node* target, int tag = Action::INVALID_TAG, unsigned int flags = 0,
        int steps = 1000)
    {
        LogAction* action = LogAction::create(name, &log, steps);
        action->setTag(tag);
        action->setFlags(flags);
        manager->addAction(action, target, false);
        return action;
    }

    // Declared first, so it exists before SetUp creates the nodes and is destroyed after the log.
    // Actions released that late do no harm, as their destruction writes nothing to the log.
    AutoreleasePool pool;
    ActionManager* manager = nullptr;
    Node* nodeA = nullptr;
    Node* nodeB = nullptr;
    std::vector<std::string> log;
};

TEST_F(ActionManagerTest, AddStartsTheActionOnTheTarget)
{
    LogAction* action = add("a", nodeA);
    EXPECT_EQ(action->getTarget(), nodeA);
    EXPECT_EQ(action->getOriginalTarget(), nodeA);
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(nodeA), 1);
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(nodeB), 0);

    // A null action or a null target is ignored, so the count stays at 1.
    manager->addAction(nullptr, nodeA, false);
    manager->addAction(action, nullptr, false);
    EXPECT_EQ(manager->getNumberOfRunningActions(), 1);
}

TEST_F(ActionManagerTest, RemovalsByTagAndFlags)
{
    struct Case {
        const char* what;
        std::function<void(ActionManager*, Node*)> remove;
        std::vector<std::string> left;
    };
    // Flags match when they share a bit: f1 has 1 and f3 has 3, so a mask of 2 hits f3 alone, 3
    // hits both and 0 hits none. The left lists also fix the order, as the survivors must step in
    // the order they were added.
    const std::vector<Case> cases = {
        {"first of a tag", [](ActionManager* m, Node* n) { m->removeActionByTag(7, n); }, {"t7b", "t8", "f1", "f3"}},
        {"every one of a tag", [](ActionManager* m, Node* n) { m->removeAllActionsByTag(7, n); }, {"t8", "f1", "f3"}},
        {"no such tag", [](ActionManager* m, Node* n) { m->removeAllActionsByTag(9, n); },
            {"t7a", "t7b", "t8", "f1", "f3"}},
        {"shared flag bit", [](ActionManager* m, Node* n) { m->removeActionsByFlags(2, n); }, {"t7a", "t7b", "t8", "f1"}},
        {"any flag bit", [](ActionManager* m, Node* n) { m->removeActionsByFlags(3, n); }, {"t7a", "t7b", "t8"}},
        {"flags 0", [](ActionManager* m, Node* n) { m->removeActionsByFlags(0, n); }, {"t7a", "t7b", "t8", "f1", "f3"}},
        {"everything", [](ActionManager* m, Node* n) { m->removeAllActionsFromTarget(n); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        add("t7a", nodeA, 7);
        add("t7b", nodeA, 7);
        add("t8", nodeA, 8);
        add("f1", nodeA, -1, 1);
        add("f3", nodeA, -1, 3);
        // Carries the same tag and flags as actions on nodeA, so a removal that ignored the node
        // would take it too.
        add("other", nodeB, 7, 3);
        c.remove(manager, nodeA);

        // What survived is read from one pass: the names that step are the actions left.
        log.clear();
        manager->update(0.1f);
        std::vector<std::string> stepped;
        for (const std::string& line : log) {
            // Drops the nodeB entry and cuts ":step" off the others, leaving bare names to
            // compare.
            if (line != "other:step")
                stepped.push_back(line.substr(0, line.find(':')));
        }
        EXPECT_EQ(stepped, c.left);
        EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(nodeB), 1);
        manager->removeAllActions();
        EXPECT_EQ(manager->getNumberOfRunningActions(), 0);
    }
}

TEST_F(ActionManagerTest, LookupsByTag)
{
    LogAction* first = add("x", nodeA, 4);
    add("y", nodeA, 4);
    add("z", nodeA, 5);
    // With two actions tagged 4, the lookup returns the one added first, while the count below
    // finds both.
    EXPECT_EQ(manager->getActionByTag(4, nodeA), first);
    EXPECT_EQ(manager->getActionByTag(6, nodeA), nullptr);
    EXPECT_EQ(manager->getActionByTag(4, nodeB), nullptr);
    EXPECT_EQ(manager->getNumberOfRunningActionsInTargetByTag(nodeA, 4), 2);
    EXPECT_EQ(manager->getNumberOfRunningActionsInTargetByTag(nodeB, 4), 0);
}

TEST_F(ActionManagerTest, PausedTargetsAreNotSteppedButCounted)
{
    manager->addAction(LogAction::create("a", &log), nodeA, true);
    // An existing entry keeps its paused state.
    manager->addAction(LogAction::create("a2", &log), nodeA, false);
    add("b", nodeB);
    manager->update(0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"b:step"}));
    // Paused actions count as running: two on nodeA and one on nodeB.
    EXPECT_EQ(manager->getNumberOfRunningActions(), 3);

    manager->resumeTarget(nodeA);
    // Returns just the targets that this call paused, which is why nodeA is resumed first and why
    // the second call returns an empty list. The result can be handed back to resumeTargets.
    Vector<Node*> paused = manager->pauseAllRunningActions();
    ASSERT_EQ(paused.size(), 2);
    EXPECT_EQ(paused.at(0), nodeA);
    EXPECT_EQ(paused.at(1), nodeB);
    EXPECT_TRUE(manager->pauseAllRunningActions().empty());

    log.clear();
    manager->update(0.1f);
    EXPECT_TRUE(log.empty());
    manager->resumeTargets(paused);
    manager->update(0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"a:step", "a2:step", "b:step"}));
}

TEST_F(ActionManagerTest, FinishedActionsAreStoppedAndRemovedInTheirPass)
{
    LogAction* once = add("once", nodeA, -1, 0, 1);
    add("twice", nodeA, -1, 0, 2);
    // With the pool cleared, once is held by the manager and by this test. A count of 1 after the
    // pass then shows that the manager gave up its reference.
    once->retain();
    pool.clear();
    manager->update(0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"once:step", "once:stop", "twice:step"}));
    EXPECT_EQ(once->getTarget(), nullptr);
    // stop clears the target but leaves the original target, so a finished action can still tell
    // where it ran.
    EXPECT_EQ(once->getOriginalTarget(), nodeA);
    EXPECT_EQ(once->getReferenceCount(), 1u);
    once->release();

    manager->update(0.1f);
    EXPECT_EQ(manager->getNumberOfRunningActions(), 0);
    // Removing never stops: only a finished action got stop.
    add("removed", nodeA);
    manager->removeAllActionsFromTarget(nodeA);
    EXPECT_EQ(log.back(), "twice:stop");
}

// Both places share one object and so one step counter. In the first pass the first place brings
// it to 1 and the second to 2, which is done, so the second place is stopped and removed. In the
// next pass the remaining place steps it to 3 and is stopped too.
TEST_F(ActionManagerTest, AnActionAddedTwiceRunsInBothPlaces)
{
    LogAction* twice = add("d", nodeA, -1, 0, 2);
    manager->addAction(twice, nodeA, false);
    manager->update(0.1f);
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(nodeA), 1);
    manager->update(0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"d:step", "d:step", "d:stop", "d:step", "d:stop"}));
    EXPECT_EQ(manager->getNumberOfRunningActions(), 0);
}

// Runs a hook inside the first action's step and checks that the pass goes on correctly. With a
// and a2 on nodeA and b on nodeB, an action removed before its turn must not step, and removing
// the current one must not make the pass skip a2.
TEST_F(ActionManagerTest, ChangesDuringAPass)
{
    struct Case {
        const char* what;
        std::function<void(ActionManagerTest*, LogAction* self)> hook;
        std::vector<std::string> firstPass;
        // Counted over both nodes, with paused actions included: pausing nodeB leaves 3.
        ssize_t left;
    };
    const std::vector<Case> cases = {
        {"removes every action of its node",
            [](ActionManagerTest* t, LogAction*) { t->manager->removeAllActionsFromTarget(t->nodeA); },
            {"a:step", "b:step"}, 1},
        {"removes itself", [](ActionManagerTest* t, LogAction* self) { t->manager->removeAction(self); },
            {"a:step", "a2:step", "b:step"}, 2},
        {"removes the next action",
            [](ActionManagerTest* t, LogAction*) { t->manager->removeActionByTag(2, t->nodeA); },
            {"a:step", "b:step"}, 2},
        {"removes the next node's actions",
            [](ActionManagerTest* t, LogAction*) { t->manager->removeAllActionsFromTarget(t->nodeB); },
            {"a:step", "a2:step"}, 2},
        {"adds an action to its node",
            [](ActionManagerTest* t, LogAction* self) {
                self->onStep = nullptr;
                // Appended to the list being walked, so late steps in this same pass, after a2 and
                // before nodeB's action.
                t->add("late", t->nodeA);
            },
            {"a:step", "a2:step", "late:step", "b:step"}, 4},
        {"pauses the next node",
            [](ActionManagerTest* t, LogAction*) { t->manager->pauseTarget(t->nodeB); }, {"a:step", "a2:step"}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log.clear();
        LogAction* a = add("a", nodeA, 1);
        add("a2", nodeA, 2);
        add("b", nodeB);
        // Keeps the action alive when its hook removes it in mid-step. With the pool cleared, the
        // test and the manager are its only holders, so a reference left over from the pass would
        // show in the count.
        a->retain();
        pool.clear();
        // Refers to the case by reference, so the hook must not outlive this turn of the loop; it
        // is cleared below before the action is released.
        a->onStep = [this, &c, a] { c.hook(this, a); };
        manager->update(0.1f);
        EXPECT_EQ(log, c.firstPass);
        EXPECT_EQ(manager->getNumberOfRunningActions(), c.left);
        // A removed action was not stopped and only this test holds it now.
        if (manager->getNumberOfRunningActionsInTargetByTag(nodeA, 1) == 0) {
            EXPECT_EQ(a->getReferenceCount(), 1u);
        }
        a->onStep = nullptr;
        a->release();
        manager->removeAllActions();
        // Lifts the pause set by the last case, as the same node serves all cases.
        manager->resumeTarget(nodeB);
    }
}

// After create, retain and clear, the node has 1 reference; its entry in the manager makes 2 and
// the release leaves 1. The entry may not be dropped while its action is stepping, so the node
// goes once its turn is over, and lonely must not be used after update.
TEST_F(ActionManagerTest, ATargetHeldOnlyByItsEntryIsDroppedAfterThePass)
{
    Node* lonely = Node::create();
    lonely->retain();
    pool.clear();
    add("lonely", lonely);
    LogAction* keep = add("keep", nodeA);
    lonely->release();
    EXPECT_EQ(lonely->getReferenceCount(), 1u);

    manager->update(0.1f);
    // The node went with its entry, its action without a stop.
    EXPECT_EQ(log, (std::vector<std::string>{"lonely:step", "keep:step"}));
    EXPECT_EQ(manager->getNumberOfRunningActions(), 1);
    // The default tag is -1, so an action added without a tag is found by that value.
    EXPECT_EQ(manager->getActionByTag(-1, nodeA), keep);
}

TEST_F(ActionManagerTest, NodeForwardsToItsActionManager)
{
    nodeA->setActionManager(manager);
    LogAction* action = LogAction::create("n", &log);
    action->setTag(3);
    action->setFlags(4);
    EXPECT_EQ(nodeA->runAction(action), action);
    EXPECT_EQ(nodeA->getNumberOfRunningActions(), 1);
    EXPECT_EQ(nodeA->getNumberOfRunningActionsByTag(3), 1);
    EXPECT_EQ(nodeA->getActionByTag(3), action);

    // Run while not running: paused until the node enters.
    manager->update(0.1f);
    EXPECT_TRUE(log.empty());
    // Entering resumes the node's actions, so the next pass steps the one that was added paused.
    nodeA->onEnter();
    manager->update(0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"n:step"}));
    nodeA->onExit();

    // Neither call matches: a mask of 0 shares no bit with flags 4, and the action's tag is 3, not
    // 2.
    nodeA->stopActionsByFlags(0);
    nodeA->stopActionByTag(2);
    EXPECT_EQ(nodeA->getNumberOfRunningActions(), 1);
    nodeA->stopActionsByFlags(4);
    EXPECT_EQ(nodeA->getNumberOfRunningActions(), 0);

    nodeA->runAction(LogAction::create("m", &log));
    nodeA->cleanup();
    EXPECT_EQ(nodeA->getNumberOfRunningActions(), 0);

    // Changing the manager stops the actions on the old one.
    nodeA->runAction(LogAction::create("k", &log));
    auto* other = new ActionManager();
    nodeA->setActionManager(other);
    EXPECT_EQ(manager->getNumberOfRunningActions(), 0);
    // The fixture's manager goes back first, so the node no longer uses other when the test gives
    // up its reference.
    nodeA->setActionManager(manager);
    other->release();
}

TEST(ActionTest, BaseBehaviour)
{
    AutoreleasePool pool;
    // Overrides nothing, so the checks below read the answers of the base classes.
    class Plain : public FiniteTimeAction {};
    auto* action = new Plain();
    action->setTag(5);
    EXPECT_EQ(action->getDescription(), "<Action | Tag = 5");
    EXPECT_TRUE(action->isDone());
    EXPECT_EQ(action->clone(), nullptr);
    EXPECT_EQ(action->reverse(), nullptr);
    EXPECT_EQ(action->getDuration(), 0.0f);
    Node* node = Node::create();
    action->startWithTarget(node);
    action->stop();
    EXPECT_EQ(action->getTarget(), nullptr);
    EXPECT_EQ(action->getOriginalTarget(), node);
    action->release();
}

} // namespace action_manager_test
} // namespace veved2d
