/*
 * Checks the parsers that turn braced text into points, sizes and rectangles, using tables of
 * accepted and refused strings. The same strings go through the point and the size parser, so both
 * are held to one grammar, and refused text has to give the zero value instead of a partial
 * result.
 */
#include "engine/base/formats/GeometryParsers.h"

#include <gtest/gtest.h>

namespace geometry_parsers_test {

using veved2d::Rect;
using veved2d::Size;
using veved2d::Vec2;

TEST(GeometryParsers, PointAndSizeAcceptedForms)
{
    struct Case {
        const char* text;
        float x, y;
    };
    const Case cases[] = {
        {"{3,4}", 3, 4},
        {"  {3,4}  ", 3, 4},
        {"abc{-1.5,2.25}xyz", -1.5f, 2.25f},
        {"{ 3 , 4 }", 3, 4},
        {"{0.123456789,1}", 0.1234567f, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(veved2d::pointFromString(c.text), Vec2(c.x, c.y));
        EXPECT_EQ(veved2d::sizeFromString(c.text), Size(c.x, c.y));
    }
}

TEST(GeometryParsers, PointAndSizeRefusedForms)
{
    // One missing number spoils the whole text: "{3,}" has to give (0, 0), not (3, 0).
    for (const char* text : {"", "{3}", "{3,4,5}", "{,4}", "{3,}", "{{3,4}}", "}3,4{", "{3,4", "3,4}", "{}", "{,}"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(veved2d::pointFromString(text), Vec2::ZERO);
        EXPECT_EQ(veved2d::sizeFromString(text), Size::ZERO);
    }
}

TEST(GeometryParsers, RectForms)
{
    EXPECT_EQ(veved2d::rectFromString("{{0,0},{10,20}}"), Rect(0, 0, 10, 20));
    EXPECT_EQ(veved2d::rectFromString("{{3,4},{30,40}}"), Rect(3, 4, 30, 40));
    EXPECT_EQ(veved2d::rectFromString(" {{-1.5, 2}, {3.25, 4}} "), Rect(-1.5f, 2, 3.25f, 4));

    // "{{0,0}{10,20}}" lacks just the comma between the two pairs.
    for (const char* text : {"", "{{0,0},{10,20}", "{{0,0}{10,20}}", "{{0},{10,20}}", "{{0,0},{10}}",
                             "{0,0,10,20}", "}}}{"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(veved2d::rectFromString(text), Rect::ZERO);
    }
}

} // namespace geometry_parsers_test
