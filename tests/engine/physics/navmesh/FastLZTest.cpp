/*
 * Checks a FastLZ codec, the dtStatus-returning wrapper around it, a linear allocator, and the
 * parsing and hand-over of off-mesh connections. Most codec tests send their bytes through one
 * helper, which decodes into a buffer of the stated size, so that hand-written streams, round
 * trips and damaged input meet the same limits. Generated inputs are fixed by formula or seed,
 * which makes a failure repeatable. The later tests parse connection text into a geometry object
 * and read it back, directly or through the build parameters that point into it.
 */
#include "engine/physics/navmesh/FastLZ.h"
#include "engine/physics/navmesh/NavMeshUtils.h"

#include <DetourNavMeshBuilder.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace veved2d;
using Bytes = std::vector<uint8_t>;

// Decodes into a vector of maxOut bytes, so a write past the limit also leaves the allocation,
// where a memory checker can see it. The raw return value goes to *result, because an empty vector
// alone would not tell a failure from no output.
Bytes decode(const Bytes& stream, int maxOut, int* result)
{
    // At least one byte is allocated so that data() is a usable pointer even when maxOut is zero
    // or less; the decoder still gets maxOut unchanged.
    Bytes out(static_cast<size_t>(maxOut > 0 ? maxOut : 1));
    *result = fastlz::decompress(stream.data(), static_cast<int>(stream.size()), out.data(), maxOut);
    // A failure (-1) yields an empty vector; otherwise the unused tail is dropped, so that callers
    // can compare whole vectors.
    out.resize(*result > 0 ? static_cast<size_t>(*result) : 0);
    return out;
}

std::string text(const Bytes& b)
{
    return std::string(b.begin(), b.end());
}

TEST(FastLZ, HandBuiltStreamsDecodeAsTheFormatSays)
{
    struct Case {
        const char* name;
        Bytes stream;
        std::string expected;
    };
    // An opcode below 0x20 copies opcode + 1 literals. Otherwise its top three bits plus 2 give
    // the match length, and the stored offset plus 1 gives the distance. So 0x20, 0x01 copies 3
    // bytes from 2 back: "ab" becomes "ababa", the copy reading a byte it has just written. With
    // 0xE0, the length is 9 plus the extension: 9 + 11 = 20 after one 'x' makes 21, and at level
    // 2, 9 + 255 + 36 = 300 after one 'z' makes 301.
    const std::vector<Case> cases = {
        {"level 1 literal run", {0x02, 'a', 'b', 'c'}, "abc"},
        {"level 1 short match, overlapping", {0x01, 'a', 'b', 0x20, 0x01}, "ababa"},
        {"level 1 long match: 7 + one extension byte", {0x00, 'x', 0xE0, 11, 0x00}, std::string(21, 'x')},
        {"level 1 literals after a match", {0x00, 'q', 0x20, 0x00, 0x01, 'r', 's'}, "qqqqrs"},
        {"level 2 literal run", {0x20 | 0x01, 'h', 'i'}, "hi"},
        {"level 2 short match", {0x20 | 0x02, 'a', 'b', 'c', 0x40, 0x02}, "abcabca"},
        {"level 2 long match: extension bytes of 255 go on", {0x20, 'z', 0xE0, 255, 36, 0x00}, std::string(301, 'z')},
    };
    for (const Case& c : cases) {
        int result = 0;
        const Bytes out = decode(c.stream, 1000, &result);
        EXPECT_EQ(result, static_cast<int>(c.expected.size())) << c.name;
        EXPECT_EQ(text(out), c.expected) << c.name;
    }
}

