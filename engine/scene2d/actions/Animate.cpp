/*
 * Plays an animation on a sprite by turning the action's progress into frame changes.
 * Initialisation sets the duration to one loop times the loop count and records, for each frame,
 * the fraction of a loop at which it starts. Each update finds the position within the current
 * loop and shows, in order, the frames whose start has been reached and that have not been shown
 * in that loop. _nextFrame and _executedLoops carry the position between updates and are reset at
 * start, so an action can be started again. Stopping can put back the sprite frame remembered at
 * start.
 */
#include "engine/scene2d/actions/Animate.h"

#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/events/EventCustom.h"
#include "engine/base/events/EventDispatcher.h"
#include "engine/scene2d/sprites/Sprite.h"
#include "engine/scene2d/sprites/SpriteFrame.h"
#include "engine/scene2d/actions/Animation.h"

#include <algorithm>
#include <cmath>

namespace veved2d {

const char* const Animate::FRAME_DISPLAYED_EVENT = "CCAnimationFrameDisplayedNotification";

Animate* Animate::create(Animation* animation)
{
    // The object is autoreleased only once initialisation has succeeded; before that nothing else
    // refers to it, so a failure can delete it directly.
    auto* action = new Animate();
    if (action->initWithAnimation(animation)) {
        action->autorelease();
        return action;
    }
    delete action;
    return nullptr;
}

Animate::Animate() = default;

Animate::~Animate()
{
    _animation.reset();
    _origFrame.reset();
}

bool Animate::initWithAnimation(Animation* animation)
{
    if (!animation) {
        log("Animate::initWithAnimation: argument Animation must be non-nullptr");
        return false;
    }
    // This is the length of one loop: 4 units of 0.25 s give 1 s, and with 3 loops the action
    // lasts 3 s.
    const float singleDuration = animation->getDuration();
    if (!initWithDuration(singleDuration * static_cast<float>(animation->getLoops())))
        return false;
    _nextFrame = 0;
    setAnimation(animation);
    _origFrame.reset();
    _executedLoops = 0;

    const Vector<AnimationFrame*>& frames = animation->getFrames();
    const float totalUnits = animation->getTotalDelayUnits();
    _splitTimes.clear();
    _splitTimes.reserve(static_cast<size_t>(frames.size()));
    float accumulated = 0.0f;
    if (singleDuration != 0.0f) {
        // Each entry is pushed before the frame's own units are added, so it is a start and the
        // first is 0. Units 1, 2, 1 at 0.5 s make a loop of 2 s and the fractions 0, 0.25 and
        // 0.75.
        const float unit = singleDuration / totalUnits;
        for (AnimationFrame* frame : frames) {
            _splitTimes.push_back(accumulated * unit / singleDuration);
            accumulated += frame->getDelayUnits();
        }
    } else {
        // A loop of no time: the fractions any positive duration would give.
        for (AnimationFrame* frame : frames) {
            // With no units at all every frame starts at 0, which avoids dividing by zero.
            _splitTimes.push_back(totalUnits != 0.0f ? accumulated / totalUnits : 0.0f);
            accumulated += frame->getDelayUnits();
        }
    }
    return true;
}

// Only the animation changes here. The duration and split times still come from initWithAnimation,
// so a different timing needs a new initialisation.
void Animate::setAnimation(Animation* animation)
{
    _animation = animation;
}

void Animate::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    _origFrame.reset();
    auto* sprite = dynamic_cast<Sprite*>(target);
    if (!sprite)
        log("Animate::startWithTarget: the target is not a sprite; the animation shows nothing");
    if (sprite && _animation && _animation->getRestoreOriginalFrame())
        _origFrame = sprite->getSpriteFrame();
    _nextFrame = 0;
    _executedLoops = 0;
}

void Animate::stop()
{
    auto* sprite = dynamic_cast<Sprite*>(_target.get());
    if (sprite && _animation && _animation->getRestoreOriginalFrame() && _origFrame) {
        // The blend function is put back after the frame change, so the sprite keeps its own
        // blending whatever the new frame brings.
        const BlendFunc blend = sprite->getBlendFunc();
        sprite->setSpriteFrame(_origFrame.get());
        sprite->setBlendFunc(blend);
    }
    ActionInterval::stop();
}

