/*
 * Implements DES over whole strings, with the bit order, rotations and second key permutation
 * taken from a variant. The settings can override the variant's tables and the response key;
 * invalid values are logged and the built-in ones used. encrypt and decrypt build sixteen subkeys
 * once, then load each 8-byte block into a 64-bit value, run the rounds and store it back. The
 * permutations and S-boxes are precomputed into lookup tables on first use, so the work per block
 * is mostly table reads.
 */
#include "scripting/lua-bindings/modules/cc/network/DesCipher.h"

#include "engine/base/Log.h"
#include "engine/base/settings/SettingsFile.h"

#include "VevedBuildSettings.h"

#include <cstdlib>
#include <cstring>

namespace veved2d {

namespace {

// The published tables (FIPS 46-3): entry k selects input element k - 1.
constexpr uint8_t kDesIP[64] = {
    58, 50, 42, 34, 26, 18, 10, 2, 60, 52, 44, 36, 28, 20, 12, 4,
    62, 54, 46, 38, 30, 22, 14, 6, 64, 56, 48, 40, 32, 24, 16, 8,
    57, 49, 41, 33, 25, 17, 9,  1, 59, 51, 43, 35, 27, 19, 11, 3,
    61, 53, 45, 37, 29, 21, 13, 5, 63, 55, 47, 39, 31, 23, 15, 7,
};
// Undoes kDesIP: that table puts input element 58 first, and entry 58 here is 1, which sends it
// back.
constexpr uint8_t kDesIPInverse[64] = {
    40, 8, 48, 16, 56, 24, 64, 32, 39, 7, 47, 15, 55, 23, 63, 31,
    38, 6, 46, 14, 54, 22, 62, 30, 37, 5, 45, 13, 53, 21, 61, 29,
    36, 4, 44, 12, 52, 20, 60, 28, 35, 3, 43, 11, 51, 19, 59, 27,
    34, 2, 42, 10, 50, 18, 58, 26, 33, 1, 41, 9,  49, 17, 57, 25,
};
// Widens 32 elements to eight groups of six. Neighbouring groups overlap by two elements, and the
// ends wrap: the first group starts with 32 and the last ends with 1.
constexpr uint8_t kDesE[48] = {
    32, 1,  2,  3,  4,  5,  4,  5,  6,  7,  8,  9,  8,  9,  10, 11,
    12, 13, 12, 13, 14, 15, 16, 17, 16, 17, 18, 19, 20, 21, 20, 21,
    22, 23, 24, 25, 24, 25, 26, 27, 28, 29, 28, 29, 30, 31, 32, 1,
};
constexpr uint8_t kDesP[32] = {
    16, 7, 20, 21, 29, 12, 28, 17, 1,  15, 23, 26, 5,  18, 31, 10,
    2,  8, 24, 14, 32, 27, 3,  9,  19, 13, 30, 6,  22, 11, 4,  25,
};
// Indexed by box, row and column; each entry is a 4-bit result.
constexpr uint8_t kDesS[8][4][16] = {
    {{14, 4, 13, 1, 2, 15, 11, 8, 3, 10, 6, 12, 5, 9, 0, 7},
     {0, 15, 7, 4, 14, 2, 13, 1, 10, 6, 12, 11, 9, 5, 3, 8},
     {4, 1, 14, 8, 13, 6, 2, 11, 15, 12, 9, 7, 3, 10, 5, 0},
     {15, 12, 8, 2, 4, 9, 1, 7, 5, 11, 3, 14, 10, 0, 6, 13}},
    {{15, 1, 8, 14, 6, 11, 3, 4, 9, 7, 2, 13, 12, 0, 5, 10},
     {3, 13, 4, 7, 15, 2, 8, 14, 12, 0, 1, 10, 6, 9, 11, 5},
     {0, 14, 7, 11, 10, 4, 13, 1, 5, 8, 12, 6, 9, 3, 2, 15},
     {13, 8, 10, 1, 3, 15, 4, 2, 11, 6, 7, 12, 0, 5, 14, 9}},
    {{10, 0, 9, 14, 6, 3, 15, 5, 1, 13, 12, 7, 11, 4, 2, 8},
     {13, 7, 0, 9, 3, 4, 6, 10, 2, 8, 5, 14, 12, 11, 15, 1},
     {13, 6, 4, 9, 8, 15, 3, 0, 11, 1, 2, 12, 5, 10, 14, 7},
     {1, 10, 13, 0, 6, 9, 8, 7, 4, 15, 14, 3, 11, 5, 2, 12}},
    {{7, 13, 14, 3, 0, 6, 9, 10, 1, 2, 8, 5, 11, 12, 4, 15},
     {13, 8, 11, 5, 6, 15, 0, 3, 4, 7, 2, 12, 1, 10, 14, 9},
     {10, 6, 9, 0, 12, 11, 7, 13, 15, 1, 3, 14, 5, 2, 8, 4},
     {3, 15, 0, 6, 10, 1, 13, 8, 9, 4, 5, 11, 12, 7, 2, 14}},
    {{2, 12, 4, 1, 7, 10, 11, 6, 8, 5, 3, 15, 13, 0, 14, 9},
     {14, 11, 2, 12, 4, 7, 13, 1, 5, 0, 15, 10, 3, 9, 8, 6},
     {4, 2, 1, 11, 10, 13, 7, 8, 15, 9, 12, 5, 6, 3, 0, 14},
     {11, 8, 12, 7, 1, 14, 2, 13, 6, 15, 0, 9, 10, 4, 5, 3}},
    {{12, 1, 10, 15, 9, 2, 6, 8, 0, 13, 3, 4, 14, 7, 5, 11},
     {10, 15, 4, 2, 7, 12, 9, 5, 6, 1, 13, 14, 0, 11, 3, 8},
     {9, 14, 15, 5, 2, 8, 12, 3, 7, 0, 4, 10, 1, 13, 11, 6},
     {4, 3, 2, 12, 9, 5, 15, 10, 11, 14, 1, 7, 6, 0, 8, 13}},
    {{4, 11, 2, 14, 15, 0, 8, 13, 3, 12, 9, 7, 5, 10, 6, 1},
     {13, 0, 11, 7, 4, 9, 1, 10, 14, 3, 5, 12, 2, 15, 8, 6},
     {1, 4, 11, 13, 12, 3, 7, 14, 10, 15, 6, 8, 0, 5, 9, 2},
     {6, 11, 13, 8, 1, 4, 10, 7, 9, 5, 0, 15, 14, 2, 3, 12}},
    {{13, 2, 8, 4, 6, 15, 11, 1, 10, 9, 3, 14, 5, 0, 12, 7},
     {1, 15, 13, 8, 10, 3, 7, 4, 12, 5, 6, 11, 0, 14, 9, 2},
     {7, 11, 4, 1, 9, 12, 14, 2, 0, 6, 10, 13, 15, 3, 5, 8},
     {2, 1, 14, 7, 4, 10, 8, 13, 15, 12, 9, 0, 3, 5, 6, 11}},
};
// Picks 56 of the 64 key elements; the multiples of 8, the parity positions, do not occur. The
// first 28 entries form one half and the rest the other, though the line breaks here do not show
// it.
constexpr uint8_t kDesPC1[56] = {
    57, 49, 41, 33, 25, 17, 9,  1,  58, 50, 42, 34, 26, 18, 10, 2,  59, 51, 43, 35, 27,
    19, 11, 3,  60, 52, 44, 36, 63, 55, 47, 39, 31, 23, 15, 7,  62, 54, 46, 38, 30, 22,
    14, 6,  61, 53, 45, 37, 29, 21, 13, 5,  28, 20, 12, 4,
};
// The rotations add up to 28, so both key halves are back at their start after the last round.
constexpr uint8_t kDesStandardRotations[16] = {1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1};
constexpr uint8_t kDesStandardPC2[48] = {
    14, 17, 11, 24, 1,  5,  3,  28, 15, 6,  21, 10, 23, 19, 12, 4,
    26, 8,  16, 7,  27, 20, 13, 2,  41, 52, 31, 37, 47, 55, 30, 40,
    51, 45, 33, 48, 44, 49, 39, 56, 34, 53, 46, 42, 50, 36, 29, 32,
};

// A bit string's element e of n elements is bit n - 1 - e of the value.
uint64_t desPermute(uint64_t in, int inBits, const uint8_t* table, int outBits)
{
    uint64_t out = 0;
    // Entry 58 of a 64-bit input shifts right by 64 - 58 = 6 to reach its bit, and output 0 goes
    // to the highest bit.
    for (int t = 0; t < outBits; ++t)
        out |= ((in >> (inBits - table[t])) & 1u) << (outBits - 1 - t);
    return out;
}

// What the per-block work looks up: the 64-bit permutations byte by byte,
// the S-boxes with P applied, the expansion's group starts, byte reversal.
struct DesLookups {
    // First index is the byte's position, 0 being the most significant; second is its value. A
    // permutation moves each bit independently, so the results for eight bytes can simply be ORed.
    uint64_t ip[8][256];
    uint64_t ipInverse[8][256];
    uint32_t sp[8][64];
    uint8_t expandShift[8];
    uint8_t reversed[256];

