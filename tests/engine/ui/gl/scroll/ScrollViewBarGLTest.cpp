#include "engine/renderer/textures/TextureCache.h"
#include "engine/scene2d/sprites/Sprite.h"
#include "engine/ui/scroll/ScrollView.h"
#include "engine/ui/scroll/ScrollViewBar.h"

#include "engine/ui/gl/WidgetGLSupport.h"

#include <cmath>
#include <vector>

namespace scrollbartest {

using veved2d::Size;
using veved2d::Vec2;
using veved2d::ui::ScrollView;
using veved2d::ui::ScrollViewBar;
using Direction = ScrollView::Direction;

class ScrollViewBarGL : public widgetgl::WidgetGLFixture {
protected:
    // A scroll view of `viewSize` holding `inner`, in the scene.
    ScrollView* place(const Size& viewSize, const Size& inner, Direction direction = Direction::VERTICAL)
    {
        ScrollView* view = ScrollView::create();
        view->setDirection(direction);
        view->setContentSize(viewSize);
        view->setInnerContainerSize(inner);
        scene->addChild(view);
        frames(1);
        return view;
    }

    static std::vector<ScrollViewBar*> bars(ScrollView* view)
    {
        std::vector<ScrollViewBar*> found;
        for (veved2d::Node* node : view->getProtectedChildren()) {
            if (auto* bar = dynamic_cast<ScrollViewBar*>(node))
                found.push_back(bar);
        }
        return found;
    }

    // The length shown: the body's height in the bar's own axis.
    static float length(ScrollViewBar* bar)
    {
        for (veved2d::Node* node : bar->getProtectedChildren()) {
            auto* sprite = dynamic_cast<veved2d::Sprite*>(node);
            if (sprite && sprite->getTextureRect().size.height == 1)
                return sprite->getScaleY();
        }
        return -1;
    }
};

TEST_F(ScrollViewBarGL, LengthAndPositionAtRestAndPulledPastAnEdge)
{
    struct Case {
        const char* name;
        float innerHeight;
        float innerY;
        Vec2 outOfBoundary;
        float length;
        float y;
    };
    const std::vector<Case> cases = {
        {"inner as high as the view", 300, 0, Vec2::ZERO, 260, 20},
        {"scrolled to the top", 600, -300, Vec2::ZERO, 130, 150},
        {"scrolled to the bottom", 600, 0, Vec2::ZERO, 130, 20},
        {"half way", 600, -150, Vec2::ZERO, 130, 85},
        // The length's denominator grows by 10 * 20: a quarter shorter.
        {"pulled 10 past the top", 600, -310, Vec2(0, 10), 97.5f, 182.5f},
        {"pulled 10 past the bottom", 600, 10, Vec2(0, -10), 97.5f, 20},
    };
    for (const Case& c : cases) {
        ScrollView* view = place(Size(100, 300), Size(100, c.innerHeight));
        ScrollViewBar* bar = bars(view).at(0);
        view->getInnerContainer()->setPosition(Vec2(0, c.innerY));
        bar->onScrolled(c.outOfBoundary);
        EXPECT_FLOAT_EQ(length(bar), c.length) << c.name;
        EXPECT_FLOAT_EQ(bar->getPositionY(), c.y) << c.name;
        EXPECT_FLOAT_EQ(bar->getPositionX(), 80) << c.name;
        view->removeFromParent();
    }
}

TEST_F(ScrollViewBarGL, DefaultsSharedImagesAndAnEmptyInnerContainer)
{
    ScrollView* view = place(Size(100, 100), Size(300, 300), Direction::BOTH);
    const std::vector<ScrollViewBar*> found = bars(view);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0]->getColor(), veved2d::Color3B(52, 65, 87));
    EXPECT_EQ(found[0]->getOpacity(), 102);
    EXPECT_FLOAT_EQ(found[0]->getWidth(), 12);
    found[0]->setWidth(6);
    EXPECT_FLOAT_EQ(found[0]->getWidth(), 6);
    EXPECT_NE(director->getTextureCache()->getTextureForKey("/__halfCircleImage"), nullptr);
    EXPECT_NE(director->getTextureCache()->getTextureForKey("/__bodyImage"), nullptr);

    // The horizontal bar is turned a quarter and pairs its corner the other way.
    ScrollViewBar* horizontal = found[0]->getRotation() == 90 ? found[0] : found[1];
    EXPECT_FLOAT_EQ(horizontal->getRotation(), 90);
    EXPECT_EQ(horizontal->getPositionFromCorner(), Vec2(20, 20));
    horizontal->setPositionFromCorner(Vec2(5, 7));
    EXPECT_EQ(horizontal->getPositionFromCorner(), Vec2(5, 7));
    view->getInnerContainer()->setPosition(Vec2(0, -200));
    horizontal->onScrolled(Vec2::ZERO);
    // At the left edge: p = margin for length; y = margin from the edge.
    EXPECT_EQ(horizontal->getPosition(), Vec2(5, 7));

    // A view and inner container of size 0 divide by nothing.
    ScrollView* empty = ScrollView::create();
    ScrollViewBar* bar = bars(empty).at(0);
    bar->onScrolled(Vec2::ZERO);
    EXPECT_EQ(length(bar), 0);
    EXPECT_FALSE(std::isnan(bar->getPositionY()));
    EXPECT_FLOAT_EQ(bar->getPositionY(), 20);
}

