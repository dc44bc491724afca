// Particle scripts: compiling a generated 1 MB script (systems, techniques,
// components, dynamic attributes, comments, quotes) against reading the same
// bytes; translating 500 materials against compiling their file alone. The
// caches are torn down between runs.

#include "engine/base/AutoreleasePool.h"
#include "engine/platform/files/FileUtils.h"
#include "engine/scene3d/particles/script/PUScriptCompiler.h"
#include "engine/scene3d/particles/script/PUTranslateManager.h"
#include "engine/scene3d/particles/system/PUMaterialCache.h"
#include "tests/support/TempDir.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// The static is built on the first call and shared by every later one, so both generated files
// land in one directory and their paths stay usable for the whole run.
testsupport::TempDir& benchDir()
{
    static testsupport::TempDir dir;
    return dir;
}

const std::string& scriptPath()
{
    // The lambda runs on the first call only; later calls return the stored path. Each benchmark
    // calls this before its loop, so writing the file is never timed.
    static const std::string path = [] {
        std::string text;
        // The size is tested before a system is appended, so the text ends at or just past
        // 1,000,000 bytes. The rising number gives each system, technique, material and emitter
        // its own name.
        for (int n = 0; text.size() < 1000000; ++n) {
            const std::string id = std::to_string(n);
            text += "// system " + id + "\n"
                    "system fx" + id + "\n{\n"
                    "    technique t" + id + "\n    {\n"
                    "        material \"Flare " + id + "\"\n"
                    "        renderer Billboard { billboard_type oriented_self }\n"
                    "        emitter Box e" + id + " : base\n        {\n"
                    "            /* rate and life */ emission_rate dyn_random { min 2\n max 5 }\n"
                    "            velocity dyn_curved_linear\n            {\n"
                    "                control_point 0 1\n                control_point 1 3\n            }\n"
                    "            time_to_live 4\n"
                    "            position 1.5 2.5 3.5\n"
                    "        }\n"
                    "        affector Scale { xyz_scale 0.5 }\n"
                    "    }\n}\n";
        }
        return benchDir().write("big.pu", text);
    }();
    return path;
}

const std::string& materialPath()
{
    static const std::string path = [] {
        std::string text;
        // A fixed count, M0 to M499, rather than a target size, so this benchmark's results are
        // times per file and set no byte rate.
        for (int n = 0; n < 500; ++n)
            text += "material M" + std::to_string(n) +
                    "\n{\n technique\n {\n  pass\n  {\n   lighting off\n   scene_blend alpha_blend\n"
                    "   ambient 0.5 0.5 0.5 1\n   specular 1 0 0 1 20\n"
                    "   texture_unit\n   {\n    texture flare.png\n    tex_address_mode repeat\n   }\n"
                    "  }\n }\n}\n";
        return benchDir().write("many.material", text);
    }();
    return path;
}

void BM_ReadScriptBytes(benchmark::State& state)
{
    const std::string& path = scriptPath();
    for (auto _ : state)
        benchmark::DoNotOptimize(veved2d::FileUtils::getInstance()->getStringFromFile(path));
    // Uses the nominal size. The real file is longer by less than one system block, so the rate is
    // very slightly low, equally so here and in BM_CompileScript.
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(1000000));
}
BENCHMARK(BM_ReadScriptBytes)->Unit(benchmark::kMillisecond);

// Compiles the file afresh each iteration (the compiler's cache emptied
// outside the timing).
void compileEach(benchmark::State& state, const std::string& path)
{
    for (auto _ : state) {
        bool first = false;
        // DoNotOptimize keeps the result alive, so the call cannot be dropped as unused.
        benchmark::DoNotOptimize(veved2d::PUScriptCompiler::Instance()->compile(path, first));
        state.PauseTiming();
        veved2d::PUScriptCompiler::destroyInstance();
        state.ResumeTiming();
    }
}

void BM_CompileScript(benchmark::State& state)
{
    compileEach(state, scriptPath());
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(1000000));
}
BENCHMARK(BM_CompileScript)->Unit(benchmark::kMillisecond);

void BM_CompileMaterials(benchmark::State& state)
{
    compileEach(state, materialPath());
}
BENCHMARK(BM_CompileMaterials)->Unit(benchmark::kMillisecond);

void BM_LoadAndTranslateMaterials(benchmark::State& state)
{
    const std::string& path = materialPath();
    // Declared outside the loop so that it gathers what loading autoreleases; clear() empties it
    // each round, and objects do not pile up over the iterations.
    veved2d::AutoreleasePool pool;
    for (auto _ : state) {
        if (!veved2d::PUMaterialCache::Instance()->loadMaterials(path))
            state.SkipWithError("the materials did not load");
        state.PauseTiming();
        // All three singletons go while the clock is stopped, so the next timed load starts with
        // no cached materials, translators or compiled scripts.
        veved2d::PUMaterialCache::destroyInstance();
        veved2d::PUTranslateManager::destroyInstance();
        veved2d::PUScriptCompiler::destroyInstance();
        pool.clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadAndTranslateMaterials)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
