#pragma once

// Plays one bone's key frames of the current movement: finds the pair of
// key frames around the played time, eases the fraction between them and
// writes the interpolated pose into the bone's tween data.

#include "engine/base/Retained.h"
#include "engine/base/WeakRef.h"
#include "engine/editor-support/studio/armature/ArmatureAnimation.h"
#include "engine/editor-support/studio/armature/ArmatureDatas.h"
#include "engine/editor-support/studio/armature/ProcessBase.h"

namespace vevedstudio {

class Bone;

class Tween : public ProcessBase {
public:
    static Tween* create(Bone* bone);

    Tween() = default;
    ~Tween() override;

    virtual bool init(Bone* bone);

    using ProcessBase::play;
    virtual void play(MovementBoneData* movementBoneData, int durationTo, int durationTween, int loop,
                      int tweenEasing);
    virtual void gotoAndPlay(int frameIndex);
    virtual void gotoAndPause(int frameIndex);

    virtual void setMovementBoneData(MovementBoneData* data);
    virtual MovementBoneData* getMovementBoneData() const { return _movementBoneData.get(); }

    virtual void setAnimation(ArmatureAnimation* animation) { _animation = animation; }
    virtual ArmatureAnimation* getAnimation() const { return _animation; }

    // The eased fraction inside the current interval; raises the events of
    // the key frames passed.
    virtual float updateFrameData(float currentPercent);
    virtual void setBetween(FrameData* from, FrameData* to, bool limit = true);
    // Writes the pose at the percent into node (the tween data for none).
    virtual FrameData* tweenNodeTo(float percent, FrameData* node = nullptr);
    virtual void tweenColorTo(float percent, FrameData* node);
    virtual void arriveKeyFrame(FrameData* keyFrameData);

    FrameData* getFrom() const { return _from.get(); }
    FrameData* getBetween() const { return _between.get(); }
    int getFromIndex() const { return _fromIndex; }
    int getToIndex() const { return _toIndex; }

protected:
    void updateHandler() override;
    void resetSearch();
    float delay() const;

    // The key frames played: data, retained.
    veved2d::Retained<MovementBoneData> _movementBoneData;
    // The bone's tween data holds it: weak, as the tween may outlive it.
    veved2d::WeakRef<FrameData> _tweenData;
    veved2d::Retained<FrameData> _from;
    veved2d::Retained<FrameData> _between;
    // The bone holds its tween: the link back is weak.
    veved2d::WeakRef<Bone> _bone;
    int _frameTweenEasing = 0;
    int _betweenDuration = 0;
    int _totalDuration = 0;
    int _fromIndex = 0;
    int _toIndex = 0;
    veved2d::WeakRef<ArmatureAnimation> _animation;
    bool _passLastFrame = false;
};

} // namespace vevedstudio
