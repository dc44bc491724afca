/*
 * Drives spine skeleton nodes through their public calls and checks the resulting bone positions,
 * listener calls, log lines, memory and run time. The usual path is to write skeleton and atlas
 * text to temporary files, create a node from them, put animations on numbered tracks, then call
 * update, which moves track time, fires listeners and poses the bones. Listener tests append
 * strings to a shared log, so the order of the calls is checked along with their number. The
 * loading tests feed good, broken and very large text to the readers. Speed is judged mostly by
 * comparing two sizes on the same machine, which keeps the limits independent of its speed.
 */
#include "support/SpineFiles.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/base/WeakRef.h"
#include "engine/editor-support/spine/SkeletonAnimation.h"
#include "engine/scene2d/nodes/Node.h"
#include "support/HeldMemory.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

using namespace spine;

namespace {

// Gives each test a fresh node read from the sample files. The tests rely on what those files
// hold: "wave" lasts 1 s, moves root from x 0 to 100 and turns arm by 90 degrees, while "idle"
// holds root at (0, 50).
class SkeletonAnimationTest : public ::testing::Test {
protected:
    // A failed assertion here makes gtest skip the test body but still run TearDown, which is why
    // TearDown has to cope with a null node.
    void SetUp() override
    {
        node = SkeletonAnimation::createWithJsonFile(files.json, files.atlas);
        ASSERT_NE(node, nullptr);
        // The fixture's own reference keeps the node alive for the whole test; TearDown gives it
        // back.
        node->retain();
    }
    void TearDown() override
    {
        // Tests that release the node themselves set the pointer to null first, so the reference
        // is not given back twice.
        if (node)
            node->release();
    }
    // Records "<kind>:<animation>" for every event of the node.
    void record()
    {
        // An entry may carry no animation, so the name falls back to an empty string instead of
        // reading through null. The listeners copy this lambda, because it goes out of scope when
        // record returns.
        auto name = [](TrackEntry* e) { return e->getAnimation() ? e->getAnimation()->getName() : std::string(); };
        node->setStartListener([=](TrackEntry* e) { log.push_back("start:" + name(e)); });
        node->setInterruptListener([=](TrackEntry* e) { log.push_back("interrupt:" + name(e)); });
        node->setEndListener([=](TrackEntry* e) { log.push_back("end:" + name(e)); });
        node->setDisposeListener([=](TrackEntry* e) { log.push_back("dispose:" + name(e)); });
        node->setCompleteListener([=](TrackEntry* e) {
            // The last part is the number of whole loops on the track clock at the moment of
            // delivery, not the loop being reported: with a track time of 5.5 and an end of 1 it
            // reads 5.
            log.push_back("complete:" + name(e) + ":" +
                          std::to_string(static_cast<int>(e->getTrackTime() / e->getAnimationEnd())));
        });
        // Writes the event's name, integer and string, so the sample event reads
        // "event:step:3:left".
        node->setEventListener([=](TrackEntry*, Event* ev) {
            log.push_back("event:" + ev->data.name + ":" + std::to_string(ev->data.intValue) + ":" +
                          ev->data.stringValue);
        });
    }
    // Compares against the pose of the last update; changing a track without updating leaves the
    // bones where they were. The tolerance of 0.001 absorbs float rounding in the rotations.
    void expectBone(const char* bone, float x, float y)
    {
        const veved2d::Vec2 p = node->getBonePosition(bone);
        EXPECT_NEAR(p.x, x, 1e-3) << bone;
        EXPECT_NEAR(p.y, y, 1e-3) << bone;
    }

    // Declared before the node because SetUp reads these paths; the temporary directory stays
    // usable through files.dir for tests that write more files.
    spinetest::SpineFiles files;
    SkeletonAnimation* node = nullptr;
    std::vector<std::string> log;
};

TEST_F(SkeletonAnimationTest, BonesFollowTheAnimationThroughTheHierarchy)
{
    expectBone("root", 0, 0);
    // In the setup pose arm sits 10 units along x from root, and that offset is what the rotation
    // turns below.
    expectBone("arm", 10, 0);
    node->setAnimation(0, "wave", false);
    node->update(0.5f);
    // Halfway through, root has moved to x 50 and turned arm's offset by 45 degrees: 10 * cos(45°)
    // is about 7.07, on both axes, so arm lands near (57.07, 7.07).
    const float c = 10 * std::cos(3.14159265f / 4);
    expectBone("root", 50, 0);
    expectBone("arm", 50 + c, c);
    // Track time is now 2.5, past the 1 s end, and a non-looping animation keeps its last pose:
    // root at 100 with arm's offset turned fully upward.
    node->update(2.0f); // held at the end
    expectBone("root", 100, 0);
    expectBone("arm", 100, 10);
    // An unknown bone name gives the zero vector, not an error.
    expectBone("nobody", 0, 0);
}

TEST_F(SkeletonAnimationTest, LoopsCompleteOncePerLoopAndFireEventsAtTheirTimes)
{
    record();
    node->setAnimation(0, "wave", true);
    // Steps of 0.25 are exact in binary, so ten of them land on exactly 2.5 s, with loop ends hit
    // at steps four and eight. The third event is already due by then, the third completion is
    // not.
    for (int i = 0; i < 10; ++i)
        node->update(0.25f);
    const std::vector<std::string> expected = {"start:wave",      "event:step:3:left", "complete:wave:1",
                                               "event:step:3:left", "complete:wave:2", "event:step:3:left"};
    EXPECT_EQ(log, expected);
    // One big step: every loop crossed completes, capped per update.
    log.clear();
    // Track time goes from 2.5 to 5.5 and crosses the loop ends at 3, 4 and 5. The time is
    // advanced before the completions are delivered, so the three of them read int(5.5 / 1) = 5.
    node->update(3.0f);
    EXPECT_EQ(std::count(log.begin(), log.end(), "complete:wave:5"), 3);
    log.clear();
    // A million seconds would be about a million loops of "wave"; the cap decides how many
    // completions are delivered. The loop number in the text varies, hence the match on the prefix
    // alone.
    node->update(1e6f);
    EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const std::string& s) { return s.rfind("complete", 0) == 0; }),
              SkeletonAnimation::kMaxLoopsPerUpdate);
}

