// The page view through touches on the director's dispatcher, time on the
// test clock: page turning by swipe speed, the turning event, the indicator.

#include "engine/base/ObjectFactory.h"
#include "engine/scene2d/sprites/Sprite.h"
#include "engine/ui/layout/Layout.h"
#include "engine/ui/layout/LayoutComponent.h"
#include "engine/ui/scroll/PageView.h"

#include "engine/ui/gl/WidgetGLSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace veved2d {
namespace ui {
namespace page_view_test {

// Three pages of a kWidth x kHeight view at kOrigin.
class PageViewTest : public widgetgl::WidgetGLFixture {
protected:
    static constexpr float kWidth = 200;
    static constexpr float kHeight = 100;
    const Vec2 kOrigin{20, 20};

    void SetUp() override
    {
        WidgetGLFixture::SetUp();
        build();
    }

    // A fresh page view: no series of touches under way.
    void build()
    {
        if (pages)
            pages->removeFromParent();
        turned.clear();
        codes.clear();
        pages = PageView::create();
        pages->setContentSize(Size(kWidth, kHeight));
        pages->setPosition(kOrigin);
        for (int i = 0; i < 3; ++i)
            pages->addPage(Layout::create());
        scene->addChild(pages);
        pages->addEventListener([this](Ref*, PageView::EventType type) {
            EXPECT_EQ(type, PageView::EventType::TURNING);
            turned.push_back(static_cast<int>(pages->getCurrentPageIndex()));
            codes.push_back(-1);
        });
        // Scroll events reach this callback too; the turning event's code
        // follows its page callback.
        pages->addEventCodeListener([this](Ref*, int code) { codes.push_back(code); });
        frames(1);
    }

    void startOn(ssize_t page)
    {
        pages->setCurrentPageIndex(page);
        frames(1);
    }

    // One move per entry: (x step in points, milliseconds before it), from
    // the view's centre, then the release.
    void swipe(const std::vector<std::pair<float, int>>& moves)
    {
        Vec2 at = kOrigin + Vec2(kWidth / 2, kHeight / 2);
        begin(at);
        for (const auto& move : moves) {
            frames(1, move.second * 1000);
            at.x += move.first;
            touch(Phase::Move, at);
        }
        end(at);
    }

    void settle()
    {
        for (int i = 0; i < 2000 && pages->isAutoScrolling(); ++i)
            frames(1);
        frames(1);
    }

    PageView* pages = nullptr;
    std::vector<int> turned;
    std::vector<int> codes;

