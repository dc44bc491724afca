#pragma once

#include "engine/base/Retained.h"
#include "engine/renderer/RenderTypes.h"
#include "engine/renderer/commands/BatchCommand.h"
#include "engine/scene2d/nodes/Node.h"
#include "engine/scene2d/nodes/Protocols.h"

#include <string>
#include <sys/types.h>

namespace veved2d {

namespace binder {
template <class T>
struct Construct;
}

class ParticleSystem;
class Texture2D;
class TextureAtlas;

// Draws quad particle systems of one texture with one batch command: each
// child writes its quads into its slice of the shared atlas. Children stay
// sorted by local z order from their insertion on, and their slices follow
// the child order without gaps.
class ParticleBatchNode : public Node, public TextureProtocol {
public:
    static constexpr int DEFAULT_CAPACITY = 500;

    static ParticleBatchNode* createWithTexture(Texture2D* texture, int capacity = DEFAULT_CAPACITY);
    static ParticleBatchNode* create(const std::string& fileImage, int capacity = DEFAULT_CAPACITY);

    ~ParticleBatchNode() override;

    bool initWithTexture(Texture2D* texture, int capacity);
    bool initWithFile(const std::string& fileImage, int capacity);

    // Only quad particle systems are taken.
    void addChild(Node* child) override;
    void addChild(Node* child, int zOrder) override;
    void addChild(Node* child, int zOrder, int tag) override;
    void addChild(Node* child, int zOrder, const std::string& name) override;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeChildAtIndex(int index, bool doCleanup);
    void removeAllChildrenWithCleanup(bool doCleanup) override;
    void reorderChild(Node* child, int zOrder) override;

    // Makes room for the system's slice at the atlas index.
    void insertChild(ParticleSystem* system, int index);
    // Resizes the slice of a child whose total particles changed from
    // oldTotal: the later slices move, new quads are empty. False when the
    // atlas cannot grow.
    bool resizeChildSlice(ParticleSystem* system, int oldTotal);
    // Collapses one atlas quad to a point.
    void disableParticle(int particleIndex);

    // Draws the atlas; the children are not visited.
    void visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags) override;
    void draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) override;

    Texture2D* getTexture() const override;
    void setTexture(Texture2D* texture) override;
    void setBlendFunc(const BlendFunc& blendFunc) override { _blendFunc = blendFunc; }
    const BlendFunc& getBlendFunc() const override { return _blendFunc; }

    TextureAtlas* getTextureAtlas() const { return _textureAtlas.get(); }
    // Retains the new atlas, releases the old one.
    void setTextureAtlas(TextureAtlas* atlas);

protected:
    template <class>
    friend struct binder::Construct;
    ParticleBatchNode() = default;

    void addChildByTagOrName(Node* child, int zOrder, int tag, const std::string& name, bool setTag);
    // Each child's atlas index = the total particles of the children before it.
    void updateAllAtlasIndexes();
    // The first position whose child has a greater local z order.
    int searchNewPositionInChildrenForZ(int z) const;

    Retained<TextureAtlas> _textureAtlas;
    BlendFunc _blendFunc{1, 771};
    BatchCommand _batchCommand;
};

} // namespace veved2d
