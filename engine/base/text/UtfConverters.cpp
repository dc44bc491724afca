/*
 * Converts text between UTF-8, UTF-16 and UTF-32 through raw source and target cursors, and tests
 * UTF-8 for legality. Each loop reads one character into a code point, writes it in the target
 * encoding, and stores both cursors back at the end, so a caller can see how far it got. The UTF-8
 * loop has two shortcuts, a bulk copy for ASCII and an inline decoder for complete legal
 * characters, and leaves the rest to a checked path that names the error. The small writers return
 * false without writing when a character does not fit, which the loops turn into TargetExhausted.
 */
#include "engine/base/text/UtfConverters.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace veved2d {

namespace {

constexpr char32_t kReplacementChar = 0xFFFD;
constexpr char32_t kMaxLegalUtf32 = 0x10FFFF;
constexpr char32_t kHighSurrogateStart = 0xD800;
constexpr char32_t kHighSurrogateEnd = 0xDBFF;
constexpr char32_t kLowSurrogateStart = 0xDC00;
constexpr char32_t kLowSurrogateEnd = 0xDFFF;
constexpr int kHalfShift = 10;
constexpr char32_t kHalfBase = 0x10000;
constexpr char32_t kHalfMask = 0x3FF;

// Subtracted from the shifted byte sum for sequences of 1 to 6 bytes.
constexpr char32_t kUtf8Offsets[6] = {0x00000000u, 0x00003080u, 0x000E2080u,
                                      0x03C82080u, 0xFA082080u, 0x82082080u};
// Lead-byte marks for sequences of 1 to 4 bytes.
constexpr unsigned char kUtf8LeadMarks[5] = {0x00, 0x00, 0xC0, 0xE0, 0xF0};

// Has the top bit of each of eight bytes set. A word ANDed with it is zero exactly when all eight
// bytes are below 0x80, whatever the byte order of the machine.
constexpr uint64_t kAsciiMask8 = 0x8080808080808080ull;

// The high and low surrogate ranges adjoin (0xDBFF, then 0xDC00), so one range test covers both
// halves.
bool isSurrogate(char32_t ch)
{
    return ch >= kHighSurrogateStart && ch <= kLowSurrogateEnd;
}

// Copies a run of ASCII bytes while both sides have room; 8 bytes at a time
// where possible.
template <typename Unit>
void copyAsciiRun(const unsigned char*& src, const unsigned char* srcEnd, Unit*& tgt, Unit* tgtEnd)
{
    // Both sides need room for a full block: eight bytes to read and eight units to write.
    // Anything shorter goes to the byte loop below.
    while (srcEnd - src >= 8 && tgtEnd - tgt >= 8) {
        uint64_t word;
        // memcpy reads the word without requiring src to be aligned for a 64-bit load.
        std::memcpy(&word, src, sizeof(word));
        // One non-ASCII byte somewhere in the block ends the fast loop; the byte loop then copies
        // the ASCII bytes that stand before it in the same block.
        if (word & kAsciiMask8)
            break;
        for (int i = 0; i < 8; ++i)
            tgt[i] = static_cast<Unit>(src[i]);
        src += 8;
        tgt += 8;
    }
    // The smaller of the two remaining sizes bounds the loop, so a single comparison with stop
    // protects source and target alike.
    const std::ptrdiff_t room = std::min(srcEnd - src, tgtEnd - tgt);
    const unsigned char* stop = src + room;
    while (src < stop && *src < 0x80)
        *tgt++ = static_cast<Unit>(*src++);
}

bool isContinuation(unsigned char b)
{
    return (b & 0xC0) == 0x80;
}

// Decodes one legal 2-, 3- or 4-byte character when it is complete before
// srcEnd, advancing src; false (src untouched) for anything else, which the
// caller's general path then reports.
inline bool decodeMultiByteFast(const unsigned char*& src, const unsigned char* srcEnd, char32_t& ch)
{
    // Reads the lead byte without a test, so the caller must have src below srcEnd.
    const unsigned char lead = src[0];
    const std::ptrdiff_t available = srcEnd - src;
    // Leads 0xC0 and 0xC1 are left out because they could encode nothing but values below 0x80,
    // which must take one byte.
    if (lead >= 0xC2 && lead <= 0xDF) {
        if (available < 2 || !isContinuation(src[1]))
            return false;
        // The lead gives the upper five bits and the second byte the lower six: C3 A9 becomes
        // (0x03 << 6) | 0x29 = 0xE9.
        ch = (static_cast<char32_t>(lead & 0x1F) << 6) | (src[1] & 0x3Fu);
        src += 2;
        return true;
    }
    if ((lead & 0xF0) == 0xE0) {
        // The length test comes first, so the bytes after the lead are read when they lie before
        // srcEnd. After E0 a second byte under A0 would be overlong, and after ED one above 9F
        // would encode a surrogate.
        if (available < 3 || !isContinuation(src[1]) || !isContinuation(src[2]) || (lead == 0xE0 && src[1] < 0xA0) ||
            (lead == 0xED && src[1] > 0x9F))
            return false;
        // E2 82 AC becomes 0x2000 | 0x80 | 0x2C = 0x20AC.
        ch = (static_cast<char32_t>(lead & 0x0F) << 12) | (static_cast<char32_t>(src[1] & 0x3F) << 6) |
             (src[2] & 0x3Fu);
        src += 3;
        return true;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        // After F0 a second byte under 90 would be overlong; after F4 one above 8F would pass
        // U+10FFFF.
        if (available < 4 || !isContinuation(src[1]) || !isContinuation(src[2]) || !isContinuation(src[3]) ||
            (lead == 0xF0 && src[1] < 0x90) || (lead == 0xF4 && src[1] > 0x8F))
            return false;
        // F0 9F 98 80 becomes 0x1F000 | 0x600 | 0 = 0x1F600; the lead adds no bits here.
        ch = (static_cast<char32_t>(lead & 0x07) << 18) | (static_cast<char32_t>(src[1] & 0x3F) << 12) |
             (static_cast<char32_t>(src[2] & 0x3F) << 6) | (src[3] & 0x3Fu);
        src += 4;
        return true;
    }
    return false;
}

// Checks the UTF-8 character at src and decodes it, advancing src past it.
UtfResult readUtf8(const unsigned char*& src, const unsigned char* srcEnd, char32_t& ch, int& length)
{
    length = utf8SequenceLength(*src);
    // Tested before legality, since isLegalUtf8 reads all length bytes. A cut-off sequence is
    // therefore reported as SourceExhausted even when the bytes present are already illegal.
    if (length > srcEnd - src)
        return UtfResult::SourceExhausted;
    // Also catches what utf8SequenceLength lets through: a stray continuation byte, counted as
    // length 1, and the 5- and 6-byte forms.
    if (!isLegalUtf8(src, length))
        return UtfResult::SourceIllegal;
    // Adds whole bytes, marker bits included, and takes the markers off in one subtraction
    // afterwards. For C3 A9 the sum is (0xC3 << 6) + 0xA9 = 0x3169, and 0x3169 - 0x3080 = 0xE9.
    char32_t sum = 0;
    for (int i = 0; i < length; ++i) {
        if (i > 0)
            sum <<= 6;
        sum += *src++;
    }
    ch = sum - kUtf8Offsets[length - 1];
    return UtfResult::Ok;
}

// Reads one UTF-16 character, advancing src past it on success.
UtfResult readUtf16(const char16_t*& src, const char16_t* srcEnd, UtfStrictness mode, char32_t& ch)
{
    // Works on a copy of the cursor, so src still points at the first unit of the character when
    // an error is returned.
    const char16_t* p = src;
    ch = *p++;
    if (ch >= kHighSurrogateStart && ch <= kHighSurrogateEnd) {
        // A high surrogate as the last unit is an unfinished pair in both modes, so even Lenient
        // reports it instead of passing it on.
        if (p >= srcEnd)
            return UtfResult::SourceExhausted;
        char32_t low = *p;
        if (low >= kLowSurrogateStart && low <= kLowSurrogateEnd) {
            // Each half carries ten bits above 0x10000: D83D DE00 gives (0x3D << 10) + 0x200 +
            // 0x10000 = 0x1F600.
            ch = ((ch - kHighSurrogateStart) << kHalfShift) + (low - kLowSurrogateStart) + kHalfBase;
            ++p;
        } else if (mode == UtfStrictness::Strict) {
            // In Lenient mode this branch is skipped: the lone high surrogate is returned as its
            // own value, and the unit after it is left for the next read.
            return UtfResult::SourceIllegal;
        }
    } else if (mode == UtfStrictness::Strict && ch >= kLowSurrogateStart && ch <= kLowSurrogateEnd) {
        return UtfResult::SourceIllegal;
    }
    src = p;
    return UtfResult::Ok;
}

// Writes ch as UTF-8 when the whole character fits; above U+10FFFF writes
// U+FFFD. Returns false (writing nothing) when it does not fit.
bool writeUtf8(char32_t ch, unsigned char*& tgt, unsigned char* tgtEnd)
{
    int length;
    if (ch < 0x80) {
        length = 1;
    } else if (ch < 0x800) {
        length = 2;
    } else if (ch < 0x10000) {
        length = 3;
    } else if (ch <= kMaxLegalUtf32) {
        length = 4;
    } else {
        length = 3;
        ch = kReplacementChar;
    }
    // Tested before a byte is written, so a character is stored whole or not at all.
    if (length > tgtEnd - tgt)
        return false;
    unsigned char* p = tgt + length;
    // Fills the bytes from the last to the second, six low bits each, and leaves the lead bits in
    // ch. U+20AC gives AC, then 82, and the remaining 0x2 combined with E0 makes the lead E2.
    for (int i = length - 1; i > 0; --i) {
        *--p = static_cast<unsigned char>((ch | 0x80) & 0xBF);
        ch >>= 6;
    }
    *--p = static_cast<unsigned char>(ch | kUtf8LeadMarks[length]);
    tgt += length;
    return true;
}

// Writes a code point up to U+10FFFF as one unit or a surrogate pair.
// Surrogate values and values above U+10FFFF must be handled by the caller.
bool writeUtf16(char32_t ch, char16_t*& tgt, char16_t* tgtEnd)
{
    if (ch <= 0xFFFF) {
        if (tgt >= tgtEnd)
            return false;
        *tgt++ = static_cast<char16_t>(ch);
        return true;
    }
    // A pair needs two free units; with one left nothing is written, so half a pair cannot end the
    // output.
    if (tgtEnd - tgt < 2)
        return false;
    // Leaves a 20-bit value to split into two halves of ten bits: 0x1F600 becomes 0xF600, giving
    // D800 + 0x3D = D83D and DC00 + 0x200 = DE00.
    ch -= kHalfBase;
    *tgt++ = static_cast<char16_t>((ch >> kHalfShift) + kHighSurrogateStart);
    *tgt++ = static_cast<char16_t>((ch & kHalfMask) + kLowSurrogateStart);
    return true;
}

} // namespace

