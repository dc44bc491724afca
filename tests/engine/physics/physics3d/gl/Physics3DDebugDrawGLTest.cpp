/*
 * Draws a Bullet physics world's debug lines through OpenGL and checks them at three levels: the
 * drawer's vertex buffer, the GL calls and draw statistics, and the pixels on screen. The fixture
 * builds a physics scene with zero gravity, a black background and a camera aimed at the origin,
 * so that any light pixel comes from something a test added. A test then changes the world or the
 * cameras, runs a frame and counts light pixels. The whole suite runs twice, with vertex array
 * objects used as detected and with them off. The last test leaves debug drawing aside and follows
 * sprites bound to physics objects.
 */
#include "engine/base/settings/Configuration.h"
#include "engine/physics/physics3d/Physics3D.h"
#include "engine/physics/physics3d/Physics3DComponent.h"
#include "engine/physics/physics3d/Physics3DDebugDrawer.h"
#include "engine/physics/physics3d/Physics3DObject.h"
#include "engine/physics/physics3d/Physics3DShape.h"
#include "engine/physics/physics3d/Physics3DWorld.h"
#include "engine/scene2d/nodes/Camera.h"
#include "engine/scene2d/nodes/Scene.h"
#include "engine/scene3d/nodes/Sprite3DCache.h"
#include "engine/scene3d/nodes/Sprite3DMaterial.h"

#include "support/GLTestFixture.h"
#include "support/TempDir.h"
#include "support/VAOSwitch.h"

#include <btBulletDynamicsCommon.h>

#include <memory>
#include <string>

namespace physics3d_gl_test {

using namespace veved2d;
using testsupport::GLCallCounter::count;

// Deriving from the drawer opens its protected buffer to the tests. A test creates a DrawerPeek
// itself, so no world has to be involved.
struct DrawerPeek : Physics3DDebugDrawer {
    int capacity() const { return _bufferCapacity; }
    int vertices() const { return _bufferCount; }
    const V3F_V4F& vertex(int i) const { return _buffer[i]; }
    uint32_t vao() const { return _vao; }
};

// Naming the member through WorldPeek satisfies protected access, but the resulting member pointer
// belongs to Physics3DWorld. It can therefore be applied to a world that is not a WorldPeek, with
// no cast.
struct WorldPeek : Physics3DWorld {
    static Physics3DDebugDrawer* drawer(Physics3DWorld* w) { return w->*(&WorldPeek::_debugDrawer); }
};

// The bool parameter asks for vertex array objects; false turns them off even where they are
// supported.
class Physics3DGL : public testsupport::GLTestFixture, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        GLTestFixture::SetUp();
        // A true parameter still yields false when the configuration reports no support, so that
        // run does not force the feature on.
        const bool useVAO = GetParam() && Configuration::getInstance()->supportsVertexArrayObject();
        vaoSwitch = std::make_unique<testsupport::VAOSwitch>(useVAO);
        scene = Scene::createWithPhysics();
        ASSERT_NE(scene, nullptr);
        world = scene->getPhysics3DWorld();
        // Without gravity, bodies stay where a test puts them; the falling test sets its own.
        world->setGravity(Vec3());
        renderer()->setClearColor(Color4F(0, 0, 0, 1));
        camera = scene->getDefaultCamera();
        aim(camera);
        director->runWithScene(scene);
        // One frame runs before the test body, so the frames a test draws are not the first ones
        // of the scene.
        frame();
    }
    void TearDown() override
    {
        // The 3D sprite's caches hold programs of this director.
        Sprite3DCache::destroyInstance();
        Sprite3DMaterial::releaseBuiltInMaterial();
        Sprite3DMaterial::releaseCachedMaterial();
        GLTestFixture::TearDown();
        // Reset last, so the switch outlives the teardown of the base fixture.
        vaoSwitch.reset();
    }

    // At distance 10 a vertical view of 60 degrees reaches about 5.8 units above and below the
    // origin. The front face of the box, at distance 8, has about 4.6 units of room for its half
    // extent of 2, so the whole wireframe is in view.
    static void aim(Camera* c)
    {
        c->initPerspective(60, float(kWidth) / kHeight, 1, 100);
        c->setPosition3D(Vec3(0, 0, 10));
        c->lookAt(Vec3(0, 0, 0), Vec3(0, 1, 0));
    }

    // A static box of full extent 4 at the origin.
    Physics3DRigidBody* addBox()
    {
        Physics3DRigidBodyDescription description;
        description.shape = Physics3DShape::createBox(Vec3(4, 4, 4));
        Physics3DRigidBody* body = Physics3DRigidBody::create(&description);
        world->addPhysics3DObject(body);
        return body;
    }

    // Counts pixels whose colour sum exceeds 60 of 765, which leaves out near-black ones. The
    // black background gives 0, while a pure red pixel gives 255 and counts.
    int litPixels() const
    {
        int lit = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const Color4B p = pixel(x, y);
                lit += (p.r + p.g + p.b) > 60;
            }
        return lit;
    }

    std::unique_ptr<testsupport::VAOSwitch> vaoSwitch;
    Scene* scene = nullptr;
    Physics3DWorld* world = nullptr;
    Camera* camera = nullptr;
};

