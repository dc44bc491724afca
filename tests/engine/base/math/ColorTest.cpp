/*
 * Fixes how colours convert between float and byte channels, how the three colour types compare
 * with each other, and how float colours do arithmetic. Conversion to bytes loses precision and
 * does not clamp, and the equality rules follow from which side gets converted. Float results may
 * leave the 0..1 range, since arithmetic does not clamp either.
 */
#include "engine/base/math/Color.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace veved2d {
namespace {

TEST(ColorTest, FloatChannelsTruncateAndWrap)
{
    struct Case {
        float value;
        uint8_t byte;
    };
    // A channel is multiplied by 255 and its fraction dropped, not rounded: 0.5 gives 127.5 and so
    // 127. Values outside 0..1 wrap, as with 382 - 256 = 126 and 256 - 127 = 129, and non-finite
    // ones become 0.
    const Case cases[] = {
        {1.0f, 255}, {0.999f, 254}, {0.5f, 127}, {0.0f, 0},
        {1.5f, 126},  // 382, low 8 bits
        {-0.5f, 129}, // -127, low 8 bits
        {std::numeric_limits<float>::quiet_NaN(), 0},
        {std::numeric_limits<float>::infinity(), 0},
    };
    for (const Case& c : cases) {
        const Color4B b4(Color4F(c.value, 0, 0, c.value));
        EXPECT_EQ(c.byte, b4.r) << c.value;
        EXPECT_EQ(c.byte, b4.a) << c.value;
        EXPECT_EQ(c.byte, Color3B(Color4F(0, 0, c.value, 1)).b) << c.value;
    }
}

TEST(ColorTest, ByteChannelsDivideBy255)
{
    const Color4F f(Color4B(255, 51, 0, 102));
    EXPECT_FLOAT_EQ(1.0f, f.r);
    EXPECT_FLOAT_EQ(0.2f, f.g);
    EXPECT_FLOAT_EQ(0.0f, f.b);
    EXPECT_FLOAT_EQ(0.4f, f.a);

    const Color4F withAlpha(Color3B(0, 255, 0), 0.25f);
    EXPECT_EQ(Color4F(0, 1, 0, 0.25f), withAlpha);
    EXPECT_EQ(Color4B(1, 2, 3, 255), Color4B(Color3B(1, 2, 3)));
    EXPECT_EQ(Color3B(1, 2, 3), Color3B(Color4B(1, 2, 3, 4)));
}

TEST(ColorTest, CrossTypeEquality)
{
    // A colour without alpha counts as fully opaque, so an alpha of 254 is enough to make the two
    // differ.
    EXPECT_FALSE(Color3B(255, 0, 0) == Color4B(255, 0, 0, 254));
    EXPECT_TRUE(Color3B(255, 0, 0) != Color4B(255, 0, 0, 254));
    EXPECT_TRUE(Color3B(255, 0, 0) == Color4B(255, 0, 0, 255));
    EXPECT_FALSE(Color4B(255, 0, 0, 254) == Color3B(255, 0, 0));
    EXPECT_TRUE(Color4B(255, 0, 0, 255) == Color3B(255, 0, 0));

    EXPECT_TRUE(Color3B(255, 0, 0) == Color4F(1, 0, 0, 1));
    EXPECT_FALSE(Color3B(255, 0, 0) == Color4F(1, 0, 0, 0.5f));
    EXPECT_TRUE(Color4F(1, 0, 0, 1) == Color3B(255, 0, 0));
    EXPECT_FALSE(Color4F(1, 0, 0, 0.999f) == Color3B(255, 0, 0));

    // Each side converts the other to its own kind, so these differ.
    EXPECT_TRUE(Color4B(255, 127, 0, 255) == Color4F(1, 0.5f, 0, 1));
    // On the left, the byte colour turns 0.5 into 127 and matches. Here the float colour turns 127
    // into about 0.498, which is not 0.5, so swapping the operands can change the answer.
    EXPECT_FALSE(Color4F(1, 0.5f, 0, 1) == Color4B(255, 127, 0, 255));
    EXPECT_TRUE(Color4F(1, 0.5f, 0, 1) != Color4B(255, 127, 0, 255));
}

TEST(ColorTest, Color4FArithmetic)
{
    const Color4F a(0.2f, 0.4f, 0.6f, 0.8f);
    EXPECT_EQ(Color4F(0.4f, 0.8f, 1.2f, 1.6f), a * 2.0f);
    EXPECT_EQ(Color4F(0.1f, 0.2f, 0.3f, 0.4f), a / 2.0f);
    EXPECT_EQ(Color4F(0.4f, 0.8f, 1.2f, 1.6f), a + a);
    EXPECT_EQ(Color4F(0, 0, 0, 0), a - a);
    EXPECT_EQ(Color4F(0.2f * 0.2f, 0.4f * 0.4f, 0.6f * 0.6f, 0.8f * 0.8f), a * a);

    // Adding and subtracting a cancel out, doubling gives 2a, and dividing by a channel by channel
    // leaves 2 everywhere.
    Color4F b = a;
    b += a;
    b -= a;
    b *= 2.0f;
    b /= a;
    EXPECT_EQ(Color4F(2, 2, 2, 2), b);
    // Division by zero is not guarded and yields infinity.
    EXPECT_TRUE(std::isinf((a / 0.0f).r));
}

} // namespace
} // namespace veved2d
