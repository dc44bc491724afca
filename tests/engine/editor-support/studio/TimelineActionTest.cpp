/*
 * Drives timelines and actions by hand, through gotoFrame, stepToFrame, onEnter and step, and
 * checks which frames are entered, what is applied and which callbacks run. At speed 1 a step of
 * 1/60 s is about one frame. A node's action tag ties it to the timelines with that tag when the
 * action starts; where a timeline is added later, or its action is not started, the test calls
 * setNode. ActionFixture builds such nodes and actions and owns one reference on each entry of its
 * two lists, released in TearDown.
 */
#include "engine/base/AutoreleasePool.h"
#include "engine/base/WeakRef.h"
#include "engine/editor-support/studio/components/ComExtensionData.h"
#include "engine/editor-support/studio/timeline/ActionTimeline.h"
#include "engine/editor-support/studio/timeline/ActionTimelineNode.h"
#include "engine/editor-support/studio/timeline/Frame.h"
#include "engine/editor-support/studio/timeline/Timeline.h"
#include "engine/scene2d/nodes/Node.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using namespace vevedstudio::timeline;
using veved2d::Node;
using veved2d::Vec2;

// Named: in the unity build an anonymous fixture would give its tests
// internal-linkage bases.
namespace timeline_action_test {

// Logs "index@current" whenever it is entered and each applied percent.
class LogFrame : public Frame {
public:
    // The frame is autoreleased, so a timeline must take it before the pool is cleared. The log is
    // borrowed and has to outlive the frame; `passed` asks for an entry even when a step jumps
    // over the frame.
    static LogFrame* make(unsigned int index, std::vector<std::string>* log, bool passed = false)
    {
        auto* f = new LogFrame();
        f->autorelease();
        f->setFrameIndex(index);
        f->_log = log;
        f->_enterWhenPassed = passed;
        return f;
    }
    void onEnter(Frame* next, int current) override
    {
        // An entry reads own>next@current, for example "10>20@15". `next` must not be null: where
        // no later frame follows, the timeline passes the frame itself, as in "20>20@25".
        _log->push_back(std::to_string(getFrameIndex()) + ">" + std::to_string(next->getFrameIndex()) + "@" +
                        std::to_string(current));
    }
    Frame* clone() override { return make(getFrameIndex(), _log, _enterWhenPassed); }

protected:
    // The cast cuts toward zero; a percent of 0.5 is logged as "p50".
    void onApply(float percent) override { _log->push_back("p" + std::to_string(static_cast<int>(percent * 100))); }
    std::vector<std::string>* _log = nullptr;
};

class ActionFixture : public ::testing::Test {
protected:
    void TearDown() override
    {
        for (auto* n : nodes) {
            // Actions started with runAction are held by the action manager, so they are stopped
            // first; after the release the node may be gone. The actions list follows, and the
            // pool is drained last.
            n->stopAllActions();
            n->release();
        }
        for (auto* a : actions)
            a->release();
        if (auto* pool = veved2d::AutoreleasePoolStack::getInstance()->getCurrentPool())
            pool->clear();
    }

    static Node* tagged(int tag)
    {
        // The tag lies in the ComExtensionData component and is separate from the node's own
        // setTag, which other tests use for inner actions. The node is autoreleased: a test that
        // clears the pool and goes on using it must retain it first.
        auto* n = Node::create();
        auto* data = vevedstudio::ComExtensionData::create();
        data->setActionTag(tag);
        n->addComponent(data);
        return n;
    }

    // An action of the given duration with a position timeline for tag 1
    // (x from 0 at frame 0 to 100 at the duration) started on root.
    ActionTimeline* positionAction(Node* root, int duration)
    {
        auto* action = ActionTimeline::create();
        action->retain();
        actions.push_back(action);
        action->setDuration(duration);
        auto* timeline = Timeline::create();
        timeline->setActionTag(1);
        auto* a = PositionFrame::create();
        auto* b = PositionFrame::create();
        // Frame a keeps index 0 and position 0, so x reads back the playhead: with duration 10,
        // frame 5 gives x = 50.
        b->setFrameIndex(static_cast<unsigned int>(duration));
        b->setPosition(Vec2(100, 0));
        timeline->addFrame(a);
        timeline->addFrame(b);
        action->addTimeline(timeline);
        if (root)
            action->startWithTarget(root);
        return action;
    }

