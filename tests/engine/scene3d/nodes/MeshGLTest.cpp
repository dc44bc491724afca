/*
 * Builds meshes from small vertex records and arrays and checks the results down to the GL
 * objects. The data tests turn a record into vertex and index data, then query it or read its
 * buffers back. The mesh tests draw a quad directly, or put it under a sprite and run a frame, and
 * then inspect its command, its render state or the uniforms in its program. A material has to be
 * set before a mesh is drawn, since a mesh without one queues nothing. The light tests also change
 * a setting on a shared configuration object, which their TearDown puts back.
 */
#include "engine/base/settings/Configuration.h"
#include "engine/base/math/Mat4.h"
#include "engine/renderer/shaders/GLProgram.h"
#include "engine/renderer/shaders/GLProgramCache.h"
#include "engine/renderer/shaders/GLProgramState.h"
#include "engine/renderer/buffers/IndexBuffer.h"
#include "engine/renderer/materials/Pass.h"
#include "engine/renderer/materials/Technique.h"
#include "engine/renderer/textures/TextureCache.h"
#include "engine/renderer/shaders/UniformValue.h"
#include "engine/renderer/buffers/VertexBuffer.h"
#include "engine/renderer/buffers/VertexData.h"
#include "engine/scene2d/nodes/Light.h"
#include "engine/scene3d/nodes/Mesh.h"
#include "engine/scene3d/nodes/MeshIndexData.h"
#include "engine/scene3d/skeleton/MeshSkin.h"
#include "engine/scene3d/nodes/MeshVertexData.h"
#include "engine/scene3d/skeleton/Skeleton3D.h"

#include "ModelFixture.h"
#include "engine/scene2d/gl/SpriteTestSupport.h"
#include "support/LogCapture.h"

#include <memory>

