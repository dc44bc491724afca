/*
 * Builds a scrambled chunk: the magic, the two bytes p and q, then the body, in which only whole
 * blocks are altered and a shorter tail stays as it was. Format data and block count come from the
 * header shared with the reader.
 */
#pragma once

// Test-only writer of the scramble format (the system itself only reads it):
// the inverse of LuaStack::unscrambleChunk.

#include "scripting/lua-engine/ScriptScramble.h"

#include <string>

namespace luatest {

inline std::string scramble(const std::string& payload, unsigned char p, unsigned char q)
{
    using namespace veved2d;
    const ScrambleFormat& format = scrambleFormat();
    std::string out(reinterpret_cast<const char*>(format.magic), kScrambleMagicLength);
    out += static_cast<char>(p);
    out += static_cast<char>(q);
    std::string body = payload;
    const int blocks = scrambleBlockCount(static_cast<int>(payload.size()));
    const int changedCount = static_cast<int>(sizeof(kScrambleChanged) / sizeof(kScrambleChanged[0]));
    for (int b = 0; b < blocks; ++b) {
        const size_t base = static_cast<size_t>(b) * kScrambleBlockLength;
        for (const ScramblePair& pair : kScramblePermutation)
            body[base + pair.from] = payload[base + pair.to];
        // The delta is subtracted here for the reader to add back. Both loops read from payload,
        // so bytes already written to body never feed into later ones.
        for (int i = 0; i < changedCount; ++i) {
            const size_t at = base + kScrambleChanged[i];
            body[at] = static_cast<char>(static_cast<unsigned char>(payload[at]) - scrambleDelta(format, i, p, q));
        }
    }
    return out + body;
}

} // namespace luatest
