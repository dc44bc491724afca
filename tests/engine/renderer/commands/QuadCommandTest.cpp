/*
 * Covers two things that let quads be drawn in batches: the index array shared by all QuadCommand
 * objects, and the material id that tells which commands may be merged. The index test takes the
 * array from nothing to its upper limit in one ordered run, because each size depends on the
 * requests before it. The material test changes one input at a time against a base id, then shows
 * that a quad command with the same inputs gets the same id as a triangles command.
 */
#include "engine/renderer/commands/QuadCommand.h"
#include "engine/renderer/commands/TrianglesCommand.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using veved2d::BlendFunc;
using veved2d::GLProgramState;
using veved2d::Mat4;
using veved2d::PosColorTexQuad;
using veved2d::QuadCommand;
using veved2d::TrianglesCommand;

constexpr BlendFunc kAlphaBlend{0x0302, 0x0303};

// The shared index array is process-wide, so its growth is one sequence.
TEST(QuadCommandIndices, SharedArrayGrowsOnDemandUpToSixteenBitIndices)
{
    // A capacity of -1 means that no array exists yet. The sizes below hold only from that start,
    // so the test is skipped otherwise.
    if (QuadCommand::getSharedIndicesCapacity() != -1)
        GTEST_SKIP() << "another test of this process made the shared array first";

    std::vector<PosColorTexQuad> quads(QuadCommand::MAX_QUADS);
    QuadCommand first;
    first.init(0.0f, 1u, nullptr, kAlphaBlend, quads.data(), 1, Mat4::IDENTITY);
    // One quad needs only 6 indices, but the first array is made with room for 2560.
    EXPECT_EQ(QuadCommand::getSharedIndicesCapacity(), 2560);
    EXPECT_EQ(first.getIndexCount(), 6);
    EXPECT_EQ(first.getVertexCount(), 4);
    const unsigned short* indices = QuadCommand::getSharedIndices();
    // 2560 / 6 gives 426 whole quads, so number 425 is the last, at indices 2550 to 2555. Its
    // vertices start at 4 x 425 = 1700, and its two triangles use offsets 0, 1, 2 and 3, 2, 1.
    const std::vector<unsigned short> quad425(indices + 425 * 6, indices + 426 * 6);
    EXPECT_EQ(quad425, (std::vector<unsigned short>{1700, 1701, 1702, 1703, 1702, 1701})) << "last whole quad";

    {
        QuadCommand bigger;
        bigger.init(0.0f, 1u, nullptr, kAlphaBlend, quads.data(), 3000, Mat4::IDENTITY);
        // 3000 quads need 18000 indices, and the array gets a quarter more: 18000 x 1.25 = 22500.
        EXPECT_EQ(QuadCommand::getSharedIndicesCapacity(), 22500);
        EXPECT_EQ(bigger.getIndices(), QuadCommand::getSharedIndices());
        // Frees the 2560-index array it replaced when it goes.
    }

    QuadCommand largest;
    largest.init(0.0f, 1u, nullptr, kAlphaBlend, quads.data(), QuadCommand::MAX_QUADS, Mat4::IDENTITY);
    // Here 65532 indices are needed and a quarter more would be 81915, so the capacity stops at
    // 65536.
    EXPECT_EQ(QuadCommand::getSharedIndicesCapacity(), 65536);
    EXPECT_EQ(largest.getIndexCount(), 65532);
    // The last quad is number 10921 and its sixth index has offset 1, which gives 43684 + 1.
    EXPECT_EQ(QuadCommand::getSharedIndices()[65531], 43685) << "4 x 10921 + 1";

    // One quad more than 16-bit indices can reach draws nothing.
    std::vector<PosColorTexQuad> tooMany(QuadCommand::MAX_QUADS + 1);
    QuadCommand rejected;
    rejected.init(0.0f, 1u, nullptr, kAlphaBlend, tooMany.data(), QuadCommand::MAX_QUADS + 1, Mat4::IDENTITY);
    EXPECT_EQ(rejected.getIndexCount(), 0);
    EXPECT_EQ(rejected.getVertexCount(), 0);
    // The refused request leaves the shared array as it was.
    EXPECT_EQ(QuadCommand::getSharedIndicesCapacity(), 65536);
}

TEST(TrianglesCommandMaterial, IdDependsOnProgramStateTextureAndBlendOnly)
{
    std::vector<veved2d::PosColorTexVertex> verts(4);
    std::vector<unsigned short> indices{0, 1, 2};
    TrianglesCommand::Triangles triangles{verts.data(), indices.data(), 4, 3};
    // Program states are only identities here; the hash never reads them.
    auto* stateA = reinterpret_cast<GLProgramState*>(uintptr_t{0x0000000100000001});
    auto* stateB = reinterpret_cast<GLProgramState*>(uintptr_t{0x0000000200000002});

    // Builds a new command for each id, so nothing from an earlier init can affect the result.
    auto idOf = [&](GLProgramState* state, uint32_t texture, BlendFunc blend, const Mat4& mv) {
        TrianglesCommand cmd;
        cmd.init(0.0f, texture, state, blend, triangles, mv);
        return cmd.getMaterialID();
    };
    const uint32_t base = idOf(stateA, 7, kAlphaBlend, Mat4::IDENTITY);
    Mat4 moved;
    moved.translate(5.0f, 0.0f, 0.0f);
    EXPECT_EQ(idOf(stateA, 7, kAlphaBlend, moved), base) << "the transform does not take part";
    EXPECT_NE(idOf(stateB, 7, kAlphaBlend, Mat4::IDENTITY), base)
        << "states whose pointers differ only above 32 bits";
    EXPECT_NE(idOf(stateA, 8, kAlphaBlend, Mat4::IDENTITY), base);
    // Only the second blend factor differs from the base, so both factors have to take part in the
    // id.
    EXPECT_NE(idOf(stateA, 7, BlendFunc{0x0302, 1}, Mat4::IDENTITY), base);

    // Quads of the same material batch with triangles of it.
    PosColorTexQuad quad;
    QuadCommand quadCmd;
    quadCmd.init(0.0f, 7u, stateA, kAlphaBlend, &quad, 1, Mat4::IDENTITY);
    EXPECT_EQ(quadCmd.getMaterialID(), base);
}

} // namespace
