#pragma once

// The audio tests' shared setting: a director driven frame by frame, sound
// files made once per run, and teardown that ends the audio engine before
// the director goes.

#include "engine/audio/AudioEngine.h"
#include "engine/audio/AudioEngineImpl.h"
#include "engine/base/Log.h"

#include "AudioFixtures.h"
#include "AudioLogCapture.h"
#include "support/MainThreadLoop.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <dirent.h>

#include <memory>
#include <string>

namespace audiotest {

// Reaches the front end's back end.
struct AudioEngineAccess : veved2d::experimental::AudioEngine {
    static veved2d::experimental::AudioEngineImpl* impl() { return backEnd; }
};

// The sound files of the run.
struct Sounds {
    testsupport::TempDir dir;
    std::string shortOgg;  // 0.2 s stereo
    std::string shortMp3;  // 0.2 s stereo
    std::string longOgg;   // 7 s stereo: streamed
    std::string wav;       // 0.2 s stereo
    std::string randomOgg; // noise named .ogg
    std::string cutMp3;    // the first half of a 1 s MP3

    static const Sounds& get()
    {
        static Sounds sounds;
        return sounds;
    }

private:
    Sounds()
    {
        Tone tone;
        tone.frames = 8820;
        shortOgg = dir / "short.ogg";
        shortMp3 = dir / "short.mp3";
        wav = dir / "short.wav";
        writeOgg(shortOgg, tone);
        writeMp3(shortMp3, tone);
        writeWav(wav, tone);
        Tone longTone;
        longTone.frames = 7 * 44100;
        longOgg = dir / "long.ogg";
        writeOgg(longOgg, longTone);
        std::string noise(5000, '\0');
        for (size_t i = 0; i < noise.size(); ++i)
            noise[i] = static_cast<char>(i * 131 + 7);
        randomOgg = dir.write("random.ogg", noise);
        Tone second;
        second.frames = 44100;
        writeMp3(dir / "full.mp3", second);
        const std::string bytes = testsupport::readAll(dir / "full.mp3");
        cutMp3 = dir.write("cut.mp3", bytes.substr(0, bytes.size() / 2));
    }
};

inline int threadCount()
{
    int count = 0;
    if (DIR* d = ::opendir("/proc/self/task")) {
        while (dirent* e = ::readdir(d))
            if (e->d_name[0] != '.')
                ++count;
        ::closedir(d);
    }
    return count;
}

class AudioEngineFixture : public ::testing::Test {
protected:
    void SetUp() override { loop = std::make_unique<testsupport::MainThreadLoop>(); }
    void TearDown() override
    {
        veved2d::experimental::AudioEngine::end();
        veved2d::experimental::AudioEngine::setEnabled(true);
        veved2d::experimental::AudioEngine::setMaxAudioInstance(32);
        loop->finish();
    }
    bool runUntil(const std::function<bool()>& done, int maxFrames = 4000) { return loop->runUntil(done, maxFrames); }
    // Frames for about the given milliseconds.
    void runFor(int millis)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(millis);
        while (std::chrono::steady_clock::now() < end) {
            loop->frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    const Sounds& sounds = Sounds::get();
    std::unique_ptr<testsupport::MainThreadLoop> loop;
};

} // namespace audiotest
