/*
 * Builds small .csb images in memory with the FlatBuffers builders and checks what
 * ActionTimelineCache makes of them. buildCsb turns a list of timeline specs into bytes; the first
 * test parses these directly with readCsbAction, the second wraps them with toData and goes
 * through the calls that cache by name. The cache is a singleton, so the fixture destroys it after
 * each test; otherwise a name loaded by one test would still be found by the next.
 */
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Data.h"
#include "engine/editor-support/studio/format/CsbFile_generated.h"
#include "engine/editor-support/studio/timeline/ActionTimelineCache.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace vevedstudio;
using namespace vevedstudio::timeline;

// Named: in the unity build an anonymous fixture would give its tests
// internal-linkage bases.
namespace timeline_cache_test {

struct TimelineSpec {
    std::string property;
    int tag;
    int frames;
};

// A .csb image with an action of the given timelines; every timeline gets
// `frames` holders carrying all sub-tables (an int frame of value 256, a
// bool frame without value, a blend frame without function, all with
// custom easing of two points).
std::vector<uint8_t> buildCsb(const std::vector<TimelineSpec>& specs, bool withSpeed, int duration = 60)
{
    flatbuffers::FlatBufferBuilder b;
    std::vector<flatbuffers::Offset<csb::CsbTimeline>> timelines;
    for (const auto& spec : specs) {
        std::vector<flatbuffers::Offset<csb::CsbFrame>> frames;
        for (int i = 0; i < spec.frames; ++i) {
            std::vector<csb::CsbPosition> pts{csb::CsbPosition(0.1f, 0.2f), csb::CsbPosition(0.3f, 0.4f)};
            // Each call writes a fresh vector and easing table. FlatBuffers allows neither while
            // another table is open, so it is called for the arguments, before the enclosing
            // Create function starts its own table.
            auto easing = [&] { return csb::CreateCsbEasing(b, 4, b.CreateVectorOfStructs(pts)); };
            csb::CsbPosition pos(10.0f * i, 5);
            auto point = csb::CreateCsbPointFrame(b, i * 10, true, &pos, easing());
            csb::CsbScale scale(2, 3);
            auto scaleF = csb::CreateCsbScaleFrame(b, i * 10, true, &scale, easing());
            auto intF = csb::CreateCsbIntFrame(b, i * 10, true, 256, easing());
            csb::CsbBoolFrameBuilder boolB(b);
            boolB.add_frameIndex(i * 10);
            auto boolF = boolB.Finish();
            auto eventF = csb::CreateCsbEventFrame(b, i * 10, true, b.CreateString(""), easing());
            // Built ahead of blendB for the same reason: once that builder has opened its table,
            // the easing's vector could not be written.
            auto blendEasing = easing();
            csb::CsbBlendFrameBuilder blendB(b);
            blendB.add_frameIndex(i * 10);
            blendB.add_easingData(blendEasing);
            auto blendF = blendB.Finish();
            csb::CsbFrameBuilder fb(b);
            fb.add_pointFrame(point);
            fb.add_scaleFrame(scaleF);
            fb.add_intFrame(intF);
            fb.add_boolFrame(boolF);
            fb.add_eventFrame(eventF);
            fb.add_blendFrame(blendF);
            frames.push_back(fb.Finish());
        }
        timelines.push_back(
            csb::CreateCsbTimeline(b, b.CreateString(spec.property), spec.tag, b.CreateVector(frames)));
    }
    auto tv = b.CreateVector(timelines);
    csb::CsbNodeActionBuilder ab(b);
    ab.add_duration(duration);
    // Without the call the field is absent from the table, and the first test expects a speed of 0
    // then.
    if (withSpeed)
        ab.add_speed(1.5f);
    ab.add_timelines(tv);
    auto action = ab.Finish();
    std::vector<flatbuffers::Offset<csb::CsbAnimationInfo>> clips{
        csb::CreateCsbAnimationInfo(b, b.CreateString("walk"), 0, 20)};
    auto cv = b.CreateVector(clips);
    csb::CsbFileBuilder file(b);
    file.add_action(action);
    file.add_animationList(cv);
    b.Finish(file.Finish());
    return std::vector<uint8_t>(b.GetBufferPointer(), b.GetBufferPointer() + b.GetSize());
}

veved2d::Data toData(const std::vector<uint8_t>& bytes)
{
    veved2d::Data data;
    data.copy(bytes.data(), static_cast<ssize_t>(bytes.size()));
    return data;
}

class ActionTimelineCacheTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        ActionTimelineCache::destroyInstance();
        if (auto* pool = veved2d::AutoreleasePoolStack::getInstance()->getCurrentPool())
            pool->clear();
    }
    ActionTimelineCache* cache = ActionTimelineCache::getInstance();
};

} // namespace timeline_cache_test

using namespace timeline_cache_test;

