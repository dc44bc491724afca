/*
 * Loads material texts through the engine on a live GL context and checks the techniques, passes,
 * program states and textures that come out of them. SetUp writes the shaders and an image into a
 * temporary directory, and the files object builds material texts that refer to them; load stores
 * such a text as a file and reads it back as a material. Results are read from the engine's
 * objects, from the captured log or from GL itself. The later tests take loaded or hand-built
 * materials on to hashing, cloning and binding.
 */
#include "engine/base/Log.h"
#include "engine/base/formats/Properties.h"
#include "engine/renderer/shaders/GLProgram.h"
#include "engine/renderer/shaders/GLProgramState.h"
#include "engine/renderer/shaders/GLStateCache.h"
#include "engine/renderer/buffers/IndexBuffer.h"
#include "engine/renderer/materials/Material.h"
#include "engine/renderer/materials/Pass.h"
#include "engine/renderer/materials/Technique.h"
#include "engine/renderer/textures/Texture2D.h"
#include "engine/renderer/textures/TextureCache.h"
#include "engine/renderer/buffers/VertexAttribBinding.h"
#include "engine/renderer/buffers/VertexBuffer.h"
#include "engine/scene2d/nodes/Node.h"
#include "engine/scene3d/nodes/MeshIndexData.h"
#include "engine/scene3d/nodes/MeshVertexData.h"

#include "engine/renderer/TexturePNGFiles.h"
#include "engine/renderer/gl/MaterialFiles.h"
#include "support/GLTestFixture.h"
#include "support/TempDir.h"

#include <memory>
#include <string>
#include <vector>

namespace {

using veved2d::GLProgramState;
using veved2d::Material;
using veved2d::Mat4;
using veved2d::Pass;
using veved2d::RenderState;
using veved2d::Technique;
using veved2d::Texture2D;

// Every log line while the object lives.
class LogCapture {
public:
    // The captured lines are shared by all instances, so they are cleared before the sink is
    // installed and only one capture should live at a time.
    LogCapture()
    {
        lines().clear();
        veved2d::setLogSink(&LogCapture::sink);
    }
    // Leaves no sink installed, not the one that was set before.
    ~LogCapture() { veved2d::setLogSink(nullptr); }

    // Static because the sink is a plain function with no object to store into.
    static std::vector<std::string>& lines()
    {
        static std::vector<std::string> captured;
        return captured;
    }

    // Counts lines, not occurrences: a line that holds the text twice counts once.
    int countContaining(const std::string& text) const
    {
        int n = 0;
        for (const auto& line : lines())
            n += line.find(text) != std::string::npos ? 1 : 0;
        return n;
    }

private:
    // Copies exactly the given length, so the text neither needs a terminator nor has to outlive
    // the call.
    static void sink(const char* line, size_t length) { lines().emplace_back(line, length); }
};

class MaterialGL : public testsupport::GLTestFixture {
protected:
    void SetUp() override
    {
        GLTestFixture::SetUp();
        // Each path is kept twice: in files for building material texts, and in a member for tests
        // that use the file directly.
        vertexShader = files.vertexShader = dir.write("material.vsh", materialtest::vertexShaderSource());
        fragmentShader = files.fragmentShader = dir.write("material.fsh", materialtest::fragmentShaderSource());
        image = files.image = dir / "checker.png";
        // Both sides are powers of two, so mipmaps and repeated wrapping also work on GL versions
        // that restrict other sizes.
        ASSERT_TRUE(texturetest::writeQuadrantPNG(image, 8, 8, {0xFF0000FFu, 0x00FF00FFu}));
    }

    // Gives null when the text yields no material, so callers check the result before using it.
    Material* load(const std::string& text, const std::string& name = "test.material")
    {
        return keep(Material::createWithFilename(dir.write(name, text)));
    }

