/*
 * Moves nodes along a timeline by writing key frame values to them. onEnter writes a frame's own
 * value and, for the tweening kinds, stores its difference to the next key frame; apply then eases
 * the passed fraction and hands it to onApply, which writes value plus difference times fraction.
 * So onEnter has to run before apply, or the differences are stale. Kinds without an onApply
 * change the node on entry alone. The shared state (index, tween settings, node, timeline) sits in
 * Frame, and clone copies the part of it that is not tied to a place.
 */
#include "engine/editor-support/studio/timeline/Frame.h"

#include "engine/base/CheckedNumbers.h"
#include "engine/base/KeepAlive.h"
#include "engine/base/Log.h"
#include "engine/editor-support/studio/timeline/ActionTimeline.h"
#include "engine/editor-support/studio/timeline/Timeline.h"
#include "engine/scene2d/nodes/Component.h"
#include "engine/scene2d/nodes/Node.h"
#include "engine/scene2d/nodes/Protocols.h"
#include "engine/scene2d/sprites/Sprite.h"
#include "engine/scene2d/sprites/SpriteFrameCache.h"
#include "engine/scene2d/actions/TweenFunction.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <new>
#include <vector>

namespace vevedstudio {
namespace timeline {

namespace {

// Gives null when the allocation fails. Otherwise the frame is autoreleased, so a caller that
// wants to keep it has to retain it.
template <class T>
T* createFrame()
{
    auto* frame = new (std::nothrow) T();
    if (frame)
        frame->autorelease();
    return frame;
}

// The next frame as this frame's kind; the frame itself when it is of
// another kind, so its differences come out 0.
template <class T>
T* sameKind(T* self, Frame* next)
{
    // A null next frame fails the cast as well, so the last key frame of a timeline can be entered
    // with null and simply holds its value.
    auto* typed = dynamic_cast<T*>(next);
    return typed ? typed : self;
}

} // namespace

// Without tween the node keeps what onEnter set, so stepped frames cost nothing between key
// frames.
void Frame::apply(float percent)
{
    if (!_tween)
        return;
    // Types 10000 and 0 skip the curve and pass the fraction on unchanged: a rotation from 10 to
    // 30 at 0.25 then gives 15.
    if (_tweenType != 10000 && _tweenType != 0)
        percent = tweenPercent(percent);
    onApply(percent);
}

// Turns the linear fraction into the eased one for the current tween type. Being virtual, it lets
// a kind bring its own curve without touching apply.
float Frame::tweenPercent(float percent)
{
    // The curve gets the list only when it holds what it reads.
    size_t needed = 0;
    // Type -1 reads eight floats and types 22 to 24 read one; the others need no list.
    if (_tweenType == -1)
        needed = 8;
    else if (_tweenType >= 22 && _tweenType <= 24)
        needed = 1;
    const float* params = nullptr;
    // The test for empty matters when needed is 0, as an empty list would pass the size test
    // alone. Type -1 with four floats goes on with null, so the curve is not handed a list too
    // short for it.
    if (!_easingParams.empty() && _easingParams.size() >= needed)
        params = _easingParams.data();
    return veved2d::tweenfunc::tweenByType(percent, _tweenType, params);
}

// Sends this frame to the listeners of the action through the timeline. Both links are tested
// because the timeline is held weakly and may be without an action.
void Frame::emitEvent()
{
    if (_timeline && _timeline->getActionTimeline())
        _timeline->getActionTimeline()->emitFrameEvent(this);
}

Frame::~Frame()
{
    // Lets go of the node in the body, while the frame's other members still exist, since dropping
    // the last reference can destroy the node right here.
    _node.reset();
}

void Frame::setNode(veved2d::Node* node)
{
    _node = node;
}

void Frame::setTimeline(Timeline* timeline)
{
    _timeline = timeline;
}

Timeline* Frame::getTimeline() const
{
    return _timeline;
}

// Copies the settings shared by the kinds, for use by clone. Node, timeline and the stored
// differences are left out, so a copy has to be given its own and be entered before it can tween.
// _enterWhenPassed is not copied either; EventFrame sets it again through create.
void Frame::cloneProperty(Frame* frame)
{
    _frameIndex = frame->getFrameIndex();
    _tween = frame->isTween();
    _tweenType = frame->getTweenType();
    _easingParams = frame->getEasingParams();
}

// Visible

VisibleFrame* VisibleFrame::create() { return createFrame<VisibleFrame>(); }

// There is no onApply for this kind: visibility switches at the key frame and holds until another
// frame changes it.
void VisibleFrame::onEnter(Frame*, int)
{
    if (_node)
        _node->setVisible(_visible);
}

Frame* VisibleFrame::clone()
{
    auto* frame = create();
    frame->setVisible(_visible);
    frame->cloneProperty(this);
    return frame;
}

// Texture

TextureFrame* TextureFrame::create() { return createFrame<TextureFrame>(); }

// Renews the sprite pointer together with the retained node, so the two cannot point to different
// objects. A node that is not a sprite leaves the pointer null, and entering then does nothing.
void TextureFrame::setNode(veved2d::Node* node)
{
    Frame::setNode(node);
    _sprite = dynamic_cast<veved2d::Sprite*>(node);
}

void TextureFrame::onEnter(Frame*, int)
{
    if (!_sprite)
        return;
    // Read before the texture is replaced, so that a blend function altered by the replacement can
    // be put back below.
    const veved2d::BlendFunc blend = _sprite->getBlendFunc();
    // The name is tried as a sprite frame in the cache first; when none is found, it is handed to
    // setTexture as a texture name.
    if (auto* spriteFrame = veved2d::SpriteFrameCache::getInstance()->getSpriteFrameByName(_textureName))
        _sprite->setSpriteFrame(spriteFrame);
    else
        _sprite->setTexture(_textureName);
    // Written back only when it really changed, which spares the sprite a needless update.
    if (_sprite->getBlendFunc() != blend)
        _sprite->setBlendFunc(blend);
}

Frame* TextureFrame::clone()
{
    auto* frame = create();
    frame->setTextureName(_textureName);
    frame->cloneProperty(this);
    return frame;
}

// Rotation

RotationFrame* RotationFrame::create() { return createFrame<RotationFrame>(); }

// Puts the node at the start of the interval, then prepares the tween. From 30 to a next frame at
// 90 the difference is 60, and onApply at 0.5 sets 60.
void RotationFrame::onEnter(Frame* nextFrame, int)
{
    if (!_node)
        return;
    _node->setRotation(_rotation);
    // With tween off the old difference stays in place, which does no harm because apply returns
    // before reading it.
    if (_tween)
        _betweenRotation = sameKind(this, nextFrame)->_rotation - _rotation;
}

void RotationFrame::onApply(float percent)
{
    // A difference of 0 means onEnter has already set the right value, so the node is not written
    // again.
    if (_node && _betweenRotation != 0)
        _node->setRotation(_rotation + _betweenRotation * percent);
}

Frame* RotationFrame::clone()
{
    auto* frame = create();
    frame->setRotation(_rotation);
    frame->cloneProperty(this);
    return frame;
}

// Skew and rotation skew

SkewFrame* SkewFrame::create() { return createFrame<SkewFrame>(); }

// Used by both skew kinds, which share the values and differences but write them to different
// properties of the node.
void SkewFrame::takeDifferences(Frame* nextFrame)
{
    auto* next = sameKind<SkewFrame>(this, nextFrame);
    _betweenSkewX = next->_skewX - _skewX;
    _betweenSkewY = next->_skewY - _skewY;
}

void SkewFrame::onEnter(Frame* nextFrame, int)
{
    if (!_node)
        return;
    _node->setSkewX(_skewX);
    _node->setSkewY(_skewY);
    if (_tween)
        takeDifferences(nextFrame);
}

void SkewFrame::onApply(float percent)
{
    // One differing axis is enough to write both; the unchanged one just gets its start value
    // again.
    if (_node && (_betweenSkewX != 0 || _betweenSkewY != 0)) {
        _node->setSkewX(_skewX + _betweenSkewX * percent);
        _node->setSkewY(_skewY + _betweenSkewY * percent);
    }
}

Frame* SkewFrame::clone()
{
    auto* frame = create();
    frame->setSkewX(_skewX);
    frame->setSkewY(_skewY);
    frame->cloneProperty(this);
    return frame;
}

RotationSkewFrame* RotationSkewFrame::create() { return createFrame<RotationSkewFrame>(); }

// Works like the entry of SkewFrame, but sets the rotation skew of the node, so it cannot call the
// base method.
void RotationSkewFrame::onEnter(Frame* nextFrame, int)
{
    if (!_node)
        return;
    _node->setRotationSkewX(_skewX);
    _node->setRotationSkewY(_skewY);
    // The cast in takeDifferences accepts a plain SkewFrame too, whose values belong to another
    // property. The kind is therefore tested here, and passing this frame itself makes the
    // differences 0.
    if (_tween)
        takeDifferences(dynamic_cast<RotationSkewFrame*>(nextFrame) ? nextFrame : this);
}

void RotationSkewFrame::onApply(float percent)
{
    if (_node && (_betweenSkewX != 0 || _betweenSkewY != 0)) {
        _node->setRotationSkewX(_skewX + _betweenSkewX * percent);
        _node->setRotationSkewY(_skewY + _betweenSkewY * percent);
    }
}

// Needed although the fields are the same as in SkewFrame: the inherited clone would create a
// SkewFrame and the copy would drive the wrong property.
Frame* RotationSkewFrame::clone()
{
    auto* frame = create();
    frame->setSkewX(_skewX);
    frame->setSkewY(_skewY);
    frame->cloneProperty(this);
    return frame;
}

// Position

PositionFrame* PositionFrame::create() { return createFrame<PositionFrame>(); }

void PositionFrame::onEnter(Frame* nextFrame, int)
{
    if (!_node)
        return;
    _node->setPosition(_position);
    // From (10, 20) to (30, 20) this stores 20 and 0, so onApply at 0.5 sets (20, 20).
    if (_tween) {
        auto* next = sameKind(this, nextFrame);
        _betweenX = next->_position.x - _position.x;
        _betweenY = next->_position.y - _position.y;
    }
}

// Computes from the frame's start position, not from where the node is now, so rounding does not
// add up over many steps.
void PositionFrame::onApply(float percent)
{
    if (_node && (_betweenX != 0 || _betweenY != 0))
        _node->setPosition(veved2d::Vec2(_position.x + _betweenX * percent, _position.y + _betweenY * percent));
}

Frame* PositionFrame::clone()
{
    auto* frame = create();
    frame->setPosition(_position);
    frame->cloneProperty(this);
    return frame;
}

// Scale

ScaleFrame* ScaleFrame::create() { return createFrame<ScaleFrame>(); }

void ScaleFrame::onEnter(Frame* nextFrame, int)
{
    if (!_node)
        return;
    _node->setScaleX(_scaleX);
    _node->setScaleY(_scaleY);
    // The axes are kept apart, so a frame can stretch one while the other holds: 1 to 2 on x with
    // y fixed stores 1 and 0.
    if (_tween) {
        auto* next = sameKind(this, nextFrame);
        _betweenScaleX = next->_scaleX - _scaleX;
        _betweenScaleY = next->_scaleY - _scaleY;
    }
}

void ScaleFrame::onApply(float percent)
{
    if (_node && (_betweenScaleX != 0 || _betweenScaleY != 0)) {
        _node->setScaleX(_scaleX + _betweenScaleX * percent);
        _node->setScaleY(_scaleY + _betweenScaleY * percent);
    }
}

Frame* ScaleFrame::clone()
{
    auto* frame = create();
    frame->setScaleX(_scaleX);
    frame->setScaleY(_scaleY);
    frame->cloneProperty(this);
    return frame;
}

// Anchor point

AnchorPointFrame* AnchorPointFrame::create() { return createFrame<AnchorPointFrame>(); }

void AnchorPointFrame::onEnter(Frame* nextFrame, int)
{
    if (!_node)
        return;
    // Taken from the values of the frames, not from the node, so it does not matter that the node
    // is set after it.
    if (_tween)
        _betweenAnchorPoint = sameKind(this, nextFrame)->_anchorPoint - _anchorPoint;
    _node->setAnchorPoint(_anchorPoint);
}

void AnchorPointFrame::onApply(float percent)
{
    if (_node && (_betweenAnchorPoint.x != 0 || _betweenAnchorPoint.y != 0))
        _node->setAnchorPoint(_anchorPoint + _betweenAnchorPoint * percent);
}

Frame* AnchorPointFrame::clone()
{
    auto* frame = create();
    frame->setAnchorPoint(_anchorPoint);
    frame->cloneProperty(this);
    return frame;
}

// Inner action

const std::string InnerActionFrame::AnimationAllName = "-- ALL --";

InnerActionFrame* InnerActionFrame::create() { return createFrame<InnerActionFrame>(); }

// Ignored while the frame enters by name, as the range then comes from the named animation.
// setEnterWithName has to be called before this to have the wanted effect.
void InnerActionFrame::setStartFrameIndex(int frameIndex)
{
    if (!_enterWithName)
        _startFrameIndex = frameIndex;
}

void InnerActionFrame::setEndFrameIndex(int frameIndex)
{
    if (!_enterWithName)
        _endFrameIndex = frameIndex;
}

// The reverse of the index setters: the name is taken only once setEnterWithName(true) has been
// called.
void InnerActionFrame::setAnimationName(const std::string& animationName)
{
    if (_enterWithName)
        _animationName = animationName;
}

namespace {

// The frames whose jumps run now, outermost first (main thread only).
// Plain: each is held by its own onEnter until its jump returns.
std::vector<InnerActionFrame*>& runningInnerJumps()
{
    // One list for every InnerActionFrame, created on first use, so chains that pass through
    // different timelines are counted together.
    static std::vector<InnerActionFrame*> frames;
    return frames;
}

} // namespace

// Finds the action that runs on the node under the node's own tag and makes it jump. That jump may
// enter further inner-action frames, so this method can be called again, on this frame or others,
// before it returns.
void InnerActionFrame::onEnter(Frame*, int)
{
    if (!_node)
        return;
    // Only a timeline action is driven; another action under the tag is left alone.
    auto* innerAction = dynamic_cast<ActionTimeline*>(_node->getActionByTag(_node->getTag()));
    if (!innerAction)
        return;
    // Without this, two actions whose frames jump into each other would recurse without end.
    if (_jumping) {
        cutChain("entered again by the jumps it started");
        return;
    }
    std::vector<InnerActionFrame*>& running = runningInnerJumps();
    // The list holds the jumps still running. With 16 of them under way, the next frame is refused
    // before it is added.
    if (static_cast<int>(running.size()) >= kMaxNestedJumps) {
        cutChain("one too many nested inner-action jumps");
        return;
    }
    // The jump can run code that removes the frame or stops the action. Both are held so that the
    // lines after the jump still work on live objects.
    veved2d::KeepAlive holdFrame(this), holdAction(innerAction);
    // The mark and the list entry have to be in place before the jump, because the nested entries
    // check them, and have to be undone after it, or the frame would be refused from then on.
    _jumping = true;
    running.push_back(this);
    jump(innerAction);
    running.pop_back();
    _jumping = false;
}

void InnerActionFrame::cutChain(const char* why)
{
    // The frames of the chain are marked too: the same chain entered from
    // another of its frames (a looping action) logs nothing more.
    const bool logged = _cutLogged;
    // The old mark is read first, so setting it does not silence the line about this very cut.
    // This frame is marked apart from the loop because, when the depth limit stops it, it is not
    // in the list.
    _cutLogged = true;
    for (InnerActionFrame* frame : runningInnerJumps())
        frame->_cutLogged = true;
    if (!logged)
        veved2d::log("InnerActionFrame: the frame at %u is %s; the chain of jumps ends here", _frameIndex, why);
}

// Picks the range to play, shortens it to the time left in the outer action and starts the inner
// one. It is called from onEnter alone, which has set the guards against endless nesting.
void InnerActionFrame::jump(ActionTimeline* innerAction)
{
    // A single frame has no length, so none of the range work below applies to it.
    if (_innerActionType == SingleFrame) {
        innerAction->gotoFrameAndPause(_singleFrameIndex);
        return;
    }
    int start = _startFrameIndex;
    int end = _endFrameIndex;
    if (_enterWithName) {
        // The reserved name is tested before the lookup and stands for the whole inner action,
        // from 0 to its duration.
        if (_animationName == AnimationAllName) {
            start = 0;
            end = innerAction->getDuration();
        } else if (innerAction->IsAnimationInfoExists(_animationName)) {
            // A name the action does not know skips this, and the frame's own start and end
            // indices stay in use.
            const AnimationInfo info = innerAction->getAnimationInfo(_animationName);
            start = info.startIndex;
            end = info.endIndex;
        }
    }
    // The length of the action that owns this frame, not of the inner one that is about to play.
    const int duration = (_timeline && _timeline->getActionTimeline()) ? _timeline->getActionTimeline()->getDuration() : 0;
    // Room left in the outer action minus the length of the inner range. With duration 60, this
    // frame at 50 and a range of 0 to 30 it is 60 - 50 - 30 + 0 = -20. The 64-bit casts matter:
    // _frameIndex is unsigned and would turn a negative result into a huge positive one.
    const std::int64_t remaining = static_cast<std::int64_t>(duration) - static_cast<std::int64_t>(_frameIndex) -
                                   static_cast<std::int64_t>(end) + static_cast<std::int64_t>(start);
    // Cuts the overhang off the end, so in the example 30 becomes 10 and the inner action stops
    // with the outer one. The sum can leave the int range with extreme indices, hence the clamp.
    if (remaining < 0)
        end = *veved2d::checked::clamp<int>(static_cast<std::int64_t>(end) + remaining, INT_MIN, INT_MAX);
    // The type is a plain int, so a value outside the enum falls through both tests and starts
    // nothing.
    if (_innerActionType == NoLoopAction)
        innerAction->gotoFrameAndPlay(start, end, false);
    else if (_innerActionType == LoopAction)
        innerAction->gotoFrameAndPlay(start, end, true);
}

Frame* InnerActionFrame::clone()
{
    auto* frame = create();
    frame->setInnerActionType(_innerActionType);
    frame->setSingleFrameIndex(_singleFrameIndex);
    // The flag has to be set before the name, since setAnimationName ignores its argument without
    // it. In the other branch the new frame's flag is still false, so the index setters accept
    // their values.
    if (_enterWithName) {
        frame->setEnterWithName(true);
        frame->setAnimationName(_animationName);
    } else {
        frame->setStartFrameIndex(_startFrameIndex);
        frame->setEndFrameIndex(_endFrameIndex);
    }
    frame->cloneProperty(this);
    return frame;
}

// Colour

ColorFrame* ColorFrame::create() { return createFrame<ColorFrame>(); }

void ColorFrame::onEnter(Frame* nextFrame, int)
{
    if (!_node)
        return;
    _node->setColor(_color);
    if (_tween) {
        // Refers to the colour inside the next frame, or inside this one when the next is of
        // another kind; either outlives this block.
        const veved2d::Color3B& next = sameKind(this, nextFrame)->_color;
        // The differences are signed: red from 200 to 50 stores -150, and onApply at 0.5 gives
        // 125.
        _betweenRed = next.r - _color.r;
        _betweenGreen = next.g - _color.g;
        _betweenBlue = next.b - _color.b;
    }
}

void ColorFrame::onApply(float percent)
{
    if (!_node || (_betweenRed == 0 && _betweenGreen == 0 && _betweenBlue == 0))
        return;
    // Built fresh from the start colour, so a channel with no difference comes out at its start
    // value while the others move.
    veved2d::Color3B color;
    color.r = veved2d::checked::lowBits<std::uint8_t>(static_cast<float>(_betweenRed) * percent + _color.r);
    color.g = veved2d::checked::lowBits<std::uint8_t>(static_cast<float>(_betweenGreen) * percent + _color.g);
    color.b = veved2d::checked::lowBits<std::uint8_t>(static_cast<float>(_betweenBlue) * percent + _color.b);
    _node->setColor(color);
}

Frame* ColorFrame::clone()
{
    auto* frame = create();
    frame->setColor(_color);
    frame->cloneProperty(this);
    return frame;
}

// Alpha

AlphaFrame* AlphaFrame::create() { return createFrame<AlphaFrame>(); }

void AlphaFrame::onEnter(Frame* nextFrame, int)
{
    if (!_node)
        return;
    _node->setOpacity(_alpha);
    if (_tween)
        _betweenAlpha = sameKind(this, nextFrame)->_alpha - _alpha;
}

// Unlike the other tweening kinds it does not skip a difference of 0, so the opacity is written on
// each apply. From 255 to 55 at 0.25 it sets 255 - 50 = 205.
void AlphaFrame::onApply(float percent)
{
    if (_node)
        _node->setOpacity(
            veved2d::checked::lowBits<std::uint8_t>(static_cast<float>(_betweenAlpha) * percent + _alpha));
}

Frame* AlphaFrame::clone()
{
    auto* frame = create();
    frame->setAlpha(_alpha);
    frame->cloneProperty(this);
    return frame;
}

// Event

EventFrame* EventFrame::create()
{
    // init has to run here because it turns on _enterWhenPassed. clone goes through create as
    // well, which is how a copy gets the flag that cloneProperty leaves out.
    auto* frame = createFrame<EventFrame>();
    if (frame)
        frame->init();
    return frame;
}

void EventFrame::init()
{
    _enterWhenPassed = true;
}

void EventFrame::setNode(veved2d::Node* node)
{
    Frame::setNode(node);
}

// Needs no node: the event goes out through the timeline's action, and without one there is nobody
// to tell.
void EventFrame::onEnter(Frame*, int currentFrameIndex)
{
    // Asked at the time: the action may have gone since the node was set.
    ActionTimeline* action = _timeline ? _timeline->getActionTimeline() : nullptr;
    if (!action)
        return;
    // Widened to a signed 64-bit value, so the comparisons with signed frame numbers do not
    // convert a negative one to a large unsigned one.
    const auto index = static_cast<std::int64_t>(_frameIndex);
    // Events outside the part being played stay silent: with a range of 10 to 20, a frame at 25
    // sends nothing. Both ends belong to the range.
    if (index < action->getStartFrame() || index > action->getEndFrame())
        return;
    // Playback can step over the exact index, so reaching or passing it counts: a frame at 12
    // fires when the current index is 15, but not at 11.
    if (currentFrameIndex >= index)
        emitEvent();
}

Frame* EventFrame::clone()
{
    auto* frame = create();
    frame->setEvent(_event);
    frame->cloneProperty(this);
    return frame;
}

// Z order

ZOrderFrame* ZOrderFrame::create() { return createFrame<ZOrderFrame>(); }

void ZOrderFrame::onEnter(Frame*, int)
{
    if (_node)
        _node->setLocalZOrder(_zorder);
}

Frame* ZOrderFrame::clone()
{
    auto* frame = create();
    frame->setZOrder(_zorder);
    frame->cloneProperty(this);
    return frame;
}

// Blend function

BlendFuncFrame* BlendFuncFrame::create() { return createFrame<BlendFuncFrame>(); }

void BlendFuncFrame::onEnter(Frame*, int)
{
    // One cast covers two cases: a missing node and a node without a blend function both give null
    // and are left alone.
    if (auto* blend = dynamic_cast<veved2d::BlendProtocol*>(_node.get()))
        blend->setBlendFunc(_blendFunc);
}

Frame* BlendFuncFrame::clone()
{
    auto* frame = create();
    frame->setBlendFunc(_blendFunc);
    frame->cloneProperty(this);
    return frame;
}

// Playable

const std::string PlayableFrame::PLAYABLE_EXTENTION = "playable_extension";
const std::string PlayableFrame::START_ACT = "start";
const std::string PlayableFrame::STOP_ACT = "stop";

PlayableFrame* PlayableFrame::create() { return createFrame<PlayableFrame>(); }

// Starts or stops whatever the node can play. Nothing is undone when a later frame is entered;
// stopping takes a frame of its own.
void PlayableFrame::onEnter(Frame*, int)
{
    if (!_node)
        return;
    // The node itself comes first. Only when it is not playable is its component under the
    // extension name tried.
    auto* playable = dynamic_cast<veved2d::PlayableProtocol*>(_node.get());
    if (!playable)
        playable = dynamic_cast<veved2d::PlayableProtocol*>(_node->getComponent(PLAYABLE_EXTENTION));
    if (!playable)
        return;
    // Any other text matches neither act and leaves the playable as it is.
    if (_playableAct == START_ACT)
        playable->start();
    else if (_playableAct == STOP_ACT)
        playable->stop();
}

Frame* PlayableFrame::clone()
{
    auto* frame = create();
    frame->setPlayableAct(_playableAct);
    frame->cloneProperty(this);
    return frame;
}

} // namespace timeline
} // namespace vevedstudio