    // A node of action tag 11 running an action of the duration whose one
    // timeline (tag 11) holds the frames; the node is kept until the end.
    ActionTimeline* runOwn(int duration, const std::vector<Frame*>& frames)
    {
        // One node is both the action's target and the node its timeline drives, so an
        // inner-action frame in it moves the very action that is entering it. The action is not
        // retained here: running on the node keeps it alive.
        auto* root = tagged(11);
        root->retain();
        nodes.push_back(root);
        auto* action = ActionTimeline::create();
        action->setDuration(duration);
        auto* timeline = Timeline::create();
        timeline->setActionTag(11);
        for (auto* frame : frames)
            timeline->addFrame(frame);
        action->addTimeline(timeline);
        root->runAction(action);
        return action;
    }

    std::vector<ActionTimeline*> actions;
    std::vector<Node*> nodes;
};

} // namespace timeline_action_test

using namespace timeline_action_test;

using TimelineTest = ActionFixture;

TEST_F(TimelineTest, JumpsAndSteps)
{
    struct Op {
        bool jump;
        unsigned int index;
        std::vector<std::string> expected;
    };
    std::vector<std::string> log;
    auto* timeline = Timeline::create();
    timeline->addFrame(LogFrame::make(10, &log));
    timeline->addFrame(LogFrame::make(20, &log));
    // The ops share one timeline, so each starts where the last one ended. Before the first frame
    // the percent is measured from 0: 5 / 10 = 0.5. Between 10 and 20 it is (15 - 10) / 10 = 0.5,
    // or (12 - 10) / 10 = 0.2. Past the last frame it is 0, and while the same frame stays in
    // force only the percent is applied. A step past the end enters the last frame with its own
    // index, 20>20@20, where a jump passes its target, 20>20@25.
    const std::vector<Op> ops = {
        {true, 5, {"10>10@5", "p50"}},
        {true, 15, {"10>20@15", "p50"}},
        {true, 25, {"20>20@25", "p0"}},
        {true, 30, {"p0"}},
        {false, 40, {"p0"}},
        {true, 0, {"10>10@0", "p0"}},
        {false, 12, {"10>20@12", "p20"}},
        {false, 25, {"20>20@20", "p0"}},
        {false, 30, {"p0"}},
    };
    for (const auto& op : ops) {
        SCOPED_TRACE(op.index);
        log.clear();
        if (op.jump)
            timeline->gotoFrame(op.index);
        else
            timeline->stepToFrame(op.index);
        EXPECT_EQ(log, op.expected);
    }
    Timeline::create()->gotoFrame(3); // empty: nothing
    Timeline::create()->stepToFrame(3);
}

TEST_F(TimelineTest, StepEntersPassedEventFramesAndUnsortedListTerminates)
{
    std::vector<std::string> log;
    auto* timeline = Timeline::create();
    timeline->addFrame(LogFrame::make(0, &log));
    timeline->addFrame(LogFrame::make(10, &log, true));
    timeline->addFrame(LogFrame::make(20, &log));
    timeline->gotoFrame(0);
    log.clear();
    timeline->stepToFrame(25);
    EXPECT_EQ(log, (std::vector<std::string>{"10>20@10", "20>20@20", "p0"}));

    // The indices 30, 10, 20 break the ascending order a search for the current frame would rely
    // on. No result is checked; the calls, one of them going back from 25 to 12, only have to
    // return.
    auto* unsorted = Timeline::create();
    unsorted->addFrame(LogFrame::make(30, &log));
    unsorted->addFrame(LogFrame::make(10, &log));
    unsorted->addFrame(LogFrame::make(20, &log));
    unsorted->gotoFrame(15);
    unsorted->stepToFrame(25);
    unsorted->stepToFrame(12);
    SUCCEED();
}

TEST_F(TimelineTest, RemoveCloneAndNodeRetain)
{
    std::vector<std::string> log;
    auto* timeline = Timeline::create();
    auto* frame = LogFrame::make(3, &log);
    timeline->addFrame(frame);
    timeline->setActionTag(4);
    auto* n = Node::create();
    n->retain();
    timeline->setNode(n);
    EXPECT_EQ(n->getReferenceCount(), 4u); // own, pool, timeline, its frame
    auto* clone = timeline->clone();
    EXPECT_EQ(clone->getActionTag(), 4);
    EXPECT_EQ(clone->getNode(), nullptr);
    ASSERT_EQ(clone->getFrames().size(), 1u);
    EXPECT_EQ(clone->getFrames().at(0)->getFrameIndex(), 3u);
    // Removal clears the frame's link to the timeline but not its node reference. setNode(nullptr)
    // on the timeline then no longer reaches the frame, so the count falls by one, from 4 to 3,
    // and the frame must let go by itself.
    timeline->removeFrame(frame);
    EXPECT_TRUE(timeline->getFrames().empty());
    EXPECT_EQ(frame->getTimeline(), nullptr);
    timeline->setNode(nullptr);
    EXPECT_EQ(n->getReferenceCount(), 3u); // the removed frame still holds it
    frame->setNode(nullptr);
    EXPECT_EQ(n->getReferenceCount(), 2u);
    n->release();
}

