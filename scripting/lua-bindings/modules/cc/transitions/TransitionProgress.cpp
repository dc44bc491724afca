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

// The rows of this class and its six variants are alike: a constructor and a factory that takes
// duration and scene. Each class needs its own create row, because the base's row calls the base's
// factory and would not build the variant.
const Row kProgressRows[] = {
    constructor<TransitionProgress, New<>>(),
    function<TransitionProgress, Static<&TransitionProgress::create, Float, Obj<Scene>>>("create"),
};
// Binds the factory of the vertical variant; initWithDuration is not repeated, as it has a row in
// cc.TransitionScene.
const Row kProgressVerticalRows[] = {
    constructor<TransitionProgressVertical, New<>>(),
    function<TransitionProgressVertical, Static<&TransitionProgressVertical::create, Float, Obj<Scene>>>("create"),
};
// The template arguments and the factory must name the same class. With blocks this similar, a
// copied line left unchanged would still compile.
const Row kProgressHorizontalRows[] = {
    constructor<TransitionProgressHorizontal, New<>>(),
    function<TransitionProgressHorizontal, Static<&TransitionProgressHorizontal::create, Float, Obj<Scene>>>("create"),
};
// CCW and CW are two separate classes, each with its own table, not one class with a direction
// argument.
const Row kProgressRadialCCWRows[] = {
    constructor<TransitionProgressRadialCCW, New<>>(),
    function<TransitionProgressRadialCCW, Static<&TransitionProgressRadialCCW::create, Float, Obj<Scene>>>("create"),
};
// InOut and OutIn differ in Lua only by the class on which create is called.
const Row kProgressInOutRows[] = {
    constructor<TransitionProgressInOut, New<>>(),
    function<TransitionProgressInOut, Static<&TransitionProgressInOut::create, Float, Obj<Scene>>>("create"),
};
const Row kProgressOutInRows[] = {
    constructor<TransitionProgressOutIn, New<>>(),
    function<TransitionProgressOutIn, Static<&TransitionProgressOutIn::create, Float, Obj<Scene>>>("create"),
};
// The clockwise counterpart of kProgressRadialCCWRows, with the same argument list.
const Row kProgressRadialCWRows[] = {
    constructor<TransitionProgressRadialCW, New<>>(),
    function<TransitionProgressRadialCW, Static<&TransitionProgressRadialCW::create, Float, Obj<Scene>>>("create"),
};

} // namespace luacc_transitions

// This is the only table here placed directly under cc.TransitionScene; the six below name
// cc.TransitionProgress as their base.
const binder::ClassTable kCc_TransitionProgress =
    binder::classTable<TransitionProgress>("cc.TransitionScene", luacc_transitions::kProgressRows);
// Inherits in two steps: first from cc.TransitionProgress, then from cc.TransitionScene, where
// finish and the getters are bound.
const binder::ClassTable kCc_TransitionProgressVertical =
    binder::classTable<TransitionProgressVertical>("cc.TransitionProgress", luacc_transitions::kProgressVerticalRows);
const binder::ClassTable kCc_TransitionProgressHorizontal =
    binder::classTable<TransitionProgressHorizontal>("cc.TransitionProgress", luacc_transitions::kProgressHorizontalRows);
const binder::ClassTable kCc_TransitionProgressRadialCCW =
    binder::classTable<TransitionProgressRadialCCW>("cc.TransitionProgress", luacc_transitions::kProgressRadialCCWRows);
const binder::ClassTable kCc_TransitionProgressInOut =
    binder::classTable<TransitionProgressInOut>("cc.TransitionProgress", luacc_transitions::kProgressInOutRows);
const binder::ClassTable kCc_TransitionProgressOutIn =
    binder::classTable<TransitionProgressOutIn>("cc.TransitionProgress", luacc_transitions::kProgressOutInRows);
// Its rows are defined last in the namespace above, but the order of the variants has no effect on
// how they inherit.
const binder::ClassTable kCc_TransitionProgressRadialCW =
    binder::classTable<TransitionProgressRadialCW>("cc.TransitionProgress", luacc_transitions::kProgressRadialCWRows);

} // namespace veved2d
