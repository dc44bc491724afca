#pragma once

#include "engine/base/Retained.h"
#include "engine/base/math/Quaternion.h"
#include "engine/scene3d/particles/renders/Particle3DMesh.h"

#include <cstddef>
#include <string>
#include <vector>

namespace veved2d {

class ParticleSystem3D;

// Camera-facing ribbons built from a ring buffer of points per chain; each
// point gives two vertices, one on each side of the chain.
class PUBillboardChain {
public:
    struct Element {
        Element() = default;
        Element(const Vec3& position, float width, float texCoord, const Vec4& colour, const Quaternion& orientation)
            : position(position), width(width), texCoord(texCoord), colour(colour), orientation(orientation)
        {
        }
        Vec3 position;
        float width = 0.0f;
        float texCoord = 0.0f;
        Vec4 colour{0.0f, 0.0f, 0.0f, 0.0f};
        Quaternion orientation;
    };
    // Head and tail are slots within the chain, -1 while it is empty; the
    // points run from the head (newest) to the tail through rising slots.
    struct ChainSegment {
        size_t start = 0;
        int head = -1;
        int tail = -1;
    };
    enum TexCoordDirection { TCD_U = 0, TCD_V = 1 };

    // The name is not kept.
    PUBillboardChain(const std::string& name, const std::string& texFile = "", size_t maxElements = 20,
                     size_t numberOfChains = 1, bool useTextureCoords = true, bool useColours = true,
                     bool dynamic = true);
    virtual ~PUBillboardChain();
    PUBillboardChain(const PUBillboardChain&) = delete;
    PUBillboardChain& operator=(const PUBillboardChain&) = delete;

    virtual void setMaxChainElements(size_t maxElements);
    virtual size_t getMaxChainElements() const { return _maxElementsPerChain; }
    virtual void setNumberOfChains(size_t numChains);
    // Adds chains up to numChains, keeping the points of those there; false
    // when they would not fit (nothing changes).
    virtual bool growChains(size_t numChains);
    virtual size_t getNumberOfChains() const { return _chainCount; }
    virtual void setUseTextureCoords(bool use);
    virtual bool getUseTextureCoords() const { return _useTexCoords; }
    virtual void setTextureCoordDirection(TexCoordDirection direction);
    virtual TexCoordDirection getTextureCoordDirection() const { return _texCoordDir; }
    virtual void setOtherTextureCoordRange(float start, float end);
    virtual const float* getOtherTextureCoordRange() const { return _otherTexCoordRange; }
    virtual void setUseVertexColours(bool use);
    virtual bool getUseVertexColours() const { return _useVertexColour; }
    virtual void setDynamic(bool dynamic);
    virtual bool getDynamic() const { return _dynamic; }
    // A chain number out of range does nothing.
    virtual void addChainElement(size_t chainIndex, const Element& element);
    virtual void removeChainElement(size_t chainIndex);
    // Counted from the head; nothing for an empty chain.
    virtual void updateChainElement(size_t chainIndex, size_t elementIndex, const Element& element);
    virtual const Element& getChainElement(size_t chainIndex, size_t elementIndex) const;
    // 1 for an empty chain.
    virtual size_t getNumChainElements(size_t chainIndex) const;
    virtual void clearChain(size_t chainIndex);
    virtual void clearAllChains();
    virtual void setFaceCamera(bool faceCamera, const Vec3& normalVector = Vec3(1.0f, 0.0f, 0.0f));

    // Makes the buffers and sizes the arrays when the sizes or flags
    // changed; false while there is nothing to draw into.
    virtual bool setupBuffers();
    virtual void updateVertexBuffer(const Mat4& cameraWorld);
    virtual void updateIndexBuffer();

    void render(Renderer* renderer, const Mat4& transform, ParticleSystem3D* particleSystem);
    void init(const std::string& texFile);
    // The texture's GL name, 0 when the cache no longer holds it.
    unsigned int getTextureName();

    void setDepthTest(bool isDepthTest) { _stateBlock->setDepthTest(isDepthTest); }
    void setDepthWrite(bool isDepthWrite) { _stateBlock->setDepthWrite(isDepthWrite); }
    void setBlendFunc(const BlendFunc& blendFunc) { _stateBlock->setBlendFunc(blendFunc); }

    const std::vector<Particle3DVertex>& getVertices() const { return _vertices; }
    const std::vector<uint32_t>& getIndices() const { return _indices; }
    const std::vector<ChainSegment>& getSegments() const { return _chainSegmentList; }
    Particle3DMesh& getMesh() { return _mesh; }
    RenderState::StateBlock* getStateBlock() const { return _stateBlock.get(); }

    // The most points a chain object may hold.
    static const size_t MAX_POINTS;
    // True when chains of points fit within MAX_POINTS and hold a point;
    // otherwise logs "<owner>: ... nothing is drawn" (things: "trails").
    static bool chainsFit(const char* owner, const char* things, size_t chains, size_t points);

protected:
    virtual void setupChainContainers();

    size_t _maxElementsPerChain;
    size_t _chainCount;
    bool _useTexCoords;
    bool _useVertexColour;
    bool _dynamic;
    bool _buffersNeedRecreating = true;
    bool _indexContentDirty = true;
    bool _vertexContentDirty = true;
    TexCoordDirection _texCoordDir = TCD_U;
    float _otherTexCoordRange[2] = {0.0f, 1.0f};
    bool _faceCamera = true;
    Vec3 _normalBase{1.0f, 0.0f, 0.0f};
    std::vector<Element> _chainElementList;
    std::vector<ChainSegment> _chainSegmentList;

    Retained<RenderState::StateBlock> _stateBlock;
    Particle3DMesh _mesh;
    std::vector<Particle3DVertex> _vertices;
    std::vector<uint32_t> _indices;
    std::string _texFile;
    bool _tooLargeLogged = false;
};

} // namespace veved2d
