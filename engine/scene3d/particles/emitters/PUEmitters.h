/*
 * Declares the emitters that differ in where a new particle starts (box, circle, line, mesh
 * surface, point, position list, slave, sphere surface), with the script translators that fill
 * them in. The shapes derive from PUEmitter and plug into it by overriding hooks such as
 * initParticlePosition, initParticleDirection and calculateRequestedParticles. Settings arrive
 * through the setters, and clone and copyAttributesTo are the way to a second emitter of the same
 * kind. The slave emitter is a PUListener as well, so another technique's emissions reach it as
 * callbacks.
 */
#pragma once

#include "engine/scene3d/particles/emitters/PUEmitter.h"
#include "engine/scene3d/particles/script/PUScriptTranslator.h"
#include "engine/scene3d/particles/system/PUListener.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace veved2d {

// Particles anywhere inside a box around the emitter.
class CCPUBoxEmitter : public PUEmitter {
public:
    static constexpr float DEFAULT_WIDTH = 100.0f;
    static constexpr float DEFAULT_HEIGHT = 100.0f;
    static constexpr float DEFAULT_DEPTH = 100.0f;

    static CCPUBoxEmitter* create();

    float getWidth() const { return _width; }
    void setWidth(float width);
    float getHeight() const { return _height; }
    void setHeight(float height);
    float getDepth() const { return _depth; }
    void setDepth(float depth);

    void initParticlePosition(PUParticle3D* particle) override;
    // The return type is narrowed to the concrete class, so a caller holding a box emitter gets a
    // box emitter back without a cast.
    CCPUBoxEmitter* clone() override;
    // The target comes in as the base type, so the fields of this class can only be reached after
    // a cast to it.
    void copyAttributesTo(PUEmitter* emitter) override;

protected:
    float _width = DEFAULT_WIDTH;
    float _height = DEFAULT_HEIGHT;
    float _depth = DEFAULT_DEPTH;
    // Half extents: the default width of 100 gives 50 either side of the centre. They are stored
    // apart from the full sizes, so whatever changes _width, _height or _depth has to bring these
    // along.
    float _xRange = DEFAULT_WIDTH * 0.5f;
    float _yRange = DEFAULT_HEIGHT * 0.5f;
    float _zRange = DEFAULT_DEPTH * 0.5f;
};

// Particles on a circle in the plane across its normal.
class PUCircleEmitter : public PUEmitter {
public:
    static constexpr float DEFAULT_RADIUS = 100.0f;
    static constexpr float DEFAULT_STEP = 0.1f;
    static constexpr float DEFAULT_ANGLE = 0.0f;
    static constexpr bool DEFAULT_RANDOM = true;
    // A Vec3 default is only declared here and needs its definition in one source file, unlike the
    // constexpr numbers above it.
    static const Vec3 DEFAULT_NORMAL;

    static PUCircleEmitter* create();
    PUCircleEmitter();

    float getRadius() const { return _radius; }
    // Stores the value as given, with no check for zero or negative radii.
    void setRadius(float radius) { _radius = radius; }
    float getCircleAngle() const { return _circleAngle; }
    void setCircleAngle(float angle);
    float getStep() const { return _step; }
    void setStep(float step) { _step = step; }
    bool isRandom() const { return _random; }
    void setRandom(bool random) { _random = random; }
    const Vec3& getNormal() const { return _normal; }
    // The orientation turns the Y axis onto the normal; a zero normal keeps
    // the identity.
    void setNormal(const Vec3& normal);
    // There is no matching setter because the orientation follows from the normal; set the normal
    // to change it.
    const Quaternion& getOrientation() const { return _orientation; }

    void notifyStart() override;
    void initParticlePosition(PUParticle3D* particle) override;
    void initParticleDirection(PUParticle3D* particle) override;
    PUCircleEmitter* clone() override;
    void copyAttributesTo(PUEmitter* emitter) override;

protected:
    float _radius = DEFAULT_RADIUS;
    float _circleAngle = DEFAULT_ANGLE;
    float _originalCircleAngle = DEFAULT_ANGLE;
    float _step = DEFAULT_STEP;
    // Y is the axis that gets turned onto the normal, so the circle before turning lies in the X
    // and Z plane and no third coordinate is kept.
    float _x = 0.0f;
    float _z = 0.0f;
    bool _random = DEFAULT_RANDOM;
    Quaternion _orientation;
    // Has no initialiser here, unlike the numbers above, so its starting value is a matter for the
    // constructors.
    Vec3 _normal;
};

// Particles along the segment from the emitter to its end.
class PULineEmitter : public PUEmitter {
public:
    static const Vec3 DEFAULT_END;
    static constexpr float DEFAULT_MIN_INCREMENT = 0.0f;
    static constexpr float DEFAULT_MAX_INCREMENT = 0.0f;
    static constexpr float DEFAULT_MAX_DEVIATION = 0.0f;