namespace modeltest {
namespace {

using veved2d::AABB;
using veved2d::Mat4;
using veved2d::Mesh;
using veved2d::MeshData;
using veved2d::MeshVertexAttrib;
using veved2d::MeshVertexData;
using veved2d::Vec3;
using veved2d::Vec4;
using Kind = veved2d::Sprite3DMaterial::MaterialType;

// Three floats for attribute 0, so 3 * 4 = 12 bytes. With this as the sole attribute, 12 bytes is
// also the distance between vertices.
constexpr MeshVertexAttrib kPosition{3, GL_FLOAT, 0, 12};

// Four positions (x, y, z): a unit square with z = x + y.
MeshData squareRecord()
{
    // Sub-meshes are left empty for the caller to fill. The vertices are 0 (0, 0, 0), 1 (1, 0, 1),
    // 2 (0, 1, 1) and 3 (1, 1, 2); the uneven z values give different triangles different boxes.
    MeshData record;
    record.attributes = {kPosition};
    record.vertices = {0, 0, 0, 1, 0, 1, 0, 1, 1, 1, 1, 2};
    return record;
}

// Ids come out in index order, so one comparison checks the number of kept sub-meshes and their
// order too.
std::vector<std::string> idsOf(const MeshVertexData* data)
{
    std::vector<std::string> ids;
    for (ssize_t i = 0; i < data->getMeshIndexDataCount(); ++i)
        ids.push_back(data->getMeshIndexDataByIndex(i)->getId());
    return ids;
}

class MeshDataGL : public ModelGL {};

// Lists that do not match the number of index arrays are tried first, then matching ones, then
// records with unusable parts. Missing ids become empty strings, while a box list of the wrong
// length is ignored as a whole.
TEST_F(MeshDataGL, IdsBoxesLookUpsAndRefusedRecords)
{
    MeshData record = squareRecord();
    record.subMeshIndices = {{0, 1, 2}, {1, 2, 3}, {3}};
    record.subMeshIds = {"a"};
    record.subMeshBoxes = {AABB(Vec3(-9, -9, -9), Vec3(9, 9, 9)), AABB()};
    MeshVertexData* data = keep(MeshVertexData::create(record));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(idsOf(data), (std::vector<std::string>{"a", "", ""}));
    // Two boxes for three index arrays: all computed.
    const AABB& second = data->getMeshIndexDataByIndex(1)->getAABB();
    // Indices 1, 2 and 3 cover (1, 0, 1), (0, 1, 1) and (1, 1, 2), so the minimum is (0, 0, 1) and
    // the maximum (1, 1, 2). The single index 3 below gives a box shrunk to one point.
    EXPECT_EQ(second._min, Vec3(0, 0, 1));
    EXPECT_EQ(second._max, Vec3(1, 1, 2));
    EXPECT_EQ(data->getMeshIndexDataByIndex(2)->getAABB()._min, Vec3(1, 1, 2));
    EXPECT_EQ(data->getMeshIndexDataByIndex(0)->getMeshVertexData(), data);
    // Sub-meshes share the vertex buffer of their parent data; what differs between them is the
    // indices.
    EXPECT_EQ(data->getMeshIndexDataByIndex(0)->getVertexBuffer(), data->getVertexBuffer());
    EXPECT_EQ(data->getMeshIndexDataByIndex(0)->getPrimitiveType(), unsigned(GL_TRIANGLES));
    EXPECT_EQ(data->getMeshIndexDataByIndex(3), nullptr);
    EXPECT_TRUE(data->hasVertexAttrib(0));
    EXPECT_FALSE(data->hasVertexAttrib(6));

    // Three boxes are used unchanged; a shared id finds the first.
    record.subMeshBoxes.push_back(AABB(Vec3(5, 5, 5), Vec3(6, 6, 6)));
    record.subMeshIds = {"x", "x", "y"};
    data = keep(MeshVertexData::create(record));
    EXPECT_EQ(data->getMeshIndexDataByIndex(2)->getAABB()._min, Vec3(5, 5, 5));
    EXPECT_EQ(data->getMeshIndexDataById("x"), data->getMeshIndexDataByIndex(0));
    EXPECT_EQ(data->getMeshIndexDataById("z"), nullptr);

    // Sub-meshes without indices or past the vertices are left out, the
    // others keep their ids; an unknown attribute keeps its bytes only.
    MeshData refused = squareRecord();
    // The attribute index -1 is the unknown one. Its 4 bytes raise the vertex size to 16, so the
    // 12 floats below make three vertices, each ending in a filler 7.
    refused.attributes.push_back({1, GL_FLOAT, -1, 4});
    refused.vertices = {0, 0, 0, 7, 1, 0, 1, 7, 0, 1, 1, 7};
    // With three vertices the highest usable index is 2. That drops {0, 3}, while {0, 2} stays
    // although it forms no full triangle.
    refused.subMeshIndices = {{0, 1, 2}, {}, {0, 2}, {0, 3}};
    refused.subMeshIds = {"a", "empty", "b", "far"};
    const std::string out = testsupport::logOf([&] { data = keep(MeshVertexData::create(refused)); });
    EXPECT_EQ(idsOf(data), (std::vector<std::string>{"a", "b"}));
    // The one past the vertices says so (it went silently).
    EXPECT_EQ(testsupport::lineCount(out), 1) << out;
    EXPECT_NE(out.find("\"far\""), std::string::npos) << out;
    EXPECT_NE(out.find("3 vertices"), std::string::npos) << out;
    EXPECT_EQ(data->getVertexBuffer()->getSizePerVertex(), 16);
    EXPECT_EQ(data->getVertexBuffer()->getVertexNumber(), 3);
    // The unknown attribute counts in the description, two in all, but gets no vertex stream. Its
    // bytes matter for stepping from one vertex to the next.
    EXPECT_EQ(data->getVertexData()->getVertexStreamCount(), 1u);
    EXPECT_EQ(data->getMeshVertexAttribCount(), 2);

    MeshData noAttributes = squareRecord();
    noAttributes.attributes.clear();
    noAttributes.subMeshIndices = {{0}};
    // Without attributes there is no vertex layout, and creation fails. Without vertices, further
    // down, an object still comes back, but with no buffer and no sub-meshes, so callers have to
    // check for that as well.
    EXPECT_EQ(MeshVertexData::create(noAttributes), nullptr);
    EXPECT_FALSE(MeshVertexData::create(squareRecord())->hasVertexAttrib(6));
    MeshData noVertices = squareRecord();
    noVertices.vertices.clear();
    noVertices.subMeshIndices = {{0}};
    MeshVertexData* empty = MeshVertexData::create(noVertices);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->getVertexBuffer(), nullptr);
    EXPECT_EQ(empty->getMeshIndexDataCount(), 0);
}

TEST_F(MeshDataGL, BuffersReadBackEqualTheRecord)
{
    MeshData record = squareRecord();
    record.subMeshIndices = {{0, 1, 2, 2, 1, 3}};
    MeshVertexData* data = keep(MeshVertexData::create(record));
    // Sized in advance because GL writes straight into it: 12 floats, 48 bytes.
    std::vector<float> vertices(record.vertices.size());
    glBindBuffer(GL_ARRAY_BUFFER, data->getVertexBuffer()->getVBO());
    glGetBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vertices.size() * 4), vertices.data());
    // Unbinding keeps the buffer from staying current for later GL calls; the index buffer below
    // is treated alike.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    EXPECT_EQ(vertices, record.vertices);
    EXPECT_EQ(data->getVertexBuffer()->getUsage(), unsigned(GL_STATIC_DRAW));

    veved2d::IndexBuffer* indexBuffer = data->getMeshIndexDataByIndex(0)->getIndexBuffer();
    // Six 16-bit indices take the 12 bytes requested below. The type check at the end guards that
    // width.
    std::vector<uint16_t> indices(6);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer->getVBO());
    glGetBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, 12, indices.data());
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    EXPECT_EQ(indices, record.subMeshIndices[0]);
    EXPECT_EQ(indexBuffer->getType(), veved2d::IndexBuffer::IndexType::INDEX_TYPE_SHORT_16);
}

