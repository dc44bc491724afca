#pragma once

#include "engine/base/math/Quaternion.h"
#include "engine/base/math/Vec3.h"
#include "engine/base/math/Vec4.h"
#include "engine/scene3d/particles/system/PUDynamicAttribute.h"
#include "engine/scene3d/particles/system/PUParticle3D.h"
#include "engine/scene3d/particles/system/Particle3DEmitter.h"

#include <cstdint>
#include <string>

namespace veved2d {

class PUParticleSystem3D;

// Base of the PU emitters: how many particles a technique emits each frame
// and the initial state of every new particle.
class PUEmitter : public Particle3DEmitter {
public:
    static constexpr float DEFAULT_ANGLE = 20.0f;
    static constexpr float DEFAULT_EMISSION_RATE = 10.0f;
    static constexpr float DEFAULT_TIME_TO_LIVE = 3.0f;
    static constexpr float DEFAULT_MASS = 1.0f;
    static constexpr float DEFAULT_VELOCITY = 100.0f;
    static constexpr float DEFAULT_DURATION = 0.0f;
    static constexpr float DEFAULT_REPEAT_DELAY = 0.0f;
    static constexpr float DEFAULT_DIMENSIONS = 0.0f;

    PUEmitter();
    ~PUEmitter() override;

    virtual void notifyStart();
    virtual void notifyStop() {}
    virtual void notifyPause() {}
    virtual void notifyResume() {}
    virtual void notifyRescaled(const Vec3& scale) { _emitterScale = scale; }
    virtual void prepare();
    virtual void unprepare();
    virtual void preUpdateEmitter(float /*deltaTime*/) {}
    virtual void postUpdateEmitter(float deltaTime);
    virtual uint16_t calculateRequestedParticles(float timeElapsed);
    virtual PUEmitter* clone() = 0;
    virtual void copyAttributesTo(PUEmitter* emitter);
    virtual void initParticlePosition(PUParticle3D* particle);
    virtual void initParticleDirection(PUParticle3D* particle);
    virtual void initParticleOrientation(PUParticle3D* particle);
    virtual void initParticleVelocity(PUParticle3D* particle);
    virtual void initParticleMass(PUParticle3D* particle);
    virtual void initParticleColor(PUParticle3D* particle);
    virtual void initParticleTextureCoords(PUParticle3D* particle);
    virtual float calculateTotalTimeToLive();
    virtual void initParticleDimensions(PUParticle3D* particle);
    virtual void initParticleForEmission(PUParticle3D* particle);

    // A count as a 16-bit number: NaN and negatives give 0, larger values 65535.
    static uint16_t toParticleCount(float count);
    // v turned by angle about an axis perpendicular to it, itself turned
    // about v at random; a zero up vector takes perpendicularVector (v).
    static Vec3 randomDeviant(const Vec3& v, float angle, const Vec3& up);
    static Vec3 perpendicularVector(const Vec3& v);

    // The owning PU system, or null when there is none (or a plain one).
    PUParticleSystem3D* getPUParticleSystem() const;
    const Vec3& getDerivedPosition();
    bool makeParticleLocal(PUParticle3D* particle);

    void setEnabled(bool enabled);
    void initTimeBased();

