// Laying out a 2,000-character TrueType label (DejaVu Sans 24 pt, wrapped at
// 400 points) from a fresh atlas and again with the atlas prepared, against
// FreeType loading and rendering the same characters alone. Needs a GL
// window (run under xvfb-run with LIBGL_ALWAYS_SOFTWARE=1).

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Director.h"
#include "engine/base/text/TextUtils.h"
#include "engine/platform/view/GLViewImpl.h"
#include "engine/scene2d/text/FontAtlasCache.h"
#include "engine/scene2d/text/FontFreeType.h"
#include "engine/scene2d/text/Label.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

namespace {

// The label benchmarks and the bare FreeType one load this same face at 24, so their times cover
// the same outlines. The path is absolute, so the font must be installed there.
const char* const kLabelBenchFace = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// The window is tried once per process: the static keeps the first answer, so a failure is
// remembered and later callers skip without trying again.
bool labelBenchWindow()
{
    static const bool ready = [] {
        auto* view = veved2d::GLViewImpl::createWithRect("veved-bench", veved2d::Rect(0, 0, 64, 64));
        if (!view)
            return false;
        veved2d::Director::getInstance()->setOpenGLView(view);
        return true;
    }();
    return ready;
}

// Builds the text on first use and hands out the same string afterwards. The fixed seed makes it
// identical from run to run, which keeps timings comparable.
const std::string& labelBenchText()
{
    static const std::string text = [] {
        // The literal is closed before the final "e" because a hex escape swallows every hex digit
        // after it, and e is one.
        const char* words[] = {"Lorem", "ipsum", "dolor", "sit", "amet,", "consectetur", "adipiscing", "elit.",
                               "Sed", "do", "eiusmod", "tempor", "incididunt", "ut", "labore", "et", "dolore",
                               "magna", "aliqua;", "Ut", "enim", "ad", "minim", "veniam,", "quis", "nostrud",
                               "\xC3\xA9t\xC3\xA9", "Gr\xC3\xB6\xC3\x9F" "e", "(2024)", "VAT-Zone", "jeux?", "#42"};
        std::u32string out;
        uint32_t seed = 12345;
        while (out.size() < 2000) {
            // Unsigned arithmetic wraps modulo 2^32. The word is picked from the bits above 16
            // because the low bits of such a generator repeat quickly. The first step gives
            // 87628868, shifted 1337, and 1337 % 32 = 25, which is "nostrud".
            seed = seed * 1664525u + 1013904223u;
            std::u32string word;
            veved2d::TextUtils::UTF8ToUTF32(words[(seed >> 16) % (sizeof(words) / sizeof(words[0]))], word);
            out += word;
            out += U' ';
        }
        // The last word usually overshoots, so the tail is cut. Cutting in UTF-32 counts
        // characters rather than bytes and cannot split a multi-byte sequence.
        out.resize(2000);
        std::string utf8;
        veved2d::TextUtils::UTF32ToUTF8(out, utf8);
        return utf8;
    }();
    return text;
}

// Nothing here runs the main loop, so the pool has to be emptied by hand or labels would pile up
// across iterations.
void drainPool()
{
    veved2d::AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
}

// A new label laid out; the label goes with the pool.
void layOutLabel()
{
    veved2d::Label* label = veved2d::Label::createWithTTF(veved2d::TTFConfig(kLabelBenchFace, 24), labelBenchText(),
                                                          veved2d::TextHAlignment::LEFT, 400);
    benchmark::DoNotOptimize(label->getContentSize());
}

void BM_LabelLayoutFreshAtlas(benchmark::State& state)
{
    if (!labelBenchWindow()) {
        // SkipWithError only marks the run; the return is what keeps the loop from running without
        // a window.
        state.SkipWithError("no GL window");
        return;
    }
    for (auto _ : state) {
        // Purging inside the loop makes each iteration start without a cached atlas. The purge and
        // the drain are both part of the measured time.
        veved2d::FontAtlasCache::purgeCachedData();
        layOutLabel();
        drainPool();
    }
}
BENCHMARK(BM_LabelLayoutFreshAtlas)->Unit(benchmark::kMicrosecond);

void BM_LabelLayoutPreparedAtlas(benchmark::State& state)
{
    if (!labelBenchWindow()) {
        state.SkipWithError("no GL window");
        return;
    }
    veved2d::FontAtlasCache::purgeCachedData();
    veved2d::Label* keeper = veved2d::Label::createWithTTF(veved2d::TTFConfig(kLabelBenchFace, 24),
                                                           labelBenchText(), veved2d::TextHAlignment::LEFT, 400);
    // The loop's first drain takes the pool's reference to this label. Without the retain the
    // label would die there, and with it the use that keeps the atlas alive between iterations.
    keeper->retain();
    keeper->getContentSize();
    for (auto _ : state) {
        layOutLabel();
        drainPool();
    }
    // The drains have already dropped the pool's reference, so this gives up the last one.
    keeper->release();
}
BENCHMARK(BM_LabelLayoutPreparedAtlas)->Unit(benchmark::kMicrosecond);

void BM_FreeTypeRenderEveryCharacter(benchmark::State& state)
{
    veved2d::FontFreeType* font = veved2d::FontFreeType::create(kLabelBenchFace, 24, veved2d::GlyphSet::DYNAMIC,
                                                                nullptr, false, 0);
    // Retain has to come before the drain, which would otherwise destroy the font that create left
    // in the pool.
    font->retain();
    drainPool();
    std::u32string text;
    veved2d::TextUtils::UTF8ToUTF32(labelBenchText(), text);
    FT_Face face = font->getFace();
    // Repeated characters are rendered again each time, so an iteration is 2,000 full loads. Each
    // load overwrites the face's single glyph slot, and nothing is copied out of it.
    for (auto _ : state)
        for (char32_t c : text)
            benchmark::DoNotOptimize(FT_Load_Char(face, c, FT_LOAD_RENDER | FT_LOAD_NO_AUTOHINT));
    font->release();
}
BENCHMARK(BM_FreeTypeRenderEveryCharacter)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