TEST_F(SkeletonAnimationTest, ANonLoopingAnimationCompletesOnce)
{
    record();
    node->setAnimation(0, "wave", false);
    // The track reaches 0.6, 1.2 and 1.8: the event falls in the first step, the completion in the
    // second, and the third must add nothing although time still runs on.
    node->update(0.6f);
    node->update(0.6f);
    node->update(0.6f);
    const std::vector<std::string> expected = {"start:wave", "event:step:3:left", "complete:wave:1"};
    EXPECT_EQ(log, expected);
}

TEST_F(SkeletonAnimationTest, AMixCrossFadesTheBones)
{
    // The mix time belongs to the ordered pair of names and must be set before the switch that
    // uses it.
    node->setMix("wave", "idle", 1.0f);
    node->setAnimation(0, "wave", false);
    node->update(1.0f);
    node->setAnimation(0, "idle", true);
    node->update(0.5f);
    // Half of the 1 s mix has passed, so the poses weigh equally: x is halfway from wave's held
    // 100 to idle's 0, y halfway from 0 to 50.
    expectBone("root", 50, 25);
    node->update(0.5f);
    // The mix is over and wave contributes nothing more.
    expectBone("root", 0, 50);
}

TEST_F(SkeletonAnimationTest, AnEmptyAnimationReturnsToTheSetupPose)
{
    node->setAnimation(0, "wave", false);
    node->update(1.0f);
    expectBone("arm", 100, 10);
    // A mix time of 0 drops the old pose at the next update instead of fading it out. The call
    // itself still returns an entry.
    EXPECT_NE(node->setEmptyAnimation(0, 0), nullptr);
    node->update(0.1f);
    expectBone("root", 0, 0);
    expectBone("arm", 10, 0);
}

TEST_F(SkeletonAnimationTest, AQueuedEntryStartsAfterItsDelay)
{
    record();
    node->setAnimation(0, "wave", false);
    // The delay counts from the end of the entry before it, so idle is due at 1 + 0.5 = 1.5 s.
    // Once an entry has been handed out, getDelay gives back the value passed in.
    TrackEntry* queued = node->addAnimation(0, "idle", false, 0.5f);
    ASSERT_NE(queued, nullptr);
    EXPECT_FLOAT_EQ(queued->getDelay(), 0.5f);
    // At 1.2 s wave is over but idle is not yet due, so wave stays current and holds its last
    // pose.
    node->update(1.2f);
    EXPECT_EQ(node->getCurrent(0)->getAnimation()->getName(), "wave");
    node->update(0.4f);
    ASSERT_EQ(node->getCurrent(0), queued);
    // The track stands at 1.6 s, 0.1 past the start time. The new entry receives that remainder,
    // so long frames do not make queued animations drift late.
    EXPECT_NEAR(queued->getTrackTime(), 0.1f, 1e-5);
    EXPECT_EQ(log.back(), "start:idle");
    // Counted from the back because wave's completion and event come earlier in the log; the old
    // entry ends before the new one starts.
    EXPECT_EQ(log[log.size() - 3], "end:wave");
}

TEST_F(SkeletonAnimationTest, SetReplaceAndClearFireInOrder)
{
    record();
    node->setAnimation(0, "wave", false);
    // Track 1 is empty, so the added entry starts at once, which puts the first "start:idle"
    // before the interruption of wave.
    node->addAnimation(1, "idle", true);
    node->setAnimation(0, "idle", false);
    node->clearTracks();
    // No mix is set, so replacing wave interrupts, ends and disposes it within the call, before
    // idle starts. Clearing then goes through the tracks in ascending order and ends and disposes
    // each entry without interrupting it.
    const std::vector<std::string> expected = {"start:wave", "start:idle",   "interrupt:wave", "end:wave",
                                               "dispose:wave", "start:idle", "end:idle",       "dispose:idle",
                                               "end:idle",     "dispose:idle"};
    EXPECT_EQ(log, expected);
    EXPECT_EQ(node->getCurrent(0), nullptr);
}

