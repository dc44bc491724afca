#pragma once

#include "engine/base/Vector.h"
#include "engine/base/WeakRef.h"
#include "engine/scene3d/particles/affectors/PUAffector.h"
#include "engine/scene3d/particles/emitters/PUEmitter.h"
#include "engine/scene3d/particles/observers/PUBehaviour.h"
#include "engine/scene3d/particles/observers/PUObserver.h"
#include "engine/scene3d/particles/renders/PURender.h"
#include "engine/scene3d/particles/system/PUListener.h"
#include "engine/scene3d/particles/system/PUParticle3D.h"
#include "engine/scene3d/particles/system/ParticleSystem3D.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace veved2d {

// The particle system of a ".pu" script. A script's system is a root whose
// children are its techniques; the techniques hold the components and the
// particles, the root starts, stops, pauses and resumes them.
class PUParticleSystem3D : public ParticleSystem3D {
public:
    using ParticlePoolMap = std::unordered_map<std::string, ParticlePool>;

    static const float DEFAULT_WIDTH;
    static const float DEFAULT_HEIGHT;
    static const float DEFAULT_DEPTH;
    static const unsigned int DEFAULT_PARTICLE_QUOTA;
    static const unsigned int DEFAULT_EMITTED_EMITTER_QUOTA;
    static const unsigned int DEFAULT_EMITTED_SYSTEM_QUOTA;
    static const float DEFAULT_MAX_VELOCITY;
    // Preparation builds no more records than this for one system, the pools
    // of its emitted systems included.
    static const unsigned int MAX_PREPARED_RECORDS;

    static PUParticleSystem3D* create();
    // Null when the script yields nothing.
    static PUParticleSystem3D* create(const std::string& filePath);
    static PUParticleSystem3D* create(const std::string& filePath, const std::string& materialPath);

    PUParticleSystem3D();
    ~PUParticleSystem3D() override;

    bool initWithFilePath(const std::string& filePath);
    bool initWithFilePathAndMaterialPath(const std::string& filePath, const std::string& materialPath);
    bool initSystem(const std::string& filePath);

    void draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) override;
    void update(float delta) override;
    void setParent(Node* parent) override;
    void forceUpdate(float delta);

    void startParticleSystem() override;
    void stopParticleSystem() override;
    void pauseParticleSystem() override;
    void resumeParticleSystem() override;
    int getAliveParticleCount() const override;

    virtual PUParticleSystem3D* clone();
    virtual void copyAttributesTo(PUParticleSystem3D* system);

    void addEmitter(PUEmitter* emitter);
    // Only a PUAffector: another kind is refused with a log line.
    void addAffector(Particle3DAffector* affector) override;
    // Particles of the removed emitters forget them.
    void removeAllEmitter();
    PUEmitter* getEmitter(const std::string& name) const;
    const Vector<PUEmitter*>& getEmitters() const { return _emitters; }
    using ParticleSystem3D::getAffector;
    PUAffector* getAffector(const std::string& name) const;
    void addObserver(PUObserver* observer);
    void removerAllObserver();
    PUObserver* getObserver(const std::string& name) const;
    const Vector<PUObserver*>& getObservers() const { return _observers; }
    void addBehaviourTemplate(PUBehaviour* behaviour);
    void removeAllBehaviourTemplate();
    const Vector<PUBehaviour*>& getBehaviourTemplates() const { return _behaviourTemplates; }
    void addListener(PUListener* listener);
    void removeListener(PUListener* listener);
    void removeAllListener();

    // Emits at once from the emitter; nothing for none or a disabled system.
    void forceEmission(PUEmitter* emitter, unsigned int requested);
    void clearAllParticles();
    bool makeParticleLocal(PUParticle3D* particle);
    void calulateRotationOffset();
    void rotationOffset(Vec3& pos);

    Vec3 getDerivedPosition();
    Vec3 getDerivedScale();
    Quaternion getDerivedOrientation();

    // The PU hooks of the render; null for a plain render.
    PURender* getPURender() const;

    void setEmittedEmitterQuota(unsigned int quota) { _emittedEmitterQuota = quota; }
    unsigned int getEmittedEmitterQuota() const { return _emittedEmitterQuota; }
    void setEmittedSystemQuota(unsigned int quota) { _emittedSystemQuota = quota; }
    unsigned int getEmittedSystemQuota() const { return _emittedSystemQuota; }
    void setDefaultWidth(float width) { _defaultWidth = width; }
    float getDefaultWidth() const { return _defaultWidth; }
    void setDefaultHeight(float height) { _defaultHeight = height; }
    float getDefaultHeight() const { return _defaultHeight; }
    void setDefaultDepth(float depth) { _defaultDepth = depth; }
    float getDefaultDepth() const { return _defaultDepth; }
    void setMaterialName(const std::string& name) { _matName = name; }
    const std::string& getMaterialName() const { return _matName; }
    void setParticleSystemScaleVelocity(float scaleVelocity) { _particleSystemScaleVelocity = scaleVelocity; }
    float getParticleSystemScaleVelocity() const { return _particleSystemScaleVelocity; }
    void setMarkedForEmission(bool marked) { _isMarkedForEmission = marked; }
    bool isMarkedForEmission() const { return _isMarkedForEmission; }
    PUParticleSystem3D* getParentParticleSystem() const { return _parentParticleSystem; }
    float getTimeElapsedSinceStart() const { return _timeElapsedSinceStart; }
    void setMaxVelocity(float maxVelocity)
    {
        _maxVelocity = maxVelocity;
        _maxVelocitySet = true;
    }
    float getMaxVelocity() const { return _maxVelocity; }
    bool isPrepared() const { return _prepared; }

    const ParticlePoolMap& getEmittedEmitterParticlePool() const { return _emittedEmitterParticlePool; }
    const ParticlePoolMap& getEmittedSystemParticlePool() const { return _emittedSystemParticlePool; }

    // The material folders loaded so far, process-wide.
    static const std::vector<std::string>& getLoadedMaterialFolders();

    // Expires when the records of the pools are deleted: a particle held
    // from outside is valid while its system's token lives.
    std::weak_ptr<char> getPoolToken() const { return _poolToken; }

    // Builds the pools on the first call after construction or a copy.
    void prepare();
    // Returns every particle to its pool; the pools stay.
    void unprepare();

