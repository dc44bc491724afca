/*
 * Checks the values that fades, tints, blinks and a float callback produce on the fixture's node.
 * Tests that need an exact progress value call startWithTarget and then update themselves; those
 * about timing go through runAction and ticks, where the first tick leaves 0.000001 seconds
 * elapsed, not zero. A test sets opacity, colour or visibility before the start, because the
 * action works from what it finds there.
 */
#include "engine/scene2d/actions/IntervalActions.h"

#include "ActionTestSupport.h"

#include <typeinfo>
#include <vector>

namespace veved2d {
namespace action_test {
namespace {

using AppearanceActionsTest = ActionTest;

TEST_F(AppearanceActionsTest, FadeValuesAreTruncated)
{
    node->setOpacity(0);
    FadeTo* fade = FadeTo::create(1.0f, 255);
    fade->startWithTarget(node);
    // 255 times the progress gives 127.5, 254.745 and 0.765, and the fraction is dropped, not
    // rounded. Going back from 0.999 to 0.003 shows that a value comes from the opacity at the
    // start and not from the previous update.
    const float steps[][2] = {{0.5f, 127}, {0.999f, 254}, {0.003f, 0}, {1.0f, 255}};
    for (const auto& s : steps) {
        fade->update(s[0]);
        EXPECT_EQ(node->getOpacity(), s[1]) << s[0];
    }
    node->setOpacity(200);
    FadeOut* out = FadeOut::create(1.0f);
    out->startWithTarget(node);
    out->update(0.5f);
    EXPECT_EQ(node->getOpacity(), 100);
    out->update(0.9999f);
    EXPECT_EQ(node->getOpacity(), 0); // 0.02 truncated
    EXPECT_EQ(fade->reverse(), nullptr);
}

TEST_F(AppearanceActionsTest, AFadeReversedFadesBackToTheOpacityItStartedFrom)
{
    node->setOpacity(40);
    FadeIn* in = FadeIn::create(1.0f);
    runThrough(in, 1.0f);
    EXPECT_EQ(node->getOpacity(), 255);
    // The reverse is taken after the run, when the starting opacity 40 is known. Its class is
    // FadeOut, but it ends at 40 and not at 0.
    FadeTo* back = in->reverse();
    EXPECT_EQ(typeid(*back), typeid(FadeOut));
    runThrough(back, 1.0f);
    EXPECT_EQ(node->getOpacity(), 40);

    // And the other way round; a clone forgets the link.
    node->setOpacity(90);
    FadeOut* out = FadeOut::create(1.0f);
    runThrough(out, 1.0f);
    EXPECT_EQ(node->getOpacity(), 0);
    runThrough(out->reverse(), 1.0f);
    EXPECT_EQ(node->getOpacity(), 90);
    // The node is at 90 here; the cloned reverse has lost that number and ends at full opacity.
    runThrough(out->reverse()->clone(), 1.0f);
    EXPECT_EQ(node->getOpacity(), 255);
}

TEST_F(AppearanceActionsTest, TintsAreTruncatedAndCutToEightBits)
{
    node->setColor(Color3B(0, 0, 0));
    TintTo* to = TintTo::create(1.0f, Color3B(255, 100, 3));
    to->startWithTarget(node);
    to->update(0.5f);
    EXPECT_EQ(node->getColor(), Color3B(127, 50, 1));
    EXPECT_EQ(to->reverse(), nullptr);

    node->setColor(Color3B(255, 255, 255));
    TintBy* by = TintBy::create(1.0f, -255, 0, 0);
    runThrough(by, 1.0f);
    EXPECT_EQ(node->getColor(), Color3B(0, 255, 255));
    runThrough(by->reverse(), 1.0f);
    EXPECT_EQ(node->getColor(), Color3B(255, 255, 255));

    // Past either end the low 8 bits are kept.
    node->setColor(Color3B(10, 250, 7));
    TintBy* wrap = TintBy::create(1.0f, -20, 10, 300);
    wrap->startWithTarget(node);
    // 10 - 20 = -10 becomes 246, 250 + 10 = 260 becomes 4 and 7 + 300 = 307 becomes 51.
    wrap->update(1.0f);
    EXPECT_EQ(node->getColor(), Color3B(246, 4, 51));
    // Computed from the start colour again, so the wrapped values leave no trace: 10 - 10, 250 + 5
    // and 7 + 150.
    wrap->update(0.5f);
    EXPECT_EQ(node->getColor(), Color3B(0, 255, 157));
}

TEST_F(AppearanceActionsTest, BlinkPhasesAndTheVisibilityRestoredAtTheEnd)
{
    for (bool visibleAtStart : {true, false}) {
        node->setVisible(visibleAtStart);
        node->runAction(Blink::create(3.0f, 3));
        tick(0.0f);
        std::vector<bool> seen;
        // Three blinks in 3 seconds take one second each, hidden in the first half and shown in
        // the second. The samples fall in the middle of these halves, away from the switching
        // points.
        for (int i = 0; i < 6; ++i) {
            tick(i == 0 ? 0.25f : 0.5f); // 0.25, 0.75, 1.25, ... seconds
            seen.push_back(node->isVisible());
        }
        EXPECT_EQ(seen, (std::vector<bool>{false, true, false, true, false, true})) << visibleAtStart;
        tick(0.5f);
        EXPECT_EQ(running(), 0);
        EXPECT_EQ(node->isVisible(), visibleAtStart);
    }

    // No blinks: hidden throughout, restored at the end.
    node->setVisible(true);
    node->runAction(Blink::create(1.0f, 0));
    tick(0.0f);
    EXPECT_FALSE(node->isVisible());
    tick(0.6f);
    EXPECT_FALSE(node->isVisible());
    tick(0.6f);
    EXPECT_TRUE(node->isVisible());

    // Stopping part-way restores too; after the stop updates do nothing.
    Blink* blink = Blink::create(1.0f, 1);
    blink->startWithTarget(node);
    blink->update(0.25f);
    EXPECT_FALSE(node->isVisible());
    blink->stop();
    EXPECT_TRUE(node->isVisible());
    // The same progress hid the node before the stop, so a node still visible shows that this
    // update was ignored.
    blink->update(0.25f);
    EXPECT_TRUE(node->isVisible());

    testing::internal::CaptureStdout();
    EXPECT_EQ(Blink::create(1.0f, -1), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Blink::initWithDuration error:blinks should be >= 0\n");
}

TEST_F(AppearanceActionsTest, FloatCallbackFirstAndLastValues)
{
    std::vector<float> values;
    ActionFloat* action = ActionFloat::create(1.0f, 10.0f, 20.0f, [&](float v) { values.push_back(v); });
    node->runAction(action);
    tick(0.0f);
    tick(0.5f);
    tick(0.5f);
    ASSERT_EQ(values.size(), 3u);
    // 10 + 10 * 0.000001 on the first tick, and 15.00001 half a second later. The last value is
    // compared exactly because progress is cut to 1 at the end.
    EXPECT_FLOAT_EQ(values[0], 10.00001f);
    EXPECT_FLOAT_EQ(values[1], 15.00001f);
    EXPECT_EQ(values[2], 20.0f);

    values.clear();
    runThrough(action->reverse(), 1.0f);
    ASSERT_EQ(values.size(), 2u);
    EXPECT_FLOAT_EQ(values[0], 19.99999f);
    EXPECT_EQ(values[1], 10.0f);

    // Without a callback, or without a target, nothing is called.
    runThrough(ActionFloat::create(1.0f, 0.0f, 1.0f, nullptr), 1.0f);
    values.clear();
    action->clone()->update(0.5f);
    EXPECT_TRUE(values.empty());
}

} // namespace
} // namespace action_test
} // namespace veved2d
