/*
 * Drives the text conversion, classification, trimming, buffer and formatting functions with
 * hand-picked bytes and compares the results with known values. Most cases stand alone and share
 * no state beyond three constants that hold one character in UTF-8, UTF-16 and UTF-32. Conversions
 * are checked in both directions, so the output of one call becomes the input of the next. The
 * exhaustive case uses isLegalUtf8String as its reference, while the cursor case calls the
 * lower-level converters directly, because the string functions do not show where a conversion
 * stopped.
 */
#include "engine/base/text/TextUtils.h"
#include "engine/base/text/UtfConverters.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace text_utils_test {

namespace TU = veved2d::TextUtils;

// The three constants must stay the same code point. 0x1F600 minus 0x10000 is 0xF600; its top ten
// bits, 0x3D, give the high surrogate 0xD83D and its low ten bits, 0x200, give the low surrogate
// 0xDE00.
const std::string kGrinningUtf8 = "\xF0\x9F\x98\x80";
const std::u16string kGrinningUtf16 = {0xD83D, 0xDE00};
const std::u32string kGrinningUtf32 = {0x1F600};

// A failed conversion must report false and leave the target as it was, so the output may only be
// stored once the whole input has proved legal.
TEST(TextUtilsConversions, IllegalUtf8FailsAndLeavesTargetUnchanged)
{
    // Some literals are split in two because a hex escape takes every hex digit that follows it:
    // without the gap, the b after \xFF and the A after \xED would become part of the escape.
    const std::string cases[] = {
        "\xC0\x80",         // overlong zero
        "\xED\xA0\x80",     // encoded surrogate U+D800
        "\xF5",             // lead byte beyond U+10FFFF
        "ab\xE4\xB8",       // cut in the middle of a character
        "\xF4\x90\x80\x80", // U+110000
        "\xE0\x9F\xBF",     // overlong three-byte form
        "\x80",             // lone continuation byte
        "a\xFF" "b",
        "\xED" "A\x80",   // after ED and F4 the second byte must still be a continuation byte
        "\xF4" "A\x80\x80",
    };
    for (const std::string& bad : cases) {
        SCOPED_TRACE(::testing::PrintToString(bad));
        // A non-empty target shows up both a partial write and a clear on failure.
        std::u16string utf16 = u"keep";
        std::u32string utf32 = U"keep";
        EXPECT_FALSE(TU::UTF8ToUTF16(bad, utf16));
        EXPECT_FALSE(TU::UTF8ToUTF32(bad, utf32));
        EXPECT_EQ(utf16, u"keep");
        EXPECT_EQ(utf32, U"keep");
        // Illegal text counts as 0 characters, the same answer as empty text, so a caller cannot
        // tell the two apart by the count alone.
        EXPECT_EQ(TU::getCharacterCountInUTF8String(bad), 0);
        EXPECT_EQ(TU::Utf8String(bad).length(), 0u);
    }
}

TEST(TextUtilsConversions, LegalBoundariesConvert)
{
    struct Case {
        std::string utf8;
        char32_t codePoint;
    };
    // These are the first and last code points of each encoded length, plus the neighbours of the
    // surrogate gap, 0xD7FF and 0xE000. For example 0x7F is the last one-byte character and C2 80,
    // which is 2 * 64 + 0 = 0x80, the first two-byte one.
    const Case cases[] = {
        {"\x7F", 0x7F},          {"\xC2\x80", 0x80},          {"\xDF\xBF", 0x7FF},
        {"\xE0\xA0\x80", 0x800}, {"\xED\x9F\xBF", 0xD7FF},    {"\xEE\x80\x80", 0xE000},
        {"\xEF\xBF\xBF", 0xFFFF}, {"\xF0\x90\x80\x80", 0x10000}, {"\xF4\x8F\xBF\xBF", 0x10FFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<unsigned>(c.codePoint));
        std::u32string utf32;
        ASSERT_TRUE(TU::UTF8ToUTF32(c.utf8, utf32));
        EXPECT_EQ(utf32, std::u32string(1, c.codePoint));
        // Converting back must give the same bytes, which also shows that the shortest form is
        // written.
        std::string back;
        ASSERT_TRUE(TU::UTF32ToUTF8(utf32, back));
        EXPECT_EQ(back, c.utf8);
        EXPECT_EQ(TU::getCharacterCountInUTF8String(c.utf8), 1);
    }
}

