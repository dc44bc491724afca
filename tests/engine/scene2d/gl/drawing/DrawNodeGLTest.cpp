/*
 * Checks DrawNode in two ways: the vertices its drawing calls append to the triangle, line and
 * point buffers, and the pixels and GL calls that result when a frame is rendered. The fixture
 * puts one node in a running scene; a test fills its buffers and reads counts, capacities or
 * vertices straight back from it. Tests that look at pixels call frame() in between, because
 * nothing reaches the screen before the scene is rendered. Vertices pile up from call to call
 * until clear(), so any expected count has to allow for what is already there.
 */
#include "engine/base/settings/Configuration.h"
#include "engine/renderer/Renderer.h"
#include "engine/scene2d/drawing/DrawNode.h"
#include "engine/scene2d/nodes/Scene.h"
#include "engine/scene2d/actions/SplineActions.h"

#include "support/GLCallCounter.h"
#include "support/GLTestFixture.h"
#include "support/LogCapture.h"
#include "support/VAOSwitch.h"

#include <functional>
#include <limits>
#include <memory>
#include <string>

namespace {

using testsupport::GLCallCounter::count;
using veved2d::Color4F;
using veved2d::DrawNode;
using veved2d::Vec2;

const Color4F kDrawRed(1, 0, 0, 1);

// Makes a new list on each call. The end points (0, 0) and (90, 50) matter, because the
// Catmull-Rom test expects the curve to start and finish on them.
veved2d::PointArray* drawNodeSpline()
{
    auto* points = veved2d::PointArray::createWithCapacity(4);
    points->addPoint(Vec2(0, 0));
    points->addPoint(Vec2(30, 40));
    points->addPoint(Vec2(60, 10));
    points->addPoint(Vec2(90, 50));
    return points;
}

// A draw node in a scene over black; run with vertex array objects as
// detected and forced off.
class DrawNodeGL : public testsupport::GLTestFixture, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        GLTestFixture::SetUp();
        // The switch goes in before DrawNode::create(), so that the node is built and used under
        // one setting. Where the platform has no vertex array objects, a parameter of true gives
        // false here and both runs of a test take the same path.
        vaoSwitch = std::make_unique<testsupport::VAOSwitch>(
            GetParam() && veved2d::Configuration::getInstance()->supportsVertexArrayObject());
        renderer()->setClearColor(Color4F(0, 0, 0, 1));
        scene = veved2d::Scene::create();
        director->runWithScene(scene);
        node = DrawNode::create();
        scene->addChild(node);
    }

    void TearDown() override
    {
        GLTestFixture::TearDown();
        // Dropped last, so that the chosen setting still holds while the base class tears its
        // fixture down.
        vaoSwitch.reset();
    }

    std::unique_ptr<testsupport::VAOSwitch> vaoSwitch;
    veved2d::Scene* scene = nullptr;
    DrawNode* node = nullptr;
};

struct ShapeCase {
    const char* name;
    std::function<void(DrawNode*)> draw;
    int triangles, lines, points;
};

