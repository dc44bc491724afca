/*
 * Describes to the Lua binder the actions that take no duration: placing, removing, showing,
 * hiding, flipping and calling back. Each class here has cc.ActionInstant as its parent. Classes
 * without arguments can share the instantRows template, and the others have row arrays of their
 * own. The namespaces are also opened by other files of the folder, so names in them have to stay
 * unique across those files.
 */
#include "scripting/lua-bindings/modules/cc/Catalogue.h"
#include "scripting/lua-bindings/modules/cc/Classes.h"

#include "engine/scene2d/nodes/Node.h"
#include "engine/scene2d/actions/Action.h"
#include "engine/scene2d/actions/CameraActions.h"
#include "engine/scene2d/actions/CompositeActions.h"
#include "engine/scene2d/grid/GridActions.h"
#include "engine/scene2d/actions/InstantActions.h"
#include "engine/scene2d/actions/IntervalActions.h"
#include "engine/scene2d/actions/ProgressActions.h"
#include "scripting/lua-bindings/binder/BinderTexture.h"
#include "engine/scene2d/actions/Animate.h"
#include "engine/scene2d/actions/Animation.h"
#include "engine/scene2d/actions/SplineActions.h"
#include "engine/scene2d/actions/ActionManager.h"
#include "engine/scene2d/actions/ActionTween.h"

namespace veved2d {

namespace lua_cc_actions {
using namespace binder;

// The position is read as one Vec2 table; two separate numbers are not a listed form.
const Row kPlaceRows[] = {
    constructor<Place, New<>>(),
    function<Place, Static<&Place::create, Vec2T>>("create"),
    method<Place, Member<&Place::initWithPosition, Vec2T>>("initWithPosition"),
};

// create may be called without arguments and then passes true, so create() equals create(true).
// init has no such default and needs the flag.
const Row kRemoveSelfRows[] = {
    constructor<RemoveSelf, New<>>(),
    function<RemoveSelf, Static<&RemoveSelf::create, Opt<Bool, true>>>("create"),
    method<RemoveSelf, Member<&RemoveSelf::init, Bool>>("init"),
};

// new and a plain create
template <class T>
constexpr Row instantRows[] = {
    constructor<T, New<>>(),
    function<T, Static<&T::create>>("create"),
};

} // namespace lua_cc_actions

namespace lua_cc_ac = lua_cc_actions;

const binder::ClassTable kCc_Place = binder::classTable<Place>("cc.ActionInstant", lua_cc_ac::kPlaceRows);
const binder::ClassTable kCc_RemoveSelf =
    binder::classTable<RemoveSelf>("cc.ActionInstant", lua_cc_ac::kRemoveSelfRows);
// instantRows is a variable template, so Show and ToggleVisibility each get an array bound to
// their own create. It suits classes whose create takes no arguments; one with overloads would
// need a cast to name the form.
const binder::ClassTable kCc_Show = binder::classTable<Show>("cc.ActionInstant", lua_cc_ac::instantRows<Show>);
const binder::ClassTable kCc_ToggleVisibility =
    binder::classTable<ToggleVisibility>("cc.ActionInstant", lua_cc_ac::instantRows<ToggleVisibility>);

namespace lua_cc_interval_actions {
using namespace binder;

// The flag is required in both rows, so the script has to say which state it wants.
const Row kFlipXRows[] = {
    constructor<FlipX, New<>>(),
    method<FlipX, Member<&FlipX::initWithFlipX, Bool>>("initWithFlipX"),
    function<FlipX, Static<&FlipX::create, Bool>>("create"),
};

// Mirrors the rows of FlipX; a change to one list usually belongs in the other.
const Row kFlipYRows[] = {
    constructor<FlipY, New<>>(),
    method<FlipY, Member<&FlipY::initWithFlipY, Bool>>("initWithFlipY"),
    function<FlipY, Static<&FlipY::create, Bool>>("create"),
};

} // namespace lua_cc_interval_actions

namespace lua_cc_ia = lua_cc_interval_actions;

// Repeating the alias lua_cc_ia in several files is legal in one source, as long as it names the
// same namespace each time.
const binder::ClassTable kCc_FlipX = binder::classTable<FlipX>("cc.ActionInstant", lua_cc_ia::kFlipXRows);
const binder::ClassTable kCc_FlipY = binder::classTable<FlipY>("cc.ActionInstant", lua_cc_ia::kFlipYRows);

namespace lua_cc_action_base {
using namespace binder;

using CF = CallFunc;

// There is no create row here, and the callback function itself is not among the rows. The target
// callback is passed as any Ref.
const Row kCallFuncRows[] = {
    constructor<CF, New<>>(),
    method<CF, Member<&CF::execute>>("execute"),
    method<CF, Member<&CF::getTargetCallback>>("getTargetCallback"),
    method<CF, Member<&CF::setTargetCallback, Obj<Ref>>>("setTargetCallback"),
};

// Has the same two rows as instantRows, but that template lives in the namespace lua_cc_actions,
// so they are written out here. A change to the template does not reach Hide.
const Row kHideRows[] = {
    constructor<Hide, New<>>(),
    function<Hide, Static<&Hide::create>>("create"),
};

} // namespace lua_cc_action_base

const binder::ClassTable kCc_CallFunc =
    binder::classTable<CallFunc>("cc.ActionInstant", lua_cc_action_base::kCallFuncRows);
const binder::ClassTable kCc_Hide = binder::classTable<Hide>("cc.ActionInstant", lua_cc_action_base::kHideRows);

} // namespace veved2d
