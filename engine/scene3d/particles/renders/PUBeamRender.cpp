/*
 * Draws a beam from the particle system's position to each visual particle, bent through midpoints
 * that move at random. Prepare registers the render as a listener and makes one billboard chain
 * object; an emitted particle then borrows visual data naming its chain in it, updateRender moves
 * the midpoints, render lays a spline through them, and expiry hands the data back for reuse. The
 * particles hold bare pointers to that data, so those must be cleared before it is released.
 */
#include "engine/scene3d/particles/renders/PUBeamRender.h"

#include "engine/base/Log.h"
#include "engine/scene3d/particles/system/PUParticleSystem3D.h"
#include "engine/scene3d/particles/system/PURandom.h"
#include "engine/scene3d/particles/system/PUSpline.h"

#include <algorithm>
#include <sstream>

namespace veved2d {

namespace {

// Idle particles are visited as well, since a pointer left in one would dangle when the pool hands
// it out again.
void forgetIn(const ParticlePool& pool)
{
    for (Particle3D* data : pool.getActiveDataList())
        static_cast<PUParticle3D*>(data)->visualData = nullptr;
    for (Particle3D* data : pool.getUnActiveDataList())
        static_cast<PUParticle3D*>(data)->visualData = nullptr;
}

} // namespace

// Covers the system's own pool and each pool of emitted emitters and emitted systems, whatever the
// particle type. Call it before the visual data is released.
void forgetParticleVisualData(PUParticleSystem3D* particleSystem)
{
    if (!particleSystem)
        return;
    forgetIn(particleSystem->getParticlePool());
    for (const auto& entry : particleSystem->getEmittedEmitterParticlePool())
        forgetIn(entry.second);
    for (const auto& entry : particleSystem->getEmittedSystemParticlePool())
        forgetIn(entry.second);
}

void PUParticle3DBeamVisualData::setVisible(bool visible, float width)
{
    if (!billboardChain)
        return;
    // Hiding sets the width to 0 and keeps the elements, so a reused chain needs no rebuilding,
    // only its width back.
    const float shown = visible ? width : 0.0f;
    const size_t points = billboardChain->getMaxChainElements();
    for (size_t i = 0; i < points; ++i) {
        PUBillboardChain::Element element = billboardChain->getChainElement(chainIndex, i);
        element.width = shown;
        billboardChain->updateChainElement(chainIndex, i, element);
    }
}

PUBeamRender::PUBeamRender()
{
    _rotatesWithSystem = true;
}

PUBeamRender* PUBeamRender::create(const std::string& texFile)
{
    auto* render = new PUBeamRender();
    render->_texFile = texFile;
    render->autorelease();
    return render;
}

PUBeamRender::~PUBeamRender()
{
    destroyAll();
}

void PUBeamRender::setUseVertexColours(bool use)
{
    // Remembered even without a chain; prepare calls this again to pass it on. Vertex colours and
    // texture coordinates exclude each other here.
    _useVertexColours = use;
    if (_billboardChain) {
        _billboardChain->setUseVertexColours(use);
        _billboardChain->setUseTextureCoords(!use);
    }
}

void PUBeamRender::setNumberOfSegments(size_t numberOfSegments)
{
    // Capped because the midpoint arrays of the visual data are indexed up to this count. Clone
    // copies the field directly, which is fine as it has already been capped.
    _numberOfSegments = std::min(numberOfSegments, PUParticle3DBeamVisualData::MAX_SEGMENTS);
}

PURender* PUBeamRender::clone()
{
    // Only settings are copied. The clone has no chain, visual data or listener registration until
    // its own prepare.
    PUBeamRender* render = PUBeamRender::create(_texFile);
    copyAttributesTo(render);
    render->setUseVertexColours(_useVertexColours);
    render->_maxChainElements = _maxChainElements;
    render->_updateInterval = _updateInterval;
    render->_deviation = _deviation;
    render->_numberOfSegments = _numberOfSegments;
    render->_jump = _jump;
    render->_texCoordDirection = _texCoordDirection;
    return render;
}

void PUBeamRender::prepare()
{
    auto* system = dynamic_cast<PUParticleSystem3D*>(_particleSystem.get());
    // An existing chain means the render is already prepared, so a repeated call changes nothing.
    if (!system || _billboardChain)
        return;
    system->addListener(this);
    // Kept from this moment on: later changes of the system's quota do not alter how many beams
    // this render allows.
    _quota = system->getParticleQuota();
    if (!PUBillboardChain::chainsFit("PUBeamRender", "beams", _quota, _maxChainElements))
        return;
    std::ostringstream name;
    // The object's address keeps the names of renders that exist at the same time distinct.
    name << "Beam" << static_cast<const void*>(this);
    _chainName = name.str();
    _billboardChain = new PUBillboardChain(_chainName, _texFile, 20, 1, true, true, true);
    _billboardChain->setDynamic(true);
    // Chains and visual data come as particles need them, up to the quota.
    _billboardChain->setNumberOfChains(0);
    _billboardChain->setMaxChainElements(_maxChainElements);
    _billboardChain->setTextureCoordDirection(static_cast<PUBillboardChain::TexCoordDirection>(_texCoordDirection));
    setUseVertexColours(_useVertexColours);
    _billboardChain->setOtherTextureCoordRange(0.0f, 1.0f);
    _billboardChain->setDepthTest(_depthTest);
    _billboardChain->setDepthWrite(_depthWrite);
}

// Takes data from the free list, or makes one more with the next chain index. Returns null when
// the quota is used up or the chains cannot grow; the particle then goes without a beam.
PUParticle3DBeamVisualData* PUBeamRender::takeVisualData(float width)
{
    if (_visualData.empty()) {
        const size_t index = _allVisualData.size();
        if (index >= _quota)
            return nullptr;
        // Chains grow by doubling: their buffers are made again only then.
        if (index >= _billboardChain->getNumberOfChains() &&
            !_billboardChain->growChains(std::min(_quota, std::max<size_t>(index + 1, 2 * index))))
            return nullptr;
        // All elements are added at once, because setVisible and render only update elements that
        // already exist.
        for (size_t e = 0; e < _maxChainElements; ++e)
            _billboardChain->addChainElement(
                index, PUBillboardChain::Element(Vec3(), width, 0.0f, Vec4(1.0f, 1.0f, 1.0f, 1.0f), Quaternion()));
        auto* visualData = new PUParticle3DBeamVisualData(index, _billboardChain);
        for (size_t i = 0; i < _numberOfSegments; ++i)
            visualData->half[i] = visualData->destinationHalf[i] = Vec3();
        // The full list keeps the reference from new until destroyAll; the second list holds only
        // what is free and owns nothing.
        _allVisualData.push_back(visualData);
        _visualData.push_back(visualData);
    }
    PUParticle3DBeamVisualData* visualData = _visualData.back();
    _visualData.pop_back();
    return visualData;
}

void PUBeamRender::destroyAll()
{
    // Makes a second call harmless, for instance the destructor's after unprepare.
    if (!_billboardChain)
        return;
    // Without the system its particles are gone too.
    if (auto* system = dynamic_cast<PUParticleSystem3D*>(_particleSystem.get())) {
        // Listening stops and the particles drop their pointers before anything is released, so
        // nothing can reach the freed data.
        system->removeListener(this);
        forgetParticleVisualData(system);
    }
    delete _billboardChain;
    _billboardChain = nullptr;
    for (PUParticle3DBeamVisualData* visualData : _allVisualData)
        visualData->release();
    _allVisualData.clear();
    _visualData.clear();
}

void PUBeamRender::unprepare()
{
    auto* system = dynamic_cast<PUParticleSystem3D*>(_particleSystem.get());
    // Prepare registers the listener before it checks whether the chains fit, so the registration
    // can exist without a chain. destroyAll returns early in that case and would leave it in
    // place.
    if (system && !_billboardChain)
        system->removeListener(this);
    destroyAll();
}

void PUBeamRender::particleEmitted(PUParticleSystem3D* particleSystem, PUParticle3D* particle)
{
    // A particle that already has data keeps it; taking more would lose the first from the free
    // list for good.
    if (particle->visualData || !_billboardChain || particle->particleType != PUParticleType::Visual)
        return;
    const float width = particleSystem->getDefaultWidth() * _rendererScale.x;
    PUParticle3DBeamVisualData* visualData = takeVisualData(width);
    if (!visualData)
        return;
    particle->visualData = visualData;
    visualData->setVisible(true, width);
}

void PUBeamRender::particleExpired(PUParticleSystem3D* /*particleSystem*/, PUParticle3D* particle)
{
    auto* visualData = static_cast<PUParticle3DBeamVisualData*>(particle->visualData);
    if (!visualData)
        return;
    // Hidden before it goes back, since the chain stays in the buffer and would otherwise still be
    // drawn at its last place.
    visualData->setVisible(false);
    _visualData.push_back(visualData);
    // Also keeps a second notice for the same particle from putting the data on the free list
    // twice.
    particle->visualData = nullptr;
}

void PUBeamRender::updateRender(PUParticle3D* particle, float deltaTime, bool /*firstParticle*/)
{
    auto* visualData = static_cast<PUParticle3DBeamVisualData*>(particle->visualData);
    auto* system = dynamic_cast<PUParticleSystem3D*>(_particleSystem.get());
    if (!visualData || !system)
        return;
    // Despite its name this counts down to the next choice of midpoints.
    visualData->timeSinceLastUpdate -= deltaTime;
    if (visualData->timeSinceLastUpdate < 0.0f) {
        // Relative to the system, so the beam starts at the origin, as the spline in render does.
        const Vec3 end = particle->position - system->getDerivedPosition();
        for (size_t i = 0; i < _numberOfSegments; ++i) {
            // At right angles to the beam.
            Vec3 random;
            Vec3::cross(end, Vec3(randomFloatMinus1To1(), randomFloatMinus1To1(), randomFloatMinus1To1()), &random);
            random.normalize();
            // Spaces the midpoints evenly and leaves out both ends: with 2 segments t is 1/3 and
            // 2/3, so a beam of length 9 bends around 3 and 6.
            const float t = float(i + 1) / float(_numberOfSegments + 1);
            visualData->destinationHalf[i] = end * t
                + Vec3(random.x * _deviation * _rendererScale.x, random.y * _deviation * _rendererScale.y,
                       random.z * _deviation * _rendererScale.z);
        }
        // Adding instead of assigning keeps the overshoot: 0.02 left, a step of 0.05 and an
        // interval of 0.1 leave 0.07, so the average rate holds.
        visualData->timeSinceLastUpdate += _updateInterval;
    }
    for (size_t i = 0; i < _numberOfSegments; ++i) {
        // Jumping takes the new place at once. Otherwise the midpoint covers a share of the
        // remaining gap equal to the time step: a gap of 10 and a step of 0.1 move it by 1,
        // slowing as it gets near.
        if (_jump)
            visualData->half[i] = visualData->destinationHalf[i];
        else
            visualData->half[i] += (visualData->destinationHalf[i] - visualData->half[i]) * deltaTime;
    }
}

void PUBeamRender::render(Renderer* renderer, const Mat4& transform, ParticleSystem3D* particleSystem)
{
    auto* system = dynamic_cast<PUParticleSystem3D*>(particleSystem);
    if (!_isVisible || !system || !_billboardChain || system->getParticlePool().getActiveDataList().empty())
        return;
    const Vec3 base = system->getDerivedPosition();
    for (Particle3D* data : system->getParticlePool().getActiveDataList()) {
        auto* particle = static_cast<PUParticle3D*>(data);
        auto* visualData = static_cast<PUParticle3DBeamVisualData*>(particle->visualData);
        // Particles beyond the quota, or not of the visual type, have no beam.
        if (!visualData)
            continue;
        PUSpline spline;
        // The control points run in order along the beam: the system's position, the midpoints,
        // then the particle.
        spline.addControlPoint(Vec3());
        for (size_t i = 0; i < _numberOfSegments; ++i)
            spline.addControlPoint(visualData->half[i]);
        spline.addControlPoint(particle->position - base);
        for (size_t e = 0; e < _maxChainElements; ++e) {
            PUBillboardChain::Element element = _billboardChain->getChainElement(visualData->chainIndex, e);
            // Otherwise the element keeps the width it was given on emission, because the element
            // was read back from the chain first.
            if (particle->ownDimensions)
                element.width = _rendererScale.x * particle->width;
            element.position = spline.interpolate(float(e) / float(_maxChainElements));
            element.colour = particle->color;
            _billboardChain->updateChainElement(visualData->chainIndex, e, element);
        }
    }
    // One call draws the beams of all particles, after each chain has been updated.
    _billboardChain->render(renderer, transform, system);
}

} // namespace veved2d
