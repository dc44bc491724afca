#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

namespace veved2d {

// Conversions between UTF-8 (scripts), UTF-16LE (strings inside command
// packets) and GBK (texts in the player's locale): through iconv, one
// converter per call, and through the built-in GBK table.

// Converts input (length bytes) from one iconv encoding to another into
// output, which is zero-filled first. 0 on success; -1 when the converter
// cannot be opened or the conversion stopped early (output full, invalid or
// incomplete input); what was converted before the stop stays in output.
int CodeConvert(const char* fromCode, const char* toCode, const char* input, size_t length, char* output,
                size_t size);

// CodeConvert from "UTF-8" to "UTF-16LE" and back; true on success. Too long
// a text is cut at the output size (no terminator then).
bool Utf8ToUtf16le(const char* input, size_t length, char* output, size_t size);
bool Utf16leToUtf8(const char* input, size_t length, char* output, size_t size);

// Like CodeConvert, but output is not zero-filled.
int IconvConvert(const char* fromCode, const char* toCode, const char* input, size_t length, char* output,
                 size_t size);

// UTF-8 → GBK → UTF-16LE ("utf-8", "gbk", "UTF-16LE"). The result is the
// zero-filled area of 2 × (GBK length) + 2 bytes holding the units. A step
// that fails passes its input on unconverted, so only what GBK can carry
// survives.
std::string Utf8ToUtf16leViaGbk(const std::string& text);

// The Unicode unit of a double-byte GBK code (first byte high), 0 when the
// table has none.
uint16_t LookupGbk(uint16_t gbkCode);

// The reverse of the built-in table: Unicode unit → GBK code.
std::map<uint16_t, uint16_t> BuildUnicodeToGbkMap();

// GBK text (up to its zero byte) → UTF-8. Codes missing from the table, and
// a lead byte at the end of the text, become spaces.
std::string GbkToUtf8(const char* text);

// UTF-8 text (up to its zero byte) → GBK, two bytes high first per
// character. Sequences of one to three bytes are decoded (leads up to 0xDF
// take one continuation byte, up to 0xF0 two); a lead above 0xF0 counts
// alone and a sequence cut short counts as one, both as U+0000. A code
// point without a GBK code becomes one space.
std::string Utf8ToGbk(const char* text);

// UTF-16 units → UTF-8, one unit at a time (one to three bytes; surrogates
// are not paired). Utf16ToUtf8 stops at the zero unit; Utf16UnitsToUtf8
// after count units or at a zero unit.
std::string Utf16ToUtf8(const uint16_t* units);
std::string Utf16UnitsToUtf8(const uint16_t* units, size_t count);

// A quick test whether text (up to its zero byte) is UTF-8 rather than GBK:
// false at the first two-byte lead, stray continuation byte or broken
// sequence of three to five bytes; true after ten good multi-byte sequences
// or at the end (plain ASCII is UTF-8).
bool LooksLikeUtf8(const char* text);

} // namespace veved2d
