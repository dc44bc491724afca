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

using TF = TransitionFade;
// The engine overloads both names, so each signature is listed: create(2, scene) reaches the form
// without a colour, and create(2, scene, color) the one with it. The default colour is thus chosen
// by the engine, not by the binding.
const Row kFadeRows[] = {
    constructor<TF, New<>>(),
    function<TF, Static<overload<TF*(float, Scene*)>(&TF::create), Float, Obj<Scene>>,
             Static<overload<TF*(float, Scene*, const Color3B&)>(&TF::create), Float, Obj<Scene>, Color3BT>>("create"),
    method<TF, Member<overload<bool(float, Scene*)>(&TF::initWithDuration), Float, Obj<Scene>>,
           Member<overload<bool(float, Scene*, const Color3B&)>(&TF::initWithDuration), Float, Obj<Scene>, Color3BT>>(
        "initWithDuration"),
};

using TFTR = TransitionFadeTR;
// actionWithSize and easeActionWithAction are bound here once for the whole fade-by-tiles family:
// BL, Up and Down inherit them. The action goes through NeedObj, whereas easeSceneEntry in
// TransitionScene.cpp uses Obj and handles a null itself.
const Row kFadeTRRows[] = {
    constructor<TFTR, New<>>(),
    function<TFTR, Static<&TFTR::create, Float, Obj<Scene>>>("create"),
    method<TFTR, Member<&TFTR::actionWithSize, SizeT>>("actionWithSize"),
    method<TFTR, Member<&TFTR::easeActionWithAction, NeedObj<ActionInterval>>>("easeActionWithAction"),
};

// Two methods form the usual pair for this family: action gives the movement and
// easeActionWithAction wraps an action in easing. The B, T and R variants list only their
// factories and get both methods from here.
const Row kMoveInLRows[] = {
    constructor<TransitionMoveInL, New<>>(),
    function<TransitionMoveInL, Static<&TransitionMoveInL::create, Float, Obj<Scene>>>("create"),
    method<TransitionMoveInL, Member<&TransitionMoveInL::action>>("action"),
    method<TransitionMoveInL, Member<&TransitionMoveInL::easeActionWithAction, NeedObj<ActionInterval>>>("easeActionWithAction"),
};

// Has the same rows as kMoveInLRows, but is a separate family: the slide classes derive from this
// one and not from cc.TransitionMoveInL.
const Row kSlideInLRows[] = {
    constructor<TransitionSlideInL, New<>>(),
    function<TransitionSlideInL, Static<&TransitionSlideInL::create, Float, Obj<Scene>>>("create"),
    method<TransitionSlideInL, Member<&TransitionSlideInL::action>>("action"),
    method<TransitionSlideInL, Member<&TransitionSlideInL::easeActionWithAction, NeedObj<ActionInterval>>>("easeActionWithAction"),
};

// Serves also as the base of the split by rows, which adds nothing but its own constructor and
// factory.
const Row kSplitColsRows[] = {
    constructor<TransitionSplitCols, New<>>(),
    function<TransitionSplitCols, Static<&TransitionSplitCols::create, Float, Obj<Scene>>>("create"),
    method<TransitionSplitCols, Member<&TransitionSplitCols::action>>("action"),
    method<TransitionSplitCols, Member<&TransitionSplitCols::easeActionWithAction, NeedObj<ActionInterval>>>("easeActionWithAction"),
};

// Has an easing row but no action row, so Lua can ease an action with this transition but cannot
// ask it for one.
const Row kShrinkGrowRows[] = {
    constructor<TransitionShrinkGrow, New<>>(),
    function<TransitionShrinkGrow, Static<&TransitionShrinkGrow::create, Float, Obj<Scene>>>("create"),
    method<TransitionShrinkGrow, Member<&TransitionShrinkGrow::easeActionWithAction, NeedObj<ActionInterval>>>("easeActionWithAction"),
};

// Like kShrinkGrowRows, it offers easing only. No class in this file derives from it, so the row
// serves this class alone.
const Row kTurnOffTilesRows[] = {
    constructor<TransitionTurnOffTiles, New<>>(),
    function<TransitionTurnOffTiles, Static<&TransitionTurnOffTiles::create, Float, Obj<Scene>>>("create"),
    method<TransitionTurnOffTiles, Member<&TransitionTurnOffTiles::easeActionWithAction, NeedObj<ActionInterval>>>("easeActionWithAction"),
};

