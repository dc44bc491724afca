// cc.ProgressTimer: a sprite shown partly, as a radial or bar progress.

#include "scripting/lua-bindings/binder/BinderTexture.h"
#include "scripting/lua-bindings/modules/cc/Catalogue.h"
#include "scripting/lua-bindings/modules/cc/Classes.h"

#include "engine/scene2d/drawing/ProgressTimer.h"
#include "engine/scene2d/sprites/Sprite.h"

// The macro stands outside namespace veved2d, so the enum is written with its full name. setType
// below takes its argument as an EnumArg of this same enum, so a value added to Type concerns this
// list too.
VEVED_ENUM_VALUES(veved2d::ProgressTimer::Type, RADIAL, BAR)

namespace veved2d {

namespace luacc_progresstimer {
using namespace binder;
using T = ProgressTimer;

// The static create goes through a function row, the rest through method rows that work on an
// existing timer. create and initWithSprite both need a Sprite argument, while the bare
// constructor takes none.
const Row kProgressTimerRows[] = {
    constructor<T, New<>>(),
    function<T, Static<&T::create, Obj<Sprite>>>("create"),
    method<T, Member<&T::getBarChangeRate>>("getBarChangeRate"),
    method<T, Member<&T::getMidpoint>>("getMidpoint"),
    method<T, Member<&T::getPercentage>>("getPercentage"),
    method<T, Member<&T::getSprite>>("getSprite"),
    method<T, Member<&T::getType>>("getType"),
    method<T, Member<&T::initWithSprite, Obj<Sprite>>>("initWithSprite"),
    method<T, Member<&T::isReverseDirection>>("isReverseDirection"),
    method<T, Member<&T::setBarChangeRate, Vec2T>>("setBarChangeRate"),
    method<T, Member<&T::setMidpoint, Vec2T>>("setMidpoint"),
    method<T, Member<&T::setPercentage, Float>>("setPercentage"),
    method<T, Member<&T::setReverseDirection, Bool>>("setReverseDirection"),
    method<T, Member<&T::setSprite, Obj<Sprite>>>("setSprite"),
    method<T, Member<&T::setType, EnumArg<T::Type>>>("setType"),
};
} // namespace luacc_progresstimer

// Ties the rows to ProgressTimer.
const binder::ClassTable kCc_ProgressTimer =
    binder::classTable<ProgressTimer>("cc.Node", luacc_progresstimer::kProgressTimerRows);

} // namespace veved2d
