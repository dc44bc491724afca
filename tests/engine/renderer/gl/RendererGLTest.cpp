/*
 * Checks the order in which the renderer runs queued commands, the GL state they run under and the
 * merging of triangles commands into draw calls. The tests queue commands, render them with
 * frame() and compare recorded state, counted GL calls or pixels with expected values. The
 * renderer is given pointers, so commands and the vertex and index arrays they refer to have to
 * stay at the same address until the frame is over.
 */
#include "engine/renderer/commands/CustomCommand.h"
#include "engine/renderer/shaders/GLProgramState.h"
#include "engine/renderer/commands/GroupCommand.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/textures/Texture2D.h"
#include "engine/renderer/commands/TrianglesCommand.h"

#include "support/GLTestFixture.h"
#include "support/QuadGrid.h"

#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace {

using testsupport::GLCallCounter::count;
using veved2d::CustomCommand;
using veved2d::GroupCommand;
using veved2d::Mat4;
using veved2d::RenderCommand;
using veved2d::TrianglesCommand;

// GL state read from inside a running command, so it shows what the renderer had set up for that
// command and not what is left after the frame.
struct SeenState {
    std::string name;
    bool depthTest;
    bool depthWrite;
    bool blend;
    bool cullFace;

    bool operator==(const SeenState& o) const
    {
        return name == o.name && depthTest == o.depthTest && depthWrite == o.depthWrite && blend == o.blend
            && cullFace == o.cullFace;
    }
};

std::ostream& operator<<(std::ostream& os, const SeenState& s)
{
    return os << s.name << " depth " << s.depthTest << " write " << s.depthWrite << " blend " << s.blend
              << " cull " << s.cullFace;
}

class RendererGL : public testsupport::GLTestFixture {
protected:
    // A command that records the GL state it runs under and fills the
    // left or right half with its grey level, so the last one wins.
    CustomCommand* add(const std::string& name, float order, uint32_t flags, bool transparent, int grey, bool left)
    {
        commands.emplace_back();
        CustomCommand* cmd = &commands.back();
        cmd->init(order, Mat4::IDENTITY, flags);
        cmd->setTransparent(transparent);
        cmd->func = [this, name, grey, left] {
            GLboolean depthWrite = GL_FALSE;
            glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrite);
            seen.push_back({name, glIsEnabled(GL_DEPTH_TEST) == GL_TRUE, depthWrite == GL_TRUE,
                            glIsEnabled(GL_BLEND) == GL_TRUE, glIsEnabled(GL_CULL_FACE) == GL_TRUE});
            // The scissor box limits glClear to one half. A clear ignores depth test and blending,
            // so the last command to run decides the colour whatever state it was given.
            glEnable(GL_SCISSOR_TEST);
            glScissor(left ? 0 : kWidth / 2, 0, kWidth / 2, kHeight);
            glClearColor(grey / 255.0f, grey / 255.0f, grey / 255.0f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT);
            glDisable(GL_SCISSOR_TEST);
        };
        renderer()->addCommand(cmd);
        return cmd;
    }

    // A deque, since a vector would move the commands as it grows and leave the renderer with
    // stale pointers.
    std::deque<CustomCommand> commands;
    std::vector<SeenState> seen;
};

TEST_F(RendererGL, BucketsAndGroupsRunInOrderWithTheirGLState)
{
    constexpr uint32_t k3D = RenderCommand::FLAGS_RENDER_AS_3D;
    // The queueing order differs from the order expected below, so the result can't come from
    // insertion order alone.
    add("+2", 2.0f, 0, true, 20, true);
    add("-1", -1.0f, 0, true, 30, true);
    add("zero2D", 0.0f, 0, true, 40, true);
    add("opaque3D", 0.0f, k3D, false, 50, true);
    add("transparent3D", 0.0f, k3D, true, 60, true);
    add("+1", 1.0f, 0, true, 70, true);

    GroupCommand group;
    group.init(5.0f);
    renderer()->addCommand(&group);
    // Until popGroup, added commands go to the group's own queue and take part in the outer order
    // only through the group's 5.0.
    renderer()->pushGroup(group.getRenderQueueID());
    add("group+3", 3.0f, 0, true, 80, false);
    add("group-3", -3.0f, 0, true, 90, false);
    renderer()->popGroup();

    // The director enters rendering with depth test and culling off; turn
    // culling on to see the visit restore it.
    glEnable(GL_CULL_FACE);
    frame();

    // Negative orders come first, then opaque 3D, transparent 3D, 2D at order 0, positive orders
    // by value and, at 5.0, the group with its own sorted content. Only the 3D commands get depth
    // test and culling; of these only the opaque one writes depth, and it is the one command
    // without blending.
    const std::vector<SeenState> expected = {
        {"-1", false, false, true, false},           {"opaque3D", true, true, false, true},
        {"transparent3D", true, false, true, true},  {"zero2D", false, false, true, false},
        {"+1", false, false, true, false},           {"+2", false, false, true, false},
        {"group-3", false, false, true, false},      {"group+3", false, false, true, false},
    };
    EXPECT_EQ(seen, expected);

    // Left half: +2 ran last there; right half: group+3.
    EXPECT_TRUE(near(pixel(10, 10), 20, 20, 20));
    EXPECT_TRUE(near(pixel(kWidth - 10, kHeight - 10), 80, 80, 80));

    EXPECT_EQ(glIsEnabled(GL_CULL_FACE), GL_TRUE) << "culling is restored after the visit";
    EXPECT_EQ(glIsEnabled(GL_DEPTH_TEST), GL_FALSE);
    glDisable(GL_CULL_FACE);
}