void Animate::update(float t)
{
    auto* sprite = dynamic_cast<Sprite*>(_target.get());
    if (!sprite || !_animation)
        return;
    // A progress of 1 is not wrapped: fmod would turn it into 0 and the last frames still due
    // would not be shown.
    if (t < 1.0f) {
        // With 3 loops, a progress of 0.5 becomes 1.5: one loop done, and half of the second.
        t *= static_cast<float>(_animation->getLoops());
        // Compared as floats: a loop count beyond the integer range must not
        // be converted.
        if (std::floor(t) > static_cast<float>(_executedLoops)) {
            // A new loop begins again at frame 0; frames of the previous loop that were not
            // reached are passed over.
            _nextFrame = 0;
            ++_executedLoops;
        }
        t = std::fmod(t, 1.0f);
    }
    // A handler of a shown frame may replace the frames or the animation:
    // both are held across it and the frame list is read again each step.
    Animation* animation = _animation.get();
    animation->retain();
    // Every frame that is due is shown, not just the latest, so a long tick still announces the
    // ones in between. With starts 0, 0.25 and 0.75, frame 1 next and t at 0.8, frames 1 and 2 are
    // both shown.
    for (int i = _nextFrame;; ++i) {
        const Vector<AnimationFrame*>& frames = animation->getFrames();
        // Frames added to the animation after the start have no split time.
        const int timed = std::min(static_cast<int>(frames.size()), static_cast<int>(_splitTimes.size()));
        if (i >= timed || _splitTimes[static_cast<size_t>(i)] > t)
            break;
        AnimationFrame* frame = frames.at(i);
        const BlendFunc blend = sprite->getBlendFunc();
        _currFrameIndex = i;
        sprite->setSpriteFrame(frame->getSpriteFrame());
        sprite->setBlendFunc(blend);
        _nextFrame = i + 1;
        if (!frame->getUserInfo().empty()) {
            // The announcement refers to the user information inside the frame, so the frame must
            // outlive a handler that drops it from the list.
            frame->retain();
            announceFrame(frame->getUserInfo());
            frame->release();
            // The handler may also have taken the sprite away.
            if (_animation.get() != animation || _target != sprite)
                break;
        }
    }
    animation->release();
}

void Animate::announceFrame(const ValueMap& userInfo)
{
    // One event object is made at the first announcement and used again for later ones.
    if (!_frameDisplayedEvent)
        _frameDisplayedEvent.reset(new EventCustom(FRAME_DISPLAYED_EVENT));
    _frameDisplayedInfo.target = _target;
    _frameDisplayedInfo.userInfo = &userInfo;
    _frameDisplayedEvent->setUserData(&_frameDisplayedInfo);
    Director::getInstance()->getEventDispatcher()->dispatchEvent(_frameDisplayedEvent.get());
    // The information holds only for the dispatch.
    _frameDisplayedInfo.target.reset();
    _frameDisplayedInfo.userInfo = nullptr;
}

Animate* Animate::reverse() const
{
    // Never initialised: nothing to reverse.
    if (!_animation)
        return nullptr;
    const Vector<AnimationFrame*>& frames = _animation->getFrames();
    // Each clone keeps its own delay units, so the timing is mirrored too: units 1, 3 with starts
    // 0, 0.25 become 3, 1 with starts 0, 0.75.
    Vector<AnimationFrame*> reversed(frames.size());
    for (ssize_t i = frames.size() - 1; i >= 0; --i) {
        AnimationFrame* frame = frames.at(i);
        if (!frame)
            break;
        reversed.pushBack(frame->clone());
    }
    Animation* animation = Animation::create(reversed, _animation->getDelayPerUnit(), _animation->getLoops());
    animation->setRestoreOriginalFrame(_animation->getRestoreOriginalFrame());
    return create(animation);
}

Animate* Animate::clone() const
{
    // The cloned animation shares its frame objects with this one, but the new action computes its
    // own split times and starts with fresh playback state.
    return _animation ? create(_animation->clone()) : nullptr;
}

} // namespace veved2d
