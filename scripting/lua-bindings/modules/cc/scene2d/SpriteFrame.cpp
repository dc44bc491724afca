#include "scripting/lua-bindings/modules/cc/Catalogue.h"
#include "scripting/lua-bindings/modules/cc/Classes.h"

#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureAtlas.h"
#include "engine/scene2d/Sprite.h"
#include "engine/scene2d/SpriteBatchNode.h"
#include "engine/scene2d/SpriteFrame.h"
#include "engine/scene2d/SpriteFrameCache.h"

namespace veved2d {

namespace lua_cc_spriteframe {

using namespace binder;
using SBN = SpriteBatchNode;
using Capacity = Opt<SSize, SBN::DEFAULT_CAPACITY>;

// The batch lists its descendants without keeping them (their parents do):
// a sprite outside the batch's tree is added as its child, which keeps it.
void appendChildForScript(SBN* batch, Sprite* sprite)
{
    Node* up = sprite ? sprite->getParent() : nullptr;
    while (up && up != batch)
        up = up->getParent();
    if (up)
        batch->appendChild(sprite);
    else if (sprite && !sprite->getParent())
        batch->addChild(sprite);
}

const Row kSpriteBatchNodeRows[] = {
    constructor<SBN, New<>>(),
    method<SBN, Member<&SBN::addSpriteWithoutQuad, Obj<Sprite>, Int, Int>>("addSpriteWithoutQuad"),
    method<SBN, Func<&appendChildForScript, Obj<Sprite>>>("appendChild"),
    method<SBN, Member<&SBN::atlasIndexForChild, NeedObj<Sprite>, Int>>("atlasIndexForChild"),
    function<SBN, Static<&SBN::create, Str, Capacity>>("create"),
    function<SBN, Static<&SBN::createWithTexture, Obj<Texture2D>, Capacity>>("createWithTexture"),
    method<SBN, Member<&SBN::getBlendFunc>>("getBlendFunc"),
    method<SBN, Member<&SBN::getTexture>>("getTexture"),
    method<SBN, Member<&SBN::getTextureAtlas>>("getTextureAtlas"),
    method<SBN, Member<&SBN::highestAtlasIndexInChild, NeedObj<Sprite>>>("highestAtlasIndexInChild"),
    method<SBN, Member<&SBN::increaseAtlasCapacity>>("increaseAtlasCapacity"),
    method<SBN, Member<&SBN::initWithFile, Str, Capacity>>("initWithFile"),
    method<SBN, Member<&SBN::initWithTexture, Obj<Texture2D>, Capacity>>("initWithTexture"),
    method<SBN, Member<&SBN::insertQuadFromSprite, Obj<Sprite>, SSize>>("insertQuadFromSprite"),
    method<SBN, Member<&SBN::lowestAtlasIndexInChild, NeedObj<Sprite>>>("lowestAtlasIndexInChild"),
    method<SBN, Member<&SBN::rebuildIndexInOrder, NeedObj<Sprite>, SSize>>("rebuildIndexInOrder"),
    method<SBN, Member<&SBN::removeAllChildrenWithCleanup, Bool>>("removeAllChildrenWithCleanup"),
    method<SBN, Member<&SBN::removeChildAtIndex, SSize, Bool>>("removeChildAtIndex"),
    method<SBN, Member<&SBN::removeSpriteFromAtlas, Obj<Sprite>>>("removeSpriteFromAtlas"),
    method<SBN, Member<&SBN::reorderBatch, Bool>>("reorderBatch"),
    method<SBN, Member<&SBN::reserveCapacity, SSize>>("reserveCapacity"),
    method<SBN, Member<&SBN::setBlendFunc, BlendFuncT>>("setBlendFunc"),
    method<SBN, Member<&SBN::setTexture, Obj<Texture2D>>>("setTexture"),
    method<SBN, Member<&SBN::setTextureAtlas, Obj<TextureAtlas>>>("setTextureAtlas"),
};

using SF = SpriteFrame;

const Row kSpriteFrameRows[] = {
    constructor<SF, New<>>(),
    method<SF, Member<&SF::clone>>("clone"),
    function<SF,
             Static<overload<SF*(const std::string&, const Rect&, bool, const Vec2&, const Size&)>(&SF::create), Str,
                    RectT, Bool, Vec2T, SizeT>,
             Static<overload<SF*(const std::string&, const Rect&)>(&SF::create), Str, RectT>>("create"),
    function<SF,
             Static<overload<SF*(Texture2D*, const Rect&, bool, const Vec2&, const Size&)>(&SF::createWithTexture),
                    Obj<Texture2D>, RectT, Bool, Vec2T, SizeT>,
             Static<overload<SF*(Texture2D*, const Rect&)>(&SF::createWithTexture), Obj<Texture2D>, RectT>>(
        "createWithTexture"),
    method<SF, Member<&SF::getAnchorPoint>>("getAnchorPoint"),
    method<SF, Member<&SF::getCenterRect>>("getCenterRect"),
    method<SF, Member<&SF::getOffset>>("getOffset"),
    method<SF, Member<&SF::getOffsetInPixels>>("getOffsetInPixels"),
    method<SF, Member<&SF::getOriginalSize>>("getOriginalSize"),
    method<SF, Member<&SF::getOriginalSizeInPixels>>("getOriginalSizeInPixels"),
    method<SF, Member<&SF::getRect>>("getRect"),
    method<SF, Member<&SF::getRectInPixels>>("getRectInPixels"),
    method<SF, Member<&SF::getTexture>>("getTexture"),
    method<SF, Member<&SF::hasAnchorPoint>>("hasAnchorPoint"),
    method<SF, Member<&SF::hasCenterRect>>("hasCenterRect"),
    method<SF,
           Member<overload<bool(Texture2D*, const Rect&, bool, const Vec2&, const Size&)>(&SF::initWithTexture),
                  Obj<Texture2D>, RectT, Bool, Vec2T, SizeT>,
           Member<overload<bool(Texture2D*, const Rect&)>(&SF::initWithTexture), Obj<Texture2D>, RectT>>(
        "initWithTexture"),
    method<SF,
           Member<overload<bool(const std::string&, const Rect&, bool, const Vec2&, const Size&)>(
                      &SF::initWithTextureFilename),
                  Str, RectT, Bool, Vec2T, SizeT>,
           Member<overload<bool(const std::string&, const Rect&)>(&SF::initWithTextureFilename), Str, RectT>>(
        "initWithTextureFilename"),
    method<SF, Member<&SF::isRotated>>("isRotated"),
    method<SF, Member<&SF::setAnchorPoint, Vec2T>>("setAnchorPoint"),
    method<SF, Member<&SF::setCenterRectInPixels, RectT>>("setCenterRectInPixels"),
    method<SF, Member<&SF::setOffset, Vec2T>>("setOffset"),
    method<SF, Member<&SF::setOffsetInPixels, Vec2T>>("setOffsetInPixels"),
    method<SF, Member<&SF::setOriginalSize, SizeT>>("setOriginalSize"),
    method<SF, Member<&SF::setOriginalSizeInPixels, SizeT>>("setOriginalSizeInPixels"),
    method<SF, Member<&SF::setRect, RectT>>("setRect"),
    method<SF, Member<&SF::setRectInPixels, RectT>>("setRectInPixels"),
    method<SF, Member<&SF::setRotated, Bool>>("setRotated"),
    method<SF, Member<&SF::setTexture, Obj<Texture2D>>>("setTexture"),
};

using SFC = SpriteFrameCache;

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

} // namespace lua_cc_spriteframe

const binder::ClassTable kCc_SpriteBatchNode =
    binder::classTable<SpriteBatchNode>("cc.Node", lua_cc_spriteframe::kSpriteBatchNodeRows);
const binder::ClassTable kCc_SpriteFrame = binder::classTable<SpriteFrame>("cc.Ref", lua_cc_spriteframe::kSpriteFrameRows);
const binder::ClassTable kCc_SpriteFrameCache =
    binder::classTable<SpriteFrameCache>("cc.Ref", lua_cc_spriteframe::kSpriteFrameCacheRows);

} // namespace veved2d