// Only the constructor and create differ from the base; the action methods come through
// cc.TransitionMoveInL.
const Row kMoveInBRows[] = {
    constructor<TransitionMoveInB, New<>>(),
    function<TransitionMoveInB, Static<&TransitionMoveInB::create, Float, Obj<Scene>>>("create"),
};
// Needs its own create, because the inherited row would call TransitionMoveInL::create and give
// the wrong direction.
const Row kMoveInTRows[] = {
    constructor<TransitionMoveInT, New<>>(),
    function<TransitionMoveInT, Static<&TransitionMoveInT::create, Float, Obj<Scene>>>("create"),
};
// Completes the four move-in directions together with L, B and T.
const Row kMoveInRRows[] = {
    constructor<TransitionMoveInR, New<>>(),
    function<TransitionMoveInR, Static<&TransitionMoveInR::create, Float, Obj<Scene>>>("create"),
};
// Has no action or easing rows, and its base cc.TransitionScene has none either, so neither call
// is available from these tables.
const Row kRotoZoomRows[] = {
    constructor<TransitionRotoZoom, New<>>(),
    function<TransitionRotoZoom, Static<&TransitionRotoZoom::create, Float, Obj<Scene>>>("create"),
};
// The tile actions come from kFadeTRRows by way of the base class; only the factory is its own.
const Row kFadeDownRows[] = {
    constructor<TransitionFadeDown, New<>>(),
    function<TransitionFadeDown, Static<&TransitionFadeDown::create, Float, Obj<Scene>>>("create"),
};
// Takes duration and scene only; the jump and zoom settings cannot be passed from Lua here.
const Row kJumpZoomRows[] = {
    constructor<TransitionJumpZoom, New<>>(),
    function<TransitionJumpZoom, Static<&TransitionJumpZoom::create, Float, Obj<Scene>>>("create"),
};
// Derives from the TR class although it names the opposite corner, because both share the methods
// bound there.
const Row kFadeBLRows[] = {
    constructor<TransitionFadeBL, New<>>(),
    function<TransitionFadeBL, Static<&TransitionFadeBL::create, Float, Obj<Scene>>>("create"),
};
// The doubled word in the name is correct: the first belongs to the class TransitionSplitRows, the
// second marks a row table.
const Row kSplitRowsRows[] = {
    constructor<TransitionSplitRows, New<>>(),
    function<TransitionSplitRows, Static<&TransitionSplitRows::create, Float, Obj<Scene>>>("create"),
};
// Unlike kFadeRows, its create has a single signature, with no colour.
const Row kCrossFadeRows[] = {
    constructor<TransitionCrossFade, New<>>(),
    function<TransitionCrossFade, Static<&TransitionCrossFade::create, Float, Obj<Scene>>>("create"),
};
// Takes action and easeActionWithAction from cc.TransitionSlideInL, as do the R and B variants
// below.
const Row kSlideInTRows[] = {
    constructor<TransitionSlideInT, New<>>(),
    function<TransitionSlideInT, Static<&TransitionSlideInT::create, Float, Obj<Scene>>>("create"),
};
// Belongs to the tile fade family under cc.TransitionFadeTR, not to cc.TransitionFade, so there is
// no colour argument.
const Row kFadeUpRows[] = {
    constructor<TransitionFadeUp, New<>>(),
    function<TransitionFadeUp, Static<&TransitionFadeUp::create, Float, Obj<Scene>>>("create"),
};
// The right-hand counterpart of kSlideInLRows, which carries the methods both use.
const Row kSlideInRRows[] = {
    constructor<TransitionSlideInR, New<>>(),
    function<TransitionSlideInR, Static<&TransitionSlideInR::create, Float, Obj<Scene>>>("create"),
};
// The last of the slide variants; a further direction would need the same two rows and a class
// table with the same base.
const Row kSlideInBRows[] = {
    constructor<TransitionSlideInB, New<>>(),
    function<TransitionSlideInB, Static<&TransitionSlideInB::create, Float, Obj<Scene>>>("create"),
};
// create(1, scene) calls the two-argument engine overload, which picks the orientation itself;
// create(1, scene, o) passes it on as the enum. The base's own create needs all three arguments,
// so the short form exists only because of this row.
const Row kFlipXRows[] = {
    constructor<TransitionFlipX, New<>>(),
    function<TransitionFlipX, Static<overload<TransitionFlipX*(float, Scene*)>(&TransitionFlipX::create), Float, Obj<Scene>>,
             Static<overload<TransitionFlipX*(float, Scene*, TS::Orientation)>(&TransitionFlipX::create), Float, Obj<Scene>, Orient>>("create"),
};
// overload<> is required here as in kFlipXRows, since the address of an overloaded create does not
// name one function by itself.
const Row kFlipYRows[] = {
    constructor<TransitionFlipY, New<>>(),
    function<TransitionFlipY, Static<overload<TransitionFlipY*(float, Scene*)>(&TransitionFlipY::create), Float, Obj<Scene>>,
             Static<overload<TransitionFlipY*(float, Scene*, TS::Orientation)>(&TransitionFlipY::create), Float, Obj<Scene>, Orient>>("create"),
};
// The return type in each overload<> is the class's own pointer, so the signatures pick this
// class's factories and not those of TransitionSceneOriented.
const Row kFlipAngularRows[] = {
    constructor<TransitionFlipAngular, New<>>(),
    function<TransitionFlipAngular, Static<overload<TransitionFlipAngular*(float, Scene*)>(&TransitionFlipAngular::create), Float, Obj<Scene>>,
             Static<overload<TransitionFlipAngular*(float, Scene*, TS::Orientation)>(&TransitionFlipAngular::create), Float, Obj<Scene>, Orient>>("create"),
};
// Zoom-flip classes do not derive from the flip classes in Lua; each repeats both factory forms.
const Row kZoomFlipXRows[] = {
    constructor<TransitionZoomFlipX, New<>>(),
    function<TransitionZoomFlipX, Static<overload<TransitionZoomFlipX*(float, Scene*)>(&TransitionZoomFlipX::create), Float, Obj<Scene>>,
             Static<overload<TransitionZoomFlipX*(float, Scene*, TS::Orientation)>(&TransitionZoomFlipX::create), Float, Obj<Scene>, Orient>>("create"),
};
// Differs from kFlipYRows only in the class it names; the two sets of signatures should stay in
// step.
const Row kZoomFlipYRows[] = {
    constructor<TransitionZoomFlipY, New<>>(),
    function<TransitionZoomFlipY, Static<overload<TransitionZoomFlipY*(float, Scene*)>(&TransitionZoomFlipY::create), Float, Obj<Scene>>,
             Static<overload<TransitionZoomFlipY*(float, Scene*, TS::Orientation)>(&TransitionZoomFlipY::create), Float, Obj<Scene>, Orient>>("create"),
};
// As in the other five flip tables, initWithDuration has no row here and comes from the oriented
// base with its orientation argument.
const Row kZoomFlipAngularRows[] = {
    constructor<TransitionZoomFlipAngular, New<>>(),
    function<TransitionZoomFlipAngular, Static<overload<TransitionZoomFlipAngular*(float, Scene*)>(&TransitionZoomFlipAngular::create), Float, Obj<Scene>>,
             Static<overload<TransitionZoomFlipAngular*(float, Scene*, TS::Orientation)>(&TransitionZoomFlipAngular::create), Float, Obj<Scene>, Orient>>("create"),
};

} // namespace luacc_transitions

