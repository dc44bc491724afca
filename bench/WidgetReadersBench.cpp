// Older interface files and studio widget scenes: loading and walking a
// compressed older binary file of about 1 MB against zlib's inflate of the
// same body alone; and the scene loader building 500 buttons and texts from a
// converted scene, against the same widgets built by hand.

#include "BenchWindow.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Data.h"
#include "engine/editor-support/studio/format/BinaryFileLoader.h"
#include "engine/editor-support/studio/format/CsbConverter.h"
#include "engine/editor-support/studio/loader/CSLoader.h"
#include "engine/platform/files/FileUtils.h"
#include "engine/ui/controls/Button.h"
#include "engine/ui/text/Text.h"
#include "support/BinaryTreeWriter.h"
#include "support/TempDir.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Even indexes become buttons and odd ones texts, so there are 250 of each in both scenes.
constexpr int kWidgets = 500;

testsupport::TempDir& dir()
{
    // Created on first use and shared by later calls, so the .csd and .csb files land in the same
    // directory.
    static testsupport::TempDir d;
    return d;
}

// 255 objects of 255 members whose texts compress poorly.
const std::string& olderFile()
{
    // Built once and outside the timed loops. The fixed starting seed makes the content the same
    // in every run, and both older-file benchmarks read this one string.
    static const std::string file = [] {
        rapidjson::Document doc;
        doc.SetObject();
        auto& a = doc.GetAllocator();
        rapidjson::Value list(rapidjson::kArrayType);
        uint32_t seed = 12345;
        for (int i = 0; i < 255; ++i) {
            rapidjson::Value o(rapidjson::kObjectType);
            for (int j = 0; j < 255; ++j) {
                // Unsigned arithmetic wraps at 32 bits, which is well defined, and yields values
                // of up to ten digits that differ from member to member.
                seed = seed * 1664525u + 1013904223u;
                const std::string key = "k" + std::to_string(j);
                // Passing the allocator makes rapidjson copy both strings; key and the temporary
                // number text are gone by the next pass.
                o.AddMember(rapidjson::Value(key.c_str(), a), rapidjson::Value(std::to_string(seed).c_str(), a), a);
            }
            // rapidjson moves the value into the array and leaves o null, which is why a new
            // object is made on each pass.
            list.PushBack(o, a);
        }
        doc.AddMember("widgets", list, a);
        return binarytree::write(doc, true);
    }();
    return file;
}

unsigned walk(const vevedstudio::BinaryFileLoader& tree, const vevedstudio::BinaryNode* node)
{
    // Adds up type, name length and value length, then recurses into the children, so every field
    // is really read and the total depends on the whole tree.
    unsigned sum = static_cast<unsigned>(node->getType(&tree)) + static_cast<unsigned>(std::strlen(node->getName(&tree)))
                   + static_cast<unsigned>(std::strlen(node->getValue(&tree)));
    for (int i = 0; i < node->getChildCount(); ++i)
        sum += walk(tree, node->getChild(&tree, i));
    return sum;
}

void BM_OlderBinaryLoadAndWalk(benchmark::State& state)
{
    const std::string& file = olderFile();
    for (auto _ : state) {
        // A new loader for each iteration, so loading starts from nothing and the tree's
        // destruction is part of the measured time.
        vevedstudio::BinaryFileLoader tree;
        if (!tree.loadBuffer(file.data(), file.size())) {
            state.SkipWithError("not loaded");
            // SkipWithError does not end the loop by itself, so the break is needed.
            break;
        }
        benchmark::DoNotOptimize(walk(tree, tree.rootNode()));
    }
    state.counters["file_bytes"] = static_cast<double>(file.size());
}
BENCHMARK(BM_OlderBinaryLoadAndWalk)->Unit(benchmark::kMillisecond);

void BM_ZlibUncompressOnly(benchmark::State& state)
{
    const std::string& file = olderFile();
    uint32_t bodySize = 0, packed = 0;
    // Takes the unpacked and the packed size from the file header at offsets 64 and 68; the packed
    // body starts at 88. memcpy avoids a misaligned read, and the numbers are taken in the host's
    // byte order.
    std::memcpy(&bodySize, file.data() + 64, 4);
    std::memcpy(&packed, file.data() + 68, 4);
    // Allocated before the loop, so only the inflate itself is timed.
    std::vector<unsigned char> body(bodySize);
    for (auto _ : state) {
        // zlib reads this as the room available and overwrites it with the size produced, so it
        // must be set again for each call.
        uLongf produced = bodySize;
        uncompress(body.data(), &produced, reinterpret_cast<const Bytef*>(file.data() + 88), packed);
        benchmark::DoNotOptimize(body.data());
    }
}
BENCHMARK(BM_ZlibUncompressOnly)->Unit(benchmark::kMillisecond);

