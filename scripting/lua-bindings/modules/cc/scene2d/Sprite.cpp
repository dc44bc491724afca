/*
 * Builds the table through which Lua scripts reach the engine's Sprite. A row ties a script name
 * to a pointer to a Sprite function and lists the converters for its arguments, so a call runs
 * from the name through the converters straight into the engine. Rows made with function are
 * called on the class, rows made with method on a sprite. Where one script name covers several C++
 * overloads, the row holds one entry for each of them. The class table at the end joins the rows
 * to the Lua base cc.Node, and nothing here holds state that changes between calls.
 */
#include "scripting/lua-bindings/modules/cc/Catalogue.h"
#include "scripting/lua-bindings/modules/cc/Classes.h"

#include "engine/renderer/textures/Texture2D.h"
#include "engine/renderer/textures/TextureAtlas.h"
#include "engine/scene2d/sprites/Sprite.h"
#include "engine/scene2d/sprites/SpriteBatchNode.h"
#include "engine/scene2d/sprites/SpriteFrame.h"

namespace veved2d {

namespace lua_cc_sprite {

using namespace binder;
using S = Sprite;

// The overload casts pick one C++ function by its exact signature; without them the address of an
// overloaded name is ambiguous and the row does not compile. The converters must follow the
// parameter order of the function picked. In createWithTexture the Bool is optional, so (texture,
// rect) arrives as (texture, rect, false), while a texture alone takes the second entry.
// initWithTexture has no such default and needs separate entries for one, two and three arguments.
// setTexture and setSpriteFrame take one argument in both entries, so its type, object or string,
// has to decide.
const Row kSpriteRows[] = {
    constructor<S, New<>>(),
    function<S, Static<&S::createWithSpriteFrame, Obj<SpriteFrame>>>("createWithSpriteFrame"),
    function<S, Static<&S::createWithSpriteFrameName, Str>>("createWithSpriteFrameName"),
    function<S, Static<overload<S*(Texture2D*, const Rect&, bool)>(&S::createWithTexture), Obj<Texture2D>, RectT,
                       Opt<Bool, false>>,
             Static<overload<S*(Texture2D*)>(&S::createWithTexture), Obj<Texture2D>>>("createWithTexture"),
    method<S, Member<&S::getAtlasIndex>>("getAtlasIndex"),
    method<S, Member<&S::getBatchNode>>("getBatchNode"),
    method<S, Member<&S::getBlendFunc>>("getBlendFunc"),
    method<S, Member<&S::getCenterRect>>("getCenterRect"),
    method<S, Member<&S::getCenterRectNormalized>>("getCenterRectNormalized"),
    method<S, Member<&S::getOffsetPosition>>("getOffsetPosition"),
    method<S, Member<&S::getResourceName>>("getResourceName"),
    method<S, Member<&S::getResourceType>>("getResourceType"),
    method<S, Member<&S::getSpriteFrame>>("getSpriteFrame"),
    method<S, Member<&S::getTexture>>("getTexture"),
    method<S, Member<&S::getTextureAtlas>>("getTextureAtlas"),
    method<S, Member<&S::getTextureRect>>("getTextureRect"),
    method<S, Member<overload<bool(const std::string&, const Rect&)>(&S::initWithFile), Str, RectT>,
           Member<overload<bool(const std::string&)>(&S::initWithFile), Str>>("initWithFile"),
    method<S, Member<&S::initWithSpriteFrame, Obj<SpriteFrame>>>("initWithSpriteFrame"),
    method<S, Member<&S::initWithSpriteFrameName, Str>>("initWithSpriteFrameName"),
    method<S, Member<overload<bool(Texture2D*, const Rect&)>(&S::initWithTexture), Obj<Texture2D>, RectT>,
           Member<overload<bool(Texture2D*)>(&S::initWithTexture), Obj<Texture2D>>,
           Member<overload<bool(Texture2D*, const Rect&, bool)>(&S::initWithTexture), Obj<Texture2D>, RectT, Bool>>(
        "initWithTexture"),
    method<S, Member<&S::isDirty>>("isDirty"),
    method<S, Member<&S::isFlippedX>>("isFlippedX"),
    method<S, Member<&S::isFlippedY>>("isFlippedY"),
    method<S, Member<&S::isFrameDisplayed, Obj<SpriteFrame>>>("isFrameDisplayed"),
    method<S, Member<&S::isStretchEnabled>>("isStretchEnabled"),
    method<S, Member<&S::isTextureRectRotated>>("isTextureRectRotated"),
    method<S, Member<&S::removeAllChildrenWithCleanup, Bool>>("removeAllChildrenWithCleanup"),
    method<S, Member<&S::setAtlasIndex, SSize>>("setAtlasIndex"),
    method<S, Member<&S::setBatchNode, Obj<SpriteBatchNode>>>("setBatchNode"),
    method<S, Member<&S::setBlendFunc, BlendFuncT>>("setBlendFunc"),
    method<S, Member<&S::setCenterRect, RectT>>("setCenterRect"),
    method<S, Member<&S::setCenterRectNormalized, RectT>>("setCenterRectNormalized"),
    method<S, Member<&S::setDirty, Bool>>("setDirty"),
    method<S, Member<&S::setDisplayFrameWithAnimationName, Str, SSize>>("setDisplayFrameWithAnimationName"),
    method<S, Member<&S::setFlippedX, Bool>>("setFlippedX"),
    method<S, Member<&S::setFlippedY, Bool>>("setFlippedY"),
    method<S, Member<overload<void(SpriteFrame*)>(&S::setSpriteFrame), Obj<SpriteFrame>>,
           Member<overload<void(const std::string&)>(&S::setSpriteFrame), Str>>("setSpriteFrame"),
    method<S, Member<&S::setStretchEnabled, Bool>>("setStretchEnabled"),
    method<S, Member<overload<void(Texture2D*)>(&S::setTexture), Obj<Texture2D>>,
           Member<overload<void(const std::string&)>(&S::setTexture), Str>>("setTexture"),
    method<S, Member<&S::setTextureAtlas, Obj<TextureAtlas>>>("setTextureAtlas"),
    method<S, Member<overload<void(const Rect&, bool, const Size&)>(&S::setTextureRect), RectT, Bool, SizeT>,
           Member<overload<void(const Rect&)>(&S::setTextureRect), RectT>>("setTextureRect"),
    method<S, Member<&S::setVertexRect, RectT>>("setVertexRect"),
};

} // namespace lua_cc_sprite

// Objects in one source file are initialized in the order they are defined, so the rows must stay
// above this table. A const at namespace scope is also private to its source file in C++ unless an
// earlier declaration makes it extern.
const binder::ClassTable kCc_Sprite = binder::classTable<Sprite>("cc.Node", lua_cc_sprite::kSpriteRows);

} // namespace veved2d