// New data ends the tracks with the old data still held; what their
// handlers start meanwhile is dropped.
TEST_F(SkeletonAnimationTest, NewDataEndsTheTracksFirst)
{
    node->setMix("wave", "idle", 0.5f);
    node->setAnimation(0, "wave", true);
    node->addAnimation(0, "idle", false, 0);
    node->setAnimation(1, "idle", true);
    node->update(0.3f);
    record();
    // Replaces the end listener set by record with one that also starts an animation on a new
    // track and queues one on a track being ended, the two ways a handler could leave entries of
    // the old data behind.
    node->setEndListener([this](TrackEntry* e) {
        log.push_back("end:" + e->getAnimation()->getName());
        node->setAnimation(2, "wave", true);
        node->addAnimation(0, "idle", true);
    });
    const std::string small =
        files.dir.write("small.json", R"({"bones":[{"name":"root"}],"animations":[{"name":"idle","duration":1}]})");
    node->initWithJsonFile(small, files.atlas);
    // The queued idle never started, so it is disposed without an end, ahead of the current wave.
    // Track 1's idle follows with both. The entries added by the handler leave no trace in the
    // log.
    const std::vector<std::string> expected = {"dispose:idle", "end:wave", "dispose:wave", "end:idle",
                                               "dispose:idle"};
    EXPECT_EQ(log, expected);
    for (int track = 0; track < 3; ++track)
        EXPECT_EQ(node->getCurrent(track), nullptr) << track;
    log.clear();
    // An entry that had slipped through would start or advance here and show up in the log.
    node->update(0.5f);
    EXPECT_TRUE(log.empty());
    expectBone("root", 0, 0);
    // The new data has an "idle" of its own, so the lookup succeeds and the track gives the failed
    // load below something to preserve.
    ASSERT_NE(node->setAnimation(0, "idle", false), nullptr);
    // files that fail change nothing
    node->initWithJsonFile(files.dir.write("bad.json", "{"), files.atlas);
    EXPECT_NE(node->getCurrent(0), nullptr);
}

TEST_F(SkeletonAnimationTest, TimeScaleScalesTheUpdate)
{
    node->setTimeScale(2.0f);
    TrackEntry* e = node->setAnimation(0, "wave", false);
    node->update(0.25f);
    // 0.25 s at scale 2 advances the track by 0.5 s, the middle of wave.
    EXPECT_FLOAT_EQ(e->getTrackTime(), 0.5f);
    expectBone("root", 50, 0);
}

TEST_F(SkeletonAnimationTest, SkinsAndUnknownNames)
{
    EXPECT_TRUE(node->setSkin("red"));
    EXPECT_FALSE(node->setSkin("blue"));
    const std::string out = testsupport::logOf([&] { EXPECT_EQ(node->setAnimation(0, "run", true), nullptr); });
    EXPECT_EQ(out, "Spine: Animation not found: run\n");
    EXPECT_EQ(node->findAnimation("run"), nullptr);
    EXPECT_NE(node->findAnimation("idle"), nullptr);
    // Track indexes are bounded on both sides: a negative one and one of about a billion give
    // null, even though the animation exists.
    EXPECT_EQ(node->setAnimation(-1, "idle", true), nullptr);
    EXPECT_EQ(node->setAnimation(1 << 30, "idle", true), nullptr);
}

TEST_F(SkeletonAnimationTest, ListenersMayChangeTracksOrDropTheNode)
{
    int starts = 0;
    // Replaces the current entry while update is still delivering that entry's completion. Wave
    // passes its end once in the 1.5 s step, so idle is started once: two starts in total with
    // wave's own.
    node->setCompleteListener([&](TrackEntry*) { node->setAnimation(0, "idle", true); });
    node->setStartListener([&](TrackEntry*) { ++starts; });
    node->setAnimation(0, "wave", false);
    node->update(1.5f);
    EXPECT_EQ(starts, 2);
    EXPECT_EQ(node->getCurrent(0)->getAnimation()->getName(), "idle");
    // The last reference goes inside a listener: the node lives to the
    // end of the delivery, then goes, delivering nothing more.
    SkeletonAnimation* dying = node;
    // The interrupt handler gives back the fixture's reference, so TearDown must not find the node
    // again.
    node = nullptr;
    int ends = 0;
    dying->setEndListener([&](TrackEntry*) { ++ends; });
    // Replacing idle delivers its interrupt first and its end afterwards, so the release happens
    // with events still pending. The end counted below is idle's; the wave just set must not
    // report one when the node goes.
    dying->setInterruptListener([dying](TrackEntry*) { dying->release(); });
    dying->setAnimation(0, "wave", true);
    EXPECT_EQ(ends, 1);
}