TEST(TextUtilsConversions, AstralCodePointRoundTripsThroughAllSix)
{
    // The targets are reused on purpose: utf8 already holds four bytes when the UTF-32 conversion
    // writes to it, so a converter that appended instead of replacing would give eight.
    std::u16string utf16;
    std::u32string utf32;
    std::string utf8;
    ASSERT_TRUE(TU::UTF8ToUTF16(kGrinningUtf8, utf16));
    EXPECT_EQ(utf16, kGrinningUtf16);
    ASSERT_TRUE(TU::UTF8ToUTF32(kGrinningUtf8, utf32));
    EXPECT_EQ(utf32, kGrinningUtf32);
    ASSERT_TRUE(TU::UTF16ToUTF8(kGrinningUtf16, utf8));
    EXPECT_EQ(utf8, kGrinningUtf8);
    ASSERT_TRUE(TU::UTF16ToUTF32(kGrinningUtf16, utf32));
    EXPECT_EQ(utf32, kGrinningUtf32);
    ASSERT_TRUE(TU::UTF32ToUTF8(kGrinningUtf32, utf8));
    EXPECT_EQ(utf8, kGrinningUtf8);
    ASSERT_TRUE(TU::UTF32ToUTF16(kGrinningUtf32, utf16));
    EXPECT_EQ(utf16, kGrinningUtf16);

    // A longer mixed text, long enough for the eight-byte ASCII path.
    const std::string mixed = "plain ascii text, caf\xC3\xA9 \xE4\xB8\xAD\xE6\x96\x87 " + kGrinningUtf8 + " end";
    ASSERT_TRUE(TU::UTF8ToUTF16(mixed, utf16));
    // The text has 21 ASCII characters up to "caf", then one accented letter, a space, two
    // ideographs, a space, the emoji and four more ASCII characters, 31 in all. The emoji needs a
    // surrogate pair, which makes 32 UTF-16 units.
    EXPECT_EQ(utf16.size(), 32u);
    ASSERT_TRUE(TU::UTF16ToUTF8(utf16, utf8));
    EXPECT_EQ(utf8, mixed);
    ASSERT_TRUE(TU::UTF8ToUTF32(mixed, utf32));
    EXPECT_EQ(utf32.size(), 31u);
    EXPECT_EQ(TU::getCharacterCountInUTF8String(mixed), 31);
}

// Empty input is a success, not a failure, so here the target is cleared, unlike on illegal input.
TEST(TextUtilsConversions, EmptySourceClearsTarget)
{
    std::u16string utf16 = u"old";
    std::u32string utf32 = U"old";
    std::string utf8 = "old";
    EXPECT_TRUE(TU::UTF8ToUTF16("", utf16));
    EXPECT_TRUE(TU::UTF8ToUTF32("", utf32));
    EXPECT_TRUE(utf16.empty() && utf32.empty());
    // The calls above emptied both targets, so they are filled again; otherwise the next checks
    // would pass even if the converters left the target alone.
    utf16 = u"old";
    utf32 = U"old";
    EXPECT_TRUE(TU::UTF16ToUTF8(u"", utf8));
    EXPECT_TRUE(utf8.empty());
    utf8 = "old";
    EXPECT_TRUE(TU::UTF16ToUTF32(u"", utf32));
    EXPECT_TRUE(TU::UTF32ToUTF8(U"", utf8));
    EXPECT_TRUE(TU::UTF32ToUTF16(U"", utf16));
    EXPECT_TRUE(utf8.empty() && utf16.empty() && utf32.empty());
}

