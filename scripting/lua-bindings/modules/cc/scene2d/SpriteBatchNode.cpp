// cc.SpriteBatchNode.

#include "scripting/lua-bindings/modules/cc/Catalogue.h"
#include "scripting/lua-bindings/modules/cc/Classes.h"

#include "engine/renderer/textures/Texture2D.h"
#include "engine/renderer/textures/TextureAtlas.h"
#include "engine/scene2d/sprites/Sprite.h"
#include "engine/scene2d/sprites/SpriteBatchNode.h"
#include "engine/scene2d/sprites/SpriteFrame.h"
#include "engine/scene2d/sprites/SpriteFrameCache.h"

namespace veved2d {

namespace lua_cc_sprite_batch_node {

using namespace binder;

using SBN = SpriteBatchNode;
using Capacity = Opt<SSize, SBN::DEFAULT_CAPACITY>;

// The batch lists its descendants without keeping them (their parents do):
// a sprite outside the batch's tree is added as its child, which keeps it.
void appendChildForScript(SBN* batch, Sprite* sprite)
{
    // A null sprite leaves up null, which skips the loop and fails both tests below, so the call
    // then does nothing. The walk starts at the parent, since the sprite itself need not be
    // checked.
    Node* up = sprite ? sprite->getParent() : nullptr;
    // Stops at the batch for a descendant at any depth, or at null above the root. For a sprite
    // under node A under the batch, up goes from A to the batch and ends there.
    while (up && up != batch)
        up = up->getParent();
    // A descendant is only listed, a sprite with no parent becomes a direct child, and a sprite
    // that hangs under some other parent stays where it is.
    if (up)
        batch->appendChild(sprite);
    else if (sprite && !sprite->getParent())
        batch->addChild(sprite);
}

// The appendChild row leads to the wrapper above, whose first parameter is the batch the method is
// called on, and not to the engine's member of that name. Capacity is shared by the two create and
// two init rows: (file) arrives as (file, DEFAULT_CAPACITY), and a change to the alias changes all
// four.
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

} // namespace lua_cc_sprite_batch_node

// The base cc.Node matches the C++ side, where the wrapper compares a Node pointer with the batch.
const binder::ClassTable kCc_SpriteBatchNode =
    binder::classTable<SpriteBatchNode>("cc.Node", lua_cc_sprite_batch_node::kSpriteBatchNodeRows);

} // namespace veved2d
