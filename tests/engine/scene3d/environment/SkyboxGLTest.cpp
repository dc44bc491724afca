/*
 * Renders a sky box in a live GL scene and judges it mainly by single pixels read back after a
 * frame. SetUp aims a 90 degree camera down -z and builds the sky box from six one-colour faces;
 * the tests then change colour, camera, texture or buffers and compare. NearGeometry supplies
 * depth for the sky to lose against, and NamedSkybox exposes GL names so that a reload can be
 * followed. The suite runs twice, with its parameter true and then false.
 */
#include "engine/base/settings/Configuration.h"
#include "engine/platform/view/GL.h"
#include "engine/renderer/commands/CustomCommand.h"
#include "engine/scene2d/nodes/Camera.h"
#include "engine/scene2d/nodes/Scene.h"
#include "engine/scene3d/environment/Skybox.h"
#include "engine/scene3d/environment/TextureCube.h"

#include "CubeFaceFiles.h"
#include "support/GLTestFixture.h"
#include "support/VAOSwitch.h"

#include <array>
#include <memory>
#include <string>

namespace skybox_gl_test {

using veved2d::Camera;
using veved2d::Color4F;
using veved2d::Mat4;
using veved2d::Skybox;

// An opaque 3D command that paints the left half green at depth 0.5.
class NearGeometry : public veved2d::Node {
public:
    static NearGeometry* create()
    {
        auto* node = new NearGeometry();
        node->init();
        node->autorelease();
        return node;
    }
    void draw(veved2d::Renderer* renderer, const Mat4& transform, uint32_t flags) override
    {
        // The command is a member because the renderer gets its address here and runs the callback
        // later, after draw has returned.
        _command.init(_globalZOrder, transform, flags);
        _command.set3D(true);
        _command.func = [] {
            // glClear obeys the scissor box and the depth mask, so this clear paints x 0 to 79 and
            // leaves the right half's colour and depth alone.
            glEnable(GL_SCISSOR_TEST);
            glScissor(0, 0, 80, 120);
            glClearColor(0, 1, 0, 1);
            glClearDepth(0.5);
            glDepthMask(GL_TRUE);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            // Scissor and clear depth go back to their defaults, or the next full clear would stop
            // at x 79 and write 0.5.
            glDisable(GL_SCISSOR_TEST);
            glClearDepth(1.0);
        };
        renderer->addCommand(&_command);
    }

private:
    veved2d::CustomCommand _command;
};

// A sky box that shows its GL names.
class NamedSkybox : public Skybox {
public:
    // Runs init without face files, so the caller has to hand over a texture before a frame can
    // show a sky.
    static NamedSkybox* make()
    {
        auto* skybox = new NamedSkybox();
        skybox->init();
        skybox->autorelease();
        return skybox;
    }
    std::array<uint32_t, 3> names() const { return {_vao, _vertexBuffer, _indexBuffer}; }
};

class SkyboxGL : public cube_face_files::RunningSceneGL {
protected:
    void SetUp() override
    {
        RunningSceneGL::SetUp();
        renderer()->setClearColor(Color4F(0, 0, 0, 1));
        camera->initPerspective(90, float(kWidth) / kHeight, 1, 1000);
        camera->setRotation3D(veved2d::Vec3(0, 0, 0));
        const auto f = cube_face_files::writeFaces(dir, 4);
        skybox = Skybox::create(f[0], f[1], f[2], f[3], f[4], f[5]);
        ASSERT_NE(skybox, nullptr);
        skybox->setCameraMask(0xFFFF);
    }

    // The middle pixel lies on the view axis, so it shows the face the camera points at.
    veved2d::Color4B centre() const { return pixel(kWidth / 2, kHeight / 2); }

