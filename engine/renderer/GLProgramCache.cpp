/*
 * Keeps one shared cache object that is built on the first request and dropped on demand, after
 * which a later request builds a new one.
 */
#include "engine/renderer/GLProgramCache.h"

namespace veved2d {

namespace glprogramcache_detail {

GLProgramCache* s_sharedGLProgramCache = nullptr;

} // namespace glprogramcache_detail

GLProgramCache::GLProgramCache() = default;

GLProgramCache::~GLProgramCache() = default;

GLProgramCache* GLProgramCache::getInstance()
{
    if (!glprogramcache_detail::s_sharedGLProgramCache)
        glprogramcache_detail::s_sharedGLProgramCache = new GLProgramCache();
    return glprogramcache_detail::s_sharedGLProgramCache;
}

void GLProgramCache::destroyInstance()
{
    if (glprogramcache_detail::s_sharedGLProgramCache) {
        // Gives up the reference from new; the pointer is then cleared so that getInstance does
        // not return the old object.
        glprogramcache_detail::s_sharedGLProgramCache->release();
        glprogramcache_detail::s_sharedGLProgramCache = nullptr;
    }
}

} // namespace veved2d
