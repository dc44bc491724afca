/*
 * Plays the curves of an animation on a node and cross-fades between two animates on the same
 * node. startWithTarget matches curves to bones or nodes by name and enters the animate in one of
 * three class-wide maps keyed by node. update then takes the played fraction t, advances a fade,
 * turns t into a position s on the curves, samples them and fires the key frame events passed
 * since the last update. The maps hold plain pointers, so stop and the destructor take the animate
 * out of them.
 */
#include "engine/scene3d/skeleton/Animate3D.h"

#include "engine/base/settings/Configuration.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/events/EventCustom.h"
#include "engine/base/events/EventDispatcher.h"
#include "engine/scene3d/skeleton/Skeleton3D.h"
#include "engine/scene3d/nodes/Sprite3D.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <unordered_map>
#include <vector>

namespace veved2d {

const char* const Animate3D::KEY_FRAME_EVENT = "CCAnimate3DDisplayedNotification";

float Animate3D::_transTime = 0.1f;
// In a cross-fade the node has an entry in the two fade maps and none in the running map, until
// the fade-in animate reaches full weight.
std::unordered_map<Node*, Animate3D*> Animate3D::s_fadeInAnimates;
std::unordered_map<Node*, Animate3D*> Animate3D::s_fadeOutAnimates;
std::unordered_map<Node*, Animate3D*> Animate3D::s_runningAnimates;

namespace {

// Plain: the nodes of the target's tree, for one start.
using NodesByName = std::unordered_map<std::string, Node*>;

// Depth-first, a node before its children: the first node of a name stays.
void collectNodeNames(Node* node, NodesByName& names)
{
    names.emplace(node->getName(), node);
    for (Node* child : node->getChildren())
        collectNodeNames(child, names);
}

Animate3D* lookUp(const std::unordered_map<Node*, Animate3D*>& map, Node* node)
{
    auto it = map.find(node);
    return it == map.end() ? nullptr : it->second;
}

// Another animate may have taken the node's entry meanwhile, so the entry goes only if it still
// holds this one.
void eraseIfNames(std::unordered_map<Node*, Animate3D*>& map, Node* node, const Animate3D* animate)
{
    auto it = map.find(node);
    if (it != map.end() && it->second == animate)
        map.erase(it);
}

template <class T>
T* autoreleasedOrNull(T* action, bool ok)
{
    if (!ok) {
        delete action;
        return nullptr;
    }
    action->autorelease();
    return action;
}

} // namespace

Animate3D::Animate3D()
{
    setQuality(Animate3DQuality::QUALITY_HIGH);
}

Animate3D::~Animate3D()
{
    removeFromMap();
    _animation.reset();
}

Animate3D* Animate3D::create(Animation3D* animation)
{
    auto* animate = new Animate3D();
    return autoreleasedOrNull(animate, animate->init(animation));
}

Animate3D* Animate3D::create(Animation3D* animation, float fromTime, float duration)
{
    auto* animate = new Animate3D();
    return autoreleasedOrNull(animate, animate->init(animation, fromTime, duration));
}

Animate3D* Animate3D::createWithFrames(Animation3D* animation, int startFrame, int endFrame, float frameRate)
{
    auto* animate = new Animate3D();
    return autoreleasedOrNull(animate, animate->initWithFrames(animation, startFrame, endFrame, frameRate));
}

bool Animate3D::init(Animation3D* animation)
{
    if (!animation)
        return false;
    _animation = animation;
    // The length at speed 1. setSpeed divides this value and not the current duration, so repeated
    // speed changes do not add up.
    _duration = _originInterval = animation->getDuration();
    setQuality(static_cast<Animate3DQuality>(Configuration::getInstance()->getAnimate3DQuality()));
    return true;
}

bool Animate3D::init(Animation3D* animation, float fromTime, float duration)
{
    if (!animation)
        return false;
    const float full = animation->getDuration();
    if (!(fromTime > 0.0f))
        fromTime = 0.0f; // NaN included
    if (fromTime > full)
        fromTime = full;
    if (!(duration > 0.0f))
        duration = 0.0f;
    const float rest = full - fromTime;
    const float d = rest < duration ? rest : duration;
    if (full > 0.0f) {
        _start = fromTime / full;
        _last = d / full;
    } else {
        _start = 0.0f;
        _last = 1.0f;
    }
    _duration = _originInterval = d;
    _animation = animation;
    setQuality(static_cast<Animate3DQuality>(Configuration::getInstance()->getAnimate3DQuality()));
    return true;
}

bool Animate3D::initWithFrames(Animation3D* animation, int startFrame, int endFrame, float frameRate)
{
    if (!(frameRate > 0.0f) || !std::isfinite(frameRate))
        return false;
    _frameRate = frameRate;
    const float perFrame = 1.0f / frameRate;
    // Widened first, because the difference of two far apart ints can overflow. Frames 15 to 45 at
    // 30 per second give a start of 0.5 and a length of 1; an endFrame before startFrame gives a
    // negative length, which init makes 0.
    const long long frames = static_cast<long long>(endFrame) - startFrame;
    return init(animation, static_cast<float>(startFrame) * perFrame, static_cast<float>(frames) * perFrame);
}

void Animate3D::setSpeed(float speed)
{
    if (!std::isfinite(speed)) {
        log("Animate3D: the speed %g is refused; it stays %g", static_cast<double>(speed),
            static_cast<double>(getSpeed()));
        return;
    }
    const bool wasPaused = _absSpeed == 0.0f;
    _absSpeed = std::fabs(speed);
    _playReverse = speed < 0.0f;
    // With an interval of 2 at speed 1, a pause at 0.5 elapsed holds 0.25; speed 2 then gives a
    // duration of 1 and sets _elapsed to 0.25. A second pause must not compute the point again,
    // since dividing by the infinite duration would turn it to 0.
    if (_absSpeed == 0.0f) {
        // A pause: the window's point reached so far is held.
        if (!wasPaused && _duration > 0.0f && std::isfinite(_duration))
            _pausedAt = std::min(1.0f, std::max(0.0f, _elapsed / _duration));
        _duration = std::numeric_limits<float>::infinity();
        return;
    }
    _duration = _originInterval / _absSpeed;
    // Out of a pause the action goes on from the point it held.
    if (wasPaused)
        _elapsed = _pausedAt * _duration;
}

void Animate3D::setWeight(float weight)
{
    if (!std::isfinite(weight)) {
        log("Animate3D: the weight %g is refused; it stays %g", static_cast<double>(weight),
            static_cast<double>(_weight));
        return;
    }
    // The sign is dropped. Fades overwrite the weight while they run, and so does a start unless
    // this animate already runs on the node.
    _weight = std::fabs(weight);
}

void Animate3D::setOriginInterval(float interval)
{
    if (!std::isfinite(interval)) {
        log("Animate3D: the interval %g is refused; it stays %g", static_cast<double>(interval),
            static_cast<double>(_originInterval));
        return;
    }
    // The current duration stays; the next setSpeed other than 0 applies the new interval.
    _originInterval = interval;
}

void Animate3D::setQuality(Animate3DQuality quality)
{
    if (quality == Animate3DQuality::QUALITY_HIGH) {
        _translateEvaluate = CurveInterpolation::LINEAR;
        _roteEvaluate = CurveInterpolation::QUAT_SLERP;
        _scaleEvaluate = CurveInterpolation::LINEAR;
    } else if (quality == Animate3DQuality::QUALITY_LOW) {
        _translateEvaluate = CurveInterpolation::NEAREST;
        _roteEvaluate = CurveInterpolation::NEAREST;
        _scaleEvaluate = CurveInterpolation::NEAREST;
    }
    _quality = quality;
}

void Animate3D::setTransitionTime(float transTime)
{
    // NaN fails this test too. 0 is accepted and makes startWithTarget switch over without a fade.
    if (transTime >= 0.0f)
        _transTime = transTime;
}

void Animate3D::setKeyFrameUserInfo(int keyFrame, const ValueMap& userInfo)
{
    _keyFrameUserInfos[keyFrame] = userInfo;
}

const ValueMap* Animate3D::getKeyFrameUserInfo(int keyFrame) const
{
    auto it = _keyFrameUserInfos.find(keyFrame);
    return it == _keyFrameUserInfos.end() ? nullptr : &it->second;
}

ValueMap* Animate3D::getKeyFrameUserInfo(int keyFrame)
{
    auto it = _keyFrameUserInfos.find(keyFrame);
    return it == _keyFrameUserInfos.end() ? nullptr : &it->second;
}

void Animate3D::removeFromMap()
{
    if (!_target)
        return;
    eraseIfNames(s_fadeInAnimates, _target, this);
    eraseIfNames(s_fadeOutAnimates, _target, this);
    eraseIfNames(s_runningAnimates, _target, this);
}

Animate3D* Animate3D::getRunningAnimate(Node* node)
{
    return lookUp(s_runningAnimates, node);
}

Animate3D* Animate3D::getFadeInAnimate(Node* node)
{
    return lookUp(s_fadeInAnimates, node);
}

Animate3D* Animate3D::getFadeOutAnimate(Node* node)
{
    return lookUp(s_fadeOutAnimates, node);
}

void Animate3D::startWithTarget(Node* target)
{
    // Compared before the base class takes over the new target. A repeat on the same target keeps
    // its mapping and skips the name search.
    const bool remap = target != _target;
    ActionInterval::startWithTarget(target);
    _pausedAt = 0.0f;
    if (!target)
        return;

    if (remap) {
        _boneCurves.clear();
        _nodeCurves.clear();
        auto* sprite = dynamic_cast<Sprite3D*>(target);
        NodesByName nodes;
        bool nodesCollected = false;
        if (_animation) {
            // A sprite's bone is tried first, then a node of that name. A sprite without a
            // skeleton drops the curves, with no search among the nodes. The tree is walked at
            // most once, when the first curve needs it.
            for (const auto& entry : _animation->getBoneCurves()) {
                const std::string& name = entry.first;
                if (sprite) {
                    Skeleton3D* skeleton = sprite->getSkeleton();
                    if (!skeleton)
                        continue;
                    if (Bone3D* bone = skeleton->getBoneByName(name)) {
                        _boneCurves.emplace_back(bone, entry.second);
                        continue;
                    }
                }
                if (!nodesCollected) {
                    collectNodeNames(target, nodes);
                    nodesCollected = true;
                }
                const auto node = nodes.find(name);
                if (node != nodes.end() && entry.second)
                    _nodeCurves.emplace_back(node->second, entry.second);
            }
        }
    }

    Animate3D* running = lookUp(s_runningAnimates, target);
    if (!running) {
        s_fadeInAnimates.erase(target);
        s_runningAnimates[target] = this;
        _weight = 1.0f;
        _state = PlayState::Running;
    } else if (running == this) {
        // Restarted by a repeat: keeps its weight and state.
    } else if (_transTime < 0.001f) {
        // A transition this short is skipped, which also keeps update from dividing by 0.
        s_runningAnimates[target] = this;
        _weight = 1.0f;
        _state = PlayState::Running;
    } else {
        // The running animate becomes the outgoing one and this one comes in at weight 0. Setting
        // both _lastTime to 0 makes the first update of each leave the fade alone: an outgoing
        // animate at t 0.5 of a duration of 2 would otherwise count 1 as played and end a fade of
        // 0.1 at once.
        s_fadeOutAnimates[target] = running;
        running->_accTransTime = 0.0f;
        running->_lastTime = 0.0f;
        running->_state = PlayState::FadeOut;
        running->_weight = 1.0f;
        s_runningAnimates.erase(target);
        s_fadeInAnimates[target] = this;
        _accTransTime = 0.0f;
        _state = PlayState::FadeIn;
        _weight = 0.0f;
        _lastTime = 0.0f;
    }
}

void Animate3D::step(float dt)
{
    // Paused: the held point is drawn again, no time passes.
    if (_absSpeed == 0.0f && !_firstTick) {
        update(_pausedAt);
        return;
    }
    ActionInterval::step(dt);
}

void Animate3D::update(float t)
{
    if (!_target)
        return;

    // Paused, no time passes (the duration is infinite).
    const float played = _absSpeed > 0.0f ? (t - _lastTime) * getDuration() : 0.0f;
    if (_state == PlayState::FadeIn && _lastTime > 0.0f) {
        // With a transition of 0.1, a duration of 2 and t growing by 0.01 per update, played is
        // 0.02 and the weight rises by 0.2, so about five updates complete the fade and move the
        // animate to the running map.
        _accTransTime += played;
        _weight = _accTransTime / _transTime;
        if (_weight >= 1.0f) {
            _accTransTime = _transTime;
            _weight = 1.0f;
            _state = PlayState::Running;
            s_fadeInAnimates.erase(_target);
            s_runningAnimates[_target] = this;
        }
    } else if (_state == PlayState::FadeOut && _lastTime > 0.0f) {
        _accTransTime += played;
        _weight = 1.0f - _accTransTime / _transTime;
        if (_weight <= 0.0f) {
            _weight = 0.0f;
            _accTransTime = _transTime;
            s_fadeOutAnimates.erase(_target);
            // The action manager keeps this action alive until its step ends.
            _target->stopAction(this);
            return;
        }
    }

    // Kept ahead of the early return below, because a fade-in starts at weight 0: without a
    // _lastTime above 0 it would never begin to gain weight.
    float previous = _lastTime;
    _lastTime = t;

    if (_quality == Animate3DQuality::QUALITY_NONE || !(_weight > 0.0f))
        return;

    // Both ends are mirrored, so s0 is above s when playing backwards, as fireKeyFrameEvents
    // expects. With _start 0.25 and _last 0.5, t going from 0.1 to 0.2 moves the curve position
    // from 0.7 to 0.65.
    if (_playReverse) {
        t = 1.0f - t;
        previous = 1.0f - previous;
    }
    const float s = _start + t * _last;
    const float s0 = _start + previous * _last;
    sampleBones(s);
    sampleNodes(s);
    if (!_keyFrameUserInfos.empty())
        fireKeyFrameEvents(s0, s);
}

void Animate3D::sampleBones(float s)
{
    for (const auto& entry : _boneCurves) {
        Bone3D* bone = entry.first;
        if (!bone)
            continue;
        const Animation3D::Curve* curve = entry.second;
        float trans[3], rot[4], scale[3];
        float* transDst = nullptr;
        float* rotDst = nullptr;
        float* scaleDst = nullptr;
        if (curve->translateCurve) {
            curve->translateCurve->evaluate(s, trans, _translateEvaluate);
            transDst = trans;
        }
        if (curve->rotCurve) {
            curve->rotCurve->evaluate(s, rot, _roteEvaluate);
            rotDst = rot;
        }
        if (curve->scaleCurve) {
            curve->scaleCurve->evaluate(s, scale, _scaleEvaluate);
            scaleDst = scale;
        }
        bone->setBlendValue(transDst, rotDst, scaleDst, this, _weight);
    }
}

// Unlike bones, nodes get no weight: the sampled transform is set whole, also during a fade. The
// parts go on in the order translate, rotate, scale, and changing it changes the result.
void Animate3D::sampleNodes(float s)
{
    for (const auto& entry : _nodeCurves) {
        Node* node = entry.first;
        if (!node)
            continue;
        const Animation3D::Curve* curve = entry.second;
        Mat4 transform;
        if (curve->translateCurve) {
            float trans[3];
            curve->translateCurve->evaluate(s, trans, _translateEvaluate);
            transform.translate(trans[0], trans[1], trans[2]);
        }
        if (curve->rotCurve) {
            float rot[4];
            curve->rotCurve->evaluate(s, rot, _roteEvaluate);
            transform.rotate(Quaternion(rot[0], rot[1], rot[2], rot[3]));
        }
        if (curve->scaleCurve) {
            float scale[3];
            curve->scaleCurve->evaluate(s, scale, _scaleEvaluate);
            transform.scale(scale[0], scale[1], scale[2]);
        }
        node->setAdditionalTransform(transform);
    }
}

// The interval is half open, so a frame on the border of two updates is hit by one of them. At
// duration 2 and 30 frames per second over a whole animation, s0 0.125 and s 0.25 give 7.5 and 15:
// frames 8 to 14 fire and 15 waits for the next update.
void Animate3D::fireKeyFrameEvents(float s0, float s)
{
    const float duration = getDuration();
    const float p = duration * s0 * _frameRate;
    const float c = duration * s * _frameRate;
    std::vector<KeyFrameEventInfo*> selected;
    for (auto& entry : _keyFrameUserInfos) {
        const float f = static_cast<float>(entry.first);
        const bool hit = _playReverse ? (c <= f && f < p) : (p <= f && f < c);
        if (!hit)
            continue;
        std::unique_ptr<EventCustom>& event = _keyFrameEvents[entry.first];
        if (!event)
            event = std::make_unique<EventCustom>(KEY_FRAME_EVENT);
        // unordered_map does not move its elements when it grows, so these addresses hold while
        // the loop adds further frames.
        KeyFrameEventInfo& info = _displayedEventInfo[entry.first];
        info.target = _target;
        info.frame = entry.first;
        info.userInfo = &entry.second;
        event->setUserData(&info);
        selected.push_back(&info);
    }
    if (selected.empty())
        return;
    const bool reverse = _playReverse;
    std::sort(selected.begin(), selected.end(), [reverse](const KeyFrameEventInfo* a, const KeyFrameEventInfo* b) {
        return reverse ? a->frame > b->frame : a->frame < b->frame;
    });
    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    if (!dispatcher)
        return;
    // A listener may stop this action; it stays alive over the dispatch.
    retain();
    // Dispatched after the loop over the map, so a listener may add key frame information without
    // disturbing that iteration.
    for (KeyFrameEventInfo* info : selected)
        dispatcher->dispatchEvent(_keyFrameEvents[info->frame].get());
    release();
}

void Animate3D::stop()
{
    removeFromMap();
    ActionInterval::stop();
}

Animate3D* Animate3D::reverse() const
{
    Animate3D* animate = clone();
    animate->_playReverse = !animate->_playReverse;
    return animate;
}

// create sets up the full animation, so window, duration and interval are copied over it; later
// setSpeed calls need the interval. Target, curve mapping and key frame information are not taken
// over. Without an animation the result is an empty animate, not null.
Animate3D* Animate3D::clone() const
{
    Animate3D* copy = _animation ? Animate3D::create(_animation.get()) : nullptr;
    if (!copy) {
        copy = new Animate3D();
        copy->autorelease();
    }
    copy->_absSpeed = _absSpeed;
    copy->_weight = _weight;
    copy->_elapsed = _elapsed;
    copy->_start = _start;
    copy->_last = _last;
    copy->_playReverse = _playReverse;
    copy->setDuration(getDuration());
    copy->_originInterval = _originInterval;
    return copy;
}

} // namespace veved2d