TEST_P(DrawNodeGL, EachShapeAppendsItsVerticesToItsBuffer)
{
    const Vec2 square[] = {{10, 10}, {50, 10}, {50, 50}, {10, 50}};
    const Vec2 four[] = {{0, 0}, {1, 0}, {2, 0}, {3, 0}};
    // Lines take two vertices and triangles three. An open polygon of four points has 3 sides, so
    // 6 line vertices; closing it gives 8. A circle of 8 segments gives 18, or 9 sides, and the
    // line to the centre makes it 20. The solid circle's 18 are the 6 triangles that fill an
    // octagon. The bordered square's 30 are 6 for the inside plus 6 for each of 4 sides; with a
    // border of width 0 or alpha 0 just the inside remains.
    const ShapeCase cases[] = {
        {"point", [](DrawNode* n) { n->drawPoint(Vec2(1, 1), 4, kDrawRed); }, 0, 0, 1},
        {"points", [&](DrawNode* n) { n->drawPoints(four, 4, kDrawRed); }, 0, 0, 4},
        {"line", [](DrawNode* n) { n->drawLine(Vec2(0, 0), Vec2(5, 5), kDrawRed); }, 0, 2, 0},
        {"rect", [](DrawNode* n) { n->drawRect(Vec2(0, 0), Vec2(5, 5), kDrawRed); }, 0, 8, 0},
        {"rect4", [&](DrawNode* n) { n->drawRect(four[0], four[1], four[2], four[3], kDrawRed); }, 0, 8, 0},
        {"open poly", [&](DrawNode* n) { n->drawPoly(four, 4, false, kDrawRed); }, 0, 6, 0},
        {"closed poly", [&](DrawNode* n) { n->drawPoly(four, 4, true, kDrawRed); }, 0, 8, 0},
        {"circle", [](DrawNode* n) { n->drawCircle(Vec2(40, 40), 10, 0, 8, false, kDrawRed); }, 0, 18, 0},
        {"circle+centre", [](DrawNode* n) { n->drawCircle(Vec2(40, 40), 10, 0, 8, true, kDrawRed); }, 0, 20, 0},
        {"quad bezier", [](DrawNode* n) { n->drawQuadBezier(Vec2(0, 0), Vec2(5, 9), Vec2(9, 0), 10, kDrawRed); }, 0,
         20, 0},
        {"cubic bezier",
         [](DrawNode* n) { n->drawCubicBezier(Vec2(0, 0), Vec2(3, 9), Vec2(6, 9), Vec2(9, 0), 7, kDrawRed); }, 0, 14,
         0},
        {"spline", [](DrawNode* n) { n->drawCardinalSpline(drawNodeSpline(), 0.2f, 12, kDrawRed); }, 0, 24, 0},
        {"triangle", [](DrawNode* n) { n->drawTriangle(Vec2(0, 0), Vec2(5, 0), Vec2(0, 5), kDrawRed); }, 3, 0, 0},
        {"solid rect", [](DrawNode* n) { n->drawSolidRect(Vec2(0, 0), Vec2(5, 5), kDrawRed); }, 6, 0, 0},
        {"solid circle", [](DrawNode* n) { n->drawSolidCircle(Vec2(40, 40), 10, 0, 8, kDrawRed); }, 18, 0, 0},
        {"bordered polygon", [&](DrawNode* n) { n->drawPolygon(square, 4, kDrawRed, 1, kDrawRed); }, 30, 0, 0},
        {"borderless polygon", [&](DrawNode* n) { n->drawPolygon(square, 4, kDrawRed, 0, kDrawRed); }, 6, 0, 0},
        {"invisible border", [&](DrawNode* n) { n->drawPolygon(square, 4, kDrawRed, 2, Color4F(1, 0, 0, 0)); }, 6, 0,
         0},
        {"dot", [](DrawNode* n) { n->drawDot(Vec2(5, 5), 3, kDrawRed); }, 6, 0, 0},
        {"segment", [](DrawNode* n) { n->drawSegment(Vec2(0, 0), Vec2(9, 9), 2, kDrawRed); }, 18, 0, 0},
    };
    for (const ShapeCase& shape : cases) {
        // Without this the vertices of the earlier shapes would be counted with those of the
        // current one.
        node->clear();
        shape.draw(node);
        EXPECT_EQ(node->getTriangleVertexCount(), shape.triangles) << shape.name;
        EXPECT_EQ(node->getLineVertexCount(), shape.lines) << shape.name;
        EXPECT_EQ(node->getPointVertexCount(), shape.points) << shape.name;
    }
}