// The parent holds the only reference and an end handler takes the node
// out: the delivering call ends on the living node (every track's end
// delivered), which goes once the call returns.
TEST(SkeletonDroppedByItsHandler, TheCallEndsOnTheLivingNodeThenItGoes)
{
    spinetest::SpineFiles files;
    const std::string small = files.dir.write("small.json", R"({"bones":[{"name":"root"}]})");
    // One call that ends entries, together with the number of tracks to start and the animation
    // names expected from the end listener, in order.
    struct Case {
        const char* name;
        int tracks;
        std::function<void(SkeletonAnimation*)> call;
        std::vector<std::string> ends;
    };
    const Case cases[] = {
        {"clearTracks", 2, [](SkeletonAnimation* n) { n->clearTracks(); }, {"wave", "idle"}},
        {"setEmptyAnimations", 2, [](SkeletonAnimation* n) { n->setEmptyAnimations(0); }, {"wave", "idle"}},
        {"clearTrack", 1, [](SkeletonAnimation* n) { n->clearTrack(0); }, {"wave"}},
        {"initWithJsonFile", 1, [&](SkeletonAnimation* n) { n->initWithJsonFile(small, files.atlas); }, {"wave"}},
        {"setAnimation", 1, [](SkeletonAnimation* n) { n->setAnimation(0, "idle", false); }, {"wave"}},
        // a mix ends and a queued entry starts in one update
        {"update",
         1,
         [](SkeletonAnimation* n) {
             // With a mix set, setAnimation only interrupts wave, so its end, and with it the
             // removal from the parent, waits for the update. The 2.1 s step outlasts the 0.5 s
             // mix and idle itself: wave ends first, then idle as the queued wave takes over.
             n->setMix("wave", "idle", 0.5f);
             n->setAnimation(0, "idle", false);
             n->addAnimation(0, "wave", false);
             n->update(2.1f);
         },
         {"wave", "idle"}},
    };
    for (const Case& c : cases) {
        auto* parent = veved2d::Node::create();
        parent->retain();
        auto* node = SkeletonAnimation::createWithJsonFile(files.json, files.atlas);
        ASSERT_NE(node, nullptr);
        parent->addChild(node);
        node->setAnimation(0, "wave", true);
        if (c.tracks > 1)
            node->setAnimation(1, "idle", true);
        node->update(0.1f);
        // Drops the pool's references, leaving the parent's as the node's only one and the test's
        // as the parent's. Without this the node would outlive its removal and the weak reference
        // below would not become null.
        veved2d::AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
        std::vector<std::string> ends;
        // Installed after the set-up calls so that they cannot trigger it. It captures a raw
        // pointer, since a counted one would keep the node alive; on the second end the node has
        // no parent any more but must still exist.
        node->setEndListener([&ends, node](TrackEntry* e) {
            ends.push_back(e->getAnimation() ? e->getAnimation()->getName() : "");
            node->removeFromParent();
        });
        // The raw pointer may dangle once the call returns, so from there on the checks go through
        // the weak reference.
        veved2d::WeakRef<SkeletonAnimation> weak(node);
        c.call(node);
        EXPECT_EQ(ends, c.ends) << c.name;
        EXPECT_EQ(weak.get(), nullptr) << c.name;
        EXPECT_EQ(parent->getChildrenCount(), 0u) << c.name;
        parent->release();
    }
}

// Hostile time scales and tiny steps end each update in bounded time,
// with at most the stated number of completed loops per track.
TEST_F(SkeletonAnimationTest, AnyTimeScaleEndsEachUpdateInBoundedTime)
{
    const float inf = std::numeric_limits<float>::infinity();
    // Covers overflow to huge times, not-a-number, both infinities, running backwards, a large but
    // ordinary scale, and a value close to the largest float.
    const float scales[] = {1e30f, std::numeric_limits<float>::quiet_NaN(), inf, -inf, -1, 256, 3e38f};
    for (float scale : scales) {
        int completes = 0;
        node->clearTracks();
        // The listener refers to this round's counter, so it is replaced before new animations can
        // complete.
        node->setCompleteListener([&](TrackEntry*) { ++completes; });
        node->setTimeScale(scale);
        node->setAnimation(0, "wave", true);
        node->setAnimation(1, "idle", true);
        const auto begin = std::chrono::steady_clock::now();
        for (int frame = 0; frame < 5; ++frame) {
            completes = 0;
            node->update(1 / 60.0f);
            // Both tracks report to the same listener, hence twice the cap that holds for one
            // track.
            EXPECT_LE(completes, 2 * SkeletonAnimation::kMaxLoopsPerUpdate) << scale;
        }
        EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(2)) << scale;
    }
}

