/*
 * Drives the armature loader through the manager and the frame loop, then checks its static rules
 * on hand-built frames. A synchronous add decodes within the call. An asynchronous add queues the
 * path, a loader decodes it, and later frames enter the data and call the target with the share of
 * the queue delivered so far. The tests that pump frames therefore depend on order: queue first,
 * pump next, and read the results last. The fixture supplies the shared manager, target and loop.
 */
#include "ArmatureFixture.h"

#include <chrono>
#include <climits>
#include <cmath>
#include <thread>

using namespace vevedstudio;
using armaturetest::ArmatureFixture;
using armaturetest::ProgressTarget;

namespace {

// Apart from the name, the shape keeps its defaults, and tests below rely on them: textures or
// bones called bone0, bone1 and bone3 come from there.
std::string armatureNamed(const std::string& name)
{
    exportjson::Shape shape;
    shape.name = name;
    return exportjson::write(shape);
}

} // namespace

TEST(DataReaderHelperPaths, KindAndBasePathWhateverTheCase)
{
    struct Case {
        const char* path;
        bool known;
        FileKind kind;
        const char* base;
    };
    const Case cases[] = {
        {"anim/hero/hero.ExportJson", true, JsonFile, "anim/hero/"},
        {"hero.JSON", true, JsonFile, ""},
        {"/abs/a.XmL", true, XmlFile, "/abs/"},
        {"x/y.csb", true, BinaryFile, "x/"},
        {"x/y.txt", false, XmlFile, "x/"},
        {"noextension", false, XmlFile, ""},
    };
    for (const Case& c : cases) {
        FileKind kind = XmlFile;
        EXPECT_EQ(DataReaderHelper::fileKindOf(c.path, &kind), c.known) << c.path;
        // For an unknown extension just the return value counts, so the kind column of those rows
        // is a filler and is not compared.
        if (c.known) {
            EXPECT_EQ(kind, c.kind) << c.path;
        }
        EXPECT_EQ(DataReaderHelper::basePathOf(c.path), c.base) << c.path;
    }
}

TEST_F(ArmatureFixture, SynchronousLoadDecodesOncePerPathUntilRemoved)
{
    const std::string path = writeFile("a/Hero.ExportJson", armatureNamed("hero"));
    manager->addArmatureFileInfo(path);
    ArmatureData* first = manager->getArmatureData("hero");
    ASSERT_NE(first, nullptr);
    // The single reference belongs to the manager's store; a lookup hands out the pointer without
    // adding one. A caller that keeps the data past a removal has to retain it.
    EXPECT_EQ(first->getReferenceCount(), 1u);
    EXPECT_NE(manager->getAnimationData("hero"), nullptr);
    EXPECT_NE(manager->getTextureData("bone0"), nullptr);

    manager->addArmatureFileInfo(path);
    // The same pointer shows that the second add did not decode again and replace the data. The
    // record's list would also have grown to two names if the file had been entered twice.
    EXPECT_EQ(manager->getArmatureData("hero"), first);
    EXPECT_EQ(manager->getFileRecord(path)->armatures.size(), 1u);

    // Removal has to clear the loaded mark together with the data. If the mark stayed, the next
    // add would return early and hero would remain absent. From here on first must not be
    // dereferenced.
    manager->removeArmatureFileInfo(path);
    EXPECT_EQ(manager->getArmatureData("hero"), nullptr);
    EXPECT_FALSE(DataReaderHelper::isFileLoaded(path));
    manager->addArmatureFileInfo(path);
    EXPECT_NE(manager->getArmatureData("hero"), nullptr);
}

TEST_F(ArmatureFixture, UnknownExtensionsAndUnreadableFiles)
{
    // Not decoded synchronously, but recorded as loaded.
    const std::string text = writeFile("hero.txt", armatureNamed("hero"));
    manager->addArmatureFileInfo(text);
    EXPECT_TRUE(DataReaderHelper::isFileLoaded(text));
    EXPECT_TRUE(manager->getArmatureDatas().empty());

    // Asynchronously decoded as XML, which gives nothing yet; the caller
    // still hears of it.
    const std::string other = writeFile("other.txt", armatureNamed("other"));
    manager->addArmatureFileInfoAsync(other, target, ProgressTarget::selector());
    ASSERT_TRUE(pumpUntilProgress(1));
    EXPECT_FLOAT_EQ(target->values[0], 1.0f);
    EXPECT_TRUE(manager->getArmatureDatas().empty());

    // A file that cannot be read is marked as loaded too, so the mark tells that a load was
    // attempted, not that it produced data.
    const std::string missing = dir / "missing.ExportJson";
    manager->addArmatureFileInfo(missing);
    EXPECT_TRUE(DataReaderHelper::isFileLoaded(missing));
    EXPECT_TRUE(manager->getArmatureDatas().empty());
}