TEST(TextUtilsConversions, IllegalUtf16AndUtf32Fail)
{
    // The four ways a surrogate can be unpaired: a high one at the end of the text, a low one
    // alone, a high one followed by an ordinary unit, and a low one between ordinary units.
    const std::u16string badUtf16[] = {{0xD83D}, {0xDE00}, {0xD83D, u'a'}, {u'a', 0xDC00, u'b'}};
    for (const auto& bad : badUtf16) {
        std::string utf8 = "keep";
        std::u32string utf32 = U"keep";
        EXPECT_FALSE(TU::UTF16ToUTF8(bad, utf8));
        EXPECT_FALSE(TU::UTF16ToUTF32(bad, utf32));
        EXPECT_EQ(utf8, "keep");
        EXPECT_EQ(utf32, U"keep");
    }
    // The first two are the ends of the surrogate range, and 0x110000 is one past the last code
    // point. The legal letter before it would show up in the target if output were stored as it
    // was produced.
    const std::u32string badUtf32[] = {{0xD800}, {0xDFFF}, {U'a', 0x110000}};
    for (const auto& bad : badUtf32) {
        std::string utf8 = "keep";
        std::u16string utf16 = u"keep";
        EXPECT_FALSE(TU::UTF32ToUTF8(bad, utf8));
        EXPECT_FALSE(TU::UTF32ToUTF16(bad, utf16));
        EXPECT_EQ(utf8, "keep");
        EXPECT_EQ(utf16, u"keep");
    }
}

// Compares both UTF-8 decoders with the validity function on 16 + 256 + 4096 + 65536 = 69904
// strings, so a rule changed in only one of them is caught.
TEST(TextUtilsConversions, ShortByteStringsAgreeWithTheValidityTests)
{
    // Every string of up to 4 bytes over lead, continuation and boundary bytes.
    const unsigned char alphabet[] = {0x41, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC1,
                                      0xC2, 0xDF, 0xE0, 0xED, 0xEF, 0xF0, 0xF4, 0xF5};
    const size_t n = sizeof(alphabet);
    size_t legal = 0;
    for (size_t length = 1; length <= 4; ++length) {
        size_t total = 1;
        for (size_t i = 0; i < length; ++i)
            total *= n;
        // Each code is a number in base 16 whose digits pick the bytes, lowest digit first. With
        // length 2, code 26 gives digit 10 and then digit 1, so the string is E0 80.
        for (size_t code = 0; code < total; ++code) {
            std::string bytes;
            for (size_t i = 0, c = code; i < length; ++i, c /= n)
                bytes.push_back(static_cast<char>(alphabet[c % n]));
            const auto* begin = reinterpret_cast<const unsigned char*>(bytes.data());
            // The validity function takes the address of its pointer and may move it, so it gets a
            // copy and begin stays usable for the end address.
            const unsigned char* cursor = begin;
            const bool valid = veved2d::isLegalUtf8String(&cursor, begin + bytes.size());
            std::u16string utf16;
            std::u32string utf32;
            ASSERT_EQ(TU::UTF8ToUTF16(bytes, utf16), valid) << ::testing::PrintToString(bytes);
            ASSERT_EQ(TU::UTF8ToUTF32(bytes, utf32), valid) << ::testing::PrintToString(bytes);
            if (!valid)
                continue;
            ++legal;
            std::string back;
            ASSERT_TRUE(TU::UTF16ToUTF8(utf16, back));
            EXPECT_EQ(back, bytes);
            ASSERT_TRUE(TU::UTF32ToUTF8(utf32, back));
            EXPECT_EQ(back, bytes);
            EXPECT_EQ(static_cast<long>(utf32.size()), TU::getCharacterCountInUTF8String(bytes));
        }
    }
    // Guards against an empty success: if everything were judged illegal, the checks after the
    // continue would not run at all. Lengths 1 to 3 alone give 1 + 13 + 97 = 111 legal strings.
    EXPECT_GT(legal, 100u);
}

