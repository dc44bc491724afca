/*
 * Drives a ScrollView through touches and frames in a headless scene: dragging, pinching,
 * deceleration, spring-back, zooming, animated offsets and the handling of its container.
 * ProbeView exposes the state the tests ask for, and ScrollViewTouches puts one such view on
 * screen. A test sends a finger's begin, moves and end in world points, then steps frames so that
 * timers and actions can run. Offsets follow the finger: a move of 10 points down lowers the y
 * offset by 10. The bookkeeping tests create their own views, including one that is never
 * initialised.
 */
#include "GuiTestSupport.h"

#include "engine/base/Scheduler.h"
#include "engine/extensions/GUI/ScrollView.h"
#include "engine/scene2d/nodes/Layer.h"

#include <cmath>
#include <utility>
#include <vector>

namespace scrollview_test {

using veved2d::Size;
using veved2d::Vec2;
using veved2d::extension::ScrollView;
using Direction = ScrollView::Direction;

// Records what its began handler answered and exposes the tracked touches.
class ProbeView : public ScrollView {
public:
    static ProbeView* make(Size size)
    {
        auto* view = new ProbeView();
        view->initWithViewSize(size);
        view->autorelease();
        return view;
    }
    // Constructed only, never initialised.
    static ProbeView* bare()
    {
        auto* view = new ProbeView();
        view->autorelease();
        return view;
    }
    bool handleTouchBegan(veved2d::Touch* touch, veved2d::Event* event) override
    {
        // The base class decides; its answer is kept even when false, so began holds one entry per
        // touch offered to the view, in order.
        const bool claimed = ScrollView::handleTouchBegan(touch, event);
        began.push_back(claimed);
        return claimed;
    }
    size_t tracked() const { return _touches.size(); }
    bool decelerating() const
    {
        // Deceleration counts as under way for as long as its timer is scheduled.
        return isScheduled(static_cast<veved2d::SEL_SCHEDULE>(&ScrollView::decelerateScrolling));
    }
    using ScrollView::relocateContainer;

    std::vector<bool> began;
};

// A 200 x 200 view at (100, 50) over a 400 x 400 container.
class ScrollViewTouches : public guitest::GuiScene {
protected:
    void SetUp() override
    {
        GuiScene::SetUp();
        view = ProbeView::make(Size(200, 200));
        view->setPosition(100, 50);
        // The container is 200 points larger than the view on each axis, so resting offsets run
        // from 200 - 400 = -200 up to 0.
        view->setContentSize(Size(400, 400));
        view->setDelegate(&delegate);
        scene()->addChild(view);
        frame();
    }

    Vec2 offset() { return view->getContentOffset(); }
    // Past the threshold, then a last move of 3 points down, and the lift.
    void flingDown()
    {
        const float t = threshold();
        touch(0, Phase::Begin, Vec2(200, 150));
        // This move passes the threshold and scrolls nothing; the 3 points of the next one set the
        // speed, so the deceleration starts at -3 points a step.
        touch(0, Phase::Move, Vec2(200, 150 - 2 * t));
        touch(0, Phase::Move, Vec2(200, 147 - 2 * t));
        touch(0, Phase::End, Vec2(200, 147 - 2 * t));
    }

