#pragma once

// The actions the animation manager builds tracks from: an ease that jumps
// to the end of its inner action, rotations that never take the shorter
// way, and instant sprite-frame and sound actions.

#include "engine/scene2d/actions/Action.h"
#include "engine/scene2d/actions/ActionEase.h"

#include <string>

namespace veved2d {
class SpriteFrame;
}

namespace vevedbuilder {

class CCBEaseInstant : public veved2d::ActionEase {
public:
    static CCBEaseInstant* create(veved2d::ActionInterval* action);

    CCBEaseInstant* reverse() const override;
    CCBEaseInstant* clone() const override;
    // 0 below 0, else 1.
    void update(float dt) override;
};

// The angle moves linearly from the start to the target, not normalised.
class CCBRotateTo : public veved2d::ActionInterval {
public:
    static CCBRotateTo* create(float duration, float angle);
    bool initWithDurationAndAngle(float duration, float angle);

    CCBRotateTo* reverse() const override;
    CCBRotateTo* clone() const override;
    void startWithTarget(veved2d::Node* target) override;
    void update(float time) override;

protected:
    // What the rotation reads and sets on the target.
    virtual float angleOf(veved2d::Node* target) const;
    virtual void setAngle(veved2d::Node* target, float angle) const;

    float _startAngle = 0.0f;
    float _dstAngle = 0.0f;
    float _diffAngle = 0.0f;
};

// The same on the rotation skew x.
class CCBRotateXTo : public CCBRotateTo {
public:
    static CCBRotateXTo* create(float duration, float angle);
    CCBRotateXTo* reverse() const override;
    CCBRotateXTo* clone() const override;

protected:
    float angleOf(veved2d::Node* target) const override;
    void setAngle(veved2d::Node* target, float angle) const override;
};

// The same on the rotation skew y.
class CCBRotateYTo : public CCBRotateTo {
public:
    static CCBRotateYTo* create(float duration, float angle);
    CCBRotateYTo* reverse() const override;
    CCBRotateYTo* clone() const override;

protected:
    float angleOf(veved2d::Node* target) const override;
    void setAngle(veved2d::Node* target, float angle) const override;
};

// Sets its frame on a sprite target; a null frame, or a target that is no
// sprite, changes nothing.
class CCBSetSpriteFrame : public veved2d::ActionInstant {
public:
    static CCBSetSpriteFrame* create(veved2d::SpriteFrame* spriteFrame);
    bool initWithSpriteFrame(veved2d::SpriteFrame* spriteFrame);
    ~CCBSetSpriteFrame() override;

    void update(float time) override;
    CCBSetSpriteFrame* reverse() const override;
    CCBSetSpriteFrame* clone() const override;

private:
    veved2d::SpriteFrame* _spriteFrame = nullptr;
};

// Plays its sound once through the simple audio engine.
class CCBSoundEffect : public veved2d::ActionInstant {
public:
    static CCBSoundEffect* create(const std::string& file);
    bool initWithSoundFile(const std::string& file);

    void update(float time) override;
    CCBSoundEffect* reverse() const override;
    CCBSoundEffect* clone() const override;

private:
    std::string _soundFile;
};

} // namespace vevedbuilder