    // The uniform's floats as GL holds them after the state was applied.
    static std::vector<float> uniformInGL(GLProgramState* state, const char* name, size_t count)
    {
        // The program has to be current first, since uniform values are written to the program in
        // use.
        state->applyGLProgram(Mat4::IDENTITY);
        state->applyUniforms();
        // If GL has no such uniform the query writes nothing and the values stay -1, which fails
        // the comparison where a zero might pass. The count must cover the whole uniform, 16 for a
        // 4x4 matrix, or GL would write past the end.
        std::vector<float> values(count, -1.0f);
        const GLint location = state->getGLProgram()->getUniformLocation(name);
        glGetUniformfv(state->getGLProgram()->getProgram(), location, values.data());
        return values;
    }

    static GLint texParameter(Texture2D* texture, GLenum name)
    {
        // GL reports on the texture bound at the moment. Binding through the engine's cache keeps
        // its record of the current texture right for later binds.
        veved2d::GLStateCache::bindTexture2D(texture->getName());
        GLint value = 0;
        glGetTexParameteriv(GL_TEXTURE_2D, name, &value);
        return value;
    }

    // A mesh of three positions over a fresh vertex and index buffer.
    veved2d::MeshIndexData* makeMesh()
    {
        veved2d::MeshData record;
        // Nine floats are three positions of three, 12 bytes each. They can all be zero because
        // the mesh is never drawn.
        record.vertices.assign(9, 0.0f);
        record.attributes = {veved2d::MeshVertexAttrib{3, GL_FLOAT, 0, 12}};
        record.subMeshIndices = {{0, 1, 2}};
        // What is kept is the vertex data, and the index data is reached through it.
        return keep(veved2d::MeshVertexData::create(record))->getMeshIndexDataByIndex(0);
    }

    testsupport::TempDir dir;
    materialtest::Files files;
    std::string vertexShader;
    std::string fragmentShader;
    std::string image;
};

TEST_F(MaterialGL, FileWithTwoTechniquesIsReadAtEveryLevel)
{
    Material* material = load(files.full());
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->getName(), "box");
    ASSERT_EQ(material->getTechniqueCount(), 2);
    // No technique has been chosen yet, so the first one in the file is current.
    Technique* normal = material->getTechnique();
    ASSERT_NE(normal, nullptr);
    EXPECT_EQ(normal->getName(), "normal");
    EXPECT_EQ(material->getTechniqueByIndex(1)->getName(), "lite");
    EXPECT_EQ(material->getTechniqueByIndex(1)->getPassCount(), 2);
    EXPECT_EQ(normal->getParent(), material);

    // Each render state lands on its own level.
    EXPECT_FALSE(material->getStateBlock()->getDepthTest());
    EXPECT_FALSE(material->getStateBlock()->getCullFace());
    EXPECT_TRUE(normal->getStateBlock()->getCullFace());
    // The material turns the depth test off, yet its technique still reports it on: a block shows
    // its own values, and the levels are merged only when a pass is bound.
    EXPECT_TRUE(normal->getStateBlock()->getDepthTest());
    ASSERT_EQ(normal->getPassCount(), 1);
    Pass* pass = normal->getPassByIndex(0);
    EXPECT_EQ(pass->getParent(), normal);
    EXPECT_EQ(pass->getStateBlock()->getCullFaceSide(), GLuint(GL_FRONT));
    EXPECT_EQ(pass->getStateBlock()->getBlendFunc().src, GLuint(GL_SRC_ALPHA));
    EXPECT_FALSE(pass->getStateBlock()->getCullFace());

    // Uniforms by the form of their value.
    GLProgramState* state = pass->getGLProgramState();
    ASSERT_NE(state, nullptr);
    // The number of components decides the type: one value sets a float, two to four set a vector.
    EXPECT_EQ(uniformInGL(state, "u_float", 1), std::vector<float>{0.25f});
    EXPECT_EQ(uniformInGL(state, "u_vec2", 2), (std::vector<float>{1, 2}));
    EXPECT_EQ(uniformInGL(state, "u_vec3", 3), (std::vector<float>{1, 2, 3}));
    EXPECT_EQ(uniformInGL(state, "u_vec4", 4), (std::vector<float>{4, 5, 6, 7}));
    // Elements 0 and 5 lie on the diagonal of a 4x4 matrix and 1 lies off it, so the checks fit a
    // scaling by 2.
    const std::vector<float> mat = uniformInGL(state, "u_mat", 16);
    EXPECT_EQ(mat[0], 2.0f);
    EXPECT_EQ(mat[5], 2.0f);
    EXPECT_EQ(mat[1], 0.0f);
    // An automatic uniform is stored by the name of its source, not as a value.
    EXPECT_EQ(state->getAutoBindings().count("u_auto"), 1u);
    EXPECT_EQ(state->getAutoBindings().at("u_auto"), "SCENE_AMBIENT_COLOR");