TEST_F(RendererGL, DepthTestFor2DTurnsDepthOnInThe2DBuckets)
{
    renderer()->setDepthTest(true);
    add("2D", 0.0f, 0, true, 10, true);
    frame();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen[0].depthTest);
    EXPECT_TRUE(seen[0].depthWrite);
    // The setting belongs to the renderer and outlasts the frame, so it is turned off again.
    renderer()->setDepthTest(false);
}

TEST_F(RendererGL, ACommandThatCreatesQueuesWhileRenderingLeavesTheVisitedQueueInPlace)
{
    GroupCommand group;
    group.init(0.0f);
    renderer()->addCommand(&group);
    renderer()->pushGroup(group.getRenderQueueID());
    // Enough new queues to outgrow any storage reserved so far.
    CustomCommand* grower = add("grower", 0.0f, 0, true, 10, true);
    // Copied before func is replaced, so that the new function can still call the recording one.
    const auto record = grower->func;
    grower->func = [this, record] {
        record();
        for (int i = 0; i < 100; ++i)
            renderer()->createRenderQueue();
    };
    // Sits behind grower in the same group queue, so it runs only if the visit carries on after
    // the new queues were created.
    add("after", 0.0f, 0, true, 30, false);
    renderer()->popGroup();
    add("outer", 1.0f, 0, true, 50, true);
    frame();

    std::vector<std::string> names;
    for (const SeenState& s : seen)
        names.push_back(s.name);
    EXPECT_EQ(names, (std::vector<std::string>{"grower", "after", "outer"}));
    EXPECT_TRUE(near(pixel(10, 10), 50, 50, 50));
    EXPECT_TRUE(near(pixel(kWidth - 10, 10), 30, 30, 30));
}

// Quads of triangles commands, with the material chosen by texture name.
class TrianglesBatching : public testsupport::GLTestFixture {
protected:
    TrianglesCommand* addTriangles(uint32_t texture, int quads, bool skipBatching = false)
    {
        auto& verts = vertexStore.emplace_back(static_cast<size_t>(quads) * 4);
        auto& indices = indexStore.emplace_back();
        for (int q = 0; q < quads; ++q) {
            // Each quad has four vertices of its own: for q = 1 the indices are 4, 5, 6, 7, 6, 5.
            for (int i : {0, 1, 2, 3, 2, 1})
                indices.push_back(static_cast<unsigned short>(q * 4 + i));
        }
        TrianglesCommand::Triangles triangles;
        triangles.verts = verts.data();
        triangles.indices = indices.data();
        triangles.vertCount = quads * 4;
        triangles.indexCount = quads * 6;
        auto& cmd = triangleCommands.emplace_back();
        cmd.init(0.0f, texture, nullptr, veved2d::BlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA}, triangles,
                 Mat4::IDENTITY);
        cmd.setSkipBatching(skipBatching);
        renderer()->addCommand(&cmd);
        return &cmd;
    }

    void addCustom()
    {
        auto& cmd = customCommands.emplace_back();
        renderer()->addCommand(&cmd);
    }

    // Renders what was queued; the draw calls it made.
    int drawCalls()
    {
        // Both counters start from zero on each call, so a test may render more than once. The
        // renderer's own batch count has to agree with the glDrawElements calls counted.
        renderer()->clearDrawStats();
        testsupport::GLCallCounter::reset();
        frame();
        EXPECT_EQ(renderer()->getDrawnBatches(), count("glDrawElements"));
        return count("glDrawElements");
    }

    std::deque<std::vector<veved2d::PosColorTexVertex>> vertexStore;
    std::deque<std::vector<unsigned short>> indexStore;
    std::deque<TrianglesCommand> triangleCommands;
    std::deque<CustomCommand> customCommands;
};

TEST_F(TrianglesBatching, RunsOfEqualMaterialMergeIntoOneDrawCall)
{
    addTriangles(1, 1);
    addTriangles(1, 2);
    addTriangles(2, 1);
    // The first two commands share texture 1 and merge into 6 + 12 = 18 indices; texture 2 needs a
    // second call with 6.
    EXPECT_EQ(drawCalls(), 2);
    EXPECT_EQ(renderer()->getDrawnVertices(), 24) << "indices of all three commands";
}

