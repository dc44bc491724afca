#pragma once

#include "engine/base/Retained.h"
#include "engine/scene3d/particles/renders/Particle3DRender.h"

#include <cstdint>
#include <string>
#include <vector>

namespace veved2d {

class PUParticle3D;
class PUParticleSystem3D;

// Render base of the PU system: per-particle hooks and cloning.
class PURender : public Particle3DRender {
public:
    ~PURender() override = default;

    virtual void prepare() {}
    virtual void unprepare() {}
    virtual void updateRender(PUParticle3D* /*particle*/, float /*deltaTime*/, bool /*firstParticle*/) {}
    // A new autoreleased render of the same class with the same attributes.
    virtual PURender* clone() = 0;

    // The target shares this render's state block and takes its flags.
    void copyAttributesTo(PURender* render);

    const std::string& getRenderType() const { return _renderType; }
    void setRenderType(const std::string& renderType) { _renderType = renderType; }
    bool isRotatesWithSystem() const { return _rotatesWithSystem; }

protected:
    std::string _renderType;
    bool _rotatesWithSystem = false;
};

// Shared base of the PU mesh renders: its own state block and mesh. The
// inherited block takes the depth and blend setters; this one is drawn with.
class PUParticle3DEntityRender : public PURender {
public:
    ~PUParticle3DEntityRender() override;

    void reset() override { initRender(_texFile); }
    bool initRender(const std::string& texFile);

    const std::vector<Particle3DVertex>& getVertices() const { return _vertices; }
    const std::vector<uint32_t>& getIndices() const { return _indices; }
    RenderState::StateBlock* getOwnStateBlock() const { return _ownStateBlock.get(); }
    Particle3DMesh& getMesh() { return _mesh; }
    const std::string& getTextureFile() const { return _texFile; }

protected:
    PUParticle3DEntityRender();
    // Uploads the arrays and queues the command (blend from the system).
    void submit(Renderer* renderer, const Mat4& transform, ParticleSystem3D* particleSystem, size_t vertexCount,
                size_t indexCount);

    Retained<RenderState::StateBlock> _ownStateBlock;
    Particle3DMesh _mesh;
    std::vector<Particle3DVertex> _vertices;
    std::vector<uint32_t> _indices;
    std::string _texFile;
};

// Billboards of the "Billboard" renderer.
class PUParticle3DQuadRender : public PUParticle3DEntityRender {
public:
    enum Type {
        POINT = 0,
        ORIENTED_COMMON = 1,
        ORIENTED_SELF = 2,
        ORIENTED_SHAPE = 3,
        PERPENDICULAR_COMMON = 4,
        PERPENDICULAR_SELF = 5,
    };
    enum Origin {
        TOP_LEFT = 0,
        TOP_CENTER,
        TOP_RIGHT,
        CENTER_LEFT,
        CENTER,
        CENTER_RIGHT,
        BOTTOM_LEFT,
        BOTTOM_CENTER,
        BOTTOM_RIGHT,
    };
    enum RotateType { TEXTURE_COORDS = 0, VERTEX = 1 };

    static PUParticle3DQuadRender* create(const std::string& texFile = "");

    void render(Renderer* renderer, const Mat4& transform, ParticleSystem3D* particleSystem) override;
    void reset() override;
    PURender* clone() override;

    // Fills the arrays for at most maxParticles live particles seen from a
    // camera with that node-to-world matrix; returns the particles written.
    size_t buildArrays(ParticleSystem3D* particleSystem, const Mat4& cameraWorld, size_t maxParticles);

