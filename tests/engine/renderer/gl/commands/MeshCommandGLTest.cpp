/*
 * Drives the renderer with mesh commands on a live GL context and checks the draw calls, the
 * buffer and vertex array binds and the pixels that result. SetUp builds one vertex buffer holding
 * two quads and an index buffer for each; the mesh helpers wrap these in commands, which render or
 * drawFrame hands to the renderer. After render the call counts and draw statistics belong to that
 * one pass, while drawFrame runs a frame whose pixels can be read. The suite runs twice, and where
 * the two vertex array settings cost different binds the expected numbers depend on useVAO.
 */
#include "engine/base/settings/Configuration.h"
#include "engine/renderer/commands/CustomCommand.h"
#include "engine/renderer/materials/Material.h"
#include "engine/renderer/commands/MeshCommand.h"
#include "engine/renderer/materials/Pass.h"
#include "engine/renderer/buffers/Primitive.h"
#include "engine/renderer/commands/PrimitiveCommand.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/materials/Technique.h"
#include "engine/renderer/commands/TrianglesCommand.h"
#include "engine/renderer/buffers/VertexAttribBinding.h"
#include "engine/renderer/buffers/VertexData.h"
#include "engine/scene3d/nodes/MeshIndexData.h"
#include "engine/scene3d/nodes/MeshVertexData.h"

#include "engine/renderer/gl/ClipSpaceMesh.h"
#include "support/GLTestFixture.h"
#include "support/VAOSwitch.h"

#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace {

using testsupport::GLCallCounter::count;
using veved2d::BlendFunc;
using veved2d::Mat4;
using veved2d::MeshCommand;
using veved2d::RenderCommand;

// Goes into every id that the mesh helpers make, so commands over the same state and buffers get
// equal ids and can share a batch.
constexpr BlendFunc kMeshBlend{GL_ONE, GL_ONE_MINUS_SRC_ALPHA};

// A green quad on the left half and a red one on the right, each with its
// index buffer over one vertex buffer; run with the detected vertex array
// support and with it turned off.
class MeshCommandsGL : public testsupport::GLTestFixture, public ::testing::WithParamInterface<bool> {
protected:
    // The fixture is set up first because the buffers and programs made here need a GL context.
    void SetUp() override
    {
        GLTestFixture::SetUp();
        // Where the driver has no vertex array objects, both runs of the suite take the path
        // without them.
        useVAO = GetParam() && veved2d::Configuration::getInstance()->supportsVertexArrayObject();
        // In force before any command is drawn, so that no command builds a vertex array under the
        // other setting.
        vaoSwitch = std::make_unique<testsupport::VAOSwitch>(useVAO);
        // Two corners in clip space, then the colour: x from -1 to 0 is the left half, y from -1
        // to 1 the full height, and 0, 1, 0 is green.
        clipspace::appendQuad(verts, -1, -1, 0, 1, 0, 1, 0);
        clipspace::appendQuad(verts, 0, -1, 1, 1, 1, 0, 0);
        std::vector<uint16_t> right;
        clipspace::appendQuadIndices(left, 0);
        // The right quad's vertices follow the left quad's four in the shared buffer, so its
        // indices start at 4.
        clipspace::appendQuadIndices(right, 4);
        vb = keeper.keep(clipspace::vertexBufferWith(verts));
        ibLeft = keeper.keep(clipspace::indexBufferWith(left));
        ibRight = keeper.keep(clipspace::indexBufferWith(right));
        state = keeper.keep(clipspace::stateFor(clipspace::colorProgram()));
    }

    // The commands go first, while the buffers and the vertex array setting they were drawn with
    // still exist. The fixture goes last, as releasing GL objects needs its context.
    void TearDown() override
    {
        meshes.clear();
        vaoSwitch.reset();
        keeper.releaseAll();
        GLTestFixture::TearDown();
    }

    // A state-path mesh command in the opaque 3D bucket.
    MeshCommand* mesh(veved2d::IndexBuffer* ib, veved2d::GLProgramState* programState = nullptr)
    {
        // Without a state of its own the command draws the vertex colours, green on the left and
        // red on the right.
        programState = programState ? programState : state;
        MeshCommand& cmd = meshes.emplace_back();
        cmd.init(0.0f, 0, programState, nullptr, vb->getVBO(), ib->getVBO(), GL_TRIANGLES, GL_UNSIGNED_SHORT, 6,
                 Mat4::IDENTITY, 0);
        // The state and buffers must be the ones given to init: commands with equal ids share one
        // set of bindings, so a wrong id would draw from another command's buffers.
        cmd.genMaterialID(0, programState, vb->getVBO(), ib->getVBO(), kMeshBlend);
        cmd.setTransparent(false);
        return &cmd;
    }

