// cc.Director: the rows the scene and frame scripts need so far, in their
// registration order.

#include "scripting/lua-bindings/generated/LuaCcCatalogue.h"
#include "scripting/lua-bindings/generated/LuaCcClasses.h"

#include "engine/base/Director.h"
#include "engine/base/Scheduler.h"
#include "engine/renderer/TextureCache.h"
#include "engine/scene2d/Scene.h"

namespace veved2d {

namespace luacc_director {
using namespace binder;
using D = Director;

// Every row but the last needs a director object; getInstance is static and is how a script
// obtains one. Since "end" is a reserved word in Lua, director:end() does not parse, which is why
// that row also carries the name endToLua.
const Row kDirectorRows[] = {
    method<D, Member<&D::getWinSize>>("getWinSize"),
    method<D, Member<&D::getTextureCache>>("getTextureCache"),
    method<D, Member<&D::getRunningScene>>("getRunningScene"),
    method<D, Member<&D::end>>("endToLua", "end"),
    method<D, Member<&D::runWithScene, Obj<Scene>>>("runWithScene"),
    method<D, Member<&D::getScheduler>>("getScheduler"),
    method<D, Member<&D::replaceScene, Obj<Scene>>>("replaceScene"),
    method<D, Member<&D::setAnimationInterval, Float>>("setAnimationInterval"),
    function<D, Static<&D::getInstance>>("getInstance"),
};
} // namespace luacc_director

// The empty base makes cc.Director a root class, so its functions come from its own table alone.
const binder::ClassTable kCc_Director = binder::classTable<Director>("", luacc_director::kDirectorRows);

} // namespace veved2d