    static PULineEmitter* create();
    PULineEmitter();

    const Vec3& getEnd() const { return _end; }
    void setEnd(const Vec3& end);
    float getMinIncrement() const { return _minIncrement; }
    // The increment and deviation setters write the unscaled members alone. The _scaled copies
    // keep their old values until other code refreshes them.
    void setMinIncrement(float increment) { _minIncrement = increment; }
    float getMaxIncrement() const { return _maxIncrement; }
    void setMaxIncrement(float increment) { _maxIncrement = increment; }
    float getMaxDeviation() const { return _maxDeviation; }
    void setMaxDeviation(float deviation) { _maxDeviation = deviation; }

    void notifyStart() override;
    void notifyRescaled(const Vec3& scale) override;
    // The count is 16 bits wide, so one call can ask for at most 65535 particles.
    uint16_t calculateRequestedParticles(float timeElapsed) override;
    void initParticlePosition(PUParticle3D* particle) override;
    void initParticleDirection(PUParticle3D* particle) override;
    PULineEmitter* clone() override;
    void copyAttributesTo(PUEmitter* emitter) override;

protected:
    Vec3 _end;
    float _length = 0.0f;
    Vec3 _perpendicular;
    float _maxDeviation = DEFAULT_MAX_DEVIATION;
    float _minIncrement = DEFAULT_MIN_INCREMENT;
    float _maxIncrement = DEFAULT_MAX_INCREMENT;
    float _incrementsLeft = 0.0f;
    bool _keepEmitting = true;
    bool _first = true;
    // The scaled figures live beside the originals, so the getters go on returning what was set,
    // whatever the scale, and a new scale can be applied to the originals without piling up on an
    // earlier one.
    Vec3 _scaledEnd;
    float _scaledMaxDeviation = 0.0f;
    float _scaledMinIncrement = 0.0f;
    float _scaledMaxIncrement = 0.0f;
    float _scaledLength = 0.0f;
};

// What a mesh-surface emitter knows of its mesh: no geometry is loaded, so
// the triangle list stays empty.
struct PUMeshInfo {
    // Same width as PUMeshSurfaceEmitter::Distribution, whose values fit it without a cast.
    uint8_t distribution = 0;
    std::vector<Vec3> triangles;
};

// Particles on a mesh's surface; without loaded triangles it emits nothing.
class PUMeshSurfaceEmitter : public PUEmitter {
public:
    // The values are written out because the distribution is stored and passed as a plain uint8_t;
    // renumbering them would change what a stored number means.
    enum Distribution : uint8_t { HOMOGENEOUS = 0, HETEROGENEOUS_1 = 1, HETEROGENEOUS_2 = 2, VERTEX = 3, EDGE = 4 };
    static const Vec3 DEFAULT_SCALE;

    static PUMeshSurfaceEmitter* create();
    PUMeshSurfaceEmitter();

    const std::string& getMeshName() const { return _meshName; }
    void setMeshName(const std::string& meshName, bool doBuild = true);
    uint8_t getDistribution() const { return _distribution; }
    // Takes any uint8_t, so a number outside the enum is stored as it is. An existing _meshInfo is
    // left untouched.
    void setDistribution(uint8_t distribution) { _distribution = distribution; }
    const Vec3& getScale() const { return _scale; }
    void setScale(const Vec3& scale) { _scale = scale; }
    // The emitter keeps ownership. The result is null as long as no mesh info has been made, and a
    // held pointer dangles once _meshInfo is replaced.
    const PUMeshInfo* getMeshInfo() const { return _meshInfo.get(); }

    void prepare() override;
    uint16_t calculateRequestedParticles(float timeElapsed) override;
    void initParticlePosition(PUParticle3D* particle) override;
    void initParticleDirection(PUParticle3D* particle) override;
    PUMeshSurfaceEmitter* clone() override;
    void copyAttributesTo(PUEmitter* emitter) override;

protected:
    void build();

    std::string _meshName;
    uint8_t _distribution = HOMOGENEOUS;
    Vec3 _scale;
    Quaternion _orientation;
    // Sole ownership also rules out an implicit copy of the emitter, so a clone has to be made by
    // creating a new one and copying its attributes.
    std::unique_ptr<PUMeshInfo> _meshInfo;
    bool _directionSet = false;
};

// Particles at the emitter's own position.
class PUPointEmitter : public PUEmitter {
public:
    static PUPointEmitter* create();

    // Apart from its creation, clone is all this class adds: position, direction and particle
    // count are those of PUEmitter.
    PUPointEmitter* clone() override;
};

// Particles at a list of positions, in order or at random.
class PUPositionEmitter : public PUEmitter {
public:
    static PUPositionEmitter* create();