class MeshGL : public ModelGL {
protected:
    // A quad from arrays, with normals when asked.
    Mesh* quad(bool normals = false)
    {
        // A square of 60 by 60 around the origin at z = 0. The test of the skinned box relies on
        // these corners.
        const std::vector<float> positions = {-30, -30, 0, 30, -30, 0, -30, 30, 0, 30, 30, 0};
        // An empty array means the mesh has no normals, which later decides between the lit path
        // and the plain colour path.
        const std::vector<float> normal = normals ? std::vector<float>{0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1}
                                                  : std::vector<float>{};
        // The empty third array stands for absent texture coordinates. The six indices form two
        // triangles sharing the edge between vertices 1 and 2.
        return keep(Mesh::create(positions, normal, {}, {0, 1, 2, 2, 1, 3}));
    }

    // A pinned sprite at the centre drawing the mesh.
    veved2d::Sprite3D* show(Mesh* mesh)
    {
        // Call this once the mesh has its material, because that material is handed to the sprite
        // here. The position puts the middle of the quad on the middle of the window, where the
        // pixel checks look.
        veved2d::Sprite3D* sprite = veved2d::Sprite3D::create();
        sprite->addMesh(mesh);
        sprite->setMaterial(mesh->getMaterial());
        sprite->setPosition3D(Vec3(kWidth / 2.0f, kHeight / 2.0f, 0));
        scene->addChild(sprite);
        return sprite;
    }

