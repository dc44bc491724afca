/*
 * Declares the manager that passes script nodes on to the translators it holds. Those translators
 * are plain members, so their full headers are included here, and they are built and destroyed
 * together with the manager. The constructor is private, so code outside the class reaches the
 * manager through its static functions. Material nodes come in from
 * PUMaterialCache::loadMaterials, which passes itself as the cache to fill.
 */
#pragma once

#include "engine/scene3d/particles/script/PUAbstractNode.h"
#include "engine/scene3d/particles/script/PUAffectorTranslator.h"
#include "engine/scene3d/particles/script/PUBehaviourTranslator.h"
#include "engine/scene3d/particles/script/PUEmitterTranslator.h"
#include "engine/scene3d/particles/script/PUEventHandlerTranslator.h"
#include "engine/scene3d/particles/script/PUMaterialTranslator.h"
#include "engine/scene3d/particles/script/PUObserverTranslator.h"
#include "engine/scene3d/particles/script/PUParticleSystem3DTranslator.h"
#include "engine/scene3d/particles/script/PURendererTranslator.h"
#include "engine/scene3d/particles/script/PUTechniqueTranslator.h"

namespace veved2d {

// Only pointers to these two classes appear below, so a forward declaration is enough and their
// headers stay out of this one.
class PUMaterialCache;
class PUParticleSystem3D;

// Hands abstract object nodes to the translator of their class.
class PUTranslateManager {
public:
    static PUTranslateManager* Instance();
    static PUTranslateManager* getInstance() { return Instance(); }
    static void destroyInstance();

    virtual PUScriptTranslator* getTranslator(PUAbstractNode* node);
    virtual ~PUTranslateManager() = default;

    void translateSystemNodes(PUParticleSystem3D* system, const PUAbstractNodeList* nodes);
    void translateMaterialNodes(PUMaterialCache* cache, const PUAbstractNodeList* nodes);

private:
    PUTranslateManager() = default;

    PUParticleSystem3DTranslator _systemTranslator;
    PUTechniqueTranslator _techniqueTranslator;
    PURendererTranslator _rendererTranslator;
    PUEmitterTranslator _emitterTranslator;
    PUAffectorTranslator _affectorTranslator;
    CCPUMaterialTranslator _materialTranslator;
    PUEventHandlerTranslator _eventHandlerTranslator;
    PUObserverTranslator _observerTranslator;
    PUBehaviourTranslator _behaviourTranslator;
};

} // namespace veved2d
