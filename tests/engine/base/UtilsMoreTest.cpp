/*
 * Runs the helpers for MD5 digests, language codes, integer lists, powers of two and time through
 * fixed examples. The first four groups call a function with known input and compare the result,
 * mostly by looping over a table whose input is streamed into the failure message. The time tests
 * differ: one compares two readings of the running clocks, the other installs a test clock and
 * moves it by hand.
 */
#include "engine/base/Data.h"
#include "engine/base/Utils.h"

#include "support/TestClock.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <string>

namespace utils_more_test {

using veved2d::LanguageType;

// The length comes from the string's size, so the terminating zero is not part of the bytes that
// get hashed.
veved2d::Data dataOf(const std::string& s)
{
    veved2d::Data d;
    d.copy(reinterpret_cast<const unsigned char*>(s.data()), static_cast<ssize_t>(s.size()));
    return d;
}

TEST(UtilsMD5, DigestsOfTheRfcTestSuite)
{
    struct Case {
        std::string text;
        const char* digest;
    };
    const Case cases[] = {
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        // 62 and 80 bytes: padding spills into a second block.
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(veved2d::utils::getDataMD5Hash(dataOf(c.text)), c.digest) << c.text;
    // Empty data yields an empty string, not the digest that MD5 defines for zero bytes.
    EXPECT_EQ(veved2d::utils::getDataMD5Hash(veved2d::Data()), "");
}

TEST(UtilsLanguage, FirstTwoCharactersPickTheLanguage)
{
    struct Case {
        const char* code;
        LanguageType language;
    };
    // Only two lower-case letters are matched: "zh-Hans" is read as "zh", while "ZH", the single
    // "z" and the unknown "xx" fall back to English.
    const Case cases[] = {
        {"zh-Hans", LanguageType::CHINESE}, {"pt_BR", LanguageType::PORTUGUESE}, {"en", LanguageType::ENGLISH},
        {"xx", LanguageType::ENGLISH},      {"ja", LanguageType::JAPANESE},     {"nb", LanguageType::NORWEGIAN},
        {"be", LanguageType::BELARUSIAN},   {"ko", LanguageType::KOREAN},       {"uk-UA", LanguageType::UKRAINIAN},
        {"z", LanguageType::ENGLISH},       {"", LanguageType::ENGLISH},        {"ZH", LanguageType::ENGLISH},
    };
    for (const Case& c : cases)
        EXPECT_EQ(veved2d::utils::getLanguageTypeByISO2(c.code), c.language) << c.code;
    EXPECT_EQ(veved2d::utils::getLanguageTypeByISO2(nullptr), LanguageType::ENGLISH);
    // Pins the number behind the enumerator, so inserting a language ahead of it fails here.
    EXPECT_EQ(static_cast<int>(LanguageType::BELARUSIAN), 19);
}

TEST(UtilsIntegerList, WhiteSpaceSeparatedUntilTheFirstOtherCharacter)
{
    using List = std::vector<int>;
    EXPECT_EQ(veved2d::utils::parseIntegerList(""), List{});
    EXPECT_EQ(veved2d::utils::parseIntegerList("  4  5 "), (List{4, 5}));
    EXPECT_EQ(veved2d::utils::parseIntegerList("1 -2 +3"), (List{1, -2, 3}));
    EXPECT_EQ(veved2d::utils::parseIntegerList("1,2"), (List{1}));
    // Newline and tab separate like spaces. The 8 is kept although "x" follows it directly, and
    // the 9 after the "x" is not read.
    EXPECT_EQ(veved2d::utils::parseIntegerList("7\n\t8x9"), (List{7, 8}));
    EXPECT_EQ(veved2d::utils::parseIntegerList("99999999999999999999 -99999999999999999999"),
              (List{INT_MAX, INT_MIN}));
    // Both numbers above are out of range, yet errno must read 0 afterwards, so no range error is
    // left behind for later code.
    EXPECT_EQ(errno, 0);
}

TEST(UtilsNextPOT, PowersOfTwo)
{
    struct Case {
        int in, out;
    };
    // Zero and negative input give 0, and exact powers stay as they are. One above 2^30 rounds up
    // to 2^31, which an int cannot hold, so the result wraps to INT_MIN.
    const Case cases[] = {{1, 1},       {5, 8},       {1024, 1024}, {1025, 2048},     {0, 0},
                          {-7, 0},      {INT_MIN, 0}, {3, 4},       {1 << 30, 1 << 30}, {(1 << 30) + 1, INT_MIN}};
    for (const Case& c : cases)
        EXPECT_EQ(veved2d::nextPOT(c.in), c.out) << c.in;
}

TEST(UtilsTime, ClocksAdvanceTogether)
{
    const int64_t ms = veved2d::utils::getTimeInMilliseconds();
    const double s = veved2d::utils::getTimeInSeconds();
    // Both clocks must count from the same origin. The 50 ms allow for the time that passes
    // between the two reads.
    EXPECT_NEAR(s * 1000.0, static_cast<double>(ms), 50.0);
    EXPECT_GE(veved2d::utils::getTimeInMilliseconds(), ms);
}

TEST(UtilsTime, MillisecondsFollowTheInstalledClock)
{
    testsupport::TestClock clock;
    const int64_t start = veved2d::utils::getTimeInMilliseconds();
    EXPECT_EQ(start, clock.nanoseconds / 1000000);
    // 16999 microseconds are 16.999 ms and count as 16, because the fraction is cut off; one more
    // microsecond completes the 17th. The sums hold only if the clock starts on a whole
    // millisecond.
    clock.advanceMicroseconds(16999);
    EXPECT_EQ(veved2d::utils::getTimeInMilliseconds(), start + 16);
    clock.advanceMicroseconds(1);
    EXPECT_EQ(veved2d::utils::getTimeInMilliseconds(), start + 17);
}

} // namespace utils_more_test
