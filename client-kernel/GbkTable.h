#pragma once

#include <cstdint>

namespace veved2d {

// One double-byte GBK mapping.
struct GbkPair {
    uint16_t unicode;
    uint16_t gbk; // first byte high
};

// The built-in GBK table, sorted by GBK code; generated at build time by
// tools/gbk-table. It holds the standard GBK characters only: the codes of
// the user-defined areas are not in it.
extern const GbkPair kGbkTable[];
extern const unsigned kGbkTableSize;

} // namespace veved2d
