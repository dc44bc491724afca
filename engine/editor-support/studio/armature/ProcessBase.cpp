/*
 * Turns frame deltas into a frame position and a percent for the derived animation and tween
 * classes. play and gotoFrame set the length to run in _nextFrameIndex, update advances towards
 * it, and updateHandler then reacts to the new percent. A fresh object is complete and paused, so
 * update does nothing until play clears both flags and the derived class has set a positive
 * _rawDuration.
 */
#include "engine/editor-support/studio/armature/ProcessBase.h"

#include "engine/editor-support/studio/armature/DataReaderHelper.h"

#include <cmath>

namespace vevedstudio {

float processRemainder(float value, float divisor)
{
    return static_cast<float>(std::fmod(static_cast<double>(value), static_cast<double>(divisor)));
}

float lastFrameOf(int duration)
{
    return static_cast<float>(static_cast<double>(duration) - 1.0);
}

void ProcessBase::play(int durationTo, int /*durationTween*/, int /*loop*/, int tweenEasing)
{
    _currentFrame = 0.0f;
    _nextFrameIndex = durationTo;
    _isPause = false;
    _isComplete = false;
    _isPlaying = true;
    _tweenEasing = tweenEasing;
}

void ProcessBase::pause()
{
    _isPause = true;
    _isPlaying = false;
}

void ProcessBase::resume()
{
    _isPause = false;
    _isPlaying = true;
}

void ProcessBase::stop()
{
    _isComplete = true;
    _isPlaying = false;
}

void ProcessBase::update(float dt)
{
    // Steps over a second (and NaN ones) are dropped.
    if (_isComplete || _isPause || _rawDuration <= 0 || !(dt <= 1.0f))
        return;
    if (_nextFrameIndex <= 0) {
        _currentPercent = 1.0f;
        _currentFrame = 0.0f;
    } else {
        _currentFrame = dt / _animationInterval * _processScale + _currentFrame;
        // The percent is taken before the frame wraps, so updateHandler can see that the end was
        // passed: 10.5 frames of 10 give percent 1.05 and leave frame 0.5.
        _currentPercent = _currentFrame / static_cast<float>(_nextFrameIndex);
        _currentFrame = processRemainder(_currentFrame, static_cast<float>(_nextFrameIndex));
    }
    updateHandler();
}

int ProcessBase::getCurrentFrameIndex()
{
    _curFrameIndex = DataReaderHelper::saturatedInt(lastFrameOf(_rawDuration) * _currentPercent);
    return _curFrameIndex;
}

void ProcessBase::gotoFrame(int frameIndex)
{
    if (_loopType == NO_LOOP)
        _loopType = SINGLE_PASS;
    else if (_loopType == TO_LOOP_FRONT)
        _loopType = LOOP_FRONT;
    _curFrameIndex = frameIndex;
    _nextFrameIndex = _durationTween;
}

} // namespace vevedstudio