// A skeleton whose looping animation "many" has that many events at 0.
std::string manyEvents(int events, double duration)
{
    // std::to_string writes six decimals, so 0.001 becomes "0.001000"; a duration under half a
    // microsecond would be written as zero.
    std::string text = R"({"bones":[{"name":"root"}],"animations":[{"name":"many","duration":)" +
                       std::to_string(duration) + R"(,"events":[)";
    // An event takes 25 bytes plus a comma, so 20,000 of them come to about 520,000 bytes.
    for (int i = 0; i < events; ++i)
        text += std::string(i ? "," : "") + R"({"time":0,"name":"steps"})";
    return text + "]}]}";
}

// Key events crossed by one update are capped, whatever the time scale and
// the tracks: a 520 KB skeleton of 20,000 events at 0 in a 1 ms loop, on 8
// and 64 tracks at scale 10, and a 1 s loop at 6000. Each update delivers at
// most the cap in bounded time, logs once over 60 updates, and holds no
// more memory from the second on; twice the events take about as long.
TEST(SkeletonEvents, KeyEventsAreCappedPerUpdate)
{
    struct Case {
        const char* name;
        int events;
        double duration;
        int tracks;
        float scale;
    };
    // At scale 10 a frame covers about 0.167 s, some 166 loops of 1 ms; at 6000 it covers 100
    // loops of 1 s. The doubled case must come last, as it is compared with the time of the first.
    const Case cases[] = {{"8 tracks", 20000, 0.001, 8, 10},
                          {"64 tracks", 20000, 0.001, 64, 10},
                          {"1 s at 6000", 20000, 1, 8, 6000},
                          {"twice the events", 40000, 0.001, 8, 10}};
    testsupport::TempDir dir;
    const std::string atlas = dir.write("many.atlas", "page many.png\nregion r\n");
    using Clock = std::chrono::steady_clock;
    Clock::duration slowestOf20k{};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = manyEvents(c.events, c.duration);
        if (c.events == 20000 && c.duration < 1) {
            EXPECT_GT(text.size(), 500000u);
        }
        const std::string file = dir.write(std::string("many") + std::to_string(c.events) + ".json", text);
        SkeletonAnimation* node = SkeletonAnimation::createWithJsonFile(file, atlas);
        ASSERT_NE(node, nullptr);
        node->retain();
        int events = 0, completes = 0;
        node->setEventListener([&](TrackEntry*, Event*) { ++events; });
        node->setCompleteListener([&](TrackEntry*) { ++completes; });
        node->setTimeScale(c.scale);
        for (int track = 0; track < c.tracks; ++track)
            node->setAnimation(track, "many", true);
        // Memory held after the second update is the baseline, because the first may still
        // allocate buffers that later ones reuse.
        long second = 0;
        Clock::duration slowest{};
        const std::string out = testsupport::logOf([&] {
            for (int update = 0; update < 60; ++update) {
                // Both counters restart with each update, since the caps apply to one update and
                // not to the run.
                events = completes = 0;
                const auto begin = Clock::now();
                node->update(1 / 60.0f);
                slowest = std::max(slowest, Clock::now() - begin);
                // Far more events are due than the cap allows, so the count must equal the cap
                // exactly; fewer would mean events dropped without need.
                EXPECT_EQ(events, SkeletonAnimation::kMaxEventsPerUpdate) << update;
                EXPECT_LE(completes, c.tracks * SkeletonAnimation::kMaxLoopsPerUpdate) << update;
                if (update == 1)
                    second = testsupport::heldBytes();
            }
        });
        EXPECT_LT(testsupport::heldBytes() - second, 1l << 20);
        EXPECT_LT(slowest, std::chrono::milliseconds(500)) << std::chrono::duration<double>(slowest).count() << " s";
        // Sixty capped updates share one log line, which has to name the file and the animation so
        // that the data at fault can be found.
        EXPECT_EQ(testsupport::lineCount(out), 1) << out;
        EXPECT_NE(out.find(file), std::string::npos) << out;
        EXPECT_NE(out.find("animation many"), std::string::npos) << out;
        if (c.events == 20000 && c.tracks == 8 && c.duration < 1)
            slowestOf20k = slowest;
        if (c.events == 40000) {
            // Linear work doubles the time. The added 50 ms keeps timer noise from deciding when
            // both times are very short.
            EXPECT_LT(slowest, slowestOf20k * 2 + std::chrono::milliseconds(50))
                << std::chrono::duration<double>(slowest).count() << " s, "
                << std::chrono::duration<double>(slowestOf20k).count() << " s for half the events";
        }
        node->release();
    }
    veved2d::AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
}