// After a stop, both cursors must sit on a character boundary, so that a caller can supply more
// room or more input and carry on from there.
TEST(TextUtilsUnitConverters, CursorsStopOnTheFailingCharacter)
{
    // No room for the surrogate pair: the source stays on the emoji's lead byte.
    const std::string text = "a" + kGrinningUtf8;
    const auto* src = reinterpret_cast<const unsigned char*>(text.data());
    const unsigned char* srcStart = src;
    char16_t target[2];
    char16_t* tgt = target;
    EXPECT_EQ(veved2d::convertUtf8ToUtf16(&src, srcStart + text.size(), &tgt, target + 2,
                                          veved2d::UtfStrictness::Strict),
              veved2d::UtfResult::TargetExhausted);
    // The letter took one of the two units and the pair needs two, so neither half is written and
    // both cursors have advanced by exactly one.
    EXPECT_EQ(src - srcStart, 1);
    EXPECT_EQ(tgt - target, 1);

    // Input ending inside a character.
    src = srcStart;
    tgt = target;
    // The end at three bytes leaves the letter and only two of the emoji's four bytes. There was
    // room for one more unit, but the missing input is what gets reported.
    EXPECT_EQ(veved2d::convertUtf8ToUtf16(&src, srcStart + 3, &tgt, target + 2, veved2d::UtfStrictness::Strict),
              veved2d::UtfResult::SourceExhausted);
    EXPECT_EQ(src - srcStart, 1);

    // A three-byte character that does not fit in two UTF-8 bytes of room.
    const std::u16string cjk = u"\u4E2D";
    const char16_t* src16 = cjk.data();
    unsigned char out[2];
    unsigned char* out8 = out;
    EXPECT_EQ(veved2d::convertUtf16ToUtf8(&src16, cjk.data() + 1, &out8, out + 2, veved2d::UtfStrictness::Strict),
              veved2d::UtfResult::TargetExhausted);
    // Nothing was converted, so neither cursor has moved from its start.
    EXPECT_EQ(src16, cjk.data());
    EXPECT_EQ(out8, out);

    // Lenient mode passes a lone low surrogate through.
    const std::u16string lone = {0xDC00};
    src16 = lone.data();
    char32_t out32[1];
    char32_t* tgt32 = out32;
    EXPECT_EQ(veved2d::convertUtf16ToUtf32(&src16, lone.data() + 1, &tgt32, out32 + 1,
                                           veved2d::UtfStrictness::Lenient),
              veved2d::UtfResult::Ok);
    EXPECT_EQ(out32[0], 0xDC00u);
}

TEST(TextUtilsUtf8String, AddressesCharacters)
{
    // The characters take 1, 2, 3 and 4 bytes, so a character index soon differs from its byte
    // offset: character 2 starts at byte 3. Code that mixed up the two would cut a character
    // apart.
    TU::Utf8String s("a\xC3\xA9\xE4\xB8\xAD" + kGrinningUtf8);
    ASSERT_EQ(s.length(), 4u);
    EXPECT_EQ(s.getAsCharSequence(1, 1), "\xC3\xA9");
    EXPECT_EQ(s.getAsCharSequence(2), "\xE4\xB8\xAD" + kGrinningUtf8);
    // A count beyond the end is cut to what is left, and a start at or past the end gives an empty
    // string instead of an error.
    EXPECT_EQ(s.getAsCharSequence(1, 100), "\xC3\xA9\xE4\xB8\xAD" + kGrinningUtf8);
    EXPECT_EQ(s.getAsCharSequence(4), "");
    EXPECT_EQ(s.getAsCharSequence(9, 1), "");

    EXPECT_TRUE(s.deleteChar(0));
    // Three characters remain, so index 3 is one past the last and cannot be deleted, although the
    // same index is accepted by insert below, where it means append.
    EXPECT_FALSE(s.deleteChar(3));
    EXPECT_EQ(s.length(), 3u);

    EXPECT_TRUE(s.insert(3, std::string("xy")));
    EXPECT_EQ(s.getAsCharSequence(3), "xy");
    // The length is now 5, so 5 would still append but 6 would leave a gap.
    EXPECT_FALSE(s.insert(6, std::string("z")));
    EXPECT_TRUE(s.insert(0, TU::Utf8String("\xC3\xA9")));
    EXPECT_EQ(s.getAsCharSequence(0, 2), "\xC3\xA9\xC3\xA9");
    EXPECT_EQ(s.length(), 6u);

    // Splitting stops at the first zero byte; invalid text empties the string.
    s.replace(std::string("ab\0cd", 5));
    EXPECT_EQ(s.getAsCharSequence(), "ab");
    s.replace("\xC0\x80");
    EXPECT_EQ(s.length(), 0u);
}

