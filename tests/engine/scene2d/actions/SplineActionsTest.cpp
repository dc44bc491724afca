/*
 * Checks the spline actions from the point list upwards: how the list treats bad indices, how four
 * points and a tension shape one segment, how an action's time picks a segment, and how the
 * absolute and relative forms move a node. Some tests call startWithTarget and then update with a
 * chosen time, which allows jumps to and fro; others run the action on the fixture's node and
 * advance it with tick. An action has to be started before update, since the relative forms
 * measure from the node's position at the start.
 */
#include "engine/scene2d/actions/IntervalActions.h"
#include "engine/scene2d/actions/SplineActions.h"

#include "ActionTestSupport.h"

#include <algorithm>
#include <initializer_list>
#include <typeinfo>

namespace veved2d {
namespace action_test {
namespace {

using SplineActionsTest = ActionTest;

// Builds the list in the order given, so the first point is the start of the path.
PointArray* pointsOf(std::initializer_list<Vec2> points)
{
    PointArray* array = PointArray::createWithCapacity(static_cast<ssize_t>(points.size()));
    for (const Vec2& p : points)
        array->addPoint(p);
    return array;
}

// Compares per component with a tolerance of 0.001, because positions built up over frames carry
// float rounding. The label tells the checks of one test apart.
void expectNear(const Vec2& actual, const Vec2& expected, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-3f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-3f) << what;
}

TEST_F(SplineActionsTest, PointArrayClampsReadsAndRefusesBadIndices)
{
    // A negative capacity still gives a usable empty list, and a read from an empty list yields
    // (0, 0).
    PointArray* points = PointArray::createWithCapacity(-5);
    EXPECT_EQ(points->getPointAt(0), Vec2(0, 0));
    points->addPoint(Vec2(1, 1));
    points->insertPoint(Vec2(0, 0), 0);
    // An insert index equal to the count appends. The list is now (0, 0), (1, 1), (2, 2), and the
    // reads below clamp to its first and last point.
    points->insertPoint(Vec2(2, 2), 2);
    EXPECT_EQ(points->getPointAt(-3), Vec2(0, 0));
    EXPECT_EQ(points->getPointAt(99), Vec2(2, 2));

    testing::internal::CaptureStdout();
    // With three points, inserting at 3 would still append, so 4 is the first index too high.
    // Replacing and removing need an existing point, so 3 is already out of range for them.
    points->insertPoint(Vec2(9, 9), 4);
    points->insertPoint(Vec2(9, 9), -1);
    points->replacePoint(Vec2(9, 9), 3);
    points->removePoint(-1);
    points->removePoint(3);
    const std::string out = testing::internal::GetCapturedStdout();
    // Each of the five refused calls logs one line and leaves the list as it was.
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 5) << out;
    ASSERT_EQ(points->pointCount(), 3);

    // Replacing index 1 and removing index 0 turns the list into (5, 5), (2, 2).
    points->replacePoint(Vec2(5, 5), 1);
    points->removePoint(0);
    EXPECT_EQ(points->getPointAt(0), Vec2(5, 5));
    PointArray* reversed = points->reversedCopy();
    PointArray* copy = points->clone();
    // Adding to the source after copying shows that neither copy shares its storage.
    points->addPoint(Vec2(7, 7));
    EXPECT_EQ(reversed->pointCount(), 2);
    EXPECT_EQ(reversed->getPointAt(0), Vec2(2, 2));
    EXPECT_EQ(reversed->getPointAt(1), Vec2(5, 5));
    EXPECT_EQ(copy->pointCount(), 2);
    EXPECT_EQ(copy->getPointAt(1), Vec2(2, 2));

