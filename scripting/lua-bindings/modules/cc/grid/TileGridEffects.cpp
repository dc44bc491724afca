/*
 * Binds the tile-based grid actions for Lua. Each action has an array of rows, written out here or
 * instantiated from a template where several actions share the same signatures, and a class table
 * that joins the rows to the C++ type and to its parent's Lua name. The argument kinds in a row
 * follow the order of the C++ parameters, so a changed signature needs its row changed too.
 */
#include "scripting/lua-bindings/modules/cc/Catalogue.h"
#include "scripting/lua-bindings/modules/cc/Classes.h"

#include "scripting/lua-bindings/modules/cc/grid/GridEffectRows.h"

#include "engine/scene2d/grid/GridActions.h"
#include "engine/scene2d/grid/GridBase.h"
#include "engine/scene2d/grid/TileGridEffects.h"

namespace veved2d {

namespace lua_cc_grid_actions {

using namespace binder;

using FT = FadeOutTRTiles;
// The per-tile methods are listed on this class alone; the other fade-outs name it as their
// parent, directly or through cc.FadeOutUpTiles.
const Row kFadeOutTRTilesRows[] = {
    constructor<FT, New<>>(),
    method<FT, Member<&FT::turnOnTile, Vec2T>>("turnOnTile"),
    method<FT, Member<&FT::turnOffTile, Vec2T>>("turnOffTile"),
    method<FT, Member<&FT::transformTile, Vec2T, Float>>("transformTile"),
    method<FT, Member<&FT::testFunc, SizeT, Float>>("testFunc"),
    function<FT, Static<&FT::create, Float, SizeT>>("create"),
};

// Each variant still needs its own constructor and create, since both are bound to T and must not
// build the parent's type.
template <class T>
const Row kFadeOutRows[2] = {
    constructor<T, New<>>(),
    function<T, Static<&T::create, Float, SizeT>>("create"),
};

} // namespace lua_cc_grid_actions

namespace lua_cc_grid_effects {

// create and initWithDuration take the same three kinds, so a change to one signature usually
// concerns both rows.
const Row kShuffleTilesRows[] = {
    constructor<ShuffleTiles, New<>>(),
    function<ShuffleTiles, Static<&ShuffleTiles::create, Float, SizeT, UInt>>("create"),
    method<ShuffleTiles, Member<&ShuffleTiles::initWithDuration, Float, SizeT, UInt>>("initWithDuration"),
    method<ShuffleTiles, Member<&ShuffleTiles::getDelta, SizeT>>("getDelta"),
};

// SplitCols and SplitRows: (duration, count).
template <class T>
constexpr Row splitRows[] = {
    constructor<T, New<>>(),
    function<T, Static<&T::create, Float, UInt>>("create"),
    method<T, Member<&T::initWithDuration, Float, UInt>>("initWithDuration"),
};

using TOT = TurnOffTiles;

// The two create forms differ by the trailing UInt, so a call has two or three arguments.
// initWithDuration is bound in its three-argument form only.
const Row kTurnOffTilesRows[] = {
    constructor<TOT, New<>>(),
    function<TOT, Static<overload<TOT*(float, const Size&, unsigned int)>(&TOT::create), Float, SizeT, UInt>,
             Static<overload<TOT*(float, const Size&)>(&TOT::create), Float, SizeT>>("create")
        .expecting(2),
    method<TOT, Member<&TOT::initWithDuration, Float, SizeT, UInt>>("initWithDuration"),
    method<TOT, Member<&TOT::turnOffTile, Vec2T>>("turnOffTile"),
    method<TOT, Member<&TOT::turnOnTile, Vec2T>>("turnOnTile"),
};

} // namespace lua_cc_grid_effects

namespace lua_cc_ge = lua_cc_grid_effects;

const binder::ClassTable kCc_JumpTiles3D =
    binder::classTable<JumpTiles3D>("cc.TiledGrid3DAction", lua_cc_ge::kAmplitudeRows<JumpTiles3D>);
const binder::ClassTable kCc_FadeOutTRTiles =
    binder::classTable<FadeOutTRTiles>("cc.TiledGrid3DAction", lua_cc_grid_actions::kFadeOutTRTilesRows);
const binder::ClassTable kCc_FadeOutBLTiles =
    binder::classTable<FadeOutBLTiles>("cc.FadeOutTRTiles", lua_cc_grid_actions::kFadeOutRows<FadeOutBLTiles>);
const binder::ClassTable kCc_FadeOutUpTiles =
    binder::classTable<FadeOutUpTiles>("cc.FadeOutTRTiles", lua_cc_grid_actions::kFadeOutRows<FadeOutUpTiles>);
// The parent is cc.FadeOutUpTiles here, not cc.FadeOutTRTiles as for the two tables above.
const binder::ClassTable kCc_FadeOutDownTiles =
    binder::classTable<FadeOutDownTiles>("cc.FadeOutUpTiles", lua_cc_grid_actions::kFadeOutRows<FadeOutDownTiles>);
const binder::ClassTable kCc_WavesTiles3D =
    binder::classTable<WavesTiles3D>("cc.TiledGrid3DAction", lua_cc_ge::wavesRows<WavesTiles3D>);
// ShakyTiles3D and ShatteredTiles3D take the same (Float, SizeT, Int, Bool) arguments, so one row
// template serves both.
const binder::ClassTable kCc_ShakyTiles3D =
    binder::classTable<ShakyTiles3D>("cc.TiledGrid3DAction", lua_cc_ge::shakyRows<ShakyTiles3D>);
const binder::ClassTable kCc_ShatteredTiles3D =
    binder::classTable<ShatteredTiles3D>("cc.TiledGrid3DAction", lua_cc_ge::shakyRows<ShatteredTiles3D>);
const binder::ClassTable kCc_ShuffleTiles =
    binder::classTable<ShuffleTiles>("cc.TiledGrid3DAction", lua_cc_ge::kShuffleTilesRows);
const binder::ClassTable kCc_SplitCols =
    binder::classTable<SplitCols>("cc.TiledGrid3DAction", lua_cc_ge::splitRows<SplitCols>);
const binder::ClassTable kCc_SplitRows =
    binder::classTable<SplitRows>("cc.TiledGrid3DAction", lua_cc_ge::splitRows<SplitRows>);
const binder::ClassTable kCc_TurnOffTiles =
    binder::classTable<TurnOffTiles>("cc.TiledGrid3DAction", lua_cc_ge::kTurnOffTilesRows);

} // namespace veved2d
