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
using Orient = EnumArg<TransitionScene::Orientation>;
using TS = TransitionScene;

// The ease interface's entry: the receiver is any transition; it must
// implement the interface (checked with dynamic_cast) to reach the engine.
// Upvalues after the common three: the receiver's class pair, the action's.
int easeSceneEntry(lua_State* L)
{
    LuaErrorRecord err;
    {
        Call c{L, err};
        TS* receiver = nullptr;
        ActionInterval* action = nullptr;
        const int argc = lua_gettop(L) - 1;
        if (!Obj<TS>::read(c, 1, detail::kFirstObjectUpvalue, receiver) || !receiver) {
            err.text = LuaErrorText::InvalidSelf;
        } else if (argc != 1) {
            err.text = LuaErrorText::CountMethod;
            err.argc = argc;
        } else if (!Obj<ActionInterval>::read(c, 2, detail::kFirstObjectUpvalue + 2, action)) {
            if (!err)
                err.text = LuaErrorText::InvalidArguments;
        } else if (auto* ease = dynamic_cast<TransitionEaseScene*>(receiver)) {
            ActionInterval* eased = action ? ease->easeActionWithAction(action) : nullptr;
            Push<ActionInterval*>::push(L, eased);
            return 1;
        } else {
            err.text = LuaErrorText::InvalidSelf;
        }
    }
    return detail::raiseRow(L, err);
}

const Row kEaseSceneRows[] = {
    Row{"easeActionWithAction", "easeActionWithAction", RowKind::Method, &easeSceneEntry, 1, 4,
        LuaErrorText::CountMethod},
};

const Row kTransitionSceneRows[] = {
    constructor<TS, New<>>(),
    function<TS, Static<&TS::create, Float, Obj<Scene>>>("create"),
    method<TS, Member<&TS::initWithDuration, Float, Obj<Scene>>>("initWithDuration"),
    method<TS, Member<&TS::finish>>("finish"),
    method<TS, Member<&TS::hideOutShowIn>>("hideOutShowIn"),
    method<TS, Member<&TS::getDuration>>("getDuration"),
    method<TS, Member<&TS::getInScene>>("getInScene"),
};

using TSO = TransitionSceneOriented;
const Row kSceneOrientedRows[] = {
    constructor<TSO, New<>>(),
    function<TSO, Static<&TSO::create, Float, Obj<Scene>, Orient>>("create"),
    method<TSO, Member<overload<bool(float, Scene*, TS::Orientation)>(&TSO::initWithDuration), Float, Obj<Scene>,
                       Orient>>("initWithDuration"),
};

using TF = TransitionFade;
const Row kFadeRows[] = {
    constructor<TF, New<>>(),
    function<TF, Static<overload<TF*(float, Scene*)>(&TF::create), Float, Obj<Scene>>,
             Static<overload<TF*(float, Scene*, const Color3B&)>(&TF::create), Float, Obj<Scene>, Color3BT>>("create"),
    method<TF, Member<overload<bool(float, Scene*)>(&TF::initWithDuration), Float, Obj<Scene>>,
           Member<overload<bool(float, Scene*, const Color3B&)>(&TF::initWithDuration), Float, Obj<Scene>, Color3BT>>(
        "initWithDuration"),
};

using TP = TransitionPageTurn;
const Row kPageTurnRows[] = {
    constructor<TP, New<>>(),
    function<TP, Static<&TP::create, Float, Obj<Scene>, Bool>>("create"),
    method<TP, Member<overload<bool(float, Scene*, bool)>(&TP::initWithDuration), Float, Obj<Scene>, Bool>>(
        "initWithDuration"),
    method<TP, Member<&TP::actionWithSize, SizeT>>("actionWithSize"),
};

using TFTR = TransitionFadeTR;
const Row kFadeTRRows[] = {
    constructor<TFTR, New<>>(),
    function<TFTR, Static<&TFTR::create, Float, Obj<Scene>>>("create"),
    method<TFTR, Member<&TFTR::actionWithSize, SizeT>>("actionWithSize"),
    method<TFTR, Member<&TFTR::easeActionWithAction, NeedObj<ActionInterval>>>("easeActionWithAction"),
};