TEST_P(DrawNodeGL, DegenerateShapesAppendNothingAndLogOnce)
{
    const Vec2 two[] = {{0, 0}, {5, 5}};
    auto* empty = veved2d::PointArray::createWithCapacity(1);
    // Each call has too little to draw: two corners for a filled polygon, zero segments, an empty
    // control list, or a count of 0 or -3.
    const std::function<void()> cases[] = {
        [&] { node->drawPolygon(two, 2, kDrawRed, 1, kDrawRed); },
        [&] { node->drawSolidPoly(two, 2, kDrawRed); },
        [&] { node->drawCircle(Vec2(0, 0), 5, 0, 0, true, kDrawRed); },
        [&] { node->drawSolidCircle(Vec2(0, 0), 5, 0, 0, kDrawRed); },
        [&] { node->drawQuadBezier(Vec2(0, 0), Vec2(1, 1), Vec2(2, 0), 0, kDrawRed); },
        [&] { node->drawCubicBezier(Vec2(0, 0), Vec2(1, 1), Vec2(2, 1), Vec2(3, 0), 0, kDrawRed); },
        [&] { node->drawCardinalSpline(empty, 0.5f, 10, kDrawRed); },
        [&] { node->drawCatmullRom(drawNodeSpline(), 0, kDrawRed); },
        [&] { node->drawPoints(two, 0, kDrawRed); },
        [&] { node->drawPoints(two, -3, 2, kDrawRed); },
    };
    int index = 0;
    for (const auto& draw : cases) {
        EXPECT_EQ(testsupport::lineCount(testsupport::logOf(draw)), 1) << "case " << index;
        ++index;
    }
    // Nothing is cleared between the cases, so one total of zero at the end covers them all.
    EXPECT_EQ(node->getTriangleVertexCount(), 0);
    EXPECT_EQ(node->getLineVertexCount(), 0);
    EXPECT_EQ(node->getPointVertexCount(), 0);
}

TEST_P(DrawNodeGL, CatmullRomIsTheCardinalSplineOfTensionOneHalf)
{
    node->drawCatmullRom(drawNodeSpline(), 16, kDrawRed);
    auto* other = DrawNode::create();
    other->drawCardinalSpline(drawNodeSpline(), 0.5f, 16, kDrawRed);
    ASSERT_EQ(node->getLineVertexCount(), other->getLineVertexCount());
    for (int i = 0; i < node->getLineVertexCount(); ++i) {
        EXPECT_FLOAT_EQ(node->getLineVertices()[i].vertices.x, other->getLineVertices()[i].vertices.x);
        EXPECT_FLOAT_EQ(node->getLineVertices()[i].vertices.y, other->getLineVertices()[i].vertices.y);
    }
    // The spline passes through its first and last control points.
    EXPECT_NEAR(node->getLineVertices()[0].vertices.x, 0.0f, 1e-4f);
    const auto& last = node->getLineVertices()[node->getLineVertexCount() - 1].vertices;
    EXPECT_NEAR(last.x, 90.0f, 1e-3f);
    EXPECT_NEAR(last.y, 50.0f, 1e-3f);
}

TEST_P(DrawNodeGL, BuffersStartAtTheirCapacitiesGrowByDoublingAndSurviveClear)
{
    EXPECT_FLOAT_EQ(node->getLineWidth(), 2.0f);
    EXPECT_EQ(node->getTriangleCapacity(), 512);
    EXPECT_EQ(node->getPointCapacity(), 64);
    EXPECT_EQ(node->getLineCapacity(), 256);

    // One segment is 18 vertices. 28 of them make 504, which fits in 512; the 29th needs 522 and
    // forces the doubling to 1024.
    for (int i = 0; i < 28; ++i) // 504 vertices
        node->drawSegment(Vec2(0, 0), Vec2(10, 0), 1, kDrawRed);
    EXPECT_EQ(node->getTriangleCapacity(), 512);
    node->drawSegment(Vec2(0, 0), Vec2(10, 0), 1, kDrawRed);
    EXPECT_EQ(node->getTriangleVertexCount(), 522);
    EXPECT_EQ(node->getTriangleCapacity(), 1024);

    // A request larger than the capacity grows by the request.
    std::vector<Vec2> many(200, Vec2(1, 1));
    // Doubling 64 would give 128, too few for 200 points, so the capacity becomes 64 + 200 = 264.
    node->drawPoints(many.data(), 200, kDrawRed);
    EXPECT_EQ(node->getPointCapacity(), 64 + 200);

    // A width other than the default is set so that the last check can tell that clear() puts it
    // back to 2, while the capacities stay as they grew.
    node->setLineWidth(7);
    node->clear();
    EXPECT_EQ(node->getTriangleVertexCount(), 0);
    EXPECT_EQ(node->getPointVertexCount(), 0);
    EXPECT_EQ(node->getTriangleCapacity(), 1024);
    EXPECT_EQ(node->getPointCapacity(), 264);
    EXPECT_FLOAT_EQ(node->getLineWidth(), 2.0f);
}

