#pragma once

#include "engine/base/WeakRef.h"
#include "engine/scene3d/particles/observers/PUEventHandler.h"
#include "engine/scene3d/particles/script/PUScriptTranslator.h"
#include "engine/scene3d/particles/system/PUListener.h"

#include <string>

namespace veved2d {

class PUAffector;
class PUEmitter;

// Runs a named affector on the particle, with its pre- and post-update
// when prePost is set.
class PUDoAffectorEventHandler : public PUEventHandler {
public:
    static PUDoAffectorEventHandler* create();
    void handle(PUParticleSystem3D* particleSystem, PUParticle3D* particle, float timeElapsed) override;
    void copyAttributesTo(PUEventHandler* eventHandler) override;

    const std::string& getAffectorName() const { return _affectorName; }
    void setAffectorName(const std::string& name) { _affectorName = name; }
    bool getPrePost() const { return _prePost; }
    void setPrePost(bool prePost) { _prePost = prePost; }

protected:
    std::string _affectorName;
    bool _prePost = false;
};

// Enables or disables a named technique, emitter, affector or observer.
class PUDoEnableComponentEventHandler : public PUEventHandler {
public:
    enum ComponentType { CT_TECHNIQUE = 2, CT_EMITTER = 3, CT_AFFECTOR = 4, CT_OBSERVER = 5 };

    static PUDoEnableComponentEventHandler* create();
    void handle(PUParticleSystem3D* particleSystem, PUParticle3D* particle, float timeElapsed) override;
    void copyAttributesTo(PUEventHandler* eventHandler) override;

    const std::string& getComponentName() const { return _componentName; }
    void setComponentName(const std::string& name) { _componentName = name; }
    int getComponentType() const { return _componentType; }
    void setComponentType(int type) { _componentType = type; }
    bool isComponentEnabled() const { return _componentEnabled; }
    void setComponentEnabled(bool enabled) { _componentEnabled = enabled; }

protected:
    std::string _componentName;
    int _componentType = CT_EMITTER;
    bool _componentEnabled = true;
};

class PUDoExpireEventHandler : public PUEventHandler {
public:
    static PUDoExpireEventHandler* create();
    void handle(PUParticleSystem3D* particleSystem, PUParticle3D* particle, float timeElapsed) override;
};

class PUDoFreezeEventHandler : public PUEventHandler {
public:
    static PUDoFreezeEventHandler* create();
    void handle(PUParticleSystem3D* particleSystem, PUParticle3D* particle, float timeElapsed) override;
};

// Emits particles from a named emitter at the observed particle's place,
// handing them what the inherit flags ask. It listens to the system in
// which it found the emitter until it is destroyed or that system ends.
class PUDoPlacementParticleEventHandler : public PUEventHandler, public PUListener {
public:
    static PUDoPlacementParticleEventHandler* create();
    void handle(PUParticleSystem3D* particleSystem, PUParticle3D* particle, float timeElapsed) override;
    void copyAttributesTo(PUEventHandler* eventHandler) override;
    void particleEmitted(PUParticleSystem3D* particleSystem, PUParticle3D* particle) override;
    void particleExpired(PUParticleSystem3D* particleSystem, PUParticle3D* particle) override;

    const std::string& getForceEmitterName() const { return _forceEmitterName; }
    void setForceEmitterName(const std::string& name) { _forceEmitterName = name; }
    unsigned int getNumberOfParticles() const { return _numberOfParticles; }
    void setNumberOfParticles(unsigned int count) { _numberOfParticles = count; }
    // Null before the first event or once it is gone.
    PUEmitter* getForceEmitter() const;
    PUParticleSystem3D* getSystem() const;
    void removeAsListener();

    bool inheritPosition = true;
    bool inheritDirection = false;
    bool inheritOrientation = false;
    bool inheritTimeToLive = false;
    bool inheritMass = false;
    bool inheritTextureCoordinate = false;
    bool inheritColour = false;
    bool inheritWidth = false;
    bool inheritHeight = false;
    bool inheritDepth = false;

protected:
    std::string _forceEmitterName;
    unsigned int _numberOfParticles = 1;
    // Weak: found by name, owned by their techniques.
    WeakRef<PUParticleSystem3D> _system;
    WeakRef<PUEmitter> _forceEmitter;
    bool _found = false;
    // Set only while the emission it starts runs.
    PUParticle3D* _baseParticle = nullptr;
};

// Changes the particle's time to live or velocity by a fraction per second.
class PUDoScaleEventHandler : public PUEventHandler {
public:
    enum ScaleType { ST_TIME_TO_LIVE = 0, ST_VELOCITY = 1 };

    static PUDoScaleEventHandler* create();
    void handle(PUParticleSystem3D* particleSystem, PUParticle3D* particle, float timeElapsed) override;
    void copyAttributesTo(PUEventHandler* eventHandler) override;

    float getScaleFraction() const { return _scaleFraction; }
    void setScaleFraction(float fraction) { _scaleFraction = fraction; }
    int getScaleType() const { return _scaleType; }
    void setScaleType(int type) { _scaleType = type; }

protected:
    float _scaleFraction = 0.2f;
    int _scaleType = ST_TIME_TO_LIVE;
};

// Stops the system the handler's system belongs to.
class PUDoStopSystemEventHandler : public PUEventHandler {
public:
    static PUDoStopSystemEventHandler* create();
    void handle(PUParticleSystem3D* particleSystem, PUParticle3D* particle, float timeElapsed) override;
};

// The type translators: each fills the handler of its node's object.
class PUDoAffectorEventHandlerTranslator : public PUScriptTranslator {
public:
    bool translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) override;
};
class PUDoEnableComponentEventHandlerTranslator : public PUScriptTranslator {
public:
    bool translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) override;
};
class PUDoExpireEventHandlerTranslator : public PUScriptTranslator {};
class PUDoFreezeEventHandlerTranslator : public PUScriptTranslator {};
class PUDoPlacementParticleEventHandlerTranslator : public PUScriptTranslator {
public:
    bool translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) override;
};
class PUDoScaleEventHandlerTranslator : public PUScriptTranslator {
public:
    bool translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) override;
};
class PUDoStopSystemEventHandlerTranslator : public PUScriptTranslator {};

// Makes event handlers and finds their translators by type word.
class PUEventHandlerManager {
public:
    static PUEventHandlerManager* Instance();
    static PUEventHandlerManager* getInstance() { return Instance(); }

    // A new autoreleased handler, or null for an unknown word.
    PUEventHandler* createEventHandler(const std::string& type) const;
    PUScriptTranslator* getTranslator(const std::string& type) const;

private:
    PUEventHandlerManager();
};

} // namespace veved2d
