#pragma once

// The scramble format of script files: 6 bytes of magic, the parameter
// bytes P and Q, then the payload. The payload is transformed in blocks of
// kScrambleBlockLength bytes; the number of blocks is
// ceil((L - kScrambleTailAllowance) / kScrambleBlockLength) for a payload of
// L bytes (none when L does not exceed the allowance), so every position
// of the last block lies inside the payload. Unscrambling a block, all reads
// seeing the block as it was:
//   - block[to] = old[from] for each pair of kScramblePermutation;
//   - the positions of kScrambleChanged gain, modulo 256: add[0], add[1],
//     add[2], -Q, +P, +(P + Q), +(Q + qAdd).
// The magic and the constants come from the build settings (overridable by
// the settings file).

#include <cstddef>

namespace veved2d {

constexpr int kScrambleHeaderLength = 8;
constexpr int kScrambleMagicLength = 6;
constexpr int kScrambleBlockLength = 16;
constexpr int kScrambleTailAllowance = 15;

struct ScramblePair {
    int to;
    int from;
};
constexpr ScramblePair kScramblePermutation[] = {
    {0, 7}, {2, 12}, {3, 0}, {5, 14}, {7, 3}, {8, 10}, {10, 2}, {12, 5}, {14, 8},
};
constexpr int kScrambleChanged[] = {1, 4, 6, 9, 11, 13, 15};

struct ScrambleFormat {
    unsigned char magic[kScrambleMagicLength];
    unsigned char add[3];
    unsigned char qAdd;
};

// The format's values, read once from the settings.
const ScrambleFormat& scrambleFormat();

// The amount that unscrambling adds to the i-th position of
// kScrambleChanged, modulo 256.
unsigned char scrambleDelta(const ScrambleFormat& format, int i, unsigned char p, unsigned char q);

// Number of blocks transformed in a payload of the given length.
int scrambleBlockCount(int payloadLength);

} // namespace veved2d