    // Borrowed: once a frame has run, the scene holds it, so it must not be used after it has been
    // removed from there.
    ProbeView* view = nullptr;
    guitest::CountingDelegate delegate;
};

TEST_F(ScrollViewTouches, SmallMovesAccumulateAndTheFirstAcceptedMoveOnlyRecords)
{
    const float t = threshold();
    view->setContentOffset(Vec2(-100, -100));
    touch(0, Phase::Begin, Vec2(200, 150));
    touch(0, Phase::Move, Vec2(200, 150 - t * 0.5f));
    touch(0, Phase::Move, Vec2(200, 150 - t * 0.9f));
    EXPECT_FALSE(view->isTouchMoved());
    EXPECT_EQ(offset(), Vec2(-100, -100));

    // The steps are 0.5, 0.4 and 0.6 of the threshold, none of which passes it alone; the total of
    // 1.5 since the touch began does.
    touch(0, Phase::Move, Vec2(200, 150 - t * 1.5f));
    EXPECT_TRUE(view->isTouchMoved());
    EXPECT_EQ(offset(), Vec2(-100, -100));

    touch(0, Phase::Move, Vec2(207, 150 - t * 1.5f - 10));
    EXPECT_NEAR(offset().x, -93, 1e-3);
    EXPECT_NEAR(offset().y, -110, 1e-3);
    touch(0, Phase::End, Vec2(207, 150 - t * 1.5f - 10));
}

TEST_F(ScrollViewTouches, OneAxisDirectionsDropTheOtherAxisAndMeasureTheirOwn)
{
    const float t = threshold();
    struct Case {
        Direction direction;
        Vec2 across;   // a long move along the dropped axis only
        Vec2 along;    // past the threshold on the direction's axis
        Vec2 step;     // then this move
        Vec2 expected; // offset change
    };
    const Case cases[] = {
        {Direction::VERTICAL, Vec2(40, 0), Vec2(40, -2 * t), Vec2(15, -10), Vec2(0, -10)},
        {Direction::HORIZONTAL, Vec2(0, 40), Vec2(-2 * t, 40), Vec2(-10, 15), Vec2(-10, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.direction));
        view->setDirection(c.direction);
        view->setContentOffset(Vec2(-100, -100));
        const Vec2 start(200, 150);
        touch(0, Phase::Begin, start);
        touch(0, Phase::Move, start + c.across);
        EXPECT_FALSE(view->isTouchMoved());
        // This point keeps the 40 points across, so the move changes just the direction's own
        // axis.
        touch(0, Phase::Move, start + c.along);
        EXPECT_TRUE(view->isTouchMoved());
        EXPECT_EQ(offset(), Vec2(-100, -100));
        touch(0, Phase::Move, start + c.along + c.step);
        EXPECT_NEAR(offset().x, -100 + c.expected.x, 1e-3);
        EXPECT_NEAR(offset().y, -100 + c.expected.y, 1e-3);
        // A cancel starts no deceleration, which would otherwise carry over into the next
        // direction.
        touch(0, Phase::Cancel, start + c.along + c.step);
    }
}

TEST_F(ScrollViewTouches, PastTheLimitsBouncingResistsAndNotBouncingClamps)
{
    const float t = threshold();
    view->setDirection(Direction::VERTICAL);
    // At the upper limit (0); moving up goes past it.
    view->setContentOffset(Vec2(0, 0));
    touch(0, Phase::Begin, Vec2(200, 100));
    touch(0, Phase::Move, Vec2(200, 100 + 2 * t));
    touch(0, Phase::Move, Vec2(200, 110 + 2 * t));
    EXPECT_NEAR(offset().y, 10, 1e-3); // started inside: full
    touch(0, Phase::Move, Vec2(200, 120 + 2 * t));
    EXPECT_NEAR(offset().y, 13.5, 1e-3); // outside: 0.35 of it
    touch(0, Phase::Cancel, Vec2(200, 120 + 2 * t));

    view->setBounceable(false);
    view->setContentOffset(Vec2(0, 0));
    touch(0, Phase::Begin, Vec2(200, 100));
    touch(0, Phase::Move, Vec2(200, 100 + 2 * t));
    touch(0, Phase::Move, Vec2(200, 110 + 2 * t));
    EXPECT_EQ(offset().y, 0);
    // The 10 points lost to the clamp are not owed: the offset follows at once, 0 - 50 = -50.
    touch(0, Phase::Move, Vec2(200, 60 + 2 * t));
    EXPECT_NEAR(offset().y, -50, 1e-3);
    // The finger is far outside the view by now and still steers it, because the view claimed the
    // touch when it began.
    touch(0, Phase::Move, Vec2(200, -400));
    EXPECT_NEAR(offset().y, -200, 1e-3); // the lower limit
    touch(0, Phase::Cancel, Vec2(200, -400));
}

TEST_F(ScrollViewTouches, DecelerationSlowsByFivePercentAndStopsAtOnePoint)
{
    view->setDirection(Direction::VERTICAL);
    view->setContentOffset(Vec2(-100, -100));
    flingDown();
    ASSERT_TRUE(view->decelerating());
    frame(); // a new timer starts on its first frame
    EXPECT_NEAR(offset().y, -103, 1e-3);

    // Each frame moves by the current step and then shrinks it: -103 - 3 = -106, then -2.85 more
    // to -108.85. The whole glide is about 40.6 points and ends near -143.6, clear of the limit at
    // -200, so the slowing alone stops it.
    float expected = -103;
    float step = -3;
    int frames = 0;
    while (view->decelerating() && frames < 100) {
        frame();
        ++frames;
        expected += step;
        step *= 0.95f;
        EXPECT_NEAR(offset().y, expected, 1e-3) << frames;
    }
    // After 21 frames the step is still 1.02 points, after 22 it is 0.97, and the timer stops.
    EXPECT_EQ(frames, 22); // 3 x 0.95^22 is the first step of at most 1
    frame();
    EXPECT_NEAR(offset().y, expected, 1e-3);
}

TEST_F(ScrollViewTouches, DecelerationStopsAtTheInsetsAndSpringsBack)
{
    const float t = threshold();
    view->setDirection(Direction::VERTICAL);
    view->setContentOffset(Vec2(-100, -180));
    touch(0, Phase::Begin, Vec2(200, 150));
    touch(0, Phase::Move, Vec2(200, 150 - 2 * t));
    // The offset starts inside the limits, so the move counts in full: -180 - 20 = -200, right at
    // the lower limit and with a speed of 20.
    touch(0, Phase::Move, Vec2(200, 130 - 2 * t));
    touch(0, Phase::End, Vec2(200, 130 - 2 * t));
    EXPECT_NEAR(offset().y, -200, 1e-3);

    // -220, -239, -257.05: past the lower inset (-240) on the third step.
    for (int i = 0; i < 4; ++i)
        frame();
    // Four frames make three steps, as the timer's first frame moves nothing: 20 + 19 + 18.05 =
    // 57.05 below -200.
    EXPECT_FALSE(view->decelerating());
    EXPECT_NEAR(offset().y, -257.05, 1e-2);
    // Twelve frames are 0.2 s, enough for the spring back, which aims at the limit of -200 and not
    // at the inset of -240.
    for (int i = 0; i < 12; ++i)
        frame();
    EXPECT_NEAR(offset().y, -200, 1e-3);
    EXPECT_NEAR(offset().x, -100, 1e-3);
}

TEST_F(ScrollViewTouches, NoDecelerationAfterALiftBeforeTheThresholdOrACancel)
{
    const float t = threshold();
    touch(0, Phase::Begin, Vec2(200, 150));
    touch(0, Phase::Move, Vec2(200, 150 - t * 0.5f));
    touch(0, Phase::End, Vec2(200, 150 - t * 0.5f));
    EXPECT_FALSE(view->decelerating());
    EXPECT_FALSE(view->isDragging());

    touch(0, Phase::Begin, Vec2(200, 150));
    touch(0, Phase::Move, Vec2(200, 150 - 2 * t));
    touch(0, Phase::Move, Vec2(200, 140 - 2 * t));
    // This drag did scroll by 10 points; the cancel drops that speed, where a lift would have
    // started the deceleration.
    touch(0, Phase::Cancel, Vec2(200, 140 - 2 * t));
    EXPECT_FALSE(view->decelerating());
    EXPECT_FALSE(view->isTouchMoved());
    EXPECT_FALSE(view->isDragging());
}

TEST_F(ScrollViewTouches, ThirdTouchClaimedAndIgnoredFourthRefused)
{
    view->setMinScale(0.5f);
    view->setMaxScale(3.0f);
    touch(0, Phase::Begin, Vec2(150, 100));
    touch(1, Phase::Begin, Vec2(250, 100));
    EXPECT_FALSE(view->isDragging());
    // The second touch has turned the drag into a pinch. The distance between the fingers grows
    // from 100 to 200 points, so the scale doubles.
    touch(1, Phase::Move, Vec2(350, 100));
    EXPECT_NEAR(view->getZoomScale(), 2.0f, 1e-4);
    EXPECT_EQ(delegate.zooms, 1);

    touch(2, Phase::Begin, Vec2(200, 200));
    touch(3, Phase::Begin, Vec2(210, 200));
    EXPECT_EQ(view->began, (std::vector<bool>{true, true, true, false}));
    EXPECT_EQ(view->tracked(), 3u);
    // With three touches tracked, neither drag nor pinch is applied. The second move would make
    // the distance 240 and the scale 2.4, still below the maximum, so clamping cannot hide a
    // change.
    touch(2, Phase::Move, Vec2(120, 80));
    touch(1, Phase::Move, Vec2(390, 100));
    EXPECT_NEAR(view->getZoomScale(), 2.0f, 1e-4);
    EXPECT_EQ(delegate.zooms, 1);
}

TEST_F(ScrollViewTouches, TouchesOutsideOrUnderAnInvisibleParentAreNotClaimedNorAfterTheThreshold)
{
    const float t = threshold();
    // The view starts at x = 100 and ends at y = 250, so 99 is one point outside and (101, 249) is
    // just inside a corner.
    touch(0, Phase::Begin, Vec2(99, 100));
    touch(0, Phase::End, Vec2(99, 100));
    touch(0, Phase::Begin, Vec2(101, 249));
    touch(0, Phase::Move, Vec2(101, 249 - 2 * t));
    touch(1, Phase::Begin, Vec2(200, 150)); // a drag is under way
    touch(0, Phase::End, Vec2(101, 249 - 2 * t));
    touch(1, Phase::End, Vec2(200, 150));
    // The view's own visibility is untouched; a hidden ancestor is enough to refuse the touch.
    scene()->setVisible(false);
    touch(0, Phase::Begin, Vec2(200, 150));
    touch(0, Phase::End, Vec2(200, 150));
    EXPECT_EQ(view->began, (std::vector<bool>{false, true, false, false}));
}

TEST_F(ScrollViewTouches, ZoomIsClampedAndNotifiesOnlyForANewValue)
{
    // Limits 1 and 1: nothing changes, both notifications still go out.
    view->setZoomScale(1.5f);
    EXPECT_EQ(view->getZoomScale(), 1.0f);
    EXPECT_EQ(delegate.zooms, 1);
    EXPECT_EQ(delegate.scrolls, 1);
    // The requested value, not the clamped one, is compared with the current scale: 1.5 differed
    // from 1 and notified although it was clamped back, while 1 does not.
    view->setZoomScale(1.0f);
    EXPECT_EQ(delegate.zooms, 1);

    view->setMinScale(0.5f);
    view->setMaxScale(2.0f);
    view->setZoomScale(3.0f);
    EXPECT_EQ(view->getZoomScale(), 2.0f);
    // About the view centre: the container point under it stays.
    const Vec2 centre = view->convertToWorldSpace(Vec2(100, 100));
    // At scale 2 the container's offset becomes 100 - 2 x 100 = -100, which keeps its point (100,
    // 100) at the view's centre.
    EXPECT_NEAR(view->getContainer()->convertToWorldSpace(Vec2(100, 100)).x, centre.x, 1e-3);
    view->setZoomScale(0.1f);
    EXPECT_EQ(view->getZoomScale(), 0.5f);
    EXPECT_EQ(delegate.zooms, 3);

    // Tweened over 0.3 s.
    view->setZoomScale(1.0f, false);
    view->setZoomScaleInDuration(2.0f, 0.3f);
    frame(100000);
    frame(100000);
    EXPECT_GT(view->getZoomScale(), 1.0f);
    EXPECT_LT(view->getZoomScale(), 2.0f);
    for (int i = 0; i < 3; ++i)
        frame(100000);
    EXPECT_NEAR(view->getZoomScale(), 2.0f, 1e-4);
}

TEST_F(ScrollViewTouches, ContentSmallerThanTheViewClampsLowAndRelocatesXHighYLow)
{
    view->setContentSize(Size(100, 50));
    view->setBounceable(false);
    // Limits: max (0, 0), min (100, 150).
    view->setContentOffset(Vec2(40, 40));
    // With content smaller than the view, the low limit 200 - 100 = 100 lies above the high limit
    // 0. The bound applied last wins, here the low one on both axes.
    EXPECT_EQ(offset(), Vec2(100, 150));
    view->setBounceable(true);
    // Bouncing is on again so that (40, 40) is taken as it stands and leaves something to
    // relocate.
    view->setContentOffset(Vec2(40, 40));
    view->relocateContainer(false);
    // Relocating orders the bounds differently per axis: x meets the high limit last and ends at
    // 0, y meets the low limit last and ends at 150.
    EXPECT_EQ(offset(), Vec2(0, 150));
}

TEST_F(ScrollViewTouches, ANewAnimatedScrollStopsTheOldWithOneNotification)
{
    view->setContentOffset(Vec2(-100, -100), true);
    frame();
    frame();
    const int before = delegate.scrolls;
    view->setContentOffsetInDuration(Vec2(-20, -40), 0.1f);
    // Stopping the running scroll notifies inside the call itself, before another frame.
    EXPECT_EQ(delegate.scrolls, before + 1);
    for (int i = 0; i < 10; ++i)
        frame();
    EXPECT_NEAR(offset().x, -20, 1e-3);
    EXPECT_NEAR(offset().y, -40, 1e-3);

    // The ended scroll is still held; stopping it notifies once more.
    int settled = delegate.scrolls;
    frame();
    EXPECT_EQ(delegate.scrolls, settled);
    view->stopAnimatedContentOffset();
    EXPECT_EQ(delegate.scrolls, settled + 1);
    // The first stop let go of the held scroll, so this one finds nothing to end and stays quiet.
    view->stopAnimatedContentOffset();
    EXPECT_EQ(delegate.scrolls, settled + 1);
}

TEST_F(ScrollViewTouches, ADragStopsTheAnimatedTickButNotTheMove)
{
    view->setContentOffset(Vec2(-100, -100), true);
    touch(0, Phase::Begin, Vec2(200, 150));
    frame();
    // Read after one frame, which gives the tick the chance to notice the drag and stop.
    const int before = delegate.scrolls;
    frame();
    EXPECT_EQ(delegate.scrolls, before);
    // The container is still on its way here; the ten frames after the lift take it to its goal.
    EXPECT_NE(offset(), Vec2(-100, -100));
    touch(0, Phase::End, Vec2(200, 150));
    for (int i = 0; i < 10; ++i)
        frame();
    EXPECT_NEAR(offset().x, -100, 1e-3);
}

// A delegate that takes the view out of the scene (its last owner) at the
// next scroll it hears of.
class RemovingDelegate : public veved2d::extension::ScrollViewDelegate {
public:
    void scrollViewDidScroll(ScrollView* view) override
    {
        ++scrolls;
        // Disarmed before the removal, so a further notification while the view goes cannot remove
        // it twice.
        if (std::exchange(armed, false))
            view->removeFromParent();
    }
    bool armed = false;
    int scrolls = 0;
};

TEST_F(ScrollViewTouches, ADelegateRemovingTheViewDuringTheDecelerationEndsIt)
{
    RemovingDelegate remover;
    ProbeView* flung = ProbeView::make(Size(200, 200));
    flung->setPosition(100, 50);
    flung->setContentSize(Size(400, 400));
    flung->setDirection(Direction::VERTICAL);
    flung->setDelegate(&remover);
    // The new view takes the same place, so the fixed world points of flingDown reach it instead.
    view->removeFromParent();
    const ssize_t children = scene()->getChildrenCount();
    scene()->addChild(flung);
    // Once the pool has let go, the scene holds the last reference, and removeFromParent can
    // destroy the view inside its own timer callback. The checks after the loop therefore use the
    // delegate and the scene, not flung.
    frame();
    flung->setContentOffset(Vec2(-100, -100));
    flingDown();
    ASSERT_TRUE(flung->decelerating());
    remover.armed = true;
    for (int i = 0; i < 5 && remover.armed; ++i)
        frame();
    EXPECT_FALSE(remover.armed);
    EXPECT_EQ(scene()->getChildrenCount(), children);
    const int after = remover.scrolls;
    frame();
    frame();
    EXPECT_EQ(remover.scrolls, after) << "the removed view decelerated on";
}

class ScrollViewBookkeeping : public guitest::GuiScene {};

TEST_F(ScrollViewBookkeeping, ChildrenGoIntoTheContainerAndTheContainerItselfDetaches)
{
    auto* view = ScrollView::create();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->getViewSize().width, 200);
    EXPECT_TRUE(view->isBounceable());
    EXPECT_TRUE(view->isClippingToBounds());
    EXPECT_TRUE(view->isTouchEnabled());
    auto* child = veved2d::Node::create();
    view->addChild(child, 2, 7);
    auto* named = veved2d::Node::create();
    view->addChild(named, 1, "named");
    // Both forms of addChild, by tag and by name, pass the node on, so the view's own child count
    // stays at 1, the container.
    EXPECT_EQ(child->getParent(), view->getContainer());
    EXPECT_EQ(named->getParent(), view->getContainer());
    EXPECT_EQ(view->getChildrenCount(), 1);
    view->removeChild(child);
    EXPECT_EQ(view->getContainer()->getChildrenCount(), 1);

