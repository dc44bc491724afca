/*
 * Plays named movements on an armature's bones and reports their progress through events. play
 * works out durations, speed and loop type and starts the tweens of the bones that have frames;
 * update then moves its own clock, steps those tweens and last delivers the queued events.
 * updateHandler moves playback from the lead-in to the movement proper and on to its end or next
 * round. When a movement completes, it also asks for the next name of a movement list. Events are
 * queued and not sent at once, so callbacks run only after the tweens have been stepped.
 */
#include "engine/editor-support/studio/armature/ArmatureAnimation.h"

#include "engine/base/InitAutoreleased.h"
#include "engine/editor-support/studio/armature/Armature.h"
#include "engine/editor-support/studio/armature/Bone.h"
#include "engine/editor-support/studio/armature/DisplayManager.h"
#include "engine/editor-support/studio/armature/Tween.h"

#include <algorithm>

namespace vevedstudio {

ArmatureAnimation* ArmatureAnimation::create(Armature* armature)
{
    return veved2d::initAutoreleased(new (std::nothrow) ArmatureAnimation(),
                                     [armature](ArmatureAnimation* animation) { return animation->init(armature); });
}

ArmatureAnimation::~ArmatureAnimation()
{
    _frameEventQueue.clear();
    _animationData.reset();
    _movementData.reset();
    _userObject.reset();
}

// Also serves to detach: Armature passes null when it lets go of an animation. The tweens are
// dropped, but the animation and movement data stay.
bool ArmatureAnimation::init(Armature* armature)
{
    _armature = armature;
    _tweenList.clear();
    return true;
}

void ArmatureAnimation::setAnimationData(AnimationData* data)
{
    _animationData = data;
}

void ArmatureAnimation::setMovementData(MovementData* data)
{
    _movementData = data;
}

void ArmatureAnimation::setUserObject(veved2d::Ref* userObject)
{
    _userObject = userObject;
}

ssize_t ArmatureAnimation::getMovementCount() const
{
    return _animationData ? _animationData->getMovementCount() : 0;
}

std::string ArmatureAnimation::getCurrentMovementID() const
{
    return _isComplete ? std::string() : _movementID;
}

void ArmatureAnimation::pause()
{
    for (Tween* tween : _tweenList)
        if (tween)
            tween->pause();
    ProcessBase::pause();
}

void ArmatureAnimation::resume()
{
    for (Tween* tween : _tweenList)
        if (tween)
            tween->resume();
    ProcessBase::resume();
}

// Empties the tween list as well, so resume cannot restart the bones; only a new play fills it
// again.
void ArmatureAnimation::stop()
{
    for (Tween* tween : _tweenList)
        if (tween)
            tween->stop();
    _tweenList.clear();
    ProcessBase::stop();
}

// Called when a bone leaves the armature, so that update no longer steps its tween.
void ArmatureAnimation::removeTween(Tween* tween)
{
    _tweenList.erase(std::remove(_tweenList.begin(), _tweenList.end(), tween), _tweenList.end());
}

void ArmatureAnimation::setSpeedScale(float speedScale)
{
    if (speedScale == _speedScale)
        return;
    _speedScale = speedScale;
    // A movement scale of 0.5 and a speed of 2 give a process scale of 1. Nested armatures receive
    // that product as their speed and multiply it by the scale of their own movement.
    _processScale = _movementData ? _movementData->scale * _speedScale : _speedScale;
    if (!_armature)
        return;
    for (const auto& entry : _armature->getBoneDic()) {
        Bone* bone = entry.second;
        bone->getTween()->setProcessScale(_processScale);
        if (Armature* child = bone->getChildArmature()) {
            if (child->getAnimation())
                child->getAnimation()->setSpeedScale(_processScale);
        }
    }
}

// Starts a movement by name; an unknown name leaves the current one cleared and starts nothing. A
// durationTo of -1 and a negative loop mean "as the movement's data says".
void ArmatureAnimation::play(const std::string& animationName, int durationTo, int loop)
{
    if (animationName.empty() || !_animationData || !_armature)
        return;
    setMovementData(_animationData->getMovement(animationName));
    if (!_movementData)
        return;
    // Held for the whole play: a child armature's play below may replace it.
    MovementData* movement = _movementData.get();
    movement->retain();

    _rawDuration = movement->duration;
    _movementID = animationName;
    _processScale = movement->scale * _speedScale;

    durationTo = durationTo == -1 ? movement->transitionDuration : durationTo;
    // A tween duration of 0 means unstretched: a movement of 30 frames then runs over 30.
    const int durationTween = movement->tweenDuration == 0 ? _rawDuration : movement->tweenDuration;
    const int tweenEasing = movement->easing;
    loop = loop < 0 ? (movement->loop ? 1 : 0) : loop;

    // A direct play leaves any movement list. updateMovementList, which also comes through here,
    // sets the flag again afterwards.
    _onMovementList = false;
    ProcessBase::play(durationTo, durationTween, loop, tweenEasing);

    if (_rawDuration == 0) {
        _loopType = SINGLE_FRAME;
    } else {
        // Both values describe the lead-in of durationTo frames; updateHandler switches to the
        // movement proper when that is over.
        _loopType = loop ? TO_LOOP_FRONT : NO_LOOP;
        _durationTween = durationTween;
    }

    // Rebuilt from nothing, so bones without frames in this movement are no longer stepped, even
    // those told to ignore missing data.
    _tweenList.clear();
    for (const auto& entry : _armature->getBoneDic()) {
        Bone* bone = entry.second;
        MovementBoneData* boneData = movement->getMovementBoneData(bone->getName());
        Tween* tween = bone->getTween();
        if (boneData && !boneData->frames.empty()) {
            _tweenList.push_back(tween);
            boneData->duration = static_cast<float>(movement->duration);
            tween->play(boneData, durationTo, durationTween, loop, tweenEasing);
            tween->setProcessScale(_processScale);
            if (Armature* child = bone->getChildArmature()) {
                if (child->getAnimation())
                    child->getAnimation()->setSpeedScale(_processScale);
            }
        } else if (!bone->isIgnoreMovementBoneData()) {
            // A bone that the movement does not mention is hidden and stopped, unless it is marked
            // to keep its state.
            bone->getDisplayManager()->changeDisplayWithIndex(-1, false);
            tween->stop();
        }
    }
    movement->release();
    // Shows the first pose at once. This runs the armature's update and with it event delivery, so
    // callbacks may fire before play returns.
    _armature->update(0.0f);
}

const std::string* ArmatureAnimation::movementNameAt(int index) const
{
    if (!_animationData || index < 0 || static_cast<size_t>(index) >= _animationData->movementNames.size())
        return nullptr;
    return &_animationData->movementNames[static_cast<size_t>(index)];
}

void ArmatureAnimation::playWithIndex(int animationIndex, int durationTo, int loop)
{
    // Passed as a copy: the pointer leads into the animation data, which a callback during play
    // could replace.
    if (const std::string* name = movementNameAt(animationIndex))
        play(std::string(*name), durationTo, loop);
}

// The list state is complete before the first movement starts, since starting it can already run
// callbacks.
void ArmatureAnimation::playWithNames(const std::vector<std::string>& movementNames, int durationTo, bool loop)
{
    _movementList.clear();
    _movementListLoop = loop;
    _movementListDurationTo = durationTo;
    _onMovementList = true;
    _movementIndex = 0;
    _movementList = movementNames;
    updateMovementList();
}

void ArmatureAnimation::playWithIndexes(const std::vector<int>& movementIndexes, int durationTo, bool loop)
{
    std::vector<std::string> names;
    for (int index : movementIndexes) {
        const std::string* name = movementNameAt(index);
        // One bad index cancels the whole request, and whatever is playing goes on.
        if (!name)
            return;
        names.push_back(*name);
    }
    playWithNames(names, durationTo, loop);
}

// Starts the next movement of the list. Each is played with loop 0, as only a movement that
// completes leads back here. With three names and looping on, the index runs 0, 1, 2 and returns
// to 0; without looping it stops at 3 and nothing more starts.
void ArmatureAnimation::updateMovementList()
{
    if (!_onMovementList)
        return;
    if (_movementListLoop) {
        if (!_movementList.empty()) {
            // Copied, because a callback during play may replace the list.
            const std::string name = _movementList[_movementIndex % _movementList.size()];
            play(name, _movementListDurationTo, 0);
            ++_movementIndex;
            if (_movementIndex >= _movementList.size())
                _movementIndex = 0;
        }
    } else if (_movementIndex < _movementList.size()) {
        const std::string name = _movementList[_movementIndex];
        play(name, _movementListDurationTo, 0);
        ++_movementIndex;
    }
    // play has cleared the flag; without this the list would end after one movement.
    _onMovementList = true;
}

// Jumps to a frame of the current movement and plays on from there. Does nothing without a
// movement or for a frame outside 0 to duration - 1.
void ArmatureAnimation::gotoAndPlay(int frameIndex)
{
    if (!_movementData || frameIndex < 0 || frameIndex >= _movementData->duration)
        return;
    const bool ignoreFrameEvent = _ignoreFrameEvent;
    // Set for the length of the jump, with the earlier value put back at the end.
    _ignoreFrameEvent = true;
    _isPlaying = true;
    _isComplete = false;
    _isPause = false;
    ProcessBase::gotoFrame(frameIndex);
    // Frame 15 of a movement of 31 frames gives 15 / 30 = 0.5. A movement of one frame takes 0,
    // which avoids dividing by zero.
    _currentPercent = _movementData->duration > 1
        ? static_cast<float>(_curFrameIndex) / static_cast<float>(_movementData->duration - 1)
        : 0.0f;
    _currentFrame = static_cast<float>(_nextFrameIndex) * _currentPercent;
    for (Tween* tween : _tweenList)
        if (tween)
            tween->gotoAndPlay(frameIndex);
    if (_armature)
        _armature->update(0.0f);
    _ignoreFrameEvent = ignoreFrameEvent;
}

void ArmatureAnimation::gotoAndPause(int frameIndex)
{
    gotoAndPlay(frameIndex);
    pause();
}

// Acts once the current span has reached its end, and chooses the next state from the loop type.
void ArmatureAnimation::updateHandler()
{
    if (_currentPercent < 1.0f)
        return;
    switch (_loopType) {
    case NO_LOOP:
        _loopType = SINGLE_PASS;
        // Time past the end of the lead-in is carried over. At 1.2 of a 10-frame lead-in, 2 frames
        // are left, which is 0.1 of a 20-frame movement. If the rest already covers the whole
        // movement, START is skipped and the next call completes it.
        _currentFrame = (_currentPercent - 1.0f) * static_cast<float>(_nextFrameIndex);
        _currentPercent = _currentFrame / static_cast<float>(_durationTween);
        if (_currentPercent >= 1.0f)
            break;
        _nextFrameIndex = _durationTween;
        movementEvent(_armature, START, _movementID);
        break;
    case SINGLE_PASS:
    case SINGLE_FRAME:
        _currentPercent = 1.0f;
        _isComplete = true;
        // The flags are set before the list goes on, so that they do not mark the movement it
        // starts as finished. COMPLETE is likewise queued first, ahead of that movement's events.
        _isPlaying = false;
        movementEvent(_armature, COMPLETE, _movementID);
        updateMovementList();
        break;
    case TO_LOOP_FRONT:
        _loopType = LOOP_FRONT;
        _currentPercent = processRemainder(_currentPercent, 1.0f);
        // A lead-in of 0 frames has no remainder to take, hence the test. The span that follows is
        // at least 1 frame long.
        _currentFrame = _nextFrameIndex == 0 ? 0.0f
                                             : processRemainder(_currentFrame, static_cast<float>(_nextFrameIndex));
        _nextFrameIndex = _durationTween > 0 ? _durationTween : 1;
        movementEvent(_armature, START, _movementID);
        break;
    default:
        // Further rounds of a looping movement end here, each with its own LOOP_COMPLETE.
        _currentFrame = processRemainder(_currentFrame, static_cast<float>(_nextFrameIndex));
        movementEvent(_armature, LOOP_COMPLETE, _movementID);
        break;
    }
}

void ArmatureAnimation::update(float dt)
{
    // Kept alive through the callbacks, which may rebuild or free the
    // armature.
    retain();
    ProcessBase::update(dt);
    for (Tween* tween : _tweenList)
        if (tween)
            tween->update(dt);
    // The autorelease keeps the armature alive beyond this call, until the pool is drained, for
    // callers further up that still use it after a callback has let it go.
    if ((!_frameEventQueue.empty() || !_movementEventQueue.empty()) && _armature) {
        _armature->retain();
        _armature->autorelease();
    }
    deliverEvents();
    release();
}

// Sends the frame events first, then the movement events. Each event leaves its queue before its
// callback runs, so a callback that starts another play, and so delivers again, cannot send it
// twice. Events added meanwhile are picked up by the same loops.
void ArmatureAnimation::deliverEvents()
{
    while (!_frameEventQueue.empty()) {
        std::unique_ptr<FrameEvent> event = std::move(_frameEventQueue.front());
        _frameEventQueue.pop_front();
        _ignoreFrameEvent = true;
        // The target with its method and the listener are independent: if both are set, both are
        // called.
        if (_frameEventTarget && _frameEventCallFunc)
            (_frameEventTarget.get()->*_frameEventCallFunc)(event->bone.get(), event->frameEventName, event->originFrameIndex,
                                                      event->currentFrameIndex);
        if (_frameEventListener) {
            // A copy: the callback may replace the listener.
            FrameListener listener = _frameEventListener;
            listener(event->bone.get(), event->frameEventName, event->originFrameIndex, event->currentFrameIndex);
        }
        _ignoreFrameEvent = false;
    }
    while (!_movementEventQueue.empty()) {
        std::unique_ptr<MovementEvent> event = std::move(_movementEventQueue.front());
        _movementEventQueue.pop_front();
        if (_movementEventTarget && _movementEventCallFunc)
            (_movementEventTarget.get()->*_movementEventCallFunc)(event->armature, event->movementType, event->movementID);
        if (_movementEventListener) {
            MovementListener listener = _movementEventListener;
            listener(event->armature, event->movementType, event->movementID);
        }
    }
}

void ArmatureAnimation::setMovementEventCallFunc(veved2d::Ref* target, SEL_MovementEventCallFunc callFunc)
{
    _movementEventTarget = target;
    _movementEventCallFunc = callFunc;
}

void ArmatureAnimation::setFrameEventCallFunc(veved2d::Ref* target, SEL_FrameEventCallFunc callFunc)
{
    _frameEventTarget = target;
    _frameEventCallFunc = callFunc;
}

void ArmatureAnimation::frameEvent(Bone* bone, const std::string& frameEventName, int originFrameIndex,
                                   int currentFrameIndex)
{
    // With nobody to tell, nothing is queued, so a listener set later does not receive earlier
    // events.
    if (!((_frameEventTarget && _frameEventCallFunc) || _frameEventListener))
        return;
    auto event = std::make_unique<FrameEvent>();
    // Held until delivered: a callback may remove the bone.
    event->bone = bone;
    event->frameEventName = frameEventName;
    event->originFrameIndex = originFrameIndex;
    event->currentFrameIndex = currentFrameIndex;
    _frameEventQueue.push_back(std::move(event));
}

void ArmatureAnimation::movementEvent(Armature* armature, MovementEventType movementType,
                                      const std::string& movementID)
{
    if (!((_movementEventTarget && _movementEventCallFunc) || _movementEventListener))
        return;
    auto event = std::make_unique<MovementEvent>();
    event->armature = armature;
    event->movementType = movementType;
    // Stored by value: _movementID may already name the next movement when the event is delivered.
    event->movementID = movementID;
    _movementEventQueue.push_back(std::move(event));
}

} // namespace vevedstudio
