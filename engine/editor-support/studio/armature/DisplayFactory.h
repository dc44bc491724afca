#pragma once

// Creates the nodes of bone displays from their data (skins, nested
// armatures, particle systems) and refreshes the current display after
// each bone update.

#include <string>

namespace vevedstudio {

class Armature;
class Bone;
class DecorativeDisplay;
class DisplayData;
class Skin;

class DisplayFactory {
public:
    static void addDisplay(Bone* bone, DecorativeDisplay* decoDisplay, DisplayData* displayData);
    static void createDisplay(Bone* bone, DecorativeDisplay* decoDisplay);
    static void updateDisplay(Bone* bone, float dt, bool dirty);

    static void createSpriteDisplay(Bone* bone, DecorativeDisplay* decoDisplay);
    static void initSpriteDisplay(Bone* bone, DecorativeDisplay* decoDisplay, const std::string& displayName,
                                  Skin* skin);
    // No display for an armature that names one of the bone's own armature
    // chain.
    static void createArmatureDisplay(Bone* bone, DecorativeDisplay* decoDisplay);
    // Whether the armature (by identity, or by name without one) is the
    // bone's own or one further up the chain of bones showing them: such a
    // display would contain itself. Logs the refusal.
    static bool showsOwnChain(Bone* bone, Armature* armature, const std::string& name);
    // No display when the particle file does not load.
    static void createParticleDisplay(Bone* bone, DecorativeDisplay* decoDisplay);
};

} // namespace vevedstudio