    static std::vector<float> uniform(Mesh* mesh, const char* name, int floats)
    {
        const GLuint program = mesh->getGLProgramState()->getGLProgram()->getProgram();
        // Sixteen floats hold the largest plain uniform, a 4 by 4 matrix. The -1 filling stays
        // when the program has no such uniform, so a missing one is not mistaken for zeros.
        std::vector<float> values(16, -1.0f);
        const GLint location = glGetUniformLocation(program, name);
        if (location >= 0)
            glGetUniformfv(program, location, values.data());
        // Trimmed for direct comparison. For a uniform array the plain name locates element 0, so
        // the light tests read the first slot.
        values.resize(static_cast<size_t>(floats));
        return values;
    }
};

// An alpha below 1 or the transparency flag makes the mesh transparent: it moves to global order
// 0, blends, skips batching and stops writing depth unless that is forced. Opaque meshes keep the
// order 5 they were drawn with.
TEST_F(MeshGL, QueueingByTransparencyForce2DAndDepthWrite)
{
    // The first fields are the inputs, those from order onwards the expected results. The 2D queue
    // row shows that blending can stay on for an opaque mesh.
    struct Case {
        const char* name;
        float alpha;
        bool transparentFlag, force2D, forceDepthWrite;
        float order;
        bool is3D, transparent, depthWrite, blend;
    };
    const Case cases[] = {
        {"half alpha", 0.5f, false, false, false, 0.0f, true, true, false, true},
        {"half alpha, forced depth write", 0.5f, false, false, true, 0.0f, true, true, true, true},
        {"transparency texture", 1.0f, true, false, false, 0.0f, true, true, false, true},
        {"opaque, 2D queue", 1.0f, false, true, false, 5.0f, false, false, true, true},
        {"opaque", 1.0f, false, false, false, 5.0f, true, false, true, false},
    };
    for (const Case& c : cases) {
        // A new mesh for each case, so render state set by one draw cannot carry over to the next.
        Mesh* mesh = quad();
        mesh->setMaterial(veved2d::Sprite3DMaterial::createBuiltInMaterial(Kind::UNLIT_NOTEX, false));
        mesh->setTransparent(c.transparentFlag);
        mesh->setForce2DQueue(c.force2D);
        mesh->draw(renderer(), 5.0f, Mat4::IDENTITY, 0, 1, Vec4(1, 1, 1, c.alpha), c.forceDepthWrite);
        const veved2d::MeshCommand& command = mesh->getMeshCommand();
        EXPECT_FLOAT_EQ(command.getGlobalOrder(), c.order) << c.name;
        EXPECT_EQ(command.is3D(), c.is3D) << c.name;
        EXPECT_EQ(command.isTransparent(), c.transparent) << c.name;
        EXPECT_EQ(command.isSkipBatching(), c.transparent) << c.name;
        EXPECT_EQ(mesh->getMaterial()->getStateBlock()->getDepthWrite(), c.depthWrite) << c.name;
        EXPECT_EQ(mesh->getMaterial()->getStateBlock()->getBlend(), c.blend) << c.name;
        EXPECT_TRUE(mesh->getMaterial()->getStateBlock()->getCullFace()) << c.name;
        // Renders the command this case queued before the next case starts.
        frame();
    }

    // Without material, or made by its constructor, nothing is queued.
    testsupport::GLCallCounter::reset();
    quad()->draw(renderer(), 0, Mat4::IDENTITY, 0, 1, Vec4(1, 1, 1, 1), false);
    frame();
    // The counter was reset after the loop, whose frames did draw; a count of 0 therefore belongs
    // to the quad without material.
    EXPECT_EQ(testsupport::GLCallCounter::count("glDrawElements"), 0);
}

