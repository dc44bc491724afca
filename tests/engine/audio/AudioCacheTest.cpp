/*
 * Checks how audio files are decoded into a cache, with a made-up decoder in place of real files
 * so that frame counts, rates and timing can be chosen. A test registers a spec under a path, and
 * the factory's creator looks it up and counts each decoder made. Some tests run the decode
 * directly through load() and inspect the buffers; others go through AudioEngine and its workers,
 * using gates to hold a decode while a sound is stopped or uncached. The spec and count maps are
 * shared with those workers, so they are reached under one mutex.
 */
#include "engine/audio/AudioCache.h"
#include "engine/audio/AudioDecoder.h"
#include "engine/audio/AudioDecoderFactory.h"
#include "engine/audio/AudioDevice.h"

#include "AudioLogCapture.h"
#include "AudioTestSupport.h"

#include <atomic>
#include <cstring>
#include <map>
#include <thread>

using namespace veved2d::experimental;

namespace {

// A decoder with chosen figures: it announces one frame count and delivers
// another; sample s of frame f is f + 1 (mod 30000). A gate can hold its
// first read.
struct SyntheticSpec {
    uint32_t rate = 44100;
    uint32_t channels = 2;
    // `announced` is what the decoder reports as its total and `delivered` is where reading really
    // ends; setting them apart imitates a file whose header is wrong.
    uint32_t announced = 1000;
    uint32_t delivered = 1000;
    testsupport::Gate* gate = nullptr;
};

// Guards both maps below, since decoders are created on worker threads while the test defines
// specs and reads counts.
std::mutex s_specMutex;
std::map<std::string, SyntheticSpec> s_specs;
std::map<std::string, int> s_created;

class SyntheticDecoder : public AudioDecoder {
public:
    // Keeps a copy of the spec, so changes made while reading do not reach the map or other
    // decoders.
    explicit SyntheticDecoder(const SyntheticSpec& spec) : _spec(spec) {}
    bool openFile(const std::string&) override
    {
        _sampleRate = _spec.rate;
        _channelCount = _spec.channels;
        _bytesPerFrame = 2 * _spec.channels;
        _totalFrames = _spec.announced;
        _isOpened = true;
        return true;
    }
    void closeFile() override { _isOpened = false; }
    uint32_t readFrames(uint32_t n, char* buffer) override
    {
        // Only the first read stops at the gate. The pointer is cleared in this decoder's copy, so
        // a new decoder for the same path would stop again.
        if (_spec.gate) {
            _spec.gate->pass(10000);
            _spec.gate = nullptr;
        }
        const uint32_t left = _at < _spec.delivered ? _spec.delivered - _at : 0;
        const uint32_t got = n < left ? n : left;
        auto* samples = reinterpret_cast<int16_t*>(buffer);
        // Writes the same value to each channel: frame 999 holds 1000, and frame 30000 starts over
        // at 1. No sample is ever 0, so a test can tell silence from decoded data.
        for (uint32_t f = 0; f < got; ++f)
            for (uint32_t c = 0; c < _spec.channels; ++c)
                samples[f * _spec.channels + c] = static_cast<int16_t>((_at + f) % 30000 + 1);
        _at += got;
        return got;
    }
    bool seek(uint32_t frame) override
    {
        // Judged by the delivered frames, not the announced ones. The position just past the last
        // frame is allowed, and reading there gives 0.
        if (frame > _spec.delivered)
            return false;
        _at = frame;
        return true;
    }
    uint32_t tellFrame() const override { return _at; }

private:
    SyntheticSpec _spec;
    uint32_t _at = 0;
};

// Returns null for a path without a spec and does not count it, so created() tells how many
// decoders were really made.
AudioDecoder* createSynthetic(const std::string& path)
{
    std::lock_guard<std::mutex> lock(s_specMutex);
    auto it = s_specs.find(path);
    if (it == s_specs.end())
        return nullptr;
    ++s_created[path];
    return new SyntheticDecoder(it->second);
}

} // namespace

