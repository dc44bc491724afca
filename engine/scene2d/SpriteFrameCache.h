#pragma once

#include "engine/base/Ref.h"

namespace veved2d {

// The process-wide store of named sprite frames.
class SpriteFrameCache : public Ref {
public:
    // Created and initialised on first use.
    static SpriteFrameCache* getInstance();
    // Releases the cache and forgets it; nothing when there is none.
    static void destroyInstance();

    ~SpriteFrameCache() override;

    bool init();

    // Drops every frame that only the cache still references.
    void removeUnusedSpriteFrames();

protected:
    SpriteFrameCache();
};

} // namespace veved2d
