/*
 * Pins down how a sprite frame converts between points and pixels, what its clone carries over,
 * and how frames made from a file name behave when no texture can be had. The remaining tests
 * cover the polygon mesh a frame can hold: the sign of its area, the difference between borrowed
 * quads and owned copies, and the quad counts it accepts. The frame tests depend on the director's
 * content scale, which is global and is put back to 1 after each of them.
 */
#include "engine/base/Director.h"
#include "engine/renderer/textures/Texture2D.h"
#include "engine/scene2d/sprites/PolygonInfo.h"
#include "engine/scene2d/sprites/SpriteFrame.h"

#include <gtest/gtest.h>

#include <string>

namespace veved2d {
namespace {

class SpriteFrameTest : public ::testing::Test {
protected:
    void TearDown() override { Director::getInstance()->setContentScaleFactor(1.0f); }
};

TEST_F(SpriteFrameTest, OnlyInitialisedFramesStartWithoutAnchorAndCentre)
{
    // Built directly, without a factory function: its zero anchor and zero centre rectangle count
    // as set, whereas createWithTexture leaves both marked as unset until a setter is called.
    SpriteFrame bare;
    EXPECT_TRUE(bare.hasAnchorPoint());
    EXPECT_TRUE(bare.hasCenterRect());
    EXPECT_EQ(bare.getAnchorPoint(), Vec2(0.0f, 0.0f));
    EXPECT_TRUE(bare.getCenterRect().equals(Rect::ZERO));

    auto* texture = new Texture2D();
    SpriteFrame* frame = SpriteFrame::createWithTexture(texture, Rect(0, 0, 4, 4));
    EXPECT_FALSE(frame->hasAnchorPoint());
    EXPECT_FALSE(frame->hasCenterRect());
    frame->setAnchorPoint(Vec2(0.5f, 0.0f));
    frame->setCenterRectInPixels(Rect(1, 1, 2, 2));
    EXPECT_TRUE(frame->hasAnchorPoint());
    EXPECT_TRUE(frame->hasCenterRect());
    texture->release();
}

TEST_F(SpriteFrameTest, PointsAndPixelsFollowTheContentScale)
{
    // The scale has to be set before the frame is created, because creation already converts: 8
    // points become 16 pixels.
    Director::getInstance()->setContentScaleFactor(2.0f);
    auto* texture = new Texture2D();
    SpriteFrame* frame = SpriteFrame::createWithTexture(texture, Rect(0, 0, 8, 8));
    EXPECT_TRUE(frame->getRectInPixels().equals(Rect(0, 0, 16, 16)));
    EXPECT_TRUE(frame->getOriginalSizeInPixels().equals(Size(16, 16)));

    // Each setter updates the other unit as well: 10 x 20 points give 20 x 40 pixels, and the
    // pixel rectangle (2,4,6,8) gives (1,2,3,4) in points.
    frame->setRect(Rect(0, 0, 10, 20));
    EXPECT_TRUE(frame->getRectInPixels().equals(Rect(0, 0, 20, 40)));
    frame->setRectInPixels(Rect(2, 4, 6, 8));
    EXPECT_TRUE(frame->getRect().equals(Rect(1, 2, 3, 4)));
    frame->setOffsetInPixels(Vec2(4, -2));
    EXPECT_EQ(frame->getOffset(), Vec2(2, -1));
    // Unlike setRect, this leaves the pixel value alone: it stays at the 16 x 16 from creation and
    // does not become 10 x 10.
    frame->setOriginalSize(Size(5, 5));
    EXPECT_TRUE(frame->getOriginalSizeInPixels().equals(Size(16, 16)));
    frame->setCenterRectInPixels(Rect(2, 2, 4, 4));
    EXPECT_TRUE(frame->getCenterRect().equals(Rect(1, 1, 2, 2)));
    texture->release();
}

TEST_F(SpriteFrameTest, CloneKeepsGeometryAndMeshButNotFileAnchorOrCentre)
{
    auto* texture = new Texture2D();
    SpriteFrame* frame =
        SpriteFrame::createWithTexture(texture, Rect(1, 2, 3, 4), true, Vec2(5, 6), Size(7, 8));
    frame->setAnchorPoint(Vec2(0.1f, 0.2f));
    PosColorTexQuad quad;
    PolygonInfo mesh;
    // The mesh now points at the local quad and does not own it.
    mesh.setQuad(&quad);
    frame->setPolygonInfo(mesh);

    SpriteFrame* copy = frame->clone();
    EXPECT_EQ(copy->getTexture(), texture);
    EXPECT_TRUE(copy->getRectInPixels().equals(Rect(1, 2, 3, 4)));
    EXPECT_TRUE(copy->isRotated());
    EXPECT_EQ(copy->getOffsetInPixels(), Vec2(5, 6));
    EXPECT_TRUE(copy->getOriginalSizeInPixels().equals(Size(7, 8)));
    EXPECT_FALSE(copy->hasAnchorPoint());
    EXPECT_EQ(copy->getPolygonInfo().getVertCount(), 4u);
    // The clone must have a vertex array of its own, or releasing one frame's mesh would pull it
    // from under the other.
    EXPECT_NE(copy->getPolygonInfo().triangles.verts, frame->getPolygonInfo().triangles.verts);
    texture->release();
}

TEST_F(SpriteFrameTest, FileFramesNeedAnExistingFileAndTheirClonesHaveNoTexture)
{
    // The long overload returns null for a missing file. The short one still returns a frame, and
    // the failure shows only when its texture is asked for.
    EXPECT_EQ(SpriteFrame::create("/no/such/image.png", Rect(0, 0, 1, 1), false, Vec2(), Size(1, 1)), nullptr);
    SpriteFrame* empty = SpriteFrame::create("/no/such/image.png", Rect(0, 0, 1, 1));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->getTexture(), nullptr);

