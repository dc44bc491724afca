// cc.SpriteFrameCache.

#include "scripting/lua-bindings/modules/cc/Catalogue.h"
#include "scripting/lua-bindings/modules/cc/Classes.h"

#include "engine/renderer/textures/Texture2D.h"
#include "engine/renderer/textures/TextureAtlas.h"
#include "engine/scene2d/sprites/Sprite.h"
#include "engine/scene2d/sprites/SpriteBatchNode.h"
#include "engine/scene2d/sprites/SpriteFrame.h"
#include "engine/scene2d/sprites/SpriteFrameCache.h"

namespace veved2d {

namespace lua_cc_spriteframe_cache {

using namespace binder;

using SF = SpriteFrame;
using SFC = SpriteFrameCache;

// No row makes a new cache: scripts get one from getInstance, which is called on the class, as is
// destroyInstance. Two rows carry two script names each, so addSpriteFrames and
// addSpriteFramesWithFile share one set of overloads, and getSpriteFrame and getSpriteFrameByName
// share one member; a change to such a row affects both names. Two of the addSpriteFrames entries
// take two arguments, so the type of the second, string or Texture2D, has to tell them apart.
const Row kSpriteFrameCacheRows[] = {
    method<SFC, Member<&SFC::addSpriteFrame, Obj<SF>, Str>>("addSpriteFrame"),
    method<SFC, Member<overload<void(const std::string&)>(&SFC::addSpriteFramesWithFile), Str>,
           Member<overload<void(const std::string&, const std::string&)>(&SFC::addSpriteFramesWithFile), Str, Str>,
           Member<overload<void(const std::string&, Texture2D*)>(&SFC::addSpriteFramesWithFile), Str,
                  Obj<Texture2D>>>("addSpriteFrames", "addSpriteFramesWithFile"),
    method<SFC, Member<&SFC::addSpriteFramesWithFileContent, Str, Obj<Texture2D>>>("addSpriteFramesWithFileContent"),
    function<SFC, Static<&SFC::destroyInstance>>("destroyInstance"),
    function<SFC, Static<&SFC::getInstance>>("getInstance"),
    method<SFC, Member<&SFC::getSpriteFrameByName, Str>>("getSpriteFrame", "getSpriteFrameByName"),
    method<SFC, Member<&SFC::init>>("init"),
    method<SFC, Member<&SFC::isSpriteFramesWithFileLoaded, Str>>("isSpriteFramesWithFileLoaded"),
    method<SFC, Member<&SFC::reloadTexture, Str>>("reloadTexture"),
    method<SFC, Member<&SFC::removeSpriteFrameByName, Str>>("removeSpriteFrameByName"),
    method<SFC, Member<&SFC::removeSpriteFrames>>("removeSpriteFrames"),
    method<SFC, Member<&SFC::removeSpriteFramesFromFile, Str>>("removeSpriteFramesFromFile"),
    method<SFC, Member<&SFC::removeSpriteFramesFromFileContent, Str>>("removeSpriteFramesFromFileContent"),
    method<SFC, Member<&SFC::removeSpriteFramesFromTexture, Obj<Texture2D>>>("removeSpriteFramesFromTexture"),
    method<SFC, Member<&SFC::removeUnusedSpriteFrames>>("removeUnusedSpriteFrames"),
};

} // namespace lua_cc_spriteframe_cache

// The alias SFC exists only inside lua_cc_spriteframe_cache, which is why the class and the rows
// are written with their full names here.
const binder::ClassTable kCc_SpriteFrameCache =
    binder::classTable<SpriteFrameCache>("cc.Ref", lua_cc_spriteframe_cache::kSpriteFrameCacheRows);

} // namespace veved2d
