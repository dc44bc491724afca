// 3D sprites in a 960 x 640 window, each iteration one director frame
// followed by glFinish: 200 skinned sprites of a 60-bone model whose bones
// all move every frame, against 200 unskinned sprites of the same mesh.
// And Sprite3D::create of a cached path against the first create from the
// file. And models of many parts: object files of 4,000 to 16,000 one-
// triangle objects with a material each, fresh and cached, and a skin of
// 30,000 bones. Needs a GL window (run under xvfb-run with
// LIBGL_ALWAYS_SOFTWARE=1).

#include "bench/BenchWindow.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/platform/view/GL.h"
#include "engine/scene2d/nodes/Scene.h"
#include "engine/scene3d/skeleton/Skeleton3D.h"
#include "engine/scene3d/nodes/Sprite3D.h"
#include "engine/scene3d/nodes/Sprite3DCache.h"
#include "tests/support/C3bWriter.h"
#include "tests/support/LargeModels.h"
#include "tests/support/TempDir.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

namespace w = c3bwriter;

// The cases fall into two groups. runSpriteFrames builds a grid of sprites from a generated strip
// model and times whole frames, posing the bones first when the model is skinned. runCreates times
// Sprite3D::create alone, with the sprite data cache either filled beforehand or emptied before
// each create. Model files are written into one temporary directory, and all cases share one
// window and the one cache, which runCreates therefore empties at its start and end.
constexpr int kWidth = 960;
constexpr int kHeight = 640;
constexpr int kSprites = 200;
constexpr int kBones = 60;

testsupport::TempDir& benchDir()
{
    // Static, so the model files stay on disk for as long as cases may load them.
    static testsupport::TempDir dir;
    return dir;
}

// A strip of one quad per bone; skinned, quad i follows bone i.
std::string stripModel(bool skinned)
{
    // The order of the attributes must match the order in which the floats are appended below: 5
    // per vertex for the plain strip, 5 + 4 + 4 = 13 for the skinned one.
    std::vector<w::Attribute> attributes = {{3, "GL_FLOAT", "VERTEX_ATTRIB_POSITION"},
                                            {2, "GL_FLOAT", "VERTEX_ATTRIB_TEX_COORD"}};
    if (skinned) {
        attributes.push_back({4, "GL_FLOAT", "VERTEX_ATTRIB_BLEND_WEIGHT"});
        attributes.push_back({4, "GL_FLOAT", "VERTEX_ATTRIB_BLEND_INDEX"});
    }
    std::vector<float> vertices;
    std::vector<uint16_t> indices;
    for (int b = 0; b < kBones; ++b) {
        // Quad 0 starts at -15 and quad 59 ends at 14.5 + 0.5 = 15, which gives the x bounds
        // passed with the mesh.
        const float x0 = static_cast<float>(b) * 0.5f - 15.0f;
        const float corners[4][2] = {{x0, -5}, {x0 + 0.5f, -5}, {x0, 5}, {x0 + 0.5f, 5}};
        for (const auto& c : corners) {
            vertices.insert(vertices.end(), {c[0], c[1], 0, 0, 0});
            // The full weight goes to the first of four bone slots, whose index is b; the other
            // three have weight 0.
            if (skinned)
                vertices.insert(vertices.end(), {1, 0, 0, 0, static_cast<float>(b), 0, 0, 0});
        }
        // Four vertices per quad: quad 2 starts at 8 and gets the triangles 8, 9, 10 and 10, 9,
        // 11. The highest index, 239, fits 16 bits.
        const auto first = static_cast<uint16_t>(b * 4);
        for (uint16_t i : {0, 1, 2, 2, 1, 3})
            indices.push_back(static_cast<uint16_t>(first + i));
    }
    w::File f;
    f.minor = 7;
    f.add("meshes", w::kMeshes, w::meshList({{attributes, vertices, {{"strip", indices, {-15, -5, 0, 15, 5, 0}}}}}, true));
    f.add("materials", w::kMaterials, w::materials({{"m", {}}}));
    std::vector<w::Node> nodes;
    // The part names the mesh part "strip" and the material "m", so these strings must match those
    // added above.
    w::NodePart part{"strip", "m", {}};
    if (skinned) {
        // The other 59 bones are direct children of bone0, not a chain, so a moved bone does not
        // carry its siblings along.
        w::Node skeleton{"bone0", true, {}, {}, {}};
        for (int b = 1; b < kBones; ++b)
            skeleton.children.push_back({"bone" + std::to_string(b), false, {}, {}, {}});
        nodes.push_back(skeleton);
        // Listed in number order, because the blend index b in the vertices refers to the position
        // in this list.
        for (int b = 0; b < kBones; ++b)
            part.bones.push_back({"bone" + std::to_string(b), {}});
    }
    nodes.push_back({"body", false, {}, {part}, {}});
    f.add("nodes", w::kNodes, w::nodes(nodes));
    return f.bytes();
}

std::string modelPath(bool skinned)
{
    // Both files are written on the first call, whichever is asked for, and reused after that.
    static const std::string skinnedPath = benchDir().write("skinned.c3b", stripModel(true));
    static const std::string plainPath = benchDir().write("plain.c3b", stripModel(false));
    return skinned ? skinnedPath : plainPath;
}

// One window for every case; null without a display.
veved2d::Director* benchDirector()
{
    static veved2d::Director* director = benchsupport::directorOnWindow("veved-sprite3d-bench", kWidth, kHeight);
    return director;
}

