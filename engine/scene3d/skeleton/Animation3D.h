#pragma once

#include "engine/base/Ref.h"
#include "engine/base/math/Quaternion.h"
#include "engine/scene3d/bundle/Bundle3DData.h"

#include <cstring>
#include <functional>
#include <string>
#include <unordered_map>

namespace veved2d {

// How a curve fills the gap between two keys.
enum class CurveInterpolation : int32_t {
    LINEAR = 0,
    NEAREST = 1,
    QUAT_SLERP = 2, // 4-component curves only
    USER_FUNCTION = 3,
};

// Key frames of N floats each (3: translation or scale, 4: rotation as x,
// y, z, w), at times on the animation's 0..1 scale.
template <int N>
class AnimationCurve : public Ref {
public:
    // Copies count key times and count x N values; null for count < 1.
    static AnimationCurve* create(const float* keytime, const float* value, int count);

    // Writes one sample of N floats into dst.
    void evaluate(float time, float* dst, CurveInterpolation type) const;
    // The i of the interval keytime[i]..keytime[i+1] holding time, or -1.
    int findKeyInterval(float time) const;

    int getCount() const { return _count; }
    float getStartTime() const { return _keytime[0]; }
    float getEndTime() const { return _keytime[_count - 1]; }

    // Used by USER_FUNCTION only.
    std::function<void(float time, float* dst)> evaluateFun;

protected:
    AnimationCurve() = default;
    ~AnimationCurve() override;

    float* _value = nullptr;
    float* _keytime = nullptr;
    int _count = 0;
    int _componentSize = N * 4;
};

// The key-frame curves of one animation of one model file, per bone (or
// node) name.
class Animation3D : public Ref {
public:
    struct Curve {
        AnimationCurve<3>* translateCurve = nullptr;
        AnimationCurve<4>* rotCurve = nullptr;
        AnimationCurve<3>* scaleCurve = nullptr;
        Curve() = default;
        Curve(const Curve&) = delete;
        Curve& operator=(const Curve&) = delete;
        ~Curve();
    };
    using BoneCurve = Curve;

    // The cached animation, or a new autoreleased one entered in the cache;
    // null (with one log line) when the file or the animation cannot be read.
    static Animation3D* create(const std::string& filename, const std::string& animationName = "");

    Animation3D() = default;

    // Reads and caches; false with one log line on failure.
    bool initWithFile(const std::string& filename, const std::string& animationName);
    bool init(const Animation3DData& data);

    float getDuration() const { return _duration; }
    // Null for an unknown name.
    Curve* getBoneCurveByName(const std::string& name) const;
    Curve* getBoneCurve(const std::string& name) const { return getBoneCurveByName(name); }
    const std::unordered_map<std::string, Curve*>& getBoneCurves() const { return _boneCurves; }

protected:
    ~Animation3D() override;

    std::unordered_map<std::string, Curve*> _boneCurves;
    float _duration = 0.0f;
};

// Animations by "<full path>#<name>"; each retained once. Main thread only.
class Animation3DCache {
public:
    static Animation3DCache* getInstance();
    static void destroyInstance();

    // Null when absent.
    Animation3D* getAnimation(const std::string& key) const;
    // Keeps an animation already stored under the key.
    void addAnimation(const std::string& key, Animation3D* animation);
    void removeAllAnimations();
    // Drops the animations that only the cache holds.
    void removeUnusedAnimation();

    size_t getAnimationCount() const { return _animations.size(); }

protected:
    Animation3DCache() = default;
    ~Animation3DCache();

    static Animation3DCache* _cacheInstance;
    // Plain: addAnimation retains each; the removals release it.
    std::unordered_map<std::string, Animation3D*> _animations;
};

} // namespace veved2d