    veved2d::Node* container = view->getContainer();
    // Unlike other nodes, the container is taken from the view itself. The view goes on using it
    // below, for its size and for visibility.
    view->removeChild(container);
    EXPECT_EQ(container->getParent(), nullptr);
    EXPECT_EQ(view->getChildrenCount(), 0);

    view->setContentSize(Size(300, 300));
    EXPECT_TRUE(view->isNodeVisible(named));
    // Offset 0 and scale 1 show the container's range from 0 to 200, so 250 lies outside.
    named->setPosition(250, 250);
    EXPECT_FALSE(view->isNodeVisible(named));
    named->setPosition(200, 0); // the edge touches
    EXPECT_TRUE(view->isNodeVisible(named));
}

TEST_F(ScrollViewBookkeeping, RemoveAllChildrenKeepsTheContainerUsableUntilSetContainer)
{
    auto* view = ScrollView::create(Size(100, 100), nullptr);
    scene()->addChild(view);
    view->getContainer()->addChild(veved2d::Node::create());
    view->removeAllChildren();
    frame();
    EXPECT_EQ(view->getChildrenCount(), 0);
    // The container has left the node tree, but the view still holds it, so size, offset and zoom
    // keep working on it.
    view->setContentSize(Size(300, 300));
    view->setContentOffset(Vec2(-10, -10));
    view->setZoomScale(1.0f);
    EXPECT_EQ(view->getContentOffset(), Vec2(-10, -10));
    view->pause(nullptr);
    view->resume(nullptr);

    auto* next = veved2d::Layer::create();
    view->setContainer(next);
    EXPECT_EQ(view->getContainer(), next);
    EXPECT_EQ(next->getParent(), view);
    EXPECT_EQ(next->getAnchorPoint(), Vec2(0, 0));
    // Null is ignored and leaves the current container in place.
    view->setContainer(nullptr);
    EXPECT_EQ(view->getContainer(), next);
    frame();
}