    Skybox* skybox = nullptr;
};

TEST_P(SkyboxGL, TintedByTheNodeColourAndFollowsTurnsNotMoves)
{
    scene->addChild(skybox);
    frame();
    EXPECT_TRUE(near(centre(), 255, 0, 255)) << "-z face, white node";
    // The node colour multiplies the texel: magenta (255, 0, 255) times red (255, 0, 0) leaves
    // (255, 0, 0).
    skybox->setColor(veved2d::Color3B(255, 0, 0));
    frame();
    EXPECT_TRUE(near(centre(), 255, 0, 0)) << "tinted red";
    skybox->setColor(veved2d::Color3B(255, 255, 255));

    camera->setPosition3D(camera->getPosition3D() + veved2d::Vec3(40, 70, -300));
    frame();
    EXPECT_TRUE(near(centre(), 255, 0, 255)) << "moved, not turned";
    camera->setRotation3D(veved2d::Vec3(90, 0, 0));
    frame();
    const veved2d::Color4B turned = centre();
    // Either y face passes, blue or yellow, so the test does not fix which way a positive turn
    // about x tilts the view.
    EXPECT_TRUE(near(turned, 0, 0, 255) || near(turned, 255, 255, 0)) << "a y face after a quarter turn about x";
}

TEST_P(SkyboxGL, ShowsBehindOpaqueGeometryOnlyWhereTheDepthIsFar)
{
    scene->addChild(NearGeometry::create());
    scene->addChild(skybox);
    frame();
    EXPECT_TRUE(near(pixel(20, 60), 0, 255, 0)) << "geometry kept";
    EXPECT_TRUE(near(pixel(100, 60), 255, 0, 255)) << "sky where the depth is far";
}

TEST_P(SkyboxGL, ResettingTheHeldTextureKeepsItAndItDrawsAfterReload)
{
    scene->addChild(skybox);
    veved2d::TextureCube* texture = skybox->getTexture();
    ASSERT_NE(texture, nullptr);
    const unsigned int references = texture->getReferenceCount();
    // Setting the texture already held must balance its retain and release, or the count would
    // drift with each call.
    skybox->setTexture(texture);
    EXPECT_EQ(texture->getReferenceCount(), references);
    skybox->reload();
    frame();
    EXPECT_TRUE(near(centre(), 255, 0, 255));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_P(SkyboxGL, ReloadMakesNewBuffersAndDeletesTheOldOnes)
{
    NamedSkybox* named = keep(NamedSkybox::make());
    const auto before = named->names();
    named->reload();
    const auto after = named->names();
    EXPECT_TRUE(glIsBuffer(after[1]) && glIsBuffer(after[2]));
    // The old names must be dead, which also proves that the new ones differ from them.
    EXPECT_FALSE(glIsBuffer(before[1]));
    EXPECT_FALSE(glIsBuffer(before[2]));
    if (veved2d::Configuration::getInstance()->supportsVertexArrayObject()) {
        EXPECT_TRUE(glIsVertexArray(after[0]));
        EXPECT_FALSE(glIsVertexArray(before[0]));
    }
    // This box has no faces of its own, so it borrows the fixture's texture for the frame.
    named->setTexture(skybox->getTexture());
    scene->addChild(named);
    frame();
    EXPECT_TRUE(near(centre(), 255, 0, 255));
}

TEST_P(SkyboxGL, WithoutAVisitingCameraNothingIsDrawn)
{
    // The box never joins the scene here, so keep holds it; draw is then called directly, outside
    // a camera's visit.
    keep(skybox);
    renderer()->clearDrawStats();
    skybox->draw(renderer(), Mat4::IDENTITY, 0);
    renderer()->render();
    EXPECT_EQ(renderer()->getDrawnBatches(), 0);
    EXPECT_EQ(Skybox::create(dir / "a.png", dir / "b.png", dir / "c.png", dir / "d.png", dir / "e.png",
                             dir / "f.png"),
              nullptr);
}

INSTANTIATE_TEST_SUITE_P(VAO, SkyboxGL, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "Detected" : "Off";
                         });

} // namespace skybox_gl_test