    const Vec3& getLocalPosition() const { return _position; }
    void setLocalPosition(const Vec3& position) { _position = position; }
    const Vec3& getEmitterScale() const { return _emitterScale; }
    void setEmitterScale(const Vec3& scale) { _emitterScale = scale; }
    const std::string& getEmitterType() const { return _emitterType; }
    void setEmitterType(const std::string& emitterType) { _emitterType = emitterType; }
    const std::string& getName() const { return _name; }
    void setName(const std::string& name) { _name = name; }
    const Vec3& getParticleDirection() const { return _particleDirection; }
    const Vec3& getOriginalParticleDirection() const { return _originalParticleDirection; }
    const Vec3& getUpVector() const { return _upVector; }
    void setParticleDirection(const Vec3& direction);
    const Quaternion& getParticleOrientation() const { return _particleOrientation; }
    void setParticleOrientation(const Quaternion& orientation) { _particleOrientation = orientation; }
    const Quaternion& getParticleOrientationRangeStart() const { return _particleOrientationRangeStart; }
    void setParticleOrientationRangeStart(const Quaternion& orientation);
    const Quaternion& getParticleOrientationRangeEnd() const { return _particleOrientationRangeEnd; }
    void setParticleOrientationRangeEnd(const Quaternion& orientation);
    const Vec4& getParticleColor() const { return _particleColor; }
    void setParticleColor(const Vec4& color) { _particleColor = color; }
    const Vec4& getParticleColorRangeStart() const { return _particleColorRangeStart; }
    void setParticleColorRangeStart(const Vec4& color);
    const Vec4& getParticleColorRangeEnd() const { return _particleColorRangeEnd; }
    void setParticleColorRangeEnd(const Vec4& color);
    uint16_t getParticleTextureCoords() const { return _particleTextureCoords; }
    void setParticleTextureCoords(uint16_t coords) { _particleTextureCoords = coords; }
    uint16_t getParticleTextureCoordsRangeStart() const { return _particleTextureCoordsRangeStart; }
    void setParticleTextureCoordsRangeStart(uint16_t coords);
    uint16_t getParticleTextureCoordsRangeEnd() const { return _particleTextureCoordsRangeEnd; }
    void setParticleTextureCoordsRangeEnd(uint16_t coords);

    // Each setter takes ownership of the attribute and deletes the old one.
    PUDynamicAttribute* getDynAngle() const { return _dynAngle; }
    void setDynAngle(PUDynamicAttribute* attribute);
    PUDynamicAttribute* getDynEmissionRate() const { return _dynEmissionRate; }
    void setDynEmissionRate(PUDynamicAttribute* attribute);
    PUDynamicAttribute* getDynTotalTimeToLive() const { return _dynTotalTimeToLive; }
    void setDynTotalTimeToLive(PUDynamicAttribute* attribute);
    PUDynamicAttribute* getDynParticleMass() const { return _dynParticleMass; }
    void setDynParticleMass(PUDynamicAttribute* attribute);
    PUDynamicAttribute* getDynVelocity() const { return _dynVelocity; }
    void setDynVelocity(PUDynamicAttribute* attribute);
    PUDynamicAttribute* getDynDuration() const { return _dynDuration; }
    void setDynDuration(PUDynamicAttribute* attribute);
    void setDynDurationSet(bool durationSet) { _dynDurationSet = durationSet; }
    PUDynamicAttribute* getDynRepeatDelay() const { return _dynRepeatDelay; }
    void setDynRepeatDelay(PUDynamicAttribute* attribute);
    void setDynRepeatDelaySet(bool repeatDelaySet) { _dynRepeatDelaySet = repeatDelaySet; }
    PUDynamicAttribute* getDynParticleAllDimensions() const { return _dynParticleAllDimensions; }
    void setDynParticleAllDimensions(PUDynamicAttribute* attribute);
    void setDynParticleAllDimensionsSet(bool set) { _dynParticleAllDimensionsSet = set; }
    PUDynamicAttribute* getDynParticleWidth() const { return _dynParticleWidth; }
    void setDynParticleWidth(PUDynamicAttribute* attribute);
    void setDynParticleWidthSet(bool set) { _dynParticleWidthSet = set; }
    PUDynamicAttribute* getDynParticleHeight() const { return _dynParticleHeight; }
    void setDynParticleHeight(PUDynamicAttribute* attribute);
    void setDynParticleHeightSet(bool set) { _dynParticleHeightSet = set; }
    PUDynamicAttribute* getDynParticleDepth() const { return _dynParticleDepth; }
    void setDynParticleDepth(PUDynamicAttribute* attribute);
    void setDynParticleDepthSet(bool set) { _dynParticleDepthSet = set; }

