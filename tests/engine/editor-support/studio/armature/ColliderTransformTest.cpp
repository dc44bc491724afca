/*
 * Checks the conversions between poses and matrices, the moves in and out of a parent's space, the
 * curve helpers, and how collider vertices follow a matrix. Expected values are worked out by hand
 * or come from undoing a conversion. The tests share a small pose builder and no state. The
 * collider test also counts references, to show how many times a contour is held at each stage.
 */
#include <gtest/gtest.h>

#include "engine/editor-support/studio/armature/ColliderDetector.h"
#include "engine/editor-support/studio/armature/TransformHelper.h"

#include <cmath>

using namespace vevedstudio;

namespace {

// Skews are in radians. Fields not set here, such as the colour and the z order, keep their
// defaults.
BaseData pose(float x, float y, float skewX, float skewY, float scaleX, float scaleY)
{
    BaseData p;
    p.x = x;
    p.y = y;
    p.skewX = skewX;
    p.skewY = skewY;
    p.scaleX = scaleX;
    p.scaleY = scaleY;
    return p;
}

} // namespace

TEST(TransformHelper, MatrixEntriesOfAPose)
{
    veved2d::Mat4 m;
    TransformHelper::nodeToMatrix(pose(5, 6, 0, 0, 2, 3), m);
    // The matrix is column-major: without skew, 0 and 5 are the scales, and 12 and 13 the
    // translation. 10 and 15 stay 1 so that z and w pass through unchanged.
    EXPECT_FLOAT_EQ(m.m[0], 2);
    EXPECT_FLOAT_EQ(m.m[5], 3);
    EXPECT_FLOAT_EQ(m.m[12], 5);
    EXPECT_FLOAT_EQ(m.m[13], 6);
    EXPECT_FLOAT_EQ(m.m[1], 0);
    EXPECT_FLOAT_EQ(m.m[4], 0);
    EXPECT_FLOAT_EQ(m.m[10], 1);
    EXPECT_FLOAT_EQ(m.m[15], 1);

    veved2d::AffineTransform t;
    // Opposite skews make a plain rotation. The x axis carries scaleX and the y axis scaleY, so b
    // is -2 * sin(0.5), about -0.959, while c is 1 * sin(0.5), about 0.479.
    TransformHelper::nodeToMatrix(pose(1, 2, 0.5f, -0.5f, 2, 1), t);
    EXPECT_FLOAT_EQ(t.a, 2 * std::cos(0.5f));
    EXPECT_FLOAT_EQ(t.b, -2 * std::sin(0.5f));
    EXPECT_FLOAT_EQ(t.c, std::sin(0.5f));
    EXPECT_FLOAT_EQ(t.tx, 1);
}

TEST(TransformHelper, RoundTripAndParentSpaces)
{
    // A rotation with uneven scales, a true shear with unequal skews, and angles beyond a full
    // turn.
    const BaseData poses[] = {pose(3, -4, 0.3f, -0.3f, 2, 0.5f), pose(0, 0, 0.2f, 0.7f, 1, 3),
                              pose(10, 1, 7.0f, -7.0f, 1, 1)};
    for (const BaseData& original : poses) {
        veved2d::Mat4 m;
        TransformHelper::nodeToMatrix(original, m);
        BaseData back;
        TransformHelper::matrixToNode(m, back);
        EXPECT_NEAR(back.x, original.x, 1e-5);
        EXPECT_NEAR(back.y, original.y, 1e-5);
        EXPECT_NEAR(back.scaleX, original.scaleX, 1e-5);
        EXPECT_NEAR(back.scaleY, original.scaleY, 1e-5);
        const double turn = 2 * M_PI;
        // A matrix cannot tell an angle from the same angle plus a full turn: 7.0 comes back as
        // about 0.717. The remainder of the difference by 2 pi is near 0 for both.
        EXPECT_NEAR(std::remainder(back.skewX - original.skewX, turn), 0, 1e-5);
        EXPECT_NEAR(std::remainder(back.skewY - original.skewY, turn), 0, 1e-5);

        // A pose re-expressed relative to itself is the identity; carried
        // back to the parent it is the pose again.
        BaseData self = original;
        TransformHelper::transformFromParent(self, original);
        EXPECT_NEAR(self.x, 0, 1e-4);
        EXPECT_NEAR(self.y, 0, 1e-4);
        EXPECT_NEAR(std::remainder(self.skewX, turn), 0, 1e-5);
        EXPECT_NEAR(std::remainder(self.skewY, turn), 0, 1e-5);
        EXPECT_NEAR(self.scaleX, 1, 1e-5);
        EXPECT_NEAR(self.scaleY, 1, 1e-5);

        const BaseData parent = pose(2, 1, 0.4f, -0.4f, 1.5f, 1.5f);
        BaseData child = original;
        TransformHelper::transformFromParent(child, parent);
        TransformHelper::transformToParent(child, parent);
        EXPECT_NEAR(child.x, original.x, 1e-4);
        EXPECT_NEAR(child.y, original.y, 1e-4);
        EXPECT_NEAR(child.scaleX, original.scaleX, 1e-4);
    }

    BaseData child = pose(4, 0, 0, 0, 1, 1);
    // 4 - 2 gives 2. Had the parent's scale of 2 counted, x would be 1 and scaleX 0.5.
    TransformHelper::transformFromParentWithoutScale(child, pose(2, 0, 0, 0, 2, 2));
    EXPECT_NEAR(child.x, 2, 1e-5);
    EXPECT_NEAR(child.scaleX, 1, 1e-5);

    BaseData sum = pose(1, 2, 0.1f, 0.2f, 1, 1);
    // Scales are added like the other fields, not multiplied: 1 + 2 is 3. The sum is then (2, 3,
    // 0.2, 0.3, 2, 3), the very pose subtracted next, so the total of what is left is 0.
    TransformHelper::nodeConcat(sum, pose(1, 1, 0.1f, 0.1f, 1, 2));
    EXPECT_FLOAT_EQ(sum.scaleY, 3);
    TransformHelper::nodeSub(sum, pose(2, 3, 0.2f, 0.3f, 2, 3));
    EXPECT_NEAR(sum.x + sum.y + sum.skewX + sum.skewY + sum.scaleX + sum.scaleY, 0, 1e-6);
}

