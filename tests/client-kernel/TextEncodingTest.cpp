/*
 * Checks the conversions between GBK, UTF-8 and UTF-16 and the guess whether a text is UTF-8. The
 * built-in table is tested first, since the GBK cases look up its codes in both directions. Most
 * of the other tests run through lists of byte strings that include cut, malformed and unmapped
 * input. The table-based conversions put spaces where a character cannot be converted, while the
 * iconv-based ones report failure or put a question mark.
 */
#include "client-kernel/GbkTable.h"
#include "client-kernel/TextEncoding.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace veved2d {
namespace {

// Writes bytes as spaced hex, so that a failed comparison of non-ASCII text can be read.
std::string hexOf(const std::string& bytes)
{
    std::string hex;
    char byte[4];
    for (size_t i = 0; i < bytes.size(); ++i) {
        // The buffer holds a space, two digits and the terminator. Without the unsigned cast a
        // negative char would be widened, and C4 would print as FFFFFFC4.
        std::snprintf(byte, sizeof byte, i ? " %02X" : "%02X", static_cast<unsigned char>(bytes[i]));
        hex += byte;
    }
    return hex;
}

TEST(TextEncodingTest, BuiltInTableHoldsTheStandardGbkCodesBothWays)
{
    ASSERT_EQ(21791u, kGbkTableSize);
    EXPECT_EQ(0x8140, kGbkTable[0].gbk);
    EXPECT_EQ(0xFE4F, kGbkTable[kGbkTableSize - 1].gbk);
    const std::map<uint16_t, uint16_t> reverse = BuildUnicodeToGbkMap();
    // Equal sizes mean that no two GBK codes share a Unicode value, since a shared one would
    // collapse into one map key.
    EXPECT_EQ(kGbkTableSize, reverse.size());
    for (unsigned i = 0; i < kGbkTableSize; ++i) {
        const GbkPair& pair = kGbkTable[i];
        if (i > 0) {
            // Strictly rising codes mean sorted and free of duplicates.
            ASSERT_LT(kGbkTable[i - 1].gbk, pair.gbk) << "sorted at " << i;
        }
        ASSERT_EQ(pair.unicode, LookupGbk(pair.gbk)) << std::hex << pair.gbk;
        // A GBK code is stored with its lead byte high: 0x8140 becomes the bytes 81 40.
        const char gbk[3] = {static_cast<char>(pair.gbk >> 8), static_cast<char>(pair.gbk & 0xFF), 0};
        const uint16_t units[2] = {pair.unicode, 0};
        ASSERT_EQ(gbk, Utf8ToGbk(Utf16ToUtf8(units).c_str())) << std::hex << pair.gbk;
    }
    // 0 is the answer for "not in the table". 0x813F and 0xFE50 lie directly outside the first and
    // last codes.
    for (uint16_t missing : {0x0000, 0x0041, 0x8100, 0x813F, 0xA2A0, 0xAAA1, 0xFE50, 0xFEA0, 0xFFFF})
        EXPECT_EQ(0, LookupGbk(missing)) << std::hex << missing;
}

TEST(TextEncodingTest, GbkToUtf8)
{
    struct Case {
        const char* gbk;
        const char* utf8;
    };
    // A two-byte pair without a mapping becomes one space, so 80 and A together give one space and
    // B stays. A lead byte at the very end also gives one. The split literals matter: in "\x80AB"
    // the letters would be read as further hex digits.
    const Case cases[] = {
        {"\xC4\xE3\xBA\xC3", "\xE4\xBD\xA0\xE5\xA5\xBD"},
        {"A\x81", "A "},
        {"x\xD6\xD0y", "x\xE4\xB8\xADy"},
        {"\xAA\xA1Z", " Z"}, // user-defined area: not in the table
        {"\x80" "AB", " B"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.utf8, GbkToUtf8(c.gbk)) << hexOf(c.gbk);
}

TEST(TextEncodingTest, Utf8ToGbk)
{
    struct Case {
        const char* utf8;
        const char* gbk;
    };
    // The spaces do not match the bytes one for one. An unmapped three-byte character gives one
    // space, a cut E4 B8 also gives one, and the four-byte sequence gives two. In each case the
    // ASCII letter after the bad bytes survives.
    const Case cases[] = {
        {"\xE4\xB8\xAD", "\xD6\xD0"},
        {"A\xE4\xBD\xA0\xE5\xA5\xBD!", "A\xC4\xE3\xBA\xC3!"},
        {"\xC2\xB7", "\xA1\xA4"},
        {"\xE0\xB8\x81" "A", " A"},     // no GBK code
        {"\xC1\x81" "A", " A"},         // an overlong form of A is no GBK character
        {"\xF5" "A", " A"},             // a lead above 0xF0 counts alone
        {"A\xE4\xB8", "A "},            // cut by the end: nothing past the terminator
        {"A\xC2", "A "},
        {"\xC2" "A", " A"},             // a lead without its continuation byte counts alone
        {"\xE4\xB8" "A\xD6", " A "},
        {"\xF0\x9F\x98\x80" "A", "  A"}, // four-byte sequences: never swallow what follows
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hexOf(c.gbk), hexOf(Utf8ToGbk(c.utf8))) << hexOf(c.utf8);
}

TEST(TextEncodingTest, Utf16ToUtf8EncodesUnitByUnit)
{
    struct Case {
        uint16_t unit;
        const char* utf8;
    };
    // The values sit on the length limits: one byte up to 0x7F, two up to 0x7FF, three above. 0xA9
    // is binary 10 101001, which gives C2 A9. 0xD83D is half of a surrogate pair and is still
    // encoded alone, as three bytes.
    const Case cases[] = {
        {0x41, "41"}, {0x7F, "7F"}, {0x80, "C2 80"}, {0xA9, "C2 A9"}, {0x7FF, "DF BF"},
        {0x800, "E0 A0 80"}, {0xFFFF, "EF BF BF"}, {0xD83D, "ED A0 BD"},
    };
    for (const Case& c : cases) {
        const uint16_t units[2] = {c.unit, 0};
        EXPECT_EQ(c.utf8, hexOf(Utf16ToUtf8(units))) << std::hex << c.unit;
    }
    const uint16_t text[] = {'a', 'b', 0, 'c'};
    EXPECT_EQ("a", Utf16UnitsToUtf8(text, 1));
    // The zero unit ends the text before the limit of 4 does, so 'c' is not reached.
    EXPECT_EQ("ab", Utf16UnitsToUtf8(text, 4));
}

TEST(TextEncodingTest, IconvRoutes)
{
    char area[8];
    // The 0x55 fill shows which bytes a call wrote.
    std::memset(area, 0x55, sizeof area);
    // Ten letters need 20 bytes, but 8 hold four. The call reports false, keeps the four that fit,
    // and leaves no room for a terminator.
    EXPECT_FALSE(Utf8ToUtf16le("ABCDEFGHIJ", 10, area, sizeof area));
    EXPECT_EQ("41 00 42 00 43 00 44 00", hexOf(std::string(area, sizeof area)));

    std::memset(area, 0x55, sizeof area);
    EXPECT_TRUE(Utf8ToUtf16le("\xE4\xB8\xAD", 3, area, sizeof area));
    // U+4E2D is 2D 4E in little-endian order. The rest of the area was cleared, since no 0x55 is
    // left.
    EXPECT_EQ("2D 4E 00 00 00 00 00 00", hexOf(std::string(area, sizeof area)));

    std::memset(area, 0x55, sizeof area);
    EXPECT_TRUE(Utf16leToUtf8("\x2D\x4E" "A\0", 4, area, sizeof area));
    EXPECT_STREQ("\xE4\xB8\xAD" "A", area);
    EXPECT_FALSE(Utf16leToUtf8("A\0\x00\xD8" "B\0", 6, area, sizeof area)); // a lone surrogate stops it
    // Even after a failure the output holds the part converted so far, with a terminator.
    EXPECT_STREQ("A", area);

    EXPECT_EQ(-1, CodeConvert("NO-SUCH-CODE", "UTF-8", "A", 1, area, sizeof area));
    std::memset(area, 0x55, sizeof area);
    EXPECT_EQ(0, IconvConvert("UTF-8", "UTF-16LE", "A", 1, area, sizeof area));
    // IconvConvert writes the converted bytes alone: the 0x55 fill after them stays, so no
    // terminator can be relied on.
    EXPECT_EQ("41 00 55 55 55 55 55 55", hexOf(std::string(area, sizeof area)));

    // The results here are 2 * (GBK bytes + 1) bytes long. This text is three bytes in GBK, so 8
    // bytes come back, the last four of them zero.
    EXPECT_EQ("2D 4E 41 00 00 00 00 00", hexOf(Utf8ToUtf16leViaGbk("\xE4\xB8\xAD" "A")));
    EXPECT_EQ("41 00 42 00 00 00", hexOf(Utf8ToUtf16leViaGbk("AB")));
    EXPECT_EQ("00 00", hexOf(Utf8ToUtf16leViaGbk("")));
    // Without a GBK code (U+3A3A), or not UTF-8 at all: '?' in its place, the
    // rest converted.
    EXPECT_EQ("41 00 3F 00 2D 4E 00 00 00 00", hexOf(Utf8ToUtf16leViaGbk("A\xE3\xA8\xBA\xE4\xB8\xAD")));
    EXPECT_EQ("3F 00 42 00 00 00", hexOf(Utf8ToUtf16leViaGbk("\xFF" "B")));
}

TEST(TextEncodingTest, LooksLikeUtf8)
{
    struct Case {
        const char* text;
        bool utf8;
    };
    // The guess leans on three-byte sequences, the usual form of Chinese text in UTF-8. C2 A9 is
    // valid UTF-8 but is rejected. After ten good sequences the answer is settled, so the GBK
    // bytes behind them no longer count, while after three they still do.
    const Case cases[] = {
        {"\xE4\xB8\xAD", true},
        {"\xD6\xD0", false},
        {"plain ascii", true},
        {"", true},
        {"\xC2\xA9", false},              // two-byte leads look like GBK
        {"\x80" "A", false},              // a stray continuation byte
        {"\xE4\xB8" "A", false},
        {"\xE4", false},                  // cut by the end
        {"\xF0\x9F\x98\x80", true},
        {"\xFE" "A", true},               // six or more leading ones: skipped
        {"\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD"
         "\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD\xD6\xD0", true}, // decided after ten
        {"\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD\xD6\xD0", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.utf8, LooksLikeUtf8(c.text)) << hexOf(c.text);
}

} // namespace
} // namespace veved2d
