#pragma once

// The play state shared by the armature animation and the bone tweens:
// playing, paused or complete, the loop state, and the frame and percent
// advanced from the frame delta. Time is counted in frames of 1/60 s.

#include "engine/base/Ref.h"

namespace vevedstudio {

enum AnimationLoopType : int {
    SINGLE_FRAME = -4,
    NO_LOOP = -3,
    TO_LOOP_FRONT = -2,
    LOOP_FRONT = 0,
    LOOP_BACK = 1,
    SINGLE_PASS = 2,
};

// Easing type of a key frame that holds the bone still.
constexpr int TWEEN_EASING_MAX = 10000;
// Data from this version keep frames relative to the bone's bind pose.
constexpr float VERSION_COMBINED = 0.3f;

class ProcessBase : public veved2d::Ref {
public:
    ProcessBase() = default;
    ~ProcessBase() override = default;

    // durationTween and loop are set by the derived classes.
    virtual void play(int durationTo, int durationTween, int loop, int tweenEasing);
    virtual void pause();
    virtual void resume();
    virtual void stop();
    virtual void update(float dt);
    virtual int getCurrentFrameIndex();

    virtual void setProcessScale(float processScale) { _processScale = processScale; }
    virtual float getProcessScale() const { return _processScale; }
    virtual void setIsPause(bool pause) { _isPause = pause; }
    virtual bool isPause() const { return _isPause; }
    virtual void setIsComplete(bool complete) { _isComplete = complete; }
    virtual bool isComplete() const { return _isComplete; }
    virtual void setIsPlaying(bool playing) { _isPlaying = playing; }
    virtual bool isPlaying() const { return _isPlaying; }
    virtual float getCurrentPercent() const { return _currentPercent; }
    virtual int getRawDuration() const { return _rawDuration; }

    // Skips a pending blend-in.
    virtual void gotoFrame(int frameIndex);

    int getLoopType() const { return _loopType; }
    int getDurationTween() const { return _durationTween; }
    int getNextFrameIndex() const { return _nextFrameIndex; }
    float getCurrentFrame() const { return _currentFrame; }

protected:
    virtual void updateHandler() {}

    float _processScale = 1.0f;
    bool _isPause = true;
    bool _isComplete = true;
    bool _isPlaying = false;
    float _currentPercent = 0.0f;
    int _rawDuration = 0;
    int _loopType = LOOP_BACK;
    int _tweenEasing = 0;
    float _animationInterval = 1.0f / 60.0f;
    int _durationTween = 0;
    float _currentFrame = 0.0f;
    int _curFrameIndex = 0;
    int _nextFrameIndex = 0;
};

// fmod in double precision of single values, rounded to single.
float processRemainder(float value, float divisor);
// duration - 1 as a float, without overflow.
float lastFrameOf(int duration);

} // namespace vevedstudio