    const std::vector<Vec3>& getPositions() const { return _positionList; }
    // Appends without looking for duplicates, so a position added twice stands in the list twice.
    // It may also move the storage, which invalidates references to elements got through
    // getPositions.
    void addPosition(const Vec3& position) { _positionList.push_back(position); }
    // Empties the list but leaves _index where it was, so an index must be checked against the
    // current size before use.
    void removeAllPositions() { _positionList.clear(); }
    bool isRandomized() const { return _randomized; }
    void setRandomized(bool randomized) { _randomized = randomized; }

    void notifyStart() override;
    uint16_t calculateRequestedParticles(float timeElapsed) override;
    void initParticlePosition(PUParticle3D* particle) override;
    PUPositionEmitter* clone() override;
    void copyAttributesTo(PUEmitter* emitter) override;

protected:
    std::vector<Vec3> _positionList;
    bool _randomized = true;
    // Being 16 bits wide, it reaches positions 0 to 65535 and then wraps to 0.
    uint16_t _index = 0;
};

// Emits one particle wherever a particle of its master technique (a
// sibling under the same system) is emitted, enabled only for that
// emission. It leaves the master's listeners when it goes.
class PUSlaveEmitter : public PUEmitter, public PUListener {
public:
    static PUSlaveEmitter* create();

    const std::string& getMasterTechniqueName() const { return _masterTechniqueName; }
    void setMasterTechniqueName(const std::string& name) { _masterTechniqueName = name; }
    const std::string& getMasterEmitterName() const { return _masterEmitterName; }
    void setMasterEmitterName(const std::string& name);
    bool isMasterEmitterNameSet() const { return _masterEmitterNameSet; }

    void prepare() override;
    void unprepare() override;
    void notifyStart() override;
    void initParticlePosition(PUParticle3D* particle) override;
    void initParticleDirection(PUParticle3D* particle) override;
    PUSlaveEmitter* clone() override;
    void copyAttributesTo(PUEmitter* emitter) override;

    // These two are the PUListener side of the class. They are called for the system the emitter
    // listens to, which is the master technique and not the one that owns this emitter.
    void particleEmitted(PUParticleSystem3D* particleSystem, PUParticle3D* particle) override;
    void particleExpired(PUParticleSystem3D* particleSystem, PUParticle3D* particle) override;

protected:
    // The first technique of that name under the owning system's parent.
    PUParticleSystem3D* findMasterTechnique() const;

    // A raw pointer into the master's pool, which does not keep the particle alive. It may only be
    // followed while _masterPoolToken has not expired.
    PUParticle3D* _masterParticle = nullptr;
    std::weak_ptr<char> _masterPoolToken;
    std::string _masterTechniqueName;
    std::string _masterEmitterName;
    // Held by value, so the two vectors stay readable whatever happens to the master particle.
    Vec3 _masterPosition;
    Vec3 _masterDirection;
    bool _masterEmitterNameSet = false;
    bool _emitting = false;
};

// Particles on the surface of a sphere around the emitter.
class PUSphereSurfaceEmitter : public PUEmitter {
public:
    static constexpr float DEFAULT_RADIUS = 10.0f;

    static PUSphereSurfaceEmitter* create();

    float getRadius() const { return _radius; }
    void setRadius(float radius) { _radius = radius; }

    void initParticlePosition(PUParticle3D* particle) override;
    void initParticleDirection(PUParticle3D* particle) override;
    PUSphereSurfaceEmitter* clone() override;
    void copyAttributesTo(PUEmitter* emitter) override;

protected:
    float _radius = DEFAULT_RADIUS;
    // A member and not a local, so a value put here outlasts the call that made it and is shared
    // by the emitter's particles, not kept per particle.
    Vec3 _randomVector;
};

// The type translators: each reads its emitter's own keywords from the
// emitter the generic translator attached to the node's object.
class CCPUBoxEmitterTranslator : public PUScriptTranslator {
public:
    // The result tells the caller whether the property was taken; a keyword that is not the
    // emitter's own is to be answered with false.
    bool translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) override;
};
class PUCircleEmitterTranslator : public PUScriptTranslator {
public:
    bool translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) override;
};
class PULineEmitterTranslator : public PUScriptTranslator {
public:
    bool translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) override;
};
class PUMeshSurfaceEmitterTranslator : public PUScriptTranslator {
public:
    bool translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) override;
};
// Overrides nothing, as a point emitter has no settings beyond those of PUEmitter.
class PUPointEmitterTranslator : public PUScriptTranslator {
};
class PUPositionEmitterTranslator : public PUScriptTranslator {
public:
    bool translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) override;
};
class PUSlaveEmitterTranslator : public PUScriptTranslator {
public:
    bool translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) override;
};
class PUSphereSurfaceEmitterTranslator : public PUScriptTranslator {
public:
    bool translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) override;
};

} // namespace veved2d
