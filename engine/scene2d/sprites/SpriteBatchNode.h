#pragma once

#include "engine/base/Retained.h"
#include "engine/renderer/RenderTypes.h"
#include "engine/renderer/commands/BatchCommand.h"
#include "engine/scene2d/nodes/Node.h"
#include "engine/scene2d/nodes/Protocols.h"

#include <string>
#include <sys/types.h>
#include <vector>

namespace veved2d {

class Sprite;
class Texture2D;
class TextureAtlas;

// Draws every sprite below it, all of one texture, with a single batch
// command: each sprite of the subtree owns one quad of the node's texture
// atlas, kept in drawing order (a sprite's atlas index is its position in
// the descendants list).
class SpriteBatchNode : public Node, public TextureProtocol {
public:
    static constexpr ssize_t DEFAULT_CAPACITY = 29;

    static SpriteBatchNode* createWithTexture(Texture2D* texture, ssize_t capacity = DEFAULT_CAPACITY);
    static SpriteBatchNode* create(const std::string& fileImage, ssize_t capacity = DEFAULT_CAPACITY);

    ~SpriteBatchNode() override;

    // "<SpriteBatchNode | tag = %d>"
    std::string getDescription() const override;

    // False for a null texture; a capacity below 1 becomes 29.
    bool initWithTexture(Texture2D* texture, ssize_t capacity = DEFAULT_CAPACITY);
    bool initWithFile(const std::string& fileImage, ssize_t capacity = DEFAULT_CAPACITY);
    bool init() override;

    // Both go through the name form below.
    void addChild(Node* child) override;
    void addChild(Node* child, int localZOrder) override;
    // Only sprites of the atlas's texture are accepted.
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeChildAtIndex(ssize_t index, bool cleanup);
    void removeAllChildrenWithCleanup(bool cleanup) override;
    void reorderChild(Node* child, int localZOrder) override;
    void sortAllChildren() override;

    // Draws the atlas; the children are not visited.
    void visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags) override;
    void draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) override;

    // The sprite, then its children, join the atlas at the end.
    void appendChild(Sprite* sprite);
    // Puts the sprite into the descendants at its atlas index z without
    // adding a quad.
    SpriteBatchNode* addSpriteWithoutQuad(Sprite* child, int z, int aTag);
    // Inserts (or overwrites) the sprite's quad at the index; the sprite is
    // not added to the scene graph.
    void insertQuadFromSprite(Sprite* sprite, ssize_t index);
    void placeQuadFromSprite(Sprite* sprite, ssize_t index);
    void removeSpriteFromAtlas(Sprite* sprite);

    void reorderBatch(bool reorder) { _reorderChildDirty = reorder; }
    ssize_t rebuildIndexInOrder(Node* parent, ssize_t index);
    ssize_t highestAtlasIndexInChild(Sprite* sprite);
    ssize_t lowestAtlasIndexInChild(Sprite* sprite);
    ssize_t atlasIndexForChild(Sprite* sprite, int z);

    // Grows the atlas by a third.
    void increaseAtlasCapacity();
    // Never shrinks.
    void reserveCapacity(ssize_t newCapacity);

    Texture2D* getTexture() const override;
    void setTexture(Texture2D* texture) override;
    void setBlendFunc(const BlendFunc& blendFunc) override { _blendFunc = blendFunc; }
    const BlendFunc& getBlendFunc() const override { return _blendFunc; }

    TextureAtlas* getTextureAtlas() const { return _textureAtlas.get(); }
    // Retains the new atlas, releases the old one.
    void setTextureAtlas(TextureAtlas* textureAtlas);
    const std::vector<Sprite*>& getDescendants() const { return _descendants; }

    // Not initialised (scripts' "new"): an init call comes first.
    SpriteBatchNode();

protected:

    void refreshBlendFunc();
    void assignAtlasIndex(Sprite* sprite, ssize_t* curIndex);
    void swapQuads(ssize_t oldIndex, ssize_t newIndex);
    // Grows the atlas until quad `index` can be added; false (with a log
    // line) when it cannot grow.
    bool makeRoomForQuad(ssize_t index, const char* caller);
    // Null (with a log line) for anything but a sprite of the atlas's
    // texture.
    Sprite* acceptedChild(Node* child, const char* caller) const;

    Retained<TextureAtlas> _textureAtlas;
    BlendFunc _blendFunc{1, 0};
    BatchCommand _batchCommand;
    // Plain: descendants of this node, which its child lists keep; each leaves this list when it is removed.
    std::vector<Sprite*> _descendants;
};

} // namespace veved2d
