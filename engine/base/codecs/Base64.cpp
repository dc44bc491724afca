/*
 * Converts between bytes and base64 text through one alphabet string, from which the reverse table
 * is built at compile time. Decoding takes whole groups of four characters at once and goes one
 * character at a time around skipped bytes and the final group. The allocating forms size a buffer
 * from the input length and pass it to the plain forms, which do not check the room they are
 * given.
 */
#include "engine/base/codecs/Base64.h"

#include <cstdio>
#include <cstdlib>

namespace veved2d {

namespace {

constexpr char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr unsigned char kBase64Pad = '=';
constexpr signed char kNotInAlphabet = -1;

struct Base64DecodeTable {
    signed char values[256];

    // Fills all 256 entries first, so that a lookup by any byte is defined, then the 64 alphabet
    // entries. The second loop stops at 64 to leave out the string's terminating zero.
    constexpr Base64DecodeTable() : values()
    {
        for (int i = 0; i < 256; ++i)
            values[i] = kNotInAlphabet;
        for (int i = 0; i < 64; ++i)
            values[static_cast<unsigned char>(kBase64Alphabet[i])] = static_cast<signed char>(i);
    }
};

constexpr Base64DecodeTable kDecodeTable;

} // namespace

int base64Decode(const unsigned char* in, unsigned int inLength, unsigned char* out, unsigned int* outLength)
{
    *outLength = 0;
    if (inLength == 0)
        return 0;

    const unsigned char* p = in;
    const unsigned char* end = in + inLength;
    unsigned int written = 0;
    unsigned int acc = 0;
    int count = 0;
    bool padded = false;
    while (p < end) {
        // Whole groups of four alphabet characters in one step.
        if (count == 0 && end - p >= 4) {
            const int v0 = kDecodeTable.values[p[0]];
            const int v1 = kDecodeTable.values[p[1]];
            const int v2 = kDecodeTable.values[p[2]];
            const int v3 = kDecodeTable.values[p[3]];
            // A skipped byte or "=" gives -1, whose sign bit survives the OR, so one test covers
            // four lookups. When it fails nothing is consumed, and the code below takes a single
            // character.
            if ((v0 | v1 | v2 | v3) >= 0) {
                const unsigned int group = (static_cast<unsigned int>(v0) << 18) |
                                           (static_cast<unsigned int>(v1) << 12) |
                                           (static_cast<unsigned int>(v2) << 6) | static_cast<unsigned int>(v3);
                out[written++] = static_cast<unsigned char>(group >> 16);
                out[written++] = static_cast<unsigned char>(group >> 8);
                out[written++] = static_cast<unsigned char>(group);
                p += 4;
                continue;
            }
        }
        const unsigned char c = *p++;
        if (c == kBase64Pad) {
            padded = true;
            break;
        }
        const int value = kDecodeTable.values[c];
        if (value < 0)
            continue;
        acc |= static_cast<unsigned int>(value);
        // acc is shifted after each character but the fourth, so a partial group sits above six
        // spare zero bits.
        if (++count == 4) {
            out[written++] = static_cast<unsigned char>(acc >> 16);
            out[written++] = static_cast<unsigned char>(acc >> 8);
            out[written++] = static_cast<unsigned char>(acc);
            acc = 0;
            count = 0;
        } else {
            acc <<= 6;
        }
    }

    int error = 0;
    if (padded) {
        // Two characters fill bits 6 to 17 of acc, so their byte starts at bit 10. For "QQ==" acc
        // is (16 << 12) + (16 << 6) = 66560, and 66560 >> 10 is 65, the letter A.
        switch (count) {
        case 1:
            std::fprintf(stderr, "base64Decode: encoding incomplete: at least 2 bits missing\n");
            error = 1;
            break;
        case 2:
            out[written++] = static_cast<unsigned char>(acc >> 10);
            break;
        case 3:
            out[written++] = static_cast<unsigned char>(acc >> 16);
            out[written++] = static_cast<unsigned char>(acc >> 8);
            break;
        default:
            break;
        }
    } else if (count != 0) {
        std::fprintf(stderr, "base64 encoding incomplete: at least %d bits truncated\n", (4 - count) * 6);
        error = 1;
    }
    *outLength = written;
    return error;
}

// Empty input gives 0 with a buffer to free, so *out, not the result, tells an error from an empty
// text.
int base64DecodeAlloc(const unsigned char* in, unsigned int inLength, unsigned char** out)
{
    *out = static_cast<unsigned char*>(std::malloc(inLength / 4 * 3 + 1));
    if (!*out)
        return 0;
    unsigned int outLength = 0;
    if (base64Decode(in, inLength, *out, &outLength) != 0) {
        std::printf("Base64Utils: error decoding");
        std::free(*out);
        *out = nullptr;
        return 0;
    }
    return static_cast<int>(outLength);
}

void base64Encode(const unsigned char* in, unsigned int inLength, char* out)
{
    unsigned int i = 0;
    for (; i + 3 <= inLength; i += 3) {
        const unsigned int group = (static_cast<unsigned int>(in[i]) << 16) |
                                   (static_cast<unsigned int>(in[i + 1]) << 8) | in[i + 2];
        *out++ = kBase64Alphabet[(group >> 18) & 0x3F];
        *out++ = kBase64Alphabet[(group >> 12) & 0x3F];
        *out++ = kBase64Alphabet[(group >> 6) & 0x3F];
        *out++ = kBase64Alphabet[group & 0x3F];
    }
    // One byte left over gives two characters and "==", two give three and "=". The single byte
    // 0x41 splits into 16 and 16, which is "QQ==".
    const unsigned int rest = inLength - i;
    if (rest > 0) {
        const unsigned int group = (static_cast<unsigned int>(in[i]) << 16) |
                                   (rest == 2 ? static_cast<unsigned int>(in[i + 1]) << 8 : 0u);
        *out++ = kBase64Alphabet[(group >> 18) & 0x3F];
        *out++ = kBase64Alphabet[(group >> 12) & 0x3F];
        *out++ = rest == 2 ? kBase64Alphabet[(group >> 6) & 0x3F] : static_cast<char>(kBase64Pad);
        *out++ = static_cast<char>(kBase64Pad);
    }
    *out = '\0';
}

int base64EncodeAlloc(const unsigned char* in, unsigned int inLength, char** out)
{
    // Rounds up to whole groups: 4 bytes make 2 groups, so 8 characters, and the terminator takes
    // one byte more.
    const unsigned int encodedLength = (inLength + 2) / 3 * 4;
    *out = static_cast<char*>(std::malloc(encodedLength + 1));
    if (*out)
        base64Encode(in, inLength, *out);
    return static_cast<int>(encodedLength);
}

} // namespace veved2d