    // The sampler: mipmapped, its default min filter follows, wrap S as given.
    veved2d::UniformValue* sampler = state->getUniformValue("u_tex");
    ASSERT_NE(sampler, nullptr);
    Texture2D* texture = sampler->getTexture();
    ASSERT_NE(texture, nullptr);
    // The mipmap filter expected next needs these levels; without them GL would treat the texture
    // as incomplete.
    EXPECT_TRUE(texture->hasMipmaps());
    EXPECT_EQ(texParameter(texture, GL_TEXTURE_MIN_FILTER), GL_LINEAR_MIPMAP_NEAREST);
    EXPECT_EQ(texParameter(texture, GL_TEXTURE_MAG_FILTER), GL_LINEAR);
    EXPECT_EQ(texParameter(texture, GL_TEXTURE_WRAP_S), GL_REPEAT);
    EXPECT_EQ(texParameter(texture, GL_TEXTURE_WRAP_T), GL_CLAMP_TO_EDGE);
}

TEST_F(MaterialGL, TechniquesSwitchByNameAndIndicesAreChecked)
{
    Material* material = load(files.full());
    ASSERT_NE(material, nullptr);
    material->setTechnique("lite");
    EXPECT_EQ(material->getTechnique()->getName(), "lite");
    // An unknown name leaves the current technique in place instead of clearing it.
    material->setTechnique("no such technique");
    EXPECT_EQ(material->getTechnique()->getName(), "lite");
    EXPECT_EQ(material->getTechniqueByName("normal"), material->getTechniqueByIndex(0));
    EXPECT_EQ(material->getTechniqueByName("none"), nullptr);

    // Starts only now, so that the lines counted below come from the index checks alone.
    LogCapture log;
    // With two techniques the valid indices are 0 and 1, so 2 is the first one past the end and -1
    // the first one before the start.
    EXPECT_EQ(material->getTechniqueByIndex(2), nullptr);
    EXPECT_EQ(material->getTechniqueByIndex(-1), nullptr);
    // The current technique is still lite, whose two passes make 2 the first invalid index here
    // too.
    EXPECT_EQ(material->getTechnique()->getPassByIndex(2), nullptr);
    EXPECT_EQ(log.countContaining("no technique at index"), 2);
    EXPECT_EQ(log.countContaining("no pass at index"), 1);
}

// The three passes of the text are, in order, one without a complete shader, one cut short by a
// namespace it does not expect, and one that loads. A fault in one pass must not cost the material
// its other passes.
TEST_F(MaterialGL, ShaderNeedsBothFilesAndPassStopsAtAnUnexpectedNamespace)
{
    const std::string text = files.parts();
    Material* material = load(text);
    ASSERT_NE(material, nullptr);
    Technique* technique = material->getTechnique();
    ASSERT_EQ(technique->getPassCount(), 3);

    EXPECT_EQ(technique->getPassByIndex(0)->getGLProgramState(), nullptr);
    // The cache keys images by path, so an entry here would mean that a sampler had been read.
    EXPECT_EQ(director->getTextureCache()->getTextureForKey(image), nullptr) << "its sampler is not read";

    Pass* cut = technique->getPassByIndex(1);
    EXPECT_TRUE(cut->getStateBlock()->getCullFace()) << "what came before the namespace is kept";
    EXPECT_EQ(cut->getGLProgramState(), nullptr);
    EXPECT_FALSE(cut->getStateBlock()->getDepthWrite());
    EXPECT_NE(technique->getPassByIndex(2)->getGLProgramState(), nullptr) << "the technique goes on";
}

