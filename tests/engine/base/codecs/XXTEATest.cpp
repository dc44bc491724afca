/*
 * Checks the XXTEA functions at two levels: whole buffers through encrypt and decrypt, and raw
 * words through the key and block functions. The buffer form appends a word with the plain length
 * before encrypting, and decryption uses that word to cut the padding off again. One test
 * therefore encrypts hand-made blocks to see which length words are accepted. Buffers returned by
 * the library are released with free.
 */
#include "engine/base/codecs/xxtea.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace xxteatest {

using Bytes = std::vector<unsigned char>;

const unsigned char* text(const char* s)
{
    return reinterpret_cast<const unsigned char*>(s);
}

// Takes over a malloc'ed buffer: the bytes are copied into a vector and the original is freed, so
// the caller must not use it again.
Bytes take(unsigned char* buffer, size_t length)
{
    Bytes out(buffer, buffer + length);
    std::free(buffer);
    return out;
}

TEST(XXTEA, RoundTripsEveryLength)
{
    const std::string plain = "The quick brown fox jumps over the lazy dog";
    for (size_t n = 1; n <= plain.size(); ++n) {
        SCOPED_TRACE(n);
        size_t cipherLength = 0;
        unsigned char* cipher = veved2d::xxteaEncrypt(text(plain.data()), n, text("key"), 3, &cipherLength);
        ASSERT_NE(cipher, nullptr);
        // The text is rounded up to whole 4-byte words and one length word is added: n = 5 gives
        // (2 + 1) * 4 = 12.
        EXPECT_EQ(cipherLength, ((n + 3) / 4 + 1) * 4);
        size_t plainLength = 99;
        unsigned char* decrypted = veved2d::xxteaDecrypt(cipher, cipherLength, text("key"), 3, &plainLength);
        std::free(cipher);
        ASSERT_NE(decrypted, nullptr);
        EXPECT_EQ(decrypted[plainLength], 0); // terminated
        EXPECT_EQ(std::string(reinterpret_cast<char*>(decrypted), plainLength), plain.substr(0, n));
        std::free(decrypted);
    }
}

TEST(XXTEA, KeyIsSixteenBytesPaddedOrCut)
{
    uint32_t a[4];
    uint32_t b[4];
    // The bytes past the sixteenth must have no effect, so both calls have to give the same four
    // words.
    veved2d::xxteaKeyWords(text("0123456789abcdefXYZ"), 19, a);
    veved2d::xxteaKeyWords(text("0123456789abcdef"), 16, b);
    EXPECT_EQ(std::vector<uint32_t>(a, a + 4), std::vector<uint32_t>(b, b + 4));
    veved2d::xxteaKeyWords(text("ab"), 2, a);
    // Bytes fill a word from its low end: 'a' is 0x61 and 'b' is 0x62. The rest of the key is
    // zero.
    EXPECT_EQ(a[0], 0x6261u);
    EXPECT_EQ(a[1], 0u);
    EXPECT_EQ(a[3], 0u);

    size_t length = 0;
    Bytes cipher = take(veved2d::xxteaEncrypt(text("payload!"), 8, text("secret"), 6, &length), length);
    size_t plainLength = 0;
    unsigned char* wrongKey = veved2d::xxteaDecrypt(cipher.data(), cipher.size(), text("other"), 5, &plainLength);
    if (wrongKey) { // a wrong key almost never yields a valid length word
        EXPECT_NE(std::string(reinterpret_cast<char*>(wrongKey), plainLength), "payload!");
    }
    std::free(wrongKey);
}

TEST(XXTEA, LengthWordMustFitTheBlock)
{
    const uint32_t key[4] = {1, 2, 3, 4};
    // Three words: the length word must lie between 4n - 7 = 5 and 4n - 4 = 8.
    for (uint32_t length : {4u, 5u, 8u, 9u}) {
        SCOPED_TRACE(length);
        // The first two words are "abcdefgh" in little-endian order. Encrypting the block directly
        // allows length words that xxteaEncrypt would not write.
        uint32_t words[3] = {0x64636261u, 0x68676665u, length};
        veved2d::xxteaEncryptBlock(words, 3, key);
        size_t plainLength = 99;
        // The same key as above, spelled as little-endian bytes, because xxteaDecrypt takes bytes
        // while the block function takes words.
        unsigned char k[16] = {1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0};
        unsigned char* plain =
            veved2d::xxteaDecrypt(reinterpret_cast<unsigned char*>(words), sizeof(words), k, 16, &plainLength);
        // Two data words hold 8 bytes, of which at most 3 can be padding.
        const bool valid = length >= 5 && length <= 8;
        EXPECT_EQ(plain != nullptr, valid);
        EXPECT_EQ(plainLength, valid ? length : 0u);
        if (plain) {
            EXPECT_EQ(std::string(reinterpret_cast<char*>(plain), plainLength), std::string("abcdefgh", length));
        }
        std::free(plain);
    }
    // One word is left as it is; empty input gives nothing.
    uint32_t single = 42;
    veved2d::xxteaEncryptBlock(&single, 1, key);
    EXPECT_EQ(single, 42u);
    size_t outLength = 7;
    // A zero length counts as empty input even though the pointer is valid; the output length is
    // reset from 7.
    EXPECT_EQ(veved2d::xxteaDecrypt(text("x"), 0, text("k"), 1, &outLength), nullptr);
    EXPECT_EQ(outLength, 0u);
}

} // namespace xxteatest