    // A huge capacity is only a hint.
    PointArray* big = PointArray::createWithCapacity(ssize_t(1) << 50);
    big->addPoint(Vec2(1, 2));
    EXPECT_EQ(big->pointCount(), 1);
}

TEST_F(SplineActionsTest, TensionShapesTheSegment)
{
    // A bump: the middle of the segment from p1 to p2 at t = 0.5.
    const Vec2 p0(0, 0), p1(1, 1), p2(2, 1), p3(3, 0);
    // With s = (1 - tension) / 2, the midpoint height of this bump is 1 + s / 4. Tension 0.5 gives
    // s = 0.25 and so 1.0625; tension 0 gives s = 0.5 and so 1.125.
    struct Case {
        float tension;
        float y;
    } cases[] = {{1.0f, 1.0f}, {0.5f, 1.0625f}, {0.0f, 1.125f}};
    for (const Case& c : cases) {
        const Vec2 mid = cardinalSplineInterpolate(p0, p1, p2, p3, c.tension, 0.5f);
        EXPECT_FLOAT_EQ(mid.x, 1.5f) << c.tension;
        EXPECT_FLOAT_EQ(mid.y, c.y) << c.tension;
        // Segment ends must be hit exactly, whatever the tension, or neighbouring segments would
        // not join.
        EXPECT_EQ(cardinalSplineInterpolate(p0, p1, p2, p3, c.tension, 0.0f), p1) << c.tension;
        EXPECT_EQ(cardinalSplineInterpolate(p0, p1, p2, p3, c.tension, 1.0f), p2) << c.tension;
    }
    // Tension 1 keeps a segment on the straight line between its points.
    const Vec2 q = cardinalSplineInterpolate(Vec2(0, 50), Vec2(0, 0), Vec2(10, 20), Vec2(-40, 7), 1.0f, 0.3f);
    // The outer points lie far off the line from (0, 0) to (10, 20), yet at tension 1 they carry
    // no weight, so y stays twice x.
    EXPECT_FLOAT_EQ(q.y, 2.0f * q.x);
}

TEST_F(SplineActionsTest, SegmentSelectionAndClampedEnds)
{
    PointArray* points = pointsOf({Vec2(0, 0), Vec2(10, 40), Vec2(30, -20), Vec2(70, 10), Vec2(80, 90)});
    const float tension = 0.2f;
    CardinalSplineTo* spline = CardinalSplineTo::create(1.0f, points, tension);
    spline->startWithTarget(node);

    // Five points make four segments, so 0.6 * 4 = 2.4 means segment 2 at 0.4.
    spline->update(0.6f); // segment 2, local t 0.4
    expectNear(node->getPosition(),
               cardinalSplineInterpolate(points->getPointAt(1), points->getPointAt(2), points->getPointAt(3),
                                         points->getPointAt(4), tension, 0.4f),
               "t = 0.6");
    // 0.1 * 4 = 0.4 falls in segment 0, which has no point before it.
    spline->update(0.1f); // segment 0 uses point 0 twice
    expectNear(node->getPosition(),
               cardinalSplineInterpolate(points->getPointAt(0), points->getPointAt(0), points->getPointAt(1),
                                         points->getPointAt(2), tension, 0.4f),
               "t = 0.1");
    spline->update(0.0f);
    EXPECT_EQ(node->getPosition(), Vec2(0, 0));
    spline->update(1.0f);
    EXPECT_EQ(node->getPosition(), Vec2(80, 90));
}

TEST_F(SplineActionsTest, SplinesStackWithOtherMoves)
{
    // A straight spline and a shorter move: the move's offset stays after
    // the move has ended.
    node->runAction(CardinalSplineTo::create(1.0f, pointsOf({Vec2(0, 0), Vec2(100, 0)}), 1.0f));
    // At tension 1 the spline's x is 100 * (3t² - 2t³), which gives 15.625 at 0.25 and 84.375 at
    // 0.75. The move supplies the y part alone.
    node->runAction(MoveBy::create(0.5f, Vec2(0, 50)));
    tick(0.0f);
    tick(0.25f);
    expectNear(node->getPosition(), Vec2(15.625f, 25.0f), "a quarter");
    tick(0.25f);
    expectNear(node->getPosition(), Vec2(50.0f, 50.0f), "move ended");
    tick(0.25f);
    expectNear(node->getPosition(), Vec2(84.375f, 50.0f), "three quarters");
    tick(0.125f); // nothing else moved the node since the last frame
    expectNear(node->getPosition(), Vec2(95.703125f, 50.0f), "a frame without other moves");
    // A shift made by code between frames must survive the last frame as well: y ends at 50 from
    // the move plus 10 from here, not at the spline's own 0.
    node->setPosition(node->getPosition() + Vec2(0, 10));
    tick(0.125f);
    EXPECT_EQ(running(), 0);
    expectNear(node->getPosition(), Vec2(100.0f, 60.0f), "end");
}

TEST_F(SplineActionsTest, ByFormsAndTheirReverse)
{
    node->setPosition(50, 50);
    // The points are offsets from where the node starts, so the end is (50, 50) + (100, 100).
    PointArray* path = pointsOf({Vec2(0, 0), Vec2(100, 0), Vec2(100, 100)});
    CardinalSplineBy* by = CardinalSplineBy::create(1.0f, path, 0.3f);
    node->runAction(by);
    tick(0.0f);
    expectNear(node->getPosition(), Vec2(50, 50), "start");
    tick(1.0f);
    EXPECT_EQ(node->getPosition(), Vec2(150, 150));

    // The reversed path is the old one read backwards with its last point subtracted: (100, 0) -
    // (100, 100) gives (0, -100). It therefore begins at (0, 0) again and can start from wherever
    // the node stands.
    CardinalSplineBy* back = by->reverse();
    EXPECT_EQ(typeid(*back), typeid(CardinalSplineBy));
    PointArray* reversed = back->getPoints();
    ASSERT_EQ(reversed->pointCount(), 3);
    EXPECT_EQ(reversed->getPointAt(0), Vec2(0, 0));
    EXPECT_EQ(reversed->getPointAt(1), Vec2(0, -100));
    EXPECT_EQ(reversed->getPointAt(2), Vec2(-100, -100));
    runThrough(back, 1.0f);
    EXPECT_EQ(node->getPosition(), Vec2(50, 50));

    // The reverse walks the same curve backwards.
    node->setPosition(150, 150);
    // Started from the forward path's end, so that both runs cover the same stretch of the plane.
    back->startWithTarget(node);
    back->update(0.3f);
    const Vec2 backAt03 = node->getPosition();
    node->setPosition(50, 50);
    by->startWithTarget(node);
    by->update(0.7f);
    expectNear(node->getPosition(), backAt03, "0.7 forwards, 0.3 backwards");

    // The Catmull-Rom forms keep their class and a tension of 0.5.
    CatmullRomBy* rom = CatmullRomBy::create(1.0f, path);
    auto* romReversed = rom->reverse();
    auto* romCopy = rom->clone();
    EXPECT_EQ(typeid(*romReversed), typeid(CatmullRomBy));
    EXPECT_EQ(typeid(*romCopy), typeid(CatmullRomBy));
    EXPECT_EQ(rom->reverse()->getPoints()->getPointAt(2), Vec2(-100, -100));
    CatmullRomTo* romTo = CatmullRomTo::create(1.0f, pointsOf({Vec2(0, 0), Vec2(1, 1), Vec2(2, 1), Vec2(3, 0)}));
    auto* romToReversed = romTo->reverse();
    EXPECT_EQ(typeid(*romToReversed), typeid(CatmullRomTo));
    // The absolute form only turns the order round; its points keep their values.
    EXPECT_EQ(romTo->reverse()->getPoints()->getPointAt(0), Vec2(3, 0));
    romTo->startWithTarget(node);
    // Three segments put 0.5 at the middle of the second one. The height 1.0625 is what the
    // tension test gets for these points at 0.5.
    romTo->update(0.5f);
    EXPECT_FLOAT_EQ(node->getPositionY(), 1.0625f);
}

TEST_F(SplineActionsTest, FewerThanTwoPoints)
{
    node->setPosition(7, 8);
    // An empty path runs for its full duration without moving the node, and its reverse is another
    // empty path.
    CardinalSplineTo* none = CardinalSplineTo::create(1.0f, PointArray::createWithCapacity(0), 0.5f);
    node->runAction(none);
    tick(0.0f);
    tick(0.5f);
    EXPECT_EQ(node->getPosition(), Vec2(7, 8));
    tick(0.5f);
    EXPECT_EQ(node->getPosition(), Vec2(7, 8));
    EXPECT_EQ(none->reverse()->getPoints()->pointCount(), 0);
    EXPECT_EQ(CatmullRomBy::create(1.0f, PointArray::createWithCapacity(0))->reverse()->getPoints()->pointCount(), 0);

    // A single point acts as a fixed position that the node takes on the first frame.
    node->runAction(CatmullRomTo::create(1.0f, pointsOf({Vec2(3, 4)})));
    tick(0.0f);
    EXPECT_EQ(node->getPosition(), Vec2(3, 4));
    tick(1.0f);
    EXPECT_EQ(node->getPosition(), Vec2(3, 4));

    // For the relative form a single point is a shift: (3, 4) + (3, 4) = (6, 8). Its reverse has
    // to shift by (-3, -4).
    CatmullRomBy* one = CatmullRomBy::create(1.0f, pointsOf({Vec2(3, 4)}));
    runThrough(one, 1.0f);
    EXPECT_EQ(node->getPosition(), Vec2(6, 8));
    runThrough(one->reverse(), 1.0f);
    EXPECT_EQ(node->getPosition(), Vec2(3, 4));

    testing::internal::CaptureStdout();
    // A null list makes create return null and log something; the wording is not checked.
    EXPECT_EQ(CardinalSplineTo::create(1.0f, nullptr, 0.5f), nullptr);
    EXPECT_EQ(CatmullRomBy::create(1.0f, nullptr), nullptr);
    EXPECT_FALSE(testing::internal::GetCapturedStdout().empty());
}

} // namespace
} // namespace action_test
} // namespace veved2d