bool window()
{
    // The outcome is remembered, so after a failure both widget benchmarks skip without trying
    // again.
    static const bool made = benchsupport::directorOnWindow("widget-readers-bench", 320, 200) != nullptr;
    return made;
}

const veved2d::Data& widgetScene()
{
    // The scene text is built, converted and read back once; later calls return the same data.
    static const veved2d::Data data = [] {
        std::string children;
        for (int i = 0; i < kWidgets; ++i) {
            const std::string n = std::to_string(i);
            // Lays the widgets out in 25 columns and 20 rows: i = 130 gives column 5 and row 5, so
            // X is 60 and Y is 50. The last one, 499, is at 288, 190, inside the 320 x 200 layer.
            const std::string pos = "<Position X=\"" + std::to_string(i % 25 * 12) + "\" Y=\"" +
                                    std::to_string(i / 25 * 10) + "\"/>";
            if (i % 2 == 0)
                children += "<AbstractNodeData Name=\"b" + n + "\" Tag=\"" + n + "\" ButtonText=\"ok\" FontSize=\"10\" "
                            "ctype=\"ButtonObjectData\"><Size X=\"12\" Y=\"10\"/>" + pos + "</AbstractNodeData>";
            else
                children += "<AbstractNodeData Name=\"t" + n + "\" Tag=\"" + n + "\" LabelText=\"text\" FontSize=\"10\" "
                            "ctype=\"TextObjectData\"><Size X=\"12\" Y=\"10\"/>" + pos + "</AbstractNodeData>";
        }
        const std::string csd = dir().write(
            "widgets.csd", "<GameFile><PropertyGroup Name=\"bench\" Type=\"Layer\" Version=\"3.10.0.0\"/><Content "
                           "ctype=\"GameProjectContent\"><Content><ObjectData Name=\"Layer\" "
                           "ctype=\"GameLayerObjectData\"><Size X=\"320\" Y=\"200\"/><Children>" + children +
                           "</Children></ObjectData></Content></Content></GameFile>");
        // The converter works from file to file, so the .csd must be written before this and the
        // .csb read only after it.
        vevedstudio::CsbConverter::getInstance()->convertCsdToCsbFile(csd, dir() / "widgets.csb");
        return veved2d::FileUtils::getInstance()->getDataFromFile(dir() / "widgets.csb");
    }();
    return data;
}

void BM_LoaderBuildsWidgets(benchmark::State& state)
{
    if (!window()) {
        state.SkipWithError("no GL window");
        return;
    }
    // Fetched ahead of the loop, so the conversion is not timed.
    const veved2d::Data& data = widgetScene();
    for (auto _ : state) {
        veved2d::Node* root = veved2d::CSLoader::createNode(data);
        // Also catches a conversion or load that gave too few widgets, which would otherwise look
        // like a fast result.
        if (!root || root->getChildrenCount() != kWidgets) {
            state.SkipWithError("the scene did not build");
            break;
        }
        benchmark::DoNotOptimize(root);
        // No frame runs here to empty the pool, so it is cleared by hand. That frees the tree
        // within the iteration, counts its destruction in the time and keeps memory from growing.
        veved2d::AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
    }
}
BENCHMARK(BM_LoaderBuildsWidgets)->Unit(benchmark::kMillisecond);

void BM_WidgetsByHand(benchmark::State& state)
{
    if (!window()) {
        state.SkipWithError("no GL window");
        return;
    }
    for (auto _ : state) {
        veved2d::Node* root = veved2d::Node::create();
        root->setContentSize(veved2d::Size(320, 200));
        for (int i = 0; i < kWidgets; ++i) {
            veved2d::ui::Widget* w;
            if (i % 2 == 0) {
                auto* button = veved2d::ui::Button::create();
                button->setTitleText("ok");
                button->setTitleFontSize(10);
                w = button;
            } else {
                auto* text = veved2d::ui::Text::create();
                text->setString("text");
                text->setFontSize(10);
                w = text;
            }
            // Names, tags, sizes and positions repeat those of the scene file, so i = 7 is "t7"
            // with tag 7 in both.
            w->setName((i % 2 ? "t" : "b") + std::to_string(i));
            w->setTag(i);
            w->setContentSize(veved2d::Size(12, 10));
            // The division is done on integers before the cast, giving the same grid as the scene
            // text.
            w->setPosition(veved2d::Vec2(static_cast<float>(i % 25 * 12), static_cast<float>(i / 25 * 10)));
            root->addChild(w);
        }
        benchmark::DoNotOptimize(root);
        // Cleared as in BM_LoaderBuildsWidgets, so both times include tearing the widgets down.
        veved2d::AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
    }
}
BENCHMARK(BM_WidgetsByHand)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