TEST_F(MaterialGL, VertexShaderNamedAsFragmentShaderGivesNoProgram)
{
    // Compiled as a vertex shader first, the same text must still fail as a
    // fragment shader (and not reach the link).
    ASSERT_NE(GLProgramState::getOrCreateWithShaders(vertexShader, fragmentShader, ""), nullptr);
    // A copy of the paths in which both shader entries name the vertex shader file.
    materialtest::Files swapped = files;
    swapped.fragmentShader = vertexShader;
    Material* material = load(swapped.full());
    ASSERT_NE(material, nullptr);
    // A failed program costs the pass its state only; the material, technique and pass are still
    // there.
    EXPECT_EQ(material->getTechnique()->getPassByIndex(0)->getGLProgramState(), nullptr);
}

TEST_F(MaterialGL, UnreadableOrEmptyFilesGiveNoMaterial)
{
    EXPECT_EQ(Material::createWithFilename(dir / "missing.material"), nullptr);
    EXPECT_EQ(Material::createWithFilename(""), nullptr);
    // An empty file, a file with a key but no namespace, and one of blanks only: none of them
    // holds a material.
    const char* const texts[] = {"", "key = value\n", "   \n\n"};
    for (const char* text : texts)
        EXPECT_EQ(load(text, "bad.material"), nullptr) << '"' << text << '"';
    EXPECT_EQ(Material::createWithProperties(nullptr), nullptr);

    // An already loaded namespace is the material itself.
    std::unique_ptr<veved2d::Properties> loaded(
        veved2d::Properties::createNonRefCounted(dir.write("loaded.material", files.full())));
    // The properties are not reference counted, so the local unique pointer frees them and the
    // material is given a plain pointer.
    Material* fromProperties = keep(Material::createWithProperties(loaded.get()));
    ASSERT_NE(fromProperties, nullptr);
    EXPECT_EQ(fromProperties->getName(), "box");
    EXPECT_EQ(fromProperties->getTechniqueCount(), 2);

    // A file whose top level holds the material namespace.
    Material* nested = load("\nmaterial inner\n{\n}\n", "nested.material");
    ASSERT_NE(nested, nullptr);
    EXPECT_EQ(nested->getName(), "inner");
    // The namespace is empty, so the material exists without a technique, and callers of
    // getTechnique have to expect null.
    EXPECT_EQ(nested->getTechnique(), nullptr);
    Material* copy = keep(nested->clone());
    EXPECT_EQ(copy->getTechnique(), nullptr) << "no techniques, no current one";
    EXPECT_EQ(copy->getTechniqueCount(), 0);
}

TEST_F(MaterialGL, UnknownSamplerWordsFallBackToTheirDefaults)
{
    const std::string text = files.samplerWords();
    // The warnings are logged while the file is read, so the capture has to start before load.
    LogCapture log;
    Material* material = load(text);
    ASSERT_NE(material, nullptr);
    Texture2D* texture =
        material->getTechnique()->getPassByIndex(0)->getGLProgramState()->getUniformValue("u_tex")->getTexture();
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texParameter(texture, GL_TEXTURE_WRAP_S), GL_CLAMP_TO_EDGE);
    EXPECT_EQ(texParameter(texture, GL_TEXTURE_WRAP_T), GL_REPEAT) << "words are compared without case";
    EXPECT_EQ(texParameter(texture, GL_TEXTURE_MIN_FILTER), GL_LINEAR);
    EXPECT_EQ(texParameter(texture, GL_TEXTURE_MAG_FILTER), GL_NEAREST);
    // The message names the key and quotes the word as the file spells it, here in small letters
    // and below in capitals.
    EXPECT_EQ(log.countContaining("unknown wrapS 'mirror'"), 1);
    EXPECT_EQ(log.countContaining("unknown minFilter 'BLURRY'"), 1);

    // A sampler without an image is skipped.
    const std::string missing = "material m\n{\ntechnique\n{\npass\n{\n"
        + files.shader("sampler u_tex\n{\npath = " + dir / "none.png" + "\n}\n") + "}\n}\n}\n";
    Material* without = load(missing, "missing.material");
    ASSERT_NE(without, nullptr);
    // The uniform is still known because the program declares it; only its texture stays null.
    EXPECT_EQ(without->getTechnique()->getPassByIndex(0)->getGLProgramState()->getUniformValue("u_tex")->getTexture(),
              nullptr);
}