TEST(SkeletonFiles, DurationsBelowAMillisecondAreRefused)
{
    struct Case {
        const char* animation;
        bool reads;
    };
    // Without a "duration" the last key time counts, so an event or a rotation key below 0.001 s
    // is refused as well. Exactly 0.001 reads, and so does zero, whether given or left out.
    const Case cases[] = {
        {R"({"name":"a","duration":1e-30})", false},
        {R"({"name":"a","duration":0.0009})", false},
        {R"({"name":"a","events":[{"time":0.0009,"name":"e"}]})", false},
        {R"({"name":"a","bones":{"root":{"rotate":[{"time":1e-30,"angle":1}]}}})", false},
        {R"({"name":"a","duration":0.001})", true},
        {R"({"name":"a","duration":0})", true},
        {R"({"name":"a"})", true},
    };
    for (const Case& c : cases) {
        const std::string text = std::string(R"({"bones":[{"name":"root"}],"animations":[)") + c.animation + "]}";
        SkeletonData* data = nullptr;
        const std::string out = testsupport::logOf([&] { data = SkeletonData::createFromJson(text, 1, "d.json"); });
        EXPECT_EQ(data != nullptr, c.reads) << c.animation;
        // A refusal logs one line, a successful read nothing.
        EXPECT_EQ(testsupport::lineCount(out), c.reads ? 0 : 1) << c.animation << ": " << out;
    }
}

// Names are hashed: large skeletons read in time proportional to their size,
// and the checks stay. The time is compared with an eighth of the skeleton
// read on the same machine (a name search per name would take 64 times as
// long), the eighth the best of three reads and the whole read again when
// over, so that a loaded machine does not decide it.
TEST(SkeletonFiles, LargeSkeletonsReadInProportionToTheirSize)
{
    constexpr int kCount = 30000;
    // Builds bones b0, b1 and so on, hung under b0 or each under the one before. Animation i
    // refers to bone count - 1 - i, so names are looked up from the far end of the list; this
    // needs no more animations than bones.
    auto skeleton = [](int count, bool chain, int animations) {
        std::string text = R"({"bones":[{"name":"b0"})";
        for (int i = 1; i < count; ++i)
            text += R"(,{"name":"b)" + std::to_string(i) + R"(","parent":"b)" + std::to_string(chain ? i - 1 : 0) +
                    "\"}";
        text += R"(],"animations":[)";
        for (int i = 0; i < animations; ++i)
            text += std::string(i ? "," : "") + R"({"name":"a)" + std::to_string(i) + R"(","bones":{"b)" +
                    std::to_string(count - 1 - i) + R"(":{}}})";
        return text + "]}";
    };
    using Clock = std::chrono::steady_clock;
    auto timedRead = [](const std::string& text, SkeletonData** data = nullptr) {
        const auto begin = Clock::now();
        SkeletonData* read = SkeletonData::createFromJson(text, 1, "big.json");
        if (data)
            *data = read;
        return Clock::now() - begin;
    };
    struct Case {
        const char* name;
        bool chain, animations;
    };
    // Three shapes stress different lookups: many children of one parent, a hierarchy 30,000 bones
    // deep, and as many animations as bones.
    for (const Case& c : {Case{"children", false, false}, Case{"chain", true, false}, Case{"animations", false, true}}) {
        const char* name = c.name;
        const std::string text = skeleton(kCount, c.chain, c.animations ? kCount : 1);
        SkeletonData* data = nullptr;
        Clock::duration whole = timedRead(text, &data);
        ASSERT_NE(data, nullptr) << name;
        // The last name must be found at its own index and the next one, which does not exist,
        // must give -1.
        EXPECT_EQ(data->findBone("b29999"), kCount - 1) << name;
        EXPECT_EQ(data->findBone("b30000"), -1) << name;
        EXPECT_EQ(data->getBones()[kCount - 1].parent, c.chain ? kCount - 2 : 0) << name;
        ASSERT_NE(data->findAnimation("a0"), nullptr) << name;
        // The animation lists the bone with an empty object, which still has to produce a timeline
        // bound to it.
        EXPECT_EQ(data->findAnimation("a0")->timelines.front().bone, kCount - 1) << name;
        const std::string eighthText = skeleton(kCount / 8, c.chain, c.animations ? kCount / 8 : 1);
        Clock::duration eighth = Clock::duration::max();
        for (int i = 0; i < 3; ++i)
            eighth = std::min(eighth, timedRead(eighthText));
        // Eight times the size should take about 8 times as long, a search per name 64 times; 20
        // lies between them with room for noise. Only a read over the limit is repeated.
        if (whole >= eighth * 20)
            whole = std::min(whole, timedRead(text));
        EXPECT_LT(whole, eighth * 20) << name << ": " << std::chrono::duration<double>(whole).count() << " s, "
                                      << std::chrono::duration<double>(eighth).count() << " s for an eighth";
    }
    veved2d::AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
}

TEST_F(SkeletonAnimationTest, SharedDataOutlivesTheFirstNode)
{
    SkeletonData* data = node->getSkeletonData();
    // Builds a second node on the data object of the first, without reading the files again. It
    // has to keep what it needs from that data itself, since the fixture lets go of the first node
    // before the second is used.
    auto* second = SkeletonAnimation::createWithData(data);
    second->retain();
    node->release();
    node = nullptr;
    second->setAnimation(0, "wave", false);
    second->update(0.5f);
    EXPECT_NEAR(second->getBonePosition("root").x, 50, 1e-3);
    second->release();
}

