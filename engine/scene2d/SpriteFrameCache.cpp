/*
 * Manages one lazily created shared cache behind a namespace-level pointer.
 */
#include "engine/scene2d/SpriteFrameCache.h"

namespace veved2d {

namespace spriteframecache_detail {

SpriteFrameCache* s_sharedSpriteFrameCache = nullptr;

} // namespace spriteframecache_detail

SpriteFrameCache::SpriteFrameCache() = default;

SpriteFrameCache::~SpriteFrameCache() = default;

SpriteFrameCache* SpriteFrameCache::getInstance()
{
    if (!spriteframecache_detail::s_sharedSpriteFrameCache) {
        // The pointer is set before init runs, so a getInstance call made during init would find
        // this same object.
        spriteframecache_detail::s_sharedSpriteFrameCache = new SpriteFrameCache();
        spriteframecache_detail::s_sharedSpriteFrameCache->init();
    }
    return spriteframecache_detail::s_sharedSpriteFrameCache;
}

void SpriteFrameCache::destroyInstance()
{
    if (spriteframecache_detail::s_sharedSpriteFrameCache) {
        spriteframecache_detail::s_sharedSpriteFrameCache->release();
        // Clearing the pointer makes the next getInstance build a fresh cache instead of returning
        // the released one.
        spriteframecache_detail::s_sharedSpriteFrameCache = nullptr;
    }
}

bool SpriteFrameCache::init()
{
    return true;
}

void SpriteFrameCache::removeUnusedSpriteFrames()
{
}

} // namespace veved2d
