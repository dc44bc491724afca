/*
 * Checks the actions that wrap others: sequences, spawns, repeats, reversed time and forced
 * targets. The inner actions are recorders that write start, update and stop into the fixture's
 * log, so most tests compare the exact order in which a wrapper drives its parts. A first tick
 * does not count its delta but leaves 0.000001 seconds elapsed, which is why many runs open with
 * tick(0.0f) and why that amount turns up in the expected progress. Further tests cover null and
 * empty input, clones and reverses, ownership and the limit on nesting.
 */
#include "engine/scene2d/actions/CompositeActions.h"
#include "engine/scene2d/actions/InstantActions.h"

#include "ActionTestSupport.h"

#include <functional>
#include <typeinfo>

namespace veved2d {
namespace action_test {
namespace {

class CompositeActionsTest : public ActionTest {
protected:
    // The name is captured by value because the parameter is gone when the call runs. The captured
    // fixture outlives the action, as TearDown empties the manager and the pool first.
    CallFunc* call(const std::string& name)
    {
        return CallFunc::create([this, name] { log.push_back(name); });
    }
};

using Log = std::vector<std::string>;

TEST_F(CompositeActionsTest, ASequenceOfInstantsRunsWithinOneFrame)
{
    Sequence* sequence = Sequence::create(call("a"), call("b"), call("c"), nullptr);
    // Instants add up to no time, and the sequence takes this smallest duration instead. The first
    // tick leaves just as much elapsed, so that one tick takes it to its end.
    EXPECT_FLOAT_EQ(sequence->getDuration(), 0.000001f);
    node->runAction(sequence);
    tick(0.0f);
    EXPECT_EQ(log, (Log{"a", "b", "c"}));
    EXPECT_EQ(running(), 0);
}

TEST_F(CompositeActionsTest, ACallFirstRunsBeforeTheSecondPartsFirstUpdate)
{
    node->runAction(Sequence::create(call("call"), recording("m", 1.0f), nullptr));
    tick(0.1f);
    EXPECT_EQ(log, (Log{"call", "m:start", "m:update"}));
}

TEST_F(CompositeActionsTest, ACallAtTheEndOfAMoveRunsInTheStepThatEndsIt)
{
    RecordingAction* move = recording("m", 1.0f);
    node->runAction(Sequence::create(move, call("call"), nullptr));
    tick(0.0f);
    tick(0.5f);
    EXPECT_EQ(running(), 1);
    // Reaches progress 1, so the first part gets its closing update and its stop before the call
    // runs.
    tick(0.5f);
    EXPECT_EQ(log, (Log{"m:start", "m:update", "m:update", "m:update", "m:stop", "call"}));
    EXPECT_EQ(move->updates.back(), 1.0f);
    EXPECT_EQ(running(), 0);
}

TEST_F(CompositeActionsTest, EveryCreateFormBuildsTheSameChain)
{
    // A failed ASSERT_NE returns from this lambda only, so the remaining forms are still checked.
    auto check = [this](Sequence* sequence, const char* form) {
        ASSERT_NE(sequence, nullptr) << form;
        EXPECT_FLOAT_EQ(sequence->getDuration(), 3.0f) << form;
        log.clear();
        node->runAction(sequence);
        // The first 0.5 is not counted, so the 3 seconds end in the seventh tick and the eighth
        // shows that nothing more is logged. A tick on a boundary logs both sides: the third
        // closes "a" and starts and updates "b".
        for (int i = 0; i < 8; ++i)
            tick(0.5f);
        EXPECT_EQ(log, (Log{"a:start", "a:update", "a:update", "a:update", "a:stop", "b:start", "b:update",
                           "b:update", "b:update", "b:stop", "c:start", "c:update", "c:update", "c:update", "c:stop"}))
            << form;
        manager->removeAllActionsFromTarget(node);
    };
    check(Sequence::create(recording("a", 1), recording("b", 1), recording("c", 1), nullptr), "list");
    Vector<FiniteTimeAction*> actions;
    actions.pushBack(recording("a", 1));
    actions.pushBack(recording("b", 1));
    actions.pushBack(recording("c", 1));
    check(Sequence::create(actions), "vector");
    check(Sequence::createWithTwoActions(Sequence::createWithTwoActions(recording("a", 1), recording("b", 1)),
              recording("c", 1)),
        "pairs");

    EXPECT_EQ(Sequence::create(nullptr, nullptr), nullptr);
    EXPECT_EQ(Sequence::create(Vector<FiniteTimeAction*>()), nullptr);
    EXPECT_EQ(Sequence::createWithTwoActions(recording("a", 1), nullptr), nullptr);
    EXPECT_EQ(Spawn::create(nullptr, nullptr), nullptr);
    EXPECT_EQ(Spawn::createWithTwoActions(nullptr, recording("a", 1)), nullptr);

    // A list of one still gives a composite, and the absent second part adds nothing to its 2.5
    // seconds.
    Sequence* single = Sequence::create(recording("a", 2.5f), nullptr);
    EXPECT_EQ(single->getDuration(), 2.5f);
    Vector<FiniteTimeAction*> one;
    one.pushBack(recording("a", 2.5f));
    EXPECT_EQ(Sequence::create(one)->getDuration(), 2.5f);
    EXPECT_EQ(Spawn::create(recording("a", 2.5f), nullptr)->getDuration(), 2.5f);
}

TEST_F(CompositeActionsTest, AReversedSequenceSwitchesBackThroughUpdateZeroAndStop)
{
    RecordingAction* first = recording("a", 1.0f);
    RecordingAction* second = recording("b", 1.0f);
    node->runAction(ReverseTime::create(Sequence::create(first, second, nullptr)));
    // Reversed time begins close to the end of the sequence, in its second half. The first part
    // was skipped, so it is started, updated and stopped in one go before the second starts.
    tick(0.0f);
    tick(0.5f);
    EXPECT_EQ(log, (Log{"a:start", "a:update", "a:stop", "b:start", "b:update", "b:update"}));
    log.clear();
    // At 1.500001 seconds the sequence stands at about 0.25, back in its first half. The second
    // part is taken to its beginning with one more update and stopped, and the first is started
    // again.
    tick(1.0f);
    EXPECT_EQ(log, (Log{"b:update", "b:stop", "a:start", "a:update"}));
    log.clear();
    tick(0.5f);
    EXPECT_EQ(log, (Log{"a:update", "a:stop"}));
    EXPECT_EQ(running(), 0);
}

TEST_F(CompositeActionsTest, ReverseTimeRunsACopyBackwards)
{
    RecordingAction* move = recording("m", 2.0f);
    node->runAction(ReverseTime::create(move));
    tick(0.0f);
    tick(1.0f);
    tick(1.0f);
    // The updates belong to one object and the values are shared with its clones, so this pair of
    // checks shows that a copy ran and not the action passed in.
    EXPECT_TRUE(move->updates.empty());
    // 1 - 0.000001 / 2, then 1 - 1.000001 / 2, then the end at exactly 0.
    const std::vector<float> expected{0.9999995f, 0.4999995f, 0.0f};
    ASSERT_EQ(move->values->size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_FLOAT_EQ((*move->values)[i], expected[i]) << i;
    EXPECT_EQ(log, (Log{"m:start", "m:update", "m:update", "m:update", "m:stop"}));
    EXPECT_EQ(ReverseTime::create(nullptr), nullptr);
}

TEST_F(CompositeActionsTest, SpawnPadsTheShorterPartWithADelay)
{
    RecordingAction* shortPart = recording("s", 1.0f);
    RecordingAction* longPart = recording("l", 3.0f);
    Spawn* spawn = Spawn::create(shortPart, longPart, nullptr);
    EXPECT_FLOAT_EQ(spawn->getDuration(), 3.0f);
    node->runAction(spawn);
    tick(0.0f);
    // The short part's second is over, so it gets its closing update and stop here, while the long
    // part stands at 1.500001 of 3 seconds.
    tick(1.5f);
    EXPECT_EQ(shortPart->updates.back(), 1.0f);
    EXPECT_EQ(shortPart->stops, 1);
    EXPECT_FLOAT_EQ(longPart->updates.back(), 1.500001f / 3.0f);
    tick(1.5f);
    EXPECT_EQ(longPart->updates.back(), 1.0f);
    // One update on the first tick and one at its end: the padding time does not reach the short
    // part.
    EXPECT_EQ(shortPart->updates.size(), 2u);
    EXPECT_EQ(longPart->stops, 1);
    EXPECT_EQ(running(), 0);
}

TEST_F(CompositeActionsTest, RepeatRestartsAtEveryBoundaryAndEndsAtOne)
{
    RecordingAction* move = recording("m", 1.0f);
    Repeat* repeat = Repeat::create(move, 2);
    EXPECT_FLOAT_EQ(repeat->getDuration(), 2.0f);
    repeat->retain();
    // The second round shows that a finished repeat counts from zero when it is run again.
    for (int run = 0; run < 2; ++run) {
        log.clear();
        move->updates.clear();
        node->runAction(repeat);
        tick(0.0f);
        // 1.000001 of 2 seconds is 0.5000005, just past the boundary at 0.5. The first run is
        // closed with 1 and stopped, and the restarted one gets the 0.0000005 left over.
        tick(1.0f);
        EXPECT_EQ(log, (Log{"m:start", "m:update", "m:update", "m:stop", "m:start", "m:update"})) << run;
        EXPECT_NEAR(move->updates.back(), 0.0000005, 1e-7) << run;
        log.clear();
        tick(0.5f);
        EXPECT_NEAR(move->updates.back(), 0.500001, 1e-6) << run;
        log.clear();
        tick(0.5f);
        // The last boundary restarts the inner action too, without an update, and two stops
        // follow. An inner action must therefore bear being stopped more often than it was
        // started.
        EXPECT_EQ(log, (Log{"m:update", "m:stop", "m:start", "m:stop", "m:stop"})) << run;
        EXPECT_EQ(move->updates.back(), 1.0f) << run;
        EXPECT_EQ(running(), 0) << run;
    }
    repeat->release();
}

TEST_F(CompositeActionsTest, RepeatCountsOfZeroAndOfInstants)
{
    RecordingAction* move = recording("m", 1.0f);
    Repeat* none = Repeat::create(move, 0);
    EXPECT_FLOAT_EQ(none->getDuration(), 0.000001f);
    node->runAction(none);
    tick(0.5f);
    // With a count of zero the inner action still gets one update, at 0 and not at 1.
    EXPECT_EQ(move->updates, std::vector<float>{0.0f});
    EXPECT_EQ(running(), 0);

    log.clear();
    node->runAction(Repeat::create(call("c"), 3));
    node->runAction(Repeat::create(call("never"), 0));
    tick(0.5f);
    EXPECT_EQ(log, (Log{"c", "c", "c"}));
    EXPECT_EQ(running(), 0);
    EXPECT_EQ(Repeat::create(nullptr, 2), nullptr);
}

TEST_F(CompositeActionsTest, RepeatForeverCarriesTheExcessOfALargeDelta)
{
    RecordingAction* move = recording("m", 1.0f);
    RepeatForever* forever = RepeatForever::create(move);
    node->runAction(forever);
    tick(0.0f);
    // The tick covers more than two runs, but whole runs in the excess are dropped, so there is
    // one restart and not two.
    tick(2.5f);
    // Restarted with 2.500001 - 1 reduced to 0.500001, after its first tick.
    ASSERT_EQ(move->updates.size(), 4u);
    EXPECT_EQ(move->updates[1], 1.0f);
    EXPECT_FLOAT_EQ(move->updates[2], 0.000001f);
    // 0.000001 from the first tick of the restart plus the 0.500001 carried over.
    EXPECT_NEAR(move->updates[3], 0.500002, 1e-6);
    EXPECT_EQ(move->starts, 2);
    // The restart does not stop the inner action first.
    EXPECT_EQ(move->stops, 0);
    EXPECT_FALSE(forever->isDone());

    RecordingAction* instantly = recording("z", 1.0f);
    // An inner action without length is started once and not restarted on later ticks, yet its
    // wrapper keeps running: the count of 2 below includes the one above.
    instantly->setDuration(0.0f);
    node->runAction(RepeatForever::create(instantly));
    tick(1.0f);
    tick(1.0f);
    EXPECT_EQ(instantly->starts, 1);
    EXPECT_EQ(running(), 2);
    EXPECT_EQ(RepeatForever::create(nullptr), nullptr);
}

TEST_F(CompositeActionsTest, TargetedActionRunsOnItsForcedTarget)
{
    Node* other = Node::create();
    RecordingAction* move = recording("m", 1.0f);
    TargetedAction* targeted = TargetedAction::create(other, move);
    EXPECT_EQ(targeted->getForcedTarget(), other);
    // The wrapper is counted under the node it was run on, while its inner action already has the
    // other node as target before the first tick.
    node->runAction(targeted);
    EXPECT_EQ(move->getTarget(), other);
    tick(0.0f);
    tick(1.0f);
    EXPECT_EQ(move->updates.back(), 1.0f);
    EXPECT_EQ(move->stops, 1);
    EXPECT_EQ(running(), 0);

    // Without a forced target the action is never touched; the wrapper
    // still ends after its duration.
    RecordingAction* idle = recording("i", 1.0f);
    node->runAction(TargetedAction::create(nullptr, idle));
    tick(0.0f);
    tick(1.0f);
    EXPECT_EQ(idle->starts + idle->stops + static_cast<int>(idle->updates.size()), 0);
    EXPECT_EQ(running(), 0);
    EXPECT_EQ(TargetedAction::create(other, nullptr), nullptr);
}

TEST_F(CompositeActionsTest, WrappersWithoutInnerActionDoNothing)
{
    Repeat* repeat = Repeat::create(recording("a", 1.0f), 2);
    repeat->setInnerAction(nullptr);
    RepeatForever* forever = RepeatForever::create(recording("b", 1.0f));
    forever->setInnerAction(nullptr);
    node->runAction(repeat);
    node->runAction(forever);
    for (int i = 0; i < 4; ++i)
        tick(1.0f);
    // The repeat has ended after its 2 seconds and the endless one is still there.
    EXPECT_EQ(running(), 1);
    EXPECT_EQ(repeat->clone(), nullptr);
    EXPECT_EQ(forever->reverse(), nullptr);
}

TEST_F(CompositeActionsTest, RepeatForeverTakesAnActionOnlyItsOldInnerActionHolds)
{
    RecordingAction* inner = recording("a", 1.0f);
    RepeatForever* forever = RepeatForever::create(Sequence::create(inner, recording("b", 1.0f), nullptr));
    forever->retain();
    // Drops the pool's references, which leaves the old sequence as the sole owner of the inner
    // action.
    AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
    ASSERT_EQ(inner->getReferenceCount(), 1u);
    // The new action has to be retained before the old one is released. In the other order the
    // sequence would go first and take this action with it.
    forever->setInnerAction(inner);
    EXPECT_EQ(forever->getInnerAction(), inner);
    EXPECT_EQ(inner->getReferenceCount(), 1u);
    node->runAction(forever);
    tick(0.0f);
    tick(0.5f);
    EXPECT_EQ(inner->starts, 1);
    forever->release();
}

TEST_F(CompositeActionsTest, ClonesAndReversesKeepTheirShape)
{
    Node* other = Node::create();
    struct Case {
        const char* name;
        FiniteTimeAction* action;
        // The class and duration of the reverse, and the log of a run of it.
        const std::type_info& reverseType;
        Log reverseRun;
    };
    const Log none;
    std::vector<Case> cases;
    cases.push_back({"sequence", Sequence::create(recording("a", 1), recording("b", 1), nullptr),
        typeid(Sequence), {"b':start", "b':update"}});
    cases.push_back({"spawn", Spawn::createWithTwoActions(recording("a", 1), recording("b", 1)), typeid(Spawn),
        {"a':start", "b':start", "a':update", "b':update"}});
    cases.push_back({"repeat", Repeat::create(recording("a", 1), 2), typeid(Repeat), {"a':start", "a':update"}});
    cases.push_back(
        {"forever", RepeatForever::create(recording("a", 1)), typeid(RepeatForever), {"a':start", "a':update"}});
    // Reversing reversed time gives back a forward action of the inner class, hence the name
    // without the mark of a reverse.
    cases.push_back({"reverse time", ReverseTime::create(recording("a", 1)), typeid(RecordingAction),
        {"a:start", "a:update"}});
    cases.push_back({"targeted", TargetedAction::create(other, recording("a", 1)), typeid(TargetedAction),
        {"a':start", "a':update"}});
    cases.push_back({"delay", DelayTime::create(1), typeid(DelayTime), none});
    cases.push_back({"extra", ExtraAction::create(), typeid(ExtraAction), none});

    for (const Case& c : cases) {
        FiniteTimeAction* copy = c.action->clone();
        ASSERT_NE(copy, nullptr) << c.name;
        EXPECT_NE(copy, c.action) << c.name;
        EXPECT_EQ(typeid(*copy), typeid(*c.action)) << c.name;
        EXPECT_EQ(copy->getDuration(), c.action->getDuration()) << c.name;
        EXPECT_EQ(copy->getTarget(), nullptr) << c.name;

        FiniteTimeAction* reversed = c.action->reverse();
        ASSERT_NE(reversed, nullptr) << c.name;
        EXPECT_EQ(typeid(*reversed), c.reverseType) << c.name;
        EXPECT_EQ(reversed->getDuration(), c.action->getDuration()) << c.name;
        log.clear();
        node->runAction(reversed);
        tick(0.0f);
        EXPECT_EQ(log, c.reverseRun) << c.name;
        // One tick does not finish most of these, and a leftover would write into the next case's
        // log. The targeted case has its inner action on the other node.
        manager->removeAllActionsFromTarget(node);
        manager->removeAllActionsFromTarget(other);
    }
}

// A list of 10,001 actions nests exactly as deep as allowed: ReverseTime
// refuses it, and the setters of the wrappers keep their old inner action.
TEST_F(CompositeActionsTest, SettersRefuseAnInnerActionPastTheNestingBound)
{
    Vector<FiniteTimeAction*> actions;
    // The bound is included: a list of n actions nests n - 1 deep, so one action more than the
    // bound reaches it exactly.
    for (int i = 0; i <= Action::kDeepestNesting; ++i)
        actions.pushBack(DelayTime::create(0));
    Sequence* deepest = Sequence::create(actions);
    ASSERT_NE(deepest, nullptr);
    EXPECT_EQ(deepest->getNestingDepth(), Action::kDeepestNesting);
    // ReverseTime has no Lua form: its refusal is shown here
    EXPECT_EQ(ReverseTime::create(deepest), nullptr);

    DelayTime* shallow = DelayTime::create(1);
    Repeat* repeat = Repeat::create(shallow, 2);
    RepeatForever* forever = RepeatForever::create(shallow);
    Speed* speed = Speed::create(shallow, 2);
    // A wrapper is one deeper than its inner action and would pass the bound.
    repeat->setInnerAction(deepest);
    forever->setInnerAction(deepest);
    speed->setInnerAction(deepest);
    EXPECT_EQ(repeat->getInnerAction(), shallow);
    EXPECT_EQ(forever->getInnerAction(), shallow);
    EXPECT_EQ(speed->getInnerAction(), shallow);
    EXPECT_EQ(repeat->getNestingDepth(), 1);

    // A pair of plain actions has depth 1, so the repeat around it comes to 2. The earlier refusal
    // does not keep the setter from taking it.
    Sequence* lessDeep = Sequence::createWithTwoActions(shallow, shallow);
    repeat->setInnerAction(lessDeep);
    EXPECT_EQ(repeat->getInnerAction(), lessDeep);
    EXPECT_EQ(repeat->getNestingDepth(), 2);
}

} // namespace
} // namespace action_test
} // namespace veved2d
