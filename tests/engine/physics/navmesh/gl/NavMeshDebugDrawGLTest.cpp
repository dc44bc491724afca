/*
 * Draws the debug view of a navigation mesh in a real GL context and checks it at three levels:
 * the recorded batches and vertices, the pixels on screen, and the GL calls made. The fixture runs
 * a scene with the mesh and a camera above it. Tests switch the drawing on, choose the debug
 * camera and run whole frames, or queue the mesh's drawing themselves and render that alone to
 * count its calls.
 */
#include "engine/base/settings/Configuration.h"
#include "engine/physics/navmesh/NavMesh.h"
#include "engine/physics/navmesh/NavMeshAgent.h"
#include "engine/physics/navmesh/NavMeshObstacle.h"
#include "engine/renderer/shaders/GLProgram.h"
#include "engine/renderer/shaders/GLProgramCache.h"
#include "engine/renderer/shaders/GLStateCache.h"
#include "engine/renderer/shaders/ccShaders.h"
#include "engine/scene2d/nodes/Camera.h"
#include "engine/scene2d/nodes/Node.h"

#include "support/GLTestFixture.h"
#include "support/NavMeshFiles.h"
#include "support/TempDir.h"

#include <algorithm>

namespace {

using namespace veved2d;
using testsupport::GLCallCounter::count;

// A running scene over black with the writer's mesh, seen from above by a
// perspective camera of its own flag.
class NavMeshDebugDrawGL : public testsupport::GLTestFixture {
protected:
    void SetUp() override
    {
        GLTestFixture::SetUp();
        renderer()->setClearColor(Color4F(0, 0, 0, 1));
        // Static, so the costly build runs once for all tests of this fixture while each one
        // writes its own copy to disk.
        static const std::string file = testsupport::navmesh::buildTileCacheFile().bytes;
        mesh = keep(NavMesh::create(dir.write("scene.bin", file),
                                    dir.write("scene.gset", testsupport::navmesh::offMeshText())));
        ASSERT_NE(mesh, nullptr);
        scene = Scene::create();
        scene->setNavMesh(mesh);
        director->runWithScene(scene);
        camera = Camera::createPerspective(60, float(kWidth) / kHeight, 0.1f, 200);
        camera->setCameraFlag(2);
        camera->setPosition3D(Vec3(15, 30, 28));
        camera->lookAt(Vec3(15, 0, 12));
        scene->addChild(camera);
        frame();
    }

    // Enters the component by hand, since its node already belongs to the running scene, and hands
    // it back with its own type.
    template <class T>
    T* onNode(T* component, const Vec3& position)
    {
        Node* node = Node::create();
        node->setPosition3D(position);
        scene->addChild(node);
        node->addComponent(component);
        component->onEnter();
        return component;
    }

    // Renders the mesh's debug command alone, outside a frame.
    void renderDebugOnly()
    {
        // Both counters are cleared just before rendering, so they cover exactly what the test has
        // queued. Without a call to debugDraw or draw beforehand there is nothing to count.
        renderer()->clearDrawStats();
        testsupport::GLCallCounter::reset();
        renderer()->render();
    }

