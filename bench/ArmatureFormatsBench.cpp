// Loading armature files of 50 bones and 20 movements
// (ArmatureDataManager::addArmatureFileInfo: file read, parse, decode,
// entering the data): an XML file against tinyxml2's parse of the same text
// alone; the binary twin of the JSON benchmark's ExportJson file against
// the node-tree loader's loadBuffer of the same bytes alone, and against
// the ExportJson load.

#include "engine/base/AutoreleasePool.h"
#include "engine/editor-support/studio/armature/ArmatureDataManager.h"
#include "engine/editor-support/studio/format/BinaryFileLoader.h"
#include "support/ArmatureBinaryWriter.h"
#include "support/ArmatureXmlWriter.h"
#include "support/ExportJsonWriter.h"
#include "support/TempDir.h"

#include <benchmark/benchmark.h>
#include <tinyxml2.h>

#include <string>

using namespace vevedstudio;

namespace {

testsupport::TempDir& scratch()
{
    static testsupport::TempDir dir;
    return dir;
}

// The size of the JSON benchmark's file, in either writer's shape.
template <class Shape>
Shape benchShape()
{
    Shape shape;
    shape.bones = 50;
    shape.movements = 20;
    shape.framesPerBone = 4;
    return shape;
}

const std::string& xmlText()
{
    static const std::string text = armaturexml::write(benchShape<armaturexml::Shape>());
    return text;
}

const std::string& exportJsonText()
{
    static const std::string text = exportjson::write(benchShape<exportjson::Shape>());
    return text;
}

const std::string& binaryBytes()
{
    static const std::string bytes = armaturebinary::fromJson(exportJsonText());
    return bytes;
}

// Adds and removes the file each round; only the adding is timed.
void loadRounds(benchmark::State& state, const std::string& path, size_t bytes)
{
    ArmatureDataManager* manager = ArmatureDataManager::getInstance();
    for (auto _ : state) {
        manager->addArmatureFileInfo(path);
        state.PauseTiming();
        if (!manager->getArmatureData("hero") || !manager->getAnimationData("hero"))
            state.SkipWithError("the file did not load");
        manager->removeArmatureFileInfo(path);
        veved2d::AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
}

void BM_XmlArmatureLoad(benchmark::State& state)
{
    static const std::string path = scratch().write("hero.xml", xmlText());
    loadRounds(state, path, xmlText().size());
}
BENCHMARK(BM_XmlArmatureLoad)->Unit(benchmark::kMicrosecond);

void BM_TinyXml2Parse(benchmark::State& state)
{
    const std::string& text = xmlText();
    for (auto _ : state) {
        tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
        benchmark::DoNotOptimize(document.Parse(text.data(), text.size()));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_TinyXml2Parse)->Unit(benchmark::kMicrosecond);

void BM_BinaryArmatureLoad(benchmark::State& state)
{
    static const std::string path = scratch().write("hero.csb", binaryBytes());
    loadRounds(state, path, binaryBytes().size());
}
BENCHMARK(BM_BinaryArmatureLoad)->Unit(benchmark::kMicrosecond);

void BM_BinaryLoadBuffer(benchmark::State& state)
{
    const std::string& bytes = binaryBytes();
    for (auto _ : state) {
        BinaryFileLoader tree;
        benchmark::DoNotOptimize(tree.loadBuffer(bytes.data(), bytes.size()));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_BinaryLoadBuffer)->Unit(benchmark::kMicrosecond);

void BM_ExportJsonArmatureLoad(benchmark::State& state)
{
    static const std::string path = scratch().write("hero.ExportJson", exportJsonText());
    loadRounds(state, path, exportJsonText().size());
}
BENCHMARK(BM_ExportJsonArmatureLoad)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
