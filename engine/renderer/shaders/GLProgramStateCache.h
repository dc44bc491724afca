#pragma once

#include "engine/base/Map.h"

namespace veved2d {

class GLProgram;
class GLProgramState;

// Shares one program state among the nodes that draw with a program and
// its default values. Holds one reference to each state.
class GLProgramStateCache {
public:
    // Created on first use.
    static GLProgramStateCache* getInstance();
    // Deletes the cache, releasing every state; nothing when there is none.
    static void destroyInstance();

    ~GLProgramStateCache();

    GLProgramStateCache(const GLProgramStateCache&) = delete;
    GLProgramStateCache& operator=(const GLProgramStateCache&) = delete;

    // The program's shared state, created on first request; null for a
    // null program.
    GLProgramState* getGLProgramState(GLProgram* program);
    // Releases the states that only the cache still holds.
    void removeUnusedGLProgramState();
    void removeAllGLProgramState();

protected:
    GLProgramStateCache();

    Map<GLProgram*, GLProgramState*> _glProgramStates;
};

} // namespace veved2d