TEST_F(MeshGL, DummyTextureSharedAndAMaterialChangeKeepsTexturesNormalMapAndBlend)
{
    Mesh* a = quad();
    Mesh* b = quad();
    // The cast names the texture overload, since setTexture also accepts a path. A null texture
    // and a file that cannot be found both end at the same cached 1-pixel-wide texture.
    a->setTexture(static_cast<veved2d::Texture2D*>(nullptr));
    b->setTexture("missing.png");
    veved2d::Texture2D* dummy = director->getTextureCache()->getTextureForKey("/dummyTexture");
    ASSERT_NE(dummy, nullptr);
    EXPECT_EQ(a->getTexture(), dummy);
    EXPECT_EQ(b->getTexture(), dummy);
    EXPECT_EQ(dummy->getPixelsWide(), 1);

    // A program with a normal-map sampler.
    auto program = [] {
        // Each call compiles another program, so the second assignment below is a real change of
        // program. The shader uses u_normalTex in its output because a GL compiler may drop an
        // unused sampler, and the look-up by name would then find nothing.
        return veved2d::GLProgram::createWithByteArrays(
            "attribute vec4 a_position; void main() { gl_Position = CC_MVPMatrix * a_position; }\n",
            "uniform sampler2D u_normalTex; uniform vec4 u_color;\n"
            "void main() { gl_FragColor = u_color * texture2D(u_normalTex, vec2(0.5)); }\n");
    };
    veved2d::Texture2D* diffuse = spritetest::twoColourTexture("diffuse", 2, 2, veved2d::Color4B(255, 0, 0, 255),
                                                               veved2d::Color4B(255, 0, 0, 255));
    veved2d::Texture2D* normal = spritetest::twoColourTexture("normal", 2, 2, veved2d::Color4B(0, 0, 255, 255),
                                                              veved2d::Color4B(0, 0, 255, 255));
    Mesh* mesh = quad();
    // The quad starts without a material. After this call it has one, which the blend and cull
    // settings below need.
    mesh->setGLProgramState(veved2d::GLProgramState::create(program()));
    mesh->setTexture(diffuse);
    mesh->setTexture(normal, veved2d::MaterialTextureData::Usage::Normal);
    mesh->setBlendFunc({GL_ONE, GL_ONE});
    // GL's default culls back faces, so front is a value that would be lost visibly if the state
    // block were rebuilt from defaults.
    mesh->getMaterial()->getStateBlock()->setCullFaceSide(GL_FRONT);

    // The change under test: textures, blend function and cull side were set before it and are
    // expected on the new state.
    mesh->setGLProgramState(veved2d::GLProgramState::create(program()));
    veved2d::Pass* pass = mesh->getMaterial()->getTechnique()->getPassByIndex(0);
    EXPECT_EQ(pass->getTexture(), diffuse);
    veved2d::UniformValue* sampler = mesh->getGLProgramState()->getUniformValue("u_normalTex");
    ASSERT_NE(sampler, nullptr);
    EXPECT_EQ(sampler->getTexture(), normal);
    EXPECT_EQ(mesh->getMaterial()->getStateBlock()->getBlendFunc(), (veved2d::BlendFunc{GL_ONE, GL_ONE}));
    EXPECT_EQ(mesh->getMaterial()->getStateBlock()->getCullFaceSide(), unsigned(GL_FRONT));
    EXPECT_EQ(mesh->getTexture(veved2d::MaterialTextureData::Usage::Normal), normal);
    // A usage that was not set answers null here, not the placeholder texture.
    EXPECT_EQ(mesh->getTexture(veved2d::MaterialTextureData::Usage::Specular), nullptr);
}

