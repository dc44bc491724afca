/*
 * Checks camera background brushes by drawing with a real GL context and reading pixels, depth and
 * GL state back. A brush set on a camera paints before that camera's scene content; some tests run
 * whole frames to see this, others call drawBackground directly to look at one brush alone.
 * ProbeNode inspects the framebuffer in the middle of a frame, and LoggingBrush records when each
 * camera clears. The suite runs with vertex array objects as detected and again with them off.
 */
#include "engine/base/settings/Configuration.h"
#include "engine/platform/view/GL.h"
#include "engine/renderer/commands/CustomCommand.h"
#include "engine/scene2d/nodes/Camera.h"
#include "engine/scene2d/nodes/Scene.h"
#include "engine/scene3d/environment/CameraBackgroundBrush.h"
#include "engine/scene3d/environment/Skybox.h"
#include "engine/scene3d/environment/TextureCube.h"

#include "CubeFaceFiles.h"
#include "support/GLTestFixture.h"
#include "support/VAOSwitch.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace camera_brush_gl_test {

using veved2d::Camera;
using veved2d::CameraBackgroundBrush;
using veved2d::Color4F;
using veved2d::Mat4;

// Runs a function from a custom command while the renderer draws.
class ProbeNode : public veved2d::Node {
public:
    static ProbeNode* create(std::function<void()> probe)
    {
        auto* node = new ProbeNode();
        node->init();
        node->_probe = std::move(probe);
        node->autorelease();
        return node;
    }
    void draw(veved2d::Renderer* renderer, const Mat4& transform, uint32_t flags) override
    {
        _command.init(_globalZOrder, transform, flags);
        _command.func = _probe;
        // The renderer is handed a pointer and runs the command later in the frame, so the command
        // is a member and the node must live until then.
        renderer->addCommand(&_command);
    }

private:
    veved2d::CustomCommand _command;
    std::function<void()> _probe;
};

// Logs "brush@<camera flag>:<viewport size>" for every clear and counts its
// own destruction.
class LoggingBrush : public CameraBackgroundBrush {
public:
    // log and freed belong to the caller and must outlive the brush, whose destructor still writes
    // to freed.
    static LoggingBrush* create(std::vector<std::string>* log, int* freed)
    {
        auto* brush = new LoggingBrush();
        brush->_log = log;
        brush->_freed = freed;
        brush->autorelease();
        return brush;
    }
    void drawBackground(Camera* camera) override
    {
        GLint viewport[4] = {0, 0, 0, 0};
        glGetIntegerv(GL_VIEWPORT, viewport);
        _log->push_back("brush@" + std::to_string(camera->getCameraFlag()) + ":" + std::to_string(viewport[2]) + "x"
                       + std::to_string(viewport[3]));
    }
    // Reports itself invalid to show that the camera calls drawBackground whatever this returns.
    bool isValid() override { return false; }

protected:
    ~LoggingBrush() override { ++*_freed; }
    std::vector<std::string>* _log = nullptr;
    int* _freed = nullptr;
};

