#pragma once

// Armature files in a temporary directory, the data manager made fresh for
// each case, and the director's scheduler pumped for asynchronous loads.

#include <gtest/gtest.h>

#include "engine/base/Ref.h"
#include "engine/editor-support/studio/armature/ArmatureDataManager.h"
#include "engine/editor-support/studio/armature/DataReaderHelper.h"
#include "support/ExportJsonWriter.h"
#include "support/MainThreadLoop.h"
#include "support/TempDir.h"
#include "support/TestClock.h"

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace armaturetest {

// Records the progress values its callback is given, with the frame each
// arrived in.
class ProgressTarget : public veved2d::Ref {
public:
    void onProgress(float progress)
    {
        values.push_back(progress);
        frames.push_back(*frameCounter);
    }
    static veved2d::SEL_SCHEDULE selector()
    {
        return static_cast<veved2d::SEL_SCHEDULE>(&ProgressTarget::onProgress);
    }

    std::vector<float> values;
    std::vector<int> frames;
    const int* frameCounter = nullptr;
};

class ArmatureFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        vevedstudio::ArmatureDataManager::destroyInstance();
        manager = vevedstudio::ArmatureDataManager::getInstance();
        target = new ProgressTarget();
        target->frameCounter = &frameCount;
    }
    void TearDown() override
    {
        vevedstudio::DataReaderHelper::setPositionScale(1.0f);
        vevedstudio::ArmatureDataManager::destroyInstance();
        target->release();
        loop.finish();
    }

    std::string writeFile(const std::string& name, const std::string& content) { return dir.write(name, content); }
    std::string writeShape(const std::string& name, const exportjson::Shape& shape)
    {
        return writeFile(name, exportjson::write(shape));
    }

    // Writes the content as a file of its own, loads it at once and
    // returns its path.
    std::string loadText(const std::string& content, const std::string& name)
    {
        const std::string path = writeFile(name, content);
        manager->addArmatureFileInfo(path);
        return path;
    }
    vevedstudio::MovementBoneData* movementBone(const std::string& animation, const std::string& movement,
                                                const std::string& bone)
    {
        vevedstudio::AnimationData* data = manager->getAnimationData(animation);
        if (!data || !data->getMovement(movement))
            return nullptr;
        return data->getMovement(movement)->getMovementBoneData(bone);
    }

    void frame()
    {
        ++frameCount;
        loop.frame();
    }
    // Frames until the target has `count` values; false after maxFrames.
    bool pumpUntilProgress(size_t count, int maxFrames = 5000)
    {
        return loop.runUntil(
            [&] {
                ++frameCount;
                return target->values.size() >= count;
            },
            maxFrames);
    }
    // Frames until the target has `count` values, the main thread loading
    // and removing another file between them; false after 5000 frames.
    bool pumpWhileChangingAnother(size_t count)
    {
        exportjson::Shape other;
        other.name = "other";
        const std::string local = writeShape("other.ExportJson", other);
        for (int rounds = 0; target->values.size() < count; ++rounds) {
            if (rounds == 5000)
                return false;
            manager->addArmatureFileInfo(local);
            EXPECT_NE(manager->getArmatureData("other"), nullptr);
            manager->removeArmatureFileInfo(local);
            frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    bool deliveryScheduled()
    {
        return veved2d::Director::getInstance()->getScheduler()->isScheduled(
            static_cast<veved2d::SEL_SCHEDULE>(&vevedstudio::DataReaderHelper::deliverLoaded),
            vevedstudio::DataReaderHelper::getInstance());
    }

    testsupport::TestClock clock;
    testsupport::MainThreadLoop loop;
    testsupport::TempDir dir;
    vevedstudio::ArmatureDataManager* manager = nullptr;
    ProgressTarget* target = nullptr;
    int frameCount = 0;
};

} // namespace armaturetest