protected:
    void preUpdate(float delta);
    void updateParticles(float delta);
    void postUpdate(float delta);
    void emitParticles(float delta);
    void executeEmitParticles(PUEmitter* emitter, unsigned int requested, float delta);
    void emitIntoPool(ParticlePool& pool, PUEmitter* emitter, unsigned int requested, float delta);
    void processPool(ParticlePool& pool, bool& firstActiveParticle, bool& firstParticle, float delta);
    void processMotion(PUParticle3D* particle, float delta, const Vec3& scale);
    void expireParticle(PUParticle3D* particle, float delta);
    void stopSystem();
    void notifyRescaled(const Vec3& scale);
    void buildPools();
    // Estimated bytes of a clone of this system with its components and
    // techniques, without their pools.
    size_t cloneBytes() const;
    // Clears the parent system here and in the emitted techniques where it
    // is the given one.
    void forgetParentParticleSystem(PUParticleSystem3D* parent);
    // Sets the parent system unless this system is it or one of its
    // ancestors (one log line, the link unchanged).
    bool setParentParticleSystemChecked(PUParticleSystem3D* parent);
    // Deletes the records of every emitted pool, releasing their entities.
    void clearEmittedPools();

    Vector<PUEmitter*> _emitters;
    Vector<PUObserver*> _observers;
    ParticlePoolMap _emittedEmitterParticlePool;
    ParticlePoolMap _emittedSystemParticlePool;
    unsigned int _emittedEmitterQuota = DEFAULT_EMITTED_EMITTER_QUOTA;
    unsigned int _emittedSystemQuota = DEFAULT_EMITTED_SYSTEM_QUOTA;
    Vector<PUBehaviour*> _behaviourTemplates;
    // Each listener knows this system and leaves it when destroyed.
    std::vector<PUListener*> _listeners;
    bool _prepared = false;
    bool _poolPrepared = false;
    // What this system, as a root, lets its techniques still build.
    unsigned int _recordBudget = MAX_PREPARED_RECORDS;
    float _particleSystemScaleVelocity = 1.0f;
    float _timeElapsedSinceStart = 0.0f;
    Quaternion _rotationOffset;
    Vec3 _rotationCentre;
    float _defaultWidth = DEFAULT_WIDTH;
    float _defaultHeight = DEFAULT_HEIGHT;
    float _defaultDepth = DEFAULT_DEPTH;
    float _maxVelocity = DEFAULT_MAX_VELOCITY;
    bool _maxVelocitySet = false;
    std::string _matName;
    bool _isMarkedForEmission = false;
    Vec3 _latestPositionDiff;
    Vec3 _latestPosition;
    Quaternion _latestOrientation;
    // Weak: the root system owns its techniques as children.
    WeakRef<PUParticleSystem3D> _parentParticleSystem;
    std::shared_ptr<char> _poolToken = std::make_shared<char>(0);
};

// position turned and scaled into the space of the system, as the
// derived positions of its components: the system's derived position plus
// its derived orientation applied to scale ⊙ position.
Vec3 systemDerivedPosition(PUParticleSystem3D* system, const Vec3& scale, const Vec3& position);

} // namespace veved2d
