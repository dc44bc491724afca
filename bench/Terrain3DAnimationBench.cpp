// In a 960 x 640 window, each iteration one director frame followed by
// glFinish: a 257 x 257 terrain with the camera turning every frame and
// standing still, against one static mesh of the same triangle count drawn
// through a mesh command; and 100 sprites of a 60-bone model cross-fading
// two 3D animate actions, against the same sprites without actions. Needs
// a GL window (run under xvfb-run with LIBGL_ALWAYS_SOFTWARE=1).

#include "bench/BenchWindow.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/platform/view/GL.h"
#include "engine/platform/image/Image.h"
#include "engine/scene2d/nodes/Camera.h"
#include "engine/scene2d/nodes/Scene.h"
#include "engine/scene3d/skeleton/Animate3D.h"
#include "engine/scene3d/skeleton/Animation3D.h"
#include "engine/scene3d/nodes/Sprite3D.h"
#include "engine/scene3d/environment/Terrain.h"
#include "tests/support/C3bWriter.h"
#include "tests/support/TempDir.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

namespace w = c3bwriter;
using namespace veved2d;

// Times terrain, static mesh and skinned sprite scenes whose assets it generates itself. Path
// functions write images, models and animations into one temporary directory on first use and
// cache the path, so later cases reuse the files. Each case takes the shared director, builds a
// scene and shows it through run, which draws one frame before timing starts. The timed loop then
// changes only the camera or the actions before each frame.
constexpr int kWidth = 960;
constexpr int kHeight = 640;
constexpr int kMap = 257;
constexpr int kSprites = 100;
constexpr int kBones = 60;
// Must be set both as the camera's flag and as the node's mask: the added camera draws a node only
// where the two share a bit.
constexpr unsigned short kMask = 2;

// Static, so the directory outlasts the single cases and the cached paths stay usable.
testsupport::TempDir& benchDir()
{
    static testsupport::TempDir dir;
    return dir;
}

// The result is cached even when it is null, so after a failed start each later case skips as
// well.
Director* benchDirector()
{
    static Director* director = benchsupport::sharedStencilDirector("veved-terrain-bench", kWidth, kHeight);
    return director;
}

// Only the first scene can go through runWithScene; later cases replace the one left running. The
// frame drawn here keeps the scene switch and first-frame setup out of the timed loop.
void run(Director* director, Scene* scene)
{
    if (director->getRunningScene())
        director->replaceScene(scene);
    else
        director->runWithScene(scene);
    director->mainLoop();
}

// Also writes detail.png as a side effect, so this must have run before a terrain is created from
// that file.
std::string heightMapPath()
{
    static const std::string path = [] {
        std::vector<unsigned char> pixels;
        for (int y = 0; y < kMap; ++y) {
            for (int x = 0; x < kMap; ++x) {
                // The product of sine and cosine lies within -1 and 1, so heights stay between 28
                // and 228 and fit a byte; x = 0 gives 128.
                const auto h = static_cast<unsigned char>(128 + 100 * std::sin(x * 0.05) * std::cos(y * 0.04));
                pixels.insert(pixels.end(), {h, h, h, 255});
            }
        }
        auto* image = new Image();
        image->initWithRawData(pixels.data(), static_cast<ssize_t>(pixels.size()), kMap, kMap, 8);
        const std::string file = benchDir() / "height.png";
        image->saveToFile(file, true);
        std::vector<unsigned char> detail(16 * 16 * 4, 180);
        image->initWithRawData(detail.data(), static_cast<ssize_t>(detail.size()), 16, 16, 8);
        image->saveToFile(benchDir() / "detail.png", true);
        image->release();
        return file;
    }();
    return path;
}

