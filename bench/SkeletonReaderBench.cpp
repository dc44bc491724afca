// The skeleton reader (spine::SkeletonData::createFromJson) on skeletons of
// 10,000 and 30,000 bones, all children of the root or one chain, each with
// as many one-timeline animations as bones: the bone and animation name
// look-ups are what grows. The atlas reader (spine::Atlas::createFromText)
// on atlases of 10,000 and 30,000 regions: the check of unique names.

#include "engine/base/AutoreleasePool.h"
#include "engine/editor-support/spine/SkeletonData.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

std::string skeletonOf(int bones, bool chain)
{
    std::string text = R"({"bones":[{"name":"b0"})";
    for (int i = 1; i < bones; ++i)
        text += R"(,{"name":"b)" + std::to_string(i) + R"(","parent":"b)" + std::to_string(chain ? i - 1 : 0) + "\"}";
    text += R"(],"animations":[)";
    for (int i = 0; i < bones; ++i)
        text += std::string(i ? "," : "") + R"({"name":"a)" + std::to_string(i) + R"(","bones":{"b)" +
                std::to_string(bones - 1 - i) + R"(":{}}})";
    return text + "]}";
}

void BM_SkeletonReader(benchmark::State& state)
{
    const std::string text = skeletonOf(static_cast<int>(state.range(0)), state.range(1) != 0);
    for (auto _ : state) {
        spine::SkeletonData* data = spine::SkeletonData::createFromJson(text, 1, "bench.json");
        if (!data)
            state.SkipWithError("the skeleton did not read");
        benchmark::DoNotOptimize(data);
        veved2d::AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_SkeletonReader)
    ->ArgNames({"bones", "chain"})
    ->Args({10000, 0})
    ->Args({30000, 0})
    ->Args({10000, 1})
    ->Args({30000, 1})
    ->Unit(benchmark::kMillisecond);

void BM_AtlasReader(benchmark::State& state)
{
    std::string text = "page bench.png\n";
    for (int64_t i = 0; i < state.range(0); ++i)
        text += "region r" + std::to_string(i) + "\n";
    for (auto _ : state) {
        spine::Atlas* atlas = spine::Atlas::createFromText(text, "bench.atlas");
        if (!atlas)
            state.SkipWithError("the atlas did not read");
        benchmark::DoNotOptimize(atlas);
        veved2d::AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_AtlasReader)->ArgName("regions")->Arg(10000)->Arg(30000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