int utf8SequenceLength(unsigned char leadByte)
{
    // Continuation bytes (80 to BF) also count as 1 here. The length says nothing about legality,
    // so callers follow it with isLegalUtf8.
    if (leadByte < 0xC0)
        return 1;
    if (leadByte < 0xE0)
        return 2;
    if (leadByte < 0xF0)
        return 3;
    if (leadByte < 0xF8)
        return 4;
    if (leadByte < 0xFC)
        return 5;
    return 6;
}

// length should be the value utf8SequenceLength gives for the first byte, as the two are not
// compared here, and that many bytes must be readable.
bool isLegalUtf8(const unsigned char* source, int length)
{
    if (length < 1 || length > 4)
        return false;
    const unsigned char lead = source[0];
    if (length == 4 && (source[3] < 0x80 || source[3] > 0xBF))
        return false;
    if (length >= 3 && (source[2] < 0x80 || source[2] > 0xBF))
        return false;
    if (length >= 2) {
        // The second byte is a continuation byte, further narrowed after
        // E0 (no overlong forms), ED (no surrogates), F0 (no overlong forms)
        // and F4 (nothing above U+10FFFF).
        const unsigned char second = source[1];
        if (second < 0x80 || second > 0xBF)
            return false;
        if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) || (lead == 0xF0 && second < 0x90) ||
            (lead == 0xF4 && second > 0x8F))
            return false;
    }
    // Refuses 80 to C1 (continuation bytes and overlong leads) and anything above F4, whose
    // characters would lie past U+10FFFF.
    return lead < 0x80 || (lead >= 0xC2 && lead <= 0xF4);
}

