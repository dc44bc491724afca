/*
 * Converts text between UTF-8, UTF-16 and UTF-32, splits UTF-8 into characters for editing,
 * classifies and trims code points, and formats printf-style strings. The string conversions share
 * convertWholeString, and the functions that copy zero-terminated buffers wrap them for callers
 * holding raw pointers. Conversion is strict: a failure comes back as false or null and leaves the
 * caller's target alone. The free functions keep no state between calls, while a Utf8String owns
 * its list of characters.
 */
#include "engine/base/text/TextUtils.h"

#include "engine/base/text/UtfConverters.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace veved2d {
namespace TextUtils {

namespace {

constexpr std::size_t kInitialFormatLength = 512;
// Retries when the formatter reports an error; each one grows the buffer by half.
constexpr int kMaxFormatRetries = 8;

template <typename SrcUnit, typename DstUnit>
using UnitConverter = UtfResult (*)(const SrcUnit**, const SrcUnit*, DstUnit**, DstUnit*, UtfStrictness);

// Converts a whole string through a unit converter into a working buffer of
// (source units * 4 / target unit size) units, then moves the result into
// the target. The target is untouched on failure.
template <typename SrcUnit, typename DstUnit, typename SrcString, typename DstString>
bool convertWholeString(const SrcString& from, DstString& to, UnitConverter<SrcUnit, DstUnit> convert)
{
    if (from.empty()) {
        to.clear();
        return true;
    }
    // Room for the worst case: one UTF-32 unit can need four UTF-8 bytes (1 * 4 / 1) or two UTF-16
    // units (1 * 4 / 2). Three UTF-8 bytes get 3 * 4 / 2 = 6 UTF-16 units, more than they can
    // fill.
    const std::size_t capacity = from.size() * 4 / sizeof(DstUnit);
    std::unique_ptr<DstUnit[]> work(new DstUnit[capacity]);
    const SrcUnit* src = reinterpret_cast<const SrcUnit*>(from.data());
    DstUnit* tgt = work.get();
    // The converter moves src and tgt forward, so the distance from work to tgt is the number of
    // units written.
    if (convert(&src, src + from.size(), &tgt, tgt + capacity, UtfStrictness::Strict) != UtfResult::Ok)
        return false;
    using DstChar = typename DstString::value_type;
    to.assign(reinterpret_cast<const DstChar*>(work.get()), static_cast<std::size_t>(tgt - work.get()));
    return true;
}

template <typename Unit>
void trimTrailingUnicodeSpaces(std::vector<Unit>& str)
{
    std::size_t n = str.size();
    // Testing single units is enough for UTF-16 as well, since the spaces in isUnicodeSpace all
    // lie below 0x10000 and none is a surrogate.
    while (n > 0 && isUnicodeSpace(static_cast<char32_t>(str[n - 1])))
        --n;
    str.resize(n);
}

std::string formatArgs(const char* fmt, va_list args)
{
    if (!fmt)
        return std::string();
    std::string buf(kInitialFormatLength, '\0');
    for (int retries = 0;; ++retries) {
        // vsnprintf uses up the list it is given, so each pass works on a copy and args stays
        // fresh for the next.
        va_list copy;
        va_copy(copy, args);
        // The terminator goes into the string's own storage at buf[size()].
        int n = std::vsnprintf(&buf[0], buf.size() + 1, fmt, copy);
        va_end(copy);
        if (n >= 0) {
            // n leaves out the terminator. With the first buffer of 512, n = 100 shrinks the
            // string, n = 512 fits exactly, and n = 600 was cut off, so the string grows to 600
            // and is printed again.
            const std::size_t length = static_cast<std::size_t>(n);
            if (length < buf.size()) {
                buf.resize(length);
            } else if (length > buf.size()) {
                buf.resize(length);
                va_copy(copy, args);
                std::vsnprintf(&buf[0], buf.size() + 1, fmt, copy);
                va_end(copy);
            }
            return buf;
        }
        // The size runs 512, 768, 1152 and so on; the ninth failure in a row gives an empty
        // string.
        if (retries >= kMaxFormatRetries)
            return std::string();
        buf.resize(buf.size() * 3 / 2);
    }
}

} // namespace

bool UTF8ToUTF16(const std::string& utf8, std::u16string& outUtf16)
{
    return convertWholeString<unsigned char, char16_t>(utf8, outUtf16, convertUtf8ToUtf16);
}

bool UTF8ToUTF32(const std::string& utf8, std::u32string& outUtf32)
{
    return convertWholeString<unsigned char, char32_t>(utf8, outUtf32, convertUtf8ToUtf32);
}

bool UTF16ToUTF8(const std::u16string& utf16, std::string& outUtf8)
{
    return convertWholeString<char16_t, unsigned char>(utf16, outUtf8, convertUtf16ToUtf8);
}

bool UTF16ToUTF32(const std::u16string& utf16, std::u32string& outUtf32)
{
    return convertWholeString<char16_t, char32_t>(utf16, outUtf32, convertUtf16ToUtf32);
}

bool UTF32ToUTF8(const std::u32string& utf32, std::string& outUtf8)
{
    return convertWholeString<char32_t, unsigned char>(utf32, outUtf8, convertUtf32ToUtf8);
}

bool UTF32ToUTF16(const std::u32string& utf32, std::u16string& outUtf16)
{
    return convertWholeString<char32_t, char16_t>(utf32, outUtf16, convertUtf32ToUtf16);
}

// --- Utf8String ---

Utf8String::Utf8String(const std::string& text)
{
    replace(text);
}

void Utf8String::replace(const std::string& text)
{
    // Cleared first, so text that is empty or counts as zero characters leaves an empty list, not
    // the old one.
    _chars.clear();
    if (text.empty() || getCharacterCountInUTF8String(text) == 0)
        return;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text.c_str());
    while (*p) {
        // The lead byte tells the length: the bytes 41 C3 A9 become two entries, of one and two
        // bytes.
        const int length = utf8SequenceLength(*p);
        _chars.push_back(Utf8Char{std::string(reinterpret_cast<const char*>(p), static_cast<std::size_t>(length))});
        p += length;
    }
}