TEST(FastLZ, LevelTwoReachesBackPastTheNearDistance)
{
    // 9000 literal bytes in runs of 32, then a match 9000 back: the 16-bit
    // far form (13-bit offset all ones) adds 8192 to its distance.
    Bytes stream;
    Bytes expected;
    // The i / 251 term keeps the pattern from simply repeating every 256 bytes, as i * 7 alone
    // would, so a copy from a wrong distance is likely to show.
    for (int i = 0; i < 9000; ++i)
        expected.push_back(static_cast<uint8_t>(i * 7 + i / 251));
    for (int i = 0; i < 9000; i += 32) {
        // 9000 is not a multiple of 32: after 281 full runs (8992 bytes) the last one holds 8
        // bytes, and its opcode is 7.
        const int run = std::min(32, 9000 - i);
        stream.push_back(static_cast<uint8_t>(run - 1));
        stream.insert(stream.end(), expected.begin() + i, expected.begin() + i + run);
    }
    // The level sits in the top three bits of the first byte only: 0x1f, a run of 32, becomes 0x3f
    // and the run length is unchanged.
    stream[0] |= 0x20;
    // 9000 - 8192 = 808, stored high byte first as 3 and 40. The opcode 0x20 | 31 asks for 3
    // bytes, which are the first three of the output again.
    const int far = 9000 - 8192;
    stream.insert(stream.end(), {0x20 | 31, 255, static_cast<uint8_t>(far >> 8), static_cast<uint8_t>(far & 255)});
    expected.insert(expected.end(), expected.begin(), expected.begin() + 3);
    int result = 0;
    const Bytes out = decode(stream, 10000, &result);
    ASSERT_EQ(result, 9003);
    EXPECT_EQ(out, expected);
    // Level 1 has no far form: the same bytes are a plain 13-bit reference.
    stream[0] &= 0x1f;
    // Read as level 1, 0x3f 0xff is a match 31 * 256 + 255 + 1 = 8192 back. The next byte, 3, then
    // announces four literals while only one byte is left, hence the failure.
    decode(stream, 10000, &result);
    EXPECT_EQ(result, -1) << "a reference 8192 back from 9000 bytes then runs short of input";
}

Bytes randomBytes(size_t n, unsigned seed)
{
    // The standard fixes the output of mt19937, so a seed gives the same bytes on every platform.
    std::mt19937 rng(seed);
    Bytes b(n);
    for (auto& v : b)
        v = static_cast<uint8_t>(rng());
    return b;
}

Bytes repetitive(size_t n)
{
    // The phrase is 21 characters long, and its letters move up by 0, 1 or 2 every 5000 bytes.
    // Long matches are therefore plentiful, but the data is not one single repeat.
    Bytes b(n);
    for (size_t i = 0; i < n; ++i)
        b[i] = static_cast<uint8_t>("navigation mesh tile "[i % 21] + (i / 5000) % 3);
    return b;
}

// Heights, areas and connections of a 44 x 44 layer: a floor, a raised
// block and unwalkable cells, as a tile cache stores them.
Bytes tileLayerGrids()
{
    // The three grids lie one after the other, 44 * 44 = 1936 bytes each and 5808 in all. The
    // block covers cells 15 to 27 both ways, with heights from 8 to 14 along x.
    constexpr int side = 44;
    Bytes b(side * side * 3);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const int i = y * side + x;
            const bool block = x > 14 && x < 28 && y > 14 && y < 28;
            b[i] = static_cast<uint8_t>(block ? 8 + (x - 14) / 2 : 2);
            b[side * side + i] = static_cast<uint8_t>((x + y) % 17 == 0 ? 0 : 63);
            b[2 * side * side + i] = static_cast<uint8_t>(block ? 0x0f : 0xff);
        }
    }
    return b;
}

TEST(FastLZ, RoundTripsAtBothLevelsBelowAndAbove64K)
{
    std::vector<std::pair<std::string, Bytes>> inputs = {
        {"one byte", {0x42}},
        {"random 1000", randomBytes(1000, 1)},
        {"random 70000", randomBytes(70000, 2)},
        {"repetitive 65535", repetitive(65535)},
        {"repetitive 65536", repetitive(65536)},
        {"repetitive 200000", repetitive(200000)},
        {"tile layer grids", tileLayerGrids()},
    };
    for (const auto& [name, input] : inputs) {
        for (int level : {1, 2}) {
            const int n = static_cast<int>(input.size());
            // Data without matches costs one opcode per 32 literals, about 3 %. The extra
            // sixteenth covers that, and the 66 bytes give tiny inputs room: one byte of input
            // gets a buffer of 67.
            Bytes packed(static_cast<size_t>(n + n / 16 + 66));
            const int size = fastlz::compress(level, input.data(), n, packed.data(), static_cast<int>(packed.size()));
            ASSERT_GT(size, 0) << name << " level " << level;
            EXPECT_EQ((packed[0] >> 5) + 1, level) << name;
            packed.resize(static_cast<size_t>(size));
            int result = 0;
            // The output limit is exactly the input size, so the decoder has to accept a stream
            // that fills its buffer to the last byte.
            const Bytes out = decode(packed, n, &result);
            EXPECT_EQ(result, n) << name << " level " << level;
            EXPECT_TRUE(out == input) << name << " level " << level;
            // rfind with position 0 is a prefix test. Only the repetitive inputs are held to a
            // ratio, since random bytes cannot shrink.
            if (name.rfind("repetitive", 0) == 0) {
                EXPECT_LT(size, n / 4) << name << " level " << level;
            }
        }
    }
    // The default picks level 2 from 65,536 bytes.
    const Bytes small = repetitive(65535), large = repetitive(65536);
    Bytes packed(70000);
    fastlz::compress(small.data(), 65535, packed.data(), 70000);
    EXPECT_EQ(packed[0] >> 5, 0);
    fastlz::compress(large.data(), 65536, packed.data(), 70000);
    EXPECT_EQ(packed[0] >> 5, 1);
}

