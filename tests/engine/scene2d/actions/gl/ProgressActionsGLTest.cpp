// The progress actions drive loading bars, whose renderer needs a GL
// context.

#include "engine/base/AutoreleasePool.h"
#include "engine/scene2d/nodes/Node.h"
#include "engine/scene2d/actions/ProgressActions.h"
#include "engine/ui/controls/LoadingBar.h"

#include "support/GLTestFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace veved2d {
namespace progress_action_test {
namespace {

class ProgressActionsTest : public testsupport::GLTestFixture {
protected:
    void SetUp() override
    {
        GLTestFixture::SetUp();
        node = keep(Node::create());
    }

    // A plain node, for the case where the target is not a loading bar.
    Node* node = nullptr;
};

TEST_F(ProgressActionsTest, ProgressToMovesALoadingBarFromItsPercentAtStart)
{
    ui::LoadingBar* bar = ui::LoadingBar::create();
    bar->setPercent(40.0f);
    ProgressTo* to = ProgressTo::create(2.0f, 100.0f);
    // The start value is read from the bar here, so half way from 40 to 100 is 40 + 60 * 0.5 = 70.
    to->startWithTarget(bar);
    to->update(0.5f);
    EXPECT_FLOAT_EQ(bar->getPercent(), 70.0f);
    to->update(1.0f);
    EXPECT_FLOAT_EQ(bar->getPercent(), 100.0f);

    ProgressTo* copy = to->clone();
    EXPECT_FLOAT_EQ(copy->getDuration(), 2.0f);
    // The clone carries the duration and the end value but takes its own start: from 0, a quarter
    // of the way to 100 is 25.
    bar->setPercent(0.0f);
    copy->startWithTarget(bar);
    copy->update(0.25f);
    EXPECT_FLOAT_EQ(bar->getPercent(), 25.0f);

    ProgressFromTo* fromTo = ProgressFromTo::create(1.0f, 20.0f, 80.0f);
    // Both ends are given, so the bar's present 25 plays no part: 20 + 60 * 0.5 = 50.
    fromTo->startWithTarget(bar);
    fromTo->update(0.5f);
    EXPECT_FLOAT_EQ(bar->getPercent(), 50.0f);
    fromTo->clone()->update(0.0f); // no target: nothing
    // Had the clone kept the bar as its target, the percent would now be its start value, 20.
    EXPECT_FLOAT_EQ(bar->getPercent(), 50.0f);
}

TEST_F(ProgressActionsTest, OnAnyOtherTargetTheStartIsLoggedAndTicksDoNothing)
{
    for (ActionInterval* action :
         {static_cast<ActionInterval*>(ProgressTo::create(1.0f, 50.0f)),
          static_cast<ActionInterval*>(ProgressFromTo::create(1.0f, 0.0f, 50.0f))}) {
        ::testing::internal::CaptureStdout();
        action->startWithTarget(node);
        action->update(0.5f);
        action->update(1.0f);
        const std::string out = ::testing::internal::GetCapturedStdout();
        // One line covers the start and both updates, so a wrong target does not fill the log on
        // every tick.
        EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
    }
    // Examined every tick: a loading bar set as target later is driven.
    ProgressFromTo* action = ProgressFromTo::create(1.0f, 0.0f, 50.0f);
    ::testing::internal::CaptureStdout();
    action->startWithTarget(node);
    ::testing::internal::GetCapturedStdout();
    ui::LoadingBar* bar = ui::LoadingBar::create();
    // Swaps the target without a second start; the action already holds both its ends, so at time
    // 1 the bar gets 50.
    action->setTarget(bar);
    action->update(1.0f);
    EXPECT_FLOAT_EQ(bar->getPercent(), 50.0f);
}

} // namespace
} // namespace progress_action_test
} // namespace veved2d
