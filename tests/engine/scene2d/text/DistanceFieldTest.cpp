#include "engine/scene2d/text/DistanceField.h"
#include "engine/scene2d/text/FontFreeType.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace veved2d {
namespace {

std::vector<unsigned char> fieldOf(const std::vector<unsigned char>& bitmap, int w, int h)
{
    std::unique_ptr<unsigned char[]> out(FontFreeType::buildDistanceField(bitmap.data(), w, h));
    return std::vector<unsigned char>(out.get(), out.get() + (w + 6) * (h + 6));
}

TEST(DistanceFieldTest, EmptyBitmapGivesZerosOfTheGrownSize)
{
    const std::vector<unsigned char> field = fieldOf(std::vector<unsigned char>(5 * 3, 0), 5, 3);
    ASSERT_EQ(field.size(), 11u * 9u);
    for (unsigned char v : field)
        EXPECT_EQ(v, 0);
}

TEST(DistanceFieldTest, SolidBlockIsAboveHalfInsideAndFallsOffOutside)
{
    const int w = 8, h = 6, W = w + 6;
    const std::vector<unsigned char> field = fieldOf(std::vector<unsigned char>(w * h, 255), w, h);
    // The glyph's pixels start at row and column 3.
    for (int row = 3; row < 3 + h; ++row)
        for (int col = 3; col < 3 + w; ++col)
            EXPECT_GT(field[row * W + col], 128) << row << "," << col;
    // Along the middle row to the left: about 16 less per pixel of distance.
    const int mid = 3 + h / 2;
    EXPECT_LT(field[mid * W + 2], 128);
    for (int col = 2; col > 0; --col) {
        const int step = field[mid * W + col] - field[mid * W + col - 1];
        EXPECT_NEAR(step, 16, 2) << col;
    }
    // The deepest interior pixel is further from the edge than one next to it.
    EXPECT_GT(field[mid * W + 3 + w / 2], field[mid * W + 3]);
}

TEST(DistanceFieldTest, HalfCoveredEdgeLiesOnTheOutline)
{
    EXPECT_DOUBLE_EQ(estimateEdgeDistance(1.0, 0.0, 0.5), 0.0);
    EXPECT_DOUBLE_EQ(estimateEdgeDistance(0.0, -1.0, 0.5), 0.0);
    EXPECT_DOUBLE_EQ(estimateEdgeDistance(0.0, 1.0, 0.25), 0.25);
    // A diagonal gradient: a half-covered pixel is also on the edge.
    EXPECT_NEAR(estimateEdgeDistance(1.0, 1.0, 0.5), 0.0, 1e-12);

    // A vertical edge: full columns, then a column of 0.5 coverage.
    const int w = 6, h = 6, W = w + 6;
    std::vector<unsigned char> bitmap(w * h, 0);
    for (int row = 0; row < h; ++row) {
        for (int col = 0; col < 3; ++col)
            bitmap[row * w + col] = 255;
        bitmap[row * w + 3] = 128;
    }
    const std::vector<unsigned char> field = fieldOf(bitmap, w, h);
    const int mid = 3 + h / 2;
    EXPECT_NEAR(field[mid * W + 3 + 3], 128, 1);
    EXPECT_NEAR(field[mid * W + 3 + 4], 128 - 16, 2);
    EXPECT_NEAR(field[mid * W + 3 + 2], 128 + 16, 2);
}

TEST(DistanceFieldTest, TransformFindsTheNearestEdgeAcrossTheImage)
{
    // One edge pixel in the middle of a 9 x 9 empty image.
    const int w = 9, h = 9, n = w * h;
    std::vector<double> img(n, 0.0), gx(n, 0.0), gy(n, 0.0), dist(n, 0.0);
    std::vector<short> vx(n), vy(n);
    img[4 * w + 4] = 0.5;
    computeEdgeGradient(img.data(), w, h, gx.data(), gy.data());
    computeDistanceTransform(img.data(), gx.data(), gy.data(), w, h, vx.data(), vy.data(), dist.data());
    // Every pixel found the edge pixel: its vector points back to it.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int i = y * w + x;
            if (i == 4 * w + 4)
                continue;
            EXPECT_EQ(vx[i], x - 4) << x << "," << y;
            EXPECT_EQ(vy[i], y - 4) << x << "," << y;
            EXPECT_LT(dist[i], 1000000.0);
        }
    // A zero-coverage edge is no edge.
    EXPECT_EQ(distanceViaEdge(img.data(), gx.data(), gy.data(), w, 0, 0, 0, 1, 0), 1000000.0);
}

} // namespace
} // namespace veved2d
