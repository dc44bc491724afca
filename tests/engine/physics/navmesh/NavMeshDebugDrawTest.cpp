/*
 * Checks a debug-draw recorder that keeps vertices in one shared list and batches as ranges into
 * it. A batch gets its primitive and line width from begin, carries the depth mask in force while
 * it is open, and is listed once it ends. Points and quads are recorded with primitive 0, which
 * marks them as not drawn. Packed 32-bit colours come out as four floats from 0 to 1.
 */
#include "engine/physics/navmesh/NavMeshDebugDraw.h"
#include "engine/platform/view/GL.h"

#include <gtest/gtest.h>

namespace {

using veved2d::NavMeshDebugDraw;

TEST(NavMeshDebugDraw, BatchRules)
{
    NavMeshDebugDraw dd;
    dd.vertex(1, 2, 3, duRGBA(255, 0, 0, 255));
    dd.end();
    EXPECT_TRUE(dd.getVertices().empty()) << "outside a batch, vertices and ends are ignored";
    EXPECT_TRUE(dd.getBatches().empty());

    dd.depthMask(false);
    dd.begin(DU_DRAW_LINES, 3.0f);
    dd.begin(DU_DRAW_TRIS, 5.0f);  // ignored: the lines stay open
    const float p[3] = {4, 5, 6};
    const float uv[2] = {0, 0};
    dd.vertex(p, duRGBA(0, 255, 0, 255));
    dd.vertex(7, 8, 9, duRGBA(0, 0, 255, 255));
    dd.vertex(p, duRGBA(0, 0, 0, 255), uv);
    dd.vertex(1, 1, 1, duRGBA(0, 0, 0, 255), 0.5f, 0.5f);
    dd.end();
    dd.depthMask(true);
    dd.begin(DU_DRAW_POINTS);
    dd.vertex(0, 0, 0, 0);
    dd.end();
    // A batch without vertices is still listed, which is why the count below is 3.
    dd.begin(DU_DRAW_QUADS);
    dd.end();
    dd.begin(DU_DRAW_TRIS);
    dd.vertex(0, 0, 0, 0);
    EXPECT_TRUE(dd.hasOpenBatch());

    // 2 line vertices, 1 point, none for the quads and 1 in the open triangles make 4: a vertex is
    // stored before its batch ends.
    ASSERT_EQ(dd.getVertices().size(), 4u) << "texture-coordinate vertices never appear";
    ASSERT_EQ(dd.getBatches().size(), 3u) << "the open batch is not listed until it ends";
    const auto& lines = dd.getBatches()[0];
    EXPECT_EQ(lines.primitive, static_cast<uint32_t>(GL_LINES));
    EXPECT_FALSE(lines.depthMask);
    EXPECT_FLOAT_EQ(lines.lineWidth, 3.0f);
    EXPECT_EQ(lines.first, 0u);
    // One past the last vertex: the lines hold 0 and 1, and the next batch starts at 2.
    EXPECT_EQ(lines.end, 2u);
    EXPECT_EQ(dd.getBatches()[1].primitive, 0u) << "points are not drawn";
    EXPECT_TRUE(dd.getBatches()[1].depthMask);
    EXPECT_EQ(dd.getBatches()[1].first, 2u);
    EXPECT_EQ(dd.getBatches()[1].end, 3u);
    EXPECT_EQ(dd.getBatches()[2].primitive, 0u) << "nor quads";
    EXPECT_FLOAT_EQ(dd.getVertices()[1].position[2], 9.0f);

    dd.end();
    dd.clear();
    EXPECT_TRUE(dd.getVertices().empty());
    EXPECT_TRUE(dd.getBatches().empty());
    EXPECT_FALSE(dd.hasOpenBatch());
}

TEST(NavMeshDebugDraw, ColourUnpacking)
{
    float c[4];
    NavMeshDebugDraw::unpackColour(duRGBA(255, 128, 0, 64), c);
    EXPECT_FLOAT_EQ(c[0], 1.0f);
    EXPECT_NEAR(c[1], 128 / 255.0f, 1e-6f);
    EXPECT_FLOAT_EQ(c[2], 0.0f);
    EXPECT_NEAR(c[3], 64 / 255.0f, 1e-6f);
    NavMeshDebugDraw dd;
    dd.begin(DU_DRAW_TRIS);
    // From the low byte up, 0x10, 0x20, 0x40 and 0x80 are red, green, blue and alpha; four
    // different values expose a swapped channel.
    dd.vertex(0, 0, 0, 0x80402010u);
    dd.end();
    const float* stored = dd.getVertices()[0].colour;
    EXPECT_NEAR(stored[0], 0x10 / 255.0f, 1e-6f) << "red in the lowest byte";
    EXPECT_NEAR(stored[1], 0x20 / 255.0f, 1e-6f);
    EXPECT_NEAR(stored[2], 0x40 / 255.0f, 1e-6f);
    EXPECT_NEAR(stored[3], 0x80 / 255.0f, 1e-6f);
}

} // namespace
