/*
 * Holds the values of timeline key frames and the interface by which they are entered, eased and
 * copied. The base class keeps the index, tween settings, node and timeline link; the derived
 * kinds add the value they set and, where it can be eased, the difference to the next frame. A
 * frame gets its node and timeline first, then onEnter, then apply as time passes. Changing a
 * value after onEnter does not renew the stored difference until the frame is entered again.
 */
#pragma once

// Key frames of a timeline. Entering a frame sets its value on the node and
// remembers the difference to the next key frame; applying it sets the
// value eased by the fraction of the interval that has passed.

#include "engine/base/Ref.h"
#include "engine/base/Retained.h"
#include "engine/base/WeakRef.h"
#include "engine/base/math/Color.h"
#include "engine/base/math/Vec2.h"
#include "engine/renderer/RenderTypes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace veved2d {
class Node;
class Sprite;
} // namespace veved2d

namespace vevedstudio {
namespace timeline {

class Timeline;
class ActionTimeline;

// Base of the key frames. A derived kind has to supply onEnter and clone, and overrides onApply
// only if its value moves between key frames.
class Frame : public veved2d::Ref {
public:
    // Defined out of line, where Node is a complete type and can be released.
    ~Frame() override;

    // Stores the number alone. The timeline is not told, so a list ordered by index is not sorted
    // again by this call.
    virtual void setFrameIndex(unsigned int frameIndex) { _frameIndex = frameIndex; }
    virtual unsigned int getFrameIndex() const { return _frameIndex; }
    virtual void setTimeline(Timeline* timeline);
    virtual Timeline* getTimeline() const;
    // The frame keeps its node alive while it holds it.
    virtual void setNode(veved2d::Node* node);
    virtual veved2d::Node* getNode() const { return _node.get(); }
    // Turning this off makes apply return at once, so the value jumps from key frame to key frame.
    virtual void setTween(bool tween) { _tween = tween; }
    virtual bool isTween() const { return _tween; }
    // Chooses the easing curve. Types 0 and 10000 leave the fraction linear.
    virtual void setTweenType(const int& tweenType) { _tweenType = tweenType; }
    virtual int getTweenType() const { return _tweenType; }
    // Keeps a copy of the list. Its length is not checked here but in tweenPercent, which leaves
    // out a list too short for the type, so type and list can be set in either order.
    virtual void setEasingParams(const std::vector<float>& easingParams) { _easingParams = easingParams; }
    virtual const std::vector<float>& getEasingParams() const { return _easingParams; }
    // Tells the caller that the frame also wants to be entered when playback steps past its index
    // instead of landing on it.
    virtual bool isEnterWhenPassed() { return _enterWhenPassed; }

    // nextFrame may be null or of another kind; the tweening kinds then take a difference of 0 and
    // hold their value. Of the kinds here, only EventFrame reads currentFrameIndex.
    virtual void onEnter(Frame* nextFrame, int currentFrameIndex) = 0;
    // Expects the fraction of the interval that has passed, with 0 at this frame and 1 at the
    // next, and a frame that has been entered.
    virtual void apply(float percent);
    // The copy has the value and tween settings but no node or timeline. It is autoreleased, so
    // the caller has to retain it to keep it.
    virtual Frame* clone() = 0;

protected:
    Frame() = default;

    // Empty rather than pure, so kinds that merely switch a value on entry need not override it.
    // The fraction it gets is already eased.
    virtual void onApply(float) {}
    virtual float tweenPercent(float percent);
    virtual void emitEvent();
    virtual void cloneProperty(Frame* frame);