TEST_F(ScrollViewBookkeeping, AViewNeverInitialisedDoesNothing)
{
    auto* view = ProbeView::bare();
    // Without initialisation there is no container to ask, so the getters fall back to zero, even
    // for the zoom scale, where an initialised view starts at 1.
    EXPECT_EQ(view->getContentOffset(), Vec2::ZERO);
    EXPECT_EQ(view->getZoomScale(), 0.0f);
    EXPECT_EQ(view->minContainerOffset(), Vec2::ZERO);
    EXPECT_EQ(view->getContentSize().width, 0);
    view->setContentOffset(Vec2(5, 5));
    view->setContentOffset(Vec2(5, 5), true);
    view->setZoomScale(2.0f);
    view->setZoomScaleInDuration(2.0f, 1.0f);
    view->setContentSize(Size(10, 10));
    view->stopAnimatedContentOffset();
    view->decelerateScrolling(0.1f);
    view->relocateContainer(true);
    view->pause(nullptr);
    view->resume(nullptr);
    EXPECT_FALSE(view->isNodeVisible(view));
    auto* child = veved2d::Node::create();
    view->addChild(child);
    view->removeAllChildren();
    scene()->addChild(view);
    // A view from create has touch enabled already; here it is switched on by hand so that the
    // touch reaches the handler, which must refuse it.
    view->setTouchEnabled(true);
    touch(0, Phase::Begin, Vec2(10, 10));
    touch(0, Phase::End, Vec2(10, 10));
    EXPECT_EQ(view->began, (std::vector<bool>{false}));
    frame();
}

// The view's end callback would reach the destroyed view through a
// container that lives on.
TEST_F(ScrollViewBookkeeping, DestroyingTheViewStopsItsHeldAnimatedScroll)
{
    auto* view = ScrollView::create(Size(100, 100), nullptr);
    veved2d::Node* container = view->getContainer();
    // Keeps the container alive past the view, so that an action left on it could still run.
    container->retain();
    view->retain();
    view->setContentOffset(Vec2(-30, 0), true);
    view->release();
    view = nullptr;
    frame(); // the pool lets the view go
    // Back in a running scene the container's actions would go on, and a leftover move would call
    // the destroyed view at its end. Fifteen frames, 0.25 s, give it time to do so.
    scene()->addChild(container);
    for (int i = 0; i < 15; ++i)
        frame();
    EXPECT_EQ(container->getNumberOfRunningActions(), 0);
    container->removeFromParent();
    container->release();
}

} // namespace scrollview_test
