#include "engine/audio/MciSoundPlayer.h"
#include "engine/audio/SimpleAudioEngine.h"
#include "engine/platform/win32/Mci.h"

#include "AudioTestSupport.h"

using namespace VevedAudio;

TEST(SimpleAudioEngine, HashIgnoresOnlyLetterCase)
{
    EXPECT_EQ(hashSoundPath("a"), 65u);
    EXPECT_EQ(hashSoundPath("abc"), 1688251520u);
    EXPECT_EQ(hashSoundPath("ABC"), 1688251520u);
    EXPECT_EQ(hashSoundPath(""), 0u);
    EXPECT_EQ(hashSoundPath("Click.wav"), hashSoundPath("click.WAV"));
    EXPECT_NE(hashSoundPath("./click.wav"), hashSoundPath("click.wav"));
    // Bytes above 0x7F are not folded, whatever the locale.
    EXPECT_NE(hashSoundPath("\xE9"), hashSoundPath("\xC9"));
}

class SimpleAudioEngineFixture : public audiotest::AudioEngineFixture {
protected:
    void TearDown() override
    {
        SimpleAudioEngine::end();
        AudioEngineFixture::TearDown();
    }
    // Copies a fixture under a name of the test's choosing.
    std::string file(const std::string& name, const std::string& from)
    {
        return sounds.dir.write(name, testsupport::readAll(from));
    }
    SimpleAudioEngine* engine = SimpleAudioEngine::getInstance();
};

TEST_F(SimpleAudioEngineFixture, EffectsShareAnIdAcrossLetterCaseOnly)
{
    const std::string click = file("Click.wav", sounds.wav);
    const std::string dir = sounds.dir.path();
    const unsigned int a = engine->playEffect(click.c_str());
    const unsigned int b = engine->playEffect((dir + "click.WAV").c_str());
    EXPECT_EQ(a, b);
    const unsigned int c = engine->playEffect((dir + "./Click.wav").c_str());
    EXPECT_NE(a, c);

    // Unopenable: the id comes back, no entry stays.
    const std::string bad = file("bad.ogg", sounds.randomOgg);
    const unsigned int badId = engine->playEffect(bad.c_str());
    EXPECT_EQ(badId, hashSoundPath(bad.c_str()));
    const std::string missing = dir + "missing.wav";
    EXPECT_EQ(engine->playEffect(missing.c_str()), hashSoundPath(missing.c_str()));
    // MIDI cannot be decoded here: it fails to open like any unknown file.
    const std::string midi = sounds.dir.write("tune.mid", "MThd");
    engine->playEffect(midi.c_str());

    // The effect ends by itself; replay restarts it.
    engine->unloadEffect(click.c_str());
    engine->playEffect(click.c_str());
    runFor(50);
    engine->playEffect(click.c_str());
    runFor(100);
    engine->stopAllEffects();
    engine->unloadEffect(bad.c_str()); // no entry: nothing
}

TEST_F(SimpleAudioEngineFixture, MusicLoopsStopsAndCloses)
{
    const std::string music = file("music.ogg", sounds.shortOgg);
    engine->playBackgroundMusic(music.c_str(), true);
    EXPECT_TRUE(engine->isBackgroundMusicPlaying());
    // Past several ends of the 0.2 s track: repeated, still playing.
    runFor(700);
    EXPECT_TRUE(engine->isBackgroundMusicPlaying());

    engine->pauseBackgroundMusic();
    EXPECT_FALSE(engine->isBackgroundMusicPlaying());
    engine->resumeBackgroundMusic();
    EXPECT_TRUE(engine->isBackgroundMusicPlaying());

    // Stop without release ends the repeats and keeps the device.
    engine->stopBackgroundMusic(false);
    EXPECT_FALSE(engine->isBackgroundMusicPlaying());
    engine->rewindBackgroundMusic();
    EXPECT_TRUE(engine->isBackgroundMusicPlaying()); // the device is still open
    // Played once from a rewind: it ends after its 0.2 s.
    ASSERT_TRUE(runUntil([&] { return !engine->isBackgroundMusicPlaying(); }));

    engine->stopBackgroundMusic(true);
    engine->rewindBackgroundMusic();
    EXPECT_FALSE(engine->isBackgroundMusicPlaying()); // closed: nothing to rewind

    EXPECT_EQ(engine->getBackgroundMusicVolume(), 1.0f);
    engine->setEffectsVolume(0.2f);
    EXPECT_EQ(engine->getEffectsVolume(), 1.0f);
    EXPECT_FALSE(engine->willPlayBackgroundMusic());
}

TEST_F(SimpleAudioEngineFixture, OnceMusicEndsAndBackgroundPausesIt)
{
    const std::string music = file("once.mp3", sounds.shortMp3);
    engine->playBackgroundMusic(music.c_str(), false);
    ASSERT_TRUE(engine->isBackgroundMusicPlaying());
    ASSERT_TRUE(runUntil([&] { return !engine->isBackgroundMusicPlaying(); }));

    // Going to the background and back, as the delegate does.
    engine->playBackgroundMusic(music.c_str(), true);
    const std::string click = file("fx.wav", sounds.wav);
    engine->playEffect(click.c_str(), true);
    engine->pauseBackgroundMusic();
    engine->pauseAllEffects();
    EXPECT_FALSE(engine->isBackgroundMusicPlaying());
    runFor(300); // paused: no end is reported meanwhile
    engine->resumeBackgroundMusic();
    engine->resumeAllEffects();
    EXPECT_TRUE(engine->isBackgroundMusicPlaying());
    runFor(100);
    EXPECT_TRUE(engine->isBackgroundMusicPlaying());
}