// A 257 x 129 grid whose indices are listed twice: the terrain's 131072
// triangles in one mesh command.
std::string gridMeshPath()
{
    static const std::string path = [] {
        // Halving the rows gives 257 x 129 = 33,153 vertices, which 16-bit indices can address;
        // the full 257 x 257 = 66,049 could not be. One pass yields 128 x 256 x 2 = 65,536
        // triangles, and the second pass doubles that to the terrain's count.
        const int columns = kMap, rows = (kMap + 1) / 2;
        std::vector<float> vertices;
        for (int i = 0; i < rows; ++i) {
            // Rows lie two units apart and columns one, so the mesh still spans -128 to 128 on
            // both axes. The five floats follow the attribute list below: position, then texture
            // coordinates.
            for (int j = 0; j < columns; ++j)
                vertices.insert(vertices.end(), {static_cast<float>(j - 128), 0.0f, static_cast<float>(2 * i - 128), 0, 0});
        }
        std::vector<uint16_t> indices;
        for (int pass = 0; pass < 2; ++pass) {
            for (int i = 0; i + 1 < rows; ++i) {
                for (int j = 0; j + 1 < columns; ++j) {
                    const auto k = static_cast<uint16_t>(i * columns + j);
                    const auto c = static_cast<uint16_t>(columns);
                    // Two triangles per cell sharing an edge: the first cell gives 0, 257, 1 and
                    // 1, 257, 258. The last cell ends at 33,152, the final vertex.
                    for (uint16_t index : {k, static_cast<uint16_t>(k + c), static_cast<uint16_t>(k + 1),
                                           static_cast<uint16_t>(k + 1), static_cast<uint16_t>(k + c),
                                           static_cast<uint16_t>(k + c + 1)})
                        indices.push_back(index);
                }
            }
        }
        w::File f;
        f.minor = 7;
        const std::vector<w::Attribute> attributes = {{3, "GL_FLOAT", "VERTEX_ATTRIB_POSITION"},
                                                      {2, "GL_FLOAT", "VERTEX_ATTRIB_TEX_COORD"}};
        f.add("meshes", w::kMeshes,
              w::meshList({{attributes, vertices, {{"grid", indices, {-128, 0, -128, 128, 0, 128}}}}}, true));
        f.add("materials", w::kMaterials, w::materials({{"m", {}}}));
        // The name "grid" ties this node to the mesh part above and "m" to the material, so the
        // strings must agree.
        f.add("nodes", w::kNodes, w::nodes({{"body", false, {}, {{"grid", "m", {}}}, {}}}));
        return benchDir().write("grid.c3b", f.bytes());
    }();
    return path;
}

Camera* addCamera(Scene* scene)
{
    // The cast keeps the aspect ratio at 1.5; integer division would give 1.
    Camera* camera = Camera::createPerspective(60, static_cast<float>(kWidth) / kHeight, 1, 5000);
    camera->setCameraFlag(kMask);
    scene->addChild(camera);
    return camera;
}

// Circles the origin at radius 150 and height 80, a constant distance of 170. The position is set
// first because lookAt aims from where the camera stands.
void orbit(Camera* camera, float angle)
{
    camera->setPosition3D(Vec3(150 * std::cos(angle), 80, 150 * std::sin(angle)));
    camera->lookAt(Vec3(0, 0, 0));
}

// Selects both the node and the camera's motion. The static mesh is also seen by a turning camera,
// so its counterpart is the turning terrain.
enum class Subject { TerrainTurningCamera, TerrainStillCamera, StaticMeshSameTriangles };

