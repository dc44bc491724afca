// Laying out a 5,000-word rich text from markup (DejaVu Sans 20 pt, wrapped
// by word at 400 points) against making and measuring one label per word of
// the same text, and thousands of short runs in a system font. Needs a GL
// window (run under xvfb-run with LIBGL_ALWAYS_SOFTWARE=1).

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Director.h"
#include "engine/base/Value.h"
#include "engine/scene2d/text/Label.h"
#include "engine/ui/text/RichText.h"

#include "bench/BenchWindow.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

const char* const kRichBenchFace = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const float kRichBenchSize = 20;

bool richBenchWindow()
{
    static const bool ready = benchsupport::directorOnWindow("veved-bench", 64, 64) != nullptr;
    return ready;
}

const std::vector<std::string>& richBenchWords()
{
    static const std::vector<std::string> words = [] {
        const char* pool[] = {"Lorem", "ipsum", "dolor", "sit", "amet,", "consectetur", "adipiscing", "elit.",
                              "Sed", "do", "eiusmod", "tempor", "incididunt", "ut", "labore", "et", "dolore",
                              "magna", "aliqua;", "Ut", "enim", "ad", "minim", "veniam,", "quis", "nostrud"};
        std::vector<std::string> out;
        uint32_t seed = 12345;
        while (out.size() < 5000) {
            seed = seed * 1664525u + 1013904223u;
            out.push_back(pool[(seed >> 16) % (sizeof(pool) / sizeof(pool[0]))]);
        }
        return out;
    }();
    return words;
}

// The words with a bold word every 10 and a link every 25: one text run
// per tag change.
std::string richBenchMarkup()
{
    std::string markup;
    const auto& words = richBenchWords();
    for (size_t i = 0; i < words.size(); ++i) {
        if (i % 25 == 0)
            markup += "<a href=\"http://example.org/\">" + words[i] + "</a> ";
        else if (i % 10 == 0)
            markup += "<b>" + words[i] + "</b> ";
        else
            markup += words[i] + " ";
    }
    return markup;
}

void drainRichPool()
{
    veved2d::AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
}

void BM_RichTextFormat5000Words(benchmark::State& state)
{
    if (!richBenchWindow()) {
        state.SkipWithError("no GL window");
        return;
    }
    veved2d::ValueMap defaults;
    defaults[veved2d::ui::RichText::KEY_FONT_FACE] = veved2d::Value(kRichBenchFace);
    defaults[veved2d::ui::RichText::KEY_FONT_SIZE] = veved2d::Value(kRichBenchSize);
    veved2d::ui::RichText* rt = veved2d::ui::RichText::createWithXML(richBenchMarkup(), defaults);
    rt->retain();
    rt->ignoreContentAdaptWithSize(false);
    rt->setContentSize(veved2d::Size(400, 10));
    auto* marker = veved2d::ui::RichElementNewLine::create(0, veved2d::Color3B(), 255);
    marker->retain();
    rt->formatText();
    drainRichPool();
    for (auto _ : state) {
        // An element change asks for a new layout.
        rt->pushBackElement(marker);
        rt->removeElement(marker);
        rt->formatText();
        drainRichPool();
    }
    state.counters["elements"] = static_cast<double>(rt->getElements().size());
    state.counters["height"] = rt->getContentSize().height;
    marker->release();
    rt->release();
    drainRichPool();
}
BENCHMARK(BM_RichTextFormat5000Words)->Unit(benchmark::kMillisecond);

void BM_LabelPerWord5000Words(benchmark::State& state)
{
    if (!richBenchWindow()) {
        state.SkipWithError("no GL window");
        return;
    }
    for (auto _ : state) {
        float width = 0;
        for (const std::string& word : richBenchWords()) {
            veved2d::Label* label = veved2d::Label::createWithTTF(word, kRichBenchFace, kRichBenchSize);
            width += label->getContentSize().width;
        }
        benchmark::DoNotOptimize(width);
        drainRichPool();
    }
}
BENCHMARK(BM_LabelPerWord5000Words)->Unit(benchmark::kMillisecond);

// The parse of "<b>a" repeated, then the end tags: the nesting grows with
// the input (past the open-element bound the tags push nothing).
void BM_RichTextParseNestedTags(benchmark::State& state)
{
    if (!richBenchWindow()) {
        state.SkipWithError("no GL window");
        return;
    }
    std::string markup;
    for (int64_t i = 0; i < state.range(0); ++i)
        markup += "<b>a";
    for (int64_t i = 0; i < state.range(0); ++i)
        markup += "</b>";
    for (auto _ : state) {
        veved2d::ui::RichText* rt = veved2d::ui::RichText::createWithXML(markup);
        benchmark::DoNotOptimize(rt);
        drainRichPool();
    }
    state.counters["tags"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_RichTextParseNestedTags)->ArgName("tags")->Arg(1000)->Arg(4000)->Arg(8000)->Unit(benchmark::kMillisecond);

// Short runs in the markup's default face, a system font ("Verdana", most
// often not installed): "<b>a</b>" repeated (one style) or "<b>a</b>" and
// "<i>a</i>" in turn (two styles), made from markup and laid out once, with
// the size ignored or at a fixed width of 400.
void richBenchShortRuns(benchmark::State& state, bool alternating, bool fixedWidth)
{
    if (!richBenchWindow()) {
        state.SkipWithError("no GL window");
        return;
    }
    std::string markup;
    for (int64_t i = 0; i < state.range(0); ++i)
        markup += alternating && i % 2 == 1 ? "<i>a</i>" : "<b>a</b>";
    size_t nodes = 0;
    for (auto _ : state) {
        veved2d::ui::RichText* rt = veved2d::ui::RichText::createWithXML(markup);
        if (fixedWidth) {
            rt->ignoreContentAdaptWithSize(false);
            rt->setContentSize(veved2d::Size(400, 10));
        }
        rt->formatText();
        nodes = rt->getProtectedChildren().size();
        drainRichPool();
    }
    state.counters["runs"] = static_cast<double>(state.range(0));
    state.counters["nodes"] = static_cast<double>(nodes);
}

void BM_RichTextShortRunsOneStyle(benchmark::State& state) { richBenchShortRuns(state, false, false); }
void BM_RichTextShortRunsTwoStyles(benchmark::State& state) { richBenchShortRuns(state, true, false); }
void BM_RichTextShortRunsOneStyleFixedWidth(benchmark::State& state) { richBenchShortRuns(state, false, true); }
void BM_RichTextShortRunsTwoStylesFixedWidth(benchmark::State& state) { richBenchShortRuns(state, true, true); }
BENCHMARK(BM_RichTextShortRunsOneStyle)->ArgName("runs")->Arg(4000)->Arg(8000)->Arg(16000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RichTextShortRunsTwoStyles)->ArgName("runs")->Arg(4000)->Arg(8000)->Arg(16000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RichTextShortRunsOneStyleFixedWidth)->ArgName("runs")->Arg(4000)->Arg(8000)->Arg(16000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RichTextShortRunsTwoStylesFixedWidth)->ArgName("runs")->Arg(4000)->Arg(8000)->Arg(16000)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