const Row kMoveInLRows[] = {
    constructor<TransitionMoveInL, New<>>(),
    function<TransitionMoveInL, Static<&TransitionMoveInL::create, Float, Obj<Scene>>>("create"),
    method<TransitionMoveInL, Member<&TransitionMoveInL::action>>("action"),
    method<TransitionMoveInL, Member<&TransitionMoveInL::easeActionWithAction, NeedObj<ActionInterval>>>("easeActionWithAction"),
};

const Row kSlideInLRows[] = {
    constructor<TransitionSlideInL, New<>>(),
    function<TransitionSlideInL, Static<&TransitionSlideInL::create, Float, Obj<Scene>>>("create"),
    method<TransitionSlideInL, Member<&TransitionSlideInL::action>>("action"),
    method<TransitionSlideInL, Member<&TransitionSlideInL::easeActionWithAction, NeedObj<ActionInterval>>>("easeActionWithAction"),
};

const Row kSplitColsRows[] = {
    constructor<TransitionSplitCols, New<>>(),
    function<TransitionSplitCols, Static<&TransitionSplitCols::create, Float, Obj<Scene>>>("create"),
    method<TransitionSplitCols, Member<&TransitionSplitCols::action>>("action"),
    method<TransitionSplitCols, Member<&TransitionSplitCols::easeActionWithAction, NeedObj<ActionInterval>>>("easeActionWithAction"),
};

const Row kShrinkGrowRows[] = {
    constructor<TransitionShrinkGrow, New<>>(),
    function<TransitionShrinkGrow, Static<&TransitionShrinkGrow::create, Float, Obj<Scene>>>("create"),
    method<TransitionShrinkGrow, Member<&TransitionShrinkGrow::easeActionWithAction, NeedObj<ActionInterval>>>("easeActionWithAction"),
};

const Row kTurnOffTilesRows[] = {
    constructor<TransitionTurnOffTiles, New<>>(),
    function<TransitionTurnOffTiles, Static<&TransitionTurnOffTiles::create, Float, Obj<Scene>>>("create"),
    method<TransitionTurnOffTiles, Member<&TransitionTurnOffTiles::easeActionWithAction, NeedObj<ActionInterval>>>("easeActionWithAction"),
};

