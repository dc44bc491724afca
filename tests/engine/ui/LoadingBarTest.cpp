/*
 * Checks that a new loading bar reports 100 percent and that setPercent keeps the stored value
 * between 0 and 100.
 */
#include "engine/base/AutoreleasePool.h"
#include "engine/scene2d/ProtectedNode.h"
#include "engine/ui/LoadingBar.h"

#include <gtest/gtest.h>

namespace {

TEST(LoadingBarTest, PercentStartsFullAndIsClamped)
{
    veved2d::AutoreleasePool pool;
    veved2d::ui::LoadingBar* bar = veved2d::ui::LoadingBar::create();
    ASSERT_NE(bar, nullptr);
    EXPECT_NE(dynamic_cast<veved2d::ProtectedNode*>(bar), nullptr);
    EXPECT_EQ(bar->getPercent(), 100.0f);
    struct Case {
        float given, stored;
    };
    // Values inside the range come back exactly; -3 is stored as 0 and 250 as 100.
    for (const Case& c : {Case{42.5f, 42.5f}, Case{-3.0f, 0.0f}, Case{250.0f, 100.0f}, Case{100.0f, 100.0f}}) {
        bar->setPercent(c.given);
        EXPECT_EQ(bar->getPercent(), c.stored) << c.given;
    }
}

} // namespace