TEST_F(ScrollViewBarGL, FadesAfterAScrollAndHoldsWhileTouched)
{
    ScrollView* view = place(Size(100, 100), Size(100, 300));
    ScrollViewBar* bar = bars(view).at(0);
    // Sizing the view scrolled the bar into sight; it has faded since.
    frames(20);
    EXPECT_EQ(bar->getDisplayedOpacity(), 0);
    bar->onScrolled(Vec2::ZERO);
    EXPECT_EQ(bar->getDisplayedOpacity(), 102);

    float remaining = 0.2f;
    int previous = 102;
    int n = 0;
    while (bar->getDisplayedOpacity() > 0 && n < 30) {
        frames(1);
        ++n;
        remaining = std::max(0.0f, remaining - director->getDeltaTime());
        EXPECT_EQ(bar->getDisplayedOpacity(), static_cast<int>(remaining / 0.2f * 102)) << n;
        EXPECT_LE(bar->getDisplayedOpacity(), previous);
        previous = bar->getDisplayedOpacity();
    }
    EXPECT_LE(n, 13);
    EXPECT_EQ(bar->getDisplayedOpacity(), 0);

    // A touch holds the fade; its end starts it over.
    bar->onScrolled(Vec2::ZERO);
    bar->handleTouchBegan();
    frames(30);
    EXPECT_EQ(bar->getDisplayedOpacity(), 102);
    bar->handleTouchEnded();
    frames(6);
    EXPECT_GT(bar->getDisplayedOpacity(), 0);
    frames(8);
    EXPECT_EQ(bar->getDisplayedOpacity(), 0);
}

TEST_F(ScrollViewBarGL, TheAutoHideSwitch)
{
    ScrollView* view = place(Size(100, 100), Size(100, 300));
    ScrollViewBar* bar = bars(view).at(0);
    // Off while hidden and untouched: shown at its opacity, and it stays.
    frames(20);
    bar->setOpacity(200);
    EXPECT_EQ(bar->getDisplayedOpacity(), 0);
    bar->setAutoHideEnabled(false);
    EXPECT_EQ(bar->getDisplayedOpacity(), 200);
    frames(30);
    EXPECT_EQ(bar->getDisplayedOpacity(), 200);

    // Off while still visible after a scroll: hidden.
    bar->setAutoHideEnabled(true);
    bar->onScrolled(Vec2::ZERO);
    EXPECT_EQ(bar->getDisplayedOpacity(), 200);
    bar->setAutoHideEnabled(false);
    EXPECT_EQ(bar->getDisplayedOpacity(), 0);

    // A fade time set to 0 during a fade hides once the time left runs out,
    // without dividing by 0.
    bar->setAutoHideEnabled(true);
    bar->onScrolled(Vec2::ZERO);
    bar->setAutoHideTime(0);
    frames(6);
    EXPECT_EQ(bar->getDisplayedOpacity(), 200);
    frames(8);
    EXPECT_EQ(bar->getDisplayedOpacity(), 0);
}

} // namespace scrollbartest