const Row kMoveInBRows[] = {
    constructor<TransitionMoveInB, New<>>(),
    function<TransitionMoveInB, Static<&TransitionMoveInB::create, Float, Obj<Scene>>>("create"),
};
const Row kMoveInTRows[] = {
    constructor<TransitionMoveInT, New<>>(),
    function<TransitionMoveInT, Static<&TransitionMoveInT::create, Float, Obj<Scene>>>("create"),
};
const Row kMoveInRRows[] = {
    constructor<TransitionMoveInR, New<>>(),
    function<TransitionMoveInR, Static<&TransitionMoveInR::create, Float, Obj<Scene>>>("create"),
};
const Row kRotoZoomRows[] = {
    constructor<TransitionRotoZoom, New<>>(),
    function<TransitionRotoZoom, Static<&TransitionRotoZoom::create, Float, Obj<Scene>>>("create"),
};
const Row kProgressRows[] = {
    constructor<TransitionProgress, New<>>(),
    function<TransitionProgress, Static<&TransitionProgress::create, Float, Obj<Scene>>>("create"),
};
const Row kProgressVerticalRows[] = {
    constructor<TransitionProgressVertical, New<>>(),
    function<TransitionProgressVertical, Static<&TransitionProgressVertical::create, Float, Obj<Scene>>>("create"),
};
const Row kFadeDownRows[] = {
    constructor<TransitionFadeDown, New<>>(),
    function<TransitionFadeDown, Static<&TransitionFadeDown::create, Float, Obj<Scene>>>("create"),
};
const Row kProgressHorizontalRows[] = {
    constructor<TransitionProgressHorizontal, New<>>(),
    function<TransitionProgressHorizontal, Static<&TransitionProgressHorizontal::create, Float, Obj<Scene>>>("create"),
};
const Row kJumpZoomRows[] = {
    constructor<TransitionJumpZoom, New<>>(),
    function<TransitionJumpZoom, Static<&TransitionJumpZoom::create, Float, Obj<Scene>>>("create"),
};
const Row kFadeBLRows[] = {
    constructor<TransitionFadeBL, New<>>(),
    function<TransitionFadeBL, Static<&TransitionFadeBL::create, Float, Obj<Scene>>>("create"),
};
const Row kSplitRowsRows[] = {
    constructor<TransitionSplitRows, New<>>(),
    function<TransitionSplitRows, Static<&TransitionSplitRows::create, Float, Obj<Scene>>>("create"),
};
const Row kProgressRadialCCWRows[] = {
    constructor<TransitionProgressRadialCCW, New<>>(),
    function<TransitionProgressRadialCCW, Static<&TransitionProgressRadialCCW::create, Float, Obj<Scene>>>("create"),
};
const Row kCrossFadeRows[] = {
    constructor<TransitionCrossFade, New<>>(),
    function<TransitionCrossFade, Static<&TransitionCrossFade::create, Float, Obj<Scene>>>("create"),
};
const Row kSlideInTRows[] = {
    constructor<TransitionSlideInT, New<>>(),
    function<TransitionSlideInT, Static<&TransitionSlideInT::create, Float, Obj<Scene>>>("create"),
};
const Row kProgressInOutRows[] = {
    constructor<TransitionProgressInOut, New<>>(),
    function<TransitionProgressInOut, Static<&TransitionProgressInOut::create, Float, Obj<Scene>>>("create"),
};
const Row kFadeUpRows[] = {
    constructor<TransitionFadeUp, New<>>(),
    function<TransitionFadeUp, Static<&TransitionFadeUp::create, Float, Obj<Scene>>>("create"),
};
const Row kProgressOutInRows[] = {
    constructor<TransitionProgressOutIn, New<>>(),
    function<TransitionProgressOutIn, Static<&TransitionProgressOutIn::create, Float, Obj<Scene>>>("create"),
};
const Row kProgressRadialCWRows[] = {
    constructor<TransitionProgressRadialCW, New<>>(),
    function<TransitionProgressRadialCW, Static<&TransitionProgressRadialCW::create, Float, Obj<Scene>>>("create"),
};
const Row kSlideInRRows[] = {
    constructor<TransitionSlideInR, New<>>(),
    function<TransitionSlideInR, Static<&TransitionSlideInR::create, Float, Obj<Scene>>>("create"),
};
const Row kSlideInBRows[] = {
    constructor<TransitionSlideInB, New<>>(),
    function<TransitionSlideInB, Static<&TransitionSlideInB::create, Float, Obj<Scene>>>("create"),
};
const Row kFlipXRows[] = {
    constructor<TransitionFlipX, New<>>(),
    function<TransitionFlipX, Static<overload<TransitionFlipX*(float, Scene*)>(&TransitionFlipX::create), Float, Obj<Scene>>,
             Static<overload<TransitionFlipX*(float, Scene*, TS::Orientation)>(&TransitionFlipX::create), Float, Obj<Scene>, Orient>>("create"),
};
const Row kFlipYRows[] = {
    constructor<TransitionFlipY, New<>>(),
    function<TransitionFlipY, Static<overload<TransitionFlipY*(float, Scene*)>(&TransitionFlipY::create), Float, Obj<Scene>>,
             Static<overload<TransitionFlipY*(float, Scene*, TS::Orientation)>(&TransitionFlipY::create), Float, Obj<Scene>, Orient>>("create"),
};
const Row kFlipAngularRows[] = {
    constructor<TransitionFlipAngular, New<>>(),
    function<TransitionFlipAngular, Static<overload<TransitionFlipAngular*(float, Scene*)>(&TransitionFlipAngular::create), Float, Obj<Scene>>,
             Static<overload<TransitionFlipAngular*(float, Scene*, TS::Orientation)>(&TransitionFlipAngular::create), Float, Obj<Scene>, Orient>>("create"),
};
const Row kZoomFlipXRows[] = {
    constructor<TransitionZoomFlipX, New<>>(),
    function<TransitionZoomFlipX, Static<overload<TransitionZoomFlipX*(float, Scene*)>(&TransitionZoomFlipX::create), Float, Obj<Scene>>,
             Static<overload<TransitionZoomFlipX*(float, Scene*, TS::Orientation)>(&TransitionZoomFlipX::create), Float, Obj<Scene>, Orient>>("create"),
};
const Row kZoomFlipYRows[] = {
    constructor<TransitionZoomFlipY, New<>>(),
    function<TransitionZoomFlipY, Static<overload<TransitionZoomFlipY*(float, Scene*)>(&TransitionZoomFlipY::create), Float, Obj<Scene>>,
             Static<overload<TransitionZoomFlipY*(float, Scene*, TS::Orientation)>(&TransitionZoomFlipY::create), Float, Obj<Scene>, Orient>>("create"),
};
const Row kZoomFlipAngularRows[] = {
    constructor<TransitionZoomFlipAngular, New<>>(),
    function<TransitionZoomFlipAngular, Static<overload<TransitionZoomFlipAngular*(float, Scene*)>(&TransitionZoomFlipAngular::create), Float, Obj<Scene>>,
             Static<overload<TransitionZoomFlipAngular*(float, Scene*, TS::Orientation)>(&TransitionZoomFlipAngular::create), Float, Obj<Scene>, Orient>>("create"),
};
} // namespace luacc_transitions

