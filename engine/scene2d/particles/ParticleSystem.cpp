/*
 * Simulates the particles of one emitter, creating them from random variations of the configured
 * values and leaving the drawing to updateParticleQuads and postStep. The particles live in
 * parallel arrays whose first _particleCount entries are in use. Each update emits, removes the
 * dead by moving the last live particle into the gap, applies the motion and then rebuilds the
 * quads, in that order. Configuration comes from setters or a plist dictionary, and follows
 * initWithTotalParticles, which allocates the arrays and resets the modes. With a batch node set,
 * the system owns a slice of that node's atlas.
 */
#include "engine/scene2d/particles/ParticleSystem.h"

#include "engine/base/CheckedNumbers.h"
#include "engine/base/codecs/Base64.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/codecs/ZipUtils.h"
#include "engine/platform/files/FileUtils.h"
#include "engine/platform/image/Image.h"
#include "engine/renderer/textures/Texture2D.h"
#include "engine/renderer/textures/TextureCache.h"
#include "engine/scene2d/particles/ParticleBatchNode.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

// Every array of the particle store, in store order.
#define VEVED_PARTICLE_ARRAYS(X)                                                                          \
    X(posx) X(posy) X(startPosX) X(startPosY) X(colorR) X(colorG) X(colorB) X(colorA) X(deltaColorR)      \
    X(deltaColorG) X(deltaColorB) X(deltaColorA) X(size) X(deltaSize) X(rotation) X(deltaRotation)       \
    X(timeToLive) X(atlasIndex) X(modeA_dirX) X(modeA_dirY) X(modeA_radialAccel) X(modeA_tangentialAccel) \
    X(modeB_angle) X(modeB_degreesPerSecond) X(modeB_radius) X(modeB_deltaRadius)

