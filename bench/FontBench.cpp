// TrueType text: the letters of a 2,000-character Latin text prepared into a
// fresh atlas (DejaVu Sans 24 pt) against FreeType loading and rendering the
// same distinct characters alone; a distance-field glyph (24 and 48 pt)
// against plain coverage rendering of the same glyph. Needs a GL window (run
// under xvfb-run with LIBGL_ALWAYS_SOFTWARE=1).

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Director.h"
#include "engine/platform/view/GLViewImpl.h"
#include "engine/scene2d/text/FontAtlas.h"
#include "engine/scene2d/text/FontFreeType.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <set>
#include <string>

namespace {

// Each benchmark renders from this one face, so the figures can be set side by side. latinText
// supplies repeatable text: one benchmark prepares it into an atlas, the other has FreeType render
// its distinct characters directly. Only the atlas benchmark asks for a window; the others work on
// glyph bitmaps in memory. benchFont hands out fonts with a reference of their own, which the
// single-glyph benchmarks release and the text benchmarks keep in statics.
const char* const kBenchFace = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

bool fontBenchWindow()
{
    // The window is attempted once, and a failure is remembered too.
    static const bool ready = [] {
        auto* view = veved2d::GLViewImpl::createWithRect("veved-bench", veved2d::Rect(0, 0, 64, 64));
        if (!view)
            return false;
        veved2d::Director::getInstance()->setOpenGLView(view);
        return true;
    }();
    return ready;
}

// Words of Latin text with punctuation, digits and a few accented letters.
const std::u32string& latinText()
{
    static const std::u32string text = [] {
        const char32_t* words[] = {U"Lorem", U"ipsum", U"dolor", U"sit", U"amet,", U"consectetur", U"adipiscing",
                                   U"elit.", U"Sed", U"do", U"eiusmod", U"tempor", U"incididunt", U"ut", U"labore",
                                   U"et", U"dolore", U"magna", U"aliqua;", U"Ut", U"enim", U"ad", U"minim",
                                   U"veniam,", U"quis", U"nostrud", U"exercitation", U"ullamco", U"laboris",
                                   U"nisi", U"aliquip", U"ex", U"ea", U"commodo", U"consequat:", U"Duis", U"aute",
                                   U"irure", U"\u00E9t\u00E9", U"Gr\u00F6\u00DFe", U"(2024)", U"Qu\u00E4x!",
                                   U"VAT-Zone", U"\u00C7a", U"jeux?", U"\"W\u00FCrfel\"", U"K\u00F8benhavn", U"#42"};
        std::u32string out;
        uint32_t seed = 12345;
        while (out.size() < 2000) {
            // A small linear generator that relies on 32-bit wraparound; with its fixed seed it
            // picks the same words on every run. The index comes from the upper 16 bits, since the
            // low bits of such a generator repeat after short cycles.
            seed = seed * 1664525u + 1013904223u;
            out += words[(seed >> 16) % (sizeof(words) / sizeof(words[0]))];
            out += U' ';
        }
        // The last word usually overshoots, so the text is cut to exactly 2,000 characters,
        // possibly in the middle of a word.
        out.resize(2000);
        return out;
    }();
    return text;
}

// A font kept for the whole run, one per size and kind.
veved2d::FontFreeType* benchFont(float size, bool distanceField)
{
    veved2d::FontFreeType* font =
        veved2d::FontFreeType::create(kBenchFace, size, veved2d::GlyphSet::DYNAMIC, nullptr, distanceField, 0);
    // The pool owns the new font at this point, so the retain has to come before the clear. A
    // failed create is passed on as null.
    if (font)
        font->retain();
    veved2d::AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
    return font;
}

void BM_AtlasPrepareText(benchmark::State& state)
{
    if (!fontBenchWindow()) {
        state.SkipWithError("no GL window");
        return;
    }
    // The library may call this function several times while it settles the iteration count; the
    // static loads the font just once.
    static veved2d::FontFreeType* font = benchFont(24.0f, false);
    const std::u32string& text = latinText();
    for (auto _ : state) {
        // A new atlas each time, so no letter is already there from the previous iteration.
        auto* atlas = new veved2d::FontAtlas(*font);
        benchmark::DoNotOptimize(atlas->prepareLetterDefinitions(text));
        atlas->release();
    }
    state.counters["letters"] = static_cast<double>(std::set<char32_t>(text.begin(), text.end()).size());
}
BENCHMARK(BM_AtlasPrepareText)->Unit(benchmark::kMicrosecond);

void BM_FreeTypeRenderDistinct(benchmark::State& state)
{
    static veved2d::FontFreeType* font = benchFont(24.0f, false);
    const std::u32string& text = latinText();
    // Repeated characters are dropped before timing, since an atlas needs each letter only once.
    const std::set<char32_t> distinct(text.begin(), text.end());
    FT_Face face = font->getFace();
    // Each load overwrites the face's single glyph slot, so nothing is stored or copied into an
    // atlas here.
    for (auto _ : state)
        for (char32_t c : distinct)
            benchmark::DoNotOptimize(FT_Load_Char(face, c, FT_LOAD_RENDER | FT_LOAD_NO_AUTOHINT));
}
BENCHMARK(BM_FreeTypeRenderDistinct)->Unit(benchmark::kMicrosecond);

// One distance-field glyph: rendered unhinted, then transformed.
void BM_DistanceFieldGlyph(benchmark::State& state)
{
    veved2d::FontFreeType* font = benchFont(static_cast<float>(state.range(0)), true);
    // Declared outside the loop because the pixel counter below reads the last glyph's size.
    long w = 0, h = 0;
    veved2d::Rect rect;
    int advance = 0;
    for (auto _ : state) {
        unsigned char* bitmap = font->getGlyphBitmap(U'g', w, h, rect, advance);
        std::unique_ptr<unsigned char[]> field(
            veved2d::FontFreeType::buildDistanceField(bitmap, static_cast<int>(w), static_cast<int>(h)));
        benchmark::DoNotOptimize(field.get());
    }
    // Each side counts 6 pixels more than the bitmap: a 10 x 14 glyph would give 16 x 20 = 320.
    state.counters["pixels"] = static_cast<double>((w + 6) * (h + 6));
    // The size changes with the argument, so this font is not static and is given back after each
    // run.
    font->release();
}
BENCHMARK(BM_DistanceFieldGlyph)->Arg(24)->Arg(48)->Unit(benchmark::kMicrosecond);

// The baseline for BM_DistanceFieldGlyph: the same letter at the same sizes, rendered by FreeType
// with no transform after it.
void BM_CoverageGlyph(benchmark::State& state)
{
    veved2d::FontFreeType* font = benchFont(static_cast<float>(state.range(0)), false);
    FT_Face face = font->getFace();
    for (auto _ : state)
        benchmark::DoNotOptimize(FT_Load_Char(face, U'g', FT_LOAD_RENDER | FT_LOAD_NO_AUTOHINT));
    font->release();
}
BENCHMARK(BM_CoverageGlyph)->Arg(24)->Arg(48)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
