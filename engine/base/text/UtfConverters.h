#pragma once

// Cursor-based converters between UTF-8, UTF-16 and UTF-32 and the UTF-8
// validity tests beneath TextUtils. Each converter advances both cursors past
// what it converted; on a failure the source cursor stays on the first unit of
// the character that failed.

#include <cstdint>

namespace veved2d {

enum class UtfResult {
    Ok = 0,
    SourceExhausted = 1, // the input ends inside a character
    TargetExhausted = 2, // no room for the next character
    SourceIllegal = 3    // an illegal sequence or code point
};

enum class UtfStrictness {
    Strict = 0,
    Lenient = 1
};

UtfResult convertUtf8ToUtf16(const unsigned char** sourceStart, const unsigned char* sourceEnd,
                             char16_t** targetStart, char16_t* targetEnd, UtfStrictness mode);
UtfResult convertUtf8ToUtf32(const unsigned char** sourceStart, const unsigned char* sourceEnd,
                             char32_t** targetStart, char32_t* targetEnd, UtfStrictness mode);
UtfResult convertUtf16ToUtf8(const char16_t** sourceStart, const char16_t* sourceEnd,
                             unsigned char** targetStart, unsigned char* targetEnd, UtfStrictness mode);
UtfResult convertUtf16ToUtf32(const char16_t** sourceStart, const char16_t* sourceEnd,
                              char32_t** targetStart, char32_t* targetEnd, UtfStrictness mode);
UtfResult convertUtf32ToUtf8(const char32_t** sourceStart, const char32_t* sourceEnd,
                             unsigned char** targetStart, unsigned char* targetEnd, UtfStrictness mode);
UtfResult convertUtf32ToUtf16(const char32_t** sourceStart, const char32_t* sourceEnd,
                              char16_t** targetStart, char16_t* targetEnd, UtfStrictness mode);

// 1 + the number of trailing bytes the lead byte announces (1 to 6).
int utf8SequenceLength(unsigned char leadByte);

// Whether the length bytes at source (1 to 4) form one legal UTF-8 character:
// no overlong forms, no encoded surrogates, nothing above U+10FFFF.
bool isLegalUtf8(const unsigned char* source, int length);

// The character starting at source is complete before sourceEnd and legal.
bool isLegalUtf8Sequence(const unsigned char* source, const unsigned char* sourceEnd);

// Advances *source past each legal character up to sourceEnd; false at the
// first incomplete or illegal character, with *source left on it.
bool isLegalUtf8String(const unsigned char** source, const unsigned char* sourceEnd);

// Number of characters of a zero-terminated UTF-8 text; 0 when any character
// is incomplete or illegal (and for null).
int utf8CharacterCount(const unsigned char* utf8);

} // namespace veved2d
