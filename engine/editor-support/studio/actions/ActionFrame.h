#pragma once

// One key frame of an older UI animation track: a target value of one kind
// (move, scale, rotation, tint, fade), its index on the time line and its
// easing; it turns itself into the interval action that reaches it.

#include "engine/base/Ref.h"
#include "engine/base/math/Color.h"
#include "engine/base/math/Vec2.h"

#include <vector>

namespace veved2d {
class ActionInterval;
}

namespace vevedstudio {

enum FrameType {
    kKeyframeMove = 0,
    kKeyframeScale,
    kKeyframeRotate,
    kKeyframeTint,
    kKeyframeFade,
    kKeyframeMax
};

class ActionFrame : public veved2d::Ref {
public:
    ActionFrame() = default;
    ~ActionFrame() override = default;

    // The action that reaches this frame; `srcFrame` is the frame before it.
    virtual veved2d::ActionInterval* getAction(float duration, ActionFrame* srcFrame);
    virtual veved2d::ActionInterval* getAction(float duration);
    virtual void setEasingParameter(const std::vector<float>& parameter);
    // The action in the wrapper of the easing type; null for null.
    virtual veved2d::ActionInterval* getEasingAction(veved2d::ActionInterval* action);

    int getFrameType() const { return _frameType; }
    void setFrameType(int frameType) { _frameType = frameType; }
    int getFrameIndex() const { return _frameIndex; }
    void setFrameIndex(int index) { _frameIndex = index; }
    float getFrameTime() const { return _frameTime; }
    void setFrameTime(float time) { _frameTime = time; }
    int getEasingType() const { return _easingType; }
    void setEasingType(int easingType) { _easingType = easingType; }
    const std::vector<float>& getEasingParameter() const { return _easingParameter; }

protected:
    int _frameType = 0;
    int _frameIndex = 0;
    float _frameTime = 0;
    int _easingType = 0;
    std::vector<float> _easingParameter;
};

class ActionMoveFrame : public ActionFrame {
public:
    ActionMoveFrame() { _frameType = kKeyframeMove; }
    veved2d::ActionInterval* getAction(float duration) override;
    using ActionFrame::getAction;
    void setPosition(const veved2d::Vec2& position) { _position = position; }
    veved2d::Vec2 getPosition() const { return _position; }

private:
    veved2d::Vec2 _position;
};

class ActionScaleFrame : public ActionFrame {
public:
    ActionScaleFrame() { _frameType = kKeyframeScale; }
    veved2d::ActionInterval* getAction(float duration) override;
    using ActionFrame::getAction;
    void setScaleX(float scale) { _scaleX = scale; }
    float getScaleX() const { return _scaleX; }
    void setScaleY(float scale) { _scaleY = scale; }
    float getScaleY() const { return _scaleY; }

private:
    float _scaleX = 1;
    float _scaleY = 1;
};

class ActionRotationFrame : public ActionFrame {
public:
    ActionRotationFrame() { _frameType = kKeyframeRotate; }
    // With the previous rotation frame: a rotate-by of the difference.
    veved2d::ActionInterval* getAction(float duration, ActionFrame* srcFrame) override;
    veved2d::ActionInterval* getAction(float duration) override;
    void setRotation(float rotation) { _rotation = rotation; }
    float getRotation() const { return _rotation; }

private:
    float _rotation = 0;
};

class ActionTintFrame : public ActionFrame {
public:
    ActionTintFrame() { _frameType = kKeyframeTint; }
    veved2d::ActionInterval* getAction(float duration) override;
    using ActionFrame::getAction;
    void setColor(const veved2d::Color3B& color) { _color = color; }
    veved2d::Color3B getColor() const { return _color; }

private:
    veved2d::Color3B _color{255, 255, 255};
};

class ActionFadeFrame : public ActionFrame {
public:
    ActionFadeFrame() { _frameType = kKeyframeFade; }
    veved2d::ActionInterval* getAction(float duration) override;
    using ActionFrame::getAction;
    void setOpacity(int opacity) { _opacity = static_cast<float>(opacity); }
    int getOpacity() const { return static_cast<int>(_opacity); }

private:
    float _opacity = 255;
};

} // namespace vevedstudio
