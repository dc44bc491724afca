/*
 * Exercises program states, which pair a shader program with its own uniform values, attribute
 * pointers and texture units. Values are stored on the state first and reach GL when it is
 * applied, either directly by a test or by the renderer while it draws a triangles command. The
 * fixture queues coloured rectangles, runs a frame and counts draw calls, so tests can see both
 * the pixels and where batches break. Vertex data, commands and retained objects are kept in the
 * fixture, because queued commands refer to them by address until the frame is drawn.
 */
#include "engine/renderer/shaders/GLProgram.h"
#include "engine/renderer/shaders/GLProgramCache.h"
#include "engine/renderer/shaders/GLProgramState.h"
#include "engine/renderer/shaders/GLStateCache.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/textures/Texture2D.h"
#include "engine/renderer/commands/TrianglesCommand.h"
#include "engine/scene2d/nodes/Node.h"

#include "support/GLTestFixture.h"
#include "support/TempDir.h"

#include <deque>
#include <string>
#include <vector>

namespace {

using testsupport::GLCallCounter::count;
using veved2d::BlendFunc;
using veved2d::GLProgram;
using veved2d::GLProgramState;
using veved2d::Mat4;
using veved2d::Texture2D;
using veved2d::TrianglesCommand;
using veved2d::Vec4;

// World positions through the projection, filled with one uniform colour.
const char* const kTintVertex = "attribute vec4 a_position;\n"
                                "void main() { gl_Position = CC_PMatrix * a_position; }\n";
const char* const kTintFragment = "uniform vec4 u_color;\nvoid main() { gl_FragColor = u_color; }\n";

const char* const kSamplerVertex = "attribute vec4 a_position;\nattribute vec2 a_texCoord;\n"
                                   "varying vec2 v_tex;\n"
                                   "void main() { gl_Position = a_position; v_tex = a_texCoord; }\n";
// Both samplers feed the result, so neither can be optimised away and lose its location.
const char* const kSamplerFragment = "uniform sampler2D u_first;\nuniform sampler2D u_second;\nvarying vec2 v_tex;\n"
                                     "void main() { gl_FragColor = texture2D(u_first, v_tex) + "
                                     "texture2D(u_second, v_tex); }\n";

// Source times one plus destination times zero: the rectangle simply replaces what was there.
constexpr BlendFunc kNoBlend{GL_ONE, GL_ZERO};

// Holds the storage that queued commands point into and the references that tests take, and lets
// both go only after the test body has ended.
class GLProgramStateGL : public testsupport::GLTestFixture {
protected:
    void TearDown() override
    {
        // Released before the base teardown, while the fixture is still set up.
        for (auto* object : kept)
            object->release();
        GLTestFixture::TearDown();
    }

    // Factories autorelease: what must outlive a frame is kept here.
    template <class T>
    T* keep(T* object)
    {
        // Null passes straight through, so a test can wrap a factory call in keep and check the
        // result afterwards.
        if (object) {
            object->retain();
            kept.push_back(object);
        }
        return object;
    }

    Texture2D* makeTexture()
    {
        const unsigned char white[4] = {255, 255, 255, 255};
        auto* texture = new Texture2D();
        texture->initWithData(white, 4, Texture2D::PixelFormat::RGBA8888, 1, 1, veved2d::Size(1, 1));
        // The reference from new is handed to the list as it is; going through keep would add a
        // second one that nobody releases.
        kept.push_back(texture);
        return texture;
    }

    // A rectangle in window points, queued as one triangles command.
    TrianglesCommand* addRect(float x0, float x1, uint32_t texture, GLProgramState* state,
                              BlendFunc blend = kNoBlend)
    {
        // A deque does not move its elements when it grows at the end, so the vertex pointer and
        // the command address handed out below stay valid as more rectangles are added.
        auto& verts = vertexStore.emplace_back(4);
        // Corner order is top left, bottom left, top right, bottom right. The rectangle takes the
        // full window height; only its horizontal extent varies.
        const float xs[4] = {x0, x0, x1, x1};
        const float ys[4] = {float(kHeight), 0.0f, float(kHeight), 0.0f};
        for (int i = 0; i < 4; ++i)
            verts[static_cast<size_t>(i)].vertices = veved2d::Vec3(xs[i], ys[i], 0.0f);
        TrianglesCommand::Triangles triangles{verts.data(), const_cast<unsigned short*>(kQuadIndices), 4, 6};
        auto& cmd = commands.emplace_back();
        cmd.init(0.0f, texture, state, blend, triangles, Mat4::IDENTITY);
        renderer()->addCommand(&cmd);
        return &cmd;
    }

