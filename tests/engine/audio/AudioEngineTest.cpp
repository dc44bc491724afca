/*
 * Drives the audio engine through its static interface, from play2d to the finish callback, on Ogg
 * and MP3 files supplied by the fixture. A voice starts as Pending and turns Playing once its file
 * is decoded far enough; a poll on the scheduler notices its end, after which its id reads
 * Invalid. Tests therefore wait with runUntil for a state to appear, and check without waiting
 * where a call must act at once. Ids count from 0 for each back end, which several expectations
 * and log texts rely on.
 */
#include "AudioLogCapture.h"
#include "AudioTestSupport.h"
#include "support/TestClock.h"

#include "engine/base/Director.h"
#include "engine/base/Scheduler.h"

#include <chrono>
#include <thread>
#include <vector>

using namespace veved2d::experimental;
using audiotest::AudioEngineAccess;
using audiotest::AudioEngineFixture;
using audiotest::EngineLogCapture;

namespace {
// Also false when there is no back end, as after AudioEngine::end(), so a false result alone does
// not show that the poll was unscheduled.
bool pollScheduled()
{
    AudioEngineImpl* impl = AudioEngineAccess::impl();
    return impl
           && veved2d::Director::getInstance()->getScheduler()->isScheduled(
               static_cast<veved2d::SEL_SCHEDULE>(&AudioEngineImpl::pollPlayers), impl);
}
} // namespace

TEST_F(AudioEngineFixture, OggAndMp3PlayToTheEndAndReportTheirFinish)
{
    const int ogg = AudioEngine::play2d(sounds.shortOgg);
    const int mp3 = AudioEngine::play2d(sounds.shortMp3);
    EXPECT_EQ(ogg, 0);
    EXPECT_EQ(mp3, 1);
    // Right after play2d the voice is still Pending: its duration is unknown, its time is 0 and a
    // seek is refused.
    EXPECT_EQ(AudioEngine::getState(ogg), AudioInstanceState::Pending);
    EXPECT_EQ(AudioEngine::getDuration(ogg), AudioEngine::kTimeUnknown);
    EXPECT_EQ(AudioEngine::getCurrentTime(ogg), 0.0f);
    EXPECT_FALSE(AudioEngine::setCurrentTime(ogg, 0.1f));
    EXPECT_TRUE(pollScheduled());

    std::vector<std::pair<int, std::string>> finished;
    std::vector<AudioInstanceState> stateInCallback;
    for (int id : {ogg, mp3})
        AudioEngine::setFinishCallback(id, [&](int audioId, const std::string& path) {
            finished.emplace_back(audioId, path);
            // Read inside the callback, because the voice must already be gone when its handler
            // runs.
            stateInCallback.push_back(AudioEngine::getState(audioId));
        });
    ASSERT_TRUE(runUntil([&] {
        return AudioEngine::getState(ogg) == AudioInstanceState::Playing
               && AudioEngine::getState(mp3) == AudioInstanceState::Playing;
    }));
    // The tolerance of 0.0001 s is about 4 frames at 44100 Hz, far less than one MP3 frame of 1152
    // samples, so encoder padding counted into the length would fail here.
    EXPECT_NEAR(AudioEngine::getDuration(ogg), 0.2f, 1e-4);
    EXPECT_NEAR(AudioEngine::getDuration(mp3), 0.2f, 1e-4);

    ASSERT_TRUE(runUntil([&] { return finished.size() == 2; }));
    // Either voice may finish first, so each path is matched through its id and not by position.
    for (const auto& f : finished)
        EXPECT_EQ(f.second, f.first == ogg ? sounds.shortOgg : sounds.shortMp3);
    for (AudioInstanceState s : stateInCallback)
        EXPECT_EQ(s, AudioInstanceState::Invalid);
    EXPECT_EQ(AudioEngine::getPlayingAudioCount(), 0);
    // With the last voice gone, the poll must have left the scheduler as well.
    EXPECT_FALSE(pollScheduled());

    // The cached file starts again, scheduling the poll again; ids go on.
    const int again = AudioEngine::play2d(sounds.shortOgg);
    EXPECT_EQ(again, 2);
    EXPECT_TRUE(pollScheduled());
    EXPECT_EQ(AudioEngine::getState(again), AudioInstanceState::Pending);
    ASSERT_TRUE(runUntil([&] { return AudioEngine::getState(again) == AudioInstanceState::Invalid; }));
    EXPECT_FALSE(pollScheduled());

    // A new back end counts from 0 again.
    AudioEngine::end();
    EXPECT_EQ(AudioEngine::play2d(sounds.shortOgg), 0);
}

