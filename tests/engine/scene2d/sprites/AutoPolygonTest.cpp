/*
 * Drives AutoPolygon over small PNG masks written to a temporary directory, first through its
 * separate steps and then as a whole. The steps pass data along: a traced pixel outline is
 * simplified, grown and clamped to a rect, then cut into triangles, so an early failure shows up
 * as an empty mesh at the end. Image rows count downwards while mesh y counts upwards, so the
 * expectations flip one against the other. Log text is captured with logOf, because failures are
 * reported there and as empty results. The Director's content scale factor is shared state, and
 * the test that changes it sets it back.
 */
#include "engine/base/Director.h"
#include "engine/scene2d/sprites/AutoPolygon.h"

#include "AutoPolygonTestSupport.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using veved2d::AutoPolygon;
using veved2d::PolygonInfo;
using veved2d::Rect;
using veved2d::Vec2;
namespace apt = autopolygontest;

using testsupport::lineCount;
using testsupport::logOf;

// GoogleTest builds a new fixture object for each test, so each one has its own directory and
// squareFile can reuse one file name.
class AutoPolygonTest : public ::testing::Test {
protected:
    // The 4 x 4 square at columns and rows 2 to 5 of an 8 x 8 image.
    std::string squareFile() { return apt::writeMaskPNG(dir, "square.png", 8, 8, apt::box(2, 2, 5, 5)); }

    testsupport::TempDir dir;
};

TEST_F(AutoPolygonTest, TracesTheSquareFixture)
{
    const std::string file = squareFile();
    AutoPolygon polygon(file);
    ASSERT_TRUE(polygon.isLoaded());
    const Rect whole = polygon.pixelRect(Rect::ZERO);
    EXPECT_TRUE(whole.equals(Rect(0, 0, 8, 8)));
    // The first opaque pixel is column 2, row 2, yet the answer is (2, 3): y is one more than the
    // row. With no pixel over the threshold the answer is (8, 8), which is no pixel of the image.
    EXPECT_EQ(polygon.findFirstOpaquePixel(whole, 0.05f), Vec2(2, 3));
    // Alpha must exceed the threshold.
    EXPECT_EQ(polygon.findFirstOpaquePixel(whole, 255.0f), Vec2(8, 8));

    // Points lie on pixel borders, so columns 2 to 5 span x from 2 to 6. The last point, (2, 5),
    // is no corner: it lies on the left side, on the way back to the start.
    const std::vector<Vec2> contour{{2, 2}, {6, 2}, {6, 6}, {2, 6}, {2, 5}};
    EXPECT_EQ(polygon.walkContour(whole, Vec2(2, 3), 0.05f), contour);
    EXPECT_EQ(polygon.traceOutline(whole, 0.05f), contour);

    std::vector<Vec2> reduced;
    // Five points are too few to reduce: they come back unchanged with a log line. Fewer than
    // three, as in the next call, give an empty outline instead.
    const std::string log = logOf([&] { reduced = polygon.simplifyOutline(contour, whole, 2.0f); });
    EXPECT_EQ(reduced, contour);
    EXPECT_EQ(log, "AUTOPOLYGON: cannot reduce points for " + file + " e: 2.000000\n");
    EXPECT_NE(logOf([&] { reduced = polygon.simplifyOutline({{0, 0}, {1, 1}}, whole, 2.0f); })
                  .find("cannot reduce points for " + file + " that has less than 3 points in input, e: 2.000000"),
              std::string::npos);
    EXPECT_TRUE(reduced.empty());
}

