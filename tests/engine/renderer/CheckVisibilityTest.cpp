/*
 * Checks when Renderer::checkVisibility rejects a box and how a 3D command gets its depth, both of
 * which depend on the camera being visited. The fixture builds a director on a headless view, and
 * a test that needs a running scene calls runScene before asking for its default camera. Tests
 * then set the visiting camera by hand instead of rendering with it. That camera is static state
 * shared by the whole process, so teardown clears it.
 */
#include "engine/base/Director.h"
#include "engine/renderer/commands/CustomCommand.h"
#include "engine/renderer/Renderer.h"
#include "engine/scene2d/nodes/Camera.h"
#include "engine/scene2d/nodes/Scene.h"

#include "support/HeadlessGLView.h"
#include "support/TestClock.h"

#include <gtest/gtest.h>

namespace {

using veved2d::Director;
using veved2d::Mat4;
using veved2d::Size;

// Makes a camera the visiting one, as a scene does while rendering.
struct VisitingCamera : veved2d::Camera {
    static void set(veved2d::Camera* camera) { _visitingCamera = camera; }
};

// A 480 x 320 view with the 2D projection, so the default camera maps world
// points to the same window points.
class RendererCulling : public ::testing::Test {
protected:
    void SetUp() override
    {
        director = Director::getInstance();
        auto* view = new testsupport::HeadlessGLView(480, 320, &record);
        view->setDesignResolutionSize(480, 320, veved2d::ResolutionPolicy::EXACT_FIT);
        director->setOpenGLView(view);
        // Drops the reference that came with new; from here on the view lives by the director's
        // hold on it.
        view->release();
        director->setProjection(Director::Projection::_2D);
    }
    void TearDown() override
    {
        // Cleared before the director ends, so the static pointer does not lead the next test to a
        // camera of this one.
        VisitingCamera::set(nullptr);
        director->end();
        director->mainLoop();
    }

    void runScene()
    {
        scene = veved2d::Scene::create();
        director->runWithScene(scene);
        // Moves the test clock by about one frame at 60 Hz, so the loop turn below sees time pass.
        clock.advanceMicroseconds(16667);
        director->mainLoop();
        ASSERT_EQ(director->getRunningScene(), scene);
    }

    static Mat4 at(float x, float y)
    {
        Mat4 m;
        Mat4::createTranslation(x, y, 0.0f, &m);
        return m;
    }

    testsupport::TestClock clock;
    testsupport::ViewRecord record;
    Director* director = nullptr;
    veved2d::Scene* scene = nullptr;
};

TEST_F(RendererCulling, NothingIsCulledWithoutTheDefaultCamera)
{
    auto* renderer = director->getRenderer();
    // runScene has not been called yet, so even a box thousands of points outside the 480 x 320
    // view counts as visible.
    EXPECT_TRUE(renderer->checkVisibility(at(-5000, -5000), Size(10, 10))) << "no running scene";

    runScene();
    // Covers the same 480 x 320 area but is not the scene's default camera, so the box far outside
    // is still kept.
    veved2d::Camera* other = veved2d::Camera::createOrthographic(480, 320, -1024, 1024);
    VisitingCamera::set(other);
    EXPECT_TRUE(renderer->checkVisibility(at(-5000, -5000), Size(10, 10)));
}

TEST_F(RendererCulling, TheDefaultCameraCullsBoxesOutsideTheVisibleRectangle)
{
    runScene();
    VisitingCamera::set(scene->getDefaultCamera());
    auto* renderer = director->getRenderer();

    // A 100 x 100 box: its centre is 50 right of the translation.
    struct Case {
        float x, y;
        bool visible;
    };
    // Overlap decides, not the centre: x = -80 spans -80 to 20 and reaches the view, x = -120 ends
    // at -20 and does not. At y = 400 the box starts above the top edge at 320.
    const Case cases[] = {
        {100, 100, true},
        {-80, 100, true},   // centre at -30, its half extent reaches in
        {-120, 100, false}, // centre at -70
        {100, 400, false},
        {100, 250, true},   // centre at 300, top edge 320
    };
    for (const auto& c : cases)
        EXPECT_EQ(renderer->checkVisibility(at(c.x, c.y), Size(100, 100)), c.visible) << c.x << ", " << c.y;
}

TEST_F(RendererCulling, A3DCommandTakesItsDepthInTheVisitingCamerasView)
{
    VisitingCamera::set(veved2d::Camera::createOrthographic(480, 320, -1024, 1024));
    Mat4 transform;
    // The camera keeps its initial place at the origin and looks down the negative z axis, so z =
    // -7 lies 7 in front of it; the x and y shifts do not matter.
    Mat4::createTranslation(10.0f, 20.0f, -7.0f, &transform);
    veved2d::CustomCommand cmd;
    cmd.init(0.0f, transform, veved2d::RenderCommand::FLAGS_RENDER_AS_3D);
    EXPECT_TRUE(cmd.is3D());
    EXPECT_FLOAT_EQ(cmd.getDepth(), 7.0f);

    VisitingCamera::set(nullptr);
    // The identity transform has no z shift, so a depth of 7 can only be left over from the first
    // init.
    cmd.init(0.0f, Mat4::IDENTITY, veved2d::RenderCommand::FLAGS_RENDER_AS_3D);
    EXPECT_FLOAT_EQ(cmd.getDepth(), 7.0f) << "without a visiting camera the depth stays";
}

} // namespace
