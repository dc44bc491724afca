/*
 * Draws a cube from vertex and index buffers with a two-pass material loaded from a file, then
 * checks the GL draw count and the resulting pixels. The test node builds the buffers, binds its
 * vertex layout to the program state of each pass, and queues one mesh command whenever it is
 * drawn. The suite runs twice, and the vertex array switch is set in SetUp, before a cube and its
 * bindings exist.
 */
#include "engine/base/settings/Configuration.h"
#include "engine/base/Director.h"
#include "engine/renderer/shaders/GLProgramState.h"
#include "engine/renderer/buffers/IndexBuffer.h"
#include "engine/renderer/materials/Material.h"
#include "engine/renderer/commands/MeshCommand.h"
#include "engine/renderer/materials/Pass.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/materials/Technique.h"
#include "engine/renderer/buffers/VertexAttribBinding.h"
#include "engine/renderer/buffers/VertexBuffer.h"
#include "engine/scene2d/nodes/Node.h"
#include "engine/scene2d/nodes/Scene.h"
#include "engine/scene3d/nodes/MeshIndexData.h"
#include "engine/scene3d/nodes/MeshVertexData.h"

#include "engine/renderer/gl/MaterialFiles.h"
#include "support/GLTestFixture.h"
#include "support/TempDir.h"
#include "support/VAOSwitch.h"

#include <memory>
#include <string>

namespace {

using testsupport::GLCallCounter::count;
using veved2d::Material;

// A cube held in a vertex and an index buffer, drawn with its material
// through one mesh command per frame.
class CubeNode : public veved2d::Node {
public:
    static CubeNode* create(Material* material)
    {
        auto* node = new CubeNode();
        node->init();
        node->initCube(material);
        // The caller gets no reference of its own; the node lives on because the test adds it to
        // the scene before a frame runs.
        node->autorelease();
        return node;
    }

    ~CubeNode() override
    {
        if (_material)
            _material->release();
        // _mesh is not released here: it was fetched from _vertexData without a retain, so it is
        // only valid while _vertexData is held.
        if (_vertexData)
            _vertexData->release();
    }

    void draw(veved2d::Renderer* renderer, const veved2d::Mat4& transform, uint32_t flags) override
    {
        veved2d::IndexBuffer* indices = _mesh->getIndexBuffer();
        // One command is enough for both passes, since the material it carries holds them. The
        // index type must match the unsigned short faces built in initCube.
        _command.init(0.0f, _material, _mesh->getMeshVertexData()->getVertexBuffer()->getVBO(), indices->getVBO(),
                      GL_TRIANGLES, GL_UNSIGNED_SHORT, indices->getIndexNumber(), transform, flags);
        // The renderer is given the address of a member, so the command outlives this call and the
        // node must stay alive until the frame is rendered.
        renderer->addCommand(&_command);
    }

private:
    void initCube(Material* material)
    {
        const float s = 30.0f;
        const float positions[8 * 3] = {-s, -s, -s, s, -s, -s, s, s, -s, -s, s, -s,
                                        -s, -s, s,  s, -s, s,  s, s, s,  -s, s, s};
        // Six faces of two triangles each: 6 * 2 * 3 = 36 indices into the eight shared corners.
        const unsigned short faces[36] = {0, 1, 2, 0, 2, 3, 4, 6, 5, 4, 7, 6, 0, 4, 5, 0, 5, 1,
                                          3, 2, 6, 3, 6, 7, 1, 5, 6, 1, 6, 2, 0, 3, 7, 0, 7, 4};
        veved2d::MeshData record;
        record.vertices.assign(positions, positions + 8 * 3);
        // Positions are the only attribute: three floats, 12 bytes per vertex.
        record.attributes = {veved2d::MeshVertexAttrib{3, GL_FLOAT, 0, 12}};
        record.subMeshIndices.emplace_back(faces, faces + 36);
        _vertexData = veved2d::MeshVertexData::create(record);
        // Create hands over no lasting reference, so this retain pairs with the release in the
        // destructor. The material below is held the same way.
        _vertexData->retain();
        _mesh = _vertexData->getMeshIndexDataByIndex(0);
        _material = material;
        _material->retain();
        _material->setTarget(this);
        // As a mesh does: one binding per pass.
        for (veved2d::Technique* technique : material->getTechniques())
            for (veved2d::Pass* pass : technique->getPasses())
                pass->setVertexAttribBinding(veved2d::VertexAttribBinding::create(_mesh, pass->getGLProgramState()));
    }