// Requests whose vertices no buffer can count are refused before anything
// is read or written (the point lists here are shorter than claimed).
TEST_P(DrawNodeGL, RequestsPastTheVertexCountLimitAppendNothing)
{
    const Vec2 four[] = {{0, 0}, {5, 0}, {5, 5}, {0, 5}};
    // This point makes the first case overflow: INT_MAX points alone still fit an int, but 1 +
    // INT_MAX do not. It must also come through all the refusals, hence the final count of 1.
    node->drawPoint(Vec2(1, 1), 2, kDrawRed);
    const unsigned int allSegments = std::numeric_limits<unsigned int>::max();
    // The requests pass the limit in several ways. A bordered polygon of n corners takes 3(n - 2)
    // + 6n vertices, so 300,000,000 corners need about 2.7 billion, more than the 2,147,483,647 an
    // int holds. A closed outline of 0x80000000 points needs 2 to the power 32, which wraps to 0
    // in 32 bits. Adding one to the largest unsigned segment count wraps to 0 as well, so the size
    // has to be judged before such a sum is made.
    const std::function<void()> cases[] = {
        [&] { node->drawPoints(four, std::numeric_limits<int>::max(), kDrawRed); },
        [&] { node->drawPolygon(four, 300000000, kDrawRed, 1, kDrawRed); },
        [&] { node->drawPoly(four, 0x80000000u, true, kDrawRed); },
        [&] { node->drawQuadBezier(Vec2(0, 0), Vec2(1, 1), Vec2(2, 0), allSegments, kDrawRed); },
        [&] { node->drawCubicBezier(Vec2(0, 0), Vec2(1, 1), Vec2(2, 1), Vec2(3, 0), allSegments, kDrawRed); },
        [&] { node->drawCardinalSpline(drawNodeSpline(), 0.5f, allSegments, kDrawRed); },
        [&] { node->drawCircle(Vec2(0, 0), 5, 0, allSegments, true, kDrawRed); },
    };
    int index = 0;
    for (const auto& draw : cases) {
        EXPECT_EQ(testsupport::lineCount(testsupport::logOf(draw)), 1) << "case " << index;
        ++index;
    }
    EXPECT_EQ(node->getTriangleVertexCount(), 0);
    EXPECT_EQ(node->getLineVertexCount(), 0);
    EXPECT_EQ(node->getPointVertexCount(), 1);
    EXPECT_EQ(node->getPointCapacity(), 64);
}

TEST_P(DrawNodeGL, AnEmptyNodeDrawsNothingAndEachBufferIsOneDrawCall)
{
    frame();
    EXPECT_EQ(renderer()->getDrawnBatches(), 0u);

    node->drawSolidRect(Vec2(10, 10), Vec2(30, 30), kDrawRed);
    node->drawLine(Vec2(40, 10), Vec2(40, 60), Color4F(0, 1, 0, 1));
    node->drawPoint(Vec2(60, 60), 6, Color4F(0, 0, 1, 1));
    testsupport::GLCallCounter::reset();
    frame();
    // The rectangle, line and point land in three different buffers, so there are three uploads
    // and three draws; their 9 vertices are 6, 2 and 1.
    EXPECT_EQ(count("glDrawArrays"), 3);
    EXPECT_EQ(count("glBufferData"), 3);
    EXPECT_EQ(renderer()->getDrawnBatches(), 3u);
    EXPECT_EQ(renderer()->getDrawnVertices(), 6u + 2u + 1u);
    EXPECT_TRUE(near(pixel(20, 20), 255, 0, 0));
    EXPECT_TRUE(near(pixel(40, 35), 0, 255, 0, 2));
    EXPECT_TRUE(near(pixel(60, 60), 0, 0, 255));
    EXPECT_TRUE(near(pixel(50, 20), 0, 0, 0));

    // Unchanged buffers are not uploaded again.
    testsupport::GLCallCounter::reset();
    frame();
    EXPECT_EQ(count("glBufferData"), 0);
    EXPECT_EQ(count("glDrawArrays"), 3);
}

