/*
 * Builds movement data from short key lists and steps an armature through it at a fixed rate, so
 * that a test can compare the events it gets with a list of strings. Free functions turn keys into
 * frames and frames into a movement; the fixture holds one armature whose animation reads the one
 * set of animation data that tests add movements to. Bones and movements go in first, record() has
 * to run before the events of interest, and step() then moves time on. Both callbacks append to
 * one vector, which keeps their relative order.
 */
#pragma once

// Armatures assembled by hand without GL: an uninitialised armature given
// an animation and bones, with movement data built in code.

#include "ArmatureFixture.h"

#include "engine/editor-support/studio/armature/Armature.h"
#include "engine/editor-support/studio/armature/ArmatureAnimation.h"
#include "engine/editor-support/studio/armature/Bone.h"
#include "engine/editor-support/studio/armature/Tween.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace armaturetest {

struct Key {
    // Not explicit, so a list of keys can be written {0, {10, 5.0f}}: the bare 0 becomes a key at
    // frame 0 with x 0, easing 0 and no event.
    Key(int frameIndex_ = 0, float x_ = 0.0f, int easing_ = 0, std::string event_ = std::string())
        : frameIndex(frameIndex_), x(x_), easing(easing_), event(std::move(event_))
    {
    }
    int frameIndex;
    float x;
    int easing;
    std::string event;
};

// What a key does not name, such as the duration or the scales, keeps the default of FrameData.
inline vevedstudio::FrameData* keyFrame(const Key& key)
{
    auto* frame = vevedstudio::FrameData::create();
    frame->frameIndex = key.frameIndex;
    frame->x = key.x;
    frame->easing = key.easing;
    frame->eventName = key.event;
    return frame;
}

// The duration is taken as given and not worked out from the keys, which are added in list order
// without sorting. durationTo ends up in transitionDuration.
inline vevedstudio::MovementData* movement(const std::string& name, int duration, bool loop,
                                           const std::map<std::string, std::vector<Key>>& bones, int durationTo = 0)
{
    auto* data = vevedstudio::MovementData::create();
    data->name = name;
    data->duration = duration;
    data->loop = loop;
    data->transitionDuration = durationTo;
    for (const auto& bone : bones) {
        auto* boneData = vevedstudio::MovementBoneData::create();
        boneData->name = bone.first;
        for (const Key& key : bone.second)
            boneData->addFrameData(keyFrame(key));
        data->addMovementBoneData(boneData);
    }
    return data;
}

class RuntimeFixture : public ArmatureFixture {
protected:
    void SetUp() override
    {
        // The base goes first because it replaces the data manager; what follows is built with the
        // new one in place.
        ArmatureFixture::SetUp();
        armature = new vevedstudio::Armature();
        armature->setAnimation(vevedstudio::ArmatureAnimation::create(armature));
        animationData = vevedstudio::AnimationData::create();
        animation()->setAnimationData(animationData);
    }
    void TearDown() override
    {
        // A test may release the armature early if it also sets the pointer to null.
        if (armature)
            armature->release();
        ArmatureFixture::TearDown();
    }

    vevedstudio::ArmatureAnimation* animation() { return armature->getAnimation(); }

    // Version of the armature's data; set before bones are added.
    void setVersion(float version)
    {
        auto* data = vevedstudio::ArmatureData::create();
        data->version = version;
        armature->setArmatureData(data);
    }

    vevedstudio::Bone* addBone(const std::string& name, const std::string& parent = std::string())
    {
        vevedstudio::Bone* bone = vevedstudio::Bone::create(name);
        armature->addBone(bone, parent);
        return bone;
    }

    void addMovement(vevedstudio::MovementData* data) { animationData->addMovement(data); }

    // Records the events in arrival order as "kind:detail".
    void record()
    {
        animation()->setMovementEventCallFunc(
            [this](vevedstudio::Armature*, vevedstudio::MovementEventType type, const std::string& id) {
                // The event type is the index here, so the order must match the enum's and the
                // table must cover each value that can arrive.
                static const char* names[] = {"start", "complete", "loop"};
                events.push_back(std::string(names[type]) + ":" + id);
            });
        animation()->setFrameEventCallFunc([this](vevedstudio::Bone* bone, const std::string& name, int origin,
                                                  int current) {
            events.push_back("frame:" + bone->getName() + ":" + name + ":" + std::to_string(origin) + ":" +
                             std::to_string(current));
        });
    }

    // n steps of `frames` frames each.
    void step(float frames, int n = 1)
    {
        // update() takes seconds at 60 frames each: step(3) is one update of 0.05 s, step(1, 3)
        // three updates of 1/60 s.
        for (int i = 0; i < n; ++i)
            armature->update(frames / 60.0f);
    }

    vevedstudio::Armature* armature = nullptr;
    vevedstudio::AnimationData* animationData = nullptr;
    std::vector<std::string> events;
};

} // namespace armaturetest