    DesLookups()
    {
        for (int position = 0; position < 8; ++position) {
            for (int value = 0; value < 256; ++value) {
                const uint64_t in = static_cast<uint64_t>(value) << (56 - 8 * position);
                ip[position][value] = desPermute(in, 64, kDesIP, 64);
                ipInverse[position][value] = desPermute(in, 64, kDesIPInverse, 64);
            }
        }
        for (int box = 0; box < 8; ++box) {
            for (int group = 0; group < 64; ++group) {
                // The outer two of the six bits select the row and the inner four the column:
                // group 37 (100101) gives row 3 and column 2, which is 8 in the first box.
                const int row = ((group >> 4) & 2) | (group & 1);
                const int column = (group >> 1) & 15;
                // Box 0 fills the top four bits and box 7 the lowest four, which is the layout P
                // expects.
                const uint32_t placed = static_cast<uint32_t>(kDesS[box][row][column]) << (28 - 4 * box);
                sp[box][group] = static_cast<uint32_t>(desPermute(placed, 32, kDesP, 32));
            }
            // Each group of E is six elements in a row (modulo 32).
            expandShift[box] = static_cast<uint8_t>(kDesE[6 * box] - 1);
        }
        for (int value = 0; value < 256; ++value) {
            uint8_t r = 0;
            // Mirrors the byte, so 0x01 becomes 0x80; used when elements are counted from the
            // lowest bit.
            for (int bit = 0; bit < 8; ++bit)
                if (value & (1 << bit))
                    r |= static_cast<uint8_t>(0x80 >> bit);
            reversed[value] = r;
        }
    }
};

const DesLookups& desLookups()
{
    // Built on the first call; C++ makes the initialisation of a local static happen once even
    // with several threads.
    static const DesLookups lookups;
    return lookups;
}

uint64_t desPermuteBytes(const uint64_t (&table)[8][256], uint64_t in)
{
    uint64_t out = 0;
    for (int position = 0; position < 8; ++position)
        out |= table[position][(in >> (56 - 8 * position)) & 0xFF];
    return out;
}

uint32_t desRotl32(uint32_t value, unsigned count)
{
    // A count of 0 is returned apart, because shifting a 32-bit value by 32 is undefined.
    count &= 31u;
    return count ? (value << count) | (value >> (32u - count)) : value;
}

uint32_t desFeistel(const DesLookups& lookups, uint32_t right, const std::array<uint8_t, 8>& subKey)
{
    uint32_t out = 0;
    for (int box = 0; box < 8; ++box) {
        // Rotating brings the group's first element to the top, and the shift keeps six bits. Box
        // 0 has shift 31, so element 32 leads, followed by 1 to 5; box 1 has shift 3 and starts at
        // element 4.
        const uint32_t group = desRotl32(right, lookups.expandShift[box]) >> 26;
        // The boxes fill separate output bits even after P, so OR joins them without loss.
        out |= lookups.sp[box][group ^ subKey[box]];
    }
    return out;
}

// Key schedule over bit strings of 0/1 elements.
template <size_t N>
using DesBits = std::array<uint8_t, N>;

void desBytesToBits(const uint8_t* bytes, bool lsbFirst, DesBits<64>& bits)
{
    // Byte 0x01 yields a 1 as the first of its eight elements with lsbFirst, and as the last
    // without it.
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 8; ++j)
            bits[8 * i + j] = static_cast<uint8_t>((bytes[i] >> (lsbFirst ? j : 7 - j)) & 1u);
}

template <size_t In, size_t Out>
void desSelect(const DesBits<In>& in, const uint8_t* table, DesBits<Out>& out)
{
    // Table entries count from 1 and must lie in 1 to In, as nothing is checked here.
    for (size_t t = 0; t < Out; ++t)
        out[t] = in[table[t] - 1u];
}

// Element i of the range becomes the former element (i + count) mod 28.
void desRotateLeft(uint8_t* range, unsigned count)
{
    // The copy is needed because writing in place would overwrite elements that are still to be
    // read.
    uint8_t copy[28];
    std::memcpy(copy, range, sizeof copy);
    for (unsigned i = 0; i < 28; ++i)
        range[i] = copy[(i + count) % 28u];
}

std::string desTextSetting(const char* key, const char* builtIn)
{
    std::string value;
    return settings::lookup(key, value) ? value : std::string(builtIn);
}

template <size_t N>
void desTableSetting(const char* key, uint8_t low, uint8_t high, std::array<uint8_t, N>& table)
{
    std::string text;
    // A missing setting changes nothing and logs nothing. A malformed one is logged, and the table
    // keeps its contents because the parser writes only on full success.
    if (settings::lookup(key, text) && !parseDesTable(text, low, high, table.data(), N))
        log("settings: ignoring the invalid table given for %s", key);
}

} // namespace

