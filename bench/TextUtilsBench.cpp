// UTF-8 to UTF-16 conversion against glibc iconv, and base64 decoding, on
// 1 MiB inputs.

#include "engine/base/codecs/Base64.h"
#include "engine/base/text/TextUtils.h"

#include <benchmark/benchmark.h>

#include <iconv.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

// Times UTF-8 to UTF-16 conversion and base64 decoding, each done in two ways. The two text
// benchmarks read one string and the two base64 benchmarks another, so the figures within a pair
// compare directly. Both strings are function-local statics, built by the first benchmark that
// asks for them, before its timed loop. Throughput counts input bytes, not output bytes.
constexpr size_t kInputSize = 1 << 20;

// ASCII words with Latin accents, CJK and emoji mixed in.
const std::string& mixedText()
{
    static const std::string text = [] {
        // A hex escape swallows any hex digit after it, so the character following one must not be
        // 0-9 or a-f. The space in these pieces also matters: the final cut falls just after one,
        // which cannot split a multi-byte character.
        const char* pieces[] = {"The quick brown fox ", "caf\xC3\xA9 na\xC3\xAFve ", "\xE4\xB8\xAD\xE6\x96\x87\xE5\xAD\x97 ",
                                "jumps over ", "\xF0\x9F\x98\x80 ", "the lazy dog. ", "\xE3\x81\x93\xE3\x82\x93 ",
                                "0123456789\n"};
        std::string s;
        // The fixed seed gives the same text in every run, so results stay comparable.
        std::mt19937 rng(7);
        while (s.size() < kInputSize)
            s += pieces[rng() % (sizeof(pieces) / sizeof(pieces[0]))];
        // Cut back to the last whole piece below 1 MiB.
        s.resize(s.rfind(' ', kInputSize - 1) + 1);
        return s;
    }();
    return text;
}

void BM_TextUtilsUtf8ToUtf16(benchmark::State& state)
{
    const std::string& text = mixedText();
    std::u16string out;
    for (auto _ : state) {
        bool ok = veved2d::TextUtils::UTF8ToUTF16(text, out);
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_TextUtilsUtf8ToUtf16);

// iconv writes into a buffer allocated once, its most favourable setting.
void BM_IconvUtf8ToUtf16(benchmark::State& state)
{
    const std::string& text = mixedText();
    // Naming the byte order keeps iconv from writing a byte order mark, which would upset the
    // length check below.
    iconv_t cd = iconv_open("UTF-16LE", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        state.SkipWithError("iconv_open failed");
        return;
    }
    // Two output bytes per input byte always suffice: ASCII grows from 1 to 2, three-byte
    // characters shrink to 2, and four-byte ones stay at 4.
    std::vector<char> out(text.size() * 2 + 16);
    size_t produced = 0;
    for (auto _ : state) {
        // Resets the conversion state. iconv also advances its pointers and counts, so they are
        // set afresh each time.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        char* in = const_cast<char*>(text.data());
        size_t inLeft = text.size();
        char* outPtr = out.data();
        size_t outLeft = out.size();
        if (iconv(cd, &in, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1)) {
            state.SkipWithError("iconv failed");
            break;
        }
        produced = out.size() - outLeft;
        benchmark::DoNotOptimize(out.data());
    }
    iconv_close(cd);
    std::u16string check;
    veved2d::TextUtils::UTF8ToUTF16(text, check);
    // Bytes against 16-bit units, hence the doubling; only the lengths are compared.
    if (produced != check.size() * 2)
        state.SkipWithError("iconv and TextUtils disagree");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_IconvUtf8ToUtf16);

const std::string& base64Text()
{
    static const std::string text = [] {
        // 786,432 bytes, a multiple of three, encode to 1,048,576 characters without padding.
        std::vector<unsigned char> bytes(kInputSize / 4 * 3);
        std::mt19937 rng(11);
        for (auto& b : bytes)
            b = static_cast<unsigned char>(rng());
        char* encoded = nullptr;
        const int n = veved2d::base64EncodeAlloc(bytes.data(), static_cast<unsigned int>(bytes.size()), &encoded);
        std::string s(encoded, static_cast<size_t>(n));
        std::free(encoded);
        return s;
    }();
    return text;
}

void BM_Base64Decode(benchmark::State& state)
{
    const std::string& text = base64Text();
    std::vector<unsigned char> out(text.size() / 4 * 3 + 1);
    for (auto _ : state) {
        unsigned int length = 0;
        int status = veved2d::base64Decode(reinterpret_cast<const unsigned char*>(text.data()),
                                           static_cast<unsigned int>(text.size()), out.data(), &length);
        benchmark::DoNotOptimize(status);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_Base64Decode);

void BM_Base64DecodeAlloc(benchmark::State& state)
{
    const std::string& text = base64Text();
    for (auto _ : state) {
        unsigned char* out = nullptr;
        int n = veved2d::base64DecodeAlloc(reinterpret_cast<const unsigned char*>(text.data()),
                                           static_cast<unsigned int>(text.size()), &out);
        benchmark::DoNotOptimize(n);
        // Freed inside the timed loop, so this figure includes the allocation that BM_Base64Decode
        // avoids.
        std::free(out);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_Base64DecodeAlloc);

} // namespace

BENCHMARK_MAIN();
