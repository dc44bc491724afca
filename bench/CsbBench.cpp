// Studio scenes of 1,000 sprites: converting the editor XML into a scene
// buffer in memory, against tinyxml2's parse of the same text alone; and the
// readers building those sprites from the buffer, against the same sprites
// built by hand.

#include "BenchWindow.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/editor-support/studio/format/CsbConverter.h"
#include "engine/platform/Image.h"
#include "engine/scene2d/Sprite.h"
#include "support/CsbWalker.h"
#include "support/TempDir.h"

#include <benchmark/benchmark.h>
#include <tinyxml2.h>

#include <string>
#include <vector>

namespace {

constexpr int kSprites = 1000;

testsupport::TempDir& dir()
{
    static testsupport::TempDir d;
    return d;
}

const std::string& pngPath()
{
    static const std::string path = [] {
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

bool window()
{
    static const bool made = benchsupport::directorOnWindow("csb-bench", 320, 200) != nullptr;
    return made;
}

const std::string& csdPath()
{
    static const std::string path = dir().write("bench.csd", csdText());
    return path;
}

const std::string& csbBytes()
{
    static const std::string bytes = [] {
        auto* converter = vevedstudio::CsbConverter::getInstance();
        flatbuffers::FlatBufferBuilder* b = converter->buildFromCsdForSimulator(csdPath());
        std::string out(reinterpret_cast<const char*>(b->GetBufferPointer()), b->GetSize());
        converter->releaseBuilder();
        return out;
    }();
    return bytes;
}

void BM_ConvertCsdInMemory(benchmark::State& state)
{
    auto* converter = vevedstudio::CsbConverter::getInstance();
    const std::string& path = csdPath();
    for (auto _ : state) {
        flatbuffers::FlatBufferBuilder* b = converter->buildFromCsdForSimulator(path);
        if (!b) {
            state.SkipWithError("no scene");
            break;
        }
        benchmark::DoNotOptimize(b->GetSize());
        converter->releaseBuilder();
    }
}
BENCHMARK(BM_ConvertCsdInMemory)->Unit(benchmark::kMillisecond);

void BM_TinyXmlParseOnly(benchmark::State& state)
{
    const std::string& text = csdText();
    for (auto _ : state) {
        tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
        doc.Parse(text.data(), text.size());
        benchmark::DoNotOptimize(doc.RootElement());
    }
}
BENCHMARK(BM_TinyXmlParseOnly)->Unit(benchmark::kMillisecond);

void BM_ReadersBuildSprites(benchmark::State& state)
{
    if (!window()) {
        state.SkipWithError("no GL window");
        return;
    }
    const std::string& bytes = csbBytes();
    for (auto _ : state) {
        testsupport::CsbWalker walker;
        veved2d::Node* root = walker.walk(bytes);
        benchmark::DoNotOptimize(root);
        if (walker.nodes != kSprites + 1)
            state.SkipWithError("the scene did not build");
        veved2d::AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
    }
}
BENCHMARK(BM_ReadersBuildSprites)->Unit(benchmark::kMillisecond);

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

} // namespace

BENCHMARK_MAIN();