TEST(FastLZ, MalformedStreamsFailWithoutReadingOrWritingPastTheBuffers)
{
    struct Case {
        const char* name;
        Bytes stream;
        int maxOut;
    };
    // Where the input is meant to run out, the output limit is kept large enough not to be the
    // cause: the last level 2 stream asks for at least 9 + 255 + 255 = 519 bytes, against 100000.
    // "A match past the output" is the reverse: 1 + 9 + 200 = 210 bytes into 100.
    const std::vector<Case> cases = {
        {"level 3", {0x40, 'a'}, 100},
        {"level 8", {0xE0, 'a'}, 100},
        {"a match before the output", {0x00, 'a', 0x20, 0x05}, 100},
        {"a match at distance 2 after one byte", {0x00, 'a', 0x20, 0x01}, 100},
        {"a literal run past the input", {0x05, 'a', 'b'}, 100},
        {"a literal run past the output", {0x03, 'a', 'b', 'c', 'd'}, 3},
        {"a match past the output", {0x00, 'a', 0xE0, 200, 0x00}, 100},
        {"a match without its offset", {0x00, 'a', 0x20}, 100},
        {"a long match without its length", {0x00, 'a', 0xE0}, 100},
        {"level 2 far match without its 16 bits", {0x20, 'a', 0x20 | 31, 255, 0x00}, 100000},
        {"level 2 length bytes running off the input", {0x20, 'a', 0xE0, 255, 255}, 100000},
        {"empty input", {}, 100},
    };
    for (const Case& c : cases) {
        int result = 0;
        decode(c.stream, c.maxOut, &result);
        EXPECT_EQ(result, -1) << c.name;
    }
    // As a stream, this byte announces one literal. Both calls pass real pointers, so it is the
    // zero sizes that must be refused.
    const uint8_t one = 0x00;
    uint8_t out[4];
    EXPECT_EQ(fastlz::decompress(&one, 1, out, 0), -1) << "no output room";
    EXPECT_EQ(fastlz::decompress(&one, 0, out, 4), -1) << "no input";

    // Every cut of a real stream fails or gives back less than the whole;
    // every corrupted byte stays inside the buffers (ASan).
    const Bytes input = repetitive(5000);
    Bytes packed(6000);
    const int size = fastlz::compress(1, input.data(), 5000, packed.data(), 6000);
    packed.resize(static_cast<size_t>(size));
    for (int cut = 0; cut < size; ++cut) {
        // Copying the cut into its own vector puts the end of the allocation at the cut, so
        // reading on is detectable. A cut between two instructions is a valid shorter stream,
        // which is why the check is for less than 5000 and not for -1.
        const Bytes part(packed.begin(), packed.begin() + cut);
        int result = 0;
        decode(part, 5000, &result);
        EXPECT_LT(result, 5000) << "cut at " << cut;
    }
    for (int at = 0; at < size; ++at) {
        // Flipping 0x20 changes a match length, or the level when it hits the first byte; 0xff
        // inverts the whole byte. A damaged stream may still decode to wrong bytes, so only the
        // size is checked.
        for (uint8_t flip : {0x01, 0x20, 0x80, 0xff}) {
            Bytes bad = packed;
            bad[static_cast<size_t>(at)] ^= flip;
            int result = 0;
            decode(bad, 5000, &result);
            EXPECT_LE(result, 5000);
        }
    }
}