TEST_F(MeshGL, VisibilityCallbackBatchingIdAndQueriesWithoutIndexData)
{
    Mesh* mesh = quad();
    int calls = 0;
    mesh->setVisibleChangedCallback([&calls] { ++calls; });
    // The mesh is visible already, so this is no change and the callback stays quiet. The same
    // holds for the second of the two false calls, which leaves one call in total.
    mesh->setVisible(true);
    EXPECT_EQ(calls, 0);
    mesh->setVisible(false);
    mesh->setVisible(false);
    EXPECT_EQ(calls, 1);

    // One program state, one texture, one set of buffers: one batching id.
    veved2d::GLProgramState* state = veved2d::GLProgramState::create(
        veved2d::GLProgramCache::getInstance()->getGLProgram("Shader3DPosition"));
    Mesh* first = quad();
    // Built from the first mesh's index data, so both use the same buffers and can share a
    // batching id.
    Mesh* second = keep(Mesh::create("second", first->getMeshIndexData()));
    first->setGLProgramState(state);
    second->setGLProgramState(state);
    EXPECT_EQ(first->getMeshCommand().getMaterialID(), second->getMeshCommand().getMaterialID());
    // The blend function does not enter the id, whereas the texture set next does.
    second->setBlendFunc({GL_ONE, GL_ONE});
    EXPECT_EQ(first->getMeshCommand().getMaterialID(), second->getMeshCommand().getMaterialID());
    second->setTexture(spritetest::twoColourTexture("other", 2, 2, veved2d::Color4B(), veved2d::Color4B()));
    EXPECT_NE(first->getMeshCommand().getMaterialID(), second->getMeshCommand().getMaterialID());

    // The queries of a mesh without index data answer 0 or empty.
    Mesh* bare = keep(Mesh::create("bare", nullptr));
    EXPECT_EQ(bare->getIndexCount(), 0);
    EXPECT_EQ(bare->getVertexBuffer(), 0u);
    EXPECT_EQ(bare->getVertexSizeInBytes(), 0);
    EXPECT_EQ(bare->getMeshVertexAttribCount(), 0);
    EXPECT_FALSE(bare->hasVertexAttrib(0));
    // The value -1 marks an attribute that does not exist. The quad answers the same for index 1,
    // because its sole attribute is the position at index 0.
    EXPECT_EQ(bare->getMeshVertexAttribute(0).vertexAttrib, -1);
    EXPECT_EQ(first->getMeshVertexAttribute(1).vertexAttrib, -1);
    EXPECT_EQ(first->getMeshVertexAttribute(0).attribSizeBytes, 12);
    EXPECT_EQ(first->getIndexCount(), 6);
    bare->setMaterial(nullptr);
    EXPECT_EQ(bare->getGLProgramState(), nullptr);

    // Arrays that do not make a mesh: one log line each.
    const std::vector<float> positions = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    // Three vertices need 9 normal floats and 6 texture coordinate floats. The rows give 3 and 4,
    // then an index of 7 where 2 is the highest, then no indices.
    const struct {
        const char* name;
        std::vector<float> normals, texs;
        Mesh::IndexArray indices;
    } refused[] = {
        {"short normals", {0, 0, 1}, {}, {0, 1, 2}},
        {"short texture coordinates", {}, {0, 0, 1, 1}, {0, 1, 2}},
        {"index past the vertices", {}, {}, {0, 1, 7}},
        {"no indices", {}, {}, {}},
    };
    for (const auto& r : refused) {
        const std::string out = testsupport::logOf(
            [&] { EXPECT_EQ(Mesh::create(positions, r.normals, r.texs, r.indices), nullptr) << r.name; });
        // The line count catches a silent refusal as well as one reported twice.
        EXPECT_EQ(testsupport::lineCount(out), 1) << r.name << ": " << out;
    }
}

