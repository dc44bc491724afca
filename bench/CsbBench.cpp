// Studio scenes of 1,000 sprites: converting the editor XML into a scene
// buffer in memory, against tinyxml2's parse of the same text alone; the
// loader building those sprites from the buffer, against the same sprites
// built by hand; and one frame of a timeline moving, scaling and fading
// 1,000 nodes, against the same motion by plain interval actions.

#include "BenchWindow.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/editor-support/studio/format/CsbConverter.h"
#include "engine/editor-support/studio/loader/CSLoader.h"
#include "engine/editor-support/studio/timeline/ActionTimeline.h"
#include "engine/platform/image/Image.h"
#include "engine/scene2d/sprites/Sprite.h"
#include "engine/scene2d/actions/ActionManager.h"
#include "engine/scene2d/actions/IntervalActions.h"
#include "support/TempDir.h"

#include <benchmark/benchmark.h>
#include <tinyxml2.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// The fixtures are function-local statics built on first use: pngPath feeds csdText, csdText feeds
// csdPath, and csbBytes is the converted form of that file. So the conversion and the bare parse
// work on the same text, the loader takes the converted bytes, and BM_SpritesByHand sets matching
// sprite properties in code. animatedBytes is a separate scene of plain nodes, which runFrames
// loads, hands to a callback that adds the actions, and steps with an action manager of its own.
// The autorelease pool is cleared by hand, because the loops never run the director.
constexpr int kSprites = 1000;

// Made on the first call. Path strings that call dir() in their initialisers finish after it does,
// so they are destroyed before the directory is.
testsupport::TempDir& dir()
{
    static testsupport::TempDir d;
    return d;
}

const std::string& pngPath()
{
    static const std::string path = [] {
        // Four bytes for each of the 8 x 8 pixels, 256 in all, with one value throughout, so the
        // tile is uniform.
        std::vector<unsigned char> pixels(8 * 8 * 4, 200);
        auto* image = new veved2d::Image();
        image->initWithRawData(pixels.data(), static_cast<ssize_t>(pixels.size()), 8, 8, 8, false);
        const std::string path = dir() / "tile.png";
        image->saveToFile(path, false);
        image->release();
        return path;
    }();
    return path;
}

const std::string& csdText()
{
    static const std::string text = [] {
        std::string children;
        for (int i = 0; i < kSprites; ++i) {
            const std::string n = std::to_string(i);
            // The sprites fill a grid of 40 columns, 8 units apart: i = 85 lands at x = 85 % 40 *
            // 8 = 40 and y = 85 / 40 * 8 = 16. The last, 999, lands at 312, 192, so the grid just
            // covers the 320 x 200 scene. The name, tag, position, size, colour and blend must
            // stay in step with BM_SpritesByHand.
            children += "<AbstractNodeData Name=\"s" + n + "\" ActionTag=\"" + n + "\" Tag=\"" + n +
                        "\" ctype=\"SpriteObjectData\"><Size X=\"8\" Y=\"8\"/><AnchorPoint ScaleX=\"0.5\" "
                        "ScaleY=\"0.5\"/><Position X=\"" + std::to_string(i % 40 * 8) + "\" Y=\"" +
                        std::to_string(i / 40 * 8) + "\"/><Scale ScaleX=\"1\" ScaleY=\"1\"/><CColor A=\"255\" "
                        "R=\"200\" G=\"100\" B=\"50\"/><FileData Type=\"Normal\" Path=\"" + pngPath() +
                        "\" Plist=\"\"/><BlendFunc Src=\"1\" Dst=\"771\"/></AbstractNodeData>";
        }
        return "<GameFile><PropertyGroup Name=\"bench\" Type=\"Scene\" Version=\"3.10.0.0\"/><Content "
               "ctype=\"GameProjectContent\"><Content><ObjectData Name=\"Scene\" ctype=\"GameNodeObjectData\">"
               "<Size X=\"320\" Y=\"200\"/><Children>" + children + "</Children></ObjectData></Content></Content>"
               "</GameFile>";
    }();
    return text;
}

// Tries once per process and remembers the outcome, so after a failure later callers skip without
// another attempt.
bool window()
{
    static const bool made = benchsupport::directorOnWindow("csb-bench", 320, 200) != nullptr;
    return made;
}

// The converter takes a file name, not text, so the scene is written out once here for both the
// conversion benchmark and csbBytes.
const std::string& csdPath()
{
    static const std::string path = dir().write("bench.csd", csdText());
    return path;
}

// Returns the scene buffer as Data that outlives the builder. The builder is reached through the
// converter singleton and given up by releaseBuilder, so the bytes have to be taken out before
// that call. If no builder comes back, the result is a default-constructed Data.
veved2d::Data converted(const std::string& path)
{
    auto* converter = vevedstudio::CsbConverter::getInstance();
    flatbuffers::FlatBufferBuilder* b = converter->buildFromCsdForSimulator(path);
    veved2d::Data out;
    if (b)
        out.copy(b->GetBufferPointer(), b->GetSize());
    converter->releaseBuilder();
    return out;
}