void runOrbit(benchmark::State& state, Subject subject)
{
    Director* director = benchDirector();
    if (!director) {
        state.SkipWithError("no GL window");
        return;
    }
    Scene* scene = Scene::create();
    Camera* camera = addCamera(scene);
    Node* node = nullptr;
    if (subject == Subject::StaticMeshSameTriangles) {
        node = Sprite3D::create(gridMeshPath());
    } else {
        // The order in which these arguments are evaluated does not matter: the second only forms
        // a path, and heightMapPath has written both images before the terrain is created.
        Terrain::TerrainData data(heightMapPath(), benchDir() / "detail.png", Size(32, 32), 60, 1);
        node = Terrain::create(data, Terrain::CrackFixMode::STITCH);
    }
    if (!node) {
        state.SkipWithError("cannot build the scene");
        return;
    }
    node->setCameraMask(kMask);
    scene->addChild(node);
    // Places the camera before the first frame; the still case keeps this view throughout.
    orbit(camera, 0);
    run(director, scene);
    const bool turning = subject != Subject::TerrainStillCamera;
    float angle = 0;
    for (auto _ : state) {
        if (turning)
            orbit(camera, angle += 0.02f);
        director->mainLoop();
        // Waits for the frame's GL work to complete, so its cost falls in this iteration and not a
        // later one.
        glFinish();
    }
}
// The fixed count gives both turning cases the same path: 60 steps of 0.02, or 1.2 radians.
BENCHMARK_CAPTURE(runOrbit, TerrainTurningCamera, Subject::TerrainTurningCamera)
    ->Iterations(60)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(runOrbit, TerrainStillCamera, Subject::TerrainStillCamera)
    ->Iterations(60)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(runOrbit, StaticMeshSameTriangles, Subject::StaticMeshSameTriangles)
    ->Iterations(60)
    ->Unit(benchmark::kMillisecond);

// A chain of 60 bones skinning one quad each, and two animations moving
// every bone.
std::string skinnedModelPath()
{
    static const std::string path = [] {
        std::vector<float> vertices;
        std::vector<uint16_t> indices;
        for (int b = 0; b < kBones; ++b) {
            // Quads are half a unit wide and touch, running from -15 for bone 0 to 15 at the right
            // edge of bone 59.
            const float x0 = static_cast<float>(b) * 0.5f - 15.0f;
            const float corners[4][2] = {{x0, -5}, {x0 + 0.5f, -5}, {x0, 5}, {x0 + 0.5f, 5}};
            // Thirteen floats in attribute order: position, texture coordinates, four weights,
            // four bone indices. The first weight is 1 and the rest 0, so each quad follows bone b
            // alone.
            for (const auto& c : corners)
                vertices.insert(vertices.end(), {c[0], c[1], 0, 0, 0, 1, 0, 0, 0, static_cast<float>(b), 0, 0, 0});
            const auto first = static_cast<uint16_t>(b * 4);
            for (uint16_t i : {0, 1, 2, 2, 1, 3})
                indices.push_back(static_cast<uint16_t>(first + i));
        }
        const std::vector<w::Attribute> attributes = {{3, "GL_FLOAT", "VERTEX_ATTRIB_POSITION"},
                                                      {2, "GL_FLOAT", "VERTEX_ATTRIB_TEX_COORD"},
                                                      {4, "GL_FLOAT", "VERTEX_ATTRIB_BLEND_WEIGHT"},
                                                      {4, "GL_FLOAT", "VERTEX_ATTRIB_BLEND_INDEX"}};
        w::File f;
        f.minor = 7;
        f.add("meshes", w::kMeshes,
              w::meshList({{attributes, vertices, {{"strip", indices, {-15, -5, 0, 15, 5, 0}}}}}, true));
        f.add("materials", w::kMaterials, w::materials({{"m", {}}}));
        // Bones 1 to 59 are all direct children of bone0, so the hierarchy is one level deep and
        // the motion of bone0 carries over to all the others.
        w::Node skeleton{"bone0", true, {}, {}, {}};
        w::NodePart part{"strip", "m", {}};
        for (int b = 1; b < kBones; ++b)
            skeleton.children.push_back({"bone" + std::to_string(b), false, {}, {}, {}});
        // The vertices refer to bones by position in this list, so it has to be filled in the
        // order 0 to 59.
        for (int b = 0; b < kBones; ++b)
            part.bones.push_back({"bone" + std::to_string(b), {}});
        f.add("nodes", w::kNodes, w::nodes({skeleton, {"body", false, {}, {part}, {}}}));
        benchDir().write("skinned.c3b", f.bytes());

        std::string animations = R"({"version": "0.6", "animations": [)";
        for (int a = 0; a < 2; ++a) {
            animations += std::string(a ? "," : "") + R"({"id": ")" + (a ? "wave" : "walk") + R"(", "length": 1, "bones": [)";
            for (int b = 0; b < kBones; ++b) {
                // The two animations lift in opposite directions: bone 10 moves by 3 in walk and
                // -3 in wave. Bones whose number divides by 7 get no lift but still turn by about
                // 45 degrees at the middle key. The first and last keys are equal, so each bone
                // ends where it began.
                const std::string lift = std::to_string((a ? -1 : 1) * (b % 7));
                animations += std::string(b ? "," : "") + R"({"boneId": "bone)" + std::to_string(b)
                              + R"(", "keyframes": [{"keytime": 0, "translation": [0,0,0], "rotation": [0,0,0,1]},)"
                              + R"({"keytime": 0.5, "translation": [0,)" + lift
                              + R"(,0], "rotation": [0,0,0.38,0.92]}, {"keytime": 1, "translation": [0,0,0], "rotation": [0,0,0,1]}]})";
            }
            animations += "]}";
        }
        animations += "]}";
        benchDir().write("skinned.c3t", animations);
        return benchDir() / "skinned.c3b";
    }();
    return path;
}

