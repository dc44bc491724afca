// Loading a JSON armature file of 50 bones and 20 movements
// (ArmatureDataManager::addArmatureFileInfo: file read, parse, decode,
// entering the data), against RapidJSON's parse of the same bytes; and the
// main thread's share of the same load made asynchronously (queueing with
// the file read, and the frames until it is delivered), against the whole
// synchronous load.

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Director.h"
#include "engine/base/Scheduler.h"
#include "engine/editor-support/studio/armature/ArmatureDataManager.h"
#include "engine/editor-support/studio/armature/DataReaderHelper.h"
#include "support/ExportJsonWriter.h"
#include "support/TempDir.h"

#include <benchmark/benchmark.h>
#include <rapidjson/document.h>

#include <chrono>
#include <string>
#include <thread>

using namespace vevedstudio;

namespace {

// Times three ways through one generated armature text: the full synchronous load, a bare parse of
// the text in memory, and the calling thread's part of an asynchronous load. The text and its file
// are made once, on first use, and shared by the benchmarks. The two loading benchmarks remove the
// armature data after each round, so that the next round loads it afresh.
const std::string& fileText()
{
    static const std::string text = [] {
        exportjson::Shape shape;
        shape.bones = 50;
        shape.movements = 20;
        shape.framesPerBone = 4;
        return exportjson::write(shape);
    }();
    return text;
}

// The directory is a static declared ahead of the path, so it exists before the file is written
// and stays until the process ends.
const std::string& filePath()
{
    static testsupport::TempDir dir;
    static const std::string path = dir.write("hero.ExportJson", fileText());
    return path;
}

// Receives the progress callback of the asynchronous load. The progress value is ignored and the
// first call counts as delivery, which fits a benchmark that has one file under way at a time.
class Delivered : public veved2d::Ref {
public:
    void onProgress(float) { done = true; }
    bool done = false;
};

void BM_AddArmatureFileInfo(benchmark::State& state)
{
    ArmatureDataManager* manager = ArmatureDataManager::getInstance();
    const std::string& path = filePath();
    for (auto _ : state) {
        manager->addArmatureFileInfo(path);
        // The check and the removal aren't part of a load, so they run with the clock stopped.
        state.PauseTiming();
        if (!manager->getArmatureData("hero"))
            state.SkipWithError("the file did not load");
        manager->removeArmatureFileInfo(path);
        veved2d::AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(fileText().size()));
}
BENCHMARK(BM_AddArmatureFileInfo)->Unit(benchmark::kMicrosecond);

void BM_RapidJsonParse(benchmark::State& state)
{
    const std::string& text = fileText();
    for (auto _ : state) {
        // A new document each round, so its allocation and release are timed along with the parse.
        // The iterative flag makes RapidJSON parse without recursion.
        rapidjson::Document document;
        document.Parse<rapidjson::kParseIterativeFlag>(text.data(), text.size());
        benchmark::DoNotOptimize(document.IsObject());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_RapidJsonParse)->Unit(benchmark::kMicrosecond);

// Main-thread time only: the queueing call and every frame until delivery.
void BM_AsyncLoadMainThreadShare(benchmark::State& state)
{
    ArmatureDataManager* manager = ArmatureDataManager::getInstance();
    veved2d::Scheduler* scheduler = veved2d::Director::getInstance()->getScheduler();
    const std::string& path = filePath();
    auto* target = new Delivered();
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        // One target serves all rounds; a flag left over from the last round would end the wait
        // before the first frame.
        target->done = false;
        Clock::duration mainThread{};
        Clock::time_point start = Clock::now();
        manager->addArmatureFileInfoAsync(path, target, static_cast<veved2d::SEL_SCHEDULE>(&Delivered::onProgress));
        mainThread += Clock::now() - start;
        // Each frame is clocked on its own and the sleep falls between the readings. Were queueing
        // to take 40 microseconds and three frames 5 each, the round would count as 55. The limit
        // of 100,000 frames, with at least 20 microseconds of sleep after each, gives up after no
        // less than 2 seconds.
        for (int i = 0; i < 100000 && !target->done; ++i) {
            start = Clock::now();
            scheduler->update(1.0f / 60.0f);
            mainThread += Clock::now() - start;
            if (!target->done)
                std::this_thread::sleep_for(std::chrono::microseconds(20));
        }
        if (!target->done)
            state.SkipWithError("the load was not delivered");
        // UseManualTime below makes the library take its figure from here, so every round has to
        // set it, in seconds.
        state.SetIterationTime(std::chrono::duration<double>(mainThread).count());
        manager->removeArmatureFileInfo(path);
        veved2d::AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
    }
    target->release();
}
BENCHMARK(BM_AsyncLoadMainThreadShare)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