    unsigned int _frameIndex = 0;
    bool _tween = true;
    // Off by default; EventFrame::init turns it on, so that an event is not lost when a step jumps
    // over it.
    bool _enterWhenPassed = false;
    int _tweenType = 0;
    std::vector<float> _easingParams;
    // The timeline holds its frames: the link back is weak.
    veved2d::WeakRef<Timeline> _timeline;
    veved2d::Retained<veved2d::Node> _node;
};

// Shows or hides the node on entry, with nothing in between.
class VisibleFrame : public Frame {
public:
    static VisibleFrame* create();
    void onEnter(Frame* nextFrame, int currentFrameIndex) override;
    Frame* clone() override;
    void setVisible(bool visible) { _visible = visible; }
    bool isVisible() const { return _visible; }

protected:
    bool _visible = true;
};

// Swaps the picture of a sprite on entry while keeping the sprite's blend function.
class TextureFrame : public Frame {
public:
    static TextureFrame* create();
    void setNode(veved2d::Node* node) override;
    void onEnter(Frame* nextFrame, int currentFrameIndex) override;
    Frame* clone() override;
    void setTextureName(const std::string& textureName) { _textureName = textureName; }
    const std::string& getTextureName() const { return _textureName; }

protected:
    // Plain: the node as a sprite, the same object as _node, which retains it.
    veved2d::Sprite* _sprite = nullptr;
    std::string _textureName;
};

// Turns the node evenly from its own angle to that of the next frame. The plain difference is
// used, so going from 350 to 10 turns back through 340 degrees, not on through 20.
class RotationFrame : public Frame {
public:
    static RotationFrame* create();
    void onEnter(Frame* nextFrame, int currentFrameIndex) override;
    Frame* clone() override;
    void setRotation(float rotation) { _rotation = rotation; }
    float getRotation() const { return _rotation; }

protected:
    void onApply(float percent) override;
    float _rotation = 0;
    // Valid from onEnter on; until then it is 0 and onApply leaves the node alone.
    float _betweenRotation = 0;
};

// Eases the skew of the two axes separately. The fields are protected because RotationSkewFrame
// reuses them.
class SkewFrame : public Frame {
public:
    static SkewFrame* create();
    void onEnter(Frame* nextFrame, int currentFrameIndex) override;
    Frame* clone() override;
    void setSkewX(float skewX) { _skewX = skewX; }
    float getSkewX() const { return _skewX; }
    void setSkewY(float skewY) { _skewY = skewY; }
    float getSkewY() const { return _skewY; }

protected:
    void onApply(float percent) override;
    // The next frame's differences, 0 when it is of another kind.
    void takeDifferences(Frame* nextFrame);
    float _skewX = 0;
    float _skewY = 0;
    float _betweenSkewX = 0;
    float _betweenSkewY = 0;
};

// Reuses the values and setters of SkewFrame but drives the rotation skew of the node, so entry,
// easing and copying are all overridden.
class RotationSkewFrame : public SkewFrame {
public:
    static RotationSkewFrame* create();
    void onEnter(Frame* nextFrame, int currentFrameIndex) override;
    Frame* clone() override;

protected:
    void onApply(float percent) override;
};

class PositionFrame : public Frame {
public:
    static PositionFrame* create();
    void onEnter(Frame* nextFrame, int currentFrameIndex) override;
    Frame* clone() override;
    void setPosition(const veved2d::Vec2& position) { _position = position; }
    const veved2d::Vec2& getPosition() const { return _position; }
    // Changes one coordinate and keeps the other, so x and y can be loaded one after the other.
    void setX(float x) { _position.x = x; }
    float getX() const { return _position.x; }
    void setY(float y) { _position.y = y; }
    float getY() const { return _position.y; }

protected:
    void onApply(float percent) override;
    veved2d::Vec2 _position;
    float _betweenX = 0;
    float _betweenY = 0;
};

// Starts at a scale of 1 on both axes, so a frame whose values were not set shows the node at its
// natural size.
class ScaleFrame : public Frame {
public:
    static ScaleFrame* create();
    void onEnter(Frame* nextFrame, int currentFrameIndex) override;
    Frame* clone() override;
    // Overwrites both axes; a differing value for one of them has to be set after this call.
    void setScale(float scale) { _scaleX = _scaleY = scale; }
    void setScaleX(float scaleX) { _scaleX = scaleX; }
    float getScaleX() const { return _scaleX; }
    void setScaleY(float scaleY) { _scaleY = scaleY; }
    float getScaleY() const { return _scaleY; }

protected:
    void onApply(float percent) override;
    float _scaleX = 1;
    float _scaleY = 1;
    float _betweenScaleX = 0;
    float _betweenScaleY = 0;
};

class AnchorPointFrame : public Frame {
public:
    static AnchorPointFrame* create();
    void onEnter(Frame* nextFrame, int currentFrameIndex) override;
    Frame* clone() override;
    void setAnchorPoint(const veved2d::Vec2& point) { _anchorPoint = point; }
    const veved2d::Vec2& getAnchorPoint() const { return _anchorPoint; }

protected:
    void onApply(float percent) override;
    veved2d::Vec2 _betweenAnchorPoint;
    // The middle of the node, used when no anchor point has been set.
    veved2d::Vec2 _anchorPoint{0.5f, 0.5f};
};

// Kept as a plain int in InnerActionFrame, so its setter takes other numbers too; those start
// nothing.
enum InnerActionType { LoopAction, NoLoopAction, SingleFrame };

// A chain of jumps (inner-action frames entered by the jumps of others,
// within one step or one call) is bounded: a frame entered again while its
// own jump runs does nothing, and at most kMaxNestedJumps jumps nest. A cut
// logs one line, once per frame (the frames of the chain cut count as
// logged); the action stays where the last jump put it.
class InnerActionFrame : public Frame {
public:
    // A reserved animation name that plays the whole inner action, whatever animations it defines.
    static const std::string AnimationAllName;
    // Nested jumps use the call stack, so this also bounds its depth: the 16th jump still runs and
    // a 17th is cut.
    static constexpr int kMaxNestedJumps = 16;

    static InnerActionFrame* create();
    void onEnter(Frame* nextFrame, int currentFrameIndex) override;
    Frame* clone() override;