    const std::string& getEmitsName() const { return _emitsName; }
    // Forgets the emitted entity.
    void setEmitsName(const std::string& emitsName);
    PUParticleType getEmitsType() const { return _emitsType; }
    void setEmitsType(PUParticleType type) { _emitsType = type; }
    // The emitter or technique this one emits, found at preparation; null
    // before or once it is gone.
    Ref* getEmitsEntityPtr() const { return _emitsEntity; }
    bool isMarkedForEmission() const { return _isMarkedForEmission; }
    void setMarkedForEmission(bool marked) { _isMarkedForEmission = marked; }
    bool isForceEmission() const { return _forceEmission; }
    void setForceEmission(bool forceEmission);
    bool isAutoDirection() const { return _autoDirection; }
    void setAutoDirection(bool autoDirection) { _autoDirection = autoDirection; }
    bool isKeepLocal() const { return _keepLocal; }
    void setKeepLocal(bool keepLocal) { _keepLocal = keepLocal; }
    bool hasRepeatDelay() const { return _dynRepeatDelaySet; }
    bool getOriginalEnabled() const { return _originalEnabled; }

protected:
    // The attribute's angle in radians; a fixed value spreads over the cone.
    float generateAngle();
    // The owning system's time since start, 0 without one.
    float systemTime() const;

    Vec3 _position;
    Vec3 _latestPosition;
    Vec3 _latestPositionDiff;
    Vec3 _derivedPosition;
    Vec3 _emitterScale{1.0f, 1.0f, 1.0f};
    std::string _emitterType;
    std::string _name;
    Vec3 _particleDirection{0.0f, 1.0f, 0.0f};
    Vec3 _originalParticleDirection{0.0f, 1.0f, 0.0f};
    Quaternion _particleOrientation;
    Quaternion _particleOrientationRangeStart;
    Quaternion _particleOrientationRangeEnd;
    bool _particleOrientationRangeSet = false;
    PUDynamicAttribute* _dynAngle = nullptr; // Plain: owned alone, deleted on replacement.
    PUDynamicAttribute* _dynEmissionRate = nullptr; // Plain: owned alone, deleted on replacement.
    PUDynamicAttribute* _dynTotalTimeToLive = nullptr; // Plain: owned alone, deleted on replacement.
    PUDynamicAttribute* _dynParticleMass = nullptr; // Plain: owned alone, deleted on replacement.
    PUDynamicAttribute* _dynVelocity = nullptr; // Plain: owned alone, deleted on replacement.
    PUDynamicAttribute* _dynDuration = nullptr; // Plain: owned alone, deleted on replacement.
    PUDynamicAttribute* _dynRepeatDelay = nullptr; // Plain: owned alone, deleted on replacement.
    PUDynamicAttribute* _dynParticleAllDimensions = nullptr; // Plain: owned alone, deleted on replacement.
    PUDynamicAttribute* _dynParticleWidth = nullptr; // Plain: owned alone, deleted on replacement.
    PUDynamicAttribute* _dynParticleHeight = nullptr; // Plain: owned alone, deleted on replacement.
    PUDynamicAttribute* _dynParticleDepth = nullptr; // Plain: owned alone, deleted on replacement.
    std::string _emitsName;
    bool _dynParticleAllDimensionsSet = false;
    bool _dynParticleWidthSet = false;
    bool _dynParticleHeightSet = false;
    bool _dynParticleDepthSet = false;
    bool _dynDurationSet = false;
    bool _dynRepeatDelaySet = false;
    Vec3 _upVector;
    float _remainder = 0.0f;
    float _durationRemain = 0.0f;
    float _repeatDelayRemain = 0.0f;
    bool _autoDirection = false;
    bool _forceEmission = false;
    bool _originalForceEmission = false;
    bool _forceEmissionExecuted = false;
    Vec4 _particleColor{1.0f, 1.0f, 1.0f, 1.0f};
    Vec4 _particleColorRangeStart{0.0f, 0.0f, 0.0f, 1.0f};
    Vec4 _particleColorRangeEnd{1.0f, 1.0f, 1.0f, 1.0f};
    bool _particleColorRangeSet = false;
    bool _keepLocal = false;
    uint16_t _particleTextureCoords = 0;
    uint16_t _particleTextureCoordsRangeStart = 0;
    uint16_t _particleTextureCoordsRangeEnd = 0;
    bool _particleTextureCoordsRangeSet = false;
    bool _originalEnabled = true;
    bool _originalEnabledSet = false;
    PUParticleType _emitsType = PUParticleType::Visual;
    // Weak: an emitter or a technique of the same system owns it.
    WeakRef<Ref> _emitsEntity;
    bool _isMarkedForEmission = false;
};

} // namespace veved2d