TEST_F(TimelineTest, EventFramesInsideAndOutsideThePlayedRange)
{
    auto* root = tagged(1);
    auto* action = positionAction(nullptr, 100);
    auto* events = Timeline::create();
    events->setActionTag(1);
    auto* early = EventFrame::create();
    early->setFrameIndex(30);
    early->setEvent("early");
    auto* mid = EventFrame::create();
    mid->setFrameIndex(50);
    mid->setEvent("mid");
    events->addFrame(early);
    events->addFrame(mid);
    action->addTimeline(events);
    std::vector<std::string> seen;
    action->setFrameEventCallFunc([&](Frame* f) { seen.push_back(static_cast<EventFrame*>(f)->getEvent()); });
    action->startWithTarget(root);
    // At 40 the event frame of 30 is the latest one reached, but it lies before the played range
    // and stays silent. Entered by hand at 49, mid is one short of its index and emits nothing
    // either.
    action->gotoFrameAndPlay(40, 80, false);
    mid->onEnter(mid, 49);
    EXPECT_TRUE(seen.empty());
    for (int i = 0; i < 30; ++i)
        action->step(1.0f / 60);
    EXPECT_EQ(seen, (std::vector<std::string>{"mid"}));
}

TEST_F(TimelineTest, InnerActionRangesAndClips)
{
    auto* outerRoot = tagged(1);
    auto* outer = positionAction(nullptr, 100);
    auto* innerNode = Node::create();
    innerNode->setTag(9);
    auto* inner = positionAction(nullptr, 60);
    inner->addAnimationInfo(AnimationInfo("walk", 5, 15));
    // Running the action on the node gives it the node's tag, which ties the two together for the
    // inner-action frames below.
    innerNode->runAction(inner);
    EXPECT_EQ(inner->getTag(), 9);

    struct Case {
        int type;
        bool byName;
        std::string name;
        int start, end, single;
        int wantStart, wantEnd;
        bool wantPlaying;
    };
    // The frame sits at 90 of 100, which leaves the inner action 10 frames. 0..30 and the whole
    // 0..60 are therefore cut to 0..10, while "walk", 5..15, is 10 long and fits exactly. A single
    // frame parks the inner action on 7 without playing; its end of -1 means the end is not
    // checked.
    const std::vector<Case> cases = {
        {NoLoopAction, false, "", 0, 30, 0, 0, 10, true},          // cut at the outer end
        {LoopAction, true, "-- ALL --", 0, 0, 0, 0, 10, true},     // 0..60 cut to 10
        {LoopAction, true, "walk", 0, 0, 0, 5, 15, true},          // 100-90-15+5 = 0
        {SingleFrame, false, "", 0, 0, 7, 7, -1, false},
    };
    for (const auto& c : cases) {
        auto* f = InnerActionFrame::create();
        f->setFrameIndex(90);
        f->setInnerActionType(c.type);
        f->setStartFrameIndex(c.start);
        f->setEndFrameIndex(c.end);
        f->setSingleFrameIndex(c.single);
        f->setEnterWithName(c.byName);
        f->setAnimationName(c.name);
        auto* t = Timeline::create();
        outer->addTimeline(t);
        t->addFrame(f);
        t->setNode(innerNode);
        f->onEnter(f, 90);
        EXPECT_EQ(inner->getStartFrame(), c.wantStart);
        if (c.wantEnd >= 0) {
            EXPECT_EQ(inner->getEndFrame(), c.wantEnd);
        }
        EXPECT_EQ(inner->isPlaying(), c.wantPlaying);
        t->setNode(nullptr);
    }
    innerNode->stopAllActions();
    // Another action under the tag is left alone.
    auto* other = InnerActionFrame::create();
    // This node runs no action and the frame has no timeline, so entering it has nothing to drive
    // and must simply return.
    auto* plain = Node::create();
    other->setNode(plain);
    other->onEnter(other, 0);
    (void)outerRoot;
}

namespace timeline_action_test {

// An inner-action frame of the given kind at the index, driving its range
// or its single frame.
InnerActionFrame* innerFrame(unsigned int index, int type, int start, int end, int single)
{
    auto* f = InnerActionFrame::create();
    f->setFrameIndex(index);
    f->setInnerActionType(type);
    f->setStartFrameIndex(start);
    f->setEndFrameIndex(end);
    f->setSingleFrameIndex(single);
    return f;
}

} // namespace timeline_action_test

