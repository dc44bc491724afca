#pragma once

#include "engine/base/math/Geometry.h"
#include "engine/renderer/commands/QuadCommand.h"
#include "engine/renderer/RenderTypes.h"
#include "engine/scene2d/particles/ParticleSystem.h"

#include <memory>
#include <string>
#include <vector>

namespace veved2d {

namespace binder {
template <class T>
struct Construct;
}

class EventCustom;
class SpriteFrame;

// A particle system drawn as one textured, coloured, rotated square per
// live particle: by itself through quad commands, or inside the atlas of
// its particle batch node.
class ParticleSystemQuad : public ParticleSystem {
public:
    static ParticleSystemQuad* create();
    static ParticleSystemQuad* create(const std::string& plistFile);
    static ParticleSystemQuad* create(ValueMap& dictionary);
    static ParticleSystemQuad* createWithTotalParticles(int numberOfParticles);

    ~ParticleSystemQuad() override;

    // "<ParticleSystemQuad | Tag = %d, Total Particles = %d>"
    std::string getDescription() const override;

    bool initWithTotalParticles(int numberOfParticles) override;
    // The texture, then the texture coordinates of every quad from a
    // rectangle in points.
    void setTextureWithRect(Texture2D* texture, const Rect& rect);
    void setTexture(Texture2D* texture) override;
    void setDisplayFrame(SpriteFrame* spriteFrame);

    void updateParticleQuads() override;
    void postStep() override;
    void draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) override;
    void setBatchNode(ParticleBatchNode* batchNode) override;
    void setTotalParticles(int totalParticles) override;

    // After a GL context loss: forgets the old names and makes new buffers.
    void listenRendererRecreated(EventCustom* event);

    const PosColorTexQuad* getQuads() const { return _quads; }
    const unsigned short* getIndices() const { return _indices; }
    unsigned int getVAOName() const { return _VAOname; }
    unsigned int getVertexBufferName() const { return _buffersVBO[0]; }
    unsigned int getIndexBufferName() const { return _buffersVBO[1]; }

protected:
    template <class>
    friend struct binder::Construct;
    ParticleSystemQuad() = default;

    void initTexCoordsWithRect(const Rect& pointRect);
    // New zeroed quads and indices for every particle of the store in place
    // of the old ones; false (the old ones kept) when memory runs out.
    bool allocMemory();
    void initIndices();
    void setupBuffers();
    void deleteBuffers();
    void freeOwnArrays();

    PosColorTexQuad* _quads = nullptr;
    unsigned short* _indices = nullptr;
    unsigned int _VAOname = 0;
    unsigned int _buffersVBO[2] = {0, 0};
    // One command per MAX_QUADS live particles.
    std::vector<std::unique_ptr<QuadCommand>> _quadCommands;
};

} // namespace veved2d
