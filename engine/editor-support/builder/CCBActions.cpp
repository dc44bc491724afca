/*
 * Supplies the bodies of the small actions that animation tracks are built from. The ease forwards
 * a fixed progress to its inner action, the angle helpers plug into the rotation template, which
 * reads the value at the start and writes it on updates, and the two instant actions do their work
 * when update is called.
 */
#include "engine/editor-support/builder/CCBActions.h"

#include "engine/audio/SimpleAudioEngine.h"
#include "engine/scene2d/nodes/Node.h"
#include "engine/scene2d/sprites/Sprite.h"
#include "engine/scene2d/sprites/SpriteFrame.h"

namespace vevedbuilder {

using veved2d::initAutoreleased;

// CCBEaseInstant

CCBEaseInstant* CCBEaseInstant::create(veved2d::ActionInterval* action)
{
    return initAutoreleased(new CCBEaseInstant(), [&](CCBEaseInstant* e) { return e->initWithAction(action); });
}

CCBEaseInstant* CCBEaseInstant::reverse() const
{
    // Without an inner action there is nothing to turn round, so the caller must expect null.
    if (!_inner)
        return nullptr;
    auto* inner = dynamic_cast<veved2d::ActionInterval*>(_inner->reverse());
    return create(inner);
}

CCBEaseInstant* CCBEaseInstant::clone() const
{
    return create(_inner.get());
}

void CCBEaseInstant::update(float dt)
{
    if (!_inner)
        return;
    // Time 0 already counts as the end, so the inner action reaches its final state on the first
    // update instead of moving towards it.
    _inner->update(dt < 0.0f ? 0.0f : 1.0f);
}

// The angles of the rotations

float CCBRotationAngle::get(veved2d::Node* node)
{
    return node->getRotation();
}

// Receives angles that are not wrapped to a full turn: from 350 to 10 the difference is -340, so
// half-way this gets 180.
void CCBRotationAngle::set(veved2d::Node* node, float angle)
{
    node->setRotation(angle);
}

float CCBRotationSkewXAngle::get(veved2d::Node* node)
{
    return node->getRotationSkewX();
}

void CCBRotationSkewXAngle::set(veved2d::Node* node, float angle)
{
    node->setRotationSkewX(angle);
}

float CCBRotationSkewYAngle::get(veved2d::Node* node)
{
    return node->getRotationSkewY();
}

void CCBRotationSkewYAngle::set(veved2d::Node* node, float angle)
{
    node->setRotationSkewY(angle);
}

// CCBSetSpriteFrame

CCBSetSpriteFrame* CCBSetSpriteFrame::create(veved2d::SpriteFrame* spriteFrame)
{
    return initAutoreleased(new CCBSetSpriteFrame(),
                            [&](CCBSetSpriteFrame* a) { return a->initWithSpriteFrame(spriteFrame); });
}

bool CCBSetSpriteFrame::initWithSpriteFrame(veved2d::SpriteFrame* spriteFrame)
{
    _spriteFrame = spriteFrame;
    return true;
}

CCBSetSpriteFrame::~CCBSetSpriteFrame()
{
    _spriteFrame.reset();
}

void CCBSetSpriteFrame::update(float time)
{
    ActionInstant::update(time);
    if (!_spriteFrame)
        return;
    if (auto* sprite = dynamic_cast<veved2d::Sprite*>(_target.get()))
        sprite->setSpriteFrame(_spriteFrame.get());
}

CCBSetSpriteFrame* CCBSetSpriteFrame::reverse() const
{
    // The frame shown before is not recorded, so the reverse sets the same frame again.
    return create(_spriteFrame.get());
}

CCBSetSpriteFrame* CCBSetSpriteFrame::clone() const
{
    return create(_spriteFrame.get());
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
    // The reverse plays the same sound forwards, so a reversed track keeps its effects.
    return create(_soundFile);
}

CCBSoundEffect* CCBSoundEffect::clone() const
{
    return create(_soundFile);
}

} // namespace vevedbuilder
