#pragma once

#include "engine/base/Map.h"
#include "engine/base/Ref.h"

#include <string>

namespace veved2d {

class Animation;

// Keeps animations by name for the whole program.
class AnimationCache : public Ref {
public:
    // Created (empty) on first use.
    static AnimationCache* getInstance();
    // Releases the cache and forgets it; the next getInstance makes a new one.
    static void destroyInstance();

    ~AnimationCache() override;

    bool init();

    // Retains the animation; one already stored under the name is released.
    void addAnimation(Animation* animation, const std::string& name);
    // Null when none is stored under the name.
    Animation* getAnimation(const std::string& name);

protected:
    AnimationCache();

    Map<std::string, Animation*> _animations;
};

} // namespace veved2d