    void setInnerActionType(int type) { _innerActionType = type; }
    int getInnerActionType() const { return _innerActionType; }
    // Has to be called before the range or the name is set: the index setters work only while this
    // is false, the name setter only while it is true.
    void setEnterWithName(bool isEnterWithName) { _enterWithName = isEnterWithName; }
    void setStartFrameIndex(int frameIndex);
    int getStartFrameIndex() const { return _startFrameIndex; }
    void setEndFrameIndex(int frameIndex);
    int getEndFrameIndex() const { return _endFrameIndex; }
    void setAnimationName(const std::string& animationName);
    void setSingleFrameIndex(int frameIndex) { _singleFrameIndex = frameIndex; }
    int getSingleFrameIndex() const { return _singleFrameIndex; }

protected:
    // Together with the index of 0 below, an unset frame moves the inner action to its first frame
    // and pauses it there.
    int _innerActionType = SingleFrame;
    int _startFrameIndex = 0;
    int _endFrameIndex = 0;
    int _singleFrameIndex = 0;
    std::string _animationName;
    bool _enterWithName = false;

private:
    void jump(ActionTimeline* innerAction);
    // Logs the cut of a chain, unless this frame's was logged.
    void cutChain(const char* why);

    bool _jumping = false; // this frame's jump runs
    // Nothing clears it again, so a frame in a loop that is cut on each round logs once in its
    // life. A clone starts with it false.
    bool _cutLogged = false;
};

// Eases the three channels on their own and sets them on the node in one call.
class ColorFrame : public Frame {
public:
    static ColorFrame* create();
    void onEnter(Frame* nextFrame, int currentFrameIndex) override;
    Frame* clone() override;
    void setColor(const veved2d::Color3B& color) { _color = color; }
    const veved2d::Color3B& getColor() const { return _color; }

protected:
    void onApply(float percent) override;
    veved2d::Color3B _color{255, 255, 255};
    // Signed ints, because a channel may fall: 255 to 0 needs -255, which does not fit the type of
    // the channel.
    int _betweenRed = 0;
    int _betweenGreen = 0;
    int _betweenBlue = 0;
};

// Eases the opacity of the node between two values from 0 to 255.
class AlphaFrame : public Frame {
public:
    static AlphaFrame* create();
    void onEnter(Frame* nextFrame, int currentFrameIndex) override;
    Frame* clone() override;
    void setAlpha(std::uint8_t alpha) { _alpha = alpha; }
    std::uint8_t getAlpha() const { return _alpha; }

protected:
    void onApply(float percent) override;
    std::uint8_t _alpha = 255;
    // Wider than the alpha itself so that fading out, such as 255 to 55 with -200, keeps its sign.
    int _betweenAlpha = 0;
};

// Sends itself to the listeners of the timeline's action and changes nothing on the node. Use
// create, as a frame built without init lacks the flag for being entered when passed.
class EventFrame : public Frame {
public:
    static EventFrame* create();
    void init();
    void setNode(veved2d::Node* node) override;
    void onEnter(Frame* nextFrame, int currentFrameIndex) override;
    Frame* clone() override;
    void setEvent(const std::string& event) { _event = event; }
    const std::string& getEvent() const { return _event; }

protected:
    std::string _event;
};

// Sets the local z order on entry; being a whole number that decides drawing order, it is not
// eased.
class ZOrderFrame : public Frame {
public:
    static ZOrderFrame* create();
    void onEnter(Frame* nextFrame, int currentFrameIndex) override;
    Frame* clone() override;
    void setZOrder(int zorder) { _zorder = zorder; }
    int getZOrder() const { return _zorder; }

protected:
    int _zorder = 0;
};

// Acts only on nodes that offer a blend function and passes over the others.
class BlendFuncFrame : public Frame {
public:
    static BlendFuncFrame* create();
    void onEnter(Frame* nextFrame, int currentFrameIndex) override;
    Frame* clone() override;
    void setBlendFunc(const veved2d::BlendFunc& blendFunc) { _blendFunc = blendFunc; }
    const veved2d::BlendFunc& getBlendFunc() const { return _blendFunc; }

protected:
    veved2d::BlendFunc _blendFunc{1, 771};
};

// Starts or stops a playable node, or a playable component attached to it under
// PLAYABLE_EXTENTION.
class PlayableFrame : public Frame {
public:
    static const std::string PLAYABLE_EXTENTION;
    static const std::string START_ACT;
    static const std::string STOP_ACT;

    static PlayableFrame* create();
    void onEnter(Frame* nextFrame, int currentFrameIndex) override;
    Frame* clone() override;
    void setPlayableAct(const std::string& playableAct) { _playableAct = playableAct; }
    const std::string& getPlayableAct() const { return _playableAct; }

protected:
    // Compared as text on entry, so it has to equal START_ACT or STOP_ACT exactly, including case.
    std::string _playableAct;
};

} // namespace timeline
} // namespace vevedstudio