TEST_F(SimpleAudioEngineFixture, EndThenPlayEffectMakesAFreshPlayer)
{
    const std::string click = file("end.wav", sounds.wav);
    engine->preloadEffect(click.c_str());
    engine->playEffect(click.c_str(), true);
    SimpleAudioEngine::end();
    // A fresh player opens the file again and plays it.
    const unsigned int id = engine->playEffect(click.c_str());
    EXPECT_EQ(id, hashSoundPath(click.c_str()));
    engine->stopEffect(id);
    engine->pauseEffect(id);
    engine->resumeEffect(id);
}

TEST_F(SimpleAudioEngineFixture, MciPlayerAnswersTheCommandsItSends)
{
    const std::string path = file("device.ogg", sounds.shortOgg);
    MciSoundPlayer player;
    ASSERT_TRUE(player.getWindow());
    player.open(path.c_str(), 7);
    EXPECT_EQ(player.getSoundID(), 7u);
    player.play(2);
    EXPECT_TRUE(player.isPlaying());
    // Two plays of 0.2 s: playing after the first end, stopped after the second.
    runFor(300);
    EXPECT_TRUE(player.isPlaying());
    ASSERT_TRUE(runUntil([&] { return !player.isPlaying(); }));

    // A failed open leaves the device it had.
    player.open((sounds.dir / "missing.ogg").c_str(), 9);
    EXPECT_EQ(player.getSoundID(), 7u);
    player.play();
    EXPECT_FALSE(player.isPlaying());

    veved2d::MCI_OPEN_PARMS open;
    open.elementName = path.c_str();
    ASSERT_EQ(veved2d::mciSendCommand(0, veved2d::MCI_OPEN, veved2d::MCI_OPEN_ELEMENT, &open), veved2d::MCIERR_NONE);
    veved2d::MCI_PLAY_PARMS play;
    ASSERT_EQ(veved2d::mciSendCommand(open.deviceId, veved2d::MCI_PLAY, veved2d::MCI_FROM, &play), veved2d::MCIERR_NONE);
    runFor(60);
    veved2d::mciSendCommand(open.deviceId, veved2d::MCI_PAUSE, 0, nullptr);
    veved2d::MCI_STATUS_PARMS status;
    status.item = veved2d::MCI_STATUS_POSITION;
    ASSERT_EQ(veved2d::mciSendCommand(open.deviceId, veved2d::MCI_STATUS, veved2d::MCI_STATUS_ITEM, &status),
              veved2d::MCIERR_NONE);
    EXPECT_GT(status.returnValue, 0u);
    EXPECT_LT(status.returnValue, 200u);
    veved2d::mciSendCommand(open.deviceId, veved2d::MCI_SEEK, veved2d::MCI_SEEK_TO_START, nullptr);
    veved2d::mciSendCommand(open.deviceId, veved2d::MCI_STATUS, veved2d::MCI_STATUS_ITEM, &status);
    EXPECT_EQ(status.returnValue, 0u);
    EXPECT_EQ(veved2d::mciSendCommand(open.deviceId, veved2d::MCI_CLOSE, 0, nullptr), veved2d::MCIERR_NONE);
    EXPECT_EQ(veved2d::mciSendCommand(open.deviceId, veved2d::MCI_STOP, 0, nullptr),
              veved2d::MCIERR_INVALID_DEVICE_ID);
}

// A device opened under one director and closed under the next: the check
// moves to the new director's scheduler and the old one is not touched.
TEST_F(SimpleAudioEngineFixture, MciDevicesOutliveTheirDirector)
{
    const std::string path = file("across.ogg", sounds.shortOgg);
    veved2d::MCI_OPEN_PARMS open;
    open.elementName = path.c_str();
    ASSERT_EQ(veved2d::mciSendCommand(0, veved2d::MCI_OPEN, veved2d::MCI_OPEN_ELEMENT, &open), veved2d::MCIERR_NONE);
    loop->finish();
    loop = std::make_unique<testsupport::MainThreadLoop>();

    MciSoundPlayer player;
    player.open(path.c_str(), 3);
    player.play(1);
    EXPECT_TRUE(player.isPlaying());
    EXPECT_TRUE(runUntil([&] { return !player.isPlaying(); })) << "its end is seen on the new director";
    EXPECT_EQ(veved2d::mciSendCommand(open.deviceId, veved2d::MCI_CLOSE, 0, nullptr), veved2d::MCIERR_NONE);
}

// A game that never ends the engine: effects and music still open at exit.
TEST_F(SimpleAudioEngineFixture, ExitWithSoundsStillOpen)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string click = file("exit.wav", sounds.wav);
    const std::string music = file("exit.ogg", sounds.shortOgg);
    EXPECT_EXIT(
        {
            engine->playBackgroundMusic(music.c_str(), true);
            engine->playEffect(click.c_str(), true);
            runFor(30);
            loop->finish();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}
