/*
 * Keeps one shared map from names to animations, made by the first getInstance and dropped by
 * destroyInstance.
 */
#include "engine/scene2d/effects/AnimationCache.h"

#include "engine/scene2d/effects/Animation.h"

namespace veved2d {

namespace animationcache_detail {

AnimationCache* s_sharedAnimationCache = nullptr;

} // namespace animationcache_detail

AnimationCache::AnimationCache() = default;

AnimationCache::~AnimationCache() = default;

AnimationCache* AnimationCache::getInstance()
{
    if (!animationcache_detail::s_sharedAnimationCache) {
        animationcache_detail::s_sharedAnimationCache = new AnimationCache();
        animationcache_detail::s_sharedAnimationCache->init();
    }
    return animationcache_detail::s_sharedAnimationCache;
}

void AnimationCache::destroyInstance()
{
    if (animationcache_detail::s_sharedAnimationCache) {
        // Gives up the reference held since creation; clearing the pointer then keeps getInstance
        // from returning the released cache.
        animationcache_detail::s_sharedAnimationCache->release();
        animationcache_detail::s_sharedAnimationCache = nullptr;
    }
}

bool AnimationCache::init()
{
    return true;
}

void AnimationCache::addAnimation(Animation* animation, const std::string& name)
{
    _animations.insert(name, animation);
}

Animation* AnimationCache::getAnimation(const std::string& name)
{
    // No reference is added for the caller, who must retain the animation to keep it after its
    // name is reused.
    return _animations.at(name);
}

} // namespace veved2d