TEST(SkeletonWithoutData, EveryOperationIsANoOp)
{
    // Covers a node built with new and one from the factory; neither has been given a skeleton.
    // Calls that return something answer with null, false or the zero vector, the others just
    // return.
    for (SkeletonAnimation* node : {new SkeletonAnimation(), SkeletonAnimation::create()}) {
        node->retain();
        EXPECT_EQ(node->getSkeleton(), nullptr);
        EXPECT_EQ(node->setAnimation(0, "wave", true), nullptr);
        EXPECT_EQ(node->addAnimation(0, "wave", true, 1), nullptr);
        EXPECT_EQ(node->setEmptyAnimation(0, 1), nullptr);
        EXPECT_EQ(node->addEmptyAnimation(0, 1, 1), nullptr);
        node->setEmptyAnimations(1);
        node->setMix("a", "b", 1);
        node->clearTrack(3);
        node->clearTracks();
        node->update(1);
        node->setToSetupPose();
        node->setBonesToSetupPose();
        node->setSlotsToSetupPose();
        node->initialize();
        // A null entry is accepted too, matching the null that setAnimation returns here.
        node->setTrackStartListener(nullptr, [](TrackEntry*) {});
        EXPECT_FALSE(node->setSkin("red"));
        EXPECT_EQ(node->getBonePosition("root"), veved2d::Vec2::ZERO);
        EXPECT_EQ(node->findAnimation("wave"), nullptr);
        node->release();
        node->release();
    }
}

// One broken input. A null json or atlas stands for the good sample text, so a case breaks a
// single file and the log line can be tied to it.
struct BadFile {
    const char* name;
    const char* json;
    const char* atlas;
};

TEST(SkeletonFiles, MalformedFilesGiveNullWithOneLogLine)
{
    // Nesting past 256 levels, in a 200 KB file and just past the limit.
    const std::string brackets = std::string(100000, '[') + std::string(100000, ']');
    // The outer object is one level itself, so n arrays nest n + 1 deep: 256 arrays make 257
    // levels, just past the limit, and 255 make exactly 256.
    const auto nested = [](int arrays) {
        return R"({"bones":[{"name":"a"}],"x":)" + std::string(arrays, '[') + std::string(arrays, ']') + "}";
    };
    // Kept in a named string because the table stores bare character pointers, which must stay
    // valid while the cases run.
    const std::string justTooDeep = nested(256);
    const BadFile cases[] = {
        {"deeply nested", brackets.c_str(), nullptr},
        {"nested past the limit", justTooDeep.c_str(), nullptr},
        {"not json", "{", nullptr},
        {"no bones", "{}", nullptr},
        {"unknown parent", R"({"bones":[{"name":"a","parent":"b"}]})", nullptr},
        {"duplicate bone", R"({"bones":[{"name":"a"},{"name":"a"}]})", nullptr},
        {"keys out of order",
         R"({"bones":[{"name":"a"}],"animations":[{"name":"x","bones":{"a":{"rotate":[{"time":1,"angle":0},{"time":0.5,"angle":0}]}}}]})",
         nullptr},
        {"negative time", R"({"bones":[{"name":"a"}],"animations":[{"name":"x","events":[{"time":-1,"name":"e"}]}]})",
         nullptr},
        {"unknown timeline bone", R"({"bones":[{"name":"a"}],"animations":[{"name":"x","bones":{"b":{}}}]})", nullptr},
        {"duplicate animation", R"({"bones":[{"name":"a"}],"animations":[{"name":"x"},{"name":"x"}]})", nullptr},
        {"huge number", R"({"bones":[{"name":"a","x":1e300}]})", nullptr},
        {"atlas without page", nullptr, "region a\n"},
        {"atlas duplicate region", nullptr, "page p.png\nregion a\nregion a\n"},
        {"atlas empty region", nullptr, "page p.png\nregion a\nregion \n"},
        {"atlas unknown line", nullptr, "page p.png\nslot a\n"},
        {"empty atlas", nullptr, ""},
    };
    for (const BadFile& c : cases) {
        testsupport::TempDir dir;
        const std::string json = dir.write("s.json", c.json ? c.json : spinetest::skeletonJson());
        const std::string atlas = dir.write("s.atlas", c.atlas ? c.atlas : spinetest::atlasText());
        SkeletonAnimation* node = nullptr;
        const std::string out = testsupport::logOf([&] { node = SkeletonAnimation::createWithJsonFile(json, atlas); });
        EXPECT_EQ(node, nullptr) << c.name;
        EXPECT_EQ(testsupport::lineCount(out), 1) << c.name << ": " << out;
        // The line must name the file that was broken, not its intact partner.
        EXPECT_NE(out.find(c.json ? json : atlas), std::string::npos) << c.name << ": " << out;
    }
    testsupport::TempDir dir;
    // At the limit it reads; brackets in strings do not count.
    {
        const std::string deepest = dir.write("deep.json", nested(255));
        const std::string atlas = dir.write("s.atlas", spinetest::atlasText());
        EXPECT_NE(SkeletonAnimation::createWithJsonFile(deepest, atlas), nullptr);
        // The bone's name holds 300 opening brackets, more than the limit, so a depth count that
        // ignored string quoting would refuse this file.
        const std::string quoted =
            dir.write("quoted.json", R"({"bones":[{"name":")" + std::string(300, '[') + R"("}]})");
        EXPECT_NE(SkeletonAnimation::createWithJsonFile(quoted, atlas), nullptr);
    }
    const std::string missing = dir / "missing.json";
    const std::string atlas = dir.write("s.atlas", spinetest::atlasText());
    std::string out = testsupport::logOf([&] { EXPECT_EQ(SkeletonAnimation::createWithJsonFile(missing, atlas), nullptr); });
    EXPECT_NE(out.find(missing), std::string::npos);
    const std::string json = dir.write("s.json", spinetest::skeletonJson());
    // A JSON file handed to the binary reader is refused like other malformed input, with one line
    // naming it.
    out = testsupport::logOf([&] { EXPECT_EQ(SkeletonAnimation::createWithBinaryFile(json, atlas), nullptr); });
    EXPECT_EQ(testsupport::lineCount(out), 1);
    EXPECT_NE(out.find(json), std::string::npos);
    // The cast passes the null as an atlas pointer, not as a path; a readable skeleton without an
    // atlas still gives no node.
    EXPECT_EQ(SkeletonRenderer::createWithFile(json, static_cast<Atlas*>(nullptr)), nullptr);
}