TEST_F(MaterialGL, PassHashCombinesProgramTextureAndStateBlock)
{
    Material* material = load(files.full());
    ASSERT_NE(material, nullptr);
    Pass* pass = material->getTechnique()->getPassByIndex(0);
    const uint32_t program = pass->getGLProgramState()->getGLProgram()->getProgram();
    // The three parts are joined by exclusive or, and 0xFFFFFFFF takes the texture's place as long
    // as setTexture has not been called. The sampler from the file does not count as the pass's
    // texture.
    EXPECT_EQ(pass->getHash(), program ^ 0xFFFFFFFFu ^ 0x12345678u);
    Texture2D* texture = director->getTextureCache()->addImage(image);
    // The hash has been asked for once already, so this also shows that setting a texture makes an
    // earlier result invalid. With program 3 and texture 5 the new hash would be 3 ^ 5 ^
    // 0x12345678 = 0x1234567E.
    pass->setTexture(texture);
    EXPECT_EQ(pass->getHash(), program ^ texture->getName() ^ 0x12345678u);
}

TEST_F(MaterialGL, ClonesShareBindingsAndCopyEverythingButNameAndTarget)
{
    Material* material = load(files.full());
    ASSERT_NE(material, nullptr);
    veved2d::Node* node = keep(veved2d::Node::create());
    // A target is set, and a technique other than the first is chosen, because a copy that merely
    // started from defaults would otherwise look right.
    material->setTarget(node);
    material->setTechnique("lite");
    veved2d::MeshIndexData* mesh = makeMesh();
    // Every pass gets a binding, so that sharing can be checked at each index below.
    for (Technique* technique : material->getTechniques()) {
        for (Pass* pass : technique->getPasses())
            pass->setVertexAttribBinding(veved2d::VertexAttribBinding::create(mesh, pass->getGLProgramState()));
    }

    Material* copy = keep(material->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getName(), "");
    EXPECT_EQ(copy->getTarget(), nullptr);
    ASSERT_EQ(copy->getTechniqueCount(), 2);
    // The current technique is found again inside the copy; pointing at the original's would tie
    // the clone to another material.
    EXPECT_EQ(copy->getTechnique(), copy->getTechniqueByName("lite"));
    EXPECT_FALSE(copy->getStateBlock()->getDepthTest());
    for (ssize_t t = 0; t < 2; ++t) {
        Technique* original = material->getTechniqueByIndex(t);
        Technique* cloned = copy->getTechniqueByIndex(t);
        EXPECT_NE(cloned, original);
        EXPECT_EQ(cloned->getName(), original->getName());
        // Parents have to lead to the copy, since state and target are looked up through them.
        EXPECT_EQ(cloned->getParent(), copy);
        EXPECT_EQ(cloned->getStateBlock()->getCullFace(), original->getStateBlock()->getCullFace());
        ASSERT_EQ(cloned->getPassCount(), original->getPassCount());
        for (ssize_t p = 0; p < cloned->getPassCount(); ++p) {
            Pass* a = original->getPassByIndex(p);
            Pass* b = cloned->getPassByIndex(p);
            EXPECT_EQ(b->getParent(), cloned);
            // Without this check two missing bindings would compare equal and pass as shared.
            ASSERT_NE(a->getVertexAttributeBinding(), nullptr);
            EXPECT_EQ(b->getVertexAttributeBinding(), a->getVertexAttributeBinding());
            // Each clone has its own state, so its uniforms can change without touching the
            // original, while the compiled program is shared.
            EXPECT_NE(b->getGLProgramState(), a->getGLProgramState());
            EXPECT_EQ(b->getGLProgramState()->getGLProgram(), a->getGLProgramState()->getGLProgram());
            EXPECT_EQ(b->getStateBlock()->getCullFaceSide(), a->getStateBlock()->getCullFaceSide());
        }
    }
    // The binding outlives the original while the clone holds it.
    veved2d::VertexAttribBinding* shared = copy->getTechniqueByIndex(0)->getPassByIndex(0)->getVertexAttributeBinding();
    // Read while both passes hold the binding; clearing the original's must take away exactly one
    // reference and leave the clone's.
    const unsigned int before = shared->getReferenceCount();
    material->getTechniqueByIndex(0)->getPassByIndex(0)->setVertexAttribBinding(nullptr);
    EXPECT_EQ(shared->getReferenceCount(), before - 1);
}

