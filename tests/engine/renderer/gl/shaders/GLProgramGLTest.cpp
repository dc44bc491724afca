/*
 * Tests shader programs and the cache that owns the built-in ones, against a real GL context
 * except for the two text-only define tests. Programs are built from source strings or fetched by
 * key, then checked through their uniform and attribute tables, their logs and values read back
 * from GL. Several tests compare state before and after an action: a repeated uniform set, a cache
 * replacement, a reload, or an event that rebuilds the lit programs. The cache is a single shared
 * instance, so a test that adds or reloads programs works on the same object as the others.
 */
#include "engine/base/settings/Configuration.h"
#include "engine/base/events/EventCustom.h"
#include "engine/renderer/shaders/GLProgram.h"
#include "engine/renderer/shaders/GLProgramCache.h"
#include "engine/renderer/shaders/ccShaders.h"

#include "support/GLTestFixture.h"

#include <string>
#include <vector>

namespace {

using veved2d::GLProgram;
using veved2d::GLProgramCache;

// Exposes the uniform value cache.
class ProbeProgram : public GLProgram {
public:
    using GLProgram::updateUniformLocation;
};

// These two sources use none of the engine's built-in uniforms, which is what the test for
// programs without built-ins depends on.
const char* const kPlainVertex = "attribute vec4 a_position;\nvoid main() { gl_Position = a_position; }\n";
const char* const kPlainFragment = "uniform vec4 u_tint;\nvoid main() { gl_FragColor = u_tint; }\n";

// The first component of a vec4 uniform.
float uniformFloat(GLuint program, GLint location)
{
    // GL writes all four components of a vec4, so the buffer needs room for four. The -1 start
    // values show up if GL writes nothing.
    float value[4] = {-1.0f, -1.0f, -1.0f, -1.0f};
    glGetUniformfv(program, location, value);
    return value[0];
}

class GLProgramGL : public testsupport::GLTestFixture {};

TEST(GLProgramDefines, ConvertsSemicolonLists)
{
    // Each non-empty piece becomes one #define line after a single leading newline, and its text
    // is kept as it is, including an equals sign. Empty pieces are dropped: "A=1;;B 2;" gives two
    // lines, and ";;" leaves just the newline.
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"", ""},
        {"A", "\n#define A\n"},
        {"A;", "\n#define A\n"},
        {"A=1;;B 2;", "\n#define A=1\n#define B 2\n"},
        {";;", "\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GLProgram::convertDefines(c.in), c.out) << "defines \"" << c.in << "\"";
}

TEST(GLProgramDefines, LightCountText)
{
    // The arguments come in the order directional, point, spot. A count of 0 is still written out,
    // so the shaders can test the macro.
    EXPECT_EQ(GLProgramCache::lightCountDefines(1, 2, 0),
              "\n#define MAX_DIRECTIONAL_LIGHT_NUM 1 \n\n#define MAX_POINT_LIGHT_NUM 2 \n\n"
              "#define MAX_SPOT_LIGHT_NUM 0 \n");
}

TEST_F(GLProgramGL, EveryBuiltInProgramCompilesAndLinks)
{
    GLProgramCache* cache = GLProgramCache::getInstance();
    ASSERT_EQ(cache, GLProgramCache::getInstance());
    // kShaderType_MAX is an exclusive bound: each kind below it has a key and a program, and the
    // bound itself yields a null key, as checked after the loop.
    for (int kind = 0; kind < GLProgramCache::kShaderType_MAX; ++kind) {
        const char* key = GLProgramCache::keyForKind(kind);
        GLProgram* program = cache->getGLProgram(key);
        ASSERT_NE(program, nullptr) << key;
        EXPECT_NE(program->getProgram(), 0u) << key << ": " << program->getProgramLog();
    }
    EXPECT_EQ(GLProgramCache::keyForKind(GLProgramCache::kShaderType_MAX), nullptr);

    // Fixed attribute numbers, including the draw node's lower-case coordinate.
    GLProgram* sprite = cache->getGLProgram("ShaderPositionTextureColor_noMVP");
    // Vertex data is fed by attribute number, so these numbers have to be the same whichever
    // program is in use.
    EXPECT_EQ(sprite->getAttribLocation("a_position"), 0);
    EXPECT_EQ(sprite->getAttribLocation("a_color"), 1);
    EXPECT_EQ(sprite->getAttribLocation("a_texCoord"), 2);
    EXPECT_TRUE(sprite->usesP());
    EXPECT_FALSE(sprite->usesMVP());
    // The same slot 2 as a_texCoord above, although the name is spelled differently.
    EXPECT_EQ(cache->getGLProgram("ShaderPositionLengthTextureColor")->getAttribLocation("a_texcoord"), 2);

    // Lit programs declare their light arrays; names of arrays come bare.
    GLProgram* lit = cache->getGLProgram("Shader3DSkinPositionBumpedNormalTexture");
    EXPECT_NE(lit->getUniform("u_matrixPalette"), nullptr);
    EXPECT_NE(lit->getUniform("u_normalTex"), nullptr);
    // GL reports an active array uniform with a "[0]" suffix; the lookup here works with the plain
    // name.
    EXPECT_NE(lit->getUniform("u_DirLightSourceColor"), nullptr);
    EXPECT_TRUE(lit->usesNormal());

    // The alpha-test value stays out of the user uniforms but is found by name.
    GLProgram* alphaTest = cache->getGLProgram("ShaderPositionTextureColorAlphaTest");
    EXPECT_EQ(alphaTest->getUniform("CC_alpha_value"), nullptr);
    EXPECT_NE(alphaTest->getUniformLocationForName("CC_alpha_value"), -1);
    // An unknown key gives null rather than a fallback program.
    EXPECT_EQ(cache->getGLProgram("no such key"), nullptr);
}

TEST_F(GLProgramGL, LitProgramsCompileWithoutLights)
{
    const std::string prefix = GLProgramCache::lightCountDefines(0, 0, 0);
    // Both shader variants are covered, with and without normal mapping. The defines go in front
    // of the source because the preprocessor must see them before the code that tests them.
    for (const char* normalMapping : {"", "\n#define USE_NORMAL_MAPPING 1 \n"}) {
        const std::string vertex = prefix + normalMapping + veved2d::cc3D_SkinPositionNormalTex_vert;
        const std::string fragment = prefix + normalMapping + veved2d::cc3D_ColorNormalTex_frag;
        GLProgram* program = GLProgram::createWithByteArrays(vertex.c_str(), fragment.c_str());
        ASSERT_NE(program, nullptr);
        EXPECT_NE(program->getProgram(), 0u) << program->getProgramLog();
        // With all three counts at 0 no light array remains in the linked program, so the lookup
        // finds nothing.
        EXPECT_EQ(program->getUniform("u_DirLightSourceColor"), nullptr);
        EXPECT_EQ(program->getUniform("u_AmbientLightSourceColor"), nullptr) << "unused without lights";
        EXPECT_NE(program->getUniform("u_color"), nullptr);
    }
}

TEST_F(GLProgramGL, ProgramWithoutBuiltInsHasNoLocationsAndLogsAfterLink)
{
    // The two defines are not used by the sources; they only show that a define list passes
    // through the build without harm.
    GLProgram* program = GLProgram::createWithByteArrays(kPlainVertex, kPlainFragment, "UNUSED_A;UNUSED_B");
    ASSERT_NE(program, nullptr);
    ASSERT_NE(program->getProgram(), 0u) << program->getProgramLog();
    // Each built-in row must hold -1, the GL value for a uniform that is not active.
    for (int row = 0; row < GLProgram::UNIFORM_MAX; ++row)
        EXPECT_EQ(program->getBuiltInUniformLocation(row), -1) << GLProgram::UNIFORM_NAMES[row];
    EXPECT_FALSE(program->usesMVP() || program->usesP() || program->usesMV() || program->usesTime()
                 || program->usesNormal() || program->usesRandom());
    EXPECT_TRUE(program->getVertexShaderLog().empty());
    EXPECT_TRUE(program->getFragmentShaderLog().empty());
    ASSERT_NE(program->getUniform("u_tint"), nullptr);
    // The table filled after linking and a direct query must agree on the location.
    EXPECT_EQ(program->getUniform("u_tint")->location, program->getUniformLocation("u_tint"));
    ASSERT_NE(program->getVertexAttrib("a_position"), nullptr);
    // a_position is the program's only attribute and sits in slot 0.
    EXPECT_EQ(program->getVertexAttrib("a_position")->index, 0u);

    program->use();
    testsupport::GLCallCounter::reset();
    program->setUniformsForBuiltins(veved2d::Mat4::IDENTITY);
    // With no built-in uniform located there is nothing to send, so not even one GL call may be
    // counted.
    EXPECT_EQ(testsupport::GLCallCounter::total(), 0);

    const std::string description = program->getDescription();
    // The program part of the text varies between runs, so only the fixed start is compared.
    EXPECT_EQ(description.rfind("<GLProgram = ", 0), 0u) << description;
    // Both shader handles read 0 by now: a linked program no longer keeps its shader objects.
    EXPECT_NE(description.find("VertexShader = 0, FragmentShader = 0>"), std::string::npos) << description;
}

TEST_F(GLProgramGL, CompileFailureYieldsNoProgram)
{
    EXPECT_EQ(GLProgram::createWithByteArrays(kPlainVertex, "void main() { not glsl }"), nullptr);
    // Built by hand because the factory returns null on failure, which would leave no object to
    // read the log from. The test owns it and must release it.
    auto* program = new GLProgram();
    EXPECT_FALSE(program->initWithByteArrays("void main() { oops", kPlainFragment));
    EXPECT_FALSE(program->getVertexShaderLog().empty());
    program->release();
}

TEST_F(GLProgramGL, UnchangedUniformValueIsNotSentAgain)
{
    GLProgram* program = GLProgram::createWithByteArrays(kPlainVertex, kPlainFragment);
    ASSERT_NE(program, nullptr);
    program->use();
    const GLint location = program->getUniformLocation("u_tint");
    // The first set reaches GL and is remembered by the program as the last value for this
    // location.
    program->setUniformLocationWith4f(location, 0.25f, 0.5f, 0.75f, 1.0f);
    // A value set behind the program's back survives an unchanged set.
    glUniform4f(location, 0.0f, 0.0f, 0.0f, 0.0f);
    program->setUniformLocationWith4f(location, 0.25f, 0.5f, 0.75f, 1.0f);
    // Still 0, so the repeated set was stopped by the program's own record and did not overwrite
    // the value written directly to GL.
    EXPECT_EQ(uniformFloat(program->getProgram(), location), 0.0f);
    // Only the first component differs, and that is enough for the whole vec4 to be sent.
    program->setUniformLocationWith4f(location, 0.5f, 0.5f, 0.75f, 1.0f);
    EXPECT_EQ(uniformFloat(program->getProgram(), location), 0.5f);
    // Location -1 stands for a uniform that is not in the program; setting it must be harmless.
    program->setUniformLocationWith4f(-1, 1.0f, 1.0f, 1.0f, 1.0f);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GLProgramGL, UniformValueCacheComparesRawBytes)
{
    // No shader is compiled here: the value cache is driven alone, with made-up locations. A true
    // result means the value is new and has to be sent.
    auto* program = new ProbeProgram();
    const float longer[4] = {1.0f, 2.0f, 3.0f, 4.0f};
    const float shorter[2] = {1.0f, 2.0f};
    const float negativeZero[1] = {-0.0f};
    EXPECT_FALSE(program->updateUniformLocation(-1, longer, sizeof(longer)));
    EXPECT_TRUE(program->updateUniformLocation(3, longer, sizeof(longer)));
    EXPECT_FALSE(program->updateUniformLocation(3, longer, sizeof(longer)));
    // Only as many bytes as are passed get compared. The 8 bytes of {1, 2} match the start of the
    // stored 16, so this counts as unchanged, and the stored four floats are not shortened.
    EXPECT_FALSE(program->updateUniformLocation(3, shorter, sizeof(shorter))) << "prefix compare";
    EXPECT_FALSE(program->updateUniformLocation(3, longer, sizeof(longer))) << "longer buffer kept";
    const float zero[1] = {0.0f};
    EXPECT_TRUE(program->updateUniformLocation(4, zero, sizeof(zero)));
    // -0.0f equals 0.0f as a float but differs in its sign bit, so a byte compare sees a new
    // value.
    EXPECT_TRUE(program->updateUniformLocation(4, negativeZero, sizeof(negativeZero)));
    program->release();
}

TEST_F(GLProgramGL, AddAndReloadKeepObjects)
{
    GLProgramCache* cache = GLProgramCache::getInstance();
    GLProgram* sprite = cache->getGLProgram("ShaderPositionTextureColor");
    const unsigned int spriteRefs = sprite->getReferenceCount();
    // Adding a program under the key it already has must neither leak a reference nor drop the
    // last one.
    cache->addGLProgram(sprite, "ShaderPositionTextureColor");
    EXPECT_EQ(sprite->getReferenceCount(), spriteRefs);

    auto* custom = new GLProgram();
    custom->initWithByteArrays(kPlainVertex, kPlainFragment);
    // Built step by step: uniform locations exist only once a program is linked, so updateUniforms
    // has to come after link.
    custom->link();
    custom->updateUniforms();
    cache->addGLProgram(custom, "custom");
    // One reference from new and one held by the cache.
    EXPECT_EQ(custom->getReferenceCount(), 2u);
    // The test holds its own reference while the program is stored under a second key, and gives
    // it back below.
    sprite->retain();
    cache->addGLProgram(sprite, "custom");
    EXPECT_EQ(custom->getReferenceCount(), 1u) << "the replaced program is released once";
    custom->release();
    EXPECT_EQ(cache->getGLProgram("custom"), sprite);
    sprite->release();

    // Addresses are noted first, because a reload has to rebuild programs in place: pointers held
    // elsewhere must stay valid.
    std::vector<GLProgram*> before;
    for (int kind = 0; kind < GLProgramCache::kShaderType_MAX; ++kind)
        before.push_back(cache->getGLProgram(GLProgramCache::keyForKind(kind)));
    cache->reloadDefaultGLPrograms();
    for (int kind = 0; kind < GLProgramCache::kShaderType_MAX; ++kind) {
        GLProgram* program = cache->getGLProgram(GLProgramCache::keyForKind(kind));
        EXPECT_EQ(program, before[static_cast<size_t>(kind)]);
        EXPECT_NE(program->getProgram(), 0u) << GLProgramCache::keyForKind(kind);
    }
}

TEST_F(GLProgramGL, ConfigLoadedEventRebuildsLitProgramsOnly)
{
    GLProgramCache* cache = GLProgramCache::getInstance();
    std::vector<GLuint> before;
    // GL program ids are noted rather than object addresses, since a rebuild shows up as a new id
    // inside the same cache.
    for (int kind = 0; kind < GLProgramCache::kShaderType_MAX; ++kind)
        before.push_back(cache->getGLProgram(GLProgramCache::keyForKind(kind))->getProgram());
    veved2d::EventCustom event("config_file_loaded");
    director->getEventDispatcher()->dispatchEvent(&event);
    for (int kind = 0; kind < GLProgramCache::kShaderType_MAX; ++kind) {
        // The lit kinds are one unbroken range of the enum plus a single kind outside it, so
        // reordering the enum affects this condition.
        const bool lit = (kind >= GLProgramCache::kShaderType_3DPositionNormal
                          && kind <= GLProgramCache::kShaderType_3DSkinPositionBumpedNormalTex)
                         || kind == GLProgramCache::kShaderType_3DSkinPositionNormal;
        GLProgram* program = cache->getGLProgram(GLProgramCache::keyForKind(kind));
        // Checked in both directions: lit programs must get a new id, and the others must keep
        // theirs.
        EXPECT_EQ(program->getProgram() != before[static_cast<size_t>(kind)], lit) << GLProgramCache::keyForKind(kind);
        EXPECT_NE(program->getProgram(), 0u);
    }
}

} // namespace