std::string Utf8String::getAsCharSequence() const
{
    return getAsCharSequence(0, _chars.size());
}

std::string Utf8String::getAsCharSequence(std::size_t pos) const
{
    return getAsCharSequence(pos, _chars.size());
}

std::string Utf8String::getAsCharSequence(std::size_t pos, std::size_t count) const
{
    std::string result;
    if (pos >= _chars.size())
        return result;
    // Compares without adding pos and count, which could overflow. With 5 characters, pos 3 and
    // count 4, the test 4 < 2 fails and end is 5.
    const std::size_t end = count < _chars.size() - pos ? pos + count : _chars.size();
    for (std::size_t i = pos; i < end; ++i)
        result += _chars[i].bytes;
    return result;
}

bool Utf8String::deleteChar(std::size_t pos)
{
    // Positions count characters, not bytes, so a multi-byte character is removed as a whole.
    if (pos >= _chars.size())
        return false;
    _chars.erase(_chars.begin() + static_cast<std::ptrdiff_t>(pos));
    return true;
}

bool Utf8String::insert(std::size_t pos, const Utf8String& text)
{
    // A pos equal to the size is allowed and appends.
    if (pos > _chars.size())
        return false;
    _chars.insert(_chars.begin() + static_cast<std::ptrdiff_t>(pos), text._chars.begin(), text._chars.end());
    return true;
}

bool Utf8String::insert(std::size_t pos, const std::string& text)
{
    // Text that yields no characters inserts nothing, yet the result is true when pos is in range.
    return insert(pos, Utf8String(text));
}

// --- counting and classes ---

long getCharacterCountInUTF8String(const std::string& utf8)
{
    return utf8CharacterCount(reinterpret_cast<const unsigned char*>(utf8.c_str()));
}

bool isUnicodeSpace(char32_t ch)
{
    // Includes no-break spaces such as 0x00A0, so the trimming functions remove those too.
    return (ch >= 0x0009 && ch <= 0x000D) || ch == 0x0020 || ch == 0x0085 || ch == 0x00A0 || ch == 0x1680 ||
           (ch >= 0x2000 && ch <= 0x200A) || ch == 0x2028 || ch == 0x2029 || ch == 0x202F || ch == 0x205F ||
           ch == 0x3000;
}

bool isUnicodeNonBreaking(char32_t ch)
{
    // All of these but 0x2060 also pass isUnicodeSpace, so neither test rules out the other.
    return ch == 0x00A0 || ch == 0x2007 || ch == 0x202F || ch == 0x2060;
}

