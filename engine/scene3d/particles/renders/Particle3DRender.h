#pragma once

#include "engine/base/Retained.h"
#include "engine/base/Ref.h"
#include "engine/base/WeakRef.h"
#include "engine/base/math/Mat4.h"
#include "engine/base/math/Vec3.h"
#include "engine/renderer/materials/RenderState.h"
#include "engine/scene3d/particles/renders/Particle3DMesh.h"
#include "engine/scene3d/particles/system/Particle3D.h"

#include <string>
#include <vector>

namespace veved2d {

class ParticleSystem3D;
class Renderer;
class Sprite3D;

// Turns the live particles of a system into draw work.
class Particle3DRender : public Ref {
public:
    Particle3DRender();
    ~Particle3DRender() override;

    virtual void render(Renderer* renderer, const Mat4& transform, ParticleSystem3D* particleSystem) = 0;
    virtual void notifyStart() { _isVisible = true; }
    virtual void notifyStop() { _isVisible = false; }
    virtual void notifyRescaled(const Vec3& scale) { _rendererScale = scale; }
    virtual void reset() {}

    void setParticleSystem(ParticleSystem3D* system);
    // Null once the system is gone.
    ParticleSystem3D* getParticleSystem() const;
    bool isVisible() const { return _isVisible; }
    void setVisible(bool visible) { _isVisible = visible; }
    const Vec3& getRendererScale() const { return _rendererScale; }
    void setDepthTest(bool isDepthTest);
    bool isDepthTest() const { return _depthTest; }
    void setDepthWrite(bool isDepthWrite);
    bool isDepthWrite() const { return _depthWrite; }
    void setBlendFunc(const BlendFunc& blendFunc) { _stateBlock->setBlendFunc(blendFunc); }
    RenderState::StateBlock* getStateBlock() const { return _stateBlock.get(); }

protected:
    // Weak: the system owns its render.
    WeakRef<ParticleSystem3D> _particleSystem;
    Retained<RenderState::StateBlock> _stateBlock;
    bool _isVisible = true;
    Vec3 _rendererScale{1.0f, 1.0f, 1.0f};
    bool _depthTest = true;
    bool _depthWrite = false;
};

// Camera-facing quads of the basic system, one mesh command per frame.
class Particle3DQuadRender : public Particle3DRender {
public:
    // The texture file may be empty (untextured).
    static Particle3DQuadRender* create(const std::string& texFile = "");

    void render(Renderer* renderer, const Mat4& transform, ParticleSystem3D* particleSystem) override;
    void reset() override;

    // Fills the arrays for the system's live particles as seen by a camera
    // with that node-to-world matrix; returns the particles written.
    size_t buildArrays(ParticleSystem3D* particleSystem, const Mat4& cameraWorld, size_t maxParticles);
    const std::vector<Particle3DVertex>& getVertices() const { return _vertices; }
    const std::vector<uint32_t>& getIndices() const { return _indices; }
    Particle3DMesh& getMesh() { return _mesh; }

protected:
    Particle3DQuadRender() = default;
    void initQuadRender(const std::string& texFile);

    Particle3DMesh _mesh;
    std::vector<Particle3DVertex> _vertices;
    std::vector<uint32_t> _indices;
    std::string _texFile;
};

// One 3D model per particle of the basic system.
class Particle3DModelRender : public Particle3DRender {
public:
    static Particle3DModelRender* create(const std::string& modelFile, const std::string& texFile = "");
    ~Particle3DModelRender() override;

    void render(Renderer* renderer, const Mat4& transform, ParticleSystem3D* particleSystem) override;
    void reset() override;

    const std::vector<Sprite3D*>& getSprites() const { return _spriteList; }
    const Vec3& getModelSize() const { return _modelSize; }

protected:
    Particle3DModelRender() = default;

    // Plain: retained when made, released by releaseSprites.
    std::vector<Sprite3D*> _spriteList;
    std::string _modelFile;
    std::string _texFile;
    Vec3 _modelSize{1.0f, 1.0f, 1.0f};
};

// The model matrix of a particle drawn as a model of that size: the
// rotation, the particle's dimensions over the size (an axis of no extent
// divides by 1) and the particle's position.
Mat4 particleModelMatrix(const Quaternion& rotation, const Particle3D& particle, const Vec3& modelSize);
// Releases every sprite and empties the list.
void releaseSprites(std::vector<Sprite3D*>& sprites);
// Makes (and retains) sprites of the model, textured when a texture is
// named, until the list holds count; false when the model cannot be made.
bool growSprites(std::vector<Sprite3D*>& sprites, size_t count, const std::string& modelFile,
                 const std::string& texFile);
// The records of the system's pool, free ones included: the most particles
// that can live at once, however large the quota.
size_t particlePoolSize(ParticleSystem3D* particleSystem);

} // namespace veved2d