TEST_F(ActionTimelineCacheTest, TimelinesInPropertyOrderWithFrameDefaults)
{
    // The tags number the specs in file order, so the list of tags read back shows how they were
    // sorted. Tag 6 has an empty property and yields no timeline: nine specs, eight timelines.
    const auto bytes = buildCsb({{"Scale", 1, 2}, {"Alpha", 2, 1}, {"Position", 3, 2}, {"Position", 4, 1},
                                 {"Rotation", 5, 1}, {"", 6, 1}, {"VisibleForFrame", 7, 1}, {"BlendFunc", 8, 1},
                                 {"FrameEvent", 9, 1}},
                                true);
    ActionTimeline* action = cache->readCsbAction(bytes.data(), bytes.size());
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->getDuration(), 60);
    EXPECT_FLOAT_EQ(action->getTimeSpeed(), 1.5f);
    EXPECT_TRUE(action->IsAnimationInfoExists("walk"));
    std::vector<int> tags;
    for (auto* t : action->getTimelines())
        tags.push_back(t->getActionTag());
    // Alpha, BlendFunc, FrameEvent, Position x2 (file order), Rotation, Scale, VisibleForFrame.
    EXPECT_EQ(tags, (std::vector<int>{2, 8, 9, 3, 4, 5, 1, 7}));
    const auto& timelines = action->getTimelines();

    auto* alpha = dynamic_cast<AlphaFrame*>(timelines.at(0)->getFrames().at(0));
    ASSERT_NE(alpha, nullptr);
    // The int frame holds 256, which is 0 modulo 256; a clamp to 255 would fail here.
    EXPECT_EQ(alpha->getAlpha(), 0);
    EXPECT_EQ(alpha->getTweenType(), 0); // easing not read
    auto* blend = dynamic_cast<BlendFuncFrame*>(timelines.at(1)->getFrames().at(0));
    ASSERT_NE(blend, nullptr);
    EXPECT_EQ(blend->getBlendFunc().src, 1u);
    EXPECT_EQ(blend->getBlendFunc().dst, 771u);
    EXPECT_TRUE(blend->getEasingParams().empty());
    auto* event = dynamic_cast<EventFrame*>(timelines.at(2)->getFrames().at(0));
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->getEvent(), "");
    // Timeline 3 is the first Position, tag 3. Its second frame was built with i = 1, so index and
    // x are both 1 * 10, and the two easing points come back flattened as x, y, x, y.
    auto* pos = dynamic_cast<PositionFrame*>(timelines.at(3)->getFrames().at(1));
    ASSERT_NE(pos, nullptr);
    EXPECT_EQ(pos->getFrameIndex(), 10u);
    EXPECT_FLOAT_EQ(pos->getX(), 10);
    EXPECT_EQ(pos->getTweenType(), 4);
    EXPECT_EQ(pos->getEasingParams(), (std::vector<float>{0.1f, 0.2f, 0.3f, 0.4f}));
    // The timeline is kept though its frames are dropped, so VisibleForFrame still sits at index
    // 7.
    EXPECT_TRUE(timelines.at(5)->getFrames().empty()); // "Rotation": no frames
    auto* visible = dynamic_cast<VisibleFrame*>(timelines.at(7)->getFrames().at(0));
    ASSERT_NE(visible, nullptr);
    EXPECT_TRUE(visible->isVisible());

    // Pointer and size come from two separate images; equal input gives equal sizes, and both
    // temporaries live until the full expression ends.
    ActionTimeline* slow = cache->readCsbAction(buildCsb({{"Position", 1, 1}}, false).data(),
                                                buildCsb({{"Position", 1, 1}}, false).size());
    ASSERT_NE(slow, nullptr);
    EXPECT_EQ(slow->getTimeSpeed(), 0.0f);
}

TEST_F(ActionTimelineCacheTest, CachePerNameClonesAndHostileBuffers)
{
    const auto data = toData(buildCsb({{"Position", 1, 2}}, true));
    ActionTimeline* a = cache->createActionFromBuffer(data, "a.csb");
    ActionTimeline* b = cache->createActionFromBuffer(veved2d::Data(), "a.csb"); // cached: buffer unused
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // Each call hands out its own clone, down to the timelines, so the two can be played apart.
    EXPECT_NE(a, b);
    EXPECT_NE(a->getTimelines().at(0), b->getTimelines().at(0));
    // Names are compared as written: the "./" makes it another key, so the empty buffer is parsed
    // and fails.
    EXPECT_EQ(cache->createActionFromBuffer(veved2d::Data(), "./a.csb"), nullptr);
    EXPECT_EQ(cache->loadActionFromBuffer(data, "a.csb"), cache->loadActionFromBuffer(data, "a.csb"));
    cache->removeAction("a.csb");
    // Null shows the entry is gone, as a hit would have ignored the empty buffer.
    EXPECT_EQ(cache->createActionFromBuffer(veved2d::Data(), "a.csb"), nullptr);

    // Cut and flipped buffers give null and cache nothing.
    auto bytes = buildCsb({{"Position", 1, 2}}, true);
    // Three bytes are fewer than the four of the root offset at the start of a FlatBuffer.
    for (size_t cut : {size_t(0), size_t(3), bytes.size() / 2}) {
        std::vector<uint8_t> part(bytes.begin(), bytes.begin() + static_cast<long>(cut));
        EXPECT_EQ(cache->createActionFromBuffer(toData(part), "cut.csb"), nullptr);
    }
    auto broken = bytes;
    // The image starts with the root table's little-endian offset. Setting its two low bytes makes
    // it at least 65535, far past the end of this small buffer.
    broken[0] = 0xFF;
    broken[1] = 0xFF;
    EXPECT_EQ(cache->createActionFromBuffer(toData(broken), "broken.csb"), nullptr);
    EXPECT_EQ(cache->createActionFromBuffer(toData(bytes), "broken.csb") != nullptr, true);

    EXPECT_EQ(ActionTimelineCache::createAction("scene.png"), nullptr);
    EXPECT_EQ(ActionTimelineCache::createAction("missing.csb"), nullptr);
    EXPECT_EQ(ActionTimelineCache::createAction("csb"), nullptr);
}