TEST_F(AutoPolygonTest, TheGrownSquareFillsTheImageWithTwoTriangles)
{
    const std::string file = squareFile();
    PolygonInfo info;
    // The outline spans 2 to 6 and has to grow by 2 on each side to reach the borders; the clamp
    // stops it there, which gives the area of 8 x 8 = 64.
    logOf([&] { info = AutoPolygon::generatePolygon(file); });
    // Two triangles on one edge share it: 4 vertices, 6 indices.
    ASSERT_EQ(info.getVertCount(), 4u);
    ASSERT_EQ(info.triangles.indexCount, 6);
    apt::expectWellFormedMesh(info);
    EXPECT_FLOAT_EQ(info.getArea(), 64.0f);
    EXPECT_TRUE(info.getRect().equals(Rect(0, 0, 8, 8)));
    EXPECT_EQ(info.getFilename(), file);
    // With x and y each 0 or 8, and four distinct positions checked by expectWellFormedMesh, the
    // vertices can only be the four corners. The v coordinate runs against y: the top edge, y = 8,
    // has v = 0.
    for (int i = 0; i < 4; ++i) {
        const veved2d::PosColorTexVertex& v = info.triangles.verts[i];
        EXPECT_TRUE(v.vertices.x == 0 || v.vertices.x == 8) << i;
        EXPECT_TRUE(v.vertices.y == 0 || v.vertices.y == 8) << i;
        EXPECT_FLOAT_EQ(v.texCoords.u, v.vertices.x / 8) << i;
        EXPECT_FLOAT_EQ(v.texCoords.v, 1 - v.vertices.y / 8) << i;
        EXPECT_EQ(v.colors, veved2d::Color4B(255, 255, 255, 255));
    }
}

struct ShapeCase {
    // Used both as the trace label and as the PNG's file name, so it must be unique and valid in a
    // path.
    const char* name;
    apt::Mask mask;
};

TEST_F(AutoPolygonTest, ShapesGiveSharedTrianglesCoveringTheirPixels)
{
    constexpr int side = 40;
    const ShapeCase shapes[] = {
        {"disc", apt::disc(20, 20, 14)},
        {"l-shape", apt::either(apt::box(5, 5, 14, 34), apt::box(5, 25, 34, 34))},
        {"ring", apt::ring(20, 20, 8, 15)},
    };
    for (const ShapeCase& shape : shapes) {
        SCOPED_TRACE(shape.name);
        const std::string file = apt::writeMaskPNG(dir, std::string(shape.name) + ".png", side, side, shape.mask);
        PolygonInfo info;
        logOf([&] { info = AutoPolygon::generatePolygon(file, Rect::ZERO, 1.0f); });
        apt::expectWellFormedMesh(info);
        // More indices than vertices: corners are shared between triangles.
        EXPECT_LT(info.triangles.vertCount, info.triangles.indexCount);
        EXPECT_GT(info.getArea(), 0.0f) << "counter-clockwise triangles";
        // The vertices are held inside the image below, so an area above 40 x 40 = 1600 would mean
        // overlapping triangles. The 0.01 allows for float rounding.
        EXPECT_LE(info.getArea(), side * side + 0.01f);
        for (int i = 0; i < info.triangles.vertCount; ++i) {
            const veved2d::PosColorTexVertex& v = info.triangles.verts[i];
            EXPECT_GE(v.vertices.x, 0.0f);
            EXPECT_LE(v.vertices.x, side);
            EXPECT_GE(v.vertices.y, 0.0f);
            EXPECT_LE(v.vertices.y, side);
            EXPECT_FLOAT_EQ(v.texCoords.u, v.vertices.x / side);
            EXPECT_FLOAT_EQ(v.texCoords.v, (side - v.vertices.y) / side);
        }
        // Samples pixel centres, with the row flipped: row 0 is at y = 39.5 and row 39 at y = 0.5.
        // Only opaque pixels are asked about, so the hole of the ring may be covered or not.
        int uncovered = 0;
        for (int row = 0; row < side; ++row)
            for (int column = 0; column < side; ++column)
                if (shape.mask(column, row) && !apt::meshCovers(info, column + 0.5f, side - row - 0.5f))
                    ++uncovered;
        EXPECT_EQ(uncovered, 0);
        // Tight: the corners of the image stay out of the mesh.
        EXPECT_FALSE(apt::meshCovers(info, 0.5f, 0.5f));
        EXPECT_FALSE(apt::meshCovers(info, side - 0.5f, side - 0.5f));
    }
}

