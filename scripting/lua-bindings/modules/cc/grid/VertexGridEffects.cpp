#include "scripting/lua-bindings/modules/cc/Catalogue.h"
#include "scripting/lua-bindings/modules/cc/Classes.h"

#include "engine/renderer/textures/Texture2D.h"
#include "engine/scene2d/grid/GridActions.h"
#include "engine/scene2d/grid/GridBase.h"
#include "engine/scene2d/grid/TileGridEffects.h"
#include "engine/scene2d/grid/VertexGridEffects.h"

namespace veved2d {

namespace lua_cc_grid_effects {

using namespace binder;

// The amplitude rows of the wave, ripple and twirl actions (their own rate).
template <class T>
constexpr Row amplitudeRow(int which)
{
    switch (which) {
    case 0:
        return method<T, Member<&T::getAmplitude>>("getAmplitude");
    case 1:
        return method<T, Member<&T::getAmplitudeRate>>("getAmplitudeRate");
    case 2:
        return method<T, Member<&T::setAmplitude, Float>>("setAmplitude");
    default:
        return method<T, Member<&T::setAmplitudeRate, Float>>("setAmplitudeRate");
    }
}

const Row kPageTurn3DRows[] = {
    function<PageTurn3D, Static<&PageTurn3D::create, Float, SizeT>>("create"),
};

using RippleArgs = Member<&Ripple3D::initWithDuration, Float, SizeT, Vec2T, Float, UInt, Float>;

const Row kRipple3DRows[] = {
    constructor<Ripple3D, New<>>(),
    function<Ripple3D, Static<&Ripple3D::create, Float, SizeT, Vec2T, Float, UInt, Float>>("create"),
    method<Ripple3D, RippleArgs>("initWithDuration"),
    method<Ripple3D, Member<&Ripple3D::getPosition>>("getPosition"),
    method<Ripple3D, Member<&Ripple3D::setPosition, Vec2T>>("setPosition"),
    amplitudeRow<Ripple3D>(0),
    amplitudeRow<Ripple3D>(1),
    amplitudeRow<Ripple3D>(2),
    amplitudeRow<Ripple3D>(3),
};

const Row kTwirlRows[] = {
    constructor<Twirl, New<>>(),
    function<Twirl, Static<&Twirl::create, Float, SizeT, Vec2T, UInt, Float>>("create"),
    method<Twirl, Member<&Twirl::initWithDuration, Float, SizeT, Vec2T, UInt, Float>>("initWithDuration"),
    method<Twirl, Member<&Twirl::getPosition>>("getPosition"),
    method<Twirl, Member<&Twirl::setPosition, Vec2T>>("setPosition"),
    amplitudeRow<Twirl>(0),
    amplitudeRow<Twirl>(1),
    amplitudeRow<Twirl>(2),
    amplitudeRow<Twirl>(3),
};

// Waves3D and WavesTiles3D: (duration, grid size, waves, amplitude).
template <class T>
constexpr Row wavesRows[] = {
    constructor<T, New<>>(),
    function<T, Static<&T::create, Float, SizeT, UInt, Float>>("create"),
    method<T, Member<&T::initWithDuration, Float, SizeT, UInt, Float>>("initWithDuration"),
    amplitudeRow<T>(0),
    amplitudeRow<T>(1),
    amplitudeRow<T>(2),
    amplitudeRow<T>(3),
};

const Row kWavesRows[] = {
    constructor<Waves, New<>>(),
    function<Waves, Static<&Waves::create, Float, SizeT, UInt, Float, Bool, Bool>>("create"),
    method<Waves, Member<&Waves::initWithDuration, Float, SizeT, UInt, Float, Bool, Bool>>("initWithDuration"),
    amplitudeRow<Waves>(0),
    amplitudeRow<Waves>(1),
    amplitudeRow<Waves>(2),
    amplitudeRow<Waves>(3),
};

// Shaky3D, ShakyTiles3D, ShatteredTiles3D: (duration, grid size, range, z flag).
template <class T>
constexpr Row shakyRows[] = {
    constructor<T, New<>>(),
    function<T, Static<&T::create, Float, SizeT, Int, Bool>>("create"),
    method<T, Member<&T::initWithDuration, Float, SizeT, Int, Bool>>("initWithDuration"),
};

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

const Row kTurnOffTilesRows[] = {
    constructor<TOT, New<>>(),
    function<TOT, Static<overload<TOT*(float, const Size&, unsigned int)>(&TOT::create), Float, SizeT, UInt>,
             Static<overload<TOT*(float, const Size&)>(&TOT::create), Float, SizeT>>("create")
        .expecting(2),
    method<TOT, Member<&TOT::initWithDuration, Float, SizeT, UInt>>("initWithDuration"),
    method<TOT, Member<&TOT::turnOffTile, Vec2T>>("turnOffTile"),
    method<TOT, Member<&TOT::turnOnTile, Vec2T>>("turnOnTile"),
};

using TG = TiledGrid3D;

const Row kTiledGrid3DRows[] = {
    constructor<TG, New<>>(),
    function<TG, Static<overload<TG*(const Size&, const Rect&)>(&TG::create), SizeT, RectT>,
             Static<overload<TG*(const Size&)>(&TG::create), SizeT>,
             Static<overload<TG*(const Size&, Texture2D*, bool)>(&TG::create), SizeT, Obj<Texture2D>, Bool>,
             Static<overload<TG*(const Size&, Texture2D*, bool, const Rect&)>(&TG::create), SizeT, Obj<Texture2D>,
                    Bool, RectT>>("create")
        .expecting(4),
};

} // namespace lua_cc_grid_effects

namespace lua_cc_ge = lua_cc_grid_effects;

const binder::ClassTable kCc_PageTurn3D = binder::classTable<PageTurn3D>("cc.Grid3DAction", lua_cc_ge::kPageTurn3DRows);
const binder::ClassTable kCc_Ripple3D = binder::classTable<Ripple3D>("cc.Grid3DAction", lua_cc_ge::kRipple3DRows);
const binder::ClassTable kCc_Twirl = binder::classTable<Twirl>("cc.Grid3DAction", lua_cc_ge::kTwirlRows);
const binder::ClassTable kCc_Waves3D = binder::classTable<Waves3D>("cc.Grid3DAction", lua_cc_ge::wavesRows<Waves3D>);
const binder::ClassTable kCc_WavesTiles3D =
    binder::classTable<WavesTiles3D>("cc.TiledGrid3DAction", lua_cc_ge::wavesRows<WavesTiles3D>);
const binder::ClassTable kCc_Waves = binder::classTable<Waves>("cc.Grid3DAction", lua_cc_ge::kWavesRows);
const binder::ClassTable kCc_Shaky3D = binder::classTable<Shaky3D>("cc.Grid3DAction", lua_cc_ge::shakyRows<Shaky3D>);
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
const binder::ClassTable kCc_TiledGrid3D = binder::classTable<TiledGrid3D>("cc.GridBase", lua_cc_ge::kTiledGrid3DRows);

} // namespace veved2d