// Reads exactly count decimal numbers separated by commas, with spaces or tabs allowed around
// each, and all within low to high.
bool parseDesTable(const std::string& text, uint8_t low, uint8_t high, uint8_t* out, size_t count)
{
    // Numbers are collected here first, so out stays untouched on failure. The buffer also limits
    // count to 64.
    uint8_t values[64];
    if (count > sizeof values)
        return false;
    size_t n = 0;
    const char* p = text.c_str();
    for (;;) {
        while (*p == ' ' || *p == '\t')
            ++p;
        // Demanding a digit rejects empty text, a sign, a doubled comma and a trailing comma; n ==
        // count rejects surplus numbers.
        if (*p < '0' || *p > '9' || n == count)
            return false;
        unsigned value = 0;
        int digits = 0;
        // Stopping at four digits keeps the value from overflowing; a fifth digit is still under p
        // and fails the next test.
        while (*p >= '0' && *p <= '9' && digits < 4) {
            value = value * 10 + static_cast<unsigned>(*p++ - '0');
            ++digits;
        }
        if ((*p >= '0' && *p <= '9') || value < low || value > high)
            return false;
        values[n++] = static_cast<uint8_t>(value);
        while (*p == ' ' || *p == '\t')
            ++p;
        if (*p == '\0')
            break;
        if (*p++ != ',')
            return false;
    }
    // The text ended early, with too few numbers.
    if (n != count)
        return false;
    std::memcpy(out, values, count);
    return true;
}

