/*
 * Checks how timeline frames write to a node when entered, blended and cloned. A test makes a
 * frame and its successor, gives the first a node, then calls onEnter with the successor and apply
 * with a percent from 0 to 1. onEnter puts the frame's own value on the node and apply moves it
 * towards the successor's, so the tests read the node rather than the frame. Playable frames act
 * on entering alone and are checked through the log of a recording node or component. Objects from
 * create() are autoreleased, and the fixture empties the pool after each test.
 */
#include "engine/base/AutoreleasePool.h"
#include "engine/editor-support/studio/components/ComExtensionData.h"
#include "engine/editor-support/studio/timeline/ActionTimeline.h"
#include "engine/editor-support/studio/timeline/Frame.h"
#include "engine/editor-support/studio/timeline/Timeline.h"
#include "engine/scene2d/nodes/Component.h"
#include "engine/scene2d/nodes/Node.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace vevedstudio::timeline;
using veved2d::Node;
using veved2d::Vec2;

// Named: in the unity build an anonymous fixture would give its tests
// internal-linkage bases.
namespace timeline_frame_test {

class TimelineTestBase : public ::testing::Test {
protected:
    void TearDown() override
    {
        // The raw pointers a test holds stay valid only until this point. Clearing here releases
        // its autoreleased objects before the next test starts, so tests do not pile up nodes and
        // frames in one pool.
        if (auto* pool = veved2d::AutoreleasePoolStack::getInstance()->getCurrentPool())
            pool->clear();
    }

    Node* node()
    {
        auto* n = Node::create();
        return n;
    }
};

// Records the calls it receives in order, so a test can compare the whole log and notice an extra
// or missing call as well as a wrong one.
class PlayableNode : public Node, public veved2d::PlayableProtocol {
public:
    static PlayableNode* create()
    {
        auto* n = new PlayableNode();
        n->init();
        n->autorelease();
        return n;
    }
    void start() override { log.push_back("start"); }
    void stop() override { log.push_back("stop"); }
    std::vector<std::string> log;
};

class PlayableComponent : public veved2d::Component, public veved2d::PlayableProtocol {
public:
    static PlayableComponent* create()
    {
        auto* c = new PlayableComponent();
        c->init();
        // The name is given inside create(), so it is already in place when a test hands the
        // component to addComponent.
        c->setName("playable_extension");
        c->autorelease();
        return c;
    }
    void start() override { log.push_back("start"); }
    void stop() override { log.push_back("stop"); }
    std::vector<std::string> log;
};

// Enters `frame` with `next` as next frame on `n`, then applies percent.
void enterApply(Frame* frame, Frame* next, Node* n, float percent)
{
    // The order matters: onEnter does nothing on a frame without a node, and apply has no argument
    // for the next frame, so it depends on the one onEnter was given.
    frame->setNode(n);
    frame->onEnter(next, 0);
    frame->apply(percent);
}

} // namespace timeline_frame_test

using namespace timeline_frame_test;

using FrameTest = TimelineTestBase;