TEST_F(AutoPolygonTest, RectsInPointsAndRectsCutToTheImage)
{
    const std::string file = squareFile();
    veved2d::Director* director = veved2d::Director::getInstance();
    director->setContentScaleFactor(2.0f);
    {
        AutoPolygon polygon(file);
        // Points times the scale of 2 give pixels: (1, 1, 2, 3) becomes (2, 2, 4, 6), which ends
        // at column 6 and row 8 and so needs no cutting.
        EXPECT_TRUE(polygon.pixelRect(Rect(1, 1, 2, 3)).equals(Rect(2, 2, 4, 6)));
        EXPECT_TRUE(polygon.pixelRect(Rect::ZERO).equals(Rect(0, 0, 8, 8)));
        PolygonInfo info;
        logOf([&] { info = polygon.buildPolygonInfo(); });
        ASSERT_EQ(info.getVertCount(), 4u);
        // Points are half the pixels; texture coordinates span the image.
        EXPECT_FLOAT_EQ(info.getArea(), 16.0f);
        for (int i = 0; i < 4; ++i) {
            const veved2d::PosColorTexVertex& v = info.triangles.verts[i];
            EXPECT_FLOAT_EQ(v.texCoords.u, v.vertices.x / 4) << i;
            EXPECT_FLOAT_EQ(v.texCoords.v, 1 - v.vertices.y / 4) << i;
        }
    }
    // The rest of this test reads rects as pixels, which holds only at a scale of 1.
    director->setContentScaleFactor(1.0f);

    // The right half and far beyond it: cut to columns 4 to 7.
    PolygonInfo info;
    logOf([&] { info = AutoPolygon::generatePolygon(file, Rect(4, 0, 100, 8), 1.0f); });
    EXPECT_TRUE(info.getRect().equals(Rect(4, 0, 4, 8)));
    apt::expectWellFormedMesh(info);
    // Positions start at the left edge of the cut rect, but texture coordinates still refer to the
    // whole image: x = 0 gives u = 0.5 and x = 4 gives u = 1.
    for (int i = 0; i < info.triangles.vertCount; ++i) {
        const veved2d::PosColorTexVertex& v = info.triangles.verts[i];
        EXPECT_GE(v.vertices.x, 0.0f);
        EXPECT_LE(v.vertices.x, 4.0f);
        EXPECT_FLOAT_EQ(v.texCoords.u, (v.vertices.x + 4) / 8);
    }
}

TEST_F(AutoPolygonTest, RefusedInputsGiveEmptyResultsWithOneLine)
{
    const std::string square = squareFile();
    const std::string clear = apt::writeMaskPNG(dir, "clear.png", 8, 8, [](int, int) { return false; });
    // An RGB pixel takes three bytes, so 4 x 4 pixels need 48. Without an alpha channel there is
    // nothing to trace by.
    const imagetest::Bytes rgb = imagetest::encodePNG({4, 4, PNG_COLOR_TYPE_RGB, 8, imagetest::Bytes(48, 200), {}, {}});
    const std::string opaqueRGB = dir.write("rgb.png", std::string(rgb.begin(), rgb.end()));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Refusal {
        const char* what;
        std::string file;
        Rect rect;
        float epsilon;
        // A fragment looked up in the log, so the path and other details need not be spelled out.
        const char* line;
    };
    const Refusal refusals[] = {
        {"missing file", dir / "missing.png", Rect::ZERO, 2.0f, "AUTOPOLYGON: cannot load the image"},
        {"not RGBA8888", opaqueRGB, Rect::ZERO, 2.0f, "is not an RGBA8888 image"},
        {"nothing opaque", clear, Rect::ZERO, 2.0f, "has no pixel above the threshold"},
        {"rect beside the image", square, Rect(20, 0, 5, 5), 2.0f, "lies outside the 8 x 8 pixels"},
        {"negative rect", square, Rect(4, 4, -2, -2), 2.0f, "lies outside"},
        {"epsilon not a number", square, Rect::ZERO, nan, "must be numbers"},
    };
    for (const Refusal& refusal : refusals) {
        SCOPED_TRACE(refusal.what);
        PolygonInfo info;
        const std::string log = logOf(
            [&] { info = AutoPolygon::generatePolygon(refusal.file, refusal.rect, refusal.epsilon); });
        EXPECT_EQ(info.getVertCount(), 0u);
        EXPECT_EQ(info.triangles.indexCount, 0);
        // Exactly one line means that a refusal ends the work: no later step may add its own
        // complaint about the empty outline.
        EXPECT_EQ(lineCount(log), 1) << log;
        EXPECT_NE(log.find(refusal.line), std::string::npos) << log;
    }
}