TEST_P(DrawNodeGL, ShapesDrawnAfterClearReplaceTheOldOnes)
{
    node->drawSolidRect(Vec2(10, 10), Vec2(30, 30), kDrawRed);
    frame();
    ASSERT_TRUE(near(pixel(20, 20), 255, 0, 0));
    node->clear();
    frame();
    EXPECT_TRUE(near(pixel(20, 20), 0, 0, 0));
    node->drawSolidRect(Vec2(100, 60), Vec2(120, 80), Color4F(0, 1, 0, 1));
    frame();
    EXPECT_TRUE(near(pixel(20, 20), 0, 0, 0));
    EXPECT_TRUE(near(pixel(110, 70), 0, 255, 0));
}

TEST_P(DrawNodeGL, ADotIsADiscWithTransparentCorners)
{
    // The dot's two triangles cover the square from (50, 30) to (110, 90). A pixel 25 from the
    // centre is within the radius of 30, while each corner probe is 27 off on both axes, about
    // 38.2 from the centre, so it must stay black although the square covers it.
    node->drawDot(Vec2(80, 60), 30, Color4F(1, 1, 1, 1));
    frame();
    EXPECT_TRUE(near(pixel(80, 60), 255, 255, 255));
    EXPECT_TRUE(near(pixel(80 + 25, 60), 255, 255, 255));
    EXPECT_TRUE(near(pixel(80, 60 - 25), 255, 255, 255));
    // Inside the square, outside the disc.
    for (const auto& corner : {Vec2(53, 33), Vec2(107, 33), Vec2(53, 87), Vec2(107, 87)})
        EXPECT_TRUE(near(pixel(static_cast<int>(corner.x), static_cast<int>(corner.y)), 0, 0, 0))
            << corner.x << ", " << corner.y;
}

TEST_P(DrawNodeGL, OpacityZeroHidesEveryBufferButKeepsTheColours)
{
    node->drawSolidRect(Vec2(10, 10), Vec2(30, 30), kDrawRed);
    node->drawLine(Vec2(40, 10), Vec2(40, 60), kDrawRed);
    node->drawPoint(Vec2(60, 60), 6, kDrawRed);
    node->setOpacity(0);
    frame();
    EXPECT_TRUE(near(pixel(20, 20), 0, 0, 0));
    EXPECT_TRUE(near(pixel(40, 35), 0, 0, 0));
    EXPECT_TRUE(near(pixel(60, 60), 0, 0, 0));
    // The stored vertices still have full red and full alpha: the opacity acts when the node is
    // drawn, not on the buffers. That is why setting it back to 255 shows the shapes again without
    // drawing them anew.
    EXPECT_EQ(node->getTriangleVertices()[0].colors.r, 255);
    EXPECT_EQ(node->getTriangleVertices()[0].colors.a, 255);

    node->setOpacity(255);
    frame();
    EXPECT_TRUE(near(pixel(20, 20), 255, 0, 0));
}

TEST_P(DrawNodeGL, AnIsolatedNodeIgnoresItsParentsTransform)
{
    node->removeFromParent();
    auto* parent = veved2d::Node::create();
    // The offset carries the rectangle to (110, 70)-(130, 90), so pixel (120, 80) shows the
    // parent's transform in use and pixel (20, 20) shows it ignored.
    parent->setPosition(100, 60);
    scene->addChild(parent);
    parent->addChild(node);
    node->drawSolidRect(Vec2(10, 10), Vec2(30, 30), kDrawRed);
    frame();
    EXPECT_TRUE(near(pixel(120, 80), 255, 0, 0));
    EXPECT_TRUE(near(pixel(20, 20), 0, 0, 0));
    node->setIsolated(true);
    frame();
    EXPECT_TRUE(near(pixel(20, 20), 255, 0, 0));
    EXPECT_TRUE(near(pixel(120, 80), 0, 0, 0));
    node->setIsolated(false);
    frame();
    EXPECT_TRUE(near(pixel(120, 80), 255, 0, 0));
}

INSTANTIATE_TEST_SUITE_P(VAO, DrawNodeGL, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "WithVAO" : "WithoutVAO";
                         });

} // namespace
