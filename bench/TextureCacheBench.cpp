// Fifty 256 x 256 PNG files: loaded asynchronously through the texture
// cache end to end (decoded on its loader thread, uploaded by the per-frame
// delivery on the main thread), loaded synchronously through the cache,
// and decoded one after another with libpng alone. Needs a GL window (run
// under xvfb-run with LIBGL_ALWAYS_SOFTWARE=1).

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Director.h"
#include "engine/base/Scheduler.h"
#include "engine/platform/view/GLViewImpl.h"
#include "engine/platform/image/Image.h"
#include "engine/renderer/textures/TextureCache.h"

#include <benchmark/benchmark.h>
#include <png.h>

#include "bench/PngDecode.h"

#include <chrono>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ftw.h>
#include <stdlib.h>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kFiles = 50;
constexpr int kSide = 256;

// The files, written once into a temporary directory removed at exit.
class PNGSet {
public:
    PNGSet()
    {
        char pattern[] = "/tmp/veved-bench-XXXXXX";
        if (!::mkdtemp(pattern))
            return;
        _dir = pattern;
        std::vector<unsigned char> pixels(static_cast<size_t>(kSide) * kSide * 4);
        uint32_t seed = 777;
        for (int f = 0; f < kFiles; ++f) {
            for (int y = 0; y < kSide; ++y) {
                for (int x = 0; x < kSide; ++x) {
                    seed = seed * 1664525u + 1013904223u;
                    unsigned char* p = &pixels[(static_cast<size_t>(y) * kSide + x) * 4];
                    p[0] = static_cast<unsigned char>(x + f * 5 + (seed >> 29));
                    p[1] = static_cast<unsigned char>(y + f * 3);
                    p[2] = static_cast<unsigned char>((x + y) / 2 + (seed >> 30));
                    p[3] = static_cast<unsigned char>(x < kSide / 2 ? 255 : y);
                }
            }
            const std::string path = _dir + "/tile" + std::to_string(f) + ".png";
            auto* image = new veved2d::Image();
            if (image->initWithRawData(pixels.data(), static_cast<ssize_t>(pixels.size()), kSide, kSide, 8)
                && image->saveToFile(path, false))
                _paths.push_back(path);
            image->release();
        }
    }
    ~PNGSet()
    {
        if (!_dir.empty())
            ::nftw(_dir.c_str(), &PNGSet::removeEntry, 16, FTW_DEPTH | FTW_PHYS);
    }

    const std::vector<std::string>& paths() const { return _paths; }
    bool complete() const { return _paths.size() == static_cast<size_t>(kFiles); }

private:
    static int removeEntry(const char* p, const struct stat*, int, struct FTW*)
    {
        ::remove(p);
        return 0;
    }

    std::string _dir;
    std::vector<std::string> _paths;
};

const PNGSet& files()
{
    static const PNGSet set;
    return set;
}

// The director with a window, made once for the whole run.
veved2d::Director* directorWithWindow()
{
    static veved2d::Director* director = [] {
        auto* view = veved2d::GLViewImpl::createWithRect("veved-bench", veved2d::Rect(0, 0, 64, 64));
        if (!view)
            return static_cast<veved2d::Director*>(nullptr);
        veved2d::Director* d = veved2d::Director::getInstance();
        d->setOpenGLView(view);
        return d;
    }();
    return director;
}

// One frame's worth of the director's work that the cache depends on.
void runFrame(veved2d::Director* director)
{
    director->getScheduler()->update(1.0f / 60.0f);
    veved2d::AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
}

// The director's cache; null (and the benchmark skipped) without a window
// or without the files.
veved2d::TextureCache* cacheOrSkip(benchmark::State& state)
{
    veved2d::Director* director = directorWithWindow();
    if (director && files().complete())
        return director->getTextureCache();
    state.SkipWithError("no GL window or no files");
    return nullptr;
}

void BM_CacheAsyncEndToEnd(benchmark::State& state)
{
    veved2d::TextureCache* cache = cacheOrSkip(state);
    if (!cache)
        return;
    veved2d::Director* director = directorWithWindow();
    std::chrono::steady_clock::duration mainThread{};
    for (auto _ : state) {
        int delivered = 0;
        int failed = 0;
        for (const std::string& path : files().paths())
            cache->addImageAsync(path, [&](veved2d::Texture2D* texture) {
                ++delivered;
                failed += texture ? 0 : 1;
            });
        // Frames a millisecond apart; only the time inside them is the main
        // thread's share of the work.
        for (;;) {
            const auto start = std::chrono::steady_clock::now();
            runFrame(director);
            mainThread += std::chrono::steady_clock::now() - start;
            if (delivered == kFiles)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (failed)
            state.SkipWithError("a load failed");
        state.PauseTiming();
        cache->removeAllTextures();
        state.ResumeTiming();
    }
    state.counters["main_thread_ms"] = benchmark::Counter(
        std::chrono::duration<double, std::milli>(mainThread).count(), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_CacheAsyncEndToEnd)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CacheSync(benchmark::State& state)
{
    veved2d::TextureCache* cache = cacheOrSkip(state);
    if (!cache)
        return;
    for (auto _ : state) {
        for (const std::string& path : files().paths()) {
            if (!cache->addImage(path))
                state.SkipWithError("a load failed");
        }
        state.PauseTiming();
        cache->removeAllTextures();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CacheSync)->Unit(benchmark::kMillisecond)->UseRealTime();

// libpng alone, from the file into RGBA rows.
bool decodeWithLibpng(const std::string& path)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    std::vector<unsigned char> bytes;
    unsigned char chunk[65536];
    size_t n = 0;
    while ((n = std::fread(chunk, 1, sizeof(chunk), file)) > 0)
        bytes.insert(bytes.end(), chunk, chunk + n);
    std::fclose(file);
    return benchsupport::decodePngFromMemory(bytes.data(), bytes.size());
}

void BM_LibpngSequential(benchmark::State& state)
{
    if (!files().complete()) {
        state.SkipWithError("no files");
        return;
    }
    for (auto _ : state) {
        for (const std::string& path : files().paths()) {
            if (!decodeWithLibpng(path))
                state.SkipWithError("libpng failed");
        }
    }
}
BENCHMARK(BM_LibpngSequential)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