TEST_F(AudioEngineFixture, FinishHandlersMayEndTheEngineOrStartAnotherVoice)
{
    int ended = 0;
    const auto endEngine = [&](int, const std::string&) {
        ++ended;
        // This destroys the back end while its own code is still calling the handler, so that code
        // must not touch its members once the handler returns.
        AudioEngine::end();
    };
    // From the poll's handler.
    const int id = AudioEngine::play2d(sounds.shortOgg);
    AudioEngine::setFinishCallback(id, endEngine);
    ASSERT_TRUE(runUntil([&] { return ended == 1; }));
    EXPECT_EQ(AudioEngineAccess::impl(), nullptr);
    // Keeps the loop turning for a while, so that a poll still scheduled for the destroyed back
    // end would be called and noticed.
    runFor(100);

    // From the handler of a voice that ended unseen, run when uncaching
    // another file polls.
    const int shortId = AudioEngine::play2d(sounds.shortOgg);
    // Looping keeps this voice alive through the sleep below, and its file is the other one to
    // uncache.
    const int longId = AudioEngine::play2d(sounds.longOgg, true);
    ASSERT_TRUE(runUntil([&] {
        return AudioEngine::getState(shortId) == AudioInstanceState::Playing
               && AudioEngine::getState(longId) == AudioInstanceState::Playing;
    }));
    AudioEngine::setFinishCallback(shortId, endEngine);
    // Sleeping instead of calling runFor keeps the poll from running, so the short voice ends
    // without the engine having noticed.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    AudioEngine::uncache(sounds.longOgg);
    // Nothing has run the loop since uncache, so the handler must have been called from within it,
    // and uncache has lost its back end before returning.
    EXPECT_EQ(ended, 2);
    EXPECT_EQ(AudioEngineAccess::impl(), nullptr);

    // A handler that starts another voice: that one plays to its end too.
    bool secondEnded = false;
    const int first = AudioEngine::play2d(sounds.shortOgg);
    AudioEngine::setFinishCallback(first, [&](int, const std::string&) {
        // A voice is added here while the engine is still busy reporting the first one, so its
        // bookkeeping must stand a new entry at this point.
        const int next = AudioEngine::play2d(sounds.shortMp3);
        AudioEngine::setFinishCallback(next, [&](int, const std::string&) { secondEnded = true; });
    });
    ASSERT_TRUE(runUntil([&] { return secondEnded; }));
    // The chain has ended, and the second voice must not leave the poll behind either.
    EXPECT_FALSE(pollScheduled());
}

