#pragma once

// Strict conversions between UTF-8 (std::string), UTF-16 (std::u16string) and
// UTF-32 (std::u32string), a UTF-8 string addressed by character, Unicode
// character classes, trailing-space trimming and printf-style formatting.

#include <string>
#include <vector>

namespace veved2d {
namespace TextUtils {

// Each conversion returns true on success. An empty source clears the target;
// on a failure the target is left exactly as it was.
bool UTF8ToUTF16(const std::string& utf8, std::u16string& outUtf16);
bool UTF8ToUTF32(const std::string& utf8, std::u32string& outUtf32);
bool UTF16ToUTF8(const std::u16string& utf16, std::string& outUtf8);
bool UTF16ToUTF32(const std::u16string& utf16, std::u32string& outUtf32);
bool UTF32ToUTF8(const std::u32string& utf32, std::string& outUtf8);
bool UTF32ToUTF16(const std::u32string& utf32, std::u16string& outUtf16);

// A UTF-8 text held as one entry per character; positions and lengths count
// characters.
class Utf8String {
public:
    struct Utf8Char {
        std::string bytes; // the 1 to 4 bytes of one character
    };

    Utf8String() = default;
    explicit Utf8String(const std::string& text);

    // Splits the text into characters up to its first zero byte; invalid
    // UTF-8 leaves the string empty.
    void replace(const std::string& text);

    std::size_t length() const { return _chars.size(); }

    std::string getAsCharSequence() const;
    std::string getAsCharSequence(std::size_t pos) const;
    // At most count characters from pos; a position past the end gives "".
    std::string getAsCharSequence(std::size_t pos, std::size_t count) const;

    // False (nothing changes) when pos is not below the length.
    bool deleteChar(std::size_t pos);

    // Inserts before the character at pos (appends when pos equals the
    // length); false when pos is past the length.
    bool insert(std::size_t pos, const Utf8String& text);
    bool insert(std::size_t pos, const std::string& text);

private:
    std::vector<Utf8Char> _chars;
};

// Characters of a UTF-8 text up to its first zero byte; 0 when any character
// is incomplete or illegal.
long getCharacterCountInUTF8String(const std::string& utf8);

bool isUnicodeSpace(char32_t ch);
bool isUnicodeNonBreaking(char32_t ch);
bool isCjkCharacter(char32_t ch);
// The CJK ranges that labels wrap between.
bool isCJKUnicode(char32_t ch);

std::vector<char16_t> utf16ToChar16Vector(const std::u16string& utf16);

// Index of the last unit that differs from c, scanning from the end; -1 when
// every unit equals c or the vector is empty.
int lastIndexNotChar16(const std::vector<char16_t>& str, char16_t c);

// When the last element is a Unicode space, removes the whole run of spaces
// at the end; otherwise nothing changes.
void trimTrailingSpacesUtf16(std::vector<char16_t>& str);
void trimTrailingSpacesUtf32(std::vector<char32_t>& str);

// Helpers for zero-terminated buffers. Returned buffers come from malloc and
// are released by the caller with free.

// Units before the terminating zero; -1 for null.
int utf16BufferLength(const char16_t* str);
// Character count of a zero-terminated UTF-8 buffer; -1 for null.
long utf8BufferCharacterCount(const char* str);
// length < 0 means up to the terminating zero. Null for a null buffer or a
// failed conversion.
char* copyUtf16ToNewUtf8(const char16_t* str, int length = -1);
// length < 0 means up to the terminating zero. The number of units produced
// goes to *outLength when given. Null for a null buffer or a failed conversion.
char16_t* copyUtf8ToNewUtf16(const char* str, int length = -1, int* outLength = nullptr);
std::vector<char16_t> utf16VectorFromBuffer(const char16_t* str);
int lastIndexNotChar16InVector(const std::vector<char16_t>& str, char16_t c);
// Nothing for null.
void trimTrailingSpacesInVector(std::vector<char16_t>* str);
bool isCjkUnit16(char16_t ch);
bool isUnicodeSpaceUnit16(char16_t ch);

// printf-style formatting into a string of any length. A formatter that keeps
// failing (for instance on an unconvertible wide-character argument) gives
// the empty string.
std::string format(const char* fmt, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

} // namespace TextUtils
} // namespace veved2d