// Both the rows and this table must name the same C++ class, since classTable takes the type as
// its template argument.
const binder::ClassTable kCc_TransitionFade =
    binder::classTable<TransitionFade>("cc.TransitionScene", luacc_transitions::kFadeRows);
// Acts as the base for the three fade tables below that name cc.TransitionFadeTR.
const binder::ClassTable kCc_TransitionFadeTR =
    binder::classTable<TransitionFadeTR>("cc.TransitionScene", luacc_transitions::kFadeTRRows);
// Changing its base or rows also changes what the B, T and R classes inherit.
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
// Makes the chain cc.TransitionMoveInB, cc.TransitionMoveInL, cc.TransitionScene; finish, for
// example, is found at the third step.
const binder::ClassTable kCc_TransitionMoveInB =
    binder::classTable<TransitionMoveInB>("cc.TransitionMoveInL", luacc_transitions::kMoveInBRows);
const binder::ClassTable kCc_TransitionMoveInT =
    binder::classTable<TransitionMoveInT>("cc.TransitionMoveInL", luacc_transitions::kMoveInTRows);
const binder::ClassTable kCc_TransitionMoveInR =
    binder::classTable<TransitionMoveInR>("cc.TransitionMoveInL", luacc_transitions::kMoveInRRows);
// Placed directly under cc.TransitionScene, as it shares no extra methods with the other families.
const binder::ClassTable kCc_TransitionRotoZoom =
    binder::classTable<TransitionRotoZoom>("cc.TransitionScene", luacc_transitions::kRotoZoomRows);