TEST(TextUtilsClasses, SpacesCjkAndNonBreaking)
{
    // The space and non-space lists are neighbours: 0x09 and 0x0D are the ends of a range whose
    // outer neighbours 0x08 and 0x0E must fail, and 0x200B comes right after 0x200A.
    for (char32_t ch : {0x09, 0x0D, 0x20, 0x85, 0xA0, 0x1680, 0x2000, 0x200A, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000})
        EXPECT_TRUE(TU::isUnicodeSpace(ch)) << std::hex << static_cast<unsigned>(ch);
    for (char32_t ch : {0x08, 0x0E, 0x41, 0x200B, 0x2060, 0xFEFF})
        EXPECT_FALSE(TU::isUnicodeSpace(ch)) << std::hex << static_cast<unsigned>(ch);

    // Mostly range ends, matched by the values just outside in the next list, such as 0x9FBF
    // against 0x9FC0 and 0x1F682 against 0x1F683. Both functions must give the same answer for
    // each value.
    for (char32_t ch : {0x4E00, 0x9FBF, 0x2E80, 0x2FDF, 0x2FF0, 0x3042, 0x30FF, 0x3100, 0x31BF, 0x31C0, 0x4DFF,
                        0xAC00, 0xD7AF, 0xF900, 0xFAFF, 0xFE30, 0xFE4F, 0x1F004, 0x1F682}) {
        EXPECT_TRUE(TU::isCjkCharacter(ch)) << std::hex << static_cast<unsigned>(ch);
        EXPECT_TRUE(TU::isCJKUnicode(ch)) << std::hex << static_cast<unsigned>(ch);
    }
    for (char32_t ch : {0x41, 0x9FC0, 0x2E7F, 0x2FE0, 0xD7B0, 0xF8FF, 0xFB00, 0xFE2F, 0xFE50, 0x1F003, 0x1F683}) {
        EXPECT_FALSE(TU::isCjkCharacter(ch)) << std::hex << static_cast<unsigned>(ch);
        EXPECT_FALSE(TU::isCJKUnicode(ch)) << std::hex << static_cast<unsigned>(ch);
    }
    EXPECT_TRUE(TU::isCjkUnit16(u'\u4E2D'));
    EXPECT_TRUE(TU::isUnicodeSpaceUnit16(u'\u3000'));

    // This class overlaps the spaces without being a subset: 0xA0 and 0x202F are in both, while
    // 0x2060 is non-breaking but was rejected as a space above.
    for (char32_t ch : {0xA0, 0x2007, 0x202F, 0x2060})
        EXPECT_TRUE(TU::isUnicodeNonBreaking(ch));
    EXPECT_FALSE(TU::isUnicodeNonBreaking(0x20));
}

TEST(TextUtilsVectors, TrimTrailingSpacesAndLastIndex)
{
    // Four trailing units go, ASCII and ideographic spaces mixed, so trimming cannot stop at the
    // first change of kind.
    std::vector<char16_t> v = {u'a', u'b', u' ', 0x3000, u'\t', 0x3000};
    TU::trimTrailingSpacesUtf16(v);
    EXPECT_EQ(v, (std::vector<char16_t>{u'a', u'b'}));

    std::vector<char16_t> leading = {u' ', 0x3000, u'x'};
    TU::trimTrailingSpacesInVector(&leading);
    EXPECT_EQ(leading.size(), 3u);
    // A null vector is accepted and ignored by the pointer form.
    TU::trimTrailingSpacesInVector(nullptr);

    std::vector<char32_t> spaces32 = {0x2000, 0x20};
    TU::trimTrailingSpacesUtf32(spaces32);
    EXPECT_TRUE(spaces32.empty());
    // Trimming an already empty vector must not look at a last element.
    TU::trimTrailingSpacesUtf32(spaces32);
    EXPECT_TRUE(spaces32.empty());

    // The result is an index, not a length, so -1 has to stand both for a vector that holds only
    // the given character and for an empty one.
    EXPECT_EQ(TU::lastIndexNotChar16({u'a', u'b', u'.', u'.'}, u'.'), 1);
    EXPECT_EQ(TU::lastIndexNotChar16({u'.', u'.'}, u'.'), -1);
    EXPECT_EQ(TU::lastIndexNotChar16({}, u'.'), -1);
    EXPECT_EQ(TU::lastIndexNotChar16InVector({u'x'}, u'.'), 0);
    EXPECT_EQ(TU::utf16ToChar16Vector(u"ab"), (std::vector<char16_t>{u'a', u'b'}));
}