TEST_F(AutoPolygonTest, APixelTheTracerCannotSeeGivesAnEmptyResult)
{
    // The tracer never looks at the last column, so a pixel there starts a
    // walk on no boundary, which ends where it began.
    const std::string file = apt::writeMaskPNG(dir, "edge.png", 8, 8, apt::box(7, 3, 7, 3));
    AutoPolygon polygon(file);
    EXPECT_EQ(polygon.traceOutline(Rect(0, 0, 8, 8), 0.05f), std::vector<Vec2>{Vec2(7, 4)});
    PolygonInfo info;
    // Steps given fewer than three points log lines of their own, so the triangulation message is
    // searched for rather than compared with the whole log.
    const std::string log = logOf([&] { info = polygon.buildPolygonInfo(); });
    EXPECT_EQ(info.getVertCount(), 0u);
    EXPECT_NE(log.find("cannot triangulate " + file + " with less than 3 points"), std::string::npos) << log;
}

TEST_F(AutoPolygonTest, SimplifyingClampsEpsilonAndJoinsTheEnds)
{
    AutoPolygon polygon(squareFile());
    // A bump 5 high on a flat run: an epsilon of 100 is cut to half the
    // shorter side, 4, which keeps the bump.
    const std::vector<Vec2> bump{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 5}, {5, 0}, {6, 0}, {7, 0}, {8, 0}};
    // The bump is 5 from the line between the ends, more than 4, so it stays. The outline then
    // splits there, and (3, 0), about 2.34 from the line to the bump, is dropped with the rest.
    EXPECT_EQ(polygon.simplifyOutline(bump, Rect(0, 0, 8, 10), 100.0f), (std::vector<Vec2>{{0, 0}, {4, 5}, {8, 0}}));
    // Called directly, with no rect to clamp by. A distance equal to epsilon is not enough to keep
    // a point: it must be greater.
    EXPECT_EQ(polygon.douglasPeucker(bump, 5.0f), (std::vector<Vec2>{{0, 0}, {8, 0}}));

    // The last point lies 0.5 above the first: it is dropped and the first
    // takes its height.
    const std::vector<Vec2> loop{{0, 0}, {4, 0}, {8, 0}, {8, 4}, {8, 8}, {4, 8}, {0, 8}, {0, 4}, {0, 0.5f}};
    // Half of 16 is 8, so the epsilon of 2 applies uncut. The midpoints of the sides go as well,
    // since they lie on or close to the lines between the corners.
    const std::vector<Vec2> reduced = polygon.simplifyOutline(loop, Rect(0, 0, 16, 16), 2.0f);
    EXPECT_EQ(reduced, (std::vector<Vec2>{{0, 0.5f}, {8, 0}, {8, 8}, {0, 8}}));

    struct Distance {
        Vec2 p, start, end;
        float expected;
    };
    // A vertical line has no finite slope, so it needs its own case, where the distance is the
    // difference in x. For slope 2, the point (1, 0) is 2 / sqrt(5), about 0.894, from y = 2x.
    const Distance distances[] = {
        {{3, 1}, {0, 0}, {0, 5}, 3.0f},        // vertical line
        {{2, 4}, {0, 1}, {5, 1}, 3.0f},        // horizontal line
        {{0, 1}, {0, 0}, {1, 1}, 0.70710677f}, // slope 1
        {{1, 0}, {0, 0}, {2, 4}, 0.8944272f},  // slope 2
    };
    for (const Distance& d : distances)
        EXPECT_FLOAT_EQ(polygon.distanceToLine(d.p, d.start, d.end), d.expected);
}