namespace veved2d {

namespace particle_system_detail {

constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kRadiansToDegrees = 57.29578f;

// One step of the emission generator: a float in [-1, 1) built from the
// low 15 bits of the seed as the mantissa of a number in [2, 4).
inline float randomMinus1To1(uint32_t& seed)
{
    // The seed wraps modulo 2^32. Shifted left by 8, the 15 bits fill the upper mantissa: all zero
    // gives 2.0 and so -1, 0x4000 gives 3.0 and so 0, and 0x7fff gives just under 4.0 and so about
    // 0.99994.
    seed = seed * 134775813u + 1u;
    const uint32_t bits = ((seed & 0x7fffu) << 8) | 0x40000000u;
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return value - 3.0f;
}

inline float clamp01(float value)
{
    return value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
}


// A plist value read as an integer: numbers truncated, text parsed.
inline int plistInt(const Value& value)
{
    // Clamping keeps a number beyond the int range from overflowing in the conversion; 2.9 becomes
    // 2.
    if (value.getType() == Value::Type::FLOAT || value.getType() == Value::Type::DOUBLE)
        return checked::clamp<int>(value.asDouble(), INT_MIN, INT_MAX).value_or(0);
    return value.asInt();
}

Vector<ParticleSystem*>& allSystems()
{
    static Vector<ParticleSystem*> systems;
    return systems;
}

} // namespace particle_system_detail

// ---- particle store ----

bool ParticleData::init(int count)
{
    // Drops the arrays of an earlier init, so a store can be initialised again. A count of 0
    // succeeds with null arrays, and the contents of new arrays are undefined until they are
    // written.
    release();
    if (count < 0 || count > kMostParticles)
        return false;
    if (count == 0)
        return true;
    // The size assumes 4 bytes per element in every array. An array of a wider type added to the
    // list would be allocated too small here and copied short in copyLeading.
    const size_t bytes = static_cast<size_t>(count) * 4;
    bool allocated = true;
#define VEVED_PARTICLE_ALLOC(name)                                            \
    name = static_cast<decltype(name)>(std::malloc(bytes));                   \
    allocated = allocated && name != nullptr;
    // Every allocation is attempted even after one has failed, so each pointer is either valid or
    // null and release can free them all.
    VEVED_PARTICLE_ARRAYS(VEVED_PARTICLE_ALLOC)
#undef VEVED_PARTICLE_ALLOC
    if (!allocated) {
        release();
        return false;
    }
    maxCount = count;
    return true;
}

void ParticleData::release()
{
#define VEVED_PARTICLE_FREE(name) \
    std::free(name);              \
    name = nullptr;
    VEVED_PARTICLE_ARRAYS(VEVED_PARTICLE_FREE)
#undef VEVED_PARTICLE_FREE
    maxCount = 0;
}

void ParticleData::copyParticle(int to, int from)
{
#define VEVED_PARTICLE_COPY(name) name[to] = name[from];
    VEVED_PARTICLE_ARRAYS(VEVED_PARTICLE_COPY)
#undef VEVED_PARTICLE_COPY
}

void ParticleData::swap(ParticleData& other)
{
#define VEVED_PARTICLE_SWAP(name) std::swap(name, other.name);
    VEVED_PARTICLE_ARRAYS(VEVED_PARTICLE_SWAP)
#undef VEVED_PARTICLE_SWAP
    std::swap(maxCount, other.maxCount);
}

void ParticleData::copyLeading(const ParticleData& other, int count)
{
    // The smaller store sets the limit, and an empty store returns before memcpy would be given
    // its null arrays.
    count = std::min(count, std::min(maxCount, other.maxCount));
    if (count <= 0)
        return;
    const size_t bytes = static_cast<size_t>(count) * 4;
#define VEVED_PARTICLE_COPY_LEADING(name) std::memcpy(name, other.name, bytes);
    VEVED_PARTICLE_ARRAYS(VEVED_PARTICLE_COPY_LEADING)
#undef VEVED_PARTICLE_COPY_LEADING
}

// ---- creation ----

ParticleSystem::ParticleSystem() = default;

ParticleSystem::~ParticleSystem()
{
    _particleData.release();
}

ParticleSystem* ParticleSystem::create(const std::string& plistFile)
{
    auto* system = new ParticleSystem();
    return particleAutoreleased(system, system->initWithFile(plistFile));
}

ParticleSystem* ParticleSystem::createWithTotalParticles(int numberOfParticles)
{
    auto* system = new ParticleSystem();
    return particleAutoreleased(system, system->initWithTotalParticles(numberOfParticles));
}

Vector<ParticleSystem*>& ParticleSystem::getAllParticleSystems()
{
    return particle_system_detail::allSystems();
}

bool ParticleSystem::init()
{
    return initWithTotalParticles(150);
}

// Prepares a new store on the side and swaps it in last, so a refused count or a failed allocation
// leaves the running system untouched. With keepLive the live particles are carried over as far as
// they fit. The counts are not updated here: the caller must bring _totalParticles,
// _allocatedParticles and _particleCount in line with the new size.
bool ParticleSystem::replaceParticleStore(int numberOfParticles, bool keepLive)
{
    if (numberOfParticles < 0 || numberOfParticles > ParticleData::kMostParticles) {
        log("ParticleSystem: a particle count of %d is refused", numberOfParticles);
        return false;
    }
    ParticleData store;
    if (!store.init(numberOfParticles)) {
        log("ParticleSystem: no memory for %d particles; the system stays as it was", numberOfParticles);
        return false;
    }
    if (keepLive)
        store.copyLeading(_particleData, _particleCount);
    _particleData.swap(store);
    return true;
}

// Gives particle i quad i of the slice, for all allocated entries and not just the live ones, so
// that particles emitted later have a number ready.
void ParticleSystem::renumberAtlasIndices()
{
    for (int i = 0; i < _particleData.maxCount; ++i)
        _particleData.atlasIndex[i] = static_cast<unsigned int>(i);
}

// Blend function, position type, emitter mode and auto-removal return to their defaults, so
// settings must follow this call; a failed allocation returns before any of them changes.
// _totalParticles is the budget, which may later be lowered, and _allocatedParticles is the size
// of the arrays that bounds it.
bool ParticleSystem::initWithTotalParticles(int numberOfParticles)
{
    if (!replaceParticleStore(numberOfParticles, false))
        return false;
    _totalParticles = numberOfParticles;
    _allocatedParticles = numberOfParticles;
    _particleCount = 0;
    if (_batchNode)
        renumberAtlasIndices();
    _isActive = true;
    _blendFunc = BlendFunc{1, 771};
    _positionType = PositionType::FREE;
    _emitterMode = Mode::GRAVITY;
    _isAutoRemoveOnFinish = false;
    return true;
}

// ---- emission ----

void ParticleSystem::addParticles(int count)
{
    using particle_system_detail::clamp01;
    if (_paused)
        return;
    count = std::min(count, _particleData.maxCount - _particleCount);
    if (count <= 0)
        return;
    // One std::rand call seeds the whole batch, and the draws are taken in loop order. Moving or
    // merging loops that draw changes which value gets which random number, and so the look for a
    // given seed.
    uint32_t seed = static_cast<uint32_t>(std::rand());
    auto draw = [&seed]() { return particle_system_detail::randomMinus1To1(seed); };

    const int start = _particleCount;
    _particleCount += count;
    const int end = _particleCount;
    ParticleData& p = _particleData;

    // A lifetime of 0 makes the divisions below yield infinity or NaN. Those steps are not
    // applied, because update removes particles whose time is up before it moves the rest.
    for (int i = start; i < end; ++i)
        p.timeToLive[i] = std::max(0.0f, _life + _lifeVar * draw());
    for (int i = start; i < end; ++i)
        p.posx[i] = _sourcePosition.x + _posVar.x * draw();
    for (int i = start; i < end; ++i)
        p.posy[i] = _sourcePosition.y + _posVar.y * draw();

    for (int i = start; i < end; ++i)
        p.colorR[i] = clamp01(_startColor.r + _startColorVar.r * draw());
    for (int i = start; i < end; ++i)
        p.colorG[i] = clamp01(_startColor.g + _startColorVar.g * draw());
    for (int i = start; i < end; ++i)
        p.colorB[i] = clamp01(_startColor.b + _startColorVar.b * draw());
    for (int i = start; i < end; ++i)
        p.colorA[i] = clamp01(_startColor.a + _startColorVar.a * draw());
    // The delta arrays hold the end colour for a moment, and the division loops below turn it into
    // a change per second. Red going from 0.7 to 0.5 over 5 seconds gives -0.04.
    for (int i = start; i < end; ++i)
        p.deltaColorR[i] = clamp01(_endColor.r + _endColorVar.r * draw());
    for (int i = start; i < end; ++i)
        p.deltaColorG[i] = clamp01(_endColor.g + _endColorVar.g * draw());
    for (int i = start; i < end; ++i)
        p.deltaColorB[i] = clamp01(_endColor.b + _endColorVar.b * draw());
    for (int i = start; i < end; ++i)
        p.deltaColorA[i] = clamp01(_endColor.a + _endColorVar.a * draw());
    for (int i = start; i < end; ++i)
        p.deltaColorR[i] = (p.deltaColorR[i] - p.colorR[i]) / p.timeToLive[i];
    for (int i = start; i < end; ++i)
        p.deltaColorG[i] = (p.deltaColorG[i] - p.colorG[i]) / p.timeToLive[i];
    for (int i = start; i < end; ++i)
        p.deltaColorB[i] = (p.deltaColorB[i] - p.colorB[i]) / p.timeToLive[i];
    for (int i = start; i < end; ++i)
        p.deltaColorA[i] = (p.deltaColorA[i] - p.colorA[i]) / p.timeToLive[i];

    for (int i = start; i < end; ++i)
        p.size[i] = std::max(0.0f, _startSize + _startSizeVar * draw());
    if (_endSize == START_SIZE_EQUAL_TO_END_SIZE) {
        for (int i = start; i < end; ++i)
            p.deltaSize[i] = 0.0f;
    } else {
        for (int i = start; i < end; ++i) {
            const float endSize = std::max(0.0f, _endSize + _endSizeVar * draw());
            p.deltaSize[i] = (endSize - p.size[i]) / p.timeToLive[i];
        }
    }

    for (int i = start; i < end; ++i)
        p.rotation[i] = _startSpin + _startSpinVar * draw();
    for (int i = start; i < end; ++i) {
        const float endSpin = _endSpin + _endSpinVar * draw();
        p.deltaRotation[i] = (endSpin - p.rotation[i]) / p.timeToLive[i];
    }

    Vec2 startPoint;
    // A FREE particle records the world position of the emitter at its birth, and a RELATIVE one
    // the emitter's position within its parent, so a later move of the emitter can be told apart
    // from the particle's own motion.
    if (_positionType == PositionType::FREE)
        startPoint = convertToWorldSpace(Vec2(0.0f, 0.0f));
    else if (_positionType == PositionType::RELATIVE)
        startPoint = _position;
    for (int i = start; i < end; ++i)
        p.startPosX[i] = startPoint.x;
    for (int i = start; i < end; ++i)
        p.startPosY[i] = startPoint.y;

    if (_emitterMode == Mode::GRAVITY) {
        for (int i = start; i < end; ++i)
            p.modeA_radialAccel[i] = modeA.radialAccel + modeA.radialAccelVar * draw();
        for (int i = start; i < end; ++i)
            p.modeA_tangentialAccel[i] = modeA.tangentialAccel + modeA.tangentialAccelVar * draw();
        for (int i = start; i < end; ++i) {
            const float a = (_angle + _angleVar * draw()) * particle_system_detail::kDegreesToRadians;
            const float s = modeA.speed + modeA.speedVar * draw();
            p.modeA_dirX[i] = std::cos(a) * s;
            p.modeA_dirY[i] = std::sin(a) * s;
            // Turns the particle to its initial direction in place of the start spin; a velocity
            // of (0, 60) gives -90. The rotation step worked out above still applies.
            if (modeA.rotationIsDir)
                p.rotation[i] = -(std::atan2(p.modeA_dirY[i], p.modeA_dirX[i])
                                  * particle_system_detail::kRadiansToDegrees);
        }
    } else {
        for (int i = start; i < end; ++i)
            p.modeB_radius[i] = modeB.startRadius + modeB.startRadiusVar * draw();
        for (int i = start; i < end; ++i)
            p.modeB_angle[i] = (_angle + _angleVar * draw()) * particle_system_detail::kDegreesToRadians;
        // Despite its name the array holds radians per second, because update adds it straight to
        // modeB_angle.
        for (int i = start; i < end; ++i)
            p.modeB_degreesPerSecond[i] = (modeB.rotatePerSecond + modeB.rotatePerSecondVar * draw())
                                          * particle_system_detail::kDegreesToRadians;
        if (modeB.endRadius == START_RADIUS_EQUAL_TO_END_RADIUS) {
            for (int i = start; i < end; ++i)
                p.modeB_deltaRadius[i] = 0.0f;
        } else {
            for (int i = start; i < end; ++i) {
                const float endRadius = modeB.endRadius + modeB.endRadiusVar * draw();
                p.modeB_deltaRadius[i] = (endRadius - p.modeB_radius[i]) / p.timeToLive[i];
            }
        }
    }
}

void ParticleSystem::stopSystem()
{
    // Emission ends at once, while live particles go on to the end of their lives in update.
    // Clearing the counter drops any emission still owed.
    _isActive = false;
    _elapsed = _duration;
    _emitCounter = 0.0f;
}

void ParticleSystem::resetSystem()
{
    _isActive = true;
    _elapsed = 0.0f;
    // The particles are not removed here: a remaining time of 0 makes the next update drop them.
    for (int i = 0; i < _particleCount; ++i)
        _particleData.timeToLive[i] = 0.0f;
}

// Nothing ages or moves with a step of 0, but particles whose time is up are removed and the quads
// are rebuilt. ParticleBatchNode::reorderChild uses this to refresh a slice at its new place.
void ParticleSystem::updateWithNoTime()
{
    update(0.0f);
}

// ---- per frame ----

void ParticleSystem::update(float dt)
{
    if (_isActive && _emissionRate != 0.0f) {
        // Here rate is the time per particle, and _emitCounter is the time not yet paid out. At
        // 83.3 particles a second rate is 0.012, so a frame of 0.0167 seconds emits 1 particle and
        // carries about 0.0047 over to the next.
        const float rate = 1.0f / _emissionRate;
        const int limit = _totalParticles;
        // A full system saves up no time, so it does not burst when places become free.
        if (_particleCount < limit) {
            _emitCounter += dt;
            if (_emitCounter < 0.0f)
                _emitCounter = 0.0f;
        }
        // The cap is applied to the float, before the cast, because an infinite or very large
        // quotient has no int value. It turns negative when the budget was lowered below the live
        // count, and then nothing is emitted.
        const float owed = std::min(_emitCounter / rate, static_cast<float>(limit - _particleCount));
        // NaN (nothing owed over no rate) and negative values emit nothing.
        const int emitCount = owed > 0.0f ? static_cast<int>(owed) : 0;
        addParticles(emitCount);
        _emitCounter -= rate * static_cast<float>(emitCount);

        _elapsed += dt;
        if (_elapsed < 0.0f)
            _elapsed = 0.0f;
        if (_duration != DURATION_INFINITY && _duration < _elapsed) {
            _emitCounter = 0.0f;
            _isActive = false;
            _elapsed = _duration;
        }
    }

    ParticleData& p = _particleData;
    for (int i = 0; i < _particleCount; ++i)
        p.timeToLive[i] -= dt;

    // Fills each gap with the last live particle, so the live ones stay packed at the front but
    // change order. Remaining times of 1, 0, 2, 0 become 1, 2: the dead tail is cut to leave three
    // entries, the 2 is copied over index 1, and the count drops to two.
    for (int i = 0; i < _particleCount; ++i) {
        if (p.timeToLive[i] <= 0.0f) {
            int j = _particleCount - 1;
            // Cutting the dead tail first ensures that the entry copied is alive, unless entry 0
            // itself is the last dead one. Stopping at 0 leaves that entry for the code below, so
            // the count reaches 0 there and the auto-removal test sees it.
            while (j > 0 && p.timeToLive[j] <= 0.0f) {
                --_particleCount;
                --j;
            }
            if (i >= _particleCount)
                break;
            p.copyParticle(i, _particleCount - 1);
            if (_batchNode) {
                // Quads past the slice belong to the next system.
                const unsigned int k = p.atlasIndex[i];
                if (k < static_cast<unsigned int>(std::max(_totalParticles, 0)))
                    _batchNode->disableParticle(_atlasIndex + static_cast<int>(k));
                p.atlasIndex[_particleCount - 1] = k;
            }
            --_particleCount;
            if (_particleCount == 0 && _isAutoRemoveOnFinish) {
                unscheduleUpdate();
                // May destroy this system: nothing of it is touched after.
                if (_parent)
                    _parent->removeChild(this, true);
                return;
            }
        }
    }

    const int count = _particleCount;
    if (_emitterMode == Mode::GRAVITY) {
        const Vec2 gravity = modeA.gravity;
        const float flip = static_cast<float>(_yCoordFlipped);
        for (int i = 0; i < count; ++i) {
            const float x = p.posx[i];
            const float y = p.posy[i];
            float ux = 0.0f;
            float uy = 0.0f;
            // The direction from the origin to the particle drives two accelerations: radial along
            // it and tangential at a right angle to it. At (3, 4) the direction is (0.6, 0.8), and
            // with radial -80 and tangential 80 the acceleration is (-112, -16) before gravity.
            if (x != 0.0f || y != 0.0f) {
                const float lengthSquared = x * x + y * y;
                if (lengthSquared == 1.0f) {
                    ux = x;
                    uy = y;
                } else {
                    const float length = std::sqrt(lengthSquared);
                    // At the origin, or closer to it than this, the direction stays zero. Gravity
                    // is then the sole acceleration, and a division by almost nothing is avoided.
                    if (length >= 2e-37f) {
                        ux = x / length;
                        uy = y / length;
                    }
                }
            }
            const float radial = p.modeA_radialAccel[i];
            const float tangential = p.modeA_tangentialAccel[i];
            const float ax = ux * radial - uy * tangential + gravity.x;
            const float ay = uy * radial + ux * tangential + gravity.y;
            p.modeA_dirX[i] += ax * dt;
            p.modeA_dirY[i] += ay * dt;
            p.posx[i] += p.modeA_dirX[i] * dt * flip;
            p.posy[i] += p.modeA_dirY[i] * dt * flip;
        }
    } else {
        const float flip = static_cast<float>(_yCoordFlipped);
        for (int i = 0; i < count; ++i)
            p.modeB_angle[i] += p.modeB_degreesPerSecond[i] * dt;
        for (int i = 0; i < count; ++i)
            p.modeB_radius[i] += p.modeB_deltaRadius[i] * dt;
        // One pass for both: the sine and cosine of an angle come together.
        for (int i = 0; i < count; ++i) {
            // The position is computed afresh from angle and radius, so the one given by
            // addParticles has no effect in this mode. With a flip of 1, angle 0 and radius 10
            // give (-10, 0).
            p.posx[i] = -std::cos(p.modeB_angle[i]) * p.modeB_radius[i];
            p.posy[i] = -std::sin(p.modeB_angle[i]) * p.modeB_radius[i] * flip;
        }
    }

    for (int i = 0; i < count; ++i)
        p.colorR[i] += p.deltaColorR[i] * dt;
    for (int i = 0; i < count; ++i)
        p.colorG[i] += p.deltaColorG[i] * dt;
    for (int i = 0; i < count; ++i)
        p.colorB[i] += p.deltaColorB[i] * dt;
    for (int i = 0; i < count; ++i)
        p.colorA[i] += p.deltaColorA[i] * dt;
    for (int i = 0; i < count; ++i)
        p.size[i] = std::max(0.0f, p.size[i] + p.deltaSize[i] * dt);
    for (int i = 0; i < count; ++i)
        p.rotation[i] += p.deltaRotation[i] * dt;

    // The quads are built from the moved particles, so this has to follow the motion. postStep is
    // left out for a batched system, whose quads belong to the batch node's atlas.
    updateParticleQuads();
    if (_visible && !_batchNode)
        postStep();
}

// ---- stage ----

void ParticleSystem::onEnter()
{
    Node::onEnter();
    scheduleUpdateWithPriority(1);
    Vector<ParticleSystem*>& systems = particle_system_detail::allSystems();
    if (!systems.contains(this))
        systems.pushBack(this);
}

void ParticleSystem::onExit()
{
    unscheduleUpdate();
    Node::onExit();
    Vector<ParticleSystem*>& systems = particle_system_detail::allSystems();
    if (systems.contains(this))
        systems.eraseObject(this);
}

// ---- texture and blending ----

void ParticleSystem::setTexture(Texture2D* texture)
{
    if (_texture.get() == texture)
        return;
    _texture = texture;
    refreshBlendFunc();
}

void ParticleSystem::setBlendFunc(const BlendFunc& blendFunc)
{
    if (_blendFunc == blendFunc)
        return;
    _blendFunc = blendFunc;
    refreshBlendFunc();
}

void ParticleSystem::refreshBlendFunc()
{
    // Without a texture the decision waits until setTexture calls this again. The pair 1, 771
    // stays for premultiplied alpha, with _opacityModifyRGB set, and becomes 770, 771 otherwise.
    // Other pairs are kept, with the flag false.
    if (!_texture)
        return;
    _opacityModifyRGB = false;
    if (_blendFunc == BlendFunc{1, 771}) {
        if (_texture->hasPremultipliedAlpha())
            _opacityModifyRGB = true;
        else
            _blendFunc = BlendFunc{770, 771};
    }
}

void ParticleSystem::setBlendAdditive(bool additive)
{
    if (additive) {
        _blendFunc = BlendFunc{770, 1};
    } else if (!_texture || _texture->hasPremultipliedAlpha()) {
        _blendFunc = BlendFunc{1, 771};
    } else {
        _blendFunc = BlendFunc{770, 771};
    }
}

bool ParticleSystem::isBlendAdditive() const
{
    return _blendFunc.src == 770 && _blendFunc.dst == 1;
}

// ---- batch node and budget ----

void ParticleSystem::setBatchNode(ParticleBatchNode* batchNode)
{
    if (_batchNode == batchNode)
        return;
    _batchNode = batchNode;
    if (batchNode)
        renumberAtlasIndices();
}

void ParticleSystem::setTotalParticles(int totalParticles)
{
    // The budget can move only within the arrays already allocated. When it falls below the live
    // count, the surplus particles live out their time and update emits nothing meanwhile.
    if (totalParticles < 0 || totalParticles > _allocatedParticles) {
        log("ParticleSystem::setTotalParticles: %d is outside the %d particles allocated; ignored",
            totalParticles, _allocatedParticles);
        return;
    }
    _totalParticles = totalParticles;
}

// ---- particle plist ----

bool ParticleSystem::initWithFile(const std::string& plistFile)
{
    FileUtils* files = FileUtils::getInstance();
    _plistFile = files->fullPathForFilename(plistFile);
    ValueMap dictionary = files->getValueMapFromFile(_plistFile);
    // Configured for no particles, the system shows nothing: say why.
    if (dictionary.empty()) {
        const bool found = !_plistFile.empty() && files->isFileExist(_plistFile);
        log("ParticleSystem::initWithFile - can not load %s: %s", plistFile.c_str(),
            found ? "no particle dictionary in it" : "no such file in the search paths");
    }
    std::string dirname;
    const size_t slash = plistFile.rfind('/');
    if (slash != std::string::npos)
        dirname = plistFile.substr(0, slash + 1);
    return initWithDictionary(dictionary, dirname);
}

bool ParticleSystem::initWithDictionary(ValueMap& dictionary)
{
    return initWithDictionary(dictionary, std::string());
}

// The text is decoded from Base64, unpacked and then read as an image, and the decoded and
// inflated buffers are freed after the stage that reads them. A failure at any stage returns null;
// on success the caller owns a reference and must release it.
Image* ParticleSystem::imageFromEmbeddedData(const std::string& base64Text, const std::string& source)
{
    if (base64Text.empty() || base64Text.size() > std::numeric_limits<unsigned int>::max() / 2)
        return nullptr;
    unsigned char* decoded = nullptr;
    const int decodedLength = base64DecodeAlloc(reinterpret_cast<const unsigned char*>(base64Text.data()),
                                                static_cast<unsigned int>(base64Text.size()), &decoded);
    if (decodedLength <= 0) {
        std::free(decoded);
        return nullptr;
    }
    unsigned char* inflated = nullptr;
    const std::string what = "ParticleSystem: " + (source.empty() ? std::string("(dictionary)") : source)
        + ": textureImageData";
    const ssize_t inflatedLength =
        Image::unpackImageData(decoded, decodedLength, Image::Packing::EMBEDDED, what, &inflated);
    std::free(decoded);
    if (inflatedLength <= 0)
        return nullptr;
    auto* image = new Image();
    const bool decodedImage = image->initWithImageData(inflated, inflatedLength);
    std::free(inflated);
    if (!decodedImage) {
        image->release();
        return nullptr;
    }
    return image;
}

bool ParticleSystem::initWithDictionary(ValueMap& dictionary, const std::string& dirname)
{
    using particle_system_detail::plistInt;
    const int maxParticles = plistInt(dictionary["maxParticles"]);
    // This comes before the other keys because it resets the blend function and emitter mode that
    // they set.
    if (!initWithTotalParticles(maxParticles))
        return false;

    _configName = dictionary["configName"].asString();
    // A plist with a configName has its radii and its rotation per second cut to integers: a
    // rotatePerSecond of 45.7 then counts as 45, and without the name as 45.7.
    const bool configured = !_configName.empty();
    _angle = dictionary["angle"].asFloat();
    _angleVar = dictionary["angleVariance"].asFloat();
    _duration = dictionary["duration"].asFloat();
    _blendFunc.src = static_cast<uint32_t>(
        configured ? checked::clamp<int>(dictionary["blendFuncSource"].asFloat(), INT_MIN, INT_MAX).value_or(0)
                   : plistInt(dictionary["blendFuncSource"]));
    _blendFunc.dst = static_cast<uint32_t>(plistInt(dictionary["blendFuncDestination"]));

    _startColor = Color4F(dictionary["startColorRed"].asFloat(), dictionary["startColorGreen"].asFloat(),
                          dictionary["startColorBlue"].asFloat(), dictionary["startColorAlpha"].asFloat());
    _startColorVar = Color4F(dictionary["startColorVarianceRed"].asFloat(),
                             dictionary["startColorVarianceGreen"].asFloat(),
                             dictionary["startColorVarianceBlue"].asFloat(),
                             dictionary["startColorVarianceAlpha"].asFloat());
    _endColor = Color4F(dictionary["finishColorRed"].asFloat(), dictionary["finishColorGreen"].asFloat(),
                        dictionary["finishColorBlue"].asFloat(), dictionary["finishColorAlpha"].asFloat());
    _endColorVar = Color4F(dictionary["finishColorVarianceRed"].asFloat(),
                           dictionary["finishColorVarianceGreen"].asFloat(),
                           dictionary["finishColorVarianceBlue"].asFloat(),
                           dictionary["finishColorVarianceAlpha"].asFloat());

    _startSize = dictionary["startParticleSize"].asFloat();
    _startSizeVar = dictionary["startParticleSizeVariance"].asFloat();
    _endSize = dictionary["finishParticleSize"].asFloat();
    _endSizeVar = dictionary["finishParticleSizeVariance"].asFloat();

    const float x = dictionary["sourcePositionx"].asFloat();
    const float y = dictionary["sourcePositiony"].asFloat();
    // In compatible mode the plist position moves the node itself; otherwise it shifts the point
    // within the node where particles start.
    if (_sourcePositionCompatible)
        setPosition(x, y);
    else
        _sourcePosition = Vec2(x, y);
    _posVar = Vec2(dictionary["sourcePositionVariancex"].asFloat(), dictionary["sourcePositionVariancey"].asFloat());

    _startSpin = dictionary["rotationStart"].asFloat();
    _startSpinVar = dictionary["rotationStartVariance"].asFloat();
    _endSpin = dictionary["rotationEnd"].asFloat();
    _endSpinVar = dictionary["rotationEndVariance"].asFloat();

    const int emitterType = plistInt(dictionary["emitterType"]);
    if (emitterType == 0) {
        _emitterMode = Mode::GRAVITY;
        modeA.gravity = Vec2(dictionary["gravityx"].asFloat(), dictionary["gravityy"].asFloat());
        modeA.speed = dictionary["speed"].asFloat();
        modeA.speedVar = dictionary["speedVariance"].asFloat();
        modeA.radialAccel = dictionary["radialAcceleration"].asFloat();
        modeA.radialAccelVar = dictionary["radialAccelVariance"].asFloat();
        modeA.tangentialAccel = dictionary["tangentialAcceleration"].asFloat();
        modeA.tangentialAccelVar = dictionary["tangentialAccelVariance"].asFloat();
        modeA.rotationIsDir = dictionary["rotationIsDir"].asBool();
    } else if (emitterType == 1) {
        _emitterMode = Mode::RADIUS;
        modeB.startRadius = configured ? static_cast<float>(plistInt(dictionary["maxRadius"]))
                                       : dictionary["maxRadius"].asFloat();
        modeB.startRadiusVar = dictionary["maxRadiusVariance"].asFloat();
        modeB.endRadius = configured ? static_cast<float>(plistInt(dictionary["minRadius"]))
                                     : dictionary["minRadius"].asFloat();
        auto variance = dictionary.find("minRadiusVariance");
        modeB.endRadiusVar = variance != dictionary.end() ? variance->second.asFloat() : 0.0f;
        modeB.rotatePerSecond = configured ? static_cast<float>(plistInt(dictionary["rotatePerSecond"]))
                                           : dictionary["rotatePerSecond"].asFloat();
        modeB.rotatePerSecondVar = dictionary["rotatePerSecondVariance"].asFloat();
    } else {
        return false;
    }

    _life = dictionary["particleLifespan"].asFloat();
    _lifeVar = dictionary["particleLifespanVariance"].asFloat();
    // Spreads the whole budget over one mean lifetime: 250 particles with a life of 3 seconds give
    // about 83.3 a second. A life of 0 gives infinity, which update caps at the free places, or
    // NaN when there are no particles.
    _emissionRate = static_cast<float>(_totalParticles) / _life;

    // A batched system draws with its batch node's texture, so loading one is skipped, and so is
    // the reading of yCoordFlipped.
    if (_batchNode)
        return true;

    _opacityModifyRGB = false;
    std::string textureName = dictionary["textureFileName"].asString();
    const size_t slash = textureName.rfind('/');
    // A directory in the texture name is replaced by that of the plist: with dirname effects/,
    // both art/spot.png and spot.png become effects/spot.png.
    if (slash != std::string::npos) {
        const std::string textureDir = textureName.substr(0, slash + 1);
        if (!dirname.empty() && textureDir != dirname)
            textureName = dirname + textureName.substr(slash + 1);
    } else if (!dirname.empty() && !textureName.empty()) {
        textureName = dirname + textureName;
    }

    Texture2D* texture = nullptr;
    FileUtils* files = FileUtils::getInstance();
    auto embeddedData = dictionary.find("textureImageData");
    const bool hasEmbedded = embeddedData != dictionary.end() && !embeddedData->second.asString().empty();
    // With embedded data to fall back on, a missing file is no failure.
    if (!textureName.empty() && (!hasEmbedded || files->isFileExist(textureName))) {
        const bool notify = files->isPopupNotify();
        files->setPopupNotify(false);
        texture = Director::getInstance()->getTextureCache()->addImage(textureName);
        files->setPopupNotify(notify);
    }
    if (texture) {
        setTexture(texture);
    } else {
        auto embedded = dictionary.find("textureImageData");
        if (embedded != dictionary.end()) {
            const std::string text = embedded->second.asString();
            if (!text.empty()) {
                // Data that is present but unusable fails the whole initialisation, while having
                // neither a loadable file nor data leaves the texture as it was and still
                // succeeds.
                Image* image = imageFromEmbeddedData(text, _plistFile);
                if (!image)
                    return false;
                // The plist path in the key keeps equal texture names from different plists apart.
                Texture2D* made = Director::getInstance()->getTextureCache()->addImage(image, _plistFile + textureName);
                image->release();
                if (!made)
                    return false;
                setTexture(made);
            }
        }
    }

    auto flipped = dictionary.find("yCoordFlipped");
    // An absent key means 1, which find tells apart from a stored 0.
    _yCoordFlipped = flipped != dictionary.end() ? plistInt(flipped->second) : 1;
    return true;
}

} // namespace veved2d

#undef VEVED_PARTICLE_ARRAYS
