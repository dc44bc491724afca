/*
 * Checks the base64 encoder and decoder against known pairs, malformed texts and a round trip over
 * all byte values. The helpers decode and encode wrap the calls that write into a caller's buffer:
 * they size that buffer, capture what goes to standard error and return plain strings to compare.
 * The allocating forms are called directly, because there the tests also cover who frees the
 * buffer and what is printed on standard output.
 */
#include "engine/base/codecs/Base64.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace base64_test {

struct DecodeResult {
    int status;
    std::string bytes;
    std::string stderrText;
};

DecodeResult decode(const std::string& text)
{
    // Four characters give three bytes; the extra one keeps the buffer from being empty when the
    // text is.
    std::vector<unsigned char> out(text.size() / 4 * 3 + 1);
    // A value the decoder has to overwrite, on errors as well, since it decides how many bytes are
    // read back below.
    unsigned int length = 12345;
    ::testing::internal::CaptureStderr();
    const int status = veved2d::base64Decode(reinterpret_cast<const unsigned char*>(text.data()),
                                             static_cast<unsigned int>(text.size()), out.data(), &length);
    const std::string err = ::testing::internal::GetCapturedStderr();
    return {status, std::string(reinterpret_cast<const char*>(out.data()), length), err};
}

std::string encode(const std::string& bytes)
{
    // Filled with 'X' so that the terminator must come from the encoder: one byte needs (1 + 2) /
    // 3 * 4 + 1 = 5 characters.
    std::vector<char> out((bytes.size() + 2) / 3 * 4 + 1, 'X');
    veved2d::base64Encode(reinterpret_cast<const unsigned char*>(bytes.data()),
                          static_cast<unsigned int>(bytes.size()), out.data());
    return std::string(out.data());
}

TEST(Base64, EncodesAndDecodesEveryFinalGroupSize)
{
    struct Case {
        std::string bytes;
        std::string text;
    };
    // Lengths 0 to 4 cover each padding form. The bytes with a leading zero need an explicit
    // length, and FB FF produces both '+' and '/'.
    const Case cases[] = {
        {"", ""},        {"M", "TQ=="},     {"Ma", "TWE="},       {"Man", "TWFu"},
        {"Many", "TWFueQ=="}, {std::string("\0\xFF\x10", 3), "AP8Q"}, {"\xFB\xFF", "+/8="},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(encode(c.bytes), c.text);
        DecodeResult r = decode(c.text);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.bytes, c.bytes);
        EXPECT_EQ(r.stderrText, "");
    }
}

TEST(Base64, DecodingSkipsLineBreaksAndStopsAtPad)
{
    DecodeResult r = decode("TW\r\nFu\n TWE\t=");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.bytes, "ManMa");

    // Nothing after the first "=" is looked at.
    r = decode("TWE=!!!garbage");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.bytes, "Ma");
}

TEST(Base64, IncompleteGroupsReportErrors)
{
    // "TWFu" is complete, then the pad follows a lone "T": its 6 bits are 2 short of a byte.
    DecodeResult r = decode("TWFuT=");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.stderrText.find("base64Decode: encoding incomplete: at least 2 bits missing"), std::string::npos);
    EXPECT_EQ(r.bytes, "Man");

    // The text ends after three characters without a pad, so one character, 6 bits, is missing and
    // the last group is dropped.
    r = decode("TWFuTWE");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.stderrText.find("base64 encoding incomplete: at least 6 bits truncated"), std::string::npos);
    EXPECT_EQ(r.bytes, "Man"); // the bytes already written stay

    // Two characters are missing here, 2 * 6 = 12 bits.
    r = decode("TW");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.stderrText.find("at least 12 bits truncated"), std::string::npos);
}

TEST(Base64, AllocatingForms)
{
    unsigned char* out = nullptr;
    const std::string text = "aGVsbG8gd29ybGQ=";
    int n = veved2d::base64DecodeAlloc(reinterpret_cast<const unsigned char*>(text.data()),
                                       static_cast<unsigned int>(text.size()), &out);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), static_cast<size_t>(n)), "hello world");
    std::free(out);

    // An empty text decodes to nothing, silently, into a 1-byte buffer.
    ::testing::internal::CaptureStdout();
    n = veved2d::base64DecodeAlloc(reinterpret_cast<const unsigned char*>(""), 0, &out);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(n, 0);
    EXPECT_NE(out, nullptr);
    std::free(out);

    // A decoding error frees the buffer and says so on standard output.
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    // Three characters and no pad make an incomplete group. Standard error is captured too, to
    // keep the decoder's own message out of the test output.
    n = veved2d::base64DecodeAlloc(reinterpret_cast<const unsigned char*>("abc"), 3, &out);
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Base64Utils: error decoding");
    EXPECT_EQ(n, 0);
    EXPECT_EQ(out, nullptr);

    char* encoded = nullptr;
    n = veved2d::base64EncodeAlloc(reinterpret_cast<const unsigned char*>("hello world"), 11, &encoded);
    ASSERT_NE(encoded, nullptr);
    // 11 bytes make four groups, 16 characters; the count leaves out the terminator.
    EXPECT_EQ(n, 16);
    EXPECT_STREQ(encoded, "aGVsbG8gd29ybGQ=");
    std::free(encoded);
}

TEST(Base64, RoundTripsEveryByteValue)
{
    // 7 is odd, so each run of 256 steps hits every byte value once. The 769th byte leaves a final
    // group of one.
    std::string bytes;
    for (int i = 0; i < 256 * 3 + 1; ++i)
        bytes.push_back(static_cast<char>(i * 7));
    DecodeResult r = decode(encode(bytes));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.bytes, bytes);
}

} // namespace base64_test
