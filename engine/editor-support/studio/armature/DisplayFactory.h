#pragma once

// Creates the nodes of bone displays from their data (skins, nested
// armatures, particle systems) and refreshes the current display after
// each bone update.
//
// Nested armatures are built under one budget per build
// (veved2d::ReadBudget): a build started outside any other (an armature
// made or initialised by name, a script's addDisplay or setBoneData) begins
// it with the base units (256), and each armature built by name, the
// outermost too, admits the file its data came from (8 units per byte of
// each distinct file; data built by a script has none) and costs one unit,
// one more per 256 bytes of its file and one per bone. So a build makes at
// most 256 + 8 x (the bytes of its distinct files) armatures. Past the
// budget the remaining armature displays of the build stay empty, with one
// log line for the build.

#include "engine/base/ReadBudget.h"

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

    // The budget of the build running now (main thread only).
    static veved2d::ReadBudget& buildBudget();
    // Whether the build may make one more armature of the data of that name
    // (one log line per build when not).
    static bool admitArmature(const std::string& name);
};

// Brackets one build: the outermost begins a new budget.
class ArmatureBuild {
public:
    ArmatureBuild() { DisplayFactory::buildBudget().begin(); }
    ~ArmatureBuild() { DisplayFactory::buildBudget().end(); }
    ArmatureBuild(const ArmatureBuild&) = delete;
    ArmatureBuild& operator=(const ArmatureBuild&) = delete;
};

} // namespace vevedstudio