    Material* _material = nullptr;
    veved2d::MeshVertexData* _vertexData = nullptr;
    veved2d::MeshIndexData* _mesh = nullptr;
    veved2d::MeshCommand _command;
};

// Run with vertex array objects as detected and with them forced off.
class MaterialMeshGL : public testsupport::GLTestFixture, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        GLTestFixture::SetUp();
        // Vertex arrays stay on only if the parameter asks for them and the driver supports them,
        // so "AsDetected" may also run with them off.
        vaoSwitch = std::make_unique<testsupport::VAOSwitch>(
            GetParam() && veved2d::Configuration::getInstance()->supportsVertexArrayObject());
    }
    void TearDown() override
    {
        // The switch is undone before the base fixture tears down, the reverse of the order in
        // SetUp.
        vaoSwitch.reset();
        GLTestFixture::TearDown();
    }

    std::unique_ptr<testsupport::VAOSwitch> vaoSwitch;
};

TEST_P(MaterialMeshGL, CubeInBuffersShowsBothPassesOfItsMaterial)
{
    testsupport::TempDir dir;
    materialtest::Files files;
    files.vertexShader = dir.write("cube.vsh", materialtest::vertexShaderSource());
    const std::string red = dir.write("red.fsh", "void main() { gl_FragColor = vec4(1.0, 0.0, 0.0, 1.0); }\n");
    const std::string blue = dir.write("blue.fsh", "void main() { gl_FragColor = vec4(0.0, 0.0, 1.0, 1.0); }\n");
    Material* material = Material::createWithFilename(dir.write("cube.material", files.twoPasses(red, blue)));
    ASSERT_NE(material, nullptr);
    // Guards the draw count below: with a single pass loaded, that check would fail for the wrong
    // reason.
    ASSERT_EQ(material->getTechnique()->getPassCount(), 2);

    veved2d::Scene* scene = veved2d::Scene::create();
    CubeNode* cube = CubeNode::create(material);
    cube->setPosition(kWidth / 2.0f, kHeight / 2.0f);
    // The 45 degree turn alone widens the cube from 30 to about 30 * 1.414 = 42 points on each
    // side, which is what the probes 40 points from the centre rely on.
    cube->setRotation3D(veved2d::Vec3(30, 45, 0));
    scene->addChild(cube);
    director->runWithScene(scene);
    // Cleared after the scene is started, so that only calls made from here on are counted.
    testsupport::GLCallCounter::reset();
    frame();
    EXPECT_EQ(count("glDrawElements"), 2) << "one draw per pass";
    EXPECT_TRUE(near(pixel(kWidth / 2, kHeight / 2), 255, 0, 255)) << "red, then blue added";
    EXPECT_TRUE(near(pixel(4, 4), 0, 0, 0)) << "only the cube is drawn";
    // Half its side is 30 points: turned, it reaches further.
    EXPECT_TRUE(near(pixel(kWidth / 2 + 40, kHeight / 2), 255, 0, 255)) << "the cube is turned";
    EXPECT_TRUE(near(pixel(kWidth / 2 - 40, kHeight / 2), 255, 0, 255)) << "the cube is turned";
}

INSTANTIATE_TEST_SUITE_P(VAO, MaterialMeshGL, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "AsDetected" : "Off";
                         });

} // namespace
