// The batch node of the armature runtime.

#include "scripting/lua-bindings/modules/ccs/ArmatureClasses.h"
#include "scripting/lua-bindings/modules/ccs/Catalogue.h"

#include "engine/editor-support/studio/armature/Armature.h"
#include "engine/editor-support/studio/armature/ArmatureAnimation.h"
#include "engine/editor-support/studio/armature/BatchNode.h"
#include "engine/editor-support/studio/armature/ColliderDetector.h"
#include "engine/editor-support/studio/armature/Bone.h"
#include "engine/editor-support/studio/armature/DisplayManager.h"
#include "engine/editor-support/studio/armature/Skin.h"
#include "engine/editor-support/studio/armature/Tween.h"
#include "scripting/lua-bindings/modules/cc/Classes.h"

namespace veved2d {

namespace {

using namespace binder;
using namespace vevedstudio;

// A single row is enough here. A script makes a batch node through the static create, which takes
// no argument markers, and no constructor row is offered. General node behaviour is left to the
// Lua base.
constexpr Row kBatchNodeRows[] = {
    function<BatchNode, Static<&BatchNode::create>>("create"),
};

} // namespace

// The extern declaration in Catalogue.h gives this const external linkage; without that include it
// would be private to this file.
const ClassTable kStudio_BatchNode = classTable<BatchNode>("cc.Node", kBatchNodeRows);

} // namespace veved2d