TEST_F(AutoPolygonTest, GrowingAndClampingFailures)
{
    const std::string file = squareFile();
    AutoPolygon polygon(file);
    const Rect whole(0, 0, 8, 8);
    // Only one pixel wide, so moving the sides inwards by more than half a pixel leaves nothing.
    const std::vector<Vec2> unit{{1, 1}, {2, 1}, {2, 2}, {1, 2}};
    std::vector<Vec2> grown;

    // Shrinking the outline away leaves nothing: the input is kept.
    std::string log = logOf([&] { grown = polygon.growOutline(unit, whole, -5.0f); });
    EXPECT_EQ(grown, unit);
    EXPECT_EQ(log, "AUTOPOLYGON: Clipper failed to expand the points\n");

    // An outline beyond the rect clamps to nothing.
    const std::vector<Vec2> away{{100, 100}, {110, 100}, {110, 110}};
    log = logOf([&] { grown = polygon.growOutline(away, whole, 1.0f); });
    // Unlike the failed expansion above, which returns its input, a failed clamp returns no
    // points: even grown by 1, this outline stays far outside 0 to 8.
    EXPECT_TRUE(grown.empty());
    EXPECT_NE(log.find("Clipper failed to clamp the points of " + file), std::string::npos) << log;

    log = logOf([&] { grown = polygon.growOutline({{0, 0}, {1, 1}}, whole, 1.0f); });
    EXPECT_TRUE(grown.empty());
    EXPECT_NE(log.find("cannot expand points for " + file + " with less than 3 points, e: 1.000000"),
              std::string::npos);

    // A huge margin is the whole rect.
    logOf([&] { grown = polygon.growOutline(unit, whole, 1e30f); });
    // 1e30 is far past the largest 64-bit integer, about 9.2e18, so this guards against overflow
    // if the margin becomes an integer coordinate.
    EXPECT_EQ(grown.size(), 4u);
    for (const Vec2& p : grown) {
        EXPECT_TRUE(p.x == 0 || p.x == 8);
        EXPECT_TRUE(p.y == 0 || p.y == 8);
    }
}

TEST_F(AutoPolygonTest, TriangulatingOutlines)
{
    AutoPolygon polygon(squareFile());
    struct Outline {
        const char* what;
        std::vector<Vec2> points;
        int vertices;
        int indices;
        float area;
    };
    // The notch cuts a triangle of 6 x 4 / 2 = 12 out of the 36 of the full square, leaving 24.
    // The bow tie is two triangles of area 4 meeting at the crossing, hence five vertices but six
    // indices.
    const Outline outlines[] = {
        {"square", {{0, 0}, {4, 0}, {4, 4}, {0, 4}}, 4, 6, 16.0f},
        // Concave: the notch stays out of the mesh.
        {"notched", {{0, 0}, {6, 0}, {6, 6}, {3, 2}, {0, 6}}, 5, 9, 24.0f},
        // The edges cross at (2, 2), which becomes a shared corner.
        {"bow tie", {{0, 0}, {4, 4}, {4, 0}, {0, 4}}, 5, 6, 8.0f},
        {"collinear", {{0, 0}, {1, 1}, {2, 2}}, 0, 0, 0.0f},
        {"two points", {{0, 0}, {1, 1}}, 0, 0, 0.0f},
    };
    for (const Outline& outline : outlines) {
        SCOPED_TRACE(outline.what);
        // Only the triangles are filled in, which is enough for getArea and the mesh check to work
        // on them.
        PolygonInfo info;
        const std::string log =
            logOf([&] { info.triangles = polygon.triangulateOutline(outline.points); });
        EXPECT_EQ(info.triangles.vertCount, outline.vertices);
        EXPECT_EQ(info.triangles.indexCount, outline.indices);
        EXPECT_FLOAT_EQ(info.getArea(), outline.area);
        if (outline.vertices > 0)
            apt::expectWellFormedMesh(info);
        else
            EXPECT_NE(log.find("AUTOPOLYGON:"), std::string::npos);
    }
}

} // namespace
