#pragma once

// Creates the nodes of bone displays from their data (skins, nested
// armatures, particle systems) and refreshes the current display after
// each bone update.
//
// Armatures and their displays are built under one budget per build
// (veved2d::ReadBudget): a build started outside any other (an armature
// made or initialised by name, a script's addDisplay or setBoneData) begins
// it with the base units (256), and each armature built by name, the
// outermost too, admits the file its data came from (8 units per byte of
// each distinct file; data built by a script has none). An armature costs
// one unit and one more per 256 bytes of its file, a bone one, a display one
// and a sprite display's skin one more; the budget is asked before each
// armature and each display. All bones of an admitted armature are built,
// so its shape matches its data; past the budget the remaining displays of
// the build stay empty (their decorative displays keep their data and their
// places in the list, so display indices point where they did), with one
// log line for the build naming the file and where displays were first
// left out. So a build makes at most 256 + 8 x (the bytes of its distinct
// files) objects, plus the bones of the last armature admitted.

#include "engine/base/ReadBudget.h"

#include <cstddef>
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
    // Whether the build may make one more armature of the data of that name,
    // shown by the parent bone when there is one (one log line per build
    // when not).
    static bool admitArmature(const std::string& name, Bone* parentBone);
    // Whether the build may make a display of that many units for the bone
    // (spending one, the skin's is spent when it is made).
    static bool admitDisplay(Bone* bone, size_t units);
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