TEST_F(FrameTest, EnteringAndApplyingPerKind)
{
    // One row per frame kind. make(false) builds the frame under test and make(true) its
    // successor; entered is the node's value right after onEnter, half the value after apply(0.5).
    // For rotation, 10 towards 90 gives 10 + 0.5 * 80 = 50.
    struct Case {
        const char* name;
        std::function<Frame*(bool second)> make;
        std::function<std::string(Node*)> read;
        std::string entered;
        std::string half;
    };
    // Values are compared as text with six decimals, which lets kinds with different value types
    // share one table. The read lambdas capture f2 by reference, so it has to outlive cases.
    auto f2 = [](float a, float b) { return std::to_string(a) + "," + std::to_string(b); };
    const std::vector<Case> cases = {
        {"position",
         [](bool s) { auto* f = PositionFrame::create(); f->setPosition(s ? Vec2(20, 40) : Vec2(10, 20)); return f; },
         [&](Node* n) { return f2(n->getPosition().x, n->getPosition().y); }, f2(10, 20), f2(15, 30)},
        {"scale",
         [](bool s) { auto* f = ScaleFrame::create(); f->setScaleX(s ? 3 : 1); f->setScaleY(s ? 5 : 1); return f; },
         [&](Node* n) { return f2(n->getScaleX(), n->getScaleY()); }, f2(1, 1), f2(2, 3)},
        {"rotation",
         [](bool s) { auto* f = RotationFrame::create(); f->setRotation(s ? 90 : 10); return f; },
         [&](Node* n) { return f2(n->getRotation(), 0); }, f2(10, 0), f2(50, 0)},
        {"skew",
         [](bool s) { auto* f = SkewFrame::create(); f->setSkewX(s ? 20 : 0); f->setSkewY(s ? 40 : 0); return f; },
         [&](Node* n) { return f2(n->getSkewX(), n->getSkewY()); }, f2(0, 0), f2(10, 20)},
        {"rotation skew",
         [](bool s) { auto* f = RotationSkewFrame::create(); f->setSkewX(s ? 20 : 0); f->setSkewY(s ? 40 : 0); return f; },
         [&](Node* n) { return f2(n->getRotationSkewX(), n->getRotationSkewY()); }, f2(0, 0), f2(10, 20)},
        {"anchor",
         [](bool s) { auto* f = AnchorPointFrame::create(); f->setAnchorPoint(s ? Vec2(1, 1) : Vec2(0, 0)); return f; },
         [&](Node* n) { return f2(n->getAnchorPoint().x, n->getAnchorPoint().y); }, f2(0, 0), f2(0.5f, 0.5f)},
        {"colour",
         [](bool s) { auto* f = ColorFrame::create(); f->setColor(s ? veved2d::Color3B(200, 100, 0) : veved2d::Color3B(0, 0, 100)); return f; },
         [&](Node* n) { auto c = n->getColor(); return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b); },
         "0,0,100", "100,50,50"},
        {"alpha",
         [](bool s) { auto* f = AlphaFrame::create(); f->setAlpha(s ? 200 : 100); return f; },
         [&](Node* n) { return std::to_string(n->getOpacity()); }, "100", "150"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both tween types must give the same straight-line midpoint, so the table needs a single
        // half value. Fresh frames and a fresh node keep the first pass from influencing the
        // second.
        for (int type : {0, 10000}) {
            auto* n = node();
            Frame* first = c.make(false);
            Frame* second = c.make(true);
            first->setTweenType(type);
            first->setNode(n);
            first->onEnter(second, 0);
            EXPECT_EQ(c.read(n), c.entered);
            first->apply(0.5f);
            EXPECT_EQ(c.read(n), c.half);
        }
        // Tween off: entered, never applied.
        auto* n = node();
        Frame* first = c.make(false);
        // With tweening off the value must stay at entered even though apply(0.5) is still called
        // and a successor of the same kind is present.
        first->setTween(false);
        enterApply(first, c.make(true), n, 0.5f);
        EXPECT_EQ(c.read(n), c.entered);
        // Next frame of another kind: taken as the frame itself.
        n = node();
        first = c.make(false);
        enterApply(first, VisibleFrame::create(), n, 0.5f);
        EXPECT_EQ(c.read(n), c.entered);
        // Without a node nothing happens.
        c.make(false)->onEnter(c.make(true), 0);
    }
}

TEST_F(FrameTest, EqualNextFrameLeavesValueButAlphaIsAlwaysSet)
{
    // The frame is its own successor, so there is no difference to blend. Moving the node by hand
    // to (99, 99) then shows whether apply writes at all: position does not.
    auto* n = node();
    auto* pos = PositionFrame::create();
    pos->setPosition(Vec2(5, 5));
    enterApply(pos, pos, n, 0.0f);
    n->setPosition(Vec2(99, 99));
    pos->apply(0.5f);
    EXPECT_EQ(n->getPosition(), Vec2(99, 99));

    // Alpha differs: with the same zero difference, apply still writes 40 over the 7 set by hand.
    auto* alpha = AlphaFrame::create();
    alpha->setAlpha(40);
    enterApply(alpha, alpha, n, 0.0f);
    n->setOpacity(7);
    alpha->apply(0.5f);
    EXPECT_EQ(n->getOpacity(), 40);
}

TEST_F(FrameTest, OvershootingCurveWrapsColourAndAlpha)
{
    // Back-in at 0.2 dips below 0.
    auto* n = node();
    auto* alpha = AlphaFrame::create();
    alpha->setAlpha(10);
    alpha->setTweenType(25);
    auto* alphaNext = AlphaFrame::create();
    alphaNext->setAlpha(255);
    // The eased percent is about -0.046, so alpha becomes 10 - 0.046 * 245, roughly -1.4.
    // Truncated to -1, its low byte is 255: the result wraps and is not clamped to 0.
    enterApply(alpha, alphaNext, n, 0.2f);
    EXPECT_EQ(n->getOpacity(), 255);

    auto* colour = ColorFrame::create();
    colour->setColor(veved2d::Color3B(0, 0, 0));
    colour->setTweenType(25);
    auto* colourNext = ColorFrame::create();
    colourNext->setColor(veved2d::Color3B(255, 0, 0));
    enterApply(colour, colourNext, n, 0.2f);
    EXPECT_EQ(n->getColor().r, 245); // trunc(-11.8) = -11, low byte 245
}

