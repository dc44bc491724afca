/*
 * Keeps one GLProgramState per GLProgram in a singleton, so that callers asking for the same
 * program get the same state. A state enters the map on first request and stays until it is
 * dropped as unused, the map is cleared or the cache is destroyed.
 */
#include "engine/renderer/shaders/GLProgramStateCache.h"

#include "engine/renderer/shaders/GLProgram.h"
#include "engine/renderer/shaders/GLProgramState.h"

namespace veved2d {

namespace glprogramstatecache_detail {

GLProgramStateCache* s_sharedGLProgramStateCache = nullptr;

} // namespace glprogramstatecache_detail

GLProgramStateCache::GLProgramStateCache() = default;

GLProgramStateCache::~GLProgramStateCache()
{
    removeAllGLProgramState();
}

GLProgramStateCache* GLProgramStateCache::getInstance()
{
    if (!glprogramstatecache_detail::s_sharedGLProgramStateCache)
        glprogramstatecache_detail::s_sharedGLProgramStateCache = new GLProgramStateCache();
    return glprogramstatecache_detail::s_sharedGLProgramStateCache;
}

void GLProgramStateCache::destroyInstance()
{
    delete glprogramstatecache_detail::s_sharedGLProgramStateCache;
    glprogramstatecache_detail::s_sharedGLProgramStateCache = nullptr;
}

GLProgramState* GLProgramStateCache::getGLProgramState(GLProgram* program)
{
    if (!program)
        return nullptr;
    auto it = _glProgramStates.find(program);
    if (it != _glProgramStates.end())
        return it->second;

    auto* state = new GLProgramState();
    if (!state->init(program)) {
        state->release();
        return nullptr;
    }
    // Creation gives a count of 1, the map's own reference makes it 2, and the release below
    // brings it back to 1, so the caller gets a pointer it does not own.
    _glProgramStates.insert(program, state);
    state->release();
    return state;
}

void GLProgramStateCache::removeUnusedGLProgramState()
{
    for (auto it = _glProgramStates.begin(); it != _glProgramStates.end();) {
        // The single reference left is the map's. erase returns the next iterator, as the erased
        // one can no longer be advanced.
        if (it->second->getReferenceCount() == 1)
            it = _glProgramStates.erase(it);
        else
            ++it;
    }
}

void GLProgramStateCache::removeAllGLProgramState()
{
    _glProgramStates.clear();
}

} // namespace veved2d
