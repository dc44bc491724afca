/*
 * Checks how position, rotation, scale, anchor and size become a node's matrix to its parent, and
 * how these matrices combine on the way to world space, drawing and the camera's view. Expected
 * values are built apart from the node and compared within a tolerance, as the results are floats.
 * Where a result depends on a visit, the tests visit the top node themselves with a null renderer
 * and the identity matrix. Such a visit settles normalized positions and clears the change marks,
 * so its place between the setters matters.
 */
#include "engine/base/AutoreleasePool.h"
#include "engine/scene2d/nodes/Camera.h"
#include "engine/scene2d/nodes/Node.h"
#include "tests/engine/scene2d/nodes/NodeTestSupport.h"

#include <gtest/gtest.h>

namespace veved2d {
namespace {

// The tolerance is absolute and applies alike to rotation entries of at most 1 and to translations
// of many points. The failing element's index is printed; 12 and 13 hold the x and y translation.
void expectMatrixNear(const Mat4& actual, const Mat4& expected, float tolerance = 1e-4f)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(actual.m[i], expected.m[i], tolerance) << "element " << i;
}

Mat4 translation(float x, float y, float z = 0.0f)
{
    Mat4 m;
    Mat4::createTranslation(x, y, z, &m);
    return m;
}

class NodeTransformTest : public ::testing::Test {
protected:
    AutoreleasePool pool;
};

TEST_F(NodeTransformTest, AnchorPointAndIgnoredAnchor)
{
    Node* node = Node::create();
    expectMatrixNear(node->getNodeToParentTransform(), Mat4::IDENTITY);

    node->setAnchorPoint(Vec2(0.5f, 0.5f));
    node->setContentSize(Size(100, 50));
    EXPECT_EQ(node->getAnchorPointInPoints(), Vec2(50, 25));
    // The anchor lies at half the size, (50, 25), and is what gets placed on the position (0, 0),
    // so the content shifts by (-50, -25). Ignoring the anchor below takes that shift away.
    expectMatrixNear(node->getNodeToParentTransform(), translation(-50, -25));

    node->setIgnoreAnchorPointForPosition(true);
    expectMatrixNear(node->getNodeToParentTransform(), Mat4::IDENTITY);
}

TEST_F(NodeTransformTest, ComposesTranslationRotationScaleAndAnchor)
{
    Node* node = Node::create();
    node->setContentSize(Size(10, 20));
    node->setAnchorPoint(Vec2(0.5f, 0.5f));
    node->setPosition(100, 50);
    node->setRotation(90); // clockwise on screen
    node->setScale(2, 3);

    // The anchor (5, 10) lands on the position; the local +x axis points
    // down after the rotation and is stretched by 2.
    const Vec2 anchor = applyTransformToPoint(Vec2(5, 10), node->getNodeToParentTransform());
    EXPECT_NEAR(anchor.x, 100, 1e-3f);
    EXPECT_NEAR(anchor.y, 50, 1e-3f);
    const Vec2 right = applyTransformToPoint(Vec2(6, 10), node->getNodeToParentTransform());
    EXPECT_NEAR(right.x, 100, 1e-3f);
    EXPECT_NEAR(right.y, 48, 1e-3f);
    // One unit up is stretched by the y scale of 3 and turned clockwise to the right: 100 + 3 =
    // 103.
    const Vec2 up = applyTransformToPoint(Vec2(5, 11), node->getNodeToParentTransform());
    EXPECT_NEAR(up.x, 103, 1e-3f);
    EXPECT_NEAR(up.y, 50, 1e-3f);
}

TEST_F(NodeTransformTest, RotationAndQuaternionAgree)
{
    Node* byAngle = Node::create();
    byAngle->setRotation(30);

    Node* byQuat = Node::create();
    Quaternion q;
    // Node angles grow clockwise and quaternion angles counterclockwise, hence the minus; the
    // factor turns degrees into radians.
    Quaternion::createFromAxisAngle(Vec3(0, 0, 1), -30 * 0.017453292f, &q);
    byQuat->setRotationQuat(q);

    expectMatrixNear(byQuat->getNodeToParentTransform(), byAngle->getNodeToParentTransform());
    EXPECT_NEAR(byAngle->getRotation(), 30, 1e-3f);
    EXPECT_NEAR(byQuat->getRotation(), 30, 1e-3f);

    // Only the X axis turns: the quaternion carries no Z rotation.
    Node* skewed = Node::create();
    skewed->setRotationSkewX(30);
    EXPECT_NEAR(skewed->getRotationQuat().z, 0, 1e-6f);
    EXPECT_NEAR(skewed->getRotationSkewY(), 0, 1e-6f);
    const Vec2 xAxis = applyTransformToPoint(Vec2(1, 0), skewed->getNodeToParentTransform());
    EXPECT_NEAR(xAxis.x, 1, 1e-5f);
    EXPECT_NEAR(xAxis.y, 0, 1e-5f);
    const Vec2 yAxis = applyTransformToPoint(Vec2(0, 1), skewed->getNodeToParentTransform());
    // Skewing X by 30 degrees moves the y axis to (sin 30, cos 30) = (0.5, 0.866), while the x
    // axis stays where it was.
    EXPECT_NEAR(yAxis.x, 0.5f, 1e-5f);
    EXPECT_NEAR(yAxis.y, 0.8660254f, 1e-5f);
}

TEST_F(NodeTransformTest, ScaleSetters)
{
    Node* node = Node::create();
    node->setScale(2);
    EXPECT_EQ(node->getScaleZ(), 2);
    // Sets x and y only, so z keeps the 2 from the call before. With x and y now different,
    // getScale gives x.
    node->setScale(4, 3);
    EXPECT_EQ(node->getScaleZ(), 2);
    EXPECT_EQ(node->getScale(), 4);
}

TEST_F(NodeTransformTest, NearlyEqualContentSizeChangesNothing)
{
    Node* node = Node::create();
    node->setContentSize(Size(10, 10));
    node->getNodeToParentTransform();
    node->visit(nullptr, Mat4::IDENTITY, 0); // clears the marks
    node->setContentSize(Size(10 + 1e-8f, 10));
    // The parent's flags are passed as 0, so a nonzero result could only come from a mark on the
    // node itself.
    EXPECT_EQ(node->processParentFlags(Mat4::IDENTITY, 0), 0u);
}

TEST_F(NodeTransformTest, SetNodeToParentTransformAndAdditionalTransform)
{
    Node* node = Node::create();
    node->setPosition(3, 4);
    const Mat4 own = node->getNodeToParentTransform();

    Mat4 scale;
    Mat4::createScale(2, 2, 1, &scale);
    node->setNodeToParentTransform(scale);
    expectMatrixNear(node->getNodeToParentTransform(), scale);
    expectMatrixNear(node->getParentToNodeTransform(), scale.getInversed());

    // The position still reads (3, 4), so setting that alone would be no change. Going by way of
    // (3, 5) makes the node build its matrix from its properties again and drop the one set by
    // hand.
    node->setPosition(3, 5);
    node->setPosition(3, 4);
    expectMatrixNear(node->getNodeToParentTransform(), own);

    node->setAdditionalTransform(scale);
    Mat4 combined;
    // The additional matrix stands on the right, so points are scaled first and then moved by the
    // node's own transform.
    Mat4::multiply(own, scale, &combined);
    expectMatrixNear(node->getNodeToParentTransform(), combined);
    node->setAdditionalTransform(nullptr);
    expectMatrixNear(node->getNodeToParentTransform(), own);
}

TEST_F(NodeTransformTest, SpaceConversionsRoundTrip)
{
    Node* root = Node::create();
    root->setPosition(10, 20);
    root->setScale(2);
    Node* child = Node::create();
    child->setPosition(5, 5);
    child->setRotation(45);
    child->setContentSize(Size(8, 8));
    child->setAnchorPoint(Vec2(0.5f, 0.5f));
    root->addChild(child);

    const Vec2 world = child->convertToWorldSpace(Vec2(4, 4)); // the anchor
    // The child's anchor sits at its position (5, 5), whatever its rotation. The root doubles that
    // and adds its own position: 5 * 2 + 10 = 20 and 5 * 2 + 20 = 30.
    EXPECT_NEAR(world.x, 20, 1e-3f);
    EXPECT_NEAR(world.y, 30, 1e-3f);
    const Vec2 back = child->convertToNodeSpace(Vec2(7, -3));
    const Vec2 again = child->convertToWorldSpace(back);
    EXPECT_NEAR(again.x, 7, 1e-3f);
    EXPECT_NEAR(again.y, -3, 1e-3f);
    // This variant measures from the anchor, and the world point is the anchor, so the result is
    // (0, 0).
    const Vec2 ar = child->convertToNodeSpaceAR(world);
    EXPECT_NEAR(ar.x, 0, 1e-3f);
    EXPECT_NEAR(ar.y, 0, 1e-3f);

    const AffineTransform affine = child->getNodeToWorldAffineTransform();
    const Mat4 matrix = child->getNodeToWorldTransform();
    EXPECT_NEAR(affine.tx, matrix.m[12], 1e-4f);
    EXPECT_NEAR(affine.a, matrix.m[0], 1e-4f);
    EXPECT_NEAR(affine.c, matrix.m[4], 1e-4f);

    const Rect box = root->getBoundingBox();
    EXPECT_EQ(box.size.width, 0);
    root->setContentSize(Size(3, 4));
    // The box is in the parent's space, so it includes the node's own scale and position: 3 by 4
    // becomes 6 by 8, starting at x = 10.
    const Rect scaled = root->getBoundingBox();
    EXPECT_NEAR(scaled.origin.x, 10, 1e-4f);
    EXPECT_NEAR(scaled.size.width, 6, 1e-4f);
    EXPECT_NEAR(scaled.size.height, 8, 1e-4f);
}

TEST_F(NodeTransformTest, DirtyFlagsReachDescendantsAndModelView)
{
    std::vector<std::string> drawLog;
    auto* root = scene2d_test::DrawLogNode::create("root", &drawLog);
    auto* mid = scene2d_test::DrawLogNode::create("mid", &drawLog);
    auto* leaf = scene2d_test::DrawLogNode::create("leaf", &drawLog);
    root->addChild(mid);
    mid->addChild(leaf);
    // New nodes start out marked as changed. This visit uses the marks up, so that the next one
    // shows a tree at rest.
    root->visit(nullptr, Mat4::IDENTITY, 0);

    root->visit(nullptr, Mat4::IDENTITY, 0);
    EXPECT_EQ(leaf->lastFlags & 1u, 0u); // nothing moved

    mid->setPosition(7, 0);
    leaf->setPosition(0, 2);
    root->visit(nullptr, Mat4::IDENTITY, 0);
    // Bit 1 tells of a changed transform and travels downward only: mid's move leaves the root's
    // flag clear. The leaf's model view adds both moves, (7, 0) and (0, 2).
    EXPECT_EQ(root->lastFlags & 1u, 0u);
    EXPECT_EQ(mid->lastFlags & 1u, 1u);
    EXPECT_EQ(leaf->lastFlags & 1u, 1u);
    expectMatrixNear(leaf->getModelViewTransform(), translation(7, 2));
}

TEST_F(NodeTransformTest, NormalizedPositionFollowsParentSize)
{
    Node* parent = Node::create();
    parent->setContentSize(Size(200, 100));
    Node* child = Node::create();
    parent->addChild(child);
    child->setPositionNormalized(Vec2(0.5f, 0.5f));
    parent->visit(nullptr, Mat4::IDENTITY, 0);
    // Half of 200 by 100. The position is read after a visit, which is also what carries the
    // parent's later resize over to the child.
    EXPECT_EQ(child->getPosition(), Vec2(100, 50));

    parent->setContentSize(Size(400, 100));
    parent->visit(nullptr, Mat4::IDENTITY, 0);
    EXPECT_EQ(child->getPosition(), Vec2(200, 50));

    child->setPosition(1, 1); // back to a plain position
    parent->setContentSize(Size(10, 10));
    parent->visit(nullptr, Mat4::IDENTITY, 0);
    EXPECT_EQ(child->getPosition(), Vec2(1, 1));
}

} // namespace
} // namespace veved2d

namespace veved2d {
namespace {

TEST(CameraViewTest, ViewFollowsTheCameraNode)
{
    // This test has no fixture, so it needs a pool of its own, declared ahead of the camera that
    // create leaves in it.
    AutoreleasePool pool;
    Camera* camera = Camera::createOrthographic(100, 100, -10, 10);
    expectMatrixNear(camera->getViewMatrix(), Mat4::IDENTITY);
    camera->setPosition(30, 40);
    // The view undoes the camera's own placement, so a camera at (30, 40) moves the world by (-30,
    // -40).
    expectMatrixNear(camera->getViewMatrix(), translation(-30, -40));
    Mat4 expected;
    // The projection goes on the left: a point is brought into the camera's view first and
    // projected after that.
    Mat4::multiply(camera->getProjectionMatrix(), translation(-30, -40), &expected);
    expectMatrixNear(camera->getViewProjectionMatrix(), expected);
}

} // namespace
} // namespace veved2d