    // One material-path mesh command over the left quad.
    MeshCommand* mesh(veved2d::Material* material)
    {
        MeshCommand& cmd = meshes.emplace_back();
        cmd.init(0.0f, material, vb->getVBO(), ibLeft->getVBO(), GL_TRIANGLES, GL_UNSIGNED_SHORT, 6, Mat4::IDENTITY,
                 0);
        // The material pointer takes the place that the program state has on the state path, so
        // commands of one material over these buffers get equal ids.
        cmd.genMaterialID(0, material, vb->getVBO(), ibLeft->getVBO(), kMeshBlend);
        cmd.setTransparent(false);
        return &cmd;
    }

    // Renders the commands once, outside a director frame, so that only
    // their GL calls are counted.
    void render(const std::vector<RenderCommand*>& commands)
    {
        for (RenderCommand* cmd : commands)
            renderer()->addCommand(cmd);
        // Both counters are cleared after queueing and just before rendering. The results stay
        // readable until the next render or reset, so a test that needs two sets of numbers must
        // save the first.
        renderer()->clearDrawStats();
        testsupport::GLCallCounter::reset();
        renderer()->render();
    }

    // A director frame that draws the commands, for the pixels.
    void drawFrame(const std::vector<RenderCommand*>& commands)
    {
        for (RenderCommand* cmd : commands)
            renderer()->addCommand(cmd);
        frame();
    }

    // The left quad as a mesh record's sub-mesh.
    veved2d::MeshIndexData* meshData() { return clipspace::subMeshOf(keeper, verts, left); }

    // A pass drawing u_color over the left quad, bound to its mesh data.
    veved2d::GLProgramState* passState(const veved2d::Vec4& color)
    {
        auto* programState = keeper.keep(clipspace::stateFor(clipspace::uniformColorProgram()));
        // The colour is stored in the state, so passes with different states can draw the same
        // quad in different colours.
        programState->setUniformVec4("u_color", color);
        return programState;
    }

    // Gives a binding to the passes of every technique, not just the current one. It has to run
    // after the last addPass, since a pass added later would stay without one.
    void bindPasses(veved2d::Material* material)
    {
        for (veved2d::Technique* technique : material->getTechniques())
            for (veved2d::Pass* pass : technique->getPasses())
                pass->setVertexAttribBinding(
                    veved2d::VertexAttribBinding::create(meshData(), pass->getGLProgramState()));
    }

    // True only if this run really draws through vertex arrays, not merely if the parameter asked
    // for it.
    bool useVAO = false;
    std::unique_ptr<testsupport::VAOSwitch> vaoSwitch;
    // Holds what the tests pass to keep() until TearDown; the raw pointers below only borrow from
    // it.
    clipspace::Keeper keeper;
    std::vector<clipspace::Vertex> verts;
    std::vector<uint16_t> left;
    veved2d::VertexBuffer* vb = nullptr;
    veved2d::IndexBuffer* ibLeft = nullptr;
    veved2d::IndexBuffer* ibRight = nullptr;
    veved2d::GLProgramState* state = nullptr;
    // A deque because appending leaves its elements in place: tests hold pointers from earlier
    // mesh() calls while they make more commands, and a vector would move them.
    std::deque<MeshCommand> meshes;
};

