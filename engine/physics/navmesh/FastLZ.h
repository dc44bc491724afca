#pragma once

// The FastLZ block format, levels 1 and 2: a byte stream of literal runs and
// back references. The level sits in the top three bits of the first byte.
// Both directions are bounded by the caller's buffer sizes.

#include <cstdint>

namespace veved2d {
namespace fastlz {

// Bytes of compressed data, or -1 when the output would not fit in maxOut
// (or the input is empty). Level 1 reaches back 8192 bytes, level 2 up to
// 73,727 and spends more bytes on long matches.
int compress(int level, const uint8_t* input, int length, uint8_t* output, int maxOut);

// Level 1 below 65,536 input bytes, level 2 from there.
int compress(const uint8_t* input, int length, uint8_t* output, int maxOut);

// Bytes decoded, or -1 for a malformed stream: an unknown level, a reference
// before the start of the output, a run or match past the end of the input
// or of maxOut, or an empty input.
int decompress(const uint8_t* input, int length, uint8_t* output, int maxOut);

} // namespace fastlz
} // namespace veved2d