class AudioCacheFixture : public audiotest::AudioEngineFixture {
protected:
    void SetUp() override
    {
        AudioEngineFixture::SetUp();
        AudioDecoderFactory::setCreator(&createSynthetic);
        ASSERT_TRUE(AudioDevice::acquire());
    }
    void TearDown() override
    {
        // The engine ends before the device, the creator and the specs it works with are taken
        // away. Clearing the maps lets the next test count from zero.
        AudioEngine::end();
        AudioDevice::release();
        AudioDecoderFactory::setCreator(nullptr);
        {
            std::lock_guard<std::mutex> lock(s_specMutex);
            s_specs.clear();
            s_created.clear();
        }
        AudioEngineFixture::TearDown();
    }
    void define(const std::string& path, const SyntheticSpec& spec)
    {
        std::lock_guard<std::mutex> lock(s_specMutex);
        s_specs[path] = spec;
    }
    static int created(const std::string& path)
    {
        std::lock_guard<std::mutex> lock(s_specMutex);
        // A path never opened gets an entry of 0 here, so the answer is right for it too.
        return s_created[path];
    }
    // Runs the decode on the calling thread, so the cache has its final state on return. The spec
    // has to be defined first, because the creator looks it up during the task.
    std::unique_ptr<AudioCache> load(const std::string& path, const SyntheticSpec& spec)
    {
        define(path, spec);
        auto cache = std::make_unique<AudioCache>();
        cache->setFileFullPath(path);
        cache->readDataTask();
        return cache;
    }
    static ALint bufferSize(const AudioCache& cache)
    {
        // The -1 remains if the query writes nothing, and then matches no expected size.
        ALint size = -1;
        alGetBufferi(cache.getBufferId(), AL_SIZE, &size);
        return size;
    }
};

namespace {

// Steps 4 bytes per frame, so it fits only 16-bit stereo caches, and reads the first channel.
int16_t sampleAt(const AudioCache& cache, uint32_t frame)
{
    int16_t s;
    std::memcpy(&s, cache.getPcmData() + frame * 4, 2);
    return s;
}

} // namespace

TEST_F(AudioCacheFixture, WholeUpToOneMebibyteElseThreeStreamBuffers)
{
    struct Case {
        uint32_t rate;
        uint32_t channels;
        uint32_t frames;
        uint32_t queueFrames; // 0: whole
    };
    // 262144 stereo frames of 4 bytes and 524288 mono frames of 2 bytes are both exactly 1048576
    // bytes and stay whole; one stereo frame more switches to streaming. A stream buffer holds a
    // tenth of a second, so 44100 gives 4410 frames. An empty file still becomes ready.
    const Case cases[] = {{44100, 2, 262144, 0}, {44100, 2, 262145, 4410}, {44100, 1, 524288, 0},
                          {22050, 1, 600000, 2205}, {44100, 2, 0, 0}};
    for (const Case& c : cases) {
        SyntheticSpec spec;
        spec.rate = c.rate;
        spec.channels = c.channels;
        spec.announced = spec.delivered = c.frames;
        auto cache = load("tone.ogg", spec);
        const std::string what = std::to_string(c.frames) + " frames";
        ASSERT_EQ(cache->getState(), AudioCache::State::READY) << what;
        EXPECT_EQ(cache->getQueueBufferFrames(), c.queueFrames) << what;
        EXPECT_EQ(cache->getFormat(), c.channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16) << what;
        EXPECT_FLOAT_EQ(cache->getDuration(), static_cast<float>(c.frames) / c.rate) << what;
        if (c.queueFrames == 0) {
            EXPECT_EQ(cache->getFramesRead(), c.frames) << what;
            EXPECT_EQ(bufferSize(*cache), static_cast<ALint>(c.frames * c.channels * 2)) << what;
        } else {
            for (int i = 0; i < 3; ++i) {
                EXPECT_EQ(cache->getQueueBufferSize(i), static_cast<int>(c.queueFrames * c.channels * 2)) << what;
                int16_t first;
                std::memcpy(&first, cache->getQueueBuffer(i), 2);
                // The three buffers follow on from each other: with 4410 frames each, they begin
                // with the samples 1, 4411 and 8821.
                EXPECT_EQ(first, static_cast<int16_t>(i * c.queueFrames + 1)) << what;
            }
            EXPECT_EQ(AudioPlayer::streamStartFrame(c.queueFrames), 3 * c.queueFrames + 1);
        }
    }
}

TEST_F(AudioCacheFixture, ExtraFramesGoAtTheEndAndMissingOnesAreSilent)
{
    SyntheticSpec extra;
    extra.announced = 1000;
    extra.delivered = 1500;
    auto more = load("more.ogg", extra);
    ASSERT_EQ(more->getState(), AudioCache::State::READY);
    EXPECT_EQ(more->getTotalFrames(), 1500u);
    EXPECT_EQ(more->getFramesRead(), 1500u);
    // The duration still comes from the announced 1000 frames, although the total has grown to
    // 1500.
    EXPECT_FLOAT_EQ(more->getDuration(), 1000.0f / 44100);
    EXPECT_EQ(bufferSize(*more), 1500 * 4);
    EXPECT_EQ(sampleAt(*more, 999), 1000);
    // The first extra frame continues the count from 1000 to 1001, so nothing is lost or repeated
    // where the announced part ends.
    EXPECT_EQ(sampleAt(*more, 1000), 1001);
    EXPECT_EQ(sampleAt(*more, 1499), 1500);

    SyntheticSpec missing;
    missing.announced = 1000;
    missing.delivered = 600;
    auto less = load("less.ogg", missing);
    ASSERT_EQ(less->getState(), AudioCache::State::READY);
    // With too few frames the total and the buffer keep the announced size, and only
    // getFramesRead() shows that 600 arrived.
    EXPECT_EQ(less->getTotalFrames(), 1000u);
    EXPECT_EQ(less->getFramesRead(), 600u);
    EXPECT_EQ(bufferSize(*less), 1000 * 4);
    EXPECT_EQ(sampleAt(*less, 599), 600);
    for (uint32_t f = 600; f < 1000; ++f)
        ASSERT_EQ(sampleAt(*less, f), 0) << f;
}