    testsupport::TempDir dir;
    NavMesh* mesh = nullptr;
    Scene* scene = nullptr;
    Camera* camera = nullptr;
};

TEST_F(NavMeshDebugDrawGL, BatchesOfOneObstacleTwoAgentsAndOneLink)
{
    onNode(NavMeshObstacle::create(1.0f, 2.0f), Vec3(6, 0, 6));
    onNode(NavMeshAgent::create(NavMeshAgentParameters()), Vec3(3, 0, 18));
    onNode(NavMeshAgent::create(NavMeshAgentParameters()), Vec3(5, 0, 18));
    mesh->setDebugDrawEnable(true);
    scene->setNavMeshDebugCamera(camera);
    // Two frames, so that the obstacle has reached the processed state whose colour is checked
    // below.
    frame();
    frame();

    const auto& dd = mesh->getDebugDraw();
    const auto& batches = dd.getBatches();
    // At least 11: two for the obstacle, four for each of the two agent passes and one for the
    // link. The mesh's own batches come in between, in a number the test leaves open, so the
    // checks count from both ends.
    ASSERT_GE(batches.size(), 2u + 4 + 4 + 1);
    size_t total = 0;
    for (const auto& b : batches) {
        // A batch covers the vertices from first up to, but not including, end, so the lengths add
        // up to the vertex count when none is left out.
        EXPECT_LE(b.first, b.end);
        total += b.end - b.first;
    }
    EXPECT_EQ(total, dd.getVertices().size()) << "every vertex in one batch";

    // The obstacle first, with depth writes: solid, then its darkened wire.
    EXPECT_EQ(batches[0].primitive, static_cast<uint32_t>(GL_TRIANGLES));
    EXPECT_TRUE(batches[0].depthMask);
    // The helpers shade the sides; the top keeps the state's colour.
    float brightest[4] = {0, 0, 0, 0};
    // Shading only darkens, so the largest value of each channel over all vertices is the unshaded
    // colour of the state.
    for (uint32_t v = batches[0].first; v < batches[0].end; ++v)
        for (int c = 0; c < 4; ++c)
            brightest[c] = std::max(brightest[c], dd.getVertices()[v].colour[c]);
    EXPECT_NEAR(brightest[0] * 255, 255, 0.5f) << "processed: (255, 192, 0, 192)";
    EXPECT_NEAR(brightest[1] * 255, 192, 0.5f);
    EXPECT_NEAR(brightest[2] * 255, 0, 0.5f);
    EXPECT_NEAR(brightest[3] * 255, 192, 0.5f);
    EXPECT_EQ(batches[1].primitive, static_cast<uint32_t>(GL_LINES));
    EXPECT_FLOAT_EQ(batches[1].lineWidth, 2.0f);
    // The wire has the solid's colour with red, green and blue halved and rounded down: 255
    // becomes 127 and 192 becomes 96, while alpha stays at 192.
    const float* wire = dd.getVertices()[batches[1].first].colour;
    EXPECT_NEAR(wire[0] * 255, 127, 0.5f);
    EXPECT_NEAR(wire[1] * 255, 96, 0.5f);
    EXPECT_NEAR(wire[3] * 255, 192, 0.5f) << "alpha kept";

    // From the end: the link's lines, the agents' second pass (circle and
    // arrow each), their first pass (circle and solid cylinder each).
    const size_t n = batches.size();
    const auto& link = batches[n - 1];
    EXPECT_EQ(link.primitive, static_cast<uint32_t>(GL_LINES));
    EXPECT_FLOAT_EQ(link.lineWidth, 2.0f);
    // The link starts at x 23, z 12, and its first line is an upright tick there, 0.2 high.
    const auto& tick = dd.getVertices()[link.first];
    EXPECT_FLOAT_EQ(tick.position[0], 23.0f);
    EXPECT_FLOAT_EQ(tick.position[2], 12.0f);
    EXPECT_NEAR(dd.getVertices()[link.first + 1].position[1] - tick.position[1], 0.2f, 1e-5f);
    EXPECT_NEAR(tick.colour[3] * 255, 64, 0.5f);
    // The second pass fills n - 5 to n - 2 as circle, arrow, circle, arrow, which makes n - 4 the
    // first agent's arrow. The first pass sits before it, with circles at n - 9 and n - 7 and
    // cylinders at n - 8 and n - 6.
    for (size_t i = n - 5; i < n - 1; ++i) {
        EXPECT_EQ(batches[i].primitive, static_cast<uint32_t>(GL_LINES)) << i;
        EXPECT_FLOAT_EQ(batches[i].lineWidth, 2.0f) << i;
    }
    for (size_t i : {n - 9, n - 7})
        EXPECT_EQ(batches[i].primitive, static_cast<uint32_t>(GL_LINES)) << "circle " << i;
    for (size_t i : {n - 8, n - 6}) {
        EXPECT_EQ(batches[i].primitive, static_cast<uint32_t>(GL_TRIANGLES)) << "cylinder " << i;
        EXPECT_NEAR(dd.getVertices()[batches[i].first].colour[3] * 255, 128, 0.5f);
    }
    const float* arrow = dd.getVertices()[batches[n - 4].first].colour;
    EXPECT_NEAR(arrow[3] * 255, 160, 0.5f);
}

TEST_F(NavMeshDebugDrawGL, NothingWhenDisabledAndPixelsOnlyThroughTheDebugCamera)
{
    // The middle of the screen shows the point the camera is aimed at, (15, 0, 12), which lies on
    // the floor beside the box.
    const int cx = kWidth / 2, cy = kHeight / 2;
    scene->setNavMeshDebugCamera(camera);
    frame();
    EXPECT_TRUE(near(pixel(cx, cy), 0, 0, 0)) << "disabled";
    EXPECT_TRUE(mesh->getDebugDraw().getBatches().empty());

    mesh->setDebugDrawEnable(true);
    scene->setNavMeshDebugCamera(nullptr);
    frame();
    EXPECT_TRUE(near(pixel(cx, cy), 0, 0, 0)) << "no debug camera";
    // No batches at all means the drawing was not even recorded, rather than recorded and left
    // unseen.
    EXPECT_TRUE(mesh->getDebugDraw().getBatches().empty());

    scene->setNavMeshDebugCamera(camera);
    frame();
    const Color4B floor = pixel(cx, cy);
    // The sum of the channels is tested because the polygons' exact colour does not matter: over
    // the black background anything drawn raises it above 0.
    EXPECT_GT(floor.r + floor.g + floor.b, 30) << "the mesh's polygons under the camera";
    EXPECT_FALSE(mesh->getDebugDraw().getBatches().empty());
}

// The drawer does not keep its program: one the cache lets go of is looked
// up again at the next draw.
TEST_F(NavMeshDebugDrawGL, AProgramTheCacheLetsGoIsTakenAgain)
{
    GLProgramCache* cache = GLProgramCache::getInstance();
    GLProgram* builtIn = cache->getGLProgram("ShaderPositionColor");
    // Replacing the entry makes the cache drop its reference, so the test needs one of its own to
    // put the same program back later.
    builtIn->retain();
    // The same shaders under the same key, so the frame looks alike but is drawn with another
    // program object.
    cache->addGLProgram(GLProgram::createWithByteArrays(ccPositionColor_vert, ccPositionColor_frag),
                        "ShaderPositionColor");
    mesh->setDebugDrawEnable(true);
    scene->setNavMeshDebugCamera(camera);
    frame();
    // Now the second program loses its place in the cache. A drawer that had kept a pointer to it
    // from the last frame would draw with a deleted program in the next one.
    cache->addGLProgram(builtIn, "ShaderPositionColor");
    builtIn->release();
    frame();
    const Color4B floor = pixel(kWidth / 2, kHeight / 2);
    EXPECT_GT(floor.r + floor.g + floor.b, 30);
}

TEST_F(NavMeshDebugDrawGL, OneCommandCountsItsDrawsAndUploadsOnlyWhenChanged)
{
    onNode(NavMeshAgent::create(NavMeshAgentParameters()), Vec3(3, 0, 18));
    mesh->setDebugDrawEnable(true);
    // No debug camera is set, so this frame draws nothing of the mesh, and the test calls
    // debugDraw itself below.
    frame();
    // A vertex array bound through the cache is let go before the draws.
    GLuint vao = 0;
    const bool vaos = Configuration::getInstance()->supportsVertexArrayObject();
    if (vaos) {
        glGenVertexArrays(1, &vao);
        // Bound through the state cache, so that the cache knows of it and can let it go. Drawing
        // with it still bound would write the vertex setup into a foreign vertex array.
        GLStateCache::bindVAO(vao);
    }
    mesh->debugDraw(renderer());
    renderDebugOnly();
    const auto& dd = mesh->getDebugDraw();
    ssize_t draws = 0, vertices = 0;
    for (const auto& b : dd.getBatches()) {
        // Batches with primitive 0 are not drawn, so neither they nor their vertices belong in the
        // expected numbers.
        if (b.primitive) {
            ++draws;
            vertices += b.end - b.first;
        }
    }
    EXPECT_GT(draws, 0);
    EXPECT_EQ(count("glDrawArrays"), draws) << "one draw per drawable batch, one command";
    EXPECT_EQ(renderer()->getDrawnBatches(), draws);
    EXPECT_EQ(renderer()->getDrawnVertices(), vertices);
    // All batches share one vertex buffer, so a single upload serves every draw.
    EXPECT_EQ(count("glBufferData"), 1);
    if (vaos) {
        GLint bound = -1;
        glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &bound);
        EXPECT_EQ(bound, 0);
        glDeleteVertexArrays(1, &vao);
    }

    // The same vertices again: drawn without a new upload.
    mesh->getDebugDraw().draw(renderer());
    renderDebugOnly();
    EXPECT_EQ(count("glBufferData"), 0);
    EXPECT_EQ(count("glDrawArrays"), draws);
    // Disabled: nothing is queued.
    mesh->setDebugDrawEnable(false);
    mesh->debugDraw(renderer());
    renderDebugOnly();
    EXPECT_EQ(count("glDrawArrays"), 0);
    EXPECT_EQ(renderer()->getDrawnBatches(), 0);
}

} // namespace
