#pragma once

#include "engine/base/Retained.h"
#include "engine/base/Value.h"
#include "engine/base/WeakRef.h"
#include "engine/scene2d/actions/Action.h"
#include "engine/scene3d/skeleton/Animation3D.h"

#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace veved2d {

class Bone3D;
class EventCustom;

enum class Animate3DQuality : int32_t {
    QUALITY_NONE = 0, // samples nothing
    QUALITY_LOW = 1,  // nearest keys
    QUALITY_HIGH = 2, // linear and slerp
};

// Plays an Animation3D on a node: samples to the bones of a 3D sprite's
// skeleton, or additional transforms to nodes named like the curves. A new
// animate on a node that runs one cross-fades with it over the class-wide
// transition time.
class Animate3D : public ActionInterval {
public:
    // The event announcing a key frame with user information; its user data
    // is a KeyFrameEventInfo.
    static const char* const KEY_FRAME_EVENT;

    struct KeyFrameEventInfo {
        int frame = 0;
        // The running target, set just before each dispatch of the event.
        WeakRef<Node> target;
        const ValueMap* userInfo = nullptr;
    };

    enum class PlayState : int32_t { FadeIn = 0, FadeOut = 1, Running = 2 };

    // Null without an animation.
    static Animate3D* create(Animation3D* animation);
    static Animate3D* create(Animation3D* animation, float fromTime, float duration);
    // Null without an animation or with a frame rate <= 0 or not finite.
    static Animate3D* createWithFrames(Animation3D* animation, int startFrame, int endFrame, float frameRate = 30.0f);

    // Without an animation: samples nothing and ends at its first step.
    Animate3D();
    ~Animate3D() override;

    // False for a null animation.
    bool init(Animation3D* animation);
    // The from-time is clamped to the animation, a negative duration to 0.
    bool init(Animation3D* animation, float fromTime, float duration);
    bool initWithFrames(Animation3D* animation, int startFrame, int endFrame, float frameRate);

    Animation3D* getAnimation() const { return _animation.get(); }

    // Negative plays backwards; the duration becomes the origin interval
    // divided by |speed|. 0 pauses where the action is (a later speed goes
    // on from there); NaN and infinities are refused with a log line.
    void setSpeed(float speed);
    float getSpeed() const { return _playReverse ? -_absSpeed : _absSpeed; }
    void setWeight(float weight);
    float getWeight() const { return _weight; }
    // NaN and infinities are refused with a log line.
    void setOriginInterval(float interval);
    float getOriginInterval() const { return _originInterval; }
    void setQuality(Animate3DQuality quality);
    Animate3DQuality getQuality() const { return _quality; }
    PlayState getPlayState() const { return _state; }

    // Class-wide; a negative time is ignored.
    static float getTransitionTime() { return _transTime; }
    static void setTransitionTime(float transTime);

    void setKeyFrameUserInfo(int keyFrame, const ValueMap& userInfo);
    // Null for a frame without information.
    const ValueMap* getKeyFrameUserInfo(int keyFrame) const;
    ValueMap* getKeyFrameUserInfo(int keyFrame);

    // Erases the class-wide entries of the target that name this action.
    void removeFromMap();

    // The class-wide registries, per node.
    static Animate3D* getRunningAnimate(Node* node);
    static Animate3D* getFadeInAnimate(Node* node);
    static Animate3D* getFadeOutAnimate(Node* node);

    // The bones and nodes mapped at the last start, one entry each. A bone
    // or node destroyed since reads as null and is no longer sampled.
    using BoneCurves = std::vector<std::pair<WeakRef<Bone3D>, Animation3D::Curve*>>;
    using NodeCurves = std::vector<std::pair<WeakRef<Node>, Animation3D::Curve*>>;
    const BoneCurves& getBoneCurves() const { return _boneCurves; }
    const NodeCurves& getNodeCurves() const { return _nodeCurves; }

    void startWithTarget(Node* target) override;
    void step(float dt) override;
    void update(float t) override;
    void stop() override;
    Animate3D* reverse() const override;
    Animate3D* clone() const override;

protected:
    void sampleBones(float s);
    void sampleNodes(float s);
    void fireKeyFrameEvents(float s0, float s);

    PlayState _state = PlayState::Running;
    Retained<Animation3D> _animation;
    float _absSpeed = 1.0f;
    float _weight = 1.0f;
    float _start = 0.0f;
    float _last = 1.0f; // window length
    bool _playReverse = false;
    float _accTransTime = 0.0f;
    float _lastTime = 0.0f;
    float _originInterval = 0.0f;
    // Where in the window (0 to 1) a speed of 0 holds the action.
    float _pausedAt = 0.0f;
    float _frameRate = 30.0f;
    CurveInterpolation _translateEvaluate = CurveInterpolation::LINEAR;
    CurveInterpolation _roteEvaluate = CurveInterpolation::QUAT_SLERP;
    CurveInterpolation _scaleEvaluate = CurveInterpolation::LINEAR;
    Animate3DQuality _quality = Animate3DQuality::QUALITY_HIGH;
    // The curves belong to the retained animation.
    BoneCurves _boneCurves;
    NodeCurves _nodeCurves;
    std::unordered_map<int, ValueMap> _keyFrameUserInfos;
    std::unordered_map<int, std::unique_ptr<EventCustom>> _keyFrameEvents;
    std::unordered_map<int, KeyFrameEventInfo> _displayedEventInfo;

    static float _transTime;
    // Keyed by target for identity only; an animate erases its entries when
    // it stops or is destroyed, so every value is alive.
    static std::unordered_map<Node*, Animate3D*> s_fadeInAnimates;
    static std::unordered_map<Node*, Animate3D*> s_fadeOutAnimates;
    static std::unordered_map<Node*, Animate3D*> s_runningAnimates;
};

} // namespace veved2d