    // Runs a whole frame and returns its indexed draws. What was queued beforehand is drawn by
    // this call, so it cannot be repeated for the same rectangles.
    int drawCalls()
    {
        testsupport::GLCallCounter::reset();
        frame();
        return count("glDrawElements");
    }

    // Two triangles, 0-1-2 and 3-2-1, which share the diagonal between corners 1 and 2.
    static constexpr unsigned short kQuadIndices[6] = {0, 1, 2, 3, 2, 1};
    std::deque<std::vector<veved2d::PosColorTexVertex>> vertexStore;
    std::deque<TrianglesCommand> commands;
    std::vector<veved2d::Ref*> kept;
};

TEST_F(GLProgramStateGL, UniformsReachGLOnlyWhenAppliedAndOnlyForUserUniforms)
{
    GLProgram* program = keep(GLProgram::createWithByteArrays(kTintVertex, kTintFragment));
    ASSERT_NE(program, nullptr);
    GLProgramState* state = keep(GLProgramState::create(program));
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(GLProgramState::create(nullptr), nullptr);
    // Just u_color is counted: the projection matrix used by the vertex shader is a built-in and
    // not part of the state's values.
    EXPECT_EQ(state->getUniformCount(), 1);
    EXPECT_EQ(state->getVertexAttribCount(), 1);

    // A float on a vec4 sends the rest of the zeroed value area.
    state->setUniformFloat("u_color", 0.5f);
    // Neither this name nor u_missing is a user uniform of the program, so both sets are dropped
    // without disturbing u_color.
    state->setUniformFloat("CC_alpha_value", 1.0f);
    state->setUniformVec4("u_missing", Vec4(1, 1, 1, 1));
    // The program has to be in use before its uniforms are applied, because GL sets uniforms on
    // the current program.
    state->applyGLProgram(Mat4::IDENTITY);
    state->applyUniforms();
    float sent[4] = {-1, -1, -1, -1};
    const GLint location = program->getUniformLocation("u_color");
    glGetUniformfv(program->getProgram(), location, sent);
    // 0.5 fills the first component and the other three come from the zeroed area, so none of the
    // -1 markers remain.
    EXPECT_EQ(std::vector<float>(sent, sent + 4), (std::vector<float>{0.5f, 0.0f, 0.0f, 0.0f}));

    // Drawn through the batch: the command applies its state.
    state->setUniformVec4(location, Vec4(1.0f, 0.0f, 0.0f, 1.0f));
    addRect(0.0f, kWidth / 2.0f, 0, state);
    frame();
    EXPECT_TRUE(near(pixel(20, 60), 255, 0, 0));
    EXPECT_TRUE(near(pixel(140, 60), 0, 0, 0)) << "only the rectangle is drawn";

    // Set by name this time, where the red was set by location; both ways must write the same
    // stored value.
    state->setUniformVec4("u_color", Vec4(0.0f, 1.0f, 0.0f, 1.0f));
    addRect(0.0f, kWidth / 2.0f, 0, state);
    frame();
    EXPECT_TRUE(near(pixel(20, 60), 0, 255, 0));
}

TEST_F(GLProgramStateGL, BatchesBreakWhereTheMaterialChanges)
{
    GLProgram* program = keep(GLProgram::createWithByteArrays(kTintVertex, kTintFragment));
    GLProgramState* shared = GLProgramState::getOrCreateWithGLProgram(program);
    // A second state for the same program: create makes a new one, while getOrCreateWithGLProgram
    // returns the shared one.
    GLProgramState* other = keep(GLProgramState::create(program));
    ASSERT_NE(other, shared);
    // Both states get the same colour, so the pixels look alike in each case and only the draw
    // count tells whether the batch broke.
    for (auto* state : {shared, other})
        state->setUniformVec4("u_color", Vec4(0.0f, 0.0f, 1.0f, 1.0f));
    Texture2D* a = makeTexture();
    Texture2D* b = makeTexture();

    // Each later row changes one thing from the first: texture, program state or blend pair. One
    // difference is enough to turn one draw call into two.
    struct Case {
        const char* what;
        uint32_t secondTexture;
        GLProgramState* secondState;
        BlendFunc secondBlend;
        int drawCalls;
    } cases[] = {
        {"same material", a->getName(), shared, kNoBlend, 1},
        {"other texture", b->getName(), shared, kNoBlend, 2},
        {"other program state", a->getName(), other, kNoBlend, 2},
        {"other blend pair", a->getName(), shared, BlendFunc{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}, 2},
    };
    for (const auto& c : cases) {
        // The first rectangle always uses the base material; the second lies right beside it, so
        // each can be probed on its own.
        addRect(0.0f, 80.0f, a->getName(), shared);
        addRect(80.0f, 160.0f, c.secondTexture, c.secondState, c.secondBlend);
        // The count alone could hide a lost rectangle, so both halves are also checked for blue.
        // Alpha is 1, so the other blend pair gives the same colour.
        EXPECT_EQ(drawCalls(), c.drawCalls) << c.what;
        EXPECT_TRUE(near(pixel(20, 60), 0, 0, 255)) << c.what;
        EXPECT_TRUE(near(pixel(140, 60), 0, 0, 255)) << c.what;
    }
}

TEST_F(GLProgramStateGL, CommandsLargerThanTheBatchAreRejected)
{
    GLProgramState* state =
        keep(GLProgramState::create(GLProgram::createWithByteArrays(kTintVertex, kTintFragment)));
    struct Case {
        const char* what;
        int vertices;
        int indices;
    } cases[] = {
        {"too many vertices", veved2d::Renderer::VBO_SIZE + 1, 6},
        {"too many indices", 4, veved2d::Renderer::INDEX_VBO_SIZE + 3},
    };
    for (const auto& c : cases) {
        std::vector<veved2d::PosColorTexVertex> verts(static_cast<size_t>(c.vertices));
        // All indices are 0, so they stay within the vertex array however many there are.
        std::vector<unsigned short> indices(static_cast<size_t>(c.indices), 0);
        TrianglesCommand huge;
        const TrianglesCommand::Triangles triangles{verts.data(), indices.data(), c.vertices, c.indices};
        huge.init(0.0f, 0u, state, kNoBlend, triangles, Mat4::IDENTITY);
        // The command and its arrays live in this loop round, and the frame that reads them runs
        // before it ends.
        renderer()->addCommand(&huge);
        // A normal rectangle follows the oversized one to show that rejecting a command does not
        // spoil the rest of the queue.
        addRect(0.0f, 80.0f, 0, state);
        renderer()->clearDrawStats();
        EXPECT_EQ(drawCalls(), 1) << c.what << ": only the normal command is drawn";
        // The statistic counts indices: one rectangle gives 6, not its 4 corners.
        EXPECT_EQ(renderer()->getDrawnVertices(), 6) << c.what;
    }
}

TEST_F(GLProgramStateGL, AttributesAreFedAndEnabledFromTheFlagWord)
{
    GLProgram* program = GLProgram::createWithByteArrays(kSamplerVertex, kSamplerFragment);
    ASSERT_NE(program, nullptr);
    // The slot is asked for instead of assumed, and the flag and GL queries below are built from
    // it.
    const GLuint texCoord = static_cast<GLuint>(program->getAttribLocation("a_texCoord"));

    // A state without fed attributes leaves the enabled arrays alone.
    veved2d::GLStateCache::enableVertexAttribs(1u << 5);
    GLProgramState::create(program)->applyAttributes(true);
    GLint enabled = 0;
    glGetVertexAttribiv(5, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
    EXPECT_EQ(enabled, GL_TRUE);

    GLProgramState* state = GLProgramState::create(program);
    // Static, so the address remains valid for as long as GL keeps it. The contents do not matter,
    // since nothing is drawn from them.
    static const float coordinates[8] = {};
    state->setVertexAttribPointer("a_texCoord", 2, GL_FLOAT, GL_FALSE, 0, const_cast<float*>(coordinates));
    state->setVertexAttribPointer("a_unknown", 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    // One bit per fed attribute slot: slot 2, for example, would give 1 << 2 = 4. The unknown name
    // adds no bit.
    EXPECT_EQ(state->getVertexAttribsFlags(), 1u << texCoord);
    state->applyAttributes(true);
    glGetVertexAttribiv(texCoord, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
    EXPECT_EQ(enabled, GL_TRUE);
    // Slot 5 was still on from the first part. Applying a state that does feed attributes turns
    // off the arrays missing from its flags.
    glGetVertexAttribiv(5, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
    EXPECT_EQ(enabled, GL_FALSE) << "exactly the flagged arrays";
    void* pointer = nullptr;
    glGetVertexAttribPointerv(texCoord, GL_VERTEX_ATTRIB_ARRAY_POINTER, &pointer);
    EXPECT_EQ(pointer, coordinates);
    // Turns the arrays off again, so none stays enabled with a pointer into this test's data.
    veved2d::GLStateCache::enableVertexAttribs(0);
}

TEST_F(GLProgramStateGL, SamplersGetTheirOwnUnitsFromFourAndAreSentOnce)
{
    GLProgram* program = GLProgram::createWithByteArrays(kSamplerVertex, kSamplerFragment);
    GLProgramState* state = GLProgramState::create(program);
    Texture2D* a = makeTexture();
    Texture2D* b = makeTexture();

    // Units are handed out in order of first use: u_first takes 4, u_second takes 5, and setting
    // u_first again swaps only its texture. The second call takes a location and a GL texture name
    // in place of a uniform name and an object.
    state->setUniformTexture("u_first", a);
    state->setUniformTexture(program->getUniformLocation("u_second"), b->getName());
    state->setUniformTexture("u_first", b);
    EXPECT_EQ(state->getUniformValue("u_first")->getTextureUnit(), 4u) << "a name keeps its unit";
    EXPECT_EQ(state->getUniformValue("u_second")->getTextureUnit(), 5u);
    EXPECT_EQ(state->getUniformValue("u_first")->getTexture(), b);

    state->applyGLProgram(Mat4::IDENTITY);
    state->applyUniforms();
    GLint unit = -1;
    glGetUniformiv(program->getProgram(), program->getUniformLocation("u_second"), &unit);
    EXPECT_EQ(unit, 5);
    GLint bound = 0;
    // A texture binding belongs to the active unit, so unit 4 must be selected before asking what
    // is bound there.
    glActiveTexture(GL_TEXTURE4);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), b->getName());

    // The first apply has already sent everything; the counter starts afresh to see what a second
    // one adds.
    testsupport::GLCallCounter::reset();
    state->applyUniforms();
    EXPECT_EQ(count("glUniform1i") + count("glBindTexture"), 0) << "unchanged samplers send nothing";
    glActiveTexture(GL_TEXTURE0);
    // The active unit was changed with direct GL calls that the state cache did not see, so its
    // record is discarded before anything relies on it.
    veved2d::GLStateCache::invalidateStateCache();
}

TEST_F(GLProgramStateGL, AnotherProgramReplacesTheValuesButNotTheSamplerUnits)
{
    GLProgram* sampler = keep(GLProgram::createWithByteArrays(kSamplerVertex, kSamplerFragment));
    GLProgram* tint = keep(GLProgram::createWithByteArrays(kTintVertex, kTintFragment));
    GLProgramState* state = keep(GLProgramState::create(sampler));
    state->setUniformTexture("u_first", makeTexture());
    // Given a node only so that the change of program can be seen to drop it.
    state->setNodeBinding(keep(veved2d::Node::create()));

    state->setGLProgram(tint);
    EXPECT_EQ(state->getGLProgram(), tint);
    EXPECT_EQ(state->getNodeBinding(), nullptr);
    // The one uniform is now u_color of the new program; the value set for u_first went with the
    // old one.
    EXPECT_EQ(state->getUniformCount(), 1);
    EXPECT_EQ(state->getUniformValue("u_first"), nullptr);
    ASSERT_NE(state->getUniformValue("u_color"), nullptr);

    state->setGLProgram(sampler);
    // The names are set in the opposite order on purpose. u_first was given unit 4 before the
    // programs were swapped, so u_second has to take 5 even though it comes first here.
    state->setUniformTexture("u_second", makeTexture());
    state->setUniformTexture("u_first", makeTexture());
    EXPECT_EQ(state->getUniformValue("u_second")->getTextureUnit(), 5u) << "no two names share a unit";
    EXPECT_EQ(state->getUniformValue("u_first")->getTextureUnit(), 4u);
}

TEST_F(GLProgramStateGL, SharedClonedAndFileBuiltStates)
{
    GLProgram* program = GLProgram::createWithByteArrays(kTintVertex, kTintFragment);
    GLProgramState* shared = GLProgramState::getOrCreateWithGLProgram(program);
    // Asking twice for the same program returns the same object, so a value set on it is seen by
    // everyone who shares it.
    EXPECT_EQ(GLProgramState::getOrCreateWithGLProgram(program), shared);

    shared->setUniformVec4("u_color", Vec4(1, 0, 0, 1));
    GLProgramState* copy = shared->clone();
    EXPECT_NE(copy, shared);
    EXPECT_EQ(copy->getGLProgram(), program);
    // Green goes to the clone while the original stays red; applying one after the other shows
    // which values each of them holds.
    copy->setUniformVec4("u_color", Vec4(0, 1, 0, 1));
    copy->applyGLProgram(Mat4::IDENTITY);
    copy->applyUniforms();
    float sent[4] = {};
    glGetUniformfv(program->getProgram(), program->getUniformLocation("u_color"), sent);
    EXPECT_EQ(sent[1], 1.0f);
    // The program is still in use from the clone's apply, so only the uniforms have to be sent
    // again.
    shared->applyUniforms();
    glGetUniformfv(program->getProgram(), program->getUniformLocation("u_color"), sent);
    EXPECT_EQ(sent[0], 1.0f) << "the clone's values are its own";

    // A texture with a separate alpha texture picks the two-texture programs.
    Texture2D* texture = makeTexture();
    texture->setAlphaTexture(makeTexture());
    // States are compared by address: the plain name with this texture must lead to the same
    // shared state as the two-texture program's own key.
    EXPECT_EQ(GLProgramState::getOrCreateWithGLProgramName("ShaderUIGrayScale", texture),
              GLProgramState::getOrCreateWithGLProgramName("#ShaderETC1ASPositionTextureGray_noMVP"));
    // A null texture makes no difference to the choice of program.
    EXPECT_EQ(GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTextureColor", nullptr),
              GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTextureColor"));
    EXPECT_EQ(GLProgramState::getOrCreateWithGLProgramName("no such program"), nullptr);

    testsupport::TempDir dir;
    const std::string vertex = dir.write("tint.vsh", kTintVertex);
    const std::string fragment = dir.write("tint.fsh", kTintFragment);
    // The same files and defines give two separate states, each with its own values, over one
    // shared program.
    GLProgramState* first = GLProgramState::getOrCreateWithShaders(vertex, fragment, "A=1");
    GLProgramState* second = GLProgramState::getOrCreateWithShaders(vertex, fragment, "A=1");
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(first->getGLProgram(), second->getGLProgram());
    // The cache key is the vertex path, the fragment path and the defines, joined with plus signs.
    EXPECT_EQ(veved2d::GLProgramCache::getInstance()->getGLProgram(vertex + "+" + fragment + "+A=1"),
              first->getGLProgram())
        << "built once, kept in the program cache";
    EXPECT_EQ(GLProgramState::getOrCreateWithShaders(dir / "missing.vsh", fragment, ""), nullptr)
        << "a program that does not link is no state";
}

} // namespace