void runSpriteFrames(benchmark::State& state, bool skinned)
{
    veved2d::Director* director = benchDirector();
    if (!director) {
        state.SkipWithError("no GL window");
        return;
    }
    veved2d::Texture2D* texture = benchsupport::patternTexture(director, "sprite3d-bench", 16);
    veved2d::Scene* scene = veved2d::Scene::create();
    std::vector<veved2d::Sprite3D*> sprites;
    for (int i = 0; i < kSprites; ++i) {
        veved2d::Sprite3D* sprite = veved2d::Sprite3D::create(modelPath(skinned));
        sprite->setTexture(texture);
        // Twenty columns and ten rows: sprite 199 stands at x = 80 + 19 * 42 = 878 and y = 60 + 9
        // * 55 = 555. A strip is 30 wide and 10 high, so at rest neighbours do not overlap.
        sprite->setPosition3D(veved2d::Vec3(80.0f + static_cast<float>(i % 20) * 42.0f,
                                            60.0f + static_cast<float>(i / 20) * 55.0f, 0.0f));
        scene->addChild(sprite);
        sprites.push_back(sprite);
    }
    // A scene from an earlier case may still be running, and then it has to be replaced.
    if (director->getRunningScene())
        director->replaceScene(scene);
    else
        director->runWithScene(scene);
    // An untimed first frame keeps the start-up work of the new scene out of the results.
    director->mainLoop();
    int frame = 0;
    for (auto _ : state) {
        if (skinned) {
            const float lift = std::sin(static_cast<float>(frame) * 0.1f);
            for (veved2d::Sprite3D* sprite : sprites) {
                veved2d::Skeleton3D* skeleton = sprite->getSkeleton();
                for (int b = 0; b < kBones; ++b) {
                    // The lift swings between -1 and 1 and is scaled by b % 7, so neighbouring
                    // bones get different heights: at lift 0.5 bone 8 goes to 0.5 and bone 13 to
                    // 3.
                    const float at[3] = {0.0f, lift * static_cast<float>(b % 7), 0.0f};
                    // Part of the timed work, as posing the bones belongs to the cost of a skinned
                    // frame.
                    skeleton->getBoneByIndex(static_cast<unsigned>(b))->setBlendValue(at, nullptr, nullptr, sprite);
                }
            }
        }
        director->mainLoop();
        // Without this wait the drawing could still be pending when the iteration's time is taken.
        glFinish();
        ++frame;
    }
    state.SetItemsProcessed(state.iterations() * kSprites);
}

void BM_SkinnedSprites(benchmark::State& state)
{
    runSpriteFrames(state, true);
}
BENCHMARK(BM_SkinnedSprites)->Iterations(100)->Unit(benchmark::kMillisecond);

void BM_UnskinnedSprites(benchmark::State& state)
{
    runSpriteFrames(state, false);
}
BENCHMARK(BM_UnskinnedSprites)->Iterations(100)->Unit(benchmark::kMillisecond);

// Sprite3D::create of a model, from the file (the cache emptied
// first) or from the cache.
void runCreates(benchmark::State& state, const std::string& path, bool cached)
{
    if (!benchDirector()) {
        state.SkipWithError("no GL window");
        return;
    }
    // An earlier case may have cached the same path, which would spoil the comparison.
    veved2d::Sprite3DCache::getInstance()->removeAllSprite3DData();
    // This create loads the file and fills the cache, so the timed ones find the data there.
    if (cached)
        veved2d::Sprite3D::create(path);
    for (auto _ : state) {
        if (!cached) {
            // Emptying the cache is needed before every fresh create but is not part of what is
            // measured.
            state.PauseTiming();
            veved2d::Sprite3DCache::getInstance()->removeAllSprite3DData();
            state.ResumeTiming();
        }
        benchmark::DoNotOptimize(veved2d::Sprite3D::create(path));
        state.PauseTiming();
        // Lets go of the sprite just created, off the clock, so that sprites do not pile up over
        // the iterations.
        veved2d::AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
        state.ResumeTiming();
    }
    veved2d::Sprite3DCache::getInstance()->removeAllSprite3DData();
    veved2d::AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
}

void BM_CreateCached(benchmark::State& state)
{
    runCreates(state, modelPath(true), true);
}
BENCHMARK(BM_CreateCached)->Unit(benchmark::kMicrosecond);

void BM_CreateFromFile(benchmark::State& state)
{
    runCreates(state, modelPath(true), false);
}
BENCHMARK(BM_CreateFromFile)->Unit(benchmark::kMicrosecond);

std::string objectsPath(int objects)
{
    // The object file refers to its material library by this name, so the same string is used for
    // writing the library and for building the object text. The count in both names keeps the
    // sizes apart, as in objects4000.mtl and objects4000.obj.
    const std::string library = "objects" + std::to_string(objects) + ".mtl";
    benchDir().write(library, largemodels::objectMaterials(objects));
    return benchDir().write("objects" + std::to_string(objects) + ".obj", largemodels::objects(objects, library));
}

void BM_CreateManyObjects(benchmark::State& state)
{
    runCreates(state, objectsPath(static_cast<int>(state.range(0))), false);
}
BENCHMARK(BM_CreateManyObjects)->Arg(4000)->Arg(8000)->Arg(16000)->Iterations(2)->Unit(benchmark::kMillisecond);

void BM_CreateManyObjectsCached(benchmark::State& state)
{
    runCreates(state, objectsPath(static_cast<int>(state.range(0))), true);
}
BENCHMARK(BM_CreateManyObjectsCached)->Arg(4000)->Arg(8000)->Arg(16000)->Iterations(2)->Unit(benchmark::kMillisecond);

void BM_CreateManyBones(benchmark::State& state)
{
    const int bones = static_cast<int>(state.range(0));
    // The model is written before runCreates starts its loop, so generating it is not timed.
    runCreates(state, benchDir().write("bones" + std::to_string(bones) + ".c3b", largemodels::bones(bones)), false);
}
BENCHMARK(BM_CreateManyBones)->Arg(30000)->Iterations(2)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
