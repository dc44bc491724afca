#include "engine/editor-support/builder/CCBActions.h"

#include "engine/audio/SimpleAudioEngine.h"
#include "engine/scene2d/Node.h"
#include "engine/scene2d/Sprite.h"
#include "engine/scene2d/SpriteFrame.h"

namespace vevedbuilder {

using veved2d::initAutoreleased;

// CCBEaseInstant

CCBEaseInstant* CCBEaseInstant::create(veved2d::ActionInterval* action)
{
    return initAutoreleased(new CCBEaseInstant(), [&](CCBEaseInstant* e) { return e->initWithAction(action); });
}

CCBEaseInstant* CCBEaseInstant::reverse() const
{
    if (!_inner)
        return nullptr;
    auto* inner = dynamic_cast<veved2d::ActionInterval*>(_inner->reverse());
    return create(inner);
}

CCBEaseInstant* CCBEaseInstant::clone() const
{
    return create(_inner);
}

void CCBEaseInstant::update(float dt)
{
    if (!_inner)
        return;
    _inner->update(dt < 0.0f ? 0.0f : 1.0f);
}

// CCBRotateTo and its skew variants

CCBRotateTo* CCBRotateTo::create(float duration, float angle)
{
    return initAutoreleased(new CCBRotateTo(), [&](CCBRotateTo* r) { return r->initWithDurationAndAngle(duration, angle); });
}

bool CCBRotateTo::initWithDurationAndAngle(float duration, float angle)
{
    if (!initWithDuration(duration))
        return false;
    _dstAngle = angle;
    return true;
}

CCBRotateTo* CCBRotateTo::reverse() const
{
    return nullptr;
}

CCBRotateTo* CCBRotateTo::clone() const
{
    return create(_duration, _dstAngle);
}

void CCBRotateTo::startWithTarget(veved2d::Node* target)
{
    ActionInterval::startWithTarget(target);
    _startAngle = target ? angleOf(target) : 0.0f;
    _diffAngle = _dstAngle - _startAngle;
}

void CCBRotateTo::update(float time)
{
    if (_target)
        setAngle(_target, _startAngle + _diffAngle * time);
}

float CCBRotateTo::angleOf(veved2d::Node* target) const
{
    return target->getRotation();
}

void CCBRotateTo::setAngle(veved2d::Node* target, float angle) const
{
    target->setRotation(angle);
}

CCBRotateXTo* CCBRotateXTo::create(float duration, float angle)
{
    return initAutoreleased(new CCBRotateXTo(), [&](CCBRotateXTo* r) { return r->initWithDurationAndAngle(duration, angle); });
}

CCBRotateXTo* CCBRotateXTo::reverse() const
{
    return nullptr;
}

CCBRotateXTo* CCBRotateXTo::clone() const
{
    return create(_duration, _dstAngle);
}

float CCBRotateXTo::angleOf(veved2d::Node* target) const
{
    return target->getRotationSkewX();
}

void CCBRotateXTo::setAngle(veved2d::Node* target, float angle) const
{
    target->setRotationSkewX(angle);
}

CCBRotateYTo* CCBRotateYTo::create(float duration, float angle)
{
    return initAutoreleased(new CCBRotateYTo(), [&](CCBRotateYTo* r) { return r->initWithDurationAndAngle(duration, angle); });
}

CCBRotateYTo* CCBRotateYTo::reverse() const
{
    return nullptr;
}

CCBRotateYTo* CCBRotateYTo::clone() const
{
    return create(_duration, _dstAngle);
}

float CCBRotateYTo::angleOf(veved2d::Node* target) const
{
    return target->getRotationSkewY();
}

void CCBRotateYTo::setAngle(veved2d::Node* target, float angle) const
{
    target->setRotationSkewY(angle);
}

// CCBSetSpriteFrame

CCBSetSpriteFrame* CCBSetSpriteFrame::create(veved2d::SpriteFrame* spriteFrame)
{
    return initAutoreleased(new CCBSetSpriteFrame(),
                            [&](CCBSetSpriteFrame* a) { return a->initWithSpriteFrame(spriteFrame); });
}

bool CCBSetSpriteFrame::initWithSpriteFrame(veved2d::SpriteFrame* spriteFrame)
{
    veved2d::replaceRetained(_spriteFrame, spriteFrame);
    return true;
}

CCBSetSpriteFrame::~CCBSetSpriteFrame()
{
    veved2d::releaseAndClear(_spriteFrame);
}

void CCBSetSpriteFrame::update(float time)
{
    ActionInstant::update(time);
    if (!_spriteFrame)
        return;
    if (auto* sprite = dynamic_cast<veved2d::Sprite*>(_target))
        sprite->setSpriteFrame(_spriteFrame);
}

CCBSetSpriteFrame* CCBSetSpriteFrame::reverse() const
{
    return create(_spriteFrame);
}

CCBSetSpriteFrame* CCBSetSpriteFrame::clone() const
{
    return create(_spriteFrame);
}

// CCBSoundEffect

CCBSoundEffect* CCBSoundEffect::create(const std::string& file)
{
    return initAutoreleased(new CCBSoundEffect(), [&](CCBSoundEffect* a) { return a->initWithSoundFile(file); });
}

bool CCBSoundEffect::initWithSoundFile(const std::string& file)
{
    _soundFile = file;
    return true;
}

void CCBSoundEffect::update(float time)
{
    ActionInstant::update(time);
    VevedAudio::SimpleAudioEngine::getInstance()->playEffect(_soundFile.c_str(), false, 1.0f, 0.0f, 1.0f);
}

CCBSoundEffect* CCBSoundEffect::reverse() const
{
    return create(_soundFile);
}

CCBSoundEffect* CCBSoundEffect::clone() const
{
    return create(_soundFile);
}

} // namespace vevedbuilder
