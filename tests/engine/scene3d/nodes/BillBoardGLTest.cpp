/*
 * Turns billboards towards a camera and checks the model-view matrix that a visit leaves on them.
 * The fixture starts a scene with one perspective camera, and the tests add boards whose mask
 * matches it, run a frame and read axes and anchor from the matrix columns. Moving the camera or
 * changing the mode needs another frame before the matrix is read again. Small probe classes count
 * draws and visits, so that a test can tell a skipped board from a drawn one. The last test calls
 * visit directly, without a camera.
 */
#include "engine/base/math/Mat4.h"
#include "engine/renderer/Renderer.h"
#include "engine/scene2d/nodes/Camera.h"
#include "engine/scene2d/nodes/Scene.h"
#include "engine/scene3d/nodes/BillBoard.h"

#include "engine/scene2d/gl/SpriteTestSupport.h"
#include "support/GLTestFixture.h"

#include <cmath>

namespace {

using veved2d::BillBoard;
using veved2d::Mat4;
using veved2d::Vec3;

// Shared by the camera's flag and the boards' mask. The mask test uses 4 to be skipped, since 2 &
// 4 is 0.
constexpr unsigned short kUserMask = 2;

// Counts its draws and opens its command to the tests.
class BoardProbe : public BillBoard {
public:
    // The board is autoreleased, so it needs a parent to outlive the current pool; the last test
    // uses it without one, but runs no frame.
    static BoardProbe* make(Mode mode, veved2d::Texture2D* texture)
    {
        auto* board = new BoardProbe();
        board->initWithTexture(texture);
        board->setMode(mode);
        board->autorelease();
        return board;
    }
    void draw(veved2d::Renderer* renderer, const Mat4& transform, std::uint32_t flags) override
    {
        ++draws;
        BillBoard::draw(renderer, transform, flags);
    }
    const veved2d::TrianglesCommand& command() const { return _trianglesCommand; }
    int draws = 0;
};

// Records the flags of its last visit.
class VisitProbe : public veved2d::Node {
public:
    static VisitProbe* make()
    {
        auto* node = new VisitProbe();
        node->init();
        node->autorelease();
        return node;
    }
    void visit(veved2d::Renderer* renderer, const Mat4& parent, std::uint32_t flags) override
    {
        ++visits;
        // Stored before the base visit, so this is the value handed down by the parent.
        lastFlags = flags;
        Node::visit(renderer, parent, flags);
    }
    int visits = 0;
    std::uint32_t lastFlags = 0;
};

// Matrices are column-major: c = 2 reads elements 8, 9 and 10, the z axis. The fourth element of
// the column is left out, and c = 3 would give the translation.
Vec3 column(const Mat4& m, int c)
{
    return Vec3(m.m[c * 4], m.m[c * 4 + 1], m.m[c * 4 + 2]);
}

Vec3 unit(Vec3 v)
{
    v.normalize();
    return v;
}

::testing::AssertionResult sameDirection(const Vec3& a, const Vec3& b, float tolerance = 1e-4f)
{
    // Lengths are removed first, so (160, 0, 0) matches (1, 0, 0), while opposite vectors fail.
    const Vec3 ua = unit(a), ub = unit(b);
    if (std::fabs(ua.x - ub.x) <= tolerance && std::fabs(ua.y - ub.y) <= tolerance
        && std::fabs(ua.z - ub.z) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << ua.x << ", " << ua.y << ", " << ua.z << ") is not (" << ub.x
                                         << ", " << ub.y << ", " << ub.z << ")";
}

// A running scene with one perspective camera (flag 2) at a known place.
class BillBoardGL : public testsupport::GLTestFixture {
protected:
    void SetUp() override
    {
        GLTestFixture::SetUp();
        renderer()->setClearColor(veved2d::Color4F(0, 0, 0, 1));
        scene = veved2d::Scene::create();
        director->runWithScene(scene);
        camera = veved2d::Camera::createPerspective(60.0f, float(kWidth) / float(kHeight), 1.0f, 1000.0f);
        camera->setCameraFlag(kUserMask);
        scene->addChild(camera);
        place(Vec3(0, 0, 100), Vec3(0, 0, 0));
        // Both colours are the same red, so a pixel check need not care which part of the texture
        // it hits.
        texture = spritetest::twoColourTexture("billboard-red", 20, 20, veved2d::Color4B(255, 0, 0, 255),
                                               veved2d::Color4B(255, 0, 0, 255));
    }

    void place(const Vec3& at, const Vec3& target)
    {
        // Kept for the expected directions. The position is set before lookAt, because the turn
        // towards the target depends on where the camera stands.
        cameraAt = at;
        camera->setPosition3D(at);
        camera->lookAt(target);
    }

    BoardProbe* board(BillBoard::Mode mode, const Vec3& at, veved2d::Node* parent = nullptr)
    {
        auto* b = BoardProbe::make(mode, texture);
        b->setPosition3D(at);
        (parent ? parent : scene)->addChild(b);
        b->setCameraMask(kUserMask);
        return b;
    }

    // Where the anchor lands under the board's model-view.
    static Vec3 anchorOf(BillBoard* b)
    {
        // Multiplies the matrix by the point (a.x, a.y, 0, 1). With z = 0 the third column drops
        // out, which is why elements 8 to 10 are absent.
        const veved2d::Vec2& a = b->getAnchorPointInPoints();
        const Mat4& m = b->getModelViewTransform();
        return Vec3(m.m[0] * a.x + m.m[4] * a.y + m.m[12], m.m[1] * a.x + m.m[5] * a.y + m.m[13],
                    m.m[2] * a.x + m.m[6] * a.y + m.m[14]);
    }

    veved2d::Scene* scene = nullptr;
    veved2d::Camera* camera = nullptr;
    veved2d::Texture2D* texture = nullptr;
    Vec3 cameraAt;
};

// The turn must happen about the anchor, so the anchor stays on the node's position while the z
// axis points at the camera. For the first board that axis is (10, 20, 100) - (-60, 0, 0) = (70,
// 20, 100), for the second (-30, -10, 150).
TEST_F(BillBoardGL, PointOrientedBoardsFaceTheCameraPosition)
{
    place(Vec3(10, 20, 100), Vec3(0, 0, 0));
    BoardProbe* boards[] = {board(BillBoard::Mode::VIEW_POINT_ORIENTED, Vec3(-60, 0, 0)),
                            board(BillBoard::Mode::VIEW_POINT_ORIENTED, Vec3(40, 30, -50))};
    frame();
    for (BoardProbe* b : boards) {
        const Mat4& m = b->getModelViewTransform();
        const Vec3 anchor = anchorOf(b);
        const Vec3 position = b->getPosition3D();
        EXPECT_NEAR(anchor.x, position.x, 1e-3f);
        EXPECT_NEAR(anchor.y, position.y, 1e-3f);
        EXPECT_NEAR(anchor.z, position.z, 1e-3f);
        EXPECT_TRUE(sameDirection(column(m, 2), cameraAt - position));
        EXPECT_NEAR(column(m, 0).dot(column(m, 1)), 0.0f, 1e-4f);
        EXPECT_NEAR(column(m, 0).length(), 1.0f, 1e-4f);
        EXPECT_NEAR(column(m, 1).length(), 1.0f, 1e-4f);
    }
    // Different places give different z axes, which sets this mode apart from the plane-oriented
    // one.
    EXPECT_FALSE(sameDirection(column(boards[0]->getModelViewTransform(), 2),
                               column(boards[1]->getModelViewTransform(), 2)));
}

TEST_F(BillBoardGL, PlaneOrientedBoardsShareTheViewPlaneOrientation)
{
    place(Vec3(30, 40, 100), Vec3(0, 0, 0));
    BoardProbe* a = board(BillBoard::Mode::VIEW_PLANE_ORIENTED, Vec3(-60, 0, 0));
    BoardProbe* b = board(BillBoard::Mode::VIEW_PLANE_ORIENTED, Vec3(40, 30, -50));
    frame();
    for (int c = 0; c < 3; ++c)
        EXPECT_TRUE(sameDirection(column(a->getModelViewTransform(), c), column(b->getModelViewTransform(), c))) << c;
    // A camera looks along its negative z axis, so its positive z axis runs from the target back
    // to the camera: (30, 40, 100).
    EXPECT_TRUE(sameDirection(column(a->getModelViewTransform(), 2), Vec3(30, 40, 100)));

    // Turning the camera turns them; the mode is read on every visit.
    place(Vec3(100, 0, 0), Vec3(0, 0, 0));
    frame();
    EXPECT_TRUE(sameDirection(column(a->getModelViewTransform(), 2), Vec3(1, 0, 0)));
    a->setMode(BillBoard::Mode::VIEW_POINT_ORIENTED);
    EXPECT_EQ(a->getMode(), BillBoard::Mode::VIEW_POINT_ORIENTED);
    frame();
    // From the board at x = -60 to the camera at x = 100 is 160 along x.
    EXPECT_TRUE(sameDirection(column(a->getModelViewTransform(), 2), Vec3(160, 0, 0)));
}

TEST_F(BillBoardGL, BoardAtTheCameraPositionStaysFinite)
{
    place(Vec3(5, 5, 50), Vec3(0, 0, 0));
    BoardProbe* b = board(BillBoard::Mode::VIEW_POINT_ORIENTED, Vec3(0, 0, 0));
    // The anchor exactly on the camera.
    b->setPosition3D(Vec3(5, 5, 50));
    frame();
    const Mat4& m = b->getModelViewTransform();
    for (float value : m.m)
        EXPECT_TRUE(std::isfinite(value));
    const Mat4 cameraWorld = camera->getNodeToWorldTransform();
    // Camera minus anchor is the zero vector here and cannot be normalised. The expected fallback
    // is the camera's viewing direction, its negated z axis.
    EXPECT_TRUE(sameDirection(column(m, 2), column(cameraWorld, 2) * -1.0f));
    EXPECT_NEAR(column(m, 0).length(), 1.0f, 1e-4f);
}

TEST_F(BillBoardGL, ParentScaleIsKeptPerAxis)
{
    auto* parent = veved2d::Node::create();
    parent->setPosition3D(Vec3(-20, 0, 0));
    parent->setScaleX(2);
    parent->setScaleY(3);
    parent->setScaleZ(4);
    scene->addChild(parent);
    BoardProbe* b = board(BillBoard::Mode::VIEW_POINT_ORIENTED, Vec3(5, 0, 0), parent);
    parent->setCameraMask(kUserMask);
    frame();
    const Mat4& m = b->getModelViewTransform();
    EXPECT_NEAR(column(m, 0).length(), 2.0f, 1e-4f);
    EXPECT_NEAR(column(m, 1).length(), 3.0f, 1e-4f);
    EXPECT_NEAR(column(m, 2).length(), 4.0f, 1e-4f);
    const Vec3 anchor = anchorOf(b);
    // The parent's x of -20 plus the local 5 scaled by 2 gives -10.
    EXPECT_NEAR(anchor.x, -10.0f, 1e-3f);
    EXPECT_TRUE(sameDirection(column(m, 2), cameraAt - anchor));
    // A second frame with nothing dirty rebuilds the same matrix.
    const Mat4 first = m;
    // The earlier matrix was copied because m is bound by reference and may show the new frame's
    // values. A scale applied on top of the old result would appear here as growing columns.
    frame();
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(b->getModelViewTransform().m[i], first.m[i], 1e-4f) << i;
}

TEST_F(BillBoardGL, CameraMaskWithAndWithoutChildren)
{
    BoardProbe* lone = board(BillBoard::Mode::VIEW_POINT_ORIENTED, Vec3(-30, 0, 0));
    lone->setCameraMask(4);
    BoardProbe* parent = board(BillBoard::Mode::VIEW_POINT_ORIENTED, Vec3(30, 0, 0));
    auto* child = VisitProbe::make();
    parent->addChild(child);
    // The false keeps the mask off the child, which must stay visible to the camera although its
    // parent is not drawn.
    parent->setCameraMask(4, false);
    child->setCameraMask(kUserMask);
    frame();
    EXPECT_EQ(lone->draws, 0);
    EXPECT_EQ(parent->draws, 0);
    EXPECT_GT(child->visits, 0);
    // Comparing with 9 demands both bits, 8 and 1; a flag value of 1 alone would fail.
    EXPECT_EQ(child->lastFlags & 9u, 9u) << "render as 3D and transform dirty";
    // The lone board kept its plain, unturned model-view.
    EXPECT_FLOAT_EQ(lone->getModelViewTransform().m[0], 1.0f);
    EXPECT_FLOAT_EQ(lone->getModelViewTransform().m[10], 1.0f);
}

TEST_F(BillBoardGL, QueuedTransparent3DAtGlobalOrderZeroAndDrawn)
{
    BoardProbe* b = board(BillBoard::Mode::VIEW_POINT_ORIENTED, Vec3(0, 0, 0));
    b->setScale(2.0f);
    // A non-zero order, so that the 0 expected from the command cannot come from the node's own
    // setting.
    b->setGlobalZOrder(7.0f);
    frame();
    EXPECT_GT(b->draws, 0);
    EXPECT_TRUE(b->command().isTransparent());
    EXPECT_TRUE(b->command().is3D());
    EXPECT_EQ(b->command().getGlobalOrder(), 0.0f);
    // The camera looks straight at the origin, where the board stands. At distance 100 a 60 degree
    // view reaches about 57.7 units up and down, and the scaled board is 40 units wide, so the
    // corner pixel keeps the black clear colour.
    EXPECT_TRUE(near(pixel(kWidth / 2, kHeight / 2), 255, 0, 0));
    EXPECT_TRUE(near(pixel(2, 2), 0, 0, 0));
}

TEST_F(BillBoardGL, WithoutAVisitingCameraThePlainModelViewStays)
{
    BoardProbe* b = BoardProbe::make(BillBoard::Mode::VIEW_PLANE_ORIENTED, texture);
    b->setPosition3D(Vec3(3, 4, 5));
    b->setRotation3D(Vec3(0, 30, 0));
    Mat4 parent;
    parent.translate(1, 2, 3);
    // Called outside a frame, so no camera is visiting. The node's own 30 degree rotation must
    // survive instead of being replaced by a camera orientation.
    b->visit(renderer(), parent, 1);
    const Mat4 expected = parent * b->getNodeToParentTransform();
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(b->getModelViewTransform().m[i], expected.m[i], 1e-5f) << i;
    EXPECT_EQ(b->draws, 1);
}

} // namespace
