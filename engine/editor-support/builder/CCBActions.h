#pragma once

// The actions the animation manager builds tracks from: an ease that jumps
// to the end of its inner action, rotations that never take the shorter
// way, and instant sprite-frame and sound actions.

#include "engine/base/Retained.h"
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

// What the three rotations share: the angle moves linearly from the
// start to the target, not normalised. Angle reads and sets the rotated
// value on the target.
template <class Self, class Angle>
class CCBRotation : public veved2d::ActionInterval {
public:
    static Self* create(float duration, float angle)
    {
        return veved2d::initAutoreleased(new Self(), [&](Self* r) { return r->initWithDurationAndAngle(duration, angle); });
    }
    bool initWithDurationAndAngle(float duration, float angle)
    {
        if (!initWithDuration(duration))
            return false;
        _dstAngle = angle;
        return true;
    }

    // Null: a rotation to an angle has no reverse.
    veved2d::ActionInterval* reverse() const override { return nullptr; }
    veved2d::ActionInterval* clone() const override { return create(_duration, _dstAngle); }
    void startWithTarget(veved2d::Node* target) override
    {
        ActionInterval::startWithTarget(target);
        _startAngle = target ? Angle::get(target) : 0.0f;
        _diffAngle = _dstAngle - _startAngle;
    }
    void update(float time) override
    {
        if (_target)
            Angle::set(_target, _startAngle + _diffAngle * time);
    }

protected:
    float _startAngle = 0.0f;
    float _dstAngle = 0.0f;
    float _diffAngle = 0.0f;
};

struct CCBRotationAngle {
    static float get(veved2d::Node* node);
    static void set(veved2d::Node* node, float angle);
};
struct CCBRotationSkewXAngle {
    static float get(veved2d::Node* node);
    static void set(veved2d::Node* node, float angle);
};
struct CCBRotationSkewYAngle {
    static float get(veved2d::Node* node);
    static void set(veved2d::Node* node, float angle);
};

// The rotation.
class CCBRotateTo : public CCBRotation<CCBRotateTo, CCBRotationAngle> {};
// The rotation skew x.
class CCBRotateXTo : public CCBRotation<CCBRotateXTo, CCBRotationSkewXAngle> {};
// The rotation skew y.
class CCBRotateYTo : public CCBRotation<CCBRotateYTo, CCBRotationSkewYAngle> {};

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
    veved2d::Retained<veved2d::SpriteFrame> _spriteFrame;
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