DesVariant DesVariant::standard(bool lsbFirst)
{
    DesVariant variant;
    // The rotations and permutation are fixed; only the bit order is the caller's choice.
    variant.lsbFirst = lsbFirst;
    std::memcpy(variant.rotations.data(), kDesStandardRotations, sizeof kDesStandardRotations);
    std::memcpy(variant.pc2.data(), kDesStandardPC2, sizeof kDesStandardPC2);
    return variant;
}

const DesVariant& DesVariant::fromSettings()
{
    // Evaluated once, so settings changed after the first call have no effect. The built-in tables
    // go in first, and each override replaces its table only if valid.
    static const DesVariant variant = [] {
        DesVariant v;
        v.lsbFirst = true;
        v.rotations = VEVED_DES_ROTATIONS;
        v.pc2 = VEVED_DES_PC2;
        desTableSetting("VEVED_DES_ROTATIONS", 0, 27, v.rotations);
        desTableSetting("VEVED_DES_PC2", 1, 56, v.pc2);
        return v;
    }();
    return variant;
}

const std::string& responseDecryptionKey()
{
    static const std::string key = [] {
        std::string value = desTextSetting("VEVED_RESPONSE_DECRYPTION_KEY", VEVED_RESPONSE_DECRYPTION_KEY);
        // The key must have exactly 8 bytes, each from space to tilde; otherwise the built-in key
        // replaces it. The outcome is kept for the life of the program.
        bool valid = value.size() == 8;
        for (char c : value)
            valid = valid && c >= ' ' && c <= '~';
        if (!valid) {
            log("settings: ignoring the invalid key given for %s (8 printable ASCII characters)",
                "VEVED_RESPONSE_DECRYPTION_KEY");
            value = VEVED_RESPONSE_DECRYPTION_KEY;
        }
        return value;
    }();
    return key;
}

DesCipher::DesCipher()
    : _variant(DesVariant::fromSettings())
{
}

DesCipher::DesCipher(const DesVariant& variant)
    : _variant(variant)
{
}

