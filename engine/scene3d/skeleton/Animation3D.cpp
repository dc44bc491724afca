/*
 * Samples key-framed bone tracks and loads them from model files through a shared cache.
 * Animation3D::create looks in the cache first; on a miss it reads the file, turns each bone's key
 * lists into AnimationCurve objects and enters the result under its full path and animation name.
 * Curves copy their keys, so the loaded data may go once init returns. A caller then fetches a
 * bone's Curve by name and calls evaluate on its parts. The cache keeps its own reference to each
 * animation until one of its removal calls drops it.
 */
#include "engine/scene3d/skeleton/Animation3D.h"

#include "engine/base/Log.h"
#include "engine/platform/files/FileUtils.h"
#include "engine/scene3d/bundle/Bundle3D.h"

#include <cmath>
#include <vector>

namespace veved2d {

template <int N>
AnimationCurve<N>* AnimationCurve<N>::create(const float* keytime, const float* value, int count)
{
    if (count < 1 || !keytime || !value)
        return nullptr;
    auto* curve = new AnimationCurve<N>();
    curve->_keytime = new float[static_cast<size_t>(count)];
    std::memcpy(curve->_keytime, keytime, sizeof(float) * static_cast<size_t>(count));
    // Values are packed N floats per key: key i starts at _value[i * N], the offset evaluate
    // relies on.
    curve->_value = new float[static_cast<size_t>(count) * N];
    std::memcpy(curve->_value, value, sizeof(float) * static_cast<size_t>(count) * N);
    curve->_count = count;
    curve->autorelease();
    return curve;
}

template <int N>
AnimationCurve<N>::~AnimationCurve()
{
    delete[] _keytime;
    delete[] _value;
}

template <int N>
int AnimationCurve<N>::findKeyInterval(float time) const
{
    // Bisection that stays inside the arrays whatever order the key times
    // are in.
    int lo = 0;
    int hi = _count - 1;
    // With keys 0, 0.25, 0.5, 1 and time 0.6, mid is 1 first; 0.25..0.5 does not hold 0.6, so lo
    // becomes 2, and 0.5..1 matches: the result is 2.
    while (lo <= hi) {
        const int mid = lo + (hi - lo) / 2;
        // The last key starts no interval, and reading keytime[mid + 1] would leave the array.
        if (mid + 1 >= _count)
            return -1;
        if (_keytime[mid] <= time && time <= _keytime[mid + 1])
            return mid;
        if (_keytime[mid] > time)
            hi = mid - 1;
        else
            lo = mid + 1;
    }
    return -1;
}

template <int N>
void AnimationCurve<N>::evaluate(float time, float* dst, CurveInterpolation type) const
{
    const size_t bytes = static_cast<size_t>(_componentSize);
    // Clamps to the first key, and below to the last. A single-key curve ends here, so the
    // interpolation can read key i + 1. A user function is not called for such times either.
    if (_count == 1 || time <= _keytime[0]) {
        std::memcpy(dst, _value, bytes);
        return;
    }
    if (time >= _keytime[_count - 1]) {
        std::memcpy(dst, &_value[(_count - 1) * N], bytes);
        return;
    }
    const int i = findKeyInterval(time);
    if (i < 0) {
        // Key times out of order: the key nearest in time.
        int nearest = 0;
        for (int k = 1; k < _count; ++k) {
            if (std::fabs(_keytime[k] - time) < std::fabs(_keytime[nearest] - time))
                nearest = k;
        }
        std::memcpy(dst, &_value[nearest * N], bytes);
        return;
    }
    const float span = _keytime[i + 1] - _keytime[i];
    // Two keys at the same time give a zero span; t stays 0 and the earlier key is used instead of
    // dividing by zero. Otherwise, with keys at 0.25 and 0.5 and time 0.3, t is 0.2, and LINEAR
    // turns 10 and 20 into 12.
    const float t = span != 0.0f ? (time - _keytime[i]) / span : 0.0f;
    const float* from = &_value[i * N];
    const float* to = &_value[(i + 1) * N];
    switch (type) {
    case CurveInterpolation::LINEAR:
        for (int c = 0; c < N; ++c)
            dst[c] = from[c] + (to[c] - from[c]) * t;
        break;
    case CurveInterpolation::NEAREST:
        // Exactly halfway, at t = 0.5, the earlier key is kept.
        std::memcpy(dst, std::fabs(t) > 0.5f ? to : from, bytes);
        break;
    case CurveInterpolation::QUAT_SLERP:
        // This case is compiled for three-component curves too; they leave dst as the caller
        // passed it.
        if (N == 4) {
            Quaternion q;
            Quaternion::slerp(Quaternion(from[0], from[1], from[2], from[3]),
                              Quaternion(to[0], to[1], to[2], to[3]), t, &q);
            dst[0] = q.x;
            dst[1] = q.y;
            dst[2] = q.z;
            dst[N - 1] = q.w;
        }
        break;
    case CurveInterpolation::USER_FUNCTION:
        // Without a function dst is not written, so the caller should fill it beforehand.
        if (evaluateFun)
            evaluateFun(time, dst);
        break;
    default:
        break;
    }
}

// The template bodies live in this source file, so other files can link only against the sizes
// instantiated here.
template class AnimationCurve<3>;
template class AnimationCurve<4>;

Animation3D::Curve::~Curve()
{
    releaseAndClear(translateCurve);
    releaseAndClear(rotCurve);
    releaseAndClear(scaleCurve);
}

Animation3D::~Animation3D()
{
    // The map owns its Curve objects through plain pointers; one handed out by getBoneCurveByName
    // dies with the animation.
    for (auto& entry : _boneCurves)
        delete entry.second;
}

namespace {

// Must build the same string as the key in initWithFile; if the two differ, create misses the
// cache and reads the file again.
std::string cacheKey(const std::string& filename, const std::string& animationName)
{
    return FileUtils::getInstance()->fullPathForFilename(filename) + "#" + animationName;
}

// The slot takes over the curve's retain.
template <class T>
void store(T*& slot, T* curve)
{
    releaseAndClear(slot);
    slot = curve;
}

// Flattens the keys into the two arrays that create copies. The components callback must append
// exactly N floats per key, or the values shift against their times. The result carries one retain
// for the caller, which keeps it alive after the autorelease.
template <int N, class Key, class Components>
AnimationCurve<N>* curveFromKeys(const std::vector<Key>& keys, Components components)
{
    std::vector<float> times;
    std::vector<float> values;
    times.reserve(keys.size());
    values.reserve(keys.size() * N);
    for (const Key& key : keys) {
        times.push_back(key.time);
        components(key.key, values);
    }
    auto* curve = AnimationCurve<N>::create(times.data(), values.data(), static_cast<int>(keys.size()));
    if (curve)
        curve->retain();
    return curve;
}

} // namespace

Animation3D* Animation3D::create(const std::string& filename, const std::string& animationName)
{
    // The cached animation is returned without an extra retain; a caller that keeps it must retain
    // it.
    if (Animation3D* cached = Animation3DCache::getInstance()->getAnimation(cacheKey(filename, animationName)))
        return cached;
    auto* animation = new Animation3D();
    if (!animation->initWithFile(filename, animationName)) {
        // Deleting directly works because a failed load was not entered in the cache and nothing
        // else refers to the object.
        delete animation;
        return nullptr;
    }
    animation->autorelease();
    return animation;
}

bool Animation3D::initWithFile(const std::string& filename, const std::string& animationName)
{
    const std::string fullPath = FileUtils::getInstance()->fullPathForFilename(filename);
    Bundle3D* bundle = Bundle3D::createBundle();
    Animation3DData data;
    // The steps depend on each other from left to right, and the first failure skips the rest. The
    // bundle is destroyed below on either outcome.
    const bool ok = bundle->load(fullPath) && bundle->loadAnimationData(animationName, &data) && init(data);
    if (ok)
        Animation3DCache::getInstance()->addAnimation(fullPath + "#" + animationName, this);
    else
        log("Animation3D: cannot load the animation \"%s\" of \"%s\"", animationName.c_str(), filename.c_str());
    Bundle3D::destroyBundle(bundle);
    return ok;
}

bool Animation3D::init(const Animation3DData& data)
{
    _duration = data.totalTime;
    auto curveOf = [this](const std::string& name) -> Curve* {
        // A new name gets a null slot, filled by the next lines. The three key maps thus meet in
        // one Curve per bone, whichever of them names it first.
        Curve*& slot = _boneCurves[name];
        if (!slot)
            slot = new Curve();
        return slot;
    };
    auto vec3 = [](const Vec3& v, std::vector<float>& out) { out.insert(out.end(), {v.x, v.y, v.z}); };
    auto quat = [](const Quaternion& q, std::vector<float>& out) { out.insert(out.end(), {q.x, q.y, q.z, q.w}); };
    for (const auto& entry : data.translationKeys) {
        Curve* curve = curveOf(entry.first);
        // A bone with an empty key list still gets its Curve, but this track stays null, so users
        // must test each track pointer.
        if (!entry.second.empty())
            store(curve->translateCurve, curveFromKeys<3>(entry.second, vec3));
    }
    for (const auto& entry : data.rotationKeys) {
        Curve* curve = curveOf(entry.first);
        if (!entry.second.empty())
            store(curve->rotCurve, curveFromKeys<4>(entry.second, quat));
    }
    for (const auto& entry : data.scaleKeys) {
        Curve* curve = curveOf(entry.first);
        if (!entry.second.empty())
            store(curve->scaleCurve, curveFromKeys<3>(entry.second, vec3));
    }
    return true;
}

Animation3D::Curve* Animation3D::getBoneCurveByName(const std::string& name) const
{
    auto it = _boneCurves.find(name);
    return it == _boneCurves.end() ? nullptr : it->second;
}

Animation3DCache* Animation3DCache::_cacheInstance = nullptr;

Animation3DCache* Animation3DCache::getInstance()
{
    if (!_cacheInstance)
        _cacheInstance = new Animation3DCache();
    return _cacheInstance;
}

void Animation3DCache::destroyInstance()
{
    // The destructor releases the cached animations; those retained elsewhere live on. The next
    // getInstance starts with an empty cache.
    delete _cacheInstance;
    _cacheInstance = nullptr;
}

Animation3DCache::~Animation3DCache()
{
    removeAllAnimations();
}

Animation3D* Animation3DCache::getAnimation(const std::string& key) const
{
    auto it = _animations.find(key);
    return it == _animations.end() ? nullptr : it->second;
}

void Animation3DCache::addAnimation(const std::string& key, Animation3D* animation)
{
    // The first animation under a key wins; a later one is neither retained nor stored.
    if (!animation || _animations.count(key))
        return;
    animation->retain();
    _animations[key] = animation;
}

void Animation3DCache::removeAllAnimations()
{
    for (auto& entry : _animations)
        entry.second->release();
    _animations.clear();
}

void Animation3DCache::removeUnusedAnimation()
{
    for (auto it = _animations.begin(); it != _animations.end();) {
        // A count of 1 means the cache's own retain is the last. The release comes before the
        // erase because it reads through the iterator, and erase returns the next valid one.
        if (it->second->getReferenceCount() == 1) {
            it->second->release();
            it = _animations.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace veved2d
