/*
 * Gives Lua scripts access to SpriteFrame: making one from a file name or a texture, and reading
 * or changing its rect, offset, original size, anchor point and rotation flag. The rows lead
 * directly to the engine's functions, with no wrapper between them. Several measures come as a
 * pair, one plain and one ending in InPixels, and both are handed on as the script gave them, so
 * any conversion between the two is the engine's work. The class table at the end publishes the
 * rows with cc.Ref as their base.
 */
#include "scripting/lua-bindings/modules/cc/Catalogue.h"
#include "scripting/lua-bindings/modules/cc/Classes.h"

#include "engine/renderer/textures/Texture2D.h"
#include "engine/renderer/textures/TextureAtlas.h"
#include "engine/scene2d/sprites/Sprite.h"
#include "engine/scene2d/sprites/SpriteBatchNode.h"
#include "engine/scene2d/sprites/SpriteFrame.h"
#include "engine/scene2d/sprites/SpriteFrameCache.h"

namespace veved2d {

namespace lua_cc_spriteframe {

using namespace binder;

using SF = SpriteFrame;

// create, createWithTexture, initWithTexture and initWithTextureFilename each have a long and a
// short entry. A call with (texture, rect) fits the short one, and (texture, rect, bool, Vec2,
// Size) the long one. None of the arguments is optional, so three or four arguments have no entry
// of their own. The center rect can be set only through setCenterRectInPixels but is read through
// getCenterRect, whose name carries no pixel suffix, so a script should not assume that both use
// the same unit.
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

} // namespace lua_cc_spriteframe

// A frame is no node, so its base is cc.Ref, and the rows above must supply what scripts need
// beyond that base.
const binder::ClassTable kCc_SpriteFrame = binder::classTable<SpriteFrame>("cc.Ref", lua_cc_spriteframe::kSpriteFrameRows);

} // namespace veved2d