void DesCipher::buildSubKeys(const std::string& key, SubKeys& subKeys) const
{
    // A key shorter than 8 bytes is filled up with zero bytes, and bytes after the eighth are
    // ignored.
    uint8_t keyBytes[8] = {};
    std::memcpy(keyBytes, key.data(), key.size() < 8 ? key.size() : 8);
    DesBits<64> keyBits;
    desBytesToBits(keyBytes, _variant.lsbFirst, keyBits);
    DesBits<56> cd;
    desSelect(keyBits, kDesPC1, cd);
    for (int round = 0; round < 16; ++round) {
        // Rotations accumulate, since cd carries over from round to round. The modulo accepts
        // larger counts from a variant passed in directly: 29 acts as 1.
        const unsigned count = _variant.rotations[round] % 28u;
        desRotateLeft(cd.data(), count);
        desRotateLeft(cd.data() + 28, count);
        DesBits<48> subKey;
        for (int t = 0; t < 48; ++t) {
            const uint8_t entry = _variant.pc2[t];
            // An entry outside 1 to 56 yields a 0 bit instead of reading past cd.
            subKey[t] = entry >= 1 && entry <= 56 ? cd[entry - 1u] : 0;
        }
        // Packs six elements, first one highest, into a value from 0 to 63, matching the groups
        // desFeistel combines it with.
        for (int group = 0; group < 8; ++group) {
            uint8_t value = 0;
            for (int b = 0; b < 6; ++b)
                value = static_cast<uint8_t>((value << 1) | subKey[6 * group + b]);
            subKeys[round][group] = value;
        }
    }
}

uint64_t DesCipher::loadBlock(const uint8_t* block) const
{
    const DesLookups& lookups = desLookups();
    uint64_t value = 0;
    // The first byte ends up highest. With lsbFirst each byte is mirrored, so that element 0 is
    // always the top bit of the value.
    for (int i = 0; i < 8; ++i)
        value = (value << 8) | (_variant.lsbFirst ? lookups.reversed[block[i]] : block[i]);
    return value;
}

void DesCipher::storeBlock(uint64_t value, uint8_t* block) const
{
    const DesLookups& lookups = desLookups();
    for (int i = 0; i < 8; ++i) {
        const auto byte = static_cast<uint8_t>(value >> (56 - 8 * i));
        block[i] = _variant.lsbFirst ? lookups.reversed[byte] : byte;
    }
}

uint64_t DesCipher::rounds(uint64_t block, const SubKeys& subKeys, bool decrypting) const
{
    const DesLookups& lookups = desLookups();
    const uint64_t permuted = desPermuteBytes(lookups.ip, block);
    uint32_t left = static_cast<uint32_t>(permuted >> 32);
    uint32_t right = static_cast<uint32_t>(permuted);
    for (int step = 0; step < 16; ++step) {
        // Decryption is the same network with the subkeys in reverse order, 15 down to 0.
        const int round = decrypting ? 15 - step : step;
        left ^= desFeistel(lookups, right, subKeys[round]);
        // The halves are not swapped after the last round; the result would otherwise not be
        // undone by running the rounds again in reverse.
        if (step != 15) {
            const uint32_t swap = left;
            left = right;
            right = swap;
        }
    }
    return desPermuteBytes(lookups.ipInverse, (static_cast<uint64_t>(left) << 32) | right);
}

void DesCipher::decryptBlock(uint8_t* block, const SubKeys& subKeys) const
{
    storeBlock(rounds(loadBlock(block), subKeys, true), block);
}

void DesCipher::encryptBlock(uint8_t* block, const SubKeys& subKeys) const
{
    storeBlock(rounds(loadBlock(block), subKeys, false), block);
}

std::string DesCipher::decrypt(const std::string& bytes, const std::string& key) const
{
    // An empty string stands for unusable input: no data, no key, or a length that is not a
    // multiple of 8.
    if (bytes.empty() || key.empty() || bytes.size() % 8 != 0)
        return std::string();
    SubKeys subKeys;
    buildSubKeys(key, subKeys);
    std::string out(bytes);
    auto* data = reinterpret_cast<uint8_t*>(&out[0]);
    // Blocks are independent of each other, so one set of subkeys serves them all. Padding is not
    // removed: zero bytes added by encrypt stay in the result.
    for (size_t offset = 0; offset < out.size(); offset += 8)
        decryptBlock(data + offset, subKeys);
    return out;
}

std::string DesCipher::encrypt(const std::string& bytes, const std::string& key) const
{
    if (bytes.empty() || key.empty())
        return std::string();
    SubKeys subKeys;
    buildSubKeys(key, subKeys);
    std::string out(bytes);
    // Rounds the length up to whole blocks: 13 bytes become 16, and 16 stay 16. The original
    // length is not recorded, so a caller that needs it must keep it.
    out.resize((out.size() + 7) / 8 * 8, '\0');
    auto* data = reinterpret_cast<uint8_t*>(&out[0]);
    for (size_t offset = 0; offset < out.size(); offset += 8)
        encryptBlock(data + offset, subKeys);
    return out;
}

} // namespace veved2d