TEST_F(MaterialGL, BindAppliesTheChainAndUnbindRestoresTheDefaults)
{
    Material* material = load(files.full());
    ASSERT_NE(material, nullptr);
    Pass* pass = material->getTechnique()->getPassByIndex(0);
    // Binding merges the blocks of the material, the technique and the pass, and each check below
    // looks at a value set on a different level.
    ASSERT_TRUE(pass->bind(Mat4::IDENTITY));
    GLint program = 0;
    // Asked from GL itself, not from the engine's record of it, so a state that was noted but
    // never applied would be noticed.
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    EXPECT_EQ(GLuint(program), pass->getGLProgramState()->getGLProgram()->getProgram());
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE)) << "from the technique";
    GLint side = 0;
    glGetIntegerv(GL_CULL_FACE_MODE, &side);
    EXPECT_EQ(side, GL_FRONT) << "from the pass";
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST)) << "from the material";
    GLint src = 0;
    glGetIntegerv(GL_BLEND_SRC_ALPHA, &src);
    EXPECT_EQ(src, GL_SRC_ALPHA);

    pass->unbind();
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    // The side is reset although culling is now off; otherwise the next user to switch culling on
    // would cull front faces.
    glGetIntegerv(GL_CULL_FACE_MODE, &side);
    EXPECT_EQ(side, GL_BACK);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
}

TEST_F(MaterialGL, BindWithoutAnyProgramStateLogsOnceAndSkips)
{
    Material* material = keep(Material::createWithProperties(nullptr));
    EXPECT_EQ(material, nullptr);

    GLProgramState* state = keep(GLProgramState::getOrCreateWithShaders(vertexShader, fragmentShader, ""));
    ASSERT_NE(state, nullptr);
    Material* coded = keep(Material::createWithGLStateProgram(state));
    ASSERT_NE(coded, nullptr);
    ASSERT_EQ(coded->getTechniqueCount(), 1);
    ASSERT_EQ(coded->getTechnique()->getPassCount(), 1);
    // The pass holds the given state itself, not a copy, so later changes to the state reach the
    // material.
    EXPECT_EQ(coded->getTechnique()->getPassByIndex(0)->getGLProgramState(), state);

    // A pass of its own without program state: the target node's is used.
    Pass* bare = Pass::create(coded->getTechnique());
    // From here the pass is reachable through the technique and the material, the path by which it
    // finds a target.
    coded->getTechnique()->addPass(bare);
    LogCapture log;
    // Bound twice so that the count below can tell one message per failure from a single one.
    EXPECT_FALSE(bare->bind(Mat4::IDENTITY));
    EXPECT_FALSE(bare->bind(Mat4::IDENTITY));
    EXPECT_EQ(log.countContaining("no program state"), 1);

    veved2d::Node* node = keep(veved2d::Node::create());
    node->setGLProgramState(state);
    coded->setTarget(node);
    // The target was set on the material after the pass was added, so the pass must look it up
    // through its parents when asked.
    EXPECT_EQ(bare->getTarget(), node);
    // The same pass binds now, so the earlier failures left nothing behind that blocks it.
    EXPECT_TRUE(bare->bind(Mat4::IDENTITY));
    GLint program = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    EXPECT_EQ(GLuint(program), state->getGLProgram()->getProgram());
    // Puts the default render state back so that nothing from this pass stays set in GL.
    bare->unbind();
}

} // namespace
