/*
 * Checks the cameras of a scene and the mapping between world points and window points. A scene
 * lists cameras that have joined it, either by being in its running tree or through setScene, and
 * keeps them sorted by depth. The tests follow that list through entering, removal, depth changes
 * and destruction in either order. The rest compares projected points with known window positions,
 * which needs a director with a view of fixed size.
 */
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Director.h"
#include "engine/base/math/Quaternion.h"
#include "engine/scene2d/nodes/Camera.h"
#include "engine/scene2d/nodes/Scene.h"

#include "support/HeadlessGLView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace veved2d {
namespace scene_camera_test {

constexpr float kWinWidth = 480;
constexpr float kWinHeight = 320;

// A 480 x 320 window without GL; the director is purged afterwards.
class SceneCameraTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        director = Director::getInstance();
        // The view comes first, because setting a projection depends on the size of the window.
        testsupport::installHeadlessView(director, kWinWidth, kWinHeight, &record);
        director->setProjection(Director::Projection::_2D);
    }
    void TearDown() override
    {
        // Nodes that only the pool holds go first, while the director is still there. The main
        // loop then runs once after end, so that the shutdown is finished before the next test
        // starts.
        pool.clear();
        director->end();
        director->mainLoop();
    }

    // Returns a copy, so a result does not change when cameras join or leave later.
    static std::vector<Camera*> cameraList(Scene* scene) { return scene->getCameras(); }

    Director* director = nullptr;
    testsupport::ViewRecord record;
    AutoreleasePool pool;
};

void expectVecNear(const Vec2& actual, float x, float y)
{
    EXPECT_NEAR(actual.x, x, 1e-3f);
    EXPECT_NEAR(actual.y, y, 1e-3f);
}

TEST_F(SceneCameraTest, NewSceneCoversTheWindowWithItsOrigin)
{
    Scene* scene = Scene::create();
    EXPECT_EQ(scene->getContentSize(), Size(kWinWidth, kWinHeight));
    EXPECT_EQ(scene->getAnchorPoint(), Vec2(0.5f, 0.5f));
    // The anchor is in the middle, yet it does not shift the scene: with the flag set, the
    // transform checked below stays the identity.
    EXPECT_TRUE(scene->isIgnoreAnchorPointForPosition());
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(scene->getNodeToParentTransform().m[i], Mat4::IDENTITY.m[i]);
    EXPECT_EQ(Scene::createWithSize(Size(10, 20))->getContentSize(), Size(10, 20));
    scene->setTag(4);
    EXPECT_EQ(scene->getDescription(), "<Scene | tag = 4>");
}

// A scene has its default camera from the start, but the list is empty until the scene is entered.
TEST_F(SceneCameraTest, CamerasJoinWhileInTheRunningTree)
{
    Scene* scene = Scene::create();
    Camera* defaultCamera = scene->getDefaultCamera();
    ASSERT_NE(defaultCamera, nullptr);
    EXPECT_EQ(defaultCamera->getParent(), scene);
    EXPECT_TRUE(cameraList(scene).empty());

    scene->onEnter();
    EXPECT_EQ(cameraList(scene), std::vector<Camera*>{defaultCamera});

    Camera* extra = Camera::createOrthographic(100, 100, -1, 1);
    Node* holder = Node::create();
    // The camera sits one level down, so joining cannot depend on being a direct child of the
    // scene.
    holder->addChild(extra);
    scene->addChild(holder);
    // The new camera comes first although it joined last: its depth is lower than the default
    // camera's 0.
    EXPECT_EQ(cameraList(scene), (std::vector<Camera*>{extra, defaultCamera}));

    // The default camera survives, exits and enters again; the other goes.
    scene->removeAllChildren();
    EXPECT_EQ(defaultCamera->getParent(), scene);
    EXPECT_TRUE(defaultCamera->isRunning());
    EXPECT_EQ(cameraList(scene), std::vector<Camera*>{defaultCamera});

    // Unlike removeAllChildren, removing the default camera directly takes it off the list.
    defaultCamera->removeFromParent();
    EXPECT_TRUE(cameraList(scene).empty());
    scene->onExit();
}