const binder::ClassTable kCc_TransitionScene =
    binder::classTable<TransitionScene>("cc.Scene", luacc_transitions::kTransitionSceneRows);
const binder::ClassTable kCc_TransitionEaseScene =
    binder::classTable<TransitionEaseScene>("", luacc_transitions::kEaseSceneRows);
const binder::ClassTable kCc_TransitionSceneOriented =
    binder::classTable<TransitionSceneOriented>("cc.TransitionScene", luacc_transitions::kSceneOrientedRows);
const binder::ClassTable kCc_TransitionFade =
    binder::classTable<TransitionFade>("cc.TransitionScene", luacc_transitions::kFadeRows);
const binder::ClassTable kCc_TransitionPageTurn =
    binder::classTable<TransitionPageTurn>("cc.TransitionScene", luacc_transitions::kPageTurnRows);
const binder::ClassTable kCc_TransitionFadeTR =
    binder::classTable<TransitionFadeTR>("cc.TransitionScene", luacc_transitions::kFadeTRRows);
const binder::ClassTable kCc_TransitionMoveInL =
    binder::classTable<TransitionMoveInL>("cc.TransitionScene", luacc_transitions::kMoveInLRows);
const binder::ClassTable kCc_TransitionSlideInL =
    binder::classTable<TransitionSlideInL>("cc.TransitionScene", luacc_transitions::kSlideInLRows);
const binder::ClassTable kCc_TransitionSplitCols =
    binder::classTable<TransitionSplitCols>("cc.TransitionScene", luacc_transitions::kSplitColsRows);
const binder::ClassTable kCc_TransitionShrinkGrow =
    binder::classTable<TransitionShrinkGrow>("cc.TransitionScene", luacc_transitions::kShrinkGrowRows);
const binder::ClassTable kCc_TransitionTurnOffTiles =
    binder::classTable<TransitionTurnOffTiles>("cc.TransitionScene", luacc_transitions::kTurnOffTilesRows);
const binder::ClassTable kCc_TransitionMoveInB =
    binder::classTable<TransitionMoveInB>("cc.TransitionMoveInL", luacc_transitions::kMoveInBRows);
const binder::ClassTable kCc_TransitionMoveInT =
    binder::classTable<TransitionMoveInT>("cc.TransitionMoveInL", luacc_transitions::kMoveInTRows);
const binder::ClassTable kCc_TransitionMoveInR =
    binder::classTable<TransitionMoveInR>("cc.TransitionMoveInL", luacc_transitions::kMoveInRRows);
const binder::ClassTable kCc_TransitionRotoZoom =
    binder::classTable<TransitionRotoZoom>("cc.TransitionScene", luacc_transitions::kRotoZoomRows);
const binder::ClassTable kCc_TransitionProgress =
    binder::classTable<TransitionProgress>("cc.TransitionScene", luacc_transitions::kProgressRows);
