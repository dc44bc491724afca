/*
 * Gives each sprite of a subtree a quad in one shared texture atlas, so that the whole subtree
 * goes to the renderer as one command. The addChild forms check the child, enter it in the child
 * list and append it with its sprite children to the descendants list and the atlas. New quads
 * land at the end and only raise the reorder flag; on the next visit sortAllChildren swaps quads
 * and descendants into drawing order. Then draw lets the sprites refresh their quads and queues
 * the command. Without an atlas, which the init functions create, the addChild forms and draw do
 * nothing.
 */
#include "engine/scene2d/sprites/SpriteBatchNode.h"

#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/platform/view/GL.h"
#include "engine/renderer/shaders/GLProgramState.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/textures/Texture2D.h"
#include "engine/renderer/textures/TextureAtlas.h"
#include "engine/renderer/textures/TextureCache.h"
#include "engine/scene2d/sprites/Sprite.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace veved2d {

SpriteBatchNode* SpriteBatchNode::createWithTexture(Texture2D* texture, ssize_t capacity)
{
    auto* batchNode = new SpriteBatchNode();
    // The node goes to the autorelease pool only after a successful init; a failed one has no
    // other owner and is deleted here.
    if (batchNode->initWithTexture(texture, capacity)) {
        batchNode->autorelease();
        return batchNode;
    }
    delete batchNode;
    return nullptr;
}

SpriteBatchNode* SpriteBatchNode::create(const std::string& fileImage, ssize_t capacity)
{
    auto* batchNode = new SpriteBatchNode();
    if (batchNode->initWithFile(fileImage, capacity)) {
        batchNode->autorelease();
        return batchNode;
    }
    delete batchNode;
    return nullptr;
}

SpriteBatchNode::SpriteBatchNode() = default;

// Runs before the Node base is destroyed, so the child lists still hold the sprites and the plain
// pointers in _descendants can be followed.
SpriteBatchNode::~SpriteBatchNode()
{
    // Sprites that outlive the batch node draw themselves again.
    for (Sprite* sprite : _descendants)
        sprite->setBatchNode(nullptr);
}