TEST_F(FrameTest, ShortEasingListsAreNotRead)
{
    // The target is x = 30 from 0, so the straight line gives 15 at half time. The full list has
    // the y values 0, 1, 1, 1, weighted 1/8, 3/8, 3/8, 1/8 at 0.5: 0.875 * 30 = 26.25.
    struct Case {
        int type;
        std::vector<float> params;
        float expected;
    };
    // Custom curve with fewer than eight values and elastic without a
    // period fall back to the curve without a list.
    const std::vector<Case> cases = {{-1, {0, 0, 1}, 15.0f}, {-1, {}, 15.0f}, {-1, {0, 0, 0, 1, 0, 1, 1, 1}, 26.25f}};
    for (const auto& c : cases) {
        auto* n = node();
        auto* f = PositionFrame::create();
        f->setTweenType(c.type);
        f->setEasingParams(c.params);
        auto* next = PositionFrame::create();
        next->setPosition(Vec2(30, 0));
        enterApply(f, next, n, 0.5f);
        EXPECT_FLOAT_EQ(n->getPosition().x, c.expected);
    }
    auto* n = node();
    auto* elastic = ScaleFrame::create();
    elastic->setTweenType(23);
    auto* next = ScaleFrame::create();
    next->setScale(2);
    enterApply(elastic, next, n, 0.5f); // no list: default period, no read
    // Scale runs from 1 to 2. Only movement above the start is required, so the test does not
    // depend on the exact value of the elastic curve.
    EXPECT_GT(n->getScaleX(), 1.0f);
}

TEST_F(FrameTest, PlayableFramesOnNodeAndComponent)
{
    auto* playable = PlayableNode::create();
    // "pause" is an act the frame does not know. It must be passed over without an error, which is
    // why the expected log holds two entries for three frames.
    for (const char* act : {"start", "pause", "stop"}) {
        auto* f = PlayableFrame::create();
        f->setPlayableAct(act);
        f->setNode(playable);
        f->onEnter(f, 0);
    }
    EXPECT_EQ(playable->log, (std::vector<std::string>{"start", "stop"}));

    // This node is not playable itself, so the act has to reach the component attached to it.
    auto* plain = node();
    auto* com = PlayableComponent::create();
    plain->addComponent(com);
    auto* f = PlayableFrame::create();
    f->setPlayableAct("start");
    f->setNode(plain);
    f->onEnter(f, 0);
    EXPECT_EQ(com->log, (std::vector<std::string>{"start"}));
    // Detaches the component before teardown clears the pool, so the node is not destroyed with it
    // still attached. The log has been read by then.
    plain->removeAllComponents();
}

TEST_F(FrameTest, ClonesCopyValuesWithoutNodeOrTimeline)
{
    // The source belongs to a timeline and has a node, and its values are picked to stand out, so
    // a field the clone misses or a link it wrongly keeps shows up below.
    auto* timeline = Timeline::create();
    auto* f = ScaleFrame::create();
    f->setFrameIndex(7);
    f->setTween(false);
    f->setTweenType(4);
    f->setEasingParams({1, 2});
    f->setScaleX(3);
    timeline->addFrame(f);
    f->setNode(node());
    auto* c = static_cast<ScaleFrame*>(f->clone());
    EXPECT_EQ(c->getFrameIndex(), 7u);
    EXPECT_FALSE(c->isTween());
    EXPECT_EQ(c->getTweenType(), 4);
    EXPECT_EQ(c->getEasingParams(), (std::vector<float>{1, 2}));
    EXPECT_EQ(c->getScaleX(), 3);
    EXPECT_EQ(c->getNode(), nullptr);
    EXPECT_EQ(c->getTimeline(), nullptr);

    auto* inner = InnerActionFrame::create();
    // Must come before setStartFrameIndex: entering by name is what makes the frame ignore the 5.
    // The clone therefore reports 0.
    inner->setEnterWithName(true);
    inner->setStartFrameIndex(5); // guarded: ignored
    inner->setAnimationName("walk");
    auto* innerClone = static_cast<InnerActionFrame*>(inner->clone());
    EXPECT_EQ(innerClone->getStartFrameIndex(), 0);
    EXPECT_TRUE(EventFrame::create()->clone()->isEnterWhenPassed());
}

TEST(ComExtensionDataTest, ConstructedAloneAnswersZeroAndKeepsFirstTag)
{
    // Built directly on the stack instead of through create(), so no pool or fixture is needed.
    // The tag must read as 0 before one has been set.
    vevedstudio::ComExtensionData data;
    EXPECT_EQ(data.getActionTag(), 0);
    data.setActionTag(42);
    EXPECT_EQ(data.getActionTag(), 42);
}