TEST_F(ArmatureFixture, QueuedLoadsReportProgressOnConsecutiveFramesThenUnschedule)
{
    const std::string paths[] = {writeFile("a.ExportJson", armatureNamed("a")),
                                 writeFile("b.ExportJson", armatureNamed("b")),
                                 writeFile("c.ExportJson", armatureNamed("c"))};
    for (const std::string& path : paths)
        manager->addArmatureFileInfoAsync(path, target, ProgressTarget::selector());
    // One reference is the test's own and each of the three queued loads holds another, which
    // keeps the target alive until its last call. The count is back at 1 once all are delivered.
    EXPECT_EQ(target->getReferenceCount(), 4u);
    // Queuing enters nothing by itself; the data appear when a frame delivers the load.
    EXPECT_EQ(manager->getArmatureData("a"), nullptr);
    EXPECT_TRUE(deliveryScheduled());
    // Let the loader decode all three before the first frame.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    ASSERT_TRUE(pumpUntilProgress(3));
    ASSERT_EQ(target->values.size(), 3u);
    // Progress is delivered loads over queued loads, here 1/3, 2/3 and 3/3.
    EXPECT_FLOAT_EQ(target->values[0], 1.0f / 3.0f);
    EXPECT_FLOAT_EQ(target->values[1], 2.0f / 3.0f);
    EXPECT_FLOAT_EQ(target->values[2], 1.0f);
    // All three are decoded by now, so the consecutive frame numbers show that a frame delivers
    // one load and leaves the others for the frames after it.
    EXPECT_EQ(target->frames[1], target->frames[0] + 1);
    EXPECT_EQ(target->frames[2], target->frames[1] + 1);
    EXPECT_EQ(target->getReferenceCount(), 1u);
    // The total returns to zero when the queue is drained, so the next batch starts its fractions
    // afresh.
    EXPECT_EQ(DataReaderHelper::getInstance()->getTotalCount(), 0u);
    EXPECT_FALSE(deliveryScheduled());
    for (const char* name : {"a", "b", "c"})
        EXPECT_NE(manager->getArmatureData(name), nullptr) << name;
    EXPECT_EQ(manager->getFileRecord(paths[1])->armatures, std::vector<std::string>{"b"});
}

TEST_F(ArmatureFixture, ALoadedPathReportsAtOnce)
{
    const std::string loaded = writeFile("loaded.ExportJson", armatureNamed("loaded"));
    manager->addArmatureFileInfo(loaded);
    manager->addArmatureFileInfoAsync(loaded, target, ProgressTarget::selector());
    // No frame has been pumped, so the call came from within the add itself. With nothing queued
    // the value is 1, and no reference to the target is kept.
    ASSERT_EQ(target->values.size(), 1u);
    EXPECT_FLOAT_EQ(target->values[0], 1.0f);
    EXPECT_EQ(target->getReferenceCount(), 1u);

    // Four queued, three delivered: 0.75.
    auto* other = new ProgressTarget();
    int frames = 0;
    // The counter is a local, so it has to outlive the deliveries to this target.
    other->frameCounter = &frames;
    for (const char* name : {"p", "q", "r", "s"})
        manager->addArmatureFileInfoAsync(writeFile(std::string(name) + ".ExportJson", armatureNamed(name)), other,
                                          ProgressTarget::selector());
    // This can stop at exactly three of four because a frame delivers a single load.
    ASSERT_TRUE(loop.runUntil([&] { return other->values.size() >= 3; }));
    // The path already loaded reports the queue's present progress and does not join it: counted
    // as a fifth load, it would give 3/5 = 0.6 and not 3/4.
    manager->addArmatureFileInfoAsync(loaded, target, ProgressTarget::selector());
    ASSERT_EQ(target->values.size(), 2u);
    EXPECT_FLOAT_EQ(target->values[1], 0.75f);
    ASSERT_TRUE(loop.runUntil([&] { return other->values.size() >= 4; }));
    other->release();
}

