/*
 * Stores the frames of an animation together with the numbers its length is computed from. The
 * total of delay units is kept as a running sum while frames are added, and the duration is that
 * sum times the delay per unit. Frames given as a sprite frame, an image file or a texture
 * rectangle all pass through addSpriteFrame, which appends the frame and raises the sum together.
 * The factories return autoreleased objects, so a caller that keeps one must retain it.
 */
#include "engine/scene2d/actions/Animation.h"

#include "engine/base/Director.h"
#include "engine/renderer/textures/Texture2D.h"
#include "engine/renderer/textures/TextureCache.h"
#include "engine/scene2d/sprites/SpriteFrame.h"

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
    _spriteFrame.reset();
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
    _spriteFrame = spriteFrame;
}

AnimationFrame* AnimationFrame::clone() const
{
    auto* frame = new AnimationFrame();
    // The sprite frame is cloned as well, when there is one, so replacing or altering it in the
    // copy leaves this frame's own object alone.
    frame->initWithSpriteFrame(_spriteFrame ? _spriteFrame->clone() : nullptr, _delayUnits, _userInfo);
    frame->autorelease();
    return frame;
}

Animation* Animation::create()
{
    auto* animation = new Animation();
    animation->init();
    animation->autorelease();
    return animation;
}

Animation* Animation::create(const Vector<AnimationFrame*>& frames, float delayPerUnit, unsigned int loops)
{
    auto* animation = new Animation();
    animation->initWithAnimationFrames(frames, delayPerUnit, loops);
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
    // The field itself starts at 0, and an Animate multiplies its duration by the loop count, so
    // an animation that skips every init would last no time.
    _loops = 1;
    return true;
}

bool Animation::initWithAnimationFrames(const Vector<AnimationFrame*>& frames, float delayPerUnit, unsigned int loops)
{
    _delayPerUnit = delayPerUnit;
    _loops = loops;
    // A copy first: the list handed in may be this animation's own.
    const Vector<AnimationFrame*> list = frames;
    _frames = list;
    // The sum continues from the total already held, which is 0 on a new object. Units 1, 2, 1
    // make 4, and at 0.25 s per unit a loop takes 1 s.
    for (AnimationFrame* frame : list)
        _totalDelayUnits += frame->getDelayUnits();
    return true;
}

bool Animation::initWithSpriteFrames(const Vector<SpriteFrame*>& frames, float delay, unsigned int loops)
{
    _delayPerUnit = delay;
    _loops = loops;
    // Each sprite frame counts as one unit, so on a new animation 3 frames at 0.2 s last 0.6 s.
    for (SpriteFrame* frame : frames)
        addSpriteFrame(frame);
    return true;
}

void Animation::addSpriteFrame(SpriteFrame* frame)
{
    _frames.pushBack(AnimationFrame::create(frame, 1.0f, ValueMap()));
    // getDuration relies on this sum, so it must grow with the list.
    _totalDelayUnits += 1.0f;
}

void Animation::addSpriteFrameWithFile(const std::string& filename)
{
    Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(filename);
    if (!texture)
        return;
    const Size size = texture->getContentSize();
    addSpriteFrame(SpriteFrame::createWithTexture(texture, Rect(0.0f, 0.0f, size.width, size.height)));
}

void Animation::addSpriteFrameWithTexture(Texture2D* texture, const Rect& rect)
{
    addSpriteFrame(SpriteFrame::createWithTexture(texture, rect));
}

Animation* Animation::clone() const
{
    auto* animation = new Animation();
    // The list is copied but its frame objects are shared: new delay units set on a frame show in
    // both animations, while each keeps the total it had. The copy's total is summed afresh from
    // the frames as they are now.
    animation->initWithAnimationFrames(_frames, _delayPerUnit, _loops);
    // The init call takes no restore flag, so it is carried over separately.
    animation->setRestoreOriginalFrame(_restoreOriginalFrame);
    animation->autorelease();
    return animation;
}

} // namespace veved2d
