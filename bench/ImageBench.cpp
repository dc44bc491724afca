// Decoding a 1024 x 1024 PNG through Image against calling libpng directly
// with the same transformations, RGBA (Image also premultiplies) and RGB.

#include "engine/platform/image/Image.h"

#include <benchmark/benchmark.h>
#include <png.h>

#include "bench/PngDecode.h"

#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;
// Makes two PNG files of the same size in memory, with and without alpha, and times decoding them
// by two routes. Both benchmarks take their bytes from pngFile(), with the rgba argument (1 or 0)
// choosing the file, so the two routes decode identical input.
constexpr int kSide = 1024;

// A picture with gradients and some noise, so it compresses like artwork.
Bytes makePNG(bool alpha)
{
    const int channels = alpha ? 4 : 3;
    Bytes pixels(static_cast<size_t>(kSide) * kSide * channels);
    // A fixed seed gives the same picture, and so the same file, on each run.
    uint32_t seed = 12345;
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            seed = seed * 1664525u + 1013904223u;
            unsigned char* p = &pixels[(static_cast<size_t>(y) * kSide + x) * channels];
            // x / 4 spans 0 to 255 and the noise adds 0 to 7, so the sum can pass 255 and wraps:
            // 262 becomes 6.
            p[0] = static_cast<unsigned char>(x / 4 + (seed >> 29));
            p[1] = static_cast<unsigned char>(y / 4);
            p[2] = static_cast<unsigned char>((x + y) / 8 + (seed >> 30));
            // The left half is opaque; on the right, alpha repeats every 256 rows, so row 300 gets
            // 44.
            if (alpha)
                p[3] = static_cast<unsigned char>(x < kSide / 2 ? 255 : (y & 0xFF));
        }
    }
    return benchsupport::encodePng(kSide, kSide, alpha, pixels);
}

// The first call encodes both files. The benchmarks make it before their loops, so encoding is not
// timed.
const Bytes& pngFile(bool alpha)
{
    static const Bytes rgba = makePNG(true);
    static const Bytes rgb = makePNG(false);
    return alpha ? rgba : rgb;
}

bool decodeDirectly(const Bytes& file)
{
    return benchsupport::decodePngFromMemory(file.data(), file.size());
}

void BM_PNGDirect(benchmark::State& state)
{
    const Bytes& file = pngFile(state.range(0) != 0);
    for (auto _ : state) {
        if (!decodeDirectly(file))
            state.SkipWithError("libpng failed");
    }
}
BENCHMARK(BM_PNGDirect)->Arg(1)->Arg(0)->ArgName("rgba")->Unit(benchmark::kMillisecond);

void BM_PNGThroughImage(benchmark::State& state)
{
    const Bytes& file = pngFile(state.range(0) != 0);
    for (auto _ : state) {
        veved2d::Image image;
        if (!image.initWithImageData(file.data(), static_cast<ssize_t>(file.size())))
            state.SkipWithError("Image failed");
        // Uses a decoded byte, so the compiler cannot treat the result as unused.
        benchmark::DoNotOptimize(image.getData()[0]);
    }
}
BENCHMARK(BM_PNGThroughImage)->Arg(1)->Arg(0)->ArgName("rgba")->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
