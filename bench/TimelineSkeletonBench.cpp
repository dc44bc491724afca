// Editor skeletons against plain nodes, one frame per iteration (visit,
// render, glFinish), every bone or sprite moved each frame:
// - 100 bones with one sprite skin each, the skeleton visiting the skins in
//   bone order, against the same 100 sprites as plain children at the same
//   places;
// - the debug shapes of 100 bones in the skeleton's one batched command,
//   against 100 lone bones drawing their own kites;
// - the visit of one bone of a skeleton holding 2,000 skins, which it
//   leaves to the skeleton (visit only, no render).
// Needs a GL window (run under xvfb-run with LIBGL_ALWAYS_SOFTWARE=1).

#include "bench/BenchWindow.h"

#include "engine/base/math/Mat4.h"
#include "engine/editor-support/studio/timeline/BoneNode.h"
#include "engine/editor-support/studio/timeline/SkeletonNode.h"
#include "engine/platform/view/GL.h"
#include "engine/renderer/Renderer.h"
#include "engine/scene2d/nodes/Node.h"
#include "engine/scene2d/sprites/Sprite.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

using vevedstudio::timeline::BoneNode;
using vevedstudio::timeline::SkeletonNode;

constexpr int kBones = 100;

veved2d::Director* benchDirector()
{
    static veved2d::Director* made = benchsupport::directorOnWindow("veved-bench", 640, 480);
    return made;
}

// The place of the i-th bone or sprite in a frame: a 10 x 10 grid that
// drifts.
veved2d::Vec2 placeOf(int i, int frame)
{
    return veved2d::Vec2(static_cast<float>(40 + (i % 10) * 56 + frame % 7),
                         static_cast<float>(30 + (i / 10) * 42 + frame % 5));
}

veved2d::Sprite* skinSprite(veved2d::Director* director)
{
    return veved2d::Sprite::createWithTexture(benchsupport::solidTexture(director, "bench-skin", 16, 200, 200, 200));
}

// Visits and renders the root once; the draw calls of the frame.
long frameOf(veved2d::Renderer* renderer, veved2d::Node* root)
{
    renderer->clear();
    renderer->clearDrawStats();
    root->visit(renderer, veved2d::Mat4::IDENTITY, 0);
    renderer->render();
    glFinish();
    return static_cast<long>(renderer->getDrawnBatches());
}

template <class Moved>
void runFrames(benchmark::State& state, veved2d::Node* root, std::vector<Moved*>& moved)
{
    veved2d::Renderer* renderer = benchDirector()->getRenderer();
    int frame = 0;
    long calls = 0;
    for (auto _ : state) {
        ++frame;
        for (int i = 0; i < kBones; ++i)
            moved[static_cast<size_t>(i)]->setPosition(placeOf(i, frame));
        calls = frameOf(renderer, root);
    }
    state.counters["draw calls"] = static_cast<double>(calls);
    root->release();
}

// A retained skeleton of kBones bones, each with a sprite skin when asked.
SkeletonNode* skeletonOfBones(veved2d::Director* director, bool skins, std::vector<BoneNode*>& bones)
{
    SkeletonNode* skeleton = SkeletonNode::create();
    skeleton->retain();
    for (int i = 0; i < kBones; ++i) {
        BoneNode* bone = BoneNode::create();
        bone->setName("bone " + std::to_string(i));
        if (skins)
            bone->addSkin(skinSprite(director), true);
        skeleton->addChild(bone);
        bones.push_back(bone);
    }
    return skeleton;
}

void BM_SkeletonSpriteSkins(benchmark::State& state)
{
    veved2d::Director* director = benchDirector();
    if (!director) {
        state.SkipWithError("no GL window");
        return;
    }
    std::vector<BoneNode*> bones;
    runFrames(state, skeletonOfBones(director, true, bones), bones);
}
BENCHMARK(BM_SkeletonSpriteSkins)->Unit(benchmark::kMicrosecond);

void BM_PlainSprites(benchmark::State& state)
{
    veved2d::Director* director = benchDirector();
    if (!director) {
        state.SkipWithError("no GL window");
        return;
    }
    veved2d::Node* root = veved2d::Node::create();
    root->retain();
    std::vector<veved2d::Sprite*> sprites;
    for (int i = 0; i < kBones; ++i) {
        veved2d::Sprite* sprite = skinSprite(director);
        root->addChild(sprite);
        sprites.push_back(sprite);
    }
    runFrames(state, root, sprites);
}
BENCHMARK(BM_PlainSprites)->Unit(benchmark::kMicrosecond);

void BM_SkeletonBatchedShapes(benchmark::State& state)
{
    veved2d::Director* director = benchDirector();
    if (!director) {
        state.SkipWithError("no GL window");
        return;
    }
    std::vector<BoneNode*> bones;
    SkeletonNode* skeleton = skeletonOfBones(director, false, bones);
    skeleton->setDebugDrawEnabled(true);
    runFrames(state, skeleton, bones);
}
BENCHMARK(BM_SkeletonBatchedShapes)->Unit(benchmark::kMicrosecond);

void BM_LoneBoneKites(benchmark::State& state)
{
    if (!benchDirector()) {
        state.SkipWithError("no GL window");
        return;
    }
    veved2d::Node* root = veved2d::Node::create();
    root->retain();
    std::vector<BoneNode*> bones;
    for (int i = 0; i < kBones; ++i) {
        BoneNode* bone = BoneNode::create();
        bone->setDebugDrawEnabled(true);
        root->addChild(bone);
        bones.push_back(bone);
    }
    runFrames(state, root, bones);
}
BENCHMARK(BM_LoneBoneKites)->Unit(benchmark::kMicrosecond);

void BM_BoneVisitSkipping2000Skins(benchmark::State& state)
{
    veved2d::Director* director = benchDirector();
    if (!director) {
        state.SkipWithError("no GL window");
        return;
    }
    SkeletonNode* skeleton = SkeletonNode::create();
    skeleton->retain();
    BoneNode* bone = BoneNode::create();
    skeleton->addChild(bone);
    for (int i = 0; i < 2000; ++i)
        bone->addSkin(skinSprite(director), true);
    veved2d::Renderer* renderer = director->getRenderer();
    // Inside the skeleton the bone queues no command of its own.
    for (auto _ : state)
        bone->visit(renderer, veved2d::Mat4::IDENTITY, 0);
    skeleton->release();
}
BENCHMARK(BM_BoneVisitSkipping2000Skins)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