TEST_F(SceneCameraTest, ADestroyedCameraLeavesItsSceneAndADestroyedSceneItsCameras)
{
    Scene* scene = Scene::create();
    scene->retain();
    Camera* doomed = Camera::createOrthographic(10, 10, -1, 1);
    // The scene is set by hand here, without a place in its tree, so only destruction or another
    // setScene can end the link.
    doomed->setScene(scene);
    Camera* survivor = Camera::createOrthographic(10, 10, -1, 1);
    survivor->retain();
    survivor->setScene(scene);
    EXPECT_EQ(cameraList(scene), (std::vector<Camera*>{doomed, survivor}));
    // Destroys doomed, which nobody else holds. The scene and survivor have been retained and live
    // on.
    pool.clear();
    EXPECT_EQ(cameraList(scene), std::vector<Camera*>{survivor});

    // The scene goes first: the camera no longer points at it.
    scene->release();
    // A depth change makes the camera's scene sort again, so these calls would reach into the
    // destroyed scene if the camera still pointed at it.
    survivor->setDepth(3);
    survivor->setScene(nullptr);
    survivor->release();
}

TEST_F(SceneCameraTest, CameraOrderFollowsDepthThenJoining)
{
    Scene* scene = Scene::create();
    scene->onEnter();
    Camera* defaultCamera = scene->getDefaultCamera();
    Camera* back = Camera::createOrthographic(10, 10, -1, 1);
    Camera* front = Camera::createOrthographic(10, 10, -1, 1);
    Camera* sameAsBack = Camera::createOrthographic(10, 10, -1, 1);
    front->setDepth(1);
    scene->addChild(front);
    scene->addChild(back);
    scene->addChild(sameAsBack);
    // The render order is 127 * 256 plus the depth: 32512 - 1 for back and 32512 + 0 for the
    // default camera.
    EXPECT_EQ(back->getRenderOrder(), 32511);
    EXPECT_EQ(defaultCamera->getRenderOrder(), 32512);
    // Depths -1, -1, 0 and 1. back and sameAsBack tie, and back was added first.
    EXPECT_EQ(cameraList(scene), (std::vector<Camera*>{back, sameAsBack, defaultCamera, front}));

    // A depth change in the scene sorts again; out of it, nothing else.
    back->setDepth(2);
    // With depth 2, back moves from the first place to the last.
    EXPECT_EQ(cameraList(scene), (std::vector<Camera*>{sameAsBack, defaultCamera, front, back}));
    Camera* loose = Camera::createOrthographic(10, 10, -1, 1);
    loose->setDepth(-5);
    EXPECT_EQ(loose->getRenderOrder(), 127 * 256 - 5);
    scene->onExit();
}

// The default camera is not replaced when the projection changes: the same object switches its
// type, its planes and its position.
TEST_F(SceneCameraTest, DefaultCameraFollowsTheProjection)
{
    Camera* flat = Camera::create();
    EXPECT_EQ(flat->getType(), Camera::Type::ORTHOGRAPHIC);
    EXPECT_EQ(flat->getNearPlane(), -1024);
    EXPECT_EQ(flat->getFarPlane(), 1024);
    EXPECT_EQ(flat->getDepth(), 0);
    EXPECT_EQ(Camera::createPerspective(60, 1, 1, 10)->getDepth(), -1);
    // The flat camera maps world units one to one onto window points.
    expectVecNear(flat->projectGL(Vec3(120, 80, 0)), 120, 80);

    Scene* scene = Scene::create();
    Camera* camera = scene->getDefaultCamera();
    director->setProjection(Director::Projection::_3D);
    EXPECT_EQ(camera->getType(), Camera::Type::PERSPECTIVE);
    const float zeye = director->getZEye();
    // The camera stands over the middle of the window, (240, 160), at the eye distance; its far
    // plane lies half a window height, 160, behind z = 0.
    EXPECT_EQ(camera->getPosition3D(), Vec3(kWinWidth / 2, kWinHeight / 2, zeye));
    EXPECT_NEAR(camera->getFarPlane(), zeye + kWinHeight / 2, 1e-3f);
    // The plane z = 0 maps to window points as in 2D.
    expectVecNear(camera->projectGL(Vec3(kWinWidth / 2, kWinHeight / 2, 0)), kWinWidth / 2, kWinHeight / 2);
    expectVecNear(camera->projectGL(Vec3(120, 80, 0)), 120, 80);

    director->setProjection(Director::Projection::_2D);
    EXPECT_EQ(camera->getType(), Camera::Type::ORTHOGRAPHIC);
    // The values from the 3D projection must be cleared, or the flat view would stay shifted.
    EXPECT_EQ(camera->getPosition3D(), Vec3(0, 0, 0));
    EXPECT_EQ(camera->getRotation3D(), Vec3(0, 0, 0));
}