TEST(FastLZCompressor, SizesAndStatuses)
{
    FastLZCompressor codec;
    EXPECT_EQ(codec.maxCompressedSize(1000), 1050);
    EXPECT_EQ(codec.maxCompressedSize(10), 66) << "FastLZ's smallest output";
    EXPECT_EQ(codec.maxCompressedSize(0), 66);
    // Never below the size, up to the largest int (where 5 % more does not fit).
    for (const int size : {66, 4096, 1 << 30, 2045222520, 2045222521, INT_MAX - 1, INT_MAX}) {
        EXPECT_GE(codec.maxCompressedSize(size), size) << size;
        EXPECT_GE(codec.maxCompressedSize(size), std::min<int64_t>(int64_t(size) * 105 / 100, INT_MAX)) << size;
    }

    const Bytes input = randomBytes(1000, 3);
    Bytes packed(static_cast<size_t>(codec.maxCompressedSize(1000)));
    int packedSize = 0;
    // As plain literals, 1000 bytes need 32 run opcodes, 1032 bytes in all, which fits between the
    // two bounds checked below.
    ASSERT_TRUE(dtStatusSucceed(codec.compress(input.data(), 1000, packed.data(), 1050, &packedSize)));
    EXPECT_GT(packedSize, 1000) << "random bytes do not shrink";
    EXPECT_LE(packedSize, 1050);
    // An arbitrary marker: finding it unchanged afterwards shows that a failed compress does not
    // write the size.
    int tooSmall = -7;
    EXPECT_TRUE(dtStatusFailed(codec.compress(input.data(), 1000, packed.data(), 900, &tooSmall)))
        << "fails rather than pass its maximum";
    EXPECT_EQ(tooSmall, -7);

    Bytes out(1000);
    int outSize = 0;
    ASSERT_TRUE(dtStatusSucceed(codec.decompress(packed.data(), packedSize, out.data(), 1000, &outSize)));
    EXPECT_EQ(outSize, 1000);
    EXPECT_EQ(out, input);
    // One byte less than the data needs must fail as a whole rather than return a shortened
    // result.
    EXPECT_TRUE(dtStatusFailed(codec.decompress(packed.data(), packedSize, out.data(), 999, &outSize)));
    const uint8_t level3[] = {0x40, 'a'};
    EXPECT_TRUE(dtStatusFailed(codec.decompress(level3, 2, out.data(), 1000, &outSize)))
        << "a malformed stream is a failure, not an empty success";
    EXPECT_TRUE(dtStatusFailed(codec.decompress(level3, 0, out.data(), 1000, &outSize)));
}

TEST(LinearAllocator, CapacityResetAndAlignment)
{
    LinearAllocator allocator(32000);
    allocator.reset();
    EXPECT_NE(allocator.alloc(32000), nullptr);
    EXPECT_EQ(allocator.alloc(1), nullptr);
    EXPECT_EQ(allocator.alloc(0), nullptr) << "nothing is left";
    allocator.reset();
    // Read after the reset, the mark still reports the peak and not the current top.
    EXPECT_EQ(allocator.getHighWaterMark(), 32000);

    // The blocks start at offsets 0, 16 and 48: the top after each request (1, then 36) is rounded
    // up when the next one begins. The last block is not rounded, so the top ends at 48 + 8 = 56.
    auto* a = static_cast<unsigned char*>(allocator.alloc(1));
    auto* b = static_cast<unsigned char*>(allocator.alloc(20));
    auto* c = static_cast<unsigned char*>(allocator.alloc(8));
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(a) % 16, 0u);
    EXPECT_EQ(b - a, 16) << "each allocation starts on a 16-byte boundary";
    EXPECT_EQ(c - b, 32);
    allocator.free(b);
    EXPECT_EQ(allocator.getTop(), 56) << "free gives nothing back";
    // 2^40 cut to 32 bits would be 0 and seem to fit, so the size has to be compared at full
    // width.
    EXPECT_EQ(allocator.alloc(size_t(1) << 40), nullptr);

    allocator.resize(64);
    EXPECT_EQ(allocator.getCapacity(), 64);
    allocator.reset();
    EXPECT_NE(allocator.alloc(64), nullptr);
    LinearAllocator none(0);
    EXPECT_EQ(none.alloc(1), nullptr);
}

TEST(MeshProcess, WalkableAreasGetFlagOneAndTheConnectionsAreHandedOver)
{
    NavMeshGeomData geom;
    // After the six coordinates come radius 0.5, direction 1, area 3 and flags 7, all different
    // from the zeros that params starts with.
    const std::string text = "c 1 2 3 4 5 6 0.5 1 3 7\n";
    geom.parseOffMeshConnections(text.data(), text.size());
    MeshProcess process(&geom);
    dtNavMeshCreateParams params{};
    // Both 63 and 0 must come out as area 0 with flag 1. The third polygon starts with a nonzero
    // flag, so that any write to it would show.
    unsigned char areas[] = {63, 0, 5};
    unsigned short flags[] = {0, 0, 9};
    params.polyCount = 3;
    process.process(&params, areas, flags);
    EXPECT_EQ(areas[0], 0);
    EXPECT_EQ(flags[0], 1);
    EXPECT_EQ(areas[1], 0);
    EXPECT_EQ(flags[1], 1);
    EXPECT_EQ(areas[2], 5) << "other areas are left alone";
    EXPECT_EQ(flags[2], 9);
    EXPECT_EQ(params.offMeshConCount, 1);
    // These compare addresses, not contents: params refers to the arrays inside geom, so geom must
    // outlive any use of params.
    EXPECT_EQ(params.offMeshConVerts, geom.offMeshConVerts);
    EXPECT_EQ(params.offMeshConRad, geom.offMeshConRads);
    EXPECT_EQ(params.offMeshConDir[0], 1);
    EXPECT_EQ(params.offMeshConAreas[0], 3);
    EXPECT_EQ(params.offMeshConFlags[0], 7);
    EXPECT_EQ(params.offMeshConUserID[0], 0u);
}

