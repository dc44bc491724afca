/*
 * Checks BundleReader, a cursor over a caller's byte buffer, through its reads, seeks, strings,
 * lines and matrices. The tests compare the returned value with the position afterwards, since a
 * failed or partial read can still move the cursor. Positions outside the buffer can be reached by
 * seeking, but nothing is read there.
 */
#include "engine/scene3d/bundle/BundleReader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace veved2d {
namespace {

TEST(BundleReaderTest, ReadsWholeAndPartialElements)
{
    char bytes[10];
    for (int i = 0; i < 10; ++i)
        bytes[i] = static_cast<char>(i + 1);
    BundleReader reader;
    reader.init(bytes, 10);

    uint32_t four[4] = {0, 0, 0xFFFFFFFFu, 0xFFFFFFFFu};
    EXPECT_EQ(3u, reader.read(four, 4, 4)); // 10 bytes: two whole, one partial
    EXPECT_EQ(0u, std::memcmp(four, bytes, 10));
    EXPECT_EQ(0xFFFF0000u, four[2] & 0xFFFF0000u); // the partial element's rest untouched
    EXPECT_EQ(0xFFFFFFFFu, four[3]);
    EXPECT_TRUE(reader.eof());
    EXPECT_EQ(0u, reader.read(four, 4, 1));

    reader.seek(8, 0);
    uint32_t one = 0xAAAAAAAAu;
    EXPECT_TRUE(reader.read(&one)); // two bytes left still count as one value
    // The bytes 9 and 10 fill the low half, least significant first; the upper half keeps its old
    // value.
    EXPECT_EQ(0xAAAA0A09u, one);

    // A size x count past 32 bits reads only the whole elements left.
    reader.seek(0, 0);
    char out[10] = {};
    // 5 * 0x100000001 is 0x500000005, which cut to 32 bits would be 5 and yield one element. The
    // 10 bytes hold two.
    EXPECT_EQ(2u, reader.read(out, 5, 0x100000001ull));
    EXPECT_EQ(0, std::memcmp(out, bytes, 10));
    EXPECT_EQ(10, reader.tell());
}

TEST(BundleReaderTest, Strings)
{
    struct Case {
        const char* name;
        std::string bytes;
        std::string expected;
        long position;
    };
    // Lengths are passed explicitly because the bytes contain zeros. "\x80" stands in a literal of
    // its own, or the hex escape would swallow "abc". When the text does not fit, the cursor stays
    // behind the four count bytes.
    const Case cases[] = {
        {"text", std::string("\3\0\0\0abcX", 8), "abc", 7},
        {"empty", std::string("\0\0\0\0ab", 6), "", 4},
        {"longer than the rest", std::string("\5\0\0\0abc", 7), "", 4},
        {"count of 2^31 and more", std::string("\0\0\0\x80" "abc", 7), "", 4},
        {"short count", std::string("\3\0", 2), "", 2},
    };
    for (const Case& c : cases) {
        std::string bytes = c.bytes;
        BundleReader reader;
        reader.init(&bytes[0], static_cast<ssize_t>(bytes.size()));
        EXPECT_EQ(c.expected, reader.readString()) << c.name;
        EXPECT_EQ(c.position, reader.tell()) << c.name;
    }
}

TEST(BundleReaderTest, SeekOriginsAndMatrix)
{
    char bytes[64] = {};
    BundleReader reader;
    reader.init(bytes, 64);
    // Origin 2 counts from the end, 64 - 4 = 60; 1 counts from the current position and 0 from the
    // start.
    EXPECT_TRUE(reader.seek(-4, 2));
    EXPECT_EQ(60, reader.tell());
    EXPECT_FALSE(reader.seek(1, 3)); // no such origin
    EXPECT_EQ(60, reader.tell());
    EXPECT_TRUE(reader.seek(10, 1));
    EXPECT_EQ(70, reader.tell()); // past the end is allowed ...
    uint8_t b = 0;
    EXPECT_FALSE(reader.read(&b)); // ... and reads nothing
    EXPECT_TRUE(reader.eof());

    // Seeking before the start succeeds and clears eof, yet no bytes count as remaining.
    EXPECT_TRUE(reader.seek(-8, 0));
    EXPECT_FALSE(reader.eof());
    EXPECT_EQ(0u, reader.read(&b, 1, 1)); // a negative position reads nothing
    EXPECT_EQ(0u, reader.remaining());

    float m[16];
    EXPECT_TRUE(reader.rewind());
    // 16 floats of 4 bytes use up the whole buffer.
    EXPECT_TRUE(reader.readMatrix(m));
    EXPECT_FALSE(reader.readMatrix(m)); // 0 bytes left
    EXPECT_EQ(64, reader.length());
}

TEST(BundleReaderTest, ReadLine)
{
    std::string text = "ab\ncdefgh";
    BundleReader reader;
    reader.init(&text[0], static_cast<ssize_t>(text.size()));
    char line[8];
    std::memset(line, 'x', sizeof line);
    EXPECT_STREQ("ab", reader.readLine(8, line));
    // The newline is not consumed, so a caller has to step over it to reach the next line, as
    // seek(3, 0) does below.
    EXPECT_EQ(2, reader.tell());
    EXPECT_STREQ("", reader.readLine(8, line)); // on the newline: stays there
    EXPECT_EQ(2, reader.tell());
    reader.seek(3, 0);
    std::memset(line, 'x', sizeof line);
    EXPECT_STREQ("cde", reader.readLine(4, line)); // at most count - 1 bytes and the zero
    // The fill byte is still there, so nothing was written past the four bytes allowed.
    EXPECT_EQ('x', line[4]);
    EXPECT_EQ(6, reader.tell());
}

TEST(BundleReaderTest, WithoutBuffer)
{
    // init is not called, so each call must report failure or emptiness by itself.
    BundleReader reader;
    char out[4];
    EXPECT_EQ(-1, reader.tell());
    EXPECT_TRUE(reader.eof());
    EXPECT_EQ(0u, reader.read(out, 1, 4));
    EXPECT_FALSE(reader.seek(0, 0));
    EXPECT_FALSE(reader.rewind());
    EXPECT_EQ(nullptr, reader.readLine(4, out));
    EXPECT_EQ("", reader.readString());
}

} // namespace
} // namespace veved2d