bool isLegalUtf8Sequence(const unsigned char* source, const unsigned char* sourceEnd)
{
    if (source >= sourceEnd)
        return false;
    int length = utf8SequenceLength(*source);
    if (length > sourceEnd - source)
        return false;
    return isLegalUtf8(source, length);
}

// Steps character by character, so *source marks the end of the legal prefix when the result is
// false. An empty range counts as legal.
bool isLegalUtf8String(const unsigned char** source, const unsigned char* sourceEnd)
{
    while (*source < sourceEnd) {
        if (!isLegalUtf8Sequence(*source, sourceEnd))
            return false;
        *source += utf8SequenceLength(**source);
    }
    return true;
}

int utf8CharacterCount(const unsigned char* utf8)
{
    if (!utf8)
        return 0;
    // The terminating zero sets the end, so a character cut off by it counts as incomplete and
    // turns the whole result into 0.
    const unsigned char* end = utf8 + std::strlen(reinterpret_cast<const char*>(utf8));
    int count = 0;
    while (utf8 < end) {
        if (!isLegalUtf8Sequence(utf8, end))
            return 0;
        utf8 += utf8SequenceLength(*utf8);
        ++count;
    }
    return count;
}

namespace {

// The writeUnits overloads give the templates below one name to call; the type of the target
// cursor selects the encoding.
bool writeUnits(char32_t ch, char16_t*& tgt, char16_t* tgtEnd)
{
    return writeUtf16(ch, tgt, tgtEnd);
}

bool writeUnits(char32_t ch, char32_t*& tgt, char32_t* tgtEnd)
{
    if (tgt >= tgtEnd)
        return false;
    *tgt++ = ch;
    return true;
}

// Both UTF-8 decoders. A character passes the legality test before it is
// decoded, so no surrogate value and nothing above U+10FFFF reaches the
// target in either mode.
template <typename Unit>
UtfResult convertFromUtf8(const unsigned char** sourceStart, const unsigned char* sourceEnd, Unit** targetStart,
                          Unit* targetEnd, UtfStrictness)
{
    // The most units one character can take: a surrogate pair in UTF-16, a single unit in UTF-32.
    constexpr std::ptrdiff_t kMaxUnitsPerChar = sizeof(Unit) == 2 ? 2 : 1;
    UtfResult result = UtfResult::Ok;
    const unsigned char* src = *sourceStart;
    Unit* tgt = *targetStart;
    while (src < sourceEnd) {
        if (*src < 0x80) {
            // Needed before the bulk copy: with a full target copyAsciiRun would move nothing, and
            // the continue would repeat forever.
            if (tgt >= targetEnd) {
                result = UtfResult::TargetExhausted;
                break;
            }
            copyAsciiRun(src, sourceEnd, tgt, targetEnd);
            continue;
        }
        char32_t ch = 0;
        // Room for the largest character is checked first, so the write that follows cannot fail.
        // With one UTF-16 unit left, the general path decides whether this character still fits.
        if (targetEnd - tgt >= kMaxUnitsPerChar && decodeMultiByteFast(src, sourceEnd, ch)) {
            writeUnits(ch, tgt, targetEnd);
            continue;
        }
        int length = 0;
        result = readUtf8(src, sourceEnd, ch, length);
        if (result != UtfResult::Ok)
            break;
        if (!writeUnits(ch, tgt, targetEnd)) {
            // readUtf8 has already moved past the character, so step back over its bytes to let a
            // caller resume with a larger target.
            src -= length;
            result = UtfResult::TargetExhausted;
            break;
        }
    }
    *sourceStart = src;
    *targetStart = tgt;
    return result;
}

// Must be declared before convertFromUtf16: with these built-in argument types, a template finds
// just the overloads visible at its definition.
bool writeUnits(char32_t ch, unsigned char*& tgt, unsigned char* tgtEnd)
{
    return writeUtf8(ch, tgt, tgtEnd);
}

// Both UTF-16 decoders; a character that does not fit leaves the source
// cursor on its first unit.
template <typename Unit>
UtfResult convertFromUtf16(const char16_t** sourceStart, const char16_t* sourceEnd, Unit** targetStart,
                           Unit* targetEnd, UtfStrictness mode)
{
    UtfResult result = UtfResult::Ok;
    const char16_t* src = *sourceStart;
    Unit* tgt = *targetStart;
    while (src < sourceEnd) {
        // Remembers the first unit, because a character may be one or two units long and readUtf16
        // has already moved on when the write fails.
        const char16_t* start = src;
        char32_t ch = 0;
        result = readUtf16(src, sourceEnd, mode, ch);
        if (result != UtfResult::Ok)
            break;
        if (!writeUnits(ch, tgt, targetEnd)) {
            src = start;
            result = UtfResult::TargetExhausted;
            break;
        }
    }
    *sourceStart = src;
    *targetStart = tgt;
    return result;
}

} // namespace

