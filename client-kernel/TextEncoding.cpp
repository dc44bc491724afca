/*
 * Converts text between UTF-8, UTF-16LE and GBK along two separate routes. One opens an iconv
 * converter for each call and works on byte counts; the other walks zero-terminated text or 16-bit
 * units by hand and uses the built-in table. That table is searched directly from GBK to Unicode,
 * and through a map built from it in the other direction. The routes differ on characters they
 * cannot carry: the table functions write a space, utf8ToGbkReplacing writes a question mark, and
 * a plain iconv call stops and reports failure.
 */
#include "client-kernel/TextEncoding.h"

#include "client-kernel/GbkTable.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace veved2d {

namespace {

// Built once during static initialisation and only read afterwards.
const std::map<uint16_t, uint16_t> s_unicodeToGbk = BuildUnicodeToGbkMap();

// Packs the unit's bits into one, two or three bytes. U+4E2D takes the last branch: its top four
// bits give E4, the middle six B8 and the low six AD.
void appendUtf8Unit(std::string& out, uint16_t unit)
{
    if (unit < 0x80) {
        out += static_cast<char>(unit);
    } else if (unit < 0x800) {
        out += static_cast<char>(0xC0 | (unit >> 6));
        out += static_cast<char>(0x80 | (unit & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (unit >> 12));
        out += static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (unit & 0x3F));
    }
}

void appendGbkOf(std::string& out, uint32_t codePoint)
{
    const auto found = s_unicodeToGbk.find(static_cast<uint16_t>(codePoint));
    // Zero is how Utf8ToGbk reports a broken sequence, so it yields a space without regard to the
    // map. Callers pass at most 0xFFFF, so the narrowing above loses nothing.
    if (codePoint == 0 || found == s_unicodeToGbk.end()) {
        out += ' ';
        return;
    }
    out += static_cast<char>(found->second >> 8);
    out += static_cast<char>(found->second & 0xFF);
}

int runIconv(const char* fromCode, const char* toCode, const char* input, size_t length, char* output,
             size_t size)
{
    iconv_t cd = iconv_open(toCode, fromCode);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return -1;
    char* in = const_cast<char*>(input);
    size_t inLeft = length;
    char* out = output;
    size_t outLeft = size;
    // iconv advances in and out as it goes, so when it fails the output already holds whatever was
    // converted up to that point. Here a full output and bad input both end as -1.
    const size_t result = iconv(cd, &in, &inLeft, &out, &outLeft);
    iconv_close(cd);
    return result == static_cast<size_t>(-1) ? -1 : 0;
}

// Bytes of the UTF-8 sequence that starts with lead (1 for a stray byte).
size_t utf8SequenceLength(unsigned char lead)
{
    // Leads from 0xF8 up fail this test and the one inside the next branch, and so count as a
    // single byte, as do continuation bytes.
    if (lead >= 0xF0 && lead < 0xF8)
        return 4;
    if (lead >= 0xE0)
        return lead < 0xF0 ? 3 : 1;
    return lead >= 0xC0 ? 2 : 1;
}

// UTF-8 to GBK, a character GBK lacks (or a broken sequence) becoming '?'.
std::string utf8ToGbkReplacing(const std::string& text)
{
    std::string out;
    iconv_t cd = iconv_open("gbk", "utf-8");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return text;
    // GBK needs at most two bytes a character, so the area holds the whole result; the extra two
    // keep it from being empty.
    std::vector<char> area(2 * text.size() + 2, 0);
    char* in = const_cast<char*>(text.data());
    size_t inLeft = text.size();
    while (inLeft > 0) {
        char* outPtr = area.data();
        size_t outLeft = area.size();
        const size_t result = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        // Appended before the result is examined, because a failing call has still converted the
        // good characters in front of the bad one.
        out.append(area.data(), static_cast<size_t>(outPtr - area.data()));
        if (result != static_cast<size_t>(-1) || errno == E2BIG)
            continue;
        // The input pointer stands at the character that failed. Skipping it whole gives one mark
        // each: a four-byte emoji between "a" and "b" yields "a?b". The minimum keeps a sequence
        // cut at the end from running inLeft below zero.
        const size_t skip = std::min(inLeft, utf8SequenceLength(static_cast<unsigned char>(*in)));
        in += skip;
        inLeft -= skip;
        out += '?';
        // Returns the converter to its initial state before it resumes behind the skipped bytes.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    iconv_close(cd);
    return out;
}

} // namespace

int CodeConvert(const char* fromCode, const char* toCode, const char* input, size_t length, char* output,
                size_t size)
{
    // Clearing first leaves a terminator behind any result shorter than the area. The size counts
    // bytes, so UTF-16 output needs two spare bytes for its zero unit.
    if (output && size)
        std::memset(output, 0, size);
    return runIconv(fromCode, toCode, input, length, output, size);
}

bool Utf8ToUtf16le(const char* input, size_t length, char* output, size_t size)
{
    return CodeConvert("UTF-8", "UTF-16LE", input, length, output, size) == 0;
}

bool Utf16leToUtf8(const char* input, size_t length, char* output, size_t size)
{
    return CodeConvert("UTF-16LE", "UTF-8", input, length, output, size) == 0;
}

int IconvConvert(const char* fromCode, const char* toCode, const char* input, size_t length, char* output,
                 size_t size)
{
    return runIconv(fromCode, toCode, input, length, output, size);
}

std::string Utf8ToUtf16leViaGbk(const std::string& text)
{
    // Up to the first zero byte, as a C string would be.
    const std::string gbkFull = utf8ToGbkReplacing(text);
    // Conversion carries embedded zero bytes along; going through c_str() drops everything from
    // the first one on.
    const std::string gbkText(gbkFull.c_str());
    // Each GBK byte yields at most one two-byte unit, and two bytes remain for the terminator. "A"
    // plus one double-byte character is three GBK bytes: an area of eight, four used and four
    // zero. The string's size is therefore not the text's length.
    std::string units(2 * gbkText.size() + 2, '\0');
    if (IconvConvert("gbk", "UTF-16LE", gbkText.data(), gbkText.size(), &units[0], units.size()) != 0)
        return gbkText;
    return units;
}

uint16_t LookupGbk(uint16_t gbkCode)
{
    const GbkPair* end = kGbkTable + kGbkTableSize;
    // The binary search needs kGbkTable sorted by ascending gbk; an entry out of order could be
    // missed.
    const GbkPair* found = std::lower_bound(kGbkTable, end, gbkCode,
                                            [](const GbkPair& pair, uint16_t code) { return pair.gbk < code; });
    return found != end && found->gbk == gbkCode ? found->unicode : 0;
}

std::map<uint16_t, uint16_t> BuildUnicodeToGbkMap()
{
    std::map<uint16_t, uint16_t> map;
    for (unsigned i = 0; i < kGbkTableSize; ++i)
        map.emplace(kGbkTable[i].unicode, kGbkTable[i].gbk);
    return map;
}

std::string GbkToUtf8(const char* text)
{
    std::string out;
    if (!text)
        return out;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    while (*p) {
        if (*p < 0x80) {
            out += static_cast<char>(*p++);
            continue;
        }
        // A lead byte directly before the terminator has no partner; stopping here keeps the step
        // of two from jumping past the end.
        if (!p[1]) {
            out += ' ';
            break;
        }
        // Both bytes are taken together because a GBK second byte may lie below 0x80 and would
        // otherwise pass for ASCII.
        const uint16_t unit = LookupGbk(static_cast<uint16_t>((p[0] << 8) | p[1]));
        appendUtf8Unit(out, unit ? unit : static_cast<uint16_t>(' '));
        p += 2;
    }
    return out;
}

std::string Utf8ToGbk(const char* text)
{
    std::string out;
    if (!text)
        return out;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    while (*p) {
        const unsigned char lead = *p;
        if (lead < 0x80) {
            out += static_cast<char>(lead);
            ++p;
            continue;
        }
        const int length = lead <= 0xDF ? 2 : lead <= 0xF0 ? 3 : 1;
        // A sequence decodes only when its following bytes are continuation
        // bytes; a cut one (the lead with what continuation bytes it has) is
        // one space, so no following character, nor the terminator, is
        // swallowed.
        int present = 1;
        // The terminator is not a continuation byte, so this loop cannot read past it. For E4 B8
        // 41 it stops with two bytes present: they become one space, and 41 is then read as "A".
        while (present < length && (p[present] & 0xC0) == 0x80)
            ++present;
        if (length == 1 || present < length) {
            appendGbkOf(out, 0);
            p += present;
        } else if (length == 2) {
            appendGbkOf(out, ((lead & 0x1Fu) << 6) | (p[1] & 0x3Fu));
            p += 2;
        } else {
            // The lead gives four bits and each follower six: E4 B8 AD becomes 0x4E2D.
            appendGbkOf(out, (((lead & 0x0Fu) << 12) | ((p[1] & 0x3Fu) << 6) | (p[2] & 0x3Fu)) & 0xFFFFu);
            p += 3;
        }
    }
    return out;
}

std::string Utf16ToUtf8(const uint16_t* units)
{
    std::string out;
    if (!units)
        return out;
    for (; *units; ++units)
        appendUtf8Unit(out, *units);
    return out;
}

std::string Utf16UnitsToUtf8(const uint16_t* units, size_t count)
{
    std::string out;
    if (!units)
        return out;
    // The count is tested first, so units[count] is never read and the array needs no terminator.
    for (size_t i = 0; i < count && units[i]; ++i)
        appendUtf8Unit(out, units[i]);
    return out;
}

bool LooksLikeUtf8(const char* text)
{
    if (!text)
        return true;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    int sequences = 0;
    // Ten sequences are enough evidence, which bounds the work on long texts; ASCII bytes do not
    // count towards them.
    while (*p && sequences < 10) {
        if (*p < 0x80) {
            ++p;
            continue;
        }
        int ones = 0;
        // Counts the leading one bits, which in UTF-8 give the sequence length: E4 is 11100100, so
        // three.
        while (ones < 6 && (*p & (0x80 >> ones)))
            ++ones;
        // Two-byte leads are refused because many GBK characters start in the same range: D6 D0 is
        // rejected at D6, whose count is two.
        if (ones < 3)
            return false;
        // Bytes from 0xFC up are stepped over singly, neither rejected nor counted as evidence.
        if (ones == 6) {
            ++p;
            continue;
        }
        for (int i = 1; i < ones; ++i) {
            // A terminator inside a sequence fails the lower bound, so the check returns before
            // reading beyond the text.
            if (p[i] < 0x80 || p[i] > 0xBF)
                return false;
        }
        p += ones;
        ++sequences;
    }
    return true;
}

} // namespace veved2d
