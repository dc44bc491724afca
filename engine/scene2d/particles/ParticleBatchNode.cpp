/*
 * Keeps particle systems in a list sorted by local z order and gives each a run of quads in one
 * shared texture atlas, so that all of them draw with a single command. Adding, resizing,
 * reordering and removing a child shift quads in the atlas and recompute the start index of every
 * child from the particle counts. A system's total must therefore not change without a call to
 * resizeChildSlice. Each child points back here through setBatchNode, and that link is cleared
 * before the child leaves the list.
 */
#include "engine/scene2d/particles/ParticleBatchNode.h"

#include "engine/base/Director.h"
#include "engine/base/KeepAlive.h"
#include "engine/base/Log.h"
#include "engine/renderer/shaders/GLProgramState.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/textures/Texture2D.h"
#include "engine/renderer/textures/TextureAtlas.h"
#include "engine/renderer/textures/TextureCache.h"
#include "engine/scene2d/particles/ParticleSystemQuad.h"

#include <algorithm>

namespace veved2d {

ParticleBatchNode* ParticleBatchNode::createWithTexture(Texture2D* texture, int capacity)
{
    auto* batchNode = new ParticleBatchNode();
    return particleAutoreleased(batchNode, batchNode->initWithTexture(texture, capacity));
}

ParticleBatchNode* ParticleBatchNode::create(const std::string& fileImage, int capacity)
{
    auto* batchNode = new ParticleBatchNode();
    return particleAutoreleased(batchNode, batchNode->initWithFile(fileImage, capacity));
}

ParticleBatchNode::~ParticleBatchNode()
{
    // Systems that outlive the batch node draw themselves again.
    for (Node* child : _children)
        static_cast<ParticleSystem*>(child)->setBatchNode(nullptr);
}

bool ParticleBatchNode::initWithTexture(Texture2D* texture, int capacity)
{
    if (capacity < 0)
        capacity = 0;
    auto* atlas = new TextureAtlas();
    // A capacity the atlas refuses (it logs why) starts it empty, with the
    // texture: it grows as systems arrive.
    if (!atlas->initWithTexture(texture, capacity))
        atlas->initWithTexture(texture, 0);
    _textureAtlas.adopt(atlas);
    // As many children as the atlas took quads for (it refuses a capacity
    // beyond its bound, which the child list would reserve anyway).
    _children.reserve(atlas->getCapacity());
    _blendFunc = BlendFunc{1, 771};
    setGLProgramState(GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTextureColor", texture));
    return true;
}

bool ParticleBatchNode::initWithFile(const std::string& fileImage, int capacity)
{
    return initWithTexture(_director->getTextureCache()->addImage(fileImage), capacity);
}

// ---- children ----

void ParticleBatchNode::addChild(Node* child)
{
    if (child)
        addChildByTagOrName(child, child->getLocalZOrder(), -1, child->getName(), false);
}

void ParticleBatchNode::addChild(Node* child, int zOrder)
{
    if (child)
        addChildByTagOrName(child, zOrder, -1, child->getName(), false);
}

void ParticleBatchNode::addChild(Node* child, int zOrder, int tag)
{
    addChildByTagOrName(child, zOrder, tag, std::string(), true);
}

void ParticleBatchNode::addChild(Node* child, int zOrder, const std::string& name)
{
    addChildByTagOrName(child, zOrder, -1, name, false);
}

int ParticleBatchNode::searchNewPositionInChildrenForZ(int z) const
{
    const auto count = static_cast<int>(_children.size());
    for (int i = 0; i < count; ++i) {
        // The strict comparison places a new child after those of equal z order, so equals keep
        // the order they came in. With z orders 0, 1, 1, 3 a search for 1 returns 3, and a search
        // for 5 returns the count, 4.
        if (_children.at(i)->getLocalZOrder() > z)
            return i;
    }
    return count;
}

void ParticleBatchNode::addChildByTagOrName(Node* child, int zOrder, int tag, const std::string& name, bool setTag)
{
    if (!canAdoptChild(child, "ParticleBatchNode::addChild"))
        return;
    // The casts of children to ParticleSystem elsewhere in this class rely on this check.
    auto* system = dynamic_cast<ParticleSystemQuad*>(child);
    if (!system) {
        log("ParticleBatchNode::addChild: only quad particle systems can be children of a particle batch node");
        return;
    }
    if (!_textureAtlas) {
        log("ParticleBatchNode::addChild: the batch node has no texture atlas");
        return;
    }
    // The first child decides the blend function of the whole batch, since one draw command has a
    // single one; later children do not change it.
    if (_children.empty())
        _blendFunc = system->getBlendFunc();

    const int position = searchNewPositionInChildrenForZ(zOrder);
    _children.reserve(_children.size() + 4);
    _children.insert(position, system);
    if (setTag)
        system->setTag(tag);
    else
        system->setName(name);
    system->_setLocalZOrder(zOrder);
    system->setParent(this);
    system->updateOrderOfArrival();

    // Slice and binding come before the enter handlers, which may remove
    // this system, others, or this batch node; a system they move away
    // is unbound by removeChild.
    int atlasIndex = 0;
    if (position > 0) {
        auto* previous = static_cast<ParticleSystem*>(_children.at(position - 1));
        atlasIndex = previous->getAtlasIndex() + previous->getTotalParticles();
    }
    insertChild(system, atlasIndex);
    system->setBatchNode(this);

    const KeepAlive keepThis(this);
    const KeepAlive keepSystem(system);
    if (_running) {
        system->onEnter();
        if (_running && system->getParent() == this)
            system->onEnterTransitionDidFinish();
    }
}

// The system must already be in the child list, because the closing renumbering counts it there.
// With slices of 100 and 50 quads, a system of 30 inserted between them gets index 100: quads 100
// to 149 move to 130 to 179, the total becomes 180 and the slices start at 0, 100 and 130.
void ParticleBatchNode::insertChild(ParticleSystem* system, int index)
{
    if (!system)
        return;
    system->setAtlasIndex(index);
    const ssize_t total = system->getTotalParticles();
    const ssize_t needed = _textureAtlas->getTotalQuads() + total;
    if (needed > _textureAtlas->getCapacity()) {
        if (!_textureAtlas->resizeCapacity(needed)) {
            log("ParticleBatchNode::insertChild: no memory for %ld quads", static_cast<long>(needed));
            return;
        }
        _textureAtlas->fillWithEmptyQuads(_textureAtlas->getCapacity() - total, total);
    }
    if (index + total != _textureAtlas->getTotalQuads())
        _textureAtlas->moveQuadsFromIndex(index, index + total);
    _textureAtlas->increaseTotalQuads(total);
    updateAllAtlasIndexes();
}

// The system must already report its new total, since the change is worked out against oldTotal
// and the renumbering uses it. A system that is not a child has no slice here, which counts as
// success.
bool ParticleBatchNode::resizeChildSlice(ParticleSystem* system, int oldTotal)
{
    if (!system || !_children.contains(system))
        return true;
    const ssize_t start = system->getAtlasIndex();
    const ssize_t oldEnd = start + std::max(oldTotal, 0);
    const ssize_t newTotal = system->getTotalParticles();
    const ssize_t change = newTotal - std::max(oldTotal, 0);
    if (change > 0) {
        const ssize_t needed = _textureAtlas->getTotalQuads() + change;
        if (needed > _textureAtlas->getCapacity() && !_textureAtlas->resizeCapacity(needed)) {
            log("ParticleBatchNode: no memory for %ld quads", static_cast<long>(needed));
            return false;
        }
        // Growing the first of two slices, 100 and 50 quads, to 120 moves quads 100 to 149 up by
        // 20 and then empties 100 to 119, which still held the neighbour's quads.
        _textureAtlas->moveQuadsFromIndex(oldEnd, oldEnd + change);
        _textureAtlas->increaseTotalQuads(change);
        _textureAtlas->fillWithEmptyQuads(oldEnd, change);
    } else if (change < 0) {
        // Shrinking that slice to 60 instead takes out 40 quads at index 60 and empties the 40
        // freed places behind the new total of 110.
        _textureAtlas->removeQuadsAtIndex(start + newTotal, -change);
        _textureAtlas->fillWithEmptyQuads(_textureAtlas->getTotalQuads(), -change);
    }
    updateAllAtlasIndexes();
    return true;
}

void ParticleBatchNode::updateAllAtlasIndexes()
{
    int index = 0;
    for (Node* child : _children) {
        auto* system = static_cast<ParticleSystem*>(child);
        system->setAtlasIndex(index);
        index += system->getTotalParticles();
    }
}

void ParticleBatchNode::removeChild(Node* child, bool cleanup)
{
    if (!child || !_children.contains(child))
        return;
    auto* system = static_cast<ParticleSystem*>(child);
    const ssize_t total = system->getTotalParticles();
    // The quads go first, while the system's index and total still describe its slice. The batch
    // node is cleared before Node::removeChild, which may drop the last reference to the system,
    // and the indexes are recomputed once the child no longer counts.
    _textureAtlas->removeQuadsAtIndex(system->getAtlasIndex(), total);
    _textureAtlas->fillWithEmptyQuads(_textureAtlas->getTotalQuads(), total);
    system->setBatchNode(nullptr);
    Node::removeChild(child, cleanup);
    updateAllAtlasIndexes();
}

void ParticleBatchNode::removeChildAtIndex(int index, bool doCleanup)
{
    if (index < 0 || index >= static_cast<int>(_children.size())) {
        log("ParticleBatchNode::removeChildAtIndex: no child at %d", index);
        return;
    }
    removeChild(_children.at(index), doCleanup);
}

void ParticleBatchNode::removeAllChildrenWithCleanup(bool doCleanup)
{
    for (Node* child : _children)
        static_cast<ParticleSystem*>(child)->setBatchNode(nullptr);
    Node::removeAllChildrenWithCleanup(doCleanup);
    if (_textureAtlas)
        _textureAtlas->removeAllQuads();
}

void ParticleBatchNode::reorderChild(Node* child, int zOrder)
{
    if (!child || !_children.contains(child))
        return;
    if (zOrder == child->getLocalZOrder())
        return;
    auto* system = static_cast<ParticleSystem*>(child);
    const auto oldIndex = static_cast<int>(_children.getIndex(child));
    int newIndex = searchNewPositionInChildrenForZ(zOrder);
    // The search still sees the child at its old place, so a move towards the end lands one
    // position too far. With z orders 0, 1, 2, changing the first to 1 finds position 2, which
    // becomes 1 once the child is taken out.
    if (oldIndex < newIndex)
        --newIndex;
    if (oldIndex != newIndex) {
        // The extra reference keeps the system alive between erase and insert, when the list does
        // not hold it.
        system->retain();
        _children.erase(oldIndex);
        _children.insert(newIndex, system);
        system->release();

        // The old start has to be read before the renumbering overwrites it, as the quads are
        // moved from there to the new start.
        const int oldAtlasIndex = system->getAtlasIndex();
        updateAllAtlasIndexes();
        const int newAtlasIndex = system->getAtlasIndex();
        _textureAtlas->moveQuadsFromIndex(oldAtlasIndex, system->getTotalParticles(), newAtlasIndex);
        system->updateWithNoTime();
    }
    system->_setLocalZOrder(zOrder);
    system->updateOrderOfArrival();
}

void ParticleBatchNode::disableParticle(int particleIndex)
{
    // The index counts from the start of the atlas, so a caller adds the system's atlas index to
    // its own quad number. The limit is the capacity, not the number of quads in use.
    if (!_textureAtlas || particleIndex < 0 || particleIndex >= _textureAtlas->getCapacity())
        return;
    PosColorTexQuad& quad = _textureAtlas->getQuads()[particleIndex];
    quad.tl.vertices.x = quad.tl.vertices.y = 0.0f;
    quad.bl.vertices.x = quad.bl.vertices.y = 0.0f;
    quad.tr.vertices.x = quad.tr.vertices.y = 0.0f;
    quad.br.vertices.x = quad.br.vertices.y = 0.0f;
}

// ---- drawing ----

void ParticleBatchNode::visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags)
{
    visitWithoutChildren(renderer, parentTransform, parentFlags);
}

void ParticleBatchNode::draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags)
{
    if (!_textureAtlas || _textureAtlas->getTotalQuads() == 0)
        return;
    _batchCommand.init(_globalZOrder, getGLProgram(), _blendFunc, _textureAtlas.get(), transform, flags);
    renderer->addCommand(&_batchCommand);
}

// ---- texture ----

Texture2D* ParticleBatchNode::getTexture() const
{
    return _textureAtlas ? _textureAtlas->getTexture() : nullptr;
}

void ParticleBatchNode::setTexture(Texture2D* texture)
{
    if (!_textureAtlas)
        return;
    _textureAtlas->setTexture(texture);
    // The pair 1, 771 goes with premultiplied alpha; a texture without it switches the node to
    // 770, 771. Other pairs stay as they are.
    if (texture && !texture->hasPremultipliedAlpha() && _blendFunc == BlendFunc{1, 771})
        _blendFunc = BlendFunc{770, 771};
}

void ParticleBatchNode::setTextureAtlas(TextureAtlas* atlas)
{
    if (!atlas) {
        log("ParticleBatchNode::setTextureAtlas: the atlas should not be null");
        return;
    }
    _textureAtlas = atlas;
}

} // namespace veved2d