bool isCjkCharacter(char32_t ch)
{
    // The last range needs more than 16 bits and can match only a whole code point.
    return (ch >= 0x4E00 && ch <= 0x9FBF) || (ch >= 0x2E80 && ch <= 0x2FDF) || (ch >= 0x2FF0 && ch <= 0x30FF) ||
           (ch >= 0x3100 && ch <= 0x31BF) || (ch >= 0x31C0 && ch <= 0x4DFF) || (ch >= 0xAC00 && ch <= 0xD7AF) ||
           (ch >= 0xF900 && ch <= 0xFAFF) || (ch >= 0xFE30 && ch <= 0xFE4F) || (ch >= 0x1F004 && ch <= 0x1F682);
}

bool isCJKUnicode(char32_t ch)
{
    return isCjkCharacter(ch);
}

// --- character vectors ---

std::vector<char16_t> utf16ToChar16Vector(const std::u16string& utf16)
{
    return std::vector<char16_t>(utf16.begin(), utf16.end());
}

int lastIndexNotChar16(const std::vector<char16_t>& str, char16_t c)
{
    // The signed index lets the loop end below 0. For the units a, b, x, x and c = x the result is
    // 1; an empty or all-x vector gives -1.
    for (int i = static_cast<int>(str.size()) - 1; i >= 0; --i) {
        if (str[static_cast<std::size_t>(i)] != c)
            return i;
    }
    return -1;
}

void trimTrailingSpacesUtf16(std::vector<char16_t>& str)
{
    trimTrailingUnicodeSpaces(str);
}

void trimTrailingSpacesUtf32(std::vector<char32_t>& str)
{
    trimTrailingUnicodeSpaces(str);
}

// --- zero-terminated buffers ---

int utf16BufferLength(const char16_t* str)
{
    if (!str)
        return -1;
    // Counts units, so a surrogate pair counts as 2.
    return static_cast<int>(std::char_traits<char16_t>::length(str));
}

long utf8BufferCharacterCount(const char* str)
{
    if (!str)
        return -1;
    return utf8CharacterCount(reinterpret_cast<const unsigned char*>(str));
}

// The result comes from malloc and belongs to the caller, who releases it with free. Null stands
// for a null str, text that does not convert, or no memory.
char* copyUtf16ToNewUtf8(const char16_t* str, int length)
{
    if (!str)
        return nullptr;
    // A negative length means up to the terminator; otherwise exactly that many units are read.
    if (length < 0)
        length = utf16BufferLength(str);
    std::string utf8;
    if (!UTF16ToUTF8(std::u16string(str, static_cast<std::size_t>(length)), utf8))
        return nullptr;
    char* buf = static_cast<char*>(std::malloc(utf8.size() + 1));
    if (!buf)
        return nullptr;
    std::memcpy(buf, utf8.c_str(), utf8.size() + 1);
    return buf;
}

char16_t* copyUtf8ToNewUtf16(const char* str, int length, int* outLength)
{
    if (!str)
        return nullptr;
    if (length < 0)
        length = static_cast<int>(std::strlen(str));
    std::u16string utf16;
    if (!UTF8ToUTF16(std::string(str, static_cast<std::size_t>(length)), utf16))
        return nullptr;
    auto* buf = static_cast<char16_t*>(std::malloc((utf16.size() + 1) * sizeof(char16_t)));
    if (!buf)
        return nullptr;
    std::memcpy(buf, utf16.c_str(), (utf16.size() + 1) * sizeof(char16_t));
    // Set only on success, and without counting the terminator that the buffer also holds. The
    // buffer is released with free.
    if (outLength)
        *outLength = static_cast<int>(utf16.size());
    return buf;
}

std::vector<char16_t> utf16VectorFromBuffer(const char16_t* str)
{
    if (!str)
        return std::vector<char16_t>();
    // Needs the null check above, since utf16BufferLength gives -1 for null.
    return std::vector<char16_t>(str, str + utf16BufferLength(str));
}

int lastIndexNotChar16InVector(const std::vector<char16_t>& str, char16_t c)
{
    return lastIndexNotChar16(str, c);
}

void trimTrailingSpacesInVector(std::vector<char16_t>* str)
{
    if (str)
        trimTrailingSpacesUtf16(*str);
}

bool isCjkUnit16(char16_t ch)
{
    // Half of a surrogate pair lies outside the ranges, so characters above 0xFFFF give false
    // here.
    return isCjkCharacter(ch);
}

bool isUnicodeSpaceUnit16(char16_t ch)
{
    return isUnicodeSpace(ch);
}

// --- formatting ---

std::string format(const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    // Held in a local because va_end has to run before the return.
    std::string result = formatArgs(fmt, args);
    va_end(args);
    return result;
}

} // namespace TextUtils
} // namespace veved2d