TEST_F(AudioEngineFixture, VolumeChangesWhileVoicesStartOnTheWorkers)
{
    // Files new to the cache: each voice starts on a decode worker while the
    // main thread changes its volume (a data race unless handed over).
    std::vector<int> ids;
    for (int i = 0; i < 4; ++i) {
        const std::string name = "volume" + std::to_string(i) + ".ogg";
        if (!testsupport::exists(sounds.dir / name))
            sounds.dir.write(name, testsupport::readAll(sounds.shortOgg));
        ids.push_back(AudioEngine::play2d(sounds.dir / name, true));
        ASSERT_GE(ids.back(), 0);
    }
    // The pauses spread the forty changes over at least 8 ms, so that some can fall before a voice
    // starts and some after. The last step sets 0.02 * 40 = 0.8, the value expected at the end.
    for (int step = 1; step <= 40; ++step) {
        for (int id : ids)
            AudioEngine::setVolume(id, 0.02f * step);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ASSERT_TRUE(runUntil([&] {
        for (int id : ids)
            if (AudioEngine::getState(id) != AudioInstanceState::Playing)
                return false;
        return true;
    }));
    // The last volume set must hold, whichever side of the voice's start it fell on.
    for (int id : ids)
        EXPECT_FLOAT_EQ(AudioEngine::getVolume(id), 0.8f);
}

TEST_F(AudioEngineFixture, PauseResumeLoopVolumeAndSeek)
{
    // The volume is out of range on purpose: 2.0 is held to 1.0, and -0.5 further down to 0.0.
    const int id = AudioEngine::play2d(sounds.shortOgg, true, 2.0f);
    ASSERT_GE(id, 0);
    EXPECT_EQ(AudioEngine::getVolume(id), 1.0f);
    AudioEngine::pause(id); // Pending: nothing
    EXPECT_EQ(AudioEngine::getState(id), AudioInstanceState::Pending);
    ASSERT_TRUE(runUntil([&] { return AudioEngine::getState(id) == AudioInstanceState::Playing; }));
    AudioEngine::resume(id); // Playing: nothing
    EXPECT_EQ(AudioEngine::getState(id), AudioInstanceState::Playing);

    AudioEngine::setVolume(id, -0.5f);
    EXPECT_EQ(AudioEngine::getVolume(id), 0.0f);
    AudioEngine::setVolume(id, 0.25f);
    EXPECT_EQ(AudioEngine::getVolume(id), 0.25f);
    EXPECT_TRUE(AudioEngine::isLoop(id));

    // Looped: still live well past its 0.2 s.
    runFor(500);
    EXPECT_EQ(AudioEngine::getState(id), AudioInstanceState::Playing);

    AudioEngine::pause(id);
    EXPECT_EQ(AudioEngine::getState(id), AudioInstanceState::Paused);
    const float pausedAt = AudioEngine::getCurrentTime(id);
    runFor(100);
    // Compared for exact equality, since a paused voice must not advance at all.
    EXPECT_EQ(AudioEngine::getCurrentTime(id), pausedAt);
    // A seek must be accepted while paused and show in the position at once, before the voice
    // resumes.
    EXPECT_TRUE(AudioEngine::setCurrentTime(id, 0.15f));
    EXPECT_NEAR(AudioEngine::getCurrentTime(id), 0.15f, 0.01f);
    AudioEngine::resume(id);
    EXPECT_EQ(AudioEngine::getState(id), AudioInstanceState::Playing);

    // Loop off: it ends by itself.
    AudioEngine::setLoop(id, false);
    EXPECT_FALSE(AudioEngine::isLoop(id));
    ASSERT_TRUE(runUntil([&] { return AudioEngine::getState(id) == AudioInstanceState::Invalid; }));

    // The voice is gone, so queries on its id answer false and 0 and log the id. It is 0 because
    // this was the first voice of its back end.
    EngineLogCapture log;
    EXPECT_FALSE(AudioEngine::isLoop(id));
    EXPECT_EQ(AudioEngine::getVolume(id), 0.0f);
    EXPECT_TRUE(log.contains("AudioEngine::isLoop-->The audio instance 0 is non-existent"));
    EXPECT_TRUE(log.contains("AudioEngine::getVolume-->The audio instance 0 is non-existent"));
}

TEST_F(AudioEngineFixture, InstanceLimits)
{
    // Values outside 1 to 32 are refused and leave the limit as it was.
    EXPECT_FALSE(AudioEngine::setMaxAudioInstance(0));
    EXPECT_FALSE(AudioEngine::setMaxAudioInstance(33));
    EXPECT_EQ(AudioEngine::getMaxAudioInstance(), 32);

    EngineLogCapture log;
    std::vector<int> ids;
    for (int i = 0; i < 32; ++i)
        ids.push_back(AudioEngine::play2d(sounds.shortOgg, true));
    for (int id : ids)
        ASSERT_GE(id, 0);
    AudioProfile roomy;
    roomy.name = "roomy";
    // The engine-wide limit holds for a voice with a profile too, and the message names the
    // engine, not the profile.
    EXPECT_EQ(AudioEngine::play2d(sounds.shortOgg, true, 1.0f, &roomy), -1);
    EXPECT_TRUE(log.contains("Fail to play " + sounds.shortOgg + " cause by limited max instance of AudioEngine"));
    AudioEngine::stopAll();
    EXPECT_EQ(AudioEngine::getPlayingAudioCount(), 0);

    // stopAll has freed every place, so under the new limit exactly one voice fits.
    ASSERT_TRUE(AudioEngine::setMaxAudioInstance(1));
    EXPECT_GE(AudioEngine::play2d(sounds.shortOgg, true), 0);
    EXPECT_EQ(AudioEngine::play2d(sounds.shortOgg, true), -1);
}

TEST_F(AudioEngineFixture, ProfileLimitsAndDelays)
{
    // The minimum delay is measured on this clock, which the test moves by hand instead of
    // waiting.
    testsupport::TestClock clock;
    EngineLogCapture log;

    AudioProfile two;
    two.name = "two";
    two.maxInstances = 2;
    const int a = AudioEngine::play2d(sounds.shortOgg, true, 1.0f, &two);
    const int b = AudioEngine::play2d(sounds.shortOgg, true, 1.0f, &two);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    EXPECT_EQ(AudioEngine::play2d(sounds.shortOgg, true, 1.0f, &two), -1);
    EXPECT_TRUE(log.contains("cause by limited max instance of AudioProfile"));
    // Both lookups must lead to the same stored profile, which is the engine's copy and not the
    // caller's object.
    EXPECT_EQ(AudioEngine::getProfile(a), AudioEngine::getProfile("two"));
    // Stopping frees the place in the profile at once, without a turn of the loop.
    AudioEngine::stop(a);
    EXPECT_GE(AudioEngine::play2d(sounds.shortOgg, true, 1.0f, &two), 0);
    // The same name with new limits replaces the stored copy first.
    two.maxInstances = 3;
    // Two voices of this profile are live, so a third fits only if the new limit of 3 is taken
    // over before the count is checked.
    EXPECT_GE(AudioEngine::play2d(sounds.shortOgg, true, 1.0f, &two), 0);
    EXPECT_EQ(AudioEngine::getProfile("two")->maxInstances, 3u);

    AudioProfile slow;
    slow.name = "slow";
    slow.minDelay = 0.5;
    EXPECT_GE(AudioEngine::play2d(sounds.shortOgg, false, 1.0f, &slow), 0);
    // 0.2 s is below the 0.5 s delay, so the next try is refused. The refusal must not restart the
    // delay: 0.4 s later, 0.6 s have passed since the last voice that played, but only 0.4 s since
    // the refused try.
    clock.advanceMicroseconds(200000);
    EXPECT_EQ(AudioEngine::play2d(sounds.shortOgg, false, 1.0f, &slow), -1);
    EXPECT_TRUE(log.contains("Fail to play " + sounds.shortOgg + " cause by limited minimum delay"));
    clock.advanceMicroseconds(400000);
    EXPECT_GE(AudioEngine::play2d(sounds.shortOgg, false, 1.0f, &slow), 0);

    AudioProfile tiny;
    tiny.name = "tiny";
    tiny.minDelay = 0.0001;
    EXPECT_GE(AudioEngine::play2d(sounds.shortOgg, false, 1.0f, &tiny), 0);
    // The clock has not been advanced since the play before, yet this one is accepted: a delay as
    // small as 0.0001 s does not hold a voice back.
    EXPECT_GE(AudioEngine::play2d(sounds.shortOgg, false, 1.0f, &tiny), 0);

    // No limits without a profile until the default one exists.
    AudioEngine::stopAll();
    EXPECT_GE(AudioEngine::play2d(sounds.shortOgg, true), 0);
    EXPECT_GE(AudioEngine::play2d(sounds.shortOgg, true), 0);
    // Asking for the default profile creates it, and later plays without a profile count against
    // it. The two voices already running do not, so one more still fits under the limit of 1.
    AudioEngine::getDefaultProfile()->maxInstances = 1;
    EXPECT_GE(AudioEngine::play2d(sounds.shortOgg, true), 0);
    EXPECT_EQ(AudioEngine::play2d(sounds.shortOgg, true), -1);
    // Passing the default profile by hand meets the same limit as passing none.
    EXPECT_EQ(AudioEngine::play2d(sounds.shortOgg, true, 1.0f, AudioEngine::getDefaultProfile()), -1);
}

TEST_F(AudioEngineFixture, DisabledEngineStopsAndRefuses)
{
    const int id = AudioEngine::play2d(sounds.shortOgg, true);
    ASSERT_GE(id, 0);
    AudioEngine::setEnabled(false);
    EXPECT_FALSE(AudioEngine::isEnabled());
    // Disabling must stop live voices within the call, not at the next poll.
    EXPECT_EQ(AudioEngine::getState(id), AudioInstanceState::Invalid);
    EXPECT_EQ(AudioEngine::play2d(sounds.shortOgg), -1);
    // An int rather than a bool, so that -1 can stand for a callback that has not run. The 0
    // expected below then means it was called with false before preload returned.
    int loaded = -1;
    AudioEngine::preload(sounds.shortOgg, [&](bool ok) { loaded = ok; });
    EXPECT_EQ(loaded, 0);
    AudioEngine::setEnabled(true);
    EXPECT_GE(AudioEngine::play2d(sounds.shortOgg), 0);
}

TEST_F(AudioEngineFixture, UncacheDropsTheFilesVoices)
{
    const int a = AudioEngine::play2d(sounds.shortOgg, true);
    const int b = AudioEngine::play2d(sounds.shortMp3, true);
    ASSERT_TRUE(runUntil([&] { return AudioEngine::getState(a) == AudioInstanceState::Playing; }));
    AudioEngine::uncache(sounds.shortOgg);
    EXPECT_EQ(AudioEngine::getState(a), AudioInstanceState::Invalid);
    // Nothing waited for the MP3 voice, so it may still be Pending; what matters is that uncaching
    // the other file left it alone.
    EXPECT_NE(AudioEngine::getState(b), AudioInstanceState::Invalid);
    // Plays again from a fresh cache.
    const int c = AudioEngine::play2d(sounds.shortOgg);
    ASSERT_TRUE(runUntil([&] { return AudioEngine::getState(c) == AudioInstanceState::Playing; }));
    // The voice is known to be playing here, so the count of 0 shows that clearing the whole cache
    // drops live voices too.
    AudioEngine::uncacheAll();
    EXPECT_EQ(AudioEngine::getPlayingAudioCount(), 0);
}

// A missing file and a format no decoder reads are refused at once, each
// with one line; the extension's letter case does not matter.
TEST_F(AudioEngineFixture, MissingFilesAndFormatsWithoutADecoderAreRefusedAtOnce)
{
    const std::string upperOgg = sounds.dir.write("LOUD.OGG", testsupport::readAll(sounds.shortOgg));
    struct Case {
        std::string path;
        const char* line; // null: plays
    } cases[] = {
        {sounds.wav, "only names ending in .ogg or .mp3 play, in any letter case (cc.SimpleAudioEngine plays WAV)"},
        {sounds.dir.write("tune.mid", "MThd"), "only names ending in .ogg or .mp3 play, in any letter case"},
        // Ogg Vorbis bytes, under a name no decoder takes.
        {sounds.dir.write("bell.oga", testsupport::readAll(sounds.shortOgg)),
         "only names ending in .ogg or .mp3 play, in any letter case (an Ogg Vorbis file plays renamed .ogg)"},
        {sounds.dir / "missing.ogg", "no such file"},
        {upperOgg, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EngineLogCapture log;
        // Each path goes through both play2d and preload, as each call must refuse it by itself
        // and log under its own name.
        const int id = AudioEngine::play2d(c.path);
        int loaded = -1;
        AudioEngine::preload(c.path, [&](bool ok) { loaded = ok; });
        if (!c.line) {
            EXPECT_GE(id, 0);
            ASSERT_TRUE(runUntil([&] { return loaded != -1; }));
            EXPECT_EQ(loaded, 1);
            // An accepted file must log nothing at all.
            EXPECT_EQ(log.text(), "");
            continue;
        }
        EXPECT_EQ(id, -1);
        EXPECT_EQ(loaded, 0);
        // The whole text is compared, so an extra or repeated line fails as well; the two lines
        // stand in the order of the calls.
        EXPECT_EQ(log.text(), "AudioEngine::play2d() - can not load " + c.path + ": " + c.line + "\n"
                                  + "AudioEngine::preload() - can not load " + c.path + ": " + c.line + "\n");
    }
}

TEST_F(AudioEngineFixture, BadFilesFailWithoutACrash)
{
    audiotest::AudioLogCapture audioLog;

    // Reaped by the poll, never Playing; the load callbacks get false.
    for (const std::string& path : {sounds.randomOgg}) {
        int loaded = -1;
        AudioEngine::preload(path, [&](bool ok) { loaded = ok; });
        // A valid id is expected although the content is bad: the name passes the check in play2d,
        // and the failure shows only when the file is decoded.
        const int id = AudioEngine::play2d(path);
        ASSERT_GE(id, 0) << path;
        bool wasPlaying = false;
        ASSERT_TRUE(runUntil([&] {
            // Remembers a Playing state seen at any check, since the voice ends up Invalid either
            // way.
            wasPlaying = wasPlaying || AudioEngine::getState(id) == AudioInstanceState::Playing;
            // Both conditions are awaited, because the load callback and the removal of the voice
            // need not come in the same turn.
            return AudioEngine::getState(id) == AudioInstanceState::Invalid && loaded != -1;
        })) << path;
        EXPECT_FALSE(wasPlaying) << path;
        EXPECT_EQ(loaded, 0) << path;
        // Failed is final: a later callback gets false at once.
        int late = -1;
        AudioEngine::preload(path, [&](bool ok) { late = ok; });
        EXPECT_EQ(late, 0);
    }
    EXPECT_TRUE(audioLog.contains("D/AudioEngine-Win32 (280): AudioEngineImpl::_play2d, cache was destroyed or not ready!"));

    // A truncated MP3 plays what it has and ends.
    bool finished = false;
    const int cut = AudioEngine::play2d(sounds.cutMp3);
    ASSERT_GE(cut, 0);
    AudioEngine::setFinishCallback(cut, [&](int, const std::string&) { finished = true; });
    ASSERT_TRUE(runUntil([&] { return finished; }));
}

TEST_F(AudioEngineFixture, StreamedVoicePlaysSeeksAndLoops)
{
    const int id = AudioEngine::play2d(sounds.longOgg);
    ASSERT_TRUE(runUntil([&] { return AudioEngine::getState(id) == AudioInstanceState::Playing; }));
    EXPECT_NEAR(AudioEngine::getDuration(id), 7.0f, 1e-3);
    runFor(400);
    EXPECT_GT(AudioEngine::getCurrentTime(id), 0.05f);
    // The duration itself is already out of range; a position must lie below it.
    EXPECT_FALSE(AudioEngine::setCurrentTime(id, 7.0f));
    EXPECT_FALSE(AudioEngine::setCurrentTime(id, -1.0f));
    // NaN and infinities are no time (NaN once reached the decoder's seek cast)
    for (float t : {std::nanf(""), INFINITY, -INFINITY, 1e30f})
        EXPECT_FALSE(AudioEngine::setCurrentTime(id, t)) << t;

    // Near the end with loop on: the position wraps and the voice lives on.
    AudioEngine::setLoop(id, true);
    // Only 0.4 s remain from here, so the loop has to be on before the seek or the voice could
    // end.
    ASSERT_TRUE(AudioEngine::setCurrentTime(id, 6.6f));
    EXPECT_NEAR(AudioEngine::getCurrentTime(id), 6.6f, 1e-4);
    // After a seek to 6.6, a position below 1.0 can only come from starting over.
    ASSERT_TRUE(runUntil([&] { return AudioEngine::getCurrentTime(id) < 1.0f; }));
    EXPECT_EQ(AudioEngine::getState(id), AudioInstanceState::Playing);

    // Loop off near the end: it finishes by itself.
    bool finished = false;
    // Set while the voice still loops, so the handler is in place before the end can come.
    AudioEngine::setFinishCallback(id, [&](int, const std::string&) { finished = true; });
    AudioEngine::setLoop(id, false);
    ASSERT_TRUE(AudioEngine::setCurrentTime(id, 6.7f));
    ASSERT_TRUE(runUntil([&] { return finished; }));
}

TEST_F(AudioEngineFixture, EndWithVoicesStreamingAndDecodesQueuedIsQuickAndLeavesNoThread)
{
    // A thread first, so that threads a runtime starts with the first one
    // (ThreadSanitizer's own) are in the count already.
    std::thread([] {}).join();
    const int before = audiotest::threadCount();
    std::vector<int> ids;
    for (int i = 0; i < 3; ++i)
        ids.push_back(AudioEngine::play2d(sounds.longOgg, true));
    // Waiting for the first voice makes sure that end() meets at least one that is really playing.
    ASSERT_TRUE(runUntil([&] { return AudioEngine::getState(ids[0]) == AudioInstanceState::Playing; }));
    // More decodes than workers, of files new to the cache.
    for (int i = 0; i < 12; ++i) {
        const std::string copy = sounds.dir / ("copy" + std::to_string(i) + ".ogg");
        if (!testsupport::exists(copy))
            sounds.dir.write("copy" + std::to_string(i) + ".ogg", testsupport::readAll(sounds.longOgg));
        // No callback is passed and nothing waits for these, so decodes can still be queued or
        // running when end() is called.
        AudioEngine::preload(copy);
    }
    const auto start = std::chrono::steady_clock::now();
    AudioEngine::end();
    const auto took = std::chrono::steady_clock::now() - start;
    // The twelve files hold 7 s of sound each; end() must return within a second without waiting
    // for every queued decode to complete.
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(took).count(), 1000);
    EXPECT_EQ(AudioEngine::getPlayingAudioCount(), 0);
    // OpenAL Soft's mixer thread goes with the device too.
    EXPECT_LE(audiotest::threadCount(), before);
}