// The arm's 100 in x, the hand's 10 in y and the pose's 5 in z add up to a shift of (100, 10, 5).
// The quad's corner (-30, -30, 0) moves to (70, -20, 5) and (30, 30, 0) to (130, 40, 5).
TEST_F(MeshGL, SkinnedBoxFollowsTheFirstBoneOutsideTheSkin)
{
    veved2d::NodeData hand;
    hand.id = "hand";
    Mat4::createTranslation(0, 10, 0, &hand.transform);
    veved2d::NodeData arm;
    arm.id = "arm";
    Mat4::createTranslation(100, 0, 0, &arm.transform);
    arm.children = {&hand};
    veved2d::Skeleton3D* skeleton = veved2d::Skeleton3D::create({&arm});
    // Both nodes are locals, and the link between them is needed while create reads the tree. It
    // is cut here, before they go out of scope.
    arm.children.clear();
    skeleton->updateBoneMatrix();
    Mat4 pose;
    Mat4::createTranslation(0, 0, 5, &pose);
    veved2d::MeshSkin* skin = veved2d::MeshSkin::create(skeleton, {"hand"}, {pose});
    Mesh* plain = quad();
    Mesh* skinned = keep(Mesh::create("skinned", plain->getMeshIndexData(), skin));
    EXPECT_EQ(skinned->getAABB()._min, Vec3(70, -20, 5));
    EXPECT_EQ(skinned->getAABB()._max, Vec3(130, 40, 5));
    // The plain mesh shares the index data, so this shows that the skin moves the skinned mesh's
    // own box and not the shared one.
    EXPECT_EQ(plain->getAABB()._min, Vec3(-30, -30, 0));
}

// The light uniforms after a frame drew the mesh.
class MeshLightsGL : public MeshGL {
protected:
    // Opens a configuration member to the tests. Naming it through the derived class satisfies the
    // access rules, yet the result is a pointer to a member of Configuration, so it works on the
    // shared instance and no MaxLights object is created.
    struct MaxLights : veved2d::Configuration {
        static int Configuration::*dir() { return &MaxLights::_maxDirLightInShader; }
    };
    void TearDown() override
    {
        // The configuration is a shared instance that outlives a test, so a maximum of 0 would
        // otherwise reach the tests that follow.
        veved2d::Configuration::getInstance()->*MaxLights::dir() = 1;
        MeshGL::TearDown();
    }
    // Returns the light so that a caller can chain further settings. The flag is matched against
    // the sprite's light mask: flag 2 with mask 1 shares no bit, so that light is left out.
    veved2d::BaseLight* add(veved2d::BaseLight* light, unsigned flag = 1)
    {
        light->setLightFlag(flag);
        scene->addChild(light);
        return light;
    }
    Mesh* litQuad()
    {
        // Normals are required here, since a mesh without them does not take the lit path.
        Mesh* mesh = quad(true);
        mesh->setMaterial(veved2d::Sprite3DMaterial::createBuiltInMaterial(Kind::DIFFUSE_NOTEX, false));
        return mesh;
    }
};

TEST_F(MeshLightsGL, LitPathFillsTheConfiguredSlotsInSceneOrder)
{
    add(veved2d::DirectionLight::create(Vec3(0, 0, -2), veved2d::Color3B(255, 0, 0)));
    add(veved2d::DirectionLight::create(Vec3(0, -1, 0), veved2d::Color3B(0, 255, 0)));
    add(veved2d::PointLight::create(Vec3(1, 2, 3), veved2d::Color3B(0, 0, 255), 4.0f));
    add(veved2d::AmbientLight::create(veved2d::Color3B(255, 255, 255)), 2); // masked out
    Mesh* mesh = litQuad();
    show(mesh)->setLightMask(1);
    frame();
    // Colours are scaled from 0..255 to 0..1. The red directional light was added before the green
    // one and so holds the first slot.
    EXPECT_EQ(uniform(mesh, "u_DirLightSourceColor", 3), (std::vector<float>{1, 0, 0}));
    // The light was created with (0, 0, -2); the shader receives it at unit length.
    EXPECT_EQ(uniform(mesh, "u_DirLightSourceDirection", 3), (std::vector<float>{0, 0, -1}));
    EXPECT_EQ(uniform(mesh, "u_PointLightSourceColor", 3), (std::vector<float>{0, 0, 1}));
    EXPECT_EQ(uniform(mesh, "u_PointLightSourcePosition", 3), (std::vector<float>{1, 2, 3}));
    // The range of 4 is sent as its inverse, 1 / 4 = 0.25.
    EXPECT_EQ(uniform(mesh, "u_PointLightSourceRangeInverse", 1), (std::vector<float>{0.25f}));
    EXPECT_EQ(uniform(mesh, "u_AmbientLightSourceColor", 3), (std::vector<float>{0, 0, 0}));
}

