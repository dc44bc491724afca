// The first-generation UI actions of the "ccs" module: the manager that
// plays the actions of GUI files by name.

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
using AM = ActionManagerEx;
using AO = ActionObject;

// No row constructs a manager; scripts obtain it with getInstance, which like destroyInstance is
// called on the class and not on an object. playActionByName takes two strings, with or without a
// CallFunc as third argument, and the casts pick the matching C++ overload for each form.
constexpr Row kActionManagerExRows[] = {
    method<AM, Member<&AM::stopActionByName, CStr, CStr>>("stopActionByName"),
    method<AM, Member<&AM::getActionByName, CStr, CStr>>("getActionByName"),
    method<AM, Member<&AM::getStudioVersionNumber>>("getStudioVersionNumber"),
    method<AM, Member<overload<AO*(const char*, const char*, CallFunc*)>(&AM::playActionByName), CStr, CStr,
                      Obj<CallFunc>>,
           Member<overload<AO*(const char*, const char*)>(&AM::playActionByName), CStr, CStr>>("playActionByName"),
    method<AM, Member<&AM::releaseActions>>("releaseActions"),
    function<AM, Static<&AM::destroyInstance>>("destroyInstance"),
    function<AM, Static<&AM::getInstance>>("getInstance"),
};

} // namespace

// The rows are a static array, so they outlive every use of this table, which makes it fine for
// the table to refer to them without a copy.
const ClassTable kStudio_ActionManagerEx = classTable<AM>("cc.Ref", kActionManagerExRows);

} // namespace veved2d