TEST(TransformHelper, PointHelpers)
{
    const veved2d::Vec2 a(0, 0), b(1, 2), c(3, 2), d(4, 0);
    EXPECT_EQ(TransformHelper::bezierTo(0, a, b, c, d), a);
    EXPECT_EQ(TransformHelper::bezierTo(1, a, b, c, d), d);
    // The cubic's x at one half is (0 + 3 * 1 + 3 * 3 + 4) / 8 = 2; the three-point curve's y is
    // 0.5 * 2 + 0.25 * 2 = 1.5.
    EXPECT_NEAR(TransformHelper::bezierTo(0.5f, a, b, c, d).x, 2.0f, 1e-6);
    EXPECT_NEAR(TransformHelper::bezierTo(0.5f, a, b, c).y, 1.5f, 1e-6);
    // Half of a turn of pi from angle 0 is pi / 2, so the point lies the radius of 2 straight
    // above the centre (1, 1).
    const veved2d::Vec2 p = TransformHelper::circleTo(0.5f, veved2d::Vec2(1, 1), 2, 0, static_cast<float>(M_PI));
    EXPECT_NEAR(p.x, 1, 1e-6);
    EXPECT_NEAR(p.y, 3, 1e-6);
}

TEST(ColliderDetector, BodiesFollowTheMatrixOnlyWhenActive)
{
    auto* contour = new ContourData();
    contour->addVertex(veved2d::Vec2(1, 0));
    contour->addVertex(veved2d::Vec2(0, 1));
    ColliderDetector* detector = ColliderDetector::create();
    detector->retain();
    EXPECT_FALSE(detector->getActive());
    EXPECT_EQ(detector->getBone(), nullptr);
    detector->addContourData(contour);
    // The same contour may join twice. Each joining adds a body with a reference of its own, hence
    // 1 + 2 = 3.
    detector->addContourData(contour);
    EXPECT_EQ(contour->getReferenceCount(), 3u);
    ColliderBody* body = detector->getColliderBodyList().at(0);
    // The list has its full size from the start, filled with zeros until an active update writes
    // to it.
    EXPECT_EQ(body->getCalculatedVertexList(), (std::vector<veved2d::Vec2>{{0, 0}, {0, 0}}));

    veved2d::Mat4 m;
    TransformHelper::nodeToMatrix(pose(10, 20, 0, 0, 2, 3), m);
    detector->updateTransform(m);
    EXPECT_EQ(body->getCalculatedVertexList()[0], veved2d::Vec2(0, 0));

    detector->setActive(true);
    detector->updateTransform(m);
    // (1, 0) becomes (10 + 2 * 1, 20) and (0, 1) becomes (10, 20 + 3 * 1).
    EXPECT_EQ(body->getCalculatedVertexList()[0], veved2d::Vec2(12, 20));
    EXPECT_EQ(body->getCalculatedVertexList()[1], veved2d::Vec2(10, 23));

    // A contour that grows after joining has its list grown.
    contour->addVertex(veved2d::Vec2(1, 1));
    detector->updateTransform(m);
    ASSERT_EQ(body->getCalculatedVertexList().size(), 3u);
    EXPECT_EQ(body->getCalculatedVertexList()[2], veved2d::Vec2(12, 23));

    // One call removes both bodies of this contour, which leaves the test's own reference.
    detector->removeContourData(contour);
    EXPECT_TRUE(detector->getColliderBodyList().empty());
    EXPECT_EQ(contour->getReferenceCount(), 1u);

    veved2d::Vector<ContourData*> list;
    list.pushBack(contour);
    list.pushBack(contour);
    detector->addContourDataList(list);
    EXPECT_EQ(detector->getColliderBodyList().size(), 2);
    detector->removeAll();
    // Only the list still holds it.
    EXPECT_EQ(contour->getReferenceCount(), 3u);
    detector->release();
    // The list still holds two references here and gives them up when it goes out of scope, which
    // frees the contour.
    contour->release();
}
