/*
 * Builds frame animations as lists of timed sprite frames. Each sprite frame added to an Animation
 * is wrapped in its own AnimationFrame, and the total of delay units grows with it. The create
 * functions return autoreleased objects, so a caller that keeps one must retain it.
 */
#include "engine/scene2d/effects/Animation.h"

#include "engine/scene2d/SpriteFrame.h"

namespace veved2d {

AnimationFrame* AnimationFrame::create(SpriteFrame* spriteFrame, float delayUnits, const ValueMap& userInfo)
{
    auto* frame = new AnimationFrame();
    frame->initWithSpriteFrame(spriteFrame, delayUnits, userInfo);
    frame->autorelease();
    return frame;
}

AnimationFrame::AnimationFrame() = default;

AnimationFrame::~AnimationFrame()
{
    // Gives back the reference that setSpriteFrame took, as the raw pointer does not do so itself.
    if (_spriteFrame)
        _spriteFrame->release();
}

bool AnimationFrame::initWithSpriteFrame(SpriteFrame* spriteFrame, float delayUnits, const ValueMap& userInfo)
{
    setSpriteFrame(spriteFrame);
    _delayUnits = delayUnits;
    _userInfo = userInfo;
    return true;
}

void AnimationFrame::setSpriteFrame(SpriteFrame* spriteFrame)
{
    // The order matters when the same frame is set again: releasing first could destroy it.
    replaceRetained(_spriteFrame, spriteFrame);
}

Animation* Animation::create()
{
    auto* animation = new Animation();
    animation->init();
    animation->autorelease();
    return animation;
}

Animation* Animation::createWithSpriteFrames(const Vector<SpriteFrame*>& frames, float delay, unsigned int loops)
{
    auto* animation = new Animation();
    animation->initWithSpriteFrames(frames, delay, loops);
    animation->autorelease();
    return animation;
}

Animation::Animation() = default;

Animation::~Animation() = default;

bool Animation::init()
{
    _delayPerUnit = 0.0f;
    _loops = 1;
    return true;
}

bool Animation::initWithSpriteFrames(const Vector<SpriteFrame*>& frames, float delay, unsigned int loops)
{
    _delayPerUnit = delay;
    _loops = loops;
    // Appends to the frames already held: three frames on a new animation make a total of 3 units,
    // whatever the delay per unit.
    for (SpriteFrame* frame : frames)
        addSpriteFrame(frame);
    return true;
}

void Animation::addSpriteFrame(SpriteFrame* frame)
{
    _frames.pushBack(AnimationFrame::create(frame, 1.0f, ValueMap()));
    _totalDelayUnits += 1.0f;
}

} // namespace veved2d