TEST_F(MeshLightsGL, AmbientOnlyAndADirectionalMaximumOfZero)
{
    add(veved2d::AmbientLight::create(veved2d::Color3B(255, 128, 0)))->setIntensity(0.5f);
    Mesh* mesh = litQuad();
    show(mesh);
    frame();
    const std::vector<float> ambient = uniform(mesh, "u_AmbientLightSourceColor", 3);
    EXPECT_FLOAT_EQ(ambient[0], 0.5f);
    // 128 / 255 * 0.5 is about 0.251.
    EXPECT_NEAR(ambient[1], 0.251f, 1e-3f);
    EXPECT_FLOAT_EQ(ambient[2], 0.0f);
    // With no directional light in the scene the slot is filled with zeros, not left at an old
    // value.
    EXPECT_EQ(uniform(mesh, "u_DirLightSourceColor", 3), (std::vector<float>{0, 0, 0}));

    // Set before the next mesh is made and drawn. A directional light is then present in the
    // scene, but there is no slot to put it in.
    veved2d::Configuration::getInstance()->*MaxLights::dir() = 0;
    add(veved2d::DirectionLight::create(Vec3(0, 0, -1), veved2d::Color3B(255, 0, 0)));
    Mesh* fresh = litQuad();
    show(fresh);
    frame();
    veved2d::UniformValue* colours = fresh->getGLProgramState()->getUniformValue("u_DirLightSourceColor");
    ASSERT_NE(colours, nullptr);
    // A light array that was sent is stored as a pointer, as the point light colours below are.
    // The plain value type shows that nothing was assigned to the directional one.
    EXPECT_EQ(colours->getType(), veved2d::UniformValue::Type::VALUE) << "never sent";
    EXPECT_EQ(fresh->getGLProgramState()->getUniformValue("u_PointLightSourceColor")->getType(),
              veved2d::UniformValue::Type::POINTER);
}

TEST_F(MeshLightsGL, WithoutNormalsOnlyAmbientLightTintsTheColour)
{
    add(veved2d::DirectionLight::create(Vec3(0, 0, -1), veved2d::Color3B(255, 255, 255)));
    Mesh* mesh = quad();
    mesh->setMaterial(veved2d::Sprite3DMaterial::createBuiltInMaterial(Kind::UNLIT_NOTEX, false));
    veved2d::Sprite3D* sprite = show(mesh);
    sprite->setColor(veved2d::Color3B(255, 255, 0));
    frame();
    // The sprite's yellow arrives unchanged: the white directional light has no influence on a
    // mesh without normals.
    EXPECT_EQ(uniform(mesh, "u_color", 4), (std::vector<float>{1, 1, 0, 1}));
    EXPECT_TRUE(near(centre(), 255, 255, 0, 2));

    add(veved2d::AmbientLight::create(veved2d::Color3B(255, 128, 0)))->setIntensity(0.5f);
    frame();
    const std::vector<float> tinted = uniform(mesh, "u_color", 4);
    // Each colour channel is multiplied by the ambient light: 1 * 0.5, then 1 * 128 / 255 * 0.5,
    // then 0. Alpha stays at 1, so the tint does not make the mesh transparent.
    EXPECT_FLOAT_EQ(tinted[0], 0.5f);
    EXPECT_NEAR(tinted[1], 0.251f, 1e-3f);
    EXPECT_FLOAT_EQ(tinted[2], 0.0f);
    EXPECT_FLOAT_EQ(tinted[3], 1.0f);
}

} // namespace
} // namespace modeltest
