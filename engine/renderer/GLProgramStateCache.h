#pragma once

namespace veved2d {

// Shares one program state among the nodes that draw with a program and
// its default values.
class GLProgramStateCache {
public:
    // Created on first use.
    static GLProgramStateCache* getInstance();
    // Deletes the cache; nothing when there is none.
    static void destroyInstance();

    ~GLProgramStateCache();

    GLProgramStateCache(const GLProgramStateCache&) = delete;
    GLProgramStateCache& operator=(const GLProgramStateCache&) = delete;

protected:
    GLProgramStateCache();
};

} // namespace veved2d