const veved2d::Data& csbBytes()
{
    static const veved2d::Data bytes = converted(csdPath());
    return bytes;
}

void BM_ConvertCsdInMemory(benchmark::State& state)
{
    auto* converter = vevedstudio::CsbConverter::getInstance();
    // Fetched ahead of the loop, so that making the image, the text and the file is not timed.
    const std::string& path = csdPath();
    for (auto _ : state) {
        flatbuffers::FlatBufferBuilder* b = converter->buildFromCsdForSimulator(path);
        if (!b) {
            // SkipWithError does not leave the loop body by itself; the break keeps the null
            // builder from being used below.
            state.SkipWithError("no scene");
            break;
        }
        benchmark::DoNotOptimize(b->GetSize());
        // Inside the timed loop, so giving up the builder counts as part of each conversion.
        converter->releaseBuilder();
    }
}
BENCHMARK(BM_ConvertCsdInMemory)->Unit(benchmark::kMillisecond);

void BM_TinyXmlParseOnly(benchmark::State& state)
{
    const std::string& text = csdText();
    for (auto _ : state) {
        // A new document each time, so building and tearing down the whole tree are both measured.
        tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
        doc.Parse(text.data(), text.size());
        benchmark::DoNotOptimize(doc.RootElement());
    }
}
BENCHMARK(BM_TinyXmlParseOnly)->Unit(benchmark::kMillisecond);

void BM_LoaderCreateNode(benchmark::State& state)
{
    if (!window()) {
        state.SkipWithError("no GL window");
        return;
    }
    // The first call converts the scene, which is why it happens before timing starts.
    const veved2d::Data& bytes = csbBytes();
    for (auto _ : state) {
        veved2d::Node* root = veved2d::CSLoader::createNode(bytes);
        benchmark::DoNotOptimize(root);
        // A scene that failed to build, or lost some children, would otherwise pass for a fast
        // load.
        if (!root || root->getChildrenCount() != kSprites)
            state.SkipWithError("the scene did not build");
        // The pool holds the tree's reference, so clearing it destroys the root and its sprites;
        // without this each iteration would leave another 1,000 sprites in memory.
        // BM_SpritesByHand clears at the same point, so teardown weighs on both sides.
        veved2d::AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
    }
}
BENCHMARK(BM_LoaderCreateNode)->Unit(benchmark::kMillisecond);

// The hand-written counterpart of BM_LoaderCreateNode. Anchor and scale are not set here but left
// as Sprite::create gives them.
void BM_SpritesByHand(benchmark::State& state)
{
    if (!window()) {
        state.SkipWithError("no GL window");
        return;
    }
    const std::string& path = pngPath();
    for (auto _ : state) {
        veved2d::Node* root = veved2d::Node::create();
        root->setName("Scene");
        root->setContentSize(veved2d::Size(320, 200));
        // Cascading as the readers leave every node (each child added then
        // refreshes all of them).
        root->setCascadeColorEnabled(true);
        root->setCascadeOpacityEnabled(true);
        for (int i = 0; i < kSprites; ++i) {
            veved2d::Sprite* sprite = veved2d::Sprite::create(path);
            sprite->setName("s" + std::to_string(i));
            sprite->setTag(i);
            sprite->setPosition(static_cast<float>(i % 40 * 8), static_cast<float>(i / 40 * 8));
            sprite->setContentSize(veved2d::Size(8, 8));
            sprite->setColor(veved2d::Color3B(200, 100, 50));
            sprite->setBlendFunc(veved2d::BlendFunc{1, 771});
            sprite->setCascadeColorEnabled(true);
            sprite->setCascadeOpacityEnabled(true);
            root->addChild(sprite);
        }
        benchmark::DoNotOptimize(root);
        veved2d::AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
    }
}
BENCHMARK(BM_SpritesByHand)->Unit(benchmark::kMillisecond);

// 1,000 plain nodes whose timelines run from frame 0 to a frame far enough
// away never to be reached: position, scale and alpha of each.
constexpr int kLastFrame = 60000000;
// One step at 60 frames a second.
constexpr float kDt = 1.0f / 60;

