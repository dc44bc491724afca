#pragma once

#include "engine/scene3d/particles/renders/PUBillboardChain.h"
#include "engine/scene3d/particles/renders/PURender.h"
#include "engine/scene3d/particles/system/PUListener.h"

#include <string>
#include <vector>

namespace veved2d {

// The beam of one particle: its chain and the midpoints its spline runs
// through.
class PUParticle3DBeamVisualData : public Ref {
public:
    static constexpr size_t MAX_SEGMENTS = 100;

    PUParticle3DBeamVisualData(size_t index, PUBillboardChain* chain) : chainIndex(index), billboardChain(chain) {}

    // Every point of the chain takes the width; 0 hides the beam.
    void setVisible(bool visible, float width = 0.0f);

    size_t chainIndex;
    Vec3 half[MAX_SEGMENTS];
    Vec3 destinationHalf[MAX_SEGMENTS];
    float timeSinceLastUpdate = 0.0f;
    // The render's chain, deleted together with its visual data.
    PUBillboardChain* billboardChain;
};

// The "Beam" renderer: a flickering spline from the system to each particle.
class PUBeamRender : public PURender, public PUListener {
public:
    static PUBeamRender* create(const std::string& texFile = "");
    ~PUBeamRender() override;

    void render(Renderer* renderer, const Mat4& transform, ParticleSystem3D* particleSystem) override;
    void prepare() override;
    void unprepare() override;
    void updateRender(PUParticle3D* particle, float deltaTime, bool firstParticle) override;
    PURender* clone() override;

    void particleEmitted(PUParticleSystem3D* particleSystem, PUParticle3D* particle) override;
    void particleExpired(PUParticleSystem3D* particleSystem, PUParticle3D* particle) override;

    bool isUseVertexColours() const { return _useVertexColours; }
    void setUseVertexColours(bool use);
    size_t getMaxChainElements() const { return _maxChainElements; }
    void setMaxChainElements(size_t maxChainElements) { _maxChainElements = maxChainElements; }
    float getUpdateInterval() const { return _updateInterval; }
    void setUpdateInterval(float interval) { _updateInterval = interval; }
    float getDeviation() const { return _deviation; }
    void setDeviation(float deviation) { _deviation = deviation; }
    // At most 100.
    size_t getNumberOfSegments() const { return _numberOfSegments; }
    void setNumberOfSegments(size_t numberOfSegments);
    bool isJump() const { return _jump; }
    void setJump(bool jump) { _jump = jump; }
    int getTexCoordDirection() const { return _texCoordDirection; }
    void setTexCoordDirection(int direction) { _texCoordDirection = direction; }

    PUBillboardChain* getBillboardChain() const { return _billboardChain; }
    const std::vector<PUParticle3DBeamVisualData*>& getVisualData() const { return _allVisualData; }
    const std::vector<PUParticle3DBeamVisualData*>& getVisualDataPool() const { return _visualData; }

protected:
    PUBeamRender();
    void destroyAll();
    // A free visual data, made (with its chain of points of the width)
    // while the quota allows; nullptr past it.
    PUParticle3DBeamVisualData* takeVisualData(float width);

    std::string _texFile;
    std::string _chainName;
    PUBillboardChain* _billboardChain = nullptr;
    // Plain: each made with new here, released by destroyAll.
    std::vector<PUParticle3DBeamVisualData*> _allVisualData;
    // Plain: the free ones among _allVisualData.
    std::vector<PUParticle3DBeamVisualData*> _visualData;
    size_t _quota = 0;
    bool _useVertexColours = false;
    size_t _maxChainElements = 10;
    float _updateInterval = 0.1f;
    float _deviation = 300.0f;
    size_t _numberOfSegments = 2;
    bool _jump = false;
    int _texCoordDirection = PUBillboardChain::TCD_V;
};

// Forgets the visual data that the system's particles point to (they go
// with the render that made them).
void forgetParticleVisualData(PUParticleSystem3D* particleSystem);

} // namespace veved2d