    // Whether each turning event was followed by code 0.
    bool turningCodesAreZero() const
    {
        for (size_t i = 0; i < codes.size(); ++i)
            if (codes[i] == -1 && (i + 1 == codes.size() || codes[i + 1] != 0))
                return false;
        return true;
    }
};

TEST_F(PageViewTest, InitFactoryAndPagesSizedToTheView)
{
    EXPECT_EQ(pages->getDescription(), "PageView");
    EXPECT_EQ(pages->getDirection(), ScrollView::Direction::HORIZONTAL);
    EXPECT_EQ(pages->getMagneticType(), ListView::MagneticType::CENTER);
    EXPECT_FALSE(pages->isScrollBarEnabled());
    for (Widget* page : pages->getItems())
        EXPECT_EQ(page->getContentSize(), Size(kWidth, kHeight));
    EXPECT_NE(dynamic_cast<PageView*>(ObjectFactory::getInstance()->createObject("PageView")), nullptr);

    // A layout component on the page view lays out the pages, too.
    pages->setContentSize(Size(150, 80));
    pages->addPage(Layout::create());
    LayoutComponent::bindLayoutComponent(pages)->refreshLayout();
    for (Widget* page : pages->getItems())
        EXPECT_EQ(page->getContentSize(), Size(150, 80));
}

struct SwipeCase {
    const char* name;
    ssize_t start;
    std::vector<std::pair<float, int>> moves;
    ssize_t settled;
};

TEST_F(PageViewTest, ReleaseSpeedDecidesTheTurn)
{
    // 62.5 points in 125 ms is 500 points per second, exactly.
    const SwipeCase cases[] = {
        {"just below the threshold settles back", 1, {{-62.375f, 125}}, 1},
        {"at the threshold turns left", 1, {{-62.5f, 125}}, 2},
        {"at the threshold turns right", 1, {{62.5f, 125}}, 0},
        {"a fast swipe turns one page only", 0, {{-90.0f, 20}}, 1},
        {"a fast swipe on the last page stays", 2, {{-62.5f, 125}}, 2},
        {"thrown back toward the current page settles magnetically",
         1,
         {{-40.0f, 300}, {-40.0f, 300}, {6.0f, 10}, {6.0f, 10}, {6.0f, 10}, {6.0f, 10}, {6.0f, 10}},
         1},
    };
    for (const SwipeCase& c : cases) {
        SCOPED_TRACE(c.name);
        build();
        startOn(c.start);
        ASSERT_EQ(pages->getCurrentPageIndex(), c.start);
        swipe(c.moves);
        settle();
        EXPECT_EQ(pages->getCurrentPageIndex(), c.settled);
        EXPECT_NEAR(pages->getInnerContainerPosition().x, -kWidth * static_cast<float>(c.settled), 0.5f);
        if (c.settled != c.start)
            EXPECT_EQ(turned, std::vector<int>{static_cast<int>(c.settled)});
        else
            EXPECT_TRUE(turned.empty());
        EXPECT_TRUE(turningCodesAreZero());
    }
}

TEST_F(PageViewTest, ScrollToPageSendsOneTurningEventWhenItEnds)
{
    pages->scrollToPage(2, 0.2f);
    settle();
    EXPECT_EQ(pages->getCurrentPageIndex(), 2);
    EXPECT_EQ(turned, std::vector<int>{2});
    EXPECT_TRUE(turningCodesAreZero());

    // Without a press in between the page of the last press stays
    // unknown, so the way back is a turn as well.
    pages->scrollToPage(0, 0.2f);
    settle();
    EXPECT_EQ(turned, (std::vector<int>{2, 0}));

    // After a press on page 0, a scroll back to it is no turn.
    tap(kOrigin + Vec2(kWidth / 2, kHeight / 2));
    settle();
    pages->scrollToPage(1, 0.2f);
    settle();
    pages->scrollToPage(0, 0.2f);
    settle();
    EXPECT_EQ(turned, (std::vector<int>{2, 0, 1}));
}

// A carousel: its turning handler jumps from the last page back to the
// first, and the view stays there.
TEST_F(PageViewTest, ATurningHandlerCanJumpToAnotherPage)
{
    pages->addEventListener([this](Ref*, PageView::EventType) {
        turned.push_back(static_cast<int>(pages->getCurrentPageIndex()));
        if (pages->getCurrentPageIndex() == 2)
            pages->setCurrentPageIndex(0);
    });
    const Vec2 first = pages->getInnerContainerPosition();
    pages->scrollToPage(2, 0.2f);
    settle();
    EXPECT_EQ(turned, std::vector<int>{2});
    EXPECT_EQ(pages->getCurrentPageIndex(), 0);
    EXPECT_EQ(pages->getInnerContainerPosition(), first) << "the last move undid the jump";
    frames(3);
    EXPECT_EQ(pages->getInnerContainerPosition(), first);

    // A handler that starts another scroll: that one runs to its end.
    pages->addEventListener([this](Ref*, PageView::EventType) {
        turned.push_back(static_cast<int>(pages->getCurrentPageIndex()));
        if (pages->getCurrentPageIndex() == 1)
            pages->scrollToPage(2, 0.2f);
    });
    turned.clear();
    pages->scrollToPage(1, 0.2f);
    settle();
    EXPECT_EQ(turned, (std::vector<int>{1, 2}));
    EXPECT_EQ(pages->getCurrentPageIndex(), 2);
    EXPECT_NEAR(pages->getInnerContainerPosition().x, first.x - 2 * kWidth, 1e-3);
}

TEST_F(PageViewTest, IndicatorDotsAndMarker)
{
    pages->setIndicatorEnabled(true);
    PageViewIndicator* indicator = pages->getIndicator();
    ASSERT_NE(indicator, nullptr);
    EXPECT_EQ(indicator->getLocalZOrder(), 10000);
    EXPECT_EQ(pages->getIndicatorPosition(), Vec2(0.5f * kWidth, 0.1f * kHeight));
    EXPECT_EQ(pages->getIndicatorSelectedIndexColor(), Color3B(100, 100, 255));
    // The dots come with the next change of the page list.
    EXPECT_TRUE(indicator->getIndexNodes().empty());
    EXPECT_FALSE(indicator->getCurrentIndexNode()->isVisible());

    pages->addPage(Layout::create());
    pages->removePageAtIndex(3);
    ASSERT_EQ(indicator->getIndexNodes().size(), 3u);
    EXPECT_TRUE(indicator->getCurrentIndexNode()->isVisible());
    const float expectedX[] = {-55, 0, 55};
    for (size_t i = 0; i < 3; ++i) {
        Sprite* dot = indicator->getIndexNodes()[i];
        EXPECT_EQ(dot->getContentSize(), Size(32, 32));
        EXPECT_FLOAT_EQ(dot->getPosition().x, expectedX[i]);
        EXPECT_FLOAT_EQ(dot->getPosition().y, 16);
        EXPECT_EQ(dot->getOpacity(), 76);
    }

    // The marker covers the current page's dot, which hides.
    startOn(1);
    Sprite* second = indicator->getIndexNodes()[1];
    EXPECT_FALSE(second->isVisible());
    EXPECT_EQ(indicator->getCurrentIndexNode()->getPosition(), second->getPosition());

    // Removing a page removes the first dot; the others are rearranged.
    Sprite* first = indicator->getIndexNodes()[0];
    pages->removePageAtIndex(2);
    ASSERT_EQ(indicator->getIndexNodes().size(), 2u);
    EXPECT_NE(indicator->getIndexNodes()[0], first);
    EXPECT_EQ(indicator->getIndexNodes()[0], second);
    EXPECT_FLOAT_EQ(indicator->getIndexNodes()[0]->getPosition().x, -27.5f);

    // A column puts the first dot on top.
    pages->setDirection(ScrollView::Direction::VERTICAL);
    EXPECT_EQ(pages->getIndicatorPosition(), Vec2(0.1f * kWidth, 0.5f * kHeight));
    EXPECT_FLOAT_EQ(indicator->getIndexNodes()[0]->getPosition().y, 27.5f);

    pages->setIndicatorEnabled(false);
    EXPECT_EQ(pages->getIndicator(), nullptr);
}

} // namespace page_view_test
} // namespace ui
} // namespace veved2d