TEST_F(AudioCacheFixture, FailuresStillRunTheCallbacks)
{
    audiotest::AudioLogCapture log;
    SyntheticSpec slow;
    // 9 / 10 is 0 in whole numbers. The 2000000 frames matter as well: at 8 MB the file is too
    // large to be kept whole, so the stream buffer size is needed.
    slow.rate = 9; // a tenth of a second is no frame
    slow.announced = slow.delivered = 2000000;
    auto cache = load("slow.ogg", slow);
    EXPECT_EQ(cache->getState(), AudioCache::State::FAILED);
    EXPECT_TRUE(log.contains("E/AudioCache (253): (_queBufferFrames == 0) failed"));

    auto none = load("unknown.wav", slow); // no decoder for it
    EXPECT_EQ(none->getState(), AudioCache::State::FAILED);
    bool played = false;
    // An int rather than a bool, so that "never called" (-1) differs from "called with false" (0).
    int loaded = -1;
    // Both callbacks are added after the load has failed and must run during the call itself, as
    // the checks follow at once. The play callback runs on failure too.
    none->enqueuePlayCallback([&] { played = true; });
    none->enqueueLoadCallback([&](bool ok) { loaded = ok; });
    EXPECT_TRUE(played);
    EXPECT_EQ(loaded, 0);
}

TEST_F(AudioCacheFixture, CacheDestroyedBeforeItsTaskRanIsNeverDecoded)
{
    const std::string dir = sounds.dir.path();
    // Four gated decodes hold every worker; the fifth file's task waits.
    testsupport::Gate gates[4];
    for (int i = 0; i < 4; ++i) {
        SyntheticSpec spec;
        spec.gate = &gates[i];
        const std::string path = sounds.dir.write("gated" + std::to_string(i) + ".ogg", "x");
        define(path, spec);
        AudioEngine::preload(path);
    }
    const std::string waiting = sounds.dir.write("waiting.ogg", "x");
    define(waiting, SyntheticSpec());
    // Must still be -1 at the end, since the load callback of a cache removed this early is not to
    // run.
    int loaded = -1;
    AudioEngine::preload(waiting, [&](bool ok) { loaded = ok; });
    const int id = AudioEngine::play2d(waiting);
    ASSERT_GE(id, 0);

    // Stopping a voice whose cache has not started decoding waits for nothing.
    AudioEngine::stop(id);
    EXPECT_EQ(AudioEngine::getState(id), AudioInstanceState::Invalid);

    // A second thread has to open the gates, because uncache() blocks this one until a worker is
    // free.
    std::thread opener([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        for (auto& gate : gates)
            gate.open();
    });
    AudioEngine::uncache(waiting); // waits until a worker takes the task
    opener.join();
    // Leaves time for a late callback to arrive before the checks.
    runFor(50);
    // The task was taken by a worker but gave up before asking for a decoder.
    EXPECT_EQ(created(waiting), 0);
    EXPECT_EQ(loaded, -1);
}

TEST_F(AudioCacheFixture, StoppedWhileDecodingTheCacheLoadsOn)
{
    testsupport::Gate gate;
    SyntheticSpec spec;
    spec.gate = &gate;
    const std::string path = sounds.dir.write("decoding.ogg", "x");
    define(path, spec);
    const int id = AudioEngine::play2d(path);
    // Waits until the decoder exists, so the stop comes after the decode has begun and not while
    // its task is still queued.
    ASSERT_TRUE(testsupport::MainThreadLoop::waitFor([&] { return created(path) == 1; }));
    // Opened from another thread, so that the test can go on even if stop() waits for the decode.
    std::thread opener([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        gate.open();
    });
    AudioEngine::stop(id);
    opener.join();
    EXPECT_EQ(AudioEngine::getState(id), AudioInstanceState::Invalid);
    // The cache stays: the next start needs no new decode.
    const int again = AudioEngine::play2d(path);
    ASSERT_TRUE(runUntil([&] { return AudioEngine::getState(again) == AudioInstanceState::Playing; }));
    // Still one decoder after the second start, so the sound was played from the cache that
    // finished loading after the stop.
    EXPECT_EQ(created(path), 1);
}