void runSprites(benchmark::State& state, bool animated)
{
    Director* director = benchDirector();
    if (!director) {
        state.SkipWithError("no GL window");
        return;
    }
    // Has to come before the animations are loaded, since this call also writes skinned.c3t.
    const std::string model = skinnedModelPath();
    Animation3D* walk = Animation3D::create(benchDir() / "skinned.c3t", "walk");
    Animation3D* wave = Animation3D::create(benchDir() / "skinned.c3t", "wave");
    if (!walk || !wave) {
        state.SkipWithError("no animations");
        return;
    }
    Scene* scene = Scene::create();
    std::vector<Sprite3D*> sprites;
    for (int i = 0; i < kSprites; ++i) {
        Sprite3D* sprite = Sprite3D::create(model);
        // Ten columns and ten rows, from (80, 60) to (845, 555), which keeps the sprite origins
        // inside the window.
        sprite->setPosition3D(Vec3(80.0f + static_cast<float>(i % 10) * 85.0f, 60.0f + static_cast<float>(i / 10) * 55.0f, 0));
        scene->addChild(sprite);
        sprites.push_back(sprite);
    }
    run(director, scene);
    int frame = 0;
    for (auto _ : state) {
        // A new animate every 30 frames cross-fades with the running one.
        if (animated && frame % 30 == 0) {
            for (Sprite3D* sprite : sprites) {
                // Frames 0 and 60 start walk, 30 and 90 start wave. Each sprite gets its own
                // action while the animation data is shared, and the running action is left in
                // place so that the two can blend. Creating the actions is part of the timed
                // frame.
                Animate3D* animate = Animate3D::create(frame % 60 ? wave : walk);
                animate->setQuality(Animate3DQuality::QUALITY_HIGH);
                sprite->runAction(animate);
            }
        }
        director->mainLoop();
        glFinish();
        ++frame;
    }
    // The scene stays with the director until the next case replaces it, so its actions are ended
    // here.
    for (Sprite3D* sprite : sprites)
        sprite->stopAllActions();
    // An item is one sprite in one frame: 120 iterations count 12,000.
    state.SetItemsProcessed(state.iterations() * kSprites);
}

BENCHMARK_CAPTURE(runSprites, CrossFadingAnimate3D, true)->Iterations(120)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(runSprites, WithoutActions, false)->Iterations(120)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