    const std::string sheet = std::string(VEVED_TEST_FIXTURES) + "/sprite-sheets/sheet.plist";
    // Any existing file will do, even one that is no image, since only the clone is asked for its
    // texture.
    SpriteFrame* fromFile = SpriteFrame::create(sheet, Rect(0, 0, 2, 2));
    EXPECT_FALSE(fromFile->hasAnchorPoint());
    EXPECT_EQ(fromFile->clone()->getTexture(), nullptr);
}

TEST(PolygonInfoTest, AreaIsSignedByWinding)
{
    PosColorTexVertex verts[3];
    verts[0].vertices = Vec3(0, 0, 0);
    verts[1].vertices = Vec3(2, 0, 0);
    verts[2].vertices = Vec3(0, 2, 0);
    unsigned short ccw[3] = {0, 1, 2};
    unsigned short cw[3] = {0, 2, 1};
    PolygonInfo info;
    // The legs are 2 long, so the area is 2 * 2 / 2 = 2. Swapping the last two indices reverses
    // the winding and gives -2.
    info.setTriangles(TrianglesCommand::Triangles{verts, ccw, 3, 3});
    EXPECT_FLOAT_EQ(info.getArea(), 2.0f);
    info.setTriangles(TrianglesCommand::Triangles{verts, cw, 3, 3});
    EXPECT_FLOAT_EQ(info.getArea(), -2.0f);
    EXPECT_EQ(info.getTrianglesCount(), 1u);
}

TEST(PolygonInfoTest, CopiesOfBorrowedQuadsOwnNewArrays)
{
    PosColorTexQuad quads[2];
    quads[0].tl.vertices = Vec3(1, 2, 3);
    PolygonInfo borrowed;
    borrowed.setQuads(quads, 2);
    EXPECT_EQ(borrowed.getVertCount(), 8u);
    EXPECT_EQ(borrowed.triangles.indexCount, 12);
    // The second quad's indices start at 4, after the first quad's four vertices; its two
    // triangles share the edge 5-6.
    const unsigned short second[6] = {4, 5, 6, 7, 6, 5};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(borrowed.triangles.indices[6 + i], second[i]);

    borrowed.setQuad(&quads[0]);
    {
        PolygonInfo copy(borrowed);
        EXPECT_NE(copy.triangles.verts, borrowed.triangles.verts);
        EXPECT_EQ(copy.triangles.verts[0].vertices, Vec3(1, 2, 3));
        EXPECT_EQ(copy.triangles.indexCount, 6);
        // Self-assignment through a reference: the arrays must not be freed before they are
        // copied.
        auto& sameInfo = copy;
        copy = sameInfo;
        EXPECT_EQ(copy.getVertCount(), 4u);
        copy.releaseVertsAndIndices();
        EXPECT_EQ(copy.triangles.verts, nullptr);
    }
    // Releasing the copy must leave the borrowed quad untouched. Releasing the borrower frees
    // nothing either, so its pointer still leads to the quad.
    EXPECT_EQ(quads[0].tl.vertices, Vec3(1, 2, 3));
    borrowed.releaseVertsAndIndices();
    EXPECT_EQ(borrowed.triangles.verts, reinterpret_cast<PosColorTexVertex*>(&quads[0]));
}

TEST(PolygonInfoTest, QuadCountsOutsideTheSharedTableAreRefused)
{
    // Ten quads, so that even the refused count of 10 stays within the array.
    PosColorTexQuad quads[10];
    PolygonInfo info;
    info.setQuads(quads, 9);
    EXPECT_EQ(info.getVertCount(), 36u);
    // Nine is the largest count accepted. A refusal is logged and keeps the previous quads, so the
    // count stays at 9 * 4 = 36.
    for (int refused : {10, 0, -1}) {
        ::testing::internal::CaptureStdout();
        info.setQuads(quads, refused);
        const std::string out = ::testing::internal::GetCapturedStdout();
        EXPECT_NE(out.find("PolygonInfo::setQuads"), std::string::npos) << refused;
        EXPECT_EQ(info.getVertCount(), 36u) << refused;
    }
}

} // namespace
} // namespace veved2d