TEST_F(ArmatureFixture, AFileRemovedWhileItsLoadIsPendingEntersNothing)
{
    const std::string path = writeFile("gone.ExportJson", armatureNamed("gone"));
    manager->addArmatureFileInfoAsync(path, target, ProgressTarget::selector());
    // Removal does not take the load out of the queue. It is still delivered and reported as 1 of
    // 1, but its data are dropped and no file record is made.
    manager->removeArmatureFileInfo(path);
    ASSERT_TRUE(pumpUntilProgress(1));
    EXPECT_FLOAT_EQ(target->values[0], 1.0f);
    EXPECT_EQ(manager->getArmatureData("gone"), nullptr);
    EXPECT_TRUE(manager->getTextureDatas().empty());
    EXPECT_FALSE(manager->hasFileRecord(path));

    // Queued again, it loads.
    manager->addArmatureFileInfoAsync(path, target, ProgressTarget::selector());
    // The target collects values over the whole test, so 2 means one more call after the first
    // load's.
    ASSERT_TRUE(pumpUntilProgress(2));
    EXPECT_NE(manager->getArmatureData("gone"), nullptr);
}

TEST_F(ArmatureFixture, MainThreadLookupsAndRemovalsWhileLoadsDecode)
{
    exportjson::Shape big;
    big.bones = 40;
    big.movements = 10;
    std::vector<std::string> paths;
    for (int i = 0; i < 6; ++i) {
        big.name = "big" + std::to_string(i);
        paths.push_back(writeShape(big.name + ".ExportJson", big));
    }
    const std::string local = writeFile("local.ExportJson", armatureNamed("local"));
    for (const std::string& path : paths)
        manager->addArmatureFileInfoAsync(path, target, ProgressTarget::selector());
    // The removed path still counts towards progress, so six reports are expected while big2 alone
    // is missing at the end.
    manager->removeArmatureFileInfo(paths[2]);

    int rounds = 0;
    // The bound makes a stuck loader end in the failed assertion below instead of a hang; with a
    // sleep of 1 ms a round it allows at least about five seconds.
    while (target->values.size() < paths.size() && rounds++ < 5000) {
        // Since each round ends by removing this file, each add decodes it anew on the main thread
        // while the loader may be busy with the big ones.
        manager->addArmatureFileInfo(local);
        EXPECT_NE(manager->getArmatureData("local"), nullptr);
        std::unordered_map<std::string, std::string> parents;
        EXPECT_TRUE(ArmatureDataManager::copyBoneParents("local", &parents));
        EXPECT_EQ(parents["bone1"], "bone0");
        // The result is ignored, because big0 may or may not have been delivered at this point.
        manager->getAnimationData("big0");
        manager->getTextureData("bone3");
        manager->removeArmatureFileInfo(local);
        frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(target->values.size(), paths.size());
    EXPECT_FLOAT_EQ(target->values.back(), 1.0f);
    for (size_t i = 0; i < paths.size(); ++i)
        EXPECT_EQ(manager->getArmatureData("big" + std::to_string(i)) != nullptr, i != 2) << i;
    EXPECT_EQ(manager->getArmatureData("big0")->bones.size(), 40);
}

TEST_F(ArmatureFixture, DestructionWithLoadsPendingCallsNobackAndFreesEverything)
{
    exportjson::Shape big;
    big.bones = 50;
    big.movements = 20;
    for (int i = 0; i < 5; ++i) {
        big.name = "pending" + std::to_string(i);
        manager->addArmatureFileInfoAsync(writeShape(big.name + ".ExportJson", big), target,
                                          ProgressTarget::selector());
    }
    // Let some decode, leave the rest queued.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // One own reference plus five pending loads. The figure holds however many are decoded, since
    // no frame has run to deliver any.
    EXPECT_EQ(target->getReferenceCount(), 6u);
    ArmatureDataManager::destroyInstance();
    EXPECT_EQ(target->getReferenceCount(), 1u);
    // Frames run after the destruction would expose a delivery callback left on the schedule.
    for (int i = 0; i < 3; ++i)
        frame();
    EXPECT_TRUE(target->values.empty());
    // The fixture's pointer went stale with the old instance and must be renewed before anything
    // uses it again.
    manager = ArmatureDataManager::getInstance();
    EXPECT_TRUE(manager->getArmatureDatas().empty());
}

TEST(DataReaderHelperRules, StartFramesUnwrappingAndClosingFrame)
{
    auto* bone = new MovementBoneData();
    const int durations[] = {5, 10, 3};
    const float skews[] = {3.0f, -3.0f, 3.0f};
    for (int i = 0; i < 3; ++i) {
        auto* frame = new FrameData();
        frame->duration = durations[i];
        frame->skewX = skews[i];
        frame->skewY = 0.5f;
        frame->eventName = "e" + std::to_string(i);
        bone->addFrameData(frame);
        // The bone holds its own reference, so the creator's can go.
        frame->release();
    }
    // Starts are running sums of the durations before: 0, 0+5 = 5, 5+10 = 15. The bone's length is
    // the full sum, 15+3 = 18.
    DataReaderHelper::sumStartFrames(bone);
    EXPECT_EQ(bone->getFrameData(0)->frameIndex, 0);
    EXPECT_EQ(bone->getFrameData(1)->frameIndex, 5);
    EXPECT_EQ(bone->getFrameData(2)->frameIndex, 15);
    EXPECT_FLOAT_EQ(bone->duration, 18.0f);

    // From the end backwards: frame 1 moves towards frame 2 by a full turn,
    // then frame 0 towards the moved frame 1.
    DataReaderHelper::unwrapRotations(bone);
    // The gap from -3 to 3 is 6, more than half a turn, so frame 1 becomes about 3.28. Frame 0 is
    // then just 0.28 away and stays. Going forwards would have moved frame 0 instead.
    EXPECT_NEAR(bone->getFrameData(1)->skewX, -3.0f + 6.2831853f, 1e-5);
    EXPECT_NEAR(bone->getFrameData(0)->skewX, 3.0f, 1e-5);
    EXPECT_FLOAT_EQ(bone->getFrameData(0)->skewY, 0.5f);

    DataReaderHelper::addClosingFrame(bone);
    ASSERT_EQ(bone->frames.size(), 4);
    FrameData* closing = bone->getFrameData(3);
    // The closing frame starts where the bone's length ends, at 18, and copies the last frame
    // except for its event name.
    EXPECT_EQ(closing->frameIndex, 18);
    EXPECT_EQ(closing->duration, 3);
    EXPECT_FLOAT_EQ(closing->skewX, 3.0f);
    EXPECT_TRUE(closing->eventName.empty());
    bone->release();

    auto* empty = new MovementBoneData();
    // With no last frame to copy, nothing is added.
    DataReaderHelper::addClosingFrame(empty);
    EXPECT_TRUE(empty->frames.empty());
    empty->release();
}

TEST(DataReaderHelperRules, SumsAndConversionsSaturate)
{
    auto* bone = new MovementBoneData();
    for (int i = 0; i < 3; ++i) {
        auto* frame = new FrameData();
        frame->duration = INT_MAX;
        bone->addFrameData(frame);
        frame->release();
    }
    // The starts are 0, INT_MAX and then a sum that no longer fits. Signed overflow is undefined
    // in C++, so the sum has to stop at INT_MAX.
    DataReaderHelper::sumStartFrames(bone);
    EXPECT_EQ(bone->getFrameData(1)->frameIndex, INT_MAX);
    EXPECT_EQ(bone->getFrameData(2)->frameIndex, INT_MAX);
    DataReaderHelper::addClosingFrame(bone);
    EXPECT_EQ(bone->getFrameData(3)->frameIndex, INT_MAX);
    bone->release();

    // A plain cast of NaN or an out-of-range double to int is undefined, hence fixed results: 0
    // for NaN and the nearer limit for the rest. Fractions are cut towards zero, so -2.7 gives -2,
    // not -3.
    EXPECT_EQ(DataReaderHelper::saturatedInt(std::nan("")), 0);
    EXPECT_EQ(DataReaderHelper::saturatedInt(1e20), INT_MAX);
    EXPECT_EQ(DataReaderHelper::saturatedInt(-1e20), INT_MIN);
    EXPECT_EQ(DataReaderHelper::saturatedInt(-2.7), -2);
}