float depthAt(int x, int y)
{
    // A depth lies between 0 and 1, so a -1 left in place means the read gave nothing.
    float depth = -1;
    glReadPixels(x, y, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    return depth;
}

class CameraBrushGL : public cube_face_files::RunningSceneGL {
protected:
    void SetUp() override
    {
        RunningSceneGL::SetUp();
        // Blue is what shows wherever no brush paints. The base set-up has to come first, as it
        // prepares the window and the running scene.
        renderer()->setClearColor(Color4F(0, 0, 1, 1));
    }

    // A depth state unlike the one the brushes set, depth buffer at 0.
    static void presetDepthState()
    {
        // glClear writes depth only while the depth mask is on, so the mask is switched off last.
        // The clear value goes back to 1 so that later clears do not inherit the 0.
        glDepthMask(GL_TRUE);
        glClearDepth(0.0);
        glClear(GL_DEPTH_BUFFER_BIT);
        glClearDepth(1.0);
        glDisable(GL_DEPTH_TEST);
        glDepthFunc(GL_GREATER);
        glDepthMask(GL_FALSE);
    }

    std::array<std::string, 6> faces() { return cube_face_files::writeFaces(dir, 4); }
};

TEST_P(CameraBrushGL, TypesValidityAndCameraDefaults)
{
    EXPECT_EQ(camera->getBackgroundBrush(), nullptr);
    EXPECT_FALSE(camera->isBrushValid());
    const auto f = faces();
    // Listed in the order of their type numbers, 0 to 3, which the loop below relies on.
    CameraBackgroundBrush* brushes[] = {
        CameraBackgroundBrush::createNoneBrush(), CameraBackgroundBrush::createDepthBrush(1),
        CameraBackgroundBrush::createColorBrush(Color4F(1, 0, 0, 1), 1),
        CameraBackgroundBrush::createSkyboxBrush(f[0], f[1], f[2], f[3], f[4], f[5])};
    for (int type = 0; type < 4; ++type) {
        ASSERT_NE(brushes[type], nullptr) << type;
        EXPECT_EQ(static_cast<int>(brushes[type]->getBrushType()), type);
        camera->setBackgroundBrush(brushes[type]);
        EXPECT_TRUE(camera->isBrushValid()) << type;
    }
    EXPECT_EQ(CameraBackgroundBrush::createSkyboxBrush(f[0], f[1], dir / "none.png", f[3], f[4], f[5]), nullptr);
    camera->setBackgroundBrush(nullptr);
}

TEST_P(CameraBrushGL, DepthBrushSetsAllDepthKeepsColoursAndRestoresDepthState)
{
    auto* brush = keep(CameraBackgroundBrush::createDepthBrush(1));
    // GL writes no depth while the depth test is off or the mask is closed, so the brush must set
    // its own state to get from 0 to 1, and then put this one back.
    presetDepthState();
    readFrame();
    const auto before = lastFrame;
    renderer()->clearDrawStats();
    brush->drawBackground(camera);
    readFrame();
    EXPECT_EQ(lastFrame, before) << "colours untouched";
    for (int y : {0, kHeight / 2, kHeight - 1})
        for (int x : {0, kWidth / 2, kWidth - 1})
            EXPECT_FLOAT_EQ(depthAt(x, y), 1.0f) << x << "," << y;
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    GLint func = 0;
    glGetIntegerv(GL_DEPTH_FUNC, &func);
    EXPECT_EQ(func, GL_GREATER);
    GLboolean mask = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
    EXPECT_EQ(mask, GL_FALSE);
    // The brush was called outside a frame, so the counters hold its draw alone.
    EXPECT_EQ(renderer()->getDrawnBatches(), 1);
    EXPECT_EQ(renderer()->getDrawnVertices(), 4);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_P(CameraBrushGL, ColourBrushBlendsOverTheFrameResetsDepthAndFollowsSetColor)
{
    auto* brush = CameraBackgroundBrush::createColorBrush(Color4F(1, 0, 0, 0.5f), 1);
    camera->setBackgroundBrush(brush);
    float depthSeen = -1;
    scene->addChild(ProbeNode::create([&] { depthSeen = depthAt(kWidth / 2, kHeight / 2); }));
    frame();
    // Red at half alpha over the blue clear colour gives 0.5 * 255 = 127.5 in both channels; the
    // tolerance of 2 absorbs the rounding.
    EXPECT_TRUE(near(pixel(kWidth / 2, kHeight / 2), 127, 0, 128, 2));
    EXPECT_TRUE(near(pixel(0, 0), 127, 0, 128, 2));
    EXPECT_FLOAT_EQ(depthSeen, 1.0f);

    // Out-of-range channels are clamped.
    brush->setColor(Color4F(-3, 7, 0, 1));
    frame();
    EXPECT_TRUE(near(pixel(kWidth / 2, kHeight / 2), 0, 255, 0));
}

TEST_P(CameraBrushGL, EachCameraClearsOnceAFrameBeforeItsVisitInOrderAndItsViewport)
{
    std::vector<std::string> log;
    int freed = 0;
    auto* second = Camera::createOrthographic(kWidth, kHeight, -1024, 1024);
    second->setCameraFlag(2);
    second->setDepth(1);
    scene->addChild(second);
    scene->addChild(ProbeNode::create([&] {
        log.push_back("visit@" + std::to_string(Camera::getVisitingCamera()->getCameraFlag()));
    }));
    second->setCameraMask(3);
    // The probe was added last, so it is at the back. Mask 3 joins the flags 1 and 2, so both
    // cameras draw it.
    scene->getChildren().back()->setCameraMask(3);
    auto* brush = LoggingBrush::create(&log, &freed);
    camera->setBackgroundBrush(brush);
    second->setBackgroundBrush(brush);
    // Invalid brushes clear all the same.
    EXPECT_FALSE(camera->isBrushValid());
    frame();
    // The first frame's entries are dropped, so the log below covers exactly one frame.
    log.clear();
    frame();
    const std::string vp = std::to_string(kWidth) + "x" + std::to_string(kHeight);
    // The probe logs from inside the renderer, so this order also shows that the first camera's
    // commands have run before the second camera's brush is called.
    EXPECT_EQ(log, (std::vector<std::string>{"brush@1:" + vp, "visit@1", "brush@2:" + vp, "visit@2"}));

    // Freed once, with its last holder.
    second->removeFromParent();
    frame();
    EXPECT_EQ(freed, 0);
    // This drops the last reference, so the destructor runs at once, while freed is still in
    // scope.
    camera->setBackgroundBrush(CameraBackgroundBrush::createNoneBrush());
    EXPECT_EQ(freed, 1);
    frame();
    EXPECT_EQ(freed, 1);
}

TEST_P(CameraBrushGL, SkyBoxBrushShowsTheViewDirectionTurnsButDoesNotMove)
{
    const auto f = faces();
    auto* brush = CameraBackgroundBrush::createSkyboxBrush(f[0], f[1], f[2], f[3], f[4], f[5]);
    ASSERT_NE(brush, nullptr);
    camera->setBackgroundBrush(brush);
    camera->setRotation3D(veved2d::Vec3(0, 0, 0));
    renderer()->clearDrawStats();
    frame();
    // Looking down -z.
    EXPECT_TRUE(near(pixel(kWidth / 2, kHeight / 2), 255, 0, 255));

    camera->setPosition3D(camera->getPosition3D() + veved2d::Vec3(50, -30, 200));
    frame();
    EXPECT_TRUE(near(pixel(kWidth / 2, kHeight / 2), 255, 0, 255)) << "moved, not turned";

    camera->setRotation3D(veved2d::Vec3(0, 90, 0));
    frame();
    const veved2d::Color4B turned = pixel(kWidth / 2, kHeight / 2);
    // Red is the +x face and green the -x face; accepting either leaves the sense of the turn
    // open.
    EXPECT_TRUE(near(turned, 255, 0, 0) || near(turned, 0, 255, 0)) << "an x face after a quarter turn";

    // The camera still looks at an x face, so the blue read below cannot be the +z face, which has
    // the same colour as the clear.
    static_cast<veved2d::CameraBackgroundSkyBoxBrush*>(brush)->setActived(false);
    EXPECT_FALSE(camera->isBrushValid());
    frame();
    EXPECT_TRUE(near(pixel(kWidth / 2, kHeight / 2), 0, 0, 255)) << "deactivated: the clear colour";
}

TEST_P(CameraBrushGL, SkyBoxBrushCountsOneDrawOfEightVertices)
{
    const auto f = faces();
    auto* brush = keep(CameraBackgroundBrush::createSkyboxBrush(f[0], f[1], f[2], f[3], f[4], f[5]));
    renderer()->clearDrawStats();
    brush->drawBackground(camera);
    EXPECT_EQ(renderer()->getDrawnBatches(), 1);
    EXPECT_EQ(renderer()->getDrawnVertices(), 8);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// True only permits vertex array objects; where the context does not support them, both runs take
// the same path.
INSTANTIATE_TEST_SUITE_P(VAO, CameraBrushGL, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "Detected" : "Off";
                         });

} // namespace camera_brush_gl_test
