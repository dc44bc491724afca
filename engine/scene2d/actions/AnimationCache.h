#pragma once

#include "engine/base/Map.h"
#include "engine/base/Ref.h"
#include "engine/base/Value.h"

#include <string>

namespace veved2d {

class Animation;

// Keeps animations by name for the whole program and builds them from
// animation definition files (property lists naming sprite frames of the
// sprite-frame cache). Animations read from files always go to the shared
// cache.
class AnimationCache : public Ref {
public:
    // Created (empty) on first use.
    static AnimationCache* getInstance();
    // Releases the cache and forgets it; the next getInstance makes a new one.
    static void destroyInstance();

    AnimationCache();
    ~AnimationCache() override;

    bool init();

    // Retains the animation; one already stored under the name is released.
    void addAnimation(Animation* animation, const std::string& name);
    // Nothing for an empty or unknown name.
    void removeAnimation(const std::string& name);
    // Null when none is stored under the name.
    Animation* getAnimation(const std::string& name);

    // Loads a definition file found through the search paths.
    void addAnimationsWithFile(const std::string& plist);
    // Loads from a parsed definition; the path locates the sprite sheets it
    // lists.
    void addAnimationsWithDictionary(const ValueMap& dictionary, const std::string& plist);

protected:
    void parseVersion1(const ValueMap& animations);
    void parseVersion2(const ValueMap& animations);

    Map<std::string, Animation*> _animations;
};

} // namespace veved2d