// Inner-action frames at 0 and 10 of the root's own action (duration 20)
// jump it onto each other: the chain is cut where a frame is entered again
// while its own jump runs, with one log line; the action stays where the
// last jump (the frame at 10's) put it, and plays on from there.
TEST_F(TimelineTest, InnerActionFramesJumpingToEachOtherAreCutWithOneLine)
{
    struct Case {
        const char* name;
        int type;
        bool playing;
    };
    const Case cases[] = {{"single frame", SingleFrame, false},
                          {"no loop", NoLoopAction, true},
                          {"loop", LoopAction, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // For each kind the frame at 0 sends the action to 10 and the one at 10 sends it back to
        // 0. Entering 0 starts the first jump, 10 the second, and at 0 the first frame is met
        // again while its jump is still running. The ranges 10..20 and 0..10 fit the duration of
        // 20, so neither is shortened.
        auto* action = runOwn(20, {innerFrame(0, c.type, 10, 20, 10), innerFrame(10, c.type, 0, 10, 0)});
        const std::string out = testsupport::logOf([&] { action->gotoFrameAndPlay(0, false); });
        EXPECT_EQ(testsupport::lineCount(out), 1) << out;
        EXPECT_NE(out.find("InnerActionFrame"), std::string::npos) << out;
        EXPECT_EQ(action->getCurrentFrame(), 0);
        EXPECT_EQ(action->getStartFrame(), 0);
        EXPECT_EQ(action->isPlaying(), c.playing);
        if (c.playing) {
            EXPECT_EQ(action->getEndFrame(), 10);
        }
        // Ten seconds of play: the bounce is cut again, silently.
        const std::string later = testsupport::logOf([&] {
            for (int i = 0; i < 600; ++i)
                action->step(1.0f / 60);
        });
        EXPECT_EQ(later, "");
    }
}

// A chain of 1,000 distinct frames, each jumping its action to the next:
// 16 jumps nest, the 17th frame is cut with one line.
TEST_F(TimelineTest, InnerActionJumpChainsNestSixteenDeep)
{
    std::vector<Frame*> chain;
    // Frame i jumps to i + 1, the last one to 1000, the duration. Each jump runs inside the
    // onEnter of the one before, so without a limit the call stack would grow with the chain.
    for (unsigned int i = 0; i < 1000; ++i)
        chain.push_back(innerFrame(i, SingleFrame, 0, 0, static_cast<int>(i) + 1));
    auto* action = runOwn(1000, chain);
    const std::string out = testsupport::logOf([&] { action->gotoFrameAndPause(0); });
    EXPECT_EQ(testsupport::lineCount(out), 1) << out;
    // The jumps of frames 0 to 15 are carried out; frame 16 is entered but its own jump is
    // dropped, so the playhead rests on 16.
    EXPECT_EQ(action->getCurrentFrame(), InnerActionFrame::kMaxNestedJumps);

    // A frame of a parent's timeline driving a nested node's action: no line.
    auto* parent = tagged(1);
    auto* outer = positionAction(parent, 100);
    auto* nested = Node::create();
    nested->setTag(9);
    auto* inner = positionAction(nullptr, 60);
    nested->runAction(inner);
    auto* drive = Timeline::create();
    drive->setActionTag(1);
    drive->addFrame(innerFrame(0, NoLoopAction, 5, 15, 0));
    outer->addTimeline(drive);
    // The timeline was added after outer had started, so it is bound by hand. That also lets a
    // timeline of tag 1 drive a node other than parent.
    drive->setNode(nested);
    EXPECT_EQ(testsupport::logOf([&] { outer->gotoFrameAndPlay(0, false); }), "");
    EXPECT_TRUE(inner->isPlaying());
    EXPECT_EQ(inner->getStartFrame(), 5);
    EXPECT_EQ(inner->getEndFrame(), 15);
    drive->setNode(nullptr);
    nested->stopAllActions();
}

// Event frames (at 2, 3 and 4 unless the case says) stepped at speed 4,
// which passes two of them and lands on the third, or at speed 1, which
// lands on each; a case may first jump onto 3 and play on from there. The
// handler of each frame edits the list as the case says; events are
// recorded with the frame the action is on.
TEST_F(TimelineTest, HandlersMayEditTheFramesOfTheStepThatEntersThem)
{
    using Edit = std::function<void(Timeline*, EventFrame*, std::vector<EventFrame*>&)>;
    struct Case {
        const char* name;
        int speed;
        int jump; // -1: none
        std::vector<unsigned int> indices;
        Edit edit;
        std::vector<std::string> delivered;
        std::vector<int> at; // empty: not checked
    };
    auto event = [](unsigned int index, const std::string& name) {
        auto* f = EventFrame::create();
        f->setFrameIndex(index);
        f->setEvent(name);
        return f;
    };
    // The timeline's reference may be the frame's last, and it is dropped while the frame's own
    // handler is still running; the step has to keep the frame alive until it is done with it.
    const Edit own = [](Timeline* t, EventFrame* f, auto&) { t->removeFrame(f); };
    // The pointers in `frames` may be stale by a later event; they are only compared here, and
    // `contains` guards the removal.
    const Edit next = [](Timeline* t, EventFrame* f, auto& frames) {
        if (f == frames[0] && t->getFrames().contains(frames[1]))
            t->removeFrame(frames[1]);
    };
    const Edit every = [](Timeline* t, EventFrame*, auto& frames) {
        for (auto* frame : frames)
            t->removeFrame(frame);
    };
    // The new frame at 6 lies beyond the first step of speed 4, which ends at 4; the next one, to
    // 8, passes it.
    const Edit append = [&event](Timeline* t, EventFrame* f, auto& frames) {
        if (f == frames[0])
            t->addFrame(event(6, "e6"));
    };
    const std::vector<unsigned int> three = {2, 3, 4};
    // At speed 4 the first step passes 2 and 3 and lands on 4, so edits hit a list that is being
    // walked: a removal must neither skip nor repeat the frame after it. In the rows that jump,
    // landing on 3 delivers e3 and removes it; e2 lies behind and is not played.
    const std::vector<Case> cases = {
        {"its frame", 4, -1, three, own, {"e2", "e3", "e4"}, {}},
        {"the next frame", 4, -1, three, next, {"e2", "e4"}, {}},
        {"every frame", 4, -1, three, every, {"e2"}, {}},
        {"appends one", 4, -1, three, append, {"e2", "e3", "e4", "e6"}, {}},
        {"its frame, one a step", 1, -1, three, own, {"e2", "e3", "e4"}, {2, 3, 4}},
        {"the next frame, one a step", 1, -1, three, next, {"e2", "e4"}, {2, 4}},
        {"every frame, one a step", 1, -1, three, every, {"e2"}, {2}},
        {"appends one, one a step", 1, -1, three, append, {"e2", "e3", "e4", "e6"}, {2, 3, 4, 6}},
        {"its frame after a jump", 1, 3, three, own, {"e3", "e4"}, {3, 4}},
        {"its frame after a jump, one more", 1, 3, {2, 3, 4, 5}, own, {"e3", "e4", "e5"}, {3, 4, 5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* root = tagged(1);
        root->retain();
        auto* action = positionAction(nullptr, 10);
        auto* events = Timeline::create();
        events->setActionTag(1);
        std::vector<EventFrame*> frames;
        for (unsigned int i : c.indices) {
            frames.push_back(event(i, "e" + std::to_string(i)));
            events->addFrame(frames.back());
        }
        action->addTimeline(events);
        action->startWithTarget(root);
        std::vector<std::string> seen;
        std::vector<int> at;
        action->setFrameEventCallFunc([&](Frame* f) {
            auto* frame = static_cast<EventFrame*>(f);
            seen.push_back(frame->getEvent());
            at.push_back(action->getCurrentFrame());
            c.edit(events, frame, frames);
        });
        action->gotoFrameAndPlay(0, 10, false);
        // Only the timeline holds the frames from here on.
        if (auto* pool = veved2d::AutoreleasePoolStack::getInstance()->getCurrentPool())
            pool->clear();
        if (c.jump >= 0) {
            action->gotoFrameAndPause(c.jump);
            action->resume();
        }
        action->setTimeSpeed(static_cast<float>(c.speed));
        // The extra millisecond makes a tick about 1.06 frames, so rounding cannot leave the
        // playhead short of a frame. Over 12 ticks the surplus is about 0.72 of a frame, still not
        // enough to skip one.
        action->step(1.0f / 60 + 0.001f);
        EXPECT_EQ(action->getCurrentFrame(), std::max(c.jump, 0) + c.speed);
        for (int i = 0; i < (c.speed == 1 ? 11 : 1); ++i)
            action->step(1.0f / 60 + 0.001f);
        EXPECT_EQ(seen, c.delivered);
        if (!c.at.empty()) {
            EXPECT_EQ(at, c.at);
        }
        // The action lives on until TearDown, but the listener refers to locals of this pass.
        action->clearFrameEventCallFunc();
        root->release();
    }
}

// No event frame of an action emits while its listener runs: jumps from it
// move the playhead without nesting; jumps from outside still deliver.
TEST_F(TimelineTest, JumpsFromTheFrameEventListenerDeliverNothing)
{
    auto* root = tagged(1);
    auto* action = positionAction(nullptr, 30);
    auto* events = Timeline::create();
    events->setActionTag(1);
    for (unsigned int index : {10u, 15u}) {
        auto* f = EventFrame::create();
        f->setFrameIndex(index);
        f->setEvent("e" + std::to_string(index));
        events->addFrame(f);
    }
    action->addTimeline(events);
    action->startWithTarget(root);
    std::vector<std::string> seen;
    // `depth` counts the listener calls on the stack; a nested delivery would bring `deepest` to
    // 2.
    int depth = 0, deepest = 0;
    // The listener reads this variable at each event, so assigning it changes what the listener
    // does. It is still empty during the first gotoFrameAndPlay, and calling an empty function
    // throws; frame 0 lies before both events, so none fires.
    std::function<void(Frame*)> jump;
    action->setFrameEventCallFunc([&](Frame* f) {
        deepest = std::max(deepest, ++depth);
        seen.push_back(static_cast<EventFrame*>(f)->getEvent());
        jump(f);
        --depth;
    });
    action->gotoFrameAndPlay(0, 30, false);
    // pausing on its own frame, the last
    jump = [&](Frame* f) { action->gotoFrameAndPause(static_cast<int>(f->getFrameIndex())); };
    action->gotoFrameAndPause(15);
    // The second jump to the same frame delivers it again, while the listener's own jumps add
    // nothing: two events, not four.
    action->gotoFrameAndPause(15);
    EXPECT_EQ(seen, (std::vector<std::string>{"e15", "e15"}));
    seen.clear();
    action->gotoFrameAndPlay(15);
    EXPECT_EQ(seen, (std::vector<std::string>{"e15"}));
    // bouncing between two event frames
    seen.clear();
    jump = [&](Frame* f) { action->gotoFrameAndPause(f->getFrameIndex() == 10 ? 15 : 10); };
    action->gotoFrameAndPause(10);
    EXPECT_EQ(seen, (std::vector<std::string>{"e10"}));
    EXPECT_EQ(action->getCurrentFrame(), 15);
    EXPECT_FLOAT_EQ(root->getPosition().x, 50.0f); // the jump applied its frames
    EXPECT_EQ(deepest, 1);
    // outside a handler the jump onto the last event frame delivers it
    seen.clear();
    jump = [](Frame*) {};
    action->gotoFrameAndPause(15);
    EXPECT_EQ(seen, (std::vector<std::string>{"e15"}));
}

// The action manager holds the only reference; the handler stops the
// action, which ends its step and goes.
TEST_F(TimelineTest, AFrameEventHandlerMayStopTheAction)
{
    auto* root = tagged(1);
    root->retain();
    // Not made by positionAction, whose retain would keep the action alive past its stop.
    auto* action = ActionTimeline::create();
    action->setDuration(10);
    auto* events = Timeline::create();
    events->setActionTag(1);
    auto* frame = EventFrame::create();
    frame->setFrameIndex(2);
    events->addFrame(frame);
    action->addTimeline(events);
    int seen = 0;
    action->setFrameEventCallFunc([&](Frame*) {
        ++seen;
        // This drops the manager's reference while step is still on the stack, so the action must
        // be kept alive until step returns.
        root->stopAllActions();
    });
    root->runAction(action);
    action->gotoFrameAndPlay(0, 10, false);
    if (auto* pool = veved2d::AutoreleasePoolStack::getInstance()->getCurrentPool())
        pool->clear();
    veved2d::WeakRef<ActionTimeline> weak(action);
    action->setTimeSpeed(4);
    // About 4 * 1.06 frames: the step passes the event at 2 on its way to 4. After it `action`
    // must not be used, only `weak`.
    action->step(1.0f / 60 + 0.001f);
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(weak.get(), nullptr);
    root->release();
}

using ActionTimelineTest = ActionFixture;

TEST_F(ActionTimelineTest, TicksCallbacksAndEnds)
{
    struct Case {
        float tick;
        float speed;
        int ticks;
        bool loop;
        std::vector<int> frames;
        int lastFrameCalls;
        int endFrame;
        bool playing;
    };
    // The end is noticed late: ten ticks reach frame 10 with the action still playing, and only a
    // later tick stops it. Looping, it wraps without a callback for frame 0. At 1/120 s two ticks
    // make a frame; at speed 2 each tick covers two and the odd frames get no callback; speed 0
    // moves nothing but still counts as playing.
    const std::vector<Case> cases = {
        // Float rounding leaves the time just short of frames 4 and 7: those
        // ticks do nothing and the next lands a frame further.
        {1.0f / 60, 1, 10, false, {1, 2, 3, 5, 6, 8, 9, 10}, 1, 10, true},
        {1.0f / 60, 1, 13, false, {1, 2, 3, 5, 6, 8, 9, 10}, 1, 10, false},
        {1.0f / 60, 1, 12, true, {1, 2, 3, 5, 6, 8, 9, 10, 1}, 1, 1, true},
        {1.0f / 120, 1, 6, false, {1, 2, 3}, 0, 3, true},
        {1.0f / 60, 2, 5, false, {2, 4, 6, 8, 10}, 1, 10, true},
        {1.0f / 60, 0, 5, false, {}, 0, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tick << " x" << c.speed << " " << c.ticks);
        auto* root = tagged(1);
        auto* action = positionAction(root, 10);
        std::vector<int> frames;
        int lastCalls = 0;
        for (int i = 0; i <= 10; ++i)
            action->addFrameEndCallFunc(i, "k", [&frames, i] { frames.push_back(i); });
        action->setLastFrameCallFunc([&] { ++lastCalls; });
        action->setTimeSpeed(c.speed);
        action->gotoFrameAndPlay(0, 10, c.loop);
        for (int i = 0; i < c.ticks; ++i)
            action->step(c.tick);
        EXPECT_EQ(frames, c.frames);
        EXPECT_EQ(lastCalls, c.lastFrameCalls);
        EXPECT_EQ(action->getCurrentFrame(), c.endFrame);
        EXPECT_EQ(action->isPlaying(), c.playing);
    }
}

TEST_F(ActionTimelineTest, HalfSecondTickAndFrozenCases)
{
    auto* root = tagged(1);
    auto* action = positionAction(root, 100);
    std::vector<int> frames;
    for (int i = 0; i <= 100; ++i)
        action->addFrameEndCallFunc(i, "k", [&frames, i] { frames.push_back(i); });
    action->gotoFrameAndPlay(0, 100, false);
    // Half a second is 30 frames, but rounding leaves the playhead on 29. A long tick calls back
    // for the frame it lands on, not for the 28 it passes, and x is 29 of 100.
    action->step(0.5f);
    EXPECT_EQ(action->getCurrentFrame(), 29);
    EXPECT_EQ(frames, (std::vector<int>{29}));
    EXPECT_FLOAT_EQ(root->getPosition().x, 29.0f);

    // Duration 0 never advances.
    auto* still = positionAction(tagged(1), 10);
    still->gotoFrameAndPlay(0, 10, false);
    still->setDuration(0);
    still->step(0.5f);
    EXPECT_EQ(still->getCurrentFrame(), 0);

    // A huge speed keeps the frame in the int range.
    auto* fast = positionAction(tagged(1), 10);
    fast->gotoFrameAndPlay(0, 2000000000, false);
    fast->setTimeSpeed(1e30f);
    // 1e30 * 60 frames is far beyond an int, so the frame is held at the end of the range,
    // 2000000000, which still fits below the int limit of 2147483647.
    fast->step(1.0f);
    EXPECT_EQ(fast->getCurrentFrame(), 2000000000);
}

TEST_F(ActionTimelineTest, CurrentFramePauseAndPlayable)
{
    auto* root = tagged(1);
    auto* action = positionAction(root, 10);
    action->gotoFrameAndPlay(2, 8, false);
    action->setCurrentFrame(9);
    EXPECT_EQ(action->getCurrentFrame(), 2);
    action->setCurrentFrame(5);
    EXPECT_EQ(action->getCurrentFrame(), 5);
    // The tick goes on from the frame just set, so setCurrentFrame has to move the action's time
    // along with the frame number.
    action->step(1.0f / 60 + 0.001f);
    EXPECT_EQ(action->getCurrentFrame(), 6);

    // Pausing also moves the start of the range to the frame and applies it: 5 of 10 gives x = 50.
    action->gotoFrameAndPause(5);
    EXPECT_FALSE(action->isPlaying());
    EXPECT_EQ(action->getStartFrame(), 5);
    EXPECT_FLOAT_EQ(root->getPosition().x, 50.0f);

    action->start();
    EXPECT_TRUE(action->isPlaying());
    EXPECT_EQ(action->getEndFrame(), 10);
    action->stop();
    EXPECT_FALSE(action->isPlaying());
    EXPECT_EQ(action->getTarget(), root);

    action->play("missing", true);
    EXPECT_FALSE(action->isPlaying());
    EXPECT_EQ(action->getAnimationInfo("missing").name, "");
}

TEST_F(ActionTimelineTest, CallbacksInKeyOrderFromACopy)
{
    auto* action = positionAction(tagged(1), 10);
    std::vector<std::string> order;
    action->addFrameEndCallFunc(3, "b", [&] { order.push_back("b"); });
    action->addFrameEndCallFunc(3, "a", [&] {
        order.push_back("a");
        // Takes b away while the callbacks of frame 3 are being run. b still runs on this tick
        // because a copy is walked; it is gone by the next visit.
        action->removeFrameEndCallFunc(3, "b");
    });
    action->gotoFrameAndPlay(0, 10, false);
    action->setCurrentFrame(2);
    action->step(1.0f / 60 + 0.001f);
    EXPECT_EQ(order, (std::vector<std::string>{"a", "b"}));
    action->removeFrameEndCallFunc(3, "a");
    order.clear();
    action->setCurrentFrame(2);
    action->step(1.0f / 60 + 0.001f);
    EXPECT_TRUE(order.empty());
}

TEST_F(ActionTimelineTest, ClipsAndEndCallbacks)
{
    auto* root = tagged(1);
    auto* action = positionAction(root, 10);
    int ends = 0;
    AnimationInfo walk("walk", 2, 4);
    walk.clipEndCallBack = [&] { ++ends; };
    action->addAnimationInfo(walk);
    action->addAnimationInfo(AnimationInfo("walk", 0, 9));
    EXPECT_EQ(action->getAnimationInfo("walk").endIndex, 4);
    action->play("walk", false);
    EXPECT_EQ(action->getStartFrame(), 2);
    // From 2, two ticks reach the end at 4; the ones after that must not call the end callback a
    // second time.
    for (int i = 0; i < 4; ++i)
        action->step(1.0f / 60 + 0.0001f);
    EXPECT_EQ(ends, 1);
    action->setAnimationEndCallFunc("walk", nullptr);
    EXPECT_FALSE(static_cast<bool>(action->getAnimationInfo("walk").clipEndCallBack));
    action->removeAnimationInfo("walk");
    EXPECT_FALSE(action->IsAnimationInfoExists("walk"));
}

TEST_F(ActionTimelineTest, CloneStateAndTagOrderAndSharedTag)
{
    auto* action = positionAction(nullptr, 10);
    auto* t0 = Timeline::create();
    t0->setActionTag(0);
    t0->addFrame(AlphaFrame::create());
    action->addTimeline(t0);
    action->addTimeline(t0);
    EXPECT_EQ(action->getTimelines().size(), 2u);
    action->setTimeSpeed(2);
    action->setFrameEventCallFunc([](Frame*) {});
    action->addAnimationInfo(AnimationInfo("a", 1, 2));
    action->gotoFrameAndPlay(0);
    auto* clone = action->clone();
    EXPECT_FALSE(clone->isPlaying());
    EXPECT_EQ(clone->getDuration(), 10);
    EXPECT_EQ(clone->getTimeSpeed(), 2);
    ASSERT_EQ(clone->getTimelines().size(), 2u);
    // The clone orders its timelines by tag, 0 before 1, although the one with tag 1 was added
    // first.
    EXPECT_EQ(clone->getTimelines().at(0)->getActionTag(), 0);
    EXPECT_EQ(clone->getTimelines().at(1)->getActionTag(), 1);
    EXPECT_TRUE(clone->IsAnimationInfoExists("a"));

    // Two nodes with one tag: the later in pre-order takes the timelines.
    auto* root = tagged(1);
    auto* child = tagged(1);
    root->addChild(child);
    clone->retain();
    actions.push_back(clone);
    clone->startWithTarget(root);
    EXPECT_EQ(clone->getTimelines().at(1)->getNode(), child);
    root->removeAllChildren();
}

TEST_F(ActionTimelineTest, TimelineNodeAdoptsItsRoot)
{
    auto* parent = Node::create();
    auto* root = Node::create();
    parent->addChild(root);
    auto* action = positionAction(nullptr, 1);
    // root already has a parent and a node can have only one, so the holder must take it out of
    // there before adding it.
    auto* holder = ActionTimelineNode::create(root, action);
    EXPECT_EQ(root->getParent(), holder);
    EXPECT_TRUE(parent->getChildren().empty());
    EXPECT_EQ(holder->getActionTimeline(), action);
    holder->setRoot(Node::create());
    EXPECT_EQ(holder->getChildren().size(), 1u);
    EXPECT_TRUE(ActionTimelineNode::create(nullptr, nullptr)->getChildren().empty());
}

TEST_F(ActionTimelineTest, ChildRemovedFromRunningTreeIsStillSafeToStep)
{
    auto* root = Node::create();
    root->retain();
    auto* child = tagged(1);
    root->addChild(child);
    auto* action = positionAction(root, 10);
    action->gotoFrameAndPlay(0, 10, true);
    // The child leaves the tree, and clearing the pool drops that reference too. What keeps it
    // alive are the references of the timeline and its frames, so the steps below go on moving a
    // node that is off the tree.
    root->removeAllChildren();
    if (auto* pool = veved2d::AutoreleasePoolStack::getInstance()->getCurrentPool())
        pool->clear();
    for (int i = 0; i < 30; ++i)
        action->step(1.0f / 60 + 0.001f);
    root->release();
}
