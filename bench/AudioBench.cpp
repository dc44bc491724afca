// Decoding a 30 s stereo 44.1 kHz Ogg and MP3 through the engine's decoders
// in 0.1 s blocks, against plain ov_read / mpg123_read loops over the same
// files; and a whole-form cache decode (a 5 s Ogg: up to 1 MiB of PCM)
// against the bare decoder reading the same frames.

#include "engine/audio/AudioCache.h"
#include "engine/audio/AudioDecoder.h"
#include "engine/audio/AudioDecoderFactory.h"
#include "engine/audio/AudioDevice.h"
#include "engine/base/Director.h"
#include "tests/engine/audio/AudioFixtures.h"
#include "tests/support/TempDir.h"

#include <benchmark/benchmark.h>
#include <mpg123.h>
#include <vorbis/vorbisfile.h>

#include <memory>
#include <string>
#include <vector>

using namespace veved2d::experimental;

namespace {

// Sets the engine's audio decoding beside the codec libraries it is compared with, on tones
// encoded once into a temporary directory. files() builds these fixtures at its first call and
// hands the same paths to every benchmark. Each iteration opens its file again and decodes from
// the beginning, so opening and closing are part of the time on both sides. The last two
// benchmarks load a short file whole, once through AudioCache and once through a decoder alone.
struct BenchFiles {
    // Declared before the paths because their initializers use it, and members are initialized in
    // order of declaration.
    testsupport::TempDir dir;
    std::string ogg = dir / "long.ogg";
    std::string mp3 = dir / "long.mp3";
    std::string shortOgg = dir / "short.ogg";
    BenchFiles()
    {
        audiotest::Tone tone;
        tone.frames = 30 * 44100;
        audiotest::writeOgg(ogg, tone);
        audiotest::writeMp3(mp3, tone);
        // 220,500 frames at 4 bytes each make 882,000 bytes of PCM, which stays below 1 MiB
        // (1,048,576 bytes). A longer tone could pass that limit.
        tone.frames = 5 * 44100;
        audiotest::writeOgg(shortOgg, tone);
    }
};

const BenchFiles& files()
{
    static BenchFiles f;
    return f;
}

void decodeInBlocks(benchmark::State& state, const std::string& path)
{
    // 4,410 frames are 0.1 s at 44.1 kHz. With two 16-bit channels a frame takes 4 bytes, so the
    // buffer holds 17,640 bytes, the same as in the plain loops below.
    const uint32_t block = 4410;
    std::vector<char> buffer(block * 4);
    for (auto _ : state) {
        std::unique_ptr<AudioDecoder> decoder(AudioDecoderFactory::createDecoder(path));
        if (!decoder || !decoder->openFile(path)) {
            state.SkipWithError("open failed");
            return;
        }
        uint64_t frames = 0;
        // A count of zero ends the loop. The 30 s tone has 1,323,000 frames, or 300 full blocks.
        while (uint32_t got = decoder->readFramesPadded(block, buffer.data()))
            frames += got;
        benchmark::DoNotOptimize(frames);
    }
}

void BM_OggDecoderBlocks(benchmark::State& state)
{
    decodeInBlocks(state, files().ogg);
}
BENCHMARK(BM_OggDecoderBlocks)->Unit(benchmark::kMillisecond);

void BM_OggPlainOvRead(benchmark::State& state)
{
    std::vector<char> buffer(4410 * 4);
    for (auto _ : state) {
        OggVorbis_File vf;
        if (ov_fopen(files().ogg.c_str(), &vf) != 0) {
            state.SkipWithError("open failed");
            return;
        }
        int bitstream = 0;
        long total = 0;
        long got;
        // Asks for little-endian, 16-bit, signed samples. ov_read returns bytes, not frames, and
        // often fewer than the buffer holds; zero means the end and a negative value an error, and
        // both stop the loop.
        while ((got = ov_read(&vf, buffer.data(), static_cast<int>(buffer.size()), 0, 2, 1, &bitstream)) > 0)
            total += got;
        // Also closes the file that ov_fopen opened.
        ov_clear(&vf);
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_OggPlainOvRead)->Unit(benchmark::kMillisecond);

void BM_Mp3DecoderBlocks(benchmark::State& state)
{
    decodeInBlocks(state, files().mp3);
}
BENCHMARK(BM_Mp3DecoderBlocks)->Unit(benchmark::kMillisecond);

void BM_Mp3PlainMpg123Read(benchmark::State& state)
{
    std::vector<unsigned char> buffer(4410 * 4);
    for (auto _ : state) {
        mpg123_handle* handle = mpg123_new(nullptr, nullptr);
        if (!handle || mpg123_open(handle, files().mp3.c_str()) != MPG123_OK) {
            state.SkipWithError("open failed");
            return;
        }
        size_t done = 0;
        size_t total = 0;
        int result;
        // The first read only announces the format.
        while ((result = mpg123_read(handle, buffer.data(), buffer.size(), &done)) == MPG123_OK
               || result == MPG123_NEW_FORMAT)
            total += done;
        mpg123_close(handle);
        mpg123_delete(handle);
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_Mp3PlainMpg123Read)->Unit(benchmark::kMillisecond);

void BM_CacheWholeDecode(benchmark::State& state)
{
    veved2d::Director::getInstance();
    // Held over all iterations and released once after the loop. The early return has nothing to
    // give back, since the acquire failed.
    if (!AudioDevice::acquire()) {
        state.SkipWithError("no audio device");
        return;
    }
    for (auto _ : state) {
        // A new cache each round, so that no round finds PCM already decoded. The task is called
        // directly on this thread, which is why the state can be checked right after it.
        AudioCache cache;
        cache.setFileFullPath(files().shortOgg);
        cache.readDataTask();
        if (cache.getState() != AudioCache::State::READY)
            state.SkipWithError("decode failed");
    }
    AudioDevice::release();
}
BENCHMARK(BM_CacheWholeDecode)->Unit(benchmark::kMillisecond);

void BM_BareDecoderWhole(benchmark::State& state)
{
    for (auto _ : state) {
        std::unique_ptr<AudioDecoder> decoder(AudioDecoderFactory::createDecoder(files().shortOgg));
        decoder->openFile(files().shortOgg);
        // Room for the whole file, allocated inside the timed loop because the cache has to
        // provide its own storage too.
        std::vector<char> pcm(static_cast<size_t>(decoder->frameCount()) * decoder->frameSize());
        uint32_t at = 0;
        while (at < decoder->frameCount()) {
            // Asks for 0.3 s at a time and writes behind the frames already read. With full reads
            // the 220,500 frames take 17 calls, the last one for the remaining 8,820.
            const uint32_t got = decoder->readFrames(13230, pcm.data() + static_cast<size_t>(at) * decoder->frameSize());
            // Without this stop, a decoder that delivers fewer frames than frameCount() announces
            // would keep the loop running for ever.
            if (got == 0)
                break;
            at += got;
        }
        benchmark::DoNotOptimize(pcm.data());
    }
}
BENCHMARK(BM_BareDecoderWhole)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