UtfResult convertUtf8ToUtf16(const unsigned char** sourceStart, const unsigned char* sourceEnd,
                             char16_t** targetStart, char16_t* targetEnd, UtfStrictness mode)
{
    return convertFromUtf8(sourceStart, sourceEnd, targetStart, targetEnd, mode);
}

UtfResult convertUtf8ToUtf32(const unsigned char** sourceStart, const unsigned char* sourceEnd,
                             char32_t** targetStart, char32_t* targetEnd, UtfStrictness mode)
{
    return convertFromUtf8(sourceStart, sourceEnd, targetStart, targetEnd, mode);
}

// In Lenient mode a lone surrogate passes through and is written as a three-byte sequence.
UtfResult convertUtf16ToUtf8(const char16_t** sourceStart, const char16_t* sourceEnd,
                             unsigned char** targetStart, unsigned char* targetEnd, UtfStrictness mode)
{
    return convertFromUtf16(sourceStart, sourceEnd, targetStart, targetEnd, mode);
}

UtfResult convertUtf16ToUtf32(const char16_t** sourceStart, const char16_t* sourceEnd,
                              char32_t** targetStart, char32_t* targetEnd, UtfStrictness mode)
{
    return convertFromUtf16(sourceStart, sourceEnd, targetStart, targetEnd, mode);
}