// Neighbours with equal ids are drawn as one batch, so changing any single input has to change the
// id.
TEST_P(MeshCommandsGL, TheMaterialIdFollowsEveryInputAndMeshesAreAlways3D)
{
    MeshCommand* a = mesh(ibLeft);
    // The helper passes 0 as flags, so the 3D bit has to come from the command itself.
    EXPECT_TRUE(a->is3D()) << "flags without the 3D bit";
    const uint32_t id = a->getMaterialID();
    EXPECT_EQ(mesh(ibLeft)->getMaterialID(), id);

    // One command is given a new id by each call. Nothing is drawn, so the buffer names used with
    // it need not exist.
    MeshCommand probe;
    auto other = [&](uint32_t tex, void* ps, uint32_t v, uint32_t i, BlendFunc blend) {
        probe.genMaterialID(tex, ps, v, i, blend);
        return probe.getMaterialID();
    };
    const uint32_t v = vb->getVBO(), i = ibLeft->getVBO();
    EXPECT_EQ(other(0, state, v, i, kMeshBlend), id);
    EXPECT_NE(other(1, state, v, i, kMeshBlend), id);
    // The parameter is an untyped pointer, so the address of the fixture serves as a different
    // state.
    EXPECT_NE(other(0, this, v, i, kMeshBlend), id);
    EXPECT_NE(other(0, state, v + 100, i, kMeshBlend), id);
    EXPECT_NE(other(0, state, v, i + 100, kMeshBlend), id);
    // This blend differs from kMeshBlend in the destination factor only and the next one in the
    // source factor only, so both factors must count.
    EXPECT_NE(other(0, state, v, i, BlendFunc{GL_ONE, GL_ONE}), id);
    EXPECT_NE(other(0, state, v, i, BlendFunc{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}), id);
}

// Sequences of commands in one bucket: A and B are meshes with different
// material ids, a is A with skip-batching, c a custom command, p a
// primitive command and t a triangles command.
struct BatchCase {
    // One letter for each command, in the order they are queued; the same command may appear
    // several times.
    const char* sequence;
    // How many times a batch is expected to be opened.
    int opens;
    // How many mesh commands are expected to be drawn alone, outside a batch.
    int executes;
};

// The cost of the meshes is found by subtraction: the sequence is rendered in full and again
// without its meshes, and the difference has to match the opens and executes of the case.
TEST_P(MeshCommandsGL, RunsOfEqualMaterialIdShareOneBatch)
{
    // Puts the other commands in the same bucket as the meshes; in another one they would not come
    // between them and could not break a run.
    constexpr uint32_t k3D = RenderCommand::FLAGS_RENDER_AS_3D;
    veved2d::CustomCommand custom;
    custom.init(0.0f, Mat4::IDENTITY, k3D);
    custom.setTransparent(false);

    auto* vertexData = keeper.keep(veved2d::VertexData::create());
    // Three floats from byte 0 and four from byte 12, right behind the first 3 * 4 bytes.
    vertexData->setStream(vb, veved2d::VertexStreamAttribute(0, 0, GL_FLOAT, 3));
    vertexData->setStream(vb, veved2d::VertexStreamAttribute(12, 1, GL_FLOAT, 4));
    auto* primitive = keeper.keep(veved2d::Primitive::create(vertexData, ibLeft, GL_TRIANGLES));
    primitive->setCount(6);
    veved2d::PrimitiveCommand primitiveCommand;
    primitiveCommand.init(0.0f, 0, state, BlendFunc{GL_ONE, GL_ZERO}, primitive, Mat4::IDENTITY, k3D);
    primitiveCommand.setTransparent(false);

    // All four vertices are zero and cover no pixel, but the draw call is still made and counted.
    // Triangles only points at these arrays, so they have to outlive the renders below.
    veved2d::PosColorTexVertex quad[4] = {};
    unsigned short quadIndices[6] = {0, 1, 2, 2, 1, 3};
    veved2d::TrianglesCommand::Triangles triangles;
    triangles.verts = quad;
    triangles.indices = quadIndices;
    triangles.vertCount = 4;
    triangles.indexCount = 6;
    veved2d::TrianglesCommand trianglesCommand;
    trianglesCommand.init(0.0f, 0u, nullptr, kMeshBlend, triangles, Mat4::IDENTITY, k3D);
    trianglesCommand.setTransparent(false);

    MeshCommand* a = mesh(ibLeft);
    MeshCommand* b = mesh(ibRight);
    MeshCommand* skipping = mesh(ibLeft);
    skipping->setSkipBatching(true);

    // In AaA the first A opens a batch, a ends it and is drawn alone, and the last A opens
    // another: 2 opens, 1 execute. ABA needs three because a batch continues only from the command
    // just before, not from an earlier one with the same id.
    const BatchCase cases[] = {
        {"AAA", 1, 0}, {"AaA", 2, 1}, {"AcA", 2, 0}, {"ApA", 2, 0}, {"AtA", 2, 0}, {"AB", 2, 0}, {"ABA", 3, 0},
    };
    for (const BatchCase& c : cases) {
        std::vector<RenderCommand*> all, others;
        int meshCount = 0;
        for (const char* s = c.sequence; *s; ++s) {
            switch (*s) {
            case 'A': all.push_back(a); break;
            case 'B': all.push_back(b); break;
            case 'a': all.push_back(skipping); break;
            case 'c': all.push_back(&custom); break;
            case 'p': all.push_back(&primitiveCommand); break;
            case 't': all.push_back(&trianglesCommand); break;
            }
            if (*s == 'A' || *s == 'B' || *s == 'a')
                ++meshCount;
            else
                others.push_back(all.back());
        }
        // The meshes' vertex array objects exist from the first render on.
        render(all);
        // The baseline without the meshes. For sequences of meshes only, such as AAA, it is the
        // cost of an empty render.
        render(others);
        const int otherVAOBinds = count("glBindVertexArray");
        const int otherBufferBinds = count("glBindBuffer");
        const int otherDraws = count("glDrawElements") + count("glDrawArrays");
        const auto otherVertices = renderer()->getDrawnVertices();

        // Counted on a second render, with nothing left to build.
        render(all);
        SCOPED_TRACE(c.sequence);
        // A batch shares bindings but does not merge draws: AAA opens once and still makes three
        // draw calls.
        EXPECT_EQ(count("glDrawElements") + count("glDrawArrays"), otherDraws + meshCount);
        EXPECT_EQ(renderer()->getDrawnBatches(), otherDraws + meshCount);
        EXPECT_EQ(renderer()->getDrawnVertices(), otherVertices + 6 * meshCount);
        EXPECT_EQ(count("glGenVertexArrays"), 0);
        if (useVAO) {
            EXPECT_EQ(count("glBindVertexArray") - otherVAOBinds, 2 * c.opens) << "one bind to open, one to close";
            // A mesh drawn alone costs four buffer binds even with vertex arrays on, while one
            // drawn in a batch costs none.
            EXPECT_EQ(count("glBindBuffer") - otherBufferBinds, 4 * c.executes);
        } else {
            EXPECT_EQ(count("glBindVertexArray"), 0);
            // Without vertex arrays an opened batch costs the same four binds as a mesh drawn
            // alone, so AaA gives 4 * (2 + 1) = 12.
            EXPECT_EQ(count("glBindBuffer") - otherBufferBinds, 4 * (c.opens + c.executes));
        }
    }
}

