/*
 * Drives a ScrollView with simulated touches, a hand-moved clock and counted frames, then checks
 * where its inner container ends up and which events it sent. The fixture builds a 100 x 100 view,
 * records its events in two lists and empties them after the setup frame, so a test sees what its
 * own steps cause. Touches and waits shape a drag, the release may start an auto-scroll, and
 * frames carry that to its end. Many expected numbers rest on one rule: at rest the container's y
 * runs from view height minus content height, with the top shown, to 0, with the bottom shown.
 */
#include "engine/base/ObjectFactory.h"
#include "engine/platform/Device.h"
#include "engine/scene2d/nodes/Layer.h"
#include "engine/scene2d/actions/TweenFunction.h"
#include "engine/ui/scroll/ScrollView.h"
#include "engine/ui/scroll/ScrollViewBar.h"

#include "engine/scene2d/gl/StencilWindowFixture.h"
#include "engine/ui/gl/WidgetGLSupport.h"

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace scrollviewtest {

using veved2d::Ref;
using veved2d::Size;
using veved2d::Vec2;
using veved2d::ui::ScrollView;
using veved2d::ui::Widget;
using Direction = ScrollView::Direction;
using EventType = ScrollView::EventType;

// Records the legacy codes.
class LegacyRecorder : public Ref {
public:
    // The class derives from Ref so that a pointer to this method can be cast to the selector type
    // the view takes. The sender is ignored.
    void onEvent(Ref*, int code) { codes.push_back(code); }
    std::vector<int> codes;
};

// The lists belong to the fixture, not to a view, so tests that place several views add to the
// same lists. place() empties them for each new view.
class ScrollViewGL : public widgetgl::WidgetGLFixture {
protected:
    // A 100 x 100 view at the window's origin holding `inner`, in the scene,
    // with its events recorded.
    ScrollView* place(const Size& inner, Direction direction = Direction::VERTICAL)
    {
        ScrollView* view = ScrollView::create();
        view->setDirection(direction);
        view->setContentSize(Size(100, 100));
        // Comes after the view's size because the inner size is raised to at least that size on
        // each axis.
        view->setInnerContainerSize(inner);
        // The same events arrive here as enum values and in the next listener as plain numbers, so
        // a test can compare the two sequences.
        view->addEventListener([this](Ref*, EventType e) { events.push_back(e); });
        view->addEventCodeListener([this](Ref*, int code) { codes.push_back(code); });
        scene->addChild(view);
        frames(1);
        // Adding and sizing the view may already have reported events. Dropping them lets tests
        // count from zero.
        events.clear();
        codes.clear();
        return view;
    }

    void move(const Vec2& world) { touch(Phase::Move, world); }
    // Milliseconds pass on the clock without a frame.
    void wait(int milliseconds) { clock.advanceMicroseconds(milliseconds * 1000); }
    // Frames until the view stops auto-scrolling, at most `limit`.
    int settle(ScrollView* view, int limit = 600)
    {
        // Gives 0 when nothing is scrolling. The limit turns a scroll that never ends into a
        // failed check instead of a hang.
        int n = 0;
        while (view->isAutoScrolling() && n < limit) {
            frames(1);
            ++n;
        }
        return n;
    }
    // An eased auto-scroll of `total` seconds ends once the curve is within
    // float epsilon of 1.
    static float endOfEaseOut(float total)
    {
        // The quintic ease-out is 1 - (1 - t)^5, so it comes within epsilon of 1 once 1 - t is the
        // fifth root of epsilon. That root is about 0.041, so a scroll of 1 second ends after
        // about 0.959 seconds.
        return total * (1.0f - std::pow(std::numeric_limits<float>::epsilon(), 0.2f));
    }
    int count(EventType e) const
    {
        int n = 0;
        for (EventType got : events)
            n += got == e;
        return n;
    }

    std::vector<EventType> events;
    std::vector<int> codes;
    // Stencil clipping needs a stencil buffer.
    stenciltest::StencilContextAttrs stencilAttrs;
};

// The director's purge empties the factory, so the factory check holds in a
// process of its own, as CTest runs each test.
TEST_F(ScrollViewGL, SizesBoundariesAndTheFactory)
{
    ScrollView* view = place(Size(50, 40));
    // An inner size smaller than the view yields the view's size, top-aligned.
    EXPECT_EQ(view->getInnerContainerSize().width, 100);
    EXPECT_EQ(view->getInnerContainerSize().height, 100);
    // Each axis is raised on its own: the width of 80 becomes 100, while the height of 300 stays.
    view->setInnerContainerSize(Size(80, 300));
    EXPECT_EQ(view->getInnerContainerSize().width, 100);
    EXPECT_EQ(view->getInnerContainerSize().height, 300);
    // With the top shown, y is 100 - 300 = -200, and that counts as 0 percent. The bottom, y = 0,
    // is 100 percent.
    EXPECT_EQ(view->getInnerContainerPosition(), Vec2(0, -200));
    EXPECT_FLOAT_EQ(view->getScrolledPercentVertical(), 0);

    // A new view size keeps the content's top at the view's top.
    view->setContentSize(Size(100, 150));
    // The new range starts at 150 - 300 = -150. Keeping the old -200 would leave the content's top
    // 50 points below the top of the view.
    EXPECT_EQ(view->getInnerContainerPosition(), Vec2(0, -150));
    view->jumpToBottom();
    EXPECT_EQ(view->getInnerContainerPosition(), Vec2(0, 0));
    EXPECT_FLOAT_EQ(view->getScrolledPercentVertical(), 100);

    // Children go to the inner container.
    Widget* child = Widget::create();
    view->addChild(child, 3, 7);
    EXPECT_EQ(child->getParent(), view->getInnerContainer());
    EXPECT_EQ(view->getChildByTag(7), child);
    EXPECT_EQ(view->getChildrenCount(), 1);
    // Empties the inner container but leaves the container itself in place, as the next check
    // still reads it.
    view->removeAllChildren();
    EXPECT_EQ(view->getInnerContainer()->getChildrenCount(), 0);

    view->setLayoutType(veved2d::ui::Layout::Type::VERTICAL);
    EXPECT_EQ(view->getInnerContainer()->getLayoutType(), veved2d::ui::Layout::Type::VERTICAL);
    EXPECT_EQ(view->getLayoutType(), veved2d::ui::Layout::Type::VERTICAL);

    EXPECT_EQ(view->getDescription(), "ScrollView");
    Ref* made = veved2d::ObjectFactory::getInstance()->createObject("ScrollView");
    EXPECT_NE(dynamic_cast<ScrollView*>(made), nullptr);
}

// Covers both edges in one run: the first drag ends at the bottom, and the second starts there and
// goes to the top.
TEST_F(ScrollViewGL, DragsStopExactlyAtTheEdgesWithoutBounce)
{
    ScrollView* view = place(Size(100, 300));
    // With inertia on, the release could start an auto-scroll, and the check after the first drag
    // expects none.
    view->setInertiaScrollEnabled(false);
    begin(Vec2(50, 50));
    // Five steps of 60 ask for 300 points where only 200 are left: y goes -200, -140, -80, -20,
    // then stops at 0 instead of 40. The finger also swings 9 points to each side, which must not
    // move a vertical view.
    for (int i = 1; i <= 5; ++i)
        move(Vec2(50 + (i % 2 ? 9 : -9), 50 + 60 * i));
    EXPECT_EQ(view->getInnerContainerPosition(), Vec2(0, 0));
    EXPECT_GE(count(EventType::SCROLL_TO_BOTTOM), 1);
    EXPECT_EQ(count(EventType::SCROLLING_BEGAN), 1);
    end(Vec2(50, 350));
    EXPECT_EQ(count(EventType::SCROLLING_ENDED), 1);
    EXPECT_FALSE(view->isAutoScrolling());

    begin(Vec2(50, 90));
    // From y = 0 this gives -50. The next move asks for 340 more and is cut off at -200.
    move(Vec2(50, 40));
    move(Vec2(50, -300));
    EXPECT_EQ(view->getInnerContainerPosition().y, -200);
    EXPECT_GE(count(EventType::SCROLL_TO_TOP), 1);
    end(Vec2(50, -300));
    EXPECT_EQ(count(EventType::BOUNCE_TOP) + count(EventType::BOUNCE_BOTTOM), 0);
}

TEST_F(ScrollViewGL, OverscrollMovesAtHalfSpeedAndBouncesBackOverOneSecond)
{
    ScrollView* view = place(Size(100, 300));
    view->setBounceEnabled(true);
    begin(Vec2(50, 50));
    // This step starts at the edge, still inside the bounds, and counts in full: 20 points, to
    // -220. The next one starts past the edge and counts half: 10 points, to -230.
    move(Vec2(59, 30));
    EXPECT_NEAR(view->getInnerContainerPosition().y, -220, 1e-3);
    move(Vec2(50, 10));
    EXPECT_NEAR(view->getInnerContainerPosition().y, -230, 1e-3);
    // Sideways jitter neither moves a vertical view nor reaches its sides.
    EXPECT_EQ(view->getInnerContainerPosition().x, 0);
    EXPECT_EQ(count(EventType::SCROLL_TO_LEFT) + count(EventType::SCROLL_TO_RIGHT), 0);
    end(Vec2(50, 10));
    const float start = view->getInnerContainerPosition().y;
    ASSERT_TRUE(view->isAutoScrolling());

    float elapsed = 0;
    for (int i = 0; i < 40; ++i) {
        frames(1);
        elapsed += director->getDeltaTime();
        // The bounce-back runs from the release position to the edge at -200 over 1 second. The
        // progress is capped at 1, since the curve is defined for 0 to 1.
        const float expected = start + (-200 - start) * veved2d::tweenfunc::quinticEaseOut(std::min(1.0f, elapsed));
        if (i % 10 == 0) {
            EXPECT_NEAR(view->getInnerContainerPosition().y, expected, 1e-3) << elapsed;
        }
    }
    const int more = settle(view);
    EXPECT_EQ(view->getInnerContainerPosition().y, -200);
    EXPECT_EQ(count(EventType::AUTOSCROLL_ENDED), 1);
    // The frames run by settle() are turned into seconds with the last frame's time. The scroll
    // ends a little before the full second because the curve is cut off near 1.
    EXPECT_NEAR(elapsed + more * director->getDeltaTime(), endOfEaseOut(1.0f), 0.02f);
}

TEST_F(ScrollViewGL, InertiaTravelsSevenTenthsOfTheVelocityOverItsFourthRootTime)
{
    // Content this tall leaves the glide far from both edges: it ends near y = -1580, so no
    // braking or bounce mixes into the numbers.
    ScrollView* view = place(Size(100, 2000));
    begin(Vec2(50, 50));
    for (int i = 1; i <= 4; ++i) {
        wait(20);
        move(Vec2(50, 50 + 10 * i));
    }
    wait(20);
    end(Vec2(50, 90));
    // Five entries: 40 points over 0.1 s.
    const float start = -1900 + 40;
    ASSERT_EQ(view->getInnerContainerPosition().y, start);
    ASSERT_TRUE(view->isAutoScrolling());
    // 40 points in 0.1 s is 400 points per second. Seven tenths of that is the 280 points
    // travelled, and the fourth root of 400 / 5 = 80 gives about 2.99 seconds.
    const float duration = std::sqrt(std::sqrt(400.0f / 5.0f));

    float elapsed = 0;
    int n = 0;
    while (view->isAutoScrolling() && n < 400) {
        frames(1);
        elapsed += director->getDeltaTime();
        ++n;
        // One sample in mid-glide checks the curve itself. The checks after the loop would also
        // pass for another easing with the same end.
        if (n == 60) {
            const float expected = start + 280 * veved2d::tweenfunc::quinticEaseOut(elapsed / duration);
            EXPECT_NEAR(view->getInnerContainerPosition().y, expected, 1e-2);
        }
    }
    EXPECT_NEAR(view->getInnerContainerPosition().y, start + 280, 1e-3);
    EXPECT_NEAR(elapsed, endOfEaseOut(duration), 0.02f);
    EXPECT_EQ(count(EventType::AUTOSCROLL_ENDED), 1);
}

TEST_F(ScrollViewGL, ReleasesThatStartNoInertia)
{
    struct Case {
        const char* name;
        int stepMs;      // between the moves and before the release
        int moves;
        bool inertia;
    };
    // A wait follows each move and another precedes the release, so three moves make four gaps: 4
    // x 124 = 496 ms still glides, 4 x 125 = 500 ms does not.
    const std::vector<Case> cases = {
        {"just under the threshold", 124, 3, true},
        {"a hold of exactly the threshold", 125, 3, false},
        {"a long hold", 600, 1, false},
        {"one entry with no time", 0, 0, false},
    };
    for (const Case& c : cases) {
        ScrollView* view = place(Size(100, 2000));
        begin(Vec2(50, 50));
        for (int i = 1; i <= c.moves; ++i) {
            wait(c.stepMs);
            move(Vec2(50, 50 + 10 * i));
        }
        wait(c.stepMs);
        // Without moves, the release itself lands 10 points away while the clock has not advanced.
        // A speed worked out from that alone would divide by zero.
        end(Vec2(50, 50 + 10 * c.moves + (c.moves == 0 ? 10 : 0)));
        EXPECT_EQ(view->isAutoScrolling(), c.inertia) << c.name;
        // The next view takes the same place at the origin, so the old one must go or it would lie
        // under the same touches.
        view->removeFromParent();
    }
}

TEST_F(ScrollViewGL, InertiaPastAnEdgeBrakesThenBouncesBack)
{
    ScrollView* view = place(Size(100, 300));
    view->setBounceEnabled(true);
    begin(Vec2(50, 20));
    for (int i = 1; i <= 4; ++i) {
        wait(10);
        move(Vec2(50, 20 + 15 * i));
    }
    wait(10);
    end(Vec2(50, 80));
    // 60 points in 0.05 s: 1200 points per second, 840 to go from y = -140.
    ASSERT_TRUE(view->isAutoScrolling());
    // The start value lies below the lowest y the content can reach here, -200. In crossed, 0
    // stands for not yet past the edge.
    float maxY = -1000;
    float crossed = 0;
    for (int n = 0; count(EventType::AUTOSCROLL_ENDED) == 0 && n < 400; ++n) {
        frames(1);
        const float y = view->getInnerContainerPosition().y;
        if (crossed == 0 && y > 0)
            crossed = y;
        maxY = std::max(maxY, y);
    }
    // Unbraked, the content would reach y = 700; from where it crossed it
    // goes on for 5 % of the rest of the way.
    ASSERT_GT(crossed, 0);
    EXPECT_GT(maxY, crossed);
    // The crossing point depends on where a frame happens to fall, so it is measured. If the first
    // frame past the edge is at y = 20, the peak is 20 + 0.05 x 680 = 54.
    EXPECT_NEAR(maxY, crossed + 0.05f * (700 - crossed), 0.5f);
    EXPECT_GE(count(EventType::BOUNCE_BOTTOM), 1);
    // The bounce-back follows and ends at the edge.
    ASSERT_TRUE(view->isAutoScrolling());
    // The second auto-scroll was already running when the first reported its end, so the total
    // comes to two end events.
    settle(view);
    EXPECT_EQ(view->getInnerContainerPosition().y, 0);
    EXPECT_EQ(count(EventType::AUTOSCROLL_ENDED), 2);
}

TEST_F(ScrollViewGL, OneDragStepReportsItsEventsInOrderWithTheirLegacyCodes)
{
    ScrollView* view = place(Size(100, 300));
    view->setBounceEnabled(true);
    LegacyRecorder legacy;
    view->addScrollViewEventSelector(&legacy, static_cast<ScrollView::SEL_ScrollViewEvent>(&LegacyRecorder::onEvent));
    begin(Vec2(50, 50));
    move(Vec2(50, 30));
    EXPECT_EQ(events, (std::vector<EventType>{EventType::BOUNCE_TOP, EventType::CONTAINER_MOVED,
                          EventType::SCROLLING_BEGAN, EventType::SCROLLING, EventType::SCROLL_TO_TOP}));
    EXPECT_EQ(codes, (std::vector<int>{5, 9, 10, 4, 0}));
    // The two numberings differ. The selector hears nothing of SCROLLING_BEGAN, and its 10 stands
    // for SCROLLING_ENDED, while the code listener's 10 stands for SCROLLING_BEGAN.
    EXPECT_EQ(legacy.codes, (std::vector<int>{5, 9, 4, 0}));

    events.clear();
    legacy.codes.clear();
    end(Vec2(50, 30));
    settle(view);
    EXPECT_EQ(events.front(), EventType::SCROLLING_ENDED);
    EXPECT_EQ(events.back(), EventType::AUTOSCROLL_ENDED);
    EXPECT_EQ(legacy.codes.front(), 10);
    EXPECT_EQ(legacy.codes.back(), 11);
    // The recorder lives on the stack and the view stays in the scene after this body ends, so the
    // selector is cleared before a later event could reach a dead object.
    view->addScrollViewEventSelector(nullptr, nullptr);
}

TEST_F(ScrollViewGL, EachEdgeBounces)
{
    struct Case {
        const char* name;
        std::function<void(ScrollView*)> jump;
        EventType bounce;
    };
    // Ten percent of the 200 points of range puts the content 20 points past the edge: y = -220 at
    // the top and 20 at the bottom, x = 20 at the left and -220 at the right.
    const std::vector<Case> cases = {
        {"top", [](ScrollView* v) { v->jumpToPercentVertical(-10); }, EventType::BOUNCE_TOP},
        {"bottom", [](ScrollView* v) { v->jumpToPercentVertical(110); }, EventType::BOUNCE_BOTTOM},
        {"left", [](ScrollView* v) { v->jumpToPercentHorizontal(-10); }, EventType::BOUNCE_LEFT},
        {"right", [](ScrollView* v) { v->jumpToPercentHorizontal(110); }, EventType::BOUNCE_RIGHT},
    };
    for (const Case& c : cases) {
        ScrollView* view = place(Size(300, 300), Direction::BOTH);
        view->setBounceEnabled(true);
        c.jump(view);
        EXPECT_EQ(count(c.bounce), 1) << c.name;
        // The jump past the edge starts the bounce-back at once.
        EXPECT_TRUE(view->isAutoScrolling()) << c.name;
        view->removeFromParent();
        events.clear();
    }
}

TEST_F(ScrollViewGL, JumpTable)
{
    // H = 100 - 200 = -100, W = 300 - 100 = 200; every jump from (-50, -50).
    // A vertical view moves only y, and the BOTH-only forms not at all.
    struct Case {
        const char* name;
        std::function<void(ScrollView*)> jump;
        Vec2 destination;
        bool bothOnly;
    };
    const Vec2 from(-50, -50);
    // Vertical percentages count from the top: 25 gives -100 + 25 = -75. Horizontal ones count
    // from the left: 75 gives -150.
    const std::vector<Case> cases = {
        {"bottom", [](ScrollView* v) { v->jumpToBottom(); }, Vec2(-50, 0), false},
        {"top", [](ScrollView* v) { v->jumpToTop(); }, Vec2(-50, -100), false},
        {"left", [](ScrollView* v) { v->jumpToLeft(); }, Vec2(0, -50), false},
        {"right", [](ScrollView* v) { v->jumpToRight(); }, Vec2(-200, -50), false},
        {"top left", [](ScrollView* v) { v->jumpToTopLeft(); }, Vec2(0, -100), true},
        {"top right", [](ScrollView* v) { v->jumpToTopRight(); }, Vec2(-200, -100), true},
        {"bottom left", [](ScrollView* v) { v->jumpToBottomLeft(); }, Vec2(0, 0), true},
        {"bottom right", [](ScrollView* v) { v->jumpToBottomRight(); }, Vec2(-200, 0), true},
        {"percent vertical", [](ScrollView* v) { v->jumpToPercentVertical(25); }, Vec2(-50, -75), false},
        {"percent horizontal", [](ScrollView* v) { v->jumpToPercentHorizontal(25); }, Vec2(-50, -50), false},
        {"percent both", [](ScrollView* v) { v->jumpToPercentBothDirection(Vec2(75, 75)); }, Vec2(-150, -25), true},
    };
    for (const Direction direction : {Direction::BOTH, Direction::VERTICAL}) {
        ScrollView* view = place(Size(300, 200), direction);
        for (const Case& c : cases) {
            // Starting again from the same point keeps each row independent of the jumps before
            // it.
            view->setInnerContainerPosition(from);
            c.jump(view);
            Vec2 expected = c.destination;
            // For a vertical view "right" expects no change, "bottom" expects (-50, 0), and "top
            // left" leaves even y alone because it needs both directions.
            if (direction == Direction::VERTICAL)
                expected = c.bothOnly ? from : Vec2(from.x, c.destination.y);
            EXPECT_EQ(view->getInnerContainerPosition(), expected) << c.name << " " << static_cast<int>(direction);
        }
        view->removeFromParent();
    }
}

TEST_F(ScrollViewGL, AnimatedScrollsAndAutoScrollsEndingAtAnEdge)
{
    ScrollView* view = place(Size(100, 300));
    view->scrollToBottom(0.5f, false);
    float elapsed = 0;
    while (elapsed < 0.25f) {
        frames(1);
        elapsed += director->getDeltaTime();
    }
    // With false as the last argument the scroll is linear: after 0.25 s of 0.5 s it is halfway,
    // at y = -100.
    EXPECT_NEAR(view->getInnerContainerPosition().y, -200 + 200 * elapsed / 0.5f, 1e-2);
    settle(view);
    EXPECT_EQ(view->getInnerContainerPosition().y, 0);
    EXPECT_EQ(count(EventType::AUTOSCROLL_ENDED), 1);

    // Without bounce, a scroll aimed past the edge ends at the edge, early.
    view->scrollToPercentVertical(-50, 1.0f, false);
    const int n = settle(view);
    EXPECT_EQ(view->getInnerContainerPosition().y, -200);
    EXPECT_LT(n, 50);
    EXPECT_EQ(count(EventType::AUTOSCROLL_ENDED), 2);

    // stopAutoScroll ends one at once, with its event.
    view->scrollToBottom(1.0f, true);
    frames(2);
    view->stopAutoScroll();
    EXPECT_FALSE(view->isAutoScrolling());
    EXPECT_EQ(count(EventType::AUTOSCROLL_ENDED), 3);
}

TEST_F(ScrollViewGL, NegativeAndNaNScrollTimesArriveAtTheNextStep)
{
    // Used as a plain divisor, a negative time would run the scroll backwards, an infinite one
    // would hold its progress at 0, and a NaN would fail each comparison with the end.
    const float times[] = {-1.0f, -0.001f, std::numeric_limits<float>::quiet_NaN(),
                           -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity()};
    for (bool bounce : {true, false}) {
        for (float time : times) {
            SCOPED_TRACE(std::to_string(time) + (bounce ? " bouncing" : ""));
            ScrollView* view = place(Size(100, 300));
            view->setBounceEnabled(bounce);
            view->jumpToTop();
            events.clear();
            view->scrollToBottom(time, true);
            const int n = settle(view);
            EXPECT_LE(n, 1);
            EXPECT_FALSE(view->isAutoScrolling());
            EXPECT_EQ(view->getInnerContainerPosition().y, 0);
            EXPECT_EQ(count(EventType::AUTOSCROLL_ENDED), 1);
            // More frames show that the finished scroll leaves nothing behind that could still
            // move the content.
            frames(2);
            EXPECT_EQ(view->getInnerContainerPosition().y, 0);
            view->removeFromParent();
        }
    }
}

TEST_F(ScrollViewGL, AChildKeepsItsTouchBelowTheInchThreshold)
{
    ScrollView* view = place(Size(100, 300));
    // Starting halfway leaves 100 points of room in both directions, so an edge cannot be what
    // holds the content still.
    view->jumpToPercentVertical(50);
    ASSERT_EQ(view->getInnerContainerPosition().y, -100);
    Widget* child = Widget::create();
    child->ignoreContentAdaptWithSize(false);
    child->setContentSize(Size(100, 300));
    child->setAnchorPoint(Vec2::ZERO);
    child->setTouchEnabled(true);
    int clicks = 0;
    child->addClickEventListener([&](Ref*) { ++clicks; });
    view->addChild(child);

    // Inches times dots per inch gives pixels, and the division by the view's scale turns them
    // into scene points. At 160 dpi and scale 1 the threshold is 7 points.
    const float threshold = 0.04375f * static_cast<float>(veved2d::Device::getDPI()) / director->getOpenGLView()->getScaleY();
    begin(Vec2(50, 50));
    EXPECT_TRUE(child->isHighlighted());
    move(Vec2(50, 50 - threshold * 0.8f));
    EXPECT_TRUE(child->isHighlighted());
    EXPECT_EQ(view->getInnerContainerPosition().y, -100);

    move(Vec2(50, 50 - threshold * 2));
    EXPECT_FALSE(child->isHighlighted());
    // Only the distance since the previous move scrolls the content: 2 - 0.8 = 1.2 thresholds. The
    // first 0.8 stayed with the child and is not made up for.
    EXPECT_NEAR(view->getInnerContainerPosition().y, -100 - threshold * 1.2f, 1e-3);
    touch(Phase::End, Vec2(50, 50 - threshold * 2));
    // The view took the touch over during the drag, so letting go above the child is no click.
    EXPECT_EQ(clicks, 0);

    // A tap still reaches the child.
    tap(Vec2(50, 50));
    EXPECT_EQ(clicks, 1);
}

TEST_F(ScrollViewGL, ScrollBarsFollowTheDirectionAndCloneCopiesTheScrollState)
{
    ScrollView* view = place(Size(300, 300), Direction::BOTH);
    view->setBounceEnabled(true);
    view->setScrollBarWidth(6);
    view->setScrollBarColor(veved2d::Color3B(1, 2, 3));
    view->setScrollBarAutoHideTime(0.7f);
    // the bars' fade divides by it: no infinity or NaN
    view->setScrollBarAutoHideTime(std::numeric_limits<float>::infinity());
    view->setScrollBarAutoHideTime(std::nanf(""));
    EXPECT_FLOAT_EQ(view->getScrollBarAutoHideTime(), 0.7f);
    view->setScrollBarPositionFromCorner(Vec2(4, 9));
    EXPECT_EQ(view->getScrollBarPositionFromCornerForVertical(), Vec2(4, 9));
    EXPECT_EQ(view->getScrollBarPositionFromCornerForHorizontal(), Vec2(4, 9));
    // Puts the original at (-100, -100), so a position carried over to the copy could be told from
    // the top left expected below.
    view->jumpToPercentBothDirection(Vec2(50, 50));

    auto* copy = dynamic_cast<ScrollView*>(view->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getDirection(), Direction::BOTH);
    EXPECT_TRUE(copy->isBounceEnabled());
    EXPECT_EQ(copy->getInnerContainerSize().width, 300);
    // The size, copied after the position, puts the content at the top left.
    EXPECT_EQ(copy->getInnerContainerPosition(), Vec2(0, -200));
    EXPECT_FLOAT_EQ(copy->getScrollBarWidth(), 6);
    EXPECT_EQ(copy->getScrollBarColor(), veved2d::Color3B(1, 2, 3));
    EXPECT_FLOAT_EQ(copy->getScrollBarAutoHideTime(), 0.7f);
    EXPECT_EQ(copy->getScrollBarPositionFromCornerForHorizontal(), Vec2(4, 9));

    // One bar for one axis; the other bar's corner reads (0, 0) and ignores sets.
    view->setDirection(Direction::VERTICAL);
    view->setScrollBarPositionFromCornerForHorizontal(Vec2(1, 1));
    EXPECT_EQ(view->getScrollBarPositionFromCornerForHorizontal(), Vec2::ZERO);
    // The bars are protected children of the view, apart from the content in the inner container,
    // so they are found by type.
    int bars = 0;
    for (veved2d::Node* node : view->getProtectedChildren())
        bars += dynamic_cast<veved2d::ui::ScrollViewBar*>(node) != nullptr;
    EXPECT_EQ(bars, 1);

    // Without bars the getters give their defaults.
    view->setScrollBarEnabled(false);
    // The width now reads 0 and the colour white, not the 6 and the (1, 2, 3) set above.
    EXPECT_EQ(view->getScrollBarWidth(), 0);
    EXPECT_EQ(view->getScrollBarOpacity(), 255);
    EXPECT_EQ(view->getScrollBarColor(), veved2d::Color3B(255, 255, 255));
    EXPECT_FALSE(view->isScrollBarAutoHideEnabled());
}

TEST_F(ScrollViewGL, TheViewShowsOnlyTheScrolledPartOfItsContent)
{
    using ClippingType = veved2d::ui::Layout::ClippingType;
    // Both ways of clipping must give the same picture, so the same pixels are read for each.
    for (ClippingType type : {ClippingType::STENCIL, ClippingType::SCISSOR}) {
        SCOPED_TRACE(type == ClippingType::STENCIL ? "stencil" : "scissor");
        // Content 100 x 300: blue, green, red from the bottom, a band each.
        ScrollView* view = place(Size(100, 300));
        view->setClippingType(type);
        view->setPosition(Vec2(30, 10));
        const veved2d::Color4B bands[] = {{0, 0, 255, 255}, {0, 255, 0, 255}, {255, 0, 0, 255}};
        for (int i = 0; i < 3; ++i) {
            veved2d::LayerColor* band = veved2d::LayerColor::create(bands[i], 100, 100);
            band->setPosition(Vec2(0, 100.0f * i));
            view->addChild(band);
        }
        frames(1);
        // The view covers x 30 to 130 and y 10 to 110, so (80, 60) is its centre, (80, 115) lies 5
        // points above it and (135, 60) 5 points to its right.
        EXPECT_TRUE(near(pixel(80, 60), 255, 0, 0));
        // Nothing outside the view's rectangle.
        EXPECT_TRUE(near(pixel(80, 115), 0, 0, 0));
        EXPECT_TRUE(near(pixel(135, 60), 0, 0, 0));
        view->jumpToPercentVertical(50);
        frames(1);
        EXPECT_TRUE(near(pixel(80, 60), 0, 255, 0));
        view->jumpToBottom();
        frames(1);
        EXPECT_TRUE(near(pixel(80, 60), 0, 0, 255));
        // With the bottom shown, the green band lies directly above the view, so clipping alone
        // keeps this pixel black.
        EXPECT_TRUE(near(pixel(80, 115), 0, 0, 0));
        view->removeFromParent();
    }
}

TEST_F(ScrollViewGL, LeavingTheSceneStopsARunningScroll)
{
    ScrollView* view = place(Size(100, 300));
    begin(Vec2(50, 50));
    move(Vec2(50, 60));
    // Started while the finger is still down, so the view is in a drag and an auto-scroll at once
    // and has both to end.
    view->scrollToBottom(1.0f, true);
    ASSERT_TRUE(view->isAutoScrolling());
    // The view is still read after it leaves its parent, so keep() has to hold it past the
    // removal.
    keep(view)->removeFromParent();
    EXPECT_FALSE(view->isScrolling());
    EXPECT_FALSE(view->isAutoScrolling());
    // Both end events come from the removal itself, as no frame runs in between.
    EXPECT_EQ(count(EventType::SCROLLING_ENDED), 1);
    EXPECT_EQ(count(EventType::AUTOSCROLL_ENDED), 1);
}

} // namespace scrollviewtest
