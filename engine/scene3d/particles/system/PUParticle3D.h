#pragma once

#include "engine/base/Vector.h"
#include "engine/scene3d/particles/observers/PUBehaviour.h"
#include "engine/scene3d/particles/system/Particle3D.h"

#include <cstdint>

namespace veved2d {

class PUEmitter;

// What a particle is; the values match the emitter's "emits" words.
enum class PUParticleType { Visual = 0, Technique = 1, Emitter = 2, Affector = 3, System = 4 };

// The particle record of the PU system.
class PUParticle3D : public Particle3D {
public:
    static constexpr float DEFAULT_TTL = 10.0f;
    static constexpr float DEFAULT_MASS = 1.0f;

    enum EventFlags : uint32_t {
        PEF_EXPIRED = 1 << 0,
        PEF_EMITTED = 1 << 1,
        PEF_COLLIDED = 1 << 2,
    };

    PUParticle3D() = default;
    ~PUParticle3D() override = default;

    // Emitted and nothing else, not frozen; then the behaviours.
    void initForEmission();
    void initForExpiration(float timeElapsed);
    void process(float timeElapsed);

    float calculateVelocity() const;
    // Own dimensions from here on; a 0 keeps that dimension.
    void setOwnDimensions(float newWidth, float newHeight, float newDepth);
    void calculateBoundingSphereRadius();
    // Retained clones of the templates, appended.
    void copyBehaviours(const Vector<PUBehaviour*>& templates);

    void addEventFlags(uint32_t flags) { eventFlags |= flags; }
    void removeEventFlags(uint32_t flags) { eventFlags &= ~flags; }
    bool hasEventFlags(uint32_t flags) const { return (eventFlags & flags) != 0; }
    bool isFreezed() const { return frozen; }
    void setFreezed(bool freezed) { frozen = freezed; }

    // An emitter or a system.
    // Plain: the reference taken on the copy made for this particle,
    // released when the pool's entities go.
    Ref* particleEntityPtr = nullptr;
    // Plain: the emitters of the record's system, which clears it before
    // they go, or an emitted emitter held by a record of the same system.
    PUEmitter* parentEmitter = nullptr;
    // The render's data; the render clears it before deleting the data.
    void* visualData = nullptr;
    PUParticleType particleType = PUParticleType::Visual;
    Vec3 initialPosition;
    Vec3 latestPosition;
    Vec3 direction;
    Vec3 initialDirection;
    float initialDirectionLength = 0.0f;
    float initialVelocity = 0.0f;
    float initialScaledDirectionLength = 0.0f;
    Vec3 rotationAxis{0.0f, 0.0f, 1.0f};
    Vec4 initialColor{1.0f, 1.0f, 1.0f, 1.0f};
    float zRotationSpeed = 0.0f;
    Quaternion initialOrientation;
    float rotationSpeed = 0.0f;
    float radius = 0.87f;
    Vector<PUBehaviour*> behaviours;
    bool ownDimensions = false;
    uint32_t eventFlags = 0;
    bool frozen = false;
    float timeToLive = DEFAULT_TTL;
    float totalTimeToLive = DEFAULT_TTL;
    float timeFraction = 0.0f;
    float mass = DEFAULT_MASS;
    float textureAnimationTimeStep = 0.1f;
    float textureAnimationTimeStepCount = 0.0f;
    uint16_t textureCoordsCurrent = 0;
    bool textureAnimationDirectionUp = true;
    float zRotation = 0.0f;
};

} // namespace veved2d
