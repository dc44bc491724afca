#include "engine/base/formats/NinePatchImageParser.h"

#include "engine/base/Director.h"
#include "engine/platform/image/Image.h"

#include "engine/base/DispatcherTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

#include <string>
#include <vector>

namespace ninepatchtest {

using veved2d::Image;
using veved2d::NinePatchImageParser;
using veved2d::Rect;

// An RGBA image whose alpha is 255 where the mask says '#', else 0.
class MarkedImage {
public:
    explicit MarkedImage(const std::vector<std::string>& rows)
    {
        const int width = static_cast<int>(rows[0].size());
        const int height = static_cast<int>(rows.size());
        std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 4, 0);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                pixels[(y * width + x) * 4 + 3] = rows[y][x] == '#' ? 255 : 0;
        image.initWithRawData(pixels.data(), static_cast<ssize_t>(pixels.size()), width, height, 8);
    }
    Image image;
};

class NinePatchTest : public dispatchtest::DirectorFixture {};

TEST(NinePatchName, Suffix)
{
    EXPECT_FALSE(NinePatchImageParser::isNinePatchImage(".9.png"));
    EXPECT_TRUE(NinePatchImageParser::isNinePatchImage("a.9.png"));
    EXPECT_TRUE(NinePatchImageParser::isNinePatchImage("ui/button.9.png"));
    EXPECT_FALSE(NinePatchImageParser::isNinePatchImage("a.9.PNG"));
    EXPECT_FALSE(NinePatchImageParser::isNinePatchImage("a.png"));
}

TEST_F(NinePatchTest, InsetsFromTheMarkers)
{
    MarkedImage marked({
        "..##....",
        "........",
        "#.......",
        "#.......",
        "#.......",
        "........",
    });
    NinePatchImageParser parser(&marked.image);
    EXPECT_EQ(parser.getFrameWidth(), 8);
    EXPECT_EQ(parser.getFrameHeight(), 6);
    EXPECT_EQ(parser.parseCapInset(), Rect(2, 2, 2, 3));

    // With a content scale factor of 2 the insets are in points.
    director->setContentScaleFactor(2.0f);
    EXPECT_EQ(parser.parseCapInset(), Rect(1, 1, 1, 1.5f));
    director->setContentScaleFactor(1.0f);
}

TEST_F(NinePatchTest, MarkersReachingTheFrameEnd)
{
    // The top marker runs to the last column and the left one to the last
    // row: both close on the position just past the frame.
    MarkedImage marked({
        "...#####",
        "........",
        "#.......",
        "#.......",
    });
    NinePatchImageParser parser(&marked.image);
    EXPECT_EQ(parser.parseCapInset(), Rect(3, 2, 5, 2));

    MarkedImage blank({"....", "...."});
    NinePatchImageParser none(&blank.image);
    EXPECT_EQ(none.parseCapInset(), Rect());
    NinePatchImageParser empty;
    EXPECT_EQ(empty.parseCapInset(), Rect());
}

TEST_F(NinePatchTest, FramesOfASheet)
{
    // A 4 x 3 frame at (2, 1) of a larger sheet.
    MarkedImage sheet({
        "........",
        "...##...",
        "..#.....",
        "........",
    });
    NinePatchImageParser parser(&sheet.image, Rect(2, 1, 4, 3), false);
    EXPECT_EQ(parser.parseCapInset(), Rect(1, 1, 2, 1));

    // Stored rotated: the width and height are exchanged, the vertical
    // markers sit in the frame's last column.
    MarkedImage rotated({
        ".##.",
        "....",
        "...#",
        "...#",
        "...#",
        "....",
    });
    parser.setSpriteFrameInfo(&rotated.image, Rect(0, 0, 6, 4), true);
    EXPECT_EQ(parser.getFrameWidth(), 4);
    EXPECT_EQ(parser.getFrameHeight(), 6);
    // Horizontal (1, 3), vertical (2, 5): (y2, height - x2, y2 - y1, x2 - x1).
    EXPECT_EQ(parser.parseCapInset(), Rect(5, 1, 3, 2));
}

// A sheet's frame fields no int holds, or past the image: no insets, never
// an undefined cast.
TEST_F(NinePatchTest, FramesOutsideTheImageHaveNoInsets)
{
    MarkedImage sheet({
        "........",
        "...##...",
        "..#.....",
        "........",
    });
    const float nan = std::nanf("");
    const Rect frames[] = {Rect(1e30f, 1, 4, 3),  Rect(2, -1e30f, 4, 3), Rect(nan, 1, 4, 3), Rect(2, 1, INFINITY, 3),
                           Rect(-1, 1, 4, 3),     Rect(6, 1, 4, 3),      Rect(2, 1, 4, 4),   Rect(2, 1, 4, -3)};
    for (const Rect& frame : frames) {
        NinePatchImageParser parser(&sheet.image, frame, false);
        EXPECT_EQ(parser.parseCapInset(), Rect::ZERO) << frame.origin.x << " " << frame.origin.y;
    }
}

} // namespace ninepatchtest