TEST_P(MeshCommandsGL, StatePathDrawsWithItsProgramStateAndKeepsItsVAO)
{
    // The uniform colour reaches GL through the batch as well.
    veved2d::GLProgramState* blue = passState(veved2d::Vec4(0, 0, 1, 1));
    // This local hides the fixture's index list of the same name.
    MeshCommand* left = mesh(ibLeft, blue);
    MeshCommand* right = mesh(ibRight);
    // The vertex array is made by the first draw, not by init.
    EXPECT_EQ(left->getVAO(), 0u);
    drawFrame({left, right});
    // The vertices on this side are green, so blue can only come from the state's u_color.
    EXPECT_TRUE(near(pixel(20, kHeight / 2), 0, 0, 255));
    EXPECT_TRUE(near(pixel(kWidth - 20, kHeight / 2), 255, 0, 0));

    const uint32_t vao = left->getVAO();
    EXPECT_EQ(vao != 0, useVAO);
    testsupport::GLCallCounter::reset();
    drawFrame({left, right});
    EXPECT_EQ(left->getVAO(), vao);
    EXPECT_EQ(count("glGenVertexArrays"), 0) << "built once";

    // Other buffers: the old vertex array would draw the left quad.
    left->init(0.0f, 0, blue, nullptr, vb->getVBO(), ibRight->getVBO(), GL_TRIANGLES, GL_UNSIGNED_SHORT, 6,
               Mat4::IDENTITY, 0);
    // The old id was made from the left index buffer and has to follow the change.
    left->genMaterialID(0, blue, vb->getVBO(), ibRight->getVBO(), kMeshBlend);
    drawFrame({left});
    EXPECT_TRUE(near(pixel(kWidth - 20, kHeight / 2), 0, 0, 255));
    EXPECT_TRUE(near(pixel(20, kHeight / 2), 0, 0, 0));
}

