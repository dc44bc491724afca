/*
 * Turns bytes into 32-bit words, runs the block cipher over them in place and turns the words back
 * into bytes. Encryption stores the plaintext length in the last word before mixing; decryption
 * reads it back from there and refuses a result whose length does not fit the word count. The word
 * buffer is temporary and freed before returning, while the returned buffer belongs to the caller.
 */
#include "engine/base/codecs/xxtea.h"

#include <cstdlib>
#include <cstring>

namespace veved2d {

namespace {

constexpr uint32_t kXxteaDeltaValue = 0x9E3779B9u;

inline uint32_t xxteaMix(uint32_t y, uint32_t z, uint32_t sum, size_t p, uint32_t e, const uint32_t key[4])
{
    // The key index stays within 0 to 3, because both p & 3 and e do.
    return (((z >> 5) ^ (y << 2)) + ((y >> 3) ^ (z << 4))) ^ ((sum ^ y) + (key[(p & 3u) ^ e] ^ z));
}

// Words of the bytes, little-endian, the last word zero-filled; one extra
// word is left for the caller.
uint32_t* packWords(const unsigned char* data, size_t length, size_t wordCount)
{
    auto* words = static_cast<uint32_t*>(std::calloc(wordCount, sizeof(uint32_t)));
    if (!words)
        return nullptr;
    // Byte 5, for example, lands in word 1 shifted left by 8 bits. The OR relies on calloc having
    // zeroed the words.
    for (size_t i = 0; i < length; ++i)
        words[i >> 2] |= static_cast<uint32_t>(data[i]) << ((i & 3u) << 3);
    return words;
}

void unpackWords(const uint32_t* words, size_t length, unsigned char* out)
{
    for (size_t i = 0; i < length; ++i)
        out[i] = static_cast<unsigned char>(words[i >> 2] >> ((i & 3u) << 3));
}

} // namespace

void xxteaEncryptBlock(uint32_t* v, size_t n, const uint32_t key[4])
{
    if (n < 2)
        return;
    size_t rounds = 6 + 52 / n;
    uint32_t sum = 0;
    uint32_t z = v[n - 1];
    uint32_t y;
    do {
        sum += kXxteaDeltaValue;
        const uint32_t e = (sum >> 2) & 3u;
        size_t p = 0;
        // Each word is mixed with its right neighbour, not yet changed in this round, and its left
        // one, already changed. The loop leaves p at n - 1, which the wrap-around step for the
        // last word needs.
        for (; p < n - 1; ++p) {
            y = v[p + 1];
            z = v[p] += xxteaMix(y, z, sum, p, e, key);
        }
        y = v[0];
        z = v[n - 1] += xxteaMix(y, z, sum, p, e, key);
    } while (--rounds);
}

void xxteaDecryptBlock(uint32_t* v, size_t n, const uint32_t key[4])
{
    if (n < 2)
        return;
    const size_t rounds = 6 + 52 / n;
    // Starts at the sum encryption ended with. The delta is odd, so counting down meets 0 after
    // exactly this many rounds.
    uint32_t sum = static_cast<uint32_t>(rounds * kXxteaDeltaValue);
    uint32_t y = v[0];
    uint32_t z;
    while (sum != 0) {
        const uint32_t e = (sum >> 2) & 3u;
        // Words are undone from last to first, the reverse of encryption, so each sees the
        // neighbours it was mixed with.
        size_t p = n - 1;
        for (; p > 0; --p) {
            z = v[p - 1];
            y = v[p] -= xxteaMix(y, z, sum, p, e, key);
        }
        z = v[n - 1];
        y = v[0] -= xxteaMix(y, z, sum, p, e, key);
        sum -= kXxteaDeltaValue;
    }
}

void xxteaKeyWords(const unsigned char* key, size_t keyLength, uint32_t words[4])
{
    unsigned char padded[16] = {};
    if (key)
        std::memcpy(padded, key, keyLength < 16 ? keyLength : 16);
    for (int i = 0; i < 4; ++i)
        words[i] = static_cast<uint32_t>(padded[i * 4]) | (static_cast<uint32_t>(padded[i * 4 + 1]) << 8) |
                   (static_cast<uint32_t>(padded[i * 4 + 2]) << 16) | (static_cast<uint32_t>(padded[i * 4 + 3]) << 24);
}

unsigned char* xxteaEncrypt(const unsigned char* data, size_t length, const unsigned char* key, size_t keyLength,
                            size_t* outLength)
{
    *outLength = 0;
    // The length must fit the 32-bit word that carries it.
    if (!data || length == 0 || length > 0xFFFFFFFFu)
        return nullptr;
    const size_t n = (length + 3) / 4 + 1;
    uint32_t* words = packWords(data, length, n);
    if (!words)
        return nullptr;
    words[n - 1] = static_cast<uint32_t>(length);
    uint32_t k[4];
    xxteaKeyWords(key, keyLength, k);
    xxteaEncryptBlock(words, n, k);
    auto* out = static_cast<unsigned char*>(std::malloc(n * 4));
    if (out) {
        unpackWords(words, n * 4, out);
        *outLength = n * 4;
    }
    std::free(words);
    return out;
}

unsigned char* xxteaDecrypt(const unsigned char* data, size_t length, const unsigned char* key, size_t keyLength,
                            size_t* outLength)
{
    *outLength = 0;
    if (!data || length == 0)
        return nullptr;
    const size_t n = (length + 3) / 4;
    uint32_t* words = packWords(data, length, n);
    if (!words)
        return nullptr;
    uint32_t k[4];
    xxteaKeyWords(key, keyLength, k);
    xxteaDecryptBlock(words, n, k);
    const size_t plainLength = words[n - 1];
    unsigned char* out = nullptr;
    // Five plaintext bytes make n = 3: 5 + 7 >= 12 and 5 + 4 <= 12 both hold. For n = 3 lengths 5
    // to 8 pass.
    if (n >= 2 && plainLength + 7 >= 4 * n && plainLength + 4 <= 4 * n) {
        out = static_cast<unsigned char*>(std::malloc(plainLength + 1));
        if (out) {
            unpackWords(words, plainLength, out);
            out[plainLength] = 0;
            *outLength = plainLength;
        }
    }
    std::free(words);
    return out;
}

} // namespace veved2d