const binder::ClassTable kCc_TransitionProgressVertical =
    binder::classTable<TransitionProgressVertical>("cc.TransitionProgress", luacc_transitions::kProgressVerticalRows);
const binder::ClassTable kCc_TransitionFadeDown =
    binder::classTable<TransitionFadeDown>("cc.TransitionFadeTR", luacc_transitions::kFadeDownRows);
const binder::ClassTable kCc_TransitionProgressHorizontal =
    binder::classTable<TransitionProgressHorizontal>("cc.TransitionProgress", luacc_transitions::kProgressHorizontalRows);
const binder::ClassTable kCc_TransitionJumpZoom =
    binder::classTable<TransitionJumpZoom>("cc.TransitionScene", luacc_transitions::kJumpZoomRows);
const binder::ClassTable kCc_TransitionFadeBL =
    binder::classTable<TransitionFadeBL>("cc.TransitionFadeTR", luacc_transitions::kFadeBLRows);
const binder::ClassTable kCc_TransitionSplitRows =
    binder::classTable<TransitionSplitRows>("cc.TransitionSplitCols", luacc_transitions::kSplitRowsRows);
const binder::ClassTable kCc_TransitionProgressRadialCCW =
    binder::classTable<TransitionProgressRadialCCW>("cc.TransitionProgress", luacc_transitions::kProgressRadialCCWRows);
const binder::ClassTable kCc_TransitionCrossFade =
    binder::classTable<TransitionCrossFade>("cc.TransitionScene", luacc_transitions::kCrossFadeRows);
const binder::ClassTable kCc_TransitionSlideInT =
    binder::classTable<TransitionSlideInT>("cc.TransitionSlideInL", luacc_transitions::kSlideInTRows);
const binder::ClassTable kCc_TransitionProgressInOut =
    binder::classTable<TransitionProgressInOut>("cc.TransitionProgress", luacc_transitions::kProgressInOutRows);
const binder::ClassTable kCc_TransitionFadeUp =
    binder::classTable<TransitionFadeUp>("cc.TransitionFadeTR", luacc_transitions::kFadeUpRows);
const binder::ClassTable kCc_TransitionProgressOutIn =
    binder::classTable<TransitionProgressOutIn>("cc.TransitionProgress", luacc_transitions::kProgressOutInRows);
const binder::ClassTable kCc_TransitionProgressRadialCW =
    binder::classTable<TransitionProgressRadialCW>("cc.TransitionProgress", luacc_transitions::kProgressRadialCWRows);
const binder::ClassTable kCc_TransitionSlideInR =
    binder::classTable<TransitionSlideInR>("cc.TransitionSlideInL", luacc_transitions::kSlideInRRows);
const binder::ClassTable kCc_TransitionSlideInB =
    binder::classTable<TransitionSlideInB>("cc.TransitionSlideInL", luacc_transitions::kSlideInBRows);
const binder::ClassTable kCc_TransitionFlipX =
    binder::classTable<TransitionFlipX>("cc.TransitionSceneOriented", luacc_transitions::kFlipXRows);
const binder::ClassTable kCc_TransitionFlipY =
    binder::classTable<TransitionFlipY>("cc.TransitionSceneOriented", luacc_transitions::kFlipYRows);
const binder::ClassTable kCc_TransitionFlipAngular =
    binder::classTable<TransitionFlipAngular>("cc.TransitionSceneOriented", luacc_transitions::kFlipAngularRows);
const binder::ClassTable kCc_TransitionZoomFlipX =
    binder::classTable<TransitionZoomFlipX>("cc.TransitionSceneOriented", luacc_transitions::kZoomFlipXRows);
const binder::ClassTable kCc_TransitionZoomFlipY =
    binder::classTable<TransitionZoomFlipY>("cc.TransitionSceneOriented", luacc_transitions::kZoomFlipYRows);
const binder::ClassTable kCc_TransitionZoomFlipAngular =
    binder::classTable<TransitionZoomFlipAngular>("cc.TransitionSceneOriented", luacc_transitions::kZoomFlipAngularRows);

} // namespace veved2d
