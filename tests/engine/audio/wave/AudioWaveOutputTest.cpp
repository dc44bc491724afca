// Runs with OpenAL Soft's wave writer as the output device (its own CTest
// entry sets ALSOFT_DRIVERS and ALSOFT_CONF): what the engine plays is read
// back from the written file.

#include "../AudioTestSupport.h"

#include <sndfile.h>

#include <cstdlib>
#include <vector>

using namespace veved2d::experimental;

namespace {

struct SoundRun {
    bool sound;
    size_t begin; // frame
    size_t length;
};

// The sounding runs of the left channel: what lies between stretches of at
// least 10 ms below a small level.
std::vector<SoundRun> soundRuns(const std::vector<int16_t>& left, int rate)
{
    const size_t quiet = static_cast<size_t>(rate) / 100;
    std::vector<SoundRun> runs;
    size_t soundBegin = 0;
    bool inSound = false;
    size_t quietSince = 0;
    for (size_t f = 0; f <= left.size(); ++f) {
        const bool loud = f < left.size() && std::abs(left[f]) >= 64;
        if (loud) {
            if (!inSound) {
                inSound = true;
                soundBegin = f;
            }
            quietSince = f + 1;
        } else if (inSound && (f - quietSince >= quiet || f == left.size())) {
            runs.push_back({true, soundBegin, quietSince - soundBegin});
            inSound = false;
        }
    }
    return runs;
}

double crossingsPerSecond(const std::vector<int16_t>& left, const SoundRun& run, int rate)
{
    int crossings = 0;
    for (size_t f = run.begin + 1; f < run.begin + run.length; ++f)
        if ((left[f - 1] < 0) != (left[f] < 0))
            ++crossings;
    return crossings * static_cast<double>(rate) / run.length;
}

} // namespace

class AudioWaveOutput : public audiotest::AudioEngineFixture {};

TEST_F(AudioWaveOutput, HoldsTheTonePausesAndAGaplessLoop)
{
    const char* out = std::getenv("VEVED_WAVE_OUTPUT");
    ASSERT_TRUE(out) << "run through its CTest entry";
    std::remove(out);

    // A whole 0.2 s tone.
    bool done = false;
    const int first = AudioEngine::play2d(sounds.shortOgg);
    ASSERT_GE(first, 0);
    AudioEngine::setFinishCallback(first, [&](int, const std::string&) { done = true; });
    ASSERT_TRUE(runUntil([&] { return done; }));
    runFor(200);

    // A streamed, looped tone, sought near its end so that it wraps.
    const int looped = AudioEngine::play2d(sounds.longOgg, true);
    ASSERT_TRUE(runUntil([&] { return AudioEngine::getState(looped) == AudioInstanceState::Playing; }));
    ASSERT_TRUE(AudioEngine::setCurrentTime(looped, 6.8f));
    runFor(1200);
    AudioEngine::pause(looped);
    runFor(400);
    AudioEngine::resume(looped);
    runFor(300);
    AudioEngine::end(); // closes the device: the file is complete

    SF_INFO info{};
    SNDFILE* file = sf_open(out, SFM_READ, &info);
    ASSERT_TRUE(file);
    std::vector<int16_t> all(static_cast<size_t>(info.frames) * info.channels);
    sf_readf_short(file, all.data(), info.frames);
    sf_close(file);
    std::vector<int16_t> left;
    for (size_t f = 0; f < static_cast<size_t>(info.frames); ++f)
        left.push_back(all[f * info.channels]);

    const std::vector<SoundRun> sound = soundRuns(left, info.samplerate);
    ASSERT_EQ(sound.size(), 3u) << "the short tone, the looped tone until paused, after the resume";
    const double rate = info.samplerate;
    EXPECT_NEAR(sound[0].length / rate, 0.2, 0.03);
    // Through the wrap without a gap: one run for the whole 1.2 s.
    EXPECT_NEAR(sound[1].length / rate, 1.2, 0.15);
    EXPECT_NEAR(sound[2].length / rate, 0.3, 0.1);
    // The pause is silence.
    const size_t pauseBegin = sound[1].begin + sound[1].length;
    EXPECT_NEAR((sound[2].begin - pauseBegin) / rate, 0.4, 0.1);
    for (const SoundRun& r : sound)
        EXPECT_NEAR(crossingsPerSecond(left, r, info.samplerate), 880.0, 60.0);
}
