#pragma once

#include "engine/base/Retained.h"
#include "engine/scene3d/particles/renders/PURender.h"
#include "engine/scene3d/particles/renders/PURibbonTrail.h"
#include "engine/scene3d/particles/system/PUListener.h"

#include <string>
#include <vector>

namespace veved2d {

class Node;

// The hidden node of one particle and whether its trail tracks it.
class PURibbonTrailVisualData : public Ref {
public:
    PURibbonTrailVisualData(Node* node, PURibbonTrail* trail);
    ~PURibbonTrailVisualData() override;

    void setVisible(bool visible);

    // Plain: retained by the constructor, released by the destructor.
    Node* node;
    // The render's trail, deleted before its visual data.
    PURibbonTrail* trail;
    size_t index = 0;
    bool addedToTrail = false;
};

// The "RibbonTrail" renderer: a trail behind every live particle.
class PURibbonTrailRender : public PURender, public PUListener {
public:
    static const Vec4 defaultInitialColour;
    static const Vec4 defaultColourChange;

    static PURibbonTrailRender* create(const std::string& texFile = "");
    ~PURibbonTrailRender() override;

    void render(Renderer* renderer, const Mat4& transform, ParticleSystem3D* particleSystem) override;
    void prepare() override;
    void unprepare() override;
    void updateRender(PUParticle3D* particle, float deltaTime, bool firstParticle) override;
    void notifyRescaled(const Vec3& scale) override;
    PURender* clone() override;

    void particleEmitted(PUParticleSystem3D* particleSystem, PUParticle3D* particle) override;
    void particleExpired(PUParticleSystem3D* particleSystem, PUParticle3D* particle) override;

    bool isUseVertexColours() const { return _useVertexColours; }
    void setUseVertexColours(bool use) { _useVertexColours = use; }
    size_t getMaxChainElements() const { return _maxChainElements; }
    void setMaxChainElements(size_t maxChainElements) { _maxChainElements = maxChainElements; }
    float getTrailLength() const { return _trailLength; }
    void setTrailLength(float length)
    {
        _trailLength = length;
        _setLength = true;
    }
    float getTrailWidth() const { return _trailWidth; }
    void setTrailWidth(float width)
    {
        _trailWidth = width;
        _setWidth = true;
    }
    bool isRandomInitialColour() const { return _randomInitialColour; }
    void setRandomInitialColour(bool random) { _randomInitialColour = random; }
    const Vec4& getInitialColour() const { return _initialColour; }
    void setInitialColour(const Vec4& colour) { _initialColour = colour; }
    const Vec4& getColourChange() const { return _colourChange; }
    void setColourChange(const Vec4& change) { _colourChange = change; }

    PURibbonTrail* getTrail() const { return _trail; }
    Node* getChildNode() const { return _childNode.get(); }
    const std::vector<PURibbonTrailVisualData*>& getVisualData() const { return _allVisualData; }

protected:
    PURibbonTrailRender();
    void destroyAll();
    // Places the nodes of the pool's live particles; true when it had any.
    bool updateParticles(const ParticlePool& pool);
    // A free visual data, made with its node and chain while the quota
    // allows; nullptr past it.
    PURibbonTrailVisualData* takeVisualData();

    // Plain: each made with new here, released by destroyAll.
    std::vector<PURibbonTrailVisualData*> _allVisualData;
    // Plain: the free ones among _allVisualData.
    std::vector<PURibbonTrailVisualData*> _visualData;
    size_t _quota = 0;
    PURibbonTrail* _trail = nullptr;
    std::string _chainName;
    bool _useVertexColours = true;
    size_t _maxChainElements = 10;
    float _trailLength = 400.0f;
    float _trailWidth = 5.0f;
    bool _randomInitialColour = true;
    bool _setLength = false;
    bool _setWidth = false;
    Vec4 _initialColour;
    Vec4 _colourChange;
    Retained<Node> _childNode; // retained
    std::string _texFile;
};

} // namespace veved2d
