#pragma once

#include "engine/base/Ref.h"

namespace veved2d {

// The process-wide registry of GL programs by name.
class GLProgramCache : public Ref {
public:
    // Created on first use.
    static GLProgramCache* getInstance();
    // Releases the cache; nothing when there is none.
    static void destroyInstance();

    ~GLProgramCache() override;

protected:
    GLProgramCache();
};

} // namespace veved2d
