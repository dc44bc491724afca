// Loading an XML armature file of 50 bones and 20 movements
// (ArmatureDataManager::addArmatureFileInfo: file read, parse, decode,
// entering the data), against tinyxml2's parse of the same text alone.

#include "engine/base/AutoreleasePool.h"
#include "engine/editor-support/studio/armature/ArmatureDataManager.h"
#include "support/ArmatureXmlWriter.h"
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

const std::string& xmlText()
{
    static const std::string text = [] {
        armaturexml::Shape shape;
        shape.bones = 50;
        shape.movements = 20;
        shape.framesPerBone = 4;
        return armaturexml::write(shape);
    }();
    return text;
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

} // namespace

BENCHMARK_MAIN();