TEST(TextUtilsBuffers, ZeroTerminatedHelpers)
{
    // Null gives -1, which keeps it apart from an empty buffer of length 0.
    EXPECT_EQ(TU::utf16BufferLength(nullptr), -1);
    EXPECT_EQ(TU::utf16BufferLength(u"abc"), 3);
    EXPECT_EQ(TU::utf8BufferCharacterCount(nullptr), -1);
    EXPECT_EQ(TU::utf8BufferCharacterCount("a\xC3\xA9"), 2);
    EXPECT_TRUE(TU::utf16VectorFromBuffer(nullptr).empty());
    EXPECT_EQ(TU::utf16VectorFromBuffer(u"hi"), (std::vector<char16_t>{u'h', u'i'}));

    int units = -1;
    // The count of -1 means that the source runs to its zero terminator. The units written are
    // reported without the terminator, here 2 for the surrogate pair.
    char16_t* wide = TU::copyUtf8ToNewUtf16(kGrinningUtf8.c_str(), -1, &units);
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(units, 2);
    EXPECT_EQ(std::u16string(wide), kGrinningUtf16);
    char* narrow = TU::copyUtf16ToNewUtf8(wide);
    ASSERT_NE(narrow, nullptr);
    EXPECT_EQ(std::string(narrow), kGrinningUtf8);
    // The copies belong to the caller and must be given back with free, not delete.
    std::free(wide);
    std::free(narrow);

    // An explicit count converts only that part.
    narrow = TU::copyUtf16ToNewUtf8(u"abc", 2);
    ASSERT_NE(narrow, nullptr);
    EXPECT_STREQ(narrow, "ab");
    std::free(narrow);

    // Null input and illegal input both return null, so nothing has to be freed after a failure.
    EXPECT_EQ(TU::copyUtf8ToNewUtf16(nullptr), nullptr);
    EXPECT_EQ(TU::copyUtf8ToNewUtf16("\xC0\x80"), nullptr);
    const char16_t lone[] = {0xD800, 0};
    EXPECT_EQ(TU::copyUtf16ToNewUtf8(lone), nullptr);
    EXPECT_EQ(TU::copyUtf16ToNewUtf8(nullptr), nullptr);
}

TEST(TextUtilsFormat, HonoursEveryLength)
{
    EXPECT_EQ(TU::format("%d-%s", 42, "x"), "42-x");
    EXPECT_EQ(TU::format("%s", ""), "");
    // The lengths sit on each side of 512 and far beyond it, so a result cut at a fixed buffer
    // size, or short by one for the terminator, would differ from the text.
    for (size_t length : {511u, 512u, 513u, 5000u}) {
        const std::string text(length, 'q');
        EXPECT_EQ(TU::format("%s", text.c_str()), text) << length;
    }
}

TEST(TextUtilsFormat, PersistentFormatterErrorGivesEmptyString)
{
    // In the "C" locale a non-ASCII wide character cannot be converted, so
    // the formatter fails at every buffer size.
    char probe[8];
    // A negative result from snprintf means a conversion error, not a short buffer. The probe is
    // needed because the locale decides which one happens.
    if (std::snprintf(probe, sizeof(probe), "%ls", L"\u00e9") >= 0)
        GTEST_SKIP() << "the current locale converts the character";
    // Growing the buffer cannot cure this error, so format has to give up instead of trying again
    // without end.
    EXPECT_EQ(TU::format("a%lsb", L"\u00e9"), "");
}

} // namespace text_utils_test