const veved2d::Data& animatedBytes()
{
    static const veved2d::Data bytes = [] {
        std::string children, timelines;
        for (int i = 0; i < kSprites; ++i) {
            // Numbered from 1, so no node has action tag 0. The same number is written into the
            // node and its three timelines, which is what pairs them.
            const std::string n = std::to_string(i + 1);
            children += "<AbstractNodeData Name=\"n" + n + "\" ActionTag=\"" + n +
                        "\" ctype=\"SingleNodeObjectData\"><Position X=\"0\" Y=\"0\"/></AbstractNodeData>";
            // Two key frames per property, one at each end, so every frame in between has to be
            // interpolated. That makes 3,000 timelines for the 1,000 nodes.
            timelines += "<Timeline ActionTag=\"" + n + "\" Property=\"Position\"><PointFrame FrameIndex=\"0\" "
                         "X=\"0\" Y=\"0\"/><PointFrame FrameIndex=\"" + std::to_string(kLastFrame) +
                         "\" X=\"1000000\" Y=\"500000\"/></Timeline>"
                         "<Timeline ActionTag=\"" + n + "\" Property=\"Scale\"><ScaleFrame FrameIndex=\"0\" "
                         "X=\"1\" Y=\"1\"/><ScaleFrame FrameIndex=\"" + std::to_string(kLastFrame) +
                         "\" X=\"2\" Y=\"2\"/></Timeline>"
                         "<Timeline ActionTag=\"" + n + "\" Property=\"Alpha\"><IntFrame FrameIndex=\"0\" "
                         "Value=\"255\"/><IntFrame FrameIndex=\"" + std::to_string(kLastFrame) +
                         "\" Value=\"0\"/></Timeline>";
        }
        const std::string text =
            "<GameFile><PropertyGroup Name=\"anim\" Type=\"Node\" Version=\"3.10.0.0\"/><Content "
            "ctype=\"GameProjectContent\"><Content><Animation Duration=\"" + std::to_string(kLastFrame) +
            "\" Speed=\"1.0\">" + timelines + "</Animation><ObjectData Name=\"root\" "
            "ctype=\"GameNodeObjectData\"><Children>" + children + "</Children></ObjectData></Content></Content>"
            "</GameFile>";
        return converted(dir().write("anim.csd", text));
    }();
    return bytes;
}

// Runs one manager pass per iteration over the loaded tree, after `start`
// gave it its actions.
void runFrames(benchmark::State& state, const std::function<void(veved2d::ActionManager*, veved2d::Node*)>& start)
{
    veved2d::Node* root = veved2d::CSLoader::createNode(animatedBytes());
    if (!root || root->getChildrenCount() != kSprites) {
        state.SkipWithError("the scene did not build");
        return;
    }
    // Must come before the pool is cleared below, or the clear would destroy the tree the actions
    // work on.
    root->retain();
    // A private manager, so each update steps nothing but the actions that start added.
    auto* manager = new veved2d::ActionManager();
    start(manager, root);
    veved2d::AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
    // An untimed step of zero length, which keeps whatever the actions do on their first update
    // out of the measurement.
    manager->update(0.0f);
    for (auto _ : state)
        manager->update(kDt);
    // The last child stands for the rest: its x starts at 0 and heads for 1,000,000, so progress
    // shows as a positive value.
    veved2d::Node* last = root->getChildren().back();
    // Scale and fade are too slow to show in a float and a byte.
    if (last->getPositionX() <= 0)
        state.SkipWithError("nothing moved");
    // Counts node updates, so the reported rate is nodes per second, not frames.
    state.SetItemsProcessed(state.iterations() * kSprites);
    // The actions target nodes of this tree, so they go before the last reference to root is
    // dropped.
    manager->removeAllActions();
    manager->release();
    root->release();
}

// A single action on the root drives all 1,000 nodes, where BM_IntervalActionsFrame registers
// three per node, 3,000 in all.
void BM_TimelineFrame(benchmark::State& state)
{
    runFrames(state, [](veved2d::ActionManager* manager, veved2d::Node* root) {
        vevedstudio::timeline::ActionTimeline* action =
            veved2d::CSLoader::createTimeline(animatedBytes(), "anim.csb");
        // Adding the action gives it root as its target; only then is it told to play from frame
        // 0, without looping.
        manager->addAction(action, root, false);
        action->gotoFrameAndPlay(0, false);
    });
}
BENCHMARK(BM_TimelineFrame)->Unit(benchmark::kMicrosecond);

void BM_IntervalActionsFrame(benchmark::State& state)
{
    runFrames(state, [](veved2d::ActionManager* manager, veved2d::Node* root) {
        // 60,000,000 steps of 1/60 s are about 1,000,000 seconds, so x moves about one unit a
        // second, or 1/60 of a unit per update, and the actions stay alive throughout the loop.
        const float duration = kLastFrame * kDt;
        for (veved2d::Node* node : root->getChildren()) {
            manager->addAction(veved2d::MoveTo::create(duration, veved2d::Vec2(1000000, 500000)), node, false);
            manager->addAction(veved2d::ScaleTo::create(duration, 2.0f), node, false);
            manager->addAction(veved2d::FadeTo::create(duration, 0), node, false);
        }
    });
}
BENCHMARK(BM_IntervalActionsFrame)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
