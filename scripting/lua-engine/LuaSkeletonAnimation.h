#pragma once

// The skeleton animation node made for Lua: its destruction releases the
// Lua handlers recorded for it.

#include "engine/editor-support/spine/SkeletonAnimation.h"

#include <string>

class LuaSkeletonAnimation : public spine::SkeletonAnimation {
public:
    // Loads the atlas, then the JSON skeleton at the scale; autoreleased,
    // null when either file fails.
    static LuaSkeletonAnimation* createWithFile(const std::string& skeletonDataFile, const std::string& atlasFile,
                                                float scale = 1);
    ~LuaSkeletonAnimation() override;
};