    // Types 4 and 5 draw both faces.
    void setType(Type type);
    Type getType() const { return _type; }
    void setOrigin(Origin origin) { _origin = origin; }
    Origin getOrigin() const { return _origin; }
    void setRotateType(RotateType type) { _rotateType = type; }
    RotateType getRotateType() const { return _rotateType; }
    void setCommonDirection(const Vec3& direction) { _commonDir = direction; }
    const Vec3& getCommonDirection() const { return _commonDir; }
    void setCommonUp(const Vec3& up) { _commonUp = up; }
    const Vec3& getCommonUp() const { return _commonUp; }
    // 0 is ignored.
    void setTextureCoordsRows(unsigned short rows);
    void setTextureCoordsColumns(unsigned short columns);
    unsigned short getTextureCoordsRows() const { return _textureCoordsRows; }
    unsigned short getTextureCoordsColumns() const { return _textureCoordsColumns; }
    unsigned int getNumTextureCoords() const { return unsigned(_textureCoordsRows) * _textureCoordsColumns; }

protected:
    PUParticle3DQuadRender() = default;

    Type _type = POINT;
    Origin _origin = CENTER;
    RotateType _rotateType = TEXTURE_COORDS;
    Vec3 _commonDir{0.0f, 0.0f, 1.0f};
    Vec3 _commonUp{0.0f, 1.0f, 0.0f};
    unsigned short _textureCoordsRows = 1;
    unsigned short _textureCoordsColumns = 1;
    float _textureCoordsRowStep = 1.0f;
    float _textureCoordsColStep = 1.0f;
};

// Boxes of the "Box" renderer.
class PUParticle3DBoxRender : public PUParticle3DEntityRender {
public:
    static PUParticle3DBoxRender* create(const std::string& texFile = "");

    void render(Renderer* renderer, const Mat4& transform, ParticleSystem3D* particleSystem) override;
    PURender* clone() override;

    // Sizes the arrays for the quota and fills the index table.
    void buildIndices(size_t quota);
    // Writes the vertices of at most maxParticles live particles; returns
    // the particles written.
    size_t buildVertices(ParticleSystem3D* particleSystem, const Vec3& cameraBack, size_t maxParticles);

protected:
    PUParticle3DBoxRender() = default;
};

// Spheres of the "Sphere" renderer.
class PUSphereRender : public PUParticle3DEntityRender {
public:
    static PUSphereRender* create(const std::string& texFile = "");

    void render(Renderer* renderer, const Mat4& transform, ParticleSystem3D* particleSystem) override;
    PURender* clone() override;

    // Sizes the arrays and builds the unit-sphere template for the quota.
    void buildTemplate(size_t quota);
    size_t buildVertices(ParticleSystem3D* particleSystem, const Vec3& cameraBack, size_t maxParticles);
    size_t verticesPerSphere() const { return (size_t(_numberOfSlices) + 1) * (size_t(_numberOfStacks) + 1); }
    size_t indicesPerSphere() const { return size_t(_numberOfStacks) * (size_t(_numberOfSlices) + 1) * 6; }
    const std::vector<Particle3DVertex>& getVertexTemplate() const { return _vertexTemplate; }
    unsigned short getStacks() const { return _numberOfStacks; }
    unsigned short getSlices() const { return _numberOfSlices; }

protected:
    PUSphereRender() = default;

    unsigned short _numberOfStacks = 16;
    unsigned short _numberOfSlices = 16;
    std::vector<Particle3DVertex> _vertexTemplate;
};

// One 3D model per particle, the "Entity" renderer.
class PUParticle3DModelRender : public PURender {
public:
    static PUParticle3DModelRender* create(const std::string& modelFile, const std::string& texFile = "");
    ~PUParticle3DModelRender() override;

    void render(Renderer* renderer, const Mat4& transform, ParticleSystem3D* particleSystem) override;
    void reset() override;
    PURender* clone() override;

    const std::vector<Sprite3D*>& getSprites() const { return _spriteList; }
    const Vec3& getModelSize() const { return _modelSize; }
    const std::string& getModelFile() const { return _modelFile; }
    const std::string& getTextureFile() const { return _texFile; }

protected:
    PUParticle3DModelRender();

    // Plain: retained when made, released by releaseSprites.
    std::vector<Sprite3D*> _spriteList;
    std::string _modelFile;
    std::string _texFile;
    Vec3 _modelSize{0.0f, 0.0f, 0.0f};
};

// A colour channel 0..1 as a byte: clamped first, a non-finite value 0.
uint8_t particleColorByte(float channel);

} // namespace veved2d