TEST(NavMeshGeomData, OffMeshLines)
{
    struct Case {
        const char* name;
        std::string text;
        int count;
    };
    std::string many;
    for (int i = 0; i < 300; ++i)
        many += "c 0 0 " + std::to_string(i) + " 1 0 0 0.5 1 0 1\n";
    // The connection takes 23 characters, so it lies wholly within the first 511; the remaining
    // spaces form a blank line and add nothing.
    std::string longLine = "c 1 1 1 2 2 2 0.5 1 0 1" + std::string(600, ' ') + "\n";
    // 'x' and 510 'y' fill exactly 511 characters, which makes the "c" the first character of the
    // next piece.
    std::string cutInside = "x" + std::string(510, 'y') + "c 3 3 3 4 4 4 0.25 0\n";
    // The carriage return inside the second case must not end the line, or only three coordinates
    // would be left and nothing counted. In the non-finite case, one bad value, even the radius,
    // discards its whole line.
    const std::vector<Case> cases = {
        {"300 lines give 256", many, 256},
        {"blanks, tabs and carriage returns", "\r\n\n \t c 1 2 3\r 4 5 6 0.5 1\r\n", 1},
        {"other lines are ignored", "v 1 2 3 4 5 6\n# c 1 2 3 4 5 6\nf 1 2 3\n", 0},
        {"fewer than six coordinates", "c 1 2 3 4 5\n", 0},
        {"a non-finite number", "c 1 2 nan 4 5 6 0.5\nc 1 2 3 4 5 inf\nc 1 2 3 4 5 6 inf 1\n", 0},
        {"a 511-character line ends there", longLine, 1},
        {"the rest of a cut line is the next line", cutInside, 1},
        {"no final newline", "c 1 2 3 4 5 6", 1},
    };
    for (const Case& c : cases) {
        NavMeshGeomData geom;
        geom.parseOffMeshConnections(c.text.data(), c.text.size());
        EXPECT_EQ(geom.offMeshConCount, c.count) << c.name;
    }

    NavMeshGeomData geom;
    // The three lines cover a partly filled tail, no tail at all, and values too large for their
    // storage: 300 is kept as 44, 70000 as 112 and 65537 as 1.
    const std::string text = "   c 1 2 3 4 5 6 0.5 1\nc 7 8 9 10 11 12\nc 1 1 1 2 2 2 0.75 300 70000 65537\n";
    geom.parseOffMeshConnections(text.data(), text.size());
    ASSERT_EQ(geom.offMeshConCount, 3);
    // Vertices are stored flat, six floats per connection: index 2 is the z of the start point and
    // index 5 the z of the end point.
    EXPECT_FLOAT_EQ(geom.offMeshConVerts[2], 3.0f);
    EXPECT_FLOAT_EQ(geom.offMeshConVerts[5], 6.0f);
    EXPECT_FLOAT_EQ(geom.offMeshConRads[0], 0.5f);
    EXPECT_EQ(geom.offMeshConDirs[0], 1);
    EXPECT_EQ(geom.offMeshConAreas[0], 0);
    EXPECT_EQ(geom.offMeshConFlags[0], 0);
    EXPECT_FLOAT_EQ(geom.offMeshConRads[1], 0.0f) << "a missing radius is 0";
    EXPECT_EQ(geom.offMeshConDirs[1], 0) << "a missing direction is 0";
    EXPECT_EQ(geom.offMeshConDirs[2], 300 & 0xff) << "stored as a byte";
    EXPECT_EQ(geom.offMeshConAreas[2], 70000 & 0xff);
    EXPECT_EQ(geom.offMeshConFlags[2], 1) << "stored as 16 bits";

    // The count alone would not show which text was parsed; the values 3 and 0.25 prove that it
    // was the part after the cut.
    NavMeshGeomData cut;
    cut.parseOffMeshConnections(cutInside.data(), cutInside.size());
    ASSERT_EQ(cut.offMeshConCount, 1);
    EXPECT_FLOAT_EQ(cut.offMeshConVerts[0], 3.0f);
    EXPECT_FLOAT_EQ(cut.offMeshConRads[0], 0.25f);
}

} // namespace
