// The older editors' JSON files: a GUI file of 500 image widgets read by the
// GUI reader, against the same widgets built by hand; a scene-editor file of
// 500 objects with sprite components read by the scene reader, against the
// same nodes and sprites built by hand.

#include "BenchWindow.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/editor-support/studio/actions/ActionManagerEx.h"
#include "engine/editor-support/studio/components/ComRender.h"
#include "engine/editor-support/studio/older/GUIReader.h"
#include "engine/editor-support/studio/older/SceneReader.h"
#include "engine/scene2d/sprites/Sprite.h"
#include "engine/ui/controls/ImageView.h"
#include "engine/ui/layout/Layout.h"
#include "support/TempDir.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

// The four benchmarks form two pairs, each setting a reader against direct calls that build a tree
// with the same names, tags and positions. The input files and the picture are written once into a
// shared temporary directory, through function-local statics, before a timed loop needs them. Each
// iteration builds a whole tree and then clears the current autorelease pool, so the timing covers
// both making and dropping the objects. The readers' cases also count the root's children and stop
// with an error when the number is wrong.
constexpr int kObjects = 500;

testsupport::TempDir& dir()
{
    // One directory serves the whole run; as a static it lasts until the program exits, so the
    // paths handed out stay usable in later benchmarks.
    static testsupport::TempDir d;
    return d;
}

bool window()
{
    // The window is tried for once, and the outcome, failure included, is what later benchmarks
    // see.
    static const bool made = benchsupport::directorOnWindow("older-files-bench", 320, 200) != nullptr;
    return made;
}

const std::string& pngPath()
{
    static const std::string path = benchsupport::greyPng(dir() / "tile.png");
    return path;
}

std::string write(const std::string& name, const std::string& text)
{
    const std::string path = dir() / name;
    // The stream is a temporary that is destroyed at the end of this statement, which flushes and
    // closes the file before a reader is given its path.
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

// Objects lie on a grid of 40 columns, 8 units apart. Object 85 has 85 % 40 = 5 and 85 / 40 = 2 in
// whole numbers, so it sits at (40, 16); the last one, 499, sits at (152, 96).
float x(int i) { return static_cast<float>(i % 40 * 8); }
float y(int i) { return static_cast<float>(i / 40 * 8); }

const std::string& guiFile()
{
    static const std::string path = [] {
        std::string children;
        for (int i = 0; i < kObjects; ++i) {
            // The comma goes before each entry but the first, since JSON allows none after the
            // last.
            if (i)
                children += ",";
            // The picture is named relative to the GUI file, so tile.png has to lie in the same
            // directory as gui.json.
            children += R"({"classname":"ImageView","options":{"name":"w)" + std::to_string(i) + R"(","tag":)" +
                        std::to_string(i) + R"(,"x":)" + std::to_string(x(i)) + R"(,"y":)" + std::to_string(y(i)) +
                        R"(,"fileNameData":{"path":"tile.png","resourceType":0}}})";
        }
        return write("gui.json", R"({"version":"1.2.0.0","designWidth":320,"designHeight":200,"widgetTree":)"
                                 R"({"classname":"Panel","options":{"name":"root","width":320,"height":200},)"
                                 R"("children":[)" + children + "]}}");
    }();
    return path;
}

const std::string& sceneFile()
{
    static const std::string path = [] {
        std::string objects;
        for (int i = 0; i < kObjects; ++i) {
            if (i)
                objects += ",";
            // Unlike the GUI file, this one carries the full path of the picture, and calling
            // pngPath here also makes sure that the picture has been written.
            objects += R"({"classname":"CCNode","name":"o)" + std::to_string(i) + R"(","objecttag":)" +
                       std::to_string(i) + R"(,"x":)" + std::to_string(x(i)) + R"(,"y":)" + std::to_string(y(i)) +
                       R"(,"components":[{"classname":"CCSprite","fileData":{"path":")" + pngPath() +
                       R"(","resourceType":0}}]})";
        }
        return write("scene.json", R"({"classname":"CCNode","gameobjects":[)" + objects + "]}");
    }();
    return path;
}

void BM_WidgetFromJsonFile(benchmark::State& state)
{
    if (!window()) {
        state.SkipWithError("no GL window");
        return;
    }
    // Called for its side effect: the GUI file names tile.png without creating it, so the picture
    // must be on disk before the reader runs.
    pngPath();
    const std::string path = guiFile();
    for (auto _ : state) {
        veved2d::ui::Widget* root = vevedstudio::GUIReader::getInstance()->widgetFromJsonFile(path.c_str());
        // A missing or short tree would give a time that looks too good, so the case ends with an
        // error instead.
        if (!root || root->getChildrenCount() != kObjects) {
            state.SkipWithError("the tree did not build");
            return;
        }
        // Without this the trees of earlier iterations would pile up in the pool; the by-hand case
        // clears it too, so both times include the release.
        veved2d::AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
    }
}
BENCHMARK(BM_WidgetFromJsonFile)->Unit(benchmark::kMillisecond);

void BM_WidgetsByHand(benchmark::State& state)
{
    if (!window()) {
        state.SkipWithError("no GL window");
        return;
    }
    const std::string path = pngPath();
    for (auto _ : state) {
        auto* root = veved2d::ui::Layout::create();
        root->setName("root");
        root->setContentSize(veved2d::Size(320, 200));
        for (int i = 0; i < kObjects; ++i) {
            auto* image = veved2d::ui::ImageView::create();
            image->setName("w" + std::to_string(i));
            image->setTag(i);
            // The same x and y helpers feed the JSON text, so both ways of building give the same
            // layout.
            image->setPosition(veved2d::Vec2(x(i), y(i)));
            image->loadTexture(path);
            root->addChild(image);
        }
        // Keeps the compiler from treating the root as an unused result.
        benchmark::DoNotOptimize(root);
        veved2d::AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
    }
}
BENCHMARK(BM_WidgetsByHand)->Unit(benchmark::kMillisecond);

void BM_SceneFromJsonFile(benchmark::State& state)
{
    if (!window()) {
        state.SkipWithError("no GL window");
        return;
    }
    // The file is built before the loop, so neither the JSON text nor the writing of it is timed.
    const std::string path = sceneFile();
    for (auto _ : state) {
        veved2d::Node* root = vevedstudio::SceneReader::getInstance()->createNodeWithSceneFile(path);
        if (!root || root->getChildrenCount() != kObjects) {
            state.SkipWithError("the scene did not build");
            return;
        }
        veved2d::AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
    }
}
BENCHMARK(BM_SceneFromJsonFile)->Unit(benchmark::kMillisecond);

void BM_SceneByHand(benchmark::State& state)
{
    if (!window()) {
        state.SkipWithError("no GL window");
        return;
    }
    const std::string path = pngPath();
    for (auto _ : state) {
        auto* root = veved2d::Node::create();
        for (int i = 0; i < kObjects; ++i) {
            auto* node = veved2d::Node::create();
            node->setName("o" + std::to_string(i));
            node->setTag(i);
            node->setPosition(x(i), y(i));
            root->addChild(node);
            // The sprite is wrapped in a render component rather than added as a child, matching
            // the components entry in the scene file.
            node->addComponent(vevedstudio::ComRender::create(veved2d::Sprite::create(path), "CCSprite"));
        }
        benchmark::DoNotOptimize(root);
        veved2d::AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
    }
}
BENCHMARK(BM_SceneByHand)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