TEST_P(Physics3DGL, DrawerStorageColoursContactsAndMode)
{
    auto drawer = std::make_unique<DrawerPeek>();
    EXPECT_EQ(drawer->getDebugMode(), 6145);
    EXPECT_EQ(drawer->vao() != 0, Configuration::getInstance()->supportsVertexArrayObject());
    EXPECT_EQ(drawer->capacity(), 512);
    // Each line takes two vertices, so 256 lines fill the 512 slots exactly and must not grow the
    // buffer yet. The next line needs 514, which doubles the capacity to 1024.
    for (int i = 0; i < 256; ++i)
        drawer->drawLine(btVector3(0, 0, 0), btVector3(1, 0, 0), btVector3(0.25f, 0.5f, 0.75f));
    EXPECT_EQ(drawer->capacity(), 512);
    drawer->drawLine(btVector3(0, 0, 0), btVector3(1, 0, 0), btVector3(0.25f, 0.5f, 0.75f));
    EXPECT_EQ(drawer->capacity(), 1024);
    EXPECT_EQ(drawer->vertices(), 514);
    // Index 513 is the end point of the last line. Its colour has gained an alpha of 1, as
    // drawLine receives only three components.
    const auto& last = drawer->vertex(513);
    EXPECT_EQ(last.color, Vec4(0.25f, 0.5f, 0.75f, 1.0f));
    EXPECT_EQ(last.vertex, Vec3(1, 0, 0));

    drawer->clear();
    // A contact becomes a line from the point along the normal, scaled by the distance: (1, 2, 3)
    // plus 2 times (0, 1, 0) ends at (1, 4, 3). The second contact has distance 0, so both of its
    // ends coincide, yet it still takes two vertices.
    drawer->drawContactPoint(btVector3(1, 2, 3), btVector3(0, 1, 0), 2, 0, btVector3(1, 0, 0));
    drawer->drawContactPoint(btVector3(4, 4, 4), btVector3(0, 1, 0), 0, 0, btVector3(1, 0, 0));
    ASSERT_EQ(drawer->vertices(), 4);
    EXPECT_EQ(drawer->vertex(1).vertex, Vec3(1, 4, 3));
    EXPECT_EQ(drawer->vertex(2).vertex, drawer->vertex(3).vertex) << "zero distance, zero length";
    EXPECT_EQ(drawer->capacity(), 1024) << "never shrinks";
    // Neither call has a result to check; they only have to be callable and return.
    drawer->reportErrorWarning("ignored");
    drawer->draw3dText(btVector3(), "ignored");
}

