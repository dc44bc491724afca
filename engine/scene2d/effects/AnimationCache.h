#pragma once

#include "engine/base/Ref.h"

namespace veved2d {

// Keeps animations by name for the whole program.
class AnimationCache : public Ref {
public:
    // Created (empty) on first use.
    static AnimationCache* getInstance();
    // Releases the cache and forgets it; the next getInstance makes a new one.
    static void destroyInstance();

    ~AnimationCache() override;

    bool init();

protected:
    AnimationCache();
};

} // namespace veved2d
