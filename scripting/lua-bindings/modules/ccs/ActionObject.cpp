// The action objects of the first-generation UI actions.

#include "scripting/lua-bindings/modules/ccs/ComponentClasses.h"

#include "scripting/lua-bindings/modules/cc/Classes.h"
#include "scripting/lua-bindings/modules/ccs/Catalogue.h"

#include "engine/editor-support/studio/actions/ActionFrame.h"
#include "engine/editor-support/studio/actions/ActionManagerEx.h"
#include "engine/editor-support/studio/actions/ActionNode.h"
#include "engine/editor-support/studio/actions/ActionObject.h"
#include "engine/scene2d/actions/Action.h"
#include "engine/scene2d/actions/InstantActions.h"

namespace veved2d {

namespace {

using namespace binder;
using namespace vevedstudio;
using AO = ActionObject;

// The array is constexpr, so each row must be buildable from constant member pointers; a helper
// that needs run-time state cannot be used here. play is bound twice under one name, with a
// CallFunc and with no argument, and the casts separate the two. Name, loop, unit time and current
// time have both a getter and a setter, while the total time can only be read.
constexpr Row kActionObjectRows[] = {
    constructor<AO, New<>>(),
    method<AO, Member<&AO::setCurrentTime, Float>>("setCurrentTime"),
    method<AO, Member<&AO::pause>>("pause"),
    method<AO, Member<&AO::setName, CStr>>("setName"),
    method<AO, Member<&AO::setUnitTime, Float>>("setUnitTime"),
    method<AO, Member<&AO::getTotalTime>>("getTotalTime"),
    method<AO, Member<&AO::getName>>("getName"),
    method<AO, Member<&AO::stop>>("stop"),
    method<AO, Member<overload<void(CallFunc*)>(&AO::play), Obj<CallFunc>>, Member<overload<void()>(&AO::play)>>(
        "play"),
    method<AO, Member<&AO::getCurrentTime>>("getCurrentTime"),
    method<AO, Member<&AO::removeActionNode, Obj<ActionNode>>>("removeActionNode"),
    method<AO, Member<&AO::getLoop>>("getLoop"),
    method<AO, Member<&AO::addActionNode, Obj<ActionNode>>>("addActionNode"),
    method<AO, Member<&AO::getUnitTime>>("getUnitTime"),
    method<AO, Member<&AO::isPlaying>>("isPlaying"),
    method<AO, Member<&AO::updateToFrameByTime, Float>>("updateToFrameByTime"),
    method<AO, Member<&AO::setLoop, Bool>>("setLoop"),
    method<AO, Member<&AO::simulationActionUpdate, Float>>("simulationActionUpdate"),
};

} // namespace

// Names "cc.Ref" as the Lua base, so functions common to reference-counted objects are not listed
// among the rows above.
const ClassTable kStudio_ActionObject = classTable<AO>("cc.Ref", kActionObjectRows);

} // namespace veved2d
