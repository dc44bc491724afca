/*
 * Describes Animate to the Lua binder as a child of cc.ActionInterval. The rows cover making one,
 * with or without its Animation, and reading or replacing that Animation later.
 */
#include "scripting/lua-bindings/binder/BinderTexture.h"
#include "scripting/lua-bindings/modules/cc/Catalogue.h"
#include "scripting/lua-bindings/modules/cc/Classes.h"

#include "engine/scene2d/actions/Animate.h"
#include "engine/scene2d/actions/Animation.h"
#include "engine/scene2d/actions/InstantActions.h"
#include "engine/scene2d/actions/IntervalActions.h"
#include "engine/scene2d/actions/SplineActions.h"

namespace veved2d {

namespace lua_cc_interval_actions {
using namespace binder;

using AN = Animate;

// An object from the constructor row starts without an Animation argument and gets one through
// initWithAnimation, while create takes it at once. The frame index has a getter row and no setter
// row.
const Row kAnimateRows[] = {
    constructor<AN, New<>>(),
    method<AN, Member<&AN::initWithAnimation, Obj<Animation>>>("initWithAnimation"),
    method<AN, Member<&AN::getAnimation>>("getAnimation"),
    method<AN, Member<&AN::getCurrentFrameIndex>>("getCurrentFrameIndex"),
    method<AN, Member<&AN::setAnimation, Obj<Animation>>>("setAnimation"),
    function<AN, Static<&AN::create, Obj<Animation>>>("create"),
};

} // namespace lua_cc_interval_actions

namespace lua_cc_ia = lua_cc_interval_actions;

// The parent is named by a string and not deduced from the C++ base, so it has to be kept in step
// by hand.
const binder::ClassTable kCc_Animate = binder::classTable<Animate>("cc.ActionInterval", lua_cc_ia::kAnimateRows);

} // namespace veved2d
