// 1,000 text elements made with RichElementText:create (six arguments),
// pushed into a new rich text and formatted, from a Lua loop against the
// same calls from C++; and the same without the layout, which leaves the
// binding's share. Needs a GL window (run under xvfb-run with
// LIBGL_ALWAYS_SOFTWARE=1).

#include "bench/BenchWindow.h"
#include "bench/LuaLoop.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/ui/text/RichText.h"
#include "scripting/lua-bindings/modules/ccui/UiManual.h"
#include "scripting/lua-engine/LuaEngine.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Compares building rich text from Lua with building it from C++, each with and without
// formatText. Both sides first call elementsBenchLua, which makes the window, the Lua state and
// the script function once and keeps the result, null on failure. Each C++ iteration makes a new
// rich text and then clears the autorelease pool; the Lua side hands the same drain function to
// runLuaLoop. The size, colour, opacity and font size are written out on both sides and must be
// changed together.
const char* const kElementsBenchFace = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const int kElementsBenchCount = 1000;

const char* const kElementsBenchWords[] = {"Lorem", "ipsum ", "dolor", " sit ", "amet, ", "consectetur",
                                           " adipiscing ", "elit. ", "Sed", " do "};
const int kElementsBenchWordCount = sizeof(kElementsBenchWords) / sizeof(kElementsBenchWords[0]);

lua_State* elementsBenchLua()
{
    // The static runs this setup once, so a failure is remembered too and later benchmarks skip
    // without trying again.
    static lua_State* L = [] {
        if (!benchsupport::directorOnWindow("rich-elements-bench", 64, 64))
            return static_cast<lua_State*>(nullptr);
        lua_State* s = veved2d::LuaEngine::getInstance()->getLuaStack()->getLuaState();
        veved2d::lua_register_ccui_manual(s);
        // The words are pasted into Lua source between single quotes, so a word holding a quote or
        // a backslash would change or break the script.
        std::string words = "words = {";
        for (const char* w : kElementsBenchWords)
            words += std::string("'") + w + "', ";
        words += "}\n";
        lua_pushstring(s, kElementsBenchFace);
        lua_setglobal(s, "face");
        // The colour is a local that the function captures, so one table serves all elements, as
        // one Color3B does in C++. The words and the face are globals, looked up for each element
        // within the measured time. Lua counts from 1, so element 11 takes words[1], the same
        // "Lorem" that C++ finds at index 0.
        const int rc = luaL_dostring(
            s, (words + "local colour = {r = 200, g = 120, b = 40}\n"
                        "function elementsOf(kind, n)\n"
                        "  local rt = ccui.RichText:create()\n"
                        "  rt:ignoreContentAdaptWithSize(false)\n"
                        "  rt:setContentSize({width = 400, height = 10})\n"
                        "  for i = 1, n do\n"
                        "    rt:pushBackElement(ccui.RichElementText:create(i, colour, 255,"
                        " words[(i - 1) % #words + 1], face, 20))\n"
                        "  end\n"
                        "  if kind == 'format' then rt:formatText() end\n"
                        "end")
                   .c_str());
        if (rc != 0) {
            std::fprintf(stderr, "%s\n", lua_tostring(s, -1));
            return static_cast<lua_State*>(nullptr);
        }
        return s;
    }();
    return L;
}

// The C++ loop never releases its rich text itself and leaves that to this clearing of the current
// pool.
void drainElementsPool()
{
    veved2d::AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
}

void runElementsLua(benchmark::State& state, const char* kind)
{
    lua_State* L = elementsBenchLua();
    if (!L) {
        state.SkipWithError("no GL window or no Lua loop");
        return;
    }
    benchsupport::runLuaLoop(state, L, "elementsOf", kind, kElementsBenchCount, drainElementsPool);
}

void runElementsCpp(benchmark::State& state, bool format)
{
    if (!elementsBenchLua()) {
        state.SkipWithError("no GL window or no Lua loop");
        return;
    }
    // The strings and the colour are made before the timed loop, so building them is not counted.
    const std::string face = kElementsBenchFace;
    std::vector<std::string> words(kElementsBenchWords, kElementsBenchWords + kElementsBenchWordCount);
    const veved2d::Color3B colour(200, 120, 40);
    for (auto _ : state) {
        auto* rt = veved2d::ui::RichText::create();
        rt->ignoreContentAdaptWithSize(false);
        rt->setContentSize(veved2d::Size(400, 10));
        for (int i = 1; i <= kElementsBenchCount; ++i)
            rt->pushBackElement(veved2d::ui::RichElementText::create(
                i, colour, 255, words[static_cast<size_t>((i - 1) % kElementsBenchWordCount)], face, 20));
        if (format)
            rt->formatText();
        drainElementsPool();
    }
    // Items are elements, 1,000 to an iteration.
    state.SetItemsProcessed(state.iterations() * kElementsBenchCount);
}

void BM_RichElementsFormattedLua1000(benchmark::State& state)
{
    runElementsLua(state, "format");
}
BENCHMARK(BM_RichElementsFormattedLua1000)->Unit(benchmark::kMillisecond);

void BM_RichElementsFormattedCpp1000(benchmark::State& state)
{
    runElementsCpp(state, true);
}
BENCHMARK(BM_RichElementsFormattedCpp1000)->Unit(benchmark::kMillisecond);

void BM_RichElementsPushedLua1000(benchmark::State& state)
{
    // The script tests only for "format"; any other word, such as this one, skips the layout.
    runElementsLua(state, "push");
}
BENCHMARK(BM_RichElementsPushedLua1000)->Unit(benchmark::kMicrosecond);

void BM_RichElementsPushedCpp1000(benchmark::State& state)
{
    runElementsCpp(state, false);
}
BENCHMARK(BM_RichElementsPushedCpp1000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