TEST_P(Physics3DGL, DrawingUploadsOnlyNewLinesAndCountsTheDraw)
{
    auto drawer = std::make_unique<DrawerPeek>();
    renderer()->clearDrawStats();
    // The counters are reset between draw() and render(), so only the GL calls made while the
    // renderer runs are counted.
    drawer->draw(renderer());
    testsupport::GLCallCounter::reset();
    renderer()->render();
    EXPECT_EQ(count("glDrawArrays"), 1) << "an empty frame still draws";
    EXPECT_EQ(renderer()->getDrawnBatches(), 1);
    EXPECT_EQ(renderer()->getDrawnVertices(), 0);

    // Three lines give the six vertices expected below.
    for (int i = 0; i < 3; ++i)
        drawer->drawLine(btVector3(0, 0, 0), btVector3(1, 1, 0), btVector3(1, 1, 1));
    renderer()->clearDrawStats();
    drawer->draw(renderer());
    testsupport::GLCallCounter::reset();
    renderer()->render();
    EXPECT_EQ(count("glBufferData"), 1);
    EXPECT_EQ(renderer()->getDrawnBatches(), 1);
    EXPECT_EQ(renderer()->getDrawnVertices(), 6);

    // The lines were not cleared, so they are drawn again from what was already uploaded.
    drawer->draw(renderer());
    testsupport::GLCallCounter::reset();
    renderer()->render();
    EXPECT_EQ(count("glBufferData"), 0) << "no new lines, no upload";
    EXPECT_EQ(count("glDrawArrays"), 1);
    expectNoGLError("the drawer");
}

TEST_P(Physics3DGL, ABoxWireframeReachesThePixels)
{
    // The box has no visible node of its own, so the screen stays black until debug drawing is on.
    addBox();
    frame();
    EXPECT_EQ(litPixels(), 0) << "debug drawing off";
    world->setDebugDrawEnable(true);
    frame();
    // A loose lower bound: line rasterisation may differ between drivers, so no exact count is
    // expected.
    EXPECT_GT(litPixels(), 40);
    world->setDebugDrawEnable(false);
    frame();
    EXPECT_EQ(litPixels(), 0);
    expectNoGLError("the debug pass");
}

TEST_P(Physics3DGL, ReEnablingWithoutADrawerMakesAFreshOne)
{
    world->setDebugDrawEnable(true);
    Physics3DDebugDrawer* first = WorldPeek::drawer(world);
    ASSERT_NE(first, nullptr);
    world->setDebugDrawEnable(true);
    EXPECT_EQ(WorldPeek::drawer(world), first) << "already enabled";
    // Disabling stops the drawing but keeps the drawer; it is the next enabling that replaces it.
    world->setDebugDrawEnable(false);
    EXPECT_FALSE(world->isDebugDrawEnabled());
    EXPECT_EQ(WorldPeek::drawer(world), first) << "still held";
    world->setDebugDrawEnable(true);
    EXPECT_TRUE(world->isDebugDrawEnabled());
    // Only the addresses are compared. The old drawer must not be used through this pointer any
    // more.
    EXPECT_NE(WorldPeek::drawer(world), first);

    // The flag in the description has to switch drawing on by itself, without a call to
    // setDebugDrawEnable.
    Physics3DWorldDescription description;
    description.isDebugDrawEnabled = true;
    Physics3DWorld* own = Physics3DWorld::create(&description);
    EXPECT_TRUE(own->isDebugDrawEnabled());
}

TEST_P(Physics3DGL, TheDebugPassUsesItsOwnCameraThenTheDefaultOne)
{
    addBox();
    world->setDebugDrawEnable(true);
    // The default camera looks away from the box.
    camera->lookAt(Vec3(0, 0, 20), Vec3(0, 1, 0));
    // The camera stands at z = 10 and looks towards z = 20, so the box is behind it.
    frame();
    EXPECT_EQ(litPixels(), 0);

    Camera* debugCamera = keep(Camera::create());
    aim(debugCamera);
    debugCamera->setCameraFlag(2);
    // Counts are taken right before each change and compared as differences, so references held
    // elsewhere do not matter. Setting the camera must add exactly one, and clearing it must drop
    // exactly one.
    const unsigned int references = debugCamera->getReferenceCount();
    scene->setPhysics3DDebugCamera(debugCamera);
    EXPECT_EQ(debugCamera->getReferenceCount(), references + 1);
    frame();
    EXPECT_GT(litPixels(), 40) << "through the debug camera";

    const unsigned int held = debugCamera->getReferenceCount();
    scene->setPhysics3DDebugCamera(nullptr);
    EXPECT_EQ(debugCamera->getReferenceCount(), held - 1);
    // The default camera still looks away at this point and has to be aimed back before it can
    // show the box.
    aim(camera);
    frame();
    EXPECT_GT(litPixels(), 40) << "through the default camera";

    // Without a default camera drawn in the frame nothing is drawn.
    camera->setVisible(false);
    frame();
    EXPECT_EQ(litPixels(), 0);
    camera->setVisible(true);
}