TEST_F(SceneCameraTest, ProjectionsOfPoints)
{
    Camera* camera = Camera::createPerspective(60, kWinWidth / kWinHeight, 10, 1000);
    camera->setPosition3D(Vec3(100, 50, 300));
    camera->lookAt(Vec3(140, 90, 0));
    const Vec3 points[] = {{140, 90, 0}, {0, 0, 0}, {300, 200, -100}};
    for (const Vec3& p : points) {
        const Vec2 top = camera->project(p);
        const Vec2 bottom = camera->projectGL(p);
        EXPECT_NEAR(top.x, bottom.x, 1e-3f);
        // The two forms differ in the direction of y: one counts from the top and the other from
        // the bottom, so the two values add up to the height of 320.
        EXPECT_NEAR(top.y + bottom.y, kWinHeight, 1e-3f);
        // Back along the ray through the window point.
        const Vec3 nearPoint = camera->unprojectGL(Vec3(bottom.x, bottom.y, -1));
        // Window depth -1 gives a point at the near end of the ray and 1 one at the far end. Each
        // point uses its own y convention, so both unproject forms are covered.
        const Vec3 farPoint = camera->unproject(Vec3(top.x, top.y, 1));
        Vec3 toPoint = p - nearPoint;
        Vec3 ray = farPoint - nearPoint;
        toPoint.normalize();
        ray.normalize();
        // Two unit vectors have a dot product of 1 when they point the same way, which means that
        // the original point lies on the ray.
        EXPECT_NEAR(toPoint.dot(ray), 1.0f, 1e-4f);
    }
    // The look-at target is in the middle of the window.
    expectVecNear(camera->projectGL(Vec3(140, 90, 0)), kWinWidth / 2, kWinHeight / 2);
}

TEST_F(SceneCameraTest, ScreenPointInRect)
{
    Camera* camera = Camera::create();
    Mat4 moved;
    Mat4::createTranslation(100, 100, 0, &moved);
    // The node is moved by (100, 100), so the window point (110, 120) becomes (10, 20) in the
    // node, inside the 20 x 30 rectangle.
    const Mat4 worldToNode = moved.getInversed();
    Mat4 onEdge;
    // A quarter turn about x sets the rectangle's plane edge-on to the view, so the ray runs along
    // it and gives no single hit point.
    Mat4::createRotationX(static_cast<float>(M_PI / 2), &onEdge);
    struct Case {
        const char* what;
        const Camera* camera;
        Mat4 worldToNode;
        Vec2 point;
        Rect rect;
        bool inside;
    };
    // The far corner counts as inside: (120, 130) becomes (20, 30). A rectangle without width
    // holds nothing, not even its own origin, and without a camera the answer is false.
    const Case cases[] = {
        {"inside", camera, worldToNode, {110, 120}, {0, 0, 20, 30}, true},
        {"on the far corner", camera, worldToNode, {120, 130}, {0, 0, 20, 30}, true},
        {"outside", camera, worldToNode, {90, 120}, {0, 0, 20, 30}, false},
        {"zero width", camera, worldToNode, {100, 100}, {0, 0, 0, 30}, false},
        {"no camera", nullptr, worldToNode, {110, 120}, {0, 0, 20, 30}, false},
        {"ray along the plane", camera, onEdge, {10, 10}, {0, 0, 400, 400}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isScreenPointInRect(c.point, c.camera, c.worldToNode, c.rect, nullptr), c.inside) << c.what;
    }
    Vec3 hit;
    // The hit point is given in the node's coordinates. The calls above pass null for it, so it is
    // optional.
    ASSERT_TRUE(isScreenPointInRect(Vec2(110, 120), camera, worldToNode, Rect(0, 0, 20, 30), &hit));
    EXPECT_NEAR(hit.x, 10, 1e-3f);
    EXPECT_NEAR(hit.y, 20, 1e-3f);
    EXPECT_NEAR(hit.z, 0, 1e-3f);
}

} // namespace scene_camera_test
} // namespace veved2d