// The base string is only a name and is not checked by the compiler against the C++ class, so it
// has to be kept right by hand.
const binder::ClassTable kCc_TransitionFadeDown =
    binder::classTable<TransitionFadeDown>("cc.TransitionFadeTR", luacc_transitions::kFadeDownRows);
const binder::ClassTable kCc_TransitionJumpZoom =
    binder::classTable<TransitionJumpZoom>("cc.TransitionScene", luacc_transitions::kJumpZoomRows);
const binder::ClassTable kCc_TransitionFadeBL =
    binder::classTable<TransitionFadeBL>("cc.TransitionFadeTR", luacc_transitions::kFadeBLRows);
// With cc.TransitionSplitCols as its base, action and easing are found there without rows of its
// own.
const binder::ClassTable kCc_TransitionSplitRows =
    binder::classTable<TransitionSplitRows>("cc.TransitionSplitCols", luacc_transitions::kSplitRowsRows);
const binder::ClassTable kCc_TransitionCrossFade =
    binder::classTable<TransitionCrossFade>("cc.TransitionScene", luacc_transitions::kCrossFadeRows);
// The slide variants depend on cc.TransitionSlideInL for everything except construction.
const binder::ClassTable kCc_TransitionSlideInT =
    binder::classTable<TransitionSlideInT>("cc.TransitionSlideInL", luacc_transitions::kSlideInTRows);
const binder::ClassTable kCc_TransitionFadeUp =
    binder::classTable<TransitionFadeUp>("cc.TransitionFadeTR", luacc_transitions::kFadeUpRows);
const binder::ClassTable kCc_TransitionSlideInR =
    binder::classTable<TransitionSlideInR>("cc.TransitionSlideInL", luacc_transitions::kSlideInRRows);
const binder::ClassTable kCc_TransitionSlideInB =
    binder::classTable<TransitionSlideInB>("cc.TransitionSlideInL", luacc_transitions::kSlideInBRows);
// The six tables from here on share cc.TransitionSceneOriented, which itself leads to
// cc.TransitionScene.
const binder::ClassTable kCc_TransitionFlipX =
    binder::classTable<TransitionFlipX>("cc.TransitionSceneOriented", luacc_transitions::kFlipXRows);
const binder::ClassTable kCc_TransitionFlipY =
    binder::classTable<TransitionFlipY>("cc.TransitionSceneOriented", luacc_transitions::kFlipYRows);
const binder::ClassTable kCc_TransitionFlipAngular =
    binder::classTable<TransitionFlipAngular>("cc.TransitionSceneOriented", luacc_transitions::kFlipAngularRows);
// Uses the oriented base and not cc.TransitionFlipX, so in Lua a zoom flip is not a kind of plain
// flip.
const binder::ClassTable kCc_TransitionZoomFlipX =
    binder::classTable<TransitionZoomFlipX>("cc.TransitionSceneOriented", luacc_transitions::kZoomFlipXRows);
const binder::ClassTable kCc_TransitionZoomFlipY =
    binder::classTable<TransitionZoomFlipY>("cc.TransitionSceneOriented", luacc_transitions::kZoomFlipYRows);
const binder::ClassTable kCc_TransitionZoomFlipAngular =
    binder::classTable<TransitionZoomFlipAngular>("cc.TransitionSceneOriented", luacc_transitions::kZoomFlipAngularRows);

} // namespace veved2d
