// The scene transitions and the ease interface cc.TransitionEaseScene.

#include "scripting/lua-bindings/modules/cc/Catalogue.h"
#include "scripting/lua-bindings/modules/cc/Classes.h"

#include "engine/scene2d/transitions/TransitionPageTurn.h"
#include "engine/scene2d/transitions/TransitionProgress.h"
#include "engine/scene2d/transitions/TransitionScene.h"
#include "engine/scene2d/transitions/Transitions.h"
#include "engine/scene2d/actions/Action.h"
#include "scripting/lua-bindings/binder/BinderTexture.h"

namespace veved2d {

namespace luacc_transitions {
using namespace binder;

using TP = TransitionPageTurn;
// The page turn takes a third argument, a bool, after the duration and the scene. initWithDuration
// is named through overload<> so that the three-argument form is bound, not one with only duration
// and scene.
const Row kPageTurnRows[] = {
    constructor<TP, New<>>(),
    function<TP, Static<&TP::create, Float, Obj<Scene>, Bool>>("create"),
    method<TP, Member<overload<bool(float, Scene*, bool)>(&TP::initWithDuration), Float, Obj<Scene>, Bool>>(
        "initWithDuration"),
    method<TP, Member<&TP::actionWithSize, SizeT>>("actionWithSize"),
};

} // namespace luacc_transitions

// Methods common to transitions, such as finish and getDuration, come from the rows of
// cc.TransitionScene.
const binder::ClassTable kCc_TransitionPageTurn =
    binder::classTable<TransitionPageTurn>("cc.TransitionScene", luacc_transitions::kPageTurnRows);

} // namespace veved2d
