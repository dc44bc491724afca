/*
 * Skips redundant GL blend calls by remembering the last factor pair; code that changes blending
 * directly has to invalidate the cache, or a later blendFunc may be skipped.
 */
#include "engine/renderer/GLStateCache.h"

#include "engine/base/Director.h"
#include "engine/platform/GL.h"

namespace veved2d {

namespace GLStateCache {

namespace {

// -1 matches no GL value, so the first call after an invalidation always
// reaches GL.
int64_t s_currentProjectionMatrix = -1;
// Signed 64 bits hold the full uint32_t range besides -1.
int64_t s_blendingSource = -1;
int64_t s_blendingDest = -1;

void setBlending(uint32_t sfactor, uint32_t dfactor)
{
    // One and zero make the source replace the destination, the same result as blending switched
    // off.
    if (sfactor == GL_ONE && dfactor == GL_ZERO) {
        glDisable(GL_BLEND);
    } else {
        glEnable(GL_BLEND);
        glBlendFunc(sfactor, dfactor);
    }
}

} // namespace

void invalidateStateCache()
{
    Director::getInstance()->resetMatrixStack();
    s_currentProjectionMatrix = -1;
    s_blendingSource = -1;
    s_blendingDest = -1;
}

void markProjectionMatrixDirty()
{
    s_currentProjectionMatrix = -1;
}

void blendFunc(uint32_t sfactor, uint32_t dfactor)
{
    if (static_cast<int64_t>(sfactor) != s_blendingSource || static_cast<int64_t>(dfactor) != s_blendingDest) {
        s_blendingSource = sfactor;
        s_blendingDest = dfactor;
        setBlending(sfactor, dfactor);
    }
}

} // namespace GLStateCache

} // namespace veved2d
