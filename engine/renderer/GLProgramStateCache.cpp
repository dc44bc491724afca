/*
 * Holds a single shared instance behind a static pointer, created when first asked for and created
 * anew if asked for after destruction.
 */
#include "engine/renderer/GLProgramStateCache.h"

namespace veved2d {

namespace glprogramstatecache_detail {

GLProgramStateCache* s_sharedGLProgramStateCache = nullptr;

} // namespace glprogramstatecache_detail

GLProgramStateCache::GLProgramStateCache() = default;

GLProgramStateCache::~GLProgramStateCache() = default;

GLProgramStateCache* GLProgramStateCache::getInstance()
{
    if (!glprogramstatecache_detail::s_sharedGLProgramStateCache)
        glprogramstatecache_detail::s_sharedGLProgramStateCache = new GLProgramStateCache();
    return glprogramstatecache_detail::s_sharedGLProgramStateCache;
}

void GLProgramStateCache::destroyInstance()
{
    // Deleting null does nothing, so no test is needed; the reset makes the next getInstance
    // allocate again.
    delete glprogramstatecache_detail::s_sharedGLProgramStateCache;
    glprogramstatecache_detail::s_sharedGLProgramStateCache = nullptr;
}

} // namespace veved2d