TEST_P(MeshCommandsGL, MaterialPathDrawsEveryPassOfTheCurrentTechnique)
{
    auto* material = keeper.keep(veved2d::Material::createWithGLStateProgram(passState(veved2d::Vec4(1, 0, 0, 1))));
    veved2d::Technique* technique = material->getTechnique();
    auto* second = veved2d::Pass::createWithGLProgramState(technique, passState(veved2d::Vec4(0, 0, 1, 1)));
    // Without blending the second pass would replace the first. With both factors one the colours
    // add up: (255, 0, 0) + (0, 0, 255) = (255, 0, 255).
    second->getStateBlock()->setBlend(true);
    second->getStateBlock()->setBlendFunc(BlendFunc{GL_ONE, GL_ONE});
    technique->addPass(second);
    bindPasses(material);

    MeshCommand* first = mesh(material);
    MeshCommand* again = mesh(material);
    render({first, again});
    // The commands have equal ids, yet each still draws both of its passes: 2 * 2 = 4.
    EXPECT_EQ(count("glDrawElements"), 4) << "two passes for each command";
    EXPECT_EQ(renderer()->getDrawnBatches(), 4);
    EXPECT_EQ(count("glGenVertexArrays"), 0) << "a material command builds no vertex array";
    EXPECT_EQ(first->getVAO(), 0u);
    if (useVAO) {
        // Four pass draws with two binds each.
        EXPECT_EQ(count("glBindVertexArray"), 8) << "each pass binds and unbinds its binding's VAO";
    }

    drawFrame({first});
    EXPECT_TRUE(near(pixel(20, kHeight / 2), 255, 0, 255)) << "the second pass adds blue to the first's red";
    EXPECT_TRUE(near(pixel(kWidth - 20, kHeight / 2), 0, 0, 0));
}

// A pass without an attribute binding draws from the command's buffers, in a
// batch as well as alone (no buffer bound, the indices would be read from
// client memory at address 0).
TEST_P(MeshCommandsGL, APassWithoutAttributeBindingDrawsFromTheCommandsBuffers)
{
    auto* material = keeper.keep(veved2d::Material::createWithGLStateProgram(passState(veved2d::Vec4(1, 0, 0, 1))));
    // bindPasses is left out here; with a binding the pass would not need the command's buffers.
    ASSERT_EQ(material->getTechnique()->getPasses().front()->getVertexAttributeBinding(), nullptr);
    MeshCommand* first = mesh(material);
    MeshCommand* again = mesh(material);
    MeshCommand* alone = mesh(material);
    alone->setSkipBatching(true);
    // The first two can share a batch, the third is drawn alone, and the last takes the state path
    // after them. With one pass in the material that makes four draws.
    render({first, again, alone, mesh(ibRight)});
    EXPECT_EQ(count("glDrawElements"), 4);
    EXPECT_EQ(renderer()->getDrawnBatches(), 4);
    // The counts include calls that GL rejects, so an error has to be looked for separately.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// A material whose file or clone left it without techniques.
struct EmptyMaterial : veved2d::Material {
    static Material* make()
    {
        auto* material = new EmptyMaterial();
        // Gives up the reference that new made, so the caller must retain the material to use it
        // beyond the current pool.
        material->autorelease();
        return material;
    }
};

TEST_P(MeshCommandsGL, NoCurrentTechniqueOrNoBuffersDrawNothing)
{
    auto* material = keeper.keep(EmptyMaterial::make());
    ASSERT_EQ(material->getTechnique(), nullptr);
    // One command may batch and the next may not, so both ways of drawing meet the missing
    // technique.
    MeshCommand* cmd = mesh(material);
    MeshCommand* skipping = mesh(material);
    skipping->setSkipBatching(true);
    // And a state-path command whose mesh has no buffers yet.
    MeshCommand unbuffered;
    // 0 is GL's name for no buffer, and a draw with it would take the index offset for a client
    // address.
    unbuffered.init(0.0f, 0, state, nullptr, 0, 0, GL_TRIANGLES, GL_UNSIGNED_SHORT, 6, Mat4::IDENTITY, 0);
    render({cmd, skipping, &unbuffered});
    EXPECT_EQ(count("glDrawElements"), 0);
    EXPECT_EQ(renderer()->getDrawnBatches(), 0);
}

// The suffix in the test name tells which vertex array setting a failure belongs to.
INSTANTIATE_TEST_SUITE_P(VAO, MeshCommandsGL, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "detected" : "off"; });

} // namespace