bool SpriteBatchNode::initWithTexture(Texture2D* texture, ssize_t capacity)
{
    if (!texture)
        return false;
    if (capacity < 1)
        capacity = DEFAULT_CAPACITY;
    // A capacity the atlas refuses (it logs why) starts it at the default
    // one, and the child lists reserve only what the atlas took.
    auto* atlas = new TextureAtlas();
    if (!atlas->initWithTexture(texture, capacity) && !atlas->initWithTexture(texture, DEFAULT_CAPACITY)) {
        atlas->release();
        return false;
    }
    capacity = atlas->getCapacity();
    _blendFunc = texture->hasPremultipliedAlpha() ? BlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA}
                                                  : BlendFunc{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
    // The atlas must be in place before refreshBlendFunc, which finds the texture through it and
    // also sets the opacity mode to match.
    _textureAtlas.adopt(atlas);
    refreshBlendFunc();
    _children.reserve(capacity);
    _descendants.reserve(static_cast<size_t>(capacity));
    setGLProgramState(GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTextureColor", texture));
    return true;
}

bool SpriteBatchNode::initWithFile(const std::string& fileImage, ssize_t capacity)
{
    // When the cache returns no texture, initWithTexture gets null and this returns false as well.
    return initWithTexture(_director->getTextureCache()->addImage(fileImage), capacity);
}

bool SpriteBatchNode::init()
{
    auto* texture = new Texture2D();
    texture->autorelease();
    return initWithTexture(texture, 0);
}

std::string SpriteBatchNode::getDescription() const
{
    char text[64];
    std::snprintf(text, sizeof(text), "<SpriteBatchNode | tag = %d>", _tag);
    return text;
}

// ---- children ----

Sprite* SpriteBatchNode::acceptedChild(Node* child, const char* caller) const
{
    auto* sprite = dynamic_cast<Sprite*>(child);
    if (!sprite) {
        log("SpriteBatchNode::%s: only sprites can be children of a sprite batch node", caller);
        return nullptr;
    }
    if (!_textureAtlas) {
        log("SpriteBatchNode::%s: the batch node is not initialised", caller);
        return nullptr;
    }
    // The atlas is drawn with a single texture. The test compares pointers, so a second texture
    // object loaded from the same image is refused too.
    if (sprite->getTexture() != _textureAtlas->getTexture()) {
        log("SpriteBatchNode::%s: the sprite's texture is not the batch node's", caller);
        return nullptr;
    }
    return sprite;
}

void SpriteBatchNode::addChild(Node* child)
{
    if (child)
        addChild(child, child->getLocalZOrder(), child->getName());
}

void SpriteBatchNode::addChild(Node* child, int localZOrder)
{
    if (child)
        addChild(child, localZOrder, child->getName());
}

void SpriteBatchNode::addChild(Node* child, int localZOrder, int tag)
{
    if (!child)
        return;
    Sprite* sprite = acceptedChild(child, "addChild");
    if (!sprite)
        return;
    Node::addChild(child, localZOrder, tag);
    appendChild(sprite);
}

void SpriteBatchNode::addChild(Node* child, int localZOrder, const std::string& name)
{
    if (!child)
        return;
    Sprite* sprite = acceptedChild(child, "addChild");
    if (!sprite)
        return;
    Node::addChild(child, localZOrder, name);
    appendChild(sprite);
}

// Adds the sprite behind all present quads, then recurses into its sprite children, so a parent
// comes before its children here whatever their z order. The raised reorder flag makes the next
// sortAllChildren correct that. Marking the sprite dirty matters because the inserted quad is the
// sprite's own one, and updateTransform recomputes the atlas quad only for a dirty sprite.
void SpriteBatchNode::appendChild(Sprite* sprite)
{
    if (!sprite || !_textureAtlas)
        return;
    _reorderChildDirty = true;
    sprite->setBatchNode(this);
    sprite->setDirty(true);
    if (_textureAtlas->getTotalQuads() == _textureAtlas->getCapacity())
        increaseAtlasCapacity();
    _descendants.push_back(sprite);
    const auto index = static_cast<ssize_t>(_descendants.size()) - 1;
    sprite->setAtlasIndex(index);
    PosColorTexQuad quad = sprite->getQuad();
    _textureAtlas->insertQuad(&quad, index);
    for (Node* child : sprite->getChildren()) {
        if (auto* childSprite = dynamic_cast<Sprite*>(child))
            appendChild(childSprite);
    }
}

// Here z serves both as atlas index and as local z order. The sprite is inserted before the first
// descendant whose index is z or more: with indices 0, 1, 3 and z = 2 it lands between 1 and 3.
// Calling Node::addChild directly avoids this class's own addChild, which would append a quad, and
// clearing the flag keeps the next visit from sorting the indices anew.
SpriteBatchNode* SpriteBatchNode::addSpriteWithoutQuad(Sprite* child, int z, int aTag)
{
    if (!child)
        return this;
    child->setAtlasIndex(z);
    auto it = std::find_if(_descendants.begin(), _descendants.end(),
                           [z](const Sprite* sprite) { return sprite->getAtlasIndex() >= z; });
    _descendants.insert(it, child);
    Node::addChild(child, z, aTag);
    _reorderChildDirty = false;
    return this;
}

// Two conditions must hold before an insert: the index lies below the capacity, and one slot is
// free. For index 40 and capacity 29 the first growth gives 40, which is still too small, and the
// second gives 54.
bool SpriteBatchNode::makeRoomForQuad(ssize_t index, const char* caller)
{
    while (index >= _textureAtlas->getCapacity() || _textureAtlas->getCapacity() == _textureAtlas->getTotalQuads()) {
        const ssize_t before = _textureAtlas->getCapacity();
        increaseAtlasCapacity();
        // An unchanged capacity means the atlas refused to grow; without this exit the loop would
        // never end.
        if (_textureAtlas->getCapacity() <= before) {
            log("SpriteBatchNode::%s: the atlas cannot grow to hold quad %ld", caller, static_cast<long>(index));
            return false;
        }
    }
    return true;
}

void SpriteBatchNode::insertQuadFromSprite(Sprite* sprite, ssize_t index)
{
    if (!sprite || !_textureAtlas)
        return;
    if (!makeRoomForQuad(index, "insertQuadFromSprite"))
        return;
    sprite->setBatchNode(this);
    sprite->setAtlasIndex(index);
    PosColorTexQuad quad = sprite->getQuad();
    _textureAtlas->insertQuad(&quad, index);
    // The dirty flag has to be set first, since updateTransform skips a clean sprite and the quad
    // would keep its untransformed vertices.
    sprite->setDirty(true);
    sprite->updateTransform();
}

// Unlike insertQuadFromSprite, this shifts no quads: updateTransform writes the sprite's quad
// straight over whatever the atlas holds at the index.
void SpriteBatchNode::placeQuadFromSprite(Sprite* sprite, ssize_t index)
{
    if (!makeRoomForQuad(index, "placeQuadFromSprite"))
        return;
    sprite->setBatchNode(this);
    sprite->setAtlasIndex(index);
    sprite->setDirty(true);
    sprite->updateTransform();
}

void SpriteBatchNode::removeChild(Node* child, bool cleanup)
{
    if (!child)
        return;
    // The atlas entry goes first, while the child list still keeps the sprite alive;
    // Node::removeChild may drop its last reference.
    if (auto* sprite = dynamic_cast<Sprite*>(child))
        removeSpriteFromAtlas(sprite);
    Node::removeChild(child, cleanup);
}

void SpriteBatchNode::removeChildAtIndex(ssize_t index, bool cleanup)
{
    if (index < 0 || index >= _children.size()) {
        log("SpriteBatchNode::removeChildAtIndex: no child at index %ld", static_cast<long>(index));
        return;
    }
    removeChild(_children.at(index), cleanup);
}

// Takes out the sprite's quad and descendants entry, then does the same for its sprite children
// one by one. Each child reads its atlas index at its own turn, after the earlier removals have
// already lowered it.
void SpriteBatchNode::removeSpriteFromAtlas(Sprite* sprite)
{
    if (!sprite || !_textureAtlas)
        return;
    _textureAtlas->removeQuadAtIndex(sprite->getAtlasIndex());
    sprite->setBatchNode(nullptr);
    auto it = std::find(_descendants.begin(), _descendants.end(), sprite);
    if (it != _descendants.end()) {
        // Later sprites move down one place with their quads, so that index and list position stay
        // equal: removing index 2 of 5 turns 3 and 4 into 2 and 3.
        for (auto next = it + 1; next != _descendants.end(); ++next)
            (*next)->setAtlasIndex((*next)->getAtlasIndex() - 1);
        _descendants.erase(it);
    }
    for (Node* child : sprite->getChildren()) {
        if (auto* childSprite = dynamic_cast<Sprite*>(child))
            removeSpriteFromAtlas(childSprite);
    }
}

void SpriteBatchNode::removeAllChildrenWithCleanup(bool cleanup)
{
    // The links are cleared before the children are released, because _descendants owns nothing
    // and its pointers may dangle afterwards.
    for (Sprite* sprite : _descendants)
        sprite->setBatchNode(nullptr);
    Node::removeAllChildrenWithCleanup(cleanup);
    _descendants.clear();
    if (_textureAtlas)
        _textureAtlas->removeAllQuads();
}

// ---- ordering ----

void SpriteBatchNode::reorderChild(Node* child, int localZOrder)
{
    if (!child || localZOrder == child->getLocalZOrder())
        return;
    Node::reorderChild(child, localZOrder);
}

void SpriteBatchNode::sortAllChildren()
{
    if (!_reorderChildDirty)
        return;
    Node::sortAllChildren();
    if (!_children.empty()) {
        // Each child sorts its own children before any index is assigned, as assignAtlasIndex
        // takes the first child to have the lowest z order.
        for (Node* child : _children)
            child->sortAllChildren();
        ssize_t index = 0;
        for (Node* child : _children) {
            if (auto* sprite = dynamic_cast<Sprite*>(child))
                assignAtlasIndex(sprite, &index);
        }
    }
    _reorderChildDirty = false;
}

// Numbers a sprite's subtree in drawing order: children with negative z, the sprite itself, then
// the others. For children with z -1 and 2 and a counter at 0, the first child gets 0, the sprite
// 1 and the second child 2. The counter is shared by the whole walk, so the next sibling continues
// at 3. Children must be sorted by z order.
void SpriteBatchNode::assignAtlasIndex(Sprite* sprite, ssize_t* curIndex)
{
    auto takeIndex = [this, curIndex](Sprite* s) {
        const ssize_t oldIndex = s->getAtlasIndex();
        s->setAtlasIndex(*curIndex);
        if (oldIndex != *curIndex)
            swapQuads(oldIndex, *curIndex);
        ++(*curIndex);
    };
    auto& children = sprite->getChildren();
    if (children.empty()) {
        takeIndex(sprite);
        return;
    }
    bool needsIndex = true;
    if (children.at(0)->getLocalZOrder() >= 0) {
        takeIndex(sprite);
        needsIndex = false;
    }
    for (Node* child : children) {
        auto* childSprite = dynamic_cast<Sprite*>(child);
        if (!childSprite)
            continue;
        if (needsIndex && childSprite->getLocalZOrder() >= 0) {
            takeIndex(sprite);
            needsIndex = false;
        }
        assignAtlasIndex(childSprite, curIndex);
    }
    // Reached without an index when no sprite child has z order 0 or more; the sprite is then
    // drawn on top of them all.
    if (needsIndex)
        takeIndex(sprite);
}

// Exchanges two places in both the atlas and the descendants list. The caller has already given
// the moving sprite its new index, so only the displaced one is updated here, and this must happen
// before the list entries are swapped.
void SpriteBatchNode::swapQuads(ssize_t oldIndex, ssize_t newIndex)
{
    const auto count = static_cast<ssize_t>(_descendants.size());
    if (oldIndex < 0 || newIndex < 0 || oldIndex >= count || newIndex >= count) {
        log("SpriteBatchNode::swapQuads: index %ld or %ld is outside the %ld descendants",
            static_cast<long>(oldIndex), static_cast<long>(newIndex), static_cast<long>(count));
        return;
    }
    // A replaced atlas, or one that refused to grow, may hold fewer quads
    // than there are descendants.
    const ssize_t held = _textureAtlas ? _textureAtlas->getCapacity() : 0;
    if (oldIndex < held && newIndex < held) {
        PosColorTexQuad* quads = _textureAtlas->getQuads();
        std::swap(quads[oldIndex], quads[newIndex]);
    }
    _descendants[static_cast<size_t>(newIndex)]->setAtlasIndex(oldIndex);
    std::swap(_descendants[static_cast<size_t>(oldIndex)], _descendants[static_cast<size_t>(newIndex)]);
}

// Assigns indices from the given one on and returns the next unused index; quads and descendants
// are not moved. The batch node takes no index itself, while a node that is not a sprite still
// uses one up.
ssize_t SpriteBatchNode::rebuildIndexInOrder(Node* parent, ssize_t index)
{
    for (Node* child : parent->getChildren()) {
        if (child->getLocalZOrder() < 0)
            index = rebuildIndexInOrder(child, index);
    }
    if (parent != this) {
        if (auto* sprite = dynamic_cast<Sprite*>(parent))
            sprite->setAtlasIndex(index);
        ++index;
    }
    for (Node* child : parent->getChildren()) {
        if (child->getLocalZOrder() >= 0)
            index = rebuildIndexInOrder(child, index);
    }
    return index;
}

// Follows the last child at each level and stops at a leaf or at a last child that is not a
// sprite.
ssize_t SpriteBatchNode::highestAtlasIndexInChild(Sprite* sprite)
{
    while (!sprite->getChildren().empty()) {
        auto* last = dynamic_cast<Sprite*>(sprite->getChildren().back());
        if (!last)
            break;
        sprite = last;
    }
    return sprite->getAtlasIndex();
}

ssize_t SpriteBatchNode::lowestAtlasIndexInChild(Sprite* sprite)
{
    while (!sprite->getChildren().empty()) {
        auto* first = dynamic_cast<Sprite*>(sprite->getChildren().front());
        if (!first)
            break;
        sprite = first;
    }
    return sprite->getAtlasIndex();
}

// Computes the index for a sprite that is already in its parent's child list, from its previous
// sibling. A first child with negative z takes its parent's index, thereby going below it, and one
// with z 0 or more takes the next: for a parent at 5 that is 5 or 6.
ssize_t SpriteBatchNode::atlasIndexForChild(Sprite* sprite, int z)
{
    Node* parent = sprite->getParent();
    if (!parent)
        return 0;
    const auto& siblings = parent->getChildren();
    const ssize_t childIndex = siblings.getIndex(sprite);
    Sprite* previous = childIndex > 0 ? dynamic_cast<Sprite*>(siblings.at(childIndex - 1)) : nullptr;

    if (parent == this) {
        if (childIndex <= 0 || !previous)
            return 0;
        return highestAtlasIndexInChild(previous) + 1;
    }
    auto* parentSprite = dynamic_cast<Sprite*>(parent);
    if (!parentSprite)
        return 0;
    if (childIndex <= 0 || !previous)
        return z < 0 ? parentSprite->getAtlasIndex() : parentSprite->getAtlasIndex() + 1;
    // A previous sibling on the same side of the parent is followed directly, after its subtree.
    // Otherwise the parent's own quad lies between the two, and the sprite starts right behind it.
    const bool sameSide = (previous->getLocalZOrder() < 0) == (z < 0);
    if (sameSide)
        return highestAtlasIndexInChild(previous) + 1;
    return parentSprite->getAtlasIndex() + 1;
}

// ---- capacity and texture ----

void SpriteBatchNode::increaseAtlasCapacity()
{
    if (!_textureAtlas)
        return;
    // Adding 1 first lets small atlases grow: 0 becomes 1 and 1 becomes 2, whereas integer
    // division of 1 * 4 / 3 would stay at 1.
    _textureAtlas->resizeCapacity((_textureAtlas->getCapacity() + 1) * 4 / 3);
}

void SpriteBatchNode::reserveCapacity(ssize_t newCapacity)
{
    if (_textureAtlas && newCapacity > _textureAtlas->getCapacity())
        _textureAtlas->resizeCapacity(newCapacity);
}

Texture2D* SpriteBatchNode::getTexture() const
{
    return _textureAtlas ? _textureAtlas->getTexture() : nullptr;
}

void SpriteBatchNode::setTexture(Texture2D* texture)
{
    if (!_textureAtlas)
        return;
    _textureAtlas->setTexture(texture);
    // Replaces a blend function set earlier through setBlendFunc with the one that suits the new
    // texture.
    refreshBlendFunc();
}

void SpriteBatchNode::setTextureAtlas(TextureAtlas* textureAtlas)
{
    if (textureAtlas == _textureAtlas.get())
        return;
    _textureAtlas = textureAtlas;
}

// Premultiplied colours already contain their alpha, so the source factor is GL_ONE and opacity
// has to scale the colour too. A half-transparent white texel is stored as 0.5; GL_SRC_ALPHA would
// multiply it again, to 0.25. Without a texture the plain alpha setting applies.
void SpriteBatchNode::refreshBlendFunc()
{
    Texture2D* texture = getTexture();
    if (texture && texture->hasPremultipliedAlpha()) {
        _blendFunc = BlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
        setOpacityModifyRGB(true);
    } else {
        _blendFunc = BlendFunc{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
        setOpacityModifyRGB(false);
    }
}

// ---- drawing ----

void SpriteBatchNode::visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags)
{
    if (!_visible)
        return;
    // Sorting comes before drawing because the atlas is drawn in quad order.
    sortAllChildren();
    visitWithoutChildren(renderer, parentTransform, parentFlags);
}

void SpriteBatchNode::draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags)
{
    if (!_textureAtlas || _textureAtlas->getTotalQuads() == 0)
        return;
    // Only direct children are called; each sprite updates its own children in turn. This has to
    // precede queuing, so that the command draws current quads.
    for (Node* child : _children)
        child->updateTransform();
    _batchCommand.init(_globalZOrder, getGLProgram(), _blendFunc, _textureAtlas.get(), transform, flags);
    // The renderer receives the command's address, so the command is a member and not a local.
    renderer->addCommand(&_batchCommand);
}

} // namespace veved2d