// A unit cube model.
std::string writeCube(const testsupport::TempDir& dir)
{
    // Eight corners at plus or minus 0.5 and two triangles for each of the six sides. OBJ indices
    // start at 1, so vertex 1 is the first corner.
    const std::string obj = "v -0.5 -0.5 -0.5\nv 0.5 -0.5 -0.5\nv 0.5 0.5 -0.5\nv -0.5 0.5 -0.5\n"
                            "v -0.5 -0.5 0.5\nv 0.5 -0.5 0.5\nv 0.5 0.5 0.5\nv -0.5 0.5 0.5\n"
                            "f 1 2 3\nf 1 3 4\nf 5 6 7\nf 5 7 8\nf 1 2 6\nf 1 6 5\n"
                            "f 4 3 7\nf 4 7 8\nf 1 4 8\nf 1 8 5\nf 2 3 7\nf 2 7 6\n";
    return dir.write("cube.obj", obj);
}

TEST_P(Physics3DGL, APhysicsSpriteFallsWithItsNode)
{
    testsupport::TempDir dir;
    const std::string path = writeCube(dir);
    world->setGravity(Vec3(0, -9.8f, 0));
    Physics3DRigidBodyDescription description;
    // A mass above zero makes the body dynamic, so gravity can move it.
    description.mass = 1;
    description.shape = Physics3DShape::createBox(Vec3(1, 1, 1));
    PhysicsSprite3D* sprite = PhysicsSprite3D::create(path, &description);
    ASSERT_NE(sprite, nullptr);
    EXPECT_NEAR(sprite->getContentSize().width, sprite->getBoundingBox().size.width, 1e-5f);
    EXPECT_GT(sprite->getContentSize().width, 0.0f);
    ASSERT_NE(sprite->getPhysicsObj(), nullptr);
    sprite->setPosition3D(Vec3(0, 5, 0));
    scene->addChild(sprite);
    // Ten frames must lower the sprite by more than 0.1 from its start at y = 5. Element 13 of the
    // column-major transform is the y translation, so the check after that compares the node with
    // its body.
    for (int i = 0; i < 10; ++i)
        frame();
    EXPECT_LT(sprite->getPosition3D().y, 4.9f);
    EXPECT_NEAR(sprite->getPosition3D().y, sprite->getPhysicsObj()->getWorldTransform().m[13], 1e-3f);

    EXPECT_EQ(PhysicsSprite3D::create(dir / "missing.obj", &description), nullptr);
    // Without a shape the sprite is still created and gets its component, but there is no physics
    // object. Both sync calls must cope with that.
    Physics3DRigidBodyDescription noShape;
    PhysicsSprite3D* bare = PhysicsSprite3D::create(path, &noShape);
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->getPhysicsObj(), nullptr);
    EXPECT_NE(bare->getComponent(Physics3DComponent::getPhysics3DComponentName()), nullptr);
    bare->syncNodeToPhysics();
    bare->syncPhysicsToNode();

    Physics3DColliderDescription colliderDescription;
    colliderDescription.shape = Physics3DShape::createSphere(1);
    PhysicsSprite3D* collider = PhysicsSprite3D::createAsCollider(path, &colliderDescription);
    ASSERT_NE(collider, nullptr);
    EXPECT_EQ(collider->getPhysicsObj()->getObjType(), Physics3DObject::COLLIDER);
}

// The generator names the two runs, so a failure shows which setting it came from.
INSTANTIATE_TEST_SUITE_P(VAO, Physics3DGL, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Detected" : "Off"; });

} // namespace physics3d_gl_test
