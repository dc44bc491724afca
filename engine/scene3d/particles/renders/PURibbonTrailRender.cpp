/*
 * Keeps one PURibbonTrail fed with a hidden node for each live particle that could get one.
 * prepare builds the trail without chains; render walks the main pool and the emitted pools, gives
 * particles their visual data, moves the nodes and draws; updateRender advances the trail in time.
 * particleExpired puts visual data back on the free list, so nodes are reused by later particles.
 * A visual data's index is also the chain number its colour and width are set on. destroyAll takes
 * everything down, after which prepare can build it again.
 */
#include "engine/scene3d/particles/renders/PURibbonTrailRender.h"

#include "engine/base/Log.h"
#include "engine/scene2d/nodes/Node.h"
#include "engine/scene3d/particles/renders/PUBeamRender.h"
#include "engine/scene3d/particles/system/PUParticleSystem3D.h"
#include "engine/renderer/shaders/GLProgram.h"
#include "engine/scene3d/particles/system/PURandom.h"

#include <algorithm>
#include <sstream>

namespace veved2d {

// Reaches a chain only when _randomInitialColour is off; it is on by default, and then each chain
// gets a random colour instead.
const Vec4 PURibbonTrailRender::defaultInitialColour(1.0f, 1.0f, 1.0f, 1.0f);
const Vec4 PURibbonTrailRender::defaultColourChange(0.5f, 0.5f, 0.5f, 0.5f);

PURibbonTrailVisualData::PURibbonTrailVisualData(Node* node, PURibbonTrail* trail) : node(node), trail(trail)
{
    node->retain();
}

PURibbonTrailVisualData::~PURibbonTrailVisualData()
{
    node->release();
}

// addedToTrail makes repeated calls harmless: updateParticles asks for true on each frame, yet the
// node is added once and stays tracked until particleExpired asks for false.
void PURibbonTrailVisualData::setVisible(bool visible)
{
    if (visible && !addedToTrail) {
        trail->addNode(node);
        addedToTrail = true;
    } else if (!visible && addedToTrail) {
        trail->removeNode(node);
        addedToTrail = false;
    }
}

PURibbonTrailRender::PURibbonTrailRender()
    : _initialColour(defaultInitialColour), _colourChange(defaultColourChange)
{
    // The object's address keeps the names of renders that exist at the same time apart.
    std::ostringstream name;
    name << "RibbonTrail" << static_cast<const void*>(this);
    _chainName = name.str();
}

PURibbonTrailRender* PURibbonTrailRender::create(const std::string& texFile)
{
    auto* render = new PURibbonTrailRender();
    render->_texFile = texFile;
    render->autorelease();
    return render;
}

// destroyAll returns early when there is no trail, but prepare may already have attached
// _childNode before it gave up, so the node is detached here as well.
PURibbonTrailRender::~PURibbonTrailRender()
{
    destroyAll();
    if (_childNode)
        _childNode->removeFromParent();
    _childNode.reset();
}

// Copies settings only. The clone has no trail, nodes or visual data until its own prepare runs.
PURender* PURibbonTrailRender::clone()
{
    PURibbonTrailRender* render = PURibbonTrailRender::create(_texFile);
    copyAttributesTo(render);
    render->_useVertexColours = _useVertexColours;
    render->_maxChainElements = _maxChainElements;
    render->setTrailLength(_trailLength);
    render->setTrailWidth(_trailWidth);
    render->_randomInitialColour = _randomInitialColour;
    render->_initialColour = _initialColour;
    render->_colourChange = _colourChange;
    return render;
}

void PURibbonTrailRender::prepare()
{
    auto* system = dynamic_cast<PUParticleSystem3D*>(_particleSystem.get());
    // An existing trail means prepare has already succeeded; building another would lose the first
    // one and the chains that visual data refer to.
    if (!system || _trail)
        return;
    system->addListener(this);
    _quota = system->getParticleQuota();
    if (!_childNode) {
        Node* parent = system->getParent();
        if (!parent)
            return;
        // The particle nodes hang under this node, which is a sibling of the system and not its
        // child.
        _childNode = Node::create();
        parent->addChild(_childNode.get());
    }
    if (!PUBillboardChain::chainsFit("PURibbonTrailRender", "trails", _quota, _maxChainElements))
        return;
    _trail = new PURibbonTrail(_chainName, _texFile, 20, 1, true, true);
    // Nodes, visual data and chains come as particles need them, up to the
    // quota.
    _trail->setNumberOfChains(0);
    _trail->setMaxChainElements(_maxChainElements);
    // A length set by hand wins over the system's default height; either is scaled, so 400 at a y
    // scale of 0.5 becomes 200.
    _trail->setTrailLength((_setLength ? _trailLength : system->getDefaultHeight()) * _rendererScale.y);
    _trail->setUseVertexColours(_useVertexColours);
    _trail->setParentNode(_childNode.get());
    _trail->setDepthTest(_depthTest);
    _trail->setDepthWrite(_depthWrite);
}

// Takes from the back of the free list and makes a new entry only when that list is empty. Callers
// must accept nullptr, which leaves the particle without a trail for now; updateParticles asks
// again on the next frame.
PURibbonTrailVisualData* PURibbonTrailRender::takeVisualData()
{
    if (_visualData.empty()) {
        // The next index is the number made so far. With a quota of 6, indices 0, 1, 2 and 4 bring
        // the chains to 1, 2, 4 and 6.
        const size_t index = _allVisualData.size();
        auto* system = dynamic_cast<PUParticleSystem3D*>(_particleSystem.get());
        if (index >= _quota || !system || !_childNode)
            return nullptr;
        // Chains grow by doubling: their buffers are made again only then.
        if (index >= _trail->getNumberOfChains() &&
            !_trail->growChains(std::min(_quota, std::max<size_t>(index + 1, 2 * index))))
            return nullptr;
        Node* node = Node::create();
        _childNode->addChild(node);
        auto* visualData = new PURibbonTrailVisualData(node, _trail);
        visualData->index = index;
        _allVisualData.push_back(visualData);
        _visualData.push_back(visualData);
        // Colour is set once, when the entry is made, and not again when a later particle takes it
        // over.
        if (_randomInitialColour)
            _trail->setInitialColour(index, randomFloat01(), randomFloat01(), randomFloat01());
        else
            _trail->setInitialColour(index, _initialColour);
        _trail->setColourChange(index, _colourChange);
        _trail->setInitialWidth(index, (_setWidth ? _trailWidth : system->getDefaultWidth()) * _rendererScale.x);
    }
    PURibbonTrailVisualData* visualData = _visualData.back();
    _visualData.pop_back();
    return visualData;
}

// The order matters: particles drop their pointers first, then the trail goes while the nodes it
// tracks still exist, then the visual data release those nodes, and the parent node goes last.
void PURibbonTrailRender::destroyAll()
{
    auto* system = dynamic_cast<PUParticleSystem3D*>(_particleSystem.get());
    if (system)
        system->removeListener(this);
    if (!_trail)
        return;
    forgetParticleVisualData(system);
    _trail->setParentNode(nullptr);
    delete _trail;
    _trail = nullptr;
    // _visualData holds a subset of the same pointers, so releasing through _allVisualData alone
    // frees each entry once.
    for (PURibbonTrailVisualData* visualData : _allVisualData)
        visualData->release();
    _allVisualData.clear();
    _visualData.clear();
    if (_childNode) {
        _childNode->removeAllChildren();
        _childNode->removeFromParent();
    }
    _childNode.reset();
}

void PURibbonTrailRender::unprepare()
{
    destroyAll();
}

bool PURibbonTrailRender::updateParticles(const ParticlePool& pool)
{
    if (pool.getActiveDataList().empty())
        return false;
    for (Particle3D* data : pool.getActiveDataList()) {
        auto* particle = static_cast<PUParticle3D*>(data);
        if (!particle->visualData)
            particle->visualData = takeVisualData();
        auto* visualData = static_cast<PURibbonTrailVisualData*>(particle->visualData);
        if (!visualData)
            continue;
        // The node is placed before setVisible, so it already stands at the particle when the
        // trail starts to track it.
        visualData->node->setPosition3D(particle->position);
        if (particle->particleType == PUParticleType::Visual && particle->ownDimensions)
            _trail->setInitialWidth(visualData->index, particle->width);
        visualData->setVisible(true);
    }
    return true;
}

void PURibbonTrailRender::render(Renderer* renderer, const Mat4& transform, ParticleSystem3D* particleSystem)
{
    auto* system = dynamic_cast<PUParticleSystem3D*>(particleSystem);
    if (!_isVisible || !_trail || !system)
        return;
    bool updated = updateParticles(system->getParticlePool());
    // The call stands left of the ||, so each pool is updated even when an earlier one had live
    // particles.
    for (const auto& entry : system->getEmittedEmitterParticlePool())
        updated = updateParticles(entry.second) || updated;
    for (const auto& entry : system->getEmittedSystemParticlePool())
        updated = updateParticles(entry.second) || updated;
    if (updated)
        _trail->render(renderer, transform, system);
}

void PURibbonTrailRender::updateRender(PUParticle3D* /*particle*/, float deltaTime, bool firstParticle)
{
    // Once a frame: the trail walks every node it tracks.
    if (_trail && firstParticle)
        _trail->update(deltaTime);
}

void PURibbonTrailRender::notifyRescaled(const Vec3& scale)
{
    // Stored even without a trail, because prepare and takeVisualData multiply by it later.
    _rendererScale = scale;
    if (!_trail)
        return;
    _trail->setTrailLength(_trailLength * scale.y);
    for (size_t i = 0; i < _trail->getNumberOfChains(); ++i)
        _trail->setInitialWidth(i, _trailWidth * scale.x);
}

void PURibbonTrailRender::particleEmitted(PUParticleSystem3D* /*particleSystem*/, PUParticle3D* /*particle*/)
{
}

void PURibbonTrailRender::particleExpired(PUParticleSystem3D* /*particleSystem*/, PUParticle3D* particle)
{
    auto* visualData = static_cast<PURibbonTrailVisualData*>(particle->visualData);
    if (!visualData)
        return;
    // Untracking comes before the entry is freed, so the next particle to take it has its node
    // added afresh. Clearing the particle's pointer keeps two particles from sharing one entry.
    visualData->setVisible(false);
    _visualData.push_back(visualData);
    particle->visualData = nullptr;
}

} // namespace veved2d
