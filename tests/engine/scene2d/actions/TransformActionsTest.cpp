/*
 * Checks the interval actions that change a node's position, rotation, skew, scale and size. Most
 * tests start an action on the node and call update with a fraction of its duration, then compare
 * with values worked out by hand; the position tests at the top run actions together, or against
 * code that moves the node, frame by frame. The relative forms read their start from the node in
 * startWithTarget, so the node's state must be set before that call. The last test runs originals
 * and clones side by side and records which actions have a reverse.
 */
#include "engine/scene2d/actions/CompositeActions.h"
#include "engine/scene2d/actions/IntervalActions.h"

#include "ActionTestSupport.h"

#include <functional>
#include <typeinfo>
#include <vector>

namespace veved2d {
namespace action_test {
namespace {

using TransformActionsTest = ActionTest;

TEST_F(TransformActionsTest, PositionActionsAddUpOnOneNode)
{
    // The offsets sum to (100, 0) + (0, 100) + (10, 0) + (0, 10) = (110, 110). The jump's height
    // is back at 0 by the end, and the first point of a BezierConfig is the curve's end, so the
    // two control points add nothing to the total.
    node->runAction(MoveBy::create(1.0f, Vec2(100, 0)));
    node->runAction(MoveBy::create(1.0f, Vec2(0, 100)));
    node->runAction(JumpBy::create(1.0f, Vec2(10, 0), 30.0f, 1));
    BezierConfig curve{Vec2(0, 10), Vec2(40, 0), Vec2(40, 10)};
    node->runAction(BezierBy::create(1.0f, curve));
    tick(0.0f);
    tick(0.25f);
    tick(0.25f);
    tick(0.5f);
    EXPECT_EQ(running(), 0);
    EXPECT_NEAR(node->getPositionX(), 110.0f, 1e-3f);
    EXPECT_NEAR(node->getPositionY(), 110.0f, 1e-3f);
}

TEST_F(TransformActionsTest, PositionActionsGoOnFromAPositionSetByCode)
{
    // These all travel from (0, 0) to (100, 0) and have x = 50 at half time, so one pair of
    // expected values fits them. Only the Bezier curve is off the line then, at y = 22.5.
    const std::function<Action*()> makers[] = {
        [] { return MoveBy::create(1.0f, Vec2(100, 0)); },
        [] { return MoveTo::create(1.0f, Vec2(100, 0)); },
        [] { return JumpBy::create(1.0f, Vec2(100, 0), 20.0f, 2); },
        [] { return BezierBy::create(1.0f, BezierConfig{Vec2(100, 0), Vec2(0, 30), Vec2(100, 30)}); },
    };
    for (size_t i = 0; i < std::size(makers); ++i) {
        node->setPosition(0, 0);
        node->runAction(makers[i]());
        tick(0.0f);
        tick(0.5f);
        const Vec2 halfway = node->getPosition();
        // The shift of (-30, 200) is kept and the rest of the way is added to it, giving (70,
        // 200). This holds for MoveTo too, which then ends at x = 70 and not at its own 100. The
        // Bezier curve has to take back its 22.5 on the way.
        node->setPosition(halfway + Vec2(-30, 200));
        tick(0.5f);
        EXPECT_NEAR(node->getPositionX(), 70.0f, 1e-3f) << i;
        EXPECT_NEAR(node->getPositionY(), 200.0f, 1e-3f) << i;
    }
}

TEST_F(TransformActionsTest, MoveToReachesItsEndInThreeDimensions)
{
    node->setPosition3D(Vec3(10, 20, 30));
    MoveTo* move = MoveTo::create(2.0f, Vec3(-10, 0, 5));
    move->startWithTarget(node);
    move->update(0.5f);
    // Halfway in each component: z goes from 30 to 5 and stands at 17.5.
    EXPECT_EQ(node->getPosition3D(), Vec3(0, 10, 17.5f));
    move->update(1.0f);
    EXPECT_EQ(node->getPosition3D(), Vec3(-10, 0, 5));
    EXPECT_EQ(move->reverse(), nullptr);
    // The 2D form moves z to 0.
    MoveTo* flat = MoveTo::create(1.0f, Vec2(1, 2));
    // The node starts this one at z = 5, left by the move before.
    flat->startWithTarget(node);
    flat->update(1.0f);
    EXPECT_EQ(node->getPosition3D(), Vec3(1, 2, 0));
}

TEST_F(TransformActionsTest, RotateToTakesTheShorterWayFromTheSignedRemainder)
{
    // The start is reduced to its remainder by 360, keeping the sign, and the difference to the
    // goal is wrapped into half a turn either way. The end is start plus difference, so it may be
    // a full turn away from the requested number, as with 370 for 10.
    struct Case {
        float from;
        float to;
        float halfway;
        float end;
    } cases[] = {
        {350, 10, 360, 370},     // +20, not -340
        {-90, 180, -135, -180},  // 270 wraps to -90
        {720, 0, 0, 0},          // the start reduces to 0
        {-370, 0, -5, 0},        // -10 keeps its sign: +10
        {190, -170, 190, 190},   // -360 wraps to 0
    };
    for (const Case& c : cases) {
        node->setRotation(c.from);
        RotateTo* rotate = RotateTo::create(1.0f, c.to);
        rotate->startWithTarget(node);
        rotate->update(0.5f);
        EXPECT_FLOAT_EQ(node->getRotation(), c.halfway) << c.from << " -> " << c.to;
        rotate->update(1.0f);
        EXPECT_FLOAT_EQ(node->getRotation(), c.end) << c.from << " -> " << c.to;
        // A plain rotation is held as two equal skews, so the second one must arrive as well.
        EXPECT_FLOAT_EQ(node->getRotationSkewY(), c.end) << c.from << " -> " << c.to;
    }
}

TEST_F(TransformActionsTest, UnequalRotationSkewsAreDrivenSeparately)
{
    node->setRotationSkewX(10);
    // 400 reduces to 40 and needs +50, while the other axis needs +80 from 10. A difference shared
    // by both would leave one of them off 90.
    node->setRotationSkewY(400);
    RotateTo* rotate = RotateTo::create(1.0f, 90);
    rotate->startWithTarget(node);
    rotate->update(1.0f);
    EXPECT_FLOAT_EQ(node->getRotationSkewX(), 90);
    EXPECT_FLOAT_EQ(node->getRotationSkewY(), 90);

    node->setRotationSkewX(10);
    node->setRotationSkewY(30);
    // The relative form does not wrap: half of 400 is added to 10 in full, giving 210, and half of
    // -20 to 30, giving 20.
    RotateBy* by = RotateBy::create(1.0f, 400, -20);
    by->startWithTarget(node);
    by->update(0.5f);
    EXPECT_FLOAT_EQ(node->getRotationSkewX(), 210);
    EXPECT_FLOAT_EQ(node->getRotationSkewY(), 20);
}

TEST_F(TransformActionsTest, ThreeDimensionalRotations)
{
    // The same wrapping works per axis: x goes 350 + 20 = 370, y takes -160 in place of +200, and
    // z goes -90 - 90 = -180.
    node->setRotation3D(Vec3(350, 0, -90));
    RotateTo* to = RotateTo::create(1.0f, Vec3(10, 200, 180));
    to->startWithTarget(node);
    to->update(1.0f);
    EXPECT_EQ(node->getRotation3D(), Vec3(370, -160, -180));

    // A clone keeps the 3D form.
    node->setRotation3D(Vec3(0, 0, 0));
    RotateTo* copy = to->clone();
    copy->startWithTarget(node);
    copy->update(1.0f);
    // From 0, a difference of exactly 180 is not wrapped, so z ends at +180, while 200 on y still
    // becomes -160.
    EXPECT_EQ(node->getRotation3D(), Vec3(10, -160, 180));

    node->setRotation3D(Vec3(5, 6, 7));
    // More than a full turn is kept as it is, so x ends at 405, and the reverse must take off the
    // same 400.
    RotateBy* by = RotateBy::create(1.0f, Vec3(400, -20, 30));
    runThrough(by, 1.0f);
    EXPECT_EQ(node->getRotation3D(), Vec3(405, -14, 37));
    runThrough(by->reverse(), 1.0f);
    EXPECT_EQ(node->getRotation3D(), Vec3(5, 6, 7));
}

TEST_F(TransformActionsTest, SkewRemaindersDifferPerAxis)
{
    // The x start is reduced by 180 but the y start by 360, so equal inputs take different ways.
    // In the first row x runs from 20 to 0 and passes 10, while y runs from 200 by +160 and passes
    // 280.
    struct Case {
        float fromX, fromY;
        float toX, toY;
        float halfX, halfY;
    } cases[] = {
        {200, 200, 0, 0, 10, 280},     // x starts from 20, y from 200 (-200 wraps to +160)
        {-200, -200, 0, 0, -10, -280}, // the remainders keep the sign
        {170, 10, -170, 30, 180, 20},  // -340 wraps to +20
    };
    for (const Case& c : cases) {
        node->setSkewX(c.fromX);
        node->setSkewY(c.fromY);
        SkewTo* skew = SkewTo::create(1.0f, c.toX, c.toY);
        skew->startWithTarget(node);
        skew->update(0.5f);
        EXPECT_FLOAT_EQ(node->getSkewX(), c.halfX) << c.fromX;
        EXPECT_FLOAT_EQ(node->getSkewY(), c.halfY) << c.fromY;
    }

    node->setSkewX(200);
    node->setSkewY(0);
    SkewBy* by = SkewBy::create(1.0f, 10, -20);
    // The relative form reduces its x start too: 200 becomes 20, and adding 10 gives 30. The
    // reverse then returns to 20, not to the 200 set above.
    runThrough(by, 1.0f);
    EXPECT_FLOAT_EQ(node->getSkewX(), 30);
    EXPECT_FLOAT_EQ(node->getSkewY(), -20);
    runThrough(by->reverse(), 1.0f);
    EXPECT_FLOAT_EQ(node->getSkewX(), 20);
    EXPECT_FLOAT_EQ(node->getSkewY(), 0);
}

TEST_F(TransformActionsTest, JumpArcs)
{
    JumpBy* twice = JumpBy::create(1.0f, Vec2(0, 0), 50.0f, 2);
    node->setPosition(5, 5);
    twice->startWithTarget(node);
    // Each hop is a parabola of 4 * height * f * (1 - f), with f the fraction of that hop. With
    // two hops, 0.125 is f = 0.25 and gives 37.5 above the 5. The last time lies before the
    // others, which shows that the position depends on the time passed in and not on the order of
    // updates.
    const float heights[][2] = {{0.25f, 55}, {0.5f, 5}, {0.75f, 55}, {1.0f, 5}, {0.125f, 42.5f}};
    for (const auto& h : heights) {
        twice->update(h[0]);
        EXPECT_EQ(node->getPosition(), Vec2(5, h[1])) << h[0];
    }

    // Zero hops is a valid count and leaves a straight line; the height of 50 has no effect.
    JumpBy* flat = JumpBy::create(1.0f, Vec2(100, 40), 50.0f, 0);
    node->setPosition(0, 0);
    flat->startWithTarget(node);
    for (float t : {0.25f, 0.5f, 0.9f}) {
        flat->update(t);
        EXPECT_FLOAT_EQ(node->getPositionX(), 100 * t);
        EXPECT_FLOAT_EQ(node->getPositionY(), 40 * t);
    }

    JumpTo* to = JumpTo::create(1.0f, Vec2(110, 10), 20.0f, 1);
    node->setPosition(10, 10);
    to->startWithTarget(node);
    to->update(0.5f);
    // The goal is absolute, so the way is (100, 0): half of it plus the full height of 20 gives
    // (60, 30).
    EXPECT_EQ(node->getPosition(), Vec2(60, 30));
    to->update(1.0f);
    EXPECT_EQ(node->getPosition(), Vec2(110, 10));
}

TEST_F(TransformActionsTest, NegativeJumpsAreRefusedWithTheirLogLines)
{
    testing::internal::CaptureStdout();
    EXPECT_EQ(JumpBy::create(1.0f, Vec2(1, 1), 1.0f, -1), nullptr);
    EXPECT_EQ(JumpTo::create(1.0f, Vec2(1, 1), 1.0f, -1), nullptr);
    const std::string out = testing::internal::GetCapturedStdout();
    // The whole text is compared, so the spacing of both messages is part of the check, as is the
    // order of the two calls.
    EXPECT_EQ(out, "JumpBy::initWithDuration error: Number of jumps must be >= 0\n"
                   "JumpTo::initWithDuration error:Number of jumps must be >= 0\n");
}

TEST_F(TransformActionsTest, BezierReverseWalksTheMirroredCurveBackToTheStart)
{
    node->setPosition(10, 10);
    BezierBy* curve = BezierBy::create(1.0f, BezierConfig{Vec2(100, 0), Vec2(0, 100), Vec2(100, 100)});
    curve->startWithTarget(node);
    curve->update(0.5f);
    // At 0.5 the control points weigh 0.375 each and the end 0.125. That makes x = 37.5 + 12.5 and
    // y = 2 * 37.5, added to the start (10, 10).
    EXPECT_EQ(node->getPosition(), Vec2(60, 85));
    curve->update(1.0f);
    EXPECT_EQ(node->getPosition(), Vec2(110, 10));

    BezierBy* back = curve->reverse();
    // The node now stands at the curve's end, which is where the relative reverse has to begin.
    back->startWithTarget(node);
    back->update(0.5f);
    EXPECT_EQ(node->getPosition(), Vec2(60, 85));
    back->update(0.25f);
    const Vec2 quarterBack = node->getPosition();
    node->setPosition(10, 10);
    curve->startWithTarget(node);
    // Forwards at 0.75 and backwards at 0.25 are the same point of the curve.
    curve->update(0.75f);
    EXPECT_NEAR(node->getPositionX(), quarterBack.x, 1e-4f);
    EXPECT_NEAR(node->getPositionY(), quarterBack.y, 1e-4f);
    // Put back at the curve's end first, because the restart reads its origin from the node.
    node->setPosition(110, 10);
    back->startWithTarget(node);
    back->update(1.0f);
    EXPECT_EQ(node->getPosition(), Vec2(10, 10));

    // The absolute form takes the same path from the same start.
    node->setPosition(10, 10);
    BezierTo* to = BezierTo::create(1.0f, BezierConfig{Vec2(110, 10), Vec2(10, 110), Vec2(110, 110)});
    // These points are the relative ones plus (10, 10), so only a start at (10, 10) gives the same
    // path.
    to->startWithTarget(node);
    to->update(0.5f);
    EXPECT_EQ(node->getPosition(), Vec2(60, 85));
    EXPECT_EQ(to->reverse(), nullptr);
}

TEST_F(TransformActionsTest, ScaleByAndItsReverse)
{
    node->setScale(3.0f);
    node->setScaleZ(3.0f);
    ScaleBy* doubled = ScaleBy::create(1.0f, 2.0f);
    runThrough(doubled, 1.0f);
    EXPECT_FLOAT_EQ(node->getScaleX(), 6);
    EXPECT_FLOAT_EQ(node->getScaleY(), 6);
    EXPECT_FLOAT_EQ(node->getScaleZ(), 6);
    // The reverse divides by the factor, so 6 returns to 3.
    runThrough(doubled->reverse(), 1.0f);
    EXPECT_FLOAT_EQ(node->getScaleX(), 3);
    EXPECT_FLOAT_EQ(node->getScaleY(), 3);
    EXPECT_FLOAT_EQ(node->getScaleZ(), 3);

    // Two factors leave z alone for ScaleBy and set it to 1 for ScaleTo.
    ScaleBy* two = ScaleBy::create(1.0f, 2.0f, 0.5f);
    two->startWithTarget(node);
    two->update(0.5f);
    // The scale runs in a straight line from the start to start times factor: x from 3 to 6 passes
    // 4.5, and y from 3 to 1.5 passes 2.25.
    EXPECT_FLOAT_EQ(node->getScaleX(), 4.5f);
    EXPECT_FLOAT_EQ(node->getScaleY(), 2.25f);
    EXPECT_FLOAT_EQ(node->getScaleZ(), 3);
    ScaleTo* to = ScaleTo::create(1.0f, 2.0f, 5.0f);
    to->startWithTarget(node);
    to->update(1.0f);
    EXPECT_FLOAT_EQ(node->getScaleX(), 2);
    EXPECT_FLOAT_EQ(node->getScaleY(), 5);
    EXPECT_FLOAT_EQ(node->getScaleZ(), 1);
}

TEST_F(TransformActionsTest, Resizes)
{
    node->setContentSize(Size(10, 20));
    // With a duration of zero the goal size must still be applied.
    runThrough(ResizeTo::create(0.0f, Size(30, 40)), 0.0f);
    EXPECT_EQ(node->getContentSize(), Size(30, 40));

    ResizeBy* grow = ResizeBy::create(1.0f, Size(10, -20));
    grow->startWithTarget(node);
    grow->update(0.5f);
    EXPECT_EQ(node->getContentSize(), Size(35, 30));
    grow->update(1.0f);
    // Started from (40, 20), where the full growth of (10, -20) left the node.
    runThrough(grow->reverse(), 1.0f);
    EXPECT_EQ(node->getContentSize(), Size(30, 40));
}

// Flattens what these actions can change into one vector, so that two nodes compare with a single
// check. A new action that changes another property needs an entry here, or the clone test cannot
// see its effect.
std::vector<float> transformState(const Node* n)
{
    const Vec3 p = n->getPosition3D();
    const Vec3 r = n->getRotation3D();
    return {p.x, p.y, p.z, r.x, r.y, r.z, n->getRotationSkewY(), n->getScaleX(), n->getScaleY(), n->getScaleZ(),
        n->getSkewX(), n->getSkewY(), n->getContentSize().width, n->getContentSize().height};
}

// A clone does on a second node what the original does on the first, and
// the To forms have no reverse.
TEST_F(TransformActionsTest, ClonesRepeatTheOriginal)
{
    const std::function<ActionInterval*()> makers[] = {
        [] { return MoveBy::create(1.0f, Vec3(1, 2, 3)); },
        [] { return MoveTo::create(1.0f, Vec2(4, 5)); },
        [] { return RotateTo::create(1.0f, 30, 60); },
        [] { return RotateBy::create(1.0f, 30, 60); },
        [] { return ScaleTo::create(1.0f, 2, 3, 4); },
        [] { return ScaleBy::create(1.0f, 2, 3, 4); },
        [] { return SkewTo::create(1.0f, 7, 8); },
        [] { return SkewBy::create(1.0f, 7, 8); },
        [] { return JumpBy::create(1.0f, Vec2(3, 4), 5, 3); },
        [] { return JumpTo::create(1.0f, Vec2(3, 4), 5, 3); },
        [] { return BezierBy::create(1.0f, BezierConfig{Vec2(1, 2), Vec2(3, 4), Vec2(5, 6)}); },
        [] { return BezierTo::create(1.0f, BezierConfig{Vec2(1, 2), Vec2(3, 4), Vec2(5, 6)}); },
        [] { return ResizeTo::create(1.0f, Size(6, 7)); },
        [] { return ResizeBy::create(1.0f, Size(6, 7)); },
    };
    // Runs parallel to makers, entry by entry, so a new maker needs its flag at the same place.
    // The relative forms are the true ones.
    const bool hasReverse[] = {true, false, false, true, false, true, false, true, true, false, true, false, false, true};
    for (size_t i = 0; i < std::size(makers); ++i) {
        Node* nodes[2] = {Node::create(), Node::create()};
        ActionInterval* original = makers[i]();
        ActionInterval* copy = original->clone();
        ASSERT_NE(copy, nullptr) << i;
        // A clone inherited from a base class would have the wrong dynamic type, even if it moved
        // the node alike.
        EXPECT_EQ(typeid(*copy), typeid(*original)) << i;
        EXPECT_EQ(copy->getDuration(), original->getDuration()) << i;
        ActionInterval* actions[2] = {original, copy};
        for (int k = 0; k < 2; ++k) {
            nodes[k]->setPosition(2, 3);
            actions[k]->startWithTarget(nodes[k]);
            // A time inside the run lets both the start and the goal show in the result. Exact
            // equality is fair here because both nodes go through the same arithmetic.
            actions[k]->update(0.7f);
        }
        EXPECT_EQ(transformState(nodes[0]), transformState(nodes[1])) << i;
        Node* untouched = Node::create();
        untouched->setPosition(2, 3);
        // Guards the comparison above, which two actions that do nothing would also pass.
        EXPECT_NE(transformState(nodes[0]), transformState(untouched)) << i;
        EXPECT_EQ(original->reverse() != nullptr, hasReverse[i]) << i;
    }
    // A sequence over a missing reverse fails.
    EXPECT_EQ(Sequence::create(MoveTo::create(1.0f, Vec2(1, 1))->reverse(), nullptr), nullptr);
}

} // namespace
} // namespace action_test
} // namespace veved2d