TEST_F(TrianglesBatching, SkipBatchingAndOtherCommandsSplitRuns)
{
    addTriangles(1, 1, true);
    addTriangles(1, 1);
    EXPECT_EQ(drawCalls(), 2) << "a skip-batching command is never merged with the next";

    addTriangles(1, 1);
    addCustom();
    addTriangles(1, 1);
    EXPECT_EQ(drawCalls(), 2) << "a custom command between them splits the run";
}

TEST_F(TrianglesBatching, AFullBatchIsDrawnBeforeTheCommandThatWouldOverflowIt)
{
    addTriangles(1, 10000); // 40000 vertices
    addTriangles(1, 10000); // would pass 65536
    // Together the two need 80000 vertices. At 6 indices a quad each command has 60000, which
    // gives the 120000 below.
    EXPECT_EQ(drawCalls(), 2);
    EXPECT_EQ(renderer()->getDrawnVertices(), 120000);
}

TEST_F(TrianglesBatching, IndexCountsAreCutToWholeTrianglesAndTheMaterialIdFollowsItsInputs)
{
    TrianglesCommand* cmd = addTriangles(3, 2);
    TrianglesCommand::Triangles seven = cmd->getTriangles();
    // 7 indices make two whole triangles and one index over, which init has to drop.
    seven.indexCount = 7;
    const uint32_t id = cmd->getMaterialID();
    cmd->init(0.0f, 3, nullptr, cmd->getBlendType(), seven, Mat4::IDENTITY);
    EXPECT_EQ(cmd->getIndexCount(), 6);
    EXPECT_EQ(cmd->getMaterialID(), id);
    cmd->init(0.0f, 3, nullptr, veved2d::BlendFunc{GL_ONE, GL_ONE}, seven, Mat4::IDENTITY);
    EXPECT_NE(cmd->getMaterialID(), id);

    TrianglesCommand untouched;
    untouched.init(0.0f, 0, nullptr, veved2d::BlendFunc{GL_ONE, GL_ZERO}, seven, Mat4::IDENTITY);
    EXPECT_EQ(untouched.getMaterialID(), 0u) << "nothing differs from the initial material";
    // Only cmd was queued, by addTriangles; its later init calls changed it in place, and
    // untouched never reaches the renderer.
    EXPECT_EQ(drawCalls(), 1);
}

TEST_F(TrianglesBatching, TwentyThousandQuadsEachDrawWithTheirOwnVertices)
{
    namespace grid = testsupport::quadgrid;
    auto* texture = new veved2d::Texture2D();
    const unsigned char white[4] = {255, 255, 255, 255};
    texture->initWithData(white, 4, veved2d::Texture2D::PixelFormat::RGBA8888, 1, 1, veved2d::Size(1, 1));
    auto* state = veved2d::GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTextureColor_noMVP");
    // All commands share these six indices, each counting from its own first vertex. A batch has
    // to add the number of vertices already in it, or its quads would all draw the first one's
    // vertices.
    unsigned short quadIndices[6] = {0, 1, 2, 3, 2, 1};
    // One quad per command, placed by its transform.
    std::vector<veved2d::PosColorTexVertex> verts(static_cast<size_t>(grid::kQuads) * 4);
    // Sized up front, because the loop queues the address of each element.
    std::vector<TrianglesCommand> quads(static_cast<size_t>(grid::kQuads));
    const veved2d::Vec3 corners[4] = {{0, 1, 0}, {0, 0, 0}, {1, 1, 0}, {1, 0, 0}};
    for (int i = 0; i < grid::kQuads; ++i) {
        veved2d::PosColorTexVertex* v = &verts[static_cast<size_t>(i) * 4];
        for (int c = 0; c < 4; ++c) {
            v[c].vertices = corners[c];
            v[c].colors = grid::isGreen(i) ? veved2d::Color4B(0, 255, 0, 255) : veved2d::Color4B(255, 0, 0, 255);
        }
        Mat4 mv;
        // The vertices form the same unit square for each quad; only this translation puts it in
        // its place, so a transform lost in batching shows up in the image.
        mv.translate(static_cast<float>(grid::pixelX(i)), static_cast<float>(grid::pixelY(i)), 0.0f);
        quads[static_cast<size_t>(i)].init(0.0f, texture, state, veved2d::BlendFunc{GL_ONE, GL_ZERO},
                                           TrianglesCommand::Triangles{v, quadIndices, 4, 6}, mv, 0);
        renderer()->addCommand(&quads[static_cast<size_t>(i)]);
    }
    // At 4 vertices a quad, one batch holds 65536 / 4 = 16384 quads and the rest go into a second.
    EXPECT_EQ(drawCalls(), 2) << "65,536 vertices per batch";
    EXPECT_EQ(grid::mismatches(lastFrame), "");
    texture->release();
}

} // namespace
