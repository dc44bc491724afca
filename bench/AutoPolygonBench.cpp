// Tracing a 512 x 512 RGBA PNG with an irregular opaque shape into a mesh
// against decoding the same file through Image alone, which the tracer
// does first.

#include "engine/platform/image/Image.h"
#include "engine/scene2d/sprites/AutoPolygon.h"

#include "bench/PngDecode.h"
#include "tests/support/TempDir.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// Shows how much of building a polygon mesh from a picture is the tracing and how much the PNG
// decoding. blobPixels draws the test shape, blobFile encodes it to disk once, and both benchmarks
// read that file anew in every iteration. The picture is computed from fixed constants, so the
// mesh input doesn't change from run to run.
constexpr int kPolygonSide = 512;

// A blob whose radius wavers with the angle, with a notch and a hole, in
// noisy colours.
std::vector<unsigned char> blobPixels()
{
    std::vector<unsigned char> pixels(static_cast<size_t>(kPolygonSide) * kPolygonSide * 4, 0);
    uint32_t seed = 424242;
    const float centre = kPolygonSide / 2.0f;
    for (int y = 0; y < kPolygonSide; ++y) {
        for (int x = 0; x < kPolygonSide; ++x) {
            // Advanced for every pixel, before the test that skips transparent ones, so a pixel's
            // noise depends on its position and not on the shape. The unsigned arithmetic wraps at
            // 2^32 by definition.
            seed = seed * 1664525u + 1013904223u;
            // Measured from the pixel's middle: column 0 gives -255.5 and column 511 gives 255.5.
            const float dx = x + 0.5f - centre;
            const float dy = y + 0.5f - centre;
            const float angle = std::atan2(dy, dx);
            // At most 170 + 40 + 22 + 9 = 241, less than the half side of 256, so the outline
            // never touches the border of the image.
            const float radius = 170.0f + 40.0f * std::sin(3 * angle) + 22.0f * std::cos(7 * angle)
                                 + 9.0f * std::sin(19 * angle);
            const float distance = std::hypot(dx, dy);
            // The notch is a slot 36 rows high from the centre out to the right; the hole is a
            // disc of radius 35 around the point (196, 296).
            const bool notch = dx > 0 && std::fabs(dy) < 18;
            const bool hole = std::hypot(dx + 60, dy - 40) < 35;
            // Skipped pixels keep the zeros they were created with and so are fully transparent.
            if (distance > radius || notch || hole)
                continue;
            unsigned char* p = &pixels[(static_cast<size_t>(y) * kPolygonSide + x) * 4];
            // Opaque pixels reach x = 496 at most, so the sum of 248 and up to 7 of noise still
            // fits in a byte.
            p[0] = static_cast<unsigned char>(x / 2 + (seed >> 29));
            p[1] = static_cast<unsigned char>(y / 2);
            p[2] = static_cast<unsigned char>(seed >> 24);
            p[3] = 255;
        }
    }
    return pixels;
}

const std::string& blobFile()
{
    static testsupport::TempDir dir;
    static const std::string path = [] {
        const std::vector<unsigned char> png = benchsupport::encodePng(kPolygonSide, kPolygonSide, true, blobPixels());
        return dir.write("blob.png", std::string(png.begin(), png.end()));
    }();
    return path;
}

void BM_GeneratePolygon(benchmark::State& state)
{
    const std::string& file = blobFile();
    int vertices = 0;
    for (auto _ : state) {
        const veved2d::PolygonInfo info = veved2d::AutoPolygon::generatePolygon(file);
        if (info.triangles.vertCount == 0)
            state.SkipWithError("no mesh");
        vertices = info.triangles.vertCount;
        benchmark::DoNotOptimize(info.triangles.verts);
    }
    // The vertex count of the last mesh goes into the report, so that a change in time can be read
    // against a change in mesh size.
    state.counters["vertices"] = vertices;
}
BENCHMARK(BM_GeneratePolygon)->Unit(benchmark::kMillisecond);

void BM_DecodeThroughImage(benchmark::State& state)
{
    const std::string& file = blobFile();
    for (auto _ : state) {
        veved2d::Image image;
        if (!image.initWithImageFile(file))
            state.SkipWithError("Image failed");
        benchmark::DoNotOptimize(image.getData()[0]);
    }
}
BENCHMARK(BM_DecodeThroughImage)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