// Region names are hashed: 30,000 regions (409 KB) read in under a second,
// four times as many in about four times the time (the better of two reads
// each), in the file's order; a name repeated at the end is still refused.
TEST(SkeletonFiles, AtlasesReadInProportionToTheirSize)
{
    auto atlasOf = [](int regions) {
        std::string text = "page p.png\n";
        for (int i = 0; i < regions; ++i)
            text += "region r" + std::to_string(i) + "\n";
        return text;
    };
    using Clock = std::chrono::steady_clock;
    // Takes the faster of two reads, since other load on the machine can only make a read slower.
    auto timedRead = [](const std::string& text) {
        Clock::duration best = Clock::duration::max();
        for (int i = 0; i < 2; ++i) {
            const auto begin = Clock::now();
            EXPECT_NE(Atlas::createFromText(text, "big.atlas"), nullptr);
            best = std::min(best, Clock::now() - begin);
        }
        return best;
    };
    const std::string text = atlasOf(30000);
    EXPECT_GT(text.size(), 400000u);
    Atlas* atlas = Atlas::createFromText(text, "big.atlas");
    ASSERT_NE(atlas, nullptr);
    ASSERT_EQ(atlas->getRegions().size(), 30000u);
    // The first, a middle and the last region show that hashing the names has not disturbed the
    // order of the file.
    EXPECT_EQ(atlas->getRegions().front(), "r0");
    EXPECT_EQ(atlas->getRegions()[12345], "r12345");
    EXPECT_EQ(atlas->getRegions().back(), "r29999");
    const Clock::duration once = timedRead(text);
    // Four times the regions: about four times the time, where a search per
    // region would take sixteen.
    const Clock::duration fourfold = timedRead(atlasOf(120000));
    EXPECT_LT(once, std::chrono::seconds(1)) << std::chrono::duration<double>(once).count() << " s";
    // The limit of 8 sits between the 4 of linear reading and the 16 of a search per region.
    EXPECT_LT(fourfold, once * 8) << std::chrono::duration<double>(fourfold).count() << " s, "
                                  << std::chrono::duration<double>(once).count() << " s for a quarter";
    // r17 lies near the start of the list and its repeat at the very end, so a check against
    // nearby names alone would miss it.
    const std::string out = testsupport::logOf(
        [&] { EXPECT_EQ(Atlas::createFromText(text + "region r17\n", "twice.atlas"), nullptr); });
    EXPECT_EQ(testsupport::lineCount(out), 1) << out;
    EXPECT_NE(out.find("twice.atlas"), std::string::npos) << out;
    veved2d::AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
}

TEST(SkeletonFiles, ScaleMultipliesPositions)
{
    spinetest::SpineFiles files;
    SkeletonAnimation* node = SkeletonAnimation::createWithJsonFile(files.json, files.atlas, 0.5f);
    ASSERT_NE(node, nullptr);
    // The scale of 0.5 halves the setup offset of arm from 10 to 5, and further down the animated
    // end position of root from 100 to 50, so keys are scaled along with the setup pose.
    EXPECT_NEAR(node->getBonePosition("arm").x, 5, 1e-4);
    node->setAnimation(0, "wave", false);
    node->update(1);
    EXPECT_NEAR(node->getBonePosition("root").x, 50, 1e-4);
    EXPECT_EQ(node->getAtlas()->getPage(), "hero.png");
    EXPECT_EQ(node->getAtlas()->getRegions().size(), 2u);
}

} // namespace
