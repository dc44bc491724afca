// Parsing a bitmap-font description of 256 glyphs and 1,000 kerning pairs,
// text form against binary form (the file read included).

#include "engine/base/AutoreleasePool.h"
#include "engine/scene2d/text/BMFontConfiguration.h"
#include "tests/engine/scene2d/text/FntTestSupport.h"
#include "tests/support/TempDir.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// Compares two encodings of the same font description, built from the same glyph and kerning
// lists. Each benchmark writes its file into the shared temporary directory before parseEach
// starts the timed loop, so only reading and parsing are measured.
testsupport::TempDir& fntBenchDir()
{
    static testsupport::TempDir dir;
    return dir;
}

std::vector<fnttest::Char> benchGlyphs()
{
    std::vector<fnttest::Char> chars;
    for (uint32_t id = 32; id < 32 + 256; ++id) {
        const int i = static_cast<int>(id - 32);
        // Cells of 30 x 36 in 16 columns, with glyphs of 28 x 34 inside them: id 50 is entry 18
        // and lands at (60, 36).
        chars.push_back({id, (i % 16) * 30, (i / 16) * 36, 28, 34, -1, 3, 26});
    }
    return chars;
}

std::vector<fnttest::Kerning> benchKernings()
{
    std::vector<fnttest::Kerning> pairs;
    // Both ids lie in 32 to 126 and repeat every 95 entries, mostly with another amount: entry 5
    // is (37, 67, -1) and entry 100 is (37, 67, 0).
    for (uint32_t i = 0; i < 1000; ++i)
        pairs.push_back({32 + i % 95, 32 + (i * 7) % 95, -static_cast<int>(i % 4)});
    return pairs;
}

void parseEach(benchmark::State& state, const std::string& path)
{
    // Collects the configurations that create() autoreleases. Clearing it each round keeps them
    // from piling up, and their release counts towards the time.
    veved2d::AutoreleasePool pool;
    for (auto _ : state) {
        veved2d::BMFontConfiguration* config = veved2d::BMFontConfiguration::create(path);
        // The glyph count has to match benchGlyphs, so that a partial parse isn't timed as a full
        // one.
        if (!config || config->_glyphs.size() != 256) {
            state.SkipWithError("the description did not parse");
            break;
        }
        pool.clear();
    }
}

void BM_ParseTextFnt(benchmark::State& state)
{
    parseEach(state, fntBenchDir().write("text.fnt", fnttest::textFnt(32, 40, "page.png", benchGlyphs(),
                                                                       benchKernings())));
}
BENCHMARK(BM_ParseTextFnt)->Unit(benchmark::kMicrosecond);

void BM_ParseBinaryFnt(benchmark::State& state)
{
    const std::string bytes = fnttest::BinaryFnt()
                                  .info(32)
                                  .common(40)
                                  .pages({"page.png"})
                                  .chars(benchGlyphs())
                                  .kernings(benchKernings())
                                  .bytes();
    parseEach(state, fntBenchDir().write("binary.fnt", bytes));
}
BENCHMARK(BM_ParseBinaryFnt)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
