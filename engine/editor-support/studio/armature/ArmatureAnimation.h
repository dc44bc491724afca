#pragma once

// Plays the movements of an armature's animation data: one movement at a
// time, a tween per animated bone, movement lists, and the movement and
// frame events, queued during a step and delivered after the tweens.

#include "engine/base/Retained.h"
#include "engine/base/WeakRef.h"
#include "engine/editor-support/studio/armature/Armature.h"
#include "engine/editor-support/studio/armature/ArmatureDatas.h"
#include "engine/editor-support/studio/armature/ProcessBase.h"

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vevedstudio {

class Bone;
class Tween;

enum MovementEventType : int {
    START = 0,
    COMPLETE = 1,
    LOOP_COMPLETE = 2,
};

using SEL_MovementEventCallFunc = void (veved2d::Ref::*)(Armature*, MovementEventType, const std::string&);
using SEL_FrameEventCallFunc = void (veved2d::Ref::*)(Bone*, const std::string&, int, int);

struct FrameEvent {
    // Held until delivered.
    veved2d::Retained<Bone> bone;
    std::string frameEventName;
    int originFrameIndex = 0;
    int currentFrameIndex = 0;
};

struct MovementEvent {
    veved2d::WeakRef<Armature> armature;
    MovementEventType movementType = START;
    std::string movementID;
};

class ArmatureAnimation : public ProcessBase {
public:
    using MovementListener = std::function<void(Armature*, MovementEventType, const std::string&)>;
    using FrameListener = std::function<void(Bone*, const std::string&, int, int)>;

    static ArmatureAnimation* create(Armature* armature);

    ArmatureAnimation() = default;
    ~ArmatureAnimation() override;

    void pause() override;
    void resume() override;
    void stop() override;
    void update(float dt) override;

    virtual bool init(Armature* armature);

    virtual void setAnimationScale(float scale) { setSpeedScale(scale); }
    virtual float getAnimationScale() const { return getSpeedScale(); }
    virtual void setSpeedScale(float speedScale);
    virtual float getSpeedScale() const { return _speedScale; }
    // The interval stays 1/60 s.
    virtual void setAnimationInterval(float /*interval*/) {}

    using ProcessBase::play;
    virtual void play(const std::string& animationName, int durationTo = -1, int loop = -1);
    // An index outside the movement names plays nothing.
    virtual void playByIndex(int animationIndex, int durationTo = -1, int loop = -1)
    {
        playWithIndex(animationIndex, durationTo, loop);
    }
    virtual void playWithIndex(int animationIndex, int durationTo = -1, int loop = -1);
    virtual void playWithNames(const std::vector<std::string>& movementNames, int durationTo = -1, bool loop = true);
    virtual void playWithIndexes(const std::vector<int>& movementIndexes, int durationTo = -1, bool loop = true);

    virtual void gotoAndPlay(int frameIndex);
    virtual void gotoAndPause(int frameIndex);

    virtual void setAnimationData(AnimationData* data);
    virtual AnimationData* getAnimationData() const { return _animationData.get(); }

    virtual veved2d::Ref* getUserObject() { return _userObject.get(); }
    virtual const veved2d::Ref* getUserObject() const { return _userObject.get(); }
    virtual void setUserObject(veved2d::Ref* userObject);

    ssize_t getMovementCount() const;
    std::string getCurrentMovementID() const;
    MovementData* getMovementData() const { return _movementData.get(); }
    Armature* getArmature() const { return _armature; }
    // The tweens of the bones played; a bone's tween that went away reads null.
    const std::vector<veved2d::WeakRef<Tween>>& getTweenList() const { return _tweenList; }

    void setMovementEventCallFunc(veved2d::Ref* target, SEL_MovementEventCallFunc callFunc);
    void setFrameEventCallFunc(veved2d::Ref* target, SEL_FrameEventCallFunc callFunc);
    void setMovementEventCallFunc(MovementListener listener) { _movementEventListener = std::move(listener); }
    void setFrameEventCallFunc(FrameListener listener) { _frameEventListener = std::move(listener); }

    bool isIgnoreFrameEvent() const { return _ignoreFrameEvent; }

    // Queued only while a receiver of the kind is set.
    void frameEvent(Bone* bone, const std::string& frameEventName, int originFrameIndex, int currentFrameIndex);
    void movementEvent(Armature* armature, MovementEventType movementType, const std::string& movementID);

    void updateMovementList();
    // The tween of a bone leaving the armature leaves the list.
    void removeTween(Tween* tween);

protected:
    void updateHandler() override;
    // The movement name at the index, or null outside the list.
    const std::string* movementNameAt(int index) const;
    void setMovementData(MovementData* data);
    void deliverEvents();

    veved2d::Retained<AnimationData> _animationData;
    float _speedScale = 1.0f;
    veved2d::Retained<MovementData> _movementData;
    // The armature holds its animation: the link back is weak.
    veved2d::WeakRef<Armature> _armature;
    std::string _movementID;
    // The bones hold their tweens.
    std::vector<veved2d::WeakRef<Tween>> _tweenList;
    bool _ignoreFrameEvent = false;
    std::deque<std::unique_ptr<FrameEvent>> _frameEventQueue;
    std::deque<std::unique_ptr<MovementEvent>> _movementEventQueue;
    std::vector<std::string> _movementList;
    bool _onMovementList = false;
    bool _movementListLoop = false;
    unsigned int _movementIndex = 0;
    int _movementListDurationTo = -1;
    veved2d::Retained<veved2d::Ref> _userObject;
    SEL_MovementEventCallFunc _movementEventCallFunc = nullptr;
    SEL_FrameEventCallFunc _frameEventCallFunc = nullptr;
    veved2d::WeakRef<veved2d::Ref> _movementEventTarget;
    veved2d::WeakRef<veved2d::Ref> _frameEventTarget;
    MovementListener _movementEventListener;
    FrameListener _frameEventListener;
};

} // namespace vevedstudio