UtfResult convertUtf32ToUtf8(const char32_t** sourceStart, const char32_t* sourceEnd,
                             unsigned char** targetStart, unsigned char* targetEnd, UtfStrictness mode)
{
    UtfResult result = UtfResult::Ok;
    const char32_t* src = *sourceStart;
    unsigned char* tgt = *targetStart;
    while (src < sourceEnd) {
        char32_t ch = *src;
        if (mode == UtfStrictness::Strict && isSurrogate(ch)) {
            result = UtfResult::SourceIllegal;
            break;
        }
        // Does not stop the loop: writeUtf8 puts U+FFFD in its place and the conversion goes on.
        // The result keeps SourceIllegal to the end unless the target runs out.
        if (ch > kMaxLegalUtf32)
            result = UtfResult::SourceIllegal;
        if (!writeUtf8(ch, tgt, targetEnd)) {
            result = UtfResult::TargetExhausted;
            break;
        }
        ++src;
    }
    *sourceStart = src;
    *targetStart = tgt;
    return result;
}

UtfResult convertUtf32ToUtf16(const char32_t** sourceStart, const char32_t* sourceEnd,
                              char16_t** targetStart, char16_t* targetEnd, UtfStrictness mode)
{
    UtfResult result = UtfResult::Ok;
    const char32_t* src = *sourceStart;
    char16_t* tgt = *targetStart;
    while (src < sourceEnd) {
        // Checked before the character is looked at, so a full target is reported ahead of an
        // illegal character.
        if (tgt >= targetEnd) {
            result = UtfResult::TargetExhausted;
            break;
        }
        char32_t ch = *src;
        if (isSurrogate(ch)) {
            if (mode == UtfStrictness::Strict) {
                result = UtfResult::SourceIllegal;
                break;
            }
            // Unlike the conversion to UTF-8, Lenient mode here replaces a surrogate value instead
            // of passing it on, as a lone unit would not be valid UTF-16.
            ch = kReplacementChar;
        } else if (ch > kMaxLegalUtf32) {
            if (mode == UtfStrictness::Strict) {
                // Strict mode drops the value, writes nothing for it and carries on; the error
                // stays in result. A surrogate, by contrast, stops the conversion at once.
                result = UtfResult::SourceIllegal;
                ++src;
                continue;
            }
            ch = kReplacementChar;
        }
        // Can still fail after the test at the top of the loop, when a pair is due and one unit is
        // left.
        if (!writeUtf16(ch, tgt, targetEnd)) {
            result = UtfResult::TargetExhausted;
            break;
        }
        ++src;
    }
    *sourceStart = src;
    *targetStart = tgt;
    return result;
}

} // namespace veved2d
