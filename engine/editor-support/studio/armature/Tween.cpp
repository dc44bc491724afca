/*
 * Moves one bone through the key frames of a movement. play first blends from the current pose
 * towards the movement, marked by a negative _loopType; when the base class's update reports that
 * the blend is over, updateHandler switches to the movement itself and updateFrameData picks the
 * key frame interval. In both phases _from holds the starting pose and _between the difference to
 * the target. tweenNodeTo combines them into _tweenData, which is shared with the bone, and marks
 * the bone's transform dirty.
 */
#include "engine/editor-support/studio/armature/Tween.h"

#include "engine/base/InitAutoreleased.h"
#include "engine/editor-support/studio/armature/Armature.h"
#include "engine/editor-support/studio/armature/ArmatureAnimation.h"
#include "engine/editor-support/studio/armature/Bone.h"
#include "engine/editor-support/studio/armature/DataReaderHelper.h"
#include "engine/editor-support/studio/armature/DisplayManager.h"
#include "engine/scene2d/actions/TweenFunction.h"

#include <cmath>

namespace vevedstudio {

namespace {

// The parameters the curve of the type reads, or null when the frame holds
// fewer: the custom curve reads eight, the elastic ones their period.
const float* easingParamsFor(int type, const FrameData* frame)
{
    if (!frame || !frame->easingParams)
        return nullptr;
    int needed = 0;
    if (type == -1)
        needed = 8;
    else if (type >= 22 && type <= 24)
        needed = 1;
    return needed > 0 && frame->easingParamCount >= needed ? frame->easingParams : nullptr;
}

} // namespace

Tween* Tween::create(Bone* bone)
{
    return veved2d::initAutoreleased(new (std::nothrow) Tween(), [bone](Tween* tween) { return tween->init(bone); });
}

Tween::~Tween()
{
    _from.reset();
    _between.reset();
    _movementBoneData.reset();
}

void Tween::setMovementBoneData(MovementBoneData* data)
{
    _movementBoneData = data;
}

bool Tween::init(Bone* bone)
{
    if (!_from)
        _from.adopt(new FrameData());
    if (!_between)
        _between.adopt(new FrameData());
    _bone = bone;
    _tweenData = bone ? bone->getTweenData() : nullptr;
    // No display is chosen until play takes the index of the first key frame.
    if (_tweenData)
        _tweenData->displayIndex = -1;
    _animation = bone && bone->getArmature() ? bone->getArmature()->getAnimation() : nullptr;
    return true;
}

// Zero durations make the current interval empty, so the next updateFrameData has to search again,
// starting from key frame 0.
void Tween::resetSearch()
{
    _totalDuration = 0;
    _betweenDuration = 0;
    _fromIndex = 0;
    _toIndex = 0;
}

float Tween::delay() const
{
    return _movementBoneData ? _movementBoneData->delay : 0.0f;
}

void Tween::play(MovementBoneData* movementBoneData, int durationTo, int durationTween, int loop, int tweenEasing)
{
    // A call that can't be played returns before anything changes, so a movement already running
    // goes on.
    if (!_bone || !_tweenData || !movementBoneData || movementBoneData->frames.empty())
        return;
    ProcessBase::play(durationTo, durationTween, loop, tweenEasing);
    // The base play leaves the loop type to this class. Both values are negative, which marks the
    // blend-in, and each remembers what follows it: a loop or a single pass.
    _loopType = loop ? TO_LOOP_FRONT : NO_LOOP;
    resetSearch();

    // Compared before setMovementBoneData replaces the old movement; afterwards the two would be
    // equal.
    const bool difMovement = movementBoneData != _movementBoneData.get();
    setMovementBoneData(movementBoneData);
    _rawDuration = DataReaderHelper::saturatedInt(_movementBoneData->duration);

    FrameData* nextKeyFrame = _movementBoneData->getFrameData(0);
    _tweenData->displayIndex = nextKeyFrame->displayIndex;

    Armature* armature = _bone->getArmature();
    // From this version on, key frames are relative to the bind pose, so the current pose is made
    // relative before blending. The 1 added afterwards keeps the neutral scale at 1: a tween scale
    // equal to the bone data's scale gives 1.
    if (armature && armature->getArmatureData() && armature->getArmatureData()->version >= VERSION_COMBINED) {
        const BoneData* boneData = _bone->getBoneData();
        if (boneData) {
            _tweenData->x -= boneData->x;
            _tweenData->y -= boneData->y;
            _tweenData->skewX -= boneData->skewX;
            _tweenData->skewY -= boneData->skewY;
            _tweenData->scaleX -= boneData->scaleX;
            _tweenData->scaleY -= boneData->scaleY;
        }
        _tweenData->scaleX += 1.0f;
        _tweenData->scaleY += 1.0f;
    }

    // A movement of no length is a single pose: it is blended to from the current pose, or taken
    // at once when durationTo is 0.
    if (_rawDuration == 0) {
        _loopType = SINGLE_FRAME;
        setBetween(durationTo == 0 ? nextKeyFrame : _tweenData.get(), nextKeyFrame);
        _frameTweenEasing = 0;
    } else if (_movementBoneData->frames.size() > 1) {
        _durationTween = DataReaderHelper::saturatedInt(static_cast<float>(durationTween) * _movementBoneData->scale);
        if (loop && _movementBoneData->delay != 0.0f) {
            // A delayed loop starts part way in, so the blend aims at that pose: delay 0.25 aims
            // at 0.75 of the movement. updateFrameData first loads the interval into _from and
            // _between, tweenNodeTo turns _between into the full pose at that point, and
            // setBetween then replaces it with the difference from _tweenData.
            setBetween(_tweenData, tweenNodeTo(updateFrameData(1.0f - _movementBoneData->delay), _between.get()));
        } else if (!difMovement || durationTo == 0) {
            // With the first key frame at both ends there is nothing to blend, and the bone starts
            // directly on it.
            setBetween(nextKeyFrame, nextKeyFrame);
        } else {
            setBetween(_tweenData, nextKeyFrame);
        }
    }
    // Puts the starting pose on the bone now, without waiting for the next update.
    tweenNodeTo(0.0f);
}

void Tween::gotoAndPlay(int frameIndex)
{
    ProcessBase::gotoFrame(frameIndex);
    resetSearch();
    _isPlaying = true;
    _isComplete = false;
    _isPause = false;
    // The last frame index is the duration less 1, so frame 5 of 11 is percent 0.5, and with a
    // _nextFrameIndex of 20 the current frame becomes 10. A duration of 1 or less would divide by
    // zero or go negative.
    _currentPercent = _rawDuration > 1 ? static_cast<float>(_curFrameIndex) / static_cast<float>(_rawDuration - 1)
                                       : 0.0f;
    _currentFrame = static_cast<float>(_nextFrameIndex) * _currentPercent;
}

void Tween::gotoAndPause(int frameIndex)
{
    // pause has to come second, since gotoAndPlay clears the pause flag.
    gotoAndPlay(frameIndex);
    pause();
}

void Tween::updateHandler()
{
    if (!_tweenData || !_movementBoneData)
        return;
    if (_currentPercent >= 1.0f) {
        switch (_loopType) {
        case SINGLE_FRAME:
        case SINGLE_PASS:
            _currentPercent = 1.0f;
            _isComplete = true;
            _isPlaying = false;
            break;
        // The blend is over, and the time beyond its end is carried into the movement. A blend of
        // 10 frames at percent 1.2 is 2 frames over, which is percent 0.05 of a 40 frame movement.
        // If the excess covers the whole movement, it completes here.
        case NO_LOOP:
            _loopType = SINGLE_PASS;
            _currentPercent = _durationTween <= 0
                ? 1.0f
                : (_currentPercent - 1.0f) * static_cast<float>(_nextFrameIndex) / static_cast<float>(_durationTween);
            if (_currentPercent >= 1.0f) {
                _currentPercent = 1.0f;
                _isComplete = true;
                _isPlaying = false;
                break;
            }
            _nextFrameIndex = _durationTween;
            _currentFrame = static_cast<float>(_durationTween) * _currentPercent;
            resetSearch();
            break;
        case TO_LOOP_FRONT:
            _loopType = LOOP_FRONT;
            // At least one frame, because this length is used as a divisor here and in the base
            // update.
            _nextFrameIndex = _durationTween > 0 ? _durationTween : 1;
            // A loop drops the excess time and starts at its delay offset: delay 0.25 over 40
            // frames starts at frame 30, percent 0.75.
            if (_movementBoneData->delay != 0.0f) {
                _currentFrame = (1.0f - _movementBoneData->delay) * static_cast<float>(_nextFrameIndex);
                _currentPercent = _currentFrame / static_cast<float>(_nextFrameIndex);
            } else {
                _currentPercent = 0.0f;
                _currentFrame = 0.0f;
            }
            resetSearch();
            break;
        default:
            // The frame wraps, but the percent stays at 1 or above for this update, so
            // updateFrameData can still reach the last key frame of a loop without delay.
            _currentFrame = processRemainder(_currentFrame, static_cast<float>(_nextFrameIndex));
            break;
        }
    }

    float percent = _currentPercent;
    if (_currentPercent < 1.0f && _loopType < 0) {
        // The blend-in is eased with a quarter sine: percent 0.5 becomes about 0.707. The eased
        // value doesn't build up, because the base update derives the percent anew from
        // _currentFrame.
        _currentPercent = static_cast<float>(std::sin(static_cast<double>(_currentPercent) * 1.5707963267948966));
        percent = _currentPercent;
    }
    // Outside the blend-in the percent covers the whole movement and has to be turned into a
    // fraction of the current key frame interval.
    if (_loopType >= 0)
        percent = updateFrameData(percent);
    if (_frameTweenEasing != TWEEN_EASING_MAX)
        tweenNodeTo(percent);
}

void Tween::setBetween(FrameData* from, FrameData* to, bool limit)
{
    if (!from || !to || !_from || !_between)
        return;
    // A negative display index means nothing is shown at that end. The pose of the frame that has
    // a display is then held with no difference, in place of sliding to or from a hidden one.
    if (from->displayIndex < 0 && to->displayIndex >= 0) {
        _from->copy(to);
        _between->setToDifference(to, to, limit);
    } else if (to->displayIndex < 0 && from->displayIndex >= 0) {
        _from->copy(from);
        _between->setToDifference(to, to, limit);
    } else {
        _from->copy(from);
        _between->setToDifference(from, to, limit);
    }
    // A frame that doesn't tween is applied at once. The flag is set back to true because
    // _tweenData is the start of the next blend-in, and tweenNodeTo would hold that blend at
    // percent 0 if the flag were false.
    if (!from->tweenFrame && _tweenData) {
        _tweenData->copy(from);
        _tweenData->tweenFrame = true;
    }
    arriveKeyFrame(from);
}

void Tween::arriveKeyFrame(FrameData* keyFrameData)
{
    if (!keyFrameData || !_bone || !_tweenData)
        return;
    // A display forced by the user of the bone stays, while z order and blending still follow the
    // key frame.
    DisplayManager* displayManager = _bone->getDisplayManager();
    if (displayManager && !displayManager->isForceChangeDisplay())
        displayManager->changeDisplayWithIndex(keyFrameData->displayIndex, false);
    _tweenData->zOrder = keyFrameData->zOrder;
    _bone->updateZOrder();
    _bone->setBlendFunc(keyFrameData->blendFunc);
    Armature* childArmature = _bone->getChildArmature();
    if (childArmature && !keyFrameData->movementName.empty() && childArmature->getAnimation())
        childArmature->getAnimation()->play(keyFrameData->movementName, -1, -1);
}

FrameData* Tween::tweenNodeTo(float percent, FrameData* node)
{
    if (!node)
        node = _tweenData;
    if (!node || !_from || !_between)
        return node;
    // A starting frame that doesn't tween holds its pose until the next key frame.
    if (!_from->tweenFrame)
        percent = 0.0f;
    // Each field is computed from its own old value alone, so node may be _between itself, as play
    // relies on.
    node->x = _from->x + percent * _between->x;
    node->y = _from->y + percent * _between->y;
    node->scaleX = _from->scaleX + percent * _between->scaleX;
    node->scaleY = _from->scaleY + percent * _between->scaleY;
    node->skewX = _from->skewX + percent * _between->skewX;
    node->skewY = _from->skewY + percent * _between->skewY;
    if (_bone)
        _bone->setTransformDirty(true);
    if (_between->hasColor)
        tweenColorTo(percent, node);
    return node;
}

void Tween::tweenColorTo(float percent, FrameData* node)
{
    if (!node || !_from || !_between)
        return;
    // The difference can be negative: from 255 with a difference of -100, percent 0.5 gives 205.
    const auto channel = [percent](int between, int from) {
        return DataReaderHelper::saturatedInt(static_cast<float>(between) * percent + static_cast<float>(from));
    };
    node->a = channel(_between->a, _from->a);
    node->r = channel(_between->r, _from->r);
    node->g = channel(_between->g, _from->g);
    node->b = channel(_between->b, _from->b);
    if (_bone)
        _bone->updateColor();
}

// Takes a percent of the whole movement, makes sure _from and _between hold the interval around
// it, and returns the eased fraction within that interval for tweenNodeTo.
float Tween::updateFrameData(float currentPercent)
{
    if (!_movementBoneData || _movementBoneData->frames.empty())
        return currentPercent;
    // A delayed loop runs across the movement's end, so 1.25 continues at 0.25.
    if (currentPercent > 1.0f && _movementBoneData->delay != 0.0f)
        currentPercent = processRemainder(currentPercent, 1.0f);

    const float playedTime = lastFrameOf(_rawDuration) * currentPercent;

    // While the time stays inside the loaded interval the search is skipped, and with it the
    // display changes and frame events of arriving at a key frame.
    if (playedTime < static_cast<float>(_totalDuration) ||
        playedTime >= static_cast<float>(_totalDuration) + static_cast<float>(_betweenDuration)) {
        const veved2d::Vector<FrameData*>& frames = _movementBoneData->frames;
        const int length = static_cast<int>(frames.size());
        FrameData* first = frames.at(0);
        FrameData* last = frames.at(length - 1);

        if (playedTime < static_cast<float>(first->frameIndex)) {
            setBetween(first, first);
            return _currentPercent;
        }
        if (playedTime >= static_cast<float>(last->frameIndex)) {
            // The first update at or past the last key frame still goes through the search, so
            // that its event fires and it is arrived at. Later updates just hold it.
            if (_passLastFrame) {
                setBetween(last, last);
                return _currentPercent;
            }
            _passLastFrame = true;
        } else {
            _passLastFrame = false;
        }

        FrameData* from = nullptr;
        FrameData* to = nullptr;
        // One step per key frame at most: frames out of order would never
        // find their interval.
        for (int step = 0; step < length; ++step) {
            // The search goes on from where the last one ended, so key frames skipped by a long
            // step still fire their events in order. With frames at 0, 5 and 10 and the first
            // interval loaded, time 7 moves on to the pair 5 and 10.
            _fromIndex = _toIndex;
            from = frames.at(_fromIndex);
            _totalDuration = from->frameIndex;
            _toIndex = _fromIndex + 1;
            if (_toIndex >= length)
                _toIndex = 0;
            to = frames.at(_toIndex);

            if (!from->eventName.empty() && _animation && !_animation->isIgnoreFrameEvent())
                _animation->frameEvent(_bone, from->eventName, from->frameIndex,
                                       DataReaderHelper::saturatedInt(playedTime));

            // After the last key frame the next one is the first, so the pair runs backwards and
            // the range test below can't match it. The last frame therefore needs its own stop.
            if (playedTime == static_cast<float>(from->frameIndex) || (_passLastFrame && _fromIndex == length - 1))
                break;
            if (!(playedTime < static_cast<float>(from->frameIndex) ||
                  playedTime >= static_cast<float>(to->frameIndex)))
                break;
        }

        _betweenDuration = DataReaderHelper::saturatedInt(static_cast<double>(to->frameIndex) -
                                                          static_cast<double>(from->frameIndex));
        _frameTweenEasing = from->easing;
        setBetween(from, to, false);
    }

    // Two key frames at the same index have no length to divide by. Otherwise time 7 between 5 and
    // 10 gives 0.4.
    float fraction = _betweenDuration == 0
        ? 0.0f
        : (playedTime - static_cast<float>(_totalDuration)) / static_cast<float>(_betweenDuration);

    // The key frame's own easing comes first, and 0 falls back to the one given to play. If that
    // is 0 as well, the fraction stays linear.
    const int tweenType = _frameTweenEasing != 0 ? _frameTweenEasing : _tweenEasing;
    if (tweenType != TWEEN_EASING_MAX && tweenType != 0 && !_passLastFrame)
        fraction = veved2d::tweenfunc::tweenByType(fraction, tweenType, easingParamsFor(tweenType, _from.get()));
    return fraction;
}

} // namespace vevedstudio
